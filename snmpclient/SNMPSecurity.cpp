#include "snmpclient/SNMPSecurity.h"

#include <algorithm>
#include <string>
#include <vector>

namespace snmpwex {

namespace {

// Credential keys in the order they were first seen. Only grows.
std::vector<std::string>& Registry() {
    static std::vector<std::string> registry;
    return registry;
}

}  // namespace

std::recursive_mutex& SessionOpenLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::int32_t GetSecurityId(const TSNMPConfig& aConfig) {
    std::lock_guard guard(SessionOpenLock());
    if (aConfig.Version != snmpverV3) {
        return 0;
    }
    // Every text is preceded by its length, so no choice of user, pass phrase or context
    // containing "|" can make two different credential sets read as the same key.
    std::string key;
    for (const std::string* text :
         {&aConfig.User, &aConfig.AuthPass, &aConfig.EncPass, &aConfig.Context}) {
        key += std::to_string(text->size()) + ":" + *text + "|";
    }
    key += std::to_string(static_cast<int>(aConfig.AuthMode)) + "|" +
           std::to_string(static_cast<int>(aConfig.EncMode));
    std::vector<std::string>& keys = Registry();
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found != keys.end()) {
        return static_cast<std::int32_t>(found - keys.begin());
    }
    keys.push_back(key);
    return static_cast<std::int32_t>(keys.size() - 1);
}

}  // namespace snmpwex
