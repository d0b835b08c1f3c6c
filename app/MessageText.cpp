#include "app/MessageText.h"

#include <netdb.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/QorCodes.h"
#include "snmpconst/SnmpResultCodes.h"
#include "values/FormatSettings.h"

namespace snmpwex {

namespace {

const std::unordered_map<std::int64_t, std::string_view>& SnmpErrorTexts() {
    static const std::unordered_map<std::int64_t, std::string_view> kTexts{
        {1,
         "Too Big. It might help to go to the device settings, \"SNMP Compatibility Options\" "
         "and switch \"Request Mode\" to \"Use single get\" for this device."},
        {kSNMPResultNoSuchName, "No Such Name"},
        {3, "Bad Value"},
        {4, "Read-Only"},
        {5, "Generic Error"},
        {6, "No Access"},
        {7, "Wrong Type"},
        {8, "Wrong Length"},
        {9, "Wrong Encoding"},
        {10, "Wrong Value"},
        {11, "No Creation"},
        {12, "Inconsistent Value"},
        {13, "Resource Unavailable"},
        {14, "Commit Failed"},
        {15, "Undo Failed"},
        {16, "Authorization Error"},
        {17, "Not Writeable"},
        {kSNMPResultNoSuchObject, "No such object"},
        {kSNMPResultNoSuchInstance, "No such instance"},
        {kSNMPResultEndOfMibView, "End of MIB view"},
        {-1, "SNMPERR_GENERR"},
        {-2, "SNMPERR_BAD_LOCPORT"},
        {-3, "SNMPERR_BAD_ADDRESS"},
        {-4, "SNMPERR_BAD_SESSION"},
        {-5, "SNMPERR_TOO_LONG"},
        {-6, "SNMPERR_NO_SOCKET"},
        {-7, "SNMPERR_V2_IN_V1"},
        {-8, "SNMPERR_V1_IN_V2"},
        {-9, "SNMPERR_BAD_REPEATERS"},
        {-10, "SNMPERR_BAD_REPETITIONS"},
        {-11, "SNMPERR_BAD_ASN1_BUILD"},
        {-12, "SNMPERR_BAD_SENDTO"},
        {-13, "SNMPERR_BAD_PARSE"},
        {-14, "SNMPERR_BAD_VERSION"},
        {-15, "SNMPERR_BAD_SRC_PARTY"},
        {-16, "SNMPERR_BAD_DST_PARTY"},
        {-17, "SNMPERR_BAD_CONTEXT"},
        {-18, "SNMPERR_BAD_COMMUNITY"},
        {-19, "SNMPERR_NOAUTH_DESPRIV"},
        {-20, "SNMPERR_BAD_ACL"},
        {-21, "SNMPERR_BAD_PARTY"},
        {-22, "SNMPERR_ABORT"},
        {-23, "SNMPERR_UNKNOWN_PDU"},
        {-24, "SNMPERR_TIMEOUT (from snmp_sess_error)"},
        {-25, "SNMPERR_BAD_RECVFROM"},
        {-26, "SNMPERR_BAD_ENG_ID"},
        {-27, "SNMPERR_BAD_SEC_NAME"},
        {-28, "SNMPERR_BAD_SEC_LEVEL"},
        {-29, "SNMPERR_ASN_PARSE_ERR"},
        {-30, "SNMPERR_UNKNOWN_SEC_MODEL"},
        {-31, "SNMPERR_INVALID_MSG"},
        {-32, "SNMPERR_UNKNOWN_ENG_ID"},
        {-33, "SNMPERR_UNKNOWN_USER_NAME"},
        {-34, "SNMPERR_UNSUPPORTED_SEC_LEVEL"},
        {-35, "SNMPERR_AUTHENTICATION_FAILURE"},
        {-36, "SNMPERR_NOT_IN_TIME_WINDOW"},
        {-37, "SNMPERR_DECRYPTION_ERR"},
        {-38, "SNMPERR_SC_GENERAL_FAILURE"},
        {-39, "SNMPERR_SC_NOT_CONFIGURED"},
        {-40, "SNMPERR_KT_NOT_AVAILABLE"},
        {-41, "SNMPERR_UNKNOWN_REPORT"},
        {-42, "SNMPERR_USM_GENERICERROR"},
        {-43, "SNMPERR_USM_UNKNOWNSECURITYNAME"},
        {-44, "SNMPERR_USM_UNSUPPORTEDSECURITYLEVEL"},
        {-45, "SNMPERR_USM_ENCRYPTIONERROR"},
        {-46, "SNMPERR_USM_AUTHENTICATIONFAILURE"},
        {-47, "SNMPERR_USM_PARSEERROR"},
        {-48, "SNMPERR_USM_UNKNOWNENGINEID"},
        {-49, "SNMPERR_USM_NOTINTIMEWINDOW"},
        {-50, "SNMPERR_USM_DECRYPTIONERROR"},
        {-51, "SNMPERR_NOMIB"},
        {-52, "SNMPERR_RANGE"},
        {-53, "SNMPERR_MAX_SUBID"},
        {-54, "SNMPERR_BAD_SUBID"},
        {-55, "SNMPERR_LONG_OID"},
        {-56, "SNMPERR_BAD_NAME"},
        {-57, "SNMPERR_VALUE"},
        {-58, "SNMPERR_UNKNOWN_OBJID"},
        {-59, "SNMPERR_NULL_PDU"},
        {-60, "SNMPERR_NO_VARS"},
        {-61, "SNMPERR_VAR_TYPE"},
        {-62, "SNMPERR_MALLOC"},
        {-63, "SNMPERR_KRB5"},
        {-64, "SNMPERR_PROTOCOL"},
        {-65, "SNMPERR_OID_NONINCREASING"},
        {kSNMPResultUnknownType, "Unknown data type (= "},
        {kSNMPResultTimeout,
         "No response (check: firewalls, routing, snmp settings of device, IPs, SNMP version, "
         "community, passwords etc)"},
        {kSNMPResultAddOid, "Error adding OID"},
        {kSNMPResultCreatePdu, "Could not create PDU"},
        {kSNMPResultOpenSession, "Error opening snmp session: "},
        {kSNMPResultConvertOid, "Error converting OID"},
        {kSNMPResultException, "SNMP exception: "},
        {kSNMPResultGenerateAuth, "Error in authentication password (at least 8 chars)"},
        {kSNMPResultGeneratePriv, "Error in encryption password (at least 8 chars)"},
        {kSNMPResultOtherOid, "The device answered for another OID than the one asked for"},
    };
    return kTexts;
}

const std::unordered_map<std::int64_t, std::string_view>& SocketErrorTexts() {
    static const std::unordered_map<std::int64_t, std::string_view> kTexts{
        {0, "No Error"},
        {10004, "Interrupted system call"},
        {10009, "Bad file number"},
        {10013, "Permission denied"},
        {10014, "Bad address"},
        {10022, "Invalid argument"},
        {10024, "Too many open files"},
        {10035, "Operation would block"},
        {10036,
         "Operation now in progress. This error is returned if any Windows Sockets API function "
         "is called while a blocking function is in progress."},
        {10037, "Operation already in progress"},
        {10038, "Socket operation on nonsocket"},
        {10039, "Destination address required"},
        {10040, "Message too long"},
        {10041, "Protocol wrong type for socket"},
        {10042, "Protocol not available"},
        {10043, "Protocol not supported"},
        {10044, "Socket type not supported"},
        {10045, "Operation not supported on socket"},
        {10046, "Protocol family not supported"},
        {10047, "Address family not supported by protocol family"},
        {10048, "Address already in use"},
        {10049, "Cannot assign requested address"},
        {10050,
         "Network is down. This error may be reported at any time if the Windows Sockets "
         "implementation detects an underlying failure."},
        {10051, "Network is unreachable"},
        {10052, "Network dropped connection on reset"},
        {10053, "Software caused connection abort"},
        {10054, "Connection reset by peer"},
        {10055, "No buffer space available"},
        {10056, "Socket is already connected"},
        {10057, "Socket is not connected"},
        {10058, "Cannot send after socket shutdown"},
        {10059, "Too many references: cannot splice"},
        {10060, "Connection timed out"},
        {10061, "Connection refused"},
        {10062, "Too many levels of symbolic links"},
        {10063, "File name too long"},
        {10064, "Host is down"},
        {10065, "No route to host"},
        {10091, "Returned by WSAStartup(), indicating that the network subsystem is unusable."},
        {10092,
         "Returned by WSAStartup(), indicating that the Windows Sockets DLL cannot support this "
         "application."},
        {10093,
         "Winsock not initialized. This message is returned by any function except WSAStartup(), "
         "indicating that a successful WSAStartup() has not yet been performed."},
        {10101, "Disconnect"},
        {11001,
         "Host not found. This message indicates that the key (name, address, and so on) was not "
         "found."},
        {11002,
         "Nonauthoritative host not found. This error may suggest that the name service itself "
         "is not functioning."},
        {11003,
         "Nonrecoverable error. This error may suggest that the name service itself is not "
         "functioning."},
        {11004, "DNS could not be resolved"},
    };
    return kTexts;
}

std::string SystemSocketErrorText(std::int64_t aNumber) {
    if (aNumber < 0 && aNumber > -1000) {
        return ::gai_strerror(static_cast<int>(aNumber));
    }
    if (aNumber > 0 && aNumber < 1000) {
        return std::strerror(static_cast<int>(aNumber));
    }
    return {};
}

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-';
}

// The number of a code: decimal with an optional sign, 0 when it is not one.
std::int64_t CodeNumber(std::string_view aDigits) {
    return ParseInt64(aDigits).value_or(0);
}

}  // namespace

