/*
 * Keeps one counter reading per key in a text file of "key<TAB>inOctets outOctets uptimeTicks
 * time" lines. Read scans the lines for the first one whose key matches. Write reads the whole
 * file, keeps every other well-formed line, appends the new line and puts a fresh file in place by
 * rename. Key builds the keys both use, so a reading is found again only under the same host,
 * port, request and index.
 */
#include "app/CounterStateFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace snmpwex {

namespace {

constexpr char kSeparator = '\t';

// The key of a line and the sample after it.
bool ParseLine(const std::string& aLine, std::string& aKey, TCounterSample& aSample) {
    const std::size_t tab = aLine.find(kSeparator);
    if (tab == std::string::npos) {
        return false;
    }
    aKey = aLine.substr(0, tab);
    std::istringstream in(aLine.substr(tab + 1));
    in >> aSample.inOctets >> aSample.outOctets >> aSample.uptimeTicks >> aSample.time;
    return !in.fail();
}

std::string Line(const std::string& aKey, const TCounterSample& aSample) {
    char time[64];
    // The time keeps three decimals, so 12.34567 is stored as "12.346".
    std::snprintf(time, sizeof time, "%.3f", aSample.time);
    return aKey + kSeparator + std::to_string(aSample.inOctets) + " " +
           std::to_string(aSample.outOctets) + " " + std::to_string(aSample.uptimeTicks) + " " +
           time;
}

}  // namespace

std::string TCounterStateFile::Key(const std::string& aHost, int aPort, const std::string& aRequest,
                                   long long aIndex) {
    std::string key =
        aHost + "|" + std::to_string(aPort) + "|" + aRequest + "|" + std::to_string(aIndex);
    // A tab or line break inside the host or request would split the key from its sample or end
    // the line early, so each one becomes an underscore.
    for (char& c : key) {
        if (c == kSeparator || c == '\n' || c == '\r') {
            c = '_';
        }
    }
    return key;
}

std::optional<TCounterSample> TCounterStateFile::Read(const std::string& aKey) const {
    std::ifstream in(FPath);
    std::string line;
    while (std::getline(in, line)) {
        std::string key;
        TCounterSample sample;
        if (ParseLine(line, key, sample) && key == aKey) {
            return sample;
        }
    }
    return std::nullopt;
}

bool TCounterStateFile::Write(const std::string& aKey, const TCounterSample& aSample) const {
    std::vector<std::string> lines;
    {
        std::ifstream in(FPath);
        std::string line;
        while (std::getline(in, line)) {
            std::string key;
            TCounterSample sample;
            // Lines under aKey are left out so that the new reading replaces them. Damaged lines
            // are dropped as well, so a rewrite also clears them.
            if (ParseLine(line, key, sample) && key != aKey) {
                lines.push_back(line);
            }
        }
    }
    lines.push_back(Line(aKey, aSample));
    std::error_code ec;
    std::filesystem::create_directories(FPath.parent_path(), ec);
    const std::filesystem::path temporary =
        FPath.string() + ".tmp" + std::to_string(static_cast<long long>(::getpid()));
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& line : lines) {
            out << line << '\n';
        }
        if (!out.flush()) {
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    // The temporary file sits in the same folder, so the rename swaps the whole file in at once.
    std::filesystem::rename(temporary, FPath, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace snmpwex
