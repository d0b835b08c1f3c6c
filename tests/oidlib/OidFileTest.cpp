// OID library: reading and writing library files, the duplicate rule, sorting, rows,
// lookups, and files that are malformed or crafted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/HalProperty.h"
#include "oidlib/OidFile.h"
#include "tests/oidlib/OidTestSupport.h"

namespace snmpwex {
namespace {

namespace fs = std::filesystem;

// Each test gets its own empty scratch directory, removed again afterwards, so tests never see one
// another's files.
class OidFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The directory name joins the process id and the running test's name; process 4242
        // running WriterLayout gets oidfile-test-4242-WriterLayout under the system temp
        // directory.
        FDir = fs::temp_directory_path() /
               ("oidfile-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first removes leftovers from an earlier run that had the same process id and
        // test name, so every file a test expects to be absent really is absent.
        fs::remove_all(FDir);
        fs::create_directories(FDir);
    }
    // Removes the whole directory, including the sparse oversized file and any files written by
    // failed loads.
    void TearDown() override { fs::remove_all(FDir); }

    std::string Write(const std::string& aName, const std::string& aText) {
        const std::string path = (FDir / aName).string();
        // Binary mode keeps NUL bytes, a byte order mark and line ends unchanged; the temporary
        // stream flushes and closes at the end of this statement, before the path is returned and
        // read.
        std::ofstream(path, std::ios::binary) << aText;
        return path;
    }
    // Reads every byte in binary mode, so byte-for-byte comparisons of saved files are exact.
    static std::string Read(const std::string& aPath) {
        std::ifstream in(aPath, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Only builds the name; no file is created.
    std::string Path(const std::string& aName) const { return (FDir / aName).string(); }

    fs::path FDir;
};

// Builds a compact library text with no byte order mark and no whitespace; a version of "-" leaves
// out the whole system element, while "" writes an empty version element, and the two cases are
// tested separately.
std::string Library(const std::string& aVersion, const std::string& aEntries,
                    const std::string& aLookups = "") {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><oidlist>";
    if (aVersion != "-")
        s += "<system><version>" + aVersion + "</version></system>";
    return s + "<list>" + aEntries + "</list><lookups>" + aLookups + "</lookups></oidlist>";
}

std::string Entry(const std::string& aName, const std::string& aOid,
                  const std::string& aExtra = "") {
    // aExtra is raw XML placed after the OID inside the same entry.
    return "<entry><name>" + aName + "</name><oid>" + aOid + "</oid>" + aExtra + "</entry>";
}

// A lookup named by its element, status, with two rows; column 0 holds the value and column 1 its
// text.
const char* const kLookup =
    "<status><cell row=\"0\" col=\"0\">1</cell><cell row=\"0\" col=\"1\">up"
    "</cell><cell row=\"1\" col=\"0\">2</cell><cell row=\"1\" col=\"1\">"
    "down</cell></status>";

// Collects the names in list order, index 0 to count - 1.
std::vector<std::string> Names(const TOidFile& f) {
    std::vector<std::string> r;
    for (int i = 0; i < f.count(); ++i)
        r.push_back(f.GetOidData(i)->name);
    return r;
}

// --- Round trips --------------------------------------------------------------------------------

TEST_F(OidFileTest, SavedLibraryLoadsBackEqualAndSavesIdentically) {
    TOidFile lib;
    lib.add(test::MakeRichEntry("Traffic|If|In", "1.3.6.1.2.1.2.2.1.10.3"));
    lib.add(test::MakeRichEntry("Traffic|If|Out", "1.3.6.1.2.1.2.2.1.16.3"));
    auto table = std::make_unique<TOidData>();
    table->name = "Storage|Used";
    table->oid = "1.3.6.1.2.1.25.2.3.1.6";
    table->kind = mkTable;
    table->unittype = sutBytes;
    table->scale = "1048576";  // becomes MB on the first load only
    lib.add(std::move(table));
    for (int row : {10, 9, 100}) {
        auto r = std::make_unique<TOidData>();
        r->name = "Proc";
        r->oid = "1.3.6.1.2.1.25.4.2.1.7." + std::to_string(row);
        r->originalOID = "1.3.6.1.2.1.25.4.2.1.7";
        r->kind = mkTable;
        r->typ = vmString;
        r->unittype = sutNone;
        lib.add(std::move(r));
    }
    auto bare = std::make_unique<TOidData>();  // an open entry: no name, no OID
    lib.add(std::move(bare));
    // getLookup creates the lookup on first use; row 0 is written without AddRow, but a column is
    // added before column 1 is written.
    lib.getLookup("Status").AddColumn();
    lib.getLookup("Status").SetData(0, 0, "1");
    // The ampersand and angle brackets must be escaped on save and restored on load; the last
    // check reads this text back.
    lib.getLookup("Status").SetData(0, 1, "up & <running>");

    const std::string first = Path("first.oidlib");
    lib.savetofile(first);
    TOidFile loaded;
    // An empty string from LoadFromFile means the load succeeded.
    EXPECT_EQ(loaded.LoadFromFile(first), "");
    ASSERT_EQ(loaded.count(), lib.count());
    // The byte-unit rule applies once: the first load turns scale 1048576 into MB.
    TOidFile reference;
    // reference is read from the same file as loaded, so it has the same one-time MB conversion,
    // and the second and third saves can be compared with it rather than with lib.
    reference.LoadFromFile(first);
    const std::string second = Path("second.oidlib");
    loaded.savetofile(second);
    TOidFile again;
    again.LoadFromFile(second);
    ASSERT_EQ(again.count(), reference.count());
    for (int i = 0; i < again.count(); ++i)
        test::ExpectSameStoredFields(*reference.GetOidData(i), *again.GetOidData(i));
    // Entries with byte units are skipped here because their scale was changed by the load; all
    // other entries must come back field for field.
    for (int i = 0; i < lib.count(); ++i) {
        if (lib.GetOidData(i)->unittype != sutBytes)
            test::ExpectSameStoredFields(*lib.GetOidData(i), *loaded.GetOidData(i));
    }
    EXPECT_EQ(Read(first).size() > 0, true);
    // A second save of what was read writes the same bytes again.
    const std::string third = Path("third.oidlib");
    again.savetofile(third);
    // After one load and save, saving what was read again gives the same bytes.
    EXPECT_EQ(Read(second), Read(third));

    // Lookup names are matched without case: stored as Status, found as STATUS and status.
    ASSERT_TRUE(again.existsLookup("STATUS"));
    EXPECT_EQ(again.getLookup("status").Data(0, 1), "up & <running>");
}

// Pins the exact written form: a UTF-8 byte order mark, two spaces before the root and one more
// per level, version 2, and empty values written as self-closing elements.
TEST_F(OidFileTest, WriterLayout) {
    TOidFile lib;
    auto e = std::make_unique<TOidData>();
    e->name = "Up";
    e->oid = "1.3.6.1.2.1.1.3.0";
    e->unittype = sutTimeSeconds;
    lib.add(std::move(e));
    const std::string path = Path("layout.oidlib");
    lib.savetofile(path);
    const std::string text = Read(path);
    const std::string head =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "  <oidlist>\n"
        "   <system>\n"
        "    <version>2</version>\n"
        "   </system>\n"
        "   <list>\n"
        "    <entry>\n"
        "     <name>Up</name>\n"
        "     <lookupname/>\n"
        "     <oid>1.3.6.1.2.1.1.3.0</oid>\n"
        "     <type>vmAbsolute</type>\n"
        "     <kind>mkDirect</kind>\n"
        "     <unittype>sutTimeSeconds</unittype>\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The entry never set GroupSub or OriginalOID, yet the file carries both; OriginalOID is the
    // entry's own OID.
    EXPECT_NE(text.find("     <GroupSub>3</GroupSub>\n"), std::string::npos);
    EXPECT_NE(text.find("     <OriginalOID>1.3.6.1.2.1.1.3.0</OriginalOID>\n"), std::string::npos);
    // With no lookups, an empty lookups element is written, and the file ends with a newline.
    const std::string tail = "    </entry>\n   </list>\n   <lookups/>\n  </oidlist>\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Saving reorders the entries in memory as well as in the file, and fills in the minor group from
// the name.
TEST_F(OidFileTest, SavingCompletesAndSortsTheLibrary) {
    TOidFile lib;
    // Every entry gets unit type sutCount, so no unit rule changes its scale during the save.
    auto add = [&](const std::string& name, const std::string& oid, TMIBDataKind kind,
                   const std::string& tableOID = "") {
        auto e = std::make_unique<TOidData>();
        e->name = name;
        e->oid = oid;
        e->kind = kind;
        e->tableOID = tableOID;
        e->unittype = sutCount;
        lib.add(std::move(e));
    };
    add("B|t", "1.3.6.1.2.1.2.2.1.10.10", mkTable, "1.3.6.1.2.1.2.2");
    add("B|t", "1.3.6.1.2.1.2.2.1.10.9", mkTable, "1.3.6.1.2.1.2.2");
    add("B|s", "1.3.6.1.2.1.1.5.0", mkDirect);
    add("A|z", "1.3.6.1.2.1.2.2.1.10.1", mkTable, "1.3.6.1.2.1.2.2");
    add("B|r", "1.3.6.1.2.1.1.3.0", mkDirect);
    add("A|a", "1.3.6.1.2.1.1.1.0", mkDirect);
    lib.savetofile(Path("sorted.oidlib"));
    std::vector<std::string> oids;
    for (int i = 0; i < lib.count(); ++i)
        oids.push_back(lib.GetOidData(i)->oid);
    // Group A: scalar a, then table row 1; group B: scalars r and s by minor group, then rows 9
    // and 10, compared as numbers, although "10" sorts before "9" as text.
    EXPECT_EQ(oids, (std::vector<std::string>{"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.2.2.1.10.1",
                                              "1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.5.0",
                                              "1.3.6.1.2.1.2.2.1.10.9", "1.3.6.1.2.1.2.2.1.10.10"}))
        << "within a major group scalars come first, by minor group, rows by number";
    // The minor group is the name's part after the bar: B|r gives r.
    EXPECT_EQ(lib.GetOidData(2)->groupminor, "r");
    EXPECT_EQ(lib.GetOidData(3)->groupminor, "s");
}

TEST(OidDataCompare, Orderings) {
    TOidData a, b;
    a.name = "a";
    b.name = "b";
    // Comparers return a negative, zero or positive number, like strcmp; compareDefault orders
    // these two by name.
    EXPECT_LT(TOidData::compareDefault(a, b), 0);
    EXPECT_GT(TOidData::compareDefault(b, a), 0);
    EXPECT_EQ(TOidData::compareExt(a, a), 0);
    // Strings first, then the extended rules.
    b.typ = vmString;
    // Once b is a string value, compareExtStringFirst puts b before a, while compareExt still
    // orders them by name.
    EXPECT_GT(TOidData::compareExtStringFirst(a, b), 0);
    EXPECT_LT(TOidData::compareExt(a, b), 0);
    // Table rows without tableOID: the OID below its original OID, then the row number.
    TOidData r1, r2;
    r1.kind = r2.kind = mkTable;
    r1.originalOID = r2.originalOID = "1.3.6.1.4";
    r1.oid = "1.3.6.1.4.2";
    r2.oid = "1.3.6.1.4.10";
    EXPECT_GT(TOidData::compareExt(r1, r2), 0) << "key '2' sorts after key '10' as text";
    r1.ident = r2.ident = "same";
    EXPECT_LT(TOidData::compareExt(r1, r2), 0) << "equal keys: row 2 before row 10";
    // Suffixes x and y are not row numbers, so the next rule applies: groupsub b sorts after a.
    r1.oid = "1.3.6.1.4.x";
    r2.oid = "1.3.6.1.4.y";
    r1.groupsub = "b";
    r2.groupsub = "a";
    EXPECT_GT(TOidData::compareExt(r1, r2), 0) << "no row numbers: groupsub decides";
}

TEST_F(OidFileTest, SortingAnInconsistentMixStaysInBounds) {
    // Table rows whose keys switch between ident, tableOID and OID from pair to pair need not
    // be ordered consistently; sorting them must still finish and keep every entry.
    TOidFile lib;
    for (int i = 0; i < 500; ++i) {
        auto e = std::make_unique<TOidData>();
        e->kind = mkTable;
        e->name = std::to_string(i % 7);
        // 7919 mod 101 is 41, so i = 1 gives OID 1.41.1; the step spreads the OIDs over 101
        // values.
        e->oid = "1." + std::to_string((i * 7919) % 101) + "." + std::to_string(i % 13);
        e->originalOID = i % 3 == 0 ? "1" : "";
        if (i % 5 == 0)
            e->ident = std::to_string(i % 11);
        if (i % 4 == 0)
            e->tableOID = "1." + std::to_string(i % 3);
        // insert does not apply the duplicate rule, so all 500 entries are kept in reverse order
        // of creation.
        lib.insert(0, std::move(e));
    }
    lib.sort(&TOidData::compareExt);
    lib.sort(&TOidData::compareExtStringFirst);
    // Whatever the two earlier sorts left, the default sort must end in name order; the names are
    // the single digits 0 to 6, so text order matches the loop's check.
    lib.sort();
    EXPECT_EQ(lib.count(), 500);
    for (int i = 1; i < lib.count(); ++i)
        EXPECT_LE(lib.GetOidData(i - 1)->name, lib.GetOidData(i)->name);
}

// --- Reading rules --------------------------------------------------------------------------

TEST_F(OidFileTest, VersionDecidesWhetherAnythingIsRead) {
    // Only versions "1" and "2" are read; "3", an empty version, " 2" with a leading blank and a
    // missing system element read nothing.
    struct Case {
        const char* version;
        bool reads;
    };
    for (const Case& c : {Case{"1", true}, Case{"2", true}, Case{"3", false}, Case{"", false},
                          Case{" 2", false}, Case{"-", false}}) {
        SCOPED_TRACE(c.version);
        TOidFile lib;
        // The keep lookup shows what a load does to existing lookups: a read replaces them all, a
        // skipped file leaves them.
        lib.getLookup("keep").SetAsString("x");
        const std::string path =
            Write("v.oidlib", Library(c.version, Entry("A", "1.2.3.0"), kLookup));
        // A skipped version is not an error: the load still returns the empty string.
        EXPECT_EQ(lib.LoadFromFile(path), "");
        EXPECT_EQ(lib.count(), c.reads ? 1 : 0);
        EXPECT_EQ(lib.existsLookup("status"), c.reads);
        EXPECT_EQ(lib.existsLookup("keep"), !c.reads);
    }
}

// The root's name does not matter and element names match without case; only the first system and
// the first list count, so version 2 is used, the second list's d is never read, and every child
// of the list is an entry whatever its name.
TEST_F(OidFileTest, CaseOfElementNamesAndAnyEntryElementName) {
    const std::string text =
        "<?xml version=\"1.0\"?><Whatever><SYSTEM><Version>2</Version></SYSTEM>"
        "<system><version>3</version></system><LIST><entry><name>a</name></entry>"
        "<item><name>b</name></item><x><name>c</name></x></LIST><list><entry><name>d</name>"
        "</entry></list></Whatever>";
    TOidFile lib;
    lib.LoadFromFile(Write("case.oidlib", text));
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"a", "b", "c"}));
}

// Duplicates need the same name and the same OID, both case-sensitive and exact: "1.1 " with a
// trailing blank and the name a differ, so only the last entry matches the first.
TEST_F(OidFileTest, DuplicateNameAndOidKeepsTheLaterAtTheEnd) {
    TOidFile lib;
    lib.LoadFromFile(Write(
        "dup.oidlib", Library("2", Entry("A", "1.1", "<description>first</description>") +
                                       Entry("B", "1.2") + Entry("A", "1.1 ") + Entry("a", "1.1") +
                                       Entry("A", "1.1", "<description>second</description>"))));
    // The first A is removed, the last A is appended, and the others keep their order.
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"B", "A", "a", "A"}));
    EXPECT_EQ(lib.GetOidData(3)->description, "second");
    EXPECT_EQ(lib.GetOidData(1)->oid, "1.1 ");
}

