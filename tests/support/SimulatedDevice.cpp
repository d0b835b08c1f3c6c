/*
 * Implements the simulated device. Values live in a std::map keyed by the numeric arcs of each
 * OID, so map order is OID order and GETNEXT and GETBULK walk it with upper_bound. The responder's
 * thread calls answer for every request. answer and every table, options and count method take
 * mutex_, so one request sees one table state. SimInterface modifiers only change optional fields;
 * addInterfaces turns present fields into set calls and absent ones into remove calls.
 */
#include "tests/support/SimulatedDevice.h"

#include <algorithm>
#include <charconv>
#include <thread>

namespace snmpwex::test {

namespace tag = ber::tag;

namespace simoid {
// Example: ifColumn(10, 3) gives "1.3.6.1.2.1.2.2.1.10.3".
std::string ifColumn(int column, std::uint32_t index) {
    return std::string(kIfEntry) + "." + std::to_string(column) + "." + std::to_string(index);
}
std::string ifXColumn(int column, std::uint32_t index) {
    return std::string(kIfXEntry) + "." + std::to_string(column) + "." + std::to_string(index);
}
}  // namespace simoid

// ---- SimInterface ----

SimInterface& SimInterface::without64Bit() {
    // An empty optional makes addInterfaces remove that object instead of storing it.
    hcInOctets.reset();
    hcOutOctets.reset();
    return *this;
}
SimInterface& SimInterface::only64BitIn() {
    hcOutOctets.reset();
    return *this;
}
SimInterface& SimInterface::only64BitOut() {
    hcInOctets.reset();
    return *this;
}
// Only counters that are present become 0; absent ones stay absent. After only64BitIn,
// zeroCounters leaves hcOutOctets absent. The discard and error counters are not touched.
SimInterface& SimInterface::zeroCounters() {
    for (auto* counter : {&inOctets, &outOctets}) {
        if (*counter) {
            *counter = 0;
        }
    }
    for (auto* counter : {&hcInOctets, &hcOutOctets}) {
        if (*counter) {
            *counter = 0;
        }
    }
    return *this;
}
SimInterface& SimInterface::withAlias(std::string text) {
    alias = std::move(text);
    return *this;
}
// addInterfaces then removes this interface's ifXTable row and adds nothing below ifXEntry.
SimInterface& SimInterface::v1Only() {
    hasIfXEntry = false;
    return *this;
}

// ---- SimulatedDevice ----

SimulatedDevice::SimulatedDevice()
    : responder_([this](const SnmpRequest& request) { return answer(request); }) {}

// oidContent is called only for its check, so invalid text fails before any parsing. A leading dot
// is dropped and each arc becomes a number: ".1.3.6" gives {1,3,6}. Vectors compare element by
// element, so {1,3,6} < {1,3,6,1} < {1,3,7}, which matches OID order.
SimulatedDevice::Key SimulatedDevice::keyOf(std::string_view oid) {
    // Validates the text the same way the encoder does, so a stored OID can always be sent.
    (void)ber::oidContent(oid);
    if (!oid.empty() && oid.front() == '.') {
        oid.remove_prefix(1);
    }
    Key key;
    while (!oid.empty()) {
        auto dot = oid.find('.');
        auto part = oid.substr(0, dot);
        std::uint32_t arc = 0;
        std::from_chars(part.data(), part.data() + part.size(), arc);
        key.push_back(arc);
        if (dot == std::string_view::npos) {
            break;
        }
        oid.remove_prefix(dot + 1);
    }
    return key;
}

// The key is built outside the lock. The stored VarBind keeps its own OID text and replaces any
// entry with the same key.
void SimulatedDevice::set(VarBind value) {
    Key key = keyOf(value.oid);
    std::lock_guard lock(mutex_);
    table_[std::move(key)] = std::move(value);
}

void SimulatedDevice::remove(std::string_view oid) {
    Key key = keyOf(oid);
    std::lock_guard lock(mutex_);
    table_.erase(key);
}

// lower_bound finds the first key not below root. Every key that starts with root follows it
// contiguously in map order, so the loop erases until the first key without that prefix. Root
// {1,3,6,1,2,1,2} erases itself and {…,2,2,1,…} and stops at {…,3}.
void SimulatedDevice::removeSubtree(std::string_view root) {
    Key key = keyOf(root);
    std::lock_guard lock(mutex_);
    auto it = table_.lower_bound(key);
    while (it != table_.end() && it->first.size() >= key.size() &&
           std::equal(key.begin(), key.end(), it->first.begin())) {
        it = table_.erase(it);
    }
}

void SimulatedDevice::clear() {
    std::lock_guard lock(mutex_);
    table_.clear();
}

std::optional<VarBind> SimulatedDevice::get(std::string_view oid) const {
    Key key = keyOf(oid);
    std::lock_guard lock(mutex_);
    auto it = table_.find(key);
    if (it == table_.end()) {
        return std::nullopt;
    }
    // Returns a copy, so the caller does not hold the lock.
    return it->second;
}

std::size_t SimulatedDevice::size() const {
    std::lock_guard lock(mutex_);
    return table_.size();
}

void SimulatedDevice::setSystem(std::uint32_t upTime, std::string_view name) {
    set(VarBind::octets(std::string(simoid::kSysDescr), "snmpwex simulated device"));
    set(VarBind::objectId(std::string(simoid::kSysObjectId), "1.3.6.1.4.1.99999.100"));
    set(VarBind::timeTicks(std::string(simoid::kSysUpTime), upTime));
    set(VarBind::octets(std::string(simoid::kSysName), name));
}

// Each set and remove locks on its own, so a request may arrive between two columns. Absent 32-bit
// counters and all ifX columns are removed first, so calling this again for an index replaces that
// row. ifNumber is set to the size of this call's list, not to the number of rows stored.
void SimulatedDevice::addInterfaces(const std::vector<SimInterface>& interfaces) {
    using namespace simoid;
    for (const SimInterface& i : interfaces) {
        const std::uint32_t x = i.index;
        // INTEGER is signed, so an index above INT32_MAX is sent as a negative value.
        const auto asInt = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
        set(VarBind::integer(ifColumn(kIfIndex, x), asInt(x)));
        set(VarBind::octets(ifColumn(kIfDescr, x), i.descr));
        set(VarBind::integer(ifColumn(kIfType, x), i.type));
        set(VarBind::integer(ifColumn(kIfMtu, x), i.mtu));
        set(VarBind::gauge32(ifColumn(kIfSpeed, x), i.speed));
        set(VarBind::octets(ifColumn(kIfPhysAddress, x), i.physAddress));
        set(VarBind::integer(ifColumn(kIfAdminStatus, x), i.adminStatus));
        set(VarBind::integer(ifColumn(kIfOperStatus, x), i.operStatus));
        const auto counter32 = [&](int column, const std::optional<std::uint32_t>& value) {
            if (value) {
                set(VarBind::counter32(ifColumn(column, x), *value));
            } else {
                remove(ifColumn(column, x));
            }
        };
        counter32(kIfInOctets, i.inOctets);
        counter32(kIfOutOctets, i.outOctets);
        counter32(kIfInDiscards, i.inDiscards);
        counter32(kIfInErrors, i.inErrors);
        counter32(kIfOutDiscards, i.outDiscards);
        counter32(kIfOutErrors, i.outErrors);
        for (int column : {kIfName, kIfHCInOctets, kIfHCOutOctets, kIfHighSpeed, kIfAlias}) {
            remove(ifXColumn(column, x));
        }
        if (!i.hasIfXEntry) {
            continue;
        }
        if (i.name) {
            set(VarBind::octets(ifXColumn(kIfName, x), *i.name));
        }
        if (i.hcInOctets) {
            set(VarBind::counter64(ifXColumn(kIfHCInOctets, x), *i.hcInOctets));
        }
        if (i.hcOutOctets) {
            set(VarBind::counter64(ifXColumn(kIfHCOutOctets, x), *i.hcOutOctets));
        }
        if (i.highSpeed) {
            set(VarBind::gauge32(ifXColumn(kIfHighSpeed, x), *i.highSpeed));
        }
        if (i.alias) {
            set(VarBind::octets(ifXColumn(kIfAlias, x), *i.alias));
        }
    }
    set(VarBind::integer(std::string(kIfNumber), static_cast<std::int32_t>(interfaces.size())));
}

// For n = 3: descr "eth3", name "e3", counters 3000, 6000, 300000 and 600000. The last MAC byte is
// n & 0xFF, so interfaces 1 and 257 share a MAC address.
std::vector<SimInterface> SimulatedDevice::makeInterfaces(std::size_t count) {
    std::vector<SimInterface> interfaces;
    interfaces.reserve(count);
    for (std::size_t n = 1; n <= count; ++n) {
        SimInterface i;
        i.index = static_cast<std::uint32_t>(n);
        i.descr = "eth" + std::to_string(n);
        i.name = "e" + std::to_string(n);
        i.physAddress.back() = static_cast<char>(n & 0xFF);
        i.inOctets = static_cast<std::uint32_t>(1000 * n);
        i.outOctets = static_cast<std::uint32_t>(2000 * n);
        i.hcInOctets = 100000ULL * n;
        i.hcOutOctets = 200000ULL * n;
        interfaces.push_back(std::move(i));
    }
    return interfaces;
}

// Options are copied in and out under the lock, so answer never sees a half-written set.
void SimulatedDevice::setOptions(DeviceOptions options) {
    std::lock_guard lock(mutex_);
    options_ = std::move(options);
}

DeviceOptions SimulatedDevice::options() const {
    std::lock_guard lock(mutex_);
    return options_;
}

std::size_t SimulatedDevice::requestCount(std::uint8_t pduType) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(pduType);
    return it == counts_.end() ? 0 : it->second;
}

