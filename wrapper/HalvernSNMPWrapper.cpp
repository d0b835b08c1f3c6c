// The exported interface: module state (the pool and its paths) and the C entry points.
#include "wrapper/HalvernSNMPWrapper.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "wrapper/TDLLPool.h"

namespace fs = std::filesystem;

namespace {

// Files that the SNMP library needs beside itself and that travel with each copy. The
// system's Net-SNMP finds its dependencies on the library path, so there are none here.
constexpr std::array<const char*, 0> kCompanionFiles{};

// Two locks with different reach. lifecycle is held for a whole InitSNMP or FreeSNMP, while
// current is held only to read or swap the pointer. Pass-throughs take only current, so they are
// not held up while copies are being made.
struct WrapperState {
    std::mutex lifecycle;  // serialises InitSNMP and FreeSNMP
    std::mutex current;    // guards pool
    // Shared so that a pass-through still running keeps its copy loaded after FreeSNMP.
    std::shared_ptr<TDLLPool> pool;
};

// Never destroyed: the caller frees the pool with FreeSNMP, not the library unload.
WrapperState& state() {
    static auto* s = new WrapperState;
    return *s;
}

// Hands back a reference taken under the lock. Whoever holds it keeps the pool, and every copy in
// it, alive even if FreeSNMP or InitSNMP replaces the stored pointer in the meantime.
std::shared_ptr<TDLLPool> currentPool() {
    WrapperState& s = state();
    const std::lock_guard lock(s.current);
    return s.pool;
}

// Empties the slot under the lock but returns the old pool, so its destruction, which clears all
// copies, happens after the lock is released, when the caller resets it.
std::shared_ptr<TDLLPool> takePool() {
    WrapperState& s = state();
    const std::lock_guard lock(s.current);
    return std::exchange(s.pool, nullptr);
}

// Only the low byte counts: 0x100 gives false, while 0x1FF and 1 give true.
bool flag(int32_t value) {
    return (value & 0xFF) != 0;
}

// Zero-terminated UTF-16 to UTF-8; nothing for an unpaired surrogate.
std::optional<std::string> toUtf8(const char16_t* text) {
    std::string out;
    for (const char16_t* p = text; *p != 0; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // When the high surrogate is the last unit, p[1] is the terminator 0, which fails the
            // range check, so the loop never reads past the string.
            const char32_t low = p[1];
            if (low < 0xDC00 || low > 0xDFFF) {
                return std::nullopt;
            }
            // For the pair D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written
            // below as four bytes.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++p;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            // A low surrogate that no high one came before.
            return std::nullopt;
        }
        // The byte count goes by size: below 0x80 one byte, below 0x800 two (0xE9 becomes C3 A9),
        // below 0x10000 three, otherwise four.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Copies each listed companion to the prefix, skipping any the source folder lacks. Returns 0 or a
// negated error code; with an empty list it returns 0 at once.
int32_t copyCompanions(const std::string& source, const std::string& prefix) {
    const fs::path folder = fs::path(source).parent_path();
    for (const char* name : kCompanionFiles) {
        std::error_code ec;
        if (!fs::exists(folder / name, ec)) {
            continue;
        }
        fs::copy_file(folder / name, prefix + name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            // Keeps a reported failure from reading as success when its code is 0.
            return -(ec.value() != 0 ? ec.value() : EIO);
        }
    }
    return 0;
}

// A shared session is index 0 and needs only a pool to exist. An exclusive one asks the pool for a
// free copy: among those with a matching security id when one is given, any copy otherwise. The
// pool's index or error code is returned unchanged.
int32_t startSession(bool exclusive, bool reload, std::optional<int32_t> securityid) {
    const auto pool = currentPool();
    if (!pool) {
        return HSW_NO_POOL;
    }
    if (!exclusive) {
        return 0;
    }
    return securityid ? pool->getdll2(reload, *securityid) : pool->getdll(reload);
}

// Runs call on the copy at index while keeping the pool alive; fallback without one.
template <typename Call, typename Fallback>
auto forward(int32_t index, Call call, Fallback fallback) {
    // The local pool reference keeps the copy loaded until call returns. getitem gives null for
    // any index outside the pool, negative ones included, which selects the fallback.
    const auto pool = currentPool();
    tsnmpdll* dll = pool ? pool->getitem(index) : nullptr;
    // Both lambdas must yield types the conditional operator can join; for the void pass-throughs
    // both return void.
    return dll != nullptr ? call(*dll) : fallback();
}

// Each output is cleared only when the caller passed somewhere to write it.
void clearOutputs(int* p_errno, int* p_snmp_errno, char** p_str) {
    if (p_errno != nullptr) {
        *p_errno = 0;
    }
    if (p_snmp_errno != nullptr) {
        *p_snmp_errno = 0;
    }
    if (p_str != nullptr) {
        *p_str = nullptr;
    }
}

}  // namespace

extern "C" {

// Needs no pool and takes no lock, so it can be called before InitSNMP.
void SetLogSink(HswLogSink sink) {
    tsnmpdll::setLogSink(sink);
}

// The order is: check arguments, drop any old pool, build the new one, copy companions, load
// instance 0, and only then publish. On any failure the new pool is destroyed on return, and since
// the old one is already gone, later calls see HSW_NO_POOL.
int32_t InitSNMP(const char16_t* source, const char16_t* prefix, int32_t limit) {
    if (source == nullptr || prefix == nullptr || limit < 1) {
        return -EINVAL;
    }
    const auto sourcePath = toUtf8(source);
    const auto prefixPath = toUtf8(prefix);
    // Without the trailing separator the copies would land beside the folder, not in it.
    if (!sourcePath || !prefixPath || sourcePath->empty() || prefixPath->empty() ||
        prefixPath->back() != '/') {
        return -EINVAL;
    }
    WrapperState& s = state();
    const std::lock_guard lifecycle(s.lifecycle);
    // Dropped before the new pool writes its copies under the prefix.
    takePool().reset();

    auto pool = std::make_shared<TDLLPool>(limit, *sourcePath, *prefixPath);
    int32_t result = copyCompanions(*sourcePath, *prefixPath);
    if (result == 0) {
        // On the empty pool, attempt finds no item and 0 matching is below limit (at least 1), so
        // adddll makes snmp1.so and returns index 0, marked used: this becomes the shared
        // instance.
        result = pool->getdll(false);
    }
    if (result != 0) {
        return result;
    }
    // Published under current, so a pass-through sees either no pool or one whose instance 0 is
    // loaded.
    const std::lock_guard lock(s.current);
    s.pool = std::move(pool);
    return 0;
}

// Holding lifecycle keeps this from interleaving with InitSNMP. The copies unload only once
// pass-throughs still running release their references.
void FreeSNMP(void) {
    WrapperState& s = state();
    const std::lock_guard lifecycle(s.lifecycle);
    takePool().reset();
}

int32_t StartSession(int32_t exclusive) {
    return startSession(flag(exclusive), false, {});
}

int32_t StartSession2(int32_t exclusive, int32_t reload) {
    return startSession(flag(exclusive), flag(reload), {});
}

int32_t StartSession3(int32_t exclusive, int32_t reload, int32_t securityid) {
    return startSession(flag(exclusive), flag(reload), securityid);
}

// Index 0, the shared instance, is never freed, and negative values such as error codes from
// StartSession are ignored. An index beyond the pool does nothing inside freedll.
void EndSession(int32_t index) {
    if (index <= 0) {
        return;
    }
    if (const auto pool = currentPool()) {
        pool->freedll(index);
    }
}

void hsw_snmp_sess_init(int32_t index, netsnmp_session* session) {
    forward(
        index, [&](tsnmpdll& dll) { dll.snmp_sess_init(session); }, [] {});
}

void* hsw_snmp_sess_open(int32_t index, netsnmp_session* session) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.snmp_sess_open(session); },
        []() -> void* { return nullptr; });
}

