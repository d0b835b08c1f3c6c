// The window's remembered controls and the settings file that holds them between runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace snmpwex::window {

class TIniText;

// The stored request kind of a settings file without "kind": the number the request kind table
// gives "Custom OID:". This library reads the file on its own, without the table.
inline constexpr int kStoredKindWhenMissing = 3;

// Where the window stood and how large it was when it closed, in the desktop's coordinates.
struct TWindowPlace {
    long long x = 0;
    long long y = 0;
    long long width = 0;
    long long height = 0;

    bool operator==(const TWindowPlace&) const = default;
};

// The window's remembered controls, as the settings file holds them: raw numbers, so the
// window applies its own selection rules (a list position beyond the list selects nothing,
// a stored request kind that no request kind has leaves "Read Device Uptime" checked).
struct TFormSettings {
    std::string ip;                                    // [device] ip
    long long port = 161;                              // [device] port
    std::string community = "public";                  // [device] community
    std::optional<int> kind = kStoredKindWhenMissing;  // [request] kind; nullopt = none checked
    long long counter32Index = 1;                      // [request] port
    long long counter64Index = 1;                      // [request] port64
    std::string customOid;                             // [request] oid
    std::string walkOid;                               // [request] walkoid
    bool walkBulk = false;  // [request] walkbulk: "Walk with GetBulk", 0 or 1
    long long timeout = 2;  // [request] timeout
    std::string oidLib;     // [request] oidlib
    std::string script;     // [request] script
    long long bindIp = 0;   // [local] bindip: position in the Local IP list
    long long version = 0;  // [snmp] version: position in the version list
    long long auth = 0;     // [snmp] auth: position in the authentication list
    long long enc = 0;      // [snmp] enc: position in the encryption list
    std::string authPass;   // [snmp] pass (kept in the keyring, see TSettingsStore)
    std::string privPass;   // [snmp] key
    std::string context;    // [snmp] context
    // [window] x, y, width, height; nullopt when the file lacks one of them or a width or
    // height is not positive (the window then opens at its first size, centred).
    std::optional<TWindowPlace> place;

    bool operator==(const TFormSettings&) const = default;
};

// Reads the settings file. A missing or unreadable file gives every default, a missing key
// its default; an integer key whose value is not a decimal number in the 32-bit range of the
// window's spins and lists reads as its default too.
TFormSettings ReadFormSettings(const std::filesystem::path& aFile);
// The same from a settings text already read.
TFormSettings ReadFormSettings(const TIniText& aText);

// The "pass" and "key" lines of a settings file exactly as they stand in it (without the line
// feed).
struct TStoredPassPhraseLines {
    std::optional<std::string> pass;
    std::optional<std::string> key;

    bool operator==(const TStoredPassPhraseLines&) const = default;
};

// Missing file: no lines. Throws std::runtime_error when an existing file cannot be read.
TStoredPassPhraseLines ReadStoredPassPhraseLines(const std::filesystem::path& aFile);

// What a rewrite of the settings file does with its "pass" or its "key" line.
enum class TPassPhraseLine {
    pplRemove,  // no such line (the keyring holds the phrase, or the line is out of date)
    pplKeep,    // the file's line, if any, stays as it stands (no keyring has taken it yet)
    pplWrite,   // the phrase in clear, as the file format allows (the window never does)
};

struct TPassPhraseLines {
    TPassPhraseLine pass = TPassPhraseLine::pplRemove;
    TPassPhraseLine key = TPassPhraseLine::pplRemove;
};

inline constexpr TPassPhraseLines kPassPhrasesInClear{TPassPhraseLine::pplWrite,
                                                      TPassPhraseLine::pplWrite};

// Writes every key into the file as it stands, so that what an other version of the program
// keeps there survives: keys and sections this version does not know, comments and line ends
// stay in place, and each key of the window replaces its line. A new file gets them in the
// order the window has always written them:
//   [device] ip, port, community
//   [request] kind (only when set), port, port64, oid, walkoid, walkbulk, timeout, oidlib, script
//   [local] bindip
//   [snmp] version, auth, enc, pass, key, context
//   [window] x, y, width, height (only when the place is known)
// (each section once). Numbers and texts are written as they stand; a file without a line of
// the window's keys gets it after the last key of its section.
// The file is replaced atomically and gets mode 0600. Throws std::runtime_error with a
// readable message when it cannot be written, or when an existing file cannot be read (what it
// holds would be lost); the old file then stays as it was.
void WriteFormSettings(const std::filesystem::path& aFile, const TFormSettings& aSettings,
                       TPassPhraseLines aPassPhraseLines = {});

}  // namespace snmpwex::window
