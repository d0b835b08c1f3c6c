#include "checks/QorCheckOidscan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "checks/CheckKeys.h"
#include "checks/OidSubtree.h"
#include "checks/SnmpUtil.h"
#include "framework/FrameworkKeys.h"
#include "oidlib/OidData.h"
#include "oidlib/OidFile.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/QorSNMPException.h"
#include "snmpclient/VariableDecoder.h"
#include "snmpconst/QorSNMPUtils.h"
#include "snmpconst/SnmpResultCodes.h"
#include "values/FormatSettings.h"
#include "values/TextSplit.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

using namespace oidscan;

// Columns of the prop-row form.
constexpr std::int32_t kRowWidth = 33;
// The display hint a plain text value has anyway.
constexpr const char* kTextHint = "255a";
// "+n" of a placeholder reads at most this many characters.
constexpr std::size_t kMaxCountChars = 10;

// The components of a row suffix (".1.2.3" gives 1, 2, 3).
std::vector<std::string> SuffixComponents(const std::string& aSuffix) {
    if (aSuffix.empty()) {
        return {};
    }
    return SplitAtEvery(aSuffix.front() == '.' ? aSuffix.substr(1) : aSuffix, '.');
}

std::string JoinComponents(std::vector<std::string>::const_iterator aFirst,
                           std::vector<std::string>::const_iterator aLast) {
    std::string text;
    for (auto it = aFirst; it != aLast; ++it) {
        text += "." + *it;
    }
    return text;
}

// A number rounded to the nearest integer (halves to even) as decimal text.
std::string RoundedText(double aValue, const std::string& aScale) {
    const double rounded = std::nearbyint(aValue);
    if (!std::isfinite(rounded) || rounded >= 9.2e18 || rounded <= -9.2e18) {
        throw std::invalid_argument("Invalid scale '" + aScale + "': the factor is out of range");
    }
    return std::to_string(static_cast<std::int64_t>(rounded));
}

}  // namespace

TQorCheckOidscan::TQorCheckOidscan() = default;

TQorCheckOidscan::~TQorCheckOidscan() = default;

std::unique_ptr<TQorCheck> TQorCheckOidscan::Create() const {
    return std::make_unique<TQorCheckOidscan>();
}

void TQorCheckOidscan::Info(const std::string& msg) {
    if (FScanProgress) {
        FScanProgress(msg);
    }
}

namespace {

// A value as the scan shows it: under the display hint its library entry names, else as the
// device sent it.
std::string ShownValue(const TOidData& aEntry, const TOIDValue& aValue) {
    // The answer replaced the value's own hint with the device's (none).
    if (!aEntry.displayHint.empty() && aEntry.displayHint != kTextHint) {
        return aValue.getString(TQorSNMPUtils::fromDisplayHintString(aEntry.displayHint));
    }
    return DeviceText(aValue.getStringOldSchool());
}

}  // namespace

std::unique_ptr<TOidData> TQorCheckOidscan::completeEntry(const TOidData& entry,
                                                          const TOIDValue& value) {
    auto result = std::make_unique<TOidData>(entry);
    const std::string typeName = TQorSNMPUtils::GetSNMPDataTypeString(value.dataType());
    result->setDataType(typeName);
    if (result->getUnitSource().empty()) {
        result->setUnitSource(typeName);
    }
    return result;
}

