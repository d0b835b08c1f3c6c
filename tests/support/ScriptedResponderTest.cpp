// The responder over a plain UDP socket: queued replies in order, echo of the request, odd error
// fields and broken values sent byte for byte, malformed requests ignored.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "tests/support/ScriptedResponder.h"

namespace snmpwex::test {
namespace {

using ber::Bytes;
using namespace std::chrono_literals;

// Test-side UDP endpoint on the IPv4 loopback. Connecting a datagram socket fixes the peer, so
// send needs no address and recv only takes datagrams coming from the responder's port.
class UdpClient {
  public:
    // The socket result is not checked separately. A failed connect is recorded with EXPECT, so
    // the test goes on and its later sends or receives fail instead.
    explicit UdpClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    ~UdpClient() { ::close(fd_); }

    // ASSERT_EQ in a void helper leaves only this helper on failure, not the whole test. A short
    // or failed send counts as a failure.
    void send(const Bytes& packet) {
        ASSERT_EQ(::send(fd_, packet.data(), packet.size(), 0),
                  static_cast<ssize_t>(packet.size()));
    }
    // Returns nullopt when poll times out (0) or fails (negative), or when recv fails. The
    // 65536-byte buffer holds any UDP payload and is then cut to the received length; a 30-byte
    // reply comes back as 30 bytes.
    std::optional<Bytes> receive(std::chrono::milliseconds timeout) {
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0) {
            return std::nullopt;
        }
        Bytes buffer(65536);
        ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n < 0) {
            return std::nullopt;
        }
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }

  private:
    int fd_;
};

// Builds a request with each OID bound to Null. nonRepeaters and maxRepetitions fill the two
// integer fields after the request-id, which are error-status and error-index in non-bulk PDUs;
// both default to 0.
Bytes request(std::int64_t version, std::string_view community, std::uint8_t pduType,
              std::int64_t id, std::vector<std::string> oids, std::int64_t nonRepeaters = 0,
              std::int64_t maxRepetitions = 0) {
    std::vector<VarBind> binds;
    for (auto& oid : oids) {
        binds.push_back(VarBind::null(oid));
    }
    return encodeMessage(version, community, pduType, id, nonRepeaters, maxRepetitions, binds);
}

// Each queued reply answers exactly one request, first in first out. The reply copies version,
// community and request-id from its request and carries the Response PDU type.
TEST(ScriptedResponder, AnswersQueuedRepliesInOrderEchoingVersionCommunityAndId) {
    ScriptedResponder responder;
    // A Counter64 with only the top bit set, which does not fit a signed 64-bit integer.
    responder.enqueue(Reply::values({VarBind::counter64("1.3.6.1.2.1.1.3.0", 1ULL << 63)}));
    responder.enqueue(Reply::error(-3, 99, {VarBind::null("1.3.6.1.2.1.1.3.0")}));
    UdpClient client(responder.port());

    client.send(request(0, "comm-a", ber::tag::kGetRequest, 7, {"1.3.6.1.2.1.1.3.0"}));
    auto first = client.receive(2s);
    ASSERT_TRUE(first);
    SnmpRequest a = parseRequest(*first);
    EXPECT_EQ(a.version, 0);
    EXPECT_EQ(a.community, "comm-a");
    EXPECT_EQ(a.pduType, ber::tag::kResponse);
    EXPECT_EQ(a.requestId, 7);
    // Byte-for-byte comparison with a locally encoded Response whose error fields are 0 and 0.
    EXPECT_EQ(*first, encodeMessage(0, "comm-a", ber::tag::kResponse, 7, 0, 0,
                                    {VarBind::counter64("1.3.6.1.2.1.1.3.0", 1ULL << 63)}));

    // A negative request-id and version 1 are echoed back too.
    client.send(request(1, "comm-b", ber::tag::kGetNextRequest, -5, {"1.3.6.1.2.1.1.3.0"}));
    auto second = client.receive(2s);
    ASSERT_TRUE(second);
    SnmpRequest b = parseRequest(*second);
    EXPECT_EQ(b.version, 1);
    EXPECT_EQ(b.community, "comm-b");
    EXPECT_EQ(b.requestId, -5);
    // parseRequest reads the reply's error-status and error-index through the fields named for
    // non-repeaters and max-repetitions. The scripted -3 and 99 arrive exactly as given.
    EXPECT_EQ(b.errorStatusOrNonRepeaters, -3);
    EXPECT_EQ(b.errorIndexOrMaxRepetitions, 99);

    // The queue is empty and there is no handler: dropped.
    client.send(request(1, "comm-b", ber::tag::kGetRequest, 8, {"1.3.6.1.2.1.1.3.0"}));
    // 300 ms of silence is taken as no answer.
    EXPECT_FALSE(client.receive(300ms));
    // The responder thread records the request independently of the reply, so the test waits until
    // three requests are logged. Dropped requests are logged as well, in arrival order.
    ASSERT_TRUE(responder.waitForRequests(3, 2s));
    auto seen = responder.requests();
    EXPECT_EQ(seen[0].pduType, ber::tag::kGetRequest);
    EXPECT_EQ(seen[1].pduType, ber::tag::kGetNextRequest);
    EXPECT_EQ(seen[2].requestId, 8);
}

