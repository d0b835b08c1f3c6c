/*
 * Loads one Net-SNMP shared library file with dlopen, looks up its entry points by name with
 * dlsym, and forwards each wrapper method to the matching pointer, answering a fixed failure value
 * when the pointer is null. The constructor loads at once. loaddll binds the symbols, then sets
 * the persistent directory and persistence switches, hooks the library's log messages, and only
 * then runs init_snmp. unload runs snmp_shutdown and dlclose, then nulls the entry points, so
 * after an unload or a failed reload every forwarding method takes its fallback. One atomic log
 * sink is shared by all loaded copies.
 */
#include "wrapper/tsnmpdll.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

namespace {

// Application type name under which every copy reads and stores its configuration.
constexpr const char* kAppType = "zyqo";
// Net-SNMP's library store and its persistent-directory string.
constexpr int kLibraryStore = 0;
constexpr int kPersistentDirectory = 8;
// Net-SNMP's switches that keep it from reading and writing its persistent file (the store
// routine checks the first one, the save at shutdown the second).
constexpr int kDisablePersistentLoad = 35;
constexpr int kDisablePersistentSave = 36;

// Net-SNMP's callback class and kind of its log messages, and the message they carry.
constexpr int kCallbackLibrary = 0;
constexpr int kCallbackLogging = 4;
// Mirrors the record Net-SNMP hands to logging callbacks as serverarg: the priority first, then
// the text.
struct TLogMessage {
    int priority;
    const char* msg;
};

// Read on every message rather than captured at load, so a new sink set with setLogSink also takes
// effect for copies that are already loaded; atomic because messages can arrive on other threads
// while the sink changes.
std::atomic<void (*)(int, const char*)> gLogSink{nullptr};

// Each copy's only log handler: without one, Net-SNMP writes its messages ("Created
// directory", pass phrase warnings) to the standard error of the program.
int forwardLogMessage(int, int, void* serverarg, void*) {
    const auto* message = static_cast<const TLogMessage*>(serverarg);
    auto* sink = gLogSink.load();
    if (sink != nullptr && message != nullptr && message->msg != nullptr) {
        sink(message->priority, message->msg);
    }
    return 0;
}

// dlsym yields null for a name the copy does not export, so the target stays null and its
// forwarding method takes the fallback path.
template <typename F>
void bind(void* handle, F& target, const char* name) {
    target = reinterpret_cast<F>(dlsym(handle, name));
}

// Used when an error entry point is missing: each output that was passed is zeroed or nulled, so
// callers never read stale values; a null output pointer is skipped.
void clearOutputs(int* int1, int* int2, char** info) {
    if (int1 != nullptr) {
        *int1 = 0;
    }
    if (int2 != nullptr) {
        *int2 = 0;
    }
    if (info != nullptr) {
        *info = nullptr;
    }
}

}  // namespace

void tsnmpdll::setLogSink(void (*sink)(int priority, const char* message)) {
    gLogSink.store(sink);
}

// A failed load does not throw: handle() stays null and error() holds ENOENT or ENOEXEC.
tsnmpdll::tsnmpdll(std::string filename) : ffilename(std::move(filename)) {
    loaddll();
}

// unload returns at once when nothing is loaded, so destroying a copy whose load failed is
// harmless.
tsnmpdll::~tsnmpdll() {
    unload();
}

// Runs after dlclose, so no pointer into unmapped code is left behind; the exchange table is reset
// to its default state as well.
void tsnmpdll::clearEntryPoints() {
    fsnmp_sess_init = nullptr;
    fsnmp_sess_open = nullptr;
    fsnmp_sess_close = nullptr;
    fsnmp_sess_synch_response = nullptr;
    fexchange = hsw::TExchangeEntryPoints{};
    fsnmp_pdu_create = nullptr;
    fsnmp_add_null_var = nullptr;
    fsnmp_error = nullptr;
    fsnmp_sess_error = nullptr;
    fread_objid = nullptr;
    fgenerate_Ku = nullptr;
    fsnmp_free_pdu = nullptr;
    fnetsnmp_free = nullptr;
    fnetsnmp_ds_set_boolean = nullptr;
    fnetsnmp_ds_set_string = nullptr;
    fsnmp_enable_filelog = nullptr;
    fdebug_register_tokens = nullptr;
    fsnmp_set_do_debugging = nullptr;
    fsnmp_sess_send = nullptr;
    fsnmp_sess_select_info = nullptr;
    fsnmp_sess_read = nullptr;
    fsnmp_sess_session = nullptr;
    fget_enginetime = nullptr;
    fadd_mibdir = nullptr;
    fread_all_mibs = nullptr;
    fsnmp_parse_oid = nullptr;
    fsnprint_objid = nullptr;
    fsnmp_register_callback = nullptr;
    fsnmp_enable_calllog = nullptr;
    fsnmp_shutdown = nullptr;
    fwinsock_startup = nullptr;
    fwinsock_cleanup = nullptr;
    finit_snmp = nullptr;
}

