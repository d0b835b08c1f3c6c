/*
 * Reads one interface-table row per listed interface and turns it into a record and a text table.
 * ReadInterfaceTable gives each interface a fresh value list. RequestRow fills that list with
 * thirteen keyed OIDs and sends one GET, retrying column by column when the whole request is
 * refused. RowRecord reads the answers back by key into a TResultRecord, leaving out any field the
 * device did not answer. InterfaceTableLines renders such records through Cell and SpeedCell into
 * aligned text columns, and InterfaceTableColumns lists every column a row can ask for, so a
 * caller can read them ahead.
 */
#include "app/InterfaceTable.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "checks/QorCheckPortscan.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/SNMPObject.h"
#include "snmpclient/VariableDecoder.h"
#include "snmpconst/SnmpResultCodes.h"
#include "values/FormatSettings.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

// Columns of the interface table that a row reads besides the scan's own.
constexpr const char* kIfAdminStatus = "1.3.6.1.2.1.2.2.1.7";
constexpr const char* kIfInDiscards = "1.3.6.1.2.1.2.2.1.13";
constexpr const char* kIfInErrors = "1.3.6.1.2.1.2.2.1.14";
constexpr const char* kIfOutDiscards = "1.3.6.1.2.1.2.2.1.19";
constexpr const char* kIfOutErrors = "1.3.6.1.2.1.2.2.1.20";

// What a row reads: the key in the request's list and the column.
struct TRowColumn {
    // Key under which the answer is stored in the value list and found again. For the octet and
    // error columns it is also the record's field name.
    const char* key;
    // Column OID without the interface index; Child appends the index.
    const char* column;
};

// The same keys are used to add OIDs in RequestRow and to look them up in RowRecord, so each must
// be unique within a row's list. Renaming in_octets or out_octets also renames a record field.
constexpr const char* kKeyDescr = "description";
constexpr const char* kKeyName = "name";
constexpr const char* kKeyAlias = "alias";
constexpr const char* kKeyAdmin = "admin";
constexpr const char* kKeyOper = "oper";
constexpr const char* kKeySpeed = "speed";
constexpr const char* kKeyHighSpeed = "highspeed";
constexpr const char* kKeyInOctets = "in_octets";
constexpr const char* kKeyOutOctets = "out_octets";

// The counters of a row, in the order of the record's fields.
constexpr std::array<TRowColumn, 4> kErrorColumns = {{{"in_errors", kIfInErrors},
                                                      {"out_errors", kIfOutErrors},
                                                      {"in_discards", kIfInDiscards},
                                                      {"out_discards", kIfOutDiscards}}};

// Index "3" on "1.3.6.1.2.1.2.2.1.7" gives "1.3.6.1.2.1.2.2.1.7.3".
std::string Child(const char* aColumn, const std::string& aIndex) {
    return std::string(aColumn) + "." + aIndex;
}

// The text of a column the device answered; nullptr for one it lacks.
const TOIDValue* Answered(const TOIDValueList& aValues, const char* aKey) {
    // A nonzero lookup result, a null item or an item whose own SNMP result is nonzero all count
    // as unanswered. A column that failed in the per-column retry is therefore dropped like one
    // the device lacks.
    TOIDValue* value = nullptr;
    if (aValues.TryGetItemByName(aKey, value) != 0 || value == nullptr ||
        value->snmpresult() != 0) {
        return nullptr;
    }
    return value;
}

std::optional<std::string> TextOf(const TOIDValueList& aValues, const char* aKey) {
    const TOIDValue* value = Answered(aValues, aKey);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Device text is trimmed only on the right, so leading spaces of a name stay in the record.
    return std::string(TrimTextRight(DeviceText(value->getStringOldSchool())));
}

// A counter or gauge as decimal digits; nothing when the answer is no unsigned number.
std::optional<std::string> DigitsOf(const TOIDValueList& aValues, const char* aKey) {
    const std::optional<std::string> text = TextOf(aValues, aKey);
    if (!text) {
        return std::nullopt;
    }
    // Surrounding space is trimmed before parsing and the number is written back in plain decimal,
    // so " 1000 " becomes "1000".
    const std::optional<std::uint64_t> number = ParseUInt64(Trimmed(*text));
    if (!number) {
        return std::nullopt;
    }
    return std::to_string(*number);
}

