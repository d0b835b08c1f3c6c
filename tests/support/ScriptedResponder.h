#pragma once
// ScriptedResponder: a UDP "agent" on 127.0.0.1 that answers SNMP v1/v2c requests with prepared
// BER, for answers a sane agent never sends (wrong value lengths, endOfMibView, a get-next that
// returns the same OID, odd error statuses, unknown tags, no answer at all).
//
//   ScriptedResponder responder;                        // bound to 127.0.0.1:<free port>
//   responder.enqueue(Reply::values({VarBind::counter64("1.3.6.1.2.1.1.3.0", 1ULL << 63)}));
//   responder.enqueue(Reply::drop());                   // second request: no answer
//   responder.setHandler([](const SnmpRequest& r) { ... return Reply::...; });
//   ... point the client at responder.host() / responder.port() ...
//   responder.requests();                               // what was received, in order
//
// For each request the next queued Reply is used; with an empty queue the handler is asked; with
// neither the request is dropped. A Reply echoes version, community and request-id of the
// request unless it overrides them (or is Raw, sent byte for byte). Requests that do not parse
// are counted (malformedCount) and never answered. The handler runs on the responder's thread.
// The destructor stops the thread within about 100 ms.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Ber.h"

namespace snmpwex::test {

// One variable binding of a response: the OID and a raw value (tag plus content bytes).
struct VarBind {
    std::string oid;
    std::uint8_t type = ber::tag::kNull;
    ber::Bytes value;  // content bytes, sent as they are under `type`
    // When set, replaces the whole encoded value TLV (for broken length fields).
    std::optional<ber::Bytes> rawValueTlv;

    static VarBind raw(std::string oid, std::uint8_t type, ber::Bytes content);
    static VarBind null(std::string oid);
    static VarBind integer(std::string oid, std::int32_t value);
    static VarBind octets(std::string oid, std::string_view bytes);
    static VarBind objectId(std::string oid, std::string_view dotted);
    static VarBind ipAddress(std::string oid, std::uint8_t a, std::uint8_t b, std::uint8_t c,
                             std::uint8_t d);
    static VarBind counter32(std::string oid, std::uint32_t value);
    static VarBind gauge32(std::string oid, std::uint32_t value);
    static VarBind timeTicks(std::string oid, std::uint32_t value);
    static VarBind counter64(std::string oid, std::uint64_t value);
    // An Opaque wrapping one of ber::tag::kOpaque* with the given content.
    static VarBind opaque(std::string oid, std::uint8_t innerTag, ber::Bytes innerContent);
    static VarBind noSuchObject(std::string oid);
    static VarBind noSuchInstance(std::string oid);
    static VarBind endOfMibView(std::string oid);
};

// A received request, decoded far enough to answer it.
struct SnmpRequest {
    std::int64_t version = 0;  // 0 = v1, 1 = v2c
    std::string community;
    std::uint8_t pduType = 0;  // ber::tag::kGetRequest, kGetNextRequest, kGetBulkRequest, ...
    std::int64_t requestId = 0;
    std::int64_t errorStatusOrNonRepeaters = 0;
    std::int64_t errorIndexOrMaxRepetitions = 0;
    std::vector<std::string> oids;  // dotted, no leading dot
    ber::Bytes packet;              // the datagram as received

    std::int64_t nonRepeaters() const { return errorStatusOrNonRepeaters; }
    std::int64_t maxRepetitions() const { return errorIndexOrMaxRepetitions; }
};

// Parses an SNMP v1/v2c message. Throws ber::BerError when it is not one.
SnmpRequest parseRequest(std::span<const std::uint8_t> packet);

// Encodes a v1/v2c message with any PDU type, error status and index.
ber::Bytes encodeMessage(std::int64_t version, std::string_view community, std::uint8_t pduType,
                         std::int64_t requestId, std::int64_t errorStatus, std::int64_t errorIndex,
                         const std::vector<VarBind>& varbinds);

struct Reply {
    enum class Kind { Respond, Drop, Raw };
    Kind kind = Kind::Respond;
    std::vector<VarBind> varbinds;
    std::int64_t errorStatus = 0;
    std::int64_t errorIndex = 0;
    std::uint8_t pduType = ber::tag::kResponse;
    std::optional<std::int64_t> requestId;  // default: the request's
    std::optional<std::int64_t> version;    // default: the request's
    std::optional<std::string> community;   // default: the request's
    ber::Bytes raw;                         // Kind::Raw: the datagram

    static Reply values(std::vector<VarBind> varbinds);
    static Reply error(std::int64_t status, std::int64_t index, std::vector<VarBind> varbinds);
    static Reply drop();
    static Reply rawPacket(ber::Bytes datagram);
};

class ScriptedResponder {
  public:
    using Handler = std::function<Reply(const SnmpRequest&)>;

    // Binds 127.0.0.1 on a free port and starts answering. Throws std::runtime_error when no
    // socket can be bound.
    explicit ScriptedResponder(Handler handler = {});
    ~ScriptedResponder();
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    std::uint16_t port() const { return port_; }
    std::string host() const { return "127.0.0.1"; }
    std::string peer() const;  // "127.0.0.1:<port>"

    void enqueue(Reply reply);
    void setHandler(Handler handler);

    std::vector<SnmpRequest> requests() const;
    std::size_t requestCount() const;
    std::size_t malformedCount() const;
    // Messages of exceptions thrown while building a reply (that request got no answer).
    std::vector<std::string> scriptErrors() const;
    // Waits (bounded) until at least `count` requests arrived; false on time-out.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  private:
    void run();
    std::optional<ber::Bytes> answer(const SnmpRequest& request);

    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::deque<Reply> queue_;
    Handler handler_;
    std::vector<SnmpRequest> requests_;
    std::size_t malformed_ = 0;
    std::vector<std::string> scriptErrors_;
    std::thread thread_;
};

}  // namespace snmpwex::test
