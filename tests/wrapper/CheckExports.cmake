cmake_minimum_required(VERSION 3.25)
# Fails unless the dynamic symbol table of LIBRARY defines exactly the wrapper's exports.
execute_process(COMMAND nm -D --defined-only "${LIBRARY}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
set(expected
  EndSession@@HALVERNSNMPWRAPPER_1.0 FreeSNMP@@HALVERNSNMPWRAPPER_1.0
  HALVERNSNMPWRAPPER_1.0 HALVERNSNMPWRAPPER_NETSNMP_1.0 InitSNMP@@HALVERNSNMPWRAPPER_1.0
  SetLogSink@@HALVERNSNMPWRAPPER_1.0 StartSession2@@HALVERNSNMPWRAPPER_1.0 StartSession3@@HALVERNSNMPWRAPPER_1.0
  StartSession@@HALVERNSNMPWRAPPER_1.0 SynchResponseOrStop@@HALVERNSNMPWRAPPER_1.0)
foreach(name IN ITEMS debug_register_tokens generate_Ku netsnmp_ds_set_boolean
        netsnmp_ds_set_string netsnmp_free read_objid snmp_add_null_var snmp_enable_filelog
        snmp_error snmp_free_pdu snmp_pdu_create snmp_sess_close snmp_sess_error snmp_sess_init
        snmp_sess_open snmp_sess_synch_response snmp_set_do_debugging snmp_sess_send
        snmp_sess_select_info snmp_sess_read snmp_sess_session get_enginetime add_mibdir
        read_all_mibs snmp_parse_oid snprint_objid)
  # One '@': a hidden version, so that loaded copies never bind to these.
  list(APPEND expected ${name}@HALVERNSNMPWRAPPER_NETSNMP_1.0)
endforeach()
string(REGEX REPLACE "[0-9a-f]* [A-Za-z] " "" names "${out}")
string(REPLACE "\n" ";" names "${names}")
list(FILTER names EXCLUDE REGEX "^$")
list(SORT names)
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported names differ\n got: ${names}\n expected: ${expected}")
endif()
message(STATUS "exports as expected: ${names}")
