// The Debian package as a user gets it: scripts/package packs the build tree, the package holds
// the programs and their files and nothing else, lintian finds no errors, and the programs run
// from the unpacked package alone (relative run path, no LD_LIBRARY_PATH, no build tree).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Process.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ProcessResult;

std::vector<std::string> Lines(const std::string& aText) {
    std::vector<std::string> lines;
    std::stringstream in(aText);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool Contains(const std::string& aText, const std::string& aPart) {
    return aText.find(aPart) != std::string::npos;
}

bool StartsWith(const std::string& aText, const std::string& aStart) {
    return aText.rfind(aStart, 0) == 0;
}

// The environment of every program run here: no library search path of the build's.
const std::vector<std::string> kNoSearchPath{"LD_LIBRARY_PATH=", "LD_PRELOAD="};

ProcessResult RunClean(const std::vector<std::string>& aArgv, std::vector<std::string> aEnv = {},
                       std::chrono::milliseconds aTimeout = 120s) {
    aEnv.insert(aEnv.end(), kNoSearchPath.begin(), kNoSearchPath.end());
    return test::runProcess(aArgv, aEnv, aTimeout);
}

class PackageTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable char
        // array and not a string literal; on success the array holds the new folder's name.
        char pattern[] = "/tmp/snmpwex-package-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The package script gets the build tree and a dist folder inside the temporary folder
        // through its environment, and 300 seconds because packing takes longer than the
        // 120-second default.
        const ProcessResult packed = RunClean(
            {SNMPWEX_PACKAGE_SCRIPT},
            {"SNMPWEX_PACKAGE_NO_SETUP=1", std::string("SNMPWEX_BUILD_DIR=") + SNMPWEX_BUILD_DIR,
             "SNMPWEX_DIST_DIR=" + (folder_ / "dist").string()},
            300s);
        ASSERT_TRUE(packed.ok()) << packed.out << packed.err;
        const std::vector<std::string> lines = Lines(packed.out);
        ASSERT_FALSE(lines.empty());
        // The script's last output line is taken as the path of the package file; every test reads
        // the package through deb_, and the unpacked tree through root_, both set once here for
        // the whole suite.
        deb_ = lines.back();
        const ProcessResult unpacked =
            RunClean({"dpkg-deb", "-x", deb_.string(), (folder_ / "root").string()});
        ASSERT_TRUE(unpacked.ok()) << unpacked.err;
        root_ = folder_ / "root";
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        // The error_code overload of remove_all does not throw, so a folder that cannot be removed
        // does not fail the suite at its end.
        fs::remove_all(folder_, ignored);
    }

  protected:
    // Joins a path relative to the unpacked root, for example "usr/bin/snmpwex" becomes
    // <folder>/root/usr/bin/snmpwex; the argument must not start with '/', or operator/ would drop
    // root_ and point at the host's own file.
    static fs::path Installed(const std::string& aPath) { return root_ / aPath; }

    static fs::path folder_;
    static fs::path deb_;
    static fs::path root_;
};

fs::path PackageTest::folder_;
fs::path PackageTest::deb_;
fs::path PackageTest::root_;

TEST_F(PackageTest, NameAndVersionComeFromTheProject) {
    // The file name follows Debian's name_version_architecture pattern, with the architecture
    // fixed as amd64.
    EXPECT_EQ(deb_.filename().string(),
              std::string("snmpwex_") + SNMPWEX_VERSION_TEXT + "_amd64.deb");
    struct Field {
        std::string name;
        std::vector<std::string> expected;  // each is part of the field's value
    };
    const std::vector<Field> fields{
        {"Package", {"snmpwex"}},
        {"Version", {SNMPWEX_VERSION_TEXT}},
        // Computed from the binaries, plus Net-SNMP, which is only loaded at run time.
        {"Depends",
         {"libc6", "libstdc++6", "libqt6core6", "libqt6widgets6", "libqt6charts6", "libsnmp40"}},
        {"Section", {"net"}},
    };
    // Each control field is read alone with dpkg-deb -f and only checked to contain the expected
    // parts, since Depends lists version constraints and may list further packages besides the
    // named ones.
    for (const Field& f : fields) {
        const ProcessResult r = RunClean({"dpkg-deb", "-f", deb_.string(), f.name});
        ASSERT_TRUE(r.ok()) << r.err;
        for (const std::string& part : f.expected) {
            EXPECT_TRUE(Contains(r.out, part)) << f.name << ": " << r.out;
        }
    }
    // Version is checked again exactly, because containment alone would also accept a longer
    // version that merely includes the expected text.
    const ProcessResult version = RunClean({"dpkg-deb", "-f", deb_.string(), "Version"});
    EXPECT_EQ(version.out, std::string(SNMPWEX_VERSION_TEXT) + "\n");
}

