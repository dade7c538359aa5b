/*
 * Checks that the declaration cache answers equal layouts with the same declaration, makes each
 * one once even when threads race for it, and picks its map or its double cache by threading mode.
 * The tests drive it through a derived cache that counts creations and destructions, so a lookup
 * that should have been a hit shows up as a higher count. Layouts are made by setting single
 * bytes, as only their bytes matter here.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace VertexDeclarationCacheTests
{
// A device's cache as the devices derive it: it makes plain declarations, counts what it makes and
// destroys, and destroys what it made when it goes (as a device does after Clear).
class CountingCache : public VertexDeclarationCache
{
public:
    explicit CountingCache(GfxThreadingMode mode) : VertexDeclarationCache(mode) {}
    // Clear comes first so that the cache holds no pointer to a declaration deleted below. m_Made
    // is read without the lock, so threads using the cache must have been joined before it goes.
    ~CountingCache() override
    {
        Clear();
        for (VertexDeclaration* declaration : m_Made)
            DestroyVertexDeclaration(declaration);
    }

    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        ++created;
        VertexDeclaration* declaration = new VertexDeclaration(channels);
        // The lock covers the list alone; the count is atomic and the new declaration is not
        // shared yet.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Made.push_back(declaration);
        return declaration;
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        ++destroyed;
        delete declaration;
    }

private:
    std::mutex m_Mutex;
    std::vector<VertexDeclaration*> m_Made; // guarded by m_Mutex
};

// Layouts that differ in the byte at `at` (0 to 55).
VertexChannelsInfo LayoutWithByte(size_t at, uint8_t value)
{
    // Each channel takes four bytes (stream, offset, format, dimension), so byte 0 is the stream
    // of channel 0 and byte 55 the dimension of channel 13. A value of 0 gives the empty layout.
    VertexChannelsInfo layout = {};
    reinterpret_cast<uint8_t*>(&layout)[at] = value;
    return layout;
}

TEST(VertexDeclarationCache, ModesTwoToFiveLookUpThroughTheDoubleCacheOthersThroughTheMap)
{
    const GfxThreadingMode modes[] = {GfxThreadingMode::Direct,
                                      GfxThreadingMode::SingleThreaded,
                                      GfxThreadingMode::Threaded,
                                      GfxThreadingMode::LegacyGraphicsJobs,
                                      GfxThreadingMode::NativeGraphicsJobs,
                                      GfxThreadingMode::DirectNativeJobs};
    for (GfxThreadingMode mode : modes)
    {
        const bool concurrent = static_cast<int32_t>(mode) >= 2;
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int32_t>(mode));
        CountingCache cache(mode);
        EXPECT_EQ(cache.IsConcurrent(), concurrent);
        EXPECT_EQ(cache.GetConcurrentCache().GetBucketCount(), 32u); // made with its first table either way
        // Bytes 0 and 55 are the two ends of the key, so a comparison that stopped short of either
        // would return one declaration for both.
        VertexDeclaration* first = cache.GetVertexDeclaration(LayoutWithByte(0, 1));
        VertexDeclaration* second = cache.GetVertexDeclaration(LayoutWithByte(55, 1));
        EXPECT_NE(first, second);
        EXPECT_EQ(cache.GetVertexDeclaration(LayoutWithByte(0, 1)), first);
        EXPECT_EQ(cache.created, 2);
        EXPECT_EQ(cache.GetMapCount(), concurrent ? 0u : 2u);
        EXPECT_EQ(cache.GetConcurrentCache().GetCount(), concurrent ? 2u : 0u);
    }
}

TEST(VertexDeclarationCache, MapTellsLayoutsApartByEveryByte)
{
    // The map orders keys by their seven 64-bit words, last first: a byte of any word, at either end
    // of it, makes another layout.
    CountingCache cache(GfxThreadingMode::Direct);
    // 0 and 7 are the ends of the first word, 8 starts the second, 31 ends the fourth, and 48 and
    // 55 are the ends of the seventh. Six places with two values each, plus the empty layout, make
    // 13.
    const size_t places[] = {0, 7, 8, 31, 48, 55};
    std::vector<VertexDeclaration*> made;
    made.push_back(cache.GetVertexDeclaration(VertexChannelsInfo{}));
    for (size_t at : places)
    {
        made.push_back(cache.GetVertexDeclaration(LayoutWithByte(at, 1)));
        made.push_back(cache.GetVertexDeclaration(LayoutWithByte(at, 0x80)));
    }
    EXPECT_EQ(cache.created, 13);
    EXPECT_EQ(cache.GetMapCount(), 13u);
    // made[0] is the empty layout; the second pass repeats the order of the first, so i walks
    // along with it.
    size_t i = 1;
    EXPECT_EQ(cache.GetVertexDeclaration(VertexChannelsInfo{}), made[0]);
    for (size_t at : places)
    {
        SCOPED_TRACE(testing::Message() << "byte " << at);
        EXPECT_EQ(cache.GetVertexDeclaration(LayoutWithByte(at, 1)), made[i++]);
        EXPECT_EQ(cache.GetVertexDeclaration(LayoutWithByte(at, 0x80)), made[i++]);
    }
    EXPECT_EQ(cache.created, 13);
}

TEST(VertexDeclarationCache, ClearForgetsDeclarationsWithoutDestroyingThem)
{
    for (GfxThreadingMode mode : {GfxThreadingMode::Direct, GfxThreadingMode::Threaded})
    {
        const bool concurrent = mode == GfxThreadingMode::Threaded;
        SCOPED_TRACE(concurrent ? "concurrent" : "map only");
        CountingCache cache(mode);
        for (uint8_t n = 1; n <= 3; ++n)
            cache.GetVertexDeclaration(LayoutWithByte(1, n));
        // Read before Clear, to show that in map mode Clear retires no table.
        const size_t retiredBefore = cache.GetConcurrentCache().GetHeldRetiredTableCount();
        cache.Clear();
        EXPECT_EQ(cache.destroyed, 0);
        EXPECT_EQ(cache.GetMapCount(), 0u);
        EXPECT_EQ(cache.GetConcurrentCache().GetCount(), 0u);
        if (!concurrent)
        {
            // The double cache is left as it was made: its first table, nothing replaced.
            EXPECT_EQ(cache.GetConcurrentCache().GetBucketCount(), 32u);
            EXPECT_EQ(cache.GetConcurrentCache().GetHeldRetiredTableCount(), retiredBefore);
        }
        cache.GetVertexDeclaration(LayoutWithByte(1, 1));
        // Three before the clear and one after it. The three old ones stay alive until the
        // destructor of the cache deletes them.
        EXPECT_EQ(cache.created, 4); // made anew after the clear
    }
}

TEST(VertexDeclarationCache, EightThreadsAskingForTheSameNewLayoutsMakeEachOnce)
{
    constexpr int kThreads = 8;
    constexpr int kLayouts = 40; // past 16 and 32: the double cache grows twice while threads read
    CountingCache cache(GfxThreadingMode::Threaded);
    // Each thread writes only its own row, so no lock is needed; the rows are compared after the
    // joins.
    std::vector<std::vector<VertexDeclaration*>> seen(kThreads, std::vector<VertexDeclaration*>(kLayouts));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop changes it; the rest is captured by reference
        // and outlives the threads, which are joined below.
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                for (int round = 0; round < 3; ++round)
                {
                    for (int i = 0; i < kLayouts; ++i)
                    {
                        // Each thread walks the layouts from another start, so first requests collide.
                        const int layout = (i + t * 5) % kLayouts;
                        // With 40 layouts, layout / 56 is 0, so each layout is one byte position
                        // set to 1. Thread 3, for example, starts at layout 15.
                        VertexDeclaration* declaration = cache.GetVertexDeclaration(
                            LayoutWithByte(layout % 56, static_cast<uint8_t>(1 + layout / 56)));
                        if (round == 0)
                            seen[t][layout] = declaration;
                        else if (seen[t][layout] != declaration)
                            seen[t][layout] = nullptr; // a changed answer fails below
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(cache.created, kLayouts);
    for (int i = 0; i < kLayouts; ++i)
    {
        // A null left by a changed answer fails here for thread 0, and in the comparison below for
        // another thread.
        ASSERT_NE(seen[0][i], nullptr) << "layout " << i;
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[t][i], seen[0][i]) << "layout " << i << " thread " << t;
    }
    EXPECT_EQ(cache.GetConcurrentCache().GetBucketCount(), 128u);
}
} // namespace VertexDeclarationCacheTests