void tsnmpdll::loaddll() {
    // RTLD_NOW resolves all of the library's undefined symbols now, so a copy that cannot link
    // fails here rather than at its first call.
    fhandle = dlopen(ffilename.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (fhandle == nullptr) {
        // dlopen does not report an errno; tell a missing file from one that cannot be loaded.
        ferror = access(ffilename.c_str(), F_OK) != 0 ? ENOENT : ENOEXEC;
        return;
    }
    // Cleared only on success, so an error from an earlier failed load is not reported after a
    // reload that succeeds.
    ferror = 0;
    bind(fhandle, fsnmp_sess_init, "snmp_sess_init");
    bind(fhandle, fsnmp_sess_open, "snmp_sess_open");
    bind(fhandle, fsnmp_sess_close, "snmp_sess_close");
    bind(fhandle, fsnmp_sess_synch_response, "snmp_sess_synch_response");
    // The exchange table keeps pointers of its own, so snmp_sess_close and snmp_free_pdu are bound
    // both into it and into the plain members; synch_response_or_stop uses the table only when
    // Complete() answers true.
    bind(fhandle, fexchange.asyncSend, "snmp_sess_async_send");
    bind(fhandle, fexchange.selectInfo, "snmp_sess_select_info2_flags");
    bind(fhandle, fexchange.read, "snmp_sess_read2");
    bind(fhandle, fexchange.timeout, "snmp_sess_timeout");
    bind(fhandle, fexchange.clonePdu, "snmp_clone_pdu");
    bind(fhandle, fexchange.reportType, "snmpv3_get_report_type");
    bind(fhandle, fexchange.close, "snmp_sess_close");
    bind(fhandle, fexchange.freePdu, "snmp_free_pdu");
    bind(fhandle, fexchange.fdSetInit, "netsnmp_large_fd_set_init");
    bind(fhandle, fexchange.fdSetCleanup, "netsnmp_large_fd_set_cleanup");
    bind(fhandle, fexchange.fdSetSelect, "netsnmp_large_fd_set_select");
    bind(fhandle, fsnmp_pdu_create, "snmp_pdu_create");
    bind(fhandle, fsnmp_add_null_var, "snmp_add_null_var");
    bind(fhandle, fsnmp_error, "snmp_error");
    bind(fhandle, fsnmp_sess_error, "snmp_sess_error");
    bind(fhandle, fread_objid, "read_objid");
    bind(fhandle, fgenerate_Ku, "generate_Ku");
    bind(fhandle, fsnmp_free_pdu, "snmp_free_pdu");
    bind(fhandle, fnetsnmp_free, "netsnmp_free");
    bind(fhandle, fnetsnmp_ds_set_boolean, "netsnmp_ds_set_boolean");
    bind(fhandle, fnetsnmp_ds_set_string, "netsnmp_ds_set_string");
    bind(fhandle, fsnmp_enable_filelog, "snmp_enable_filelog");
    bind(fhandle, fdebug_register_tokens, "debug_register_tokens");
    bind(fhandle, fsnmp_set_do_debugging, "snmp_set_do_debugging");
    bind(fhandle, fsnmp_sess_send, "snmp_sess_send");
    bind(fhandle, fsnmp_sess_select_info, "snmp_sess_select_info");
    bind(fhandle, fsnmp_sess_read, "snmp_sess_read");
    bind(fhandle, fsnmp_sess_session, "snmp_sess_session");
    bind(fhandle, fget_enginetime, "get_enginetime");
    bind(fhandle, fadd_mibdir, "add_mibdir");
    bind(fhandle, fread_all_mibs, "read_all_mibs");
    bind(fhandle, fsnmp_parse_oid, "snmp_parse_oid");
    bind(fhandle, fsnprint_objid, "snprint_objid");
    bind(fhandle, fsnmp_shutdown, "snmp_shutdown");
    bind(fhandle, fwinsock_startup, "winsock_startup");
    bind(fhandle, fwinsock_cleanup, "winsock_cleanup");
    bind(fhandle, finit_snmp, "init_snmp");

    // The copy keeps its persistent files beside itself: prefix/snmp3 for prefix/snmp3.so.
    std::string persistent = ffilename;
    const auto slash = persistent.find_last_of('/');
    const auto dot = persistent.find_last_of('.');
    // The dot counts only after the last slash: "/tmp/a.b/snmp3" keeps its name, since its dot at
    // 6 lies before the slash at 8, while "/tmp/x/snmp3.so" becomes "/tmp/x/snmp3".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        persistent.erase(dot);
    }
    // Goes through the forwarding method, so it is skipped when the setter is not exported; this
    // and the two switches must be set before init_snmp below, which is where initialisation reads
    // them.
    netsnmp_ds_set_string(kLibraryStore, kPersistentDirectory, persistent.c_str());
    // A copy's persistent folder starts empty and goes with the temporary folder when the
    // program stops: the state Net-SNMP would save there at shutdown is never read again, and
    // saving it costs an fsync per copy on every unload.
    netsnmp_ds_set_boolean(kLibraryStore, kDisablePersistentLoad, 1);
    netsnmp_ds_set_boolean(kLibraryStore, kDisablePersistentSave, 1);
    bind(fhandle, fsnmp_register_callback, "snmp_register_callback");
    bind(fhandle, fsnmp_enable_calllog, "snmp_enable_calllog");
    // The handler is registered only when both entry points exist; clientarg is null because
    // forwardLogMessage reads only the global sink.
    if (fsnmp_register_callback != nullptr && fsnmp_enable_calllog != nullptr) {
        fsnmp_register_callback(kCallbackLibrary, kCallbackLogging, forwardLogMessage, nullptr);
        fsnmp_enable_calllog();
    }
    if (fwinsock_startup != nullptr) {
        fwinsock_startup();
    }
    if (finit_snmp != nullptr) {
        // Runs last, so its start-up messages already reach the log handler and it sees the
        // persistence settings.
        finit_snmp(kAppType);
    }
}