int hsw_snmp_sess_close(int32_t index, void* sess) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.snmp_sess_close(sess); }, [] { return 0; });
}

int hsw_snmp_sess_synch_response(int32_t index, void* sess, netsnmp_pdu* pdu,
                                 netsnmp_pdu** response) {
    // The fallback clears *response, so a caller never sees an unset answer pointer.
    return forward(
        index, [&](tsnmpdll& dll) { return dll.snmp_sess_synch_response(sess, pdu, response); },
        [&] {
            if (response != nullptr) {
                *response = nullptr;
            }
            return STAT_ERROR;
        });
}

// The stop status handed down is HSW_STAT_STOPPED, the value the header promises callers.
int SynchResponseOrStop(int32_t index, void* sess, netsnmp_pdu* pdu, netsnmp_pdu** response,
                        HswStopQuery stopped, void* context) {
    return forward(
        index,
        [&](tsnmpdll& dll) {
            return dll.synch_response_or_stop(sess, pdu, response, stopped, context,
                                              HSW_STAT_STOPPED);
        },
        [&] {
            if (response != nullptr) {
                *response = nullptr;
            }
            return STAT_ERROR;
        });
}

netsnmp_pdu* hsw_snmp_pdu_create(int32_t index, int command) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.snmp_pdu_create(command); },
        []() -> netsnmp_pdu* { return nullptr; });
}

netsnmp_variable_list* hsw_snmp_add_null_var(int32_t index, netsnmp_pdu* pdu, const oid* name,
                                             size_t name_length) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.snmp_add_null_var(pdu, name, name_length); },
        []() -> netsnmp_variable_list* { return nullptr; });
}

