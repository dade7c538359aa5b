/*
 * Checks on the recording device that the cache hands out a released buffer again for an equal
 * description, and that any one of three conditions is enough to rule out pre-mapped buffers.
 */
#include "Runtime/GfxDevice/GfxBufferCache.h"

#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

TEST(GfxBufferCache, ReusesABufferOnlyWhenTheDescriptionMatches)
{
    RecordingGfxDevice device;
    GfxBufferCache cache(device);
    const GfxBufferDesc vertex{1024, kGfxBufferTargetVertex, kGfxBufferModeDynamic, 0};
    GfxBuffer* first = cache.Acquire(vertex);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(static_cast<RecordingGfxDevice::Buffer*>(first)->initialised);
    cache.Release(first);
    EXPECT_EQ(cache.Acquire(vertex), first);
    cache.Release(first);
    // Differs from the first description in the target alone. The first buffer is free in the
    // cache at this point, so getting another one shows that the target is compared.
    GfxBufferDesc index = vertex;
    index.target = kGfxBufferTargetIndex;
    GfxBuffer* other = cache.Acquire(index);
    EXPECT_NE(other, first);
    EXPECT_EQ(device.created, 2);
    cache.Release(other);
    cache.Clear();
    EXPECT_EQ(device.LiveCount(), 0u);
    EXPECT_EQ(device.misuses, 0);
}

TEST(GfxDevice, AllowsPreMappedBuffersOnlyWhenSupportedAndNeitherLostNorBlocked)
{
    RecordingGfxDevice device;
    EXPECT_TRUE(device.AllowsPreMappedBuffers());
    // Each condition is put back before the next one is broken, so each is tested by itself.
    device.SetLost(true);
    EXPECT_FALSE(device.AllowsPreMappedBuffers());
    device.SetLost(false);
    device.SetPreMappedBuffersBlocked(true);
    EXPECT_FALSE(device.AllowsPreMappedBuffers());
    device.SetPreMappedBuffersBlocked(false);
    device.SetSupportsPreMappedBuffers(false);
    EXPECT_FALSE(device.AllowsPreMappedBuffers());
}
