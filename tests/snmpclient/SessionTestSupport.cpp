/*
 * Starts the wrapper library once per test process, using the halvernsnmp.so beside the test
 * binary and a fresh temporary folder, and builds configured clients for the session tests. SetUp
 * must fill gTempFolder before Start runs, because Start and Restart pass that folder to InitSNMP.
 * TearDown frees the library before it deletes the folder. FillSettings turns Credentials into the
 * property keys the client reads, and MakeClient applies them to a TSNMPNet aimed at the fixture
 * agent's address for the chosen transport. TraceRecorder gathers lines from the client's info
 * callback.
 */
#include "tests/snmpclient/SessionTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "framework/HalIP.h"
#include "wrapper/HalvernSNMPWrapper.h"

namespace snmpwex::test {

namespace {

// Shared by SetUp, Start, Restart and TearDown. It stays empty until SetUp creates the folder.
std::filesystem::path gTempFolder;

std::u16string Utf16(const std::string& aText) {
    // Paths of the tests are ASCII.
    return std::u16string(aText.begin(), aText.end());
}

// Resolves the Linux /proc/self/exe link, so the library is found beside the test binary whatever
// the working directory is.
std::filesystem::path OwnFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

const char* AuthModeName(AuthProtocol aProtocol) {
    switch (aProtocol) {
        case AuthProtocol::MD5:
            return "authpHMACMD596";
        case AuthProtocol::SHA:
            return "authpHMACSHA96";
        case AuthProtocol::SHA224:
            return "authpHMAC128SHA224";
        case AuthProtocol::SHA256:
            return "authpHMAC192SHA256";
        case AuthProtocol::SHA384:
            return "authpHMAC256SHA384";
        case AuthProtocol::SHA512:
            return "authpHMAC384SHA512";
        case AuthProtocol::None:
            break;
    }
    // None, and any value not listed above, falls through to authpZero. EncModeName handles None
    // the same way, returning NoPrivProtocol.
    return "authpZero";
}

const char* EncModeName(PrivProtocol aProtocol) {
    switch (aProtocol) {
        case PrivProtocol::DES:
            return "DESPrivProtocol";
        case PrivProtocol::AES:
            return "AESPrivProtocol";
        case PrivProtocol::AES192:
            return "AES192PrivProtocol";
        case PrivProtocol::AES256:
            return "AES256PrivProtocol";
        case PrivProtocol::AES192C:
            return "AES192CiscoPrivProtocol";
        case PrivProtocol::AES256C:
            return "AES256CiscoPrivProtocol";
        case PrivProtocol::None:
            break;
    }
    return "NoPrivProtocol";
}

}  // namespace

std::int32_t WrapperLibraryEnvironment::Start() {
    const std::string source = (OwnFolder() / "halvernsnmp.so").string();
    // The temporary folder is handed to InitSNMP as a prefix that ends in a slash.
    const std::string prefix = gTempFolder.string() + "/";
    return InitSNMP(Utf16(source).c_str(), Utf16(prefix).c_str(), kPoolLimit);
}

void WrapperLibraryEnvironment::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "snmpwex-session-XXXXXX");
    // mkdtemp overwrites the XXXXXX inside the buffer, so afterwards pattern names the folder it
    // created.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    gTempFolder = pattern;
    // ASSERT_EQ in a void function only returns early on failure. The pool is started with
    // kPoolLimit instances per security id.
    ASSERT_EQ(Start(), 0) << "InitSNMP failed";
}

void WrapperLibraryEnvironment::TearDown() {
    // The library is freed before its folder is deleted. Removal errors are ignored.
    FreeSNMP();
    std::error_code ignored;
    std::filesystem::remove_all(gTempFolder, ignored);
}

std::int32_t WrapperLibraryEnvironment::Restart() {
    return Start();
}

void FillSettings(THalPropertyMap& aMap, const Credentials& aCredentials, std::uint16_t aPort,
                  int aTimeoutSeconds) {
    aMap["snmpport"].SetAsInteger(aPort);
    aMap["timeout"].SetAsInteger(aTimeoutSeconds);
    switch (aCredentials.version) {
        case SnmpVersion::V1:
            aMap["snmpversion"].SetAsString("V1");
            aMap["snmpcommv1"].SetAsString(aCredentials.community);
            break;
        case SnmpVersion::V2c:
            aMap["snmpversion"].SetAsString("V2");
            aMap["snmpcommv2"].SetAsString(aCredentials.community);
            break;
        case SnmpVersion::V3:
            aMap["snmpversion"].SetAsString("V3");
            aMap["snmpv3boot"].SetAsInteger(1);
            aMap["snmpuser"].SetAsString(aCredentials.user);
            aMap["snmpauthpass"].SetAsString(aCredentials.authPass);
            aMap["snmpauthmode"].SetAsString(AuthModeName(aCredentials.auth));
            aMap["snmpencmode"].SetAsString(EncModeName(aCredentials.priv));
            aMap["snmpencpass"].SetAsString(aCredentials.privPass);
            break;
    }
    // Without a context, the snmpcontext key is left out of the map entirely.
    if (!aCredentials.context.empty()) {
        aMap["snmpcontext"].SetAsString(aCredentials.context);
    }
}

std::unique_ptr<TSNMPNet> MakeClient(const Credentials& aCredentials, std::uint16_t aPort,
                                     Transport aTransport, int aTimeoutSeconds) {
    THalPropertyMap map;
    FillSettings(map, aCredentials, aPort, aTimeoutSeconds);
    auto net = std::make_unique<TSNMPNet>();
    // The agent address depends only on the transport; the port and all other settings come from
    // the map.
    net->DoConfig(*THalIP::Parse(SnmpAgent::address(aTransport)), map);
    return net;
}

void SetTimeoutMicroseconds(TSNMPNet& aNet, std::int32_t aMicroseconds) {
    // Copies the whole configuration and changes only Timeout, so the other settings survive
    // SetConfig.
    TSNMPConfig config = aNet.GetConfig();
    config.Timeout = aMicroseconds;
    aNet.SetConfig(config);
}

void TraceRecorder::Attach(TSNMPNet& aNet) {
    // The lambda captures this, so the recorder must outlive every callback the client may still
    // make.
    aNet.SetOnInfo([this](const std::string& aLine) { FLines.push_back(aLine); });
}

bool TraceRecorder::Contains(const std::string& aLine) const {
    return std::find(FLines.begin(), FLines.end(), aLine) != FLines.end();
}

std::string TraceRecorder::Joined() const {
    std::string text;
    for (const std::string& line : FLines) {
        text += line + "\n";
    }
    return text;
}

}  // namespace snmpwex::test
