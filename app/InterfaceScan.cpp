/*
 * Runs the "Scan Interfaces" request. The portscan check walks the device's interfaces and its
 * result rows are printed one line each. Unless the scan was stopped, each listed interface's
 * table row is then read and logged, and its in/out octet counters are read once. scanInterfaces
 * drives the order: settings go into the runner before the check's MetaWork, the reload flag is
 * cleared after it, and the rows MetaWork returns feed both LogInterfaceTable and the counter
 * loop. ifOperStatusName and ifTypeName turn the numeric status and type cells into the log's
 * names.
 */
#include "app/InterfaceScan.h"

#include <array>
#include <memory>
#include <string_view>

#include "app/InterfaceTable.h"
#include "app/MessageText.h"
#include "app/RequestKinds.h"
#include "app/Runner.h"
#include "app/TestClient.h"
#include "checks/PrefetchedSNMPNet.h"
#include "checks/QorCheckPortscan.h"
#include "framework/QorMessages.h"
#include "snmpclient/SnmpKeys.h"
#include "values/FormatSettings.h"

namespace snmpwex {

namespace {

using namespace portscan;

// The found list reads the cells of a result row up to the name source text.
constexpr std::size_t kInterfaceColumns = kColumnNameSourceText + 1;

// Names of the interface types 0 to 196, numbered as in the IANA ifType registry. The texts are
// what users of this tool know from earlier logs, odd spellings and blanks included.
constexpr std::array<std::string_view, kIfTypeNameCount> kIfTypeNames = {
    "(not defined)",                              // 0
    "Other",                                      // 1
    "Regular1822",                                // 2
    "HDH1822",                                    // 3
    "DDN-x25",                                    // 4
    "RFC877-x25",                                 // 5
    "Ethernet",                                   // 6
    "ISO88023",                                   // 7
    "ISO88024-tokenBus",                          // 8
    "ISO88025-TokenRing",                         // 9
    "ISO88026-MAN",                               // 10
    "StarLan",                                    // 11
    "Proteon-10Mbit",                             // 12
    "Proteon-80Mbit",                             // 13
    "Hyperchannel",                               // 14
    "FDDI",                                       // 15
    "LAPB",                                       // 16
    "SDLC",                                       // 17
    "DS1 (T-1)",                                  // 18
    "E1",                                         // 19
    "BasicISDN",                                  // 20
    "PrimaryISDN",                                // 21
    "PropPointToPointSerial",                     // 22
    "PPP",                                        // 23
    "Software Loopback",                          // 24
    "EON (CLNP over IP)",                         // 25
    "Ethernet-3Mbit",                             // 26
    "NSIP (XNS over IP)",                         // 27
    "SLIP",                                       // 28
    "Ultra",                                      // 29
    "DS3 (T-3)",                                  // 30
    "SIP/SMDS",                                   // 31
    "Frame-Relay",                                // 32
    "RS-232 Objects",                             // 33
    "Parallel Printer Objects",                   // 34
    "ARC network",                                // 35
    "ARC network plus",                           // 36
    "ATM",                                        // 37
    "MIOX25",                                     // 38
    "SONET or SDH",                               // 39
    "X.25 pcket level",                           // 40
    "ISO88022LLC (8802.2 LLC)",                   // 41
    "LocalTalk",                                  // 42
    "SMDS DXI",                                   // 43
    "Frame Relay DCE",                            // 44
    "V.35",                                       // 45
    "HSSI",                                       // 46
    "HIPPI",                                      // 47
    "Generic Modem",                              // 48
    "AAL5 over ATM",                              // 49
    "SonetPath",                                  // 50
    "SonetVT",                                    // 51
    "SMDS Inter-Carrier Interface Protocol",      // 52
    "proprietary virtual/internal interface",     // 53
    "proprietary multi-link multiplexing",        // 54
    "IEEE80212 (010BaseVG)",                      // 55
    "Fibre Channel",                              // 56
    "HIPPI interfaces",                           // 57
    "Interconnet over FR",                        // 58
    "ATM Emulated LAN for 802.3",                 // 59
    "ATM Emulated LAN for 802.5",                 // 60
    "ATM Emulated circuit",                       // 61
    "Fast Ethernet (100BaseT)",                   // 62
    "ISDN and X.25",                              // 63
    "CCITT V.11/X.21",                            // 64
    "CCITT V.36",                                 // 65
    "CCITT G703 at 64Kbps",                       // 66
    "CCITT G703 at 2Mbps",                        // 67
    "SNA QLLC",                                   // 68
    "Fast Ethernet (100BaseFX)",                  // 69
    "channel",                                    // 70
    "radio spread spectrum",                      // 71
    "IBM System 360/370 OEMI Channel",            // 72
    "IBM Enterprise Systems Connection",          // 73
    "Data Link Switching",                        // 74
    "ISDN S/T interface",                         // 75
    "ISDN U interface",                           // 76
    "Link Access Protocol D",                     // 77
    "IP Switching Objects",                       // 78
    "Remote Source Route Bridging",               // 79
    "ATM Logical Port",                           // 80
    "Digital Signal Level 0",                     // 81
    "ds0Bundle (group of ds0s on the same ds1)",  // 82
    "Bisynchronous Protocol",                     // 83
    "Asynchronous Protocol",                      // 84
    "Combat Net Radio",                           // 85
    "ISO 802.5r DTR",                             // 86
    "Enhanced  Pos Loc Report Sys",               // 87
    "Appletalk Remote Access Protocol",           // 88
    "Proprietary Connectionless Proto.",          // 89
    "CCITT-ITU X.29 PAD Protocol",                // 90
    "CCITT-ITU X.3 PAD Facility",                 // 91
    "Multiproto Interconnect over FR",            // 92
    "CCITT-ITU X213",                             // 93
    "Asymmetric Digital Subscriber Loop",         // 94
    "Rate-Adapt. Digital Subscriber Loop ",       // 95
    "Symmetric Digital Subscriber Loop",          // 96
    "Very H-Speed Digital Subscrib. Loop",        // 97
    "ISO 802.5 CRFP",                             // 98
    "Myricom Myrinet",                            // 99
    "Voice recEive and transMit (E&M)",           // 100
    "Voice Foreign Exchange Office",              // 101
    "Voice Foreign Exchange Station",             // 102
    "Voice encapsulation",                        // 103
    "Voice over IP encapsulation",                // 104
    "ATM DXI",                                    // 105
    "ATM FUNI",                                   // 106
    "ATM IMA",                                    // 107
    "PPP Multilink Bundle",                       // 108
    "IBM ipOverCdlc",                             // 109
    "IBM Common Link Access to Workstn",          // 110
    "IBM stackToStack",                           // 111
    "IBM VIPA",                                   // 112
    "IBM multi-protocol channel support",         // 113
    "IBM ipOverAtm",                              // 114
    "ISO 802.5j Fiber Token Ring",                // 115
    "IBM twinaxial data link control",            // 116
    "Gigabit Ethernet",                           // 117
    "HDLC",                                       // 118
    "LAP F",                                      // 119
    "V.37",                                       // 120
    "Multi-Link Protocol",                        // 121
    "X25 Hunt Group",                             // 122
    "Transp HDLC",                                // 123
    "Interleave channel",                         // 124
    "Fast channel",                               // 125
    "IP (for APPN HPR in IP networks)",           // 126
    "CATV Mac Layer",                             // 127
    "CATV Downstream interface",                  // 128
    "ATV Upstream interface",                     // 129
    "Avalon Parallel Processor",                  // 130
    "Tunnel",                                     // 131
    "Coffee Pot",                                 // 132
    "Circiut Emulation Service",                  // 133
    "ATM Sub Interface",                          // 134
    "Layer 2 Virtual LAN using 802.1Q",           // 135
    "Layer 3 Virtual LAN - IP Protocol",          // 136
    "Layer 3 Virtual LAN - IPX Prot.",            // 137
    "IP over Power Lines",                        // 138
    "Multimedia Mail over IP",                    // 139
    "Dynamic synchronous Transfer Mode",          // 140
    "Data Communications Network",                // 141
    "IP Forwarding Interface",                    // 142
    "Multi-rate Symmetric DSL",                   // 143
    "IEEE1394 High Performance Serial Bus",       // 144
    "HIPPI-6400",                                 // 145
    "DVB-RCC MAC Layer",                          // 146
    "DVB-RCC Downstream Channel",                 // 147
    "DVB-RCC Upstream Channel",                   // 148
    "ATM Virtual Interface",                      // 149
    "MPLS Tunnel Virtual Interface",              // 150
    "Spatial Reuse Protocol",                     // 151
    "Voice over ATM",                             // 152
    "Voice Over Frame Relay",                     // 153
    "Digital Subscriber Loop over ISDN",          // 154
    "Avici Composite Link Interface",             // 155
    "SS7 Signaling Link",                         // 156
    "Prop. P2P wireless interface",               // 157
    "Frame forward Interface",                    // 158
    "Multiprotocol over ATM AAL5",                // 159
    "USB Interface",                              // 160
    "IEEE 802.3ad Link Aggregate",                // 161
    "BGP Policy Accounting",                      // 162
    "FRF.16 Multilik Frame Relay",                // 163
    "H323 Gatekeeper",                            // 164
    "H323 Voice and Video Proxy",                 // 165
    "MPLS",                                       // 166
    "Multi-frequency signaling link",             // 167
    "High Bit-Rate DSL, 2nd gen.",                // 168
    "Multirate HDSL2",                            // 169
    "Facility Data Link (4Kbps) on a DS1",        // 170
    "Packet over SONET/SDH Interface",            // 171
    "DVB-ASI Input",                              // 172
    "DVB-ASI Output",                             // 173
    "Power Line Communications",                  // 174
    "Non-Facility Associated Signaling",          // 175
    "TROO8",                                      // 176
    "Remote Digital Terminal",                    // 177
    "Integrated Digital Terminal",                // 178
    "ISUP",                                       // 179
    "prop/Wireless MAC Layer",                    // 180
    "prop/Wireless Downstream",                   // 181
    "prop/Wireless Upstream",                     // 182
    "HIPERLAN Type 2 Radio Interface",            // 183
    "PropBroadbandWirelessAccesspt2Multipt",      // 184
    "SONET Overhead Channel",                     // 185
    "Digital Wrapper Overhead",                   // 186
    "ATM adaptation layer 2",                     // 187
    "MAC layer over radio links",                 // 188
    "ATM over radio links",                       // 189
    "Inter-Machine Trunks",                       // 190
    "Multiple Virtual Lines DSL",                 // 191
    "Long Reach DSL",                             // 192
    "Frame Relay DLCI End Point",                 // 193
    "ATM VCI End Point",                          // 194
    "Optical Channel",                            // 195
    "Optical Transport",                          // 196
};

// A decimal number of a result column; text that does not parse counts as 0.
std::int64_t NumberOrZero(const std::string& aText) {
    // ParseInt64 gives an empty optional for text it rejects, so an empty cell (such as one added
    // by the resize in scanInterfaces) gives 0. For 0 the status names as "Undefined" and the type
    // as "(not defined)".
    return ParseInt64(aText).value_or(0);
}

// The interface index of a result row's first column: the text before the first ":".
std::string IndexPart(const std::string& aText) {
    // find returns npos when there is no colon, and substr(0, npos) keeps the whole text:
    // "12:eth0" gives "12", "12" gives "12", and an empty cell stays empty.
    return aText.substr(0, aText.find(':'));
}

// The interface table of the listed rows: records to the host, the text table to the log.
void LogInterfaceTable(TRunner& aRunner, const std::vector<std::vector<std::string>>& aRows) {
    // Each row becomes one listed interface. Its 64-bit flag follows the same rule as the found
    // list's "64 Bit" mark: any cell text other than "0", an empty one included, counts as 64-bit.
    std::vector<TListedInterface> interfaces;
    for (const std::vector<std::string>& row : aRows) {
        interfaces.push_back({IndexPart(row[kColumnIndex]), row[kColumnUses64] != "0"});
    }
    TPrefetchedSNMPNet net;
    // One request per interface: they share one session instead of opening one each.
    net.KeepSession(true);
    // ReadInterfaceTable needs a configured net, so ConfigureForTest runs before any read; the
    // bulk read-ahead below is then set on the configured object.
    ConfigureForTest(aRunner, net);
    const TRunnerSettings& settings = aRunner.Settings();
    // The table's columns are read ahead only when bulk walking is on, with the same repetition
    // count that the scan's walk was given.
    if (settings.walkBulk) {
        // The rows only tell whether a column was there: one missing from a column read to
        // its end needs no request of its own.
        net.PrefetchColumns(InterfaceTableColumns(), settings.walkBulkRepetitions);
        net.SetAnswerMissing(true);
    }
    // One record per listed interface, in the found list's order. The stop state is checked only
    // after all of them are read, and before anything is logged or recorded.
    const std::vector<TResultRecord> records = ReadInterfaceTable(net, interfaces);
    aRunner.EndIfStopped();
    // The text table goes to the log before the records go to the host; both come from the same
    // records vector.
    aRunner.plain("");
    aRunner.plain("Interface table:");
    for (const std::string& line : InterfaceTableLines(records)) {
        aRunner.plain(line);
    }
    // Records reach the host in row order, one per interface, including an interface whose columns
    // all went unanswered.
    for (const TResultRecord& record : records) {
        aRunner.Host().Record(record);
    }
}

}  // namespace

// Maps the scan's numeric status cell for the log: 0 to 7 index the eight names directly, so 1
// gives "Connected" and 2 "Not Connected", while -1 or 8 print as "-1" or "8". These names differ
// from OperStatusText, which the table records use.
std::string ifOperStatusName(std::int64_t aStatus) {
    static constexpr std::array<std::string_view, 8> kNames = {
        "Undefined", "Connected", "Not Connected", "Testing",
        "Unknown",   "Dormant",   "Not Present",   "No Response"};
    if (aStatus >= 0 && aStatus < static_cast<std::int64_t>(kNames.size())) {
        return std::string(kNames[static_cast<std::size_t>(aStatus)]);
    }
    return std::to_string(aStatus);
}

// Same lookup over the 197 type names: 6 gives "Ethernet" and 24 "Software Loopback", while 197 or
// any negative number prints in decimal.
std::string ifTypeName(std::int64_t aType) {
    if (aType >= 0 && aType < kIfTypeNameCount) {
        return std::string(kIfTypeNames[static_cast<std::size_t>(aType)]);
    }
    return std::to_string(aType);
}

void scanInterfaces(TRunner& aRunner) {
    aRunner.plain("Scanning Standard Interfaces...");
    // The check stays alive until the function returns, so ScanCutOf can still ask it about the
    // scan after MetaWork.
    auto check = std::make_unique<TQorCheckPortscan>();
    const TRunnerSettings& settings = aRunner.Settings();
    // The local IP choice and the runner attachment are set before MetaWork, the one call here
    // that runs the scan.
    ApplyLocalIpChoice(*check, settings.localIp);
    AttachScanToRunner(aRunner, *check);
    auto message = std::make_unique<TQorMetaCheckResultMessage>();
    // Bulk walking reaches the scan through the runner's setting overrides, so it must be in place
    // before MetaWork runs. The repetition count is the same one LogInterfaceTable later uses for
    // the read-ahead.
    if (settings.walkBulk) {
        aRunner.OverrideSetting(kKeyScanBulk, true);
        aRunner.OverrideIntegerSetting(kKeyScanBulkRepetitions, settings.walkBulkRepetitions);
    }
    check->MetaWork(aRunner.Data(), *message);
    // The scan leaves "reload" set in the shared settings; the counter reads below would each
    // reload their SNMPv3 library instance again, and every reload leaves some of Net-SNMP's
    // memory behind for good. The scan's own first request has had its fresh instance.
    aRunner.OverrideSetting(kKeyReload, false);
    // The cut is taken once and used three times: to keep a stopped scan from counting as a failed
    // read, for ReportScanCut, and to skip the table and the counter tests after a stop.
    const TScanCut cut = ScanCutOf(aRunner, *check);
    // The scan's result line is printed before any failure note or cut report.
    aRunner.plain("Result: " + MessageDisplayText(message->Msg()));
    // A scan that failed (the device did not answer, a walk step failed) read nothing.
    if (message->ErrorCode() != 0 && cut != TScanCut::scStopped) {
        aRunner.NoteFailedRead();
    }
    ReportScanCut(aRunner, cut);

    // The scan leaves no table behind when it failed; that reads as "no interfaces".
    std::vector<std::vector<std::string>> rows = message->ResultRows();
    // Each row is cut or padded to exactly kInterfaceColumns cells. Every index up to
    // kColumnNameSourceText is then in range, and a cell the scan did not fill reads as an empty
    // string.
    for (std::vector<std::string>& cells : rows) {
        cells.resize(kInterfaceColumns);
    }

    aRunner.plain("");
    aRunner.plain("Found standard interfaces:");
    // With no rows nothing else runs: no interface table and no counter reads.
    if (rows.empty()) {
        aRunner.plain("No standard interfaces found");
        return;
    }
    // Example: index cell "3", name "eth0", status "1", type "6" and 64-bit flag "1" print as "3:
    // eth0,Connected,<speed cell>,Ethernet,<source cell>, 64 Bit". The speed and source cells are
    // printed as the scan gave them.
    for (const std::vector<std::string>& row : rows) {
        std::string line =
            row[kColumnIndex] + ": " + row[kColumnDisplayName] + "," +
            ifOperStatusName(NumberOrZero(row[kColumnOperStatus])) + "," + row[kColumnSpeedText] +
            "," + ifTypeName(NumberOrZero(row[kColumnIfType])) + "," + row[kColumnNameSourceText];
        // This is the same test that LogInterfaceTable and the counter loop use, so the "64 Bit"
        // mark and the counters read for the interface always agree.
        if (row[kColumnUses64] != "0") {
            line += ", 64 Bit";
        }
        aRunner.plain(line);
    }

    // A stopped scan still lists what it found, but skips the table read and every counter read.
    if (cut == TScanCut::scStopped) {
        return;
    }
    // The rows passed here are the resized ones, so the table read sees the same cells as the list
    // above.
    LogInterfaceTable(aRunner, rows);
    aRunner.plain("");
    aRunner.plain("Testing standard interfaces...");
    for (const std::vector<std::string>& row : rows) {
        // Checked before each interface, so a stop takes effect between counter pairs and never
        // between the in and out read of one interface.
        if (StopsScanTesting(aRunner)) {
            return;
        }
        // The OID suffix is the interface index alone; the full first cell, text after a colon
        // included, is used only in the printed label.
        const std::string index = IndexPart(row[kColumnIndex]);
        const bool uses64 = row[kColumnUses64] != "0";
        // With the 64-bit flag the octet counters come from the high-capacity columns, otherwise
        // from the 32-bit interface table: index "3" without the flag reads
        // "1.3.6.1.2.1.2.2.1.10.3" and "1.3.6.1.2.1.2.2.1.16.3". This is the same choice that
        // RequestRow makes for the table row.
        const std::string inOid =
            std::string(uses64 ? "1.3.6.1.2.1.31.1.1.1.6." : "1.3.6.1.2.1.2.2.1.10.") + index;
        const std::string outOid =
            std::string(uses64 ? "1.3.6.1.2.1.31.1.1.1.10." : "1.3.6.1.2.1.2.2.1.16.") + index;
        // In and out are read one after the other as separate requests, and whatever text readOid
        // returns is printed unchanged.
        const std::string in = aRunner.readOid(inOid);
        const std::string out = aRunner.readOid(outOid);
        aRunner.plain("Test " + row[kColumnIndex] + " (" + inOid + "," + outOid + "): in=" + in +
                      "  out=" + out);
    }
}

// Entry point of the request kind: writes the info line, then runs the whole scan.
void RunInterfaceScanRequest(TRunner& aRunner) {
    aRunner.info("Scaninterfaces");
    scanInterfaces(aRunner);
}

}  // namespace snmpwex