void hsw_snmp_error(int32_t index, netsnmp_session* session, int* p_errno, int* p_snmp_errno,
                    char** p_str) {
    forward(
        index, [&](tsnmpdll& dll) { dll.snmp_error(session, p_errno, p_snmp_errno, p_str); },
        [&] { clearOutputs(p_errno, p_snmp_errno, p_str); });
}

void hsw_snmp_sess_error(int32_t index, void* sess, int* p_errno, int* p_snmp_errno, char** p_str) {
    forward(
        index, [&](tsnmpdll& dll) { dll.snmp_sess_error(sess, p_errno, p_snmp_errno, p_str); },
        [&] { clearOutputs(p_errno, p_snmp_errno, p_str); });
}

int hsw_read_objid(int32_t index, const char* input, oid* output, size_t* out_len) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.read_objid(input, output, out_len); },
        [] { return 0; });
}

int hsw_add_mibdir(int32_t index, const char* dirname) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.add_mibdir(dirname); }, [] { return -1; });
}

void hsw_read_all_mibs(int32_t index) {
    forward(
        index, [&](tsnmpdll& dll) { dll.read_all_mibs(); }, [] {});
}

oid* hsw_snmp_parse_oid(int32_t index, const char* input, oid* objid, size_t* objidlen) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.snmp_parse_oid(input, objid, objidlen); },
        []() -> oid* { return nullptr; });
}

int hsw_snprint_objid(int32_t index, char* buf, size_t buf_len, const oid* objid, size_t objidlen) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.snprint_objid(buf, buf_len, objid, objidlen); },
        [] { return -1; });
}

int hsw_generate_Ku(int32_t index, const oid* hashtype, u_int hashtype_len,
                    const u_char* pass_phrase, size_t pass_phrase_len, u_char* Ku, size_t* kulen) {
    return forward(
        index,
        [&](tsnmpdll& dll) {
            return dll.generate_Ku(hashtype, hashtype_len, pass_phrase, pass_phrase_len, Ku, kulen);
        },
        [] { return SNMPERR_GENERR; });
}

void hsw_snmp_free_pdu(int32_t index, netsnmp_pdu* pdu) {
    forward(
        index, [&](tsnmpdll& dll) { dll.snmp_free_pdu(pdu); }, [] {});
}

void hsw_netsnmp_free(int32_t index, void* ptr) {
    forward(
        index, [&](tsnmpdll& dll) { dll.netsnmp_free(ptr); }, [] {});
}

int hsw_netsnmp_ds_set_boolean(int32_t index, int storeid, int which, int value) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.netsnmp_ds_set_boolean(storeid, which, value); },
        [] { return SNMPERR_GENERR; });
}

int hsw_netsnmp_ds_set_string(int32_t index, int storeid, int which, const char* value) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.netsnmp_ds_set_string(storeid, which, value); },
        [] { return SNMPERR_GENERR; });
}

void hsw_snmp_enable_filelog(int32_t index, const char* logfilename, int dont_zero_log) {
    forward(
        index, [&](tsnmpdll& dll) { dll.snmp_enable_filelog(logfilename, dont_zero_log); }, [] {});
}

void hsw_snmp_set_do_debugging(int32_t index, int val) {
    forward(
        index, [&](tsnmpdll& dll) { dll.snmp_set_do_debugging(val); }, [] {});
}

void hsw_debug_register_tokens(int32_t index, const char* tokens) {
    forward(
        index, [&](tsnmpdll& dll) { dll.debug_register_tokens(tokens); }, [] {});
}

int hsw_snmp_sess_send(int32_t index, void* sess, netsnmp_pdu* pdu) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.snmp_sess_send(sess, pdu); }, [] { return 0; });
}

int hsw_snmp_sess_select_info(int32_t index, void* sess, int* numfds, fd_set* fdset,
                              struct timeval* timeout, int* block) {
    return forward(
        index,
        [&](tsnmpdll& dll) {
            return dll.snmp_sess_select_info(sess, numfds, fdset, timeout, block);
        },
        [] { return 0; });
}

int hsw_snmp_sess_read(int32_t index, void* sess, fd_set* fdset) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.snmp_sess_read(sess, fdset); }, [] { return -1; });
}

netsnmp_session* hsw_snmp_sess_session(int32_t index, void* sess) {
    return forward(
        index, [&](tsnmpdll& dll) { return dll.snmp_sess_session(sess); },
        []() -> netsnmp_session* { return nullptr; });
}

int hsw_get_enginetime(int32_t index, const u_char* engineID, u_int engineID_len,
                       u_int* engine_boot, u_int* engine_time, u_int authenticated) {
    return forward(
        index,
        [&](tsnmpdll& dll) {
            return dll.get_enginetime(engineID, engineID_len, engine_boot, engine_time,
                                      authenticated);
        },
        [] { return SNMPERR_GENERR; });
}

}  // extern "C"
