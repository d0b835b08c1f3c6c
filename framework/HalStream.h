// Byte buffers for the framework's wire form: 32-bit little-endian integers, single bytes and
// texts sent as UTF-16LE preceded by their length in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace snmpwex {

// Raised when a buffer ends early or holds a length that cannot be right.
class THalStreamException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Texts are UTF-8 in memory. Bytes that are not valid UTF-8 travel as the UTF-16 code units
// 0xDC80..0xDCFF and come back as the same bytes, so no text is altered by a round trip.
std::u16string Utf8ToUtf16(std::string_view aText);
std::string Utf16ToUtf8(std::u16string_view aText);
// Number of UTF-16 code units Utf8ToUtf16 produces for aText.
std::size_t Utf16Length(std::string_view aText);

class THalStreamWriter {
  public:
    void WriteByte(std::uint8_t aValue);
    void WriteInt32(std::int32_t aValue);
    void WriteUInt32(std::uint32_t aValue);
    void WriteInt64(std::int64_t aValue);
    // 32-bit byte count (two per UTF-16 code unit), then the UTF-16LE code units.
    void WriteText(std::string_view aText);
    void WriteBytes(std::span<const std::uint8_t> aBytes);

    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    std::vector<std::uint8_t> TakeBytes() { return std::move(FBytes); }
    std::size_t Size() const { return FBytes.size(); }

  private:
    std::vector<std::uint8_t> FBytes;
};

// Reads from a borrowed buffer; every read checks the bytes left and raises
// THalStreamException instead of reading past the end.
class THalStreamReader {
  public:
    explicit THalStreamReader(std::span<const std::uint8_t> aBytes) : FBytes(aBytes) {}

    std::uint8_t ReadByte();
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::int64_t ReadInt64();
    std::string ReadText();
    void ReadBytes(std::span<std::uint8_t> aTarget);

    std::size_t Remaining() const { return FBytes.size() - FPos; }
    std::size_t Position() const { return FPos; }

  private:
    std::span<const std::uint8_t> FBytes;
    std::size_t FPos = 0;
};

}  // namespace snmpwex
