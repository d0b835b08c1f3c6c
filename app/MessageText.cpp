/*
 * Turns the coded result texts that checks write into readable English. MessageDisplayText sends
 * texts starting with "@" to the piecewise reader (ReadAtPiece and its helpers), which handles
 * backslash escapes and codes with bracketed parameters. Other texts go to PlainDisplayText, which
 * finds space-separated "#" tokens. Both readers pass each code's kind letter, number and
 * following text to CodeDisplayText, which looks up SNMP result texts, socket error texts or
 * catalogue sentences in the tables here and appends the number. A code whose kind letter
 * CodeDisplayText does not know stays as written.
 */
#include "app/MessageText.h"

#include <netdb.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/QorCodes.h"
#include "snmpconst/SnmpResultCodes.h"
#include "values/FormatSettings.h"

namespace snmpwex {

namespace {

// Texts of the error statuses of a response, from tooBig on in the order of their numbers.
constexpr auto kErrorStatusTexts = std::to_array<std::string_view>({
    "Too Big. It might help to go to the device settings, \"SNMP Compatibility Options\" and "
    "switch \"Request Mode\" to \"Use single get\" for this device.",  // 1
    "No Such Name",                                                    // 2
    "Bad Value",                                                       // 3
    "Read-Only",                                                       // 4
    "Generic Error",                                                   // 5
    "No Access",                                                       // 6
    "Wrong Type",                                                      // 7
    "Wrong Length",                                                    // 8
    "Wrong Encoding",                                                  // 9
    "Wrong Value",                                                     // 10
    "No Creation",                                                     // 11
    "Inconsistent Value",                                              // 12
    "Resource Unavailable",                                            // 13
    "Commit Failed",                                                   // 14
    "Undo Failed",                                                     // 15
    "Authorization Error",                                             // 16
    "Not Writeable",                                                   // 17
});
// Ties the table to the code range: adding a status code without its text, or a text without its
// code, stops the build, since SnmpResultText indexes this table by code minus kSNMPResultTooBig.
static_assert(kErrorStatusTexts.size() == kSNMPResultLastErrorStatus - kSNMPResultTooBig + 1);

// Texts of Net-SNMP's error numbers, from SNMPERR_GENERR downwards.
constexpr auto kNetSnmpErrorTexts = std::to_array<std::string_view>({
    "SNMPERR_GENERR",                          // -1
    "SNMPERR_BAD_LOCPORT",                     // -2
    "SNMPERR_BAD_ADDRESS",                     // -3
    "SNMPERR_BAD_SESSION",                     // -4
    "SNMPERR_TOO_LONG",                        // -5
    "SNMPERR_NO_SOCKET",                       // -6
    "SNMPERR_V2_IN_V1",                        // -7
    "SNMPERR_V1_IN_V2",                        // -8
    "SNMPERR_BAD_REPEATERS",                   // -9
    "SNMPERR_BAD_REPETITIONS",                 // -10
    "SNMPERR_BAD_ASN1_BUILD",                  // -11
    "SNMPERR_BAD_SENDTO",                      // -12
    "SNMPERR_BAD_PARSE",                       // -13
    "SNMPERR_BAD_VERSION",                     // -14
    "SNMPERR_BAD_SRC_PARTY",                   // -15
    "SNMPERR_BAD_DST_PARTY",                   // -16
    "SNMPERR_BAD_CONTEXT",                     // -17
    "SNMPERR_BAD_COMMUNITY",                   // -18
    "SNMPERR_NOAUTH_DESPRIV",                  // -19
    "SNMPERR_BAD_ACL",                         // -20
    "SNMPERR_BAD_PARTY",                       // -21
    "SNMPERR_ABORT",                           // -22
    "SNMPERR_UNKNOWN_PDU",                     // -23
    "SNMPERR_TIMEOUT (from snmp_sess_error)",  // -24
    "SNMPERR_BAD_RECVFROM",                    // -25
    "SNMPERR_BAD_ENG_ID",                      // -26
    "SNMPERR_BAD_SEC_NAME",                    // -27
    "SNMPERR_BAD_SEC_LEVEL",                   // -28
    "SNMPERR_ASN_PARSE_ERR",                   // -29
    "SNMPERR_UNKNOWN_SEC_MODEL",               // -30
    "SNMPERR_INVALID_MSG",                     // -31
    "SNMPERR_UNKNOWN_ENG_ID",                  // -32
    "SNMPERR_UNKNOWN_USER_NAME",               // -33
    "SNMPERR_UNSUPPORTED_SEC_LEVEL",           // -34
    "SNMPERR_AUTHENTICATION_FAILURE",          // -35
    "SNMPERR_NOT_IN_TIME_WINDOW",              // -36
    "SNMPERR_DECRYPTION_ERR",                  // -37
    "SNMPERR_SC_GENERAL_FAILURE",              // -38
    "SNMPERR_SC_NOT_CONFIGURED",               // -39
    "SNMPERR_KT_NOT_AVAILABLE",                // -40
    "SNMPERR_UNKNOWN_REPORT",                  // -41
    "SNMPERR_USM_GENERICERROR",                // -42
    "SNMPERR_USM_UNKNOWNSECURITYNAME",         // -43
    "SNMPERR_USM_UNSUPPORTEDSECURITYLEVEL",    // -44
    "SNMPERR_USM_ENCRYPTIONERROR",             // -45
    "SNMPERR_USM_AUTHENTICATIONFAILURE",       // -46
    "SNMPERR_USM_PARSEERROR",                  // -47
    "SNMPERR_USM_UNKNOWNENGINEID",             // -48
    "SNMPERR_USM_NOTINTIMEWINDOW",             // -49
    "SNMPERR_USM_DECRYPTIONERROR",             // -50
    "SNMPERR_NOMIB",                           // -51
    "SNMPERR_RANGE",                           // -52
    "SNMPERR_MAX_SUBID",                       // -53
    "SNMPERR_BAD_SUBID",                       // -54
    "SNMPERR_LONG_OID",                        // -55
    "SNMPERR_BAD_NAME",                        // -56
    "SNMPERR_VALUE",                           // -57
    "SNMPERR_UNKNOWN_OBJID",                   // -58
    "SNMPERR_NULL_PDU",                        // -59
    "SNMPERR_NO_VARS",                         // -60
    "SNMPERR_VAR_TYPE",                        // -61
    "SNMPERR_MALLOC",                          // -62
    "SNMPERR_KRB5",                            // -63
    "SNMPERR_PROTOCOL",                        // -64
    "SNMPERR_OID_NONINCREASING",               // -65
});
// Same check for the Net-SNMP range, which runs downward from kSNMPResultNetSnmpGeneric, so the
// index is that value minus the code.
static_assert(kNetSnmpErrorTexts.size() == kSNMPResultNetSnmpGeneric - kSNMPResultNetSnmpLast + 1);

// Texts of the variable exceptions and of the client's own codes.
const std::unordered_map<std::int64_t, std::string_view>& OtherSnmpResultTexts() {
    // Built once, on the first call, as a function-local static. Some texts end in ": " or "(= "
    // because SnmpErrorDisplayText appends the message's rest directly to them.
    static const std::unordered_map<std::int64_t, std::string_view> kTexts{
        {kSNMPResultNoSuchObject, "No such object"},
        {kSNMPResultNoSuchInstance, "No such instance"},
        {kSNMPResultEndOfMibView, "End of MIB view"},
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

// The text of an SNMP result code; nothing for a code without one.
std::optional<std::string_view> SnmpResultText(std::int64_t aResult) {
    // The two ranges are checked before the map. Error statuses index forward from tooBig;
    // Net-SNMP codes index backward from the generic code, so a code two below
    // kSNMPResultNetSnmpGeneric gives index 2, the third entry.
    if (aResult >= kSNMPResultTooBig && aResult <= kSNMPResultLastErrorStatus) {
        return kErrorStatusTexts[static_cast<std::size_t>(aResult - kSNMPResultTooBig)];
    }
    if (aResult <= kSNMPResultNetSnmpGeneric && aResult >= kSNMPResultNetSnmpLast) {
        return kNetSnmpErrorTexts[static_cast<std::size_t>(kSNMPResultNetSnmpGeneric - aResult)];
    }
    const auto& texts = OtherSnmpResultTexts();
    const auto it = texts.find(aResult);
    if (it == texts.end()) {
        // A code outside both ranges and the map gives nothing, which callers treat as having no
        // text.
        return std::nullopt;
    }
    return it->second;
}

// Socket error numbers with their texts. Every entry, including 0 ("No Error"), has non-empty
// text, so an empty result from SocketErrorText means the number is not listed.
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

// Small negative numbers are taken as getaddrinfo result codes and small positive ones as errno
// values. Anything else, including 0 and the four- and five-digit numbers the table holds, gives
// an empty string.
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
    // A text that does not parse, such as a lone "-", counts as number 0.
    return ParseInt64(aDigits).value_or(0);
}

}  // namespace

// An unknown number shows aRest alone. A known one shows its table text: No Such Name adds aRest
// in parentheses, the three prefix-style texts take aRest directly, and all others drop aRest.
std::string SnmpErrorDisplayText(std::int64_t aNumber, const std::string& aRest) {
    const std::optional<std::string_view> known = SnmpResultText(aNumber);
    if (!known) {
        return aRest;
    }
    std::string text(*known);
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

namespace {

// "#P1": the check succeeded.
constexpr std::int64_t kSystemOk = 1;
// Catalogue messages that the scans write: the device does not answer, nothing was found.
constexpr std::int64_t kMessageNoAnswer = 244;
constexpr std::int64_t kMessageNothingFound = 49;
// The catalogue message whose text takes two parameters.
constexpr std::int64_t kMessageWithTwoParams = 1;

std::string SocketCodeText(std::int64_t aNumber, const std::string& aRest) {
    std::string text = SocketErrorText(aNumber);
    // A number counts as listed when the table has it; e.g. 10061 gives "Connection refused",
    // followed by a space and aRest when aRest is not empty.
    const bool listed = !text.empty() || SocketErrorTexts().contains(aNumber);
    if (!listed) {
        // Socket errors here carry system error numbers (negative: name resolution codes),
        // which the table does not list; without a message of their own the system's text
        // says what happened.
        return aRest.empty() ? SystemSocketErrorText(aNumber) : aRest;
    }
    if (!aRest.empty()) {
        text += " " + aRest;
    }
    return text;
}

// Example: number 244 with rest "x" gives "The device does not answer: x (message # 244)"; number
// 12 with no rest gives "Message # 12".
std::string CatalogueMessageText(std::int64_t aNumber, const std::string& aRest) {
    // The framework's message catalogue is not part of this program: the scans' own messages
    // have their sentence, and the number tells the reader which one it was.
    const char* sentence = aNumber == kMessageNoAnswer       ? "The device does not answer"
                           : aNumber == kMessageNothingFound ? "Nothing was found"
                                                             : nullptr;
    const std::string number = std::to_string(aNumber);
    const std::string rest = aRest.empty() ? std::string() : ": " + aRest;
    if (sentence == nullptr) {
        return "Message # " + number + rest;
    }
    return std::string(sentence) + rest + " (message # " + number + ")";
}

}  // namespace

std::string CodeDisplayText(char aKind, std::int64_t aNumber, const std::string& aRest,
                            bool& aKnown) {
    // Set true up front and turned false only by the default branch, so every listed kind letter
    // counts as known even when its text comes out empty.
    aKnown = true;
    const std::string number = std::to_string(aNumber);
    switch (aKind) {
        case 'P':
            // Only number 1 reads as OK; other P codes show just their number and ignore aRest.
            return aNumber == kSystemOk ? std::string("OK") : "System (# " + number + ")";
        case 'N':
            return SnmpErrorDisplayText(aNumber, aRest) + " (SNMP error # " + number + ")";
        case 'S':
            return SocketCodeText(aNumber, aRest) + " (socket error # " + number + ")";
        case 'E':
            // Number 0 shows aRest alone, without a code suffix.
            return aNumber != 0 ? aRest + " (code: " + number + ")" : aRest;
        case 'C':
            return aRest + " (RFC error # " + number + ")";
        case 'O':
            return CatalogueMessageText(aNumber, aRest);
        default:
            aKnown = false;
            return {};
    }
}

namespace {

// Text before the first "#" is split off as a prefix and put back in front of the result, so it
// never becomes part of a code's rest.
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
        // A code token is "#", a kind letter and at least one digit or minus sign, all running up
        // to the next space. "#P1" passes; "#", "#P" and "#P1a" do not.
        bool isCode = token.size() > 2;
        for (std::size_t i = 2; isCode && i < token.size(); ++i) {
            isCode = IsNumberChar(token[i]);
        }
        if (isCode) {
            // The rest handed to the code is the whole remaining text with the token and one
            // following space removed; for "#N2 abc" the rest is "abc". When the kind is known,
            // the display text replaces the whole text, not only the token.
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

// --- The "@" form ------------------------------------------------------------------------
// After the "@", a backslash takes the next character as it is, and a code is "#", its kind
// letter and its number, ended by the text's end, " ", "\" or "[" with a list of parameters
// up to "]" (parameters separated by ",", "\" escapes there too).

// A code of the "@" form as read, and the position behind it and its parameters.
struct TAtCode {
    // The letter right after "#", not checked against the known kinds here.
    char Kind = 0;
    std::int64_t Number = 0;
    std::vector<std::string> Params;
    // Position behind the number, or behind the closing "]" when a parameter list follows.
    std::size_t End = 0;
};

// What a piece of the "@" form reads as, and the position behind it.
struct TAtPiece {
    std::string Display;
    std::size_t End = 0;
};

// The characters that may close a code's number in the "@" form; anything else after the digits
// rejects the code.
bool EndsAtCodeNumber(std::string_view aText, std::size_t aPos) {
    return aPos == aText.size() || aText[aPos] == '[' || aText[aPos] == ' ' || aText[aPos] == '\\';
}

// The parameter list that starts with the "[" at aPos; returns the position behind its "]"
// (the text's end when it is not closed).
std::size_t ReadAtParams(std::string_view aText, std::size_t aPos,
                         std::vector<std::string>& aParams) {
    // No code takes more parameters; the ones beyond are dropped.
    constexpr std::size_t kMaxParams = 3;
    // Starts with one empty parameter, so "[]" yields one empty parameter and "[a,,b]" yields
    // three with an empty middle one.
    aParams.emplace_back();
    std::size_t pos = aPos + 1;
    while (pos < aText.size() && aText[pos] != ']') {
        // A backslash that is the text's last character fails this test and is kept as a plain
        // character by the else branch.
        if (aText[pos] == '\\' && pos + 1 < aText.size()) {
            aParams.back() += aText[pos + 1];
            pos += 2;
        } else if (aText[pos] == ',') {
            aParams.emplace_back();
            ++pos;
        } else {
            aParams.back() += aText[pos];
            ++pos;
        }
    }
    if (aParams.size() > kMaxParams) {
        aParams.resize(kMaxParams);
    }
    // On a closed list this steps over the "]"; an unclosed list consumes the rest of the text.
    return pos < aText.size() ? pos + 1 : pos;
}

// The code whose "#" is at aPos; nothing when no code of this form starts there.
std::optional<TAtCode> ReadAtCode(std::string_view aText, std::size_t aPos) {
    // At least the kind letter must follow the "#".
    if (aPos + 1 >= aText.size()) {
        return std::nullopt;
    }
    const std::size_t digits = aPos + 2;
    std::size_t pos = digits;
    // Digits and minus signs are taken in any order; a run such as "5-" that is no decimal number
    // becomes 0 through CodeNumber.
    while (pos < aText.size() && IsNumberChar(aText[pos])) {
        ++pos;
    }
    // No digits, or a number followed by something other than the text's end, a space, a backslash
    // or "[", means the "#" is plain text; e.g. "#P1x" stays as written.
    if (pos == digits || !EndsAtCodeNumber(aText, pos)) {
        return std::nullopt;
    }
    TAtCode code;
    code.Kind = aText[aPos + 1];
    code.Number = CodeNumber(aText.substr(digits, pos - digits));
    code.End = pos;
    if (pos < aText.size() && aText[pos] == '[') {
        code.End = ReadAtParams(aText, pos, code.Params);
    }
    return code;
}

// The text after a code that its display text takes from the code's parameters.
std::string AtCodeRest(const TAtCode& aCode) {
    // Socket codes never get a rest, so SocketCodeText shows only the table or system text; other
    // codes without parameters also get an empty rest.
    if (aCode.Kind == 'S' || aCode.Params.empty()) {
        return {};
    }
    // Only catalogue message 1 joins two parameters, comma-separated; every other code uses just
    // its first parameter.
    if (aCode.Kind == 'O' && aCode.Number == kMessageWithTwoParams && aCode.Params.size() >= 2) {
        return aCode.Params[0] + "," + aCode.Params[1];
    }
    return aCode.Params[0];
}

// The display text of the code at aPos; nothing when none starts there or its kind has no
// display text, which leaves the "#" as it is.
std::optional<TAtPiece> ReadAtCodePiece(std::string_view aText, std::size_t aPos) {
    const std::optional<TAtCode> code = ReadAtCode(aText, aPos);
    if (!code) {
        return std::nullopt;
    }
    bool known = false;
    std::string display = CodeDisplayText(code->Kind, code->Number, AtCodeRest(*code), known);
    // An unknown kind letter makes the "#" a plain character, and the scan resumes one position
    // later.
    if (!known) {
        return std::nullopt;
    }
    return TAtPiece{std::move(display), code->End};
}

// The character after the backslash at aPos; nothing for a backslash that ends the text.
TAtPiece ReadAtEscape(std::string_view aText, std::size_t aPos) {
    if (aPos + 1 < aText.size()) {
        return TAtPiece{std::string(1, aText[aPos + 1]), aPos + 2};
    }
    // A trailing backslash adds nothing and ends the scan.
    return TAtPiece{std::string(), aText.size()};
}

// Each call consumes at least one character, or jumps to the end for a trailing backslash, so the
// loop in AtDisplayText always advances.
TAtPiece ReadAtPiece(std::string_view aText, std::size_t aPos) {
    if (aText[aPos] == '\\') {
        return ReadAtEscape(aText, aPos);
    }
    if (aText[aPos] == '#') {
        if (std::optional<TAtPiece> code = ReadAtCodePiece(aText, aPos)) {
            return std::move(*code);
        }
    }
    // Any other character, and a "#" that starts no readable code, is copied as one character.
    return TAtPiece{std::string(1, aText[aPos]), aPos + 1};
}

// Example: "@Fail #P1 done" gives "Fail OK done". The space after the code only ends the number
// and is not consumed, so it is copied as usual.
std::string AtDisplayText(std::string_view aText) {
    std::string result;
    std::size_t pos = 1;  // behind the "@"
    while (pos < aText.size()) {
        TAtPiece piece = ReadAtPiece(aText, pos);
        result += piece.Display;
        pos = piece.End;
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
    // The result code is turned into a coded text by QorCodeSnmpResult and then read like any
    // other message.
    return MessageDisplayText(QorCodeSnmpResult(aResult));
}

}  // namespace snmpwex
