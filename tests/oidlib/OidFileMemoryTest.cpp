// OID library: what reading one file may allocate, whatever the file's shape. A library is
// outside input; every shape here costs little in the file and much in memory unless the reader
// bounds it. The allocator of this test program counts the bytes in use and their peak, so the
// bound is measured, not inferred.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <pugixml.hpp>
#include <string>

#include "framework/HalProperty.h"
#include "oidlib/OidFile.h"

namespace {

// Every allocation carries its size in a header, so freeing can count it down.
constexpr std::size_t kHeader = alignof(std::max_align_t);
std::atomic<std::size_t> gInUse{0};
std::atomic<std::size_t> gPeak{0};

void* CountedAlloc(std::size_t aSize) {
    auto* block = static_cast<unsigned char*>(std::malloc(aSize + kHeader));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<std::size_t*>(block) = aSize;
    const std::size_t now = gInUse.fetch_add(aSize) + aSize;
    std::size_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    return block + kHeader;
}

void CountedFree(void* aPtr) {
    if (aPtr == nullptr)
        return;
    auto* block = static_cast<unsigned char*>(aPtr) - kHeader;
    gInUse.fetch_sub(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t aSize) {
    if (void* p = CountedAlloc(aSize))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t aSize) {
    if (void* p = CountedAlloc(aSize))
        return p;
    throw std::bad_alloc();
}
// The nothrow forms too (std::stable_sort's buffer uses them): a block from another allocator
// must never reach CountedFree.
void* operator new(std::size_t aSize, const std::nothrow_t&) noexcept {
    return CountedAlloc(aSize);
}
void* operator new[](std::size_t aSize, const std::nothrow_t&) noexcept {
    return CountedAlloc(aSize);
}
void operator delete(void* aPtr, const std::nothrow_t&) noexcept {
    CountedFree(aPtr);
}
void operator delete[](void* aPtr, const std::nothrow_t&) noexcept {
    CountedFree(aPtr);
}
void operator delete(void* aPtr) noexcept {
    CountedFree(aPtr);
}
void operator delete[](void* aPtr) noexcept {
    CountedFree(aPtr);
}
void operator delete(void* aPtr, std::size_t) noexcept {
    CountedFree(aPtr);
}
void operator delete[](void* aPtr, std::size_t) noexcept {
    CountedFree(aPtr);
}

namespace snmpwex {
namespace {

namespace fs = std::filesystem;

// The most that reading a file of aSize bytes may have in use at once, file buffer included.
std::size_t Allowed(std::size_t aSize) {
    return TOidFile::kMemoryPerFileByte * aSize + TOidFile::kMemoryAllowance;
}

class OidFileMemoryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pugi::set_memory_management_functions(CountedAlloc, CountedFree);
    }

    void SetUp() override {
        FPath = fs::temp_directory_path() /
                ("oidfile-memory-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".oidlib");
    }
    void TearDown() override { fs::remove(FPath); }

    // Writes the library, reads it into a fresh library and returns the peak of bytes in use
    // during the read, above what was in use before it. Whether the read raised is in aRaised.
    std::size_t PeakOfReading(const std::string& aText, bool& aRaised, int& aEntries) {
        std::ofstream(FPath, std::ios::binary) << aText;
        auto lib = std::make_unique<TOidFile>();
        const std::size_t before = gInUse.load();
        gPeak.store(before);
        aRaised = false;
        try {
            lib->LoadFromFile(FPath.string());
        } catch (const TOidFileException&) {
            aRaised = true;
        }
        aEntries = lib->count();
        return gPeak.load() - before;
    }

    fs::path FPath;
};

std::string Library(const std::string& aEntries, const std::string& aLookups) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><oidlist><system><version>2</version>"
           "</system><list>" +
           aEntries + "</list><lookups>" + aLookups + "</lookups></oidlist>";
}

std::string Repeat(const std::string& aPart, std::size_t aTargetBytes) {
    std::string s;
    s.reserve(aTargetBytes + aPart.size());
    while (s.size() < aTargetBytes)
        s += aPart;
    return s;
}

// Entries that differ (same name and OID would replace each other), each as short as it gets.
std::string NamedEntries(std::size_t aCount) {
    std::string s;
    for (std::size_t i = 0; i < aCount; ++i)
        s += "<e><name>" + std::to_string(i) + "</name></e>";
    return s;
}

std::string NumberedLookups(std::size_t aCount, const std::string& aCell) {
    std::string s;
    for (std::size_t i = 0; i < aCount; ++i)
        s += "<l" + std::to_string(i) + ">" + aCell + "</l" + std::to_string(i) + ">";
    return s;
}

TEST_F(OidFileMemoryTest, HostileShapesStayWithinAMultipleOfTheFileSize) {
    struct TShape {
        const char* name;
        std::string text;
    };
    const std::size_t kMiB = 1024 * 1024;
    const TShape shapes[] = {
        // Each tiny lookup names the far corner of a 64 x 64 table.
        {"tiny lookups addressing large tables",
         Library("", NumberedLookups(30'000, "<cell row=\"63\" col=\"63\">x</cell>"))},
        {"one lookup of sparse far cells",
         Library("", "<t>" +
                         Repeat("<cell row=\"4000\" col=\"200\">x</cell><cell row=\"1\" "
                                "col=\"1\">y</cell>",
                                kMiB) +
                         "</t>")},
        {"empty entries", Library(Repeat("<e/>", 790'000), "")},
        {"named entries", Library(NamedEntries(60'000), "")},
        {"entries with one short field", Library(Repeat("<e><a/></e>", kMiB), "")},
        {"empty lookups", Library("", NumberedLookups(60'000, ""))},
        // The same shapes, small enough to be read: what they build is within the allowance.
        {"a few tiny lookups addressing large tables",
         Library("", NumberedLookups(48, "<cell row=\"63\" col=\"63\">x</cell>"))},
        {"a few named entries", Library(NamedEntries(5'000), "")},
        {"a few empty lookups", Library("", NumberedLookups(15'000, ""))},
        {"attributes",
         Library("", "<t><cell row=\"0\" col=\"0\" " + Repeat("a=\"\" ", kMiB) + ">x</cell></t>")},
    };
    for (const TShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        bool raised = false;
        int entries = 0;
        const std::size_t peak = PeakOfReading(shape.text, raised, entries);
        EXPECT_LE(peak, Allowed(shape.text.size()))
            << shape.text.size() << " bytes of file, " << peak << " bytes in use at the peak"
            << (raised ? ", refused" : ", read");
        if (raised) {
            EXPECT_EQ(entries, 0) << "a refused file adds no entry";
        }
    }
}

TEST_F(OidFileMemoryTest, CompactHandWrittenLibrariesStillLoad) {
    std::string entries;
    for (int i = 0; i < 30'000; ++i)
        entries += "<entry><name>sysName" + std::to_string(i) + "</name><oid>1.3.6.1.2.1.1.5." +
                   std::to_string(i) + "</oid></entry>";
    const std::string text = Library(entries, "");
    bool raised = false;
    int count = 0;
    const std::size_t peak = PeakOfReading(text, raised, count);
    EXPECT_FALSE(raised);
    EXPECT_EQ(count, 30'000);
    EXPECT_LE(peak, Allowed(text.size()));
}

TEST_F(OidFileMemoryTest, WrittenLibrariesOfEveryUsualSizeStillLoad) {
    for (int count : {1, 100, 5'000}) {
        SCOPED_TRACE(count);
        TOidFile written;
        for (int i = 0; i < count; ++i) {
            auto entry = std::make_unique<TOidData>();
            entry->name = "entry" + std::to_string(i);
            entry->oid = "1.3.6.1.4.1.9." + std::to_string(i);
            entry->description = "An entry of a written library";
            written.add(std::move(entry));
        }
        THalProperty& states = written.getLookup("states");
        for (int r = 0; r < 200; ++r) {
            if (r > 0)
                states.AddRow();
            states.SetData(r, 0, std::to_string(r));
            states.SetData(r, 1, "state" + std::to_string(r));
        }
        const std::string text = written.savetostring();
        bool raised = false;
        int entries = 0;
        const std::size_t peak = PeakOfReading(text, raised, entries);
        EXPECT_FALSE(raised);
        EXPECT_EQ(entries, count);
        EXPECT_LE(peak, Allowed(text.size()));
    }
}

}  // namespace
}  // namespace snmpwex
