/*
 * Tests TSyncLog, a logger whose callers hand it lines that end up appended to a file with CR LF
 * endings. Callers queue lines; a writer appends them, and flush, Stop or destruction wait for
 * that work. The helpers give each test its own throwaway folder, read files back as CR LF lines,
 * and build 100-byte lines so size limits can be hit exactly. HeaderLog supplies a header through
 * the GetHeader override. The tests cover file names, the entry prefix, ordering under concurrent
 * callers, partial lines, switching between alternating files, resuming the newest file, file
 * mode, and what happens when the file cannot be opened or written.
 */
#include "framework/SyncLog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace snmpwex;
namespace fs = std::filesystem;

namespace {

// Makes a uniquely named folder under the system temp folder and deletes it with everything inside
// when the object goes out of scope, so tests never see each other's files.
class TempDir {
  public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "synclog-XXXXXX").string();
        // mkdtemp overwrites the trailing XXXXXX in place, so the buffer must be writable and end
        // in exactly those six characters; the filled-in name is what path_ keeps.
        if (::mkdtemp(tmpl.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = tmpl;
    }
    ~TempDir() {
        // Errors are ignored because a destructor must not throw, and a leftover temp folder does
        // not affect any result.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Only builds the path; nothing is created, so a test can name files and folders that do not
    // exist yet.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

// Binary mode keeps every CR byte so readLines can split on CR LF; a missing file reads as an
// empty string, which readLines turns into no lines.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Lines of a CR LF text file, without their line ends.
std::vector<std::string> readLines(const std::string& path) {
    const std::string text = readFile(path);
    std::vector<std::string> lines;
    size_t start = 0;
    // A lone LF stays inside its line, and a final CR LF adds no empty line because start then
    // equals the size; for example "a\r\nb\r\n" gives "a" and "b".
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A 98-character line that, with its CR LF, takes exactly 100 bytes.
std::string line100(int n) {
    std::string s = "line " + std::to_string(n) + " ";
    s.resize(98, 'x');
    return s;
}

// Passes true as the second TSyncLog argument, like the other tests, and adds only a fixed header.
class HeaderLog : public TSyncLog {
  public:
    HeaderLog(std::string name, std::string header)
        : TSyncLog(std::move(name), true), header_(std::move(header)) {}
    // Stop runs here, before the base destructor, so the GetHeader override and header_ still
    // exist for any work Stop finishes.
    ~HeaderLog() override { Stop(); }
    std::string GetHeader() override { return header_; }

  private:
    std::string header_;
};

}  // namespace

TEST(SyncLogNames, AlternatingFileNames) {
    // With a positive alternate, " (id)" goes before the extension, zero-padded to the digit count
    // of maxid: maxid 10 turns 1 into "01", maxid 100 turns 7 into "007". Zero or a negative
    // alternate leaves the base name as it is. Only the last path component is searched for a dot,
    // so "/var/x.d/snmp" gets the suffix at the end, and "snmp.old.log" splits at its last dot.
    struct Case {
        std::string base;
        int32_t alternate;
        int32_t maxid;
        int id;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"snmp.log", 67108864, 2, 1, "snmp (1).log"},
        {"snmp.log", 67108864, 2, 2, "snmp (2).log"},
        {"snmp.log", 1, 10, 1, "snmp (01).log"},
        {"snmp.log", 1, 10, 10, "snmp (10).log"},
        {"snmp.log", 1, 100, 7, "snmp (007).log"},
        {"snmp.log", 0, 2, 1, "snmp.log"},
        {"snmp.log", -5, 2, 2, "snmp.log"},
        {"/var/x.d/snmp", 10, 2, 1, "/var/x.d/snmp (1)"},
        {"/a/b.c/snmp.old.log", 10, 2, 2, "/a/b.c/snmp.old (2).log"},
    };
    for (const auto& c : cases) {
        TSyncLog log(c.base, true);
        log.setAlternate(c.alternate);
        log.setMaxid(c.maxid);
        EXPECT_EQ(log.getfilenameid(c.id), c.expected) << c.base << " id " << c.id;
    }
    // Defaults of a fresh log: alternation is on, so filename() already carries the " (1)" suffix.
    TSyncLog log("snmp.log", true);
    EXPECT_EQ(log.filename(), "snmp (1).log");
    EXPECT_EQ(log.maxlines(), 1000);
    EXPECT_EQ(log.Alternate(), 67108864);
    EXPECT_EQ(log.maxid(), 2);
}

TEST(SyncLogNames, DateInFileName) {
    // With adddate set, the "%s" in the name becomes the local date as YYYYMMDD; alternate 0 keeps
    // the " (n)" suffix out of the name.
    TSyncLog log("log_%s.txt", true);
    log.setAdddate(true);
    log.setAlternate(0);
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &tm);
    EXPECT_EQ(log.filename(), std::string("log_") + date + ".txt");
}

TEST(SyncLogPrefix, TimeAndPaddedThreadId) {
    const std::string prefix = TSyncLog::getLogentryPrefix();
    // Expected shape is "YYYY-MM-DD HH:MM:SS.mmm (tid) ", with the thread id zero-padded to at
    // least five digits and a trailing space.
    const std::regex pattern(R"(^(\d{4})-(\d{2})-(\d{2}) \d{2}:\d{2}:\d{2}\.\d{3} \((\d{5,})\) $)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(prefix, m, pattern)) << prefix;
    // The id must be the kernel thread id of the calling thread, obtained through the raw gettid
    // system call.
    EXPECT_EQ(std::stol(m[4].str()), static_cast<long>(::syscall(SYS_gettid)));
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(std::stoi(m[1].str()), tm.tm_year + 1900);
}

TEST(SyncLogWriter, EveryLineQueuedBeforeDestructionIsWritten) {
    TempDir dir;
    const std::string name = dir.file("burst.log");
    constexpr int kThreads = 4;
    constexpr int kLines = 1500;  // more than the queue limit, so callers also wait for room
    {
        // The closing brace destroys the log after all threads have joined, so the check below
        // shows that destruction writes every line still queued.
        TSyncLog log(name, true);
        log.setAlternate(0);
        log.Start();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&log, t] {
                for (int i = 0; i < kLines; ++i) {
                    log.log("t" + std::to_string(t) + " " + std::to_string(i));
                }
            });
        }
        for (auto& th : threads) {
            th.join();
        }
    }
    const auto lines = readLines(name);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // Each thread's lines arrive complete and in the order it queued them.
    std::vector<int> next(kThreads, 0);
    for (const auto& l : lines) {
        // The thread number is read from the second character of "t<digit> <n>", which works
        // because kThreads stays below 10.
        const int t = l[1] - '0';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(l, "t" + std::to_string(t) + " " + std::to_string(next[t]));
        ++next[t];
    }
}