TEST_F(OidFileTest, LookupsOnlyAndTwoFiles) {
    const std::string one =
        Write("one.oidlib", Library("2", Entry("A", "1.1") + Entry("B", "1.2"), kLookup));
    const std::string two =
        Write("two.oidlib",
              Library("1", Entry("B", "1.2", "<description>new</description>") + Entry("C", "1.3"),
                      "<other>v</other>"));
    TOidFile lib;
    // true reads only the lookups: no entries are made, but status exists.
    lib.LoadFromFile(one, true);
    EXPECT_EQ(lib.count(), 0);
    EXPECT_TRUE(lib.existsLookup("status"));

    lib.LoadFromFile(one);
    // The second file's B has the same name and OID as the first file's, so the older B is
    // replaced and the new one appended after A, before C.
    lib.LoadFromFile(two);
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(lib.GetOidData(1)->description, "new");
    // Each read replaces the lookups: the second file has only other, found here as Other.
    EXPECT_FALSE(lib.existsLookup("status"));
    EXPECT_TRUE(lib.existsLookup("Other"));
}

TEST_F(OidFileTest, BadEntryStopsTheLoadAndKeepsEarlierEntries) {
    const std::string bad =
        "<entry><name>Bad</name><oid>1.9</oid><DataType/><DataSize>1x</DataSize>"
        "<a/><b/></entry>";
    TOidFile lib;
    try {
        lib.LoadFromFile(Write("bad.oidlib",
                               Library("2", Entry("A", "1.1") + bad + Entry("C", "1.3"), kLookup)));
        FAIL() << "no error";
    } catch (const TOidDataException& e) {
        // The message names the field and the entry, and the load throws TOidDataException rather
        // than a file error.
        EXPECT_STREQ(e.what(),
                     "Load XML failed on (DataSize of Bad), '1x' is not a valid integer value");
    }
    // A, read before the bad entry, stays; C after it is never read, and no lookups are read.
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"A"}));
    EXPECT_FALSE(lib.existsLookup("status"));
}

