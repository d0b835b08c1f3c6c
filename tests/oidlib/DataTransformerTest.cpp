/*
 * Tests TDataTransformer, whose TransformerFactory picks a transformer by an entry's format type,
 * and the reverselookup, substring, bitstring, regex and checksum transformers, which rewrite a
 * THalVariant in place. Each test builds a TOidData entry with makeEntry, gets a transformer bound
 * to it, runs Transform on a byte or text value and checks the type and content. Where checked, a
 * false return leaves the value exactly as it was. A global operator new, replaced for this
 * program, records the largest single request while gTrackAllocations is set, which lets one test
 * bound the memory a transform asks for.
 */
#include "oidlib/DataTransformer.h"

#include <gtest/gtest.h>
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "oidlib/OIDUtils.h"
#include "oidlib/OidData.h"

// Largest single allocation while tracking is on: shows that a transformer asks for no more
// memory than the value holds.
namespace {
// Relaxed ordering is enough because the flag is set and cleared on the thread that runs the
// measured Transform, and the result is read on that same thread.
std::atomic<bool> gTrackAllocations{false};
std::atomic<size_t> gLargestAllocation{0};
}  // namespace

// The replaced global allocator pairs malloc with free; GCC 12 at -O2 inlines the delete into
// callers that it believes used the library's operator new and warns wrongly.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t aSize) {
    if (gTrackAllocations.load(std::memory_order_relaxed)) {
        size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
        // On failure, compare_exchange_weak reloads seen, so the loop ends once the stored maximum
        // is at least aSize. For example, with 100 stored and a request of 300, it stores 300; a
        // request of 50 leaves 100 untouched.
        while (aSize > seen && !gLargestAllocation.compare_exchange_weak(seen, aSize)) {
        }
    }
    // Zero-byte requests ask malloc for 1 byte, so operator new always returns a distinct pointer,
    // and a null result always means real failure.
    if (void* p = std::malloc(aSize == 0 ? 1 : aSize)) {
        return p;
    }
    throw std::bad_alloc();
}
// Every allocation above came from malloc, so both delete forms must release with free; the sized
// form ignores the size.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace snmpwex {
namespace {

// The transformer refers back to this entry, so the returned unique_ptr must outlive any
// transformer made from it. The data type defaults to ASN_INTEGER.
std::unique_ptr<TOidData> makeEntry(const std::string& aFormatType, const std::string& aFormatValue,
                                    const std::string& aDataType = "ASN_INTEGER") {
    auto entry = std::make_unique<TOidData>();
    entry->formatType = aFormatType;
    entry->formatValue = aFormatValue;
    entry->datatype = aDataType;
    return entry;
}

THalVariant bytesValue(const std::vector<uint8_t>& aBytes) {
    THalVariant v;
    v.setBytes(aBytes.data(), aBytes.size());
    return v;
}

THalVariant textValue(std::string_view aText) {
    THalVariant v;
    v.setString(aText);
    return v;
}

// ---------------------------------------------------------------------------------------
// Registry and common fields

TEST(TransformerFactory, SelectsByIdInAnyLetterCaseAndRefusesTheRest) {
    // The id matches in any letter case. Unknown or empty types are refused, and so are parameters
    // the factory rejects at creation: a regex that fails to compile, or a reverselookup list that
    // repeats a key in any case.
    struct Case {
        const char* formatType;
        const char* formatValue;
        const char* expectedId;  // nullptr: no transformer
    };
    const Case cases[] = {
        {"RegEx", "[0-9]+", "regex"},
        {"REVERSELOOKUP", "states|1=up", "reverselookup"},
        {"SubString", "2", "substring"},
        {"bitstring", "1", "bitstring"},
        {"Checksum", "", "checksum"},
        {"crc32", "", nullptr},
        {"", "", nullptr},
        {"regex", "(unclosed", nullptr},            // a pattern that does not compile
        {"reverselookup", "s|1=up|2=UP", nullptr},  // a key twice (any case)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.formatType) + " / " + c.formatValue);
        auto entry = makeEntry(c.formatType, c.formatValue);
        auto trans = TDataTransformer::TransformerFactory(entry.get());
        if (c.expectedId == nullptr) {
            EXPECT_EQ(trans, nullptr);
        } else {
            ASSERT_NE(trans, nullptr);
            EXPECT_EQ(trans->getTransformerID(), c.expectedId);
            // The address comparison shows that the transformer keeps the entry itself, not a copy
            // of it.
            EXPECT_EQ(&trans->OidData(), entry.get());
        }
    }
    EXPECT_EQ(TDataTransformer::TransformerFactory(nullptr), nullptr);
}

TEST(TransformerFactory, TellsWhyATransformerWasRefused) {
    // The error string is always overwritten: it gets the reason on refusal and is cleared on
    // success, so the "stale" text never survives.
    std::string error = "stale";
    auto bad = makeEntry("regex", "(unclosed");
    EXPECT_EQ(TDataTransformer::TransformerFactory(bad.get(), &error), nullptr);
    EXPECT_EQ(error, "Invalid RegEx pattern \"(unclosed\"");

    auto good = makeEntry("regex", "x+");
    EXPECT_NE(TDataTransformer::TransformerFactory(good.get(), &error), nullptr);
    EXPECT_EQ(error, "");
}

TEST(TransformerFactory, InvalidPatternIsReportedWithThePattern) {
    auto entry = makeEntry("regex", "");
    // The transformer is built directly here, so Init's exception reaches the test instead of
    // turning into a null factory result.
    TTransformRegEx regex(*entry);
    try {
        regex.Init("a(b");
        FAIL() << "no exception";
    } catch (const TTransformerException& e) {
        EXPECT_STREQ(e.what(), "Invalid RegEx pattern \"a(b\"");
    }
}

TEST(TransformerFactory, CommonFieldsFollowTheEntry) {
    // The name is groupminor, groupmajor, label and transformer id, joined by dots with empty
    // parts skipped. When originalLabel is set it replaces name as the label, as the last case
    // shows.
    struct Case {
        const char* name;
        const char* groupmajor;
        const char* groupminor;
        const char* originalLabel;
        const char* expectedName;
    };
    const Case cases[] = {
        {"", "", "", "", "checksum"},
        {"Temp", "", "", "", "Temp.checksum"},
        {"Temp", "Sys", "", "", "Sys.Temp.checksum"},
        {"Temp", "Sys", "Env", "sensorTemp", "Env.Sys.sensorTemp.checksum"},
    };
    for (const Case& c : cases) {
        auto entry = makeEntry("checksum", "", "ASN_COUNTER64");
        entry->name = c.name;
        entry->groupmajor = c.groupmajor;
        entry->groupminor = c.groupminor;
        entry->originalLabel = c.originalLabel;
        auto trans = TDataTransformer::TransformerFactory(entry.get());
        ASSERT_NE(trans, nullptr);
        EXPECT_EQ(trans->TransformerName(), c.expectedName);
    }

    // Type, unit kind and mode come from the entry; the normalised unit wins over the type.
    auto entry = makeEntry("checksum", "", "ASN_COUNTER64");
    // The value mode follows typ and the unit kind follows unittype; with no unitNormalized,
    // ASN_COUNTER64 gives a 64-bit unsigned result.
    entry->typ = vmDiff;
    entry->unittype = sutBytesBandwidth;
    auto trans = TDataTransformer::TransformerFactory(entry.get());
    ASSERT_NE(trans, nullptr);
    EXPECT_EQ(trans->NormalizedDT(), 0x46);
    EXPECT_EQ(trans->ResultDataType(), THalVarType::hvtUInt64);
    EXPECT_EQ(trans->UnitKind(), oukBytesBandwidth);
    EXPECT_EQ(trans->ValueMode(), ovmDifference);
    EXPECT_EQ(trans->CustomUnit(), "");

    entry = makeEntry("checksum", "", "ASN_COUNTER64");
    // unitNormalized overrides datatype, so ASN_GAUGE gives a 32-bit unsigned result even though
    // the entry says ASN_COUNTER64. The unit source "DEGC" selects the temperature kind, and
    // vmString gives no value mode.
    entry->unitNormalized = "ASN_GAUGE";
    entry->setUnitSource("DEGC");
    entry->typ = vmString;
    trans = TDataTransformer::TransformerFactory(entry.get());
    ASSERT_NE(trans, nullptr);
    EXPECT_EQ(trans->NormalizedDT(), 0x42);
    EXPECT_EQ(trans->ResultDataType(), THalVarType::hvtUInteger);
    EXPECT_EQ(trans->UnitKind(), oukTemperature);
    EXPECT_EQ(trans->ValueMode(), ovmNone);
}

TEST(DelimitedText, SplitsExactlyWithQuotesProtectingTheDelimiter) {
    // Items keep their spaces. A leading or trailing delimiter adds an empty item, empty text
    // gives no items, quotes are removed, a doubled quote inside quotes becomes one quote, and an
    // unclosed quote runs to the end.
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {" a , b", {" a ", " b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"open,end", {"open,end"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitDelimitedText(c.text, ','), c.items) << c.text;
    }
}

// ---------------------------------------------------------------------------------------
// reverselookup

TEST(ReverseLookup, TurnsKnownWordsIntoNumbers) {
    // The first item is the lookup name, and each later "key=word" item maps that word to the key.
    // A quoted item may contain "|", an item without "=" is skipped, and in "7=x=y" only "x" maps
    // to 7.
    auto entry = makeEntry("reverselookup", "states|1=up|2=down|\"3=a|b\"|ignored|7=x=y");
    auto trans = TDataTransformer::TransformerFactory(entry.get());
    ASSERT_NE(trans, nullptr);
    EXPECT_EQ(trans->LookupName(), "states");
    EXPECT_EQ(trans->ResultDataType(), THalVarType::hvtInteger);
    EXPECT_EQ(trans->UnitKind(), oukIndex);
    EXPECT_EQ(trans->ValueMode(), ovmAbsolute);

    struct Case {
        std::string text;
        bool transformed;
        uint64_t number;
    };
    const Case cases[] = {
        {"DOWN", true, 2},
        {"up", true, 1},
        {std::string("u\0p", 3), true, 1},  // NUL bytes do not count
        {"a|b", true, 3},
        {"x", true, 7},  // text after a second "=" is dropped
        {"sideways", false, 0},
        {"", false, 0},
        {" up", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        THalVariant v = textValue(c.text);
        const THalVariant before = v;
        ASSERT_EQ(trans->Transform(&v), c.transformed);
        if (c.transformed) {
            EXPECT_EQ(v.asVarType(), THalVarType::hvtUInt64);
            EXPECT_EQ(v.getUInt64(), c.number);
        } else {
            EXPECT_EQ(v.asVarType(), before.asVarType());
            EXPECT_EQ(v.getString(), before.getString());
        }
    }
    EXPECT_FALSE(trans->Transform(nullptr));
}

TEST(ReverseLookup, WithoutPairsNeverTransformsAndKeepsTheEntrysKind) {
    // With no pairs the unit kind comes from the entry, here percent, instead of the index kind
    // that a list with pairs gives.
    auto entry = makeEntry("reverselookup", "states");
    entry->unittype = sutPercent;
    auto trans = TDataTransformer::TransformerFactory(entry.get());
    ASSERT_NE(trans, nullptr);
    EXPECT_EQ(trans->LookupName(), "states");
    EXPECT_EQ(trans->UnitKind(), oukPercent);
    THalVariant v = textValue("1");
    EXPECT_FALSE(trans->Transform(&v));

    // A value that is no unsigned number is no result either.
    entry = makeEntry("reverselookup", "s|minus=down");
    trans = TDataTransformer::TransformerFactory(entry.get());
    ASSERT_NE(trans, nullptr);
    v = textValue("down");
    EXPECT_FALSE(trans->Transform(&v));
    EXPECT_EQ(v.getString(), "down");
}

// ---------------------------------------------------------------------------------------
// substring

TEST(Substring, TakesBytesInTheGivenOrder) {
    const std::vector<uint8_t> four = {0x01, 0x02, 0x03, 0x04};
    // Parameters are count, offset and byte order. On 01 02 03 04, "2,1" takes 02 03 and reads it
    // little-endian as 0x0302, while "be" gives 0x0203. A missing or unreadable count takes the
    // rest of the data, a count past the end is cut at the end, and an offset equal to or past the
    // length, or a negative value, refuses the value.
    struct Case {
        const char* params;
        const char* datatype;
        std::vector<uint8_t> input;
        bool transformed;
        uint16_t type;
        uint64_t number;
    };
    const Case cases[] = {
        {"2,1", "ASN_INTEGER", four, true, THalVarType::hvtInteger, 0x0302},
        {"2,1,be", "ASN_INTEGER", four, true, THalVarType::hvtInteger, 0x0203},
        {"4,0,network", "ASN_GAUGE", four, true, THalVarType::hvtUInteger, 0x01020304},
        {"4", "ASN_GAUGE", four, true, THalVarType::hvtUInteger, 0x04030201},
        {"", "ASN_GAUGE", four, true, THalVarType::hvtUInteger, 0x04030201},
        {" 1, 3", "ASN_GAUGE", four, true, THalVarType::hvtUInteger, 0x04},
        {"x,1", "ASN_GAUGE", four, true, THalVarType::hvtUInteger, 0x040302},  // count default
        {"9,2", "ASN_GAUGE", four, true, THalVarType::hvtUInteger, 0x0403},    // ends at data
        {"2,4", "ASN_GAUGE", four, false, 0, 0},                               // beyond data
        {"2,-1", "ASN_GAUGE", four, false, 0, 0},
        {"-2,0", "ASN_GAUGE", four, false, 0, 0},
        {"2,0", "", four, false, 0, 0},  // no data type: no type to store the bytes as
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params) + " " + c.datatype);
        auto entry = makeEntry("substring", c.params, c.datatype);
        auto trans = TDataTransformer::TransformerFactory(entry.get());
        ASSERT_NE(trans, nullptr);
        THalVariant v = bytesValue(c.input);
        ASSERT_EQ(trans->Transform(&v), c.transformed);
        if (c.transformed) {
            EXPECT_EQ(v.asVarType(), c.type);
            EXPECT_EQ(v.getUInt64(), c.number);
        } else {
            EXPECT_EQ(v.getTBytes(16, 0), c.input);
        }
    }
}

TEST(Substring, WithoutCountTakesTheRestOfALongValueAndAllocatesNoMore) {
    // The 'y' at index 998 makes the offset visible: from 998 the result is "yx", and from 0 it is
    // the whole text.
    std::string text(1000, 'x');
    text[998] = 'y';
    for (const char* params : {"", ",998", ",998,be", " ,0,big-endian"}) {
        SCOPED_TRACE(params);
        auto entry = makeEntry("substring", params, "ASN_OCTET_STR");
        auto trans = TDataTransformer::TransformerFactory(entry.get());
        ASSERT_NE(trans, nullptr);
        THalVariant v = textValue(text);
        // The maximum is reset before tracking starts and tracking stops before any assertion, so
        // only allocations made during Transform are measured.
        gLargestAllocation = 0;
        gTrackAllocations = true;
        const bool transformed = trans->Transform(&v);
        gTrackAllocations = false;
        ASSERT_TRUE(transformed);
        // No single allocation during Transform may exceed 4096 bytes, for a 1000-character value.
        EXPECT_LE(gLargestAllocation.load(), 4096u);
        const auto offset = std::string(params).find("998") != std::string::npos ? 998u : 0u;
        EXPECT_EQ(v.getString().size(), text.size() - offset);
        EXPECT_EQ(v.getString(), text.substr(offset));  // strings are not swapped
    }
}

// ---------------------------------------------------------------------------------------
// bitstring

TEST(BitString, ReadsAFieldOfSmiBits) {
    struct Case {
        // Bit 0 is the top bit of the first byte, and field bit i becomes value bit i. For
        // example, 0xA0 is 1010 0000, so the first four bits 1,0,1,0 give 1 + 4 = 5. The offset
        // must be a multiple of 8, the count must be present and 1 to 64, the field must lie
        // inside the data, and the number must fit the data type: 40 set bits exceed ASN_INTEGER.
        const char* params;
        const char* datatype;
        std::vector<uint8_t> input;
        bool transformed;
        uint16_t type;
        uint64_t number;
    };
    const Case cases[] = {
        {"4,0", "ASN_GAUGE", {0xA0}, true, THalVarType::hvtUInteger, 5},  // bits 0 and 2
        // Fields of less than a byte, or ending inside one, read exactly their bits.
        {"4,0", "ASN_GAUGE", {0xFF}, true, THalVarType::hvtUInteger, 15},
        {"12,0", "ASN_GAUGE", {0xFF, 0xF0}, true, THalVarType::hvtUInteger, 4095},
        {"12,0", "ASN_GAUGE", {0xFF, 0x0F}, true, THalVarType::hvtUInteger, 255},
        {"4,8", "ASN_GAUGE", {0x00, 0xFF}, true, THalVarType::hvtUInteger, 15},
        {"1,0", "ASN_INTEGER", {0xFF}, true, THalVarType::hvtInteger, 1},
        {"8,8", "ASN_GAUGE", {0x00, 0x80}, true, THalVarType::hvtUInteger, 1},
        {"16,0", "ASN_COUNTER64", {0x80, 0x01}, true, THalVarType::hvtUInt64, 0x8001},
        {"2, 8", "ASN_INTEGER", {0x00, 0xC0}, true, THalVarType::hvtInteger, 3},
        {"64,0", "ASN_COUNTER64", std::vector<uint8_t>(8, 0xFF), true, THalVarType::hvtUInt64,
         UINT64_MAX},
        {"2,6", "ASN_INTEGER", {0x03}, false, 0, 0},            // starts inside a byte
        {"8,8", "ASN_UNSIGNED64", {0xFF}, false, 0, 0},         // field beyond the data
        {"16,8", "ASN_UNSIGNED64", {0xFF, 0xFF}, false, 0, 0},  // field reaches beyond
        {"", "ASN_GAUGE", {0xFF}, false, 0, 0},                 // no count
        {"x", "ASN_GAUGE", {0xFF}, false, 0, 0},                // no usable count
        {"-1", "ASN_GAUGE", {0xFF}, false, 0, 0},               // no usable count
        {"72,0", "ASN_GAUGE", {0xFF}, false, 0, 0},             // wider than a number
        {"4,800", "ASN_GAUGE", {0xFF, 0xFF}, false, 0, 0},      // beyond the data
        {"4,0", "ASN_GAUGE", {}, false, 0, 0},
        {"40,0", "ASN_INTEGER", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, 0, 0},  // no fit
        {"4,0", "", {0xFF}, false, 0, 0},  // no data type to store the number as
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params) + " " + c.datatype);
        auto entry = makeEntry("bitstring", c.params, c.datatype);
        auto trans = TDataTransformer::TransformerFactory(entry.get());
        ASSERT_NE(trans, nullptr);
        THalVariant v = bytesValue(c.input);
        ASSERT_EQ(trans->Transform(&v), c.transformed);
        if (c.transformed) {
            EXPECT_EQ(v.asVarType(), c.type);
            EXPECT_EQ(v.getUInt64(), c.number);
        } else {
            EXPECT_EQ(v.getTBytes(16, 0), c.input);
        }
    }
}

