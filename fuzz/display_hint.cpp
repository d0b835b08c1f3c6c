// Display-hint formatting: a variable as a device's response carries it (type byte and value
// bytes) decoded into an OID value, a DISPLAY-HINT text read into a hint, and the value shown
// under that hint and under every other one, as the log lines and the scans show values.
#include <fuzzer/FuzzedDataProvider.h>

// Net-SNMP's headers need its configuration header first.
#include <net-snmp/net-snmp-config.h>

#include <net-snmp/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "snmpclient/OIDValue.h"
#include "snmpclient/VariableDecoder.h"
#include "snmpconst/QorSNMPUtils.h"
#include "values/ValueErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    using namespace snmpwex;
    FuzzedDataProvider input(aData, aSize);
    const auto type = input.ConsumeIntegral<std::uint8_t>();
    const std::string hintText = input.ConsumeRandomLengthString(40);
    std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();

    netsnmp_variable_list variable{};
    variable.type = type;
    variable.val.string = bytes.empty() ? nullptr : bytes.data();
    variable.val_len = bytes.size();

    TOIDValue value("fuzz", "1.3.6.1.4.1.99999.1", 1);
    TSNMPVariableHelperParams params;
    params.wantMessage = true;
    std::uint8_t dataType = 0;
    DisplayHintType hint = DisplayHintType::SNMPDHUnknown;
    (void)DecodeVariable(&variable, value.dataValue(), params, dataType, hint);
    value.setDataType(dataType);
    value.setDisplayHint(hint);
    value.setDisplayHint(hintText);

    (void)value.getString();
    (void)value.getValueWithDescriptor(true, true);
    (void)value.DumpValue();
    // One past the last hint too: a stored hint number the table does not know.
    for (int h = 0; h <= static_cast<int>(DisplayHintType::SNMPDecString) + 1; ++h) {
        const auto each = static_cast<DisplayHintType>(h);
        (void)value.getString(each);
        (void)FormatByDisplayHint(bytes.data(), bytes.size(), each);
        (void)TQorSNMPUtils::toFormatString(each, static_cast<int>(bytes.size()), " ");
        (void)TQorSNMPUtils::toDisplayHintString(each);
    }
    (void)OidBytesToText(bytes.data(), bytes.size());
    try {
        (void)value.getUInt64();
        (void)value.getInt64();
    } catch (const TValueError&) {
        // A stored number outside the asked range, or a text that is no number.
    }
    return 0;
}