TEST(SyncLogWriter, FlushMakesQueuedLinesVisible) {
    TempDir dir;
    const std::string name = dir.file("flush.log");
    TSyncLog log(name, true);
    log.setAlternate(0);
    log.Start();
    for (int i = 0; i < 200; ++i) {
        log.log("l" + std::to_string(i));
    }
    // The file is read while the log still exists, so flush alone must have written all 200 lines.
    log.flush();
    const auto lines = readLines(name);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.back(), "l199");
}

TEST(SyncLogWriter, PartialLinesAreQueuedOnceLongEnough) {
    TempDir dir;
    const std::string name = dir.file("partial.log");
    {
        TSyncLog log(name, true);
        log.setAlternate(0);
        log.Start();
        // The second argument is a minimum length: text collects in a partial line until it has at
        // least 5 characters, and then the whole collected text is queued as one line.
        log.log("ab", 5);
        log.log("cd", 5);
        log.log("efg", 5);  // "abcdefg" reaches 5 characters
        log.log("hi", 5);   // stays in the partial line
    }
    EXPECT_EQ(readLines(name), std::vector<std::string>{"abcdefg"});
}

TEST(SyncLogWriter, AlternatesAtSizeLimitAndEmptiesTheNextFile) {
    TempDir dir;
    const std::string base = dir.file("alt.log");
    // Leftover content in the second file must be gone when the writer switches to it.
    {
        // Sets up the second file with old content and an old timestamp, while the first file is
        // created empty and therefore newer.
        std::ofstream(dir.file("alt (2).log")) << "stale\r\n";
        // Make the first file the most recently used so the writer starts with it.
        std::ofstream(dir.file("alt (1).log")).flush();
        const std::string older = dir.file("alt (2).log");
        struct timespec times[2] = {{1000, 0}, {1000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, older.c_str(), times, 0), 0);
    }
    {
        TSyncLog log(base, true);
        log.setAlternate(1000);  // a file switches once its 128-byte blocks exceed 1000 bytes
        log.setMaxid(2);
        log.Start();
        for (int i = 0; i < 30; ++i) {
            log.log(line100(i));
        }
    }
    // 11 lines make 1100 bytes = 8 blocks = 1024 > 1000: each file takes 11 lines.
    std::vector<std::string> second;
    for (int i = 11; i < 22; ++i) {
        second.push_back(line100(i));
    }
    std::vector<std::string> first;
    for (int i = 22; i < 30; ++i) {
        first.push_back(line100(i));
    }
    EXPECT_EQ(readLines(dir.file("alt (2).log")), second);
    EXPECT_EQ(readLines(dir.file("alt (1).log")), first);
    // With alternation on, every name carries a suffix, so the plain base name is never created.
    EXPECT_FALSE(fs::exists(base));
}

