// A stand-in for one running program, for tests that start several programs on one data
// folder: it starts the SNMP library as the program does (data folder from APPDATA, the
// library file beside this binary) and then follows commands, one per line on standard
// input, answering one line each on standard output:
//   start        -> "started <start-up result> <temporary folder>"
//   read <port>  -> "read <result> <value>": an SNMPv3 GET (SHA/AES user) of sysName.0 from
//                   the test agent on 127.0.0.1:<port>
//   stop         -> "stopped", then the program ends
// Standard input at its end stops the library as well.
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "snmpclient/SnmpLibraryStartup.h"
#include "tests/snmpclient/SessionTestSupport.h"
#include "tests/support/SnmpAgent.h"

int main() {
    using namespace snmpwex;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "start") {
            const std::int32_t result = StartSNMPLibrary();
            std::cout << "started " << result << " " << SNMPLibraryTempFolder().string()
                      << std::endl;
        } else if (command == "read") {
            std::uint16_t port = 0;
            words >> port;
            const auto net = test::MakeClient(test::Credentials::v3(test::kUserShaAes), port,
                                              test::Transport::Ipv4, 2);
            std::string value;
            const std::int32_t result = net->Get("1.3.6.1.2.1.1.5.0", value, true);
            std::cout << "read " << result << " " << value << std::endl;
        } else if (command == "stop") {
            break;
        }
    }
    StopSNMPLibrary();
    std::cout << "stopped" << std::endl;
    return 0;
}
