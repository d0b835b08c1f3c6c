/*
 * Wraps a shared TMibNames in a resolver lambda, so copies of the resolver share one name table.
 */
#include "app/MibNameResolver.h"

#include <memory>

#include "snmpclient/MibNames.h"

namespace snmpwex {

TOidResolver MibNameResolver(std::vector<std::filesystem::path> aFolders) {
    return [names = std::make_shared<TMibNames>(std::move(aFolders))](const std::string& aName) {
        return names->Numeric(aName);
    };
}

}  // namespace snmpwex