TEST(SyncLogWriter, ContinuesWithTheLastUsedFile) {
    TempDir dir;
    const std::string one = dir.file("cont (1).log");
    const std::string two = dir.file("cont (2).log");
    std::ofstream(one) << "old one\r\n";
    std::ofstream(two) << "old two\r\n";
    // Only the timestamps decide which file is newer; "(2)" gets the later one, so the new line
    // must be appended there and "(1)" must stay untouched.
    struct timespec older[2] = {{1000, 0}, {1000, 0}};
    struct timespec newer[2] = {{2000, 0}, {2000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, one.c_str(), older, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, two.c_str(), newer, 0), 0);
    {
        // This log uses the one-argument constructor and has no Start call, yet "new" must still
        // reach the file once the log is destroyed.
        TSyncLog log(dir.file("cont.log"));
        log.log("new");
    }
    EXPECT_EQ(readLines(one), std::vector<std::string>{"old one"});
    EXPECT_EQ(readLines(two), (std::vector<std::string>{"old two", "new"}));
}

TEST(SyncLogWriter, NewFileStartsWithFirstLineAndHeaderWhenSet) {
    struct Case {
        std::string firstLine;
        std::string header;
        std::vector<std::string> expected;
    };
    // An empty first line or header is left out rather than written as an empty line, and the
    // first line always comes before the header.
    const std::vector<Case> cases = {
        {"", "", {"entry"}},
        {"first", "", {"first", "entry"}},
        {"", "header", {"header", "entry"}},
        {"first", "header", {"first", "header", "entry"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string name = dir.file("sub/dir/new.log");  // folders are created
        {
            HeaderLog log(name, c.header);
            log.setAlternate(0);
            log.setFirstLine(c.firstLine);
            log.Start();
            log.log("entry");
        }
        EXPECT_EQ(readLines(name), c.expected) << c.firstLine << "/" << c.header;
        // An existing file is appended to without a second first line or header.
        {
            HeaderLog log(name, c.header);
            log.setAlternate(0);
            log.setFirstLine(c.firstLine);
            log.Start();
            log.log("again");
        }
        auto expected = c.expected;
        expected.push_back("again");
        EXPECT_EQ(readLines(name), expected);
    }
}

TEST(SyncLogWriter, NewFileIsPrivateToItsOwner) {
    TempDir dir;
    const std::string name = dir.file("private.log");
    // The umask is process-wide, so it is restored right after the log is destroyed; with it at 0,
    // the file mode comes only from what the writer requests.
    const mode_t old = ::umask(0);  // even a permissive umask must not open the file up
    {
        TSyncLog log(name, true);
        log.setAlternate(0);
        log.Start();
        log.log("secret");
    }
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    // Only the owner may read and write: 0600 with no set-id or sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(SyncLogWriter, DeadWriterDoesNotBlockCallers) {
    TempDir dir;
    // The folder cannot be created because a regular file sits where it should go.
    std::ofstream(dir.file("blocker")) << "x";
    const std::string name = dir.file("blocker/sub/dead.log");
    TSyncLog log(name, true);
    log.setAlternate(0);
    // maxlines is set low so that the 50 lines go far past the queue limit, and the test shows
    // that callers do not block once the writer has given up.
    log.setMaxlines(10);
    log.Start();
    constexpr int kLines = 50;  // far beyond the queue limit
    for (int i = 0; i < kLines; ++i) {
        log.log("line " + std::to_string(i));
    }
    log.flush();
    EXPECT_TRUE(log.writerDead());
    EXPECT_EQ(log.droppedLines(), static_cast<uint64_t>(kLines));
    // FatalError must start with "Synclog Error: " and contain a "Filename:" line naming the file
    // that could not be opened.
    EXPECT_EQ(log.FatalError().rfind("Synclog Error: ", 0), 0u) << log.FatalError();
    EXPECT_NE(log.FatalError().find("\nFilename: " + name), std::string::npos);

    log.setNocache(true);  // waiting for an empty queue must not hang either
    log.log("after");
    EXPECT_EQ(log.droppedLines(), static_cast<uint64_t>(kLines + 1));
}

TEST(SyncLogWriter, LinesThatCannotBeWrittenAreDroppedAndCounted) {
    // Every write to this device fails with "no space left".
    TSyncLog log("/dev/full", true);
    log.setAlternate(0);
    log.Start();
    log.log("first");
    log.flush();  // waits for the failed pass, not forever
    EXPECT_EQ(log.droppedLines(), 1u);
    // A failed write counts its lines as dropped, but the writer keeps running, unlike the failure
    // to open the file above.
    EXPECT_FALSE(log.writerDead());  // a failed write does not end the writer
    for (int i = 0; i < 5; ++i) {
        log.log("more " + std::to_string(i));
    }
    log.Stop();  // lines still queued when stopping are given up after the next failure
    EXPECT_EQ(log.droppedLines(), 6u);
}
