// OID values, their lists and vector, and the client's exception.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/QorSNMPException.h"

namespace snmpwex {
namespace {

// Counts live instances, so tests can see which collection frees what.
class CountedValue : public TOIDValue {
  public:
    // Every constructor, the copy constructor included, counts up and the destructor counts down;
    // Clone is overridden so that clones made by lists and vectors are counted too.
    CountedValue(const std::string& aName, const std::string& aOid, int32_t aChannel)
        : TOIDValue(aName, aOid, aChannel) {
        ++alive;
    }
    CountedValue(const CountedValue& src) : TOIDValue(src) { ++alive; }
    ~CountedValue() override { --alive; }
    std::unique_ptr<TOIDValue> Clone() const override {
        return std::make_unique<CountedValue>(*this);
    }
    static int alive;
};
int CountedValue::alive = 0;

// Each test starts with a count of zero and must end with zero; the test body's locals are
// destroyed before TearDown, so everything a test's lists own has to be freed by then.
class Counted : public ::testing::Test {
  protected:
    void SetUp() override { CountedValue::alive = 0; }
    void TearDown() override { EXPECT_EQ(CountedValue::alive, 0) << "values leaked"; }
    static std::unique_ptr<CountedValue> make(const std::string& name, const std::string& oid,
                                              int32_t channel = 0) {
        return std::make_unique<CountedValue>(name, oid, channel);
    }
};

// --- TOIDValue -------------------------------------------------------------------------

TEST(TOIDValue, NewValueDefaults) {
    // A default value has channel -99, signedness ovsGlobal and everything else empty or zero; the
    // named constructor still leaves signedness at ovsGlobal.
    const TOIDValue v;
    EXPECT_EQ(v.channel(), -99);
    EXPECT_EQ(v.Signed(), ovsGlobal);
    EXPECT_EQ(v.snmpresult(), 0);
    EXPECT_EQ(v.dataType(), 0);
    EXPECT_EQ(v.displayHint(), DisplayHintType::SNMPDHUnknown);
    EXPECT_FALSE(v.varDataTransformed());
    EXPECT_EQ(v.getString(), "");
    EXPECT_EQ(v.value(), "");
    EXPECT_EQ(v.name(), "");
    EXPECT_EQ(v.oid(), "");

    const TOIDValue named("ifSpeed", "1.3.6.1.2.1.2.2.1.5.1", 4);
    EXPECT_EQ(named.name(), "ifSpeed");
    EXPECT_EQ(named.oid(), "1.3.6.1.2.1.2.2.1.5.1");
    EXPECT_EQ(named.channel(), 4);
    EXPECT_EQ(named.Signed(), ovsGlobal);
}

TOIDValue filled() {
    TOIDValue v("name", "1.2.3", 7);
    v.setSigned(ovsSigned);
    v.setSnmpresult(5);
    v.setDataType(0x04);
    v.setDisplayHint(DisplayHintType::SNMPHexString);
    v.setString("a longer text on the heap");
    v.setVarDataTransformed(true);
    return v;
}

// Assign copies the OID, result, data type, hint, text and transformed flag in both modes, the OID
// even when dataOnly is true; only name, channel and signedness are kept when dataOnly is set.
TEST(TOIDValue, AssignCopiesDataAlwaysAndIdentityUnlessDataOnly) {
    const TOIDValue src = filled();
    for (bool dataOnly : {false, true}) {
        TOIDValue dst("other", "9.9", 1);
        dst.setSigned(ovsUnsigned);
        dst.Assign(src, dataOnly);
        EXPECT_EQ(dst.oid(), "1.2.3");
        EXPECT_EQ(dst.snmpresult(), 5);
        EXPECT_EQ(dst.dataType(), 0x04);
        EXPECT_EQ(dst.displayHint(), DisplayHintType::SNMPHexString);
        EXPECT_EQ(dst.getStringOldSchool(), "a longer text on the heap");
        EXPECT_TRUE(dst.varDataTransformed());
        EXPECT_EQ(dst.name(), dataOnly ? "other" : "name");
        EXPECT_EQ(dst.channel(), dataOnly ? 1 : 7);
        EXPECT_EQ(dst.Signed(), dataOnly ? ovsUnsigned : ovsSigned);
    }
}

TEST(TOIDValue, CopiesAndClonesOwnTheirVariant) {
    const TOIDValue src = filled();
    // Changing the copy's text and the clone's variant must leave src untouched; the clone also
    // keeps channel and signedness.
    TOIDValue copy(src);
    std::unique_ptr<TOIDValue> clone = src.Clone();
    copy.setString("changed");
    clone->dataValue().setInteger(3);
    EXPECT_EQ(src.getStringOldSchool(), "a longer text on the heap");
    EXPECT_EQ(copy.name(), "name");
    EXPECT_EQ(clone->channel(), 7);
    EXPECT_EQ(clone->Signed(), ovsSigned);

    TOIDValue self = filled();
    self = self;  // NOLINT: self-assignment must keep the value intact
    EXPECT_EQ(self.getStringOldSchool(), "a longer text on the heap");
}

struct ShowCase {
    const char* label;
    uint8_t dataType;
    // An empty byte list leaves the variant unset, so only the data type drives the text.
    std::vector<uint8_t> bytes;  // stored as a byte string unless empty
    DisplayHintType hint;
    std::string expected;
};

TEST(TOIDValue, GetStringByDataType) {
    using enum DisplayHintType;
    // The data type decides first: an octet string follows the hint, and with SNMPDHUnknown these
    // four bytes show as dotted IPv4; an IP address ignores the hint; an OID takes four bytes per
    // sub-identifier, low byte first here, giving 1.3.6; 0x80 to 0x82 give #N exception texts, and
    // any other type the variant's own text.
    const std::vector<ShowCase> cases = {
        {"octet string own text",
         0x04,
         {0xC0, 0xA8, 0x00, 0x01},
         SNMPString,
         std::string("\xC0\xA8\x00\x01", 4)},
        {"octet string as ipv4", 0x04, {0xC0, 0xA8, 0x00, 0x01}, SNMPIPv4, "192.168.0.1"},
        {"octet string auto", 0x04, {0xC0, 0xA8, 0x00, 0x01}, SNMPDHUnknown, "192.168.0.1"},
        {"bit string hex", 0x03, {0x80, 0x01}, SNMPHexString, "80 01"},
        {"opaque mac", 0x44, {1, 2, 3}, SNMPMac, "01:02:03"},
        {"nsap dec", 0x45, {1, 2, 3}, SNMPDecString, "1.2.3"},
        {"ip address ignores hint", 0x40, {10, 1, 2, 3}, SNMPHexString, "10.1.2.3"},
        {"oid", 0x06, {1, 0, 0, 0, 3, 0, 0, 0, 6, 0, 0, 0}, SNMPString, "1.3.6"},
        {"null", 0x05, {}, SNMPHexString, "NULL"},
        {"no such object", 0x80, {}, SNMPString, "#N SNMP_EXCEPTION_NOSUCHOBJECT"},
        {"no such instance", 0x81, {}, SNMPString, "#N SNMP_EXCEPTION_NOSUCHINSTANCE"},
        {"end of mib view", 0x82, {}, SNMPString, "#N SNMP_EXCEPTION_ENDOFMIBVIEW"},
        {"other type: variant text", 0x02, {'4', '2'}, SNMPHexString, "42"},
    };
    for (const ShowCase& c : cases) {
        TOIDValue v;
        v.setDataType(c.dataType);
        if (!c.bytes.empty()) {
            v.dataValue().setPAnsiCharLen(reinterpret_cast<const char*>(c.bytes.data()),
                                          c.bytes.size());
        }
        EXPECT_EQ(v.getString(c.hint), c.expected) << c.label;
    }
}

TEST(TOIDValue, OwnHintAndOldSchoolText) {
    TOIDValue v;
    v.setDataType(0x04);
    v.dataValue().setPAnsiCharLen("\x00\x1A\xF3\x10\x20\x30", 6);
    // The hint text "1x:" sets SNMPMac, which getString() without an argument then uses, while
    // getStringOldSchool returns the raw six bytes; a hint text that is not recognised falls back
    // to SNMPDHUnknown.
    v.setDisplayHint("1x:");
    EXPECT_EQ(v.displayHint(), DisplayHintType::SNMPMac);
    EXPECT_EQ(v.getString(), "00:1A:F3:10:20:30");
    EXPECT_EQ(v.getStringOldSchool(), std::string("\x00\x1A\xF3\x10\x20\x30", 6));
    v.setDisplayHint("no such hint");
    EXPECT_EQ(v.displayHint(), DisplayHintType::SNMPDHUnknown);
}

TEST(TOIDValue, NumbersAndBitStrings) {
    TOIDValue counter;
    counter.setDataType(0x46);
    // A counter with the top bit set: asInt64 keeps the bit pattern, and the double literal rounds
    // to the same nearest double as the converted value, so the comparison holds.
    counter.dataValue().setUInt64(0x8000000000000001ULL);
    EXPECT_EQ(counter.asUInt64(), 0x8000000000000001ULL);
    EXPECT_EQ(counter.asInt64(), static_cast<int64_t>(0x8000000000000001ULL));
    EXPECT_DOUBLE_EQ(counter.getDouble(nullptr), 9223372036854775809.0);

    TOIDValue bits;
    bits.setDataType(0x03);
    // The bit string bytes 0x80 0x01 read big-endian as 0x8001, which is 32769.
    bits.dataValue().setPAnsiCharLen("\x80\x01", 2);
    EXPECT_EQ(bits.getUInt64(), 0x8001u);
    EXPECT_EQ(bits.getInt64(), 0x8001);
    EXPECT_DOUBLE_EQ(bits.getDouble(nullptr, 0.0), 32769.0);

    // An empty value has no number: getUInt64 and getInt64 return the type's maximum by default,
    // or the fallback given, such as 3.
    TOIDValue empty;
    EXPECT_EQ(empty.getUInt64(), UINT64_MAX);
    EXPECT_EQ(empty.getInt64(), INT64_MAX);
    EXPECT_EQ(empty.getUInt64(3), 3u);

    TOIDValue text;
    text.setString("123");
    EXPECT_EQ(text.asInt64(), 123);
    TOIDValue negative;
    negative.dataValue().setInteger(-1);
    EXPECT_EQ(negative.getInt64(), -1);
}

TEST(TOIDValue, Descriptors) {
    TOIDValue v("sysDescr", "1.3.6.1.2.1.1.1.0", 1);
    v.setDataType(0x04);
    v.setString("Linux");
    struct Row {
        bool addName, addOID;
        std::string value, result;
    };
    // The value text is quoted with the type name in brackets; a name is appended after a space
    // and the OID in brackets without one, in both the value and the result descriptions.
    const std::string q = "\"Linux\" [ASN_OCTET_STR]";
    for (const Row& r :
         {Row{false, false, q, "SNMP_ERR_NOERROR"},
          Row{true, false, q + " sysDescr", "SNMP_ERR_NOERROR sysDescr"},
          Row{true, true, q + " sysDescr[1.3.6.1.2.1.1.1.0]",
              "SNMP_ERR_NOERROR sysDescr[1.3.6.1.2.1.1.1.0]"},
          Row{false, true, q + "[1.3.6.1.2.1.1.1.0]", "SNMP_ERR_NOERROR[1.3.6.1.2.1.1.1.0]"}}) {
        EXPECT_EQ(v.getValueWithDescriptor(r.addName, r.addOID), r.value);
        EXPECT_EQ(v.getSNMPResultDesc(r.addName, r.addOID), r.result);
    }
    EXPECT_EQ(v.getNameDescriptor(false), "sysDescr");
    EXPECT_EQ(v.getNameDescriptor(true), "sysDescr[1.3.6.1.2.1.1.1.0]");
    EXPECT_EQ(v.getDataTypeDesc(), "ASN_OCTET_STR");

    // An unknown result code shows as "Unknown Error [-2003]", while -24 has the name
    // SNMPERR_SESSTIMEOUT.
    v.setSnmpresult(-2003);
    EXPECT_EQ(v.getSNMPResultDesc(false, false), "Unknown Error [-2003]");
    v.setSnmpresult(-24);
    EXPECT_EQ(v.getSNMPResultDesc(true, false), "SNMPERR_SESSTIMEOUT sysDescr");

    const std::string dump =
        "TOidValue: \"Linux\" [ASN_OCTET_STR] sysDescr[1.3.6.1.2.1.1.1.0]; "
        "{SNMPERR_SESSTIMEOUT, ASN_OCTET_STR}";
    EXPECT_EQ(v.DumpValue(), dump);
    std::string target = "before ";
    // With a target, DumpValue appends to the existing text and returns true; a null target
    // returns false.
    EXPECT_TRUE(v.DumpValue(&target));
    EXPECT_EQ(target, "before " + dump);
    EXPECT_FALSE(v.DumpValue(nullptr));

    v.setDataType(255);
    EXPECT_EQ(v.getDataTypeDesc(), "UNDEFINED") << "a type byte of 255 must not throw";
}

// --- TOIDValueList ---------------------------------------------------------------------

TEST_F(Counted, ListFindsValuesByNameAndOid) {
    // Find matches a key against the names and OIDs exactly, so "IFSPEED" misses, and sets the
    // index to -1 on a miss; FindOid gives the same found result for every key here, name keys
    // included.
    TOIDValueList list;
    list.Add(make("ifSpeed", "1.3.6.1.2.1.2.2.1.5.1"));
    list.Add(make("1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.3.0"));
    struct Row {
        std::string key;
        bool found;
        int index;
    };
    for (const Row& r : {Row{"ifSpeed", true, 0}, Row{"1.3.6.1.2.1.2.2.1.5.1", true, 0},
                         Row{"1.3.6.1.2.1.1.3.0", true, 1}, Row{"IFSPEED", false, -1},
                         Row{"nothing", false, -1}}) {
        int index = 99;
        EXPECT_EQ(list.Find(r.key, index), r.found) << r.key;
        EXPECT_EQ(index, r.index) << r.key;
        index = 99;
        EXPECT_EQ(list.FindOid(r.key, index), r.found) << r.key;
    }
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(Counted, AddingAKnownNameMergesAndFreesTheNewObject) {
    TOIDValueList list;
    // Adding under a known name merges the new object's data into the existing one as a full
    // Assign, returns the existing pointer and frees the new object, so the count of live values
    // stays at one.
    TOIDValue* first = list.Add(make("a", "1.1", 1));
    auto second = make("a", "1.9", 2);
    second->setSnmpresult(4);
    second->setString("data");
    second->setSigned(ovsSigned);
    EXPECT_EQ(list.Add(std::move(second)), first);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(CountedValue::alive, 1) << "the merged object is freed";
    EXPECT_EQ(first->channel(), 2);
    EXPECT_EQ(first->oid(), "1.9");
    EXPECT_EQ(first->snmpresult(), 4);
    EXPECT_EQ(first->getStringOldSchool(), "data");
    EXPECT_EQ(first->Signed(), ovsSigned);

    // Raw pointers are consumed the same way by an owning list.
    auto* raw = new CountedValue("a", "1.8", 3);
    EXPECT_EQ(list.Add(raw), first);
    EXPECT_EQ(CountedValue::alive, 1);
    EXPECT_EQ(first->channel(), 3);
}

TEST(TOIDValueList, SameOidTwiceLeavesOneValueWithTheLaterChannel) {
    TOIDValueList list;
    // Adding the same OID twice leaves one entry with the later channel; the four-argument form
    // names the entry and sets its signedness, and lookup by the OID still finds it.
    list.AddOid("1.3.6.1.2.1.1.3.0", 1);
    list.AddOid("1.3.6.1.2.1.1.3.0", 2);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->channel(), 2);
    EXPECT_EQ(list.GetItem(0)->Signed(), ovsGlobal);

    list.AddOid("x", "1.5", 3, ovsUnsigned);
    EXPECT_EQ(list.GetItemByName("1.5")->Signed(), ovsUnsigned);
}

TEST(TOIDValueList, CommaTextAndEnumerationInOrder) {
    TOIDValueList list;
    EXPECT_EQ(list.CommaText(), "");
    list.AddOid("a", "1.1", 0, ovsGlobal);
    list.AddOid("b", "1.2", 1, ovsGlobal);
    list.AddOid("c", "1.3", 2, ovsGlobal);
    // Entries appear as name=oid joined by ", " in the order added; an empty list gives empty
    // text.
    EXPECT_EQ(list.CommaText(), "a=1.1, b=1.2, c=1.3");
    std::string names;
    for (const TOIDValue& v : list) {
        names += v.name();
    }
    EXPECT_EQ(names, "abc");
}

TEST(TOIDValueList, LookupsByName) {
    TOIDValueList list;
    list.AddOid("ok", "1.1", 0, ovsGlobal)->setString("fine");
    TOIDValue* failed = list.AddOid("bad", "1.2", 1, ovsGlobal);
    failed->setString("#N");
    failed->setSnmpresult(-2003);

    TOIDValue* ret = nullptr;
    // TryGetItemByName returns 2 with a null pointer for a missing key and the item's result code
    // otherwise; GetValue gives empty text for a failed item, and FindAndCheckSuccess is true only
    // for a found item whose result is 0.
    EXPECT_EQ(list.TryGetItemByName("unknown", ret), 2);
    EXPECT_EQ(ret, nullptr);
    EXPECT_EQ(list.TryGetItemByName("bad", ret), -2003);
    EXPECT_EQ(ret, failed);
    EXPECT_EQ(list.TryGetItemByName("1.1", ret), 0);

    EXPECT_EQ(list.GetValue("ok"), "fine");
    EXPECT_EQ(list.GetValue("bad"), "");
    EXPECT_EQ(list.GetValue("unknown"), "");

    int index = -5;
    EXPECT_TRUE(list.FindAndCheckSuccess("ok", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list.FindAndCheckSuccess("bad", index));
    EXPECT_FALSE(list.FindAndCheckSuccess("unknown", index));

    try {
        list.GetItemByName("unknown");
        FAIL() << "no exception";
    } catch (const TOIDValueListException& e) {
        EXPECT_STREQ(e.what(), "Item not found");
    }
    EXPECT_THROW(list.SetItemByName("unknown", nullptr), TOIDValueListException);
    for (int bad : {-1, 2, 100}) {
        EXPECT_THROW(list.GetItem(bad), std::out_of_range) << bad;
    }
}

TEST_F(Counted, ExtractHandsOverTheValueAndRenumbers) {
    TOIDValueList list;
    list.Add(make("a", "1.1"));
    TOIDValue* b = list.Add(make("b", "1.2"));
    list.Add(make("c", "1.3"));
    list.Add(make("d", "1.4"));

    // Extract hands over the object without freeing it and renumbers the later entries for both
    // name and OID lookups; a pointer not in the list, or null, returns null.
    std::unique_ptr<TOIDValue> extracted(list.Extract(b));
    ASSERT_EQ(extracted.get(), b);
    EXPECT_EQ(CountedValue::alive, 4) << "extracting frees nothing";
    EXPECT_EQ(list.Count(), 3);
    int index = -1;
    EXPECT_FALSE(list.Find("b", index));
    EXPECT_FALSE(list.Find("1.2", index));
    struct Row {
        std::string key;
        int index;
        std::string name;
    };
    for (const Row& r : {Row{"a", 0, "a"}, Row{"1.1", 0, "a"}, Row{"c", 1, "c"}, Row{"1.3", 1, "c"},
                         Row{"d", 2, "d"}, Row{"1.4", 2, "d"}}) {
        ASSERT_TRUE(list.Find(r.key, index)) << r.key;
        EXPECT_EQ(index, r.index) << r.key;
        EXPECT_EQ(list.GetItem(index)->name(), r.name) << r.key;
    }
    EXPECT_EQ(list.Extract(b), nullptr) << "no longer in the list";
    EXPECT_EQ(list.Extract(nullptr), nullptr);

    // The name can be used again.
    list.Add(make("b", "1.2"));
    // The name of an extracted value is free again, and the new entry is appended at index 3.
    ASSERT_TRUE(list.Find("b", index));
    EXPECT_EQ(index, 3);
}

TEST_F(Counted, SetItemReplacesFreesAndReindexes) {
    TOIDValueList list;
    list.Add(make("a", "1.1"));
    list.Add(make("b", "1.2"));
    // SetItem frees the replaced object and removes its name and OID from lookup; a position out
    // of range throws, and the passed object is still freed.
    list.SetItem(0, make("z", "1.26"));
    EXPECT_EQ(CountedValue::alive, 2);
    int index = -1;
    EXPECT_FALSE(list.Find("a", index));
    EXPECT_FALSE(list.Find("1.1", index));
    ASSERT_TRUE(list.Find("z", index));
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(list.Find("1.26", index));
    EXPECT_EQ(index, 0);

    list.SetItemByName("b", new CountedValue("y", "1.25", 0));
    EXPECT_EQ(CountedValue::alive, 2);
    EXPECT_EQ(list.GetItemByName("y")->oid(), "1.25");
    EXPECT_THROW(list.SetItem(5, make("q", "1.17")), std::out_of_range);
    EXPECT_EQ(CountedValue::alive, 2) << "a rejected value is not leaked";
}

TEST_F(Counted, CountShrinksAndGrows) {
    TOIDValueList list;
    list.Add(make("a", "1.1"));
    list.Add(make("b", "1.2"));
    list.Add(make("c", "1.3"));
    // Shrinking frees the dropped values and their lookups; growing appends default values with
    // channel -99 and empty name and OID, shown as "="; a negative count throws, and Clear frees
    // everything.
    list.SetCount(1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(CountedValue::alive, 1);
    int index = -1;
    EXPECT_FALSE(list.Find("c", index));
    EXPECT_FALSE(list.Find("1.2", index));
    list.SetCount(3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(2)->channel(), -99);
    EXPECT_EQ(list.CommaText(), "a=1.1, =, =");
    EXPECT_THROW(list.SetCount(-1), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(CountedValue::alive, 0);
    EXPECT_FALSE(list.Find("a", index));
}

TEST_F(Counted, NonOwningListNeverFreesWhatItIsHanded) {
    TOIDValueList owner;
    for (int i = 0; i < 25; ++i) {
        owner.Add(make("v" + std::to_string(i), "1." + std::to_string(i), i));
    }
    {
        // The non-owning list shares the owner's objects: merging owner item 0 into "v20" copies
        // its OID into item 20, yet neither object is freed when the block goes, and changes made
        // through the block are seen by the owner.
        TOIDValueList block;
        block.SetOwnsObjects(false);
        EXPECT_FALSE(block.OwnsObjects());
        for (int i = 20; i < 25; ++i) {
            block.Add(owner.GetItem(i));
        }
        // A second object under a known name is merged but stays its owner's.
        TOIDValue* other = owner.GetItem(0);
        block.Add("v20", other);
        EXPECT_EQ(block.Count(), 5);
        EXPECT_EQ(block.GetItem(0), owner.GetItem(20));
        EXPECT_EQ(block.GetItem(0)->oid(), "1.0") << "merged content";
        block.GetItem(1)->setSnmpresult(17);
    }
    EXPECT_EQ(CountedValue::alive, 25);
    EXPECT_EQ(owner.GetItem(21)->snmpresult(), 17) << "the block worked on the same objects";
}

TEST_F(Counted, AddingAListAsTheSameObjectsOrAsClones) {
    auto source = std::make_unique<TOIDValueList>();
    source->Add(make("a", "1.1"));
    source->Add(make("b", "1.2"));

    TOIDValueList same;
    // Adding a list with clone false shares its objects, with clone true it adds copies, so four
    // values live; a change to a clone does not reach the source.
    same.Add(*source, false);
    TOIDValueList cloned;
    cloned.Add(*source, true);
    EXPECT_EQ(CountedValue::alive, 4);
    EXPECT_EQ(same.GetItem(0), source->GetItem(0));
    EXPECT_NE(cloned.GetItem(0), source->GetItem(0));
    cloned.GetItem(1)->setString("clone only");
    EXPECT_EQ(source->GetItem(1)->getStringOldSchool(), "");

    // Adding a list to itself merges every value with itself.
    same.Add(same, false);
    same.Add(same, true);
    EXPECT_EQ(same.Count(), 2);
    EXPECT_EQ(CountedValue::alive, 4);

    same.Clear();
    EXPECT_EQ(CountedValue::alive, 4) << "same objects stay their owner's";
    // Freeing the source frees the two originals; the two clones stay until their list goes at the
    // end of the test.
    source.reset();
    EXPECT_EQ(CountedValue::alive, 2);
}

TEST_F(Counted, OneObjectAtTwoPositionsIsFreedOnce) {
    TOIDValueList list;
    auto* v = new CountedValue("a", "1.1", 0);
    list.Add(v);
    list.Add("other name", v);
    EXPECT_EQ(list.Count(), 2);
    // The object added under two names is not freed when position 0 is replaced, since position 1
    // still holds it.
    list.SetItem(0, make("b", "1.2"));
    EXPECT_EQ(CountedValue::alive, 2) << "still held at position 1";
    EXPECT_EQ(list.GetItem(1), v);
}

// --- TOIDValueVector -------------------------------------------------------------------

TEST_F(Counted, VectorExtractFromTakesEveryValueInOrder) {
    TOIDValueList list;
    list.Add(make("a", "1.1"));
    list.Add(make("b", "1.2"));
    list.Add(make("c", "1.3"));
    {
        TOIDValueVector vector;
        vector.add(make("first", "1.0"));
        // ExtractFrom appends every value of the list in order after the vector's own, empties the
        // list and its lookups, and the vector then owns and frees them.
        vector.ExtractFrom(list);
        EXPECT_EQ(list.Count(), 0);
        int index = -1;
        EXPECT_FALSE(list.Find("a", index));
        ASSERT_EQ(vector.Count(), 4);
        std::string names;
        for (const TOIDValue& v : vector) {
            names += v.name() + ";";
        }
        EXPECT_EQ(names, "first;a;b;c;");
        EXPECT_THROW(vector.GetItem(4), std::out_of_range);
        EXPECT_EQ(CountedValue::alive, 4);
    }
    EXPECT_EQ(CountedValue::alive, 0) << "the vector owns what it took over";
}

TEST_F(Counted, VectorAddsListsAndVectorsAsSameObjectsOrClones) {
    TOIDValueList list;
    list.Add(make("a", "1.1"));
    list.Add(make("b", "1.2"));
    {
        TOIDValueVector same;
        // Unlike a list, a vector does not merge: fromVector holds 2 shared, 2 cloned and then its
        // own 4 again, making 8; six values live, the two originals plus one set of clones in each
        // of cloned and fromVector.
        same.add(list, false);
        TOIDValueVector cloned;
        cloned.add(list, true);
        TOIDValueVector fromVector;
        fromVector.add(cloned, false);
        fromVector.add(same, true);
        fromVector.add(fromVector, false);
        EXPECT_EQ(same.GetItem(1), list.GetItem(1));
        EXPECT_NE(cloned.GetItem(1), list.GetItem(1));
        EXPECT_EQ(fromVector.GetItem(0), cloned.GetItem(0));
        EXPECT_EQ(fromVector.Count(), 8);
        EXPECT_EQ(CountedValue::alive, 6);
    }
    EXPECT_EQ(CountedValue::alive, 2) << "only the clones were the vectors' own";
    EXPECT_EQ(list.GetItem(0)->name(), "a");
}

// --- TQorSNMPException -----------------------------------------------------------------

TEST(TQorSNMPException, MessagesAndCodes) {
    struct Row {
        TQorSNMPException e;
        std::string message;
        int32_t code;
    };
    // A code with text shows as "@#N<code>[text]", and without text the brackets are dropped; a
    // message alone carries code -1, and a message with a code keeps the message as written.
    const std::vector<Row> rows = {
        {TQorSNMPException(-2004, ""), "@#N-2004", -2004},
        {TQorSNMPException(-2007, "bad oid"), "@#N-2007[bad oid]", -2007},
        {TQorSNMPException("plain"), "plain", -1},
        {TQorSNMPException("with code", 106), "with code", 106},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.e.what(), r.message);
        EXPECT_EQ(r.e.ErrorCode(), r.code);
    }
    try {
        // Thrown and caught as std::exception, what() still gives the formatted message.
        throw TQorSNMPException(-2008, "x");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "@#N-2008[x]");
    }
}

}  // namespace
}  // namespace snmpwex
