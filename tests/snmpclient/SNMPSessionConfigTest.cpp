// Reading the client's configuration from a settings map, the security id registry and the
// client's options. No network.
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "framework/HalIP.h"
#include "framework/HalProperty.h"
#include "snmpclient/LocalIpChoice.h"
#include "snmpclient/QorSNMPException.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/SNMPSecurity.h"

namespace snmpwex {
namespace {

// Parses the address text and throws std::invalid_argument carrying that text, so a mistyped
// literal stops the test at once instead of dereferencing an empty optional.
THalIP IP(const char* aText) {
    const std::optional<THalIP> ip = THalIP::Parse(aText);
    if (!ip) {
        throw std::invalid_argument(aText);
    }
    return *ip;
}

// Fills the fewest keys a v2c read needs and returns the same map, so a caller can chain one
// override such as V2Settings(map)["timeout"]. The two communities differ so a test can tell which
// one was picked: "V2" yields "c2" and "V1" yields "c1".
THalPropertyMap& V2Settings(THalPropertyMap& aMap) {
    aMap["snmpport"].SetAsInteger(16161);
    aMap["snmpversion"].SetAsString("V2");
    aMap["snmpcommv2"].SetAsString("c2");
    aMap["snmpcommv1"].SetAsString("c1");
    return aMap;
}

// DoConfig fills what the map lacks with defaults: a 5000000 µs (5 s) timeout, one retry, no delay
// and security id 0 for v2c. The local addresses set beforehand go into LocalIp according to the
// peer's address family.
TEST(SNMPSessionConfig, ReadsPeerVersionAndDefaultsFromTheMap) {
    THalPropertyMap map;
    V2Settings(map);
    TSNMPNet net;
    net.SetLocalIp("127.0.0.2");
    net.SetLocalIpV6("::2");
    net.DoConfig(IP("10.1.2.3"), map);
    const TSNMPConfig& config = net.GetConfig();
    EXPECT_EQ(config.Host, "10.1.2.3");
    EXPECT_EQ(config.LocalIp, "127.0.0.2");
    EXPECT_EQ(config.Port, 16161);
    EXPECT_EQ(config.Version, snmpverV2c);
    EXPECT_EQ(config.Community, "c2");
    EXPECT_EQ(config.Timeout, 5000000);
    EXPECT_EQ(config.Context, "");
    EXPECT_FALSE(config.Reload);
    EXPECT_FALSE(config.UseSingleGet);
    EXPECT_TRUE(config.UseBulkGetNext);
    EXPECT_EQ(config.Logfile, "");
    EXPECT_EQ(net.GetRetry(), 1);
    EXPECT_EQ(net.GetDelay(), 0);
    EXPECT_EQ(config.SecurityId, 0);
    // Reading does not add the keys it looked for.
    EXPECT_FALSE(map.Exists("timeout"));
    EXPECT_FALSE(map.Exists("securityid"));

    // The same object is configured again for an IPv6 peer. Host takes the transport form
    // "udp6:[fe80::1]", and LocalIp switches to the IPv6 address set earlier.
    net.DoConfig(IP("fe80::1"), map);
    EXPECT_EQ(net.GetConfig().Host, "udp6:[fe80::1]");
    EXPECT_EQ(net.GetConfig().LocalIp, "::2");
}

// kLocalIpAny leaves any earlier binding in place, so the first object keeps 127.0.0.3. On an
// object that never had a binding, LocalIp stays empty.
TEST(SNMPSessionConfig, LocalIpChoiceAnyKeepsTheBindingAndAnAddressSetsIt) {
    THalPropertyMap map;
    V2Settings(map);
    TSNMPNet net;
    ApplyLocalIpChoice(net, "127.0.0.3");
    ApplyLocalIpChoice(net, kLocalIpAny);
    net.DoConfig(IP("10.1.2.3"), map);
    EXPECT_EQ(net.GetConfig().LocalIp, "127.0.0.3");

    TSNMPNet fresh;
    ApplyLocalIpChoice(fresh, kLocalIpAny);
    fresh.DoConfig(IP("10.1.2.3"), map);
    EXPECT_EQ(fresh.GetConfig().LocalIp, "");
}

// "V1" selects the v1 community, "c1". The V2Settings result is chained so only the version is
// overridden.
TEST(SNMPSessionConfig, ReadsV1AndLeavesVersionForUnknownText) {
    THalPropertyMap map;
    V2Settings(map)["snmpversion"].SetAsString("V1");
    TSNMPNet net;
    net.DoConfig(IP("10.0.0.1"), map);
    EXPECT_EQ(net.GetConfig().Version, snmpverV1);
    EXPECT_EQ(net.GetConfig().Community, "c1");
    map["snmpversion"].SetAsString("v2");  // letter case matters
    // The lower-case "v2" is not recognised, so the version read by the previous DoConfig on this
    // object stays V1, and its community "c1" stays with it.
    net.DoConfig(IP("10.0.0.1"), map);
    EXPECT_EQ(net.GetConfig().Version, snmpverV1);
    EXPECT_EQ(net.GetConfig().Community, "c1");
}

// Each case gives one setting, as key and text, plus the delay and retry count expected after
// DoConfig.
struct DelayRetryCase {
    const char* key;
    const char* text;  // nullptr: key absent
    std::int32_t delay;
    std::int32_t retry;
};

class SNMPSessionDelayRetry : public ::testing::TestWithParam<DelayRetryCase> {};

TEST_P(SNMPSessionDelayRetry, FollowsTheSetting) {
    const DelayRetryCase& c = GetParam();
    THalPropertyMap map;
    V2Settings(map);
    // A null text leaves the key out of the map, so that case checks the defaults: delay 0 and
    // retry 1.
    if (c.text != nullptr) {
        map[c.key].SetAsString(c.text);
    }
    TSNMPNet net;
    net.DoConfig(IP("10.0.0.1"), map);
    EXPECT_EQ(net.GetDelay(), c.delay);
    EXPECT_EQ(net.GetRetry(), c.retry);
}

// For snmpdelay, "150" yields a delay of 1 while "100" stays 100, and empty, absent and "-5" all
// yield 0. For retrysnmp, "1" or "true" yields 3 retries, while "0" or empty keeps the default of
// 1.
INSTANTIATE_TEST_SUITE_P(Settings, SNMPSessionDelayRetry,
                         ::testing::Values(DelayRetryCase{"snmpdelay", "150", 1, 1},
                                           DelayRetryCase{"snmpdelay", "100", 100, 1},
                                           DelayRetryCase{"snmpdelay", "", 0, 1},
                                           DelayRetryCase{"snmpdelay", nullptr, 0, 1},
                                           DelayRetryCase{"snmpdelay", "-5", 0, 1},
                                           DelayRetryCase{"retrysnmp", "1", 0, 3},
                                           DelayRetryCase{"retrysnmp", "true", 0, 3},
                                           DelayRetryCase{"retrysnmp", "0", 0, 1},
                                           DelayRetryCase{"retrysnmp", "", 0, 1}),
                         [](const ::testing::TestParamInfo<DelayRetryCase>& aInfo) {
                             std::string name =
                                 std::string(aInfo.param.key) + "_" +
                                 (aInfo.param.text == nullptr ? "absent" : aInfo.param.text);
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             // The case index makes each name unique whatever the sanitising does.
                             // For example, the empty snmpdelay text at index 2 becomes
                             // "snmpdelay__2".
                             return name + "_" + std::to_string(aInfo.index);
                         });

// The map holds seconds and the config holds microseconds: 3 becomes 3 × 1000000 = 3000000.
// GetDebugDesc reports the timeout key only while the map holds it.
TEST(SNMPSessionConfig, TimeoutIsSecondsInMicroseconds) {
    THalPropertyMap map;
    V2Settings(map)["timeout"].SetAsInteger(3);
    TSNMPNet net;
    net.DoConfig(IP("10.0.0.1"), map);
    EXPECT_EQ(net.GetConfig().Timeout, 3000000);
    EXPECT_EQ(TSNMPNet::GetDebugDesc(net, map), "timeout: 3");
    map.Delete("timeout");
    EXPECT_EQ(TSNMPNet::GetDebugDesc(net, map), "");
}

// Each bad value must raise TQorSNMPException from DoConfig, not a standard exception. For
// example, "3000" seconds is 3000000000 µs, which is above the 32-bit limit of 2147483647.
TEST(SNMPSessionConfig, BadNumbersRaiseTheClientException) {
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"snmpport", "4294967296"},        // beyond 32 bits
        {"snmpport", "abc"},               // no integer
        {"timeout", "3000"},               // overflows 32 bits in microseconds
        {"timeout", "99999999999999999"},  // overflows even 64 bits in microseconds
        {"snmpdelay", "x"},
    };
    // Each case uses a fresh map, so only one bad key is present at a time.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        THalPropertyMap map;
        V2Settings(map)[c.key].SetAsString(c.text);
        TSNMPNet net;
        EXPECT_THROW(net.DoConfig(IP("10.0.0.1"), map), TQorSNMPException);
    }
}