// A handler replaces the queue: it is called for every request and its reply is encoded with the
// given tags and content bytes, even where the lengths do not fit the type.
TEST(ScriptedResponder, HandlerSeesBulkFieldsAndSendsBrokenValuesVerbatim) {
    ScriptedResponder responder([](const SnmpRequest&) {
        // A Counter64 of six bytes, an IpAddress of three, an unknown tag, an opaque Float of
        // eight bytes, then endOfMibView.
        return Reply::values({
            VarBind::raw("1.3.6.1.4.1.1.1", ber::tag::kCounter64, {1, 2, 3, 4, 5, 6}),
            VarBind::raw("1.3.6.1.4.1.1.2", ber::tag::kIpAddress, {10, 0, 1}),
            VarBind::raw("1.3.6.1.4.1.1.3", 0x99, {0xAA}),
            VarBind::opaque("1.3.6.1.4.1.1.4", ber::tag::kOpaqueFloat, Bytes(8, 0)),
            VarBind::endOfMibView("1.3.6.1.4.1.1.5"),
        });
    });
    UdpClient client(responder.port());
    client.send(
        request(1, "c", ber::tag::kGetBulkRequest, 42, {"1.3.6.1.4.1.1", "1.3.6.1.4.1.2"}, 1, 25));
    auto reply = client.receive(2s);
    ASSERT_TRUE(reply);
    ASSERT_EQ(responder.requestCount(), 1U);
    const SnmpRequest seen = responder.requests().front();
    EXPECT_EQ(seen.pduType, ber::tag::kGetBulkRequest);
    // nonRepeaters() and maxRepetitions() read the same two integer fields as the error accessors.
    EXPECT_EQ(seen.nonRepeaters(), 1);
    EXPECT_EQ(seen.maxRepetitions(), 25);
    EXPECT_EQ(seen.oids, (std::vector<std::string>{"1.3.6.1.4.1.1", "1.3.6.1.4.1.2"}));

    // Walk the reply by hand down to the values.
    ber::Reader message(ber::Reader(*reply).expect(ber::tag::kSequence).content);
    message.readInteger();
    message.readOctetString();
    ber::Reader pdu(message.expect(ber::tag::kResponse).content);
    EXPECT_EQ(pdu.readInteger(), 42);
    pdu.readInteger();
    pdu.readInteger();
    ber::Reader list(pdu.expect(ber::tag::kSequence).content);
    const std::vector<std::pair<std::uint8_t, Bytes>> expected = {
        {ber::tag::kCounter64, {1, 2, 3, 4, 5, 6}},
        {ber::tag::kIpAddress, {10, 0, 1}},
        {0x99, {0xAA}},
        {ber::tag::kOpaque, {0x9F, 0x78, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}},
        {ber::tag::kEndOfMibView, {}},
    };
    // next() returns the value TLV without checking its tag, so the unknown tag and the short
    // lengths are read back unchanged.
    for (const auto& [type, content] : expected) {
        ber::Reader binding(list.expect(ber::tag::kSequence).content);
        binding.readObjectId();
        ber::Tlv value = binding.next();
        EXPECT_EQ(value.tag, type);
        EXPECT_EQ(Bytes(value.content.begin(), value.content.end()), content);
    }
    // atEnd shows the list holds exactly the five scripted bindings.
    EXPECT_TRUE(list.atEnd());
}

// Malformed datagrams are counted but neither answered nor allowed to consume the queue. The
// single queued raw packet therefore answers the one valid request.
TEST(ScriptedResponder, IgnoresMalformedRequestsAndSendsRawPacketsAsTheyAre) {
    ScriptedResponder responder;
    const Bytes raw = {0x30, 0x03, 0x02, 0x01, 0x09};
    responder.enqueue(Reply::rawPacket(raw));
    UdpClient client(responder.port());
    client.send({0x30, 0x05, 0x02});  // truncated
    client.send({0xFF, 0x00});        // not BER of an SNMP message
    client.send(request(1, "c", ber::tag::kGetRequest, 1, {"1.3.6.1.2.1.1.3.0"}));
    auto reply = client.receive(2s);
    ASSERT_TRUE(reply);
    // The raw packet is sent unchanged, not wrapped or re-encoded.
    EXPECT_EQ(*reply, raw);
    // Malformed datagrams are counted apart from requests: two malformed, one request.
    EXPECT_EQ(responder.malformedCount(), 2U);
    EXPECT_EQ(responder.requestCount(), 1U);
}

// "not an oid" cannot be encoded, so building the reply fails. The failure lands in scriptErrors,
// nothing is sent, and the request is still recorded.
TEST(ScriptedResponder, AScriptErrorIsReportedAndAnswersNothing) {
    ScriptedResponder responder(
        [](const SnmpRequest&) { return Reply::values({VarBind::null("not an oid")}); });
    UdpClient client(responder.port());
    client.send(request(1, "c", ber::tag::kGetRequest, 1, {"1.3.6.1.2.1.1.3.0"}));
    EXPECT_FALSE(client.receive(300ms));
    ASSERT_TRUE(responder.waitForRequests(1, 2s));
    EXPECT_EQ(responder.scriptErrors().size(), 1U);
}

// After the responder is destroyed, binding the same loopback port at once must succeed. This
// shows the destructor closed the socket.
TEST(ScriptedResponder, StopsPromptlyAndFreesItsPort) {
    std::uint16_t port = 0;
    {
        ScriptedResponder responder;
        port = responder.port();
        // Zero would mean no port was bound.
        EXPECT_NE(port, 0);
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
}

}  // namespace
}  // namespace snmpwex::test
