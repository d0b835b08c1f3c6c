/*
 * Keeps each thread's stop query behind a thread-local pointer. Each scope saves the outer pointer
 * and restores it when it ends, so nested scopes must end in reverse order.
 */
#include "snmpclient/RequestStop.h"

#include <utility>

namespace snmpwex {

namespace {
thread_local const std::function<bool()>* tStopped = nullptr;
}  // namespace

TRequestStopScope::TRequestStopScope(std::function<bool()> aStopped)
    : FStopped(std::move(aStopped)), FOuter(tStopped) {
    tStopped = &FStopped;
}

TRequestStopScope::~TRequestStopScope() {
    tStopped = FOuter;
}

bool HasRequestStop() {
    // An empty std::function counts as no query.
    return tStopped != nullptr && *tStopped;
}

bool RequestStopAsked() {
    return HasRequestStop() && (*tStopped)();
}

int AskRequestStop(void*) {
    return RequestStopAsked() ? 1 : 0;
}

}  // namespace snmpwex
