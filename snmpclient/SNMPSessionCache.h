// Process-wide caches that spare an SNMPv3 request the two costly steps of opening a fresh
// session: turning a pass phrase into a key (about a megabyte of hashing per pass phrase) and
// discovering the peer's engine ID (one more exchange with the peer).
//
// Both caches change nothing that goes on the wire or comes back: a cached key is the exact
// output the library would compute for the same pass phrase and hash, and a cached engine ID
// is what the peer itself answered with. Key material lives in memory only, is never logged or
// written, and is wiped when an entry is dropped or the cache is cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>

namespace snmpwex {

// generate_Ku through the wrapper on library instance aIndex, answered from memory when the
// same pass phrase (compared exactly, byte for byte) was already turned into a key with the
// same hash protocol. aKeyLen is the size of aKey on entry and the key length on success.
// Returns the library's result (0 on success); failures are never cached, so a refused pass
// phrase is refused by the library every time.
int CachedGenerateKu(std::int32_t aIndex, const oid* aHashType, std::size_t aHashTypeLen,
                     const std::string& aPassPhrase, u_char* aKey, std::size_t* aKeyLen);

// The engine IDs an SNMPv3 peer answered with: the authoritative (security) engine ID and the
// context engine ID of its scoped PDUs.
struct TSNMPEngineIds {
    std::vector<u_char> SecurityEngineId;
    std::vector<u_char> ContextEngineId;
};

// Engine IDs by peer text (as handed to the library, e.g. "127.0.0.1:161" or
// "udp6:[::1]:161"). A request that failed drops its peer's entry, so the next one discovers
// the engine again.
std::optional<TSNMPEngineIds> LookupEngineIds(const std::string& aPeer);
void RememberEngineIds(const std::string& aPeer, TSNMPEngineIds aIds);
void ForgetEngineIds(const std::string& aPeer);

// Drops (and wipes) every cached key and engine ID.
void ClearSessionCaches();
// How many keys are cached; for tests.
std::size_t CachedKeyCount();

}  // namespace snmpwex