std::optional<std::int64_t> IntegerOf(const TOIDValueList& aValues, const char* aKey) {
    const std::optional<std::string> text = TextOf(aValues, aKey);
    // A status that does not parse as an integer gives nothing, and RowRecord then leaves that
    // field out.
    return text ? ParseInt64(Trimmed(*text)) : std::nullopt;
}

void RequestRow(TSNMPObject& aNet, const TListedInterface& aInterface, TOIDValueList& aValues) {
    using namespace portscan;
    const std::string& index = aInterface.index;
    // Nine named columns plus the four error counters make thirteen OIDs in one request. The octet
    // pair switches to the high-capacity columns when the scan marked the interface as 64-bit.
    const std::array<TRowColumn, 9> columns = {{
        {kKeyDescr, kIfDescr},
        {kKeyName, kIfName},
        {kKeyAlias, kIfAlias},
        {kKeyAdmin, kIfAdminStatus},
        {kKeyOper, kIfOperStatus},
        {kKeySpeed, kIfSpeed},
        {kKeyHighSpeed, kIfHighSpeed},
        {kKeyInOctets, aInterface.uses64 ? kIfHCInOctets : kIfInOctets},
        {kKeyOutOctets, aInterface.uses64 ? kIfHCOutOctets : kIfOutOctets},
    }};
    for (const TRowColumn& column : columns) {
        aValues.AddOid(column.key, Child(column.column, index), -1, ovsGlobal);
    }
    for (const TRowColumn& column : kErrorColumns) {
        aValues.AddOid(column.key, Child(column.column, index), -1, ovsGlobal);
    }
    // A zero result means the whole GET went through, with each item carrying its own answer.
    const std::int32_t result = aNet.Get(aValues, false);
    if (result == 0) {
        return;
    }
    // SNMP v1 refuses a whole request for one object the device lacks, and a device with a
    // small message size refuses a row as too big; other failures (no answer) would fail again
    // one column at a time, and quickly is worth more there.
    const bool refusedWhole =
        result == kSNMPResultTooBig ||
        (aNet.GetConfig().Version == snmpverV1 && result != kSNMPResultTimeout);
    if (!refusedWhole) {
        return;
    }
    // Each item is asked alone. The return codes are not checked, because every item keeps its own
    // SNMP result, which Answered reads later.
    for (int i = 0; i < aValues.Count(); ++i) {
        aNet.Get(*aValues.GetItem(i), false);
    }
}

TResultRecord RowRecord(const TListedInterface& aInterface, const TOIDValueList& aValues) {
    TResultRecord record(TRecordKind::rkRow);
    record.Text("table", kInterfaceTableName);
    // The index is stored as a number: "3" stays "3", and text that does not parse becomes "0".
    record.Number("index", std::to_string(ParseInt64(aInterface.index).value_or(0)));
    const std::optional<std::string> descr = TextOf(aValues, kKeyDescr);
    const std::optional<std::string> name = TextOf(aValues, kKeyName);
    const std::optional<std::string> alias = TextOf(aValues, kKeyAlias);
    // ifName is used unless it is missing or blank; then ifDescr, then empty text.
    record.Text("name", name && !Trimmed(*name).empty() ? *name : descr.value_or(""));
    record.Text("alias", alias.value_or(""));
    record.Text("description", descr.value_or(""));
    // Admin and oper appear only when the answer parses as an integer, as in 1 giving "up".
    if (const auto admin = IntegerOf(aValues, kKeyAdmin)) {
        record.Text("admin", AdminStatusText(*admin));
    }
    if (const auto oper = IntegerOf(aValues, kKeyOper)) {
        record.Text("oper", OperStatusText(*oper));
    }
    const std::optional<std::string> speed = DigitsOf(aValues, kKeySpeed);
    const std::optional<std::string> highSpeed = DigitsOf(aValues, kKeyHighSpeed);
    // Both speed texts pass through DigitsOf first, so only unsigned numbers reach
    // InterfaceSpeedBps. A negative result means neither told the speed, and the field is left
    // out.
    const std::int64_t bps =
        InterfaceSpeedBps(speed ? &*speed : nullptr, highSpeed ? &*highSpeed : nullptr);
    if (bps >= 0) {
        record.Number("speed_bps", std::to_string(bps));
    }
    // Counters go in as the decimal digits of an unsigned 64-bit value, so counts above the signed
    // range keep their value.
    for (const char* key : {kKeyInOctets, kKeyOutOctets}) {
        if (const auto digits = DigitsOf(aValues, key)) {
            record.Number(key, *digits);
        }
    }
    for (const TRowColumn& column : kErrorColumns) {
        if (const auto digits = DigitsOf(aValues, column.key)) {
            record.Number(column.key, *digits);
        }
    }
    return record;
}

