/*
 * Converts between MIB names and dotted numeric OIDs through the wrapper's MIB calls on instance
 * 0. Numeric input is recognized by IsNumericOid and handled without touching any MIB. Other input
 * makes Numeric and NameOf take FMutex and call LoadOnce, which on the first call registers each
 * folder from SearchFolders and then reads all MIBs. SearchFolders lists its folders in a fixed
 * order: the bundled folder, the system folders, ~/.snmp/mibs, the MIBDIRS entries, then the
 * constructor's folders. It keeps only those that are directories at that moment.
 */
#include "snmpclient/MibNames.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "values/TextSplit.h"
#include "wrapper/HalvernSNMPWrapper.h"

namespace fs = std::filesystem;

namespace snmpwex {

namespace {

// MIB lookups go to the shared library copy, which is always loaded and never reloaded.
constexpr std::int32_t kSharedInstance = 0;
// Capacity of the arc arrays in Numeric and NameOf; NameOf gives up on an OID with more arcs than
// this.
constexpr std::size_t kMaxOidLength = 128;

#ifndef SNMPWEX_INSTALLED_MIB_FOLDER
// By default this is relative to the program's folder, so a program in /opt/x/bin looks in
// /opt/x/share/snmpwex/mibs once BundledFolder normalizes the joined path.
#define SNMPWEX_INSTALLED_MIB_FOLDER "../share/snmpwex/mibs"
#endif

// Net-SNMP's own folders on this platform; a full MIB set installed later lands here.
constexpr std::string_view kSystemFolders[] = {"/usr/share/snmp/mibs", "/usr/share/snmp/mibs/iana",
                                               "/usr/share/snmp/mibs/ietf", "/var/lib/mibs/ietf",
                                               "/var/lib/mibs/iana"};

// Joins the arcs with dots and no leading dot, e.g. {1,3,6} gives "1.3.6"; zero arcs give an empty
// string.
std::string DottedOid(const oid* aArcs, std::size_t aLength) {
    std::string text;
    for (std::size_t i = 0; i < aLength; ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(aArcs[i]);
    }
    return text;
}

}  // namespace

TMibNames::TMibNames(std::vector<fs::path> aFolders) : FFolders(std::move(aFolders)) {}

// One leading dot is dropped, then only digits and dots may follow, with no empty arc: "1.3.6" and
// ".1.3.6" pass, while "1..3", "1.3.", "..1" and "" fail because arcStart is still true at a dot
// or at the end.
bool TMibNames::IsNumericOid(const std::string& aText) {
    const std::string_view text =
        aText.starts_with('.') ? std::string_view(aText).substr(1) : std::string_view(aText);
    bool arcStart = true;
    for (const char c : text) {
        if (c == '.') {
            if (arcStart) {
                return false;
            }
            arcStart = true;
        } else if (c >= '0' && c <= '9') {
            arcStart = false;
        } else {
            return false;
        }
    }
    return !arcStart;
}

fs::path TMibNames::BundledFolder() {
    std::error_code ec;
    // Any error reading the link yields an empty path, which SearchFolders' add skips.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    // The build-tree folder beside the program is tried before the installed one; the first
    // existing directory wins.
    for (const fs::path& candidate :
         {program.parent_path() / "mibs",
          (program.parent_path() / SNMPWEX_INSTALLED_MIB_FOLDER).lexically_normal()}) {
        if (fs::is_directory(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

std::vector<fs::path> TMibNames::SearchFolders() const {
    std::vector<fs::path> folders;
    // Only non-empty paths that are directories at call time are kept, and an is_directory error
    // counts as absent; duplicates are not removed.
    const auto add = [&](const fs::path& aFolder) {
        std::error_code ec;
        if (!aFolder.empty() && fs::is_directory(aFolder, ec)) {
            folders.push_back(aFolder);
        }
    };
    add(BundledFolder());
    for (const std::string_view folder : kSystemFolders) {
        add(fs::path(folder));
    }
    // An unset or empty HOME skips the per-user folder.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        add(fs::path(home) / ".snmp" / "mibs");
    }
    if (const char* mibdirs = std::getenv("MIBDIRS"); mibdirs != nullptr) {
        // A leading '+' adds to the default folders, as Net-SNMP reads it.
        std::string_view list(mibdirs);
        if (list.starts_with('+')) {
            list.remove_prefix(1);
        }
        // With or without the '+', MIBDIRS entries follow the defaults, e.g. "+/a:/b" adds /a then
        // /b; empty or missing entries are dropped by add.
        for (const std::string& folder : SplitAtEvery(std::string(list), ':')) {
            add(fs::path(folder));
        }
    }
    // The constructor's folders come last and so have the highest precedence.
    for (const fs::path& folder : FFolders) {
        add(folder);
    }
    return folders;
}

// Net-SNMP prefers the file of a module found last: the program's own names come first so
// that a full MIB set, and then the user's folders, win over them.
void TMibNames::LoadOnce() {
    if (FLoaded) {
        return;
    }
    // Set before loading, so a failed or empty load is never retried; callers hold FMutex, which
    // serializes this check.
    FLoaded = true;
    for (const fs::path& folder : SearchFolders()) {
        hsw_add_mibdir(kSharedInstance, folder.c_str());
    }
    hsw_read_all_mibs(kSharedInstance);
}

std::optional<std::string> TMibNames::Numeric(const std::string& aName) {
    // Numeric input returns at once, without the lock or a MIB load, minus its leading dot.
    if (IsNumericOid(aName)) {
        return aName.starts_with('.') ? aName.substr(1) : aName;
    }
    // An empty name is not numeric and would otherwise trigger the MIB load for nothing.
    if (aName.empty()) {
        return std::nullopt;
    }
    const std::lock_guard lock(FMutex);
    LoadOnce();
    oid arcs[kMaxOidLength];
    // length starts at the array's capacity; a null result or a length of zero after the call
    // means the name did not resolve.
    std::size_t length = kMaxOidLength;
    if (hsw_snmp_parse_oid(kSharedInstance, aName.c_str(), arcs, &length) == nullptr ||
        length == 0) {
        return std::nullopt;
    }
    return DottedOid(arcs, length);
}

std::string TMibNames::NameOf(const std::string& aNumericOid) {
    // Non-numeric input returns empty before any MIB is loaded.
    if (!IsNumericOid(aNumericOid)) {
        return {};
    }
    oid arcs[kMaxOidLength];
    std::size_t length = 0;
    std::string_view text(aNumericOid);
    if (text.starts_with('.')) {
        text.remove_prefix(1);
    }
    // Each arc is read with stoull; an arc beyond unsigned long long throws and gives empty, as do
    // more than kMaxOidLength arcs.
    for (const std::string& arc : SplitAtEvery(std::string(text), '.')) {
        if (length == kMaxOidLength) {
            return {};
        }
        std::size_t used = 0;
        try {
            arcs[length++] = static_cast<oid>(std::stoull(arc, &used));
        } catch (const std::exception&) {
            return {};
        }
    }
    const std::lock_guard lock(FMutex);
    LoadOnce();
    char buffer[1024];
    // A result of zero or less means nothing was printed.
    if (hsw_snprint_objid(kSharedInstance, buffer, sizeof buffer, arcs, length) <= 0) {
        return {};
    }
    const std::string name(buffer);
    // Without a MIB for the OID Net-SNMP prints it in numbers ("iso.3.6.1..." or ".1.3...").
    return name.find("::") == std::string::npos ? std::string() : name;
}

}  // namespace snmpwex