// ---------------------------------------------------------------------------------------
// regex

TEST(RegEx, TheWholeMatchBecomesTheValue) {
    struct Case {
        // The whole match, not a capture group, is converted to the data type.
        // "DecimalSeparator=," lets "3,5" read as 3.5, and the lookbehind case shows that PCRE2
        // syntax beyond basic patterns is accepted. On any failure, the text is left as it was.
        const char* pattern;
        const char* datatype;
        const char* options;
        const char* input;
        bool transformed;
        uint16_t type;
        const char* text;
    };
    const Case cases[] = {
        {"[0-9]+", "ASN_INTEGER", "", "abc42def", true, THalVarType::hvtInteger, "42"},
        {"[0-9]+", "ASN_OCTET_STR", "", "abc42def", true, THalVarType::hvtInlineString, "42"},
        {"-?[0-9]+", "ASN_INTEGER64", "", "t=-17 C", true, THalVarType::hvtInt64, "-17"},
        {"[0-9]+,[0-9]+", "ASN_DOUBLE", "DecimalSeparator=,", "t=3,5C", true,
         THalVarType::hvtDouble, "3.5"},
        {"(?<=v)[0-9]+", "ASN_GAUGE", "", "v7", true, THalVarType::hvtUInteger, "7"},
        {"[0-9]+", "ASN_INTEGER", "", "no digits", false, 0, nullptr},
        {"[a-z]+", "ASN_INTEGER", "", "abc", false, 0, nullptr},          // no number of the type
        {"[0-9]+", "ASN_INTEGER", "", "99999999999", false, 0, nullptr},  // does not fit
        {"[0-9]+", "", "", "abc42", false, 0, nullptr},  // no type to store the match as
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.input);
        auto entry = makeEntry("RegEx", c.pattern, c.datatype);
        entry->setOptions(c.options);
        auto trans = TDataTransformer::TransformerFactory(entry.get());
        ASSERT_NE(trans, nullptr);
        THalVariant v = textValue(c.input);
        ASSERT_EQ(trans->Transform(&v), c.transformed);
        if (c.transformed) {
            EXPECT_EQ(v.asVarType(), c.type);
            EXPECT_EQ(v.getString(), c.text);
        } else {
            EXPECT_EQ(v.getString(), c.input);
        }
    }
}

