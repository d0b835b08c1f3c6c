// An SNMP client that reads whole table columns ahead with GETBULK and then answers GET and
// GET-NEXT of single variables in them from what it read, so that code written as one request
// per variable (the interface scan) costs a few large requests instead of thousands of small
// ones. Everything else, and every variable it did not read ahead, goes to the device as
// usual: the answers are the device's either way.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "snmpclient/SNMPNet.h"

namespace snmpwex {

class TOIDValue;

class TPrefetchedSNMPNet : public TSNMPNet {
  public:
    TPrefetchedSNMPNet();
    ~TPrefetchedSNMPNet() override;

    // Walks each subtree with GETBULK requests of aRepetitions variables and keeps the answers.
    // A subtree whose walk did not reach its end (a failed request, SNMP v1, which has no
    // GETBULK) answers GET-NEXT from the device; what was read of it still answers GET.
    // Returns the number of variables kept.
    std::size_t Prefetch(const std::vector<std::string>& aSubtrees, std::int32_t aRepetitions);
    // Walks the columns of a table side by side: each GETBULK asks for the next aRepetitions
    // rows of every column not yet read to its end. True when every column was read to its end.
    bool PrefetchColumns(const std::vector<std::string>& aColumns, std::int32_t aRepetitions);
    // A GET of a variable missing from a column read to its end is answered as the device
    // would answer it in SNMP v2c, noSuchInstance, instead of asking the device. For readers
    // that only look at whether a variable was there, not at how its absence reads.
    void SetAnswerMissing(bool aAnswer) { FAnswerMissing = aAnswer; }
    // Forgets what was read ahead.
    void ClearPrefetched();
    // GET and GET-NEXT requests answered from what was read ahead.
    std::size_t PrefetchedAnswers() const { return FAnswered; }

    std::int32_t DoRequest(TOIDValueList& aList, std::uint8_t aPduType, bool aSigned,
                           std::int32_t aMaxRepetitions, std::int32_t aNonRepeaters) override;

  private:
    using TArcs = std::vector<std::uint32_t>;
    // A column walked side by side with others.
    struct TColumn {
        TArcs root;
        std::string next;  // where its next request starts
        bool done = false;
    };
    // False when a walk ended early.
    bool WalkTogether(const std::vector<std::string>& aRoots, std::int32_t aRepetitions);
    // What a GET of one variable finds: the kept variable, or that it is known to be missing;
    // neither when the device must be asked.
    struct TFound {
        const TOIDValue* value = nullptr;
        bool missing = false;
    };
    TFound Kept(const std::string& aOid) const;
    // The kept variable after aOid within a subtree read to its end; nullptr when the device
    // must be asked.
    const TOIDValue* KeptAfter(const std::string& aOid) const;
    bool InComplete(const TArcs& aArcs) const;
    // Keeps the answers below aColumn's root after where it stood and moves it on; a column
    // without any asks the device once whether it ended. False when that request failed.
    bool TakeAnswers(TColumn& aColumn, const std::vector<const TOIDValue*>& aReceived);
    void Keep(const TArcs& aArcs, const TOIDValue& aAnswer);

    std::map<TArcs, std::unique_ptr<TOIDValue>> FKept;
    // Roots of the subtrees read to their end.
    std::vector<TArcs> FComplete;
    bool FPrefetching = false;
    bool FAnswerMissing = false;
    std::size_t FAnswered = 0;
};

}  // namespace snmpwex
