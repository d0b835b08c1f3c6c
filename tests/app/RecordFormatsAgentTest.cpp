// The records of every request kind against the real agent, written as JSON Lines and CSV:
// golden files with what changes between runs masked, every JSON line parsed back, and a
// hostile device's texts that stay valid JSON and CSV.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CsvTableWriter.h"
#include "app/JsonLineWriter.h"
#include "app/Runner.h"
#include "app/Utf8Text.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/app/ScanTestSupport.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex {
namespace {

using nlohmann::json;
using test::RecordingHost;

[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

// The fixed values of the agent and the system group's fixed texts read the same every run;
// everything else (uptimes, interface counters) is masked.
bool StableOid(const std::string& aOid) {
    for (const char* prefix :
         {"1.3.6.1.4.1.99999.", "1.3.6.1.2.1.1.4.", "1.3.6.1.2.1.1.5.", "1.3.6.1.2.1.1.6."}) {
        if (aOid.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

TResultRecord Masked(const TResultRecord& aRecord, const std::string& aLibraryPath) {
    TResultRecord masked(aRecord.kind);
    // Each field is copied by the structured binding, so masking never alters the caller's record.
    // A record without an "oid" field, such as the outcome, counts as stable and keeps its values.
    const TRecordValue* oid = aRecord.Find("oid");
    const bool stable = oid == nullptr || StableOid(oid->text);
    for (auto [key, value] : aRecord.fields) {
        // Only the first matching branch applies to a field. The library path is therefore
        // replaced only in fields that none of the earlier branches masked.
        if (key == "time") {
            value.text = "TIME";
        } else if (key == "elapsed_ms") {
            value.text = "0";
        } else if ((key == "value" || key == "hex") && !stable && !value.isNull) {
            value.text = value.isNumber ? "0" : "MASKED";
        } else if (!aLibraryPath.empty()) {
            // Every occurrence of the path is replaced, because each search starts again from the
            // beginning of the already rewritten text.
            for (std::size_t at; (at = value.text.find(aLibraryPath)) != std::string::npos;) {
                value.text.replace(at, aLibraryPath.size(), "LIBRARY");
            }
        }
        masked.fields.emplace_back(key, value);
    }
    return masked;
}

// The JSON Lines of the records; every line must parse to an object with the common keys.
std::string JsonLines(const std::vector<TResultRecord>& aRecords, const std::string& aPath = "") {
    std::string text;
    for (const TResultRecord& record : aRecords) {
        // Each record is masked before it is written, so the golden text and the parse check both
        // see the same masked line.
        const std::string line = TJsonLineWriter::Line(Masked(record, aPath));
        json parsed;
        EXPECT_NO_THROW(parsed = json::parse(line)) << line;
        for (const char* key : {"record", "time", "device", "request"}) {
            EXPECT_TRUE(parsed.contains(key)) << key << " in " << line;
        }
        text += line + "\n";
    }
    // The emptiness check comes before the outcome check, which reads the last record.
    EXPECT_FALSE(aRecords.empty());
    EXPECT_EQ(aRecords.back().kind, TRecordKind::rkOutcome) << "the last record is the outcome";
    return text;
}

std::string Csv(const std::vector<TResultRecord>& aRecords, TRecordKind aKind,
                const std::string& aPath = "") {
    // One writer serves all the records. The hostile test below counts one row more than there are
    // records, so the writer's extra row appears only once per table.
    TCsvTableWriter writer;
    std::string text;
    for (const TResultRecord& record : aRecords) {
        if (record.kind == aKind) {
            // Only records of the chosen kind go into the table, so one CSV file holds rows of a
            // single kind.
            text += writer.Write(Masked(record, aPath));
        }
    }
    return text;
}

class RecordFormatsAgentTest : public ::testing::Test {
  public:
    // One agent is started for the whole suite and shared by every test in it. It is released
    // after the last test.
    static void SetUpTestSuite() { agent_ = std::make_unique<test::SnmpAgent>(); }
    static void TearDownTestSuite() { agent_.reset(); }

  protected:
    TRunnerSettings Settings(TRequestKind aRequest) const {
        return test::LoopbackSettings(agent_->port(), std::string(test::kCommunity), aRequest);
    }
    // A fresh host and runner are used for each run, so every result holds only that run's
    // records.
    static std::vector<TResultRecord> Run(const TRunnerSettings& aSettings) {
        RecordingHost host;
        TRunner runner(host);
        runner.work(aSettings);
        return host.records;
    }

    static std::unique_ptr<test::SnmpAgent> agent_;
};

std::unique_ptr<test::SnmpAgent> RecordFormatsAgentTest::agent_;

TEST_F(RecordFormatsAgentTest, GoldenJsonAndCsvOfEveryRequestKind) {
    // The process id in the folder name keeps concurrent test processes from writing the same
    // script file.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("snmpwex-records-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path script = folder / "records.txt";
    // The script covers a get, a walk and a multiget of two OIDs, all under the agent's fixed
    // values, so the records stay unmasked.
    std::ofstream(script) << "get=1.3.6.1.4.1.99999.1.2.0\n"
                             "walk=1.3.6.1.4.1.99999.1\n"
                             "multiget=1.3.6.1.4.1.99999.1.1.0,1.3.6.1.4.1.99999.1.9.0\n";
    const std::string library = test::TestDataPath("scan-agent.oidlib");

    struct Case {
        std::string name;
        TRunnerSettings settings;
        TRecordKind csvKind = TRecordKind::rkValue;
        std::string path = {};
    };
    std::vector<Case> cases;
    // Each case starts from the loopback settings of its request kind, and its lambda then sets
    // the one argument that kind reads.
    const auto add = [&](std::string aName, TRequestKind aKind, auto aChange,
                         TRecordKind aCsvKind = TRecordKind::rkValue, std::string aPath = "") {
        TRunnerSettings s = Settings(aKind);
        aChange(s);
        cases.push_back({std::move(aName), s, aCsvKind, std::move(aPath)});
    };
    const auto none = [](TRunnerSettings&) {};
    add("uptime", TRequestKind::rkUptime, none);
    add("counter32", TRequestKind::rkCounter32, [](TRunnerSettings& s) { s.counter32Index = 1; });
    add("counter64", TRequestKind::rkCounter64, [](TRunnerSettings& s) { s.counter64Index = 1; });
    add("get", TRequestKind::rkCustomOid,
        [](TRunnerSettings& s) { s.customOid = "1.3.6.1.4.1.99999.1.2.0"; });
    // This OID is outside the agent's fixed values, so the records show how a failed read is
    // written.
    add("get_missing", TRequestKind::rkCustomOid,
        [](TRunnerSettings& s) { s.customOid = "1.3.6.1.4.1.99999.1.99.0"; });
    add("walk", TRequestKind::rkWalk,
        [](TRunnerSettings& s) { s.walkOid = "1.3.6.1.4.1.99999.2"; });
    add("multiget", TRequestKind::rkMultigetTest, [](TRunnerSettings& s) { s.multigetIndex = 1; });
    // The OID library case tabulates row records instead of value records. It also passes the
    // library's path, so any text that contains it becomes "LIBRARY", whatever the test data's
    // location on this machine.
    add(
        "oidlib", TRequestKind::rkOidLib, [&](TRunnerSettings& s) { s.oidLibFile = library; },
        TRecordKind::rkRow, library);
    add("script", TRequestKind::rkScript,
        [&](TRunnerSettings& s) { s.scriptFile = script.string(); });
    add("diagnose", TRequestKind::rkDiagnoseV3, none);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TResultRecord> records = Run(c.settings);
        test::ExpectGolden(JsonLines(records, c.path), "records_" + c.name + ".jsonl");
        const std::string csv = Csv(records, c.csvKind, c.path);
        // A run without records of the case's CSV kind writes an empty table, and it has no CSV
        // golden file.
        if (!csv.empty()) {
            test::ExpectGolden(csv, "records_" + c.name + ".csv");
        }
    }
    std::filesystem::remove_all(folder);
}

// The interface scan's records depend on this machine's interfaces: no golden file, but every
// counter read is a value record of a counter type and the outcome comes last.
TEST_F(RecordFormatsAgentTest, InterfaceScanRecordsItsCounterReads) {
    const std::vector<TResultRecord> records = Run(Settings(TRequestKind::rkScanInterfaces));
    // The result is unused. The call only checks that each line parses with the common keys and
    // that the outcome comes last.
    JsonLines(records);
    std::size_t values = 0;
    for (const TResultRecord& record : records) {
        if (record.kind != TRecordKind::rkValue) {
            continue;
        }
        ++values;
        // Every value record is expected to carry oid, type and value fields; a missing one is
        // dereferenced here.
        const std::string oid = record.Find("oid")->text;
        EXPECT_TRUE(oid.starts_with("1.3.6.1.2.1.31.1.1.1.") ||
                    oid.starts_with("1.3.6.1.2.1.2.2.1."))
            << oid;
        const std::string type = record.Find("type")->text;
        EXPECT_TRUE(type == "Counter64" || type == "Counter32") << oid << " " << type;
        EXPECT_TRUE(record.Find("value")->isNumber) << oid;
    }
    // In and out of every interface, the loopback at least.
    EXPECT_GE(values, 2U);
    // Each interface contributes an in read and an out read, so the count of value records is
    // even.
    EXPECT_EQ(values % 2, 0U);
}

// Control characters, line breaks and invalid UTF-8 from a device stay one valid JSON line
// and one valid CSV row each, with the exact bytes in "hex".
TEST(RecordFormatsHostileTest, DeviceTextsStayValidJsonAndCsv) {
    using test::Reply;
    using test::SnmpRequest;
    using test::VarBind;
    const std::string root = "1.3.6.1.4.1.99999";
    // The NUL text is built with an explicit length of 5; built from the literal alone, it would
    // stop at the NUL byte.
    const std::vector<std::string> texts{"cr\rlf\nboth\r\n",       "esc\x1B[2Jbell\x07",
                                         std::string("nul\0x", 5), "bad \xFF\xC0 utf-8",
                                         "quote\",comma",          "c1 \xC2\x9B!"};
    test::ScriptedResponder responder;
    responder.setHandler([&](const SnmpRequest& r) {
        // The walk's next request names either the root or the last OID returned. The handler
        // works out from that which text comes next.
        const std::string& asked = r.oids.at(0);
        std::size_t next = 0;
        if (asked != root) {
            // The arc after the root gives the index of the next text. For example, an asked OID
            // of root + ".3" gives next 3, which returns texts[3] at arc 4.
            next = std::stoul(asked.substr(root.size() + 1));
        }
        // Past the last text, an end-of-MIB-view reply ends the walk after exactly six values.
        if (next >= texts.size()) {
            return Reply::values({VarBind::endOfMibView(asked)});
        }
        // Answering at arc next + 1 makes arc n carry texts[n - 1], so the walk visits arcs 1 to 6
        // in order.
        return Reply::values({VarBind::octets(root + "." + std::to_string(next + 1), texts[next])});
    });
    TRunnerSettings s = test::LoopbackSettings(responder.port(), "public", TRequestKind::rkWalk);
    s.walkOid = root;
    RecordingHost host;
    TRunner runner(host);
    runner.work(s);
    std::vector<std::string> seen;
    for (const TResultRecord& record : host.records) {
        // The records are written unmasked here, so the check covers the real bytes that came from
        // the device.
        const std::string line = TJsonLineWriter::Line(record);
        EXPECT_TRUE(IsValidUtf8(line));
        json parsed;
        ASSERT_NO_THROW(parsed = json::parse(line)) << line;
        if (record.kind == TRecordKind::rkValue) {
            seen.push_back(parsed["value"].get<std::string>());
            // Value records arrive in walk order, so the number seen so far picks the text that
            // this record came from.
            const std::string& bytes = texts[seen.size() - 1];
            EXPECT_EQ(parsed["value"].get<std::string>(), ValidUtf8(bytes));
            std::string hex;
            // The expected hex is each byte as two uppercase digits joined by "-". For example,
            // "ab" gives "61-62". The four-byte buffer holds the dash, two digits and the
            // terminating NUL.
            for (const char c : bytes) {
                char pair[4];
                std::snprintf(pair, sizeof pair, "%s%02X", hex.empty() ? "" : "-",
                              static_cast<unsigned char>(c));
                hex += pair;
            }
            EXPECT_EQ(parsed["hex"].get<std::string>(), hex);
        }
    }
    EXPECT_EQ(seen.size(), texts.size());
    TCsvTableWriter writer;
    std::string csv;
    for (const TResultRecord& record : host.records) {
        if (record.kind == TRecordKind::rkValue) {
            csv += writer.Write(record);
        }
    }
    EXPECT_TRUE(IsValidUtf8(csv));
    // Every row ends with CRLF; CR or LF inside a row only within quotes.
    std::size_t rows = 0;
    bool quoted = false;
    // A quote toggles the state, so a doubled quote inside a quoted field toggles twice and leaves
    // the field quoted.
    for (std::size_t i = 0; i < csv.size(); ++i) {
        if (csv[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && csv[i] == '\r') {
            // The at() call throws on a trailing CR instead of reading past the end, and the throw
            // fails the test.
            ASSERT_EQ(csv.at(i + 1), '\n');
            ++rows;
            ++i;
        } else {
            EXPECT_FALSE(!quoted && csv[i] == '\n') << "bare LF at " << i;
        }
    }
    EXPECT_FALSE(quoted);
    // One row per text plus one more written by the writer, matching the single extra row noted in
    // Csv.
    EXPECT_EQ(rows, texts.size() + 1);
}

}  // namespace
}  // namespace snmpwex
