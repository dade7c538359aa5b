/*
 * Checks how depth and stencil settings become Metal state objects, and how those objects are
 * shared. The first test builds states straight from keys and reads their descriptors back,
 * covering the reversed depth range and passes without a depth or stencil attachment. The second
 * asks one cache for equal keys from several threads and counts live objects to show that only one
 * state was made.
 */
#include "Runtime/GfxDeviceMetal/MetalDepthStencilCache.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

using MetalDepthStencilTest = MetalFrameTest;

TEST_F(MetalDepthStencilTest, DescriptorsFollowTheReversedDepthRangeAndThePassesAttachments)
{
    struct Case
    {
        const char* name;
        CompareFunction depthFunc;
        bool depthWrite, hasDepth, hasStencil;
        uint32_t metalCompare;
        bool metalWrite;
        uint32_t frontCompare; // 7 (always) also when no stencil face is set
    };
    // Depth comparisons are mirrored because nearer depths are larger here: Less (1 in Metal)
    // becomes Greater (4), and LessEqual (3) becomes GreaterEqual (6). Equal and Always stay as
    // they are.
    const Case cases[] = {
        {"less becomes greater", CompareFunction::Less, true, true, false, 4, true, 7},
        {"less-equal becomes greater-equal", CompareFunction::LessEqual, true, true, false, 6, true, 7},
        {"writes need a depth attachment", CompareFunction::LessEqual, true, false, false, 6, false, 7},
        {"write off", CompareFunction::Always, false, true, false, 7, false, 7},
        {"stencil with an attachment", CompareFunction::Equal, false, true, true, 2, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeviceDepthState depth;
        depth.sourceState.depthFunc = c.depthFunc;
        depth.sourceState.depthWrite = c.depthWrite;
        DeviceStencilState stencil;
        // Every case asks for a stencil test on the front face. Without a stencil attachment it
        // must be ignored, which is why those rows expect 7.
        stencil.sourceState.front.func = CompareFunction::Equal;
        stencil.sourceState.front.passOp = 2; // replace
        stencil.sourceState.back.func = CompareFunction::Disabled;
        stencil.sourceState.readMask = 0x0F;
        MTLDepthStencilState* state =
            CreateDepthStencilState(MakeMetalDepthStencilKey(&depth, &stencil, false, c.hasDepth, c.hasStencil));
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->label, "DepthState");
        const MTLDepthStencilDescriptorFields& fields = state->descriptor();
        EXPECT_EQ(fields.depthCompareFunction, c.metalCompare);
        EXPECT_EQ(fields.depthWriteEnabled, c.metalWrite);
        EXPECT_EQ(fields.frontFaceStencil.compareFunction, c.frontCompare);
        if (c.hasStencil)
        {
            EXPECT_EQ(fields.frontFaceStencil.depthStencilPass, 2u);
            EXPECT_EQ(fields.frontFaceStencil.readMask, 0x0Fu);
            EXPECT_EQ(fields.backFaceStencil.readMask, 0xFFu); // a disabled face stays as made
        }
        // CreateDepthStencilState hands its reference to the caller. No cache is involved here.
        state->release();
    }
}

TEST_F(MetalDepthStencilTest, EqualKeysGiveOneStateUnderRacingThreadsWhateverTheirPadding)
{
    MetalDepthStencilCache cache;
    DeviceDepthState depth;
    // Counted before any state exists, as the baseline for the two counts below.
    const size_t live = MTLLiveObjectCount();
    // Keys made over memory holding other bytes: the padding must not tell them apart.
    alignas(MetalDepthStencilKey) unsigned char dirty[sizeof(MetalDepthStencilKey)];
    std::memset(dirty, 0xAB, sizeof(dirty));
    // Builds the key in memory filled with 0xAB, so bytes between its members could differ from
    // those of the threads' keys. A hash or comparison over raw memory would then miss.
    auto* key = new (dirty) MetalDepthStencilKey(MakeMetalDepthStencilKey(&depth, nullptr, false, true, false));
    std::vector<MTLDepthStencilState*> seen(8, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back(
            [&, i]
            {
                ready.fetch_add(1);
                // Holds each thread until all eight have started, so that their lookups overlap
                // and can race to create the state.
                while (ready.load() < static_cast<int>(seen.size()))
                    std::this_thread::yield();
                // Each thread writes only its own element, so the vector needs no lock. It is read
                // after the joins.
                seen[i] = cache.GetDepthStencilState(MakeMetalDepthStencilKey(&depth, nullptr, false, true, false));
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(cache.GetDepthStencilState(*key), seen[0]);
    for (MTLDepthStencilState* state : seen)
        EXPECT_EQ(state, seen[0]);
    // One new object in all: a thread that lost the race must not leave a second state alive.
    EXPECT_EQ(MTLLiveObjectCount(), live + 1);
    // Changing the third argument alone makes a different key, and with it a second state.
    EXPECT_NE(cache.GetDepthStencilState(MakeMetalDepthStencilKey(&depth, nullptr, true, true, false)), seen[0]);
    // The cache owns both states and releases them here, so the pointers in seen must not be used
    // afterwards.
    cache.Reset();
    EXPECT_EQ(MTLLiveObjectCount(), live);
}
