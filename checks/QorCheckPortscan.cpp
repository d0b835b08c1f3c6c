#include "checks/QorCheckPortscan.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "checks/CheckKeys.h"
#include "checks/OidSubtree.h"
#include "checks/PrefetchedSNMPNet.h"
#include "checks/SnmpDebug.h"
#include "checks/SnmpUtil.h"
#include "framework/FrameworkKeys.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/QorSNMPException.h"
#include "snmpclient/SnmpKeys.h"
#include "snmpclient/VariableDecoder.h"
#include "snmpconst/SnmpResultCodes.h"
#include "values/FormatSettings.h"
#include "values/TextCase.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

using namespace portscan;

constexpr std::int64_t kMaxIfType = 196;
constexpr std::int64_t kMaxOperStatus = 7;

// Names of an interface's values in the OID lists. The name source, the template's tokens and
// the ifName probe share their keys, so that a value one of them read is found by the others.
constexpr const char* kListAlias = "ifalias";
constexpr const char* kListDescr = "ifdescr";
constexpr const char* kListIfName = "ifname";
constexpr const char* kListSpeed = "ifspeed";
// Names of the details request's values.
constexpr const char* kDetailType = "device";
constexpr const char* kDetailStatus = "status";
constexpr const char* kDetailSpeed64 = "unit64";
constexpr const char* kDetailSpeed32 = "unit32";

std::optional<std::int64_t> IntegerOf(std::string_view aText) {
    return ParseInt64(TrimText(aText));
}

// An integer setting: aDefault when absent or not an integer.
std::int64_t IntegerSetting(THalPropertyMap& Data, std::string_view aKey, std::int64_t aDefault) {
    if (!Data.Exists(aKey)) {
        return aDefault;
    }
    return IntegerOf(Data.GetItem(aKey).AsString()).value_or(aDefault);
}

// Whether a counter text holds a number other than 0 (a text that is no number counts as 0).
bool CounterIsNonZero(std::string_view aText) {
    const std::string_view text = TrimText(aText);
    if (auto value = ParseInt64(text)) {
        return *value != 0;
    }
    if (auto value = ParseUInt64(text)) {
        return *value != 0;
    }
    return false;
}

// ifHighSpeed is in Mbit/s; the result is in bit/s.
std::int64_t MegabitsToBits(std::int64_t aMegabits) {
    constexpr std::int64_t kMega = 1000 * 1000;
    if (aMegabits > std::numeric_limits<std::int64_t>::max() / kMega ||
        aMegabits < std::numeric_limits<std::int64_t>::min() / kMega) {
        throw std::overflow_error("Integer overflow: speed of " + std::to_string(aMegabits) +
                                  " Mbit/s");
    }
    return aMegabits * kMega;
}

bool IsOidToken(std::string_view aToken) {
    return !aToken.empty() && aToken.find_first_not_of("0123456789.") == std::string_view::npos;
}

std::string PaddedIndex(const std::string& aIndex) {
    const auto number = ParseInt64(aIndex);
    if (!number || *number < 0 || *number >= 100) {
        return aIndex;
    }
    return (*number < 10 ? "00" : "0") + std::to_string(*number);
}

std::string Child(const char* aColumn, const std::string& aIndex) {
    return std::string(aColumn) + "." + aIndex;
}

std::string WalkedDescription(std::int32_t aWalkResult, const std::string& aWalkValue) {
    std::string description =
        aWalkResult == kSNMPResultSuccess ? Trimmed(aWalkValue) : std::string();
    std::replace(description.begin(), description.end(), '\0', ' ');
    return description;
}

// The integer value of aList's entry aKey; nothing when the entry is missing, its read failed
// or its text is no integer.
std::optional<std::int64_t> ListedInteger(const TOIDValueList& aList, const char* aKey) {
    TOIDValue* value = nullptr;
    if (aList.TryGetItemByName(aKey, value) != kSNMPResultSuccess || value == nullptr) {
        return std::nullopt;
    }
    return IntegerOf(value->getStringOldSchool());
}