void TQorCheckOidscan::normalizeScale(TOidData& entry) {
    if (entry.scale.empty()) {
        entry.scale = "1";
        return;
    }
    if (entry.scale.front() != '*' && entry.scale.front() != '/') {
        return;
    }
    double factor = 1.0;
    std::size_t pos = 0;
    while (pos < entry.scale.size()) {
        const char op = entry.scale[pos];
        const std::size_t next = entry.scale.find_first_of("*/", pos + 1);
        const std::string part = entry.scale.substr(
            pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
        const double operand = static_cast<double>(ParseInt64(TrimText(part)).value_or(1));
        if (op == '*') {
            factor *= operand;
        } else {
            // A division by zero has no factor; it would end as infinity and then as an
            // integer conversion without a meaning.
            if (operand == 0.0) {
                throw std::invalid_argument("Invalid scale '" + entry.scale + "' of " + entry.name +
                                            ": division by zero");
            }
            factor /= operand;
        }
        if (next == std::string::npos) {
            break;
        }
        pos = next;
    }
    if (factor == 0.0) {
        factor = 1.0;
    }
    if (factor > 1.0) {
        entry.scalemultiply = true;
        entry.scale = RoundedText(factor, entry.scale);
    } else {
        entry.scalemultiply = false;
        entry.scale = RoundedText(1.0 / factor, entry.scale);
    }
}

bool TQorCheckOidscan::ReadOnce(const std::string& aOid, std::string& aValue) {
    if (const auto it = fcache.find(aOid); it != fcache.end()) {
        aValue = it->second;
        return true;
    }
    if (FSNMPObject->Get(aOid, aValue, true) != 0) {
        return false;
    }
    std::replace(aValue.begin(), aValue.end(), '\0', ' ');
    fcache[aOid] = aValue;
    return true;
}

std::string TQorCheckOidscan::ReadValue(const std::string& aOid, const std::string& aSuffix,
                                        const std::string& aUsedSuffix) {
    // Every value is cached under the OID it was read from and nothing else: a row whose own
    // OID the device lacks reads the first suffix component instead, and that value must not
    // answer later rows that share the missing OID but not the first component.
    std::string value;
    if (ReadOnce(aOid + aUsedSuffix, value)) {
        return value;
    }
    const std::vector<std::string> components = SuffixComponents(aSuffix);
    const std::string first = components.empty() ? std::string() : "." + components.front();
    if (ReadOnce(aOid + first, value)) {
        return value;
    }
    return aSuffix.empty() || aSuffix.front() != '.' ? aSuffix : aSuffix.substr(1);
}

std::string TQorCheckOidscan::ReadPlaceholder(const std::string& aSpec,
                                              const std::string& aSuffix) {
    std::string oid = aSpec;
    std::vector<std::string> items;
    bool hasList = false;
    if (const std::size_t colon = oid.find(':'); colon != std::string::npos) {
        items = SplitAtEvery(oid.substr(colon + 1), ',');
        hasList = true;
        oid.erase(colon);
    }
    std::string usedSuffix = aSuffix;
    if (const std::size_t plus = oid.find('+'); plus != std::string::npos) {
        // A count that is no number, or no positive one, keeps the last component.
        std::int64_t count = ParseInt64(oid.substr(plus + 1, kMaxCountChars)).value_or(1);
        if (count < 1) {
            count = 1;
        }
        oid.erase(plus);
        const std::vector<std::string> components = SuffixComponents(aSuffix);
        if (static_cast<std::size_t>(count) < components.size()) {
            usedSuffix = JoinComponents(components.end() - count, components.end());
        }
    }
    const std::string value = ReadValue(oid, aSuffix, usedSuffix);
    if (!hasList) {
        return value;
    }
    const auto position = ParseInt64(TrimText(value));
    if (!position) {
        return {};
    }
    if (*position > 0 && *position < static_cast<std::int64_t>(items.size())) {
        return items[static_cast<std::size_t>(*position)];
    }
    return "???";
}

std::string TQorCheckOidscan::oidstr(const std::string& k, const std::string& oid) {
    std::string text = k;
    if (text.size() < 2) {
        return text;
    }
    for (std::size_t i = text.size() - 1; i-- > 0;) {
        if (text[i] != '#') {
            continue;
        }
        const char kind = text[i + 1];
        if (kind == 'N') {
            std::size_t width = 1;
            std::size_t length = 2;
            if (i + 2 < text.size()) {
                const char d = text[i + 2];
                width = d >= '0' && d <= '9' ? static_cast<std::size_t>(d - '0') : 1;
                length = 3;
            }
            std::string counter = std::to_string(fcounter);
            if (counter.size() < width) {
                counter.insert(0, width - counter.size(), ' ');
            }
            text.replace(i, length, counter);
        } else if (kind == 'n') {
            text.replace(i, 2, std::to_string(fcounter));
        } else if (kind == 'i') {
            text.replace(i, 2, oid);
        } else if (kind == '[') {
            const std::size_t close = text.find(']', i + 2);
            if (close == std::string::npos) {
                continue;
            }
            text.replace(i, close - i + 1, ReadPlaceholder(text.substr(i + 2, close - i - 2), oid));
        }
    }
    return text;
}

bool TQorCheckOidscan::CountResult(std::int32_t aResult) {
    if (aResult < 0 && aResult != kSNMPResultUnknownType) {
        ++fsocketerrs;
    } else {
        fdeviceanswered = true;
    }
    return fsocketerrs > kMaxSocketErrors;
}

void TQorCheckOidscan::MetaWork(THalPropertyMap& Data, TQorMetaCheckResultMessage& ResultMsg) {
    Info("Oidscan: Start Scan");
    TQorCheckMetaSNMP::MetaWork(Data, ResultMsg);
    fdeviceanswered = false;
    TOidFile results;
    try {
        Scan(Data, ResultMsg, results);
    } catch (const std::exception& e) {
        ResultMsg.SetErrorCode(kScanFailed);
        ResultMsg.SetMsg(e.what());
        // What was found before the failure is still true of the device: it stays in the
        // result beside the error. Without anything found the map is cleared.
        if (results.count() == 0 || !ResultMsg.Data().Exists(kKeyMetaResult)) {
            ResultMsg.Data().Clear();
        } else {
            WriteResults(results, ResultMsg.Data().GetItem(kKeyMetaResult));
        }
    }
}

void TQorCheckOidscan::WriteResults(const TOidFile& aResults, THalProperty& aTable) {
    aTable.Clear();
    for (int index = 0; index < aResults.count(); ++index) {
        const std::int32_t row = aTable.AddRow();
        aResults.GetOidData(index)->SaveToPropRow(aTable, row);
    }
}

void TQorCheckOidscan::Scan(THalPropertyMap& Data, TQorMetaCheckResultMessage& ResultMsg,
                            TOidFile& results) {
    const THalIP ip = GetHostIP();
    FSNMPObject->DoConfig(ip, Data);
    FSNMPObject->SetRetry(5);

    THalProperty& table = ResultMsg.Data().GetItem(kKeyMetaResult);
    table.Clear();
    table.AddColumns(kRowWidth + kRowWidth);
    ResultMsg.Data()
        .GetItem(kKeyLibrary)
        .SetAsString(Data.Exists(kKeyLibraryDisplay) ? Data.GetItem(kKeyLibraryDisplay).AsString()
                                                     : std::string());
    std::int64_t found = 0;
    // Nothing asked yet: an empty library ends in "#N-1".
    std::int32_t lastResult = kSNMPResultReset;

    // Without the setting there is nothing to probe; reading it would create it.
    TOidFile library;
    std::int32_t rowCount = 0;
    if (Data.Exists(kKeyOid)) {
        const THalProperty& rows = Data.GetItem(kKeyOid);
        rowCount = rows.RowCount();
        library.loadFromPropRows(rows);
    }

    TOIDValue value;
    int processed = 0;
    for (int index = 0; index < library.count() && !CutScanAt(found); ++index) {
        const TOidData& entry = *library.GetOidData(index);
        Info("Oidscan: " + entry.name + " " + entry.oid);
        value.Init(entry.oid, entry.oid, -1);
        if (!entry.displayHint.empty() && entry.displayHint != kTextHint) {
            value.setDisplayHint(entry.displayHint);
        }

        if (entry.kind == mkDirect) {
            lastResult = FSNMPObject->Get(value, !entry.isunsigned);
            // The client reports an object the device does not have as the request's result;
            // the device did answer, so a scan that finds nothing else reports "#O49".
            if (lastResult == kSNMPResultNoSuchObject || lastResult == kSNMPResultNoSuchInstance) {
                lastResult = kSNMPResultSuccess;
            }
            if (CountResult(lastResult)) {
                break;
            }
            ++processed;
            if (lastResult == 0 && value.snmpresult() != kSNMPResultNoSuchObject &&
                value.snmpresult() != kSNMPResultNoSuchInstance) {
                results.add(completeEntry(entry, value));
                ++found;
            }
        } else if (entry.kind == mkTable) {
            ++processed;
            value.setOid(entry.oid);
            lastResult = FSNMPObject->GetNext(value, true, true);
            if (CountResult(lastResult)) {
                throw TQorSNMPException(kConnectError);
            }
            fcounter = 0;
            std::string previous = entry.oid;
            // Only OIDs below the column are its rows: a plain text prefix would take the rows
            // of column 1.10 for rows of column 1.1.
            while (lastResult == 0 && IsInSubtree(value.oid(), entry.oid) &&
                   value.oid() != previous && !CutScanAt(found)) {
                // A device whose get-next goes backwards would keep the walk in the column
                // forever.
                if (fcounter > 0 && SnmpUtil::CompareOids(value.oid(), previous) <= 0) {
                    throw TQorSNMPException("Error: GetNext returned an OID that does not follow " +
                                            previous + ": " + value.oid() +
                                            ", Please contact device manufacturer for support");
                }
                ++fcounter;
                const std::string suffix = "." + std::string(SubtreeSuffix(value.oid(), entry.oid));
                Info("Oidscan: " + suffix + " " + ShownValue(entry, value));

                std::unique_ptr<TOidData> row = completeEntry(entry, value);
                row->name = oidstr(row->name, suffix);
                row->units = oidstr(row->units, suffix);
                row->indicator = oidstr(row->indicator, suffix);
                row->scale = std::string(TrimText(oidstr(row->scale, suffix)));
                row->setCalculatedValues();
                normalizeScale(*row);
                row->oid = value.oid();
                if (value.snmpresult() != kSNMPResultNoSuchObject &&
                    value.snmpresult() != kSNMPResultNoSuchInstance) {
                    results.add(std::move(row));
                }

                previous = value.oid();
                lastResult = FSNMPObject->GetNext(value, true, true);
                ++found;
                if (CountResult(lastResult)) {
                    throw TQorSNMPException(kConnectError);
                }
            }
        } else {
            ++processed;
        }
    }

    SendProgressMessage(processed, rowCount);

    WriteResults(results, table);

    if (found == 0) {
        if (lastResult == 0) {
            throw TQorSNMPException("#O49");
        }
        throw TQorSNMPException("#N" + std::to_string(lastResult));
    }
}

}  // namespace snmpwex
