#include <string>

#include "app/HostResolution.h"
#include "app/RequestKinds.h"
#include "app/Runner.h"
#include "app/V3Diagnosis.h"
#include "snmpclient/LocalIpChoice.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/V3Probe.h"

namespace snmpwex {

namespace {

constexpr const char* kSysUpTime = "1.3.6.1.2.1.1.3.0";

// One GET over SNMP v2c with the community field; true when the device answered at all (an
// error status is an answer too).
bool AnswersV2c(const TSNMPConfig& aV3Config, const std::string& aCommunity) {
    TSNMPNet net;
    TSNMPConfig config = aV3Config;
    config.Version = snmpverV2c;
    config.Community = aCommunity;
    config.SecurityId = 0;
    net.SetConfig(config);
    net.SetRetry(1);
    std::string value;
    return net.Get(kSysUpTime, value, false) >= 0;
}

}  // namespace

void RunDiagnoseRequest(TRunner& aRunner) {
    const TRunnerSettings& settings = aRunner.Settings();
    aRunner.info("Diagnose SNMPv3");
    if (settings.version != TSnmpVersionChoice::svV3) {
        aRunner.info("Diagnose SNMPv3 needs \"SNMP v3\" as the SNMP version");
        aRunner.NoteFailedRead();
        aRunner.plain("");
        return;
    }
    TSNMPNet net;
    ApplyLocalIpChoice(net, settings.localIp);
    net.DoConfig(ResolveHost(settings.address, settings.ipv6), aRunner.Data());
    const TSNMPConfig config = net.GetConfig();

    const TV3Probe probe([&aRunner] { return aRunner.StopRequested(); });
    TV3DiagnosisHooks hooks;
    hooks.log = [&aRunner](const std::string& aLine) { aRunner.info(aLine); };
    hooks.stopRequested = [&aRunner] { return aRunner.StopRequested(); };
    hooks.answersV2c = [&config, &settings] { return AnswersV2c(config, settings.community); };
    TV3Diagnosis diagnosis(probe, std::move(hooks));
    const TV3DiagnosisResult result = diagnosis.Run(config);
    if (result.Verdict == TV3Verdict::vdStopped) {
        aRunner.info("Diagnosis canceled by user");
    } else {
        aRunner.info("Verdict: " + TV3Diagnosis::VerdictText(result, config));
        if (result.Verdict != TV3Verdict::vdAllWork) {
            aRunner.NoteFailedRead();
        }
    }
    aRunner.info("Done");
    aRunner.plain("");
}

}  // namespace snmpwex
