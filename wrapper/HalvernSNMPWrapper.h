/*
 * HalvernSNMPWrapper: a pool of separately loaded copies of the Net-SNMP library.
 *
 * Every copy lives in its own module with its own Net-SNMP globals (default store, SNMPv3
 * user and engine caches, persistent directory), so sessions with different credentials
 * never share library-wide state. Instance 0 is shared and always in use; further
 * instances are handed out for exclusive use by StartSession3 and given back by EndSession.
 *
 * The Net-SNMP pass-throughs are exported under Net-SNMP's own names with the instance
 * index as an extra first argument. Because a loaded copy would otherwise bind its own
 * internal calls (snmp_free_pdu, ...) to these exports, they carry a hidden symbol version:
 * copies never see them, and a caller reaches them only through the hsw_-prefixed
 * declarations below, which this header maps to the versioned symbols.
 *
 * The header includes Net-SNMP's headers for the record layouts only. Programs using it
 * must not link libnetsnmp: calling Net-SNMP's own functions directly is a link error.
 *
 * Codes returned by InitSNMP and the session exports:
 *   >= 0    instance index (session exports) or success (InitSNMP)
 *   -1      no instance became free within the wait and the limit was reached
 *   -1234   an unexpected error while searching, reloading or adding a copy
 *   -3000   no pool (not initialised, initialisation failed, or freed)
 *   other   a negated errno: -ENOENT for a missing library file, -ENOEXEC for a file
 *           that could not be loaded as a shared object, -EINVAL for a null or empty path,
 *           a prefix without a trailing '/', a limit below 1 or text that is not UTF-16
 */
#ifndef HALVERN_SNMP_WRAPPER_H
#define HALVERN_SNMP_WRAPPER_H

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/select.h>

#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

#define HSW_API __attribute__((visibility("default")))

#define HSW_NO_FREE_INSTANCE (-1)
#define HSW_POOL_ERROR (-1234)
#define HSW_NO_POOL (-3000)

/* Zero-terminated UTF-16 paths. The prefix is the temporary folder and must end with '/'. */
HSW_API int32_t InitSNMP(const char16_t* source, const char16_t* prefix, int32_t limit);
HSW_API void FreeSNMP(void);
/* Boolean arguments: only the low byte is read. */
HSW_API int32_t StartSession(int32_t exclusive);
HSW_API int32_t StartSession2(int32_t exclusive, int32_t reload);
HSW_API int32_t StartSession3(int32_t exclusive, int32_t reload, int32_t securityid);
HSW_API void EndSession(int32_t index);

/*
 * Where the log output of every copy goes (Net-SNMP writes it to standard error when it has
 * nowhere else to go). Copies loaded from now on hand each log message, with its syslog
 * priority, to the sink; without a sink (NULL, the default) the messages are dropped. Set it
 * before InitSNMP to catch the messages of the library start. The sink may be called from
 * any thread that uses a copy.
 */
typedef void (*HswLogSink)(int priority, const char* message);
HSW_API void SetLogSink(HswLogSink sink);

/*
 * snmp_sess_synch_response that a stop can end: the answer is waited for in slices of at
 * most 50 ms, and stopped(context) is asked before each. When it answers non-zero the request
 * is given up, the session is closed (the handle must not be used again, not even to close
 * it) and HSW_STAT_STOPPED is returned. Otherwise as snmp_sess_synch_response (which it is
 * when stopped is NULL), except that a report that ends the wait with STAT_ERROR is handed
 * back in *response as well (it names the engine that sent it), for the caller to free.
 * Takes over pdu whatever the outcome.
 */
#define HSW_STAT_STOPPED 3
typedef int (*HswStopQuery)(void* context);
HSW_API int SynchResponseOrStop(int32_t index, void* sess, netsnmp_pdu* pdu, netsnmp_pdu** response,
                                HswStopQuery stopped, void* context);

/*
 * Pass-throughs. Without a pool, with an index that is not in the pool or when the copy
 * lacks the entry point, a call does nothing and returns: NULL for pointers, 0 from
 * snmp_sess_close and read_objid, STAT_ERROR from snmp_sess_synch_response, SNMPERR_GENERR
 * from generate_Ku and the default-store setters; snmp_error and snmp_sess_error then
 * report 0, 0 and NULL.
 */
HSW_API void hsw_snmp_sess_init(int32_t index, netsnmp_session* session);
HSW_API void* hsw_snmp_sess_open(int32_t index, netsnmp_session* session);
HSW_API int hsw_snmp_sess_close(int32_t index, void* sess);
HSW_API int hsw_snmp_sess_synch_response(int32_t index, void* sess, netsnmp_pdu* pdu,
                                         netsnmp_pdu** response);
HSW_API netsnmp_pdu* hsw_snmp_pdu_create(int32_t index, int command);
HSW_API netsnmp_variable_list* hsw_snmp_add_null_var(int32_t index, netsnmp_pdu* pdu,
                                                     const oid* name, size_t name_length);
