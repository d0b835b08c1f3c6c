// The interface table after a scan's found list: one row per interface with its names, admin
// and operational status, speed and counters, read in one request per interface. Rows travel as
// records (table "interfaces"); the log's text table is made from the same records, so the log,
// the command line's summary and machine-readable output always agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ResultRecord.h"

namespace snmpwex {

class TSNMPObject;

// Value of the field "table" of an interface row.
inline constexpr const char* kInterfaceTableName = "interfaces";

// An interface the scan listed: its index and whether its 64-bit counters are the ones used.
struct TListedInterface {
    std::string index;
    bool uses64 = false;
};

// ifAdminStatus as a row shows it: "up", "down", "testing", other numbers in decimal.
std::string AdminStatusText(std::int64_t aStatus);
// ifOperStatus as a row shows it: "up", "down", "testing", "unknown", "dormant",
// "notPresent", "lowerLayerDown", other numbers in decimal.
std::string OperStatusText(std::int64_t aStatus);
// The speed in bit/s from ifSpeed and ifHighSpeed (Mbit/s): ifHighSpeed where ifSpeed is
// saturated at 4294967295 or missing; -1 when neither says.
std::int64_t InterfaceSpeedBps(const std::string* aIfSpeed, const std::string* aIfHighSpeed);

// The columns a table row reads, for reading them ahead.
std::vector<std::string> InterfaceTableColumns();

// Reads the table row of every interface, one GET of all its columns per interface (a device
// that refuses the whole request, as SNMP v1 does for one missing object, is asked one column
// at a time). A column the device lacks is left out of that row. aNet must be configured.
std::vector<TResultRecord> ReadInterfaceTable(TSNMPObject& aNet,
                                              const std::vector<TListedInterface>& aInterfaces);

// The log's text table of interface rows: a heading line, then one line per row, columns
// aligned, "-" for a column a row lacks. Nothing for no rows.
std::vector<std::string> InterfaceTableLines(const std::vector<TResultRecord>& aRows);

}  // namespace snmpwex
