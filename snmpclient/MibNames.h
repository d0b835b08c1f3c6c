// MIB names in place of numeric OIDs, through Net-SNMP's own MIB parser in the shared library
// copy. The MIB files are read only on the first use: a run with numeric OIDs never pays for
// them.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace snmpwex {

class TMibNames {
  public:
    // aFolders: folders of MIB files that take precedence over the others (--mib-dir, the
    // window's setting), in rising precedence. The SNMP library must be started before the
    // first lookup.
    explicit TMibNames(std::vector<std::filesystem::path> aFolders = {});

    // The numeric OID ("1.3.6.1.2.1.1.5.0") of a name ("sysName.0", "IF-MIB::ifDescr.1",
    // "system") or of a numeric OID with or without a leading dot; nothing when the name is
    // unknown.
    std::optional<std::string> Numeric(const std::string& aName);
    // The MIB name of a numeric OID ("SNMPv2-MIB::sysName.0"); empty when no MIB names it.
    std::string NameOf(const std::string& aNumericOid);

    // Whether aText is a dotted numeric OID that needs no MIB ("1.3.6", ".1.3.6").
    static bool IsNumericOid(const std::string& aText);
    // The folders searched, in rising precedence: the program's own small set of standard
    // names, Net-SNMP's folders, MIBDIRS, then aFolders.
    std::vector<std::filesystem::path> SearchFolders() const;
    // The program's own MIB folder (beside the program in a build tree, under share/ when
    // installed); empty when there is none.
    static std::filesystem::path BundledFolder();

  private:
    void LoadOnce();

    std::vector<std::filesystem::path> FFolders;
    std::mutex FMutex;
    bool FLoaded = false;
};

}  // namespace snmpwex
