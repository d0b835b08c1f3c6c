// Base of the single checks. A check is created empty, receives the settings as a property
// map together with a result message created by the caller, fills the message and is freed
// by the caller. Failed measurements become error records with coded texts, never
// exceptions; failures of the preparation are raised to the caller.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "framework/HalIP.h"
#include "framework/HalProperty.h"
#include "framework/QorMessages.h"
#include "framework/QorNewChannel.h"
#include "framework/QorTime.h"

namespace snmpwex {

enum class TIPVersion : std::int32_t { IPv4 = 0, IPv6 = 1 };

enum class THalLogContext { Probe, Sensor, Core };
enum class THalLogLevel { Debug, Info, Warning, Error };

// Where a check's diagnostic lines go.
class IHalLogger {
  public:
    virtual ~IHalLogger() = default;
    virtual void Log(const std::string& aText, THalLogContext aContext, THalLogLevel aLevel) = 0;
};

using TQorCheckStatus = std::function<void(int Percent, const std::string& Msg)>;
using TQorNewChannel =
    std::function<void(const TQorNewChannelInfo& channel, std::int32_t id, std::int32_t SensorID)>;
// The receiver takes ownership of the message.
using TQorSendMessage = std::function<void(std::unique_ptr<THalMessage> msg)>;

class TQorCheck {
  public:
    TQorCheck();
    explicit TQorCheck(std::uint32_t aOriginalRequestId);
    TQorCheck(std::uint32_t aOriginalRequestId, std::shared_ptr<IHalLogger> aLogIntf);
    virtual ~TQorCheck();

    TQorCheck(const TQorCheck&) = delete;
    TQorCheck& operator=(const TQorCheck&) = delete;

    // Turns a caught exception into an error result: socket errors give event 104 and
    // "#S<n> <message>", reply errors "#C<code> <message>", everything else
    // "#E<help context> <message>".
    virtual void OnException(std::uint16_t ErrorType, TQorCheckResultMessage& resmsg,
                             THalPropertyMap& Data, const std::exception& E);
    // A new check of the same class with default fields.
    virtual std::unique_ptr<TQorCheck> Create() const;
    // Exactly one record (Time now, Event ErrorType, ChannelID -1, ValueI ErrorID), then the
    // text through SendMsgOnce.
    virtual void OnError(std::uint16_t ErrorType, TQorCheckResultMessage& resmsg,
                         const std::string& ErrorMsg, std::int32_t ErrorID, THalPropertyMap& Data);
    virtual void BeginWork(THalPropertyMap& Data);
    // The base step of every single check: device address, settings dump on request,
    // time-out mark and the DNS switch.
    virtual void Work(THalPropertyMap& Data, TQorCheckResultMessage& ResultMsg);
    virtual void EndWork(THalPropertyMap& Data);
    // The id of the channel named like aChannel; a channel not yet listed gets the next free
    // id (at least FFirstDynamicChannelId), is recorded in "channelnames" and
    // "channelinfos" and announced through OnQorNewChannel.
    virtual std::int32_t GetChannelId(THalPropertyMap& Data, const TQorNewChannelInfo& aChannel);
    virtual bool DoTimeout();

    // Device address from "ipversion" and "host" / "hostv6" (defaults 127.0.0.1 and ::1).
    void loadHost(THalPropertyMap& Data);
    // Resolves FHost for FIPVersion; raises TResolveException when it cannot.
    THalIP GetHostIP() const;
    // The probe options' LocalIPv6 when it parses, else the empty value.
    THalIP GetLocalIP() const;
    // AHost unchanged with FUseDNSTime; else its IPv4 address as text, or AHost when it does
    // not resolve.
    std::string ResolveHost(const std::string& AHost) const;

    // Delivers Msg into ResMsg.FMsg only when it differs from "lastmsg" (or the
    // "ResendMessage" switch is on); otherwise FMsg is emptied.
    void SendMsgOnce(std::string Msg, TQorCheckResultMessage& ResMsg, THalPropertyMap& Data);
    void SendWaitResponse(TQorCheckResultMessage& resmsg, THalPropertyMap& Data);
    void Progress(int Percent, const std::string& Msg);
    // Stores a setting and asks the core to keep it; raises for an empty key.
    void StoreValuePersistent(const std::string& key, const std::string& value,
                              THalPropertyMap& Data);
    // "sensorid" of aData as integer; aDefVal without aData or without the key.
    static std::int32_t GetSensorID(THalPropertyMap* aData, std::int32_t aDefVal);

