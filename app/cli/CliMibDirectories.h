// Net-SNMP indexes every MIB folder when it starts, which is a sixth of the command-line
// program's start-up; a run that only ever sees numeric OIDs starts without that index.
#pragma once

#include "app/RunnerSettings.h"
#include "app/cli/CliOptions.h"

namespace snmpwex::cli {

// Whether the run may meet an OID by name: a name typed as the OID, or a script or OID
// library file, whose lines are not known before they are read.
bool MayNeedMibNames(const TRunnerSettings& aSettings);

// Starts the SNMP library without MIB folders (an empty MIBDIRS) unless the run may need names
// (also to name the OIDs of JSON and CSV output, or with --mib-dir) or the user set MIBDIRS.
// Call before the library starts.
void SkipMibFoldersUnlessNeeded(const TCliCommand& aCommand);

}  // namespace snmpwex::cli
