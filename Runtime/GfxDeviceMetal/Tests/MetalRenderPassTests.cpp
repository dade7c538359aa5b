// The Metal device's render passes: the store-action choice and attachment slices as tables, then
// passes through the device read back from the stand-in's records as neutral lists (lazy opening,
// clears performed by load actions, action-only target changes, discards, the depth convention).
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDeviceMetal/MetalRenderPasses.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include <gtest/gtest.h>

namespace MetalRenderPassTests
{
using List = std::vector<std::string>;

// Each row gives an engine action, the surface's traits and the device's ability, with the store
// action expected from them. A resolve texture turns even a don't-care action into a resolve,
// since the resolved contents would otherwise be lost.
TEST(MetalStoreActions, FollowResolveTexturesStorageAndTheDevicesStoreAndResolve)
{
    struct Case
    {
        const char* label;
        uint8_t action;
        uint32_t renderFlags;
        MTLStorageMode storage;
        bool resolve;
        bool force;
        bool storeAndResolve;
        MTLStoreAction expected;
    };
    // Private storage is the ordinary case. Only the memoryless row differs: such a texture has no
    // backing memory to store to, so the resolve alone is left even where store-and-resolve
    // exists.
    const MTLStorageMode priv = MTLStorageMode::Private;
    const Case cases[] = {
        {"multisampled store, resolve, store-and-resolve", kStoreActionStore, 0, priv, true, false, true,
         MTLStoreAction::StoreAndMultisampleResolve},
        {"multisampled store, resolve, no store-and-resolve", kStoreActionStore, 0, priv, true, false, false,
         MTLStoreAction::MultisampleResolve},
        {"memoryless multisampled", kStoreActionStore, 0, MTLStorageMode::Memoryless, true, false, true,
         MTLStoreAction::MultisampleResolve},
        {"don't care with a resolve texture", kStoreActionMemoryless, 0, priv, true, false, true,
         MTLStoreAction::MultisampleResolve},
        {"resolve asked without a resolve texture", kStoreActionResolve, 0, priv, false, false, true,
         MTLStoreAction::Store},
        {"don't care without a resolve texture", kStoreActionMemoryless, 0, priv, false, false, true,
         MTLStoreAction::DontCare},
        {"single-sampled main keeps its contents", kStoreActionMemoryless, kRenderFlagSingleSampledMain, priv, false,
         false, false, MTLStoreAction::Store},
        {"forced resolve of a plain resolve", kStoreActionResolve, 0, priv, true, true, true,
         MTLStoreAction::StoreAndMultisampleResolve},
        {"unknown engine action", 9, 0, priv, false, false, true, MTLStoreAction::DontCare},
    };
    GraphicsCapsMetal& caps = GetGraphicsCapsMetal();
    // The capabilities are global to the process, so the whole structure is saved and put back
    // after the loop. The loop uses EXPECT, not ASSERT, so a failing row can't leave early and
    // skip the restore.
    const GraphicsCapsMetal saved = caps;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        caps.hasStoreAndResolve = c.storeAndResolve;
        EXPECT_EQ(ChooseStoreAction(c.action, c.renderFlags, c.storage, c.resolve, c.force), c.expected);
    }
    caps = saved;
}

TEST(MetalAttachmentSlices, ComeFromTheFaceTheSliceOrThePlaneByDimension)
{
    // The values up to levels are inputs, with levels 0 standing for no texture. The last three
    // are the level, slice and depth plane expected in the attachment.
    struct Case
    {
        const char* label;
        int32_t dim;
        int32_t mip, face, slice;
        uint32_t levels;
        uint32_t level, expectedSlice, plane;
    };
    // Out-of-range inputs are clamped, not refused: face 7 becomes 5, the last of a cube's six,
    // and mip 5 of a 3-level chain becomes 2. A plain 2D texture ignores the slice, so slice 2
    // still gives 0.
    const Case cases[] = {
        {"cube face 7 into slice 5", kTexDimCube, 0, 7, 0, 1, 0, 5, 0},
        {"cube face -1 into slice 0", kTexDimCube, 0, -1, 0, 1, 0, 0, 0},
        {"3D slice -1 into plane 0", kTexDim3D, 0, -1, -1, 1, 0, 0, 0},
        {"3D slice 4 into plane 4", kTexDim3D, 0, -1, 4, 1, 0, 0, 4},
        {"array slice 3", kTexDim2DArray, 0, -1, 3, 1, 0, 3, 0},
        {"mip past the chain clamped", kTexDim2D, 5, -1, 2, 3, 2, 0, 0},
        {"no texture: level 0", kTexDim2D, 3, -1, 0, 0, 0, 0, 0},
    };
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        RenderSurfaceBase surface{};
        surface.dim = c.dim;
        MTLTextureDescriptor descriptor;
        descriptor.mipmapLevelCount = c.levels;
        MTLTexture* texture = c.levels > 0 ? device->newTextureWithDescriptor(descriptor) : nullptr;
        MTLPassAttachment attachment;
        // No row expects 9, so a field that SetAttachmentSlice leaves unwritten shows up as a
        // failure.
        attachment.level = attachment.slice = attachment.depthPlane = 9;
        SetAttachmentSlice(attachment, surface, c.mip, c.face, c.slice, texture);
        EXPECT_EQ(attachment.texture, texture);
        EXPECT_EQ(attachment.level, c.level);
        EXPECT_EQ(attachment.slice, c.expectedSlice);
        EXPECT_EQ(attachment.depthPlane, c.plane);
        MTLRelease(texture);
    }
    MTLRelease(device);
}

