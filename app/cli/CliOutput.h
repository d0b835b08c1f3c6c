// What snmpwex-cli writes to standard output (--format, --quiet).
#pragma once

namespace snmpwex::cli {

// What goes to standard output.
enum class TCliOutput {
    // The log lines, as the window shows them.
    coText,
    // One "OID = value" line per value read; failed reads and errors on standard error.
    coQuiet,
    // One JSON object per record (JSON Lines).
    coJson,
    // One CSV table: a header and one row per record of the table's kind.
    coCsv,
};

}  // namespace snmpwex::cli
