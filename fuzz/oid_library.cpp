// OID library files (".oidlib", XML) as the "OID Library" scan reads them: the text parsed and
// loaded (entries and lookups), each entry written into a row of the scan's table and the
// table read back into a library as the scan check does, then what the check derives from
// each entry (display hint, transformer applied to a text and a number, invalid values).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "framework/HalCipher.h"
#include "framework/HalProperty.h"
#include "oidlib/OIDUtils.h"
#include "oidlib/OidFile.h"
#include "snmpclient/OIDValue.h"
#include "values/HalVariant.h"

namespace {

using namespace snmpwex;

// What the scan check derives from an entry.
void DeriveValues(TOidData& entry) {
    TOIDValue value;
    value.setDisplayHint(entry.displayHint);
    TDataTransformer* transformer = nullptr;
    try {
        transformer = TOIDUtils::getTransformer(entry);
        (void)TOIDUtils::GetConstraints(entry);
        (void)TOIDUtils::getRowIdentifier(entry);
    } catch (const std::exception&) {
        // Faulty transformer definitions and invalid values are errors of the entry.
    }
    if (transformer != nullptr) {
        // A transformer never raises for a value it cannot transform.
        THalVariant description;
        description.setString(entry.description);
        (void)transformer->Transform(&description);
        THalVariant number;
        number.setInt64(-123456789);
        (void)transformer->Transform(&number);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Encrypted lookup values decipher with this pass phrase instead of one the fuzzer would
    // otherwise create in the data folder.
    setenv(snmpwex::THalCipher::kPassPhraseVariable, "fuzz pass phrase", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const std::string_view text(reinterpret_cast<const char*>(aData), aSize);
    TOidFile library;
    try {
        const std::unique_ptr<pugi::xml_document> document = TOidFile::parseXML(text, "input");
        library.loadFromXML(*document, aSize);
    } catch (const std::exception&) {
        // The scan ends on a library it cannot parse and goes on with the entries read
        // before a faulty one: every error of the reader is a std::exception it handles.
    }

    // As wide as the scan's table: 18 columns, the short row form.
    THalProperty table;
    table.AddColumns(17);
    for (int i = 0; i < library.Getcount(); ++i) {
        library.GetOidData(i)->SaveToPropRow(table, table.AddRow());
    }
    // The scan check reads the rows the scan wrote; a row it cannot read back loses an entry.
    TOidFile scanned;
    try {
        scanned.loadFromPropRows(table);
    } catch (const std::exception&) {
        __builtin_trap();
    }
    if (scanned.Getcount() != library.Getcount()) {
        __builtin_trap();
    }

    // The scan's short rows leave out the extended fields (transformer, display hint, invalid
    // values), so the entries as read from the file are derived from too.
    for (const TOidFile* source : {&library, &scanned}) {
        for (int i = 0; i < source->Getcount(); ++i) {
            DeriveValues(*source->GetOidData(i));
        }
    }
    return 0;
}
