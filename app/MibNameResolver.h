// MIB names for a runner's OID fields and script lines (TRunner::SetOidResolver), for the front
// ends that may not reach the SNMP client themselves.
#pragma once

#include <filesystem>
#include <vector>

#include "app/Runner.h"

namespace snmpwex {

// A resolver through Net-SNMP's MIB parser (TMibNames) with aFolders searched before the
// standard folders. The MIB files are read at the first name it is asked for, not before.
TOidResolver MibNameResolver(std::vector<std::filesystem::path> aFolders = {});

}  // namespace snmpwex