// A version 1 entry without OriginalOID or GroupSub gets both filled in on load.
TEST_F(OidFileTest, OldEntriesLoadFromAVersionOneFile) {
    const std::string old =
        "<entry><name>Up</name><lookupname/><oid>1.3.6.1.2.1.1.3.0</oid><type>vmAbsolute</type>"
        "<kind>mkDirect</kind><unittype>sutTimeSeconds</unittype><units/><indicator/>"
        "<scale>1</scale><multiply>no</multiply><usegetnext>no</usegetnext><is64bit>no</is64bit>"
        "<isunsigned>yes</isunsigned><isfloat>no</isfloat><max>0</max><description/></entry>";
    TOidFile lib;
    lib.LoadFromFile(Write("old.oidlib", Library("1", old)));
    ASSERT_EQ(lib.count(), 1);
    EXPECT_EQ(lib.GetOidData(0)->originalOID, "1.3.6.1.2.1.1.3.0");
    EXPECT_EQ(lib.GetOidData(0)->groupsub, "3");
    // An entry with no datatype element keeps an empty datatype.
    EXPECT_EQ(lib.GetOidData(0)->datatype, "");
}

// --- Outside input ------------------------------------------------------------------------------

TEST_F(OidFileTest, MalformedAndCraftedFilesGiveTheReadersError) {
    std::string junk;
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 131 + 7) % 256);
    const std::string valid = Library("2", Entry("A", "1.1") + Entry("B", "1.2"), kLookup);
    // Truncated in a tag cuts three characters into the first OID tag, inside its name.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"blanks", "   \n  "},
        {"binary junk", junk},
        {"nul bytes", std::string(100, '\0')},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"truncated in a tag", valid.substr(0, valid.find("<oid>") + 3)},
        {"mismatched tags", "<oidlist><system><version>2</system></version></oidlist>"},
        {"two roots", "<a/><b/>"},
        {"unclosed comment", "<oidlist><!-- never closed"},
        {"utf-16 junk", std::string("\xFF\xFE<\0o\0", 6)},
    };
    // Each case must throw TOidFileException and change nothing: no entries appear and the keep
    // lookup survives, so the whole text is parsed before the library is touched.
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        TOidFile lib;
        lib.getLookup("keep").SetAsString("x");
        EXPECT_THROW(lib.LoadFromFile(Write("bad.oidlib", text)), TOidFileException);
        EXPECT_EQ(lib.count(), 0);
        EXPECT_TRUE(lib.existsLookup("keep"));
    }
    // Texts the reader may accept or refuse; either way the load ends normally.
    const std::string odd[] = {
        Library("2", Entry("A&#xFFFFFFFF;&#0;&#x110000;&bogus;&", "1.1")),
        Library("2", Entry(std::string("A\x01\x7F\xFF\xC3", 5), "1.1")),
        Library("2", "<entry><name a=\"&#xD800;\">x</name></entry>"),
        "<oidlist><system><version>2</version></system><list><entry><name><![CDATA[c]]></name>"
        "</entry></list></oidlist>",
    };
    for (const std::string& text : odd) {
        TOidFile lib;
        try {
            lib.LoadFromFile(Write("odd.oidlib", text));
            EXPECT_LE(lib.count(), 1);
        } catch (const TOidFileException&) {
        }
    }
}