using MetalPassTest = MetalFrameTest;

// With no draw in the frame, presenting has to perform the pending clear itself: a pass opens with
// the clear as its load action, ends with a store, and only then comes the present.
TEST_F(MetalPassTest, AFrameThatClearsTheBackBufferOpensOnePassWithAClearLoad)
{
    device->BeginFrame();
    device->Clear(1, ColorRGBAf(0.25f, 0.5f, 0.75f, 1), 1.0f, 0);
    device->PresentFrame();
    device->EndFrame();
    // The pass only clears: it gets no viewport, as no state is applied in it.
    EXPECT_EQ(Neutral(), (List{"begin screen:clear(0.25,0.5,0.75,1)", "end screen:store", "present"}));
}

// Setting targets opens nothing by itself. The next draw opens the pass, and the pass ends when a
// different target is set or the frame is presented.
TEST_F(MetalPassTest, TwoTexturesDrawnInTurnThenTheScreenGiveThreePasses)
{
    RenderSurfaceMetal* a = MakeSurface("A", true);
    RenderSurfaceMetal* b = MakeSurface("B", true, 32, 16);
    device->BeginFrame();
    // The load action given here is what the pass of A begins with. A is 64 x 64 and B 32 x 16,
    // and with no viewport set each pass gets its whole target.
    device->SetRenderTargets(Set(a, nullptr, kLoadActionDontCare));
    device->BeforeDrawCall();
    device->SetRenderTargets(Set(b, nullptr, kLoadActionClear));
    device->BeforeDrawCall();
    device->BeforeDrawCall(); // the open pass serves the second draw
    // The back buffer is set again without a load action of its own, and its pass begins with a
    // load, so what it held is kept.
    device->SetRenderTargets(Set(device->GetBackBufferColorSurface().object, nullptr));
    device->BeforeDrawCall();
    device->PresentFrame();
    device->EndFrame();
    EXPECT_EQ(Neutral(), (List{"begin A:dontcare", "viewport 0,0,64,64", "end A:store", "begin B:clear(0,0,0,0)",
                               "viewport 0,0,32,16", "end B:store", "begin screen:load", "viewport 0,0,1280,720",
                               "end screen:store", "present"}));
    EXPECT_EQ(device->GetRenderTargetChangeCount(), 4u); // the frame's back buffer, A, B, the screen again
}

TEST_F(MetalPassTest, AClearWithNoDrawAfterItIsPerformedByAPassEndedAtOnce)
{
    RenderSurfaceMetal* a = MakeSurface("A", true);
    RenderSurfaceMetal* b = MakeSurface("B", true);
    device->SetRenderTargets(Set(a, nullptr));
    // The clear is only noted here. Moving to B would lose it, so the device runs a pass on A that
    // has no viewport because nothing is drawn.
    device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    device->SetRenderTargets(Set(b, nullptr)); // nothing drawn into B: no pass for it
    device->Flush();
    EXPECT_EQ(Neutral(), (List{"begin A:clear(1,0,0,1)", "end A:store"}));
}

TEST_F(MetalPassTest, ASetDifferingOnlyInActionsOpensNoPassButItsStoreActionsApply)
{
    RenderSurfaceMetal* a = MakeSurface("A", true);
    device->SetRenderTargets(Set(a, nullptr));
    device->BeforeDrawCall();
    // The surface is the one already bound, so the open pass goes on and the clear load action has
    // no effect. The store action still counts, as it is settled when the pass ends: A is
    // discarded.
    device->SetRenderTargets(Set(a, nullptr, kLoadActionClear, kStoreActionMemoryless));
    device->BeforeDrawCall();
    device->Flush();
    EXPECT_EQ(Neutral(), (List{"begin A:load", "viewport 0,0,64,64", "end A:discard"}));
    EXPECT_EQ(device->GetRenderTargetChangeCount(), 1u);

    // With a clear pending, the same set performs it first.
    device->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    device->SetRenderTargets(Set(a, nullptr));
    device->Flush();
    const List list = Neutral();
    // The list still holds the three entries of the first part, so the pass that performs the
    // pending clear begins at index 3.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[3], "begin A:clear(0,1,0,1)");
    // Setting the surface already bound isn't counted as a target change, even when it makes a
    // pending clear run.
    EXPECT_EQ(device->GetRenderTargetChangeCount(), 1u);
}

