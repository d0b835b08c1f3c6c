/*
 * Provides the base behaviour of scans: creating a fresh instance, a default requirement check
 * that always passes, the first scan step, progress reporting, and a reverse-then-forward DNS
 * lookup. That lookup fills the "name" and "host" entries of a result map.
 */
#include "framework/QorMetaCheck.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/FrameworkKeys.h"

namespace snmpwex {

std::unique_ptr<TQorCheck> TQorCheckMeta::Create() const {
    return std::make_unique<TQorCheckMeta>();
}

bool TQorCheckMeta::checkRequirements(THalPropertyMap& Data) {
    (void)Data;
    return true;
}

void TQorCheckMeta::MetaWork(THalPropertyMap& Data, TQorMetaCheckResultMessage& ResultMsg) {
    (void)ResultMsg;
    // ResultMsg is left untouched here. When the requirements fail, the scan ends with
    // TQorMetaIncompleteConnSettingsException.
    loadHost(Data);
    if (!checkRequirements(Data)) {
        throw TQorMetaIncompleteConnSettingsException(
            "Incomplete connection settings or credentials.");
    }
}

void TQorCheckMeta::ReportProgress(std::int64_t act, std::int64_t count) {
    // 99 is the fallback when count is 0 or less, which also avoids a division by zero.
    double percent = 99;
    if (count > 0) {
        // For example, 5 of 8 gives 62.5, which rounds to 62 (half to even), and 9 of 8 is capped
        // at 99.
        percent = std::min(static_cast<double>(act) * 100.0 / static_cast<double>(count), 99.0);
    }
    // The default rounding mode rounds halves to even.
    const int rounded = static_cast<int>(std::nearbyint(percent));
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", percent);
    Progress(rounded, text);
}

void TQorCheckMeta::ResolveDNSNames(const std::string& ipaddr, THalPropertyMap& ResultData) {
    std::string name = ipaddr;
    addrinfo hints{};
    // AI_NUMERICHOST only parses ipaddr as a literal address, without a DNS query. If ipaddr is
    // not an address, name stays ipaddr.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* numeric = nullptr;
    if (::getaddrinfo(ipaddr.c_str(), nullptr, &hints, &numeric) == 0 && numeric != nullptr) {
        char host[NI_MAXHOST] = {};
        // NI_NAMEREQD makes getnameinfo fail instead of returning the numeric form when no name is
        // found. In that case name keeps ipaddr.
        if (::getnameinfo(numeric->ai_addr, numeric->ai_addrlen, host, sizeof host, nullptr, 0,
                          NI_NAMEREQD) == 0) {
            name = host;
        }
        ::freeaddrinfo(numeric);
    }
    ResultData.GetItem(kKeyName).SetAsString(name);
    addrinfo* forward = nullptr;
    addrinfo fhints{};
    fhints.ai_socktype = SOCK_DGRAM;
    // The forward lookup only decides whether the name resolves; its addresses are discarded.
    const bool resolves = ::getaddrinfo(name.c_str(), nullptr, &fhints, &forward) == 0;
    if (forward != nullptr) {
        ::freeaddrinfo(forward);
    }
    // A reverse name that does not resolve again still lands in "name", while "host" falls back to
    // ipaddr.
    ResultData.GetItem(kKeyHost).SetAsString(resolves ? name : ipaddr);
}

}  // namespace snmpwex
