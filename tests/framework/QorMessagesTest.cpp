/*
 * Checks the result and core messages: the binary form that Write produces and Read takes back
 * through THalStreamWriter and THalStreamReader, record list editing, diagnostic texts,
 * meta-result tables, the text form of channel info, unit defaults and IP parsing. RoundTrip
 * serialises a message, reads it into a fresh object and checks that every written byte was
 * consumed.
 */
#include "framework/QorMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/HalIP.h"
#include "framework/QorNewChannel.h"
#include "framework/QorUnit.h"

using namespace snmpwex;

namespace {

// Every field is set to a non-default value, so a round trip would show a lost field; event 102
// gets channel -1.
TQorData Record(std::uint16_t event, std::int64_t value) {
    TQorData r;
    r.Time = 45123.75;
    r.SensorID = 4;
    r.ChannelID = event == 102 ? -1 : 0;
    r.Flags = 2;
    r.Event = event;
    r.ValueI = value;
    return r;
}

template <class T>
T RoundTrip(const T& aMessage) {
    THalStreamWriter writer;
    aMessage.Write(writer);
    // Size() must be at least the number of bytes Write produced.
    EXPECT_LE(static_cast<std::size_t>(writer.Size()), static_cast<std::size_t>(aMessage.Size()));
    T copy;
    THalStreamReader reader(writer.Bytes());
    copy.Read(reader);
    EXPECT_EQ(reader.Remaining(), 0u);
    return copy;
}

}  // namespace

// The offsets give the layout: time in bytes 0 to 7, SensorID from 8, then ChannelID, Flags at 16,
// and Event at 18 with its low byte first. That leaves bytes 20 to 27 for the 8-byte value.
TEST(ResultRecord, SerialFormIs28LittleEndianBytes) {
    TQorData r = Record(203, 0);
    r.SetValueF(2.5);
    const auto bytes = r.Write();
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(bytes[8], 4);     // SensorID after the 8-byte time
    EXPECT_EQ(bytes[16], 2);    // Flags after ChannelID
    EXPECT_EQ(bytes[18], 203);  // Event after Flags
    EXPECT_EQ(bytes[19], 0);
    EXPECT_EQ(TQorData::Read(bytes), r);
    EXPECT_EQ(TQorData::Read(bytes).ValueF(), 2.5);
}

TEST(ResultMessage, WireRoundTripAndExactSize) {
    TQorCheckResultMessage m;
    m.FRequest = 77;
    m.FID = -3;
    m.FUptime = 123456;
    m.FPriority = -2;
    // Multi-byte characters check that FMsg survives the round trip unchanged.
    m.FMsg = "#N-2003 Grüße";
    m.FData = {Record(202, -5), Record(102, 2003)};
    THalStreamWriter writer;
    m.Write(writer);
    // Here Size() must equal the bytes written exactly, not only bound them.
    EXPECT_EQ(static_cast<std::int64_t>(writer.Size()), m.Size());
    const auto copy = RoundTrip(m);
    EXPECT_EQ(copy.FRequest, 77u);
    EXPECT_EQ(copy.FID, -3);
    EXPECT_EQ(copy.FUptime, 123456u);
    EXPECT_EQ(copy.FPriority, -2);
    EXPECT_EQ(copy.FMsg, m.FMsg);
    EXPECT_EQ(copy.FData, m.FData);
}

TEST(ResultMessage, ReadRejectsImpossibleRecordCounts) {
    TQorCheckResultMessage m;
    m.FData = {Record(202, 1)};
    THalStreamWriter writer;
    m.Write(writer);
    auto bytes = writer.TakeBytes();
    // The stored count still announces one record, but its bytes end one short, so Read must
    // throw.
    bytes.resize(bytes.size() - 1);  // the last record is cut short
    THalStreamReader reader(bytes);
    TQorCheckResultMessage target;
    EXPECT_THROW(target.Read(reader), THalStreamException);
}

TEST(ResultMessage, CountDeleteAssignAndError) {
    TQorCheckResultMessage m;
    // SetCount adds zeroed records; Delete shifts later records down, and an index past the end
    // throws std::out_of_range.
    m.SetCount(3);
    ASSERT_EQ(m.Count(), 3);
    EXPECT_EQ(m.FData[2], TQorData{});  // new records are zero
    m.FData[0].ValueI = 10;
    m.FData[1].ValueI = 11;
    m.FData[2].ValueI = 12;
    m.Delete(1);
    ASSERT_EQ(m.Count(), 2);
    EXPECT_EQ(m.FData[1].ValueI, 12);
    EXPECT_THROW(m.Delete(2), std::out_of_range);

    // SetMessageError leaves a single record holding the error fields and the given time.
    m.SetMessageError(102, "#N5", -7, 45000.0);
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.FData[0].Event, 102);
    EXPECT_EQ(m.FData[0].ChannelID, -1);
    EXPECT_EQ(m.FData[0].ValueI, -7);
    EXPECT_EQ(m.FData[0].Time, 45000.0);
    EXPECT_EQ(m.FMsg, "#N5");

    TQorCheckResultMessage other;
    other.Assign(m);
    EXPECT_EQ(other.FData, m.FData);
    EXPECT_EQ(other.FMsg, "#N5");
    const auto clone = m.Clone();
    // Clone returns the base message type, so it is cast back to compare records.
    EXPECT_EQ(dynamic_cast<TQorCheckResultMessage&>(*clone).FData, m.FData);
}

