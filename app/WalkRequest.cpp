/*
 * The "Walk:" request trims the form's OID and refuses an empty one with an error. It logs the
 * untrimmed field, then walks the resolved OID.
 */
#include <string>

#include "app/RequestKinds.h"
#include "app/Runner.h"
#include "values/FormatSettings.h"
#include "values/TextTrim.h"

namespace snmpwex {

void RunWalkRequest(TRunner& aRunner) {
    const std::string field = aRunner.Settings().walkOid;
    const std::string root = Trimmed(field);
    if (root.empty()) {
        aRunner.showError("Empty OID", "Please enter a valid OID in 'Walk'.");
        return;
    }
    aRunner.info("Walk " + field);
    aRunner.walk(aRunner.ResolveOid(root));
}

}  // namespace snmpwex
