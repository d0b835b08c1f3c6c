// The "Scan OIDLIB:" request kind: the entries of an OID library file are probed on the device
// by the OID library scan check; the entries it found are listed and read once each.
#pragma once

#include <string>
#include <vector>

namespace snmpwex {

class TRunner;

// Where a found entry's line goes on after "<oid>: <name>": ", unit: ", the unit text,
// ", data type: ", the type the device reported, ", kind: " and "scalar" or "table" ("-" for
// an empty unit or type). aRow is a result row in the prop-row form of an entry.
std::string OidLibFoundDetails(const std::vector<std::string>& aRow);

// Scans the library file at aPath against the device of the running test. The error that
// ended the scan is a log line before the found list; a device that never answered ends the
// test with that error.
void scanOidLib(TRunner& aRunner, const std::string& aPath);

}  // namespace snmpwex