std::int64_t ZeroOutside(std::optional<std::int64_t> aValue, std::int64_t aMax) {
    return aValue && *aValue >= 0 && *aValue <= aMax ? *aValue : 0;
}

struct TNameSource {
    const char* Key;
    const char* Column;
};

// The object of an interface whose text is its name source under the setting aSetting.
std::optional<TNameSource> ChooseNameSource(std::int64_t aSetting, bool aHasAlias) {
    const bool aliasElseDescr = aSetting == kNameSourceAliasElseDescr;
    if (aSetting == kNameSourceAlias || (aliasElseDescr && aHasAlias)) {
        return TNameSource{kListAlias, kIfAlias};
    }
    if (aSetting == kNameSourceDescr || (aliasElseDescr && !aHasAlias)) {
        return TNameSource{kListDescr, kIfDescr};
    }
    if (aSetting == kNameSourceIfName) {
        return TNameSource{kListIfName, kIfName};
    }
    return std::nullopt;
}

}  // namespace

TQorCheckPortscan::TQorCheckPortscan() {
    auto net = std::make_unique<TPrefetchedSNMPNet>();
    net->KeepSession(true);
    FPrefetching = net.get();
    FSNMPObject = std::move(net);
}

std::unique_ptr<TQorCheck> TQorCheckPortscan::Create() const {
    return std::make_unique<TQorCheckPortscan>();
}

void TQorCheckPortscan::Info(const std::string& msg) {
    if (FScanProgress) {
        FScanProgress(msg);
    }
}

std::string TQorCheckPortscan::formatSpeed(std::int64_t aSpeed) {
    if (aSpeed <= 0) {
        return {};
    }
    const std::int64_t k = aSpeed / 1000;
    if (k >= 1000000) {
        return std::to_string(k / 1000 / 1000) + " GBit/s";
    }
    if (k < 1000) {
        return std::to_string(k) + " KBit/s";
    }
    return std::to_string(k / 1000) + " MBit/s";
}

TQorCheckPortscan::TScanSettings TQorCheckPortscan::ReadScanSettings(THalPropertyMap& Data) const {
    TScanSettings settings;
    settings.Force32 = QorSettingBoolText(Data, kKeyForce32Bit, false);
    settings.SingleGet = QorSettingBoolText(Data, kKeyUseSingleGet, false);
    settings.UsedPortsOnly = QorSettingBoolText(Data, kKeyUsedPortsOnly, false);
    if (Data.Exists(kKeyTrafficPortName)) {
        settings.PortTemplate = Data.GetItem(kKeyTrafficPortName).AsString();
    }
    settings.NameSource = IntegerSetting(Data, kKeyPortUpdateOid, kNameSourceAliasElseDescr);
    settings.PortStart = IntegerSetting(Data, kKeyPortStart, 0);
    settings.PortEnd = IntegerSetting(Data, kKeyPortEnd, 0);
    settings.Delay = IntegerSetting(Data, kKeySnmpDelay, 0);
    settings.Bulk = QorSettingBoolText(Data, kKeyScanBulk, false);
    settings.BulkRepetitions = IntegerSetting(Data, kKeyScanBulkRepetitions, 25);
    return settings;
}

void TQorCheckPortscan::MetaWork(THalPropertyMap& Data, TQorMetaCheckResultMessage& ResultMsg) {
    TQorCheckMetaSNMP::MetaWork(Data, ResultMsg);
    Info("Port Scan: Start Scan");
    FStop = false;

    Data.GetItem(kKeyReload).SetAsBoolean(true);
    const THalIP ip = GetHostIP();
    FSNMPObject->DoConfig(ip, Data);
    FSNMPObject->SetRetry(5);
    FSNMPObject->SetOnInfo([this](const std::string& aLine) { Info(aLine); });

    FSettings = ReadScanSettings(Data);
    FIfNameProbe = TIfNameProbe::NotProbed;

    Info("Host: " + FSNMPObject->GetConfig().Host);
    // The community is a secret and progress lines end up in saved logs: neither its text
    // nor its length is shown.
    Info("Community: ***");
    Info("SNMP Version: " + QorSettingText(Data, kKeySnmpVersion));
    Info("Delay: " + std::to_string(FSettings.Delay));
    Info(std::string("Force32: ") + (FSettings.Force32 ? "Yes" : "No"));
    Info(std::string("Single Get: ") + (FSettings.SingleGet ? "Yes" : "No"));

    try {
        Scan(ResultMsg);
    } catch (const std::exception& e) {
        ResultMsg.SetErrorCode(kScanFailed);
        ResultMsg.Data().Clear();
        ResultMsg.SetMsg(e.what());
    }
}

