// Object identifiers as Net-SNMP holds them, written as dotted decimal text ("1.3.6.1").
#pragma once

#include <cstddef>
#include <string>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>

namespace snmpwex {

std::string DottedOid(const oid* aName, std::size_t aLength);
// The variable's name.
std::string DottedOid(const netsnmp_variable_list& aVariable);

}  // namespace snmpwex