    void StartTimer();
    // Milliseconds since StartTimer (0 when the difference overflows).
    std::int64_t GetTime() const;

    // Diagnostics through the logger; without one (and without a core) they do nothing.
    void DoLog(const std::string& aText, THalLogContext aLogContext, THalLogLevel aLogLevel);
    void DoLog(const std::string& aText, THalLogLevel aLogLevel);
    // "Sensor[<id>]: <text> (position=<marker>)", also to the core when aToCore is set.
    void DoLog(THalPropertyMap* aData, const std::string& aText, THalLogLevel aLogLevel,
               bool aToCore = false);
    void DoLog(THalPropertyMap* aData, const std::string& aText, const std::exception& E,
               THalLogLevel aLogLevel, bool aToCore = false);
    // Sends the text to the core as a log message (priority 2, data kind 614).
    void DoLogCore(THalPropertyMap* aData, const std::string& aText);

    // The guarded entry point: a new result; the settings "simulate", "ipver", "blockedsens"
    // and "notonpod" short-cut the work, exceptions from Work become error results.
    std::unique_ptr<TQorCheckResultMessage> DoWork(THalPropertyMap& Data);

    // Channel bookkeeping in "channelnames" (alternating lines: name, id) and
    // "channelinfos" (JSON object by id).
    std::int32_t getChannelCount(THalPropertyMap& Data);
    // -1 when no channel has that name.
    std::int32_t FindChannelId(THalPropertyMap& Data, const std::string& aName);
    std::string GetChannelName(THalPropertyMap& Data, std::int32_t aId);

    // Stable id of a check class: a hash of the lower-cased class name without its first
    // nine characters, cached per name.
    static std::uint32_t RequestID(const std::string& aClassName);

    // The settings dump that Work writes on request: one line per setting, passwords and
    // communities masked.
    static std::string SettingsDumpText(THalPropertyMap& Data);
    // Path of the settings dump for Data.
    static std::string SettingsDumpPath(THalPropertyMap& Data);
    // Whether a setting holds a secret (pass phrases, passwords, communities; any key case).
    static bool IsSecretSetting(const std::string& aKey);

    // Properties.
    TIPVersion IPVersion() const { return FIPVersion; }
    void SetIPVersion(TIPVersion aValue) { FIPVersion = aValue; }
    const std::string& Host() const { return FHost; }
    void SetHost(const std::string& aValue) { FHost = aValue; }
    std::int32_t CodePage() const { return FCodePage; }
    void SetCodePage(std::int32_t aValue) { FCodePage = aValue; }
    const std::shared_ptr<IHalLogger>& Log() const { return FLogIntf; }
    void SetLog(std::shared_ptr<IHalLogger> aValue) { FLogIntf = std::move(aValue); }
    void SetOnQorCheckStatus(TQorCheckStatus aValue) { FOnQorCheckstatus = std::move(aValue); }
    void SetOnQorNewChannel(TQorNewChannel aValue) { FOnQorNewChannel = std::move(aValue); }
    void SetOnSendMessage(TQorSendMessage aValue) { FOnSendMessage = std::move(aValue); }
    bool UseDNSTime() const { return FUseDNSTime; }
    bool HasTimedOut() const { return FHasTimedOut; }
    std::int32_t WorkTimeout() const { return FWorkTimeout; }
    std::uint32_t OriginalRequestId() const { return FOriginalRequestId; }

  protected:
    void WriteSettingsDump(THalPropertyMap& Data);

    std::int64_t fstart = 0;
    TQorCheckStatus FOnQorCheckstatus;
    TQorNewChannel FOnQorNewChannel;
    TQorSendMessage FOnSendMessage;
    TIPVersion FIPVersion = TIPVersion::IPv4;
    std::string FHost;
    std::int32_t FWorkTimeout = 5000;
    bool FHasTimedOut = false;
    TDateTime Fstarttime = 0;
    bool FUseDNSTime = false;
    std::int32_t FCodePage = 0;
    std::int32_t FFirstDynamicChannelId = 2;
    std::shared_ptr<IHalLogger> FLogIntf;
    std::uint32_t FOriginalRequestId = 0;
};

// Reads a setting as text without creating it: empty when the key is missing.
std::string QorSettingText(THalPropertyMap& Data, std::string_view aKey);
// Reads a setting as a Boolean text ("true"/"false" any case, or a number, 0 = false);
// aDefault when missing or neither.
bool QorSettingBoolText(THalPropertyMap& Data, std::string_view aKey, bool aDefault);

}  // namespace snmpwex