TEST_F(PackageTest, HoldsTheProgramsAndTheirFilesOnly) {
    const ProcessResult listing = RunClean({"dpkg-deb", "-c", deb_.string()});
    ASSERT_TRUE(listing.ok()) << listing.err;
    // "mode owner size date time ./path[ -> target]"
    std::set<std::string> entries;
    // Each listing line has five words before the path, so the sixth word is the path; for a
    // symlink the " -> target" part is never read, since only one word follows.
    for (const std::string& line : Lines(listing.out)) {
        std::istringstream fields(line);
        std::string skipped, path;
        for (int i = 0; i < 5; ++i) {
            fields >> skipped;
        }
        fields >> path;
        entries.insert(path);
    }
    // The wrapper library is expected under three names in the library folder: the plain .so, the
    // .so.0 name and the name carrying the full project version.
    const std::string lib = std::string("./usr/") + SNMPWEX_LIBDIR + "/";
    const std::vector<std::string> expected{
        "./usr/bin/snmpwex",
        "./usr/bin/snmpwex-cli",
        lib + "libHalvernSNMPWrapper.so",
        lib + "libHalvernSNMPWrapper.so.0",
        lib + "libHalvernSNMPWrapper.so." + SNMPWEX_VERSION_TEXT,
        lib + "pkgconfig/HalvernSNMPWrapper.pc",
        lib + "snmpwex/halvernsnmp.so",
        "./usr/include/HalvernSNMPWrapper.h",
        "./usr/share/applications/snmpwex.desktop",
        "./usr/share/icons/hicolor/48x48/apps/snmpwex.png",
        "./usr/share/icons/hicolor/256x256/apps/snmpwex.png",
        "./usr/share/icons/hicolor/scalable/apps/snmpwex.svg",
        "./usr/share/man/man1/snmpwex-cli.1.gz",
        "./usr/share/man/man1/snmpwex.1.gz",
        "./usr/share/bash-completion/completions/snmpwex-cli",
        "./usr/share/doc/snmpwex/copyright",
        "./usr/share/doc/snmpwex/changelog.gz",
        "./usr/share/doc/snmpwex/README.md",
    };
    for (const std::string& path : expected) {
        EXPECT_EQ(entries.count(path), 1U) << path << " missing from\n" << listing.out;
    }
    // Nothing of the build tree or the tests comes along, and nothing lies outside /usr.
    for (const std::string& path : entries) {
        EXPECT_TRUE(path == "./" || StartsWith(path, "./usr/")) << path;
        for (const char* foreign : {"test", "bench", "CMake", "build", ".a", "_autogen"}) {
            EXPECT_FALSE(Contains(path, foreign)) << path;
        }
    }
    // Checked on the unpacked tree rather than the listing: the shared object named halvernsnmp.so
    // must not sit in usr/bin.
    EXPECT_FALSE(fs::exists(Installed("usr/bin/halvernsnmp.so")))
        << "the library file belongs under lib/, not bin/";
}

TEST_F(PackageTest, ProgramsFindTheirLibrariesThroughARelativeRunPath) {
    for (const char* program : {"usr/bin/snmpwex-cli", "usr/bin/snmpwex"}) {
        // readelf -d prints the dynamic section; exactly one RPATH or RUNPATH line must appear, it
        // must be RUNPATH, and it must hold $ORIGIN/../<libdir>, so the loader looks next to the
        // program's own folder wherever the package was unpacked.
        const ProcessResult dynamic = RunClean({"readelf", "-d", Installed(program).string()});
        ASSERT_TRUE(dynamic.ok()) << dynamic.err;
        std::vector<std::string> searchPaths;
        for (const std::string& line : Lines(dynamic.out)) {
            if (Contains(line, "(RPATH)") || Contains(line, "(RUNPATH)")) {
                searchPaths.push_back(line);
            }
        }
        ASSERT_EQ(searchPaths.size(), 1U) << dynamic.out;
        EXPECT_TRUE(Contains(searchPaths[0], "(RUNPATH)")) << searchPaths[0];
        EXPECT_TRUE(Contains(searchPaths[0], std::string("[$ORIGIN/../") + SNMPWEX_LIBDIR + "]"))
            << searchPaths[0];

        // ldd shows where each library really resolves: no line may point into the build tree or
        // read "not found", and the wrapper must resolve through <root>/usr/bin/../, which proves
        // it was found through $ORIGIN and not through a system path.
        const ProcessResult linked = RunClean({"ldd", Installed(program).string()});
        ASSERT_TRUE(linked.ok()) << linked.err;
        bool wrapperFound = false;
        for (const std::string& line : Lines(linked.out)) {
            EXPECT_FALSE(Contains(line, SNMPWEX_BUILD_DIR)) << line;
            EXPECT_FALSE(Contains(line, "not found")) << line;
            if (Contains(line, "libHalvernSNMPWrapper.so.0 => ")) {
                wrapperFound = true;
                EXPECT_TRUE(Contains(line, "=> " + root_.string() + "/usr/bin/../")) << line;
            }
        }
        EXPECT_TRUE(wrapperFound) << linked.out;
    }
}

