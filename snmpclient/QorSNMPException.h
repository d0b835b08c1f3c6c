// The exception type of the SNMP client.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace snmpwex {

class TQorSNMPException : public std::runtime_error {
  public:
    // ErrorCode -1.
    explicit TQorSNMPException(const std::string& Msg);
    TQorSNMPException(const std::string& Msg, int32_t aErrorCode);
    // Message "@#N<code>", followed by "[" + aExceptionMessage + "]" when that is not empty.
    TQorSNMPException(int32_t aErrorCode, const std::string& aExceptionMessage);

    int32_t ErrorCode() const noexcept { return FErrorCode; }
    void setErrorCode(int32_t aErrorCode) noexcept { FErrorCode = aErrorCode; }

  private:
    int32_t FErrorCode;
};

}  // namespace snmpwex
