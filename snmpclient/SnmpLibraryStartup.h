#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Program-wide start and stop of the SNMP wrapper library.

// Where the start looks and writes. DefaultSNMPLibraryLocations() gives the program's.
struct TSNMPLibraryLocations {
    // Per-user data folder; the temporary folders "dlltemp", "dlltemp1", ... live in it.
    std::filesystem::path dataFolder;
    // The SNMP library file handed to InitSNMP (see SNMPLibrarySourceFor).
    std::filesystem::path source;
    // Net-SNMP's own persistent folder, whose "mib_indexes" are repaired when damaged.
    std::filesystem::path persistFolder;
    // Attempts, 100 ms apart, to create the temporary folder before the start gives up.
    int tempFolderAttempts = 50;
};

// DataFolder() of the framework (created if missing), SNMPLibrarySourceFor() the program's
// folder, and Net-SNMP's compiled-in persistent folder.
TSNMPLibraryLocations DefaultSNMPLibraryLocations();
// The same with another data folder, for a program whose own cannot be made.
TSNMPLibraryLocations DefaultSNMPLibraryLocations(const std::filesystem::path& dataFolder);

// The SNMP library file for a program in programFolder: "halvernsnmp.so" beside the program
// when it is there (the build tree), else the installed one, found from the program's folder
// by the relative path an install lays out (bin/ -> lib/<arch>/snmpwex/), so an installed tree
// works wherever it is unpacked. With neither present, the file beside the program, so that
// the failed start names the first place looked at.
std::filesystem::path SNMPLibrarySourceFor(const std::filesystem::path& programFolder);

// The library copies the pool keeps at most per security id (SNMPv3 credential set); instance
// 0, always in use, counts towards the limit of security id 0. A request beyond it waits for a
// copy of its own set to come free, and gives up after about 15 s.
inline constexpr int32_t kSNMPLibraryCopiesPerSecurityId = 100;

// Repairs the index files, deletes the temporary folders of earlier runs that no running
// program holds and that were not changed within the last few seconds, creates and locks a
// fresh temporary folder (one step: a name taken meanwhile by another program moves on to the
// next) and calls InitSNMP with a limit of kSNMPLibraryCopiesPerSecurityId. Returns and keeps the
// start-up result: 0, or the negative code of InitSNMP, or a negated errno when the temporary
// folder could not be created. Throws std::runtime_error "Could not delete index file <path>" when
// a damaged index file cannot be deleted. Without a usable data folder the result is a negated
// errno (-ENOENT when no home folder is known) and nothing is started.
int32_t StartSNMPLibrary();
int32_t StartSNMPLibrary(const TSNMPLibraryLocations& locations);

// Where Net-SNMP's own log messages go (one call per message, its text without the line
// end), for copies loaded from now on; null (the default) drops them. Call it before the
// start to catch the start's messages.
using TSNMPLibraryLogSink = void (*)(const std::string& aMessage);
void SetSNMPLibraryLogSink(TSNMPLibraryLogSink aSink);

// FreeSNMP, then deletes the temporary folder this program holds (and only that one) and
// lets its lock go.
void StopSNMPLibrary();

// FreeSNMP, then a whole start again with the locations of the last start (the defaults if
// there was none); the new start moves to a fresh temporary folder.
int32_t RestartSNMPLibrary();

// Deletes every integer-named file in folder/mib_indexes when one of them is damaged: 1 to 3
// bytes long, or 4 or more bytes not beginning with "DIR ". Empty files are fine.
void CheckMibIndexes(const std::filesystem::path& folder);

// The result of the last start (0 before any start).
int32_t SNMPLibraryStartResult();

// The temporary folder of the current start, with its trailing separator; empty when none.
std::filesystem::path SNMPLibraryTempFolder();
