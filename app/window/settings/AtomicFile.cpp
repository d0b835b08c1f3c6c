/*
 * Replaces a file by writing the new bytes to a hidden temporary file in the same folder, flushing
 * it, renaming it over the target and then flushing the folder. TTemporaryFile owns the temporary
 * file. Write must run before Commit. If either throws, the destructor closes and unlinks the
 * file, so the target stays untouched. Every failing system call becomes a std::runtime_error
 * naming the target, the step and the errno text.
 */
#include "app/window/settings/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace snmpwex::window {

namespace {

[[noreturn]] void throwWriteError(const std::filesystem::path& aFile, const std::string& aStep,
                                  int aErrno) {
    throw std::runtime_error("Cannot write \"" + aFile.string() + "\": " + aStep + ": " +
                             std::strerror(aErrno));
}

// A new file in aFolder that nobody else can open; removed again unless Commit() moved it.
class TTemporaryFile {
  public:
    // A target "conf/snmpwex.ini" gives the pattern "conf/.snmpwex.ini.XXXXXX". A bare file name
    // uses the current folder.
    explicit TTemporaryFile(const std::filesystem::path& aTarget) : FTarget(aTarget) {
        const std::filesystem::path folder =
            aTarget.has_parent_path() ? aTarget.parent_path() : std::filesystem::path(".");
        const std::string pattern =
            (folder / ("." + aTarget.filename().string() + ".XXXXXX")).string();
        // mkostemp rewrites the X characters in place, so it needs a writable, NUL-terminated copy
        // of the pattern.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // O_CLOEXEC keeps the descriptor out of any program this process starts.
        FFd = ::mkostemp(name.data(), O_CLOEXEC);
        if (FFd < 0) {
            throwWriteError(FTarget, "cannot create a new file in \"" + folder.string() + "\"",
                            errno);
        }
        FPath = name.data();
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    // Also runs after a failed Write or Commit. An uncommitted file is unlinked, so no hidden
    // leftover stays beside the target.
    ~TTemporaryFile() {
        if (FFd >= 0) {
            ::close(FFd);
        }
        if (!FCommitted) {
            ::unlink(FPath.c_str());
        }
    }

    void Write(std::string_view aBytes, mode_t aMode) {
        // fchmod sets aMode exactly, so neither the umask nor the mode mkostemp created the file
        // with decides it.
        if (::fchmod(FFd, aMode) != 0) {
            throwWriteError(FTarget, "cannot set the file mode", errno);
        }
        // write may store fewer bytes than asked, so the loop continues from where it stopped.
        // Calls interrupted by a signal are retried.
        while (!aBytes.empty()) {
            const ssize_t written = ::write(FFd, aBytes.data(), aBytes.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throwWriteError(FTarget, "cannot write the new file", errno);
            }
            aBytes.remove_prefix(static_cast<size_t>(written));
        }
        // The data reaches the disk before the rename, so a crash cannot leave the target name on
        // a file with missing content.
        if (::fsync(FFd) != 0) {
            throwWriteError(FTarget, "cannot flush the new file", errno);
        }
        const int fd = FFd;
        // FFd is cleared before close, so the destructor never closes the descriptor a second
        // time, even when close reports an error.
        FFd = -1;
        if (::close(fd) != 0) {
            throwWriteError(FTarget, "cannot close the new file", errno);
        }
    }

    void Commit() {
        // rename replaces the target in one step within a file system. On failure FCommitted stays
        // false and the destructor removes the temporary file.
        if (::rename(FPath.c_str(), FTarget.c_str()) != 0) {
            throwWriteError(FTarget, "cannot replace the file", errno);
        }
        FCommitted = true;
    }

  private:
    std::filesystem::path FTarget;
    std::string FPath;
    int FFd = -1;
    bool FCommitted = false;
};

// Makes the rename itself durable. The file is already complete either way, so a folder
// that cannot be flushed (some file systems refuse) is not an error worth reporting.
void flushFolder(const std::filesystem::path& aFile) {
    const std::filesystem::path folder =
        aFile.has_parent_path() ? aFile.parent_path() : std::filesystem::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& aFile, std::string_view aBytes,
                         mode_t aMode) {
    TTemporaryFile file(aFile);
    file.Write(aBytes, aMode);
    file.Commit();
    flushFolder(aFile);
}

}  // namespace snmpwex::window