std::string SnmpErrorDisplayText(std::int64_t aNumber, const std::string& aRest) {
    const auto& texts = SnmpErrorTexts();
    const auto it = texts.find(aNumber);
    if (it == texts.end()) {
        return aRest;
    }
    std::string text(it->second);
    switch (aNumber) {
        case kSNMPResultNoSuchName:
            if (!aRest.empty()) {
                text += " (" + aRest + ")";
            }
            break;
        case kSNMPResultOpenSession:
        case kSNMPResultException:
        case kSNMPResultUnknownType:
            text += aRest;
            break;
        default:
            break;
    }
    return text;
}

std::string SocketErrorText(std::int64_t aNumber) {
    const auto& texts = SocketErrorTexts();
    const auto it = texts.find(aNumber);
    return it == texts.end() ? std::string() : std::string(it->second);
}

std::string CodeDisplayText(char aKind, std::int64_t aNumber, const std::string& aRest,
                            bool& aKnown) {
    aKnown = true;
    const std::string number = std::to_string(aNumber);
    switch (aKind) {
        case 'P':
            return aNumber == 1 ? std::string("OK") : "System (# " + number + ")";
        case 'N':
            return SnmpErrorDisplayText(aNumber, aRest) + " (SNMP error # " + number + ")";
        case 'S': {
            std::string text = SocketErrorText(aNumber);
            const bool listed = !text.empty() || SocketErrorTexts().contains(aNumber);
            if (!listed) {
                // Socket errors here carry system error numbers (negative: name resolution
                // codes), which the table does not list; without a message of their own the
                // system's text says what happened.
                text = aRest.empty() ? SystemSocketErrorText(aNumber) : aRest;
            } else if (!aRest.empty()) {
                text += " " + aRest;
            }
            return text + " (socket error # " + number + ")";
        }
        case 'E':
            return aNumber != 0 ? aRest + " (code: " + number + ")" : aRest;
        case 'C':
            return aRest + " (RFC error # " + number + ")";
        case 'O': {
            // The framework's message catalogue is not part of this program: the scans' own
            // messages have their sentence, and the number tells the reader which one it was.
            const char* sentence = aNumber == 244  ? "The device does not answer"
                                   : aNumber == 49 ? "Nothing was found"
                                                   : nullptr;
            if (sentence == nullptr) {
                return "Message # " + number + (aRest.empty() ? std::string() : ": " + aRest);
            }
            return std::string(sentence) + (aRest.empty() ? std::string() : ": " + aRest) +
                   " (message # " + number + ")";
        }
        default:
            aKnown = false;
            return {};
    }
}

