/*
 * Copies a configuration's session fields into plain members, then writes them into a Net-SNMP
 * session record whose pointers lead back into those members.
 */
#include "snmpclient/SessionRecord.h"

#include "wrapper/HalvernSNMPWrapper.h"

#include <net-snmp/library/snmp.h>

namespace snmpwex {

TSessionRecord TSessionRecord::FromConfig(const TSNMPConfig& aConfig) {
    TSessionRecord record;
    record.Peer = aConfig.Host + ":" + std::to_string(aConfig.Port);
    record.Community = aConfig.Community;
    record.Context = aConfig.Context;
    record.LocalName = aConfig.LocalIp;
    record.Port = static_cast<std::uint16_t>(aConfig.Port);
    record.Timeout = aConfig.Timeout;
    record.Version = aConfig.Version;
    return record;
}

void TSessionRecord::Apply(snmp_session& aSession) {
    aSession.community = reinterpret_cast<u_char*>(Community.data());
    aSession.community_len = Community.size();
    // An empty context or local name leaves whatever snmp_sess_init put in those fields.
    if (!Context.empty()) {
        aSession.contextName = Context.data();
        aSession.contextNameLen = Context.size();
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    aSession.remote_port = Port;
#pragma GCC diagnostic pop
    aSession.timeout = Timeout;
    // Retries are fixed at 0 whatever the configuration holds.
    aSession.retries = 0;
    aSession.peername = Peer.data();
    if (!LocalName.empty()) {
        aSession.localname = LocalName.data();
    }
    switch (Version) {
        case snmpverV1:
            aSession.version = SNMP_VERSION_1;
            break;
        case snmpverV2c:
            aSession.version = SNMP_VERSION_2c;
            break;
        case snmpverV3:
            aSession.version = SNMP_VERSION_3;
            break;
        // Any other version value leaves the version that snmp_sess_init set.
        default:
            break;
    }
}

}  // namespace snmpwex
