/* A stand-in library file that exports only a few of the entry points the wrapper looks up:
 * the wrapper must load it, use what is there and skip the rest. It records what the loader
 * did so the test can read it back through dlsym on the loaded copy. */
#include <string.h>

static char persistent[4096];
static char appType[64];
static int initCalls;

int netsnmp_ds_set_string(int storeid, int which, const char* value) {
    if (storeid == 0 && which == 8 && value != NULL) {
        strncpy(persistent, value, sizeof persistent - 1);
    }
    return 0;
}

int init_snmp(const char* type) {
    ++initCalls;
    strncpy(appType, type != NULL ? type : "", sizeof appType - 1);
    return 0;
}

const char* partial_persistent(void) {
    return persistent;
}
const char* partial_app_type(void) {
    return appType;
}
int partial_init_calls(void) {
    return initCalls;
}