// A program of its own finds the wrapper's header and library through the pkg-config file,
// wherever the package was unpacked.
TEST_F(PackageTest, WrapperIsUsableThroughPkgConfig) {
    // PKG_CONFIG_PATH points only at the unpacked pkgconfig folder; the -I and -L flags must name
    // the unpack root, so they follow where the package lies instead of a fixed prefix.
    const std::string pcFolder =
        Installed(std::string("usr/") + SNMPWEX_LIBDIR + "/pkgconfig").string();
    const ProcessResult flags = RunClean({"pkg-config", "--cflags", "--libs", "HalvernSNMPWrapper"},
                                         {"PKG_CONFIG_PATH=" + pcFolder});
    ASSERT_TRUE(flags.ok()) << flags.err;
    EXPECT_TRUE(Contains(flags.out, "-I" + root_.string())) << flags.out;
    EXPECT_TRUE(Contains(flags.out, "-L" + root_.string())) << flags.out;

    const fs::path source = folder_ / "uses_wrapper.c";
    {
        // The inner scope closes the stream, so the source is written out before cc reads it.
        std::ofstream out(source);
        out << "#include <HalvernSNMPWrapper.h>\n"
               "int main(void) { FreeSNMP(); return 0; }\n";
    }
    std::vector<std::string> compile{"cc", source.string(), "-o",
                                     (folder_ / "uses_wrapper").string()};
    // The pkg-config words are split at whitespace and appended after the source file, so the
    // wrapper library comes after the object that needs it, as the linker resolves in order.
    std::istringstream words(flags.out);
    for (std::string word; words >> word;) {
        compile.push_back(word);
    }
    const ProcessResult built = RunClean(compile);
    // Only compiling and linking are checked; the built program is not run.
    EXPECT_TRUE(built.ok()) << built.out << built.err;
}

