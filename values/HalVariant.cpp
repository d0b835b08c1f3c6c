/*
 * Holds one tagged value in a THalVariantRec: a type code, an entry count, eight inline data
 * bytes, and for heap strings an owned buffer whose size is kept in VMemAlloced. Every setter
 * releases any owned buffer before it writes. storeByteString decides whether text or bytes stay
 * inline (at most 8 bytes, non-heap code) or move to a NUL-terminated heap buffer. Every getter
 * first runs classify to sort the record into a StoredKind, then converts under rules that depend
 * on the target type. Checked casts raise TValueRangeError, and text is trimmed and parsed. Copies
 * go through Assign, which gives heap strings their own buffer, while moves take the record and
 * reset the source.
 */
#include "values/HalVariant.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "values/TextTrim.h"

namespace {

using VT = THalVarType;

// How a stored value takes part in conversions.
enum class StoredKind { Empty, Signed, Unsigned, Float, HeapString, InlineString, Array, Other };

// Result of classify: kind decides which of s, u or f holds the value; width is set only for
// integer kinds.
struct Stored {
    StoredKind kind = StoredKind::Empty;
    int width = 0;  // bits of a stored integer
    int64_t s = 0;
    uint64_t u = 0;
    double f = 0;
};

// Target name used in range-error messages; any T not listed as an integer reads "single float".
template <typename T>
const char* typeName() {
    if constexpr (std::is_same_v<T, int8_t>) {
        return "signed 8-bit integer";
    } else if constexpr (std::is_same_v<T, int16_t>) {
        return "signed 16-bit integer";
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return "signed 32-bit integer";
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return "signed 64-bit integer";
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        return "unsigned 8-bit integer";
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        return "unsigned 16-bit integer";
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return "unsigned 32-bit integer";
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        return "unsigned 64-bit integer";
    } else {
        return "single float";
    }
}

// Builds the message "Value <text> is out of range for <type name>".
template <typename T>
[[noreturn]] void throwRange(const std::string& valueText) {
    throw TValueRangeError("Value " + valueText + " is out of range for " + typeName<T>());
}

// std::in_range compares by mathematical value across signedness, so an int64 -1 fails for
// uint8_t, and so does 300.
template <typename T, typename V>
T checkedCast(V value) {
    if (!std::in_range<T>(value)) {
        throwRange<T>(std::to_string(value));
    }
    return static_cast<T>(value);
}

// Used only by the 8- and 16-bit string conversions; the wider targets return their default value
// instead.
[[noreturn]] void throwNotANumber(std::string_view text) {
    throw TValueConversionError("'" + std::string(text) + "' is not a valid integer value");
}

// Inline data widths by type code; 0 for codes without a fixed width.
size_t numberWidth(uint16_t type) {
    // hvtBoolean counts as a 2-byte value, the same as hvtSmallInt.
    switch (type) {
        case VT::hvtShortInt:
        case VT::hvtByte:
            return 1;
        case VT::hvtSmallInt:
        case VT::hvtBoolean:
        case VT::hvtWord:
            return 2;
        case VT::hvtInteger:
        case VT::hvtSingle:
        case VT::hvtUInteger:
            return 4;
        case VT::hvtDouble:
        case VT::hvtInt64:
        case VT::hvtUInt64:
            return 8;
        default:
            return 0;
    }
}

// memcpy from the start of VByteArr avoids alignment and aliasing problems; the value is read in
// the machine's byte order.
template <typename T>
T load(const THalVariantRec& rec) {
    T value;
    std::memcpy(&value, rec.VByteArr, sizeof value);
    return value;
}

// hvtBoolean is read as a signed 16-bit number; codes not listed become Other, which converts to
// nothing.
Stored classify(const THalVariantRec& rec) {
    Stored st;
    switch (rec.VType) {
        case VT::hvtEmpty:
            st.kind = StoredKind::Empty;
            break;
        case VT::hvtShortInt:
            st = {StoredKind::Signed, 8, load<int8_t>(rec), 0, 0};
            break;
        case VT::hvtSmallInt:
        case VT::hvtBoolean:
            st = {StoredKind::Signed, 16, load<int16_t>(rec), 0, 0};
            break;
        case VT::hvtInteger:
            st = {StoredKind::Signed, 32, load<int32_t>(rec), 0, 0};
            break;
        case VT::hvtInt64:
            st = {StoredKind::Signed, 64, load<int64_t>(rec), 0, 0};
            break;
        case VT::hvtByte:
            st = {StoredKind::Unsigned, 8, 0, load<uint8_t>(rec), 0};
            break;
        case VT::hvtWord:
            st = {StoredKind::Unsigned, 16, 0, load<uint16_t>(rec), 0};
            break;
        case VT::hvtUInteger:
            st = {StoredKind::Unsigned, 32, 0, load<uint32_t>(rec), 0};
            break;
        case VT::hvtUInt64:
            st = {StoredKind::Unsigned, 64, 0, load<uint64_t>(rec), 0};
            break;
        case VT::hvtSingle:
            st = {StoredKind::Float, 0, 0, 0, load<float>(rec)};
            break;
        case VT::hvtDouble:
            st = {StoredKind::Float, 0, 0, 0, load<double>(rec)};
            break;
        case VT::hvtHeapString:
            st.kind = StoredKind::HeapString;
            break;
        case VT::hvtInlineString:
            st.kind = StoredKind::InlineString;
            break;
        case VT::hvtByteArray:
        case VT::hvtWordArray:
            st.kind = StoredKind::Array;
            break;
        default:
            st.kind = StoredKind::Other;
            break;
    }
    return st;
}

// Both powers of two are exact doubles and serve as exclusive upper bounds.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

// Truncates toward zero and converts under the integer rules of the target; the unsigned
// 32-bit and signed 64-bit targets take the low bits of the 64-bit integer.
template <typename T>
T floatToInteger(double f) {
    // NaN has no integer value and reports the text "NAN".
    if (std::isnan(f)) {
        throwRange<T>("NAN");
    }
    // Truncation toward zero: -2.7 becomes -2. -0.5 becomes -0.0, which passes the uint64 test
    // below and yields 0.
    const double t = std::trunc(f);
    if constexpr (std::is_same_v<T, uint64_t>) {
        // The uint64 target accepts [0, 2^64); every other target first needs the value to fit
        // int64.
        if (t < 0 || t >= kTwoPow64) {
            throwRange<T>(FloatToText(f, DefaultFormatSettings()));
        }
        return static_cast<uint64_t>(t);
    } else {
        if (t < -kTwoPow63 || t >= kTwoPow63) {
            throwRange<T>(FloatToText(f, DefaultFormatSettings()));
        }
        const auto whole = static_cast<int64_t>(t);
        // With the raw cast, 5e9 to uint32 gives 705032704 (5000000000 - 4294967296), and -1.0
        // gives 4294967295.
        if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, int64_t>) {
            return static_cast<T>(whole);
        } else {
            // Narrow and int32 targets are checked: 300.0 to int8_t throws.
            return checkedCast<T>(whole);
        }
    }
}

