// Exceptions that checks raise and that OnException turns into coded result texts.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace snmpwex {

// An exception that may carry a help context, reported as the number of a "#E" text.
class TQorException : public std::runtime_error {
  public:
    explicit TQorException(const std::string& aMessage, std::int32_t aHelpContext = 0)
        : std::runtime_error(aMessage), FHelpContext(aHelpContext) {}
    std::int32_t HelpContext() const { return FHelpContext; }

  private:
    std::int32_t FHelpContext;
};

// A socket-level failure. LastError() is the errno of the failed call, or for a failed name
// resolution the getaddrinfo code (negative, EAI_*), or errno when that code is EAI_SYSTEM.
// The message reads "Socket Error # <n>" followed by a line break and the system's text.
class TSocketException : public std::runtime_error {
  public:
    TSocketException(std::int32_t aLastError, const std::string& aText);
    std::int32_t LastError() const { return FLastError; }
    // The exception for errno aErrno, with strerror's text.
    static TSocketException FromErrno(int aErrno);

  private:
    std::int32_t FLastError;
};

// A failed name resolution; LastError() as described for TSocketException.
class TResolveException : public TSocketException {
  public:
    using TSocketException::TSocketException;
    // The exception for a getaddrinfo result (errno is used for EAI_SYSTEM).
    static TResolveException FromGaiError(int aGaiError, int aErrno, const std::string& aHost);
};

// A protocol reply error: the peer answered with a reply code that means failure.
class TReplyException : public std::runtime_error {
  public:
    TReplyException(std::int32_t aReplyCode, const std::string& aMessage)
        : std::runtime_error(aMessage), FReplyCode(aReplyCode) {}
    std::int32_t ReplyCode() const { return FReplyCode; }

  private:
    std::int32_t FReplyCode;
};

class TQorMetaException : public TQorException {
  public:
    using TQorException::TQorException;
};

class TQorMetaIncompleteConnSettingsException : public TQorMetaException {
  public:
    using TQorMetaException::TQorMetaException;
};

}  // namespace snmpwex