TEST_F(PackageTest, UnpackedProgramReadsTheUptimeOfTheAgent) {
    const test::SnmpAgent agent;
    const std::string cli = Installed("usr/bin/snmpwex-cli").string();
    // APPDATA points the program's data at a folder inside the temporary folder of the suite.
    const std::vector<std::string> env{"APPDATA=" + (folder_ / "data").string()};

    // Both programs start from the unpacked package (the window only as far as its help).
    const ProcessResult version = RunClean({cli, "--version"}, env);
    EXPECT_TRUE(version.ok()) << version.err;
    EXPECT_EQ(version.out, std::string("snmpwex-cli ") + SNMPWEX_VERSION_TEXT + "\n");
    const ProcessResult help = RunClean({cli, "--help"}, env);
    EXPECT_TRUE(help.ok()) << help.err;
    EXPECT_TRUE(Contains(help.out, "--read-as")) << help.out;
    const ProcessResult windowHelp =
        RunClean({Installed("usr/bin/snmpwex").string(), "--help"}, {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_TRUE(windowHelp.ok()) << windowHelp.err;
    EXPECT_TRUE(Contains(windowHelp.out, "--community")) << windowHelp.out;

    const ProcessResult uptime =
        RunClean({cli, "--host", "127.0.0.1", "--port", std::to_string(agent.port()), "--version",
                  "2c", "--community", std::string(test::kCommunity), "uptime"},
                 env);
    EXPECT_EQ(uptime.exitCode, 0) << uptime.out << uptime.err;
    // The log header carries the program's version.
    for (const std::string& line : {std::string("Halvern Wexbench - ") + SNMPWEX_VERSION_TEXT + " ",
                                    std::string(": Uptime\n"), std::string("sysUpTimeInstance = "),
                                    std::string("hrSystemUptime.0 = "), std::string(": Done\n")}) {
        EXPECT_TRUE(Contains(uptime.out, line)) << line << " not in\n" << uptime.out;
    }
}

TEST_F(PackageTest, ManualPagesRender) {
    struct Page {
        std::string file;
        std::vector<std::string> expected;
    };
    const std::vector<Page> pages{
        {"usr/share/man/man1/snmpwex-cli.1.gz",
         {"snmpwex-cli - test SNMP access to a device from the command line", "--auth-pass-file",
          "--priv-pass-file", "--read-as", "uptime", "snmpwex(1)", SNMPWEX_VERSION_TEXT}},
        {"usr/share/man/man1/snmpwex.1.gz",
         {"snmpwex - test SNMP access to a device in a desktop window", "--community",
          "snmpwex.ini", "snmpwex-cli(1)", SNMPWEX_VERSION_TEXT}},
    };
    for (const Page& page : pages) {
        // man -l reads the file itself instead of searching the manual path; cat as pager keeps
        // the run non-interactive, a fixed width of 100 keeps each expected phrase on one line,
        // and --warnings makes formatting problems appear on stderr, which must stay empty.
        const ProcessResult r = RunClean({"man", "--warnings", "-l", Installed(page.file).string()},
                                         {"MANPAGER=cat", "PAGER=cat", "MANWIDTH=100",
                                          "LC_ALL=C.UTF-8", "MAN_KEEP_FORMATTING="});
        EXPECT_TRUE(r.ok()) << page.file << "\n" << r.err;
        EXPECT_EQ(r.err, "") << page.file;
        for (const std::string& part : page.expected) {
            EXPECT_TRUE(Contains(r.out, part)) << part << " not in " << page.file << "\n" << r.out;
        }
        // Every line of the page's include file was taken as what it is: none is left as text.
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            // Only the first non-space character of each rendered line is looked at; a blank line
            // yields npos and passes, and a line opening with '>', '<' or '[' counts as text left
            // over from the include file.
            const std::size_t first = line.find_first_not_of(' ');
            EXPECT_TRUE(first == std::string::npos ||
                        (line[first] != '>' && line[first] != '<' && line[first] != '['))
                << page.file << ": " << line;
        }
    }
}

TEST_F(PackageTest, DesktopEntryIsValid) {
    const ProcessResult r = RunClean(
        {"desktop-file-validate", Installed("usr/share/applications/snmpwex.desktop").string()});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    // Success alone is not enough: any message on either stream fails the test, so hints and
    // warnings count as well.
    EXPECT_EQ(r.out + r.err, "");
}

TEST_F(PackageTest, BashCompletionOffersRequestsOptionsAndChoices) {
    struct Case {
        std::string words;  // the command line up to the word being completed
        std::string expected;
    };
    const std::vector<Case> cases{
        {"snmpwex-cli ''",
         "uptime counter32 counter64 get walk interfaces oidlib script multiget diagnose"},
        {"snmpwex-cli --host h d", "diagnose"},
        {"snmpwex-cli --host h c", "counter32 counter64"},
        {"snmpwex-cli --version ''", "1 2c 3"},
        {"snmpwex-cli --auth ''", "md5 sha sha224 sha256 sha384 sha512"},
        {"snmpwex-cli --auth = sha3", "sha384"},
        {"snmpwex-cli --priv ''", "des aes aes192 aes256 aes192c aes256c"},
        {"snmpwex-cli --priv aes1", "aes192 aes192c"},
        {"snmpwex-cli --read-as ''", "string integer float hex"},
        {"snmpwex-cli --re", "--read-as --repeat"},
        {"snmpwex-cli --bu", "--bulk"},
        {"snmpwex-cli --bulk = 5 w", "walk"},
        {"snmpwex-cli --count 3 walk ''", ""},
        {"snmpwex-cli --version 3 uptime --hide", "--hide-datatype"},
    };
    const std::string completion =
        Installed("usr/share/bash-completion/completions/snmpwex-cli").string();
    for (const Case& c : cases) {
        // The script sources the completion file, builds COMP_WORDS from the case with bash word
        // splitting, points COMP_CWORD at the last word and prints COMPREPLY joined by spaces; for
        // "snmpwex-cli --host h c" there are four words, COMP_CWORD is 3 and "c" completes to the
        // two counter requests, while '' stands for an empty word being completed.
        const std::string script = "source '" + completion + "'\nCOMP_WORDS=(" + c.words +
                                   ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_snmpwex_cli\n"
                                   "echo \"${COMPREPLY[*]}\"\n";
        // --norc and --noprofile keep the user's own bash setup from changing the completions.
        const ProcessResult r = RunClean({"bash", "--norc", "--noprofile", "-c", script});
        EXPECT_TRUE(r.ok()) << r.err;
        EXPECT_EQ(r.out, c.expected + "\n") << c.words;
    }
}

TEST_F(PackageTest, LintianFindsNoErrors) {
    // lintian gets 300 seconds; the timeout, the exit code and every line with lintian's "E: "
    // prefix are checked separately, so each kind of failure shows on its own.
    const ProcessResult r =
        RunClean({"lintian", "--no-tag-display-limit", deb_.string()}, {}, 300s);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const std::string& line : Lines(r.out)) {
        EXPECT_FALSE(StartsWith(line, "E: ")) << line;
    }
    // Warnings are allowed; they are shown for the record.
    std::cout << r.out;
}

}  // namespace
}  // namespace snmpwex