// The protocol names are matched without regard to letter case ("AUTHPHMACSHA96",
// "aesprivprotocol"). Besides reading the keys, DoConfig registers the credential set and writes
// its id back into the map under "securityid".
TEST(SNMPSessionConfig, ReadsV3KeysAndRegistersTheSecurityId) {
    THalPropertyMap map;
    map["snmpport"].SetAsInteger(161);
    map["snmpversion"].SetAsString("V3");
    map["snmpv3boot"].SetAsInteger(7);
    map["snmpuser"].SetAsString("config-user");
    map["snmpauthpass"].SetAsString("auth-pass-1");
    map["snmpauthmode"].SetAsString("AUTHPHMACSHA96");
    map["snmpencmode"].SetAsString("aesprivprotocol");
    map["snmpencpass"].SetAsString("priv-pass-1");
    map["snmpcontext"].SetAsString("ctx");
    TSNMPNet net;
    net.DoConfig(IP("192.0.2.77"), map);
    const TSNMPConfig& config = net.GetConfig();
    EXPECT_EQ(config.Version, snmpverV3);
    EXPECT_EQ(config.Sessionboot, 7);
    EXPECT_EQ(config.User, "config-user");
    EXPECT_EQ(config.AuthPass, "auth-pass-1");
    EXPECT_EQ(config.AuthMode, authpHMACSHA96);
    EXPECT_EQ(config.EncMode, AESPrivProtocol);
    EXPECT_EQ(config.EncPass, "priv-pass-1");
    EXPECT_EQ(config.Context, "ctx");
    EXPECT_EQ(config.SecurityId, GetSecurityId(config));
    ASSERT_TRUE(map.Exists("securityid"));
    EXPECT_EQ(map["securityid"].AsInteger(), config.SecurityId);

    // A given security id is taken as it is; unknown protocol names fall outside the
    // enumerations.
    map["securityid"].SetAsInteger(42);
    map["snmpauthmode"].SetAsString("HMAC-SHA");
    map["snmpencmode"].SetAsString("");
    // The map now holds securityid 42 from the line above, so this second DoConfig keeps 42 rather
    // than asking the registry.
    net.DoConfig(IP("192.0.2.77"), map);
    EXPECT_EQ(net.GetConfig().SecurityId, 42);
    // Both an unrecognised name ("HMAC-SHA") and an empty one come out as the value 255.
    EXPECT_EQ(static_cast<int>(net.GetConfig().AuthMode), 255);
    EXPECT_EQ(static_cast<int>(net.GetConfig().EncMode), 255);
}