TEST_F(OidFileTest, EntityTricksAreNotExpanded) {
    // Internal entities nest to 10^9 references; an external one names a local file. Neither
    // is expanded: references to declared entities stay as text or the file is refused.
    std::string dtd = "<!DOCTYPE oidlist [<!ENTITY lol0 \"lol\">";
    // lol1 holds ten lol0 references, lol2 ten lol1 references, and so on, so lol9 would expand to
    // 10^9 copies of lol0.
    for (int i = 1; i < 10; ++i)
        dtd += "<!ENTITY lol" + std::to_string(i) + " \"" + [&] {
            std::string r;
            for (int k = 0; k < 10; ++k)
                r += "&lol" + std::to_string(i - 1) + ";";
            return r;
        }() + "\">";
    dtd += "<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>";
    const std::string text = "<?xml version=\"1.0\"?>" + dtd +
                             "<oidlist><system><version>2</version></system><list>" +
                             Entry("&lol9;", "1.1") + Entry("&ext;", "1.2") + "</list></oidlist>";
    // Either outcome passes: a refusal that leaves no entries, or both entries read without
    // expansion.
    TOidFile lib;
    try {
        lib.LoadFromFile(Write("lol.oidlib", text));
    } catch (const TOidFileException&) {
        EXPECT_EQ(lib.count(), 0);
        return;
    }
    ASSERT_EQ(lib.count(), 2);
    // The unexpanded reference is six characters; even one level of expansion would go far beyond
    // 16.
    EXPECT_LE(lib.GetOidData(0)->name.size(), 16u);
    // A name that took in the external file's contents would contain its first field.
    EXPECT_EQ(lib.GetOidData(1)->name.find("root:"), std::string::npos);
}

