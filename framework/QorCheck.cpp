/*
 * Implements the base check. DoWork is the guarded entry: it either answers from a short-cut
 * setting or runs Work, and it turns any exception into a single error record through OnException,
 * OnError and SendMsgOnce. Work reloads the device address, writes the settings dump on request
 * and resets the per-run flags. Channel ids live in the property map as the "channelnames" text of
 * name/id line pairs and the "channelinfos" JSON object, and both are parsed afresh on each call.
 * Log lines go to the optional logger and, through FOnSendMessage, to the core; RequestID keeps
 * one process-wide hash cache under a shared mutex.
 */
#include "framework/QorCheck.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "framework/FrameworkKeys.h"
#include "framework/QorCodes.h"
#include "framework/QorDebugSwitches.h"
#include "framework/QorExceptions.h"
#include "framework/QorOptionsProbe.h"
#include "values/BooleanText.h"
#include "values/TextCase.h"

namespace snmpwex {

namespace {

// Line breaks ("\n\r", CR LF, lone CR, lone LF, in that order) become one blank each.
std::string LineBreaksToBlanks(std::string aText) {
    // Each pass copies the text between matches plus one blank per match into a new string and
    // swaps it in, so a later pass only sees what earlier passes left.
    const auto replaceAll = [&aText](std::string_view from) {
        std::string out;
        out.reserve(aText.size());
        size_t pos = 0;
        for (;;) {
            const size_t hit = aText.find(from, pos);
            if (hit == std::string::npos) {
                out.append(aText, pos, std::string::npos);
                break;
            }
            out.append(aText, pos, hit - pos);
            out += ' ';
            // The search resumes after the match, so a replaced break is never matched again;
            // every pattern passed here is non-empty.
            pos = hit + from.size();
        }
        aText.swap(out);
    };
    // Pairs go before lone characters: "x\r\ny" becomes "x y". Running lone CR first would give "x
    // y" with two blanks.
    replaceAll("\n\r");
    replaceAll("\r\n");
    replaceAll("\r");
    replaceAll("\n");
    return aText;
}

struct TChannelEntry {
    std::string Name;
    std::int32_t Id;
};

// Lines are split on LF with every CR dropped, then taken as name/id pairs. A last line without LF
// counts only when non-empty, and an odd trailing name is ignored. Example: "cpu\n2\nmem\nx\n"
// yields only {cpu, 2}.
std::vector<TChannelEntry> ParseChannelNames(const std::string& aText) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : aText) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else if (c != '\r') {
            current += c;
        }
    }
    if (!current.empty()) {
        lines.push_back(current);
    }
    std::vector<TChannelEntry> entries;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        try {
            size_t used = 0;
            // stoll skips leading blanks but must consume the rest of the line, so "2x" or "2 " is
            // rejected. Non-numbers and values outside int32 throw or fail the range test, and the
            // pair is dropped.
            const long long id = std::stoll(lines[i + 1], &used);
            if (used == lines[i + 1].size() && id >= std::numeric_limits<std::int32_t>::min() &&
                id <= std::numeric_limits<std::int32_t>::max()) {
                entries.push_back({lines[i], static_cast<std::int32_t>(id)});
            }
        } catch (const std::exception&) {
            // A pair whose id is no number names no channel.
        }
    }
    return entries;
}

// Unlike GetChannelId, the lookups built on this raise when the list is missing instead of
// treating it as empty.
std::vector<TChannelEntry> RequireChannelNames(THalPropertyMap& Data) {
    if (!Data.Exists(kKeyChannelNames)) {
        throw TQorException("Missing Channel Names");
    }
    return ParseChannelNames(Data.GetItem(kKeyChannelNames).Text());
}

// Any alerting mode other than occamLimits is written as limitmode 0.
nlohmann::json ChannelInfoJson(const TQorNewChannelInfo& aChannel) {
    const TQorUnit& unit = aChannel.UnitInfo();
    return nlohmann::json{
        {"name", aChannel.FName},
        {"internalname", aChannel.FInternalName},
        {"mode", static_cast<int>(aChannel.FMode)},
        {"unit", static_cast<int>(unit.FKind)},
        {"customunit", unit.FCustomUnit},
        {"speedsize", static_cast<int>(unit.FSpeedSize)},
        {"speedtime", static_cast<int>(unit.FSpeedTime)},
        {"volumesize", static_cast<int>(unit.FVolumeSize)},
        {"float", aChannel.FFloat},
        {"decimalmode", aChannel.FDecimalmode},
        {"decimaldigits", aChannel.FDecimaldigits},
        {"factor", aChannel.FFactor},
        {"lookup", aChannel.FValueLookupName},
        {"limitmode", aChannel.FAlertingMode == occamLimits ? 1 : 0},
        {"limitminwarning", aChannel.FLimitMinWarning},
        {"limitmaxwarning", aChannel.FLimitMaxWarning},
        {"limitminerror", aChannel.FLimitMinError},
        {"limitmaxerror", aChannel.FLimitMaxError},
        {"limiterrormsg", aChannel.FLimitErrorMsg},
        {"limitwarningmsg", aChannel.FLimitWarningMsg},
    };
}