// Every protocol is read from its enumerator name in any letter case, and written back under
// the same name.
TEST(SNMPSessionConfig, ReadsEveryProtocolName) {
    const std::pair<const char*, TipnsnmpmgrAuthenticationProtocols> auths[] = {
        {"authpHMACMD596", authpHMACMD596},         {"authpHMACSHA96", authpHMACSHA96},
        {"authpHMAC128SHA224", authpHMAC128SHA224}, {"authpHMAC192SHA256", authpHMAC192SHA256},
        {"authpHMAC256SHA384", authpHMAC256SHA384}, {"authpHMAC384SHA512", authpHMAC384SHA512},
    };
    const std::pair<const char*, TipnsnmpmgrEncodeProtocols> encs[] = {
        {"DESPrivProtocol", DESPrivProtocol},
        {"AESPrivProtocol", AESPrivProtocol},
        {"AES192PrivProtocol", AES192PrivProtocol},
        {"AES256PrivProtocol", AES256PrivProtocol},
        {"AES192CiscoPrivProtocol", AES192CiscoPrivProtocol},
        {"AES256CiscoPrivProtocol", AES256CiscoPrivProtocol},
    };
    // The text is taken by value, so each call returns a lower-cased copy and the table names stay
    // intact for the name checks below.
    const auto lower = [](std::string aText) {
        for (char& c : aText) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return aText;
    };
    for (const auto& [authName, auth] : auths) {
        for (const auto& [encName, enc] : encs) {
            SCOPED_TRACE(std::string(authName) + "/" + encName);
            THalPropertyMap map;
            map["snmpversion"].SetAsString("V3");
            map["snmpauthmode"].SetAsString(lower(authName));
            map["snmpencmode"].SetAsString(encName);
            // Because an id is given, DoConfig keeps 0 rather than registering each of the 36
            // combinations in the process-wide registry.
            map["securityid"].SetAsInteger(0);
            TSNMPNet net;
            net.DoConfig(IP("192.0.2.78"), map);
            EXPECT_EQ(net.GetConfig().AuthMode, auth);
            EXPECT_EQ(net.GetConfig().EncMode, enc);
            EXPECT_EQ(AuthProtocolName(auth), authName);
            EXPECT_EQ(EncodeProtocolName(enc), encName);
        }
    }
    // A value outside the named enumerators, such as 7 or 255, maps to an empty name.
    EXPECT_EQ(AuthProtocolName(static_cast<TipnsnmpmgrAuthenticationProtocols>(7)), "");
    EXPECT_EQ(EncodeProtocolName(static_cast<TipnsnmpmgrEncodeProtocols>(255)), "");
}

