// Turns a raw OID value into another value according to an entry's format type. A case-insensitive
// registry maps the type name to a factory; TransformerFactory builds the transformer, names it
// and passes the entry's format value to Init. Transform then rewrites the variant in place and
// answers false, leaving it untouched, whenever no result can be made. The base constructor
// derives unit kind, value mode and result type from the entry, and each subclass reads its
// parameters from a text split by SplitDelimitedText. The regex transformer keeps a lock-guarded
// stack of compiled patterns, so concurrent Transform calls each use their own match data.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "oidlib/DataTransformer.h"

#include <pcre2.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "oidlib/OIDUtils.h"
#include "oidlib/OidData.h"
#include "snmpconst/QorSNMPUtils.h"
#include "values/TextCase.h"
#include "values/ValueErrors.h"

namespace snmpwex {

namespace {

// A decimal integer, optionally signed, after optional leading blanks; nothing else.
std::optional<int64_t> parseItemInt(std::string_view aItem) {
    // Only spaces are skipped; the rest of the item goes to ParseInt64 as it stands.
    size_t i = 0;
    while (i < aItem.size() && aItem[i] == ' ') {
        ++i;
    }
    return ParseInt64(aItem.substr(i));
}

template <typename T>
void readNumericItem(const std::vector<std::string>& aItems, size_t aIndex, T& aField) {
    // A missing item leaves the field as it is, and so does an item that is no integer or whose
    // value is outside T's range as std::in_range judges it.
    if (aIndex >= aItems.size()) {
        return;
    }
    const auto value = parseItemInt(aItems[aIndex]);
    if (value && std::in_range<T>(*value)) {
        aField = static_cast<T>(*value);
    }
}

// Whether a variant can hold a value of this type code; the null type (1), which an entry
// without a data type maps to, cannot.
bool isStorableVarType(uint16_t aType) {
    switch (aType) {
        case THalVarType::hvtSmallInt:
        case THalVarType::hvtInteger:
        case THalVarType::hvtSingle:
        case THalVarType::hvtDouble:
        case THalVarType::hvtBoolean:
        case THalVarType::hvtShortInt:
        case THalVarType::hvtByte:
        case THalVarType::hvtWord:
        case THalVarType::hvtUInteger:
        case THalVarType::hvtInt64:
        case THalVarType::hvtUInt64:
        case THalVarType::hvtHeapString:
        case THalVarType::hvtInlineString:
        case THalVarType::hvtByteArray:
        case THalVarType::hvtWordArray:
            return true;
        default:
            return false;
    }
}

using TFactoryFn = std::function<std::unique_ptr<TDataTransformer>(const TOidData&)>;

template <typename T>
TFactoryFn makeFactory() {
    // The transformer keeps a pointer to the entry it is built from, so the entry must outlive it.
    return [](const TOidData& aVal) { return std::make_unique<T>(aVal); };
}

// Filled once, never changed afterwards, so lookups need no lock.
const std::map<std::string, TFactoryFn, TCaseInsensitiveLess>& registry() {
    // Being a function-local static, the map is built on first use, and the language makes that
    // initialisation thread-safe.
    static const std::map<std::string, TFactoryFn, TCaseInsensitiveLess> kRegistry = {
        {"reverselookup", makeFactory<TTransformRevLookup>()},
        {"substring", makeFactory<TTransformSubstr>()},
        {"bitstring", makeFactory<TTransformBitStr>()},
        {"regex", makeFactory<TTransformRegEx>()},
        {"checksum", makeFactory<TTransformCheckSum>()},
    };
    return kRegistry;
}

}  // namespace

bool TCaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    // Compares char by char after AsciiLower, so "RegEx" and "regex" are equal keys and a prefix
    // sorts first: "sub" comes before "substring".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return AsciiLower(x) < AsciiLower(y);
    });
}

