// Walk and table utilities shared by the SNMP checks: subtree walks with GET-NEXT or GETBULK
// under a time limit, column-by-column table walks into a row-indexed table, the search for the
// row whose cell holds a text, and small OID text operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace snmpwex {

class TOidData;
class TOIDValue;
class TOIDValueList;
class TOIDValueVector;
class TSNMPObject;
class THalPropertyMap;

// Time limit of every column of a table walk, in seconds.
inline constexpr std::int32_t kSnmpTableColumnTimeout = 300;

// A walk never collects more values than this: an agent that keeps inventing new OIDs below
// the start OID would otherwise fill memory until the time limit.
inline constexpr std::int32_t kSnmpWalkMaxValues = 1000000;

// One column of a table walk.
struct TSnmpColumn {
    // Column number within the table entry; -1 when the column comes from a library entry.
    std::int32_t FIndex = -1;
    // Name given to the cells of this column.
    std::string FName;
    // Carried for the caller; the walk does not evaluate it.
    bool FRequired = false;
    // The library entry that defines the column; not owned.
    TOidData* FTOidData = nullptr;

    TSnmpColumn() = default;
    TSnmpColumn(std::int32_t i, std::string s, bool r);
    // Index -1, named by the entry's variable name.
    TSnmpColumn(TOidData& oidd, bool r);

    void PreDestroy() { FTOidData = nullptr; }
    // The entry's OID when there is an entry; otherwise tableoid with the index appended when
    // the index is 0 or more; otherwise tableoid.
    std::string getColumnOID(const std::string& tableoid) const;
};

using TSnmpColumnArray = std::vector<TSnmpColumn>;

// Rows of a walked table by row index text ("7", "192.168.1.1", ...). Each row is an owning
// list with one value per column, named by the column.
class TString2TOIDValueListTable {
  public:
    using TRows = std::unordered_map<std::string, std::unique_ptr<TOIDValueList>>;

    TString2TOIDValueListTable();
    ~TString2TOIDValueListTable();
    TString2TOIDValueListTable(const TString2TOIDValueListTable&) = delete;
    TString2TOIDValueListTable& operator=(const TString2TOIDValueListTable&) = delete;

    // Adds a copy of oidVal to the row its OID names below aOIDofColumn. A missing value, a
    // failed one, or one outside the column (the column OID followed by "." and the row
    // index) is ignored.
    void AddColumToTable(const std::string& aOIDofColumn, const TOIDValue* oidVal);
    // Values still named by their OID are renamed to aColumName (when that is not empty),
    // then each is added.
    void AddColumToTable(const std::string& aOIDofColumn, const TOIDValueVector& aSrcOidValues,
                         const std::string& aColumName);
    // Every value is renamed to aColumName (when that is not empty), then each is added.
    void AddColumToTable(const std::string& aOIDofColumn, const TOIDValueList& aSrcOidValues,
                         const std::string& aColumName);

    // Empties the table; every 101st call also gives back the table's spare memory.
    void ZapTable();

    int Count() const { return static_cast<int>(FRows.size()); }
    bool ContainsKey(const std::string& aRowIndex) const { return FRows.contains(aRowIndex); }
    // The row of aRowIndex, or null.
    TOIDValueList* Row(const std::string& aRowIndex) const;
    // The row indexes in OID order (numeric arc by arc: "2" before "10").
    std::vector<std::string> RowIndexes() const;
    const TRows& Rows() const { return FRows; }
    std::int32_t ZapCounter() const { return FZapCounter; }

  private:
    TRows FRows;
    std::int32_t FZapCounter = 0;
};

// Class operations only. The walks return the client's result codes (snmpconst/SnmpResultCodes.h),
// kSNMPResultTimeout when the time limit passed (keeping what was collected) and
// kSNMPResultNoSuchObject when nothing lay below the start OID. An agent that answers an OID that
// does not come after the previous one (the same OID again, or one before it) makes a walk raise
// TQorSNMPException: such an agent would otherwise be walked in a circle.
class SnmpUtil {
  public:
    SnmpUtil() = delete;

