// Messages of the check framework: the results that checks fill and the messages a check
// sends to the monitoring core. Every message can clone itself, tell its serialised size and
// write itself to or read itself from a byte stream, field by field in declared order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/HalProperty.h"
#include "framework/HalStream.h"
#include "framework/QorData.h"

namespace snmpwex {

class THalMessage {
  public:
    virtual ~THalMessage() = default;
    virtual std::unique_ptr<THalMessage> Clone() const = 0;
    // Bytes that Write produces (for a message holding a property map: at least that many).
    virtual std::int64_t Size() const { return 0; }
    virtual void Write(THalStreamWriter& aStream) const { (void)aStream; }
    virtual void Read(THalStreamReader& aStream) { (void)aStream; }
};

class TQorBaseMessage : public THalMessage {
  public:
    std::uint32_t FRequest = 0;
    std::int32_t FID = 0;

    std::int64_t Size() const override;
    void Write(THalStreamWriter& aStream) const override;
    void Read(THalStreamReader& aStream) override;
};

// Result of a single check: result records plus a (usually coded) message text.
class TQorCheckResultMessage : public TQorBaseMessage {
  public:
    std::uint32_t FUptime = 0;
    TQorDataArray FData;
    std::int16_t FPriority = 0;
    std::string FMsg;
    bool FNeedMore = false;
    std::int32_t FCode = -1;

    std::uint32_t Uptime() const { return FUptime; }
    void SetUptime(std::uint32_t aValue) { FUptime = aValue; }
    TQorDataArray& Data() { return FData; }
    const TQorDataArray& Data() const { return FData; }
    std::int16_t Priority() const { return FPriority; }
    void SetPriority(std::int16_t aValue) { FPriority = aValue; }
    const std::string& Msg() const { return FMsg; }
    void SetMsg(const std::string& aValue) { FMsg = aValue; }
    bool NeedMore() const { return FNeedMore; }
    void SetNeedMore(bool aValue) { FNeedMore = aValue; }
    std::int32_t Code() const { return FCode; }
    void SetCode(std::int32_t aValue) { FCode = aValue; }

    // Number of records; growing adds zero records.
    std::int32_t Count() const { return static_cast<std::int32_t>(FData.size()); }
    void SetCount(std::int32_t aCount);
    // Removes record aIndex, later ones move down; an index outside the list raises.
    void Delete(std::int32_t aIndex);
    // One record (Time aNow, Event aErrorType, ChannelID -1, ValueI aErrorID); FMsg = aErrorMsg.
    void SetMessageError(std::uint16_t aErrorType, const std::string& aErrorMsg,
                         std::int32_t aErrorID, TDateTime aNow);
    // True without records or when the first record's Event lies in 100..199.
    bool isError() const;
    // Copies the text and the records.
    void Assign(const TQorCheckResultMessage& aSource);
    std::unique_ptr<THalMessage> Clone() const override;

    // One line per record: "ID=.. Ch=.. Flags=.." and the value by kind; lines joined by CR LF.
    std::string ToString() const;
    void DumpResults(std::string& aStringBuilder) const;

    std::int64_t Size() const override;
    void Write(THalStreamWriter& aStream) const override;
    void Read(THalStreamReader& aStream) override;
};

// Result of a scan: a property map whose table "metaresult" lists what was found.
class TQorMetaCheckResultMessage : public TQorBaseMessage {
  public:
    TQorMetaCheckResultMessage();

    THalPropertyMap& Data() { return *FData; }
    const THalPropertyMap& Data() const { return *FData; }
    std::int32_t ErrorCode() const { return FErrorCode; }
    void SetErrorCode(std::int32_t aValue) { FErrorCode = aValue; }
    const std::string& Msg() const { return FMsg; }
    void SetMsg(const std::string& aValue) { FMsg = aValue; }

    // Copies map, text and error code.
    std::unique_ptr<THalMessage> Clone() const override;
    // "MetaEntries: " and the row count, then per row its index, ": " and its columns
    // joined by "|"; nothing without "metaresult".
    void DumpResults(std::string& aStringBuilder) const;
    // The cells of "metaresult", one vector of all its columns per row; no rows without
    // "metaresult" (a scan that failed leaves none).
    std::vector<std::vector<std::string>> ResultRows() const;

    std::int64_t Size() const override;
    void Write(THalStreamWriter& aStream) const override;
    void Read(THalStreamReader& aStream) override;

    std::unique_ptr<THalPropertyMap> FData;
    std::int32_t FErrorCode = 0;
    std::string FMsg;
};

// Asks the core to store a setting permanently.
class TQorStoreSettingMessage : public TQorBaseMessage {
  public:
    TQorStoreSettingMessage() = default;
    TQorStoreSettingMessage(std::string aKey, std::string aValue)
        : FKey(std::move(aKey)), FValue(std::move(aValue)) {}

    std::string FKey;
    std::string FValue;

    std::unique_ptr<THalMessage> Clone() const override;
    std::int64_t Size() const override;
    void Write(THalStreamWriter& aStream) const override;
    void Read(THalStreamReader& aStream) override;
};

// A log line for the core.
class TQorLogMessage : public TQorBaseMessage {
  public:
    std::string FLogMsg;
    std::int32_t FObjectID = 0;
    std::int32_t FPriority = 0;
    std::uint16_t FDataKindCode = 0;

    std::unique_ptr<THalMessage> Clone() const override;
    std::int64_t Size() const override;
    void Write(THalStreamWriter& aStream) const override;
    void Read(THalStreamReader& aStream) override;
};

}  // namespace snmpwex
