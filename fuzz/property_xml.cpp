// The property map's XML form: the children of one element, each a property with its flags and
// cells (how an OID library keeps its lookups), parsed as the map's readers parse it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>

#include "framework/HalCipher.h"
#include "framework/HalProperty.h"
#include "fuzz/PropertyMapChecks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Encrypted values decipher with this pass phrase instead of one the fuzzer would otherwise
    // create in the data folder.
    setenv(snmpwex::THalCipher::kPassPhraseVariable, "fuzz pass phrase", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    using namespace snmpwex;
    pugi::xml_document document;
    if (!document.load_buffer(aData, aSize, pugi::parse_default | pugi::parse_ws_pcdata_single)) {
        return 0;
    }
    THalPropertyMap map;
    try {
        map.LoadFromXml(document.document_element());
    } catch (const THalPropertyException&) {
        return 0;
    }
    fuzz::CheckWrittenForms(map);
    return 0;
}
