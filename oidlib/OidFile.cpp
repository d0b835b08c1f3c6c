#include "oidlib/OidFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "values/TextCase.h"

namespace snmpwex {

namespace {

// The first element child whose name equals aName without regard to ASCII case.
pugi::xml_node childNoCase(const pugi::xml_node& aNode, std::string_view aName) {
    for (pugi::xml_node c = aNode.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && EqualsNoCase(c.name(), aName))
            return c;
    }
    return {};
}

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// What the objects built from a parsed document will take, estimated before any is made:
// every entry, every lookup and every cell of the table the property reader allocates for a
// lookup (it fills a table from row 0 and column 0 up to the highest index it is given).
struct TBuildCost {
    std::uint64_t entries = 0;
    std::uint64_t lookups = 0;
    std::uint64_t tableCells = 0;

    // Measured with the library's own types: an empty entry with its strings and list slot,
    // a property with its name and lock, a table cell (a string) plus its share of a row.
    static constexpr std::uint64_t kEntryBytes = 1536;
    static constexpr std::uint64_t kLookupBytes = 512;
    static constexpr std::uint64_t kCellBytes = 40;

    std::uint64_t Bytes() const {
        return entries * kEntryBytes + lookups * kLookupBytes + tableCells * kCellBytes;
    }
};

// A property table that the property reader would allocate from cell indexes. A legitimate
// file lists every cell of its tables, so a table far larger than its cells is a crafted
// file that would only exhaust memory. Adds each table's size to aCost.
void checkLookupSizes(const pugi::xml_node& aLookups, const std::string& aSource,
                      TBuildCost& aCost) {
    for (pugi::xml_node prop = aLookups.first_child(); prop; prop = prop.next_sibling()) {
        if (prop.type() != pugi::node_element)
            continue;
        ++aCost.lookups;
        std::uint64_t cells = 0;
        std::uint64_t maxRow = 0;
        std::uint64_t maxCol = 0;
        for (pugi::xml_node cell = prop.child("cell"); cell; cell = cell.next_sibling("cell")) {
            ++cells;
            maxRow = std::max<std::uint64_t>(maxRow, cell.attribute("row").as_ullong());
            maxCol = std::max<std::uint64_t>(maxCol, cell.attribute("col").as_ullong());
        }
        if (cells == 0)
            continue;
        // Saturating: the indexes come from the file.
        const std::uint64_t rows = std::min<std::uint64_t>(maxRow, 1u << 30) + 1;
        const std::uint64_t cols = std::min<std::uint64_t>(maxCol, 1u << 30) + 1;
        if (rows * cols > 4 * cells + 4096)
            throw TOidFileException("Error in OID library " + aSource + ": lookup '" +
                                    std::string(prop.name()) + "' addresses a table of " +
                                    std::to_string(rows) + " x " + std::to_string(cols) +
                                    " cells but lists only " + std::to_string(cells));
        aCost.tableCells += rows * cols;
    }
}

// The file's text and its parsed tree take up to about 16 bytes for each byte of the file;
// what is built from the tree gets the rest, so many small lookups or entries cannot add up to
// more than the file justifies. A compact hand-written entry (name and OID, some 60 bytes)
// becomes an entry of about 1.2 KB, well within that.
void checkBuildCost(const TBuildCost& aCost, std::uint64_t aSourceBytes,
                    const std::string& aSource) {
    constexpr std::uint64_t kTreeBytesPerFileByte = 16;
    const std::uint64_t allowed =
        (TOidFile::kMemoryPerFileByte - kTreeBytesPerFileByte) * aSourceBytes +
        TOidFile::kMemoryAllowance / 2;
    if (aCost.Bytes() > allowed)
        throw TOidFileException(
            "OID library " + aSource + " would take " + std::to_string(aCost.Bytes() >> 20) +
            " MB for its " + std::to_string(aCost.entries) + " entries and " +
            std::to_string(aCost.lookups) + " lookups (" + std::to_string(aCost.tableCells) +
            " table cells), more than its size of " + std::to_string(aSourceBytes) +
            " bytes allows");
}

std::unique_ptr<pugi::xml_document> parseBuffer(const void* aData, std::size_t aSize,
                                                const std::string& aSource) {
    // Every element starts with '<'; counting them bounds the tree before it is built.
    const auto* bytes = static_cast<const char*>(aData);
    const auto tags = static_cast<std::uint64_t>(std::count(bytes, bytes + aSize, '<'));
    if (tags > TOidFile::kMaxElements)
        throw TOidFileException("OID library " + aSource + " has too many elements (more than " +
                                std::to_string(TOidFile::kMaxElements) + ")");
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result res =
        doc->load_buffer(aData, aSize, kParseOptions, pugi::encoding_auto);
    if (!res)
        throw TOidFileException("Error in OID library " + aSource + ": " + res.description() +
                                " at offset " + std::to_string(res.offset));
    if (!doc->document_element())
        throw TOidFileException("Error in OID library " + aSource + ": no root element");
    // The parser accepts several top-level elements; a document has one.
    int roots = 0;
    for (pugi::xml_node n = doc->first_child(); n; n = n.next_sibling())
        roots += n.type() == pugi::node_element ? 1 : 0;
    if (roots > 1)
        throw TOidFileException("Error in OID library " + aSource + ": more than one root element");
    return doc;
}

// --- Writer ---------------------------------------------------------------------------------

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                if (attribute)
                    out += "&quot;";
                else
                    out += c;
                break;
            case '\r':
                // Readers turn a raw CR into a line feed; the reference keeps it.
                out += "&#13;";
                break;
            case '\n':
                if (attribute)
                    out += "&#10;";
                else
                    out += c;
                break;
            case '\t':
                if (attribute)
                    out += "&#9;";
                else
                    out += c;
                break;
            default:
                out += c;
        }
    }
}

