// A test's results as data beside its log lines: one record per value read, per row of a
// scan, per event and one for the outcome. The text log stays the log lines; hosts that write
// machine-readable output (JSON, CSV, a monitoring-plugin status) build it from these records.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace snmpwex {

// What a record stands for.
enum class TRecordKind {
    // One value read from the device (single read, walk line, list read).
    rkValue,
    // One row of a scan (an interface, an OID library entry) with its columns as fields.
    rkRow,
    // Something that happened that is no value: an error, a note, a cancel.
    rkEvent,
    // The last record of a test: whether it ended well, failed reads, elapsed time.
    rkOutcome,
};

// A field's value: text, or a number kept as the digits it was read as (no rounding through
// a double; 64-bit counters stay exact).
struct TRecordValue {
    std::string text;
    bool isNumber = false;
    // No value (JSON null, an empty CSV cell): a key that every record of its kind carries,
    // without a value in this one (the error of a read that worked).
    bool isNull = false;
    // true or false (text holds the word).
    bool isBool = false;
};

struct TResultRecord {
    TRecordKind kind = TRecordKind::rkValue;
    // Fields in the order they are written; keys are unique within a record.
    std::vector<std::pair<std::string, TRecordValue>> fields;

    TResultRecord() = default;
    explicit TResultRecord(TRecordKind aKind) : kind(aKind) {}

    TResultRecord& Text(std::string aKey, std::string aValue) {
        fields.emplace_back(std::move(aKey), TRecordValue{std::move(aValue), false});
        return *this;
    }
    // aDigits must be a decimal number ("-12", "4294967295", "0.25").
    TResultRecord& Number(std::string aKey, std::string aDigits) {
        fields.emplace_back(std::move(aKey), TRecordValue{std::move(aDigits), true});
        return *this;
    }
    TResultRecord& Null(std::string aKey) {
        fields.emplace_back(std::move(aKey), TRecordValue{{}, false, true, false});
        return *this;
    }
    TResultRecord& Bool(std::string aKey, bool aValue) {
        fields.emplace_back(std::move(aKey),
                            TRecordValue{aValue ? "true" : "false", false, false, true});
        return *this;
    }
    // The field under aKey, or nullptr.
    const TRecordValue* Find(std::string_view aKey) const {
        for (const auto& [key, value] : fields) {
            if (key == aKey) {
                return &value;
            }
        }
        return nullptr;
    }
};

// The kind's word in machine-readable output ("value", "row", "event", "outcome").
inline std::string_view RecordKindWord(TRecordKind aKind) {
    switch (aKind) {
        case TRecordKind::rkValue:
            return "value";
        case TRecordKind::rkRow:
            return "row";
        case TRecordKind::rkEvent:
            return "event";
        case TRecordKind::rkOutcome:
            return "outcome";
    }
    return "value";
}

}  // namespace snmpwex