// Counter64 is the only type hidden from v1 requests.
bool SimulatedDevice::visible(const VarBind& value, bool v1) const {
    return !(v1 && value.type == tag::kCounter64);
}

// upper_bound gives the first key strictly after key, then invisible entries are skipped. The
// caller must hold mutex_.
std::map<SimulatedDevice::Key, VarBind>::const_iterator SimulatedDevice::nextAfter(const Key& key,
                                                                                   bool v1) const {
    auto it = table_.upper_bound(key);
    while (it != table_.end() && !visible(it->second, v1)) {
        ++it;
    }
    return it;
}

// The delay is read under the lock and slept without it, so set, get and the tests are not blocked
// during the wait.
Reply SimulatedDevice::answer(const SnmpRequest& request) {
    std::chrono::microseconds delay{0};
    {
        std::lock_guard lock(mutex_);
        delay = options_.answerDelay;
    }
    if (delay.count() > 0) {
        std::this_thread::sleep_for(delay);
    }
    std::lock_guard lock(mutex_);
    // Counted before any drop, so unanswered requests appear in the counts too.
    ++counts_[request.pduType];
    const bool v1 = request.version == 0;
    if (options_.silent || (options_.v1Only && !v1) ||
        (!options_.community.empty() && request.community != options_.community)) {
        return Reply::drop();
    }
    std::vector<VarBind> echo;
    for (const auto& oid : request.oids) {
        echo.push_back(VarBind::null(oid));
    }
    // tooBig is checked before the v1 GETBULK drop, so an oversized v1 GETBULK gets tooBig, not
    // silence. For v2c the variable list is empty.
    if (options_.maxVarbinds > 0 && request.oids.size() > options_.maxVarbinds) {
        return Reply::error(1, 0, v1 ? echo : std::vector<VarBind>{});
    }
    const bool bulk = request.pduType == tag::kGetBulkRequest;
    if (bulk && v1) {
        return Reply::drop();
    }
    // Matches only when stuckOid equals the requested OID text exactly, so "1.3" and ".1.3"
    // differ. Returns the stored value, or INTEGER 0, labelled with the requested OID.
    const auto stuck = [&](const std::string& oid) -> std::optional<VarBind> {
        if (!options_.stuckOid || oid != *options_.stuckOid) {
            return std::nullopt;
        }
        auto it = table_.find(keyOf(oid));
        VarBind same = it != table_.end() ? it->second : VarBind::integer(oid, 0);
        same.oid = oid;
        return same;
    };

    std::vector<VarBind> out;
    switch (request.pduType) {
        case tag::kGetRequest:
            for (std::size_t i = 0; i < request.oids.size(); ++i) {
                const Key key = keyOf(request.oids[i]);
                auto it = table_.find(key);
                if (it != table_.end() && visible(it->second, v1)) {
                    VarBind value = it->second;
                    // The answer keeps the OID text as the request spelled it.
                    value.oid = request.oids[i];
                    out.push_back(std::move(value));
                    continue;
                }
                if (v1) {
                    // The first missing variable ends the loop with noSuchName(2). The error index
                    // counts from 1 and the full request list is echoed.
                    return Reply::error(2, static_cast<std::int64_t>(i + 1), echo);
                }
                // A stored OID below the parent means the object exists without this instance.
                Key parent(key.begin(), key.end() - (key.empty() ? 0 : 1));
                auto below = table_.lower_bound(parent);
                const bool objectExists =
                    !parent.empty() && below != table_.end() &&
                    below->first.size() > parent.size() &&
                    std::equal(parent.begin(), parent.end(), below->first.begin());
                out.push_back(objectExists ? VarBind::noSuchInstance(request.oids[i])
                                           : VarBind::noSuchObject(request.oids[i]));
            }
            break;
        case tag::kGetNextRequest:
            for (std::size_t i = 0; i < request.oids.size(); ++i) {
                if (auto same = stuck(request.oids[i])) {
                    out.push_back(*same);
                    continue;
                }
                auto it = nextAfter(keyOf(request.oids[i]), v1);
                if (it == table_.end()) {
                    if (v1) {
                        return Reply::error(2, static_cast<std::int64_t>(i + 1), echo);
                    }
                    out.push_back(VarBind::endOfMibView(request.oids[i]));
                } else {
                    // The stored entry carries its own OID, which is the next OID in the walk.
                    out.push_back(it->second);
                }
            }
            break;
        case tag::kGetBulkRequest: {
            const std::size_t count = request.oids.size();
            // Negative fields count as 0, and non-repeaters is capped at the number of variables.
            // Three OIDs with non-repeaters 1 and max-repetitions 25 give one value for the first
            // OID and up to 25 for each of the other two.
            const std::size_t nonRepeaters = std::min<std::size_t>(
                static_cast<std::size_t>(std::max<std::int64_t>(request.nonRepeaters(), 0)), count);
            const std::size_t repetitions =
                static_cast<std::size_t>(std::max<std::int64_t>(request.maxRepetitions(), 0));
            // v1 is passed as false because v1 GETBULK was dropped above.
            const auto step = [&](const std::string& from) {
                if (auto same = stuck(from)) {
                    return *same;
                }
                auto it = nextAfter(keyOf(from), false);
                return it == table_.end() ? VarBind::endOfMibView(from) : it->second;
            };
            for (std::size_t i = 0; i < nonRepeaters; ++i) {
                out.push_back(step(request.oids[i]));
            }
            std::vector<std::string> cursor(
                request.oids.begin() + static_cast<std::ptrdiff_t>(nonRepeaters),
                request.oids.end());
            // Each round adds one value per repeating variable in request order, which interleaves
            // the rows. A cursor advances only on a real value, so an ended variable repeats
            // endOfMibView. With two entries left and 7 repetitions, the rounds give entry 1,
            // entry 2 and endOfMibView, then stop because all cursors ended. A stuck OID never
            // ends and runs all repetitions.
            for (std::size_t r = 0; r < repetitions && !cursor.empty(); ++r) {
                bool allEnded = true;
                for (auto& from : cursor) {
                    VarBind next = step(from);
                    if (next.type != tag::kEndOfMibView) {
                        from = next.oid;
                        allEnded = false;
                    }
                    out.push_back(std::move(next));
                }
                if (allEnded) {
                    break;
                }
            }
            // The cut happens after the whole answer is built, so the trailing rows are lost.
            if (options_.maxVarbinds > 0 && out.size() > options_.maxVarbinds) {
                out.resize(options_.maxVarbinds);
            }
            break;
        }
        // Index 1 points at the first variable, and the request list is echoed.
        default:
            // SET and anything else: this device is read-only.
            return Reply::error(v1 ? 2 : 17, 1, echo);
    }
    // A GET or GETNEXT with no variables gets an empty Response.
    return Reply::values(std::move(out));
}

}  // namespace snmpwex::test
