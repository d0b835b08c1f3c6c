/*
 * Turns records into CSV text. Write fixes the columns from the first record that has fields and
 * puts the header before that record's row. Row joins the fields, and Field cleans and quotes each
 * one.
 */
#include "app/CsvTableWriter.h"

#include "app/Utf8Text.h"

namespace snmpwex {

std::string TCsvTableWriter::Field(std::string_view aText) {
    const std::string text = ValidUtf8(aText);
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) {
        return text;
    }
    std::string field = "\"";
    for (const char c : text) {
        // Each quote is doubled, so say "hi" becomes "say ""hi""" once the outer quotes are added.
        if (c == '"') {
            field += '"';
        }
        field += c;
    }
    field += '"';
    return field;
}

std::string TCsvTableWriter::Row(const std::vector<std::string>& aCells) {
    std::string row;
    for (std::size_t i = 0; i < aCells.size(); ++i) {
        if (i > 0) {
            row += ',';
        }
        row += Field(aCells[i]);
    }
    // RFC 4180 ends every record with CRLF.
    row += "\r\n";
    return row;
}

std::string TCsvTableWriter::Write(const TResultRecord& aRecord) {
    std::string text;
    if (FColumns.empty()) {
        for (const auto& [key, value] : aRecord.fields) {
            FColumns.push_back(key);
        }
        // A record with no fields writes nothing, and the header waits for the next record.
        if (FColumns.empty()) {
            return text;
        }
        text = Row(FColumns);
    }
    std::vector<std::string> cells(FColumns.size());
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        if (const TRecordValue* value = aRecord.Find(FColumns[i]); value != nullptr) {
            // A null value and a missing key both give an empty cell.
            cells[i] = value->isNull ? std::string() : value->text;
        }
    }
    return text + Row(cells);
}

}  // namespace snmpwex
