/*
 * Implements the socket exception's message format and the factories that turn an errno or
 * resolver code into an exception carrying that number and a system text.
 */
#include "framework/QorExceptions.h"

#include <netdb.h>

#include <cstring>

namespace snmpwex {

TSocketException::TSocketException(std::int32_t aLastError, const std::string& aText)
    : std::runtime_error("Socket Error # " + std::to_string(aLastError) + "\n" + aText),
      FLastError(aLastError) {}

TSocketException TSocketException::FromErrno(int aErrno) {
    return TSocketException(aErrno, std::strerror(aErrno));
}

TResolveException TResolveException::FromGaiError(int aGaiError, int aErrno,
                                                  const std::string& aHost) {
    // With EAI_SYSTEM the resolver failed in a system call, so errno and strerror carry the
    // reason. The host is appended in both branches.
    if (aGaiError == EAI_SYSTEM) {
        return TResolveException(aErrno, std::string(std::strerror(aErrno)) + ": " + aHost);
    }
    return TResolveException(aGaiError, std::string(::gai_strerror(aGaiError)) + ": " + aHost);
}

}  // namespace snmpwex