bool TQorCheckPortscan::test64Bit() {
    if (FSettings.Force32 || FSNMPObject->GetConfig().Version == snmpverV1) {
        return false;
    }
    Info("Test 64bit");
    std::string oid = kIfHCInOctets;
    std::string value;
    const std::int32_t result = FSNMPObject->GetNext(oid, value, true, true);
    // Only an OID below the column counts: 1.3.6.1.2.1.31.1.1.1.60 is not a counter.
    const bool available = result == 0 && IsInSubtree(oid, kIfHCInOctets);
    Info(available ? "64bit available" : "64bit NOT available");
    return available;
}

void TQorCheckPortscan::PrefetchTables() {
    FPrefetching->ClearPrefetched();
    if (!FSettings.Bulk) {
        return;
    }
    // The walked table as a whole (the walk runs on through its other columns), and side by
    // side the columns of the other table that an interface's reads ask for.
    const std::int32_t repetitions =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(FSettings.BulkRepetitions, 1, 10000));
    FPrefetching->Prefetch({FUse64 ? kIfXEntry : kIfEntry}, repetitions);
    FPrefetching->PrefetchColumns(
        FUse64 ? std::vector<std::string>{kIfDescr, kIfType, kIfSpeed, kIfOperStatus, kIfInOctets,
                                          kIfOutOctets}
               : std::vector<std::string>{kIfName, kIfHighSpeed, kIfAlias},
        repetitions);
}

void TQorCheckPortscan::Scan(TQorMetaCheckResultMessage& ResultMsg) {
    SendProgressMessage(1, 100);

    std::string value;
    std::int32_t result = FSNMPObject->Get(kSysUpTime, value, true);
    // The device is not there: no response, or the first read's object missing (v1 noSuchName,
    // v2c noSuchObject).
    if (result == kSNMPResultTimeout || result == kSNMPResultNoSuchName ||
        result == kSNMPResultNoSuchObject) {
        throw TQorSNMPException("#O244");
    }
    if (result != 0) {
        throw TQorSNMPException("#N" + std::to_string(result));
    }

    result = FSNMPObject->Get(kIfNumber, value, false);
    FIfCount = result == 0 ? IntegerOf(value).value_or(-1) : -1;

    FUse64 = test64Bit();
    PrefetchTables();

    FWalkColumn = FUse64 ? kIfName : kIfDescr;
    std::string oid = FWalkColumn;
    if (FSettings.PortStart >= 1) {
        oid += "." + std::to_string(FSettings.PortStart - 1);
    }
    std::string endRoot = FWalkColumn;

    THalProperty& table = ResultMsg.Data().GetItem(kKeyMetaResult);
    table.Clear();
    table.AddColumns(kColumnCount - 1);
    table.AddRow();
    FRow = 0;
    FMatched = 0;

    std::string walkValue;
    std::int32_t walkResult = FSNMPObject->GetNext(oid, walkValue, true, true);
    // Every answer counts as a row, inside the column or not: a device can run on without end
    // beside the column as well as in it.
    std::int64_t rows = 1;
    do {
        Info("Current: " + oid);
        if (IsInSubtree(oid, FWalkColumn)) {
            ProcessInterface(table, oid, walkResult, walkValue);
        }
        // Past the end of the device's MIB there is nothing to ask for: a get-next from the
        // end marker cannot even be encoded and would fail a scan that merely found nothing.
        if (oid == kSNMPLastOidOfMibTree || CutScanAt(rows)) {
            break;
        }
        ++rows;
        const std::string previous = oid;
        walkResult = FSNMPObject->GetNext(oid, walkValue, true, true);
        Info("GetNext=" + (walkResult == 0 ? oid : std::to_string(walkResult)));
        if (walkResult == kSNMPResultNoSuchName) {
            Info("GetNext Returned: SNMP_ERR_NOSUCHNAME");
            break;
        }
        // Stop gave up the request: the rows found so far stand, as at any other cut.
        if (walkResult == kSNMPResultStopped && CutScanAt(rows)) {
            break;
        }
        if (walkResult != 0) {
            throw TQorSNMPException("#N" + std::to_string(walkResult));
        }
        // A device whose get-next goes backwards would keep the walk in the table forever.
        if (IsInSubtree(oid, endRoot) && SnmpUtil::CompareOids(oid, previous) <= 0) {
            throw TQorSNMPException("Error: GetNext returned an OID that does not follow " +
                                    previous + ": " + oid +
                                    ", Please contact device manufacturer for support");
        }
        if (FMatched == 1 && !IsInSubtree(oid, FWalkColumn) && FIfCount != 1) {
            Info("Second number Fix");
            endRoot = FUse64 ? kIfXEntry : kIfEntry;
        }
    } while (IsInSubtree(oid, endRoot) && !FStop);

    table.DeleteRow(table.RowCount() - 1);
    if (table.RowCount() == 0) {
        throw TQorSNMPException("#O49");
    }
}