// A cell of the text table: the field's text, "-" when the row lacks it.
std::string Cell(const TResultRecord& aRow, std::string_view aKey) {
    const TRecordValue* value = aRow.Find(aKey);
    // Empty text is shown as "-" too, so a blank alias looks the same as a missing one.
    return value == nullptr || value->text.empty() ? std::string("-") : value->text;
}

std::string SpeedCell(const TResultRecord& aRow) {
    const TRecordValue* value = aRow.Find("speed_bps");
    if (value == nullptr) {
        return "-";
    }
    // formatSpeed picks the display; when it returns empty text, the raw bit/s digits are shown
    // instead.
    const std::int64_t bps = ParseInt64(value->text).value_or(0);
    const std::string text = TQorCheckPortscan::formatSpeed(bps);
    return text.empty() ? value->text : text;
}

}  // namespace

std::string AdminStatusText(std::int64_t aStatus) {
    static constexpr std::array<std::string_view, 3> kNames = {"up", "down", "testing"};
    // Status values start at 1: 1 "up", 2 "down", 3 "testing", while 0 or 4 print as digits.
    if (aStatus >= 1 && aStatus <= static_cast<std::int64_t>(kNames.size())) {
        return std::string(kNames[static_cast<std::size_t>(aStatus - 1)]);
    }
    return std::to_string(aStatus);
}

std::string OperStatusText(std::int64_t aStatus) {
    static constexpr std::array<std::string_view, 7> kNames = {
        "up", "down", "testing", "unknown", "dormant", "notPresent", "lowerLayerDown"};
    if (aStatus >= 1 && aStatus <= static_cast<std::int64_t>(kNames.size())) {
        return std::string(kNames[static_cast<std::size_t>(aStatus - 1)]);
    }
    return std::to_string(aStatus);
}

std::int64_t InterfaceSpeedBps(const std::string* aIfSpeed, const std::string* aIfHighSpeed) {
    constexpr std::int64_t kMega = 1000 * 1000;
    std::int64_t speed = -1;
    if (aIfSpeed != nullptr) {
        speed = ParseInt64(*aIfSpeed).value_or(-1);
    }
    std::int64_t high = -1;
    if (aIfHighSpeed != nullptr) {
        high = ParseInt64(*aIfHighSpeed).value_or(-1);
        // A high speed above max / 1000000 would overflow once converted to bit/s, so it counts as
        // not given.
        if (high > std::numeric_limits<std::int64_t>::max() / kMega) {
            high = -1;
        }
    }
    // Example: ifSpeed at kSaturatedIfSpeed with ifHighSpeed 10000 gives 10000 × 1000000 =
    // 10000000000, while ifSpeed 100000000 with ifHighSpeed 100 keeps 100000000. A high speed of 0
    // never replaces a given ifSpeed.
    if ((speed < 0 || speed == portscan::kSaturatedIfSpeed) && high > 0) {
        return high * kMega;
    }
    if (speed >= 0) {
        return speed;
    }
    // With only the high speed given, "0" gives 0 bit/s; with neither given the result is -1.
    return high >= 0 ? high * kMega : -1;
}