// Writes aText to aPath, readable by its owner only (the dump describes a device's access).
void WritePrivateFile(const std::string& aPath, const std::string& aText) {
    const std::filesystem::path path(aPath);
    std::error_code ec;
    // The error-code overload does not throw, so the failure is rethrown here as filesystem_error
    // for WriteSettingsDump to log.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        throw std::filesystem::filesystem_error("cannot create folder", path.parent_path(), ec);
    }
    {
        std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw std::runtime_error("cannot write " + aPath);
        }
        ::chmod(aPath.c_str(), S_IRUSR | S_IWUSR);
        out << aText;
        if (!out) {
            throw std::runtime_error("cannot write " + aPath);
        }
    }
}

}  // namespace

std::string QorSettingText(THalPropertyMap& Data, std::string_view aKey) {
    return Data.Exists(aKey) ? Data.GetItem(aKey).AsString() : std::string();
}

bool QorSettingBoolText(THalPropertyMap& Data, std::string_view aKey, bool aDefault) {
    if (!Data.Exists(aKey)) {
        return aDefault;
    }
    // Unrecognised text yields no value, so the default applies just as for a missing key.
    return ParseBooleanText(Data.GetItem(aKey).AsString()).value_or(aDefault);
}

// --- construction ---

TQorCheck::TQorCheck() = default;

TQorCheck::TQorCheck(std::uint32_t aOriginalRequestId) : FOriginalRequestId(aOriginalRequestId) {}

TQorCheck::TQorCheck(std::uint32_t aOriginalRequestId, std::shared_ptr<IHalLogger> aLogIntf)
    : FLogIntf(std::move(aLogIntf)), FOriginalRequestId(aOriginalRequestId) {}

TQorCheck::~TQorCheck() = default;

std::unique_ptr<TQorCheck> TQorCheck::Create() const {
    return std::make_unique<TQorCheck>();
}

// --- work ---

void TQorCheck::loadHost(THalPropertyMap& Data) {
    // Only text that parses completely to 1 selects IPv6. "1 ", an empty text (stoll throws) or a
    // missing key all give 0 and IPv4. An empty host falls back to the loopback address of the
    // chosen family.
    std::int64_t version = 0;
    try {
        size_t used = 0;
        const std::string text = QorSettingText(Data, kKeyIpVersion);
        version = std::stoll(text, &used);
        if (used != text.size()) {
            version = 0;
        }
    } catch (const std::exception&) {
        version = 0;
    }
    if (version == 1) {
        FIPVersion = TIPVersion::IPv6;
        FHost = QorSettingText(Data, kKeyHostV6);
        if (FHost.empty()) {
            FHost = "::1";
        }
    } else {
        FIPVersion = TIPVersion::IPv4;
        FHost = QorSettingText(Data, kKeyHost);
        if (FHost.empty()) {
            FHost = "127.0.0.1";
        }
    }
}

void TQorCheck::BeginWork(THalPropertyMap& Data) {
    loadHost(Data);
}

void TQorCheck::EndWork(THalPropertyMap& Data) {
    (void)Data;
}

void TQorCheck::Work(THalPropertyMap& Data, TQorCheckResultMessage& ResultMsg) {
    (void)ResultMsg;
    // The address is loaded again here, so Work alone is enough even when BeginWork was not
    // called.
    loadHost(Data);
    const auto present = [&Data](std::string_view key) { return Data.Exists(key); };
    // Any one trigger suffices: writeresult "1" or "2", ptf or vmware writeresult "1", or a
    // non-empty result file name.
    const bool dump =
        (present(kKeyWriteResult) && (QorSettingText(Data, kKeyWriteResult) == "1" ||
                                      QorSettingText(Data, kKeyWriteResult) == "2")) ||
        (present(kKeyPtfWriteResult) && QorSettingText(Data, kKeyPtfWriteResult) == "1") ||
        (present(kKeyResultFile) && !QorSettingText(Data, kKeyResultFile).empty()) ||
        (present(kKeyVmwareWriteResult) && QorSettingText(Data, kKeyVmwareWriteResult) == "1");
    if (dump) {
        WriteSettingsDump(Data);
    }
    // Both flags are reset on every run; the DNS switch defaults to off when missing or
    // unreadable.
    FHasTimedOut = false;
    FUseDNSTime = QorSettingBoolText(Data, kKeyUseDnsTime, false);
}

