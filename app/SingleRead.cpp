#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/RequestKinds.h"
#include "app/Runner.h"
#include "app/RunnerText.h"
#include "values/FormatSettings.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

// The hundredths of a TimeTicks value (unsigned 32 bits) from the leading decimal number of a
// display text, so that "Integer" and "Float" texts with their message suffix count as well; 0
// when the text does not start with a number up to 4294967295.
std::uint32_t LeadingTimeTicks(const std::string& aText) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (const char c : aText) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return 0;
        }
        ++digits;
    }
    return digits == 0 ? 0 : static_cast<std::uint32_t>(value);
}

std::string UptimeDurationPart(const std::string& aValue) {
    return " ( " + DurationText(LeadingTimeTicks(aValue) / 100) + " )";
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

    if (settings.request == TRequestKind::rkCustomOid) {
        plan.firstOid = aRunner.ResolveOid(plan.firstOid);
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
