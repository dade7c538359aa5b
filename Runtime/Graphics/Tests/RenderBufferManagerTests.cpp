/*
 * Checks how the manager lends out temporary render textures and buffers, takes them back and
 * destroys them when idle. A texture goes from a descriptor to the in-use set, on release to the
 * free set, and from there either to the next matching request or to a garbage collection. The
 * fixture gives each test its own manager on a device that counts surfaces, with the camera size
 * supplied through a hook. That hook, the device and the graphics caps are global state, so set-up
 * and tear-down must keep their order.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Tests/SurfaceTestDevice.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <cstring>
#include <string>

namespace RenderBufferManagerTestsCpp
{
// Lets a test switch the camera off; SetUp turns it on again, because the value outlives a single
// test.
bool g_HasCamera = true;
// Matches the manager's hook type. On false the sizes are left untouched, so a caller must check
// the result before it uses them.
bool CameraOf1280x720(int32_t& width, int32_t& height)
{
    if (!g_HasCamera)
        return false;
    width = 1280;
    height = 720;
    return true;
}

RenderTextureDescriptor Desc(int32_t width, int32_t height, int32_t dimension = kTexDim2D)
{
    RenderTextureDescriptor desc;
    desc.width = width;
    desc.height = height;
    desc.dimension = dimension;
    return desc;
}
} // namespace RenderBufferManagerTestsCpp

using namespace RenderBufferManagerTestsCpp;

// A manager of its own per test, over the surface-counting device and a 1280 x 720 current camera.
class RenderBufferManagerTest : public TextureTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the lines after it replace the device and the caps
        // that the test is to run with.
        TextureTest::SetUp();
        SetGfxDevice(&m_Surfaces);
        GetGraphicsCaps().m_RenderTextures.maxSize = 4096;
        GetGraphicsCaps().m_RenderTextures.has3DTextures = true;
        GetGraphicsCaps().m_RenderTextures.has3DRenderTextures = true;
        g_HasCamera = true;
        // The hook belongs to the class and not to one manager, so the old one is kept for
        // TearDown.
        m_PreviousHook = RenderBufferManager::SetCurrentCameraSizeHook(&CameraOf1280x720);
    }
    void TearDown() override
    {
        // Runs while m_Surfaces is still the current device, so that the pooled textures return
        // their surfaces to the device that made them.
        m_Manager.Cleanup();
        RenderBufferManager::SetCurrentCameraSizeHook(m_PreviousHook);
        GraphicsObjectTest::TearDown();
        // m_Surfaces is a member of this fixture and dies with it, so it must not remain the
        // current device after the test.
        SetGfxDevice(&m_Device);
        TextureTest::TearDown();
    }
    RenderTexture* Get(RenderTextureDescriptor desc) { return m_Manager.GetTempBuffer(desc); }
    size_t SurfaceCount() const { return m_Surfaces.live.size(); }

    // Declared before the manager and so destroyed after it, as are the two pools. The manager is
    // built from the pools, so moving it above them would hand it objects that do not exist yet.
    SurfaceDevice m_Surfaces;
    MemoryPool m_TexturePool{kMemTexture, "test texture entries", sizeof(TemporaryTextureEntry), 1536};
    MemoryPool m_BufferPool{kMemGfxDevice, "test buffer entries", sizeof(RenderBufferManager::Buffers::BufferEntry),
                            2048};
    RenderBufferManager m_Manager{m_TexturePool, m_BufferPool};
    RenderBufferManager::CurrentCameraSizeHook m_PreviousHook = nullptr;
};

TEST_F(RenderBufferManagerTest, ResolvesNonPositiveSizesFromTheCurrentCameraWhenAsked)
{
    struct Case
    {
        const char* name;
        int32_t width, height;
        int32_t dimension;
        bool camera;
        bool expectTexture;
        int32_t expectedWidth, expectedHeight;
    };
    // Zero takes the camera's full size and -n takes size / n, rounded down: 1280 / 3 = 426. One
    // non-positive size is enough to replace both, so 0 x 100 becomes 1280 x 720 and the 100 is
    // lost. Cubes are refused when their size is not positive, when the sides differ (128 x 64)
    // and at 100 x 100, while 128 x 128 passes.
    const Case cases[] = {
        {"width 0, height 100", 0, 100, kTexDim2D, true, true, 1280, 720},
        {"a half each way", -2, -2, kTexDim2D, true, true, 640, 360},
        {"a third of the width, all of the height", -3, 0, kTexDim2D, true, true, 426, 720},
        {"positive sizes need no camera", 64, 32, kTexDim2D, false, true, 64, 32},
        {"no camera", 0, 0, kTexDim2D, false, false, 0, 0},
        {"a cube never takes the camera's size", 0, 0, kTexDimCube, true, false, 0, 0},
        {"a cube of 100 x 100", 100, 100, kTexDimCube, true, false, 0, 0},
        {"a cube of 128 x 64", 128, 64, kTexDimCube, true, false, 0, 0},
        {"a cube of 128 x 128", 128, 128, kTexDimCube, true, true, 128, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_HasCamera = c.camera;
        RenderTexture* texture = Get(Desc(c.width, c.height, c.dimension));
        // Compares both outcomes, so a texture where none is expected fails as well.
        ASSERT_EQ(texture != nullptr, c.expectTexture);
        if (texture == nullptr)
            continue;
        EXPECT_EQ(texture->GetWidth(), c.expectedWidth);
        EXPECT_EQ(texture->GetHeight(), c.expectedHeight);
        EXPECT_TRUE(texture->IsCreated());
        EXPECT_EQ(texture->GetHideFlags(), RenderBufferManager::kTempBufferHideFlags);
        m_Manager.ReleaseTempBuffer(texture);
    }
    RenderTextureDescriptor noSamples = Desc(64, 64);
    // Zero samples is refused with null even though the size is valid.
    noSamples.antiAliasing = 0;
    EXPECT_EQ(Get(noSamples), nullptr);
}

TEST_F(RenderBufferManagerTest, HandsOutTheLastReleasedTextureWhenDescriptorsMatch)
{
    RenderTexture* first = Get(Desc(256, 256));
    RenderTexture* second = Get(Desc(256, 256));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(m_Manager.GetInUseTextureCount(), 2u);
    // The order of release matters: the second texture is freed last and must therefore be handed
    // out first.
    m_Manager.ReleaseTempBuffer(first);
    m_Manager.ReleaseTempBuffer(second);
    EXPECT_EQ(m_Manager.GetFreeTextureCount(), 2u);
    // A texture given a filter mode by its last user is handed out with the pool's sampler state.
    second->SetFilterMode(kTexFilterTrilinear);
    EXPECT_EQ(Get(Desc(256, 256)), second);
    EXPECT_EQ(second->GetFilterMode(), 1);
    EXPECT_EQ(second->GetWrapModeU(), 1);
    EXPECT_EQ(Get(Desc(256, 256)), first);
    // Four requests but two creations, as the last two were served from the free set.
    EXPECT_EQ(m_Manager.GetCreatedTextureCount(), 2u);
    // Another descriptor makes another texture.
    RenderTexture* other = Get(Desc(256, 128));
    EXPECT_NE(other, first);
    EXPECT_NE(other, second);
    EXPECT_EQ(m_Manager.GetCreatedTextureCount(), 3u);
}

TEST_F(RenderBufferManagerTest, NamesCreatedTexturesWithTheCountAndSizeWhenMade)
{
    RenderTexture* first = Get(Desc(256, 256));
    RenderTexture* second = Get(Desc(512, 512));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The number is the manager's creation count at that moment, starting from 1, so it also tells
    // the order in which textures were made.
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 256x256");
    EXPECT_STREQ(second->GetName(), "TempBuffer 2 512x512");
    m_Manager.ReleaseTempBuffer(first);
    EXPECT_STREQ(Get(Desc(256, 256))->GetName(), "TempBuffer 1 256x256") << "a reused texture keeps its name";
}

TEST_F(RenderBufferManagerTest, CollectsAFreeTextureOnlyAfterTheThresholdWhenUnused)
{
    RenderTexture* texture = Get(Desc(64, 64));
    ASSERT_NE(texture, nullptr);
    // The ID is kept because the pointer is dangling once the texture is destroyed; looking up the
    // ID then gives null.
    const int32_t id = texture->GetInstanceID();
    m_Manager.ReleaseTempBuffer(texture);
    // A free texture survives as many collections as the threshold says and goes with the next
    // one: 15 leave it alone and the 16th destroys it.
    for (int i = 1; i <= 15; ++i)
    {
        m_Manager.GarbageCollect(15);
        ASSERT_NE(InstanceIDToObject(id), nullptr) << "collection " << i;
    }
    m_Manager.GarbageCollect(15);
    EXPECT_EQ(InstanceIDToObject(id), nullptr) << "the 16th collection destroys it";
    EXPECT_EQ(m_Manager.GetFreeTextureCount(), 0u);
    EXPECT_EQ(SurfaceCount(), 0u);
}

TEST_F(RenderBufferManagerTest, CollectsEveryFreeObjectButNoHandedOutTextureWhenThresholdIsZero)
{
    RenderTexture* kept = Get(Desc(64, 64));
    RenderTexture* freeA = Get(Desc(64, 64));
    RenderTexture* freeB = Get(Desc(32, 32));
    ASSERT_TRUE(kept != nullptr && freeA != nullptr && freeB != nullptr);
    const int32_t keptID = kept->GetInstanceID();
    const int32_t idA = freeA->GetInstanceID();
    const int32_t idB = freeB->GetInstanceID();
    m_Manager.ReleaseTempBuffer(freeA);
    m_Manager.ReleaseTempBuffer(freeB);
    // Buffers have their own free list, but the manager's GarbageCollect clears it too.
    RenderBufferManager::Buffers& buffers = m_Manager.GetBuffers();
    GfxBuffer* buffer = buffers.GetTempBuffer(1024, kGfxBufferTargetVertex, 16);
    ASSERT_NE(buffer, nullptr);
    buffers.ReleaseTempBuffer(buffer);
    // Taking the buffer removes it from the free list, so it has to be released again before the
    // free count is checked.
    EXPECT_EQ(buffers.GetTempBuffer(1024, kGfxBufferTargetVertex, 16), buffer) << "a free buffer is reused";
    buffers.ReleaseTempBuffer(buffer);
    EXPECT_EQ(buffers.GetFreeCount(), 1u);
    EXPECT_EQ(m_Surfaces.created, 1);

    // With a threshold of 0 the first collection already destroys what is free, while the texture
    // still in use keeps both its object and its surfaces.
    m_Manager.GarbageCollect(0);
    EXPECT_EQ(InstanceIDToObject(idA), nullptr);
    EXPECT_EQ(InstanceIDToObject(idB), nullptr);
    EXPECT_EQ(InstanceIDToObject(keptID), kept);
    EXPECT_TRUE(kept->IsCreated());
    EXPECT_EQ(buffers.GetFreeCount(), 0u);
    EXPECT_EQ(m_Surfaces.released, 1);
    EXPECT_EQ(m_Manager.GetInUseTextureCount(), 1u);
}

TEST_F(RenderBufferManagerTest, KeepsOneFreeEntryWhenReleasedTwice)
{
    RenderTexture* texture = Get(Desc(64, 64));
    ASSERT_NE(texture, nullptr);
    m_Manager.ReleaseTempBuffer(texture);
    // The second release must change nothing. Two free entries for one texture would later hand
    // the same object to two users.
    m_Manager.ReleaseTempBuffer(texture);
    EXPECT_EQ(m_Manager.GetFreeTextureCount(), 1u);
    EXPECT_EQ(m_Manager.GetInUseTextureCount(), 0u);
    EXPECT_EQ(Get(Desc(64, 64)), texture);
    EXPECT_EQ(m_Manager.GetFreeTextureCount(), 0u);
}

TEST_F(RenderBufferManagerTest, RefusesANonTemporaryTextureWhenReleased)
{
    RenderTexture& own = MakeLoose<RenderTexture>();
    own.SetRenderTextureDesc(Desc(64, 64));
    ASSERT_TRUE(own.Create());
    LogCapture log;
    // The refusal logs one error carrying the texture's instance ID and leaves the texture and its
    // surfaces alone.
    m_Manager.ReleaseTempBuffer(&own);
    // Releasing null is ignored silently, so the single log entry comes from the call before.
    m_Manager.ReleaseTempBuffer(nullptr);
    const auto entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].message.c_str(),
                 "Attempting to release a non-temporary RenderTexture as a temporary texture.");
    EXPECT_EQ(entries[0].instanceID, own.GetInstanceID());
    EXPECT_TRUE(own.IsCreated());
    EXPECT_EQ(m_Manager.GetFreeTextureCount(), 0u);
}

TEST_F(RenderBufferManagerTest, GivesAnObjectWithoutSurfacesWhenTheDescriptorIsInvalid)
{
    LogCapture log;
    // Dimension 7 gets past the size checks and fails only when the surfaces are made. The caller
    // therefore gets an object, not null, and must check IsCreated.
    RenderTexture* texture = Get(Desc(64, 64, 7));
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_TRUE(log.HasEntryContaining("RenderTexture.Create failed: unsupported dimension 7."));
    EXPECT_EQ(SurfaceCount(), 0u);
    // The explicit form answers null for it and keeps the object in the pool.
    ASSERT_NE(GetRenderBufferManager(), nullptr);
    // Taken as a baseline, because this count is not that of the test's own m_Manager and need not
    // start at zero.
    const uint32_t before = GetTemporaryRenderTextureLiveCount();
    EXPECT_EQ(GetTemporaryRenderTexture(Desc(64, 64, 7)), nullptr);
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before);
}

TEST_F(RenderBufferManagerTest, LeavesNoCreateOnUseTextureWithSurfacesWhenHandedOut)
{
    RenderTextureDescriptor desc = Desc(64, 64);
    // With this flag the manager hands out the texture without surfaces, and the user makes them
    // with Create.
    desc.flags |= kTempBufferFlagCreateOnUse;
    RenderTexture* texture = Get(desc);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->IsCreated());
    ASSERT_TRUE(texture->Create());
    m_Manager.ReleaseTempBuffer(texture);
    RenderTextureDescriptor again = Desc(64, 64);
    again.flags |= kTempBufferFlagCreateOnUse;
    EXPECT_EQ(Get(again), texture);
    EXPECT_TRUE(texture->IsCreated()) << "reuse discards the contents, not the surfaces";
}

TEST_F(RenderBufferManagerTest, DropsTheEntryWhenATemporaryTextureIsDestroyedElsewhere)
{
    RenderTexture* inUse = Get(Desc(64, 64));
    RenderTexture* free = Get(Desc(64, 64));
    ASSERT_TRUE(inUse != nullptr && free != nullptr);
    m_Manager.ReleaseTempBuffer(free);
    // Both states are covered: one texture is destroyed while handed out, the other while it lies
    // in the free set. A stale entry would let the manager hand out or destroy a dead object.
    DestroySingleObject(inUse);
    DestroySingleObject(free);
    EXPECT_EQ(m_Manager.GetInUseTextureCount(), 0u);
    EXPECT_EQ(m_Manager.GetFreeTextureCount(), 0u);
    EXPECT_NE(Get(Desc(64, 64)), nullptr);
    // The creation count never goes down: two destroyed textures and the new one make 3.
    EXPECT_EQ(m_Manager.GetCreatedTextureCount(), 3u);
}

TEST(RenderBufferManagerLegacy, BuildsTheDescriptorFromTheLegacyFlagsWhenGiven)
{
    // Both flags are set without any legacy bit. Only bit 9 changes this, by taking the automatic
    // mips away.
    constexpr uint32_t kAlways = kRTFlagAutoGenerateMips | kRTFlagAllowVerticalFlip;
    struct Case
    {
        const char* name;
        uint32_t legacy;
        int32_t colorFormat;
        int32_t dimension;
        uint32_t flags;
    };
    // Legacy bits do not keep their places: bits 1, 2, 6 and 7 move up by four, so 0x2 becomes
    // 0x20 and 0x80 becomes 0x800, bit 8 becomes 0x1 and bit 4 stays 0x10. Bits 0 and 5 choose the
    // dimension instead of a flag, and bit 0 wins when both are set. In the last row 0x4 comes
    // from the colour format alone.
    const Case cases[] = {
        {"none", 0, kRTFormatRGBA8UNorm, kTexDim2D, kAlways},
        {"bit 0: cube", 0x1, kRTFormatRGBA8UNorm, kTexDimCube, kAlways},
        {"bit 5: dimension 5", 0x20, kRTFormatRGBA8UNorm, kTexDim2DArray, kAlways},
        {"bits 0 and 5: cube", 0x21, kRTFormatRGBA8UNorm, kTexDimCube, kAlways},
        {"bit 1: created on use", 0x2, kRTFormatRGBA8UNorm, kTexDim2D, kAlways | 0x20},
        {"bit 2: no surface hint", 0x4, kRTFormatRGBA8UNorm, kTexDim2D, kAlways | 0x40},
        {"bit 4: random write", 0x10, kRTFormatRGBA8UNorm, kTexDim2D, kAlways | 0x10},
        {"bit 6: dynamically scalable", 0x40, kRTFormatRGBA8UNorm, kTexDim2D, kAlways | 0x400},
        {"bit 7: bind multisampled", 0x80, kRTFormatRGBA8UNorm, kTexDim2D, kAlways | 0x800},
        {"bit 8: mipmapped", 0x100, kRTFormatRGBA8UNorm, kTexDim2D, kAlways | 0x1},
        {"bit 9: no automatic mips", 0x200, kRTFormatRGBA8UNorm, kTexDim2D, kRTFlagAllowVerticalFlip},
        {"an sRGB format", 0, 4, kTexDim2D, kAlways | 0x4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The closing 3 must come back as memorylessMode. Volume depth, mip count, shadow sampling
        // mode and stereo usage are the same for every row, whatever the legacy bits are.
        const RenderTextureDescriptor desc = RenderBufferManager::MakeLegacyDesc(32, 16, kRTDepth16, c.colorFormat,
                                                                                 c.legacy, 2, 3);
        EXPECT_EQ(desc.width, 32);
        EXPECT_EQ(desc.height, 16);
        EXPECT_EQ(desc.antiAliasing, 2);
        EXPECT_EQ(desc.volumeDepth, 1);
        EXPECT_EQ(desc.mipCount, -1);
        EXPECT_EQ(desc.colorFormat, c.colorFormat);
        EXPECT_EQ(desc.depthFormat, kRTDepth16);
        EXPECT_EQ(desc.dimension, c.dimension);
        EXPECT_EQ(desc.shadowSamplingMode, 2);
        EXPECT_EQ(desc.stereoUsage, 0);
        EXPECT_EQ(desc.flags, c.flags);
        EXPECT_EQ(desc.memorylessMode, 3u);
    }
}