// One element per line, an element's text on the line of its tags, an element without text
// and children as an empty-element tag; the root is indented by two blanks, every level by
// one more. The trees written here are a few levels deep, built by this library.
void writeElement(std::string& out, const pugi::xml_node& node, int indent) {
    out.append(static_cast<std::size_t>(indent), ' ');
    out += '<';
    out += node.name();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        appendEscaped(out, a.value(), true);
        out += '"';
    }
    std::string text;
    bool hasElements = false;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            text += c.value();
        else if (c.type() == pugi::node_element)
            hasElements = true;
    }
    if (!hasElements && text.empty()) {
        out += "/>\n";
        return;
    }
    out += '>';
    appendEscaped(out, text, false);
    if (hasElements) {
        out += '\n';
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element)
                writeElement(out, c, indent + 1);
        }
        out.append(static_cast<std::size_t>(indent), ' ');
    }
    out += "</";
    out += node.name();
    out += ">\n";
}

}  // namespace

std::size_t TOidFile::TKeyHash::operator()(const TKey& k) const {
    const std::size_t h1 = std::hash<std::string>{}(k.name);
    const std::size_t h2 = std::hash<std::string>{}(k.oid);
    return h1 ^ (h2 + 0x9e3779b97f4a7c15ull + (h1 << 6) + (h1 >> 2));
}

TOidFile::TOidFile() : FLookups(std::make_unique<THalPropertyMap>()) {}

TOidFile::~TOidFile() = default;

void TOidFile::clear() {
    FData.clear();
    FHoles = 0;
    FIndex.clear();
    FIndexValid = true;
    FLookups->Clear();
}

std::vector<std::unique_ptr<TOidData>>& TOidFile::list() const {
    if (FHoles > 0) {
        std::erase_if(FData, [](const std::unique_ptr<TOidData>& e) { return !e; });
        FHoles = 0;
        invalidateIndex();
    }
    return FData;
}

