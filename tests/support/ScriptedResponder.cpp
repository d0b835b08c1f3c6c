/*
 * Fakes an SNMP v1/v2c agent on a loopback UDP port. The VarBind factories turn typed values into
 * a tag plus content bytes, parseRequest decodes incoming datagrams, and encodeMessage builds the
 * reply packets. The constructor binds the socket and starts run() on its own thread. run polls,
 * parses and records each request, wakes waitForRequests callers, then asks answer(). answer takes
 * the next queued Reply first, then the handler, and otherwise drops the request. mutex_ guards
 * the queue, the handler, the recorded requests and the counters, and the atomic stop_ ends the
 * loop within one 50 ms poll.
 */
#include "tests/support/ScriptedResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace snmpwex::test {

using ber::Bytes;
namespace tag = ber::tag;

// ---- VarBind ----

VarBind VarBind::raw(std::string oid, std::uint8_t type, Bytes content) {
    // rawValueTlv stays empty, so encodeMessage builds the value TLV from type and value.
    return VarBind{std::move(oid), type, std::move(content), std::nullopt};
}
VarBind VarBind::null(std::string oid) {
    return raw(std::move(oid), tag::kNull, {});
}
VarBind VarBind::integer(std::string oid, std::int32_t value) {
    // The int32 is widened to std::int64_t and encoded as the shortest two's complement.
    return raw(std::move(oid), tag::kInteger, ber::integerContent(value));
}
VarBind VarBind::octets(std::string oid, std::string_view bytes) {
    return raw(std::move(oid), tag::kOctetString, Bytes(bytes.begin(), bytes.end()));
}
VarBind VarBind::objectId(std::string oid, std::string_view dotted) {
    return raw(std::move(oid), tag::kObjectId, ber::oidContent(dotted));
}
VarBind VarBind::ipAddress(std::string oid, std::uint8_t a, std::uint8_t b, std::uint8_t c,
                           std::uint8_t d) {
    // The four address octets, in the order given.
    return raw(std::move(oid), tag::kIpAddress, {a, b, c, d});
}
VarBind VarBind::counter32(std::string oid, std::uint32_t value) {
    // unsignedContent adds a zero byte when the top bit is set, so 255 becomes {0x00, 0xFF}.
    return raw(std::move(oid), tag::kCounter32, ber::unsignedContent(value));
}
VarBind VarBind::gauge32(std::string oid, std::uint32_t value) {
    return raw(std::move(oid), tag::kGauge32, ber::unsignedContent(value));
}
VarBind VarBind::timeTicks(std::string oid, std::uint32_t value) {
    return raw(std::move(oid), tag::kTimeTicks, ber::unsignedContent(value));
}
VarBind VarBind::counter64(std::string oid, std::uint64_t value) {
    return raw(std::move(oid), tag::kCounter64, ber::unsignedContent(value));
}
// The content kept is the extension prefix plus the inner TLV. encodeMessage puts the kOpaque tag
// and a length around it again, which restores the full Opaque encoding.
VarBind VarBind::opaque(std::string oid, std::uint8_t innerTag, Bytes innerContent) {
    Bytes wrapped = ber::opaqueWrapped(innerTag, innerContent);
    // opaqueWrapped gives the whole Opaque TLV; keep only its content here.
    ber::Reader reader(wrapped);
    auto content = reader.next().content;
    return raw(std::move(oid), tag::kOpaque, Bytes(content.begin(), content.end()));
}
VarBind VarBind::noSuchObject(std::string oid) {
    // The exception values carry an empty content, encoded with length 0 under their own tag.
    return raw(std::move(oid), tag::kNoSuchObject, {});
}
VarBind VarBind::noSuchInstance(std::string oid) {
    return raw(std::move(oid), tag::kNoSuchInstance, {});
}
VarBind VarBind::endOfMibView(std::string oid) {
    return raw(std::move(oid), tag::kEndOfMibView, {});
}

// ---- messages ----