TEST(ResultMessage, DiagnosticTexts) {
    TQorCheckResultMessage m;
    TQorData flt = Record(203, 0);
    flt.SetValueF(1.25);
    m.FData = {Record(201, 9), Record(202, -4), flt, Record(102, 5)};
    // The printed value depends on the event: Cntr for 201, Int for 202, Flt for 203 and none for
    // 102. Lines are joined by CR LF, with none after the last.
    EXPECT_EQ(m.ToString(),
              "ID=4 Ch=0 Flags=2 Cntr=9\r\nID=4 Ch=0 Flags=2 Int=-4\r\n"
              "ID=4 Ch=0 Flags=2 Flt=1.25\r\nID=4 Ch=-1 Flags=2");
    m.FUptime = 5;
    m.FPriority = 1;
    m.FMsg = "#P1";
    m.FData.resize(1);
    std::string dump;
    m.DumpResults(dump);
    // A header with uptime, priority, need-more flag and message comes first, then the record
    // count and the numbered records, each line ending in CR LF.
    EXPECT_EQ(dump,
              "Uptime: 5, Pri: 1, NeedMore: False, Msg: #P1\r\nResultMessages: 1\r\n"
              "0: ID=4 Ch=0 Flags=2 Cntr=9\r\n");
}

TEST(MetaResultMessage, DumpCloneAndWire) {
    TQorMetaCheckResultMessage m;
    std::string dump;
    m.DumpResults(dump);
    EXPECT_EQ(dump, "");  // nothing without "metaresult"

    THalProperty& table = m.Data().GetItem("metaresult");
    // A new table starts with one row and one column, so one AddColumn gives columns 0 and 1.
    table.AddColumn();
    table.SetData(0, 0, "1");
    table.SetData(0, 1, "eth0");
    table.AddRow();
    table.SetData(1, 0, "2");
    table.SetData(1, 1, "eth1");
    m.SetErrorCode(106);
    m.SetMsg("failed");
    m.DumpResults(dump);
    // The cells of a row are joined with |, giving one numbered line per row.
    EXPECT_EQ(dump, "MetaEntries: 2\r\n0: 1|eth0\r\n1: 2|eth1\r\n");

    const auto clone = m.Clone();
    auto& copy = dynamic_cast<TQorMetaCheckResultMessage&>(*clone);
    // The clone keeps the error code, the message and the whole table.
    EXPECT_EQ(copy.ErrorCode(), 106);
    EXPECT_EQ(copy.Msg(), "failed");
    EXPECT_EQ(copy.Data().GetItem("metaresult").Data(1, 1), "eth1");
    copy.Data().GetItem("metaresult").SetData(1, 1, "changed");
    EXPECT_EQ(m.Data().GetItem("metaresult").Data(1, 1), "eth1");  // a deep copy

    auto wire = RoundTrip(m);
    EXPECT_EQ(wire.ErrorCode(), 106);
    EXPECT_EQ(wire.Msg(), "failed");
    EXPECT_EQ(wire.Data().GetItem("metaresult").Data(0, 1), "eth0");
}

TEST(MetaResultMessage, ResultRowsHoldEveryCellOfTheTable) {
    TQorMetaCheckResultMessage m;
    // ResultRows on a message without a table returns nothing.
    EXPECT_TRUE(m.ResultRows().empty());
    EXPECT_FALSE(m.Data().Exists("metaresult"));  // asking creates no table

    THalProperty& table = m.Data().GetItem("metaresult");
    table.AddColumns(2);
    table.SetData(0, 0, "1");
    table.SetData(0, 2, "up");
    table.AddRow();
    table.SetData(1, 1, "eth1");
    // Cells never set read as empty strings, so every row has a value for each column.
    const std::vector<std::vector<std::string>> expected = {{"1", "", "up"}, {"", "eth1", ""}};
    EXPECT_EQ(m.ResultRows(), expected);
}

TEST(CoreMessages, WireRoundTrips) {
    const auto store = RoundTrip(TQorStoreSettingMessage("lastvalue", "42"));
    EXPECT_EQ(store.FKey, "lastvalue");
    EXPECT_EQ(store.FValue, "42");
    TQorLogMessage log;
    log.FLogMsg = "text";
    log.FObjectID = 9;
    log.FPriority = 2;
    log.FDataKindCode = 614;
    const auto back = RoundTrip(log);
    EXPECT_EQ(back.FLogMsg, "text");
    EXPECT_EQ(back.FObjectID, 9);
    EXPECT_EQ(back.FPriority, 2);
    EXPECT_EQ(back.FDataKindCode, 614);
}

