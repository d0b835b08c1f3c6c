// Program-wide start and stop of the wrapper library: temporary folders, index repair and
// the start-up result, against the real SNMP library file placed beside this binary.
#include "snmpclient/SnmpLibraryStartup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "wrapper/HalvernSNMPWrapper.h"

namespace fs = std::filesystem;

namespace {

// Reads /proc/self/exe, so paths are relative to the test binary rather than to the working
// directory.
fs::path exeFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

void writeFile(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the next step runs.
    std::ofstream(file, std::ios::binary) << content;
}

// Everything below a folder with size and modification time, to tell whether it changed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> result;
    std::error_code ec;
    // An error while iterating simply ends the walk, so a missing folder gives an empty snapshot
    // instead of an exception.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        const auto size = it->is_regular_file(e) ? it->file_size(e) : 0;
        const auto time = fs::last_write_time(it->path(), e).time_since_epoch().count();
        // Each entry maps its path to "size@ticks", with size 0 for anything that is not a regular
        // file. Any change in size or modification time therefore changes the map.
        result[it->path().string()] = std::to_string(size) + "@" + std::to_string(time);
    }
    return result;
}

// A folder left by a run that ended long ago: changed an hour back.
void ageFolder(const fs::path& folder) {
    // Backdated one hour so the start code treats the folder as left from an old run, not as just
    // created.
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// A temporary folder in use by another running copy of the program.
class HeldFolder {
  public:
    explicit HeldFolder(const fs::path& folder) {
        fs::create_directories(folder);
        // A non-blocking exclusive flock on snmpwex.lock marks the folder as held by a running
        // program. The lock lasts until the destructor closes the descriptor, and O_CLOEXEC keeps
        // the descriptor out of child processes.
        ffd = open((folder / "snmpwex.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (ffd < 0 || flock(ffd, LOCK_EX | LOCK_NB) != 0) {
            throw std::runtime_error("cannot hold " + folder.string());
        }
    }
    ~HeldFolder() { close(ffd); }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

  private:
    int ffd = -1;
};

class SnmpLibraryStartup : public ::testing::Test {
  protected:
    // Each test gets its own root with a data folder. The persist folder is only named here; tests
    // that need mib_indexes create it through writeFile.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "startuptest-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        locations.dataFolder = root / "data";
        locations.source = exeFolder() / "halvernsnmp.so";
        locations.persistFolder = root / "persist";
        fs::create_directories(locations.dataFolder);
    }
    void TearDown() override {
        // Stops the library before deleting root, even when the test already stopped it.
        // RestartMovesToAFreshFolderAndStopCleansUp shows that a second stop is tolerated.
        StopSNMPLibrary();
        fs::remove_all(root);
    }
    fs::path data(const std::string& name) const { return locations.dataFolder / name; }
    std::set<std::string> tempFolders() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(locations.dataFolder)) {
            // rfind with position 0 is a prefix test, so every name beginning with dlltemp counts,
            // including dlltemp12.
            if (entry.path().filename().string().rfind("dlltemp", 0) == 0) {
                names.insert(entry.path().filename().string());
            }
        }
        return names;
    }

    fs::path root;
    TSNMPLibraryLocations locations;
};

// All three dlltemp folders are old and unlocked, so the start removes them and takes plain
// dlltemp. other/ lacks the prefix and survives. snmp1.so shows that the first library copy was
// made.
TEST_F(SnmpLibraryStartup, RemovesStaleFoldersAndStartsInDlltemp) {
    writeFile(data("dlltemp/old.txt"), "left over");
    fs::create_directories(data("dlltemp1"));
    writeFile(data("dlltemp7/snmp3/deep"), "x");
    writeFile(data("other/keep.txt"), "keep");
    for (const char* name : {"dlltemp", "dlltemp1", "dlltemp7"}) {
        ageFolder(data(name));
    }

    ASSERT_EQ(StartSNMPLibrary(locations), 0);
    EXPECT_EQ(SNMPLibraryStartResult(), 0);
    EXPECT_EQ(SNMPLibraryTempFolder(), data("dlltemp/"));
    EXPECT_EQ(tempFolders(), std::set<std::string>{"dlltemp"});
    EXPECT_FALSE(fs::exists(data("dlltemp/old.txt")));
    EXPECT_TRUE(fs::exists(data("dlltemp/snmp1.so")));
    EXPECT_TRUE(fs::exists(data("other/keep.txt")));
    // Index 1 is the first pool instance.
    EXPECT_EQ(StartSession3(true, false, 0), 1) << "the pool runs";
}

