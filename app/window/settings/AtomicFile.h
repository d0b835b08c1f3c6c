// Replacing a file so that readers and crashes only ever see the old or the new content.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace snmpwex::window {

// Writes aBytes to a new file beside aFile (same folder, so the rename stays on one file
// system), flushes it to the disk and renames it over aFile. The new file has exactly aMode,
// whatever the umask and the old file's mode. On failure the new file is removed, aFile is
// left as it was, and std::runtime_error says which file could not be written and why.
void WriteFileAtomically(const std::filesystem::path& aFile, std::string_view aBytes, mode_t aMode);

}  // namespace snmpwex::window
