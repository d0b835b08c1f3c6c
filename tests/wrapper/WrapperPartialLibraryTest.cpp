// A library file lacking most entry points: loads, and every missing one answers its
// failure value instead of a call through a null pointer.
#include <gtest/gtest.h>

#include <string>

#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/HalvernSNMPWrapper.h"

using namespace wrappertest;

TEST(WrapperPartialLibrary, MissingEntryPointsAreSkipped) {
    TempFolder temp;
    // libpartialsnmp.so sits next to the test binary and exports only netsnmp_ds_set_string,
    // init_snmp and its own readers.
    const std::string source = (exeFolder() / "libpartialsnmp.so").string();
    ASSERT_EQ(InitSNMP(u16(source).c_str(), u16(temp.prefix()).c_str(), 10), 0);
    {
        // snmp1.so is the first copy made from the source, the one behind the shared instance 0.
        const LoadedCopy copy(temp.path() / "snmp1.so");
        ASSERT_TRUE(copy.loaded());
        // The loader gave the copy a persistent folder named after itself and called init_snmp
        // exactly once.
        EXPECT_EQ(std::string(copy.function<const char* (*)()>("partial_persistent")()),
                  temp.prefix() + "snmp1");
        EXPECT_EQ(std::string(copy.function<const char* (*)()>("partial_app_type")()), "zyqo");
        EXPECT_EQ(copy.function<int (*)()>("partial_init_calls")(), 1);
    }

    netsnmp_session session{};
    hsw_snmp_sess_init(0, &session);
    // From here on every call goes to instance 0, whose library lacks these entry points. Each
    // call answers its failure value: null, 0 or SNMPERR_GENERR.
    EXPECT_EQ(hsw_snmp_sess_open(0, &session), nullptr);
    EXPECT_EQ(hsw_snmp_sess_close(0, nullptr), 0);
    EXPECT_EQ(hsw_snmp_pdu_create(0, SNMP_MSG_GET), nullptr);
    EXPECT_EQ(hsw_snmp_add_null_var(0, nullptr, nullptr, 0), nullptr);
    oid name[4];
    size_t length = 4;
    EXPECT_EQ(hsw_read_objid(0, ".1.3", name, &length), 0);
    size_t keyLength = 0;
    EXPECT_EQ(hsw_generate_Ku(0, nullptr, 0, nullptr, 0, nullptr, &keyLength), SNMPERR_GENERR);
    EXPECT_EQ(hsw_netsnmp_ds_set_boolean(0, 0, 0, 1), SNMPERR_GENERR);
    // This setter is exported, so the call reaches the library, which returns 0.
    EXPECT_EQ(hsw_netsnmp_ds_set_string(0, 0, 8, "/elsewhere"), 0) << "present, so called";
    int sysErr = -1, snmpErr = -1;
    // text starts out pointing at a live variable, so the test can see hsw_snmp_error set it to
    // null.
    char* text = reinterpret_cast<char*>(&length);
    hsw_snmp_error(0, &session, &sysErr, &snmpErr, &text);
    EXPECT_EQ(sysErr, 0);
    EXPECT_EQ(snmpErr, 0);
    EXPECT_EQ(text, nullptr);
    hsw_snmp_free_pdu(0, nullptr);
    hsw_netsnmp_free(0, nullptr);
    hsw_snmp_enable_filelog(0, "/nonexistent/log", 0);
    hsw_snmp_set_do_debugging(0, 1);
    hsw_debug_register_tokens(0, "all");

    // A reload is asked both times. The second request reloads index 1 after it was given back,
    // even though this library exports no snmp_shutdown.
    EXPECT_EQ(StartSession3(true, true, 0), 1);
    EndSession(1);
    EXPECT_EQ(StartSession3(true, true, 0), 1) << "reload of a copy without snmp_shutdown";
    FreeSNMP();
}
