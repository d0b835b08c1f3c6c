#pragma once

#include <filesystem>
#include <string>

// Where per-user files live and what the computer is called on this platform.

// The per-user data folder of the program: $APPDATA/snmpwex when APPDATA is set, else
// $XDG_DATA_HOME/snmpwex, else ~/.local/share/snmpwex. Missing folders are created; the
// data folder itself with mode 0700. Throws std::filesystem::filesystem_error when it
// cannot be created and std::runtime_error when no home folder is known.
std::filesystem::path DataFolder();

// $COMPUTERNAME when set and not empty, else the host name.
std::string ComputerName();
