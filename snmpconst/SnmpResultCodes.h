// Result codes of SNMP requests, as the client returns them for a request and stores them in
// each value it read. 0 is success, 1 to 17 are the error statuses of a response, 222 to 224
// the exception values of a variable; negative codes are the client's own errors and
// Net-SNMP's error numbers, which come back as they are.
#pragma once

#include <cstdint>

namespace snmpwex {

// The request, or the read of the value, succeeded.
inline constexpr std::int32_t kSNMPResultSuccess = 0;

// --- Error statuses of a response (the others are passed on by number) ---------------------

// The answer would not fit in one message (tooBig); a GETBULK may ask for fewer variables.
inline constexpr std::int32_t kSNMPResultTooBig = 1;
// The agent has no object under a requested name (SNMPv1's answer to a missing OID).
inline constexpr std::int32_t kSNMPResultNoSuchName = 2;
// A value of the wrong length; the decoding also gives it for a float or signed 64-bit value.
inline constexpr std::int32_t kSNMPResultWrongLength = 8;
// The highest error status a response can carry (notWritable).
inline constexpr std::int32_t kSNMPResultLastErrorStatus = 17;

// --- Exception values of a variable --------------------------------------------------------

// noSuchObject: the agent knows no object of that name.
inline constexpr std::int32_t kSNMPResultNoSuchObject = 222;
// noSuchInstance: the object exists, the requested instance does not.
inline constexpr std::int32_t kSNMPResultNoSuchInstance = 223;
// endOfMibView: nothing follows the requested OID in the agent's MIB.
inline constexpr std::int32_t kSNMPResultEndOfMibView = 224;

// --- Net-SNMP's error numbers (-1 to -65) ---------------------------------------------------

// SNMPERR_GENERR: a failure Net-SNMP gave no more specific number for.
inline constexpr std::int32_t kSNMPResultNetSnmpGeneric = -1;
// SNMPERR_TIMEOUT, as Net-SNMP's session error reports a time-out.
inline constexpr std::int32_t kSNMPResultNetSnmpTimeout = -24;
// SNMPERR_OID_NONINCREASING, the last of Net-SNMP's error numbers.
inline constexpr std::int32_t kSNMPResultNetSnmpLast = -65;

// --- The client's own codes ------------------------------------------------------------------

// The reset state: the request has not (yet) given this value a result.
inline constexpr std::int32_t kSNMPResultReset = -1;
// GETBULK asked for on a session below SNMPv2c (Net-SNMP's SNMPERR_BAD_VERSION).
inline constexpr std::int32_t kSNMPResultBulkNeedsV2 = -14;
// The response carried no variables (Net-SNMP's SNMPERR_NO_VARS).
inline constexpr std::int32_t kSNMPResultNoVariables = -60;
// A variable of a type the client cannot decode, or an unsigned 64-bit value of unusable length.
inline constexpr std::int32_t kSNMPResultUnknownType = -1001;
// No variable; named by the code texts only, the client never returns it.
inline constexpr std::int32_t kSNMPResultNoVariable = -1002;
// No response within the time-out.
inline constexpr std::int32_t kSNMPResultTimeout = -2003;
// A variable could not be added to the request PDU.
inline constexpr std::int32_t kSNMPResultAddOid = -2004;
// The request PDU could not be created.
inline constexpr std::int32_t kSNMPResultCreatePdu = -2005;
// The session could not be opened (when Net-SNMP gives no error number of its own).
inline constexpr std::int32_t kSNMPResultOpenSession = -2006;
// An OID text could not be parsed.
inline constexpr std::int32_t kSNMPResultConvertOid = -2007;
// An exception was raised while the request ran.
inline constexpr std::int32_t kSNMPResultException = -2008;
// The authentication key could not be made from the pass phrase (too short).
inline constexpr std::int32_t kSNMPResultGenerateAuth = -2009;
// The privacy key could not be made from the pass phrase (too short).
inline constexpr std::int32_t kSNMPResultGeneratePriv = -2010;
// No library instance could be had for the request.
inline constexpr std::int32_t kSNMPResultNoSession = -2011;
// The answer to a GET named another OID than the one asked for.
inline constexpr std::int32_t kSNMPResultOtherOid = -2012;
// The user stopped the test: the request was given up while waiting, or never sent.
inline constexpr std::int32_t kSNMPResultStopped = -2013;

}  // namespace snmpwex