void tsnmpdll::unload() {
    if (fhandle == nullptr) {
        return;
    }
    // Shut down before dlclose, since snmp_shutdown runs code inside the copy; with saving
    // switched off it writes no persistent file.
    if (fsnmp_shutdown != nullptr) {
        fsnmp_shutdown(kAppType);
    }
    if (fwinsock_cleanup != nullptr) {
        fwinsock_cleanup();
    }
    dlclose(fhandle);
    fhandle = nullptr;
    clearEntryPoints();
}

// When loaddll fails, the handle and every entry point stay null, so the copy answers only failure
// values until a later reload succeeds.
void tsnmpdll::reload() {
    unload();
    loaddll();
}

void tsnmpdll::snmp_sess_init(netsnmp_session* session) {
    if (fsnmp_sess_init != nullptr) {
        fsnmp_sess_init(session);
    }
}

void* tsnmpdll::snmp_sess_open(netsnmp_session* session) {
    return fsnmp_sess_open != nullptr ? fsnmp_sess_open(session) : nullptr;
}

int tsnmpdll::snmp_sess_close(void* sess) {
    return fsnmp_sess_close != nullptr ? fsnmp_sess_close(sess) : 0;
}

int tsnmpdll::snmp_sess_synch_response(void* sess, netsnmp_pdu* pdu, netsnmp_pdu** resul) {
    // The result slot is nulled, so a caller that checks it does not free or read a response left
    // over from an earlier call.
    if (fsnmp_sess_synch_response == nullptr) {
        if (resul != nullptr) {
            *resul = nullptr;
        }
        return STAT_ERROR;
    }
    return fsnmp_sess_synch_response(sess, pdu, resul);
}

int tsnmpdll::synch_response_or_stop(void* sess, netsnmp_pdu* pdu, netsnmp_pdu** resul,
                                     int (*aStopped)(void*), void* aContext, int aStoppedStatus) {
    // Falls back to the plain blocking call when the exchange table is incomplete, no stop test is
    // given, or there is no result slot to fill.
    if (!fexchange.Complete() || aStopped == nullptr || resul == nullptr) {
        return snmp_sess_synch_response(sess, pdu, resul);
    }
    return hsw::SynchResponseOrStop(fexchange, sess, pdu, resul, aStopped, aContext,
                                    aStoppedStatus);
}

netsnmp_pdu* tsnmpdll::snmp_pdu_create(int kind) {
    return fsnmp_pdu_create != nullptr ? fsnmp_pdu_create(kind) : nullptr;
}

netsnmp_variable_list* tsnmpdll::snmp_add_null_var(netsnmp_pdu* pdu, const oid* name, size_t size) {
    return fsnmp_add_null_var != nullptr ? fsnmp_add_null_var(pdu, name, size) : nullptr;
}

void tsnmpdll::snmp_error(netsnmp_session* session, int* int1, int* int2, char** info) {
    if (fsnmp_error != nullptr) {
        fsnmp_error(session, int1, int2, info);
    } else {
        clearOutputs(int1, int2, info);
    }
}

void tsnmpdll::snmp_sess_error(void* sess, int* int1, int* int2, char** info) {
    if (fsnmp_sess_error != nullptr) {
        fsnmp_sess_error(sess, int1, int2, info);
    } else {
        clearOutputs(int1, int2, info);
    }
}