template <typename T>
T floatToFloatTarget(double f) {
    // Only finite doubles beyond float's maximum throw; infinities and NaN pass through, and the
    // double target is never checked.
    if constexpr (std::is_same_v<T, float>) {
        if (std::isfinite(f) &&
            std::fabs(f) > static_cast<double>(std::numeric_limits<float>::max())) {
            throwRange<float>(FloatToText(f, DefaultFormatSettings()));
        }
    }
    return static_cast<T>(f);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Life cycle

THalVariant::THalVariant() = default;

// Copying goes through Assign, so a heap string gets a buffer of its own.
THalVariant::THalVariant(const THalVariant& src) {
    Assign(src);
}

THalVariant::THalVariant(const THalVariantRec& src) {
    Assign(src);
}

// The whole record, pointer included, moves over; resetting the source keeps its destructor from
// freeing the buffer.
THalVariant::THalVariant(THalVariant&& src) noexcept : fVariant(src.fVariant) {
    src.fVariant = THalVariantRec{};
}

THalVariant& THalVariant::operator=(const THalVariant& src) {
    Assign(src);
    return *this;
}

// Frees this object's own buffer before taking over the other record.
THalVariant& THalVariant::operator=(THalVariant&& src) noexcept {
    if (this != &src) {
        releaseHeap();
        fVariant = src.fVariant;
        src.fVariant = THalVariantRec{};
    }
    return *this;
}

THalVariant::~THalVariant() {
    releaseHeap();
}

// Back to an empty record with no owned memory.
void THalVariant::Init() {
    releaseHeap();
    fVariant = THalVariantRec{};
}

// VMemAlloced > 0 is the only mark that VPointer is owned. The type code is left as it is, so
// callers must set it after this call.
void THalVariant::releaseHeap() {
    if (fVariant.VMemAlloced > 0) {
        delete[] fVariant.VPointer;
    }
    fVariant.VMemAlloced = 0;
    fVariant.VUInt64 = 0;
}

void THalVariant::Assign(const THalVariant& src) {
    // Assigning an object to itself would otherwise free the data before copying it.
    if (this != &src) {
        Assign(src.fVariant);
    }
}

void THalVariant::Assign(const THalVariantRec& src) {
    // The same guard for a record passed directly.
    if (&src == &fVariant) {
        return;
    }
    // Heap strings are copied through storeByteString, so the copy owns its buffer. A null or
    // non-positive count becomes an empty inline string.
    if (src.VType == VT::hvtHeapString) {
        const uint8_t* data = src.VPointer;
        const int32_t count = src.VEntryCount;
        if (data == nullptr || count <= 0) {
            storeByteString(nullptr, 0, VT::hvtInlineString);
        } else {
            storeByteString(data, static_cast<size_t>(count), VT::hvtHeapString);
        }
        return;
    }
    TByteArrIn64Bits bytes;
    // The data bytes go to a local first, because releaseHeap clears this record's data field.
    std::memcpy(bytes.data(), src.VByteArr, bytes.size());
    releaseHeap();
    fVariant.VType = src.VType;
    std::memcpy(fVariant.VByteArr, bytes.data(), bytes.size());
    // Inline entries never reach beyond the 8 data bytes.
    const int32_t maxEntries = src.VType == VT::hvtWordArray ? 4 : 8;
    const int32_t entries = src.VEntryCount;  // packed field: read by value
    // Counts are clamped to what fits inline: a word array count of 6 becomes 4, and -3 becomes 0.
    // Every other code is clamped at 8.
    fVariant.VEntryCount = std::clamp<int32_t>(entries, 0, maxEntries);
}

// ---------------------------------------------------------------------------------------
// Setters

namespace {
// Writes only sizeof value bytes and leaves VMemAlloced alone, so callers release the heap first.
template <typename T>
void storeNumber(THalVariantRec& rec, uint16_t type, T value) {
    rec.VType = type;
    rec.VEntryCount = 1;
    std::memcpy(rec.VByteArr, &value, sizeof value);
}
}  // namespace

// Each number setter follows the same pattern: free any owned buffer, then store one entry of the
// given code.
void THalVariant::setShortInt(int8_t aVal) {
    releaseHeap();
    storeNumber(fVariant, VT::hvtShortInt, aVal);
}
void THalVariant::setSmallInt(int16_t aVal) {
    releaseHeap();
    storeNumber(fVariant, VT::hvtSmallInt, aVal);
}
void THalVariant::setInteger(int32_t aVal) {
    releaseHeap();
    storeNumber(fVariant, VT::hvtInteger, aVal);
}
void THalVariant::setInt64(int64_t aVal) {
    releaseHeap();
    storeNumber(fVariant, VT::hvtInt64, aVal);
}
void THalVariant::setWord(uint16_t aVal) {
    releaseHeap();
    storeNumber(fVariant, VT::hvtWord, aVal);
}
void THalVariant::setByte(uint8_t aVal) {
    releaseHeap();
    storeNumber(fVariant, VT::hvtByte, aVal);
}
void THalVariant::setUInteger(uint32_t aVal) {
    releaseHeap();
    storeNumber(fVariant, VT::hvtUInteger, aVal);
}
void THalVariant::setUInt64(uint64_t aVal) {
    releaseHeap();
    storeNumber(fVariant, VT::hvtUInt64, aVal);
}
void THalVariant::setFloat(float aVal) {
    releaseHeap();
    storeNumber(fVariant, VT::hvtSingle, aVal);
}
void THalVariant::setDouble(double aVal) {
    releaseHeap();
    storeNumber(fVariant, VT::hvtDouble, aVal);
}

// The cap keeps both aLen + 1 and the int32 entry count from overflowing.
void THalVariant::storeByteString(const uint8_t* aData, size_t aLen, uint16_t aType) {
    if (aLen > static_cast<size_t>(INT32_MAX - 1)) {
        throw TValueRangeError("Byte string length " + std::to_string(aLen) +
                               " is out of range for signed 32-bit integer");
    }
    // A null source is stored as empty, whatever length was given.
    if (aData == nullptr) {
        aLen = 0;
    }
    // A non-heap code with 8 bytes or fewer stays inline, zero-padded. Any longer data ends up as
    // hvtHeapString whatever aType asked for.
    if (aType != VT::hvtHeapString && aLen <= 8) {
        // The source may lie inside this variant: copy it out before the data changes.
        TByteArrIn64Bits bytes{};
        if (aLen > 0) {
            std::memcpy(bytes.data(), aData, aLen);
        }
        releaseHeap();
        fVariant.VType = aType;
        fVariant.VEntryCount = static_cast<int32_t>(aLen);
        std::memcpy(fVariant.VByteArr, bytes.data(), bytes.size());
        return;
    }
    // The heap path is also taken for short data when aType is hvtHeapString.
    const size_t needed = aLen + 1;  // a NUL byte follows the data
    // An existing buffer that is big enough is reused. memmove is used because the source may be
    // inside that buffer.
    if (fVariant.VMemAlloced >= needed) {
        std::memmove(fVariant.VPointer, aData, aLen);
    } else {
        // The new buffer is filled before the old one is freed, so a source lying in the old
        // buffer is still readable while it is copied.
        auto* buffer = new uint8_t[needed];
        if (aLen > 0) {
            std::memcpy(buffer, aData, aLen);
        }
        releaseHeap();
        fVariant.VPointer = buffer;
        fVariant.VMemAlloced = static_cast<uint32_t>(needed);
    }
    fVariant.VPointer[aLen] = 0;
    fVariant.VType = VT::hvtHeapString;
    fVariant.VEntryCount = static_cast<int32_t>(aLen);
}

// Strings longer than 8 bytes go to the heap; shorter ones stay inline. NUL bytes are kept either
// way.
void THalVariant::setChars(const char* aVal, size_t arrLen) {
    const size_t len = aVal ? arrLen : 0;
    storeByteString(reinterpret_cast<const uint8_t*>(aVal), len,
                    len > 8 ? VT::hvtHeapString : VT::hvtInlineString);
}

// A null pointer returns 0 and leaves the variant unchanged. Otherwise arrlen bytes are stored and
// arrlen is returned.
size_t THalVariant::setPAnsiCharLen(const char* aVal, size_t arrlen) {
    if (aVal == nullptr) {
        return 0;
    }
    setChars(aVal, arrlen);
    return arrlen;
}

size_t THalVariant::setPAnsiStringLen(const std::string* aVal, size_t arrlen) {
    if (aVal == nullptr) {
        return 0;
    }
    // The length is limited to the string's size: arrlen 10 on "abc" stores 3 bytes and returns 3.
    const size_t len = std::min(arrlen, aVal->size());
    setChars(aVal->data(), len);
    return len;
}

size_t THalVariant::setPAnsiChar(const char* aVal) {
    if (aVal == nullptr) {
        return 0;
    }
    // strlen stops at the first NUL, so nothing after it is stored.
    return setPAnsiCharLen(aVal, std::strlen(aVal));
}

void THalVariant::setString(std::string_view aVal) {
    setChars(aVal.data(), aVal.size());
}

// Up to 8 bytes give hvtByteArray; longer data is stored with the heap string code.
void THalVariant::setBytes(const uint8_t* aVal, size_t arrLen) {
    const size_t len = aVal ? arrLen : 0;
    storeByteString(aVal, len, len > 8 ? VT::hvtHeapString : VT::hvtByteArray);
}

void THalVariant::setWords(const uint16_t* aVal, size_t arrLen) {
    // At most 4 words fit inline: of 6 words the first 4 are kept, with count 4. A null source
    // gives count 0 and zero data.
    const size_t count = aVal ? std::min<size_t>(arrLen, 4) : 0;
    TWordArrIn64Bits words{};
    std::copy_n(aVal ? aVal : words.data(), count, words.begin());
    releaseHeap();
    fVariant.VType = VT::hvtWordArray;
    fVariant.VEntryCount = static_cast<int32_t>(count);
    std::memcpy(fVariant.VByteArr, words.data(), sizeof words);
}

void THalVariant::setVarType(uint16_t aType) {
    // Setting the current code changes nothing; hvtEmpty discards the value.
    if (aType == fVariant.VType) {
        return;
    }
    if (aType == VT::hvtEmpty) {
        Init();
        return;
    }
    // Converting to a heap string copies the current data bytes out first and always stores them
    // on the heap, even when they are short.
    if (aType == VT::hvtHeapString) {
        const TBytes bytes = getTBytes(dataByteLength(), 0);
        storeByteString(bytes.data(), bytes.size(), VT::hvtHeapString);
        return;
    }
    // Keep the data bytes (the first 8 of a heap string) inline under the new code.
    const size_t bytes = std::min<size_t>(dataByteLength(), 8);
    TByteArrIn64Bits data = getBytes();
    releaseHeap();
    std::memcpy(fVariant.VByteArr, data.data(), data.size());
    fVariant.VType = aType;
    if (numberWidth(aType) > 0) {
        fVariant.VEntryCount = 1;
    } else if (aType == VT::hvtWordArray) {
        // Word-array entries round up: 5 data bytes give 3 words.
        fVariant.VEntryCount = static_cast<int32_t>((bytes + 1) / 2);
    } else {
        fVariant.VEntryCount = static_cast<int32_t>(bytes);
    }
}

// ---------------------------------------------------------------------------------------
// Numeric getters

namespace {

// Integer targets; the rules depend on the target width and signedness.
template <typename T>
T toInteger(const THalVariant& v, const Stored& st, T aDefVal) {
    constexpr bool kIsU32 = std::is_same_v<T, uint32_t>;
    constexpr bool kIsU64 = std::is_same_v<T, uint64_t>;
    constexpr bool kIsI64 = std::is_same_v<T, int64_t>;
    constexpr bool kIsI32 = std::is_same_v<T, int32_t>;
    constexpr bool kNarrow = sizeof(T) <= 2;
    // Empty and unknown codes give aDefVal. Stored numbers convert by value, and strings fall
    // through to parsing below the switch.
    switch (st.kind) {
        case StoredKind::Empty:
        case StoredKind::Other:
            return aDefVal;
        case StoredKind::Signed:
            // Sign extension without error toward the wide unsigned targets.
            if constexpr (kIsU64) {
                return static_cast<uint64_t>(st.s);
            } else if constexpr (kIsU32) {
                if (st.width <= 16) {
                    return static_cast<uint32_t>(st.s);
                }
            }
            return checkedCast<T>(st.s);
        case StoredKind::Unsigned:
            // A uint64 read as int64 keeps its bits: 2^63 becomes INT64_MIN. Narrower unsigned
            // sources are checked.
            if constexpr (kIsI64) {
                if (st.width == 64) {
                    return static_cast<int64_t>(st.u);
                }
            }
            return checkedCast<T>(st.u);
        case StoredKind::Float:
            return floatToInteger<T>(st.f);
        case StoredKind::Array:
            // Only the uint64 target reads an array, and it reads all 8 raw data bytes; other
            // targets get aDefVal.
            if constexpr (kIsU64) {
                return load<uint64_t>(v.getRec());
            }
            return aDefVal;
        case StoredKind::HeapString:
        case StoredKind::InlineString:
            break;
    }
    // The parsers see trimmed text; the binary check further down uses the untrimmed bytes.
    const std::string raw = v.getString();
    const std::string_view text = TrimText(raw);
    // For the 32- and 64-bit targets a parse failure returns aDefVal, never throws. "4294967297"
    // read as int32 gives 1.
    if constexpr (kIsI32 || kIsI64) {
        const auto parsed = ParseInt64(text);
        if (!parsed) {
            return aDefVal;
        }
        // The 32-bit target keeps the low 32 bits.
        return static_cast<T>(*parsed);
    } else if constexpr (kIsU32 || kIsU64) {
        const auto parsed = ParseUInt64(text);
        if (!parsed) {
            return aDefVal;
        }
        return static_cast<T>(*parsed);
    } else {
        static_assert(kNarrow);
        // Heap strings: blank text gives aDefVal, text that is not an int32 throws, and an int32
        // outside T's range throws.
        if (st.kind == StoredKind::HeapString) {
            if (text.empty()) {
                return aDefVal;
            }
            const auto parsed = ParseInt64(text);
            if (!parsed || !std::in_range<int32_t>(*parsed)) {
                throwNotANumber(text);
            }
            return checkedCast<T>(*parsed);
        }
        // Short inline strings with control bytes are binary little-endian numbers.
        if (ByteHelper::ContainsNonPrintable(raw)) {
            uint64_t value = 0;
            for (size_t i = raw.size(); i-- > 0;) {
                value = (value << 8) | static_cast<uint8_t>(raw[i]);
            }
            return checkedCast<T>(value);
        }
        if (text.empty()) {
            return aDefVal;
        }
        // Inline text that does not parse throws rather than returning aDefVal.
        const auto parsed = ParseUInt64(text);
        if (!parsed) {
            throwNotANumber(text);
        }
        return checkedCast<T>(*parsed);
    }
}

template <typename T>
T toFloat(const THalVariant& v, const Stored& st, TFormatSettingsPtr aFmt, T aDefVal) {
    // Integers are cast directly, so large 64-bit values lose precision. Empty, array and unknown
    // codes give aDefVal.
    switch (st.kind) {
        case StoredKind::Signed:
            return static_cast<T>(st.s);
        case StoredKind::Unsigned:
            return static_cast<T>(st.u);
        case StoredKind::Float:
            // A stored double too large for float throws here, while the same value parsed from
            // text returns aDefVal below.
            return floatToFloatTarget<T>(st.f);
        case StoredKind::HeapString:
        case StoredKind::InlineString: {
            const std::string raw = v.getString();
            // Parsing uses the resolved format settings, for example for the decimal separator.
            const auto parsed = ParseFloat(TrimText(raw), ResolveFormatSettings(aFmt));
            if (!parsed) {
                return aDefVal;
            }
            if constexpr (std::is_same_v<T, float>) {
                if (std::fabs(*parsed) > static_cast<double>(std::numeric_limits<float>::max())) {
                    return aDefVal;
                }
            }
            return static_cast<T>(*parsed);
        }
        default:
            return aDefVal;
    }
}

}  // namespace

// Each getter classifies the record afresh, so the result follows the current type code.
int8_t THalVariant::getShortInt(int8_t aDefVal) const {
    return toInteger<int8_t>(*this, classify(fVariant), aDefVal);
}
int16_t THalVariant::getSmallInt(int16_t aDefVal) const {
    return toInteger<int16_t>(*this, classify(fVariant), aDefVal);
}
int32_t THalVariant::getInteger(int32_t aDefVal) const {
    return toInteger<int32_t>(*this, classify(fVariant), aDefVal);
}
int64_t THalVariant::getInt64(int64_t aDefVal) const {
    return toInteger<int64_t>(*this, classify(fVariant), aDefVal);
}
uint8_t THalVariant::getByte(uint8_t aDefVal) const {
    return toInteger<uint8_t>(*this, classify(fVariant), aDefVal);
}
uint16_t THalVariant::getWord(uint16_t aDefVal) const {
    return toInteger<uint16_t>(*this, classify(fVariant), aDefVal);
}
uint32_t THalVariant::getUInteger(uint32_t aDefVal) const {
    return toInteger<uint32_t>(*this, classify(fVariant), aDefVal);
}
uint64_t THalVariant::getUInt64(uint64_t aDefVal) const {
    return toInteger<uint64_t>(*this, classify(fVariant), aDefVal);
}

float THalVariant::getFloat(TFormatSettingsPtr aFmt, float aDefVal) const {
    return toFloat<float>(*this, classify(fVariant), aFmt, aDefVal);
}
float THalVariant::getFloat(TFormatSettingsPtr aFmt) const {
    // Without a default, a value that cannot be converted reads as NaN.
    return getFloat(aFmt, std::numeric_limits<float>::quiet_NaN());
}
double THalVariant::getDouble(TFormatSettingsPtr aFmt, double aDefVal) const {
    return toFloat<double>(*this, classify(fVariant), aFmt, aDefVal);
}
double THalVariant::getDouble(TFormatSettingsPtr aFmt) const {
    return getDouble(aFmt, std::numeric_limits<double>::quiet_NaN());
}

// Every getValue returns true. Conversion failure shows only as the getter's default value, and
// range errors still throw.
bool THalVariant::getValue(int8_t& aVal, TFormatSettingsPtr) const {
    aVal = getShortInt();
    return true;
}
bool THalVariant::getValue(int16_t& aVal, TFormatSettingsPtr) const {
    aVal = getSmallInt();
    return true;
}
bool THalVariant::getValue(int32_t& aVal, TFormatSettingsPtr) const {
    aVal = getInteger();
    return true;
}
bool THalVariant::getValue(int64_t& aVal, TFormatSettingsPtr) const {
    aVal = getInt64();
    return true;
}
bool THalVariant::getValue(uint8_t& aVal, TFormatSettingsPtr) const {
    aVal = getByte();
    return true;
}
bool THalVariant::getValue(uint16_t& aVal, TFormatSettingsPtr) const {
    aVal = getWord();
    return true;
}
bool THalVariant::getValue(uint32_t& aVal, TFormatSettingsPtr) const {
    aVal = getUInteger();
    return true;
}
bool THalVariant::getValue(uint64_t& aVal, TFormatSettingsPtr) const {
    aVal = getUInt64();
    return true;
}
bool THalVariant::getValue(float& aVal, TFormatSettingsPtr fmt) const {
    aVal = getFloat(fmt);
    return true;
}
bool THalVariant::getValue(double& aVal, TFormatSettingsPtr fmt) const {
    aVal = getDouble(fmt);
    return true;
}

// ---------------------------------------------------------------------------------------
// Other reads

size_t THalVariant::dataByteLength() const {
    const int32_t entries = fVariant.VEntryCount;  // packed field: read by value
    const int32_t count = std::max<int32_t>(entries, 0);
    // A heap string has a length only while it owns a buffer. Inline strings and byte arrays are
    // capped at 8 bytes, word arrays at 2 bytes per entry (3 entries give 6), numbers have their
    // fixed width, and unknown codes count up to 8.
    switch (fVariant.VType) {
        case VT::hvtEmpty:
            return 0;
        case VT::hvtHeapString:
            return fVariant.VMemAlloced > 0 ? static_cast<size_t>(count) : 0;
        case VT::hvtInlineString:
        case VT::hvtByteArray:
            return std::min<size_t>(static_cast<size_t>(count), 8);
        case VT::hvtWordArray:
            return std::min<size_t>(static_cast<size_t>(count) * 2, 8);
        default: {
            const size_t width = numberWidth(fVariant.VType);
            return width > 0 ? width : std::min<size_t>(static_cast<size_t>(count), 8);
        }
    }
}

// Heap data comes from the owned buffer and everything else from VByteArr; pair the pointer with
// dataByteLength.
const uint8_t* THalVariant::getDataPointer() const {
    if (fVariant.VMemAlloced > 0) {
        return fVariant.VPointer;
    }
    return fVariant.VByteArr;
}

// Only heap buffers are sure to carry a NUL after the data.
const char* THalVariant::getPAnsiChar() const {
    return reinterpret_cast<const char*>(getDataPointer());
}

// Writable form of getDataPointer, used for in-place byte swaps.
uint8_t* THalVariant::mutableData() {
    if (fVariant.VMemAlloced > 0) {
        return fVariant.VPointer;
    }
    return fVariant.VByteArr;
}

TByteArrIn64Bits THalVariant::getBytes() const {
    TByteArrIn64Bits bytes{};
    // For heap data the first 8 bytes (or fewer, zero-filled) are copied; inline data is copied as
    // all 8 raw bytes.
    if (fVariant.VMemAlloced > 0) {
        std::copy_n(fVariant.VPointer, std::min<size_t>(dataByteLength(), 8), bytes.begin());
    } else {
        std::memcpy(bytes.data(), fVariant.VByteArr, bytes.size());
    }
    return bytes;
}

TWordArrIn64Bits THalVariant::getWords() const {
    // Words are read from the same 8 bytes in machine byte order.
    const TByteArrIn64Bits bytes = getBytes();
    TWordArrIn64Bits words{};
    std::memcpy(words.data(), bytes.data(), sizeof words);
    return words;
}

TBytes THalVariant::getTBytes(size_t count, size_t offset) const {
    const size_t len = dataByteLength();
    // An offset at or past the end gives nothing, and count is clamped: length 5, offset 3, count
    // 10 gives 2 bytes.
    if (offset >= len) {
        return {};
    }
    const size_t n = std::min(count, len - offset);
    const uint8_t* data = getDataPointer();
    return TBytes(data + offset, data + offset + n);
}

std::string THalVariant::getString() const {
    const Stored st = classify(fVariant);
    // Numbers become decimal text, with floats formatted under the default settings. Strings and
    // byte arrays return their raw bytes, NULs included. Word arrays and unknown codes return
    // empty text.
    switch (st.kind) {
        case StoredKind::Signed:
            return std::to_string(st.s);
        case StoredKind::Unsigned:
            return std::to_string(st.u);
        case StoredKind::Float:
            return FloatToText(st.f, DefaultFormatSettings());
        case StoredKind::HeapString:
        case StoredKind::InlineString:
            return std::string(getPAnsiChar(), dataByteLength());
        case StoredKind::Array:
            if (fVariant.VType == VT::hvtByteArray) {
                return std::string(getPAnsiChar(), dataByteLength());
            }
            return {};
        default:
            return {};
    }
}

uint64_t THalVariant::reInterpretBitStrAsUInt64(uint32_t aCount, uint32_t aOffset,
                                                uint64_t aDefVal) const {
    const int32_t entries = fVariant.VEntryCount;
    // Returns aDefVal when there are no entries, when more than 71 bits are asked for, or when the
    // offset's byte lies past the entry count; otherwise the bit-string helper decides.
    if (entries <= 0 || aCount > 71 || static_cast<uint32_t>(entries) < aOffset / 8) {
        return aDefVal;
    }
    return TSMIv2BitStringUtility::bitStringToUInt64(getDataPointer(), dataByteLength(), aCount,
                                                     aOffset);
}

// ---------------------------------------------------------------------------------------
// Conversions by text or by number

bool THalVariant::setValue(uint16_t aDataType, std::string_view aValue,
                           TFormatSettingsPtr aFmtSpec) {
    // The text is trimmed once and every branch below uses the trimmed form.
    const std::string_view text = TrimText(aValue);
    // Numbers outside int32 count as a parse failure, which makes setValue return false instead of
    // throwing.
    auto asInt32 = [&]() -> std::optional<int64_t> {
        const auto parsed = ParseInt64(text);
        if (!parsed || !std::in_range<int32_t>(*parsed)) {
            return std::nullopt;
        }
        return parsed;
    };
    switch (aDataType) {
        case VT::hvtEmpty:
        case VT::hvtHeapString:
        case VT::hvtInlineString:
            // String targets store the trimmed text.
            setString(text);
            return true;
        case VT::hvtSmallInt:
        case VT::hvtBoolean: {
            // "5000000000" returns false through asInt32, while "40000" parses and then throws in
            // the 16-bit check.
            const auto v = asInt32();
            if (!v) {
                return false;
            }
            setSmallInt(checkedCast<int16_t>(*v));
            return true;
        }
        case VT::hvtInteger: {
            const auto v = asInt32();
            if (!v) {
                return false;
            }
            setInteger(static_cast<int32_t>(*v));
            return true;
        }
        case VT::hvtSingle:
        case VT::hvtDouble: {
            const auto v = ParseFloat(text, ResolveFormatSettings(aFmtSpec));
            if (!v) {
                return false;
            }
            if (aDataType == VT::hvtSingle) {
                // A parsed value beyond float's range throws here.
                setFloat(floatToFloatTarget<float>(*v));
            } else {
                setDouble(*v);
            }
            return true;
        }
        case VT::hvtShortInt:
        case VT::hvtByte:
        case VT::hvtWord:
        case VT::hvtUInteger:
        case VT::hvtInt64: {
            // These targets parse as int64 and then check the range, so "-1" for hvtUInteger
            // throws rather than returning false.
            const auto v = ParseInt64(text);
            if (!v) {
                return false;
            }
            switch (aDataType) {
                case VT::hvtShortInt:
                    setShortInt(checkedCast<int8_t>(*v));
                    break;
                case VT::hvtByte:
                    setByte(checkedCast<uint8_t>(*v));
                    break;
                case VT::hvtWord:
                    setWord(checkedCast<uint16_t>(*v));
                    break;
                case VT::hvtUInteger:
                    setUInteger(checkedCast<uint32_t>(*v));
                    break;
                default:
                    setInt64(*v);
                    break;
            }
            return true;
        }
        case VT::hvtUInt64: {
            const auto v = ParseUInt64(text);
            if (!v) {
                return false;
            }
            setUInt64(*v);
            return true;
        }
        case VT::hvtByteArray:
        case VT::hvtWordArray:
            // Both array codes store the text's bytes through setBytes, so the result is a byte
            // array, or a heap string beyond 8 bytes.
            setBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
            return true;
        default:
            // Unknown codes leave the variant unchanged and still report success.
            return true;
    }
}

bool THalVariant::setValue(uint16_t aDataType, uint64_t aValue, TFormatSettingsPtr) {
    switch (aDataType) {
        case VT::hvtEmpty:
        case VT::hvtHeapString:
        case VT::hvtInlineString:
            // Text targets read the value as signed: 18446744073709551615 becomes "-1".
            setString(std::to_string(static_cast<int64_t>(aValue)));
            break;
        case VT::hvtSmallInt:
        case VT::hvtBoolean:
            // Narrow targets are checked and throw when the value does not fit.
            setSmallInt(checkedCast<int16_t>(aValue));
            break;
        case VT::hvtInteger:
            setInteger(checkedCast<int32_t>(aValue));
            break;
        case VT::hvtShortInt:
            setShortInt(checkedCast<int8_t>(aValue));
            break;
        case VT::hvtByte:
            setByte(checkedCast<uint8_t>(aValue));
            break;
        case VT::hvtWord:
            setWord(checkedCast<uint16_t>(aValue));
            break;
        case VT::hvtUInteger:
            setUInteger(checkedCast<uint32_t>(aValue));
            break;
        case VT::hvtSingle:
            setFloat(static_cast<float>(aValue));
            break;
        case VT::hvtDouble:
            setDouble(static_cast<double>(aValue));
            break;
        case VT::hvtInt64:
            // The int64 target keeps the bits, so values from 2^63 up turn negative.
            setInt64(static_cast<int64_t>(aValue));
            break;
        case VT::hvtUInt64:
        case VT::hvtByteArray:
        case VT::hvtWordArray:
            // The array codes store the number with the hvtUInt64 code.
            setUInt64(aValue);
            break;
        default:
            break;
    }
    return true;
}

void THalVariant::UnMarshallBytes(TEndian aDataEndian, uint16_t aDataSz) {
    // Swaps the data region in place; a record with no entries is left alone.
    if (fVariant.VEntryCount > 0) {
        ByteHelper::ByteSwap(aDataEndian, mutableData(), aDataSz, dataByteLength());
    }
}

// ---------------------------------------------------------------------------------------

uint8_t TCastHelper::reinterpretUnsigned(int8_t aVal) {
    // Two's-complement bits: -1 gives 255.
    return static_cast<uint8_t>(aVal);
}

uint16_t TCastHelper::reinterpretUnsigned(int16_t aVal) {
    if (aVal >= 0) {
        return static_cast<uint16_t>(aVal);
    }
    // A negative value that fits in 8 bits keeps only its 8-bit pattern: -1 gives 255, while -200
    // gives 65336.
    if (aVal >= INT8_MIN) {
        return static_cast<uint8_t>(aVal);
    }
    return static_cast<uint16_t>(aVal);
}

uint32_t TCastHelper::reinterpretUnsigned(int32_t aVal) {
    if (aVal >= 0) {
        return static_cast<uint32_t>(aVal);
    }
    // Negative values narrow to the smallest width that holds them: -1 gives 255, -200 gives
    // 65336, -70000 gives 4294897296.
    if (aVal >= INT16_MIN) {
        return reinterpretUnsigned(static_cast<int16_t>(aVal));
    }
    return static_cast<uint32_t>(aVal);
}

uint64_t TCastHelper::reinterpretUnsigned(int64_t aVal) {
    if (aVal >= 0) {
        return static_cast<uint64_t>(aVal);
    }
    // The same narrowing through the 32-bit overload: -1 gives 255, while -3000000000 gives
    // 18446744070709551616.
    if (aVal >= INT32_MIN) {
        return reinterpretUnsigned(static_cast<int32_t>(aVal));
    }
    return static_cast<uint64_t>(aVal);
}