TEST_F(MetalPassTest, DepthDiscardEndsWithDontCareOrAResolveAndFarIsClearedAsZero)
{
    RenderSurfaceMetal* a = MakeSurface("A", true);
    RenderSurfaceMetal* d = MakeSurface("D", false);
    // The actions come in the order colour load, colour store, depth load, depth store, so it is
    // the depth whose contents may be dropped.
    device->SetRenderTargets(Set(a, d, kLoadActionLoad, kStoreActionStore, kLoadActionLoad, kStoreActionMemoryless));
    device->Clear(2, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device->BeforeDrawCall();
    // The descriptor is looked at while the pass is open, before Flush ends it.
    const MTLRenderPassDescriptor* pass = Context().GetRenderPassDescriptor();
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->depthAttachment.clearValue[0], 0.0); // far (1) in the reversed range
    // The store action stays Unknown while the pass is open, which lets a later set with other
    // actions still decide it. The depth cleared to 0 here is listed as clear(1) below, since the
    // neutral list speaks in the engine's range.
    EXPECT_EQ(pass->depthAttachment.storeAction, MTLStoreAction::Unknown);
    device->Flush();
    EXPECT_EQ(Neutral(), (List{"begin A:load depth D:clear(1)", "viewport 0,0,64,64", "end A:store depth D:discard"}));

    // Without store-and-resolve a multisampled depth surface resolves into its resolve texture.
    GraphicsCapsMetal& caps = GetGraphicsCapsMetal();
    // The choice between resolve and store-and-resolve depends on this flag, so it stays off until
    // Flush has ended the pass.
    caps.hasStoreAndResolve = false;
    RenderSurfaceMetal* msaa = MakeSurface("M", false, 64, 64, 4);
    device->SetRenderTargets(Set(a, msaa, kLoadActionLoad, kStoreActionStore, kLoadActionLoad, kStoreActionMemoryless));
    device->BeforeDrawCall();
    device->Flush();
    // Restored before the ASSERT below, which would leave the test on failure with the flag still
    // off for later tests.
    caps.hasStoreAndResolve = true;
    const List list = Neutral();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back(), "end A:store depth M:resolve");
}

// The same surface is drawn twice, first with store-and-resolve and then without. The first pass
// keeps the samples and resolves them, the second can only resolve.
TEST_F(MetalPassTest, MultisampledColourEndsWithTheResolveTheDeviceAllows)
{
    RenderSurfaceMetal* m = MakeSurface("M", true, 64, 64, 4);
    device->SetRenderTargets(Set(m, nullptr));
    device->BeforeDrawCall();
    EXPECT_TRUE(Context().resolveAssigned[0]);
    device->Flush();
    GetGraphicsCapsMetal().hasStoreAndResolve = false;
    // Unbinding in between makes the next set of M a real target change and not a repeat of the
    // bound one. It adds no entry of its own: two passes of begin, viewport and end make six.
    device->SetRenderTargets(Set(nullptr, nullptr));
    device->SetRenderTargets(Set(m, nullptr));
    device->BeforeDrawCall();
    device->Flush();
    GetGraphicsCapsMetal().hasStoreAndResolve = true;
    const List list = Neutral();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[2], "end M:store+resolve");
    EXPECT_EQ(list[5], "end M:resolve");
}

TEST_F(MetalPassTest, ViewportAndScissorReachOnlyAnOpenEncoderAndEveryNewOne)
{
    RenderSurfaceMetal* a = MakeSurface("A", true);
    device->SetRenderTargets(Set(a, nullptr));
    // No encoder is open yet, so both rectangles are only remembered. The draw opens the pass and
    // sends them to it first.
    device->SetViewport(RectInt{1, 2, 30, 40});
    device->SetScissorRect(RectInt{3, 4, 5, 6});
    EXPECT_EQ(CommittedCount(), 0u);
    device->BeforeDrawCall();
    // Now an encoder is open, and the new viewport reaches it at once, without another draw.
    device->SetViewport(RectInt{0, 0, 8, 8});
    device->DisableScissor();
    device->Flush();
    // Disabling sends the whole target: the encoder would go on clipping to the old rectangle.
    EXPECT_EQ(Neutral(), (List{"begin A:load", "viewport 1,2,30,40", "scissor 3,4,5,6", "viewport 0,0,8,8",
                               "scissor 0,0,64,64", "end A:store"}));
}

