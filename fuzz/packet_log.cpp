// Packet-log lines: the SNMP library's dump split into lines and each line rewritten as the
// packet log keeps it (a byte line with its offset in hexadecimal, any other line a comment).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/PacketLog.h"
#include "framework/TextLines.h"

namespace {

bool IsHexOffsetLine(const std::string& aLine) {
    if (aLine.size() < 7 || aLine[6] != ' ') {
        return false;
    }
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = aLine[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    using namespace snmpwex;
    const std::string dump(reinterpret_cast<const char*>(aData), aSize);
    for (const std::string& line : SplitLines(dump)) {
        const std::string rewritten = RewritePacketLine(line);
        // Every line of the log is empty, a comment or a byte line; nothing else may come out.
        const bool shaped = rewritten.empty()
                                ? line.empty()
                                : rewritten.front() == '#' || IsHexOffsetLine(rewritten);
        if (!shaped) {
            __builtin_trap();
        }
    }
    return 0;
}