    // Walks with GET-NEXT. aOidValues is emptied first; values are keyed by their OID and
    // named aName (their OID when aName is empty). aTimeout in seconds.
    static std::int32_t SNMPSingleWalkExt(TSNMPObject& aSNMPObject, const std::string& aName,
                                          const std::string& aStartOid, TOIDValueList& aOidValues,
                                          std::int32_t aTimeout);
    // Walks with GETBULK; kSNMPResultBulkNeedsV2 (nothing sent) unless the client speaks v2c or v3
    // and has UseBulkGetNext on.
    static std::int32_t SNMPBulkWalkExt(TSNMPObject& aSNMPObject, const std::string& aName,
                                        const std::string& aStartOid, TOIDValueList& aOidValues,
                                        std::int32_t aTimeout);
    // GETBULK where possible, else GET-NEXT.
    static std::int32_t SNMPWalkExt(TSNMPObject& aSNMPObject, const std::string& aName,
                                    const std::string& aStartOid, TOIDValueList& aOidValues,
                                    std::int32_t aTimeout);
    static std::int32_t SNMPWalkExt(TSNMPObject& SNMPObject, const std::string& StartOid,
                                    TOIDValueList& OidValues, std::int32_t Timeout);
    // Walks into a temporary list; on success its values move to the end of aOidValues.
    static std::int32_t SNMPWalkExt(TSNMPObject& aSNMPObject, const std::string& aName,
                                    const std::string& aStartOid, TOIDValueVector& aOidValues,
                                    std::int32_t aTimeout);

    // The GETBULK max-repetitions of a walk from aStartOid under the client's options
    // "bulkwalkreturnsize" and "bulkwalkmaxfetch"; at least 1.
    static std::int32_t BulkRepetitions(const TSNMPObject& aSNMPObject,
                                        const std::string& aStartOid);

    // Walks the first aColCnt columns into aTgtTable (nothing without a target). A column
    // that runs out of time ends the table walk; the columns read so far stay. After the
    // first column the client option "bulkwalkmaxfetch" holds that column's row count.
    static void WalkTableExtTgt(TString2TOIDValueListTable* aTgtTable, TSNMPObject& aSNMPObject,
                                const std::string& aTableOID, const TSnmpColumnArray& aColumns,
                                std::int32_t aColCnt);
    static std::unique_ptr<TString2TOIDValueListTable> WalkTableExt(
        TSNMPObject& ASNMPObject, const std::string& tableoid, const TSnmpColumnArray& aColumns,
        std::int32_t aColCnt);

    // The row index below aColumnOid whose cell equals aValue (compared without blanks). A
    // row index remembered in aData under aIndexVar is tried first with one GET; a found
    // index is remembered there. Raises TQorSNMPException for an SNMP error ("#N" + code) and
    // when no row matches ("Could not find data for " + aValue with aNotFoundErrorCode -1,
    // else "@#O" + aNotFoundErrorCode + "[" + aValue + "]").
    static std::string findTableRowIndex(TSNMPObject& aASNMPObject, const std::string& aColumnOid,
                                         const std::string& aValue, THalPropertyMap& aData,
                                         std::int32_t aNotFoundErrorCode,
                                         const std::string& aIndexVar);

    // ColumnOid (trimmed) "." OIDInstance; empty when ColumnOid is blank.
    static std::string getTableOIDInstance(const std::string& ColumnOid,
                                           const std::string& OIDInstance);
    // tableoid ".1." columnidx "." rowindex; tableoid may already end with the entry arc
    // ".1". Without columnidx: tableoid "." rowindex.
    static std::string getTableOIDInstance(const std::string& tableoid,
                                           const std::string& columnidx,
                                           const std::string& rowindex);
    // The arcs of oid after coloid and its "."; empty when oid does not lie below coloid.
    static std::string getRowIndexFromColOID(const std::string& oid, const std::string& coloid);
    static std::string getRowIndexFromTableOID(const std::string& oid, const std::string& tableoid);
    // oid (trimmed), then "." unless one is already there or oid is empty, then element.
    static std::string AddIdentToOID(const std::string& oid, const std::string& element);
    static std::string AddIdentToOID(const std::string& oid, std::int64_t element);

    // Orders dotted OIDs arc by arc, numerically ("1.2" < "1.10" < "1.10.1"); a leading "."
    // is ignored. Negative, zero or positive like a comparison.
    static int CompareOids(const std::string& aLeft, const std::string& aRight);
};

}  // namespace snmpwex
