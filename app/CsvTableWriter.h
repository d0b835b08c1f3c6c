// Records as one CSV table (RFC 4180): a header row of the first record's keys, then one row
// per record. Later records fill the header's columns by key: a key the header lacks is left
// out, a column the record lacks stays empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/ResultRecord.h"

namespace snmpwex {

class TCsvTableWriter {
  public:
    TCsvTableWriter() = default;
    // The CSV text of aRecord: its row, after the header row for the first record. Every row
    // ends with CRLF.
    std::string Write(const TResultRecord& aRecord);
    // The header written, empty before the first record.
    const std::vector<std::string>& Columns() const { return FColumns; }

    // One field: quoted when it holds a comma, a quote, CR or LF (or starts or ends with a
    // blank), quotes doubled; invalid UTF-8 bytes become U+FFFD.
    static std::string Field(std::string_view aText);

  private:
    static std::string Row(const std::vector<std::string>& aCells);

    std::vector<std::string> FColumns;
};

}  // namespace snmpwex