SnmpRequest parseRequest(std::span<const std::uint8_t> packet) {
    // Throws ber::BerError from any step that finds the wrong tag, a bad length or missing fields.
    SnmpRequest request;
    // A copy is kept because the span points into the responder's receive buffer, which the next
    // datagram overwrites.
    request.packet.assign(packet.begin(), packet.end());
    ber::Reader outer(packet);
    ber::Reader message(outer.expect(tag::kSequence).content);
    request.version = message.readInteger();
    // Only 0 and 1 pass. A v3 message throws here, before the community is read.
    if (request.version != 0 && request.version != 1) {
        throw ber::BerError("only SNMP v1 and v2c are answered");
    }
    request.community = message.readOctetString();
    ber::Tlv pdu = message.next();
    // The mask keeps the class and constructed bits. 0xA0 (GetRequest) and 0xA2 (Response) pass,
    // while a SEQUENCE tag 0x30 masks to 0x20 and is rejected.
    if ((pdu.tag & 0xE0) != 0xA0) {
        throw ber::BerError("not a PDU");
    }
    request.pduType = pdu.tag;
    ber::Reader fields(pdu.content);
    request.requestId = fields.readInteger();
    // A GetBulk request keeps non-repeaters and max-repetitions in these two fields, read the same
    // way as error status and index.
    request.errorStatusOrNonRepeaters = fields.readInteger();
    request.errorIndexOrMaxRepetitions = fields.readInteger();
    ber::Reader list(fields.expect(tag::kSequence).content);
    while (!list.atEnd()) {
        ber::Reader binding(list.expect(tag::kSequence).content);
        request.oids.push_back(binding.readObjectId());
        // The value is skipped whatever its type, but a binding without one still throws.
        binding.next();  // the value, NULL in a request
    }
    return request;
}

// Builds the message from the inside out: varbinds, then the PDU, then the outer sequence.
Bytes encodeMessage(std::int64_t version, std::string_view community, std::uint8_t pduType,
                    std::int64_t requestId, std::int64_t errorStatus, std::int64_t errorIndex,
                    const std::vector<VarBind>& varbinds) {
    std::vector<Bytes> bindings;
    bindings.reserve(varbinds.size());
    for (const auto& vb : varbinds) {
        std::vector<Bytes> pair{ber::objectId(vb.oid),
                                vb.rawValueTlv ? *vb.rawValueTlv : ber::tlv(vb.type, vb.value)};
        bindings.push_back(ber::sequence(pair));
    }
    std::vector<Bytes> pdu{ber::integer(requestId), ber::integer(errorStatus),
                           ber::integer(errorIndex), ber::sequence(bindings)};
    std::vector<Bytes> message{ber::integer(version), ber::octetString(community),
                               ber::sequence(pdu, pduType)};
    return ber::sequence(message);
}

// The kind stays Respond, with error status and index 0.
Reply Reply::values(std::vector<VarBind> varbinds) {
    Reply r;
    r.varbinds = std::move(varbinds);
    return r;
}
Reply Reply::error(std::int64_t status, std::int64_t index, std::vector<VarBind> varbinds) {
    Reply r = values(std::move(varbinds));
    r.errorStatus = status;
    r.errorIndex = index;
    return r;
}
// answer returns no bytes for this kind, so the client gets no reply to that request.
Reply Reply::drop() {
    Reply r;
    r.kind = Kind::Drop;
    return r;
}
// Sent exactly as given, with nothing echoed from the request.
Reply Reply::rawPacket(Bytes datagram) {
    Reply r;
    r.kind = Kind::Raw;
    r.raw = std::move(datagram);
    return r;
}

// ---- responder ----

ScriptedResponder::ScriptedResponder(Handler handler) : handler_(std::move(handler)) {
    // SOCK_CLOEXEC keeps the socket out of programs that tests start.
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        throw std::runtime_error(std::string("responder socket: ") + std::strerror(errno));
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, and getsockname reads the chosen one back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // Saved before close() can overwrite errno.
        int e = errno;
        ::close(fd_);
        throw std::runtime_error(std::string("responder bind: ") + std::strerror(e));
    }
    port_ = ntohs(addr.sin_port);
    // Started last, once fd_ and port_ are set, because run() uses both.
    thread_ = std::thread([this] { run(); });
}