void TQorCheckPortscan::ProcessInterface(THalProperty& aTable, const std::string& aOid,
                                         std::int32_t aWalkResult, const std::string& aWalkValue) {
    ReportInterfaceProgress();
    ++FMatched;

    const std::string index(SubtreeSuffix(aOid, FWalkColumn));
    if (FSettings.PortEnd >= 1 && ParseInt64(index).value_or(0) > FSettings.PortEnd) {
        FStop = true;
    }
    StartRow(aTable, index);
    FDescription = WalkedDescription(aWalkResult, aWalkValue);
    Info("Description: " + FDescription);

    TCounterReads reads64;
    TCounterReads reads32;
    ReadCounters(index, reads64, reads32);
    const TCounterChoice counters = ChooseCounters(reads64, reads32);
    Info(counters.HasCounters ? "Ok" : "NOT Ok");

    if (counters.HasCounters) {
        ReadDetails(aTable, index, counters.Uses64);
        ReadAlias(aTable, index);
        ReadName(aTable, index, counters.Uses64);
        aTable.SetData(FRow, kColumnUses64, counters.Uses64 ? "1" : "0");
        aTable.SetData(FRow, kColumnCounterMask, std::to_string(counters.Mask));
    }
    AddOrSkipRow(aTable, index, counters);
}

void TQorCheckPortscan::ReportInterfaceProgress() {
    if (FIfCount > 0) {
        SendProgressMessage(FRow + 1, FIfCount + 1);
    } else {
        // Without the device's interface count the end of the walk is unknown: the bar cycles.
        SendProgressMessage(FRow % 99 + 1, 100);
    }
}

void TQorCheckPortscan::StartRow(THalProperty& aTable, const std::string& aIndex) {
    // A skipped interface leaves its row to the next one: start from empty cells.
    for (std::int32_t column = 0; column < kColumnCount; ++column) {
        aTable.SetData(FRow, column, "");
    }
    aTable.SetData(FRow, kColumnIndex, aIndex);
}

void TQorCheckPortscan::ReadCounters(const std::string& aIndex, TCounterReads& aReads64,
                                     TCounterReads& aReads32) {
    Info("Testing...");
    if (FUse64) {
        ReadCounter(kIfHCInOctets, "64bit in: ", aIndex, kCounterIn, aReads64);
        ReadCounter(kIfHCOutOctets, "64bit out: ", aIndex, kCounterOut, aReads64);
    }
    // Unless both 64-bit counters answered, the interface may still be listed with its 32-bit
    // ones.
    if (aReads64.Mask != kCounterBoth) {
        ReadCounter(kIfInOctets, "32bit in: ", aIndex, kCounterIn, aReads32);
        ReadCounter(kIfOutOctets, "32bit out: ", aIndex, kCounterOut, aReads32);
    }
    Info("inout64=" + std::to_string(aReads64.Mask) + " inout32=" + std::to_string(aReads32.Mask));
}

