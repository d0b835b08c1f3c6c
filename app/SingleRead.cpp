#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "app/RequestKinds.h"
#include "app/Runner.h"
#include "app/RunnerText.h"
#include "values/FormatSettings.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

// A 32-bit signed decimal value text, 0 for anything else.
std::int32_t Int32OrZero(const std::string& aText) {
    const std::optional<std::int64_t> value = ParseInt64(aText);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(*value);
}

std::string UptimeDurationPart(const std::string& aValue) {
    return " ( " + DurationText(Int32OrZero(aValue) / 100) + " )";
}

}  // namespace

void RunSingleReadRequest(TRunner& aRunner) {
    const TRunnerSettings& settings = aRunner.Settings();
    struct TReadPlan {
        std::string title;
        std::string firstOid, firstLabel;
        std::string secondOid, secondLabel;
        bool uptime = false;
    };
    TReadPlan plan;
    switch (settings.request) {
        case TRequestKind::rkUptime:
            plan = {"Uptime",
                    "1.3.6.1.2.1.1.3.0",
                    "DISMAN-EVENT-MIB::sysUpTimeInstance = ",
                    "1.3.6.1.2.1.25.1.1.0",
                    "HOST-RESOURCES-MIB::hrSystemUptime.0 = ",
                    true};
            break;
        case TRequestKind::rkCounter32: {
            const std::string n = std::to_string(SpinValue(settings.counter32Index));
            plan = {"32Bit Counter", "1.3.6.1.2.1.2.2.1.10." + n,
                    "In: ",          "1.3.6.1.2.1.2.2.1.16." + n,
                    "Out: ",         false};
            break;
        }
        case TRequestKind::rkCounter64: {
            const std::string n = std::to_string(SpinValue(settings.counter64Index));
            plan = {"64Bit Counter", "1.3.6.1.2.1.31.1.1.1.6." + n,
                    "In: ",          "1.3.6.1.2.1.31.1.1.1.10." + n,
                    "Out: ",         false};
            break;
        }
        default:
            plan = {"Custom OID " + settings.customOid,
                    Trimmed(settings.customOid),
                    "Value: ",
                    "",
                    "",
                    false};
            break;
    }

    aRunner.info(plan.title);
    if (settings.request == TRequestKind::rkCounter64 &&
        settings.version == TSnmpVersionChoice::svV1) {
        const std::string stars(51, '*');
        aRunner.info(stars);
        aRunner.info("Warning: 64 Bit Counters require at least SNMP V2c!");
        aRunner.info(stars);
    }
    if (settings.request == TRequestKind::rkCustomOid && plan.firstOid.empty()) {
        aRunner.showError("Empty OID", "Please enter a valid OID in 'Custom OID'.");
        return;
    }

    std::string value = aRunner.readOid(plan.firstOid);
    aRunner.info("-------");
    if (!plan.secondOid.empty()) {
        aRunner.info(plan.firstLabel + value +
                     (plan.uptime ? UptimeDurationPart(value) : std::string()));
        value = aRunner.readOid(plan.secondOid);
        aRunner.info(plan.secondLabel + value +
                     (plan.uptime ? UptimeDurationPart(value) : std::string()));
    } else {
        aRunner.info("Value: " + value);
    }
    aRunner.info("Done");
    aRunner.plain("");
}

}  // namespace snmpwex