bool TQorCheck::DoTimeout() {
    // The base check always reports true.
    return true;
}

// --- settings dump ---

bool TQorCheck::IsSecretSetting(const std::string& aKey) {
    // Matching is by lower-cased substring, so "SNMPCommunity" and "ssh_Passphrase" are both
    // masked.
    const std::string key = AsciiLowerText(aKey);
    static constexpr std::string_view kSecretParts[] = {"pass", "community", "snmpcomm", "secret"};
    return std::any_of(std::begin(kSecretParts), std::end(kSecretParts),
                       [&key](std::string_view part) { return key.find(part) != key.npos; });
}

std::string TQorCheck::SettingsDumpPath(THalPropertyMap& Data) {
    // Only '/' is replaced, so "12/3" gives "Result of Sensor 12_3.Data.txt"; a missing id gives
    // "Result of Sensor .Data.txt". Temppath is joined without adding a separator.
    std::string sensor = QorSettingText(Data, kKeySensorId);
    // The id names a file inside the dump folder, never another folder.
    std::replace(sensor.begin(), sensor.end(), '/', '_');
    return QorOptionsProbe().Temppath() + "Logs/sensors/" + "Result of Sensor " + sensor +
           ".Data.txt";
}

std::string TQorCheck::SettingsDumpText(THalPropertyMap& Data) {
    // Keys are sorted so the dump lists settings in the same order on every run; the exe parameter
    // cache is left out.
    std::vector<std::string> keys = Data.Keys();
    std::sort(keys.begin(), keys.end());
    std::string text;
    for (const auto& key : keys) {
        if (key == kKeyExeParamsCache || !Data.Exists(key)) {
            continue;
        }
        THalProperty& property = Data.GetItem(key);
        std::string value = property.AsString();
        // A value is masked when either the key looks secret or the property carries the encrypted
        // flag.
        if (IsSecretSetting(key) || property.FlagSet().Contains(ppfEncrypted)) {
            value = "*********";
        }
        std::string escaped;
        // Only CR LF pairs are rewritten, into the marker text shown, which itself ends in a real
        // CR LF; lone CR or LF characters are copied unchanged.
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
                escaped += "'#$D#$A + \r\n'";
                ++i;
            } else {
                escaped += value[i];
            }
        }
        text += "Data['" + key + "'].asString := '" + escaped + "';\r\n";
    }
    return text;
}

void TQorCheck::WriteSettingsDump(THalPropertyMap& Data) {
    // A diagnostic file that cannot be written must not cost the measurement.
    try {
        // Path and text are both built inside the try, so a failing Temppath or an unreadable
        // property is logged too.
        WritePrivateFile(SettingsDumpPath(Data), SettingsDumpText(Data));
    } catch (const std::exception& e) {
        DoLog(std::string("Settings dump failed: ") + e.what(), THalLogLevel::Warning);
    }
}

// --- addresses ---

THalIP TQorCheck::GetHostIP() const {
    return ResolveHostAddress(FHost, FIPVersion == TIPVersion::IPv6);
}

THalIP TQorCheck::GetLocalIP() const {
    // Only the probe options' LocalIPv6 is consulted; an empty or unparsable value gives the
    // default THalIP.
    const std::string local = QorOptionsProbe().LocalIPv6();
    if (!local.empty()) {
        if (auto ip = THalIP::Parse(local)) {
            return *ip;
        }
    }
    return THalIP{};
}