// The start takes the lowest free name in the order dlltemp, dlltemp1, dlltemp2 and so on. With
// dlltemp and dlltemp2 held, that is dlltemp1. A plain file named dlltemp cannot serve as the
// folder either.
TEST_F(SnmpLibraryStartup, FolderInUseLeadsToTheNextFreeNumber) {
    const struct {
        const char* what;
        std::vector<std::string> held;
        bool dlltempIsAFile;
        std::string expected;
    } cases[] = {
        {"dlltemp in use", {"dlltemp"}, false, "dlltemp1"},
        {"dlltemp and dlltemp1 in use", {"dlltemp", "dlltemp1"}, false, "dlltemp2"},
        {"gap is used first", {"dlltemp", "dlltemp2"}, false, "dlltemp1"},
        {"dlltemp is not a folder", {}, true, "dlltemp1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The data folder is rebuilt for each case so that folders from one case cannot affect the
        // next.
        fs::remove_all(locations.dataFolder);
        fs::create_directories(locations.dataFolder);
        std::vector<std::unique_ptr<HeldFolder>> held;
        for (const auto& name : c.held) {
            held.push_back(std::make_unique<HeldFolder>(data(name)));
            // A file in each held folder; the checks below use it to show that neither the start
            // nor the stop touches a folder another program holds.
            writeFile(data(name + "/snmp1.so"), "in use");
        }
        if (c.dlltempIsAFile) {
            writeFile(data("dlltemp"), "a file");
        }
        ASSERT_EQ(StartSNMPLibrary(locations), 0);
        EXPECT_EQ(SNMPLibraryTempFolder(), data(c.expected + "/"));
        for (const auto& name : c.held) {
            EXPECT_TRUE(fs::exists(data(name + "/snmp1.so"))) << name << " was touched";
        }
        StopSNMPLibrary();
        EXPECT_FALSE(fs::exists(data(c.expected))) << "the stop removes its own folder";
        for (const auto& name : c.held) {
            EXPECT_TRUE(fs::exists(data(name + "/snmp1.so"))) << "the stop keeps " << name;
        }
    }
}

// Only an old folder whose lock nobody holds is removed. A recently changed folder might belong to
// a program that has created it but not yet locked it, so it is spared whether or not the lock
// file exists. When dlltemp is spared, the start falls back to dlltemp1.
TEST_F(SnmpLibraryStartup, CleanUpSparesFoldersThatMayBeOnTheirWayToBeingLocked) {
    struct Case {
        const char* what;
        bool aged;
        bool withLockFile;
        bool held;
        bool removed;
    };
    const Case cases[] = {
        {"old, no lock file", true, false, false, true},
        {"old, lock file not held", true, true, false, true},
        {"old, held", true, true, true, false},
        {"just created, no lock file yet", false, false, false, false},
        {"just created, lock file not yet held", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(locations.dataFolder);
        writeFile(data("dlltemp/marker"), "another program's folder");
        std::unique_ptr<HeldFolder> held;
        if (c.held) {
            held = std::make_unique<HeldFolder>(data("dlltemp"));
        } else if (c.withLockFile) {
            // The lock file exists, but nothing holds a lock on it.
            writeFile(data("dlltemp/snmpwex.lock"), "");
        }
        if (c.aged) {
            ageFolder(data("dlltemp"));
        }
        ASSERT_EQ(StartSNMPLibrary(locations), 0);
        EXPECT_EQ(fs::exists(data("dlltemp/marker")), !c.removed);
        EXPECT_EQ(SNMPLibraryTempFolder(), data(c.removed ? "dlltemp/" : "dlltemp1/"));
        StopSNMPLibrary();
        EXPECT_EQ(fs::exists(data("dlltemp/marker")), !c.removed)
            << "the stop deletes only the folder it holds";
        // In the spared cases dlltemp1 was the start's own folder and the stop removed it. In the
        // removed cases it was never created.
        EXPECT_FALSE(fs::exists(data("dlltemp1")));
    }
}

// Stopping removes only the folder this program holds, even when other folders are old and unheld.
// Cleaning those up is left to the next start.
TEST_F(SnmpLibraryStartup, StopLeavesFoldersItDoesNotHold) {
    ASSERT_EQ(StartSNMPLibrary(locations), 0);
    ASSERT_EQ(SNMPLibraryTempFolder(), data("dlltemp/"));
    // Left behind by another program, long ago, and nobody holds them.
    writeFile(data("dlltemp3/snmp1.so"), "x");
    ageFolder(data("dlltemp3"));
    StopSNMPLibrary();
    EXPECT_FALSE(fs::exists(data("dlltemp")));
    EXPECT_TRUE(fs::exists(data("dlltemp3/snmp1.so")));
    // The next start takes them away.
    ASSERT_EQ(StartSNMPLibrary(locations), 0);
    EXPECT_EQ(tempFolders(), std::set<std::string>{"dlltemp"});
}

TEST_F(SnmpLibraryStartup, RestartMovesToAFreshFolderAndStopCleansUp) {
    ASSERT_EQ(StartSNMPLibrary(locations), 0);
    // The first SNMPv3 session after a start takes instance 1.
    ASSERT_EQ(StartSession3(true, false, 3), 1);
    writeFile(data("dlltemp/marker"), "from the first start");
    const HeldFolder other(data("dlltemp5"));

    // The restart releases dlltemp, takes it again as the lowest free name and finds it emptied.
    // The held dlltemp5 is left alone, both here and at the stop.
    ASSERT_EQ(RestartSNMPLibrary(), 0);
    EXPECT_EQ(SNMPLibraryTempFolder(), data("dlltemp/"));
    EXPECT_FALSE(fs::exists(data("dlltemp/marker")));
    EXPECT_EQ(StartSession3(true, false, 3), 1) << "a new pool: instance 1 is free again";

    StopSNMPLibrary();
    // Once the library is stopped, there is no pool to open sessions from, and the temporary
    // folder path is cleared.
    EXPECT_EQ(StartSession3(false, false, 0), HSW_NO_POOL);
    EXPECT_EQ(tempFolders(), std::set<std::string>{"dlltemp5"});
    EXPECT_TRUE(SNMPLibraryTempFolder().empty());
}

TEST_F(SnmpLibraryStartup, MissingLibraryFileIsTheStartResult) {
    // A missing source file makes the start return the negative errno, which is also kept as the
    // start result; no pool is created.
    locations.source = root / "absent" / "halvernsnmp.so";
    EXPECT_EQ(StartSNMPLibrary(locations), -ENOENT);
    EXPECT_EQ(SNMPLibraryStartResult(), -ENOENT);
    EXPECT_EQ(StartSession3(true, false, 0), HSW_NO_POOL);
}

TEST_F(SnmpLibraryStartup, TemporaryFolderThatCannotBeCreatedEndsTheWait) {
    writeFile(root / "plainfile", "not a folder");
    // The data folder is a plain file, so every attempt to create a temporary folder fails with
    // ENOTDIR. tempFolderAttempts caps the number of tries, and the error is returned without
    // InitSNMP ever running.
    locations.dataFolder = root / "plainfile";
    locations.tempFolderAttempts = 3;
    EXPECT_EQ(StartSNMPLibrary(locations), -ENOTDIR);
    EXPECT_EQ(StartSession3(false, false, 0), HSW_NO_POOL) << "InitSNMP is not called";
    EXPECT_TRUE(SNMPLibraryTempFolder().empty());
}

TEST_F(SnmpLibraryStartup, DefaultsArePlacedBesideTheProgram) {
    // APPDATA is saved and restored right after the call, or unset if it was unset before, so
    // other tests see the original environment.
    const char* old = std::getenv("APPDATA");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("APPDATA", (root / "appdata").c_str(), 1);
    const TSNMPLibraryLocations defaults = DefaultSNMPLibraryLocations();
    saved ? setenv("APPDATA", saved->c_str(), 1) : unsetenv("APPDATA");

    // With APPDATA set, the defaults are: data folder APPDATA/snmpwex, library beside the binary,
    // persist folder /var/lib/snmp and 50 tries.
    EXPECT_EQ(defaults.dataFolder, root / "appdata" / "snmpwex");
    EXPECT_EQ(defaults.source, exeFolder() / "halvernsnmp.so");
    EXPECT_TRUE(fs::is_regular_file(defaults.source)) << "the build places the SNMP library";
    EXPECT_EQ(defaults.persistFolder, fs::path("/var/lib/snmp"));
    EXPECT_EQ(defaults.tempFolderAttempts, 50);
}

// An installed program finds the library under lib/<arch>/snmpwex/ beside its bin/ folder;
// the copy beside the program, as in the build tree, wins when both exist.
TEST_F(SnmpLibraryStartup, LibraryBesideTheProgramElseWhereAnInstallPutsIt) {
    const fs::path bin = root / "usr" / "bin";
    const fs::path beside = bin / "halvernsnmp.so";
    // The installed location is relative to usr, as given by SNMPWEX_TEST_INSTALLED_SNMP_LIBRARY.
    const fs::path installed = root / "usr" / SNMPWEX_TEST_INSTALLED_SNMP_LIBRARY;
    struct Case {
        const char* what;
        bool besideExists;
        bool installedExists;
        fs::path expected;
    };
    // With neither file present, the path beside the program is returned anyway. A start then
    // reports it as missing, as in MissingLibraryFileIsTheStartResult.
    const std::vector<Case> cases{
        {"only beside the program", true, false, beside},
        {"only installed", false, true, installed},
        {"both", true, true, beside},
        {"neither", false, false, beside},
    };
    for (const Case& c : cases) {
        fs::remove_all(root / "usr");
        fs::create_directories(bin);
        if (c.besideExists) {
            writeFile(beside, "beside");
        }
        if (c.installedExists) {
            writeFile(installed, "installed");
        }
        EXPECT_EQ(SNMPLibrarySourceFor(bin), c.expected) << c.what;
    }
}

TEST_F(SnmpLibraryStartup, UnusableDataFolderIsAFailedStart) {
    writeFile(root / "plainfile", "not a folder");
    const char* old = std::getenv("APPDATA");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    // APPDATA points below a plain file, so the default data folder cannot be created. The start
    // without arguments uses the defaults.
    setenv("APPDATA", (root / "plainfile" / "appdata").c_str(), 1);
    const int32_t result = StartSNMPLibrary();
    saved ? setenv("APPDATA", saved->c_str(), 1) : unsetenv("APPDATA");

    EXPECT_EQ(result, -ENOTDIR);
    EXPECT_EQ(SNMPLibraryStartResult(), -ENOTDIR);
    EXPECT_EQ(StartSession3(false, false, 0), HSW_NO_POOL);
}

TEST_F(SnmpLibraryStartup, WritesOnlyIntoTheDataFolder) {
    fs::create_directories(root / "home");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    // HOME points to an empty folder so that any write into the home directory is caught.
    // Snapshots of /var/lib/snmp and of the program folder are compared before and after.
    setenv("HOME", (root / "home").c_str(), 1);
    const auto system = snapshot("/var/lib/snmp");
    const auto programFolder = snapshot(exeFolder());

    ASSERT_EQ(StartSNMPLibrary(locations), 0);
    const int32_t index = StartSession3(true, false, 4);
    ASSERT_EQ(index, 1);
    oid name[MAX_OID_LEN];
    size_t length = MAX_OID_LEN;
    // length goes in as the capacity of name. A result of 1 means the session's instance parsed
    // the OID.
    EXPECT_EQ(hsw_read_objid(index, ".1.3.6.1.2.1.1.1.0", name, &length), 1);
    EndSession(index);
    ASSERT_EQ(RestartSNMPLibrary(), 0);
    EXPECT_TRUE(fs::is_directory(data("dlltemp/snmp1"))) << "copies keep their files inside";
    StopSNMPLibrary();
    setenv("HOME", savedHome.c_str(), 1);

    EXPECT_EQ(snapshot("/var/lib/snmp"), system);
    EXPECT_EQ(snapshot(exeFolder()), programFolder);
    EXPECT_TRUE(fs::is_empty(root / "home"));
    // Every path under root must lie inside the data folder or be the home folder itself, so even
    // locations.persistFolder must never be created.
    for (const auto& [path, stamp] : snapshot(root)) {
        const bool inside =
            path.rfind(locations.dataFolder.string(), 0) == 0 || path == (root / "home").string();
        EXPECT_TRUE(inside) << path;
    }
}

// Index repair: which integer-named files survive.
TEST(CheckMibIndexes, DeletesAllNumberedFilesWhenOneIsDamaged) {
    // If any numbered file is damaged, every numbered file is deleted. A file is damaged when it
    // is non-empty and shorter than 4 bytes, or longer and not starting with "DIR ". Empty files
    // are sound. A name containing any non-digit is never touched, while leading zeros still count
    // as a number. For example, "DIR" is 3 bytes and damaged, while exactly "DIR " is sound.
    const struct {
        const char* what;
        std::map<std::string, std::string> files;
        std::set<std::string> remaining;
    } cases[] = {
        {"two bytes", {{"17", "ab"}, {"18", "DIR /x\n"}, {"abc", "zz"}}, {"abc"}},
        {"sound and empty", {{"17", "DIR /usr/share\n"}, {"18", ""}}, {"17", "18"}},
        {"wrong head", {{"5", "XXXX long"}, {"6", "DIR x"}}, {}},
        {"three bytes", {{"1", "DIR"}, {"2", "DIR y"}}, {}},
        {"exactly the head", {{"1", "DIR "}}, {"1"}},
        {"leading zeros count", {{"0017", "a"}, {"18", "DIR z"}}, {}},
        {"names that are no number",
         {{"abc", "x"}, {"17a", "y"}, {"-1", "z"}},
         {"abc", "17a", "-1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder so that leftovers cannot carry over between cases.
        std::string pattern = (fs::temp_directory_path() / "mibidx-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path folder = pattern;
        for (const auto& [name, content] : c.files) {
            writeFile(folder / "mib_indexes" / name, content);
        }
        CheckMibIndexes(folder);
        std::set<std::string> remaining;
        for (const auto& entry : fs::directory_iterator(folder / "mib_indexes")) {
            remaining.insert(entry.path().filename().string());
        }
        EXPECT_EQ(remaining, c.remaining);
        fs::remove_all(folder);
    }
}

TEST_F(SnmpLibraryStartup, RepairsDamagedIndexesBeforeStarting) {
    // The start applies the same repair to persistFolder/mib_indexes. The damaged 17 takes the
    // sound 18 with it.
    writeFile(locations.persistFolder / "mib_indexes" / "17", "ab");
    writeFile(locations.persistFolder / "mib_indexes" / "18", "DIR /usr/share/snmp/mibs\n");
    ASSERT_EQ(StartSNMPLibrary(locations), 0);
    EXPECT_TRUE(fs::is_empty(locations.persistFolder / "mib_indexes"));
}

TEST_F(SnmpLibraryStartup, IndexFileThatCannotBeDeletedStopsTheStart) {
    const fs::path locked = locations.persistFolder / "mib_indexes" / "18";
    writeFile(locations.persistFolder / "mib_indexes" / "17", "ab");
    writeFile(locked, "DIR /x\n");
    // An immutable file resists deletion even for root.
    const int fd = open(locked.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    bool immutable = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (immutable) {
        flags |= FS_IMMUTABLE_FL;
        immutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!immutable) {
        close(fd);
        GTEST_SKIP() << "immutable files are not available here";
    }
    try {
        StartSNMPLibrary(locations);
        ADD_FAILURE() << "the start went on";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Could not delete index file " + locked.string());
    }
    // The immutable flag is cleared again so that TearDown can remove root.
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    EXPECT_EQ(StartSession3(false, false, 0), HSW_NO_POOL);
}

}  // namespace
