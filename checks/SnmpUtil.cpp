/*
 * Walks SNMP subtrees and tables and handles OID texts. SNMPWalkExt tries GETBULK first, with
 * repetitions sized from the client options by BulkRepetitions, and falls back to single GETNEXT
 * steps when the session cannot bulk. Both kinds of walk stop on leaving the start subtree, on the
 * timeout or at kSnmpWalkMaxValues values, and they throw when the device answers out of order.
 * WalkTableExtTgt walks each column and files its cells into TString2TOIDValueListTable rows keyed
 * by row index; after the first column it caps the bulk fetch option on the SNMP object for the
 * columns that follow. findTableRowIndex looks for the row whose cell matches a value and
 * remembers that row in a setting. OID order throughout comes from CompareOids, which compares the
 * dot-separated arcs as numbers.
 */
#include "checks/SnmpUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "checks/CheckKeys.h"
#include "checks/OidSubtree.h"
#include "framework/HalProperty.h"
#include "framework/QorCheck.h"
#include "framework/QorCodes.h"
#include "framework/QorTime.h"
#include "oidlib/OIDUtils.h"
#include "oidlib/OidData.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/QorSNMPException.h"
#include "snmpclient/SNMPObject.h"
#include "snmpconst/QorSNMPUtils.h"
#include "snmpconst/SnmpResultCodes.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

// Repetitions asked for per GETBULK request when the client has no return size option set.
constexpr std::int32_t kDefaultBulkRepetitions = 10;
// Bytes assumed per answered value when the return size option is set but is not a number.
constexpr std::int32_t kDefaultBulkReturnSize = 38;
// The GETBULK answer the repetition count aims at, in bytes.
constexpr double kBulkTargetSize = 400.0;

