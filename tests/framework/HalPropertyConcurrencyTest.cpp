// Several threads share one map: they ask for the same new keys at the same moment and read
// and write the properties. Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <thread>

#include "framework/HalProperty.h"

using namespace snmpwex;

namespace {
// kThreads is also the barrier count, so all workers wait until every one has started before any
// of them touches the map.
constexpr int kThreads = 8;
constexpr int kKeys = 200;
constexpr auto kRunTime = std::chrono::milliseconds(400);
constexpr int kMaxRounds = 20000;
}  // namespace

TEST(HalPropertyConcurrency, ThreadsAskingForTheSameNewKeyGetTheSameProperty) {
    THalPropertyMap map;
    // Each thread records the address it got for each key, so comparing the rows afterwards checks
    // that all threads received the same object.
    std::vector<std::vector<THalProperty*>> seen(kThreads, std::vector<THalProperty*>(kKeys));
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int k = 0; k < kKeys; ++k)
                seen[t][k] = &map.GetItem((k % 2 ? "Key" : "key") + std::to_string(k));
        });
    }
    for (auto& th : threads)
        th.join();
    // Simultaneous first requests for a key must add only one entry, giving exactly kKeys entries.
    EXPECT_EQ(map.Count(), kKeys);
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
}

TEST(HalPropertyConcurrency, ReadersAndWritersShareMapAndProperties) {
    THalPropertyMap map;
    map.GetItem("counter").SetAsInteger(0);
    std::atomic<std::int64_t> highestWritten{0};
    std::atomic<int> badReads{0};
    std::atomic<int> errors{0};
    std::string firstError;
    std::barrier start(kThreads);
    // The loop stops at the deadline or after kMaxRounds, whichever comes first, so slow sanitizer
    // runs stay bounded.
    const auto deadline = std::chrono::steady_clock::now() + kRunTime;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            try {
                for (int round = 0;
                     round < kMaxRounds && std::chrono::steady_clock::now() < deadline; ++round) {
                    THalProperty& counter = map.GetItem("Counter");
                    // Offsetting by t rotates each thread through all six operations in a
                    // different phase, so different operations run at the same moment.
                    switch ((t + round) % 6) {
                        case 0: {
                            // Announced before it is written, so no reader sees more.
                            const std::int64_t v = round;
                            std::int64_t h = highestWritten.load();
                            // Raises highestWritten to v only if v is larger. A failed exchange
                            // reloads h, and the loop ends once h >= v. For example, with h=5, v=3
                            // changes nothing and v=7 stores 7.
                            while (v > h && !highestWritten.compare_exchange_weak(h, v)) {
                            }
                            counter.SetAsInteger(v);
                            break;
                        }
                        case 1: {
                            const std::int64_t v = counter.AsInteger();
                            // A value below zero or above the highest announced value could only
                            // come from a torn or invented read.
                            if (v < 0 || v > highestWritten.load())
                                ++badReads;
                            break;
                        }
                        case 2: {
                            // Per-thread table: widening reads and Boolean rewrites.
                            THalProperty& own = map.GetItem("table" + std::to_string(t % 3));
                            own.SetValues(0, round % 2 ? "true" : "0");
                            (void)own.Data(0, 1);
                            (void)own.Booleans(0);
                            break;
                        }
                        case 3: {
                            THalStreamWriter out;
                            map.IOWrite(out);
                            if (map.IOSize() <= 0)
                                ++badReads;
                            (void)map.GetChanges();
                            break;
                        }
                        case 4: {
                            pugi::xml_document doc;
                            map.SaveToXml(doc.append_child("m"));
                            (void)map.Changed();
                            break;
                        }
                        default: {
                            // Only this thread deletes its own keys: a reference from
                            // GetItem is valid until the entry is deleted.
                            const std::string key =
                                "temp" + std::to_string(t) + "_" + std::to_string(round % 10);
                            // Keys temp<t>_0 to temp<t>_9 belong to thread t alone, so no other
                            // thread deletes them while this one holds a reference.
                            map.GetItem(key).SetAsString("x");
                            (void)map.Exists(key);
                            map.Delete(key);
                            (void)map.Count();
                            break;
                        }
                    }
                }
            } catch (const std::exception& e) {
                // The post-increment returns the old count, so only the first exception's message
                // is stored, and firstError is read only after every thread has joined.
                if (errors++ == 0)
                    firstError = e.what();
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(errors.load(), 0) << firstError;
    // Every write was announced first, so the final counter can never exceed the highest announced
    // value.
    EXPECT_LE(map.GetItem("counter").AsInteger(), highestWritten.load());
}
