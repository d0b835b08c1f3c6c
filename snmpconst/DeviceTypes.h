// Entries of the standard lookup tables (storage, device and file-system type identities,
// run states, service states) and the owning dictionary that holds one table.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace snmpwex {

class TDeviceTypes {
  public:
    TDeviceTypes(std::string name, std::string devicetype, std::string typeName, std::string oid);

    // The key the entry is stored under: an OID for type identities, a decimal value for
    // enumerations.
    const std::string& getObjectKey() const { return fOID; }

    std::string fName;        // name of the MIB object or identity
    std::string fOID;         // the lookup key
    std::string fDeviceType;  // the group the entry belongs to ("Storage", "Device", "FS", ...)
    std::string fTypeName;    // the readable text of the entry
};

// Dictionary from key to entry that always owns its entries: they are freed with it.
class TDeviceTypesStringKeyObjectDictionary {
  public:
    TDeviceTypesStringKeyObjectDictionary() = default;

    TDeviceTypesStringKeyObjectDictionary(const TDeviceTypesStringKeyObjectDictionary&) = delete;
    TDeviceTypesStringKeyObjectDictionary& operator=(const TDeviceTypesStringKeyObjectDictionary&) =
        delete;
    TDeviceTypesStringKeyObjectDictionary(TDeviceTypesStringKeyObjectDictionary&&) noexcept =
        default;
    TDeviceTypesStringKeyObjectDictionary& operator=(
        TDeviceTypesStringKeyObjectDictionary&&) noexcept = default;

    // Adds toadd under its getObjectKey(). A null entry or a key already present throws
    // std::invalid_argument (naming the key) and leaves the dictionary unchanged.
    void AddObject(std::unique_ptr<TDeviceTypes> toadd);

    // The entry stored under key (compared exactly), or nullptr.
    const TDeviceTypes* find(std::string_view key) const;

    std::size_t size() const { return fItems.size(); }

  private:
    std::map<std::string, std::unique_ptr<TDeviceTypes>, std::less<>> fItems;
};

}  // namespace snmpwex
