/*
 * Checks that the TQorSNMPUtils lookup tables hold the HOST-RESOURCES-MIB type identities keyed by
 * full dotted OID, and six small enumeration tables keyed by the decimal text of each value.
 * Expected data is written out here and compared field by field with each entry, and each
 * dictionary's size is compared with the expected count so that extra entries also fail. Other
 * tests show that group names and keys are matched as exact strings with no normalising, that each
 * group has its own dictionary, and that TDeviceTypesStringKeyObjectDictionary refuses duplicate
 * keys and null entries and stays unchanged when it does.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "snmpconst/DeviceTypes.h"
#include "snmpconst/QorSNMPUtils.h"

namespace snmpwex {
namespace {

using U = TQorSNMPUtils;

// One registration arc and its identities; each expected OID is arc + "." + sub-identifier, for
// example "1.3.6.1.2.1.25.2.1" and 4 give "1.3.6.1.2.1.25.2.1.4".
struct IdentityGroup {
    std::string arc;     // OID of the group's registration point
    // For example "hrStorageFixedDisk" without "hrStorage" leaves "FixedDisk", the expected
    // fTypeName.
    std::string prefix;  // name prefix the readable text drops
    std::string deviceType;
    std::vector<std::pair<int, std::string>> identities;  // sub-identifier, name
};

// The HOST-RESOURCES-MIB type identities as the standard registers them.
const std::vector<IdentityGroup>& hostResourcesTypes() {
    // Function-local static, built on the first call and returned by reference on every later
    // call, so the loops below never copy the table.
    static const std::vector<IdentityGroup> groups{
        {"1.3.6.1.2.1.25.2.1",
         "hrStorage",
         "Storage",
         {{1, "hrStorageOther"},
          {2, "hrStorageRam"},
          {3, "hrStorageVirtualMemory"},
          {4, "hrStorageFixedDisk"},
          {5, "hrStorageRemovableDisk"},
          {6, "hrStorageFloppyDisk"},
          {7, "hrStorageCompactDisc"},
          {8, "hrStorageRamDisk"},
          {9, "hrStorageFlashMemory"},
          {10, "hrStorageNetworkDisk"}}},
        {"1.3.6.1.2.1.25.3.1",
         "hrDevice",
         "Device",
         {{1, "hrDeviceOther"},
          {2, "hrDeviceUnknown"},
          {3, "hrDeviceProcessor"},
          {4, "hrDeviceNetwork"},
          {5, "hrDevicePrinter"},
          {6, "hrDeviceDiskStorage"},
          {10, "hrDeviceVideo"},
          {11, "hrDeviceAudio"},
          {12, "hrDeviceCoprocessor"},
          {13, "hrDeviceKeyboard"},
          {14, "hrDeviceModem"},
          {15, "hrDeviceParallelPort"},
          {16, "hrDevicePointing"},
          {17, "hrDeviceSerialPort"},
          {18, "hrDeviceTape"},
          {19, "hrDeviceClock"},
          {20, "hrDeviceVolatileMemory"},
          {21, "hrDeviceNonVolatileMemory"}}},
        {"1.3.6.1.2.1.25.3.9",
         "hrFS",
         "FS",
         {{1, "hrFSOther"},      {2, "hrFSUnknown"},    {3, "hrFSBerkeleyFFS"},
          {4, "hrFSSys5FS"},     {5, "hrFSFat"},        {6, "hrFSHPFS"},
          {7, "hrFSHFS"},        {8, "hrFSMFS"},        {9, "hrFSNTFS"},
          {10, "hrFSVNode"},     {11, "hrFSJournaled"}, {12, "hrFSiso9660"},
          {13, "hrFSRockRidge"}, {14, "hrFSNFS"},       {15, "hrFSNetware"},
          {16, "hrFSAFS"},       {17, "hrFSDFS"},       {18, "hrFSAppleshare"},
          {19, "hrFSRFS"},       {20, "hrFSDGCFS"},     {21, "hrFSBFS"},
          {22, "hrFSFAT32"},     {23, "hrFSLinuxExt2"}}},
    };
    return groups;
}

// For each listed identity, the entry found under its OID must carry that OID as fOID and as
// object key, the standard name, the group's device type, and the name's tail as readable text.
TEST(AutonomousTypes, EveryHostResourcesTypeIdentityIsKeyedByItsOid) {
    std::size_t total = 0;
    for (const IdentityGroup& g : hostResourcesTypes()) {
        for (const auto& [subId, name] : g.identities) {
            const std::string oid = g.arc + "." + std::to_string(subId);
            const TDeviceTypes* e = U::getLookupEntry(U::kAutonomousType, oid);
            ASSERT_NE(e, nullptr) << oid;
            EXPECT_EQ(e->fName, name) << oid;
            EXPECT_EQ(e->fOID, oid);
            EXPECT_EQ(e->getObjectKey(), oid);
            EXPECT_EQ(e->fDeviceType, g.deviceType) << oid;
            // Checking by concatenation means fTypeName must be exactly the name with the prefix
            // removed.
            EXPECT_EQ(g.prefix + e->fTypeName, name) << oid;
            ++total;
        }
    }
    // 10 storage + 18 device + 23 file-system identities = 51.
    EXPECT_EQ(total, 51u);
    const auto* dict = U::GetLookupDictionary(U::kAutonomousType);
    ASSERT_NE(dict, nullptr);
    // Equal sizes mean the dictionary holds nothing beyond the listed identities.
    EXPECT_EQ(dict->size(), total);
}

// Case is kept as the standard writes it, so "iso9660" stays lower case and "Fat" differs from
// "FAT32".
TEST(AutonomousTypes, ReadableTextsKeepTheStandardSpelling) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"1.3.6.1.2.1.25.2.1.4", "FixedDisk"},  {"1.3.6.1.2.1.25.2.1.1", "Other"},
        {"1.3.6.1.2.1.25.3.1.3", "Processor"},  {"1.3.6.1.2.1.25.3.1.2", "Unknown"},
        {"1.3.6.1.2.1.25.3.9.9", "NTFS"},       {"1.3.6.1.2.1.25.3.9.12", "iso9660"},
        {"1.3.6.1.2.1.25.3.9.23", "LinuxExt2"}, {"1.3.6.1.2.1.25.3.9.5", "Fat"},
        {"1.3.6.1.2.1.25.3.9.22", "FAT32"},
    };
    for (const auto& [oid, text] : cases) {
        const TDeviceTypes* e = U::getLookupEntry(U::kAutonomousType, oid);
        ASSERT_NE(e, nullptr) << oid;
        EXPECT_EQ(e->fTypeName, text) << oid;
    }
}

// Keys are matched as exact text: values past either end of a range, the unregistered device
// numbers 7 to 9, a leading dot, a trailing ".0", a leading zero, the bare arc, a symbolic name
// and the empty string must all miss.
TEST(AutonomousTypes, OidsOutsideTheRegistrationsOrWrittenDifferentlyAreUnknown) {
    for (const char* oid :
         {"1.3.6.1.2.1.25.2.1.0", "1.3.6.1.2.1.25.2.1.11", "1.3.6.1.2.1.25.3.1.7",
          "1.3.6.1.2.1.25.3.1.8", "1.3.6.1.2.1.25.3.1.9", "1.3.6.1.2.1.25.3.1.22",
          "1.3.6.1.2.1.25.3.9.24", ".1.3.6.1.2.1.25.2.1.4", "1.3.6.1.2.1.25.2.1.4.0",
          "1.3.6.1.2.1.25.2.1.04", "1.3.6.1.2.1.25.2.1", "hrStorageFixedDisk", ""}) {
        EXPECT_EQ(U::getLookupEntry(U::kAutonomousType, oid), nullptr) << oid;
    }
}

// Each table's values start at 1, and the key is the value's decimal text, which fOID also holds.
TEST(Enumerations, EveryValueOfEveryTableAndNothingElse) {
    struct Table {
        std::string_view group;
        std::string name;
        std::string deviceType;
        std::vector<std::string> texts;  // for the values 1, 2, ...
    };
    const std::vector<Table> tables{
        {U::kSWRunStatus,
         "hrSWRunStatus ",
         "Status",
         {"Running", "Runnable", "NotRunnable", "Invalid"}},
        {U::kDeviceStatus,
         "hrDevicetatus",
         "Status",
         {"Unknown", "Runnable", "Warning", "Testing", "Down"}},
        {U::kSWRunType,
         "hrSWRunType ",
         "SW",
         {"Unknown", "OperatingSystem", "DeviceDriver", "Application"}},
        {U::kSvcOperState,
         "svSvcOperatingState",
         "OperStatus",
         {"Running", "Continue-Pending", "Pause-Pending", "Paused"}},
        {U::kSvcInstState,
         "svSvcInstalledState",
         "Status",
         {"Uninstalled", "UnInstall-pending", "Install-Pending", "Installed"}},
        {U::kSvcCanPause, "svSvcCanBePaused", "CanBePaused", {"Can-Pause", "CanNot-Pause"}},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(std::string(t.group));
        for (std::size_t i = 0; i < t.texts.size(); ++i) {
            // The key is i + 1 because the texts are listed for the values 1, 2, and so on.
            const std::string key = std::to_string(i + 1);
            const TDeviceTypes* e = U::getLookupEntry(t.group, key);
            ASSERT_NE(e, nullptr) << key;
            EXPECT_EQ(e->fTypeName, t.texts[i]) << key;
            EXPECT_EQ(e->fName, t.name) << key;
            EXPECT_EQ(e->fDeviceType, t.deviceType) << key;
            EXPECT_EQ(e->fOID, key);
        }
        const auto* dict = U::GetLookupDictionary(t.group);
        ASSERT_NE(dict, nullptr);
        EXPECT_EQ(dict->size(), t.texts.size());
        // Zero, one past the last value, a leading zero, padding spaces, a sign and the empty
        // string must all miss, so numeric-looking keys are never parsed.
        for (const std::string& key :
             {std::string("0"), std::to_string(t.texts.size() + 1), std::string("01"),
              std::string(" 1"), std::string("1 "), std::string("-1"), std::string("")}) {
            EXPECT_EQ(U::getLookupEntry(t.group, key), nullptr) << '"' << key << '"';
        }
    }
}

TEST(LookupGroups, GroupNamesAreComparedExactly) {
    // Literal group strings work, so groups are matched by content and not by the address of the
    // U::k* constants. The result is dereferenced without a check, so both entries must exist.
    EXPECT_EQ(U::getLookupEntry("HOST_RESOURCES_MIB_SWRUNSTAT", "3")->fTypeName, "NotRunnable");
    EXPECT_EQ(U::getLookupEntry("SNMP_LOOKUP_LANMAN2_SVC_CANPAUSE", "2")->fTypeName,
              "CanNot-Pause");
    // Other case, a trailing space, hyphens, another name, empty text and a device-type string are
    // not group names, and such a group gives no dictionary and no entry for any key.
    for (const char* group :
         {"host_resources_mib_swrunstat", "HOST_RESOURCES_MIB_SWRUNSTAT ",
          "HOST-RESOURCES-MIB-SWRUNSTAT", "SNMP_MIBII_AUTONOMOUSTYPE", "", "Status"}) {
        EXPECT_EQ(U::GetLookupDictionary(group), nullptr) << group;
        EXPECT_EQ(U::getLookupEntry(group, "3"), nullptr) << group;
        EXPECT_EQ(U::getLookupEntry(group, "1.3.6.1.2.1.25.2.1.4"), nullptr) << group;
    }
}

// Distinct dictionary pointers for every pair of the seven groups mean no group shares another's
// entries.
TEST(LookupGroups, SevenDistinctDictionaries) {
    const std::vector<std::string_view> groups{
        U::kAutonomousType, U::kSWRunType,    U::kDeviceStatus, U::kSWRunStatus,
        U::kSvcOperState,   U::kSvcInstState, U::kSvcCanPause};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (std::size_t j = i + 1; j < groups.size(); ++j) {
            EXPECT_NE(U::GetLookupDictionary(groups[i]), U::GetLookupDictionary(groups[j]))
                << groups[i] << " / " << groups[j];
        }
    }
}

// The third constructor argument is read back as fTypeName and the fourth as the key. A failed add
// must throw and leave the dictionary as it was, so "1" still maps to "First".
TEST(DeviceTypesDictionary, RejectsDuplicateKeysAndEmptyEntriesWithoutChange) {
    TDeviceTypesStringKeyObjectDictionary dict;
    dict.AddObject(std::make_unique<TDeviceTypes>("n", "G", "First", "1"));
    try {
        dict.AddObject(std::make_unique<TDeviceTypes>("n", "G", "Second", "1"));
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const std::invalid_argument& e) {
        // The message must quote the offending key, here "1" in double quotes.
        EXPECT_NE(std::string(e.what()).find("\"1\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(dict.AddObject(nullptr), std::invalid_argument);
    dict.AddObject(std::make_unique<TDeviceTypes>("n", "G", "Other", "2"));
    EXPECT_EQ(dict.size(), 2u);
    // ASSERT first so that the dereferences below never touch a null entry.
    ASSERT_NE(dict.find("1"), nullptr);
    EXPECT_EQ(dict.find("1")->fTypeName, "First");
    EXPECT_EQ(dict.find("2")->fTypeName, "Other");
    EXPECT_EQ(dict.find("3"), nullptr);
}

}  // namespace
}  // namespace snmpwex