// Builds a v3 configuration whose user and pass phrases are fixed, so only the host differs
// between calls.
TSNMPConfig V3Config(const std::string& aHost) {
    TSNMPConfig config;
    config.Version = snmpverV3;
    config.Host = aHost;
    config.User = "user";
    config.AuthPass = "Auth-Pass";
    config.EncPass = "Priv-Pass";
    return config;
}

// Ids are handed out process-wide, one per new credential set. The expectations firstId + 1 and
// firstId + 2 therefore hold only while nothing else registers a set between these calls.
TEST(SNMPSecurityId, CountsCredentialSetsProcessWideAndComparesThemExactly) {
    const std::string host = "198.51.100.10";
    TSNMPConfig first = V3Config(host);
    const std::int32_t firstId = GetSecurityId(first);
    EXPECT_EQ(GetSecurityId(first), firstId);

    // Changing only the privacy pass phrase makes a new set, so it gets the next id.
    TSNMPConfig otherPrivacy = first;
    otherPrivacy.EncPass = "Priv-Pass-2";
    EXPECT_EQ(GetSecurityId(otherPrivacy), firstId + 1);

    // The same pass phrases in other letter case are other credentials: they must never
    // share the instance (and the keys cached in it) of the right ones.
    TSNMPConfig otherCase = first;
    otherCase.AuthPass = "auth-pass";
    otherCase.EncPass = "priv-pass";
    EXPECT_EQ(GetSecurityId(otherCase), firstId + 2);

    // Texts containing the separator cannot make two credential sets look alike.
    TSNMPConfig shifted1 = first;
    shifted1.AuthPass = "a|1|1|b";
    shifted1.EncPass = "";
    TSNMPConfig shifted2 = first;
    shifted2.AuthPass = "a";
    shifted2.EncPass = "b|1|1|";
    EXPECT_NE(GetSecurityId(shifted1), GetSecurityId(shifted2));

    // Another device with the same credentials shares their id; another device with other
    // credentials never gets the id of a set it does not use, whichever it met first.
    EXPECT_EQ(GetSecurityId(V3Config("198.51.100.11")), firstId);
    // A new user on a third host is compared against all five sets seen so far, and it must match
    // none of them.
    TSNMPConfig newSetElsewhere = V3Config("198.51.100.12");
    newSetElsewhere.User = "someone-else";
    const std::int32_t newSetId = GetSecurityId(newSetElsewhere);
    for (const TSNMPConfig* known : {&first, &otherPrivacy, &otherCase, &shifted1, &shifted2}) {
        EXPECT_NE(newSetId, GetSecurityId(*known));
    }
    // Other versions always get 0.
    TSNMPConfig v2 = first;
    v2.Version = snmpverV2c;
    EXPECT_EQ(GetSecurityId(v2), 0);
    // Asking again for a known set returns its first id. This also shows the v2 query, which got
    // 0, did not disturb the registry.
    EXPECT_EQ(GetSecurityId(otherPrivacy), firstId + 1);
}

