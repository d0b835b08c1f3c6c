#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "values/FormatSettings.h"
#include "values/HalByteHelper.h"
#include "values/ValueErrors.h"

using TCharArrIn64Bits = std::array<char, 8>;
using TByteArrIn64Bits = std::array<uint8_t, 8>;
using TWordArrIn64Bits = std::array<uint16_t, 4>;
using TLWordArrIn64Bits = std::array<uint32_t, 2>;

// Type codes of a THalVariant (the platform's variant type numbers).
struct THalVarType {
    static constexpr uint16_t hvtEmpty = 0;
    static constexpr uint16_t hvtSmallInt = 2;  // signed 16-bit
    static constexpr uint16_t hvtInteger = 3;   // signed 32-bit
    static constexpr uint16_t hvtSingle = 4;
    static constexpr uint16_t hvtDouble = 5;
    static constexpr uint16_t hvtBoolean = 11;   // 16-bit, read as signed 16-bit
    static constexpr uint16_t hvtShortInt = 16;  // signed 8-bit
    static constexpr uint16_t hvtByte = 17;
    static constexpr uint16_t hvtWord = 18;
    static constexpr uint16_t hvtUInteger = 19;  // unsigned 32-bit
    static constexpr uint16_t hvtInt64 = 20;
    static constexpr uint16_t hvtUInt64 = 21;
    static constexpr uint16_t hvtHeapString = 256;     // > 8 bytes on the heap, NUL-terminated
    static constexpr uint16_t hvtInlineString = 8193;  // up to 8 bytes inline
    static constexpr uint16_t hvtByteArray = 8209;     // up to 8 bytes inline
    static constexpr uint16_t hvtWordArray = 8210;     // up to 4 words inline
};

#pragma pack(push, 1)
// Packed value record (18 bytes). VPointer is owned by the variant when VMemAlloced > 0.
struct THalVariantRec {
    uint16_t VType = 0;
    uint32_t VMemAlloced = 0;
    int32_t VEntryCount = 0;
    union {
        int8_t VShortInt;
        int16_t VSmallInt;
        int32_t VInteger;
        int64_t VInt64;
        uint8_t VByte;
        uint16_t VWord;
        uint32_t VLongWord;
        uint64_t VUInt64;
        float VSingle;
        double VDouble;
        int16_t VBoolean;
        uint8_t* VPointer;
        char VCharArr[8];
        uint8_t VByteArr[8];
        uint16_t VWordArr[4];
        uint32_t VLWordArr[2];
    };
    THalVariantRec() : VUInt64(0) {}
};
#pragma pack(pop)
static_assert(sizeof(THalVariantRec) == 18, "THalVariantRec must stay packed");

// One value of an SNMP variable in binary form, converted on demand. Getters raise
// TValueRangeError when the value does not fit the target; the 8- and 16-bit getters raise
// TValueConversionError for a text that is no number; the other getters return their
// default for such text. Defaults without argument: the target type's maximum (NaN for
// floats).
class THalVariant {
  public:
    THalVariant();
    THalVariant(const THalVariant& src);
    explicit THalVariant(const THalVariantRec& src);
    THalVariant(THalVariant&& src) noexcept;
    THalVariant& operator=(const THalVariant& src);
    THalVariant& operator=(THalVariant&& src) noexcept;
    virtual ~THalVariant();

    // Releases the heap buffer; type 0, everything zero.
    virtual void Init();
    // Deep copies (a heap string is duplicated). A record of type 256 must point at
    // VEntryCount readable bytes; a null pointer or negative count gives an empty string.
    void Assign(const THalVariant& src);
    void Assign(const THalVariantRec& src);

    void setShortInt(int8_t aVal);
    void setSmallInt(int16_t aVal);
    void setInteger(int32_t aVal);
    void setInt64(int64_t aVal);
    void setWord(uint16_t aVal);
    void setByte(uint8_t aVal);
    void setUInteger(uint32_t aVal);
    void setUInt64(uint64_t aVal);
    void setFloat(float aVal);
    void setDouble(double aVal);