namespace {

std::string PlainDisplayText(const std::string& aText) {
    if (aText.empty()) {
        return {};
    }
    std::string prefix;
    std::string text = aText;
    const std::size_t first = text.find('#');
    if (first != std::string::npos && first > 0) {
        prefix = text.substr(0, first);
        text.erase(0, first);
    }
    std::size_t pos = 0;
    while ((pos = text.find('#', pos)) != std::string::npos) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string token = text.substr(pos, end - pos);
        bool isCode = token.size() > 2;
        for (std::size_t i = 2; isCode && i < token.size(); ++i) {
            isCode = IsNumberChar(token[i]);
        }
        if (isCode) {
            std::string rest = text;
            rest.erase(pos, std::min(token.size() + 1, rest.size() - pos));
            bool known = false;
            std::string display =
                CodeDisplayText(token[1], CodeNumber(token.substr(2)), rest, known);
            if (known) {
                text = std::move(display);
            }
        }
        // The scan goes on behind the token in whatever text now stands there.
        pos = end + 1;
        if (pos >= text.size()) {
            break;
        }
    }
    return prefix + text;
}

std::string AtDisplayText(const std::string& aText) {
    std::string result;
    const std::size_t n = aText.size();
    std::size_t i = 1;
    while (i < n) {
        const char c = aText[i];
        if (c == '\\') {
            if (i + 1 < n) {
                result += aText[i + 1];
            }
            i += 2;
            continue;
        }
        if (c == '#' && i + 1 < n) {
            const char kind = aText[i + 1];
            std::size_t j = i + 2;
            while (j < n && IsNumberChar(aText[j])) {
                ++j;
            }
            const bool ended = j == n || aText[j] == '[' || aText[j] == ' ' || aText[j] == '\\';
            if (j > i + 2 && ended) {
                const std::int64_t number =
                    CodeNumber(std::string_view(aText).substr(i + 2, j - i - 2));
                std::vector<std::string> params;
                if (j < n && aText[j] == '[') {
                    params.emplace_back();
                    ++j;
                    while (j < n && aText[j] != ']') {
                        if (aText[j] == '\\' && j + 1 < n) {
                            params.back() += aText[j + 1];
                            j += 2;
                        } else if (aText[j] == ',') {
                            params.emplace_back();
                            ++j;
                        } else {
                            params.back() += aText[j];
                            ++j;
                        }
                    }
                    if (j < n) {
                        ++j;  // the closing "]"
                    }
                    if (params.size() > 3) {
                        params.resize(3);
                    }
                }
                std::string rest = params.empty() ? std::string() : params[0];
                if (kind == 'S') {
                    rest.clear();
                } else if (kind == 'O' && number == 1 && params.size() >= 2) {
                    rest = params[0] + "," + params[1];
                }
                bool known = false;
                const std::string display = CodeDisplayText(kind, number, rest, known);
                if (known) {
                    result += display;
                    i = j;
                    continue;
                }
            }
        }
        result += c;
        ++i;
    }
    return result;
}

}  // namespace

std::string MessageDisplayText(const std::string& aText) {
    if (!aText.empty() && aText.front() == '@') {
        return AtDisplayText(aText);
    }
    return PlainDisplayText(aText);
}

std::string SnmpResultDisplayText(std::int64_t aResult) {
    return MessageDisplayText(QorCodeSnmpResult(aResult));
}

}  // namespace snmpwex
