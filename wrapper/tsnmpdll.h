#pragma once

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>

#include <sys/select.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "wrapper/StoppableExchange.h"

// One loaded copy of the Net-SNMP library. The copy is a file of its own, opened with
// RTLD_LOCAL, so it carries its own library globals. Entry points are looked up by name;
// one the copy does not export is left null and its forwarding method does nothing and
// answers a failure value instead of calling through a null pointer.
class tsnmpdll {
  public:
    // Loads the copy at once; check handle() and error() for the outcome.
    explicit tsnmpdll(std::string filename);
    ~tsnmpdll();
    tsnmpdll(const tsnmpdll&) = delete;
    tsnmpdll& operator=(const tsnmpdll&) = delete;

    bool used() const { return fused; }
    void setUsed(bool value) { fused = value; }
    int32_t securityid() const { return fsecurityid; }
    void setSecurityid(int32_t value) { fsecurityid = value; }
    void* handle() const { return fhandle; }
    // errno of the last failed load (ENOENT when the file is missing, ENOEXEC when it is not
    // a loadable shared object), 0 after a successful load.
    int32_t error() const { return ferror; }
    const std::string& filename() const { return ffilename; }

    // The receiver of the log messages of copies loaded from now on; null drops them.
    static void setLogSink(void (*sink)(int priority, const char* message));

    void loaddll();
    // Shuts the copy down, unloads it and loads the same file again: a fresh library state
    // in the same slot. used and securityid are kept.
    void reload();

    void snmp_sess_init(netsnmp_session* session);
    void* snmp_sess_open(netsnmp_session* session);
    int snmp_sess_close(void* sess);
    int snmp_sess_synch_response(void* sess, netsnmp_pdu* pdu, netsnmp_pdu** resul);
    // As snmp_sess_synch_response, given up when aStopped answers non-zero (StoppableExchange.h).
    // A copy without the entry points it needs falls back to the call that cannot be stopped.
    int synch_response_or_stop(void* sess, netsnmp_pdu* pdu, netsnmp_pdu** resul,
                               int (*aStopped)(void*), void* aContext, int aStoppedStatus);
    netsnmp_pdu* snmp_pdu_create(int kind);
    netsnmp_variable_list* snmp_add_null_var(netsnmp_pdu* pdu, const oid* name, size_t size);
    void snmp_error(netsnmp_session* session, int* int1, int* int2, char** info);
    void snmp_sess_error(void* sess, int* int1, int* int2, char** info);
    int read_objid(const char* target, oid* name, size_t* size);
    int generate_Ku(const oid* hashtype, u_int hashtype_len, const u_char* p, size_t pplen,
                    u_char* Ku, size_t* kulen);
    void snmp_free_pdu(netsnmp_pdu* pdu);
    void netsnmp_free(void* ptr);
    int netsnmp_ds_set_boolean(int storeid, int which, int value);
    int netsnmp_ds_set_string(int storeid, int which, const char* value);
    void snmp_enable_filelog(const char* logfilename, int dont_zero_log);
    void debug_register_tokens(const char* tokens);
    void snmp_set_do_debugging(int val);
    // For callers that wait for answers themselves: send without waiting, the session's
    // sockets, reading what arrived; the session's own record; the cached boots and time of
    // an engine.
    int snmp_sess_send(void* sess, netsnmp_pdu* pdu);
    int snmp_sess_select_info(void* sess, int* numfds, fd_set* fdset, timeval* timeout, int* block);
    int snmp_sess_read(void* sess, fd_set* fdset);
    netsnmp_session* snmp_sess_session(void* sess);
    int get_enginetime(const u_char* engineID, u_int engineID_len, u_int* engine_boot,
                       u_int* engine_time, u_int authenticated);

    // MIB files: a folder to search, every module of the folders read, a name or numeric OID
    // parsed, an OID printed with its MIB name.
    int add_mibdir(const char* dirname);
    void read_all_mibs();
    oid* snmp_parse_oid(const char* input, oid* objid, size_t* objidlen);
    int snprint_objid(char* buf, size_t buf_len, const oid* objid, size_t objidlen);

  private:
    void unload();
    void clearEntryPoints();

    bool fused = false;
    int32_t fsecurityid = 0;
    std::string ffilename;
    void* fhandle = nullptr;
    int32_t ferror = 0;

    void (*fsnmp_sess_init)(netsnmp_session*) = nullptr;
    void* (*fsnmp_sess_open)(netsnmp_session*) = nullptr;
    int (*fsnmp_sess_close)(void*) = nullptr;
    int (*fsnmp_sess_synch_response)(void*, netsnmp_pdu*, netsnmp_pdu**) = nullptr;
    hsw::TExchangeEntryPoints fexchange;
    netsnmp_pdu* (*fsnmp_pdu_create)(int) = nullptr;
    netsnmp_variable_list* (*fsnmp_add_null_var)(netsnmp_pdu*, const oid*, size_t) = nullptr;
    void (*fsnmp_error)(netsnmp_session*, int*, int*, char**) = nullptr;
    void (*fsnmp_sess_error)(void*, int*, int*, char**) = nullptr;
    int (*fread_objid)(const char*, oid*, size_t*) = nullptr;
    int (*fgenerate_Ku)(const oid*, u_int, const u_char*, size_t, u_char*, size_t*) = nullptr;
    void (*fsnmp_free_pdu)(netsnmp_pdu*) = nullptr;
    void (*fnetsnmp_free)(void*) = nullptr;
    int (*fnetsnmp_ds_set_boolean)(int, int, int) = nullptr;
    int (*fnetsnmp_ds_set_string)(int, int, const char*) = nullptr;
    void (*fsnmp_enable_filelog)(const char*, int) = nullptr;
    int (*fsnmp_register_callback)(int, int, int (*)(int, int, void*, void*), void*) = nullptr;
    void (*fsnmp_enable_calllog)() = nullptr;
    void (*fdebug_register_tokens)(const char*) = nullptr;
    void (*fsnmp_set_do_debugging)(int) = nullptr;
    int (*fsnmp_sess_send)(void*, netsnmp_pdu*) = nullptr;
    int (*fsnmp_sess_select_info)(void*, int*, fd_set*, timeval*, int*) = nullptr;
    int (*fsnmp_sess_read)(void*, fd_set*) = nullptr;
    netsnmp_session* (*fsnmp_sess_session)(void*) = nullptr;
    int (*fget_enginetime)(const u_char*, u_int, u_int*, u_int*, u_int) = nullptr;
    int (*fadd_mibdir)(const char*) = nullptr;
    void* (*fread_all_mibs)() = nullptr;
    oid* (*fsnmp_parse_oid)(const char*, oid*, size_t*) = nullptr;
    int (*fsnprint_objid)(char*, size_t, const oid*, size_t) = nullptr;
    void (*fsnmp_shutdown)(const char*) = nullptr;
    char* (*fwinsock_startup)() = nullptr;
    void (*fwinsock_cleanup)() = nullptr;
    int (*finit_snmp)(const char*) = nullptr;
};
