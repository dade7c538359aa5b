// The canonical state objects: one per distinct description, whatever the bytes between its fields,
// and one even when several threads ask for it at once.
#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace GfxDeviceStateCacheTestsLocal
{
// A description whose padding holds garbage, as a stack object's may.
template <class Desc> Desc Dirty()
{
    // The description is constructed first, so it is a live object; the fill below then replaces
    // its fields as well as its padding. A caller must assign each field before comparing the
    // result or passing it to a cache.
    Desc desc;
    // The cast to void* tells the compiler that writing raw bytes over a class object is intended.
    std::memset(static_cast<void*>(&desc), 0xAB, sizeof(desc));
    return desc;
}

// Fills two descriptions in place, one over zeroes and one over 0xFF bytes, with the same fields, and
// checks that only their padding differs before both go to the cache: one state must come back.
template <class Desc, class Create, class SetFields>
void ExpectOneStateWhenOnlyThePaddingDiffers(const char* kind, Create create, SetFields setFields)
{
    SCOPED_TRACE(kind);
    Desc zeroed;
    Desc filled;
    std::memset(static_cast<void*>(&zeroed), 0x00, sizeof(Desc));
    std::memset(static_cast<void*>(&filled), 0xFF, sizeof(Desc));
    // setFields must assign every field: the two objects start from opposite bytes, so a field
    // left out would hold 0x00 in one and 0xFF in the other and fail the equality assertion below.
    setFields(zeroed);
    setFields(filled);
    ASSERT_TRUE(zeroed == filled);
    // Without this precondition the test would pass even for a cache that compares raw bytes,
    // because the two objects would be identical byte for byte.
    ASSERT_NE(std::memcmp(&zeroed, &filled, sizeof(Desc)), 0) << "the description has bytes between its fields";
    GfxDeviceStateCache cache;
    // The cache is new for each call of this helper, so a count of 1 afterwards shows that the
    // second request found the first one's state.
    EXPECT_EQ(create(cache, zeroed), create(cache, filled));
    EXPECT_EQ(cache.GetStateCount(), 1u);
}
} // namespace GfxDeviceStateCacheTestsLocal

using namespace GfxDeviceStateCacheTestsLocal;

// Each of the four state kinds gets two descriptions that differ in one field. A lookup that
// overlooked that field would return the same handle twice and leave the count below 8.
TEST(GfxDeviceStateCache, GivesOneHandlePerDescriptionWhenOnlyAFieldValueDiffers)
{
    GfxDeviceStateCache cache;
    DepthStateDesc less;
    less.depthFunc = CompareFunction::Less;
    DepthStateDesc greater = less;
    greater.depthFunc = CompareFunction::Greater;
    DeviceDepthState* a = cache.CreateDepthState(less);
    // Asking again with an equal description must return the pointer handed out first, since
    // callers may compare states by handle.
    EXPECT_EQ(cache.CreateDepthState(less), a);
    EXPECT_NE(cache.CreateDepthState(greater), a);
    EXPECT_EQ(a->sourceState, less);

    RasterStateDesc raster;
    RasterStateDesc biased = raster;
    biased.depthBias = 2.0f;
    EXPECT_NE(cache.CreateRasterState(raster), cache.CreateRasterState(biased));
    BlendStateDesc blend;
    BlendStateDesc masked = blend;
    // The change sits in entry 7 of the array, so comparing only the first render targets would
    // miss it.
    masked.renderTargets[7].writeMask = 0x1;
    EXPECT_NE(cache.CreateBlendState(blend), cache.CreateBlendState(masked));
    StencilStateDesc stencil;
    StencilStateDesc back = stencil;
    back.back.failOp = 3;
    EXPECT_NE(cache.CreateStencilState(stencil), cache.CreateStencilState(back));
    // Two states for each of depth, raster, blend and stencil; the repeated request for the first
    // depth state adds none.
    EXPECT_EQ(cache.GetStateCount(), 8u);
}

// Here one description comes from its constructor alone and the other is filled with 0xAB first,
// which is how an ordinary caller's stack object can differ from a zeroed one.
TEST(GfxDeviceStateCache, IgnoresTheBytesBetweenFieldsWhenComparingDescriptions)
{
    GfxDeviceStateCache cache;
    DepthStateDesc clean;
    clean.depthWrite = false;
    clean.depthFunc = CompareFunction::Always;
    DepthStateDesc dirty = Dirty<DepthStateDesc>();
    dirty.depthWrite = false;
    dirty.depthFunc = CompareFunction::Always;
    EXPECT_EQ(cache.CreateDepthState(clean), cache.CreateDepthState(dirty));

    RasterStateDesc raster;
    RasterStateDesc dirtyRaster = Dirty<RasterStateDesc>();
    // Copying field by field keeps the 0xAB bytes between the fields. Assigning the whole object
    // could copy the padding too and leave nothing to test.
    dirtyRaster.cullMode = raster.cullMode;
    dirtyRaster.depthBias = raster.depthBias;
    dirtyRaster.slopeScaledDepthBias = raster.slopeScaledDepthBias;
    dirtyRaster.depthClip = raster.depthClip;
    dirtyRaster.conservative = raster.conservative;
    EXPECT_EQ(cache.CreateRasterState(raster), cache.CreateRasterState(dirtyRaster));

    StencilStateDesc stencil;
    StencilStateDesc dirtyStencil = Dirty<StencilStateDesc>();
    dirtyStencil.stencilEnable = stencil.stencilEnable;
    dirtyStencil.readMask = stencil.readMask;
    dirtyStencil.writeMask = stencil.writeMask;
    dirtyStencil.front = stencil.front;
    dirtyStencil.back = stencil.back;
    EXPECT_EQ(cache.CreateStencilState(stencil), cache.CreateStencilState(dirtyStencil));
    EXPECT_EQ(cache.GetStateCount(), 3u);
}