TEST_F(OidFileTest, DeepNestingIsReadWithoutRecursion) {
    // 200000 levels would need one stack frame each in a recursive reader.
    constexpr int kDepth = 200000;
    std::string deep;
    // Each level takes seven characters, three for the opening tag and four for the closing one,
    // so eight per level leaves room.
    deep.reserve(kDepth * 8);
    for (int i = 0; i < kDepth; ++i)
        deep += "<d>";
    for (int i = 0; i < kDepth; ++i)
        deep += "</d>";
    // Deep trees inside an entry's child, inside the list, inside a lookup and in the DTD.
    const std::string text = Library(
        "2",
        "<entry><name>N</name><oid>1.1</oid><description>" + deep + "</description></entry>" + deep,
        "<status>" + deep + "</status>");
    TOidFile lib;
    lib.LoadFromFile(Write("deep.oidlib", text));
    // The deep tree directly inside the list counts as an entry, with an empty name; a description
    // that holds only elements reads as empty text.
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"N", ""}));
    EXPECT_EQ(lib.GetOidData(0)->description, "");

    std::string doctype = "<?xml version=\"1.0\"?><!DOCTYPE x [";
    // An unclosed document type declaration with 200000 open conditional sections must end in an
    // error, not exhaust the stack.
    for (int i = 0; i < kDepth; ++i)
        doctype += "<![INCLUDE[";
    TOidFile other;
    EXPECT_THROW(other.LoadFromFile(Write("doctype.oidlib", doctype)), TOidFileException);
}