void TQorCheckPortscan::ReadCounter(const char* aColumn, const char* aLabel,
                                    const std::string& aIndex, int aBit, TCounterReads& aReads) {
    std::string value;
    const std::int32_t result = FSNMPObject->Get(Child(aColumn, aIndex), value, true);
    Info(aLabel + std::to_string(result) + "," + value);
    if (result == kSNMPResultSuccess) {
        aReads.Mask |= aBit;
        if (CounterIsNonZero(value)) {
            aReads.AllZero = false;
        }
    }
}

TQorCheckPortscan::TCounterChoice TQorCheckPortscan::ChooseCounters(const TCounterReads& aReads64,
                                                                    const TCounterReads& aReads32) {
    // A complete width wins over a partial one; of two equal ones the 64-bit width wins.
    const auto listed = [](const TCounterReads& aReads, bool aUses64) {
        return TCounterChoice{true, aUses64, aReads.AllZero, aReads.Mask};
    };
    if (aReads64.Mask == kCounterBoth) {
        return listed(aReads64, true);
    }
    if (aReads32.Mask == kCounterBoth) {
        return listed(aReads32, false);
    }
    if (aReads64.Mask != 0) {
        return listed(aReads64, true);
    }
    if (aReads32.Mask != 0) {
        return listed(aReads32, false);
    }
    return {};
}

// ifSpeed at its largest value means "faster than this column can say": ifHighSpeed (in Mbit/s)
// then tells the speed. Kept as it is when the device has no ifHighSpeed for the interface.
std::int64_t TQorCheckPortscan::SpeedInBits(const std::string& aIndex, bool aUses64,
                                            std::int64_t aRaw) {
    if (aUses64) {
        return MegabitsToBits(aRaw);
    }
    if (aRaw != kSaturatedIfSpeed) {
        return aRaw;
    }
    std::string text;
    if (FSNMPObject->Get(Child(kIfHighSpeed, aIndex), text, true) != 0) {
        return aRaw;
    }
    const std::int64_t megabits = IntegerOf(text).value_or(0);
    return megabits > 0 ? MegabitsToBits(megabits) : aRaw;
}

void TQorCheckPortscan::ReadDetails(THalProperty& aTable, const std::string& aIndex, bool aUses64) {
    // Type, status and speed in one request.
    TOIDValueList values;
    const char* speedKey = aUses64 ? kDetailSpeed64 : kDetailSpeed32;
    values.AddOid(kDetailType, Child(kIfType, aIndex), -1, ovsGlobal);
    values.AddOid(kDetailStatus, Child(kIfOperStatus, aIndex), -1, ovsGlobal);
    values.AddOid(speedKey, Child(aUses64 ? kIfHighSpeed : kIfSpeed, aIndex), -1, ovsGlobal);
    FSNMPObject->Get(values, false);

    aTable.SetData(FRow, kColumnIfType,
                   std::to_string(ZeroOutside(ListedInteger(values, kDetailType), kMaxIfType)));
    aTable.SetData(
        FRow, kColumnOperStatus,
        std::to_string(ZeroOutside(ListedInteger(values, kDetailStatus), kMaxOperStatus)));
    const std::int64_t rawSpeed = ListedInteger(values, speedKey).value_or(0);
    const std::int64_t speed = SpeedInBits(aIndex, aUses64, rawSpeed);
    aTable.SetData(FRow, kColumnSpeed, std::to_string(speed));
    aTable.SetData(FRow, kColumnSpeedText, formatSpeed(speed));
}

