/*
 * Turns a test's result records into a monitoring-plugin verdict made of a state, a one-line text
 * and performance values. The helpers in the anonymous namespace read non-null fields and find the
 * error-free value record of an OID. Each verdict function (failure, uptime, get, counter,
 * interfaces) gathers what it needs and compares its number through ThresholdState, which looks at
 * the critical range before the warning range. A counter verdict needs two samples from separate
 * runs: CounterSampleOf builds this run's sample, and CounterResult takes it together with the
 * previous one. StatusLine joins the state word, the text and each TPerfValue's Text into the
 * final line.
 */
#include "app/PluginCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/RunnerText.h"
#include "snmpconst/SnmpResultCodes.h"
#include "values/FormatSettings.h"

namespace snmpwex {

namespace {

// Performance labels are quoted; a quote inside is doubled, "=" is not allowed at all.
std::string PerfLabel(const std::string& aLabel) {
    // For example, a=b's becomes 'a_b''s': the "=" turns into "_", the quote is doubled, and the
    // whole label is wrapped in quotes.
    std::string label;
    for (const char c : aLabel) {
        if (c == '=') {
            label += '_';
        } else if (c == '\'') {
            label += "''";
        } else {
            label += c;
        }
    }
    return "'" + label + "'";
}

const TRecordValue* Field(const TResultRecord& aRecord, std::string_view aKey) {
    const TRecordValue* value = aRecord.Find(aKey);
    // A null value is treated the same as a missing key, so callers only have to test for nullptr.
    return value == nullptr || value->isNull ? nullptr : value;
}

std::string FieldText(const TResultRecord& aRecord, std::string_view aKey) {
    const TRecordValue* value = Field(aRecord, aKey);
    return value == nullptr ? std::string() : value->text;
}

// The value record of aOid that was read without an error.
const TResultRecord* ValueOf(const std::vector<TResultRecord>& aRecords, std::string_view aOid) {
    // The first match wins, and a record carrying an error is skipped even when its oid matches,
    // so a later error-free record of the same OID can still be found.
    for (const TResultRecord& record : aRecords) {
        if (record.kind == TRecordKind::rkValue && FieldText(record, "oid") == aOid &&
            Field(record, "error") == nullptr) {
            return &record;
        }
    }
    return nullptr;
}

std::optional<std::uint64_t> UnsignedOf(const TResultRecord* aRecord) {
    if (aRecord == nullptr) {
        return std::nullopt;
    }
    const TRecordValue* value = Field(*aRecord, "value");
    // Only values flagged as numbers are parsed; whatever ParseUInt64 returns for the text is
    // passed on unchanged.
    if (value == nullptr || !value->isNumber) {
        return std::nullopt;
    }
    return ParseUInt64(value->text);
}

std::string RangeText(const std::optional<TPluginRange>& aRange) {
    return aRange ? aRange->text : std::string();
}

TPluginState Worse(TPluginState a, TPluginState b) {
    // The ranking puts UNKNOWN between OK and WARNING, unlike the enum's numeric order, where
    // UNKNOWN is 3; on a tie the first argument is returned.
    const auto rank = [](TPluginState s) {
        switch (s) {
            case TPluginState::psOk:
                return 0;
            case TPluginState::psUnknown:
                return 1;
            case TPluginState::psWarning:
                return 2;
            case TPluginState::psCritical:
                return 3;
        }
        // This is reached only for a value outside the four enumerators.
        return 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

}  // namespace

std::string_view PluginStateWord(TPluginState aState) {
    switch (aState) {
        case TPluginState::psOk:
            return "OK";
        case TPluginState::psWarning:
            return "WARNING";
        case TPluginState::psCritical:
            return "CRITICAL";
        case TPluginState::psUnknown:
            return "UNKNOWN";
    }
    // This is reached only for a value outside the four enumerators.
    return "UNKNOWN";
}

std::string PerfNumber(double aValue) {
    char text[64];
    // "%.2f" rounds to two decimals and never writes an exponent, so the text always holds a
    // decimal point.
    std::snprintf(text, sizeof text, "%.2f", aValue);
    std::string number(text);
    // Stripping stops at the decimal point at the latest, so integer zeros survive: 100 becomes
    // "100.00", then "100.", then "100", and 12.5 becomes "12.50", then "12.5".
    number.erase(number.find_last_not_of('0') + 1);
    if (number.ends_with('.')) {
        number.pop_back();
    }
    // A tiny negative such as -0.001 prints as "-0.00" and is stripped to "-0", which is shown as
    // "0".
    return number == "-0" ? "0" : number;
}

std::string TPerfValue::Text() const {
    std::vector<std::string> tail{warn, crit, min, max};
    // Only trailing empty fields are dropped; an empty field before a filled one keeps its slot,
    // so an empty warn with crit 5 gives "'x'=1;;5".
    while (!tail.empty() && tail.back().empty()) {
        tail.pop_back();
    }
    std::string text = PerfLabel(label) + "=" + value + uom;
    for (const std::string& field : tail) {
        text += ";" + field;
    }
    return text;
}

std::string TPluginResult::StatusLine() const {
    // The status line is one line: a device's text may hold line breaks or a "|".
    std::string shown = PrintableLogText(text);
    std::replace(shown.begin(), shown.end(), '|', '/');
    std::string line = "SNMP " + std::string(PluginStateWord(state)) + " - " + shown;
    // The " |" separator appears only when there is performance data, and each value is preceded
    // by one space.
    if (!perf.empty()) {
        line += " |";
        for (const TPerfValue& value : perf) {
            line += " " + value.Text();
        }
    }
    return line;
}

TPluginState ThresholdState(double aValue, const TPluginOptions& aOptions) {
    // Critical is checked first, so a value that alerts both ranges is CRITICAL; a range that is
    // not set never alerts.
    if (aOptions.critical && aOptions.critical->Alerts(aValue)) {
        return TPluginState::psCritical;
    }
    if (aOptions.warning && aOptions.warning->Alerts(aValue)) {
        return TPluginState::psWarning;
    }
    return TPluginState::psOk;
}

std::optional<TPluginResult> FailureResult(const std::vector<TResultRecord>& aRecords,
                                           const TPluginOptions& aOptions) {
    // Only the first record with a non-null error decides the verdict; any later errors are not
    // reported.
    for (const TResultRecord& record : aRecords) {
        const TRecordValue* error = Field(record, "error");
        if (error == nullptr) {
            continue;
        }
        // A missing or unparsable error_code gives nothing, which equals neither timeout code, so
        // such an error is UNKNOWN.
        const std::optional<std::int64_t> code = ParseInt64(FieldText(record, "error_code"));
        const bool timeout = code == kSNMPResultTimeout || code == kSNMPResultNetSnmpTimeout;
        TPluginResult result;
        result.state = timeout ? aOptions.timeoutState : TPluginState::psUnknown;
        const std::string oid = FieldText(record, "oid");
        // For example, oid 1.3.6.1.2.1.1.3.0 with error "timeout" gives "1.3.6.1.2.1.1.3.0:
        // timeout", while a record without an oid shows only the error text.
        result.text = (oid.empty() ? std::string() : oid + ": ") + error->text;
        return result;
    }
    return std::nullopt;
}

TPluginResult UptimeResult(const std::vector<TResultRecord>& aRecords,
                           const TPluginOptions& aOptions) {
    const std::optional<std::uint64_t> ticks = UnsignedOf(ValueOf(aRecords, kSysUpTimeOid));
    if (!ticks) {
        return {TPluginState::psUnknown, "the device did not tell its uptime", {}};
    }
    // Ticks are hundredths of a second, and the integer division drops the remainder: 123456 ticks
    // give 1234 s.
    const std::uint64_t seconds = *ticks / 100;
    TPluginResult result;
    result.state = ThresholdState(static_cast<double>(seconds), aOptions);
    result.text = "uptime " + DurationText(static_cast<std::int64_t>(seconds)) + " (" +
                  std::to_string(seconds) + " s)";
    // The minimum is 0 and the maximum is empty, so Text leaves the maximum out.
    result.perf.push_back({"uptime", std::to_string(seconds), "s", RangeText(aOptions.warning),
                           RangeText(aOptions.critical), "0", ""});
    return result;
}

TPluginResult GetResult(const std::vector<TResultRecord>& aRecords,
                        const TPluginOptions& aOptions) {
    const TResultRecord* record = nullptr;
    // The first error-free value record is used whatever its OID is; records of other kinds are
    // passed over.
    for (const TResultRecord& candidate : aRecords) {
        if (candidate.kind == TRecordKind::rkValue && Field(candidate, "error") == nullptr) {
            record = &candidate;
            break;
        }
    }
    if (record == nullptr) {
        return {TPluginState::psUnknown, "no value read", {}};
    }
    const std::string oid = FieldText(*record, "oid");
    const TRecordValue* value = Field(*record, "value");
    const std::string text = value == nullptr ? std::string() : value->text;
    TPluginResult result;
    result.text = oid + " = " + text;
    // With expect set, the text must match exactly, and this replaces the ranges entirely; the
    // result carries no performance data.
    if (aOptions.expect) {
        result.state = text == *aOptions.expect ? TPluginState::psOk : TPluginState::psCritical;
        if (result.state != TPluginState::psOk) {
            result.text += " (expected " + *aOptions.expect + ")";
        }
        return result;
    }
    const bool thresholds = aOptions.warning || aOptions.critical;
    if (value == nullptr || !value->isNumber) {
        // A non-number is simply reported as OK when no range is set, but it is UNKNOWN when
        // ranges are set because they cannot be applied; a null value shows as "oid = ".
        result.state = thresholds ? TPluginState::psUnknown : TPluginState::psOk;
        if (thresholds) {
            result.text += " (not a number: use --expect for a text)";
        }
        return result;
    }
    // The performance label is the OID, and the value is the record's raw text rather than a
    // PerfNumber.
    const double number = std::strtod(text.c_str(), nullptr);
    result.state = ThresholdState(number, aOptions);
    result.perf.push_back(
        {oid, text, "", RangeText(aOptions.warning), RangeText(aOptions.critical), "", ""});
    return result;
}

std::optional<TCounterSample> CounterSampleOf(const std::vector<TResultRecord>& aRecords,
                                              double aTime) {
    std::vector<std::uint64_t> counters;
    // Numeric values are collected in record order, so the first one becomes the in counter and
    // the second the out counter.
    for (const TResultRecord& record : aRecords) {
        if (record.kind == TRecordKind::rkValue && FieldText(record, "oid") != kSysUpTimeOid) {
            if (const std::optional<std::uint64_t> number = UnsignedOf(&record)) {
                counters.push_back(*number);
            }
        }
    }
    const std::optional<std::uint64_t> ticks = UnsignedOf(ValueOf(aRecords, kSysUpTimeOid));
    // Exactly two counters are required, so a third numeric value yields nothing, just as a
    // missing one does.
    if (counters.size() != 2 || !ticks) {
        return std::nullopt;
    }
    return TCounterSample{counters[0], counters[1], *ticks, aTime};
}

TPluginResult CounterResult(const TCounterSample& aNow,
                            const std::optional<TCounterSample>& aBefore,
                            const TPluginOptions& aOptions) {
    TPluginResult result;
    result.state = TPluginState::psOk;
    const std::vector<TPerfValue> counters{
        {"in_octets", std::to_string(aNow.inOctets), "c", "", "", "", ""},
        {"out_octets", std::to_string(aNow.outOctets), "c", "", "", "", ""}};
    // The interval comes from the two samples' wall-clock times, not from the device's uptime.
    const double seconds = aBefore ? aNow.time - aBefore->time : 0;
    if (!aBefore) {
        result.text = "first reading kept: the rates follow from the next run";
        // Even without a rate, the raw counters are reported with the unit "c".
        result.perf = counters;
        return result;
    }
    // The restart test comes before the counter test, so a restart is reported as a restart even
    // when the counters also went back.
    if (aNow.uptimeTicks < aBefore->uptimeTicks) {
        result.text = "the device restarted since the last run: the rates follow from the next run";
        result.perf = counters;
        return result;
    }
    if (aNow.inOctets < aBefore->inOctets || aNow.outOctets < aBefore->outOctets) {
        result.text = "a counter went back (reset or wrapped): the rates follow from the next run";
        result.perf = counters;
        return result;
    }
    // A zero or negative interval, such as after the clock moved back, would otherwise divide by
    // zero or produce a negative rate.
    if (seconds <= 0) {
        result.text = "no time passed since the last run: the rates follow from the next run";
        result.perf = counters;
        return result;
    }
    // The subtraction cannot underflow because of the check above; octets times 8 per second, so
    // 1000000 octets over 10 s give 800000 bit/s.
    const double in = static_cast<double>(aNow.inOctets - aBefore->inOctets) * 8 / seconds;
    const double out = static_cast<double>(aNow.outOctets - aBefore->outOctets) * 8 / seconds;
    // Both rates are judged against the same ranges, and the worse of the two states, as ranked by
    // Worse, becomes the result.
    result.state = Worse(ThresholdState(in, aOptions), ThresholdState(out, aOptions));
    result.text = "in " + PerfNumber(in) + " bit/s, out " + PerfNumber(out) + " bit/s over " +
                  PerfNumber(seconds) + " s";
    result.perf = {{"in_bps", PerfNumber(in), "", RangeText(aOptions.warning),
                    RangeText(aOptions.critical), "0", ""},
                   {"out_bps", PerfNumber(out), "", RangeText(aOptions.warning),
                    RangeText(aOptions.critical), "0", ""}};
    result.perf.insert(result.perf.end(), counters.begin(), counters.end());
    return result;
}

std::map<std::uint64_t, TInterfaceState> InterfacesOf(const std::vector<TResultRecord>& aRecords) {
    std::map<std::uint64_t, TInterfaceState> interfaces;
    // A prefix's position in this array selects the field in the switch below, so this order must
    // stay in step with cases 0 to 4.
    const std::string columns[] = {kIfDescrOid, kIfAdminStatusOid, kIfOperStatusOid, kIfNameOid,
                                   kIfAliasOid};
    for (const TResultRecord& record : aRecords) {
        if (record.kind != TRecordKind::rkValue || Field(record, "error") != nullptr) {
            continue;
        }
        const std::string oid = FieldText(record, "oid");
        for (std::size_t column = 0; column < std::size(columns); ++column) {
            const std::string& prefix = columns[column];
            // The OID must be the prefix, then a ".", then at least one more character; the "."
            // test stops an alias OID such as 1.3.6.1.2.1.31.1.1.1.18.5 from matching the shorter
            // name prefix.
            if (oid.size() <= prefix.size() + 1 || !oid.starts_with(prefix) ||
                oid[prefix.size()] != '.') {
                continue;
            }
            const std::optional<std::uint64_t> index = ParseUInt64(oid.substr(prefix.size() + 1));
            if (!index) {
                continue;
            }
            // operator[] creates the entry on its first sighting, so an interface seen in only one
            // column is still listed, with empty texts and statuses of 0 for the rest.
            TInterfaceState& state = interfaces[*index];
            const std::string text = FieldText(record, "value");
            switch (column) {
                case 0:
                    state.descr = text;
                    break;
                case 1:
                    // An unparsable status becomes 0, which counts neither as up (1) nor as
                    // administratively down (2).
                    state.admin = ParseInt64(text).value_or(0);
                    break;
                case 2:
                    state.oper = ParseInt64(text).value_or(0);
                    break;
                case 3:
                    state.name = text;
                    break;
                default:
                    state.alias = text;
                    break;
            }
        }
    }
    return interfaces;
}

TPluginResult InterfacesResult(const std::map<std::uint64_t, TInterfaceState>& aInterfaces,
                               const TPluginOptions& aOptions) {
    if (aInterfaces.empty()) {
        return {TPluginState::psUnknown, "the device lists no interfaces", {}};
    }
    int up = 0;
    int down = 0;
    int adminDown = 0;
    for (const auto& [index, state] : aInterfaces) {
        // An operational status of 1 counts as up whatever the admin status is; otherwise an admin
        // status of 2 counts as administratively down, and everything else, including a status of
        // 0, counts as down.
        if (state.oper == 1) {
            ++up;
        } else if (state.admin == 2) {
            ++adminDown;
        } else {
            ++down;
        }
    }
    const std::string total = std::to_string(aInterfaces.size());
    TPluginResult result;
    // Only the down count carries the ranges, and each count's maximum is the total number of
    // interfaces.
    result.perf = {{"up", std::to_string(up), "", "", "", "0", total},
                   {"down", std::to_string(down), "", RangeText(aOptions.warning),
                    RangeText(aOptions.critical), "0", total},
                   {"admin_down", std::to_string(adminDown), "", "", "", "0", total}};
    if (aOptions.interfaceName.empty()) {
        // For example, with warning "0" (that is, 0:0), one down interface lies outside the range
        // and gives WARNING.
        result.state = ThresholdState(down, aOptions);
        result.text = std::to_string(up) + " interfaces up, " + std::to_string(down) + " down, " +
                      std::to_string(adminDown) + " administratively down";
        return result;
    }
    const std::string& wanted = aOptions.interfaceName;
    // The map iterates in index order, so the lowest index whose name, description, alias or index
    // digits match is chosen.
    for (const auto& [index, state] : aInterfaces) {
        if (state.name == wanted || state.descr == wanted || state.alias == wanted ||
            std::to_string(index) == wanted) {
            const std::string label =
                "interface " + wanted + " (index " + std::to_string(index) + ")";
            if (state.oper == 1) {
                result.state = TPluginState::psOk;
                result.text = label + " is up";
            } else if (state.admin == 2) {
                // An interface switched off on purpose is a WARNING rather than a CRITICAL.
                result.state = TPluginState::psWarning;
                result.text = label + " is administratively down";
            } else {
                result.state = TPluginState::psCritical;
                result.text =
                    label + " is down (operational status " + std::to_string(state.oper) + ")";
            }
            return result;
        }
    }
    // The count-based performance data stays attached even when no interface matches.
    result.state = TPluginState::psUnknown;
    result.text = "no interface is named " + wanted;
    return result;
}

}  // namespace snmpwex