TEST_F(OidFileTest, OversizedHugeAndSpecialFilesAreRefusedBeforeReading) {
    const std::string huge = Path("huge.oidlib");
    {
        std::ofstream out(huge, std::ios::binary);
        out << "<oidlist>";
    }
    // A sparse file: no disk space used, but reading it would take the whole size.
    fs::resize_file(huge, TOidFile::kMaxFileSize + 1);
    TOidFile lib;
    try {
        lib.LoadFromFile(huge);
        FAIL() << "no error";
    } catch (const TOidFileException& e) {
        EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
    // A directory, a missing file and an endless device must all be refused with
    // TOidFileException.
    EXPECT_THROW(lib.LoadFromFile(FDir.string()), TOidFileException);
    EXPECT_THROW(lib.LoadFromFile(Path("missing.oidlib")), TOidFileException);
    if (fs::exists("/dev/zero")) {
        EXPECT_THROW(lib.LoadFromFile("/dev/zero"), TOidFileException);
    }
    // parseXML refuses an empty text; the second argument labels the source.
    EXPECT_THROW(TOidFile::parseXML(std::string_view(), "memory"), TOidFileException);
}

TEST_F(OidFileTest, ElementAndEntryCountsAreBoundedBeforeEntriesAreMade) {
    // Short elements cost little in the file but a tree node (and an entry) each.
    std::string many;
    // Each empty element takes four characters, plus room for the surrounding tags.
    many.reserve(static_cast<std::size_t>(TOidFile::kMaxElements) * 4 + 100);
    many = "<oidlist><system><version>2</version></system><list>";
    for (std::uint64_t i = 0; i < TOidFile::kMaxElements; ++i)
        many += "<e/>";
    many += "</list></oidlist>";
    TOidFile lib;
    try {
        lib.LoadFromFile(Write("many.oidlib", many));
        FAIL() << "no error";
    } catch (const TOidFileException& e) {
        EXPECT_NE(std::string(e.what()).find("too many elements"), std::string::npos) << e.what();
    }

    std::string entries = "<oidlist><system><version>2</version></system><list>";
    // kMaxEntries + 1 list children: one more entry than allowed, while far fewer elements than
    // the element limit.
    for (int i = 0; i <= TOidFile::kMaxEntries; ++i)
        entries += "<e/>";
    entries += "</list></oidlist>";
    try {
        lib.LoadFromFile(Write("entries.oidlib", entries));
        FAIL() << "no error";
    } catch (const TOidFileException& e) {
        EXPECT_NE(std::string(e.what()).find("entries, more than"), std::string::npos) << e.what();
    }
    // The entry limit is checked before any entry is made, so neither refused file leaves an
    // entry.
    EXPECT_EQ(lib.count(), 0);
    // Reading only the lookups makes no entries, so the entry limit does not apply.
    EXPECT_NO_THROW(lib.LoadFromFile(Path("entries.oidlib"), true));
    EXPECT_EQ(lib.count(), 0);
}

TEST_F(OidFileTest, LookupTableAddressedFarBeyondItsCellsIsRefused) {
    // One cell that names the last row and column the property reader accepts would make it
    // allocate about four billion cells.
    const std::string crafted = "<big><cell row=\"1048575\" col=\"4095\">x</cell></big>";
    TOidFile lib;
    // The refusal also drops entry A: the whole load fails, not only the lookup.
    EXPECT_THROW(lib.LoadFromFile(Write("cells.oidlib", Library("2", Entry("A", "1.1"), crafted))),
                 TOidFileException);
    EXPECT_EQ(lib.count(), 0);
    // A table that lists its cells loads, whatever its shape.
    std::string cells;
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 3; ++c)
            cells += "<cell row=\"" + std::to_string(r) + "\" col=\"" + std::to_string(c) +
                     "\">v</cell>";
    // 300 rows by 3 columns given cell by cell load with exactly that shape.
    lib.LoadFromFile(Write("ok.oidlib", Library("2", "", "<t>" + cells + "</t>")));
    EXPECT_EQ(lib.getLookup("t").RowCount(), 300);
    EXPECT_EQ(lib.getLookup("t").ColCount(), 3);
}

