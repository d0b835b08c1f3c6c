// The part of a Net-SNMP session record that comes from the client's configuration without the
// SNMPv3 security settings: peer, community, context, local address, time-out and version.
#pragma once

#include <cstdint>
#include <string>

#include "snmpclient/SNMPConfig.h"

struct snmp_session;

namespace snmpwex {

struct TSessionRecord {
    std::string Peer;  // "host:port", as Net-SNMP reads the peer name
    std::string Community;
    std::string Context;
    std::string LocalName;
    std::uint16_t Port = 0;
    std::int32_t Timeout = 0;
    TipnsnmpmgrSNMPVersions Version = snmpverV1;

    // The port must already fit 16 bits.
    static TSessionRecord FromConfig(const TSNMPConfig& aConfig);
    // Fills a record that snmp_sess_init prepared. The record points at this object's texts,
    // which must stay unchanged until the session is open.
    void Apply(snmp_session& aSession);

    bool operator==(const TSessionRecord&) const = default;
};

}  // namespace snmpwex
