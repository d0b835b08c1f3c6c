/*
 * Builds the seven lookup dictionaries of TStandardLookupTables once and serves them to
 * TQorSNMPUtils. The sources are constant tables of HOST-RESOURCES-MIB type identities and the
 * enumerations of run status, device status, software type and LAN Manager service states.
 * addIdentities turns each identity into an entry whose readable text drops the group prefix and
 * whose OID is the arc prefix plus the sub-identifier. addEnumeration gives every value of one
 * enumeration the same name and stores the value as decimal text. build fills the dictionaries,
 * StandardLookupTables keeps the result in a function-local static, and GetLookupDictionary picks
 * one by exact group name, which getLookupEntry then searches by key.
 */
#include "snmpconst/StandardLookupTables.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "snmpconst/QorSNMPUtils.h"

namespace snmpwex {

namespace {

// One registered type identity: subId is the last arc of its OID, name is its full MIB name
// including the group prefix.
struct TIdentity {
    int subId;
    std::string_view name;
};

// Type identities of the HOST-RESOURCES-MIB (RFC 2790), by their last sub-identifier.
constexpr std::array<TIdentity, 10> kStorageTypes{{
    {1, "hrStorageOther"},
    {2, "hrStorageRam"},
    {3, "hrStorageVirtualMemory"},
    {4, "hrStorageFixedDisk"},
    {5, "hrStorageRemovableDisk"},
    {6, "hrStorageFloppyDisk"},
    {7, "hrStorageCompactDisc"},
    {8, "hrStorageRamDisk"},
    {9, "hrStorageFlashMemory"},
    {10, "hrStorageNetworkDisk"},
}};

// 7 to 9 are not assigned by the standard.
constexpr std::array<TIdentity, 18> kDeviceTypes{{
    {1, "hrDeviceOther"},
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
    {21, "hrDeviceNonVolatileMemory"},
}};

// File system type identities, numbered 1 to 23 without gaps, so every sub-identifier in that
// range has an entry.
constexpr std::array<TIdentity, 23> kFSTypes{{
    {1, "hrFSOther"},      {2, "hrFSUnknown"},     {3, "hrFSBerkeleyFFS"}, {4, "hrFSSys5FS"},
    {5, "hrFSFat"},        {6, "hrFSHPFS"},        {7, "hrFSHFS"},         {8, "hrFSMFS"},
    {9, "hrFSNTFS"},       {10, "hrFSVNode"},      {11, "hrFSJournaled"},  {12, "hrFSiso9660"},
    {13, "hrFSRockRidge"}, {14, "hrFSNFS"},        {15, "hrFSNetware"},    {16, "hrFSAFS"},
    {17, "hrFSDFS"},       {18, "hrFSAppleshare"}, {19, "hrFSRFS"},        {20, "hrFSDGCFS"},
    {21, "hrFSBFS"},       {22, "hrFSFAT32"},      {23, "hrFSLinuxExt2"},
}};

// Each name must start with namePrefix: substr drops exactly namePrefix.size() characters, and a
// name shorter than the prefix would make std::string::substr throw std::out_of_range.
template <std::size_t N>
void addIdentities(TDeviceTypesStringKeyObjectDictionary& dict, const std::array<TIdentity, N>& ids,
                   std::string_view arcPrefix, std::string_view namePrefix,
                   std::string_view deviceType) {
    for (const TIdentity& id : ids) {
        std::string name(id.name);
        // The readable text is the identity's name without its group prefix.
        std::string typeName = name.substr(namePrefix.size());
        // Example: {4, "hrStorageFixedDisk"} with prefix "hrStorage" gives name
        // "hrStorageFixedDisk", type "Storage", text "FixedDisk" and OID "1.3.6.1.2.1.25.2.1.4".
        dict.AddObject(
            std::make_unique<TDeviceTypes>(name, std::string(deviceType), typeName,
                                           std::string(arcPrefix) + std::to_string(id.subId)));
    }
}

struct TEnumValue {
    int value;
    std::string_view text;
};

// All values of one enumeration share the same name and device type; only the text and the value
// differ.
template <std::size_t N>
void addEnumeration(TDeviceTypesStringKeyObjectDictionary& dict, std::string_view name,
                    std::string_view deviceType, const std::array<TEnumValue, N>& values) {
    for (const TEnumValue& v : values) {
        // The value is stored as decimal text: in the device status table, {3, "Warning"} becomes
        // text "Warning" with value "3".
        dict.AddObject(std::make_unique<TDeviceTypes>(std::string(name), std::string(deviceType),
                                                      std::string(v.text),
                                                      std::to_string(v.value)));
    }
}

// All three identity groups go into the single autonomousTypes dictionary; each enumeration gets a
// dictionary of its own.
TStandardLookupTables build() {
    TStandardLookupTables t;
    addIdentities(t.autonomousTypes, kStorageTypes, "1.3.6.1.2.1.25.2.1.", "hrStorage", "Storage");
    addIdentities(t.autonomousTypes, kDeviceTypes, "1.3.6.1.2.1.25.3.1.", "hrDevice", "Device");
    addIdentities(t.autonomousTypes, kFSTypes, "1.3.6.1.2.1.25.3.9.", "hrFS", "FS");

    // The names are kept as they have always been shown, trailing spaces and all.
    addEnumeration(t.swRunStatus, "hrSWRunStatus ", "Status",
                   std::array<TEnumValue, 4>{
                       {{1, "Running"}, {2, "Runnable"}, {3, "NotRunnable"}, {4, "Invalid"}}});
    addEnumeration(
        t.deviceStatus, "hrDevicetatus", "Status",
        std::array<TEnumValue, 5>{
            {{1, "Unknown"}, {2, "Runnable"}, {3, "Warning"}, {4, "Testing"}, {5, "Down"}}});
    addEnumeration(
        t.swRunTypes, "hrSWRunType ", "SW",
        std::array<TEnumValue, 4>{
            {{1, "Unknown"}, {2, "OperatingSystem"}, {3, "DeviceDriver"}, {4, "Application"}}});
    addEnumeration(
        t.svcOperState, "svSvcOperatingState", "OperStatus",
        std::array<TEnumValue, 4>{
            {{1, "Running"}, {2, "Continue-Pending"}, {3, "Pause-Pending"}, {4, "Paused"}}});
    addEnumeration(t.svcInstState, "svSvcInstalledState", "Status",
                   std::array<TEnumValue, 4>{{{1, "Uninstalled"},
                                              {2, "UnInstall-pending"},
                                              {3, "Install-Pending"},
                                              {4, "Installed"}}});
    addEnumeration(t.svcCanPause, "svSvcCanBePaused", "CanBePaused",
                   std::array<TEnumValue, 2>{{{1, "Can-Pause"}, {2, "CanNot-Pause"}}});
    return t;
}

}  // namespace

// C++ runs the initializer of a function-local static exactly once, even when several threads call
// at the same time. Every later call returns the same object, so returned pointers stay valid
// until the program ends.
const TStandardLookupTables& StandardLookupTables() {
    static const TStandardLookupTables tables = build();
    return tables;
}

// Group names are compared byte for byte against the kXxx constants, so a different letter case or
// extra blanks give nullptr.
const TDeviceTypesStringKeyObjectDictionary* TQorSNMPUtils::GetLookupDictionary(
    std::string_view devtype) {
    const TStandardLookupTables& t = StandardLookupTables();
    if (devtype == kAutonomousType) {
        return &t.autonomousTypes;
    }
    if (devtype == kSWRunType) {
        return &t.swRunTypes;
    }
    if (devtype == kDeviceStatus) {
        return &t.deviceStatus;
    }
    if (devtype == kSWRunStatus) {
        return &t.swRunStatus;
    }
    if (devtype == kSvcOperState) {
        return &t.svcOperState;
    }
    if (devtype == kSvcInstState) {
        return &t.svcInstState;
    }
    if (devtype == kSvcCanPause) {
        return &t.svcCanPause;
    }
    return nullptr;
}

// An unknown group returns nullptr before any search; for a known group the result of find is
// passed on unchanged.
const TDeviceTypes* TQorSNMPUtils::getLookupEntry(std::string_view devtype, std::string_view key) {
    const TDeviceTypesStringKeyObjectDictionary* dict = GetLookupDictionary(devtype);
    return dict == nullptr ? nullptr : dict->find(key);
}

}  // namespace snmpwex