std::vector<std::string> InterfaceTableColumns() {
    using namespace portscan;
    // Both the 32-bit and the 64-bit octet columns are listed, since rows can use either; with the
    // four error counters that makes 15 columns.
    std::vector<std::string> columns = {kIfDescr,      kIfName,       kIfAlias,      kIfAdminStatus,
                                        kIfOperStatus, kIfSpeed,      kIfHighSpeed,  kIfInOctets,
                                        kIfOutOctets,  kIfHCInOctets, kIfHCOutOctets};
    for (const TRowColumn& column : kErrorColumns) {
        columns.emplace_back(column.column);
    }
    return columns;
}

std::vector<TResultRecord> ReadInterfaceTable(TSNMPObject& aNet,
                                              const std::vector<TListedInterface>& aInterfaces) {
    std::vector<TResultRecord> rows;
    rows.reserve(aInterfaces.size());
    // Interfaces are read one after the other, and every interface yields a record even when
    // nothing was answered.
    for (const TListedInterface& interface : aInterfaces) {
        // A fresh list per interface keeps one row's answers from being read as another's.
        TOIDValueList values;
        RequestRow(aNet, interface, values);
        rows.push_back(RowRecord(interface, values));
    }
    return rows;
}

std::vector<std::string> InterfaceTableLines(const std::vector<TResultRecord>& aRows) {
    if (aRows.empty()) {
        return {};
    }
    struct TTextColumn {
        const char* heading;
        std::string (*cell)(const TResultRecord&);
    };
    // Free text goes last: a long description does not push the numbers out of line.
    static const std::array<TTextColumn, 13> kColumns = {{
        {"Index", [](const TResultRecord& r) { return Cell(r, "index"); }},
        {"Name", [](const TResultRecord& r) { return Cell(r, "name"); }},
        {"Admin", [](const TResultRecord& r) { return Cell(r, "admin"); }},
        {"Oper", [](const TResultRecord& r) { return Cell(r, "oper"); }},
        {"Speed", SpeedCell},
        {"In octets", [](const TResultRecord& r) { return Cell(r, "in_octets"); }},
        {"Out octets", [](const TResultRecord& r) { return Cell(r, "out_octets"); }},
        {"In errors", [](const TResultRecord& r) { return Cell(r, "in_errors"); }},
        {"Out errors", [](const TResultRecord& r) { return Cell(r, "out_errors"); }},
        {"In discards", [](const TResultRecord& r) { return Cell(r, "in_discards"); }},
        {"Out discards", [](const TResultRecord& r) { return Cell(r, "out_discards"); }},
        {"Alias", [](const TResultRecord& r) { return Cell(r, "alias"); }},
        {"Description", [](const TResultRecord& r) { return Cell(r, "description"); }},
    }};
    // The heading is the first line of cells, so its width counts toward each column's width.
    std::vector<std::vector<std::string>> cells;
    cells.emplace_back();
    for (const TTextColumn& column : kColumns) {
        cells.back().emplace_back(column.heading);
    }
    for (const TResultRecord& row : aRows) {
        cells.emplace_back();
        for (const TTextColumn& column : kColumns) {
            cells.back().push_back(column.cell(row));
        }
    }
    std::vector<std::size_t> widths(kColumns.size(), 0);
    for (const auto& line : cells) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            widths[i] = std::max(widths[i], line[i].size());
        }
    }
    std::vector<std::string> lines;
    for (const auto& line : cells) {
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            text += line[i];
            if (i + 1 < line.size()) {
                // Each column except the last is padded to its widest cell plus two spaces: with
                // width 5, "3" gets 6 spaces.
                text += std::string(widths[i] - line[i].size() + 2, ' ');
            }
        }
        // The last column is not padded, and trailing space is trimmed from every line.
        lines.push_back(std::string(TrimTextRight(text)));
    }
    return lines;
}

}  // namespace snmpwex
