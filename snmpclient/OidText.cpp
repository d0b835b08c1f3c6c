/*
 * Writes Net-SNMP object identifiers as dotted decimal text, from a raw array or from a variable's
 * name.
 */
#include "snmpclient/OidText.h"

namespace snmpwex {

std::string DottedOid(const oid* aName, std::size_t aLength) {
    std::string text;
    // Zero length gives empty text; {1, 3, 6} gives "1.3.6".
    for (std::size_t i = 0; i < aLength; ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(static_cast<unsigned long>(aName[i]));
    }
    return text;
}

std::string DottedOid(const netsnmp_variable_list& aVariable) {
    return DottedOid(aVariable.name, aVariable.name_length);
}

}  // namespace snmpwex
