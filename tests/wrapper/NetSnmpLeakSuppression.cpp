// Net-SNMP's init_snmp allocates a table (4800 bytes, in netsnmp_init_mib_internals) that
// it keeps in a static pointer and never frees; once the wrapper unloads a copy, that block
// is unreachable and LeakSanitizer reports it. It is Net-SNMP's, one per unloaded copy, so
// test binaries that load copies suppress leaks allocated below the wrapper's load of a copy.
// The copy's own frames cannot be named after it is unloaded and it has no frame pointers,
// so malloc stacks are taken with the full unwinder to reach the wrapper's frame.
extern "C" {
const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
const char* __lsan_default_suppressions() {
    return "leak:tsnmpdll::loaddll\n";
}
}
