/*
 * Drives a RecordingGfxDevice through render-target setup and whole render passes, then compares
 * the calls it logged with the expected ones. A pass is described by three borrowed arrays or
 * lists: attachments, subpasses, and the indices by which subpasses name attachments.
 * BeginRenderPass validates it, plans load and store actions and starts subpass 0, NextSubPass
 * moves on, and EndRenderPass resolves and leaves the pass. The emulation turns each subpass into
 * a SetRenderTargets call, at most one clear, then one global texture per input. The fixture gives
 * each test a fresh device, and errors are read back through a LogCapture that must be alive when
 * the call is made.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace GfxDeviceRenderPassesTests
{
using Call = RecordingGfxDevice::Call;

// Width and height are narrowed to 16 bits and the sample count to 8, so a width of 65536 would
// become 0 and turn the surface into one of the 0 x 0 kind that pass validation skips. The texture
// number matters just in tests that check input bindings.
RenderSurfaceBase MakeSurface(bool color, int width, int height, int samples = 1, uint32_t texture = 0)
{
    RenderSurfaceBase surface;
    // Clears the fields that are not set below, resolveSurface among them. The resolve test
    // depends on this: its surface without a target is simply one whose resolveSurface was left
    // null.
    memset(&surface, 0, sizeof(surface));
    surface.textureID = TextureID(texture);
    surface.width = static_cast<uint16_t>(width);
    surface.height = static_cast<uint16_t>(height);
    surface.samples = static_cast<uint8_t>(samples);
    surface.colorSurface = color ? 1 : 0;
    surface.dim = kTexDim2D;
    return surface;
}

// Leaves clearValue and packedTarget at the struct's own defaults, and tests that need other
// values assign them afterwards. The default target unpacks to mip 0, face -1 and slice -1, which
// is what the plan tests expect of untouched attachments. The surface is held by pointer and must
// outlive the pass.
RenderPassAttachment MakeAttachment(RenderSurfaceBase* surface, int32_t load, int32_t store)
{
    RenderPassAttachment attachment;
    attachment.surface = surface;
    attachment.loadAction = load;
    attachment.storeAction = store;
    return attachment;
}

// The setup borrows the vectors' storage and copies nothing, so both vectors must stay alive and
// unresized while it is in use. Passing the result straight to BeginRenderPass is enough, since
// the device copies the arrays. A depth of -1 means the pass has no depth attachment.
RenderPassSetup MakePass(const std::vector<RenderPassSubPass>& subPasses,
                         const std::vector<RenderPassAttachment>& attachments, int32_t depth = -1)
{
    RenderPassSetup setup;
    setup.subPasses = subPasses.data();
    setup.subPassCount = static_cast<uint32_t>(subPasses.size());
    setup.attachments = attachments.data();
    setup.attachmentCount = static_cast<uint32_t>(attachments.size());
    setup.depthAttachment = depth;
    return setup;
}

// Colours and inputs are indices into the attachment list of the whole pass, and the position
// within a list is the slot. With colours {0, 2}, attachment 2 is bound as colour 1.
RenderPassSubPass MakeSubPass(RenderPassAttachmentIndices colors, RenderPassAttachmentIndices inputs = {},
                              bool readOnlyDepth = false)
{
    RenderPassSubPass subPass;
    subPass.colors = colors;
    subPass.inputs = inputs;
    subPass.readOnlyDepth = readOnlyDepth ? 1 : 0;
    return subPass;
}

// Keeps the messages in the order they were logged and drops entries of other types, so comparing
// the result with a one-element vector also proves that no second error followed.
std::vector<std::string> Errors(const LogCapture& log)
{
    std::vector<std::string> errors;
    for (const CapturedLogEntry& entry : log.GetEntries())
    {
        if (entry.type == LogType::Error)
            errors.emplace_back(entry.message.c_str());
    }
    return errors;
}

// The input attachments' names resolve to 100 to 107; the fake records what it was asked.
std::vector<std::string>* s_Resolved = nullptr;
// The prefix has 13 characters, so a total length of 14 leaves exactly one for the slot number:
// _QuarnFBInput3 gives 100 + 3 = 103. Other names get -1, the value for a property that does not
// exist.
int32_t ResolveInputNames(const char* name)
{
    // The pointer is null except in the constructor test, so the fixture can use the same resolver
    // without recording anything.
    if (s_Resolved != nullptr)
        s_Resolved->emplace_back(name);
    const size_t length = strlen(name);
    if (strncmp(name, "_QuarnFBInput", 13) == 0 && length == 14)
        return 100 + (name[13] - '0');
    return -1;
}

// A recording device whose input-attachment properties are 100 to 107, recording global textures.
class RenderPassTest : public testing::Test
{
protected:
    RenderPassTest()
    {
        // The device looks its input names up while it is being constructed, so the resolver has
        // to be installed first. It is removed right after, because it is global and would
        // otherwise reach devices that other tests build without one.
        SetGfxPropertyNameResolver(&ResolveInputNames);
        m_Device = std::make_unique<RecordingGfxDevice>();
        SetGfxPropertyNameResolver(nullptr);
        m_Device->RecordGlobalTextures();
    }

    RecordingGfxDevice& Device() { return *m_Device; }

private:
    // Held by pointer so that it can be built inside the constructor's body. A plain member would
    // be constructed before the body installs the resolver, and its input properties would all be
    // -1.
    std::unique_ptr<RecordingGfxDevice> m_Device;
};

// Comparing the whole vector fixes the number of lookups as well as their order: a name resolved
// twice, or an additional one, fails the test.
TEST(GfxDeviceRenderPasses, ConstructorResolvesTheEightInputAttachmentNamesInOrder)
{
    std::vector<std::string> resolved;
    s_Resolved = &resolved;
    SetGfxPropertyNameResolver(&ResolveInputNames);
    RecordingGfxDevice device;
    SetGfxPropertyNameResolver(nullptr);
    // The recorder points at a local vector, so it is reset before that vector goes out of scope.
    s_Resolved = nullptr;
    const std::vector<std::string> expected = {"_QuarnFBInput0", "_QuarnFBInput1", "_QuarnFBInput2", "_QuarnFBInput3",
                                               "_QuarnFBInput4", "_QuarnFBInput5", "_QuarnFBInput6", "_QuarnFBInput7"};
    EXPECT_EQ(resolved, expected);
    for (int32_t i = 0; i < kMaxRenderPassIndices; ++i)
        EXPECT_EQ(device.GetInputAttachmentPropertyID(i), 100 + i);
    RecordingGfxDevice unresolved; // no resolver: no property
    EXPECT_EQ(unresolved.GetInputAttachmentPropertyID(0), -1);
}

// The three values share 32 bits: 4 for the face, 8 for the mip level and 20 for the slice. Face
// and slice are signed, so unpacking must extend their sign, or -1 would come back as 15 and
// 1048575.
TEST(GfxDeviceRenderPasses, PackedTargetRoundTripsNegativeFacesAndSlices)
{
    struct Case
    {
        int32_t mip, face, slice;
    };
    // Covers both ends of each field: mip 0 and 255, face -8 and 7, slice -524288 and 524287. The
    // first case is the usual one of no particular face or slice.
    const Case cases[] = {{0, -1, -1}, {0, 0, 0}, {255, 7, 524287}, {3, -8, -524288}, {2, 5, 17}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mip << " " << c.face << " " << c.slice);
        const uint32_t packed = PackRenderPassTarget(c.mip, c.face, c.slice);
        EXPECT_EQ(UnpackRenderPassMipLevel(packed), c.mip);
        EXPECT_EQ(UnpackRenderPassCubemapFace(packed), c.face);
        EXPECT_EQ(UnpackRenderPassDepthSlice(packed), c.slice);
    }
    // Round trips alone would accept any layout, so this pins the bits: face 3 in the top four,
    // mip 02 in the next eight, slice 00005 in the low twenty.
    EXPECT_EQ(PackRenderPassTarget(2, 3, 5), 0x30200005u);
}

// All checks must come before the first change of state. The device is shared by the cases, so a
// value that leaked from one refused setup would still be seen in the next.
TEST_F(RenderPassTest, SetRenderTargetsRefusesSurfacesOfTheWrongKindAndAppliesNothing)
{
    RenderSurfaceBase color = MakeSurface(true, 64, 64);
    RenderSurfaceBase depth = MakeSurface(false, 64, 64);
    struct Case
    {
        const char* name;
        RenderSurfaceBase* color;
        RenderSurfaceBase* depth;
        uint32_t colorCount;
        const char* error;
    };
    const Case cases[] = {
        {"depth as colour", &depth, nullptr, 1, "SetRenderTargets: Cannot set a depth surface as a color render target"},
        {"colour as depth", &color, &color, 1, "SetRenderTargets: Cannot set a color surface as a depth render target"},
        {"more than eight colours", &color, &depth, 9, "SetRenderTargets: Too many color render targets (9, at most 8)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderTargetSetup setup;
        // Fills every slot with a surface, so the case with nine colours fails on its count and
        // not on an empty slot.
        for (RenderSurfaceBase*& slot : setup.color)
            slot = c.color;
        setup.colorCount = c.colorCount;
        setup.depth = c.depth;
        // Mip, face and slice differ from the device's starting values of 0, -1 and 0, so that
        // storing them before the checks would show in the getters below.
        setup.mipLevel = 3;
        setup.cubemapFace = 2;
        setup.depthSlice = 4;
        LogCapture log;
        Device().SetRenderTargets(setup);
        EXPECT_EQ(Errors(log), std::vector<std::string>{c.error});
        EXPECT_TRUE(Device().calls.empty());
        EXPECT_EQ(Device().GetCurrentMipLevel(), 0);
        EXPECT_EQ(Device().GetCurrentCubemapFace(), -1);
        EXPECT_EQ(Device().GetCurrentDepthSlice(), 0);
    }
}

TEST_F(RenderPassTest, SetRenderTargetsStoresFaceMipAndSliceAndPassesTheSetupOn)
{
    RenderSurfaceBase color0 = MakeSurface(true, 64, 64);
    RenderSurfaceBase color1 = MakeSurface(true, 64, 64);
    RenderSurfaceBase depth = MakeSurface(false, 64, 64);
    RenderTargetSetup setup;
    setup.color[0] = &color0;
    setup.color[1] = &color1;
    setup.colorCount = 2;
    setup.depth = &depth;
    setup.mipLevel = 3;
    setup.cubemapFace = 2;
    setup.depthSlice = 4;
    setup.colorLoadAction[1] = kLoadActionClear;
    setup.depthStoreAction = kStoreActionMemoryless;
    // Resets the flag first, so that finding it set below is the work of SetRenderTargets and not
    // left over from construction.
    Device().ClearStateChanged();
    LogCapture log;
    Device().SetRenderTargets(setup);
    EXPECT_TRUE(Errors(log).empty());
    EXPECT_EQ(Device().GetCurrentMipLevel(), 3);
    EXPECT_EQ(Device().GetCurrentCubemapFace(), 2);
    EXPECT_EQ(Device().GetCurrentDepthSlice(), 4);
    EXPECT_TRUE(Device().IsStateChanged());
    ASSERT_EQ(Device().calls.size(), 1u);
    // Comparing the bytes covers every field at once, including the load and store actions changed
    // above and those left at their defaults.
    EXPECT_EQ(memcmp(&Device().calls[0].targets, &setup, sizeof(setup)), 0);
}

// Validation stops at the first broken rule and logs one message. A failed begin also abandons the
// pass that was running, without setting targets, clearing or resolving on its behalf.
TEST_F(RenderPassTest, BeginRenderPassReportsOnlyTheFirstFailureAndStaysOutsideAPass)
{
    RenderSurfaceBase hd = MakeSurface(true, 1920, 1080, 1);
    RenderSurfaceBase hdAA = MakeSurface(true, 1920, 1080, 4);
    // Its 8 samples match no other surface here. A 0 x 0 attachment takes no part in the size and
    // sample comparisons, so this must neither cause an error nor serve as the reference.
    RenderSurfaceBase empty = MakeSurface(true, 0, 0, 8);
    RenderSurfaceBase small = MakeSurface(true, 1280, 720, 4);
    RenderSurfaceBase depth = MakeSurface(false, 1920, 1080, 1);
    struct Case
    {
        const char* name;
        std::vector<RenderPassSubPass> subPasses;
        std::vector<RenderPassAttachment> attachments;
        int32_t depth;
        const char* error;
    };
    // Cases that break two rules fix the order of the checks. The empty pass complains of
    // attachments before subpasses, and 1920x1080 with 1 sample against 1280x720 with 4 complains
    // of the size before the samples. In that size case attachment 0 is 0 x 0, so the reference is
    // attachment 1, the first with a size, and the message names attachment 2.
    const Case cases[] = {
        {"no attachments and no subpasses", {}, {}, -1, "BeginRenderPass: No attachments specified"},
        {"no subpasses", {}, {MakeAttachment(&hd, 0, 0)}, -1, "BeginRenderPass: No subpasses specified"},
        {"a null surface",
         {MakeSubPass({0})},
         {MakeAttachment(&hd, 0, 0), MakeAttachment(nullptr, 0, 0)},
         -1,
         "BeginRenderPass: Attachment surface == NULL"},
        {"sample counts differ, a 0 x 0 attachment between skipped",
         {MakeSubPass({0, 1, 2})},
         {MakeAttachment(&hd, 0, 0), MakeAttachment(&empty, 0, 0), MakeAttachment(&hdAA, 0, 0)},
         -1,
         "BeginRenderPass: Attachment AA sample counts must match"},
        {"sizes differ (and sample counts)",
         {MakeSubPass({0, 1, 2})},
         {MakeAttachment(&empty, 0, 0), MakeAttachment(&hd, 0, 0), MakeAttachment(&small, 0, 0)},
         -1,
         "BeginRenderPass: Attachment resolutions must match: (1920x1080) vs (1280x720) in attachment 2"},
        {"colour as depth",
         {MakeSubPass({0})},
         {MakeAttachment(&hd, 0, 0), MakeAttachment(&hd, 0, 0)},
         1,
         "BeginRenderPass: Cannot use color surface as depth attachment"},
        {"depth as colour",
         {MakeSubPass({0}), MakeSubPass({0, 1})},
         {MakeAttachment(&hd, 0, 0), MakeAttachment(&depth, 0, 0)},
         -1,
         "BeginRenderPass: Cannot use depth surface as color attachment"},
        {"a colour index past the attachments",
         {MakeSubPass({0}), MakeSubPass({2})},
         {MakeAttachment(&hd, 0, 0), MakeAttachment(&depth, 0, 0)},
         1,
         "BeginRenderPass: Attachment index 2 out of range in subpass 1"},
        {"an input index past the attachments",
         {MakeSubPass({0}, {5})},
         {MakeAttachment(&hd, 0, 0)},
         -1,
         "BeginRenderPass: Attachment index 5 out of range in subpass 0"},
        {"a depth index past the attachments",
         {MakeSubPass({0})},
         {MakeAttachment(&hd, 0, 0)},
         3,
         "BeginRenderPass: Depth attachment index 3 out of range"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A pass already running: a failed begin leaves the device outside any pass.
        const std::vector<RenderPassSubPass> running = {MakeSubPass({0}), MakeSubPass({0})};
        const std::vector<RenderPassAttachment> runningAttachments = {MakeAttachment(&hd, 0, 0)};
        ASSERT_TRUE(Device().BeginRenderPass(MakePass(running, runningAttachments)));
        // Drops the calls made by starting the valid pass, so the list must stay empty through the
        // failed begin.
        Device().calls.clear();
        LogCapture log;
        EXPECT_FALSE(Device().BeginRenderPass(MakePass(c.subPasses, c.attachments, c.depth)));
        EXPECT_EQ(Errors(log), std::vector<std::string>{c.error});
        // The running pass stood at subpass 0, so -1 shows that the failed begin ended it rather
        // than leaving it in place.
        EXPECT_EQ(Device().GetCurrentSubPass(), -1);
        EXPECT_TRUE(Device().calls.empty());
    }
}

// The 0 x 0 attachment comes first and has 2 samples against the others' 4, which would fail if it
// were compared. No subpass uses it, yet it keeps its index, so the colours are 1 and 2 and the
// depth is 3.
TEST_F(RenderPassTest, BeginRenderPassAcceptsMatchingAttachmentsAndZeroSizedOnes)
{
    RenderSurfaceBase empty = MakeSurface(true, 0, 0, 2);
    RenderSurfaceBase aa0 = MakeSurface(true, 1920, 1080, 4);
    RenderSurfaceBase aa1 = MakeSurface(true, 1920, 1080, 4);
    RenderSurfaceBase depth = MakeSurface(false, 1920, 1080, 4);
    const std::vector<RenderPassSubPass> subPasses = {MakeSubPass({1, 2})};
    const std::vector<RenderPassAttachment> attachments = {MakeAttachment(&empty, 0, 0), MakeAttachment(&aa0, 0, 0),
                                                           MakeAttachment(&aa1, 0, 0), MakeAttachment(&depth, 0, 0)};
    LogCapture log;
    EXPECT_TRUE(Device().BeginRenderPass(MakePass(subPasses, attachments, 3)));
    EXPECT_TRUE(Errors(log).empty());
    EXPECT_EQ(Device().GetCurrentSubPass(), 0);
    // The device keeps its own copies: the caller's arrays may go.
    const RenderPassSetup copy = Device().GetCurrentRenderPassSetup();
    EXPECT_NE(copy.attachments, attachments.data());
    EXPECT_EQ(copy.attachmentCount, 4u);
    EXPECT_EQ(copy.subPassCount, 1u);
    EXPECT_EQ(copy.depthAttachment, 3);
    // Just the arrays are copied. The surfaces are still the caller's and must live until the pass
    // has ended, because its resolves use them.
    EXPECT_EQ(copy.attachments[2].surface, &aa1);
    // Beginning again over the device's own copies plans and starts the same pass.
    Device().calls.clear();
    // This setup points into the device's own storage, so the new pass must be read before that
    // storage is emptied or replaced.
    EXPECT_TRUE(Device().BeginRenderPass(copy));
    ASSERT_EQ(Device().CallsOf(Call::Kind::SetRenderTargets).size(), 1u);
    // The subpass lists colours {1, 2}, so colour slot 1 is attachment 2.
    EXPECT_EQ(Device().calls[0].targets.color[1], &aa1);
    Device().EndRenderPass();
}

// One subpass's render-target setup as the emulation builds it.
void ExpectTargets(const RenderTargetSetup& actual, std::vector<RenderSurfaceBase*> colors,
                   std::vector<uint8_t> loads, std::vector<uint8_t> stores, RenderSurfaceBase* depth,
                   uint8_t depthLoad, uint8_t depthStore, int32_t mip, int32_t face, int32_t slice, uint32_t flags)
{
    // An ASSERT returns from this helper only, and the calling test carries on. It guards the
    // loop, which indexes loads and stores by the same k, so those lists must be as long as the
    // colours.
    ASSERT_EQ(actual.colorCount, colors.size());
    for (size_t k = 0; k < colors.size(); ++k)
    {
        SCOPED_TRACE(testing::Message() << "colour " << k);
        EXPECT_EQ(actual.color[k], colors[k]);
        EXPECT_EQ(actual.colorLoadAction[k], loads[k]);
        EXPECT_EQ(actual.colorStoreAction[k], stores[k]);
    }
    EXPECT_EQ(actual.depth, depth);
    EXPECT_EQ(actual.depthLoadAction, depthLoad);
    EXPECT_EQ(actual.depthStoreAction, depthStore);
    EXPECT_EQ(actual.mipLevel, mip);
    EXPECT_EQ(actual.cubemapFace, face);
    EXPECT_EQ(actual.depthSlice, slice);
    EXPECT_EQ(actual.flags, flags);
}

// An attachment's own load action applies in the first subpass that uses it, and later subpasses
// load. Its own store action applies in the last subpass that uses it, as colour or as input, and
// earlier ones store. Depth counts as used in every subpass of these passes.
TEST_F(RenderPassTest, PlanClearsInTheFirstSubpassAndLoadsInLaterOnes)
{
    RenderSurfaceBase a = MakeSurface(true, 32, 32, 1, 21);
    RenderSurfaceBase b = MakeSurface(true, 32, 32, 1, 22);
    RenderSurfaceBase c = MakeSurface(true, 32, 32, 1, 23);
    RenderSurfaceBase depth = MakeSurface(false, 32, 32, 1, 24);
    // a: cleared, used in subpasses 0 and 1. b: not kept, read as input in subpass 1. c: not kept,
    // rendered in subpasses 0 and 1 and then dropped. The depth: cleared once, not kept after the
    // last subpass.
    const std::vector<RenderPassSubPass> subPasses = {MakeSubPass({0, 1, 2}), MakeSubPass({0, 2}, {1})};
    const std::vector<RenderPassAttachment> attachments = {
        MakeAttachment(&a, kLoadActionClear, kStoreActionStore),
        MakeAttachment(&b, kLoadActionDontCare, kStoreActionMemoryless),
        MakeAttachment(&c, kLoadActionLoad, kStoreActionMemoryless),
        MakeAttachment(&depth, kLoadActionClear, kStoreActionMemoryless)};
    ASSERT_TRUE(Device().BeginRenderPass(MakePass(subPasses, attachments, 3)));
    Device().NextSubPass();
    Device().EndRenderPass();
    // Filters out the clears and the input bindings, leaving one entry per subpass.
    const std::vector<Call> targets = Device().CallsOf(Call::Kind::SetRenderTargets);
    ASSERT_EQ(targets.size(), 2u);
    {
        SCOPED_TRACE("subpass 0");
        // Attachments b and c are declared memoryless but are stored here, since subpass 1 still
        // reads b and renders to c. Dropping them now would lose their contents.
        ExpectTargets(targets[0].targets, {&a, &b, &c}, {kLoadActionClear, kLoadActionDontCare, kLoadActionLoad},
                      {kStoreActionStore, kStoreActionStore, kStoreActionStore}, &depth, kLoadActionClear,
                      kStoreActionStore, 0, -1, -1, kRenderTargetFromRenderPass);
    }
    {
        SCOPED_TRACE("subpass 1");
        // This is the last use of c and of the depth, so their own memoryless action takes effect.
        // Colours are packed by slot: c is attachment 2 but sits in slot 1.
        ExpectTargets(targets[1].targets, {&a, &c}, {kLoadActionLoad, kLoadActionLoad},
                      {kStoreActionStore, kStoreActionMemoryless}, &depth, kLoadActionLoad, kStoreActionMemoryless, 0,
                      -1, -1, kRenderTargetFromRenderPass);
    }
}

// Follows one pass through all its calls: two targets rendered, one of them read while a third is
// drawn with read-only depth, and then a target drawn again with all eight inputs bound.
TEST_F(RenderPassTest, ThreeSubpassPassSetsTargetsClearsOnceAndBindsInputsInOrder)
{
    RenderSurfaceBase g0 = MakeSurface(true, 256, 128, 1, 31);
    RenderSurfaceBase g1 = MakeSurface(true, 256, 128, 1, 32);
    RenderSurfaceBase result = MakeSurface(true, 256, 128, 1, 33);
    // Makes this surface's dimension differ from g0's, so the input bindings in subpass 2 show
    // whether the dimension comes from each surface.
    result.dim = kTexDimCube;
    RenderSurfaceBase depth = MakeSurface(false, 256, 128, 1, 34);
    std::vector<RenderPassAttachment> attachments = {
        MakeAttachment(&g0, kLoadActionClear, kStoreActionMemoryless),
        MakeAttachment(&g1, kLoadActionClear, kStoreActionMemoryless),
        MakeAttachment(&result, kLoadActionClear, kStoreActionStore),
        MakeAttachment(&depth, kLoadActionClear, kStoreActionMemoryless)};
    attachments[0].clearValue = RenderPassClearValue::FromColor(ColorRGBAf(1, 0, 0, 1));
    attachments[1].clearValue = RenderPassClearValue::FromColor(ColorRGBAf(0, 1, 0, 1));
    attachments[2].clearValue = RenderPassClearValue::FromColor(ColorRGBAf(0, 0, 1, 0.5f));
    // Mip 2, face 3 and slice 5 must appear in subpass 1, where this attachment is the first
    // colour, and must be gone again in subpass 2.
    attachments[2].packedTarget = PackRenderPassTarget(2, 3, 5);
    attachments[3].clearValue = RenderPassClearValue::FromDepthStencil(0.25f, 7);
    // The last subpass alternates attachments 0 and 2 over the eight input slots, so an attachment
    // may be bound to several slots at once and the full range of slots is used.
    const std::vector<RenderPassSubPass> subPasses = {
        MakeSubPass({0, 1}),
        MakeSubPass({2}, {0}, true),
        MakeSubPass({1}, {0, 2, 0, 2, 0, 2, 0, 2}),
    };
    ASSERT_TRUE(Device().BeginRenderPass(MakePass(subPasses, attachments, 3)));
    EXPECT_EQ(Device().GetCurrentSubPass(), 0);
    Device().NextSubPass();
    EXPECT_EQ(Device().GetCurrentSubPass(), 1);
    Device().NextSubPass();
    EXPECT_EQ(Device().GetCurrentSubPass(), 2);
    LogCapture log;
    Device().EndRenderPass();
    EXPECT_TRUE(Errors(log).empty());
    EXPECT_EQ(Device().GetCurrentSubPass(), -1);

    const std::vector<Call>& calls = Device().calls;
    // Targets are set before the clear, because the clear applies to what is bound, and the inputs
    // follow. Subpass 2 has no clear: g1 and the depth were both cleared in subpass 0 and are
    // loaded now.
    const std::vector<Call::Kind> kinds = {
        Call::Kind::SetRenderTargets, Call::Kind::Clear, // subpass 0
        Call::Kind::SetRenderTargets, Call::Kind::Clear, Call::Kind::GlobalTexture, // subpass 1
        Call::Kind::SetRenderTargets, Call::Kind::GlobalTexture, Call::Kind::GlobalTexture,
        Call::Kind::GlobalTexture,    Call::Kind::GlobalTexture, Call::Kind::GlobalTexture,
        Call::Kind::GlobalTexture,    Call::Kind::GlobalTexture, Call::Kind::GlobalTexture, // subpass 2
    };
    // Stops the test on a wrong count, since the blocks below index calls up to 13 directly.
    ASSERT_EQ(calls.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(calls[i].kind, kinds[i]) << "call " << i;

    {
        SCOPED_TRACE("subpass 0");
        // g0 is read as input later and g1 rendered again in subpass 2: both stored.
        ExpectTargets(calls[0].targets, {&g0, &g1}, {kLoadActionClear, kLoadActionClear},
                      {kStoreActionStore, kStoreActionStore}, &depth, kLoadActionClear, kStoreActionStore, 0, -1, -1,
                      kRenderTargetFromRenderPass);
        // One clear: the last clearing colour (g1's), the depth's depth and stencil.
        EXPECT_EQ(calls[1].clearFlags, kGfxClearColor | kGfxClearDepth | kGfxClearStencil);
        EXPECT_EQ(calls[1].clearColor, ColorRGBAf(0, 1, 0, 1));
        EXPECT_EQ(calls[1].clearDepth, 0.25f);
        EXPECT_EQ(calls[1].clearStencil, 7u);
    }
    {
        SCOPED_TRACE("subpass 1");
        // The depth attachment is still needed by subpass 2, so it is loaded and stored even
        // though this subpass may only read it. The flag for read-only depth is added to the
        // render pass flag.
        ExpectTargets(calls[2].targets, {&result}, {kLoadActionClear}, {kStoreActionStore}, &depth, kLoadActionLoad,
                      kStoreActionStore, 2, 3, 5, kRenderTargetFromRenderPass | kRenderTargetReadOnlyDepth);
        // The depth was cleared in subpass 0, so only the colour flag is set, and depth and
        // stencil are passed as 0 instead of the attachment's 0.25 and 7.
        EXPECT_EQ(calls[3].clearFlags, kGfxClearColor);
        EXPECT_EQ(calls[3].clearColor, ColorRGBAf(0, 0, 1, 0.5f));
        EXPECT_EQ(calls[3].clearDepth, 0.0f);
        EXPECT_EQ(calls[3].clearStencil, 0u);
        // Input slot 0 uses property 100, and its attachment index 0 leads to g0 with texture 31.
        EXPECT_EQ(calls[4].propertyID, 100);
        EXPECT_EQ(calls[4].texture, TextureID(31));
        EXPECT_EQ(calls[4].dimension, kTexDim2D);
    }
    {
        SCOPED_TRACE("subpass 2");
        // Both surfaces are used for the last time and may be dropped. The target comes from g1's
        // own packed value, so nothing of subpass 1's mip, face and slice carries over.
        ExpectTargets(calls[5].targets, {&g1}, {kLoadActionLoad}, {kStoreActionMemoryless}, &depth, kLoadActionLoad,
                      kStoreActionMemoryless, 0, -1, -1, kRenderTargetFromRenderPass);
        for (int32_t i = 0; i < kMaxRenderPassIndices; ++i)
        {
            SCOPED_TRACE(testing::Message() << "input " << i);
            // Six calls come before the inputs: two from subpass 0, three from subpass 1 and this
            // subpass's own SetRenderTargets. Input i is therefore call 6 + i.
            const Call& input = calls[6 + i];
            EXPECT_EQ(input.propertyID, 100 + i);
            // Even slots read attachment 0, the 2D g0 with texture 31, and odd slots read
            // attachment 2, the cube with texture 33.
            EXPECT_EQ(input.texture, TextureID(i % 2 == 0 ? 31 : 33));
            EXPECT_EQ(input.dimension, i % 2 == 0 ? kTexDim2D : kTexDimCube);
        }
    }
    // The device is where the last setup left it.
    EXPECT_EQ(Device().GetCurrentMipLevel(), 0);
    EXPECT_EQ(Device().GetCurrentCubemapFace(), -1);
}

// With colours, mip, face and slice come from the first colour attachment. Without one they must
// come from the depth attachment, here mip 1, face 4 and slice -1.
TEST_F(RenderPassTest, DepthOnlySubpassTakesItsTargetFromTheDepthAttachment)
{
    RenderSurfaceBase depth = MakeSurface(false, 64, 64, 1, 40);
    std::vector<RenderPassAttachment> attachments = {MakeAttachment(&depth, kLoadActionClear, kStoreActionStore)};
    attachments[0].packedTarget = PackRenderPassTarget(1, 4, -1);
    attachments[0].clearValue = RenderPassClearValue::FromDepthStencil(1.0f, 0);
    const std::vector<RenderPassSubPass> subPasses = {MakeSubPass({})};
    ASSERT_TRUE(Device().BeginRenderPass(MakePass(subPasses, attachments, 0)));
    Device().EndRenderPass();
    ASSERT_EQ(Device().calls.size(), 2u);
    ExpectTargets(Device().calls[0].targets, {}, {}, {}, &depth, kLoadActionClear, kStoreActionStore, 1, 4, -1,
                  kRenderTargetFromRenderPass);
    // A stencil value of 0 is still a clear, so the stencil flag is set along with the depth flag.
    EXPECT_EQ(Device().calls[1].clearFlags, kGfxClearDepth | kGfxClearStencil);
    EXPECT_EQ(Device().calls[1].clearDepth, 1.0f);
}

// Each misuse logs one error and the device stays usable. Stepping past the last subpass still
// advances the index, and the pass must be ended from there as usual.
TEST_F(RenderPassTest, SubpassStepsAndPassEndOutsideTheirPassAreReported)
{
    RenderSurfaceBase color = MakeSurface(true, 16, 16);
    const std::vector<RenderPassSubPass> subPasses = {MakeSubPass({0}), MakeSubPass({0})};
    const std::vector<RenderPassAttachment> attachments = {MakeAttachment(&color, 0, 0)};
    {
        LogCapture log;
        Device().NextSubPass();
        EXPECT_EQ(Errors(log), std::vector<std::string>{"NextSubPass: Not inside a renderpass"});
        EXPECT_EQ(Device().GetCurrentSubPass(), -1);
    }
    ASSERT_TRUE(Device().BeginRenderPass(MakePass(subPasses, attachments)));
    Device().NextSubPass();
    EXPECT_EQ(Device().CallsOf(Call::Kind::SetRenderTargets).size(), 2u);
    {
        LogCapture log;
        Device().NextSubPass();
        EXPECT_EQ(Errors(log), std::vector<std::string>{"NextSubPass: Already at the last subpass"});
        EXPECT_EQ(Device().GetCurrentSubPass(), 2); // past the end
        // Still 2, one for each real subpass: the refused step set no targets.
        EXPECT_EQ(Device().CallsOf(Call::Kind::SetRenderTargets).size(), 2u);
    }
    {
        LogCapture log;
        // Ending from one past the last subpass is accepted without an error. The second call
        // finds the index at -1 and is refused.
        Device().EndRenderPass();
        EXPECT_TRUE(Errors(log).empty());
        EXPECT_EQ(Device().GetCurrentSubPass(), -1);
        Device().EndRenderPass();
        EXPECT_EQ(Errors(log), std::vector<std::string>{"EndRenderPass: Not inside a renderpass"});
    }
}

// Of the four attachments, two ask for a resolve and have a target, one asks without having a
// target, and one just stores. Only the first two may produce a resolve call.
TEST_F(RenderPassTest, EndRenderPassResolvesAntialiasedAttachmentsIntoTheirTargets)
{
    RenderSurfaceBase colorTarget = MakeSurface(true, 64, 64, 1);
    RenderSurfaceBase depthTarget = MakeSurface(false, 64, 64, 1);
    RenderSurfaceBase color = MakeSurface(true, 64, 64, 4);
    color.resolveSurface = &colorTarget;
    RenderSurfaceBase depth = MakeSurface(false, 64, 64, 4);
    depth.resolveSurface = &depthTarget;
    RenderSurfaceBase untargeted = MakeSurface(true, 64, 64, 4);
    RenderSurfaceBase stored = MakeSurface(true, 64, 64, 4);
    // The depth is attachment 1, so the colour indices skip it.
    const std::vector<RenderPassSubPass> subPasses = {MakeSubPass({0, 2, 3})};
    const std::vector<RenderPassAttachment> attachments = {
        MakeAttachment(&color, kLoadActionLoad, kStoreActionResolve),
        MakeAttachment(&depth, kLoadActionLoad, kStoreActionStoreAndResolve),
        MakeAttachment(&untargeted, kLoadActionLoad, kStoreActionResolve),
        MakeAttachment(&stored, kLoadActionLoad, kStoreActionStore)};
    ASSERT_TRUE(Device().BeginRenderPass(MakePass(subPasses, attachments, 1)));
    // Resolves happen at the end: each subpass stores.
    const Call setup = Device().CallsOf(Call::Kind::SetRenderTargets)[0];
    // The declared action is Resolve, but the subpass must store: the samples have to survive
    // until EndRenderPass reads them.
    EXPECT_EQ(setup.targets.colorStoreAction[0], kStoreActionStore);
    EXPECT_EQ(setup.targets.depthStoreAction, kStoreActionStore);
    Device().calls.clear();
    LogCapture log;
    Device().EndRenderPass();
    // The attachment without a target costs one error and no call, and does not undo the two
    // resolves that come before it. The attachment that just stores is passed over silently.
    EXPECT_EQ(Errors(log),
              std::vector<std::string>{"Error: Attempting to resolve render surface with no resolve target specified."});
    ASSERT_EQ(Device().calls.size(), 2u);
    // Resolves follow the order of the attachment list, and the kind of surface decides between
    // the colour and the depth resolve.
    EXPECT_EQ(Device().calls[0].kind, Call::Kind::ResolveColor);
    EXPECT_EQ(Device().calls[0].source, &color);
    EXPECT_EQ(Device().calls[0].destination, &colorTarget);
    EXPECT_EQ(Device().calls[1].kind, Call::Kind::ResolveDepth);
    EXPECT_EQ(Device().calls[1].source, &depth);
    EXPECT_EQ(Device().calls[1].destination, &depthTarget);
}

// The surface has a resolve target but just one sample, so the refusal can only come from the
// sample count.
TEST_F(RenderPassTest, EndRenderPassRefusesToResolveASurfaceThatIsNotAntialiased)
{
    RenderSurfaceBase target = MakeSurface(true, 64, 64, 1);
    RenderSurfaceBase single = MakeSurface(true, 64, 64, 1);
    single.resolveSurface = &target;
    const std::vector<RenderPassSubPass> subPasses = {MakeSubPass({0})};
    const std::vector<RenderPassAttachment> attachments = {
        MakeAttachment(&single, kLoadActionLoad, kStoreActionStoreAndResolve)};
    ASSERT_TRUE(Device().BeginRenderPass(MakePass(subPasses, attachments)));
    Device().calls.clear();
    LogCapture log;
    Device().EndRenderPass();
    EXPECT_EQ(Errors(log),
              std::vector<std::string>{"Error: Attempting to resolve a render surface that isn't antialiased."});
    EXPECT_TRUE(Device().calls.empty());
    // The refused resolve does not hold the pass open: the device is outside it afterwards.
    EXPECT_EQ(Device().GetCurrentSubPass(), -1);
}
} // namespace GfxDeviceRenderPassesTests
