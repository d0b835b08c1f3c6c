// An OID library: an ordered list of entries and a map of named value lookups, read from and
// written to library files (".oidlib", XML) and moved to and from the rows of a property
// table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/HalProperty.h"
#include "oidlib/OidData.h"

namespace snmpwex {

// A library file that cannot be read (missing, not a regular file, too large, malformed
// XML) or written, or an index out of range for insert.
class TOidFileException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TOidFile {
  public:
    using tonstatus = std::function<void(TOidFile* sender, const std::string& status)>;
    using tonprogress =
        std::function<void(TOidFile* sender, const std::string& msg, const std::string& submsg)>;
    using TComparator = int (*)(const TOidData& Left, const TOidData& Right);

    // Limits on a library file, checked before the file is parsed or its entries are made:
    // a file is outside input, its XML tree takes several times its size in memory, and an
    // entry takes about a kilobyte however short its element is. A written library of 10,000
    // entries is about 12 MB with 330,000 elements.
    static constexpr std::uint64_t kMaxFileSize = 64ull * 1024 * 1024;
    static constexpr std::uint64_t kMaxElements = 4'000'000;
    static constexpr int kMaxEntries = 200'000;
    // What reading one file may have in use at once, at most: kMemoryPerFileByte bytes for
    // every byte of the file (its buffer, its XML tree, its entries and lookup tables) plus
    // kMemoryAllowance, so that what a file makes the program allocate grows with the file,
    // never with the numbers written in it.
    static constexpr std::uint64_t kMemoryPerFileByte = 64;
    static constexpr std::uint64_t kMemoryAllowance = 16ull * 1024 * 1024;

    TOidFile();
    ~TOidFile();
    TOidFile(const TOidFile&) = delete;
    TOidFile& operator=(const TOidFile&) = delete;

    // Frees every entry and empties the lookups.
    void clear();
    int count() const { return static_cast<int>(FData.size() - FHoles); }
    int Getcount() const { return count(); }

    // Null for an index out of range.
    TOidData* GetOidData(int index) const;
    // Replaces the slot; the old entry is handed back to the caller (it is not freed here:
    // the library owned it, so returning it is the only way not to lose or leak it). Null and
    // no change for an index out of range.
    std::unique_ptr<TOidData> SetOidData(int index, std::unique_ptr<TOidData> value);

    // Takes ownership; an entry with the same name and OID (exact) is freed first; the new
    // one goes to the end. Returns its index.
    int add(std::unique_ptr<TOidData> item);
    // TOidFileException for an index outside 0..count.
    void insert(int index, std::unique_ptr<TOidData> item);
    // Hands the entry back; null for an index out of range.
    std::unique_ptr<TOidData> remove(int aIndex);
    void Delete(int aIndex) { remove(aIndex); }
    // The last entry whose name equals aName without regard to ASCII case; null if none.
    TOidData* findentry(std::string_view aName) const;

    // Reads a library file into this library (entries appended, lookups replaced). Raises
    // TOidFileException for a file that cannot be read or parsed and TOidDataException for
    // an entry that cannot be read (entries before it stay). Returns an empty text.
    std::string LoadFromFile(const std::string& aName, bool aLookupsOnly = false);
    // Parses a file (size limit, regular files only) into a document; raises on failure.
    static std::unique_ptr<pugi::xml_document> getXMLStream(const std::string& aName);
    // The whole text of a library file (size limit, regular files only); raises on failure.
    static std::string readLibraryFile(const std::string& aName);
    // Parses library text held in memory (same rules as a file; aSourceName names it in
    // error texts).
    static std::unique_ptr<pugi::xml_document> parseXML(std::string_view aText,
                                                        const std::string& aSourceName);
    // Reads a parsed document of aSourceBytes bytes of text (what it may build is bounded by
    // that size). A version other than "1" or "2" reads nothing. Returns true.
    bool loadFromXML(pugi::xml_document& aXML, std::uint64_t aSourceBytes,
                     bool aLookupsOnly = false);

    // Completes and sorts (compareExt) the entries, then writes the file: UTF-8 with a
    // byte-order mark, one element per line. TOidFileException when it cannot be written.
    void savetofile(const std::string& name);
    // The text savetofile writes (after the same completion and sort).
    std::string savetostring();

    void sort(TComparator comparrator);
    void sort() { sort(&TOidData::compareDefault); }

    // One entry per row (ReadFromPropRow), added with add. A row that fails frees its
    // entry and raises; earlier rows stay. Returns true.
    bool loadFromPropRows(const THalProperty& rowdata);
    bool loadFromPropRows(THalPropertyMap& rowdatamap, std::string_view item);
    // Entry n into existing row n. Returns true.
    bool saveToPropRows(THalProperty& rowdata);

    THalPropertyMap& Lookups() { return *FLookups; }
    THalProperty& getLookup(std::string_view name);
    bool existsLookup(std::string_view name) const;
    // When the lookup exists: lines = one "description(value)" per row of the lookup.
    void fillWithLookup(std::vector<std::string>& lines, std::string_view name);
    // lines = "<none>" followed by every lookup name in map order.
    void fillWithLookupNames(std::vector<std::string>& lines) const;
    void createStandardLookups() {}

    void status(const std::string& s);
    void progress(const std::string& msg, const std::string& submsg);

    tonstatus onstatus;
    tonprogress onprogress;
    std::int32_t verbose = 0;

  private:
    struct TKey {
        std::string name;
        std::string oid;
        bool operator==(const TKey&) const = default;
    };
    struct TKeyHash {
        std::size_t operator()(const TKey& k) const;
    };

    void writeDocument(pugi::xml_document& doc);
    // The entries without the slots that add has emptied.
    std::vector<std::unique_ptr<TOidData>>& list() const;
    void rebuildIndex();
    void invalidateIndex() const { FIndexValid = false; }

    // add frees a replaced entry by emptying its slot, so that a file full of duplicates
    // does not move the rest of the list each time; every other operation sees the list
    // without empty slots (list() closes them, keeping the order).
    mutable std::vector<std::unique_ptr<TOidData>> FData;
    mutable std::size_t FHoles = 0;
    std::unique_ptr<THalPropertyMap> FLookups;
    // Slots by name and OID, for add's duplicate rule. Entries can be changed through the
    // pointers this class hands out and slots move when the list changes, so those
    // operations mark the index stale and the next add rebuilds it.
    std::unordered_multimap<TKey, std::size_t, TKeyHash> FIndex;
    mutable bool FIndexValid = true;
};

}  // namespace snmpwex