TEST_F(OidFileTest, UnwritablePathRaises) {
    TOidFile lib;
    // Both a path in a directory that does not exist and a path that is itself a directory throw
    // TOidFileException.
    EXPECT_THROW(lib.savetofile(Path("no/such/dir/x.oidlib")), TOidFileException);
    EXPECT_THROW(lib.savetofile(FDir.string()), TOidFileException);
}

// --- List operations ---------------------------------------------------------------------------

std::unique_ptr<TOidData> Named(const std::string& aName, const std::string& aOid) {
    // Sets only name and OID; every other field keeps its default.
    auto e = std::make_unique<TOidData>();
    e->name = aName;
    e->oid = aOid;
    return e;
}

TEST(OidFileList, IndexOperations) {
    TOidFile lib;
    // add returns the index of the appended entry.
    EXPECT_EQ(lib.add(Named("a", "1")), 0);
    EXPECT_EQ(lib.add(Named("b", "2")), 1);
    // Out-of-range indexes give null from GetOidData and remove instead of throwing.
    EXPECT_EQ(lib.GetOidData(-1), nullptr);
    EXPECT_EQ(lib.GetOidData(2), nullptr);
    EXPECT_EQ(lib.remove(2), nullptr);
    // insert accepts positions 0 to count, where count appends; anything else throws.
    EXPECT_THROW(lib.insert(3, Named("x", "9")), TOidFileException);
    EXPECT_THROW(lib.insert(-1, Named("x", "9")), TOidFileException);
    lib.insert(2, Named("c", "3"));
    lib.insert(0, Named("z", "0"));
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"z", "a", "b", "c"}));

    // An index past the end stores nothing and hands the given entry back; q never appears in the
    // list.
    auto back = lib.SetOidData(9, Named("q", "9"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, "q");
    // Inside the range the entry is replaced and the old one returned: z, A, b, c.
    auto old = lib.SetOidData(1, Named("A", "1"));
    EXPECT_EQ(old->name, "a");
    // remove returns the entry it took out; Delete at 0 then drops A, leaving b and c.
    auto removed = lib.remove(0);
    EXPECT_EQ(removed->name, "z");
    lib.Delete(0);
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"b", "c"}));
    lib.clear();
    EXPECT_EQ(lib.count(), 0);
}

TEST(OidFileList, DuplicateRuleSeesEntriesChangedInPlace) {
    TOidFile lib;
    lib.add(Named("a", "1"));
    lib.add(Named("b", "2"));
    // The rule checks the entries as they are at the time of add, so edits made through GetOidData
    // count.
    lib.GetOidData(0)->oid = "2";
    lib.GetOidData(0)->name = "b";  // now two entries named b with OID 2
    lib.add(Named("b", "2"));
    // The first of the two goes; the new one is appended.
    EXPECT_EQ(lib.count(), 2);
    EXPECT_EQ(lib.GetOidData(0)->name, "b");
    EXPECT_EQ(lib.GetOidData(1)->name, "b");
    // Again the first matching entry goes and the new one is appended, so the count stays 2.
    lib.add(Named("b", "2"));
    EXPECT_EQ(lib.count(), 2);

    // insert does not apply the rule, add afterwards removes the first duplicate.
    TOidFile ins;
    ins.add(Named("x", "1"));
    ins.insert(0, Named("x", "1"));
    ins.GetOidData(1)->description = "second";
    // The inserted x at index 0 is the first duplicate and is removed, so the described x moves to
    // index 0.
    ins.add(Named("x", "1"));
    ASSERT_EQ(ins.count(), 2);
    EXPECT_EQ(ins.GetOidData(0)->description, "second");
}

