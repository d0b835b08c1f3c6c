// Resolver of bracketed variables in texts such as sensor names: "[index]", a value of a
// dictionary of read values, an OID read from the device ("[1.3.6.1.2.1.1.5.0]"), or a setting
// ("[host]", "[tablename]").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace snmpwex {

class THalPropertyMap;
class TOIDValueList;
class TSNMPObject;
struct THalSensorLog;

class TResolveOidInString {
  public:
    TResolveOidInString() = default;
    virtual ~TResolveOidInString() = default;

    // Replaces the variables of srcString: always the last "[" that is closed by a "]" before
    // another "[", so that inner variables are resolved first; each value (NUL characters
    // removed) replaces every occurrence of its bracketed variable. Stops when no variable is
    // left or a variable stays as written. A variable may carry options after "|"
    // ("name|displayHint=1x:").
    //   "index"            the suffix (any letter case)
    //   a name in valueDict, as is or joined to the suffix with "." (suffix not empty, not "0")
    //   [-n][+n] modifiers drop the last n / keep the first n components of the suffix
    //   "1.3.6.1..."       the OID followed by the suffix, read with one GET of the list that
    //                      CreateOidList makes; missing: empty with aDelMissingVarsFromStr
    //   a setting key      with an optional selector after "."; "tablename" and
    //                      "rowidentifier" stand for "tableoid.description" and "ident"; keys
    //                      holding "pass" or "auth" give "**Restricted**"
    // Returns the number of replacements, or 0 when aDelMissingVarsFromStr is set. Values that
    // hold brackets themselves are resolved no more rounds than the text had variables, so a
    // value that names itself cannot make the text grow without end; a round that would make
    // the text more than 64 KiB longer than it was given stops the resolving, its variable
    // staying as written.
    std::int32_t resolveVariables(std::string& srcString, THalPropertyMap& Data,
                                  bool aDelMissingVarsFromStr, const std::string& suffix,
                                  const TOIDValueList* valueDict, TSNMPObject* aSNMPObject,
                                  THalSensorLog* aLog);

  protected:
    // The values read for an OID variable: one, aOid followed by aSuffix.
    virtual std::unique_ptr<TOIDValueList> CreateOidList(const std::string& aOid,
                                                         const std::string& aSuffix);

  private:
    // The variable's value; nothing when it stays as written.
    std::optional<std::string> Resolve(const std::string& aVariable, THalPropertyMap& Data,
                                       bool aDelMissing, const std::string& aSuffix,
                                       const TOIDValueList* aValueDict, TSNMPObject* aSNMPObject,
                                       THalSensorLog* aLog);
};

}  // namespace snmpwex