// Items are separated by aDelim; an item that starts with a double quote runs to its closing
// quote, may hold the delimiter, and reads "" as one quote. With ',' the text a,"b,""c""", gives
// a, b,"c" and an empty item; an empty text gives no items, and ",," gives three empty ones.
std::vector<std::string> SplitDelimitedText(std::string_view aText, char aDelim) {
    std::vector<std::string> items;
    size_t p = 0;
    const size_t n = aText.size();
    // Each pass takes one item and at most one delimiter after it.
    while (p < n) {
        std::string item;
        if (aText[p] == '"') {
            ++p;
            while (p < n) {
                // An unclosed quote takes the rest of the text into the item.
                if (aText[p] == '"') {
                    if (p + 1 < n && aText[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += aText[p++];
            }
        } else {
            const size_t start = p;
            while (p < n && aText[p] != aDelim) {
                ++p;
            }
            item.assign(aText.substr(start, p - start));
        }
        items.push_back(std::move(item));
        // A delimiter at the very end stands for one more, empty item; without this "a," would
        // give only "a".
        if (p < n && aText[p] == aDelim) {
            ++p;
            if (p == n) {
                items.emplace_back();
            }
        }
    }
    return items;
}

// ---------------------------------------------------------------------------------------
// Base

TDataTransformer::TDataTransformer(const TOidData& aVal) : fOidData(&aVal) {
    // The unit kind comes from the entry's unit type first; a non-empty unit source then decides
    // it, with the first kind as its fallback.
    fQorUnitKind = TOIDUtils::toQorUnitKind(aVal.unittype);
    const std::string unitSource = aVal.getUnitSource();
    if (!unitSource.empty()) {
        fQorUnitKind = TOIDUtils::toQorUnitKind(unitSource, fQorUnitKind);
    }
    fQorValueMode = TOIDUtils::getQorValueMode(aVal.typ, ovmNone);
    // A normalized unit, when set, decides the result type in place of the entry's ASN data type.
    const std::string& normalized =
        aVal.unitNormalized.empty() ? aVal.datatype : aVal.unitNormalized;
    fNormalizedDT = TQorSNMPUtils::fromASNTypeString(normalized);
    fResultDataType = TQorSNMPUtils::toVariantType(fNormalizedDT);
}

TDataTransformer::~TDataTransformer() = default;

void TDataTransformer::Init(const std::string&) {}

void TDataTransformer::setTransformerName(std::string_view aId) {
    fTransformerName = TOIDUtils::joinElement(TOIDUtils::getVariableNameExt(*fOidData), aId, ".");
}

// aError is cleared first, so it stays empty on success and also when src is null or its format
// type is not registered; both of these give nullptr.
std::unique_ptr<TDataTransformer> TDataTransformer::TransformerFactory(const TOidData* src,
                                                                       std::string* aError) {
    if (aError != nullptr) {
        aError->clear();
    }
    if (src == nullptr) {
        return nullptr;
    }
    const auto& reg = registry();
    const auto it = reg.find(src->formatType);
    if (it == reg.end()) {
        return nullptr;
    }
    try {
        std::unique_ptr<TDataTransformer> result = it->second(*src);
        result->setTransformerName(result->getTransformerID());
        // An empty format value skips Init and the transformer keeps its field defaults; a regex
        // transformer then has no pattern and each Transform answers false.
        if (!src->formatValue.empty()) {
            result->Init(src->formatValue);
        }
        return result;
    } catch (const std::exception& e) {
        // Refused parameters (a pattern that does not compile, say) leave the entry without
        // a transformer, as if it named none.
        if (aError != nullptr) {
            *aError = e.what();
        }
        return nullptr;
    }
}

bool TDataTransformer::isRegistered(std::string_view aId) {
    // Same case-insensitive match as the factory lookup.
    return registry().contains(aId);
}

// ---------------------------------------------------------------------------------------
// reverselookup

void TTransformRevLookup::Init(const std::string& aFmtValue) {
    // The first item is the lookup name; each later item reads "value=key", with any text after a
    // second '=' ignored. So "states|1=up|2=down=x" maps up to 1 and down to 2, and items without
    // '=' are skipped. A key given twice throws, which the factory turns into no transformer.
    const std::vector<std::string> items = SplitDelimitedText(aFmtValue, '|');
    if (items.empty()) {
        return;
    }
    fLookupName = items[0];
    fResultDataType = THalVarType::hvtInteger;
    for (size_t i = 1; i < items.size(); ++i) {
        const std::string& item = items[i];
        const size_t eq = item.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const size_t eq2 = item.find('=', eq + 1);
        std::string key =
            item.substr(eq + 1, eq2 == std::string::npos ? std::string::npos : eq2 - eq - 1);
        std::string value = item.substr(0, eq);
        if (!fRevDictionary.emplace(std::move(key), std::move(value)).second) {
            throw TTransformerException("Duplicates not allowed");
        }
    }
    // Only with at least one pair does the unit kind become an index with absolute value mode.
    if (!fRevDictionary.empty()) {
        fQorUnitKind = oukIndex;
        fQorValueMode = ovmAbsolute;
    }
}

bool TTransformRevLookup::Transform(THalVariant* Val) {
    if (Val == nullptr || fRevDictionary.empty()) {
        return false;
    }
    std::string text = Val->getString();
    // NUL bytes are removed first, so a padded "up\0" still finds the key "up".
    std::erase(text, '\0');
    const auto it = fRevDictionary.find(text);
    if (it == fRevDictionary.end()) {
        return false;
    }
    // The stored value must read as an unsigned number; "-1" or "x" gives false.
    const auto number = ParseUInt64(it->second);
    if (!number) {
        return false;
    }
    Val->setUInt64(*number);
    return true;
}

// ---------------------------------------------------------------------------------------
// substring

void TTransformSubstr::Init(const std::string& aFmtValue) {
    // The items are byte count, offset and byte order; "4,2" takes four bytes starting at byte 2,
    // and an empty third item keeps the present order.
    const std::vector<std::string> items = SplitDelimitedText(aFmtValue, ',');
    readNumericItem(items, 0, fByteCnt);
    readNumericItem(items, 1, fOffset);
    if (items.size() > 2 && !items[2].empty()) {
        fDataOrder = ByteHelper::toEndian(items[2]);
    }
}

bool TTransformSubstr::Transform(THalVariant* Val) {
    // A negative count or offset is refused, as is a result type a variant cannot hold, such as
    // the null type of an entry without data type.
    if (Val == nullptr || fByteCnt < 0 || fOffset < 0 || !isStorableVarType(fResultDataType)) {
        return false;
    }
    // getTBytes takes no more than the value holds, so a missing count costs the value's
    // length, not the count; the swap is bounded the same way.
    TBytes bytes = Val->getTBytes(static_cast<size_t>(fByteCnt), static_cast<size_t>(fOffset));
    if (bytes.empty()) {
        return false;  // nothing at that offset: no value to report rather than a zero
    }
    // Any order other than little-endian has the taken bytes swapped according to the result type
    // and the byte count.
    if (fDataOrder != TEndian::Little) {
        ByteHelper::ByteSwap(bytes.data(), fResultDataType, bytes.size());
    }
    THalVariant result;
    if (fResultDataType == THalVarType::hvtInlineString ||
        fResultDataType == THalVarType::hvtHeapString) {
        // Stored as a string of any length; the inline type alone would keep 8 bytes.
        result.setChars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } else {
        result.setBytes(bytes);
        // A byte array keeps the type setBytes gives; any other type reinterprets the same bytes
        // as that type.
        if (fResultDataType != THalVarType::hvtByteArray) {
            result.setVarType(fResultDataType);
        }
    }
    *Val = std::move(result);
    return true;
}

// ---------------------------------------------------------------------------------------
// bitstring

void TTransformBitStr::Init(const std::string& aFmtValue) {
    const std::vector<std::string> items = SplitDelimitedText(aFmtValue, ',');
    // Items are bit count and bit offset.
    readNumericItem(items, 0, fCount);
    readNumericItem(items, 1, fOffset);
}

bool TTransformBitStr::Transform(THalVariant* Val) {
    // A sentinel the reader returns for an unreadable field; a field that reads exactly this
    // number is treated the same way.
    constexpr uint64_t kNoValue = static_cast<uint64_t>(-2);
    if (Val == nullptr || !isStorableVarType(fResultDataType)) {
        return false;
    }
    // The bit-string reader answers a field it cannot read with all ones, which is also a
    // valid 64-bit field; so a field that does not lie whole within the data, or that starts
    // inside a byte (not supported by the reader), is refused here.
    const uint64_t dataBits = static_cast<uint64_t>(Val->dataByteLength()) * 8;
    // With 4 value bytes (32 bits), count 8 and offset 16 pass (16 + 8 <= 32); offset 12 fails the
    // byte-boundary test; count 40 is clipped to 32 for this test only, and fields ending past
    // 2048 bits are refused.
    const uint64_t bits = std::min<uint64_t>(fCount, dataBits);
    if (fOffset % 8 != 0 || fOffset + bits > dataBits || fOffset + bits > 256 * 8) {
        return false;
    }
    uint64_t number = kNoValue;
    try {
        number = Val->reInterpretBitStrAsUInt64(fCount, fOffset, kNoValue);
    } catch (const TValueError&) {
        return false;
    }
    if (number == kNoValue) {
        return false;
    }
    THalVariant result;
    try {
        result.setValue(fResultDataType, number);
    } catch (const TValueError&) {
        return false;  // the field does not fit the result type
    }
    *Val = std::move(result);
    return true;
}

// ---------------------------------------------------------------------------------------
// regex

struct TTransformRegEx::TCompiled {
    // Owns one compiled pattern with its own match data and match context; an item is used by one
    // Transform call at a time.
    pcre2_code* code = nullptr;
    pcre2_match_data* matchData = nullptr;
    pcre2_match_context* matchContext = nullptr;
};

void TTransformRegEx::TCompiledDeleter::operator()(TCompiled* p) const {
    if (p == nullptr) {
        return;
    }
    // Freed in reverse order of creation; PCRE2's free functions ignore NULL, so a partly built
    // item from a failed compile is released too.
    pcre2_match_context_free(p->matchContext);
    pcre2_match_data_free(p->matchData);
    pcre2_code_free(p->code);
    delete p;
}

TTransformRegEx::TTransformRegEx(const TOidData& aVal) : TDataTransformer(aVal) {}

TTransformRegEx::~TTransformRegEx() = default;

// Builds one independent item. A pattern that does not compile throws TTransformerException and
// failed allocation throws std::bad_alloc; in both cases the smart pointer frees what was built.
TTransformRegEx::TCompiledPtr TTransformRegEx::compile(const std::string& aPattern) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    TCompiledPtr item(new TCompiled);
    item->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(aPattern.data()), aPattern.size(), 0,
                               &errorCode, &errorOffset, nullptr);
    if (item->code == nullptr) {
        throw TTransformerException("Invalid RegEx pattern \"" + aPattern + "\"");
    }
    // JIT is an optimisation only: where it is unavailable the interpreter matches.
    pcre2_jit_compile(item->code, PCRE2_JIT_COMPLETE);
    // Match data sized from the pattern, with room for every capture group.
    item->matchData = pcre2_match_data_create_from_pattern(item->code, nullptr);
    item->matchContext = pcre2_match_context_create(nullptr);
    if (item->matchData == nullptr || item->matchContext == nullptr) {
        throw std::bad_alloc();
    }
    // These limits bound the work of one match, so a pattern that backtracks without end stops
    // with a limit error.
    pcre2_set_match_limit(item->matchContext, kMatchLimit);
    pcre2_set_depth_limit(item->matchContext, kDepthLimit);
    pcre2_set_heap_limit(item->matchContext, kHeapLimitKiB);
    return item;
}

void TTransformRegEx::Init(const std::string& aFmtValue) {
    // The pattern is compiled before it is stored, so a pattern that throws is never kept for
    // later recompiles; the first item goes onto the stack for the first Transform.
    TCompiledPtr item = compile(aFmtValue);
    fRegExPattern = aFmtValue;
    push(std::move(item));
}

// A cached item is taken under the lock; when none is left a new one is compiled outside the lock.
// Items go back through push after use, so the stack grows to the largest number of calls that ran
// at once.
TTransformRegEx::TCompiledPtr TTransformRegEx::pop() {
    {
        std::lock_guard<std::mutex> guard(fLock);
        if (!fRegExStack.empty()) {
            TCompiledPtr item = std::move(fRegExStack.back());
            fRegExStack.pop_back();
            return item;
        }
    }
    if (fRegExPattern.empty()) {
        return nullptr;
    }
    try {
        return compile(fRegExPattern);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TTransformRegEx::push(TCompiledPtr aItem) {
    std::lock_guard<std::mutex> guard(fLock);
    fRegExStack.push_back(std::move(aItem));
}

// Only a limit error stores here; a later successful match does not clear it.
int TTransformRegEx::lastLimitError() const {
    return fLastLimitError.load();
}

bool TTransformRegEx::Transform(THalVariant* Val) {
    if (Val == nullptr) {
        return false;
    }
    const std::string subject = Val->getString();
    TCompiledPtr item = pop();
    if (!item) {
        return false;
    }
    // Matches from the start of the subject with no options; rc 0 still means a match, only with
    // too small an output vector.
    const int rc = pcre2_match(item->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), 0, 0, item->matchData, item->matchContext);
    std::optional<std::string> match;
    if (rc >= 0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(item->matchData);
        // Only the whole match is used: the pattern [0-9]+ on "temp 42 C" gives "42". With \K a
        // match can end before it starts; such a match counts as none.
        if (ovector[1] >= ovector[0]) {
            match = subject.substr(ovector[0], ovector[1] - ovector[0]);
        }
    } else if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
               rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        fLastLimitError.store(rc);
    }
    // The item goes back before the result is converted, so none of the early returns below loses
    // it.
    push(std::move(item));
    if (!match) {
        return false;
    }
    // When the result type is the variant's present type, the matched text is stored as a string
    // without conversion.
    if (fResultDataType == Val->asVarType()) {
        Val->setString(*match);
        return true;
    }
    if (!isStorableVarType(fResultDataType)) {
        return false;
    }
    // Format settings from the entry's "UnitSource" steer the conversion; without them setValue
    // gets nullptr.
    const std::optional<TFormatSettings> fmt = TOIDUtils::buildFmtSpec(*fOidData, "UnitSource");
    THalVariant result;
    try {
        if (!result.setValue(fResultDataType, *match, fmt ? &*fmt : nullptr)) {
            return false;  // the match is no number of the result type
        }
    } catch (const TValueError&) {
        return false;
    }
    *Val = std::move(result);
    return true;
}

// ---------------------------------------------------------------------------------------
// checksum

void TTransformCheckSum::Init(const std::string& aFmtValue) {
    const std::vector<std::string> items = SplitDelimitedText(aFmtValue, ',');
    // Items are byte count and byte offset.
    readNumericItem(items, 0, fByteCnt);
    readNumericItem(items, 1, fOffset);
}

// Table-driven reflected CRC-32 starting from and finally XORed with all ones; "123456789" gives
// CBF43926 and an empty range gives 0.
uint32_t TTransformCheckSum::crc32(const uint8_t* aData, size_t aLen) {
    // The table is built once, on the first call.
    static const std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            }
            table[i] = c;
        }
        return table;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < aLen; ++i) {
        crc = kTable[(crc ^ aData[i]) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

bool TTransformCheckSum::Transform(THalVariant* Val) {
    if (Val == nullptr || fByteCnt < 0 || fOffset < 0) {
        return false;
    }
    const size_t length = Val->dataByteLength();
    TBytes bytes;
    // When the count equals the value's length the whole value is summed and the offset ignored:
    // with 6 bytes, count 6 and offset 2 take bytes 0 to 5, while count 4 and offset 2 take bytes
    // 2 to 5.
    if (length == static_cast<size_t>(fByteCnt)) {
        bytes = Val->getTBytes(length, 0);
    } else {
        bytes = Val->getTBytes(std::min(static_cast<size_t>(fByteCnt), length),
                               static_cast<size_t>(fOffset));
    }
    // The value always becomes the unsigned 32-bit checksum and the call answers true, even when
    // no bytes were taken.
    Val->setUInteger(crc32(bytes.data(), bytes.size()));
    return true;
}

}  // namespace snmpwex
