// Base of the scans (meta checks): they discover things on a device and list them in the
// result message's property map under "metaresult".
#pragma once

#include <string>

#include "framework/QorCheck.h"
#include "framework/QorExceptions.h"

namespace snmpwex {

class TQorCheckMeta : public TQorCheck {
  public:
    using TQorCheck::TQorCheck;

    std::unique_ptr<TQorCheck> Create() const override;

    // Whether the settings suffice for the scan; the base answers true.
    virtual bool checkRequirements(THalPropertyMap& Data);
    // The base step of every scan: device address, then the requirements; raises
    // TQorMetaIncompleteConnSettingsException when they are not met.
    virtual void MetaWork(THalPropertyMap& Data, TQorMetaCheckResultMessage& ResultMsg);

    // Reports act of count as a percentage, at most 99 (99 for a count of 0 or less),
    // rounded to the nearest integer (halves to even).
    void ReportProgress(std::int64_t act, std::int64_t count);
    // "name" := reverse-resolved name of ipaddr (or ipaddr); "host" := that name when it
    // resolves again, else ipaddr.
    void ResolveDNSNames(const std::string& ipaddr, THalPropertyMap& ResultData);
};

}  // namespace snmpwex
