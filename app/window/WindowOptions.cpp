/*
 * Turns the window's command line into a TWindowOptions: either text to print with an exit code
 * (help text, or a usage error with code 2), or a preset of device fields. ParseWindowOptions
 * checks the options in turn and returns at the first problem. TWindowPreset::ApplyTo later copies
 * only the fields that were given onto the form's settings and leaves the others as they stand.
 */
#include "app/window/WindowOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "app/ChoiceTable.h"
#include "app/VersionChoices.h"

namespace snmpwex::window {

namespace {
constexpr int kExitUsage = 2;

TWindowOptions Usage(const QString& aText) {
    TWindowOptions result;
    result.exitCode = kExitUsage;
    // For example, a bad port gives "snmpwex: --port must be a number from 1 to 65535: '0'"
    // followed by the line pointing to --help.
    result.err = "snmpwex: " + aText.toStdString() + "\nTry 'snmpwex --help'.\n";
    return result;
}
}  // namespace

void TWindowPreset::ApplyTo(TFormSettings& aSettings) const {
    if (host) {
        aSettings.ip = *host;
    }
    if (port) {
        aSettings.port = *port;
    }
    if (version) {
        aSettings.version = *version;
    }
    if (community) {
        aSettings.community = *community;
    }
}

TWindowOptions ParseWindowOptions(const QStringList& aArguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The SNMP tester's window. The options preset the device fields for this run; "
        "closing the window remembers the fields as they stand.");
    // Help is an ordinary option, so it is only looked at after parse errors and stray arguments,
    // and those errors take precedence over --help.
    const QCommandLineOption help(QStringList{"h", "help"}, "Show this help.");
    const QCommandLineOption host("host", "Device address or host name.", "ADDRESS");
    const QCommandLineOption port("port", "SNMP port of the device (1 to 65535).", "N");
    const QCommandLineOption version(
        "version", "SNMP version: " + QString::fromStdString(ChoiceWordList(kVersionChoices)) + ".",
        "1|2c|3");
    // --user is a second name for the same option and fills the same preset field.
    const QCommandLineOption community(QStringList{"community", "user"},
                                       "Community, or the SNMPv3 user.", "TEXT");
    parser.addOptions({help, host, port, version, community});
    // Unknown options and options without their value fail here.
    if (!parser.parse(aArguments)) {
        return Usage(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return Usage("unexpected argument '" + parser.positionalArguments().constFirst() + "'");
    }
    if (parser.isSet(help)) {
        TWindowOptions result;
        result.out = parser.helpText().toStdString();
        return result;
    }
    TWindowPreset preset;
    if (parser.isSet(host)) {
        preset.host = parser.value(host).toStdString();
    }
    if (parser.isSet(port)) {
        bool ok = false;
        const int number = parser.value(port).toInt(&ok);
        // toInt fails on text such as "80x", and the range check refuses values such as "0" and
        // "70000", so each of these ends with exit code 2.
        if (!ok || number < 1 || number > 65535) {
            return Usage("--port must be a number from 1 to 65535: '" + parser.value(port) + "'");
        }
        preset.port = number;
    }
    if (parser.isSet(version)) {
        // The text is matched in lower case, and an error quotes the lowered text.
        const QString text = parser.value(version).toLower();
        const TVersionChoiceEntry* entry = ChoiceEntryOfWord(kVersionChoices, text.toStdString());
        if (entry == nullptr) {
            return Usage("--version must be " +
                         QString::fromStdString(ChoiceWordList(kVersionChoices)) + ": '" + text +
                         "'");
        }
        // The preset stores the position that VersionPosition gives for the choice, not the choice
        // itself.
        preset.version = VersionPosition(entry->choice);
    }
    if (parser.isSet(community)) {
        preset.community = parser.value(community).toStdString();
    }
    TWindowOptions result;
    result.preset = preset;
    return result;
}

}  // namespace snmpwex::window