TEST(RegEx, APathologicalPatternStopsAtTheMatchLimit) {
    // Nested quantifiers against a subject that almost matches: without a limit the
    // backtracking takes 2^40 steps.
    const std::string subject = std::string(40, 'a') + "!";
    // Each pattern backtracks exponentially on 40 'a' characters followed by '!'. Which PCRE2
    // limit fires first can depend on the matching engine, so any of the four limit codes is
    // accepted.
    for (const char* pattern : {"(a+)+$", "(a|aa)+$", "^(\\w+\\s?)*$"}) {
        SCOPED_TRACE(pattern);
        auto entry = makeEntry("regex", pattern, "ASN_OCTET_STR");
        auto trans = TDataTransformer::TransformerFactory(entry.get());
        ASSERT_NE(trans, nullptr);
        auto* regex = dynamic_cast<TTransformRegEx*>(trans.get());
        ASSERT_NE(regex, nullptr);
        THalVariant v = textValue(subject);
        EXPECT_FALSE(trans->Transform(&v));
        EXPECT_EQ(v.getString(), subject);
        const int limit = regex->lastLimitError();
        EXPECT_TRUE(limit == PCRE2_ERROR_MATCHLIMIT || limit == PCRE2_ERROR_DEPTHLIMIT ||
                    limit == PCRE2_ERROR_HEAPLIMIT || limit == PCRE2_ERROR_JIT_STACKLIMIT)
            << limit;

        // The expression is usable again afterwards.
        v = textValue("aaaa");
        EXPECT_TRUE(trans->Transform(&v));
        EXPECT_EQ(v.getString(), "aaaa");
    }
}

