// The single read of one OID through the SNMP check, shown as "Read As:" asks: the read that the
// single-value request kinds, the scans' test phase and the script's get lines share.
#pragma once

#include <string>

namespace snmpwex {

class TRunner;
struct TReadHooks;

// Reads aOid with the settings of the running test and returns its display text by
// "Read As:"; a failed read counts for the runner and shows as the failure's text. The
// hooks run around the check's work. Reached through TRunner::readOid.
std::string ReadOid(TRunner& aRunner, const TReadHooks& aHooks, const std::string& aOid);

}  // namespace snmpwex
