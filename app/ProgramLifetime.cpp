#include "app/ProgramLifetime.h"

#include "snmpclient/SnmpLibraryStartup.h"

namespace snmpwex {

TProgramLifetime::TProgramLifetime() : FStartResult(StartSNMPLibrary()) {}

TProgramLifetime::~TProgramLifetime() {
    StopSNMPLibrary();
}

}  // namespace snmpwex
