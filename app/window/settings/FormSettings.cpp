/*
 * Maps TFormSettings to and from the settings file's INI keys. Reading goes through TIniText and
 * TSettingsReader, which overwrite a field only when its key is present and valid, so each field
 * otherwise keeps its default. The window place is accepted only as a complete set. Writing loads
 * the existing file into a TIniWriter, then sets or removes each key in a fixed order, which is
 * also the order a new file gets. The resulting text goes to WriteFileAtomically with mode 0600.
 */
#include "app/window/settings/FormSettings.h"

#include <cstdint>
#include <exception>
#include <limits>

#include "app/window/settings/AtomicFile.h"
#include "app/window/settings/IniText.h"
#include "values/FormatSettings.h"
#include "values/TextTrim.h"

namespace snmpwex::window {

namespace {

struct TKey {
    std::string_view section;
    std::string_view name;
};

constexpr TKey kIp{"device", "ip"};
constexpr TKey kPort{"device", "port"};
constexpr TKey kCommunity{"device", "community"};
constexpr TKey kKind{"request", "kind"};
// The [request] port and port64 keys are request keys of their own, separate from [device] port.
constexpr TKey kCounter32Index{"request", "port"};
constexpr TKey kCounter64Index{"request", "port64"};
constexpr TKey kCustomOid{"request", "oid"};
constexpr TKey kWalkOid{"request", "walkoid"};
constexpr TKey kWalkBulk{"request", "walkbulk"};
constexpr TKey kTimeout{"request", "timeout"};
constexpr TKey kOidLib{"request", "oidlib"};
constexpr TKey kScript{"request", "script"};
constexpr TKey kBindIp{"local", "bindip"};
constexpr TKey kVersion{"snmp", "version"};
constexpr TKey kAuth{"snmp", "auth"};
constexpr TKey kEnc{"snmp", "enc"};
constexpr TKey kAuthPass{"snmp", "pass"};
constexpr TKey kPrivPass{"snmp", "key"};
constexpr TKey kContext{"snmp", "context"};
constexpr TKey kWindowX{"window", "x"};
constexpr TKey kWindowY{"window", "y"};
constexpr TKey kWindowWidth{"window", "width"};
constexpr TKey kWindowHeight{"window", "height"};

// The settings file's texts and numbers, read with the defaults of a missing key.
class TSettingsReader {
  public:
    explicit TSettingsReader(const TIniText& aText) : FText(aText) {}

    // A missing key leaves aValue untouched. A present one is taken as it stands, blanks included.
    void Text(const TKey& aKey, std::string& aValue) const {
        if (auto value = FText.Value(aKey.section, aKey.name)) {
            aValue = std::move(*value);
        }
    }

    template <typename TNumber>
    void Number(const TKey& aKey, TNumber& aValue) const {
        const auto value = FText.Value(aKey.section, aKey.name);
        if (!value) {
            return;
        }
        // Blanks around the number are dropped first. A value that does not parse, or lies outside
        // int32_t, leaves aValue as it was, so "port=99999999999" keeps 161.
        const auto number = ParseInt64(TrimText(*value));
        if (number && *number >= std::numeric_limits<int32_t>::min() &&
            *number <= std::numeric_limits<int32_t>::max()) {
            aValue = static_cast<TNumber>(*number);
        }
    }

