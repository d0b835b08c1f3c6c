/*
 * Builds the SNMP client's exception in three forms: a message with error code -1, a message with
 * a given code, or a text made from the code and an optional detail.
 */
#include "snmpclient/QorSNMPException.h"

namespace snmpwex {

namespace {

// Code 5 with "busy" gives "@#N5[busy]"; with empty detail just "@#N5".
std::string codedMessage(int32_t aErrorCode, const std::string& aExceptionMessage) {
    std::string text = "@#N" + std::to_string(aErrorCode);
    if (!aExceptionMessage.empty()) {
        text += "[" + aExceptionMessage + "]";
    }
    return text;
}

}  // namespace

TQorSNMPException::TQorSNMPException(const std::string& Msg)
    : std::runtime_error(Msg), FErrorCode(-1) {}

TQorSNMPException::TQorSNMPException(const std::string& Msg, int32_t aErrorCode)
    : std::runtime_error(Msg), FErrorCode(aErrorCode) {}

TQorSNMPException::TQorSNMPException(int32_t aErrorCode, const std::string& aExceptionMessage)
    : std::runtime_error(codedMessage(aErrorCode, aExceptionMessage)), FErrorCode(aErrorCode) {}

}  // namespace snmpwex
