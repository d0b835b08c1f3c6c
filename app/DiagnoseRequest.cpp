/*
 * Runs the SNMPv3 diagnosis for the runner's settings. It configures a network session from the
 * address and the local IP choice, then hands TV3Diagnosis a probe and hooks that log through the
 * runner and watch its stop flag. Last it prints the verdict.
 */
#include <string>

#include "app/HostResolution.h"
#include "app/RequestKinds.h"
#include "app/Runner.h"
#include "app/V3Diagnosis.h"
#include "snmpclient/LocalIpChoice.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/V3Probe.h"

namespace snmpwex {

void RunDiagnoseRequest(TRunner& aRunner) {
    const TRunnerSettings& settings = aRunner.Settings();
    aRunner.info("Diagnose SNMPv3");
    // Any other version ends here with a failed read noted, because the diagnosis only probes
    // SNMPv3.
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
    // The hook holds config and settings by reference; both outlive diagnosis, which ends inside
    // this function.
    hooks.answersV2c = [&config, &settings] { return AnswersV2c(config, settings.community); };
    TV3Diagnosis diagnosis(probe, std::move(hooks));
    const TV3DiagnosisResult result = diagnosis.Run(config);
    // A stopped diagnosis prints no verdict and notes no failed read. Any finished verdict other
    // than vdAllWork notes one.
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