TEST(RegEx, ConcurrentTransformsEachGetTheirOwnExpression) {
    // Four threads share one transformer. Each expected number t*1000+i is unique across threads,
    // so a match leaking from one thread into another would show up as a wrong value.
    auto entry = makeEntry("regex", "[0-9]+", "ASN_INTEGER");
    auto trans = TDataTransformer::TransformerFactory(entry.get());
    ASSERT_NE(trans, nullptr);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const int expected = t * 1000 + i;
                THalVariant v = textValue("n=" + std::to_string(expected) + ";");
                if (!trans->Transform(&v) || v.getInteger() != expected) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

// ---------------------------------------------------------------------------------------
// checksum

TEST(CheckSum, Crc32KnownAnswers) {
    struct Case {
        std::string data;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTransformCheckSum::crc32(reinterpret_cast<const uint8_t*>(c.data.data()),
                                            c.data.size()),
                  c.crc)
            << c.data;
    }
}

TEST(CheckSum, CoversTheChosenBytes) {
    // Parameters are count and offset. A count of at least the value's length takes the whole
    // value and ignores the offset, a count past the end is cut at the end, an offset past the end
    // checksums no bytes yet still succeeds, and a negative offset refuses the value. The result
    // is always a 32-bit unsigned number.
    const std::vector<uint8_t> four = {'1', '2', '3', '4'};
    auto crcOf = [](std::string_view s) {
        return TTransformCheckSum::crc32(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    struct Case {
        const char* params;
        std::vector<uint8_t> input;
        bool transformed;
        uint32_t crc;
    };
    const Case cases[] = {
        {"4", four, true, crcOf("1234")},
        {"4,3", four, true, crcOf("1234")},  // the count is the whole value: offset unused
        {"2,1", four, true, crcOf("23")},
        {"", four, true, crcOf("1234")},
        {"9,2", four, true, crcOf("34")},
        {"2,9", four, true, crcOf("")},
        {"2,-1", four, false, 0},
        {"123456789", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, true, 0xCBF43926u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        auto entry = makeEntry("checksum", c.params, "ASN_OCTET_STR");
        auto trans = TDataTransformer::TransformerFactory(entry.get());
        ASSERT_NE(trans, nullptr);
        THalVariant v = bytesValue(c.input);
        ASSERT_EQ(trans->Transform(&v), c.transformed);
        if (c.transformed) {
            EXPECT_EQ(v.asVarType(), THalVarType::hvtUInteger);
            EXPECT_EQ(v.getUInteger(), c.crc);
        }
    }
}

}  // namespace
}  // namespace snmpwex
