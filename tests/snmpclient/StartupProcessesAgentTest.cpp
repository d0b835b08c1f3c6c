// Several programs started at the same moment on one data folder: each must start, keep a
// temporary folder of its own, and go on working when another one stops. The programs are
// separate processes (StartupProbe), released together once all of them are waiting.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/SnmpAgent.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts of each group size; every one releases all programs of the group at once.
constexpr int kRounds = 40;
constexpr auto kAnswerTimeout = 30s;

// One StartupProbe process with pipes to its standard input and output. The destructor
// kills it when it is still running.
class Probe {
  public:
    explicit Probe(const fs::path& aDataFolder) {
        int toChild[2];
        int fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "APPDATA=", 8) != 0) {
                env.emplace_back(*e);
            }
        }
        env.push_back("APPDATA=" + aDataFolder.string());
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string path = STARTUP_PROBE_PATH;
        char* argv[] = {path.data(), nullptr};
        const int rc = posix_spawn(&fpid, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        fin = toChild[1];
        fout = fromChild[0];
        if (rc != 0) {
            fpid = -1;
            throw std::runtime_error("cannot start " + path + ": " + std::strerror(rc));
        }
    }
    ~Probe() {
        close(fin);
        close(fout);
        if (fpid > 0) {
            kill(fpid, SIGKILL);
            waitpid(fpid, nullptr, 0);
        }
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    void Send(const std::string& aLine) {
        const std::string text = aLine + "\n";
        ASSERT_EQ(write(fin, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The next line of the probe's output; empty when none came within the time-out.
    std::string ReadLine() {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
        while (true) {
            if (const std::size_t end = fbuffer.find('\n'); end != std::string::npos) {
                std::string line = fbuffer.substr(0, end);
                fbuffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fout, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return {};
            }
            char chunk[512];
            const ssize_t n = read(fout, chunk, sizeof chunk);
            if (n <= 0) {
                return {};
            }
            fbuffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Exit status after the probe ended by itself (-1 when it did not, or by a signal).
    int Wait() {
        int status = 0;
        if (waitpid(fpid, &status, 0) != fpid) {
            return -1;
        }
        fpid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t fpid = -1;
    int fin = -1;
    int fout = -1;
    std::string fbuffer;
};

struct Started {
    int result = 1;
    fs::path folder;
};

Started ParseStarted(const std::string& aLine) {
    std::istringstream words(aLine);
    std::string word;
    Started started;
    std::string folder;
    if (!(words >> word) || word != "started" || !(words >> started.result)) {
        started.result = 1;
        return started;
    }
    std::getline(words >> std::ws, folder);
    started.folder = fs::path(folder).parent_path();
    return started;
}

class StartupProcesses : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        signal(SIGPIPE, SIG_IGN);
        agent = std::make_unique<snmpwex::test::SnmpAgent>();
    }
    static void TearDownTestSuite() { agent.reset(); }

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "snmpwex-startup-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::string ReadCommand() const { return "read " + std::to_string(agent->port()); }

    static std::unique_ptr<snmpwex::test::SnmpAgent> agent;
    fs::path root;
};

std::unique_ptr<snmpwex::test::SnmpAgent> StartupProcesses::agent;

TEST_F(StartupProcesses, ProgramsStartedTogetherKeepTheirOwnFoldersAndOutliveEachOther) {
    const fs::path data = root / "snmpwex";
    const std::string expectedValue = "read 0 " + std::string(snmpwex::test::kSysName);
    for (const std::size_t size : {std::size_t{2}, std::size_t{3}}) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::to_string(size) + " programs, start " + std::to_string(round + 1));
            std::vector<std::unique_ptr<Probe>> probes;
            for (std::size_t i = 0; i < size; ++i) {
                probes.push_back(std::make_unique<Probe>(data));
            }
            // All of them wait for their line; they get it within a few microseconds.
            for (auto& probe : probes) {
                probe->Send("start");
            }
            std::vector<Started> started;
            std::set<fs::path> folders;
            for (auto& probe : probes) {
                started.push_back(ParseStarted(probe->ReadLine()));
                EXPECT_EQ(started.back().result, 0);
                EXPECT_TRUE(fs::is_directory(started.back().folder)) << started.back().folder;
                folders.insert(started.back().folder);
            }
            ASSERT_EQ(folders.size(), size) << "every program has a folder of its own";

            // The first one stops: its folder goes, the others' stay and keep working, also
            // for SNMPv3, whose copies are made in the folder when needed.
            probes[0]->Send("stop");
            EXPECT_EQ(probes[0]->ReadLine(), "stopped");
            EXPECT_EQ(probes[0]->Wait(), 0);
            EXPECT_FALSE(fs::exists(started[0].folder));
            for (std::size_t i = 1; i < size; ++i) {
                EXPECT_TRUE(fs::is_directory(started[i].folder)) << started[i].folder;
                probes[i]->Send(ReadCommand());
                EXPECT_EQ(probes[i]->ReadLine(), expectedValue);
            }
            for (std::size_t i = 1; i < size; ++i) {
                probes[i]->Send("stop");
                EXPECT_EQ(probes[i]->ReadLine(), "stopped");
                EXPECT_EQ(probes[i]->Wait(), 0);
                EXPECT_FALSE(fs::exists(started[i].folder));
            }
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

}  // namespace
