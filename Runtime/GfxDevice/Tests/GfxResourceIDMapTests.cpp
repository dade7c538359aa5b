/*
 * Checks a table that maps resource IDs to pointers through chunks made on the first write. The
 * chunks hold 1024 entries each, and the highest ID, 1048575, ends chunk 1023. Most tests write
 * entries, then read them back and count chunks; a log capture supplies the errors for IDs beyond
 * the range. The last tests cover the two process-wide maps, and writers that race to create one
 * chunk while readers scan it.
 */
#include "Runtime/GfxDevice/GfxResourceIDMap.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace GfxResourceIDMapTests
{
// Entries are never dereferenced here: any distinct non-null value stands for a resource.
void* Value(uint32_t id)
{
    // Adding 8 keeps the result non-null even for ID 0, and the factor 16 keeps the values of
    // different IDs apart: ID 5 gives 88.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(id) * 16 + 8);
}

// Collects the error messages in the order they were logged and checks on the way that each one
// names the map's header as its source. Entries of other types are skipped.
std::vector<std::string> Errors(const LogCapture& log)
{
    std::vector<std::string> errors;
    for (const CapturedLogEntry& entry : log.GetEntries())
    {
        if (entry.type == LogType::Error)
        {
            errors.emplace_back(entry.message.c_str());
            EXPECT_STREQ(entry.file.c_str(), "./Runtime/GfxDevice/GfxResourceIDMap.h");
        }
    }
    return errors;
}

TEST(GfxResourceIDMap, ReadingAnIDWithoutChunkGivesNullAndMakesNoChunk)
{
    GfxResourceIDMap map;
    EXPECT_EQ(map.GetResource(0), nullptr);
    // ID 5000 would lie in chunk 4; reading it must not allocate that chunk, as the count of 0
    // below confirms.
    EXPECT_EQ(map.GetResource(5000), nullptr);
    EXPECT_EQ(map.GetChunkCount(), 0u);
    map.SetResource(5, Value(5));
    EXPECT_EQ(map.GetChunkCount(), 1u);
    EXPECT_EQ(map.GetResource(5), Value(5));
    EXPECT_EQ(map.GetResource(6), nullptr); // a new chunk is zeroed
    map.SetResource(1023, Value(1023));     // the same chunk
    map.SetResource(1024, Value(1024));     // the next one
    EXPECT_EQ(map.GetChunkCount(), 2u);
    EXPECT_TRUE(map.HasChunk(0));
    EXPECT_TRUE(map.HasChunk(1));
    EXPECT_EQ(map.GetResource(1023), Value(1023));
    EXPECT_EQ(map.GetResource(1024), Value(1024));
}

TEST(GfxResourceIDMap, HighestIDIsTheLastEntryOfTheLastChunkAndOneMoreIsOutOfRange)
{
    GfxResourceIDMap map;
    LogCapture log;
    // 0xFFFFF is 1023 * 1024 + 1023, the last entry of chunk 1023.
    map.SetResource(0xFFFFF, Value(1));
    EXPECT_TRUE(map.HasChunk(1023));
    EXPECT_EQ(map.GetResource(0xFFFFF), Value(1));
    EXPECT_TRUE(Errors(log).empty());

    EXPECT_EQ(map.GetResource(0x100000), nullptr);
    map.SetResource(0x100000, Value(2));
    // The largest 32-bit value shows that the range check uses the full ID. If the high bits were
    // masked off instead, the write would land on a valid entry.
    map.SetResource(0xFFFFFFFFu, Value(3));
    EXPECT_EQ(Errors(log), (std::vector<std::string>{
                               "Resource ID out of range in GetResource: 1048576 (max is 1048575)",
                               "Resource ID out of range in SetResource: 1048576 (max is 1048575)",
                               "Resource ID out of range in SetResource: 4294967295 (max is 1048575)",
                           }));
    EXPECT_EQ(map.GetChunkCount(), 1u);
    EXPECT_EQ(map.GetResource(0), nullptr); // no wrap-around into chunk 0
}

// A swap with one bad ID logs one error for the read and one for the write, and the entry of the
// valid ID must survive rather than become null.
TEST(GfxResourceIDMap, SwapResourcesExchangesEntriesAndKeepsThemWhenAnIDIsOutOfRange)
{
    struct Case
    {
        const char* name;
        uint32_t a, b;
        void* afterA; // read back where readable
        void* afterB;
        std::vector<std::string> errors;
    };
    const uint32_t kOut = 0x100000;
    // IDs 10 and 3000 lie in chunks 0 and 2, so the first case swaps across chunks. In the second,
    // ID 11 was never set, so its null moves to ID 10.
    const Case cases[] = {
        {"both in range", 10, 3000, Value(3000), Value(10), {}},
        {"an ID without entry", 10, 11, nullptr, Value(10), {}},
        {"b out of range",
         10,
         kOut,
         Value(10),
         nullptr,
         {"Resource ID out of range in GetResource: 1048576 (max is 1048575)",
          "Resource ID out of range in SetResource: 1048576 (max is 1048575)"}},
        {"a out of range",
         kOut,
         3000,
         nullptr,
         Value(3000),
         {"Resource ID out of range in GetResource: 1048576 (max is 1048575)",
          "Resource ID out of range in SetResource: 1048576 (max is 1048575)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GfxResourceIDMap map;
        map.SetResource(10, Value(10));
        map.SetResource(3000, Value(3000));
        // The capture starts after the setup writes, so it holds only what the swap logs.
        LogCapture log;
        map.SwapResources(c.a, c.b);
        EXPECT_EQ(Errors(log), c.errors);
        // An ID out of range has no entry to read back, and trying would log another error.
        if (c.a <= GfxResourceIDMap::kMaxResourceID)
        {
            EXPECT_EQ(map.GetResource(c.a), c.afterA);
        }
        if (c.b <= GfxResourceIDMap::kMaxResourceID)
        {
            EXPECT_EQ(map.GetResource(c.b), c.afterB);
        }
    }
}

TEST(GfxResourceIDMap, ClearResourceIDMapFreesEveryChunk)
{
    GfxResourceIDMap map;
    // A step of 4096 touches every fourth chunk, so the 1024 possible chunks give 256 used ones.
    for (uint32_t id = 0; id <= GfxResourceIDMap::kMaxResourceID; id += 4096)
        map.SetResource(id, Value(id));
    EXPECT_EQ(map.GetChunkCount(), 256u);
    map.ClearResourceIDMap();
    EXPECT_EQ(map.GetChunkCount(), 0u);
    EXPECT_EQ(map.GetResource(4096), nullptr);
    // Clearing leaves the map usable: a later write makes its chunk again.
    map.SetResource(4096, Value(1));
    EXPECT_EQ(map.GetResource(4096), Value(1));
}

TEST(GfxResourceIDMap, ProcessMapsAreTwoAndClearedTogether)
{
    // These maps outlive the test, so it ends with both of them empty. The references stay valid
    // across the clear, which empties the maps without replacing them.
    GfxResourceIDMap& first = GetGfxResourceIDMap(0);
    GfxResourceIDMap& second = GetGfxResourceIDMap(1);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(&GetGfxResourceIDMap(), &first);
    first.SetResource(777, Value(777));
    second.SetResource(778, Value(778));
    ClearGfxResourceIDMaps();
    EXPECT_EQ(first.GetResource(777), nullptr);
    EXPECT_EQ(second.GetResource(778), nullptr);
    EXPECT_EQ(first.GetChunkCount(), 0u);
    EXPECT_EQ(second.GetChunkCount(), 0u);
}

// The writers own separate entries, so the only thing they compete for is the creation of the
// chunk. If two of them each installed a chunk, the entries written to the losing one would vanish
// and the final loop would find nulls.
TEST(GfxResourceIDMap, ConcurrentWritersOfOneNewChunkMakeItOnceWhileReadersRead)
{
    constexpr int kWriters = 8;
    constexpr int kReaders = 4;
    // With 1024 entries and 8 writers this is 128 entries each. Writer 3 at k = 5 sets entry 3 *
    // 128 + 5 = 389 of chunk 37.
    constexpr uint32_t kPerWriter = GfxResourceIDMap::kEntriesPerChunk / kWriters;
    constexpr uint32_t kFirstID = 37 * GfxResourceIDMap::kEntriesPerChunk;
    GfxResourceIDMap map;
    std::atomic<int> ready{0};
    std::atomic<int> writersDone{0};
    std::atomic<int> wrongReads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
    {
        threads.emplace_back([&, w] {
            ready.fetch_add(1);
            // All twelve threads must have arrived before any goes on, so that the first writes
            // meet and readers see the chunk appear.
            while (ready.load() < kWriters + kReaders)
                std::this_thread::yield();
            for (uint32_t k = 0; k < kPerWriter; ++k)
            {
                const uint32_t id = kFirstID + static_cast<uint32_t>(w) * kPerWriter + k;
                map.SetResource(id, Value(id));
            }
            writersDone.fetch_add(1);
        });
    }
    for (int r = 0; r < kReaders; ++r)
    {
        threads.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < kWriters + kReaders)
                std::this_thread::yield();
            // Until every writer is done and once more after: an entry is null or its value.
            bool last = false;
            while (!last)
            {
                // The flag is read before the scan, not after it, so the final scan starts only
                // once all writes are finished.
                last = writersDone.load() == kWriters;
                for (uint32_t i = 0; i < GfxResourceIDMap::kEntriesPerChunk; ++i)
                {
                    void* entry = map.GetResource(kFirstID + i);
                    // Null is accepted here because the writer may not have reached the entry yet;
                    // the loop after the joins demands the value.
                    if (entry != nullptr && entry != Value(kFirstID + i))
                        wrongReads.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrongReads.load(), 0);
    EXPECT_EQ(map.GetChunkCount(), 1u);
    for (uint32_t i = 0; i < GfxResourceIDMap::kEntriesPerChunk; ++i)
        ASSERT_EQ(map.GetResource(kFirstID + i), Value(kFirstID + i)) << "entry " << i;
    map.ClearResourceIDMap();
    EXPECT_EQ(map.GetResource(kFirstID), nullptr);
}
} // namespace GfxResourceIDMapTests