// Only IPv4 is asked for, and the first result is used.
std::string TQorCheck::ResolveHost(const std::string& AHost) const {
    if (FUseDNSTime) {
        return AHost;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    // On failure the call returns before freeaddrinfo, which is reached only after getaddrinfo
    // succeeded.
    if (::getaddrinfo(AHost.c_str(), nullptr, &hints, &result) != 0) {
        return AHost;
    }
    std::string text = AHost;
    if (result != nullptr) {
        if (auto ip = THalIP::FromSockaddr(result->ai_addr)) {
            text = ip->ToString();
        }
    }
    ::freeaddrinfo(result);
    return text;
}

// --- results ---

void TQorCheck::OnError(std::uint16_t ErrorType, TQorCheckResultMessage& resmsg,
                        const std::string& ErrorMsg, std::int32_t ErrorID, THalPropertyMap& Data) {
    // SetCount(1) leaves exactly one record, so records written before the error do not survive.
    // record refers into FData.
    resmsg.SetCount(1);
    TQorData& record = resmsg.FData.front();
    record.Time = QorTime().NowUTC();
    record.Event = ErrorType;
    record.ChannelID = -1;
    record.ValueI = static_cast<std::int64_t>(ErrorID);
    SendMsgOnce(ErrorMsg, resmsg, Data);
}

void TQorCheck::OnException(std::uint16_t ErrorType, TQorCheckResultMessage& resmsg,
                            THalPropertyMap& Data, const std::exception& E) {
    // Socket errors always get qeSocketError whatever ErrorType was passed. The error id carried
    // in ValueI is the socket's LastError, the reply code, or the help context, which is 0 unless
    // E is a TQorException.
    if (const auto* socket = dynamic_cast<const TSocketException*>(&E)) {
        OnError(qeSocketError, resmsg, QorCodeSocketError(socket->LastError(), E.what()),
                socket->LastError(), Data);
    } else if (const auto* reply = dynamic_cast<const TReplyException*>(&E)) {
        OnError(ErrorType, resmsg, QorCodeReplyError(reply->ReplyCode(), E.what()),
                reply->ReplyCode(), Data);
    } else {
        std::int32_t context = 0;
        if (const auto* qor = dynamic_cast<const TQorException*>(&E)) {
            context = qor->HelpContext();
        }
        OnError(ErrorType, resmsg, QorCodeException(context, E.what()), context, Data);
    }
}

void TQorCheck::SendMsgOnce(std::string Msg, TQorCheckResultMessage& ResMsg,
                            THalPropertyMap& Data) {
    // Breaks are blanked before the comparison and before storing, so "lastmsg" is kept in the
    // same form. With last "#E0 boom", the text "#E0\r\nboom" is suppressed.
    Msg = LineBreaksToBlanks(std::move(Msg));
    const std::string last = QorSettingText(Data, kKeyLastMsg);
    if ((Msg != last && Msg != kQorNoChange) || DebugResendMessage()) {
        Data.GetItem(kKeyLastMsg).SetAsString(Msg);
        // An empty text is sent as a single LF, since an empty FMsg is what a suppressed message
        // looks like.
        ResMsg.FMsg = Msg.empty() ? std::string("\n") : Msg;
    } else {
        ResMsg.FMsg.clear();
    }
    // The failed flag is cleared on success even when the text itself is suppressed.
    if (Msg == kQorCodeSuccess) {
        Data.GetItem(kKeyCheckFailed).SetAsBoolean(false);
    }
}

void TQorCheck::SendWaitResponse(TQorCheckResultMessage& resmsg, THalPropertyMap& Data) {
    TQorData record;
    record.Time = QorTime().NowUTC();
    record.Event = qeWaitResponse;
    record.ChannelID = -1;
    record.ValueI = 0;
    // assign replaces all records with the one wait record. The empty text then goes out as LF
    // unless "lastmsg" is already empty.
    resmsg.FData.assign(1, record);
    SendMsgOnce(std::string(), resmsg, Data);
}

void TQorCheck::Progress(int Percent, const std::string& Msg) {
    if (FOnQorCheckstatus) {
        FOnQorCheckstatus(Percent, Msg);
    }
}

void TQorCheck::StoreValuePersistent(const std::string& key, const std::string& value,
                                     THalPropertyMap& Data) {
    if (key.empty()) {
        throw TQorException("Error storing data: missing key");
    }
    // An unchanged value sends nothing; otherwise the local copy is updated even when no sender is
    // set.
    if (Data.Exists(key) && Data.GetItem(key).AsString() == value) {
        return;
    }
    auto message = std::make_unique<TQorStoreSettingMessage>(key, value);
    if (FOnSendMessage) {
        FOnSendMessage(std::move(message));
    }
    Data.GetItem(key).SetAsString(value);
}

std::int32_t TQorCheck::GetSensorID(THalPropertyMap* aData, std::int32_t aDefVal) {
    if (aData == nullptr || !aData->Exists(kKeySensorId)) {
        return aDefVal;
    }
    // AsInteger is narrowed to int32.
    return static_cast<std::int32_t>(aData->GetItem(kKeySensorId).AsInteger());
}

void TQorCheck::StartTimer() {
    fstart = MonotonicMs();
}

std::int64_t TQorCheck::GetTime() const {
    const std::int64_t diff = MonotonicMs() - fstart;
    return diff < 0 ? 0 : diff;
}

// --- logging ---

void TQorCheck::DoLog(const std::string& aText, THalLogContext aLogContext,
                      THalLogLevel aLogLevel) {
    if (FLogIntf) {
        FLogIntf->Log(aText, aLogContext, aLogLevel);
    }
}

void TQorCheck::DoLog(const std::string& aText, THalLogLevel aLogLevel) {
    DoLog(aText, THalLogContext::Probe, aLogLevel);
}

void TQorCheck::DoLog(THalPropertyMap* aData, const std::string& aText, THalLogLevel aLogLevel,
                      bool aToCore) {
    // Without data the id shows as 0 and no position suffix is added.
    std::string text = "Sensor[" + std::to_string(GetSensorID(aData, 0)) + "]: " + aText;
    if (aData != nullptr) {
        text += " (position=" + std::to_string(aData->Position()) + ")";
    }
    DoLog(text, THalLogContext::Sensor, aLogLevel);
    if (aToCore) {
        DoLogCore(aData, text);
    }
}

void TQorCheck::DoLog(THalPropertyMap* aData, const std::string& aText, const std::exception& E,
                      THalLogLevel aLogLevel, bool aToCore) {
    DoLog(aData, aText + " " + E.what(), aLogLevel, aToCore);
}

void TQorCheck::DoLogCore(THalPropertyMap* aData, const std::string& aText) {
    if (aData == nullptr) {
        DoLog("DoLogCore Error[Data is NULL] " + aText, THalLogLevel::Error);
        return;
    }
    const std::int32_t objectId = GetSensorID(aData, 0);
    // Core logging needs a sender and a positive sensor id; otherwise the text is logged locally
    // as an error.
    if (!FOnSendMessage || objectId <= 0) {
        DoLog(std::string("DoLogCore Error[") + "No MSG Connection to Core " + "] " + aText,
              THalLogLevel::Error);
        return;
    }
    auto message = std::make_unique<TQorLogMessage>();
    message->FLogMsg = aText;
    message->FObjectID = objectId;
    message->FPriority = 2;
    message->FDataKindCode = 614;
    FOnSendMessage(std::move(message));
}

// --- guarded entry ---

std::unique_ptr<TQorCheckResultMessage> TQorCheck::DoWork(THalPropertyMap& Data) {
    auto result = std::make_unique<TQorCheckResultMessage>();
    const auto isTrue = [&Data](std::string_view key) {
        return Data.Exists(key) && Data.GetItem(key).AsBoolean();
    };
    try {
        // Position markers 100 to 110 record how far DoWork got, and DoLog appends the position to
        // each line. Short-cuts are tried in a fixed order: simulate, ipver, blockedsens,
        // notonpod. An "ipver" that is neither "v6" nor "v4" returns an empty result without
        // running Work.
        Data.SetPosition(100);
        if (isTrue(kKeySimulate)) {
            Data.SetPosition(101);
            OnError(qeError, *result, QorCodeMessage(34), 34, Data);
        } else if (Data.Exists(kKeyIpVer)) {
            Data.SetPosition(102);
            const std::string ipver = QorSettingText(Data, kKeyIpVer);
            if (ipver == "v6") {
                OnError(qeError, *result, QorCodeMessage(113), 113, Data);
            } else if (ipver == "v4") {
                OnError(qeError, *result, QorCodeMessage(114), 114, Data);
            }
        } else if (isTrue(kKeyBlockedSens)) {
            Data.SetPosition(103);
            OnError(qeBlocked, *result, QorCodeMessage(55), 55, Data);
        } else if (isTrue(kKeyNotOnPod)) {
            Data.SetPosition(104);
            OnError(qeError, *result, QorCodeMessage(261), 261, Data);
        } else {
            Data.SetPosition(105);
            Work(Data, *result);
            Data.SetPosition(106);
            // In failover mode the records of channel -1003 are removed after Work.
            if (QorOptionsProbe().Failover()) {
                Data.SetPosition(107);
                auto& records = result->FData;
                records.erase(
                    std::remove_if(records.begin(), records.end(),
                                   [](const TQorData& r) { return r.ChannelID == -1003; }),
                    records.end());
            }
        }
    } catch (const std::exception& e) {
        const std::string message = e.what();
        // A message starting with '#' or '@' is passed on unchanged as the error text with id -1.
        // For example, "#E5 x" becomes exactly that message, while other messages are coded by
        // OnException.
        if (!message.empty() && (message[0] == '#' || message[0] == '@')) {
            Data.SetPosition(108);
            OnError(qeError, *result, message, -1, Data);
        } else {
            Data.SetPosition(109);
            OnException(qeWorkException, *result, Data, e);
        }
    }
    Data.SetPosition(110);
    return result;
}

// --- channels ---

std::int32_t TQorCheck::getChannelCount(THalPropertyMap& Data) {
    // Only well-formed pairs are counted.
    return static_cast<std::int32_t>(RequireChannelNames(Data).size());
}

std::int32_t TQorCheck::FindChannelId(THalPropertyMap& Data, const std::string& aName) {
    for (const auto& entry : RequireChannelNames(Data)) {
        if (entry.Name == aName) {
            return entry.Id;
        }
    }
    return -1;
}

std::string TQorCheck::GetChannelName(THalPropertyMap& Data, std::int32_t aId) {
    for (const auto& entry : RequireChannelNames(Data)) {
        if (entry.Id == aId) {
            return entry.Name;
        }
    }
    throw TQorException("Missing ChannelId: " + std::to_string(aId));
}

std::int32_t TQorCheck::GetChannelId(THalPropertyMap& Data, const TQorNewChannelInfo& aChannel) {
    std::vector<TChannelEntry> entries;
    if (Data.Exists(kKeyChannelNames)) {
        entries = ParseChannelNames(Data.GetItem(kKeyChannelNames).Text());
    }
    // With FFirstDynamicChannelId 2, ids {0, 1} give the new id 2 and ids {0, 7} give 8. A listed
    // name returns its own id without any change.
    std::int32_t highest = FFirstDynamicChannelId - 1;
    for (const auto& entry : entries) {
        if (entry.Name == aChannel.FName) {
            return entry.Id;
        }
        highest = std::max(highest, entry.Id);
    }
    nlohmann::json infos = nlohmann::json::object();
    const std::string infoText = QorSettingText(Data, kKeyChannelInfos);
    if (!infoText.empty()) {
        // Parsing without exceptions yields a discarded value for bad JSON, which fails the object
        // test. That failure raises before anything is written.
        infos = nlohmann::json::parse(infoText, nullptr, false);
        if (!infos.is_object()) {
            throw TQorException("Error in TQorCheck.GetChannelId, invalid JSOn in channelinfos");
        }
    }
    if (highest == std::numeric_limits<std::int32_t>::max()) {
        throw TQorException("Error in TQorCheck.GetChannelId, no free channel id");
    }
    const std::int32_t id = highest + 1;
    std::string names;
    // The list is rebuilt from the parsed pairs, so malformed pairs are dropped from
    // "channelnames".
    for (const auto& entry : entries) {
        names += entry.Name + "\n" + std::to_string(entry.Id) + "\n";
    }
    names += aChannel.FName + "\n" + std::to_string(id) + "\n";
    Data.GetItem(kKeyChannelNames).SetText(names);
    // An existing info entry for the same id text is overwritten.
    infos[std::to_string(id)] = ChannelInfoJson(aChannel);
    Data.GetItem(kKeyChannelInfos).SetAsString(infos.dump());
    if (FOnQorNewChannel) {
        FOnQorNewChannel(aChannel, id, GetSensorID(&Data, 0));
    }
    return id;
}

// --- request ids ---

std::uint32_t TQorCheck::RequestID(const std::string& aClassName) {
    // Function-local statics are shared by every check in the process: lookups take the shared
    // lock and insertion the unique one. Two threads may hash the same name, and emplace keeps the
    // first of the equal values.
    static std::shared_mutex lock;
    static std::unordered_map<std::string, std::uint32_t> cache;
    {
        std::shared_lock read(lock);
        if (auto it = cache.find(aClassName); it != cache.end()) {
            return it->second;
        }
    }
    // "TQorCheckPing" hashes "ping". Any name of nine characters or fewer hashes the empty text,
    // so all such names share one id.
    const std::string key =
        AsciiLowerText(aClassName.size() > 9 ? aClassName.substr(9) : std::string());
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 16777619u;
    }
    std::unique_lock write(lock);
    cache.emplace(aClassName, hash);
    return hash;
}

}  // namespace snmpwex
