// An SNMP client for the reads a request kind makes beside its log lines (the interface table,
// the traffic rate's counters): configured from the running test's settings, with no trace
// lines of its own.
#pragma once

namespace snmpwex {

class TRunner;
class TSNMPNet;

// Binds aNet to the test's local address and configures it for the test's device.
void ConfigureForTest(TRunner& aRunner, TSNMPNet& aNet);

}  // namespace snmpwex
