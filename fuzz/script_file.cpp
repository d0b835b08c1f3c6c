// Script files as the "Scan Script:" request reads them before it asks the device anything:
// the bytes decoded into lines (byte order marks, line ends), each line's command and
// argument, a sleep's time and a multiget's items.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    using namespace snmpwex;
    const std::string_view bytes(reinterpret_cast<const char*>(aData), aSize);
    for (const std::string& text : DecodeScriptText(bytes)) {
        // A line break inside a line would run two commands as one.
        if (text.find_first_of("\r\n") != std::string::npos) {
            __builtin_trap();
        }
        const TScriptLine line = ParseScriptLine(text);
        switch (line.kind) {
            case TScriptLine::TKind::Sleep:
                try {
                    (void)ScriptSleepTime(line.argument);
                } catch (const std::out_of_range&) {
                    // A negative time: an error of this line, logged by the runner.
                }
                break;
            case TScriptLine::TKind::Multiget:
                (void)SplitMultigetArgument(line.argument);
                break;
            case TScriptLine::TKind::Get:
            case TScriptLine::TKind::Walk:
            case TScriptLine::TKind::Text:
                break;
        }
    }
    return 0;
}