// An empty option name is refused and stores nothing. A second SetOption with the same name
// overwrites the value. Only calls that pass an enabled log write a line, so the "alpha" call adds
// none and the log holds two lines.
TEST(SNMPSessionOptions, SetGetClearAndDump) {
    TSNMPNet net;
    EXPECT_FALSE(net.HasOptions());
    EXPECT_FALSE(net.SetOption("", "x"));
    EXPECT_FALSE(net.HasOptions());

    THalSensorLog log;
    log.Enabled = true;
    EXPECT_TRUE(net.SetOption("walkmode", "bulk", &log));
    EXPECT_TRUE(net.SetOption("walkmode", "next", &log));
    EXPECT_TRUE(net.SetOption("alpha", "1"));
    EXPECT_EQ(net.GetOption("walkmode"), "next");
    EXPECT_EQ(net.GetOption("missing"), "");
    ASSERT_EQ(log.Lines.size(), 2u);
    EXPECT_TRUE(log.Lines[0].starts_with("[INFO]["));
    EXPECT_TRUE(log.Lines[1].ends_with("] SNMP Option Set: walkmode = next"));

    THalSensorLog dump;
    net.dumpOptions(&dump);
    EXPECT_TRUE(dump.Lines.empty());  // log not enabled
    dump.Enabled = true;
    net.dumpOptions(&dump);
    // The dump writes one line per option in name order, so "alpha" comes before "walkmode".
    ASSERT_EQ(dump.Lines.size(), 2u);
    EXPECT_TRUE(dump.Lines[0].ends_with("] SNMPOptions['alpha'].asString := '1';"));
    EXPECT_TRUE(dump.Lines[1].ends_with("] SNMPOptions['walkmode'].asString := 'next';"));

    net.ClearOptions();
    EXPECT_FALSE(net.HasOptions());
    EXPECT_EQ(net.GetOption("alpha"), "");
}

// A bare object has retry 0, where DoConfig would set 1. The OID 1.3.6.1.2.1.2.2.1.6 counts as a
// null-byte OID without being added. A default TSNMPConfig holds Timeout 5000, not the 5000000
// that DoConfig sets, and SetConfig alone marks the object changed.
TEST(SNMPSessionObject, StartsInactiveAndConfigWriteMarksChanged) {
    TSNMPNet net;
    EXPECT_EQ(net.GetStatus(), ssInactive);
    EXPECT_EQ(net.GetRetry(), 0);
    EXPECT_FALSE(net.GetChanged());
    EXPECT_TRUE(net.IsNullbyteOID("1.3.6.1.2.1.2.2.1.6"));
    net.AddNullbyteOID("1.3.6.1.2.1.1.5.0");
    EXPECT_TRUE(net.IsNullbyteOID("1.3.6.1.2.1.1.5.0"));
    TSNMPConfig config;
    EXPECT_EQ(config.Timeout, 5000);
    EXPECT_EQ(config.Port, 161);
    EXPECT_EQ(config.Community, "public");
    EXPECT_EQ(config.Version, snmpverV1);
    net.SetConfig(config);
    EXPECT_TRUE(net.GetChanged());
    EXPECT_EQ(TSNMPObject::SnmpDatatypeToString(2), "ASN_INTEGER");
}

}  // namespace
}  // namespace snmpwex
