#include "wrapper/StoppableExchange.h"

#include <net-snmp/library/large_fd_set.h>
#include <net-snmp/library/snmp_api.h>
#include <net-snmp/library/snmp_client.h>

#include <sys/select.h>

#include <cerrno>

namespace hsw {

namespace {

// What the library's callback leaves for the waiting loop. The library takes the callback's
// argument for the synchronous call's state and clears its waiting flag itself after some
// reports, so that state comes first, in the library's own layout.
struct TExchangeState {
    synch_state synch{.waiting = 1, .status = STAT_ERROR, .reqid = 0, .pdu = nullptr};
    const TExchangeEntryPoints* calls = nullptr;
};

void KeepResponse(TExchangeState& aState, netsnmp_pdu* aPdu) {
    if (aState.synch.pdu != nullptr) {
        aState.calls->freePdu(aState.synch.pdu);
    }
    aState.synch.pdu = aState.calls->clonePdu(aPdu);
}

// Called by the library copy for the answer, a report, a time-out after the last retry, or the
// session's close. Mirrors the synchronous call's rules: a report ends the wait with its type
// as the session's error, except notInTimeWindow, after which the library resends by itself.
int OnExchangeEvent(int aOperation, netsnmp_session* aSession, int aRequestId, netsnmp_pdu* aPdu,
                    void* aMagic) {
    auto& state = *static_cast<TExchangeState*>(aMagic);
    // Notices on the way, not outcomes: a resend (after notInTimeWindow), a connect, and the
    // security error of a rejected SNMPv3 request, whose report or time-out ends the wait.
    if (aOperation == NETSNMP_CALLBACK_OP_RESEND || aOperation == NETSNMP_CALLBACK_OP_CONNECT ||
        aOperation == NETSNMP_CALLBACK_OP_SEC_ERROR) {
        return 0;
    }
    if (aPdu != nullptr && aRequestId != state.synch.reqid && aPdu->command != SNMP_MSG_REPORT) {
        return 0;
    }
    state.synch.waiting = 0;
    if (aOperation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && aPdu != nullptr) {
        if (aPdu->command == SNMP_MSG_REPORT) {
            const int reportType = state.calls->reportType(aPdu);
            // The report comes back as well: it names the engine that sent it.
            KeepResponse(state, aPdu);
            state.synch.waiting = reportType == SNMPERR_NOT_IN_TIME_WINDOW ? 1 : 0;
            state.synch.status = STAT_ERROR;
            aSession->s_snmp_errno = reportType;
        } else if (aPdu->command == SNMP_MSG_RESPONSE) {
            KeepResponse(state, aPdu);
            state.synch.status = STAT_SUCCESS;
            aSession->s_snmp_errno = SNMPERR_SUCCESS;
        } else {
            state.synch.status = STAT_ERROR;
            aSession->s_snmp_errno = SNMPERR_PROTOCOL;
        }
    } else if (aOperation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        state.synch.status = STAT_TIMEOUT;
        aSession->s_snmp_errno = SNMPERR_TIMEOUT;
    } else {
        state.synch.status = STAT_ERROR;
        aSession->s_snmp_errno = SNMPERR_ABORT;
    }
    return 1;
}

// A large descriptor set for the life of one exchange (the session's socket may be numbered
// above FD_SETSIZE in a program with many sessions).
class TDescriptorSet {
  public:
    explicit TDescriptorSet(const TExchangeEntryPoints& aCalls) : FCalls(aCalls) {
        FCalls.fdSetInit(&FSet, FD_SETSIZE);
    }
    ~TDescriptorSet() { FCalls.fdSetCleanup(&FSet); }
    TDescriptorSet(const TDescriptorSet&) = delete;
    TDescriptorSet& operator=(const TDescriptorSet&) = delete;
    netsnmp_large_fd_set* Get() { return &FSet; }

  private:
    const TExchangeEntryPoints& FCalls;
    netsnmp_large_fd_set FSet{};
};

// One slice of the wait: reads what arrived, or lets the library resend or give up on what
// is due. A failed select waits out the slice: the request stays the library's, which ends it
// at its time-out at the latest, so the callback's state is never left behind.
void WaitSlice(const TExchangeEntryPoints& aCalls, void* aSession, TDescriptorSet& aSet) {
    int descriptors = 0;
    int block = 1;
    struct timeval due {};
    NETSNMP_LARGE_FD_ZERO(aSet.Get());
    aCalls.selectInfo(aSession, &descriptors, aSet.Get(), &due, &block, NETSNMP_SELECT_NOALARMS);
    struct timeval slice {
        0, kStopPollMicroseconds
    };
    if (block == 0 && timercmp(&due, &slice, <)) {
        slice = due;
    }
    const int ready = aCalls.fdSetSelect(descriptors, aSet.Get(), nullptr, nullptr, &slice);
    if (ready > 0) {
        aCalls.read(aSession, aSet.Get());
        return;
    }
    if (ready < 0 && errno != EINTR) {
        ::select(0, nullptr, nullptr, nullptr, &slice);
    }
    // Acts only on requests whose time has come; early calls are harmless.
    aCalls.timeout(aSession);
}

}  // namespace

bool TExchangeEntryPoints::Complete() const {
    return asyncSend != nullptr && selectInfo != nullptr && read != nullptr && timeout != nullptr &&
           clonePdu != nullptr && reportType != nullptr && close != nullptr && freePdu != nullptr &&
           fdSetInit != nullptr && fdSetCleanup != nullptr && fdSetSelect != nullptr;
}

int SynchResponseOrStop(const TExchangeEntryPoints& aCalls, void* aSession, netsnmp_pdu* aPdu,
                        netsnmp_pdu** aResponse, int (*aStopped)(void*), void* aContext,
                        int aStoppedStatus) {
    *aResponse = nullptr;
    TExchangeState state;
    state.calls = &aCalls;
    state.synch.reqid = aCalls.asyncSend(aSession, aPdu, OnExchangeEvent, &state);
    if (state.synch.reqid == 0) {
        aCalls.freePdu(aPdu);
        return STAT_ERROR;
    }
    {
        TDescriptorSet descriptors(aCalls);
        while (state.synch.waiting != 0) {
            if (aStopped(aContext) != 0) {
                // Closing drops the request; the library may still report it to the callback,
                // whose state lives until the close returns.
                aCalls.close(aSession);
                if (state.synch.pdu != nullptr) {
                    aCalls.freePdu(state.synch.pdu);
                }
                return aStoppedStatus;
            }
            WaitSlice(aCalls, aSession, descriptors);
        }
    }
    *aResponse = state.synch.pdu;
    return state.synch.status;
}

}  // namespace hsw
