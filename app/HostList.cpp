/*
 * Parses a device list's text into entries and turns each entry into one device's runner settings.
 * ParseHostList cuts the text into lines and hands each one to ParseHostLine. ParseHostLine drops
 * the comment and splits the rest into blank-separated words. It reads the first word as
 * address[:port] and every further word as a KEY=VALUE setting through TakeSetting. The first bad
 * line ends the whole parse with its number. ShardOf picks every n-th entry of the parsed list,
 * and DeviceSettings lays one entry's settings over the command-line defaults and checks that they
 * fit the SNMP version they end up with.
 */
#include "app/HostList.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/ChoiceTable.h"
#include "app/HostResolution.h"

namespace snmpwex {

namespace {

// Only space and tab separate words; every other control character is refused before splitting, in
// ParseHostLine.
constexpr std::string_view kBlanks = " \t";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// An empty or all-blank text gives an empty view, because find_first_not_of finds nothing.
std::string_view TrimBlanks(std::string_view aText) {
    const std::size_t first = aText.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = aText.find_last_not_of(kBlanks);
    return aText.substr(first, last - first + 1);
}

// The line without its comment: '#' at the start or after a blank. A '#' inside a word (a
// community "pub#lic") belongs to the word.
std::string_view WithoutComment(std::string_view aLine) {
    for (std::size_t i = 0; i < aLine.size(); ++i) {
        if (aLine[i] == '#' && (i == 0 || IsBlank(aLine[i - 1]))) {
            return aLine.substr(0, i);
        }
    }
    return aLine;
}

std::vector<std::string_view> Words(std::string_view aText) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < aText.size()) {
        const std::size_t first = aText.find_first_not_of(kBlanks, at);
        if (first == std::string_view::npos) {
            break;
        }
        // After the last word find_first_of gives npos; min clamps it to the size, so the last
        // word runs to the end of the text.
        const std::size_t end = std::min(aText.find_first_of(kBlanks, first), aText.size());
        words.push_back(aText.substr(first, end - first));
        at = end;
    }
    return words;
}

