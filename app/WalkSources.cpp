/*
 * Two walk sources hand out variables one per Next call. GET-NEXT asks the client once per
 * variable. GETBULK fills FAnswers with a batch and hands it out by the FNext index, requesting
 * again once the batch is used up. FCurrent is always where the next request starts, moved to each
 * variable handed out. The bulk source halves its repetitions on tooBig or time-out and may switch
 * to a GET-NEXT source that continues from FCurrent.
 */
#include "app/WalkSources.h"

#include <algorithm>
#include <utility>

#include "snmpclient/OIDValue.h"
#include "snmpclient/SNMPObject.h"
#include "snmpconst/SnmpResultCodes.h"

namespace snmpwex {

TGetNextWalkSource::TGetNextWalkSource(TSNMPObject& aNet, std::string aRoot)
    : FNet(aNet), FCurrent(std::move(aRoot)) {}

std::int32_t TGetNextWalkSource::Next(TWalkVariable& aVariable) {
    aVariable.value.clear();
    // FCurrent goes to the client and is read back as the variable's OID, so the next call starts
    // after it.
    const std::int32_t code = FNet.GetNext(FCurrent, aVariable.value, true, true);
    aVariable.oid = FCurrent;
    aVariable.type = FNet.getvartype();
    return code;
}

TGetBulkWalkSource::TGetBulkWalkSource(TSNMPObject& aNet, std::string aRoot,
                                       std::int32_t aRepetitions, TNotice aNotice)
    : FNet(aNet),
      FCurrent(std::move(aRoot)),
      FRepetitions(std::max<std::int32_t>(aRepetitions, 1)),
      FNotice(std::move(aNotice)) {}

TGetBulkWalkSource::~TGetBulkWalkSource() = default;

bool TGetBulkWalkSource::Possible(const TSNMPObject& aNet) {
    const TipnsnmpmgrSNMPVersions version = aNet.GetConfig().Version;
    return version == snmpverV2c || version == snmpverV3;
}

std::int32_t TGetBulkWalkSource::Next(TWalkVariable& aVariable) {
    // A request is made only when there is no fallback and every buffered answer is used; at first
    // FAnswers is empty and FNext is 0, so the first call requests.
    if (!FGetNext && FNext >= FAnswers.Count()) {
        const std::int32_t failed = Request();
        if (failed != kSNMPResultSuccess) {
            return failed;
        }
    }
    if (FGetNext) {
        return FGetNext->Next(aVariable);
    }
    // FCurrent follows each variable handed out, so a later request or the fallback starts right
    // after it.
    const TOIDValue& answer = *FAnswers.GetItem(FNext++);
    aVariable.oid = answer.oid();
    aVariable.value = answer.getStringOldSchool();
    aVariable.type = answer.dataType();
    FCurrent = aVariable.oid;
    // The client has already turned the end of the MIB view into its end-of-walk OID.
    const std::int32_t code = answer.snmpresult();
    // Any other per-variable code passes through to the walk as its result.
    return code == kSNMPResultEndOfMibView ? kSNMPResultSuccess : code;
}

std::int32_t TGetBulkWalkSource::Request() {
    for (;;) {
        const std::int32_t code = RequestOnce();
        // A failed request leaves the OID it asked for in the list: no variable came back.
        // Otherwise the result is that of the last variable, which Next hands out in turn.
        const bool answered = FAnswers.Count() > 0 && FAnswers.GetItem(0)->oid() != FCurrent;
        if (answered || code == kSNMPResultSuccess) {
            return kSNMPResultSuccess;
        }
        FAnswers.Clear();
        // Only tooBig and time-out are retried; any other failure is returned as it is.
        if (code != kSNMPResultTooBig && code != kSNMPResultTimeout) {
            return code;
        }
        // Example: 10 repetitions that keep timing out go 10, 5, 2, 1. A time-out at 1 switches to
        // GET-NEXT, while tooBig at 1 is returned, since one variable cannot shrink.
        if (FRepetitions > 1) {
            FRepetitions /= 2;
        } else if (code == kSNMPResultTooBig) {
            return code;
        } else {
            FNotice("GetBulk got no answer even for one variable: walking on with GetNext");
            // The fallback starts at FCurrent, the variable handed out last.
            FGetNext = std::make_unique<TGetNextWalkSource>(FNet, FCurrent);
            return kSNMPResultSuccess;
        }
    }
}

std::int32_t TGetBulkWalkSource::RequestOnce() {
    FAnswers.Clear();
    FNext = 0;
    // The list is seeded with FCurrent as the request's start; Request's answered test relies on
    // this entry when nothing comes back.
    FAnswers.AddOid(FCurrent, FCurrent, -1, ovsGlobal);
    // One try: the client would otherwise send the same request again after a time-out.
    struct TSingleTry {
        TSNMPObject& Net;
        const std::int32_t Retry;
        explicit TSingleTry(TSNMPObject& aNet) : Net(aNet), Retry(aNet.GetRetry()) {
            // Retries are capped at 1 for this call. The destructor restores the old value even if
            // GetNext throws.
            Net.SetRetry(std::min<std::int32_t>(Retry, 1));
        }
        ~TSingleTry() { Net.SetRetry(Retry); }
        TSingleTry(const TSingleTry&) = delete;
        TSingleTry& operator=(const TSingleTry&) = delete;
    } singleTry(FNet);
    // No non-repeaters: every variable is a repetition after FCurrent.
    const std::int32_t code = FNet.GetNext(FAnswers, FRepetitions, 0, true, true);
    return code;
}

}  // namespace snmpwex
