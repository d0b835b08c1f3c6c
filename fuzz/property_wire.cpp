// The property map's wire form: entry count, then per entry its key and property (single value
// or two tables, flag bits), read from untrusted bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "framework/HalCipher.h"
#include "framework/HalProperty.h"
#include "framework/HalStream.h"
#include "fuzz/PropertyMapChecks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Saving encrypted values enciphers with this pass phrase instead of one the fuzzer would
    // otherwise create in the data folder.
    setenv(snmpwex::THalCipher::kPassPhraseVariable, "fuzz pass phrase", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    using namespace snmpwex;
    THalStreamReader reader(std::span<const std::uint8_t>(aData, aSize));
    THalPropertyMap map;
    try {
        map.IORead(reader);
    } catch (const THalPropertyException&) {
        return 0;
    }
    fuzz::CheckWrittenForms(map);
    return 0;
}
