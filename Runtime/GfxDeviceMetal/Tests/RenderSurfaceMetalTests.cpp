/*
 * Checks how the Metal device makes, names, scales, registers and destroys the textures behind
 * render surfaces. A test takes a bare surface from the fixture, settles its size, samples and
 * flags, and then calls the device's create function, which writes the textures and the sample
 * count it settled on back into the surface. Surfaces given a texture ID are also looked up in the
 * device's texture records, which must point at the same textures. The fixture owns the surfaces
 * it hands out and frees them after the test, while an external surface is freed by the test that
 * set it up.
 */
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/TexturesMetal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int32_t kRGBA8 = 8;      // graphics format R8G8B8A8_UNorm
constexpr int32_t kDepthKindStencil = 2;
// The stencil test requires this format to be unsupported, so that the depth path has to settle on
// another one.
constexpr int32_t kDepth24Stencil8 = 92;
} // namespace

class MetalSurfaceTest : public MetalFrameTest
{
protected:
    // Hands out a surface that is described but has no textures yet; the test must still call one
    // of the create functions. Fields that creation depends on, such as a different size or render
    // flags, have to be changed between the two calls.
    RenderSurfaceMetal* Surface(bool color, uint32_t samples, uint32_t flags)
    {
        auto* surface = static_cast<RenderSurfaceMetal*>(device->AllocRenderSurface(color));
        surface->width = surface->scaledWidth = 128;
        surface->height = surface->scaledHeight = 64;
        surface->depth = 1;
        surface->samples = static_cast<uint8_t>(samples);
        surface->dim = kTexDim2D;
        surface->flags = flags;
        m_Made.push_back(surface);
        return surface;
    }
    void TearDown() override
    {
        // Both calls go through the device, so they run before the base class tears down. Some
        // tests destroy their surface themselves, so DestroyRenderSurface has to accept a surface
        // whose textures are already gone.
        for (RenderSurfaceMetal* surface : m_Made)
        {
            device->DestroyRenderSurface(surface);
            device->DeallocRenderSurface(surface);
        }
        MetalFrameTest::TearDown();
    }

private:
    // Surfaces still to be freed by TearDown. A test may destroy one of these early but must not
    // deallocate it, or it would be freed twice.
    std::vector<RenderSurfaceMetal*> m_Made;
};