TOidData* TOidFile::GetOidData(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    invalidateIndex();
    return list()[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<TOidData> TOidFile::SetOidData(int index, std::unique_ptr<TOidData> value) {
    if (index < 0 || index >= count())
        return value;
    invalidateIndex();
    std::swap(list()[static_cast<std::size_t>(index)], value);
    return value;
}

void TOidFile::rebuildIndex() {
    list();
    FIndex.clear();
    FIndex.reserve(FData.size());
    for (std::size_t i = 0; i < FData.size(); ++i)
        FIndex.emplace(TKey{FData[i]->name, FData[i]->oid}, i);
    FIndexValid = true;
}

int TOidFile::add(std::unique_ptr<TOidData> item) {
    if (!item)
        throw TOidFileException("TOidFile.add: no entry");
    // Close the empty slots once they are half the list, so memory follows the entries.
    if (FHoles > 0 && FHoles * 2 > FData.size())
        list();
    if (!FIndexValid)
        rebuildIndex();
    TKey key{item->name, item->oid};
    // The entry with the same name and OID that comes first in the list. The list holds at
    // most one unless insert or SetOidData put in another.
    auto [first, last] = FIndex.equal_range(key);
    if (first != last) {
        auto found = first;
        for (auto it = first; it != last; ++it) {
            if (it->second < found->second)
                found = it;
        }
        FData[found->second].reset();
        ++FHoles;
        FIndex.erase(found);
    }
    FIndex.emplace(std::move(key), FData.size());
    FData.push_back(std::move(item));
    return count() - 1;
}

void TOidFile::insert(int index, std::unique_ptr<TOidData> item) {
    if (index < 0 || index > count())
        throw TOidFileException("TOidFile.insert: list index out of bounds (" +
                                std::to_string(index) + ")");
    if (!item)
        throw TOidFileException("TOidFile.insert: no entry");
    invalidateIndex();
    auto& l = list();
    l.insert(l.begin() + index, std::move(item));
}

std::unique_ptr<TOidData> TOidFile::remove(int aIndex) {
    if (aIndex < 0 || aIndex >= count())
        return nullptr;
    invalidateIndex();
    auto& l = list();
    auto it = l.begin() + aIndex;
    std::unique_ptr<TOidData> item = std::move(*it);
    l.erase(it);
    return item;
}

TOidData* TOidFile::findentry(std::string_view aName) const {
    const auto& l = list();
    for (auto it = l.rbegin(); it != l.rend(); ++it) {
        if (EqualsNoCase((*it)->name, aName)) {
            invalidateIndex();
            return it->get();
        }
    }
    return nullptr;
}

// --- Reading --------------------------------------------------------------------------------

std::string TOidFile::readLibraryFile(const std::string& aName) {
    const std::string source = "file '" + aName + "'";
    std::error_code ec;
    const auto st = std::filesystem::status(aName, ec);
    if (ec || !std::filesystem::exists(st))
        throw TOidFileException("Cannot open OID library " + source + ": " +
                                (ec ? ec.message() : std::string("file not found")));
    if (!std::filesystem::is_regular_file(st))
        throw TOidFileException("Cannot open OID library " + source + ": not a regular file");
    std::ifstream in(aName, std::ios::binary);
    if (!in)
        throw TOidFileException("Cannot open OID library " + source + ": " + std::strerror(errno));
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in)
        throw TOidFileException("Cannot read OID library " + source);
    if (static_cast<std::uint64_t>(size) > kMaxFileSize)
        throw TOidFileException("OID library " + source + " is too large (" + std::to_string(size) +
                                " bytes, at most " + std::to_string(kMaxFileSize) + ")");
    std::string buffer(static_cast<std::size_t>(size), '\0');
    in.read(buffer.data(), size);
    if (in.gcount() != size)
        throw TOidFileException("Cannot read OID library " + source + ": file changed while read");
    return buffer;
}

std::unique_ptr<pugi::xml_document> TOidFile::getXMLStream(const std::string& aName) {
    const std::string text = readLibraryFile(aName);
    return parseBuffer(text.data(), text.size(), "file '" + aName + "'");
}

std::unique_ptr<pugi::xml_document> TOidFile::parseXML(std::string_view aText,
                                                       const std::string& aSourceName) {
    if (aText.size() > kMaxFileSize)
        throw TOidFileException("OID library " + aSourceName + " is too large (" +
                                std::to_string(aText.size()) + " bytes, at most " +
                                std::to_string(kMaxFileSize) + ")");
    return parseBuffer(aText.data(), aText.size(), aSourceName);
}

std::string TOidFile::LoadFromFile(const std::string& aName, bool aLookupsOnly) {
    std::uint64_t size = 0;
    std::unique_ptr<pugi::xml_document> doc;
    {
        // The file's text is let go before entries are built from its tree.
        const std::string text = readLibraryFile(aName);
        size = text.size();
        doc = parseBuffer(text.data(), text.size(), "file '" + aName + "'");
    }
    loadFromXML(*doc, size, aLookupsOnly);
    return {};
}

bool TOidFile::loadFromXML(pugi::xml_document& aXML, std::uint64_t aSourceBytes,
                           bool aLookupsOnly) {
    pugi::xml_node root = aXML.document_element();
    if (!root)
        return true;
    root.set_name("oidlist");
    const std::string_view version =
        childNoCase(childNoCase(root, "system"), "version").text().get();
    if (version != "1" && version != "2")
        return true;
    const pugi::xml_node lookups = childNoCase(root, "lookups");
    // Checked before any entry is added, so a crafted lookup table changes nothing.
    TBuildCost cost;
    checkLookupSizes(lookups, "document", cost);
    const pugi::xml_node list = childNoCase(root, "list");
    if (!aLookupsOnly) {
        int entries = 0;
        for (pugi::xml_node e = list.first_child(); e; e = e.next_sibling())
            entries += e.type() == pugi::node_element ? 1 : 0;
        if (entries > kMaxEntries)
            throw TOidFileException("OID library document holds " + std::to_string(entries) +
                                    " entries, more than " + std::to_string(kMaxEntries));
        cost.entries = static_cast<std::uint64_t>(entries);
    }
    checkBuildCost(cost, aSourceBytes, "document");
    if (!aLookupsOnly) {
        for (pugi::xml_node e = list.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element)
                continue;
            auto item = std::make_unique<TOidData>();
            item->loadfromxml(e);
            add(std::move(item));
        }
    }
    FLookups->LoadFromXml(lookups);
    return true;
}

