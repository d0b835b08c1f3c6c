/*
 * Checks where DataFolder places the program's data folder and how ComputerName picks a name. Each
 * case sets or clears environment variables through ScopedEnv, and every path it sets points into
 * a temporary root that SetUp creates and TearDown removes.
 */
#include "framework/PlatformPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one scope and puts the old value back.
class ScopedEnv {
  public:
    // Saves the current value before changing it; a std::nullopt value unsets the variable rather
    // than setting it to empty text.
    ScopedEnv(const char* name, std::optional<std::string> value) : fname(name) {
        if (const char* old = std::getenv(name)) {
            fold = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // Restores the saved value, or unsets the variable if it was absent before; nested instances
    // undo their changes in reverse order.
    ~ScopedEnv() {
        if (fold) {
            setenv(fname, fold->c_str(), 1);
        } else {
            unsetenv(fname);
        }
    }
    // A copy would restore the same variable a second time, so copying is forbidden.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* fname;
    std::optional<std::string> fold;
};

class PlatformPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, which is why it gets the string's
        // writable buffer.
        std::string pattern = (fs::temp_directory_path() / "pathtest-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(PlatformPaths, DataFolderFollowsTheFirstSetVariable) {
    const struct {
        const char* what;
        std::optional<std::string> appData, xdg, home;
        fs::path expected;
    } cases[] = {
        {"APPDATA wins", "a", "x", "h", "a/snmpwex"},
        {"XDG_DATA_HOME next", std::nullopt, "x", "h", "x/snmpwex"},
        {"empty APPDATA is unset", "", "x", "h", "x/snmpwex"},
        {"relative XDG_DATA_HOME is ignored", std::nullopt, "relative", "h",
         "h/.local/share/snmpwex"},
        {"home last", std::nullopt, std::nullopt, "h", "h/.local/share/snmpwex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Prefixes the temporary root to set values so every folder lands inside it. Absent
        // values, empty values and the marker "relative" stay as given, so the fallback rules
        // become visible.
        auto under = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
            if (!v || v->empty() || *v == "relative") {
                return v;
            }
            return (root / *v).string();
        };
        const ScopedEnv appData("APPDATA", under(c.appData));
        const ScopedEnv xdg("XDG_DATA_HOME", under(c.xdg));
        const ScopedEnv home("HOME", under(c.home));
        const fs::path folder = DataFolder();
        EXPECT_EQ(folder, root / c.expected);
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The folder must be created with owner-only permissions.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(DataFolder(), folder) << "a second call finds the existing folder";
    }
}

TEST_F(PlatformPaths, DataFolderThatIsAFileIsAnError) {
    const ScopedEnv appData("APPDATA", root.string());
    std::FILE* f = std::fopen((root / "snmpwex").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_THROW(DataFolder(), fs::filesystem_error);
}

TEST(ComputerName, VariableFirstThenHostName) {
    // The buffer is zeroed and gethostname gets one byte less than its size, so the name stays
    // terminated even if it is cut short.
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    {
        const ScopedEnv name("COMPUTERNAME", "BENCH-PC");
        EXPECT_EQ(ComputerName(), "BENCH-PC");
    }
    {
        // An empty COMPUTERNAME counts as unset, so the host name is returned.
        const ScopedEnv name("COMPUTERNAME", "");
        EXPECT_EQ(ComputerName(), host);
    }
    {
        const ScopedEnv name("COMPUTERNAME", std::nullopt);
        EXPECT_EQ(ComputerName(), host);
    }
}

}  // namespace
