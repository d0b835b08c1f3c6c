/*
 * Implements cloning, sizing, text dumps and stream serialisation for the framework's messages.
 * Every derived Write and Read first delegates to TQorBaseMessage, which handles FRequest and FID,
 * and then handles its own fields in a fixed order. Read must therefore consume exactly what Write
 * produced, and Size must add the same widths. Texts are sized by TextSize, and result records
 * travel as fixed 28-byte blocks through TQorData::Write and Read.
 */
#include "framework/QorMessages.h"

#include <cstdio>
#include <stdexcept>

#include "framework/FrameworkKeys.h"

namespace snmpwex {

namespace {

constexpr const char* kCrLf = "\r\n";

// The size figure for a text is 4 bytes plus two per UTF-16 code unit. For example, "abc" gives 4
// + 6 = 10, and an empty text gives 4.
std::int64_t TextSize(const std::string& aText) {
    return 4 + 2 * static_cast<std::int64_t>(Utf16Length(aText));
}

// Writes the low byte first. For example, -2 (0xFFFE) goes out as FE FF.
void WriteInt16(THalStreamWriter& aStream, std::int16_t aValue) {
    const auto u = static_cast<std::uint16_t>(aValue);
    aStream.WriteByte(static_cast<std::uint8_t>(u & 0xFF));
    aStream.WriteByte(static_cast<std::uint8_t>(u >> 8));
}

std::int16_t ReadInt16(THalStreamReader& aStream) {
    const std::uint16_t lo = aStream.ReadByte();
    const std::uint16_t hi = aStream.ReadByte();
    // The inverse of WriteInt16: it joins the two bytes low-first and reinterprets the result as
    // signed, so FE FF reads back as -2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

std::string FloatText(double aValue) {
    char buf[64];
    // Uses up to 15 significant digits and drops trailing zeros. For example, 2.5 gives "2.5" and
    // 1e20 gives "1e+20".
    std::snprintf(buf, sizeof buf, "%.15g", aValue);
    return buf;
}

std::string RecordLine(const TQorData& aRecord) {
    std::string line = "ID=" + std::to_string(aRecord.SensorID) +
                       " Ch=" + std::to_string(aRecord.ChannelID) +
                       " Flags=" + std::to_string(aRecord.Flags);
    // Only counter, integer and float records get a value part. Every other kind, errors included,
    // shows just ID, channel and flags.
    switch (aRecord.Event) {
        case qeCounter:
            line += " Cntr=" + std::to_string(aRecord.ValueI);
            break;
        case qeInteger:
            line += " Int=" + std::to_string(aRecord.ValueI);
            break;
        case qeFloat:
            line += " Flt=" + FloatText(aRecord.ValueF());
            break;
        default:
            break;
    }
    return line;
}

}  // namespace

// --- TQorBaseMessage ---

std::int64_t TQorBaseMessage::Size() const {
    // The 8 bytes are FRequest (4) and FID (4); the THalMessage part adds 0.
    return THalMessage::Size() + 8;
}

void TQorBaseMessage::Write(THalStreamWriter& aStream) const {
    THalMessage::Write(aStream);
    aStream.WriteUInt32(FRequest);
    aStream.WriteInt32(FID);
}

void TQorBaseMessage::Read(THalStreamReader& aStream) {
    THalMessage::Read(aStream);
    FRequest = aStream.ReadUInt32();
    FID = aStream.ReadInt32();
}

// --- TQorCheckResultMessage ---

void TQorCheckResultMessage::SetCount(std::int32_t aCount) {
    // A negative count empties the list rather than being converted to a huge size_t.
    FData.resize(static_cast<std::size_t>(std::max<std::int32_t>(aCount, 0)));
}

void TQorCheckResultMessage::Delete(std::int32_t aIndex) {
    if (aIndex < 0 || aIndex >= Count()) {
        throw std::out_of_range("TQorCheckResultMessage.Delete: index out of bounds: " +
                                std::to_string(aIndex));
    }
    FData.erase(FData.begin() + aIndex);
}

void TQorCheckResultMessage::SetMessageError(std::uint16_t aErrorType, const std::string& aErrorMsg,
                                             std::int32_t aErrorID, TDateTime aNow) {
    TQorData record;
    record.Time = aNow;
    record.Event = aErrorType;
    record.ChannelID = -1;
    record.ValueI = aErrorID;
    // assign(1, ...) discards all earlier records, so the message afterwards holds exactly this
    // one error record.
    FData.assign(1, record);
    FMsg = aErrorMsg;
}

bool TQorCheckResultMessage::isError() const {
    // An empty result counts as an error. Only the first record's Event decides: qeSocketError
    // (104) is an error, while qeInteger (202) is not.
    if (FData.empty()) {
        return true;
    }
    const auto event = FData.front().Event;
    return event >= 100 && event <= 199;
}

// Uptime, priority, NeedMore, code, FRequest and FID keep their current values.
void TQorCheckResultMessage::Assign(const TQorCheckResultMessage& aSource) {
    FMsg = aSource.FMsg;
    FData = aSource.FData;
}

std::unique_ptr<THalMessage> TQorCheckResultMessage::Clone() const {
    return std::make_unique<TQorCheckResultMessage>(*this);
}

std::string TQorCheckResultMessage::ToString() const {
    std::string text;
    for (std::size_t i = 0; i < FData.size(); ++i) {
        if (i > 0) {
            text += kCrLf;
        }
        text += RecordLine(FData[i]);
    }
    return text;
}

void TQorCheckResultMessage::DumpResults(std::string& aStringBuilder) const {
    // The header line is written even when there are no records.
    aStringBuilder += "Uptime: " + std::to_string(FUptime) + ", Pri: " + std::to_string(FPriority) +
                      ", NeedMore: " + (FNeedMore ? "True" : "False") + ", Msg: " + FMsg + kCrLf;
    if (FData.empty()) {
        return;
    }
    aStringBuilder += "ResultMessages: " + std::to_string(FData.size()) + kCrLf;
    for (std::size_t i = 0; i < FData.size(); ++i) {
        aStringBuilder += std::to_string(i) + ": " + RecordLine(FData[i]) + kCrLf;
    }
}

std::int64_t TQorCheckResultMessage::Size() const {
    // The parts are base 8, uptime 4, priority 2, the text, count 4, and 28 per record. For
    // example, an empty text with 2 records gives 8+4+2+4+4+56 = 78.
    return TQorBaseMessage::Size() + 4 + 2 + TextSize(FMsg) + 4 +
           static_cast<std::int64_t>(TQorData::kSerialSize * FData.size());
}

// FNeedMore and FCode are not part of the stream form, so Read leaves them as they were.
void TQorCheckResultMessage::Write(THalStreamWriter& aStream) const {
    TQorBaseMessage::Write(aStream);
    aStream.WriteUInt32(FUptime);
    WriteInt16(aStream, FPriority);
    aStream.WriteText(FMsg);
    aStream.WriteInt32(Count());
    for (const auto& record : FData) {
        const auto bytes = record.Write();
        aStream.WriteBytes(bytes);
    }
}

void TQorCheckResultMessage::Read(THalStreamReader& aStream) {
    TQorBaseMessage::Read(aStream);
    FUptime = aStream.ReadUInt32();
    FPriority = ReadInt16(aStream);
    FMsg = aStream.ReadText();
    const std::int32_t count = aStream.ReadInt32();
    // The count is checked against what the remaining bytes can hold before reserve. This way a
    // corrupt count cannot trigger a huge allocation. For example, 100 remaining bytes allow at
    // most 3 records.
    if (count < 0 ||
        static_cast<std::size_t>(count) > aStream.Remaining() / TQorData::kSerialSize) {
        throw THalStreamException("TQorCheckResultMessage.Read: invalid record count " +
                                  std::to_string(count));
    }
    // The records are replaced only after the count passed the check. The fields read before it
    // are already overwritten by then.
    FData.clear();
    FData.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        TQorData::TBytes bytes{};
        aStream.ReadBytes(bytes);
        FData.push_back(TQorData::Read(bytes));
    }
}

// --- TQorMetaCheckResultMessage ---

TQorMetaCheckResultMessage::TQorMetaCheckResultMessage()
    : FData(std::make_unique<THalPropertyMap>()) {}

std::unique_ptr<THalMessage> TQorMetaCheckResultMessage::Clone() const {
    // Copied field by field because the unique_ptr member rules out the implicit copy. The clone
    // gets its own map, filled with the source's contents by Assign.
    auto copy = std::make_unique<TQorMetaCheckResultMessage>();
    copy->FRequest = FRequest;
    copy->FID = FID;
    copy->FData->Assign(*FData);
    copy->FErrorCode = FErrorCode;
    copy->FMsg = FMsg;
    return copy;
}

void TQorMetaCheckResultMessage::DumpResults(std::string& aStringBuilder) const {
    // Without a "metaresult" item nothing is appended, not even the header line.
    if (!FData->Exists(kKeyMetaResult)) {
        return;
    }
    THalProperty& table = FData->GetItem(kKeyMetaResult);
    const std::int32_t rows = table.RowCount();
    const std::int32_t cols = table.ColCount();
    aStringBuilder += "MetaEntries: " + std::to_string(rows) + kCrLf;
    // Each row becomes "index: cell|cell|...". For example, row 0 with cells a and b gives "0:
    // a|b".
    for (std::int32_t row = 0; row < rows; ++row) {
        std::string line = std::to_string(row) + ": ";
        for (std::int32_t col = 0; col < cols; ++col) {
            if (col > 0) {
                line += '|';
            }
            line += table.Data(row, col);
        }
        aStringBuilder += line + kCrLf;
    }
}

std::vector<std::vector<std::string>> TQorMetaCheckResultMessage::ResultRows() const {
    std::vector<std::vector<std::string>> rows;
    if (!FData->Exists(kKeyMetaResult)) {
        return rows;
    }
    THalProperty& table = FData->GetItem(kKeyMetaResult);
    for (std::int32_t row = 0; row < table.RowCount(); ++row) {
        std::vector<std::string> cells;
        for (std::int32_t column = 0; column < table.ColCount(); ++column) {
            cells.push_back(table.Data(row, column));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::int64_t TQorMetaCheckResultMessage::Size() const {
    // The map's IOSize, then 4 for the error code, then the text.
    return TQorBaseMessage::Size() + FData->IOSize() + 4 + TextSize(FMsg);
}

void TQorMetaCheckResultMessage::Write(THalStreamWriter& aStream) const {
    TQorBaseMessage::Write(aStream);
    FData->IOWrite(aStream);
    aStream.WriteInt32(FErrorCode);
    aStream.WriteText(FMsg);
}

void TQorMetaCheckResultMessage::Read(THalStreamReader& aStream) {
    TQorBaseMessage::Read(aStream);
    FData->IORead(aStream);
    FErrorCode = aStream.ReadInt32();
    FMsg = aStream.ReadText();
}

// --- TQorStoreSettingMessage ---

std::unique_ptr<THalMessage> TQorStoreSettingMessage::Clone() const {
    return std::make_unique<TQorStoreSettingMessage>(*this);
}

std::int64_t TQorStoreSettingMessage::Size() const {
    // Beyond the 8 base bytes, only the two texts.
    return TQorBaseMessage::Size() + TextSize(FKey) + TextSize(FValue);
}

void TQorStoreSettingMessage::Write(THalStreamWriter& aStream) const {
    TQorBaseMessage::Write(aStream);
    aStream.WriteText(FKey);
    aStream.WriteText(FValue);
}

void TQorStoreSettingMessage::Read(THalStreamReader& aStream) {
    TQorBaseMessage::Read(aStream);
    FKey = aStream.ReadText();
    FValue = aStream.ReadText();
}

// --- TQorLogMessage ---

std::unique_ptr<THalMessage> TQorLogMessage::Clone() const {
    return std::make_unique<TQorLogMessage>(*this);
}

std::int64_t TQorLogMessage::Size() const {
    // The text, then 4 for the object ID, 4 for the priority and 2 for the data kind.
    return TQorBaseMessage::Size() + TextSize(FLogMsg) + 4 + 4 + 2;
}

void TQorLogMessage::Write(THalStreamWriter& aStream) const {
    TQorBaseMessage::Write(aStream);
    aStream.WriteText(FLogMsg);
    aStream.WriteInt32(FObjectID);
    aStream.WriteInt32(FPriority);
    // The unsigned kind goes through the signed 16-bit writer with its bit pattern unchanged. Read
    // casts it back, so 65535 goes out as FF FF and returns as 65535.
    WriteInt16(aStream, static_cast<std::int16_t>(FDataKindCode));
}

void TQorLogMessage::Read(THalStreamReader& aStream) {
    TQorBaseMessage::Read(aStream);
    FLogMsg = aStream.ReadText();
    FObjectID = aStream.ReadInt32();
    FPriority = aStream.ReadInt32();
    FDataKindCode = static_cast<std::uint16_t>(ReadInt16(aStream));
}

}  // namespace snmpwex