TEST_F(MetalSurfaceTest, ColourSurfacesGetTheirTexturesByTheSamplesAndFlagsTheyAskFor)
{
    struct Case
    {
        const char* name;
        uint32_t samples, flags;
        // Expected both in the texture's descriptor and in surface->samples, so it counts even in
        // the row that makes no texture.
        uint32_t mainSamples;
        MTLTextureType mainType;
        MTLStorageMode mainStorage;
        bool hasTexture, hasResolve;
    };
    // Requests of 8 and of 3 both settle on 4, so an unsupported count can move down or up. In the
    // "no storage" row mainType and mainStorage are not read, because hasTexture is false.
    const Case cases[] = {
        {"single", 1, 0, 1, MTLTextureType::Type2D, MTLStorageMode::Private, true, false},
        {"4x MSAA", 4, 0, 4, MTLTextureType::Type2DMultisample, MTLStorageMode::Private, true, true},
        {"8 becomes 4", 8, 0, 4, MTLTextureType::Type2DMultisample, MTLStorageMode::Private, true, true},
        {"unsupported 3 becomes 4", 3, 0, 4, MTLTextureType::Type2DMultisample, MTLStorageMode::Private, true, true},
        {"memoryless", 4, kSurfaceMemoryless, 4, MTLTextureType::Type2DMultisample, MTLStorageMode::Memoryless, true,
         true},
        {"no storage", 4, kMetalSurfaceNoStorage, 4, MTLTextureType::Type2D, MTLStorageMode::Private, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSurfaceMetal* surface = Surface(true, c.samples, c.flags);
        const bool created = device->CreateRenderColorSurface(surface, kRGBA8);
        EXPECT_TRUE(created);
        // The create call rewrites the requested count: a surface that asked for 8 samples must
        // read 4 afterwards.
        EXPECT_EQ(surface->samples, c.mainSamples);
        EXPECT_EQ(surface->colorFormat, kRGBA8);
        EXPECT_EQ(surface->width, 128);
        // Fatal checks, because the blocks below dereference these pointers. Comparing with a bool
        // also catches a texture that was made when none was expected.
        ASSERT_EQ(surface->texture != nullptr, c.hasTexture);
        ASSERT_EQ(surface->resolvedTexture != nullptr, c.hasResolve);
        if (c.hasTexture)
        {
            const MTLTextureDescriptorFields& main = surface->texture->descriptor();
            EXPECT_EQ(main.sampleCount, c.mainSamples);
            EXPECT_EQ(main.textureType, c.mainType);
            EXPECT_EQ(main.storageMode, c.mainStorage);
            EXPECT_EQ(main.usage, 5u); // shader read and render target
            EXPECT_EQ(main.width, 128u);
            EXPECT_EQ(GetSurfacePixelFormat(surface), static_cast<uint32_t>(MTLPixelFormatRGBA8Unorm));
        }
        else
            EXPECT_EQ(GetSurfacePixelFormat(surface), 0u);
        if (c.hasResolve)
        {
            // The memoryless row matters most here: its main texture is Memoryless, yet its
            // resolve texture must still be Private.
            const MTLTextureDescriptorFields& resolve = surface->resolvedTexture->descriptor();
            EXPECT_EQ(resolve.sampleCount, 1u);
            EXPECT_EQ(resolve.textureType, MTLTextureType::Type2D);
            EXPECT_EQ(resolve.storageMode, MTLStorageMode::Private); // the contents outlive the pass
        }
    }
}

TEST_F(MetalSurfaceTest, AResolveTextureIsLabelledAfterItsMainTexture)
{
    RenderSurfaceMetal* surface = Surface(true, 4, 0);
    ASSERT_TRUE(device->CreateRenderColorSurface(surface, kRGBA8));
    // The label is read when the resolve texture is made, so it has to be set before the call
    // below.
    surface->texture->label = "Bloom";
    MTLTextureDescriptor descriptor;
    descriptor.sampleCount = 4;
    descriptor.textureType = MTLTextureType::Type2DMultisample;
    // The descriptor asks for 4 samples and a multisample type, as the main texture's would. The
    // caller owns the returned texture and releases it.
    MTLTexture* resolve = CreateSurfaceResolveTexture(descriptor, surface->texture);
    ASSERT_NE(resolve, nullptr);
    EXPECT_EQ(resolve->label, "Bloom resolved");
    MTLRelease(resolve);
    // Without a main texture there is no name to build on, so the label stays empty rather than
    // becoming just " resolved".
    MTLTexture* unlabelled = CreateSurfaceResolveTexture(descriptor, nullptr);
    EXPECT_TRUE(unlabelled->label.empty());
    MTLRelease(unlabelled);
}

TEST_F(MetalSurfaceTest, DepthWithStencilWithoutFormat92UsesFormat94AndSharesItAsTheStencilTexture)
{
    // Precondition for the whole test: if format 92 were supported, the pixel format expected
    // below would no longer follow.
    ASSERT_FALSE(GetGraphicsCaps().IsFormatSupported(kDepth24Stencil8, kFormatUsageRender, kFormatNoFallback));
    for (uint32_t samples : {1u, 4u})
    {
        SCOPED_TRACE(samples);
        RenderSurfaceMetal* surface = Surface(false, samples, 0);
        ASSERT_TRUE(device->CreateRenderDepthSurface(surface, kDepthKindStencil));
        ASSERT_NE(surface->texture, nullptr);
        EXPECT_EQ(surface->texture->pixelFormat(), MTLPixelFormatDepth32Float_Stencil8);
        // The same object, not a second texture of equal format: depth and stencil live in one
        // combined texture.
        EXPECT_EQ(surface->stencilTexture, surface->texture);
        EXPECT_EQ(surface->depthKind, kDepthKindStencil);
        EXPECT_EQ(surface->resolvedTexture != nullptr, samples > 1);
        // With 1 sample both pointers must be null; with 4 both must name the one resolve texture.
        EXPECT_EQ(surface->stencilResolvedTexture, surface->resolvedTexture);
    }
    // Without storage the call still succeeds and records the depth kind, although no texture is
    // made.
    RenderSurfaceMetal* bare = Surface(false, 1, kMetalSurfaceNoStorage);
    ASSERT_TRUE(device->CreateRenderDepthSurface(bare, kDepthKindStencil));
    EXPECT_EQ(bare->texture, nullptr);
    EXPECT_EQ(bare->depthKind, kDepthKindStencil);
}

TEST_F(MetalSurfaceTest, DestroyingASurfaceDropsItsTexturesOnce)
{
    // Taken before the surface gets its textures, so the last check can ask for exactly this count
    // again.
    const size_t live = MTLLiveObjectCount();
    RenderSurfaceMetal* surface = Surface(false, 4, 0);
    ASSERT_TRUE(device->CreateRenderDepthSurface(surface, kDepthKindStencil));
    // Only growth is checked, so the test does not depend on how many objects a 4x depth surface
    // needs.
    EXPECT_GT(MTLLiveObjectCount(), live);
    device->DestroyRenderSurface(surface);
    EXPECT_EQ(surface->texture, nullptr);
    EXPECT_EQ(surface->stencilTexture, nullptr);
    // The stencil pointer shares the main texture, so destruction has to drop that object once and
    // the resolve texture as well. A texture left behind would keep the count above its start.
    EXPECT_EQ(MTLLiveObjectCount(), live);
}

namespace
{
// Gives null for an ID without a record, which is how the tests see that destroying a surface also
// removed its entry.
const MetalTextureRecord* RecordOf(uint32_t id)
{
    return TexturesMetal::GetRecord(TextureID(id));
}
} // namespace

// The surface edge cases, each on a fresh surface with a texture ID: what the textures are and what
// the ID's record holds afterwards.
TEST_F(MetalSurfaceTest, SurfaceTexturesByTheirEdgeCasesAndWhatTheirTextureIDsHold)
{
    struct Case
    {
        const char* name;
        bool color;
        // renderFlags is put on the surface before creation, because it can decide whether a main
        // texture is made at all.
        uint32_t samples, flags, renderFlags;
        bool depthResolve; // the device resolves multisampled depth
        float scale;       // 0: not scaled
        bool destroy;
        uint32_t width, height; // of the main texture, or of the resolved one when there is no main one
        // fromHeap is expected of the main and the resolved texture alike.
        bool hasMain, hasResolve, fromHeap;
    };
    // Scaling by 0.5 turns 1920x1080 into 960x540. In the last row the device cannot resolve depth
    // and the surface asks for a single-sampled main, so the full-size texture sits in
    // resolvedTexture and texture stays null. The destroyed row's sizes are not read, since the
    // loop moves on before the size checks.
    const Case cases[] = {
        {"4x MSAA colour", true, 4, 0, 0, true, 0.0f, false, 1920, 1080, true, true, false},
        {"scaled by one half", true, 1, kSurfaceDynamicallyScalable, 0, true, 0.5f, false, 960, 540, true, false, true},
        {"scaled 4x MSAA", true, 4, kSurfaceDynamicallyScalable, 0, true, 0.5f, false, 960, 540, true, true, true},
        {"destroyed", true, 4, 0, 0, true, 0.0f, true, 0, 0, false, false, false},
        {"heap-flagged", true, 4, kMetalSurfaceOwnHeap, 0, true, 0.0f, false, 1920, 1080, true, true, true},
        {"depth, device resolves", false, 4, 0, 0, true, 0.0f, false, 1920, 1080, true, true, false},
        {"depth, no depth resolve", false, 4, 0, 0, false, 0.0f, false, 1920, 1080, true, false, false},
        {"depth fallback", false, 4, 0, kRenderFlagSingleSampledMain, false, 0.0f, false, 1920, 1080, false, true,
         false},
    };
    // A reference to shared state: each row overwrites hasDepthResolve, so the old value is kept
    // and put back after the loop.
    GraphicsCapsMetal& caps = GetGraphicsCapsMetal();
    const bool depthResolve = caps.hasDepthResolve;
    ASSERT_TRUE(caps.hasHeaps);
    uint32_t id = 4000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        caps.hasDepthResolve = c.depthResolve;
        RenderSurfaceMetal* surface = Surface(c.color, c.samples, c.flags);
        surface->width = surface->scaledWidth = 1920;
        surface->height = surface->scaledHeight = 1080;
        // Incremented first, so the eight rows use 4001 to 4008. With a new ID each time, a record
        // left by an earlier row cannot satisfy a later lookup.
        surface->textureID = TextureID(++id);
        surface->renderFlags = c.renderFlags;
        ASSERT_TRUE(c.color ? device->CreateRenderColorSurface(surface, kRGBA8)
                            : device->CreateRenderDepthSurface(surface, kDepthKindStencil));
        // Named before scaling, so the label checks below also require the name to carry over to
        // the textures made at the new size.
        device->SetRenderSurfaceName(surface, "Target");
        if (c.scale > 0.0f)
        {
            // Starts from Load so that the switch to Clear is visible; the newly sized texture has
            // no earlier contents to load.
            surface->loadAction = kLoadActionLoad;
            device->SetRenderSurfaceScale(surface, c.scale, c.scale);
            EXPECT_EQ(surface->scaledWidth, 960);
            EXPECT_EQ(surface->loadAction, kLoadActionClear) << "marked to be cleared";
            EXPECT_EQ(surface->hadTexture, 1);
            // The same scale again: nothing is made or marked.
            const MTLTexture* made = surface->texture;
            // Set back to Load because the first scaling left it at Clear; a repeat that did any
            // work would show up as Clear again.
            surface->loadAction = kLoadActionLoad;
            device->SetRenderSurfaceScale(surface, c.scale, c.scale);
            EXPECT_EQ(surface->texture, made);
            EXPECT_EQ(surface->loadAction, kLoadActionLoad);
        }
        if (c.destroy)
            device->DestroyRenderSurface(surface);
        ASSERT_EQ(surface->texture != nullptr, c.hasMain);
        ASSERT_EQ(surface->resolvedTexture != nullptr, c.hasResolve);
        const MetalTextureRecord* record = RecordOf(id);
        // A destroyed surface has no record, so the row ends here before the checks that
        // dereference one.
        if (c.destroy)
        {
            EXPECT_EQ(record, nullptr) << "the ID is gone";
            continue;
        }
        ASSERT_NE(record, nullptr);
        // After scaling, this also proves that the record was moved on to the new textures.
        EXPECT_EQ(record->texture, surface->texture);
        EXPECT_EQ(record->resolvedTexture, surface->resolvedTexture);
        // Rows that get this far have at least one of the two textures, so the pointer is not
        // null.
        const MTLTexture* sized = c.hasMain ? surface->texture : surface->resolvedTexture;
        EXPECT_EQ(sized->width(), c.width);
        EXPECT_EQ(sized->height(), c.height);
        if (c.hasMain)
        {
            EXPECT_EQ(surface->texture->label, c.samples > 1 ? "Target MSAA" : "Target");
            EXPECT_EQ(surface->texture->heap() != nullptr, c.fromHeap);
            EXPECT_EQ(surface->texture->isAliasable(), c.fromHeap);
        }
        if (c.hasResolve)
        {
            EXPECT_EQ(surface->resolvedTexture->descriptor().sampleCount, 1u);
            if (c.hasMain)
                EXPECT_EQ(surface->resolvedTexture->label, "Target MSAA resolved");
            EXPECT_EQ(surface->resolvedTexture->heap() != nullptr, c.fromHeap);
        }
        // Holds for the row without a resolve texture too, where both pointers must be null.
        if (!c.color)
            EXPECT_EQ(surface->stencilResolvedTexture, surface->resolvedTexture);
    }
    caps.hasDepthResolve = depthResolve;
}