// --- Writing --------------------------------------------------------------------------------

void TOidFile::sort(TComparator comparrator) {
    // A merge sort stays within the list whatever the comparison answers; the orderings of
    // entries are not guaranteed to be consistent for every mix of table keys.
    invalidateIndex();
    auto& l = list();
    std::stable_sort(
        l.begin(), l.end(),
        [comparrator](const std::unique_ptr<TOidData>& a, const std::unique_ptr<TOidData>& b) {
            return comparrator(*a, *b) < 0;
        });
}

void TOidFile::writeDocument(pugi::xml_document& doc) {
    pugi::xml_node root = doc.append_child("oidlist");
    root.append_child("system").append_child("version").text().set("2");
    pugi::xml_node listNode = root.append_child("list");
    for (const auto& e : list())
        e->setCalculatedValues();
    sort(&TOidData::compareExt);
    for (const auto& e : list())
        e->savetoxml(listNode.append_child("entry"));
    FLookups->SaveToXml(root.append_child("lookups"));
}

std::string TOidFile::savetostring() {
    pugi::xml_document doc;
    writeDocument(doc);
    std::string out = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out.reserve(out.size() + static_cast<std::size_t>(count()) * 1024);
    writeElement(out, doc.document_element(), 2);
    return out;
}

void TOidFile::savetofile(const std::string& name) {
    const std::string text = savetostring();
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out)
        throw TOidFileException("Cannot write OID library file '" + name +
                                "': " + std::strerror(errno));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out)
        throw TOidFileException("Cannot write OID library file '" + name + "'");
}

// --- Rows -----------------------------------------------------------------------------------

bool TOidFile::loadFromPropRows(const THalProperty& rowdata) {
    const std::int32_t rows = rowdata.RowCount();
    for (std::int32_t r = 0; r < rows; ++r) {
        auto item = std::make_unique<TOidData>();
        item->ReadFromPropRow(rowdata, r);
        add(std::move(item));
    }
    return true;
}

bool TOidFile::loadFromPropRows(THalPropertyMap& rowdatamap, std::string_view item) {
    return loadFromPropRows(rowdatamap.GetItem(item));
}

bool TOidFile::saveToPropRows(THalProperty& rowdata) {
    const auto& l = list();
    for (std::size_t i = 0; i < l.size(); ++i)
        l[i]->SaveToPropRow(rowdata, static_cast<std::int32_t>(i));
    return true;
}

// --- Lookups --------------------------------------------------------------------------------

THalProperty& TOidFile::getLookup(std::string_view name) {
    return FLookups->GetItem(name);
}

bool TOidFile::existsLookup(std::string_view name) const {
    return FLookups->Exists(THalPropertyMap::LowerKey(name));
}

void TOidFile::fillWithLookup(std::vector<std::string>& lines, std::string_view name) {
    if (!existsLookup(name))
        return;
    THalProperty& p = getLookup(name);
    lines.clear();
    const std::int32_t rows = p.RowCount();
    for (std::int32_t r = 0; r < rows; ++r)
        lines.push_back(p.Descriptions(r) + "(" + p.Values(r) + ")");
}

void TOidFile::fillWithLookupNames(std::vector<std::string>& lines) const {
    lines.assign(1, "<none>");
    for (const std::string& k : FLookups->Keys())
        lines.push_back(k);
}

void TOidFile::status(const std::string& s) {
    if (onstatus)
        onstatus(this, s);
}

void TOidFile::progress(const std::string& msg, const std::string& submsg) {
    if (onprogress)
        onprogress(this, msg, submsg);
}

}  // namespace snmpwex
