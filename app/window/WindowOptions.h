// The window's command line: device presets for one run (handy for a desktop shortcut per
// device). They override what the settings file holds; closing the window then writes the
// fields as they stand, like any edit.
#pragma once

#include <optional>
#include <string>

#include <QString>
#include <QStringList>

#include "app/window/settings/FormSettings.h"

namespace snmpwex::window {

struct TWindowPreset {
    std::optional<std::string> host;
    std::optional<long long> port;
    // Position in the version list: 0 "SNMP v1", 1 "SNMP v2c", 2 "SNMP v3".
    std::optional<long long> version;
    std::optional<std::string> community;

    // Puts the presets over the remembered settings.
    void ApplyTo(TFormSettings& aSettings) const;
};

struct TWindowOptions {
    // Set when the window is to open; otherwise the program ends with exitCode after
    // printing out (standard output) and err (standard error).
    std::optional<TWindowPreset> preset;
    int exitCode = 0;
    std::string out;
    std::string err;
};

// aArguments with the program name first, as QCoreApplication::arguments() gives them.
TWindowOptions ParseWindowOptions(const QStringList& aArguments);

}  // namespace snmpwex::window
