/*
 * Builds lookup-table entries and keeps them in a key-ordered dictionary that owns each one,
 * refuses null entries and duplicate keys, and finds entries by exact key without copying the
 * lookup text.
 */
#include "snmpconst/DeviceTypes.h"

#include <stdexcept>
#include <utility>

namespace snmpwex {

// The key comes last: the fourth argument becomes fOID, the field getObjectKey returns.
TDeviceTypes::TDeviceTypes(std::string name, std::string devicetype, std::string typeName,
                           std::string oid)
    : fName(std::move(name)),
      fOID(std::move(oid)),
      fDeviceType(std::move(devicetype)),
      fTypeName(std::move(typeName)) {}

void TDeviceTypesStringKeyObjectDictionary::AddObject(std::unique_ptr<TDeviceTypes> toadd) {
    if (!toadd) {
        throw std::invalid_argument("lookup table: cannot add an empty entry");
    }
    const std::string& key = toadd->getObjectKey();
    if (fItems.find(key) != fItems.end()) {
        throw std::invalid_argument("lookup table: duplicate key \"" + key + "\"");
    }
    // The key is copied out before the entry that holds it is moved into the map.
    std::string keyCopy = key;
    fItems.emplace(std::move(keyCopy), std::move(toadd));
}

const TDeviceTypes* TDeviceTypesStringKeyObjectDictionary::find(std::string_view key) const {
    auto it = fItems.find(key);
    return it == fItems.end() ? nullptr : it->second.get();
}

}  // namespace snmpwex