    // Byte strings: up to 8 bytes inline (8193), more on the heap (256).
    void setChars(const char* aVal, size_t arrLen);
    // Return the number of bytes stored, 0 when aVal is null.
    size_t setPAnsiCharLen(const char* aVal, size_t arrlen);
    // Stores at most aVal->size() bytes.
    size_t setPAnsiStringLen(const std::string* aVal, size_t arrlen);
    // Length up to the first NUL byte.
    size_t setPAnsiChar(const char* aVal);
    void setString(std::string_view aVal);
    // Up to 8 bytes inline as byte array (8209); more as a heap byte string (256).
    void setBytes(const uint8_t* aVal, size_t arrLen);
    void setBytes(std::span<const uint8_t> aVal) { setBytes(aVal.data(), aVal.size()); }
    // Word array (8210); words beyond the fourth are dropped.
    void setWords(const uint16_t* aVal, size_t arrLen);
    // Changes the type code and keeps the data bytes, so bytes stored with setBytes can be
    // read as a number. Moving away from 256 keeps the first 8 bytes inline; moving to 256
    // puts the inline entries on the heap.
    void setVarType(uint16_t aType);

    int8_t getShortInt(int8_t aDefVal) const;
    int8_t getShortInt() const { return getShortInt(std::numeric_limits<int8_t>::max()); }
    int8_t asShortInt() const { return getShortInt(); }
    int16_t getSmallInt(int16_t aDefVal) const;
    int16_t getSmallInt() const { return getSmallInt(std::numeric_limits<int16_t>::max()); }
    int16_t asSmallInt() const { return getSmallInt(); }
    int32_t getInteger(int32_t aDefVal) const;
    int32_t getInteger() const { return getInteger(std::numeric_limits<int32_t>::max()); }
    int32_t asInteger() const { return getInteger(); }
    int64_t getInt64(int64_t aDefVal) const;
    int64_t getInt64() const { return getInt64(std::numeric_limits<int64_t>::max()); }
    int64_t asInt64() const { return getInt64(); }
    uint8_t getByte(uint8_t aDefVal) const;
    uint8_t getByte() const { return getByte(std::numeric_limits<uint8_t>::max()); }
    uint8_t asByte() const { return getByte(); }
    uint16_t getWord(uint16_t aDefVal) const;
    uint16_t getWord() const { return getWord(std::numeric_limits<uint16_t>::max()); }
    uint16_t asWord() const { return getWord(); }
    uint32_t getUInteger(uint32_t aDefVal) const;
    uint32_t getUInteger() const { return getUInteger(std::numeric_limits<uint32_t>::max()); }
    uint32_t asUInteger() const { return getUInteger(); }
    uint64_t getUInt64(uint64_t aDefVal) const;
    uint64_t getUInt64() const { return getUInt64(std::numeric_limits<uint64_t>::max()); }
    uint64_t asUInt64() const { return getUInt64(); }

    // Texts are parsed with aFmt (null: the default format settings). Pass a float default
    // as 0.0, not 0: a literal 0 also converts to the settings pointer.
    float getFloat(TFormatSettingsPtr aFmt, float aDefVal) const;
    float getFloat(float aDefVal) const { return getFloat(nullptr, aDefVal); }
    float getFloat(TFormatSettingsPtr aFmt) const;
    float getFloat() const { return getFloat(nullptr); }
    float asFloat() const { return getFloat(); }
    double getDouble(TFormatSettingsPtr aFmt, double aDefVal) const;
    double getDouble(double aDefVal) const { return getDouble(nullptr, aDefVal); }
    double getDouble(TFormatSettingsPtr aFmt) const;
    double getDouble() const { return getDouble(nullptr); }
    double asDouble() const { return getDouble(); }

