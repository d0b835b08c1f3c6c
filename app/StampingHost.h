// The host the request kinds see: everything goes on to the real host unchanged, and every
// record gets the fields that no request kind should have to repeat (its kind word, the time,
// the device, the request) in front of its own.
#pragma once

#include <functional>

#include "app/RunnerHost.h"

namespace snmpwex {

class TStampingHost : public IRunnerHost {
  public:
    // aStamp fills a record with the common fields, in the order they are written.
    TStampingHost(IRunnerHost& aInner, std::function<TResultRecord(TRecordKind)> aStamp)
        : FInner(aInner), FStamp(std::move(aStamp)) {}

    void AppendTimedLine(const std::string& aLine) override { FInner.AppendTimedLine(aLine); }
    void AppendPlainLine(const std::string& aLine) override { FInner.AppendPlainLine(aLine); }
    void ShowError(const std::string& aTitle, const std::string& aText) override {
        FInner.ShowError(aTitle, aText);
    }
    void ProcessEvents() override { FInner.ProcessEvents(); }
    void Progress(const TRunnerProgress& aProgress) override { FInner.Progress(aProgress); }
    void FlushOutput() override { FInner.FlushOutput(); }
    void RunningChanged(bool aRunning) override { FInner.RunningChanged(aRunning); }
    // A field the record has itself is not stamped again.
    bool WantsRecords() const override { return FInner.WantsRecords(); }
    void Record(const TResultRecord& aRecord) override {
        if (!FInner.WantsRecords()) {
            return;
        }
        TResultRecord stamped = FStamp(aRecord.kind);
        std::erase_if(stamped.fields,
                      [&](const auto& aField) { return aRecord.Find(aField.first) != nullptr; });
        stamped.fields.insert(stamped.fields.end(), aRecord.fields.begin(), aRecord.fields.end());
        FInner.Record(stamped);
    }

  private:
    IRunnerHost& FInner;
    std::function<TResultRecord(TRecordKind)> FStamp;
};

}  // namespace snmpwex