TEST(ChannelInfo, TextFormRoundTripAndShortTexts) {
    TQorNewChannelInfo info("Traffic");
    info.FInternalName = "traffic_in";
    info.FMode = ovmDifference;
    info.UnitInfo().FKind = oukBytesBandwidth;
    info.UnitInfo().SetDefaults();
    info.FFloat = true;
    info.FDecimalmode = 2;
    info.FDecimaldigits = 3;
    info.FAlertingMode = occamLimits;
    info.FLimitMaxError = "90";
    info.FLimitErrorMsg = "too high";
    info.FValueLookupName = "lk";
    info.FFactor = 0.125;
    // AsText writes one field per CR LF line; the count below is one more than the number of line
    // feeds.
    const std::string text = info.AsText();
    size_t lines = 1;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    EXPECT_EQ(lines, 23u);
    EXPECT_EQ(text.substr(0, 15), "Traffic\r\n2\r\n1\r\n");

    TQorNewChannelInfo back;
    back.SetAsText(text);
    // Reading the text back reproduces it exactly, including the factor and the unit sizes set by
    // SetDefaults.
    EXPECT_EQ(back.AsText(), text);
    EXPECT_EQ(back.FFactor, 0.125);
    EXPECT_EQ(back.UnitInfo().FSpeedSize, ousKiloBit);

    // Only the first 19 lines are required; the rest keep their defaults.
    std::string shortText;
    for (int i = 0; i < 19; ++i) {
        shortText += (i == 0 ? "N" : i == 11 ? "x" : i < 11 ? "0" : "") + std::string("\r\n");
    }
    TQorNewChannelInfo partial;
    partial.SetAsText(shortText);
    EXPECT_EQ(partial.FName, "N");
    EXPECT_EQ(partial.FDecimalmode, -1);  // not a number
    EXPECT_EQ(partial.FFactor, 1.0);
    EXPECT_EQ(partial.FDecimaldigits, 0);

    TQorNewChannelInfo bad("keep");
    std::string badText = text;
    badText.replace(badText.find("\r\n") + 2, 1, "x");  // the mode is no number
    // A field that is not a number, or too few lines, makes SetAsText throw; the object then keeps
    // its previous values.
    EXPECT_THROW(bad.SetAsText(badText), std::invalid_argument);
    EXPECT_THROW(bad.SetAsText("a\r\nb"), std::invalid_argument);
    EXPECT_EQ(bad.FName, "keep");
}

TEST(ChannelInfo, CustomUnits) {
    TQorNewChannelInfo info;
    // Empty text with true gives no unit while none was set, but gives # after a custom unit;
    // empty text with false leaves the unit unchanged.
    info.SetCustomUnits("", true);
    EXPECT_EQ(info.UnitInfo().FKind, oukNone);
    info.SetCustomUnits("pkts", false);
    EXPECT_EQ(info.UnitInfo().FKind, oukCustom);
    EXPECT_EQ(info.UnitInfo().FCustomUnit, "pkts");
    info.SetCustomUnits("", false);
    EXPECT_EQ(info.UnitInfo().FCustomUnit, "pkts");
    info.SetCustomUnits("", true);
    EXPECT_EQ(info.UnitInfo().FCustomUnit, "#");
}

TEST(Unit, DefaultsByKind) {
    struct Case {
        TQorUnitKind kind;
        TQorUnitSize speed, volume;
    };
    // For every kind listed, SetDefaults sets the speed time to seconds and picks sizes by kind;
    // oukCount keeps the sizes preset below.
    const std::vector<Case> cases = {
        {oukNone, ousOne, ousOne},
        {oukCPU, ousOne, ousOne},
        {oukBytesBandwidth, ousKiloBit, ousKiloByte},
        {oukBytesDisk, ousMegaByte, ousMegaByte},
        {oukBytesFile, ousByte, ousByte},
        {oukSpeedDisk, ousMegaBit, ousMegaBit},
        {oukSpeedNet, ousKiloBit, ousKiloBit},
        {oukCount, ousTera, ousGiga},  // unchanged
    };
    for (const auto& c : cases) {
        TQorUnit unit;
        unit.FKind = c.kind;
        unit.FSpeedSize = ousTera;
        unit.FVolumeSize = ousGiga;
        unit.SetDefaults();
        EXPECT_EQ(unit.FSpeedTime, outSecond);
        EXPECT_EQ(unit.FSpeedSize, c.speed) << c.kind;
        EXPECT_EQ(unit.FVolumeSize, c.volume) << c.kind;
    }
}

TEST(IPValue, ParseAndText) {
    const auto v4 = THalIP::Parse("192.168.1.20");
    ASSERT_TRUE(v4);
    EXPECT_FALSE(v4->IsIPv6);
    EXPECT_EQ(v4->Bytes[0], 192);
    EXPECT_EQ(v4->Bytes[3], 20);
    EXPECT_EQ(v4->ToString(), "192.168.1.20");
    const auto v6 = THalIP::Parse("fe80::1");
    ASSERT_TRUE(v6);
    EXPECT_TRUE(v6->IsIPv6);
    EXPECT_EQ(v6->ToString(), "fe80::1");
    // Host names are not parsed, and a default-constructed value prints as empty text.
    EXPECT_FALSE(THalIP::Parse("host.example"));
    EXPECT_EQ(THalIP{}.ToString(), "");
}