  private:
    const TIniText& FText;
};

// All four numbers, or no place at all: half a place would put the window anywhere.
std::optional<TWindowPlace> ReadWindowPlace(const TSettingsReader& aRead) {
    // The sentinel can never come from the file, since Number only stores values in the int32_t
    // range. Being negative, it also fails the width and height tests below.
    constexpr long long kMissing = std::numeric_limits<long long>::min();
    TWindowPlace place{kMissing, kMissing, kMissing, kMissing};
    aRead.Number(kWindowX, place.x);
    aRead.Number(kWindowY, place.y);
    aRead.Number(kWindowWidth, place.width);
    aRead.Number(kWindowHeight, place.height);
    // For example, x=10, y=20 and width=800 with no height leave height at the sentinel, which is
    // not positive, so no place is returned.
    if (place.x == kMissing || place.y == kMissing || place.width <= 0 || place.height <= 0) {
        return std::nullopt;
    }
    return place;
}

TIniText readFileOrNothing(const std::filesystem::path& aFile) {
    try {
        return TIniText::FromFile(aFile);
    } catch (const std::exception&) {
        // The window must start even when its settings cannot be read; it then shows the
        // defaults, and writing on close reports the problem if it persists.
        return TIniText("");
    }
}

}  // namespace

TFormSettings ReadFormSettings(const std::filesystem::path& aFile) {
    return ReadFormSettings(readFileOrNothing(aFile));
}

TFormSettings ReadFormSettings(const TIniText& aText) {
    const TSettingsReader read(aText);
    TFormSettings s;
    read.Text(kIp, s.ip);
    read.Number(kPort, s.port);
    read.Text(kCommunity, s.community);
    // kind goes through a plain int because Number writes into a number. Starting from the default
    // means a file can never make kind nullopt.
    int kind = *s.kind;
    read.Number(kKind, kind);
    s.kind = kind;
    read.Number(kCounter32Index, s.counter32Index);
    read.Number(kCounter64Index, s.counter64Index);
    read.Text(kCustomOid, s.customOid);
    read.Number(kTimeout, s.timeout);
    read.Text(kWalkOid, s.walkOid);
    // Any non-zero number counts as checked, so "walkbulk=2" reads as true and is written back as
    // 1.
    long long walkBulk = 0;
    read.Number(kWalkBulk, walkBulk);
    s.walkBulk = walkBulk != 0;
    read.Number(kBindIp, s.bindIp);
    read.Number(kVersion, s.version);
    read.Number(kAuth, s.auth);
    read.Number(kEnc, s.enc);
    read.Text(kAuthPass, s.authPass);
    read.Text(kPrivPass, s.privPass);
    read.Text(kContext, s.context);
    read.Text(kOidLib, s.oidLib);
    read.Text(kScript, s.script);
    s.place = ReadWindowPlace(read);
    return s;
}

TStoredPassPhraseLines ReadStoredPassPhraseLines(const std::filesystem::path& aFile) {
    // Unlike ReadFormSettings, this throws on an unreadable existing file instead of reading it as
    // empty.
    const TIniText text = TIniText::FromFile(aFile);
    return TStoredPassPhraseLines{text.Line(kAuthPass.section, kAuthPass.name),
                                  text.Line(kPrivPass.section, kPrivPass.name)};
}

void WriteFormSettings(const std::filesystem::path& aFile, const TFormSettings& aSettings,
                       TPassPhraseLines aPassPhraseLines) {
    // ReadIniFile throws on an existing file it cannot read, before anything is written. That file
    // is therefore never replaced by one that lost its other keys.
    TIniWriter ini(ReadIniFile(aFile));
    const auto text = [&](const TKey& aKey, const std::string& aValue) {
        ini.Set(aKey.section, aKey.name, aValue);
    };
    const auto number = [&](const TKey& aKey, long long aValue) {
        ini.Set(aKey.section, aKey.name, std::to_string(aValue));
    };
    // pplKeep touches nothing: an existing line stays, and no line is added when there is none.
    const auto passPhrase = [&](const TKey& aKey, const std::string& aValue,
                                TPassPhraseLine aLine) {
        if (aLine == TPassPhraseLine::pplWrite) {
            text(aKey, aValue);
        } else if (aLine == TPassPhraseLine::pplRemove) {
            ini.Remove(aKey.section, aKey.name);
        }
    };

    // The order of these calls is the order a new file gets, since each added key goes after the
    // last key of its section.
    text(kIp, aSettings.ip);
    number(kPort, aSettings.port);
    text(kCommunity, aSettings.community);
    if (aSettings.kind) {
        number(kKind, *aSettings.kind);
    } else {
        ini.Remove(kKind.section, kKind.name);
    }
    number(kCounter32Index, aSettings.counter32Index);
    number(kCounter64Index, aSettings.counter64Index);
    text(kCustomOid, aSettings.customOid);
    text(kWalkOid, aSettings.walkOid);
    number(kWalkBulk, aSettings.walkBulk ? 1 : 0);
    number(kTimeout, aSettings.timeout);
    number(kBindIp, aSettings.bindIp);
    number(kVersion, aSettings.version);
    number(kAuth, aSettings.auth);
    number(kEnc, aSettings.enc);
    passPhrase(kAuthPass, aSettings.authPass, aPassPhraseLines.pass);
    passPhrase(kPrivPass, aSettings.privPass, aPassPhraseLines.key);
    text(kOidLib, aSettings.oidLib);
    text(kScript, aSettings.script);
    text(kContext, aSettings.context);
    // Without a place the window keys are left alone, so any x, y, width and height lines already
    // in the file stay as they were.
    if (aSettings.place) {
        number(kWindowX, aSettings.place->x);
        number(kWindowY, aSettings.place->y);
        number(kWindowWidth, aSettings.place->width);
        number(kWindowHeight, aSettings.place->height);
    }

    WriteFileAtomically(aFile, ini.Text(), 0600);
}

}  // namespace snmpwex::window
