// The Metal heap allocator on the stand-in's heaps: size classes and shared heaps, exact heaps of
// class 7, render targets apart, the next class preferred, release after more than 60 idle frames,
// texture sets keeping heaps, aliasing at frame end, and no heap support.
#include "Runtime/GfxDeviceMetal/MetalHeapAllocator.h"
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include <gtest/gtest.h>

namespace MetalHeapAllocatorTests
{
// The storage mode as Metal's resource options hold it, from bit 4 upwards.
constexpr uint64_t kPrivate = static_cast<uint64_t>(MTLStorageMode::Private) << 4;
// Shader read (1) and render target (4) of Metal's texture usage bits.
constexpr uint32_t kRenderTargetUsage = 5;
constexpr uint64_t kMiB = 1024 * 1024;

class MetalHeapTest : public MetalFrameTest
{
protected:
    static MTLTextureDescriptor Texture(uint32_t width, uint32_t height, uint32_t usage = 1)
    {
        MTLTextureDescriptor descriptor;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.usage = usage;
        descriptor.storageMode = MTLStorageMode::Private;
        return descriptor;
    }
    // Sets the global frame index, the clock by which heaps count as idle. It outlives the test,
    // so a test that uses this puts the old value back.
    void AtFrame(int32_t frame) { GetMetalFrameIndex().store(frame); }
    MetalHeapAllocator heaps;
};

TEST_F(MetalHeapTest, SizeClassesFollowTheirBounds)
{
    // Upper bounds are inclusive: 16384 is still class 0 and 16385 is class 1. Above 64 MiB
    // (67108864) everything is class 7.
    const std::pair<uint64_t, int32_t> cases[] = {{1, 0},        {16384, 0},    {16385, 1},     {20000, 1},
                                                  {262144, 2},   {1048576, 3},  {4194304, 4},   {16777216, 5},
                                                  {67108864, 6}, {67108865, 7}, {100 * kMiB, 7}};
    for (const auto& [size, sizeClass] : cases)
        EXPECT_EQ(MetalHeapAllocator::SizeClass(size), sizeClass) << size;
}

TEST_F(MetalHeapTest, BuffersShareAHeapOfTheirClassAndRecordsDescribeThem)
{
    MetalScratchAllocation record;
    // 20000 lies above 16384 and so in class 1, whose heap here is 2 MiB; both buffers fit in it,
    // which is why the second adds no heap.
    MTLBuffer* first = heaps.AllocateBuffer(20000, kPrivate, &record, false);
    MTLBuffer* second = heaps.AllocateBuffer(20000, kPrivate, nullptr, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->heap(), second->heap());
    EXPECT_EQ(first->heap()->size(), 2 * kMiB);
    EXPECT_EQ(first->heap()->storageMode(), MTLStorageMode::Private);
    EXPECT_EQ(heaps.GetHeapCount(false), 1u);
    EXPECT_EQ(record.buffer, first);
    EXPECT_EQ(record.contents, nullptr); // private: no CPU address
    EXPECT_EQ(record.size, 20000u);
    // The record holds a reference of its own: record.buffer and first are the same buffer and
    // both are released.
    MTLRelease(record.buffer);
    MTLRelease(first);
    MTLRelease(second);
}

TEST_F(MetalHeapTest, ClassSevenTexturesGetExactHeapsAndRenderTargetsStayApart)
{
    // 5120 x 5120 texels of 4 bytes are 104857600 bytes, above the 64 MiB bound of class 6. Class
    // 7 heaps are made exactly as large as their one resource, so the second texture cannot share
    // the first one's.
    MTLTexture* big1 = heaps.AllocateTexture(Texture(5120, 5120), 0); // 100 MiB
    MTLTexture* big2 = heaps.AllocateTexture(Texture(5120, 5120), 0);
    ASSERT_NE(big1->heap(), nullptr);
    EXPECT_NE(big1->heap(), big2->heap());
    EXPECT_EQ(big1->heap()->size(), 100 * kMiB);
    MTLTexture* plain = heaps.AllocateTexture(Texture(64, 64), 0);
    MTLTexture* target = heaps.AllocateTexture(Texture(64, 64, kRenderTargetUsage), 0);
    EXPECT_NE(plain->heap(), target->heap());
    // Two exact heaps, one for the plain texture and one for the render target, although the last
    // two are of the same size.
    EXPECT_EQ(heaps.GetHeapCount(true), 4u);
    for (MTLTexture* texture : {big1, big2, plain, target})
    {
        // Two steps: ReleaseTexture takes the texture out of the allocator's records, release
        // drops this test's reference. With only the second the heap would stay, as the idle
        // frames test below shows.
        heaps.ReleaseTexture(texture);
        texture->release();
    }
    // True releases empty heaps at once, without waiting for idle frames.
    heaps.Trim(true);
    EXPECT_EQ(heaps.GetHeapCount(true), 0u);
}

TEST_F(MetalHeapTest, TheNextClassIsPreferredWhenBothHaveRoom)
{
    // The larger buffer must come first, so that a class 2 heap with room exists when the class 1
    // buffer looks for a place.
    MTLBuffer* large = heaps.AllocateBuffer(100000, 0, nullptr, false); // class 2
    MTLBuffer* small = heaps.AllocateBuffer(20000, 0, nullptr, false);  // class 1: the class 2 heap has room
    EXPECT_EQ(small->heap(), large->heap());
    EXPECT_EQ(heaps.GetHeapCount(false), 1u);
    MTLRelease(large);
    MTLRelease(small);
}

TEST_F(MetalHeapTest, EmptyHeapsGoAfterMoreThanSixtyIdleFramesUnlessTheyHoldTextures)
{
    const int32_t saved = GetMetalFrameIndex().load();
    // Both heaps are last used at frame 1000, from which the idle frames below are counted: 1060 -
    // 1000 = 60 is not yet more than 60, 1061 is.
    AtFrame(1000);
    MTLBuffer* buffer = heaps.AllocateBuffer(4096, 0, nullptr, false);
    MTLTexture* kept = heaps.AllocateTexture(Texture(64, 64), 0);
    MTLRelease(buffer);
    kept->release(); // still recorded by the allocator: its heap stays
    AtFrame(1060);
    heaps.Trim(false);
    EXPECT_EQ(heaps.GetHeapCount(false), 1u); // 60 frames: stays
    AtFrame(1061);
    heaps.Trim(false);
    EXPECT_EQ(heaps.GetHeapCount(false), 0u); // 61: released
    // As idle as the buffer's heap, but kept, since ReleaseTexture was never called for its
    // texture.
    EXPECT_EQ(heaps.GetHeapCount(true), 1u);
    AtFrame(saved);
}

TEST_F(MetalHeapTest, AliasableResourcesBecomeAliasableAtTheFramesEnd)
{
    // The last argument asks for aliasing. It is only noted here, since the frame may still use
    // the memory; MakePendingAliasable carries it out.
    MTLBuffer* work = heaps.AllocateBuffer(4096, kPrivate, nullptr, true);
    ASSERT_NE(work, nullptr);
    EXPECT_FALSE(work->isAliasable());
    heaps.MakePendingAliasable();
    EXPECT_TRUE(work->isAliasable());
    MTLRelease(work);
}

TEST_F(MetalHeapTest, WithoutHeapSupportBuffersGetNoneAndTexturesComeFromTheDevice)
{
    GetGraphicsCapsMetal().hasHeaps = false;
    // A buffer request gives null without heaps, so callers need another source, while a texture
    // is still made, only with no heap behind it.
    EXPECT_EQ(heaps.AllocateBuffer(4096, 0, nullptr, false), nullptr);
    MTLTexture* texture = heaps.AllocateTexture(Texture(64, 64), 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->heap(), nullptr);
    // Also takes a texture that lies in no heap.
    heaps.ReleaseTexture(texture);
    texture->release();
    EXPECT_EQ(heaps.GetHeapCount(true), 0u);
}

TEST_F(MetalHeapTest, TheDeviceTrimsItsHeapsAtFrameEnd)
{
    MTLBuffer* buffer = device->GetHeapAllocator().AllocateBuffer(4096, 0, nullptr, false);
    MTLRelease(buffer);
    EXPECT_EQ(device->GetHeapAllocator().GetHeapCount(false), 1u);
    // 62 frames, enough to pass the limit of 60 idle ones. They draw nothing, so the trimming does
    // not depend on a frame having a command buffer.
    for (int32_t frame = 0; frame < 62; ++frame)
    {
        device->BeginFrame();
        device->PresentFrame();
        device->EndFrame();
    }
    EXPECT_EQ(device->GetHeapAllocator().GetHeapCount(false), 0u);
}
} // namespace MetalHeapAllocatorTests
