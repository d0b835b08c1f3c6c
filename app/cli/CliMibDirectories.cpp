#include "app/cli/CliMibDirectories.h"

#include <cstdlib>
#include <string>

namespace snmpwex::cli {

namespace {

// Digits and dots only (with an optional leading dot): nothing for the MIB parser to look up.
bool IsNumericOid(const std::string& aOid) {
    return aOid.find_first_not_of("0123456789. ") == std::string::npos;
}

}  // namespace

bool MayNeedMibNames(const TRunnerSettings& aSettings) {
    switch (aSettings.request) {
        case TRequestKind::rkCustomOid:
            return !IsNumericOid(aSettings.customOid);
        case TRequestKind::rkWalk:
            return !IsNumericOid(aSettings.walkOid);
        case TRequestKind::rkOidLib:
        case TRequestKind::rkScript:
            return true;
        default:
            return false;
    }
}

void SkipMibFoldersUnlessNeeded(const TCliCommand& aCommand) {
    const bool namesShown =
        aCommand.output == TCliOutput::coJson || aCommand.output == TCliOutput::coCsv;
    if (MayNeedMibNames(aCommand.settings) || namesShown || !aCommand.mibDirs.empty() ||
        std::getenv("MIBDIRS") != nullptr) {
        return;
    }
    // Read by every library copy when it starts; the program starts no other process.
    ::setenv("MIBDIRS", "", 1);
}

}  // namespace snmpwex::cli