HSW_API void hsw_snmp_error(int32_t index, netsnmp_session* session, int* p_errno,
                            int* p_snmp_errno, char** p_str);
HSW_API void hsw_snmp_sess_error(int32_t index, void* sess, int* p_errno, int* p_snmp_errno,
                                 char** p_str);
HSW_API int hsw_read_objid(int32_t index, const char* input, oid* output, size_t* out_len);
HSW_API int hsw_generate_Ku(int32_t index, const oid* hashtype, u_int hashtype_len,
                            const u_char* pass_phrase, size_t pass_phrase_len, u_char* Ku,
                            size_t* kulen);
HSW_API void hsw_snmp_free_pdu(int32_t index, netsnmp_pdu* pdu);
HSW_API void hsw_netsnmp_free(int32_t index, void* ptr);
HSW_API int hsw_netsnmp_ds_set_boolean(int32_t index, int storeid, int which, int value);
HSW_API int hsw_netsnmp_ds_set_string(int32_t index, int storeid, int which, const char* value);
HSW_API void hsw_snmp_enable_filelog(int32_t index, const char* logfilename, int dont_zero_log);
HSW_API void hsw_snmp_set_do_debugging(int32_t index, int val);
HSW_API void hsw_debug_register_tokens(int32_t index, const char* tokens);
/*
 * For callers that wait for answers themselves (the answer, a report included, reaches the
 * session record's callback inside snmp_sess_read). Without a usable copy snmp_sess_send
 * returns 0 (the PDU stays the caller's), snmp_sess_select_info 0 with nothing added,
 * snmp_sess_read -1, snmp_sess_session NULL and get_enginetime SNMPERR_GENERR.
 */
HSW_API int hsw_snmp_sess_send(int32_t index, void* sess, netsnmp_pdu* pdu);
HSW_API int hsw_snmp_sess_select_info(int32_t index, void* sess, int* numfds, fd_set* fdset,
                                      struct timeval* timeout, int* block);
HSW_API int hsw_snmp_sess_read(int32_t index, void* sess, fd_set* fdset);
HSW_API netsnmp_session* hsw_snmp_sess_session(int32_t index, void* sess);
HSW_API int hsw_get_enginetime(int32_t index, const u_char* engineID, u_int engineID_len,
                               u_int* engine_boot, u_int* engine_time, u_int authenticated);
/*
 * MIB files, for names in place of numeric OIDs. Without a usable copy add_mibdir returns -1,
 * read_all_mibs does nothing, snmp_parse_oid returns NULL and snprint_objid -1.
 */
HSW_API int hsw_add_mibdir(int32_t index, const char* dirname);
HSW_API void hsw_read_all_mibs(int32_t index);
HSW_API oid* hsw_snmp_parse_oid(int32_t index, const char* input, oid* objid, size_t* objidlen);
HSW_API int hsw_snprint_objid(int32_t index, char* buf, size_t buf_len, const oid* objid,
                              size_t objidlen);

#define HSW_PASS_THROUGH_VERSION "HALVERNSNMPWRAPPER_NETSNMP_1.0"
#define HSW_BIND_VERSIONED(name) \
    __asm__(".symver hsw_" #name ", " #name "@" HSW_PASS_THROUGH_VERSION);

HSW_BIND_VERSIONED(snmp_sess_init)
HSW_BIND_VERSIONED(snmp_sess_open)
HSW_BIND_VERSIONED(snmp_sess_close)
HSW_BIND_VERSIONED(snmp_sess_synch_response)
HSW_BIND_VERSIONED(snmp_pdu_create)
HSW_BIND_VERSIONED(snmp_add_null_var)
HSW_BIND_VERSIONED(snmp_error)
HSW_BIND_VERSIONED(snmp_sess_error)
HSW_BIND_VERSIONED(read_objid)
HSW_BIND_VERSIONED(generate_Ku)
HSW_BIND_VERSIONED(snmp_free_pdu)
HSW_BIND_VERSIONED(netsnmp_free)
HSW_BIND_VERSIONED(netsnmp_ds_set_boolean)
HSW_BIND_VERSIONED(netsnmp_ds_set_string)
HSW_BIND_VERSIONED(snmp_enable_filelog)
HSW_BIND_VERSIONED(snmp_set_do_debugging)
HSW_BIND_VERSIONED(debug_register_tokens)
HSW_BIND_VERSIONED(snmp_sess_send)
HSW_BIND_VERSIONED(snmp_sess_select_info)
HSW_BIND_VERSIONED(snmp_sess_read)
HSW_BIND_VERSIONED(snmp_sess_session)
HSW_BIND_VERSIONED(get_enginetime)
HSW_BIND_VERSIONED(add_mibdir)
HSW_BIND_VERSIONED(read_all_mibs)
HSW_BIND_VERSIONED(snmp_parse_oid)
HSW_BIND_VERSIONED(snprint_objid)

#ifdef __cplusplus
}
#endif

#endif /* HALVERN_SNMP_WRAPPER_H */