int tsnmpdll::read_objid(const char* target, oid* name, size_t* size) {
    // 0 is the value read_objid itself returns on failure.
    return fread_objid != nullptr ? fread_objid(target, name, size) : 0;
}

int tsnmpdll::add_mibdir(const char* dirname) {
    // -1 is the failure value of add_mibdir, which otherwise answers the number of files it found.
    return fadd_mibdir != nullptr ? fadd_mibdir(dirname) : -1;
}

void tsnmpdll::read_all_mibs() {
    if (fread_all_mibs != nullptr) {
        fread_all_mibs();
    }
}

oid* tsnmpdll::snmp_parse_oid(const char* input, oid* objid, size_t* objidlen) {
    return fsnmp_parse_oid != nullptr ? fsnmp_parse_oid(input, objid, objidlen) : nullptr;
}

int tsnmpdll::snprint_objid(char* buf, size_t buf_len, const oid* objid, size_t objidlen) {
    return fsnprint_objid != nullptr ? fsnprint_objid(buf, buf_len, objid, objidlen) : -1;
}

int tsnmpdll::generate_Ku(const oid* hashtype, u_int hashtype_len, const u_char* p, size_t pplen,
                          u_char* Ku, size_t* kulen) {
    // SNMPERR_GENERR matches the library's general-error code, so callers can test it with the
    // same check they apply to a real failure.
    return fgenerate_Ku != nullptr ? fgenerate_Ku(hashtype, hashtype_len, p, pplen, Ku, kulen)
                                   : SNMPERR_GENERR;
}

void tsnmpdll::snmp_free_pdu(netsnmp_pdu* pdu) {
    if (fsnmp_free_pdu != nullptr) {
        fsnmp_free_pdu(pdu);
    }
}

void tsnmpdll::netsnmp_free(void* ptr) {
    if (fnetsnmp_free != nullptr) {
        fnetsnmp_free(ptr);
    }
}

int tsnmpdll::netsnmp_ds_set_boolean(int storeid, int which, int value) {
    return fnetsnmp_ds_set_boolean != nullptr ? fnetsnmp_ds_set_boolean(storeid, which, value)
                                              : SNMPERR_GENERR;
}

int tsnmpdll::netsnmp_ds_set_string(int storeid, int which, const char* value) {
    return fnetsnmp_ds_set_string != nullptr ? fnetsnmp_ds_set_string(storeid, which, value)
                                             : SNMPERR_GENERR;
}

void tsnmpdll::snmp_enable_filelog(const char* logfilename, int dont_zero_log) {
    if (fsnmp_enable_filelog != nullptr) {
        fsnmp_enable_filelog(logfilename, dont_zero_log);
    }
}

void tsnmpdll::debug_register_tokens(const char* tokens) {
    if (fdebug_register_tokens != nullptr) {
        fdebug_register_tokens(tokens);
    }
}

void tsnmpdll::snmp_set_do_debugging(int val) {
    if (fsnmp_set_do_debugging != nullptr) {
        fsnmp_set_do_debugging(val);
    }
}

int tsnmpdll::snmp_sess_send(void* sess, netsnmp_pdu* pdu) {
    // 0 is what snmp_sess_send returns on failure, since a successful send answers a nonzero
    // request id.
    return fsnmp_sess_send != nullptr ? fsnmp_sess_send(sess, pdu) : 0;
}

int tsnmpdll::snmp_sess_select_info(void* sess, int* numfds, fd_set* fdset, timeval* timeout,
                                    int* block) {
    // 0 reports no sockets to wait on and leaves fdset, timeout and block as the caller set them.
    return fsnmp_sess_select_info != nullptr
               ? fsnmp_sess_select_info(sess, numfds, fdset, timeout, block)
               : 0;
}

int tsnmpdll::snmp_sess_read(void* sess, fd_set* fdset) {
    // -1 matches the library's error return for a failed read.
    return fsnmp_sess_read != nullptr ? fsnmp_sess_read(sess, fdset) : -1;
}

netsnmp_session* tsnmpdll::snmp_sess_session(void* sess) {
    return fsnmp_sess_session != nullptr ? fsnmp_sess_session(sess) : nullptr;
}

int tsnmpdll::get_enginetime(const u_char* engineID, u_int engineID_len, u_int* engine_boot,
                             u_int* engine_time, u_int authenticated) {
    // Checked before the call rather than through a ternary only for line length; the fallback is
    // the same general error as generate_Ku.
    if (fget_enginetime == nullptr) {
        return SNMPERR_GENERR;
    }
    return fget_enginetime(engineID, engineID_len, engine_boot, engine_time, authenticated);
}