    // Store the converted value (default on no value) and return true.
    bool getValue(int8_t& aVal, TFormatSettingsPtr fmt = nullptr) const;
    bool getValue(int16_t& aVal, TFormatSettingsPtr fmt = nullptr) const;
    bool getValue(int32_t& aVal, TFormatSettingsPtr fmt = nullptr) const;
    bool getValue(int64_t& aVal, TFormatSettingsPtr fmt = nullptr) const;
    bool getValue(uint8_t& aVal, TFormatSettingsPtr fmt = nullptr) const;
    bool getValue(uint16_t& aVal, TFormatSettingsPtr fmt = nullptr) const;
    bool getValue(uint32_t& aVal, TFormatSettingsPtr fmt = nullptr) const;
    bool getValue(uint64_t& aVal, TFormatSettingsPtr fmt = nullptr) const;
    bool getValue(float& aVal, TFormatSettingsPtr fmt = nullptr) const;
    bool getValue(double& aVal, TFormatSettingsPtr fmt = nullptr) const;

    // The first 8 data bytes (of the heap data for a heap string), zero-padded.
    TByteArrIn64Bits getBytes() const;
    TWordArrIn64Bits getWords() const;
    // Text form: integers in decimal, floats in the default format settings, byte strings
    // and byte arrays as their bytes, word arrays and empty as "".
    std::string getString() const;
    std::string toString() const { return getString(); }
    std::string asString() const { return getString(); }
    // At most count data bytes from offset on; empty when offset is not below the data.
    TBytes getTBytes(size_t count, size_t offset) const;
    // Address of the data (heap or inline); valid until the variant changes.
    const char* getPAnsiChar() const;
    const uint8_t* getDataPointer() const;
    int32_t getEntryCount() const { return fVariant.VEntryCount; }
    int32_t dataLength() const { return fVariant.VEntryCount; }
    uint16_t asVarType() const { return fVariant.VType; }
    // Bytes behind getDataPointer(): the width of a number, the byte count of a string or
    // byte array, twice the word count of a word array, 0 when empty.
    size_t dataByteLength() const;
    // Size of the owned heap buffer, 0 when the data is inline.
    uint32_t getMemAlloced() const { return fVariant.VMemAlloced; }
    // The packed record: copy a field into a variable before binding it to a reference
    // (EXPECT_EQ, std::max), its address may be misaligned.
    const THalVariantRec& getRec() const { return fVariant; }

    // aCount bits from bit aOffset as a number (TSMIv2BitStringUtility::bitStringToUInt64);
    // aDefVal without entries, for aCount > 71 or fewer than aOffset / 8 entries.
    uint64_t reInterpretBitStrAsUInt64(uint32_t aCount, uint32_t aOffset, uint64_t aDefVal) const;

    // Trimmed text stored as type aDataType (see the type codes); false when the text is no
    // number of that type; TValueRangeError when the number does not fit. Unknown codes
    // store nothing and give true.
    bool setValue(uint16_t aDataType, std::string_view aValue,
                  TFormatSettingsPtr aFmtSpec = nullptr);
    // The number stored as type aDataType (range-checked, TValueRangeError); true.
    bool setValue(uint16_t aDataType, uint64_t aValue, TFormatSettingsPtr aFmtSpec = nullptr);

    // Byte-swaps the data in place for Big (ByteHelper::ByteSwap with element type aDataSz).
    void UnMarshallBytes(TEndian aDataEndian, uint16_t aDataSz);

  private:
    void releaseHeap();
    void storeByteString(const uint8_t* aData, size_t aLen, uint16_t aInlineType);
    uint8_t* mutableData();

    THalVariantRec fVariant;
};

using PHalVariant = THalVariant*;

class TCastHelper {
  public:
    // A negative value v becomes 2^w + v for the smallest w of 8, 16, 32, 64 that holds it
    // (never wider than the input): -1 -> 255, -200 -> 65336, -40000 -> 4294927296.
    static uint8_t reinterpretUnsigned(int8_t aVal);
    static uint16_t reinterpretUnsigned(int16_t aVal);
    static uint32_t reinterpretUnsigned(int32_t aVal);
    static uint64_t reinterpretUnsigned(int64_t aVal);
};
