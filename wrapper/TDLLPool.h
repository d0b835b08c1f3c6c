#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "wrapper/tsnmpdll.h"

// The pool of loaded copies. An item's position is its instance index. Instance 0 is
// created by the first getdll, stays in use and is shared; the rest are handed out for
// exclusive use and given back with freedll. Copies are never removed before the pool dies.
class TDLLPool {
  public:
    static constexpr int kAttempts = 151;
    static constexpr int kRetryDelayMs = 100;
    static constexpr int32_t kNoFreeInstance = -1;
    static constexpr int32_t kRaised = -1234;

    // source: the library file to copy; prefix: the temporary folder, ending with '/'.
    TDLLPool(int32_t limit, std::string source, std::string prefix);
    ~TDLLPool();
    TDLLPool(const TDLLPool&) = delete;
    TDLLPool& operator=(const TDLLPool&) = delete;

    // First free copy (reloaded first when rl, and always when it holds no library since a
    // failed reload), else a new one while fewer than the limit exist, else waits; -1 after
    // every attempt failed, a negated errno when a new copy could not be made or a copy could
    // not be loaded again, -1234 on an unexpected error.
    int32_t getdll(bool rl);
    // As getdll, but only copies of this security id count and the limit applies to them.
    int32_t getdll2(bool rl, int32_t securityid);
    // Copies the source to the next numbered file, loads it and appends it in use. Returns
    // the new index or a negated errno. Called with the lock held.
    int32_t adddll(int32_t securityid);
    // The copy at index, or null when index is not a position in the pool.
    tsnmpdll* getitem(int32_t index);
    // Gives the copy at num back; an index outside the pool is ignored.
    void freedll(int32_t num);
    int32_t count();

  private:
    enum class Attempt { Done, Retry };
    int32_t acquire(bool rl, bool anySecurityId, int32_t securityid);
    Attempt attempt(bool rl, bool anySecurityId, int32_t securityid, int32_t& result);

    std::recursive_mutex flock;
    int32_t flimit;
    std::string fsource;
    std::string fprefix;
    std::vector<std::unique_ptr<tsnmpdll>> fitems;
};
