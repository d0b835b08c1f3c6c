// The OID library scan: probes a device with the entries of an OID library (the table setting
// "oid", one prop row per entry) and lists the entries the device answers, in prop-row form,
// in the result table "metaresult". A scalar entry is probed with one GET; a table entry is
// walked with GET-NEXT, and every row of the column becomes a result entry of its own whose
// name, units, indicator and scale are filled in for that row by a small placeholder
// language (oidstr).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "checks/QorCheckMetaSNMP.h"

namespace snmpwex {

class TOidData;
class TOidFile;
class TOIDValue;

using TScanprogress = std::function<void(const std::string& msg)>;

namespace oidscan {
// Error code of a failed scan in the result message.
inline constexpr std::int32_t kScanFailed = 106;
// Failed requests (negative results other than kSNMPResultUnknownType, which the device did
// answer) beyond this many end the scan.
inline constexpr std::int32_t kMaxSocketErrors = 3;
inline constexpr const char* kConnectError = "Error connecting device. Check IP,Port,Community!";
}  // namespace oidscan

class TQorCheckOidscan : public TQorCheckMetaSNMP {
  public:
    TQorCheckOidscan();
    ~TQorCheckOidscan() override;

    std::unique_ptr<TQorCheck> Create() const override;

    // The scan. Incomplete settings leave as exceptions with the message untouched; any
    // failure after that sets the message's error code 106 and puts the failure text into its
    // text: "#O49" when nothing was found and the last request succeeded, "#N<last result>"
    // when it failed, the connection error after more than three failed requests in a table
    // walk, or the text of any other error. Entries found before a failure stay in
    // "metaresult"; when there are none, the map is cleared. A scan cut short by Stop or by the
    // row limit (every entry found counts as a row) ends as if the library ended there.
    void MetaWork(THalPropertyMap& Data, TQorMetaCheckResultMessage& ResultMsg) override;

    const TScanprogress& OnScanProgress() const { return FScanProgress; }
    void SetOnScanProgress(TScanprogress aValue) { FScanProgress = std::move(aValue); }
    // Hands one progress line to the progress callback, when one is set.
    void Info(const std::string& msg);

    // Text k with its placeholders resolved for the table row whose OID suffix (with its
    // leading dot) is oid:
    //   "#N" d   the row counter padded with blanks to width d (1 when d is no digit)
    //   "#n"     the row counter
    //   "#i"     the suffix
    //   "#[" OID ["+" n] [":" item0,item1,...] "]"
    //            a value read from the device at OID followed by the suffix (its last n
    //            components with "+n"); with a list, the item at the value's position (1 up to
    //            the last item; "???" outside that; removed for a value that is no integer).
    // The text is scanned backwards; a replacement is never scanned again.
    std::string oidstr(const std::string& k, const std::string& oid);

    // Turns the scale expression ("*8", "/1000*8") into a factor and the multiply flag; an
    // empty scale becomes "1". Raises std::invalid_argument for a chain that divides by zero
    // or whose factor has no integer form.
    static void normalizeScale(TOidData& entry);
    // A copy of entry completed with the data type of value (and that type name as unit
    // source when the copy has none).
    static std::unique_ptr<TOidData> completeEntry(const TOidData& entry, const TOIDValue& value);

    std::int32_t Counter() const { return fcounter; }
    void SetCounter(std::int32_t aValue) { fcounter = aValue; }
    std::int32_t SocketErrs() const { return fsocketerrs; }
    // Whether the device answered any request of the last scan (an error status or a
    // missing object is an answer; a time-out or a failure to send is none).
    bool DeviceAnswered() const { return fdeviceanswered; }
    // Values already read for "#[" placeholders, by the OID they were read from.
    const std::map<std::string, std::string>& Cache() const { return fcache; }

  private:
    void Scan(THalPropertyMap& Data, TQorMetaCheckResultMessage& ResultMsg, TOidFile& results);
    // The found entries as the rows of the result table (rows already there are replaced).
    static void WriteResults(const TOidFile& aResults, THalProperty& aTable);
    // Notes a request result; true when the failed requests now exceed the limit.
    bool CountResult(std::int32_t aResult);
    std::string ReadPlaceholder(const std::string& aSpec, const std::string& aSuffix);
    std::string ReadValue(const std::string& aOid, const std::string& aSuffix,
                          const std::string& aUsedSuffix);
    // The value of aOid from the cache, else read from the device and cached; false when the
    // read fails.
    bool ReadOnce(const std::string& aOid, std::string& aValue);

    std::map<std::string, std::string> fcache;
    std::int32_t fcounter = 0;
    std::int32_t fsocketerrs = 0;
    bool fdeviceanswered = false;
    TScanprogress FScanProgress;
};

}  // namespace snmpwex