TEST_F(MetalPassTest, NativeSubPassesMapAttachmentsPastTheDepthAttachment)
{
    RenderSurfaceMetal* depth = MakeSurface("D", false);
    RenderSurfaceMetal* c1 = MakeSurface("C1", true);
    RenderSurfaceMetal* c2 = MakeSurface("C2", true);
    // The depth surface takes index 0 of the setup, so the colours at 1 and 2 become Metal colour
    // attachments 0 and 1. Sub-passes go on naming the setup's indices.
    RenderPassAttachment attachments[3];
    attachments[0].surface = depth;
    attachments[1].surface = c1;
    attachments[1].loadAction = kLoadActionClear;
    attachments[1].clearValue = RenderPassClearValue::FromColor(ColorRGBAf(0, 0, 1, 1));
    attachments[2].surface = c2;
    RenderPassSubPass subPasses[2];
    subPasses[0].colors = {1, 2};
    subPasses[1].colors = {2};
    subPasses[1].inputs = {1, 0};
    RenderPassSetup setup;
    setup.attachments = attachments;
    setup.attachmentCount = 3;
    setup.subPasses = subPasses;
    setup.subPassCount = 2;
    setup.depthAttachment = 0;
    ASSERT_TRUE(device->BeginRenderPass(setup));
    EXPECT_EQ(Context().subPassOutputMap, 0x01234567u); // outputs 1, 2 lowered to 0, 1: the identity
    device->NextSubPass();
    // The leftmost hex digit belongs to entry 0. The second sub-pass writes only attachment 2,
    // which is colour 1, so the first digit becomes 1 and the digits past the list keep the
    // identity.
    EXPECT_EQ(Context().subPassOutputMap, 0x11234567u);
    // Inputs {1, 0} fill the first two digits: attachment 1 is colour 0, and the depth attachment
    // gives 6 because its 7 is lowered by one like the colours.
    EXPECT_EQ(Context().subPassInputMap, 0x06234567u); // input 1 -> 0, the depth's 7 -> 6
    device->BeforeDrawCall();
    device->EndRenderPass();
    // Both maps must be reset at the end, or programs used in a later ordinary pass would have
    // their attachments remapped.
    EXPECT_EQ(Context().subPassInputMap, kMetalNoSubPassRemap);
    EXPECT_EQ(Context().subPassOutputMap, kMetalNoSubPassRemap);
    device->Flush();
    const List list = Neutral();
    ASSERT_FALSE(list.empty());
    // The pass carries all three attachments of the setup, although the draw came in the sub-pass
    // that writes only C2. Its colours are listed first, then the depth.
    EXPECT_EQ(list.front(), "begin C1:clear(0,0,1,1) C2:load depth D:load");
}

TEST_F(MetalPassTest, PluginInterfaceHandsOutTheOpenPassAndEndsIt)
{
    RenderSurfaceMetal* a = MakeSurface("A", true);
    // The registry finds an interface by the two halves of its GUID and returns the base type, so
    // the cast must match the GUID asked for.
    const MetalPluginInterface& plugin =
        *static_cast<const MetalPluginInterface*>(GetPluginInterfaceRegistry()->FindInterfaceByParts(
            kMetalPluginInterfaceGUIDs[0][0], kMetalPluginInterfaceGUIDs[0][1]));
    device->SetRenderTargets(Set(a, nullptr));
    device->BeforeDrawCall();
    EXPECT_EQ(plugin.GetCurrentCommandEncoder(), Context().GetRenderEncoder());
    // The copy belongs to the caller, which releases it below. It describes the pass that is open
    // now, hence A's texture in the first colour slot.
    MTLRenderPassDescriptor* copy = plugin.CopyCurrentRenderPassDescriptor();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->colorAttachments[0].texture, a->texture);
    MTLRelease(copy);
    // Ending the encoder through the plug-in interface must also clear the device's own record of
    // it, or the device would go on encoding into an ended encoder. The command buffer stays open
    // for more work.
    plugin.EndCurrentEncoder();
    EXPECT_EQ(Context().GetRenderEncoder(), nullptr);
    EXPECT_EQ(plugin.GetCurrentCommandEncoder(), nullptr);
    EXPECT_NE(plugin.GetCurrentCommandBuffer(), nullptr);
}
} // namespace MetalRenderPassTests