TEST(OidFileList, ManyReplacementsKeepOrderAndCount) {
    // Replaced entries leave the list at their place; the replacements come at the end in the
    // order they were added, with the list's other operations in between.
    TOidFile lib;
    std::vector<std::string> expected;
    for (int i = 0; i < 1000; ++i)
        lib.add(Named("e" + std::to_string(i), std::to_string(i)));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 1000; i += 2) {
            // Re-adding an existing name and OID removes the old entry and appends the new one, so
            // every add returns the last index, 999.
            EXPECT_EQ(lib.add(Named("e" + std::to_string(i), std::to_string(i))), 999);
            if (i % 250 == 0) {
                ASSERT_NE(lib.GetOidData(lib.count() - 1), nullptr);
            }
        }
        EXPECT_EQ(lib.count(), 1000);
    }
    for (int i = 1; i < 1000; i += 2)
        expected.push_back("e" + std::to_string(i));
    for (int i = 0; i < 1000; i += 2)
        expected.push_back("e" + std::to_string(i));
    // Odd entries stay in their original order; even entries follow in the order of the last
    // round.
    EXPECT_EQ(Names(lib), expected);
    // findentry ignores case: E0 finds e0.
    EXPECT_EQ(lib.findentry("E0")->oid, "0");
    // The last entry is e998, the final even entry re-added.
    auto last = lib.remove(999);
    EXPECT_EQ(last->name, "e998");
    // Re-adding e1 removes it from index 0 and appends it; with 999 entries it lands at 998.
    lib.add(Named("e1", "1"));
    EXPECT_EQ(lib.GetOidData(998)->name, "e1");
    EXPECT_EQ(lib.count(), 999);
}

// Among names that match without case, the last one is returned: UPTIME, OID 2; no match gives
// null.
TEST(OidFileList, FindEntryReturnsTheLastWithoutRegardToCase) {
    TOidFile lib;
    lib.add(Named("Uptime", "1"));
    lib.add(Named("UPTIME", "2"));
    lib.add(Named("other", "3"));
    ASSERT_NE(lib.findentry("uptime"), nullptr);
    EXPECT_EQ(lib.findentry("uptime")->oid, "2");
    EXPECT_EQ(lib.findentry("nothing"), nullptr);
}

// --- Rows and lookups ---------------------------------------------------------------------------

TEST(OidFileRows, RowsRoundTripAndFailures) {
    TOidFile lib;
    lib.add(test::MakeRichEntry("One", "1.3.6.1.2.1.1.1.0"));
    lib.add(test::MakeRichEntry("Two", "1.3.6.1.2.1.1.2.0"));
    THalPropertyMap map;
    THalProperty& rows = map["OID"];
    // With these columns but only the rows the property starts with, saving two entries throws;
    // after two more rows it succeeds.
    rows.AddColumns(TOidData::getTransferSize() - 1);
    EXPECT_THROW(lib.saveToPropRows(rows), THalPropertyException);
    rows.AddRow();
    rows.AddRow();
    EXPECT_TRUE(lib.saveToPropRows(rows));

    TOidFile back;
    // The rows are stored under OID and found with the key oid.
    EXPECT_TRUE(back.loadFromPropRows(map, "oid"));
    ASSERT_EQ(back.count(), 2);
    // The test expects the row form to give the name back with two bars appended.
    EXPECT_EQ(back.GetOidData(0)->name, "One||");
    EXPECT_EQ(back.GetOidData(1)->getOptions(), lib.GetOidData(1)->getOptions());

    // A third row with a non-numeric eMax makes the load throw TOidDataConvertException; the two
    // rows before it stay loaded.
    rows.AddRow();
    rows.SetData(2, eOID, "1.9");
    rows.SetData(2, eMax, "lots");
    TOidFile partial;
    EXPECT_THROW(partial.loadFromPropRows(rows), TOidDataConvertException);
    EXPECT_EQ(partial.count(), 2);
}

TEST(OidFileLookups, FillHelpers) {
    TOidFile lib;
    std::vector<std::string> lines = {"untouched"};
    // An unknown lookup leaves the lines unchanged.
    lib.fillWithLookup(lines, "status");
    EXPECT_EQ(lines, std::vector<std::string>{"untouched"});
    THalProperty& p = lib.getLookup("Status");
    p.AddColumn();
    p.SetData(0, 0, "1");
    p.SetData(0, 1, "up");
    p.AddRow();
    p.SetData(1, 0, "2");
    p.SetData(1, 1, "down");
    EXPECT_TRUE(lib.existsLookup("STATUS"));
    lib.fillWithLookup(lines, "sTaTuS");
    // Each row becomes its text followed by its value in parentheses: column 1, then column 0.
    EXPECT_EQ(lines, (std::vector<std::string>{"up(1)", "down(2)"}));
    lib.fillWithLookupNames(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"<none>", "status"}));

    std::vector<std::string> seen;
    // status passes the file itself and the text to onstatus.
    lib.onstatus = [&](TOidFile* s, const std::string& text) {
        EXPECT_EQ(s, &lib);
        seen.push_back(text);
    };
    lib.status("s1");
    lib.progress("m", "sub");  // no handler: nothing happens
    EXPECT_EQ(seen, std::vector<std::string>{"s1"});
}

}  // namespace
}  // namespace snmpwex