// Sets stop_, then joins, which happens within one 50 ms poll. The socket is closed only after the
// join, so run() never uses a closed descriptor.
ScriptedResponder::~ScriptedResponder() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    ::close(fd_);
}

std::string ScriptedResponder::peer() const {
    return host() + ":" + std::to_string(port_);
}

// Queued replies are used first in, first out, one per parsed request.
void ScriptedResponder::enqueue(Reply reply) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(reply));
}

void ScriptedResponder::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

// Returns a copy, so the caller can read it while the thread keeps appending.
std::vector<SnmpRequest> ScriptedResponder::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t ScriptedResponder::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

std::vector<std::string> ScriptedResponder::scriptErrors() const {
    std::lock_guard lock(mutex_);
    return scriptErrors_;
}

std::size_t ScriptedResponder::malformedCount() const {
    std::lock_guard lock(mutex_);
    return malformed_;
}

// The predicate is checked under the lock on each notify from run(), so spurious wakeups do no
// harm. A count of 0 returns true at once.
bool ScriptedResponder::waitForRequests(std::size_t count,
                                        std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

// Returns nothing for a dropped request. Exceptions from the handler or from encoding reach run(),
// which records them.
std::optional<Bytes> ScriptedResponder::answer(const SnmpRequest& request) {
    Reply reply;
    {
        std::unique_lock lock(mutex_);
        if (!queue_.empty()) {
            reply = std::move(queue_.front());
            queue_.pop_front();
        } else if (handler_) {
            // The handler is copied and the lock released before the call, so the handler can call
            // enqueue or setHandler without deadlocking on the non-recursive mutex.
            Handler handler = handler_;
            lock.unlock();
            reply = handler(request);
        } else {
            // With no queued reply and no handler, the request goes unanswered.
            reply = Reply::drop();
        }
    }
    switch (reply.kind) {
        case Reply::Kind::Drop:
            return std::nullopt;
        case Reply::Kind::Raw:
            return reply.raw;
        case Reply::Kind::Respond:
            break;
    }
    // Each value_or echoes the request's field unless the Reply overrides it.
    return encodeMessage(reply.version.value_or(request.version),
                         reply.community.value_or(request.community), reply.pduType,
                         reply.requestId.value_or(request.requestId), reply.errorStatus,
                         reply.errorIndex, reply.varbinds);
}

void ScriptedResponder::run() {
    // 65536 bytes holds any UDP payload in one receive.
    std::vector<std::uint8_t> buffer(65536);
    while (!stop_) {
        pollfd pfd{fd_, POLLIN, 0};
        // The 50 ms timeout bounds how long a set stop_ goes unnoticed.
        int ready = ::poll(&pfd, 1, 50);
        // A timeout or poll error loops back to check stop_ again.
        if (ready <= 0) {
            continue;
        }
        sockaddr_storage from{};
        socklen_t fromLen = sizeof from;
        ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) {
            continue;
        }
        SnmpRequest request;
        try {
            // A datagram that does not parse is counted, never recorded and never answered.
            request = parseRequest(std::span(buffer.data(), static_cast<std::size_t>(n)));
        } catch (const ber::BerError&) {
            std::lock_guard lock(mutex_);
            ++malformed_;
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            // Recorded before answering, so waitForRequests can return before the reply has been
            // sent.
            requests_.push_back(request);
        }
        // Notified after the lock is released, so waiters wake without contending for mutex_.
        arrived_.notify_all();
        std::optional<Bytes> out;
        try {
            out = answer(request);
        } catch (const std::exception& e) {
            // A broken script (a bad OID text, say) answers nothing: the test sees a time-out
            // and the reason in scriptErrors() rather than a crashed test process.
            std::lock_guard lock(mutex_);
            scriptErrors_.push_back(e.what());
        }
        // The reply goes back to the address the request came from.
        if (out) {
            ::sendto(fd_, out->data(), out->size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
        }
    }
}

}  // namespace snmpwex::test