void TQorCheckPortscan::ReadAlias(THalProperty& aTable, const std::string& aIndex) {
    std::string alias;
    // Only whether the alias is there counts, not how its absence reads: an interface without
    // one in an ifAlias column read ahead to its end needs no request of its own.
    FPrefetching->SetAnswerMissing(true);
    const std::int32_t result = FSNMPObject->Get(Child(kIfAlias, aIndex), alias, true);
    FPrefetching->SetAnswerMissing(false);
    alias = Trimmed(alias);
    FHasAlias = result == kSNMPResultSuccess && !alias.empty();
    aTable.SetData(FRow, kColumnAliasFlag, FHasAlias ? "2" : "1");
}

void TQorCheckPortscan::ReadName(THalProperty& aTable, const std::string& aIndex, bool aUses64) {
    TOIDValueList values;
    std::string sourceKey;
    if (const auto source = ChooseNameSource(FSettings.NameSource, FHasAlias)) {
        sourceKey = source->Key;
        values.AddOid(sourceKey, Child(source->Column, aIndex), -1, ovsGlobal);
    }

    // The first pass only collects what the template needs; one request reads it all.
    std::string diag;
    buildPortName(FSettings.PortTemplate, aIndex, aUses64, &values, kSensorWord, diag);
    Info(diag);
    if (values.Count() > 0) {
        FSNMPObject->Get(values, false);
    }
    WriteNameSource(aTable, values, sourceKey);

    aTable.SetData(
        FRow, kColumnDisplayName,
        buildPortName(FSettings.PortTemplate, aIndex, aUses64, &values, kSensorWord, diag));
    Info(diag);
}

void TQorCheckPortscan::WriteNameSource(THalProperty& aTable, const TOIDValueList& aValues,
                                        const std::string& aSourceKey) {
    int position = -1;
    if (aSourceKey.empty() || !aValues.Find(aSourceKey, position)) {
        return;
    }
    const TOIDValue& entry = *aValues.GetItem(position);
    // A failed read leaves an error text in the value, which is no name: it shows in neither
    // column.
    const std::string text =
        entry.snmpresult() == kSNMPResultSuccess
            ? std::string(TrimTextRight(DeviceText(entry.getStringOldSchool())))
            : std::string();
    aTable.SetData(FRow, kColumnNameSourceText, text);
    if (!text.empty()) {
        aTable.SetData(FRow, kColumnIndex, aTable.Data(FRow, kColumnIndex) + ":" + Trimmed(text));
    }
}

void TQorCheckPortscan::AddOrSkipRow(THalProperty& aTable, const std::string& aIndex,
                                     const TCounterChoice& aCounters) {
    if ((FSettings.UsedPortsOnly && aCounters.AllZero) || !aCounters.HasCounters || FStop) {
        std::string line = "Port Skipped[" + aIndex;
        if (SnmpInfoLogSwitchOn()) {
            line += std::string("] usedportsonly=-1, noadd=-1, isboese=") +
                    (aCounters.HasCounters ? "0" : "-1") + ", scanlimit=-1\r\n\t" + aTable.Text();
        }
        Info(line);
        return;
    }
    aTable.AddRow();
    ++FRow;
}

std::string TQorCheckPortscan::lookupPortValue(const std::string& aKey, const std::string& aOid,
                                               TOIDValueList* aList) {
    if (aList == nullptr) {
        throw std::invalid_argument("oidlist required");
    }
    int position = -1;
    if (!aList->Find(aKey, position) && !aList->FindOid(aOid, position)) {
        aList->AddOid(aKey, aOid, -1, ovsGlobal);
        return {};
    }
    const TOIDValue& entry = *aList->GetItem(position);
    std::string text;
    std::int32_t result = 0;
    if (entry.oid() == aOid) {
        text = entry.getStringOldSchool();
        result = entry.snmpresult();
    } else {
        result = FSNMPObject->Get(aOid, text, true);
    }
    // Names and descriptions reach the log: a binary one shows as its bytes.
    text = DeviceText(text);
    if (result != 0) {
        return {};
    }
    // Square brackets stand in for angle brackets, which the name's consumers take as markup.
    text = Trimmed(text);
    std::replace(text.begin(), text.end(), '<', '[');
    std::replace(text.begin(), text.end(), '>', ']');
    return text;
}