// A bound multisampled target loses its render flags when the next set no longer holds it at its
// place, or always when asked; single-sampled ones keep theirs.
TEST_F(MetalSurfaceTest, RenderFlagsAreResetForMultisampledTargetsTheNextSetLeaves)
{
    RenderSurfaceMetal* msaa = Surface(true, 4, 0);
    RenderSurfaceMetal* other = Surface(true, 4, 0);
    RenderSurfaceMetal* single = Surface(true, 1, 0);
    // The set being left: the multisampled target is at place 0 and the single-sampled one at
    // place 1.
    RenderTargetSetup bound;
    bound.color[0] = msaa;
    bound.color[1] = single;
    bound.colorCount = 2;
    struct Case
    {
        const char* name;
        RenderSurfaceBase* next0;
        bool always;
        uint32_t msaaFlags;
    };
    const Case cases[] = {
        {"kept at its place", msaa, false, kRenderFlagSingleSampledMain},
        {"replaced", other, false, 0},
        {"always", msaa, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set again for each row, because an earlier row may have cleared them.
        SetSurfaceRenderFlags(*msaa, kRenderFlagSingleSampledMain);
        SetSurfaceRenderFlags(*single, kRenderFlagSingleSampledMain);
        RenderTargetSetup next;
        // The next set has one colour, so the single-sampled target at place 1 is dropped in each
        // row. It must keep its flags all the same, which shows that leaving the set is not enough
        // by itself.
        next.color[0] = c.next0;
        next.colorCount = 1;
        ResetSurfaceRenderFlags(bound, next, c.always);
        EXPECT_EQ(msaa->renderFlags, c.msaaFlags);
        EXPECT_EQ(single->renderFlags, kRenderFlagSingleSampledMain);
    }
}

// The display code's surfaces: described, with no textures of their own, and a drawable texture
// published under a new ID when the surface had none.
TEST_F(MetalSurfaceTest, ExternalSurfacesTakeTheDescriptionAndPublishTheDisplaysTexture)
{
    ExternalSurfaceSetup setup;
    setup.width = 320;
    setup.height = 240;
    setup.samples = 8;
    setup.flags = kSurfaceMemoryless | kSurfaceMipMapped;
    // A null surface asks for a new one. It does not come from the fixture's helper, so this test
    // destroys and deallocates it itself.
    RenderSurfaceMetal* surface = SetupExternalSurface(*device, nullptr, setup);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->scaledWidth, 320);
    EXPECT_EQ(surface->samples, 4);
    EXPECT_EQ(surface->loadAction, kLoadActionDontCare);
    EXPECT_EQ(surface->storeAction, kStoreActionMemoryless);
    // The full mip chain of 320x240: 320 halves eight times before it reaches 1, which makes nine
    // levels.
    EXPECT_EQ(surface->mipCount, 9);
    EXPECT_EQ(surface->backBuffer, 1);
    EXPECT_EQ(surface->texture, nullptr);
    MTLTextureDescriptor descriptor;
    MTLTexture* drawable = GetMetalGlobals().device->newTextureWithDescriptor(descriptor);
    const TextureID id = RegisterExternalSurfaceTexture(*device, surface, drawable);
    EXPECT_NE(id.m_ID, 0u);
    EXPECT_EQ(surface->textureID, id);
    ASSERT_NE(RecordOf(id.m_ID), nullptr);
    EXPECT_EQ(RecordOf(id.m_ID)->texture, drawable);
    EXPECT_EQ(RegisterExternalSurfaceTexture(*device, nullptr, nullptr).m_ID, 0u) << "nothing to publish";
    MTLRelease(drawable);
    setup.flags = kMetalSurfaceNoStorage;
    // Passing the existing surface describes it again in place. The new flags replace the old
    // ones, so the memoryless and mip bits must be gone.
    SetupExternalSurface(*device, surface, setup);
    EXPECT_EQ(surface->flags, kMetalSurfaceNoStorage);
    // Destroying must also remove the record published under the ID, even though the texture came
    // from outside the surface.
    device->DestroyRenderSurface(surface);
    EXPECT_EQ(RecordOf(id.m_ID), nullptr);
    device->DeallocRenderSurface(surface);
}
