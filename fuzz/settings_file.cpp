// The window's settings file (snmpwex.ini): its INI text, the controls read from it and the
// pass phrase lines kept for rewriting; then every text read written again into itself with the
// INI writer and read back, as the window does when it closes. Only the Qt-free part of the
// window's settings is linked: the keyring and the window are not involved in reading the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/window/settings/FormSettings.h"
#include "app/window/settings/IniText.h"

namespace {

// The writer turns line breaks inside a value into blanks.
std::string AsWritten(std::string aValue) {
    std::replace_if(
        aValue.begin(), aValue.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return aValue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    using namespace snmpwex::window;
    const TIniText text(std::string_view(reinterpret_cast<const char*>(aData), aSize));
    const TFormSettings settings = ReadFormSettings(text);
    (void)text.Line("snmp", "pass");
    (void)text.Line("snmp", "key");

    // Rewritten in place, as the window rewrites an existing file.
    TIniWriter writer(std::string_view(reinterpret_cast<const char*>(aData), aSize));
    writer.Set("device", "ip", settings.ip);
    writer.Set("device", "community", settings.community);
    writer.Set("request", "oid", settings.customOid);
    writer.Set("request", "walkoid", settings.walkOid);
    writer.Set("request", "oidlib", settings.oidLib);
    writer.Set("request", "script", settings.script);
    writer.Set("snmp", "pass", settings.authPass);
    writer.Set("snmp", "key", settings.privPass);
    writer.Set("snmp", "context", settings.context);
    const TFormSettings reread = ReadFormSettings(TIniText(writer.Text()));
    const bool same = reread.ip == AsWritten(settings.ip) &&
                      reread.community == AsWritten(settings.community) &&
                      reread.customOid == AsWritten(settings.customOid) &&
                      reread.walkOid == AsWritten(settings.walkOid) &&
                      reread.oidLib == AsWritten(settings.oidLib) &&
                      reread.script == AsWritten(settings.script) &&
                      reread.authPass == AsWritten(settings.authPass) &&
                      reread.privPass == AsWritten(settings.privPass) &&
                      reread.context == AsWritten(settings.context);
    if (!same) {
        __builtin_trap();
    }
    return 0;
}