bool TQorCheckPortscan::probeIfName(const std::string& aIndex, TOIDValueList* aList) {
    if (FIfNameProbe != TIfNameProbe::NotProbed) {
        return FIfNameProbe == TIfNameProbe::Present;
    }
    bool present = false;
    int position = -1;
    if (aList != nullptr && aList->Find(kListIfName, position)) {
        present = aList->GetItem(position)->snmpresult() == 0;
    } else {
        const std::string oid = Child(kIfName, aIndex);
        auto value = std::make_unique<TOIDValue>(oid, oid, -1);
        present = FSNMPObject->Get(*value, true) == 0 && value->snmpresult() == 0;
        if (present && aList != nullptr) {
            aList->Add(kListIfName, std::move(value));
        }
    }
    FIfNameProbe = present ? TIfNameProbe::Present : TIfNameProbe::Absent;
    return present;
}

std::string TQorCheckPortscan::buildPortName(const std::string& aTemplate,
                                             const std::string& aIndex, bool aUses64,
                                             TOIDValueList* aList, const std::string& aSensor,
                                             std::string& aDiag) {
    const std::string tpl = aTemplate.empty() ? std::string(kDefaultTemplate) : aTemplate;
    aDiag = "\r\nScan Portname: " + tpl;
    std::string name;
    const auto ifNameValue = [&]() -> std::string {
        return probeIfName(aIndex, aList)
                   ? lookupPortValue(kListIfName, Child(kIfName, aIndex), aList)
                   : std::string();
    };

    if (tpl.find('[') == std::string::npos) {
        const std::string oid = tpl + "." + aIndex;
        name = lookupPortValue(oid, oid, aList);
        aDiag += "\r\nScan onlyoid -> " + name;
    } else {
        std::size_t pos = 0;
        while (pos < tpl.size()) {
            if (tpl[pos] != '[') {
                name += tpl[pos++];
                continue;
            }
            const std::size_t close = tpl.find(']', pos + 1);
            const std::size_t end = close == std::string::npos ? tpl.size() : close;
            const std::string token = LocaleLowerText(Trimmed(tpl.substr(pos + 1, end - pos - 1)));
            pos = close == std::string::npos ? tpl.size() : close + 1;

            if (token == "port") {
                name += PaddedIndex(aIndex);
                aDiag += "\r\nScan port ->" + name;
            } else if (token == "ifalias") {
                std::string alias =
                    FHasAlias ? lookupPortValue(kListAlias, Child(kIfAlias, aIndex), aList)
                              : FDescription;
                if (alias.empty()) {
                    alias = FDescription;
                }
                if (alias.empty()) {
                    alias = ifNameValue();
                    aDiag += "\r\nScan ifdescr Empty [sub w/IfName] ->" + alias;
                }
                name += alias;
                aDiag += "\r\nalias ->" + name;
            } else if (token == "ifdescr") {
                name += lookupPortValue(kListDescr, Child(kIfDescr, aIndex), aList);
                aDiag += "\r\nScan ifdescr ->";
            } else if (token == "ifname") {
                name += ifNameValue();
                aDiag += "\r\nScan ifname ->";
            } else if (token == "ifspeed") {
                const std::string text = lookupPortValue(
                    kListSpeed, Child(aUses64 ? kIfHighSpeed : kIfSpeed, aIndex), aList);
                const std::int64_t raw = IntegerOf(text).value_or(0);
                name += formatSpeed(SpeedInBits(aIndex, aUses64, raw));
                aDiag += "\r\nScan ifspeed ->";
            } else if (token == "ifsensor") {
                name += aSensor;
            } else if (IsOidToken(token)) {
                const std::string oid = token + "." + aIndex;
                aDiag += "\r\nScan get " + oid;
                name += lookupPortValue(oid, oid, aList);
                aDiag += "\r\noid -> " + name;
            } else {
                name += "[" + token + "]";
            }
        }
    }
    if (TrimText(name).empty()) {
        name = aIndex;
    }
    return name;
}

}  // namespace snmpwex