// Accepts only a whole integer, optionally led by "+" and surrounded by blanks or line breaks: "
// +12\n" gives 12, while "12a" and "" give nothing.
std::optional<std::int64_t> ParseInteger(const std::string& aText) {
    const std::string text = Trimmed(aText, TBlankSet::BlankOrLineBreak);
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (text.empty() || ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return value;
}

// True only once strictly more than aTimeoutSeconds whole seconds have passed on the monotonic
// clock since aStartMs.
bool ElapsedBeyond(std::int64_t aStartMs, std::int32_t aTimeoutSeconds) {
    return MonotonicMs() - aStartMs > static_cast<std::int64_t>(aTimeoutSeconds) * 1000;
}

// A walk that is handed an OID not after the one before would go round in circles.
[[noreturn]] void RaiseOutOfOrder(const std::string& aLogVal, const std::string& aName,
                                  const std::string& aPrevious, const std::string& aReturned) {
    throw TQorSNMPException("Error: " + aLogVal + " returned OID " + aReturned + " after " +
                            aPrevious + ": " + aName +
                            ", Please contact device manufacturer for support");
}

// Cuts the first dot-separated arc off aRest and returns it; with no dot left the whole rest is
// the arc and aRest becomes empty, so "1.3" yields "1" and then "3".
std::string_view NextArc(std::string_view& aRest) {
    const auto dot = aRest.find('.');
    std::string_view arc = aRest.substr(0, dot);
    aRest = dot == std::string_view::npos ? std::string_view() : aRest.substr(dot + 1);
    return arc;
}

// Arcs made only of digits compare as numbers of any length: leading zeros are dropped and the
// longer one is greater, so "10" is above "9" and "007" equals "7". Any other pair, and digit arcs
// of equal length, compare as text. Returns -1, 0 or 1.
int CompareArcs(std::string_view aLeft, std::string_view aRight) {
    const auto numeric = [](std::string_view s) {
        return !s.empty() &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (numeric(aLeft) && numeric(aRight)) {
        const auto stripZeros = [](std::string_view s) {
            const auto first = s.find_first_not_of('0');
            return first == std::string_view::npos ? std::string_view() : s.substr(first);
        };
        aLeft = stripZeros(aLeft);
        aRight = stripZeros(aRight);
        if (aLeft.size() != aRight.size()) {
            return aLeft.size() < aRight.size() ? -1 : 1;
        }
    }
    const int c = aLeft.compare(aRight);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// With no walk name a value is named by its own OID, which the vector overload of AddColumToTable
// later recognises as an unnamed cell.
void NameWalkedValue(TOIDValue& aValue, const std::string& aName) {
    aValue.setName(aName.empty() ? aValue.oid() : aName);
}

}  // namespace

// --- TSnmpColumn ---------------------------------------------------------------------------

TSnmpColumn::TSnmpColumn(std::int32_t i, std::string s, bool r)
    : FIndex(i), FName(std::move(s)), FRequired(r) {}

// Keeps a pointer to oidd, so the OID data must outlive the column; the index -1 never comes into
// play because the OID data wins in getColumnOID.
TSnmpColumn::TSnmpColumn(TOidData& oidd, bool r)
    : FIndex(-1), FName(TOIDUtils::getVariableName(oidd)), FRequired(r), FTOidData(&oidd) {}

// The column's OID is that of its OID data if there is any, else the index appended to the table
// OID ("1.3.6.1.2.1.2.2.1" and 2 give "1.3.6.1.2.1.2.2.1.2"), else the table OID itself.
std::string TSnmpColumn::getColumnOID(const std::string& tableoid) const {
    if (FTOidData != nullptr) {
        return FTOidData->oid;
    }
    if (FIndex >= 0) {
        return SnmpUtil::AddIdentToOID(tableoid, FIndex);
    }
    return tableoid;
}

// --- TString2TOIDValueListTable --------------------------------------------------------------

TString2TOIDValueListTable::TString2TOIDValueListTable() = default;

TString2TOIDValueListTable::~TString2TOIDValueListTable() {
    ZapTable();
}

void TString2TOIDValueListTable::AddColumToTable(const std::string& aOIDofColumn,
                                                 const TOIDValue* oidVal) {
    // Null values, and values with a non-zero result, make no cell.
    if (oidVal == nullptr || oidVal->snmpresult() != 0) {
        return;
    }
    // Only the column's own subtree: a text prefix would file the cells of column 10 under
    // column 1.
    const std::string rowIndex(SubtreeSuffix(oidVal->oid(), aOIDofColumn));
    // An empty index means the value is not a cell of this column.
    if (rowIndex.empty()) {
        return;
    }
    // The row is created with the first cell of its index; each later column adds its own copy of
    // the value to the same row.
    auto& row = FRows[rowIndex];
    if (!row) {
        row = std::make_unique<TOIDValueList>();
    }
    row->Add(oidVal->Clone());
}

void TString2TOIDValueListTable::AddColumToTable(const std::string& aOIDofColumn,
                                                 const TOIDValueVector& aSrcOidValues,
                                                 const std::string& aColumName) {
    for (TOIDValue& value : aSrcOidValues) {
        // Only values still named by their OID are renamed, so names given by the walk are kept.
        if (!aColumName.empty() && value.name() == value.oid()) {
            value.setName(aColumName);
        }
        AddColumToTable(aOIDofColumn, &value);
    }
}

void TString2TOIDValueListTable::AddColumToTable(const std::string& aOIDofColumn,
                                                 const TOIDValueList& aSrcOidValues,
                                                 const std::string& aColumName) {
    for (TOIDValue& value : aSrcOidValues) {
        // Unlike the vector overload, every value is renamed whenever a column name is given.
        if (!aColumName.empty()) {
            value.setName(aColumName);
        }
        AddColumToTable(aOIDofColumn, &value);
    }
}

// Clears the rows. On every 101st call since the last reset it also swaps in a newly built empty
// container, so storage the cleared one still holds is given back.
void TString2TOIDValueListTable::ZapTable() {
    FRows.clear();
    ++FZapCounter;
    if (FZapCounter > 100) {
        TRows().swap(FRows);
        FZapCounter = 0;
    }
}

// Null for an unknown row index; the table keeps ownership of the row.
TOIDValueList* TString2TOIDValueListTable::Row(const std::string& aRowIndex) const {
    const auto found = FRows.find(aRowIndex);
    return found == FRows.end() ? nullptr : found->second.get();
}

std::vector<std::string> TString2TOIDValueListTable::RowIndexes() const {
    std::vector<std::string> indexes;
    indexes.reserve(FRows.size());
    for (const auto& [index, row] : FRows) {
        indexes.push_back(index);
    }
    // Sorted in OID order rather than text order, so row "2" comes before "10".
    std::sort(indexes.begin(), indexes.end(), [](const std::string& a, const std::string& b) {
        return SnmpUtil::CompareOids(a, b) < 0;
    });
    return indexes;
}

// --- Walks -----------------------------------------------------------------------------------

std::int32_t SnmpUtil::SNMPSingleWalkExt(TSNMPObject& aSNMPObject, const std::string& aName,
                                         const std::string& aStartOid, TOIDValueList& aOidValues,
                                         std::int32_t aTimeout) {
    // Cleared first, so whatever the result, the list holds only values from this walk.
    aOidValues.Clear();
    const std::int64_t start = MonotonicMs();
    auto value = std::make_unique<TOIDValue>(aName, aStartOid, -1);
    // Each step asks for the OID after the last one collected; the walk ends on the first failed
    // request or on the first OID outside aStartOid's subtree, which the loop condition tests.
    std::int32_t result = aSNMPObject.GetNext(*value, true, true);
    std::string previous = aStartOid;
    while (result == 0 && IsInSubtree(value->oid(), aStartOid)) {
        if (CompareOids(value->oid(), previous) <= 0) {
            RaiseOutOfOrder("GetNext", aName, previous, value->oid());
        }
        NameWalkedValue(*value, aName);
        // The value just fetched is not kept once the time is up or kSnmpWalkMaxValues values are
        // held; the earlier values stay and the result is a timeout.
        if (ElapsedBeyond(start, aTimeout) || aOidValues.Count() >= kSnmpWalkMaxValues) {
            result = kSNMPResultTimeout;
            break;
        }
        previous = value->oid();
        // Keyed by OID: all values of a walk may carry the same name.
        aOidValues.Add(previous, std::move(value));
        value = std::make_unique<TOIDValue>(aName, previous, -1);
        result = aSNMPObject.GetNext(*value, true, true);
    }
    // A subtree with nothing in it does not count as success.
    if (result == 0 && aOidValues.Count() == 0) {
        result = kSNMPResultNoSuchObject;
    }
    return result;
}

std::int32_t SnmpUtil::BulkRepetitions(const TSNMPObject& aSNMPObject,
                                       const std::string& aStartOid) {
    // Without the return size option the default is used. Worked example: size 38 and start
    // "1.3.6.1.2.1.2.2.1.2" (9 dots) give a divisor of 38 + 4 × 14 + 2 = 96, and 400 / 96 rounded
    // up is 5.
    std::int32_t count = kDefaultBulkRepetitions;
    const std::string returnSize = aSNMPObject.GetOption(kOptBulkReturnSize);
    if (!returnSize.empty()) {
        const std::int64_t r = ParseInteger(returnSize).value_or(kDefaultBulkReturnSize);
        const auto dots =
            static_cast<std::int64_t>(std::count(aStartOid.begin(), aStartOid.end(), '.'));
        const double divisor = static_cast<double>(r) + 4.0 * static_cast<double>(dots + 5) + 2.0;
        // A size at or below zero would divide by zero or ask for no value at all.
        if (divisor > 0) {
            count = static_cast<std::int32_t>(std::ceil(kBulkTargetSize / divisor));
        }
    }
    // The max fetch option, which WalkTableExtTgt sets to the first column's row count, caps the
    // count at fetch + 1: fetch 3 turns 10 into 4. An unreadable fetch leaves the count as it is,
    // and a negative one gives 1.
    const std::string maxFetch = aSNMPObject.GetOption(kOptBulkMaxFetch);
    if (!maxFetch.empty()) {
        const std::int64_t fetch = ParseInteger(maxFetch).value_or(count - 1);
        if (fetch < count - 1) {
            count = static_cast<std::int32_t>(std::max<std::int64_t>(fetch, 0) + 1);
        }
    }
    // At least one repetition, whatever the options gave.
    return std::max<std::int32_t>(count, 1);
}

std::int32_t SnmpUtil::SNMPBulkWalkExt(TSNMPObject& aSNMPObject, const std::string& aName,
                                       const std::string& aStartOid, TOIDValueList& aOidValues,
                                       std::int32_t aTimeout) {
    const TSNMPConfig& config = aSNMPObject.GetConfig();
    const bool bulkVersion = config.Version == snmpverV2c || config.Version == snmpverV3;
    // Returns without touching aOidValues, so SNMPWalkExt can fall back to single steps.
    if (!bulkVersion || !config.UseBulkGetNext) {
        return kSNMPResultBulkNeedsV2;
    }
    aOidValues.Clear();
    std::string current = aStartOid;
    const std::int64_t start = MonotonicMs();
    const std::int32_t repetitions = BulkRepetitions(aSNMPObject, aStartOid);
    std::int32_t result = 0;
    for (;;) {
        TOIDValueList response;
        // Each round asks for the values after the last OID collected, starting at aStartOid.
        response.AddOid(aName, current, -1, ovsGlobal);
        const std::int32_t requestResult =
            aSNMPObject.GetNext(response, repetitions, 0, true, true);
        // Checked before the answer is looked at, so the values of a round that ends past the
        // timeout are dropped while those of earlier rounds stay.
        if (ElapsedBeyond(start, aTimeout)) {
            result = kSNMPResultTimeout;
            break;
        }
        // A failed request leaves the request OID in the list: taken as an answer, it would end
        // the walk as if nothing were there, or be collected again.
        const bool advanced = response.Count() > 0 && response.GetItem(0)->oid() != current;
        // The answer of a failed request that still moved on is used; the failure code is kept
        // only when nothing new came back.
        if (requestResult != 0 && !advanced) {
            result = TQorSNMPUtils::GetMostSevereSNMPErrorCode(result, requestResult);
            break;
        }
        // An empty answer counts as the end of the view.
        std::int32_t moveResult = response.Count() == 0 ? kSNMPResultEndOfMibView : 0;
        for (const TOIDValue& answered : response) {
            // The first answer outside the subtree ends the walk; answers after it in the same
            // round are not looked at.
            if (!IsInSubtree(answered.oid(), aStartOid)) {
                moveResult = kSNMPResultEndOfMibView;
                break;
            }
            if (CompareOids(answered.oid(), current) <= 0) {
                RaiseOutOfOrder("GET BULK", aName, current, answered.oid());
            }
            // Returns a timeout at once, keeping the values collected so far.
            if (aOidValues.Count() >= kSnmpWalkMaxValues) {
                return kSNMPResultTimeout;
            }
            std::unique_ptr<TOIDValue> moved = answered.Clone();
            NameWalkedValue(*moved, aName);
            current = moved->oid();
            // The most severe code among the round's values decides whether the walk goes on.
            moveResult = TQorSNMPUtils::GetMostSevereSNMPErrorCode(moveResult, moved->snmpresult());
            aOidValues.Add(current, std::move(moved));
        }
        if (moveResult == kSNMPResultEndOfMibView) {
            // Reaching the end is success when anything was collected, and no such object
            // otherwise.
            result = aOidValues.Count() == 0 ? kSNMPResultNoSuchObject : kSNMPResultSuccess;
            break;
        }
        // Any other non-zero code stops the walk and is returned; when all codes are zero the next
        // round starts after current.
        result = TQorSNMPUtils::GetMostSevereSNMPErrorCode(result, moveResult);
        if (result != 0) {
            break;
        }
    }
    return result;
}

std::int32_t SnmpUtil::SNMPWalkExt(TSNMPObject& aSNMPObject, const std::string& aName,
                                   const std::string& aStartOid, TOIDValueList& aOidValues,
                                   std::int32_t aTimeout) {
    // GETBULK first; the walk goes step by step only when the session cannot bulk.
    std::int32_t result = SNMPBulkWalkExt(aSNMPObject, aName, aStartOid, aOidValues, aTimeout);
    if (result == kSNMPResultBulkNeedsV2) {
        result = SNMPSingleWalkExt(aSNMPObject, aName, aStartOid, aOidValues, aTimeout);
    }
    if (result == 0 && aOidValues.Count() == 0) {
        result = kSNMPResultNoSuchObject;
    }
    return result;
}

std::int32_t SnmpUtil::SNMPWalkExt(TSNMPObject& SNMPObject, const std::string& StartOid,
                                   TOIDValueList& OidValues, std::int32_t Timeout) {
    // The start OID doubles as the walk name.
    return SNMPWalkExt(SNMPObject, StartOid, StartOid, OidValues, Timeout);
}

std::int32_t SnmpUtil::SNMPWalkExt(TSNMPObject& aSNMPObject, const std::string& aName,
                                   const std::string& aStartOid, TOIDValueVector& aOidValues,
                                   std::int32_t aTimeout) {
    TOIDValueList walked;
    const std::int32_t result = SNMPWalkExt(aSNMPObject, aName, aStartOid, walked, aTimeout);
    // On any non-zero result, such as a timeout with part of the subtree walked, aOidValues is
    // left as it was.
    if (result == 0) {
        aOidValues.ExtractFrom(walked);
    }
    return result;
}

// --- Tables ----------------------------------------------------------------------------------

void SnmpUtil::WalkTableExtTgt(TString2TOIDValueListTable* aTgtTable, TSNMPObject& aSNMPObject,
                               const std::string& aTableOID, const TSnmpColumnArray& aColumns,
                               std::int32_t aColCnt) {
    if (aTgtTable == nullptr) {
        return;
    }
    // Walks the first aColCnt columns, no more than the array holds; a negative count walks none.
    const std::size_t columns =
        std::min(aColumns.size(), static_cast<std::size_t>(std::max<std::int32_t>(aColCnt, 0)));
    for (std::size_t i = 0; i < columns; ++i) {
        const TSnmpColumn& column = aColumns[i];
        const std::string columnOid = column.getColumnOID(aTableOID);
        TOIDValueVector values;
        // Walked without a name, so the cells carry their OIDs as names until AddColumToTable
        // gives them the column's name.
        const std::int32_t result =
            SNMPWalkExt(aSNMPObject, "", columnOid, values, kSnmpTableColumnTimeout);
        // A timed-out column adds no cells and ends the table walk; other failures just leave that
        // column empty.
        if (result == kSNMPResultTimeout) {
            break;
        }
        aTgtTable->AddColumToTable(columnOid, values, column.FName);
        // Stays set on the SNMP object after the walk: 3 rows in the first column cap later
        // requests at 4 repetitions through BulkRepetitions, and 0 rows cap them at 1.
        if (i == 0) {
            // Later columns have no more rows than the first: no request needs to fetch more.
            aSNMPObject.SetOption(kOptBulkMaxFetch, std::to_string(values.Count()));
        }
    }
}

std::unique_ptr<TString2TOIDValueListTable> SnmpUtil::WalkTableExt(TSNMPObject& ASNMPObject,
                                                                   const std::string& tableoid,
                                                                   const TSnmpColumnArray& aColumns,
                                                                   std::int32_t aColCnt) {
    auto table = std::make_unique<TString2TOIDValueListTable>();
    // The caller owns the returned table, which is empty when no column was walked.
    WalkTableExtTgt(table.get(), ASNMPObject, tableoid, aColumns, aColCnt);
    return table;
}

std::string SnmpUtil::findTableRowIndex(TSNMPObject& aASNMPObject, const std::string& aColumnOid,
                                        const std::string& aValue, THalPropertyMap& aData,
                                        std::int32_t aNotFoundErrorCode,
                                        const std::string& aIndexVar) {
    // Cells and the wanted value are compared with all blanks and line breaks removed.
    const std::string wanted = WithoutBlanks(aValue, TBlankSet::BlankOrLineBreak);
    const std::string remembered =
        aIndexVar.empty() ? std::string() : QorSettingText(aData, aIndexVar);
    // The index remembered in the setting aIndexVar is tried first with one GET. A failed GET
    // deletes the setting; a cell that no longer matches falls through to the scan.
    if (!remembered.empty()) {
        std::string cell;
        const std::int32_t result =
            aASNMPObject.Get(getTableOIDInstance(aColumnOid, remembered), cell, true);
        if (result != 0) {
            aData.Delete(aIndexVar);
        } else if (WithoutBlanks(cell, TBlankSet::BlankOrLineBreak) == wanted) {
            return remembered;
        }
    }
    std::string oid = aColumnOid;
    std::int32_t steps = 0;
    for (;;) {
        const std::string previous = oid;
        std::string cell;
        // GetNext moves oid to the answered OID, which the next step starts from; any failed
        // request throws.
        const std::int32_t result = aASNMPObject.GetNext(oid, cell, true, true);
        if (result != 0) {
            throw TQorSNMPException(QorCodeSnmpResult(result), result);
        }
        const std::string index(SubtreeSuffix(oid, aColumnOid));
        // Leaving the column without a match throws a generic message when aNotFoundErrorCode is
        // -1, and otherwise that code's message naming aValue.
        if (index.empty()) {
            if (aNotFoundErrorCode == -1) {
                throw TQorSNMPException("Could not find data for " + aValue);
            }
            throw TQorSNMPException(QorCodeMessageParam(aNotFoundErrorCode, aValue),
                                    aNotFoundErrorCode);
        }
        if (CompareOids(oid, previous) <= 0) {
            RaiseOutOfOrder("GetNext", aColumnOid, previous, oid);
        }
        if (WithoutBlanks(cell, TBlankSet::BlankOrLineBreak) == wanted) {
            // The found index is remembered in the setting, so the next call can check it with a
            // single GET.
            if (!aIndexVar.empty()) {
                aData[aIndexVar].SetAsString(index);
            }
            return index;
        }
        // Gives up with a timeout after kSnmpWalkMaxValues cells without a match.
        if (++steps >= kSnmpWalkMaxValues) {
            throw TQorSNMPException(QorCodeSnmpResult(kSNMPResultTimeout), kSNMPResultTimeout);
        }
    }
}

// --- OID texts -------------------------------------------------------------------------------

std::string SnmpUtil::getTableOIDInstance(const std::string& ColumnOid,
                                          const std::string& OIDInstance) {
    // Joins the column OID and the instance with one dot: "1.3.6.1.2.1.2.2.1.2" and "5" give
    // "1.3.6.1.2.1.2.2.1.2.5". An empty column OID gives an empty result whatever the instance.
    std::string oid = Trimmed(ColumnOid, TBlankSet::BlankOrLineBreak);
    if (oid.empty()) {
        return oid;
    }
    if (oid.back() != '.') {
        oid += '.';
    }
    return oid + OIDInstance;
}

std::string SnmpUtil::getTableOIDInstance(const std::string& tableoid, const std::string& columnidx,
                                          const std::string& rowindex) {
    // Builds table, entry "1", column and row: "1.3.6.1.2.1.2.2", "2" and "5" give
    // "1.3.6.1.2.1.2.2.1.2.5". A table OID already ending in ".1" gets no second entry arc, and an
    // empty column uses the table OID as the column OID.
    std::string oid = Trimmed(tableoid, TBlankSet::BlankOrLineBreak);
    const std::string column = Trimmed(columnidx, TBlankSet::BlankOrLineBreak);
    if (!column.empty() && !oid.empty()) {
        if (oid.back() != '.') {
            oid += '.';
        }
        if (!oid.ends_with(".1.")) {
            oid += "1.";
        }
        oid = AddIdentToOID(oid, column);
    }
    return getTableOIDInstance(oid, rowindex);
}

std::string SnmpUtil::getRowIndexFromColOID(const std::string& oid, const std::string& coloid) {
    // The row index is whatever SubtreeSuffix leaves of oid after the column OID.
    return std::string(SubtreeSuffix(oid, coloid));
}

std::string SnmpUtil::getRowIndexFromTableOID(const std::string& oid, const std::string& tableoid) {
    return std::string(SubtreeSuffix(oid, tableoid));
}

// Appends element with exactly one dot between the two parts: "1.3." with ".6" and "1.3" with "6"
// both give "1.3.6". An empty element returns the trimmed OID, and an empty OID returns the
// element unchanged; only oid is trimmed.
std::string SnmpUtil::AddIdentToOID(const std::string& oid, const std::string& element) {
    std::string result = Trimmed(oid, TBlankSet::BlankOrLineBreak);
    if (element.empty()) {
        return result;
    }
    std::string_view tail = element;
    if (!result.empty() && result.back() == '.' && tail.front() == '.') {
        tail.remove_prefix(1);
    }
    if (!result.empty() && result.back() != '.' && tail.front() != '.') {
        result += '.';
    }
    result += tail;
    return result;
}

std::string SnmpUtil::AddIdentToOID(const std::string& oid, std::int64_t element) {
    return AddIdentToOID(oid, std::to_string(element));
}

int SnmpUtil::CompareOids(const std::string& aLeft, const std::string& aRight) {
    std::string_view left = aLeft;
    std::string_view right = aRight;
    // A leading dot is ignored, so ".1.3" equals "1.3".
    if (left.starts_with('.')) {
        left.remove_prefix(1);
    }
    if (right.starts_with('.')) {
        right.remove_prefix(1);
    }
    while (!left.empty() && !right.empty()) {
        const int c = CompareArcs(NextArc(left), NextArc(right));
        if (c != 0) {
            return c;
        }
    }
    if (left.empty() && right.empty()) {
        return 0;
    }
    // When one OID is a prefix of the other arc by arc, the shorter comes first: "1.3" sorts
    // before "1.3.6".
    return left.empty() ? -1 : 1;
}

}  // namespace snmpwex