std::string Lower(std::string_view aText) {
    std::string lower(aText);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Keys that would carry a secret. Their values are never repeated in a message.
bool NamesASecret(const std::string& aKey) {
    // Any key that contains one of these substrings counts, so "authpass", "privkey" and "secret"
    // are all refused.
    return aKey.find("pass") != std::string::npos || aKey.find("key") != std::string::npos ||
           aKey.find("secret") != std::string::npos;
}

// The value is matched against the table's words after lower-casing. With no match, the error
// names every allowed word and the value as given, and aTarget stays unset.
template <typename TEntry, std::size_t N, typename TChoice>
std::optional<std::string> TakeChoice(const std::array<TEntry, N>& aChoices,
                                      const std::string& aKey, std::string_view aValue,
                                      std::optional<TChoice>& aTarget) {
    const TEntry* entry = ChoiceEntryOfWord(aChoices, Lower(aValue));
    if (entry == nullptr) {
        return aKey + "= must be " + ChoiceWordList(aChoices) + ": '" + std::string(aValue) + "'";
    }
    aTarget = entry->choice;
    return std::nullopt;
}

// One KEY=VALUE word into the entry; an error text when it is none.
std::optional<std::string> TakeSetting(std::string_view aWord, THostEntry& aEntry) {
    const std::size_t equals = aWord.find('=');
    const std::string key = Lower(aWord.substr(0, equals));
    // This check comes before the '=' check. Without '=', substr takes the whole word as the key,
    // so a bare "password" is refused as a pass phrase rather than as a malformed setting.
    if (NamesASecret(key)) {
        return "pass phrases are never taken from the hosts file ('" + key +
               "'); they come from the same places as for one device, per user name";
    }
    if (equals == std::string_view::npos) {
        return "'" + std::string(aWord) + "' is no setting: settings are written KEY=VALUE";
    }
    const std::string_view value = aWord.substr(equals + 1);
    if (value.empty()) {
        return key + "= needs a value";
    }
    // Each key may appear once per line; a repeat is an error, not an override by the later value.
    const auto once = [&](bool aGiven) -> std::optional<std::string> {
        if (aGiven) {
            return key + "= is given twice";
        }
        return std::nullopt;
    };
    // Keys are compared after lower-casing, so "Version=" works as well; community and user values
    // keep their case as written.
    if (key == "version") {
        if (auto twice = once(aEntry.version.has_value())) {
            return twice;
        }
        return TakeChoice(kVersionChoices, key, value, aEntry.version);
    }
    if (key == "community") {
        if (auto twice = once(aEntry.community.has_value())) {
            return twice;
        }
        aEntry.community = std::string(value);
        return std::nullopt;
    }
    if (key == "user") {
        if (auto twice = once(aEntry.user.has_value())) {
            return twice;
        }
        aEntry.user = std::string(value);
        return std::nullopt;
    }
    if (key == "auth") {
        if (auto twice = once(aEntry.auth.has_value())) {
            return twice;
        }
        return TakeChoice(kAuthChoices, key, value, aEntry.auth);
    }
    if (key == "priv") {
        if (auto twice = once(aEntry.priv.has_value())) {
            return twice;
        }
        return TakeChoice(kPrivChoices, key, value, aEntry.priv);
    }
    return "unknown setting '" + key + "' (known: version, community, user, auth, priv)";
}

bool HasControlCharacter(std::string_view aText) {
    return std::any_of(aText.begin(), aText.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 text is allowed; only control codes below 0x20 other
        // than tab, and 0x7f, are refused.
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

}  // namespace

std::string THostListError::Text() const {
    return "line " + std::to_string(line) + ": " + message;
}

std::variant<std::monostate, THostEntry, std::string> ParseHostLine(std::string_view aLine,
                                                                    int aLineNumber) {
    // Drops the '\r' of a CRLF line ending, which the control-character check would otherwise
    // refuse.
    if (!aLine.empty() && aLine.back() == '\r') {
        aLine.remove_suffix(1);
    }
    // The check runs on the whole line before the comment is removed, so a control character
    // inside a comment also rejects the line.
    if (HasControlCharacter(aLine)) {
        return std::string("control characters are not allowed in a line");
    }
    const std::vector<std::string_view> words = Words(TrimBlanks(WithoutComment(aLine)));
    if (words.empty()) {
        return std::monostate{};
    }
    THostEntry entry;
    entry.line = aLineNumber;
    entry.label = std::string(words.front());
    // A first word with '=' means the address was left out; the message names that key in lower
    // case.
    if (entry.label.find('=') != std::string::npos) {
        return "the line must start with the device's address, not with a setting ('" +
               Lower(entry.label.substr(0, entry.label.find('='))) + "=')";
    }
    const std::optional<TAddressAndPort> device = SplitAddressAndPort(entry.label);
    // An empty host, as from "[]" or ":161", is refused here because SplitAddressAndPort lets it
    // through.
    if (!device || device->host.empty()) {
        return "'" + entry.label +
               "' is no address[:port] (an IPv6 address with a port goes in brackets: "
               "[2001:db8::1]:161; ports run from 1 to 65535)";
    }
    entry.address = device->host;
    entry.port = device->port;
    // Words from the second one on are settings; the first bad one ends the line with its error.
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (std::optional<std::string> error = TakeSetting(words[i], entry)) {
            return *error;
        }
    }
    return entry;
}

THostListResult ParseHostList(std::string_view aText) {
    std::vector<THostEntry> entries;
    int number = 0;
    std::size_t at = 0;
    while (at < aText.size()) {
        const std::size_t end = std::min(aText.find('\n', at), aText.size());
        ++number;
        auto parsed = ParseHostLine(aText.substr(at, end - at), number);
        if (auto* error = std::get_if<std::string>(&parsed)) {
            return THostListError{number, std::move(*error)};
        }
        if (auto* entry = std::get_if<THostEntry>(&parsed)) {
            entries.push_back(std::move(*entry));
        }
        at = end + 1;
    }
    return entries;
}

std::vector<THostEntry> ShardOf(const std::vector<THostEntry>& aEntries, std::size_t aIndex,
                                std::size_t aCount) {
    std::vector<THostEntry> shard;
    // Shards are numbered from 1; index 0, an index above the count, or a count of 0 all give no
    // devices.
    if (aCount == 0 || aIndex == 0 || aIndex > aCount) {
        return shard;
    }
    // Example: with 10 entries, aIndex 2 and aCount 3 take positions 1, 4 and 7, which are the
    // 2nd, 5th and 8th devices.
    for (std::size_t i = aIndex - 1; i < aEntries.size(); i += aCount) {
        shard.push_back(aEntries[i]);
    }
    return shard;
}

std::variant<TDeviceSetup, std::string> DeviceSettings(const TDeviceDefaults& aDefaults,
                                                       const THostEntry& aEntry) {
    TDeviceSetup setup;
    TRunnerSettings& s = setup.settings;
    s = aDefaults.settings;
    // Cleared so that the command line's pass phrases do not carry over; the caller fills in those
    // of the device's user.
    s.authPass.clear();
    s.privPass.clear();
    s.address = aEntry.address;
    if (aEntry.port) {
        s.port = *aEntry.port;
    }
    // A literal IPv6 address turns IPv6 on even when the defaults leave it off; nothing here turns
    // it off.
    s.ipv6 = aDefaults.settings.ipv6 || IsIpv6Literal(aEntry.address);
    // The version comes from the line's version=, else a user= makes it SNMPv3, else the defaults'
    // version stays.
    if (aEntry.version) {
        s.version = *aEntry.version;
    } else if (aEntry.user) {
        s.version = TSnmpVersionChoice::svV3;
    }
    // The contradiction checks use the resulting version, so a community= on a line whose defaults
    // are SNMPv3 fails just as a user= with version=2c does.
    const bool v3 = s.version == TSnmpVersionChoice::svV3;
    if (v3 && aEntry.community) {
        return std::string("community= is for SNMP v1 and v2c; an SNMPv3 device takes user=");
    }
    if (!v3 && (aEntry.user || aEntry.auth || aEntry.priv)) {
        return std::string("user=, auth= and priv= are for SNMPv3 devices (version=3)");
    }
    if (aEntry.community) {
        s.community = *aEntry.community;
    }
    // For SNMPv3 the user name travels in the settings' community field.
    if (aEntry.user) {
        s.community = *aEntry.user;
    }
    if (aEntry.auth) {
        s.auth = *aEntry.auth;
    }
    if (aEntry.priv) {
        s.priv = *aEntry.priv;
    }
    if (!v3) {
        return setup;
    }
    // An SNMPv3 device needs a pass phrase when its line names the algorithm or the command line
    // gave --auth or --priv; v1 and v2c devices have already returned above.
    setup.needsAuthPass = aEntry.auth.has_value() || aDefaults.auth;
    setup.needsPrivPass = aEntry.priv.has_value() || aDefaults.priv;
    if (setup.needsPrivPass && !setup.needsAuthPass) {
        return std::string(
            "priv= needs auth= (or --auth): SNMPv3 privacy works only with authentication");
    }
    return setup;
}

}  // namespace snmpwex
