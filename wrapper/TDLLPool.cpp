#include "wrapper/TDLLPool.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Copies through a temporary name and renames it into place, so a copy that is still
// mapped under the final name is replaced rather than overwritten in place.
int copyLibrary(const std::string& source, const std::string& target) {
    std::error_code ec;
    const std::string partial = target + ".part";
    fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        fs::rename(partial, target, ec);
    }
    if (ec) {
        fs::remove(partial);
        return ec.value() != 0 ? ec.value() : EIO;
    }
    return 0;
}

}  // namespace

TDLLPool::TDLLPool(int32_t limit, std::string source, std::string prefix)
    : flimit(limit), fsource(std::move(source)), fprefix(std::move(prefix)) {}

TDLLPool::~TDLLPool() {
    const std::lock_guard lock(flock);
    fitems.clear();
}

int32_t TDLLPool::count() {
    const std::lock_guard lock(flock);
    return static_cast<int32_t>(fitems.size());
}

tsnmpdll* TDLLPool::getitem(int32_t index) {
    const std::lock_guard lock(flock);
    if (index < 0 || static_cast<size_t>(index) >= fitems.size()) {
        return nullptr;
    }
    return fitems[static_cast<size_t>(index)].get();
}

void TDLLPool::freedll(int32_t num) {
    const std::lock_guard lock(flock);
    if (tsnmpdll* dll = getitem(num)) {
        dll->setUsed(false);
    }
}

int32_t TDLLPool::adddll(int32_t securityid) {
    const std::lock_guard lock(flock);
    const std::string name = fprefix + "snmp" + std::to_string(fitems.size() + 1) + ".so";
    if (const int err = copyLibrary(fsource, name); err != 0) {
        return -err;
    }
    auto dll = std::make_unique<tsnmpdll>(name);
    if (dll->handle() == nullptr || dll->error() != 0) {
        return dll->error() != 0 ? -dll->error() : -ENOEXEC;
    }
    dll->setSecurityid(securityid);
    dll->setUsed(true);
    fitems.push_back(std::move(dll));
    return static_cast<int32_t>(fitems.size() - 1);
}

TDLLPool::Attempt TDLLPool::attempt(bool rl, bool anySecurityId, int32_t securityid,
                                    int32_t& result) {
    const std::lock_guard lock(flock);
    int32_t matching = 0;
    for (size_t i = 0; i < fitems.size(); ++i) {
        tsnmpdll* dll = getitem(static_cast<int32_t>(i));
        if (!anySecurityId && dll->securityid() != securityid) {
            continue;
        }
        ++matching;
        if (dll->used()) {
            continue;
        }
        // A slot whose last reload failed holds no library: it is loaded again before anyone
        // gets it, asked for a reload or not.
        if (rl || dll->handle() == nullptr) {
            dll->reload();
            if (dll->handle() == nullptr) {
                // Never hand out a slot without a library: it stays free for a later try.
                result = dll->error() != 0 ? -dll->error() : -ENOEXEC;
                return Attempt::Done;
            }
        }
        dll->setUsed(true);
        result = static_cast<int32_t>(i);
        return Attempt::Done;
    }
    if (matching < flimit) {
        // A copy that cannot be made now will not be made by trying the same file again.
        result = adddll(anySecurityId ? 0 : securityid);
        return Attempt::Done;
    }
    result = kNoFreeInstance;
    return Attempt::Retry;
}

int32_t TDLLPool::acquire(bool rl, bool anySecurityId, int32_t securityid) {
    try {
        int32_t result = kNoFreeInstance;
        for (int i = 0; i < kAttempts; ++i) {
            if (attempt(rl, anySecurityId, securityid, result) == Attempt::Done) {
                return result;
            }
            if (i + 1 < kAttempts) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kRetryDelayMs));
            }
        }
        return result;
    } catch (...) {
        return kRaised;
    }
}

int32_t TDLLPool::getdll(bool rl) {
    return acquire(rl, true, 0);
}

int32_t TDLLPool::getdll2(bool rl, int32_t securityid) {
    return acquire(rl, false, securityid);
}