// The lambdas adapt the differently named create calls to one helper, and each setter names all
// the fields of its description, as the helper requires.
TEST(GfxDeviceStateCache, GivesOneHandleWhenTwoEqualDescriptionsDifferInTheirPadding)
{
    ExpectOneStateWhenOnlyThePaddingDiffers<DepthStateDesc>(
        "depth", [](GfxDeviceStateCache& cache, const DepthStateDesc& desc) { return cache.CreateDepthState(desc); },
        [](DepthStateDesc& desc)
        {
            desc.depthWrite = true;
            desc.depthFunc = CompareFunction::GreaterEqual;
        });
    ExpectOneStateWhenOnlyThePaddingDiffers<StencilStateDesc>(
        "stencil",
        [](GfxDeviceStateCache& cache, const StencilStateDesc& desc) { return cache.CreateStencilState(desc); },
        [](StencilStateDesc& desc)
        {
            desc.stencilEnable = true;
            desc.readMask = 0x0F;
            desc.writeMask = 0xF0;
            desc.front = StencilFaceDesc{CompareFunction::Equal, 1, 2, 3, 0};
            desc.back = StencilFaceDesc{};
        });
    ExpectOneStateWhenOnlyThePaddingDiffers<RasterStateDesc>(
        "raster",
        [](GfxDeviceStateCache& cache, const RasterStateDesc& desc) { return cache.CreateRasterState(desc); },
        [](RasterStateDesc& desc)
        {
            desc.cullMode = CullMode::Front;
            desc.depthBias = 1.5f;
            desc.slopeScaledDepthBias = -2.0f;
            desc.depthClip = false;
            desc.conservative = true;
        });
}

// Float fields need a rule of their own: equal values can have different bits, and a NaN is
// unequal even to itself. Both the hash and the comparison have to follow that rule, or a lookup
// misses an entry that is there.
TEST(GfxDeviceStateCache, KeysADepthBiasByValueWhenItsBitsDiffer)
{
    GfxDeviceStateCache cache;
    RasterStateDesc positiveZero;
    RasterStateDesc negativeZero;
    negativeZero.depthBias = -0.0f;
    // Zero and minus zero compare equal but differ in the sign bit, so a key hashed from raw bits
    // could put these equal descriptions in different places.
    ASSERT_TRUE(positiveZero == negativeZero);
    EXPECT_EQ(cache.CreateRasterState(positiveZero), cache.CreateRasterState(negativeZero));

    RasterStateDesc notANumber;
    notANumber.slopeScaledDepthBias = std::numeric_limits<float>::quiet_NaN();
    RasterStateDesc otherNaN = notANumber;
    // Negating flips the sign bit, so this NaN has other bits than the first; the cache must still
    // treat the two as one value.
    otherNaN.slopeScaledDepthBias = -std::numeric_limits<float>::signaling_NaN();
    DeviceRasterState* first = cache.CreateRasterState(notANumber);
    EXPECT_EQ(cache.CreateRasterState(notANumber), first) << "a NaN field does not make a state per request";
    EXPECT_EQ(cache.CreateRasterState(otherNaN), first);
    // One state for the two zeroes and one for all the NaN requests.
    EXPECT_EQ(cache.GetStateCount(), 2u);
}

TEST(GfxDeviceStateCache, MakesOneCopyWhenThreadsAskForTheSameDescriptionsAtOnce)
{
    GfxDeviceStateCache cache;
    constexpr int kThreads = 8;
    constexpr int kDescriptions = 200; // enough to replace the first tables under the race
    // All slots exist before the threads start and each thread writes only its own row, so the
    // results need no lock.
    std::vector<std::vector<DeviceRasterState*>> handles(kThreads, std::vector<DeviceRasterState*>(kDescriptions));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                // The threads wait here until all have been created, so that their requests
                // overlap. Without the gate, early threads could finish before later ones begin.
                while (!go.load(std::memory_order_acquire))
                    std::this_thread::yield();
                for (int i = 0; i < kDescriptions; ++i)
                {
                    RasterStateDesc desc;
                    // Small whole numbers convert to float exactly, so the 200 values of i give
                    // 200 distinct descriptions.
                    desc.depthBias = static_cast<float>(i);
                    handles[t][i] = cache.CreateRasterState(desc);
                }
            });
    }
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads)
        thread.join();
    // Comparing whole rows checks that every thread got the same pointer for each description,
    // whichever thread created it.
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(handles[t], handles[0]) << "thread " << t;
    // A state made twice during the race would raise this count above 200.
    EXPECT_EQ(cache.GetStateCount(), static_cast<size_t>(kDescriptions));
}
