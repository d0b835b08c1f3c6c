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

    bool operator==(const TFormSettings&) const = default;
};

// Reads the settings file. A missing or unreadable file gives every default, a missing key
// its default; an integer key whose value is not a decimal number in the 32-bit range of the
// window's spins and lists reads as its default too.
TFormSettings ReadFormSettings(const std::filesystem::path& aFile);
// The same from a settings text already read.
TFormSettings ReadFormSettings(const TIniText& aText);

// The "pass" and "key" lines of a settings file exactly as they stand in it (without the line
// feed), so that a file can be rewritten without touching them.
struct TStoredPassPhraseLines {
    std::optional<std::string> pass;
    std::optional<std::string> key;

    bool operator==(const TStoredPassPhraseLines&) const = default;
};

// Missing file: no lines. Throws std::runtime_error when an existing file cannot be read
// (its lines would otherwise be lost by the next write).
TStoredPassPhraseLines ReadStoredPassPhraseLines(const std::filesystem::path& aFile);

// Writes every key, in the order the window has always written them:
//   [device] ip, port, community
//   [request] kind (only when set), port, port64, oid, walkoid, walkbulk, timeout, oidlib, script
//   [local] bindip
//   [snmp] version, auth, enc, pass, key, context
// (each section once; "oidlib", "script" and "context" come last in the write sequence and so
// close their sections). Numbers and texts are written as they stand.
// The file is replaced atomically and gets mode 0600. Throws std::runtime_error with a
// readable message when it cannot be written; the old file then stays as it was.
// aWritePassPhrases true writes "pass" and "key" from aSettings, in clear, as the file format
// allows; false leaves them out, except for aKeptLines, which are written unchanged where
// "pass" and "key" belong.
void WriteFormSettings(const std::filesystem::path& aFile, const TFormSettings& aSettings,
                       bool aWritePassPhrases, const TStoredPassPhraseLines& aKeptLines = {});

}  // namespace snmpwex::window
