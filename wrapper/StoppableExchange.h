// One request and its answer on an open session, as snmp_sess_synch_response has them, but
// waited for in slices short enough to notice a stop between them: a Stop ends a request in
// flight within a slice instead of after its time-out and retries.
#pragma once

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>

#include <sys/time.h>

namespace hsw {

// The entry points of one library copy the exchange runs on.
struct TExchangeEntryPoints {
    int (*asyncSend)(void*, netsnmp_pdu*, netsnmp_callback, void*) = nullptr;
    int (*selectInfo)(void*, int*, netsnmp_large_fd_set*, struct timeval*, int*, int) = nullptr;
    int (*read)(void*, netsnmp_large_fd_set*) = nullptr;
    void (*timeout)(void*) = nullptr;
    netsnmp_pdu* (*clonePdu)(netsnmp_pdu*) = nullptr;
    int (*reportType)(netsnmp_pdu*) = nullptr;
    int (*close)(void*) = nullptr;
    void (*freePdu)(netsnmp_pdu*) = nullptr;
    void (*fdSetInit)(netsnmp_large_fd_set*, int) = nullptr;
    int (*fdSetCleanup)(netsnmp_large_fd_set*) = nullptr;
    int (*fdSetSelect)(int, netsnmp_large_fd_set*, netsnmp_large_fd_set*, netsnmp_large_fd_set*,
                       struct timeval*) = nullptr;

    bool Complete() const;
};

// The longest wait between two looks at the stop query, in microseconds.
inline constexpr long kStopPollMicroseconds = 50000;

// STAT_SUCCESS with the answer in *aResponse, STAT_TIMEOUT, STAT_ERROR (the session's error
// says why, a report's type included, and the report itself is in *aResponse), or aStoppedStatus
// when aStopped answered non-zero before an answer came: the request is then given up and the
// session closed. Takes over aPdu whatever the outcome.
int SynchResponseOrStop(const TExchangeEntryPoints& aCalls, void* aSession, netsnmp_pdu* aPdu,
                        netsnmp_pdu** aResponse, int (*aStopped)(void*), void* aContext,
                        int aStoppedStatus);

}  // namespace hsw
