// What the property map fuzzers check after a map was read: its content written in the wire
// form reads back the same, the size estimate covers the bytes written, and the XML form can be
// written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/HalProperty.h"
#include "framework/HalStream.h"

namespace snmpwex::fuzz {

// The map's content in key order: per key its flags and the cells of both lists (the column
// count of a list without rows is not content: the wire form does not keep it).
inline std::vector<std::string> Content(const THalPropertyMap& aMap) {
    std::vector<std::vector<std::string>> entries;
    for (std::int32_t i = 0; i < aMap.Count(); ++i) {
        const THalProperty& property = aMap.GetProperties(i);
        std::vector<std::string>& entry = entries.emplace_back();
        entry.push_back(aMap.GetNameByIndex(i) + " flags " +
                        std::to_string(property.FlagSet().Bits()));
        for (const THalInternalList* list : {&property.DataList(), &property.LookupList()}) {
            entry.push_back(std::to_string(list->RowCount()) + " rows");
            for (std::int32_t r = 0; r < list->RowCount(); ++r) {
                const std::vector<std::string> cells = list->GetLine(r);
                entry.push_back(std::to_string(cells.size()) + " cells");
                entry.insert(entry.end(), cells.begin(), cells.end());
            }
        }
    }
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> content;
    for (const std::vector<std::string>& entry : entries) {
        content.insert(content.end(), entry.begin(), entry.end());
    }
    return content;
}

inline void CheckWrittenForms(const THalPropertyMap& aMap) {
    THalStreamWriter writer;
    aMap.IOWrite(writer);
    if (aMap.IOSize() < static_cast<std::int64_t>(writer.Size())) {
        __builtin_trap();
    }
    THalStreamReader reader(writer.Bytes());
    THalPropertyMap copy;
    copy.IORead(reader);
    if (reader.Remaining() != 0 || Content(copy) != Content(aMap)) {
        __builtin_trap();
    }

    pugi::xml_document document;
    try {
        aMap.SaveToXml(document.append_child("properties"));
    } catch (const THalPropertyException&) {
        // A key holding a NUL byte cannot be an element name; the map refuses to save it.
    }
}

}  // namespace snmpwex::fuzz
