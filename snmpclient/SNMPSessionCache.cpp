/*
 * Keeps two process-wide caches, each a function-local static behind its own mutex: derived keys
 * in a bounded first-in-first-out deque, and engine IDs in a map keyed by peer text.
 * CachedGenerateKu looks a key up under the lock, hashes outside it on a miss, then checks again
 * before storing, so a concurrent miss on the same pass phrase adds no duplicate. The instance
 * index takes no part in matching, so a key derived on one instance answers requests on any other.
 */
#include "snmpclient/SNMPSessionCache.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "wrapper/HalvernSNMPWrapper.h"

namespace snmpwex {

namespace {

// A program talks to few credential sets; the bound only keeps a long-running one from
// collecting keys without end.
constexpr std::size_t kMaxKeys = 32;
// Once the peer map holds 1024 entries, remembering a new peer clears the whole map rather than
// dropping one entry; updating a known peer never clears it.
constexpr std::size_t kMaxPeers = 1024;

// explicit_bzero keeps the wipe from being removed as a dead store before the memory is freed;
// null or empty buffers are skipped.
void Wipe(void* aData, std::size_t aSize) {
    if (aData != nullptr && aSize > 0) {
        explicit_bzero(aData, aSize);
    }
}

// One derived key with what it was derived from. Held by pointer only, so it is never copied
// or moved around in memory; wiped when it goes.
struct TKeyEntry {
    std::vector<oid> HashType;
    std::vector<u_char> PassPhrase;
    std::array<u_char, USM_AUTH_KU_LEN> Key{};
    std::size_t KeyLen = 0;

    TKeyEntry() = default;
    TKeyEntry(const TKeyEntry&) = delete;
    TKeyEntry& operator=(const TKeyEntry&) = delete;
    ~TKeyEntry() {
        Wipe(PassPhrase.data(), PassPhrase.size());
        Wipe(Key.data(), Key.size());
    }

    // Hash OIDs must match in length and in every element, and the pass phrase byte for byte; the
    // lengths are compared first, so std::equal never reads past either range.
    bool Matches(const oid* aHashType, std::size_t aHashTypeLen,
                 const std::string& aPassPhrase) const {
        return HashType.size() == aHashTypeLen &&
               std::equal(HashType.begin(), HashType.end(), aHashType) &&
               PassPhrase.size() == aPassPhrase.size() &&
               std::equal(PassPhrase.begin(), PassPhrase.end(),
                          reinterpret_cast<const u_char*>(aPassPhrase.data()));
    }
};

struct TKeyCache {
    std::mutex Lock;
    std::deque<std::unique_ptr<TKeyEntry>> Entries;  // oldest first
};

TKeyCache& Keys() {
    static TKeyCache cache;
    return cache;
}

struct TEngineCache {
    std::mutex Lock;
    std::map<std::string, TSNMPEngineIds> ByPeer;
};

TEngineCache& Engines() {
    static TEngineCache cache;
    return cache;
}

}  // namespace

int CachedGenerateKu(std::int32_t aIndex, const oid* aHashType, std::size_t aHashTypeLen,
                     const std::string& aPassPhrase, u_char* aKey, std::size_t* aKeyLen) {
    TKeyCache& cache = Keys();
    {
        std::lock_guard guard(cache.Lock);
        // A hit does not move its entry, so eviction goes by insertion age and not by last use.
        for (const auto& entry : cache.Entries) {
            if (entry->Matches(aHashType, aHashTypeLen, aPassPhrase)) {
                // The library refuses a buffer shorter than the key; so does the cache.
                if (*aKeyLen < entry->KeyLen) {
                    // Falls through to the library with the same short buffer, so the caller gets
                    // the library's own refusal.
                    break;
                }
                std::copy_n(entry->Key.data(), entry->KeyLen, aKey);
                *aKeyLen = entry->KeyLen;
                return 0;
            }
        }
    }

    // The hashing runs outside the lock: other requests need not wait for it.
    const int result = hsw_generate_Ku(aIndex, aHashType, static_cast<u_int>(aHashTypeLen),
                                       reinterpret_cast<const u_char*>(aPassPhrase.data()),
                                       aPassPhrase.size(), aKey, aKeyLen);
    // Only keys of 1 to USM_AUTH_KU_LEN bytes fit the entry's fixed array; anything else goes back
    // to the caller uncached.
    if (result != 0 || *aKeyLen == 0 || *aKeyLen > USM_AUTH_KU_LEN) {
        return result;
    }

    auto entry = std::make_unique<TKeyEntry>();
    entry->HashType.assign(aHashType, aHashType + aHashTypeLen);
    entry->PassPhrase.assign(aPassPhrase.begin(), aPassPhrase.end());
    std::copy_n(aKey, *aKeyLen, entry->Key.data());
    entry->KeyLen = *aKeyLen;

    std::lock_guard guard(cache.Lock);
    // Another thread may have hashed the same pass phrase while the lock was released; its entry
    // stays, and this one is dropped, its destructor wiping the copy.
    const bool known = std::any_of(cache.Entries.begin(), cache.Entries.end(), [&](const auto& e) {
        return e->Matches(aHashType, aHashTypeLen, aPassPhrase);
    });
    if (!known) {
        // With 32 entries stored, the 33rd pushes out the one inserted earliest.
        if (cache.Entries.size() >= kMaxKeys) {
            cache.Entries.pop_front();
        }
        cache.Entries.push_back(std::move(entry));
    }
    return result;
}

std::optional<TSNMPEngineIds> LookupEngineIds(const std::string& aPeer) {
    TEngineCache& cache = Engines();
    std::lock_guard guard(cache.Lock);
    const auto found = cache.ByPeer.find(aPeer);
    if (found == cache.ByPeer.end()) {
        return std::nullopt;
    }
    return found->second;
}

void RememberEngineIds(const std::string& aPeer, TSNMPEngineIds aIds) {
    // An answer without a security engine ID is not stored, so the next request runs discovery
    // again.
    if (aIds.SecurityEngineId.empty()) {
        return;
    }
    TEngineCache& cache = Engines();
    std::lock_guard guard(cache.Lock);
    if (cache.ByPeer.size() >= kMaxPeers && cache.ByPeer.find(aPeer) == cache.ByPeer.end()) {
        cache.ByPeer.clear();
    }
    cache.ByPeer[aPeer] = std::move(aIds);
}

void ForgetEngineIds(const std::string& aPeer) {
    TEngineCache& cache = Engines();
    std::lock_guard guard(cache.Lock);
    cache.ByPeer.erase(aPeer);
}

void ClearSessionCaches() {
    {
        TKeyCache& cache = Keys();
        std::lock_guard guard(cache.Lock);
        cache.Entries.clear();
    }
    TEngineCache& cache = Engines();
    std::lock_guard guard(cache.Lock);
    cache.ByPeer.clear();
}

std::size_t CachedKeyCount() {
    TKeyCache& cache = Keys();
    std::lock_guard guard(cache.Lock);
    return cache.Entries.size();
}

}  // namespace snmpwex
