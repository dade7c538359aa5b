// Camera stacks: grouping a camera list into stacks, where each stack renders (back buffer, camera
// target, intermediate) with its source and final destinations, and the built-in temporaries a stack
// hands out once per kind and gives all back when it ends, also when a camera stops early.
#include "Runtime/Camera/CameraStack.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/CameraXRModule.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/KeptCameraStacks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/StereoRenderTexture.h"
#include "Runtime/Graphics/Tests/SurfaceTestDevice.h"

#include <cmath>
#include <functional>
#include <string>

namespace CameraStackTestsCpp
{
// The answer QualitySamples gives. The source is installed as a plain function pointer, which
// cannot carry a test's state, so the value sits in a static; statics outlive a test, hence the
// reset in SetUp.
int32_t s_QualitySamples = 1;
int32_t QualitySamples()
{
    return s_QualitySamples;
}
// The same arrangement for the tier's HDR switch: a test assigns the flag and the installed
// function reports it from then on.
bool s_TierHDR = true;
bool TierHDR()
{
    return s_TierHDR;
}
} // namespace CameraStackTestsCpp

using namespace CameraStackTestsCpp;

// Puts a test device, generous capabilities and the two settings sources in place for one test and
// takes them away again. The helpers that the case tables call are public because the lambdas
// reach them through a CameraStackTest&, and C++ does not let a test class derived from the
// fixture use a protected member through a reference to its base.
class CameraStackTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // Kept so that TearDown can put back the device that was current before the test.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        RenderTextureCaps& rt = GetGraphicsCaps().m_RenderTextures;
        rt.maxSize = 4096;
        rt.hasMultisampled = true;
        // With the bits of every usage set, no format falls back to another by default. A test
        // that wants a fallback clears the bits it means to be missing.
        for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
            usages = ~0u;
        s_QualitySamples = 1;
        s_TierHDR = true;
        SetQualityAntiAliasingSource(&QualitySamples);
        SetTierHDRSource(&TierHDR);
    }
    void TearDown() override
    {
        // The sources go first, so that nothing below asks for the quality's samples or the tier's
        // HDR through this file's functions.
        SetQualityAntiAliasingSource(nullptr);
        SetTierHDRSource(nullptr);
        // The textures are destroyed while m_Device is still the current device; after
        // SetGfxDevice below, their release would go to the previous one.
        for (RenderTexture* texture : m_Textures)
            DestroySingleObject(texture);
        GetGraphicsCaps().Reset();
        SetGfxDevice(m_Previous);
        CameraTest::TearDown();
    }
public:
    // An LDR camera without MSAA on the back buffer.
    Camera& Plain(const char* name)
    {
        Camera& camera = MakeCamera(name);
        camera.SetAllowHDR(false);
        camera.SetAllowMSAA(false);
        return camera;
    }
    // The fixture owns the texture: it is noted in m_Textures and destroyed in TearDown, so a test
    // must not destroy it itself. The texture is described here but not created on the device; a
    // test that needs its surfaces calls Create.
    RenderTexture& Target(int32_t format = 8, int32_t antiAliasing = 1)
    {
        RenderTexture* texture = Object::Produce<RenderTexture>();
        texture->Reset();
        RenderTextureDescriptor desc;
        desc.width = 64;
        desc.height = 32;
        desc.colorFormat = format;
        desc.antiAliasing = antiAliasing;
        texture->SetRenderTextureDesc(desc);
        m_Textures.push_back(texture);
        return *texture;
    }
protected:
    // Writes the stacks as letters, a camera's letter being its place in ids and not its place in
    // the stacks. A camera that was left out therefore shows as a gap: ids of three cameras whose
    // second is skipped give "AC", not "AB".
    static std::string Grouping(const dynamic_array<CameraStack>& stacks, const dynamic_array<int32_t>& ids)
    {
        std::string out;
        for (const CameraStack& stack : stacks)
        {
            out += out.empty() ? "" : "|";
            for (int32_t id : stack.cameras)
                out += static_cast<char>('A' + (std::find(ids.begin(), ids.end(), id) - ids.begin()));
        }
        return out;
    }

public:
    // One buffer for the cases that add it to a camera by pointer. Their loops call
    // RemoveAllCommandBuffers at the end of a case, so the buffer does not stay on a camera of an
    // earlier case.
    RenderingCommandBuffer m_Buffer;
    // Two 100 x 80 eye textures of format 8 for a test's XR module.
    template <class Module> void GiveEyes(Module& xr)
    {
        // The module's type is a template parameter because FakeXRModule is defined further down.
        // Target describes each texture as 64 x 32, while eyeDesc says 100 x 80, so a size of 100
        // x 80 in a test can be traced to the module's descriptor.
        xr.eyes[0] = &Target(8);
        xr.eyes[1] = &Target(8);
        xr.eyeDesc.width = 100;
        xr.eyeDesc.height = 80;
        xr.eyeDesc.colorFormat = 8;
    }

protected:
    SurfaceDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<RenderTexture*> m_Textures;
};

// Each case lists cameras A, B, C... in render order; the letters of each stack come out.
TEST_F(CameraStackTest, ConsecutiveCamerasWithEqualKeysShareAStack)
{
    struct Case
    {
        const char* what;
        int32_t count;
        // Runs after the cameras are made and their ids listed, and before grouping. It gets the
        // fixture so that it can make target textures.
        std::function<void(std::vector<Camera*>&, CameraStackTest&)> setUp;
        const char* stacks;
    };
    // Grouping looks at neighbours: with a target texture on B, the cameras A and C have equal
    // keys and still end up in separate stacks. Viewports are compared exactly, so a width one
    // float step below 1 is enough to part two cameras.
    const Case cases[] = {
        {"two on the back buffer", 2, [](std::vector<Camera*>&, CameraStackTest&) {}, "AB"},
        {"a target texture between them", 3,
         [](std::vector<Camera*>& c, CameraStackTest& t) { c[1]->SetTargetTexture(&t.Target()); }, "A|B|C"},
        {"a half viewport after a full one", 2,
         [](std::vector<Camera*>& c, CameraStackTest&) { c[1]->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1)); },
         "A|B"},
        {"a viewport one bit apart", 2,
         [](std::vector<Camera*>& c, CameraStackTest&)
         { c[1]->SetNormalizedViewportRect(Rectf(0, 0, std::nextafter(1.0f, 0.0f), 1)); }, "A|B"},
        {"a disabled camera between equal ones", 3,
         [](std::vector<Camera*>& c, CameraStackTest& t)
         {
             // The target texture would split the list into A|B|C if the camera were still
             // counted. The expected "AC" thus shows that the disabled camera is passed over
             // before keys are compared, leaving A and C as neighbours.
             c[1]->SetTargetTexture(&t.Target());
             c[1]->SetEnabled(false);
         },
         "AC"},
        {"a destroyed camera", 3, [](std::vector<Camera*>& c, CameraStackTest&) { DestroyObjectHighLevel(c[1]); },
         "AC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Camera*> cameras;
        dynamic_array<int32_t> ids;
        for (int32_t i = 0; i < c.count; ++i)
        {
            cameras.push_back(&Plain("camera"));
            ids.push_back(cameras.back()->GetInstanceID());
        }
        // The ids were collected beforehand, so after the destroying case the list still names a
        // camera that no longer exists, and FindCameraStacks has to skip it.
        c.setUp(cameras, *this);
        dynamic_array<CameraStack> stacks;
        FindCameraStacks(ids, stacks);
        EXPECT_EQ(Grouping(stacks, ids), c.stacks);
    }
}

// The stack's flags after grouping, and the target type chosen from them, with the current camera's
// source and final targets (null: the back buffer).
TEST_F(CameraStackTest, TargetTypeFollowsTargetHDRAndMSAA)
{
    // The two targets stand on either side of IsHDRFormat: an HDR camera needs an intermediate in
    // front of the format 8 target, but draws straight into the format 48 one.
    RenderTexture& ldr = Target(8);
    RenderTexture& hdrTarget = Target(48);
    struct Case
    {
        const char* what;
        int32_t samples;
        bool tierHDR;
        bool hdr;
        bool msaa;
        RenderTexture* target;
        int32_t type;
    };
    // An intermediate is expected in two situations: HDR is in effect (camera and tier agree) and
    // the destination is not an HDR texture, or the quality asks for 4 samples while the cameras
    // on the back buffer do not allow MSAA. With the tier's HDR off, the camera's own HDR setting
    // changes nothing.
    const Case cases[] = {
        {"plain on the back buffer", 1, true, false, false, nullptr, kCameraStackTargetBackBuffer},
        {"HDR on the back buffer", 1, true, true, false, nullptr, kCameraStackTargetIntermediate},
        {"HDR with the tier off", 1, false, true, false, nullptr, kCameraStackTargetBackBuffer},
        {"4x quality, MSAA not allowed", 4, true, false, false, nullptr, kCameraStackTargetIntermediate},
        {"4x quality, MSAA allowed", 4, true, false, true, nullptr, kCameraStackTargetBackBuffer},
        {"LDR target", 1, true, false, false, &ldr, kCameraStackTargetCamera},
        {"HDR camera, 8-bit target", 1, true, true, false, &ldr, kCameraStackTargetIntermediate},
        {"HDR camera, HDR target", 1, true, true, false, &hdrTarget, kCameraStackTargetCamera},
        {"HDR camera, 8-bit target, tier off", 1, false, true, false, &ldr, kCameraStackTargetCamera},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both statics are set before the cameras are grouped, since the stack's flags are worked
        // out from them during grouping and set-up.
        s_QualitySamples = c.samples;
        s_TierHDR = c.tierHDR;
        Camera& first = Plain("first");
        Camera& last = Plain("last");
        dynamic_array<int32_t> ids;
        // Both cameras get the same settings so that they share one stack. Two are needed because
        // the first and the last camera of a stack finish into different targets.
        for (Camera* camera : {&first, &last})
        {
            camera->SetAllowHDR(c.hdr);
            camera->SetAllowMSAA(c.msaa);
            camera->SetTargetTexture(c.target);
            ids.push_back(camera->GetInstanceID());
        }
        dynamic_array<CameraStack> stacks;
        FindCameraStacks(ids, stacks);
        // Fatal on failure, because the lines below index stacks[0].
        ASSERT_EQ(stacks.size(), 1u);
        CameraStackRenderingState state;
        state.InitForStack(stacks[0], true);
        EXPECT_EQ(state.targetType, c.type);
        EXPECT_EQ(state.firstCamera, &first);
        EXPECT_EQ(state.lastCamera, &last);

        // The current camera has to be set before the source and final targets are asked for: the
        // final target depends on whether that camera is the last of the stack.
        state.SetCurrentCamera(&first);
        RenderTexture* stackTarget = state.GetOrCreateStackTarget();
        if (c.type == kCameraStackTargetIntermediate)
        {
            ASSERT_NE(stackTarget, nullptr);
            EXPECT_EQ(stackTarget, state.intermediate.GetEye(0));
            // The HDR rows must get an HDR intermediate. The row that has one merely because MSAA
            // is not allowed has state.hdr false and must get an LDR format.
            EXPECT_EQ(IsHDRFormat(stackTarget->GetColorFormat()), state.hdr);
            // Cameras before the last read from and finish into the intermediate, so their
            // pictures build up there. For the last one the final target becomes the camera's own,
            // null standing for the back buffer.
            EXPECT_EQ(state.GetCurrentSourceTarget(), stackTarget);
            EXPECT_EQ(state.GetCurrentFinalTarget(), stackTarget) << "not the last camera";
            state.SetCurrentCamera(&last);
            EXPECT_EQ(state.GetCurrentSourceTarget(), stackTarget);
            EXPECT_EQ(state.GetCurrentFinalTarget(), c.target) << "the last camera copies out";
        }
        else
        {
            // Without an intermediate the stack's target is the camera's target itself, null on
            // the back buffer, and it is the same for the first and the last camera.
            EXPECT_EQ(stackTarget, c.target);
            EXPECT_EQ(state.GetCurrentSourceTarget(), c.target);
            EXPECT_EQ(state.GetCurrentFinalTarget(), c.target);
        }
        // The intermediate is a temporary texture; it is given back before this state goes out of
        // scope and the next case sets up its own.
        state.ReleaseTextures();
    }

    // A deferred stack with a multisampled target renders through an intermediate (the state as
    // grouping would leave it: no camera renders deferred on this engine).
    CameraStackRenderingState deferred;
    // The fields are filled by hand, without cameras or InitForStack, so CalculateTargetType has
    // just these two to decide from: 4 samples on the target call for an intermediate, 1 sample
    // lets the stack draw into the target.
    deferred.deferred = true;
    deferred.key.targetTexture = &Target(8, 4);
    EXPECT_EQ(CalculateTargetType(deferred), kCameraStackTargetIntermediate);
    deferred.key.targetTexture = &Target(8, 1);
    EXPECT_EQ(CalculateTargetType(deferred), kCameraStackTargetCamera);
}

// Follows the number of live temporaries through three endings of a stack: an explicit release,
// the state being set up again, and a scope left early. After each the count must be back where it
// started.
TEST_F(CameraStackTest, BuiltinTemporariesAreMadeOncePerKindAndAllGoBack)
{
    // Later counts are compared with this one instead of with zero, so temporaries that were alive
    // before the test do not matter.
    const uint32_t before = GetTemporaryRenderTextureLiveCount();
    Camera& camera = Plain("camera");
    {
        CameraStackRenderingState state;
        dynamic_array<int32_t> ids;
        ids.push_back(camera.GetInstanceID());
        dynamic_array<CameraStack> stacks;
        FindCameraStacks(ids, stacks);
        state.InitForStack(stacks[0], true);
        state.SetCurrentCamera(&camera);
        RenderTexture* depth = state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureDepthNormals, -1, -1, 2, 8, 0, 1);
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(depth->GetRenderTextureDesc().width, camera.GetPixelWidth()) << "-1: the camera's size";
        // The kind alone decides which texture comes back. This request asks for 16 x 16, yet gets
        // the camera-sized texture made above, so the first request for a kind fixes its size.
        EXPECT_EQ(state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureDepthNormals, 16, 16, 2, 8, 0, 1), depth);
        EXPECT_EQ(state.GetBuiltinRenderTexture(kBuiltinTextureDepthNormals), depth);
        RenderTexture* light = state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureLightBuffer, 16, 16, 0, 8, 0, 1);
        EXPECT_NE(light, depth);
        // Two textures for three requests: one for the depth-normals kind, asked for twice, and
        // one for the light buffer.
        EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before + 2);

        // Kind 1 is the active target, never kept.
        RenderTexture::SetActive(depth);
        EXPECT_EQ(state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureCurrentActive, 1, 1, 0, 8, 0, 1), depth);
        // The active texture here is the one held in the depth-normals slot. Had it been stored in
        // a second slot too, the release below would meet the same texture twice.
        EXPECT_EQ(state.builtinTextures[kBuiltinTextureCurrentActive], nullptr);
        // The active target is cleared before the release, so that a texture already given back is
        // not left active.
        RenderTexture::SetActive(nullptr);

        state.ReleaseTextures();
        EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before);
        // Releasing empties the slots, so the same state can be asked again and makes a new
        // texture instead of returning the old pointer.
        EXPECT_NE(state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureDepthNormals, 8, 8, 2, 8, 0, 1), nullptr)
            << "a new one after the stack ended";
        state.ReleaseTextures();

        // The state set up again for the next stack gives back what it still holds and has no
        // current camera, as a new state would.
        ASSERT_NE(state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureGBuffer2, 8, 8, 0, 8, 0, 1), nullptr);
        state.InitForStack(stacks[0], false);
        EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before);
        EXPECT_EQ(state.GetBuiltinRenderTexture(kBuiltinTextureGBuffer2), nullptr);
        // The stack has a single camera, which is both its first and its last. With no camera
        // current, the state must still not claim to be at the last one.
        EXPECT_EQ(state.currentCamera, nullptr);
        EXPECT_FALSE(state.IsLastCameraOfStack());
    }

    // A camera rendered alone that stops early with an error still gives everything back, and the
    // render manager's current state is restored.
    RenderManager& manager = *GetRenderManagerPtr();
    EXPECT_EQ(manager.GetCurrentStackState(), nullptr);
    // HDR makes the camera render through an intermediate, so the early exit has two kinds of
    // texture to give back: the stack's target and a built-in temporary.
    camera.SetAllowHDR(true);
    // A lambda, so that leaving it runs the scope's destructor before the counts below are taken,
    // as an early return from a render function would.
    const auto renderStoppingEarly = [&camera, &manager]() -> bool
    {
        CameraRenderingScope scope(camera);
        // Within the scope its own state and camera are the current ones, which code without a
        // reference to the scope relies on.
        EXPECT_EQ(manager.GetCurrentStackState(), &scope.GetState());
        EXPECT_EQ(manager.GetCurrentCamera(), &camera);
        EXPECT_EQ(scope.GetState().targetType, kCameraStackTargetIntermediate);
        EXPECT_NE(scope.GetState().GetOrCreateStackTarget(), nullptr);
        // The request is expected to succeed, and then the function leaves at once. If it failed,
        // the lambda would return true and the check on its result would report that.
        if (scope.GetState().GetOrCreateBuiltinRenderTexture(kBuiltinTextureGBuffer0, -1, -1, 0, 8, 0, 1) != nullptr)
            return false; // the camera's render gives up here
        return true;
    };
    EXPECT_FALSE(renderStoppingEarly());
    // Neither texture was released by hand; the scope's destructor has to return both.
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before);
    EXPECT_EQ(manager.GetCurrentStackState(), nullptr);
}

// A render texture destroyed while it is the current stack's target leaves the state: the stack
// falls back to the back buffer instead of a dead texture.
TEST_F(CameraStackTest, DestroyedTargetTextureLeavesTheCurrentStack)
{
    Camera& camera = Plain("camera");
    // Made here and not by Target(), because the test destroys it itself and TearDown would
    // otherwise destroy it a second time.
    RenderTexture* target = Object::Produce<RenderTexture>();
    target->Reset();
    camera.SetTargetTexture(target);
    {
        CameraRenderingScope scope(camera);
        ASSERT_EQ(scope.GetState().key.targetTexture, target);
        // Destroyed inside the scope, while the state that names it is the render manager's
        // current one.
        DestroySingleObject(target);
        EXPECT_EQ(scope.GetState().key.targetTexture, nullptr);
        // A null source is the back buffer, so drawing can go on after the texture is gone.
        EXPECT_EQ(scope.GetState().GetCurrentSourceTarget(), nullptr);
    }
    RenderTexture& other = Target();
    CameraStackRenderingState alone;
    alone.key.targetTexture = &other;
    // Called directly with a living texture: the scope has ended, so `alone` was not made current,
    // and the function must leave its key as it is.
    DropDestroyedStackTarget(&other);
    EXPECT_EQ(alone.key.targetTexture, &other) << "a state that is not current keeps its target";
}

// The intermediate's colour format by the tier's HDR mode, what renders, and the LDR fallbacks.
TEST_F(CameraStackTest, IntermediateColorFormatFollowsTheTiersHDRModeAndWhatRenders)
{
    // A settings object of the test's own takes the slot in the manager context, so that its HDR
    // mode can be edited without touching the previous settings.
    GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
    settings->Reset();
    GraphicsSettings* previousSettings = GetGraphicsSettingsPtr();
    SetManagerInContext(kGraphicsSettingsSlot, settings);
    GraphicsCaps& caps = GetGraphicsCaps();
    // The last resort when neither 75 nor 78 renders, and the direct answer when LDR is forced.
    caps.m_DefaultFormats[kDefaultFormatColor] = 8;
    struct Case
    {
        const char* what;
        bool hdr;
        bool tierHDR;
        int32_t hdrMode;
        bool forceLDR;
        std::vector<int32_t> blendable; // formats that render with blending; every other renders only
        std::vector<int32_t> missing;   // formats that do not render at all
        int32_t format;
    };
    // HDR formats must both render and blend: mode 2 tries 74 and then 48, mode 1 uses 48. If HDR
    // is off or none of these qualifies, the LDR choice follows: 75 if it renders, then 78, then
    // the default of 8. Blending is not asked of those; 75 is chosen in rows where it can merely
    // render. Forcing LDR goes straight to the default, although 75 renders in that row.
    const Case cases[] = {
        {"mode 1", true, true, 1, false, {48, 74}, {}, 48},
        {"mode 2", true, true, 2, false, {48, 74}, {}, 74},
        {"mode 2, packed float without blending", true, true, 2, false, {48}, {}, 48},
        {"HDR without any half float", true, true, 1, false, {}, {48}, 75},
        {"the tier's HDR off", true, false, 1, false, {48}, {}, 75},
        {"LDR", false, true, 1, false, {48}, {}, 75},
        {"LDR without 75", false, true, 1, false, {}, {75}, 78},
        {"LDR forced", false, true, 1, true, {}, {}, 8},
        {"nothing renders", true, true, 1, false, {}, {48, 75, 78}, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s_TierHDR = c.tierHDR;
        settings->GetTierSettingsForEdit(caps.m_ActiveTier).hdrMode = c.hdrMode;
        // The usage bits are rebuilt for each case: SetUp gave the formats every usage, and the
        // case before left its own changes. The order counts, since clearing the missing formats
        // last overrides what the two loops before it set.
        for (int32_t format : {48, 74, 75, 78})
            caps.m_FormatUsages[format] = 1u << kFormatUsageRender;
        for (int32_t format : c.blendable)
            caps.m_FormatUsages[format] |= 1u << kFormatUsageBlend;
        for (int32_t format : c.missing)
            caps.m_FormatUsages[format] = 0;
        EXPECT_EQ(GetIntermediateColorFormat(c.hdr, false, c.forceLDR), c.format);
    }
    // The previous settings return to the slot before the test's object is destroyed, so the
    // context does not point to a dead object.
    SetManagerInContext(kGraphicsSettingsSlot, previousSettings);
    DestroySingleObject(settings);
}

// The explicit form of the temporaries: a two-slice array, a cube map, dynamic scaling and sRGB by
// the colour format.
TEST_F(CameraStackTest, TemporaryFlagsShapeTheDescriptor)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        int32_t colorFormat;
        int32_t dimension;
        int32_t volumeDepth;
        // Bits that must be on, and below them bits that must be off. A zero leaves that check
        // without effect, as in the cube map row, which looks at the dimension and depth alone.
        uint32_t descFlagsSet;
        uint32_t descFlagsClear;
    };
    // The sRGB bit has no request flag here: it comes from the colour format, on for 4 and off for
    // 8. The array row is the one that raises the volume depth to 2; a cube map keeps 1.
    const Case cases[] = {
        {"none", 0, 8, kTexDim2D, 1, 0, kRTFlagDynamicallyScalable | kRTFlagSRGB},
        {"sRGB format", 0, 4, kTexDim2D, 1, kRTFlagSRGB, 0},
        {"two-slice array", kTempRTTwoSliceArray, 8, kTexDim2DArray, 2, 0, 0},
        {"cube map", kTempRTCubeMap, 8, kTexDimCube, 1, 0, 0},
        {"dynamically scalable", kTempRTDynamicallyScalable, 8, kTexDim2D, 1, kRTFlagDynamicallyScalable, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RenderTextureDescriptor desc = MakeTemporaryRenderTextureDesc(32, 16, 1, 2, c.colorFormat, c.flags, 0, 0);
        EXPECT_EQ(desc.width, 32);
        EXPECT_EQ(desc.height, 16);
        EXPECT_EQ(desc.antiAliasing, 1);
        EXPECT_EQ(desc.dimension, c.dimension);
        EXPECT_EQ(desc.volumeDepth, c.volumeDepth);
        EXPECT_EQ(desc.flags & c.descFlagsSet, c.descFlagsSet);
        EXPECT_EQ(desc.flags & c.descFlagsClear, 0u);
    }

    // A stack with dynamic resolution asks for dynamically scalable temporaries.
    GetGraphicsCaps().m_RenderTextures.hasDynamicResolution = true;
    Camera& camera = Plain("camera");
    CameraStackRenderingState state;
    state.InitForSingleCamera(camera);
    // Set after InitForSingleCamera, which fills in the state from the camera and would overwrite
    // a value assigned before it.
    state.dynamicResolution = true;
    RenderTexture* depth = state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureDepthNormals, 8, 8, 2, 8, 0, 1);
    ASSERT_NE(depth, nullptr);
    EXPECT_NE(depth->GetRenderTextureDesc().flags & kRTFlagDynamicallyScalable, 0u);
    state.ReleaseTextures();
}

namespace CameraStackTestsCpp
{
// An XR module over two textures of the test: eye rendering in stereo, the calls it gets recorded.
class FakeXRModule : public ICameraXRModule
{
public:
    // The const methods answer from the public fields, so a test changes the module's answers in
    // mid-stack by assigning a field. The others record what they are told, for the test to read
    // afterwards.
    bool IsStereoActive() const override { return active; }
    // Index 0 is the left eye; a higher index is taken as the right one, so the array is not read
    // out of bounds.
    RenderTexture* GetEyeTexture(uint32_t eye) const override { return eyes[eye > 0 ? 1 : 0]; }
    RenderTextureDescriptor GetEyeTextureDesc() const override { return eyeDesc; }
    int32_t GetEyeTextureKind() const override { return kind; }
    bool UsesOneTextureForBothEyes() const override { return oneTexture; }
    bool ColorFormatNeedsDepthTextureFlag(int32_t format) const override { return format == flaggedFormat; }
    void SetCurrentCamera(Camera* camera) override { lastCamera = camera; }
    void SetStackRendersForward(bool value) override { forward = value ? 1 : 0; }
    void TakeStackIntermediate(RenderTexture* left, RenderTexture* right, bool array) override
    {
        handed[0] = left;
        handed[1] = right;
        handedArray = array;
    }
    void StackEyeRenderingComplete() override { ++completed; }

    bool active = true;
    // Not owned by the module. GiveEyes points them at textures of the fixture, and a test may
    // null one to play a missing eye texture.
    RenderTexture* eyes[2] = {};
    RenderTextureDescriptor eyeDesc;
    int32_t kind = kXREyeTexture2D;
    bool oneTexture = true;
    // The default of -1 equals none of the formats used here, so no format is flagged until a test
    // names one.
    int32_t flaggedFormat = -1;
    Camera* lastCamera = nullptr;
    // Three values: -1 until the module is told, then 1 for a stack that renders forward or 0 for
    // one that does not. A call that was missed can thus be told from a false.
    int32_t forward = -1;
    RenderTexture* handed[2] = {};
    bool handedArray = false;
    int32_t completed = 0;
};

// The module registered while it lives.
class ScopedXRModule
{
public:
    // Registers the module by address, so it has to outlive this object. The tests declare the
    // module first; locals are destroyed in reverse order, so the registration ends before the
    // module does.
    explicit ScopedXRModule(FakeXRModule& module) { SetCameraXRModule(&module); }
    ~ScopedXRModule() { SetCameraXRModule(nullptr); }
};
} // namespace CameraStackTestsCpp

// Stereo stacks: the eye-texture target type by viewport, effects, HDR, MSAA and the eye texture's
// kind, with the first and last camera's source and final targets ("E": the eye texture, "I": the
// intermediate).
TEST_F(CameraStackTest, StereoStacksRenderToTheEyeTexturesDirectlyOrThroughAnIntermediate)
{
    FakeXRModule xr;
    // Called before anything else makes a texture, so the left eye is m_Textures[0]. The loop
    // below relies on that when it puts the eye back.
    GiveEyes(xr);
    ScopedXRModule registered(xr);
    RenderTextureCaps& rt = GetGraphicsCaps().m_RenderTextures;
    struct Case
    {
        const char* what;
        // Applied to the last camera; the loop then copies viewport, HDR and MSAA from it to the
        // first.
        std::function<void(Camera&, CameraStackTest&, FakeXRModule&)> setUp;
        int32_t samples;
        bool firstStack;
        int32_t type;
        const char* targets; // first camera's source, final; last camera's source, final
    };
    // Drawing directly into the eye texture needs a full viewport, the first stack, an eye texture
    // and no HDR. With MSAA it also needs a 2D eye texture on a device that can multisample it. In
    // the rows ending "IIIE" the last camera copies out of the intermediate; in the "IIII" rows it
    // finishes into the intermediate as well, which is left for the module.
    const Case cases[] = {
        {"full viewport, no MSAA", [](Camera&, CameraStackTest&, FakeXRModule&) {}, 1, true,
         kCameraStackTargetEyeDirect, "EEEE"},
        {"HDR", [](Camera& c, CameraStackTest&, FakeXRModule&) { c.SetAllowHDR(true); }, 1, true,
         kCameraStackTargetEyeThroughIntermediate, "IIIE"},
        {"half viewport", [](Camera& c, CameraStackTest&, FakeXRModule&)
         { c.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1)); }, 1, true, kCameraStackTargetEyeThroughIntermediate,
         "IIIE"},
        {"not the first stack", [](Camera&, CameraStackTest&, FakeXRModule&) {}, 1, false,
         kCameraStackTargetEyeThroughIntermediate, "IIIE"},
        {"no eye texture", [](Camera&, CameraStackTest&, FakeXRModule& x) { x.eyes[0] = nullptr; }, 1, true,
         kCameraStackTargetEyeThroughIntermediate, "III_"},
        {"MSAA into a 2D eye texture that cannot take it", [](Camera& c, CameraStackTest&, FakeXRModule&)
         { c.SetAllowMSAA(true); }, 4, true, kCameraStackTargetEyeThroughMSAAIntermediate, "IIII"},
        {"MSAA into a 2D eye texture that can", [](Camera& c, CameraStackTest&, FakeXRModule&)
         {
             c.SetAllowMSAA(true);
             GetGraphicsCaps().m_RenderTextures.hasMultisampledEyeTexture = true;
         },
         4, true, kCameraStackTargetEyeDirect, "EEEE"},
        {"MSAA into an array eye texture", [](Camera& c, CameraStackTest&, FakeXRModule& x)
         {
             c.SetAllowMSAA(true);
             x.kind = kXREyeTextureArray;
         },
         4, true, kCameraStackTargetEyeThroughMSAAIntermediate, "IIII"},
        {"MSAA with a command buffer naming a built-in target",
         [](Camera& c, CameraStackTest& t, FakeXRModule&)
         {
             c.SetAllowMSAA(true);
             t.m_Buffer.SetUsesCameraTargetAsTexture(true);
             c.AddCommandBuffer(0, &t.m_Buffer);
         },
         4, true, kCameraStackTargetEyeThroughIntermediate, "IIIE"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one module and one set of capabilities, so what an earlier row changed
        // (the missing eye, the array kind, the MSAA capability) is put back before setUp runs.
        xr.eyes[0] = m_Textures[0];
        xr.kind = kXREyeTexture2D;
        rt.hasMultisampledEyeTexture = rt.hasMultisampled2DArray = false;
        s_QualitySamples = c.samples;
        Camera& first = Plain("first");
        Camera& last = Plain("last");
        c.setUp(last, *this, xr);
        // Equal settings keep both cameras in one stack. The command buffer is not copied: in the
        // last row it sits on the last camera alone and still decides the target type for the
        // whole stack.
        first.SetNormalizedViewportRect(last.GetNormalizedViewportRect());
        first.SetAllowHDR(last.GetAllowHDR());
        first.SetAllowMSAA(last.GetAllowMSAA());
        dynamic_array<int32_t> ids;
        ids.push_back(first.GetInstanceID());
        ids.push_back(last.GetInstanceID());
        dynamic_array<CameraStack> stacks;
        FindCameraStacks(ids, stacks);
        ASSERT_EQ(stacks.size(), 1u);
        EXPECT_TRUE(stacks[0].key.stereoEnabled);
        CameraStackRenderingState state;
        state.InitForStack(stacks[0], c.firstStack);
        EXPECT_EQ(state.targetType, c.type);
        // SetStackRendersForward has been called with true by now, during InitForStack.
        EXPECT_EQ(xr.forward, 1) << "the module hears of a forward stack";

        std::string targets;
        const auto name = [&state, &xr](RenderTexture* texture)
        {
            // The null test matters in the "no eye texture" row: there xr.eyes[0] is null too, and
            // without it the null final target would be named 'E' instead of '_'.
            if (texture != nullptr && texture == xr.eyes[0])
                return 'E';
            if (texture != nullptr && texture == state.intermediate.GetEye(0))
                return 'I';
            return '_';
        };
        for (Camera* camera : {&first, &last})
        {
            state.SetCurrentCamera(camera);
            // The intermediate is made on demand by this call, so it comes before the targets are
            // named.
            state.GetOrCreateStackTarget();
            targets += name(state.GetCurrentSourceTarget());
            targets += name(state.GetCurrentFinalTarget());
        }
        EXPECT_EQ(targets, c.targets);
        // Skips the direct stacks, which have no intermediate to look at.
        if (state.intermediate.IsAllocated() && state.intermediate.GetEye(0) != nullptr)
        {
            const RenderTextureDescriptor& desc = state.intermediate.GetEye(0)->GetRenderTextureDesc();
            const Rectf viewport = last.GetNormalizedViewportRect();
            // The eye's width times the viewport's, rounded to the nearest pixel: a full viewport
            // gives floor(100.5) = 100, half of it floor(50.5) = 50.
            EXPECT_EQ(desc.width, static_cast<int32_t>(std::floor(viewport.width * 100 + 0.5f)));
            EXPECT_EQ(desc.height, 80);
            // The samples follow the quality in each row, also where a command buffer has moved
            // the stack to the plain intermediate type: that one has 4 too.
            EXPECT_EQ(desc.antiAliasing, c.samples);
            // The MSAA type adds the bit 0x100 to the flags of the plain one. The mask keeps the
            // low nine bits, so higher flags are left out of the comparison.
            const uint32_t flags = c.type == kCameraStackTargetEyeThroughMSAAIntermediate ? 0x186u : 0x86u;
            EXPECT_EQ(desc.flags & 0x1FFu, flags);
        }

        // Cleared so that the values read below come from this case's FinishStereoStack and not
        // from the case before.
        xr.handed[0] = nullptr;
        xr.completed = 0;
        state.FinishStereoStack();
        EXPECT_EQ(xr.completed, 1);
        EXPECT_EQ(xr.lastCamera, &last);
        // A direct stack made no intermediate, so for it both sides are null.
        EXPECT_EQ(xr.handed[0], state.intermediate.GetEye(0));
        // The array flag goes with the MSAA type and no other, also in the row whose eye texture
        // is an ordinary 2D one.
        EXPECT_EQ(xr.handedArray, c.type == kCameraStackTargetEyeThroughMSAAIntermediate);
        state.ReleaseTextures();
        last.RemoveAllCommandBuffers();
    }
}

// Eye cameras, per-eye intermediates, eye-sized built-in temporaries and the stereo errors.
TEST_F(CameraStackTest, StereoStacksFindEyeCamerasAndSizeTheirTemporariesByTheEyeTexture)
{
    FakeXRModule xr;
    GiveEyes(xr);
    ScopedXRModule registered(xr);
    const uint32_t before = GetTemporaryRenderTextureLiveCount();

    // A both-eyes camera, then one of the left eye: the first renders the right eye.
    Camera& both = Plain("both");
    Camera& left = Plain("left");
    // Eye 1 is the left one. The other camera keeps its default of both eyes.
    left.SetTargetEye(1);
    // HDR is what sends this stack through an intermediate; without it the full viewport would let
    // it draw directly.
    both.SetAllowHDR(true);
    left.SetAllowHDR(true);
    dynamic_array<int32_t> ids;
    ids.push_back(both.GetInstanceID());
    ids.push_back(left.GetInstanceID());
    dynamic_array<CameraStack> stacks;
    FindCameraStacks(ids, stacks);
    ASSERT_EQ(stacks.size(), 1u);
    {
        CameraStackRenderingState state;
        state.InitForStack(stacks[0], true);
        // The last camera that covers an eye becomes that eye's camera: `left` takes the left eye
        // over, and `both`, though first in the stack, remains the last one to draw the right eye.
        EXPECT_EQ(state.leftEyeCamera, &left);
        EXPECT_EQ(state.rightEyeCamera, &both);
        ASSERT_EQ(state.targetType, kCameraStackTargetEyeThroughIntermediate);
        state.SetCurrentCamera(&both);
        // In the test above the first camera finished into the intermediate. Here the first camera
        // is also the right eye's last, so its picture has to be brought to the eye texture.
        EXPECT_EQ(state.GetCurrentFinalTarget(), xr.eyes[0]) << "an eye camera finishes into the eye texture";
        EXPECT_EQ(state.GetEffectsFinalTarget(), xr.eyes[0]);

        // Eye-sized temporaries; an array eye texture gives two slices.
        RenderTexture* depth = state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureDepthNormals, -1, -1, 2, 8, 0, 1);
        ASSERT_NE(depth, nullptr);
        // -1 means the eye texture's size in a stereo stack, where it meant the camera's pixel
        // size without stereo.
        EXPECT_EQ(depth->GetRenderTextureDesc().width, 100);
        EXPECT_EQ(depth->GetRenderTextureDesc().height, 80);
        EXPECT_EQ(depth->GetRenderTextureDesc().volumeDepth, 1);
        // Changed while the state is in use: the descriptor is asked for again at the next
        // request, so the light buffer gets two slices while the depth texture above was made with
        // one.
        xr.eyeDesc.dimension = kTexDim2DArray;
        GetGraphicsCaps().m_RenderTextures.has2DArrayTextures = true;
        // Width and height are replaced independently: 16 is kept and -1 becomes the eye's 80.
        RenderTexture* light = state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureLightBuffer, 16, -1, 0, 8, 0, 1);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->GetRenderTextureDesc().width, 16);
        EXPECT_EQ(light->GetRenderTextureDesc().height, 80);
        EXPECT_EQ(light->GetRenderTextureDesc().volumeDepth, 2);
        EXPECT_EQ(light->GetRenderTextureDesc().dimension, kTexDim2DArray);
        // Back to 2D before the stack's intermediate is made below.
        xr.eyeDesc.dimension = kTexDim2D;

        // Two eyes' usage where one texture cannot serve both: one intermediate per eye, with the
        // colour format's XR flag.
        xr.oneTexture = false;
        xr.eyeDesc.stereoUsage = 3;
        // Names the very format the intermediate will get, so that the module's answer for it is
        // yes and the flag 0x1000 is expected on the texture.
        xr.flaggedFormat = GetIntermediateColorFormat(true, true, false);
        RenderTexture* leftEye = state.GetOrCreateStackTarget();
        // The eye index selects which of the two textures is returned, and the source target
        // checked below follows it.
        state.eyeIndex = 1;
        RenderTexture* rightEye = state.GetOrCreateStackTarget();
        ASSERT_NE(leftEye, nullptr);
        ASSERT_NE(rightEye, nullptr);
        EXPECT_NE(leftEye, rightEye);
        EXPECT_NE(leftEye->GetRenderTextureDesc().flags & 0x1000u, 0u);
        EXPECT_EQ(state.GetCurrentSourceTarget(), rightEye);
        // Four temporaries: the depth-normals texture, the light buffer and one intermediate for
        // each eye.
        EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before + 4);
        state.ReleaseTextures();
        EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before);

        // A value outside the known target types must give an error naming it and a null target.
        // The textures were released before, while the type was still valid.
        state.targetType = 7;
        m_Log.Clear();
        EXPECT_EQ(state.GetCurrentSourceTarget(), nullptr);
        EXPECT_TRUE(m_Log.HasEntryContaining("Unknown camera stack stereo target type: 7."));
    }

    // An allocated intermediate refuses a second allocation; a released one refuses a release.
    StereoRenderTexture texture;
    RenderTextureDescriptor desc;
    desc.width = desc.height = 8;
    texture.Allocate(desc, true);
    m_Log.Clear();
    // The refused call must also leave the first texture in place and take no other; the count at
    // the end would otherwise stay above its starting value.
    texture.Allocate(desc, true);
    EXPECT_TRUE(m_Log.HasEntryContaining("StereoRenderTexture already allocated."));
    texture.Release();
    texture.Release();
    EXPECT_TRUE(m_Log.HasEntryContaining("Can't release a temp StereoRenderTexture that is not allocated."));
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before);

    // Without a module nothing renders in stereo.
    SetCameraXRModule(nullptr);
    EXPECT_FALSE(both.GetStereoEnabled());
    SetCameraXRModule(&xr);
    // The module is registered again but reports stereo as inactive, which must count as much as
    // having none.
    xr.active = false;
    EXPECT_FALSE(both.GetStereoEnabled());
}

// Checks how many temporaries a stereo texture takes from the usage in its descriptor and from
// whether one texture can serve both eyes, and that both the destructor and Release return them.
TEST_F(CameraStackTest, StereoTexturesTakeOneOrTwoTemporariesByUsageAndGiveThemBack)
{
    const uint32_t before = GetTemporaryRenderTextureLiveCount();
    struct Case
    {
        int32_t stereoUsage;
        bool oneTextureForBothEyes;
        bool two;
    };
    // Usage 1 takes two textures even where one could serve both eyes. Usage 3 takes two when one
    // cannot. Usages 0 and 2 take a single texture.
    const Case cases[] = {{0, false, false}, {1, true, true}, {3, true, false}, {3, false, true}, {2, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stereoUsage);
        RenderTextureDescriptor desc;
        desc.width = desc.height = 8;
        desc.stereoUsage = c.stereoUsage;
        {
            // The block ends the pair's life without a Release, so the count after it tests the
            // destructor.
            StereoRenderTexture pair;
            EXPECT_TRUE(pair.IsEmpty());
            pair.Allocate(desc, c.oneTextureForBothEyes);
            ASSERT_FALSE(pair.IsEmpty());
            EXPECT_EQ(pair.GetRight() != nullptr, c.two);
            EXPECT_EQ(pair.GetEye(1), c.two ? pair.GetRight() : pair.GetEye(0)) << "one texture answers both eyes";
            EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before + (c.two ? 2u : 1u));
        }
        EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before) << "destruction gives the textures back";
    }

    // A second release logs once, on the second call.
    StereoRenderTexture pair;
    RenderTextureDescriptor desc;
    desc.width = desc.height = 8;
    pair.Allocate(desc, false);
    // Cleared after the allocation, so the entries counted below come from the two releases.
    m_Log.Clear();
    pair.Release();
    EXPECT_TRUE(pair.IsEmpty());
    EXPECT_FALSE(m_Log.HasEntryContaining("Can't release a temp StereoRenderTexture that is not allocated."));
    pair.Release();
    size_t errors = 0;
    // The comparison yields a bool, which adds 1 for each entry that holds the text.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        errors += std::string(entry.message.c_str()).find("Can't release a temp StereoRenderTexture") != std::string::npos;
    EXPECT_EQ(errors, 1u);
}

namespace CameraStackTestsCpp
{
// Stands in as an image effect's render function. Its address is what the cases need: a filter is
// added with it and removed again by the same component and function.
void NoImageEffect(Object*, RenderTexture*, RenderTexture*)
{
}

// The stacks' cameras (letters by their place in `cameras`), flags and keys' target and viewport.
std::string Describe(const dynamic_array<CameraStack>& stacks, const std::vector<Camera*>& cameras)
{
    // Gives a text that two groupings can be compared by. Four plain cameras in one stack read
    // "ABCD[--------- 1.000000]"; with HDR on, the third dash becomes an H.
    std::string out;
    for (const CameraStack& stack : stacks)
    {
        out += out.empty() ? "" : "|";
        for (int32_t id : stack.cameras)
        {
            // An entry may be null: the case that destroys a camera nulls its place instead of
            // erasing it, so the cameras after it keep their letters.
            const auto named = [id](Camera* camera) { return camera != nullptr && camera->GetInstanceID() == id; };
            const auto at = std::find_if(cameras.begin(), cameras.end(), named);
            out += static_cast<char>('A' + (at - cameras.begin()));
        }
        out += "[";
        // Parallel to the letters in the loop below: the flag at place i is written as the letter
        // at place i, so a flag added here needs its letter at the same place.
        const bool flags[] = {stack.hasImageEffects, stack.hasCommandBufferImageEffects, stack.hdr, stack.deferred,
                              stack.msaa, stack.dynamicResolution, stack.hasCommandBuffers, stack.key.stereoEnabled,
                              stack.key.targetTexture != nullptr};
        for (size_t i = 0; i < std::size(flags); ++i)
            out += flags[i] ? "ICHDMRBST"[i] : '-';
        // The viewport's width is the one part of the rectangle written here, and a target shows
        // merely as set or not; the test compares whole keys separately.
        out += " " + std::to_string(stack.key.viewport.width) + "]";
    }
    return out;
}
} // namespace CameraStackTestsCpp

// Stacks kept between frames: after each change the kept stacks of both lists equal the cameras
// grouped afresh, and were grouped again exactly when the change could alter them (each such case
// alters the grouping, a flag or a key, so stacks kept past it would differ).
TEST_F(CameraStackTest, KeptStacksAreGroupedAgainAfterEveryChangeOfWhatMakesThem)
{
    RenderManager& manager = *GetRenderManagerPtr();
    GetGraphicsCaps().m_SupportsDeferredShading = true;
    FakeXRModule xr;
    GiveEyes(xr);
    using Step = std::function<void(std::vector<Camera*>&, CameraStackTest&, FakeXRModule&)>;
    const Step none = [](std::vector<Camera*>&, CameraStackTest&, FakeXRModule&) {};
    // A viewport unlike the default one, used to cut a camera off from its neighbours. The lambdas
    // capture it by value.
    const Rectf half(0, 0, 0.5f, 1);
    struct Case
    {
        const char* what;
        // Runs before the stacks are first kept, and `change` after. What a row needs as its
        // starting point belongs in prepare, or it would count as part of the change.
        Step prepare;
        Step change;
        // Holds for both lists, on-screen and off-screen. Several rows touch no camera at all (the
        // tier's HDR, the quality's samples, the deferred capability, the XR module), so noticing
        // changes to cameras would not be enough.
        bool regroups;
    };
    const Case cases[] = {
        {"nothing changed", none, none, false},
        {"a culling mask changed", none,
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[1]->SetCullingMask(1); }, false},
        {"a camera added", none,
         [half](std::vector<Camera*>& c, CameraStackTest& t, FakeXRModule&)
         {
             // Depth 1.5 puts the new camera between A at 1 and B at 2, and its half viewport
             // splits them: ABCD becomes A|E|BCD.
             c.push_back(&t.Plain("added"));
             c.back()->SetDepth(1.5f);
             c.back()->SetNormalizedViewportRect(half);
         },
         true},
        {"a camera destroyed",
         [half](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[1]->SetNormalizedViewportRect(half); },
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&)
         {
             // The id is gone from the manager's lists and the pointer is dead, so the entry is
             // nulled for Describe and for the clean-up at the end of the case.
             DestroyObjectHighLevel(c[1]);
             c[1] = nullptr;
         },
         true},
        {"a camera disabled",
         [half](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[1]->SetNormalizedViewportRect(half); },
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[1]->SetEnabled(false); }, true},
        {"a depth changed",
         [half](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[1]->SetNormalizedViewportRect(half); },
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[1]->SetDepth(10.0f); }, true},
        {"a viewport changed", none,
         [half](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[2]->SetNormalizedViewportRect(half); },
         true},
        {"a target texture set", none,
         [](std::vector<Camera*>& c, CameraStackTest& t, FakeXRModule&) { c[2]->SetTargetTexture(&t.Target()); },
         true},
        {"a target texture destroyed",
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&)
         {
             // Not made by Target(), since the change destroys this texture and the fixture would
             // destroy it again.
             RenderTexture* texture = Object::Produce<RenderTexture>();
             texture->Reset();
             c[2]->SetTargetTexture(texture);
         },
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&)
         { DestroySingleObject(c[2]->GetTargetTexture()); },
         true},
        {"target buffers of the back buffer's colour and a texture's depth", none,
         [](std::vector<Camera*>& c, CameraStackTest& t, FakeXRModule&)
         {
             RenderTexture& depth = t.Target();
             // Created first, because the next lines ask the texture for its depth surface.
             depth.Create();
             const RenderSurfaceHandle color = GetGfxDevice().GetBackBufferColorSurface();
             RenderTexture* const owner = nullptr;
             c[3]->SetTargetBuffers(nullptr, 1, &color, depth.GetDepthSurface(), &owner);
         },
         true},
        {"HDR allowed", none, [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[0]->SetAllowHDR(true); },
         true},
        {"the tier's HDR off",
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[0]->SetAllowHDR(true); },
         [](std::vector<Camera*>&, CameraStackTest&, FakeXRModule&) { s_TierHDR = false; }, true},
        {"MSAA allowed at 4 samples",
         [](std::vector<Camera*>&, CameraStackTest&, FakeXRModule&) { s_QualitySamples = 4; },
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[0]->SetAllowMSAA(true); }, true},
        {"the quality's samples raised",
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[0]->SetAllowMSAA(true); },
         [](std::vector<Camera*>&, CameraStackTest&, FakeXRModule&) { s_QualitySamples = 4; }, true},
        {"forced into a render texture", none,
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[3]->SetForceIntoRenderTexture(true); },
         true},
        {"an image effect added", none,
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&)
         {
             ImageFilterEntry entry;
             entry.component = c[3];
             entry.renderFunc = &NoImageEffect;
             c[3]->GetImageFilters().AddImageFilter(entry);
         },
         true},
        {"an image effect removed",
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&)
         {
             ImageFilterEntry entry;
             entry.component = c[3];
             entry.renderFunc = &NoImageEffect;
             c[3]->GetImageFilters().AddImageFilter(entry);
         },
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&)
         { c[3]->GetImageFilters().RemoveImageFilter(c[3], &NoImageEffect); },
         true},
        {"a command buffer added", none,
         [](std::vector<Camera*>& c, CameraStackTest& t, FakeXRModule&) { c[0]->AddCommandBuffer(3, &t.m_Buffer); },
         true},
        {"the command buffers removed",
         [](std::vector<Camera*>& c, CameraStackTest& t, FakeXRModule&) { c[0]->AddCommandBuffer(3, &t.m_Buffer); },
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[0]->RemoveAllCommandBuffers(); }, true},
        {"a deferred path chosen", none,
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&)
         { c[1]->SetRenderingPath(kRenderingPathDeferredShading); },
         true},
        {"a deferred camera made orthographic",
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&)
         { c[1]->SetRenderingPath(kRenderingPathDeferredShading); },
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[1]->SetOrthographic(true); }, true},
        {"a deferred camera given an oblique projection",
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&)
         { c[1]->SetRenderingPath(kRenderingPathDeferredShading); },
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&)
         {
             Matrix4x4f oblique = c[1]->GetProjectionMatrix();
             // An entry in row 2 outside the usual ones makes the projection oblique. The row
             // expects the stack to be no longer deferred, as with the orthographic camera above.
             oblique.Get(2, 0) = 0.25f;
             c[1]->SetProjectionMatrix(oblique);
         },
         true},
        {"the deferred capability gone",
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&)
         { c[1]->SetRenderingPath(kRenderingPathDeferredShading); },
         [](std::vector<Camera*>&, CameraStackTest&, FakeXRModule&)
         { GetGraphicsCaps().m_SupportsDeferredShading = false; },
         true},
        {"an XR module registered", none,
         [](std::vector<Camera*>&, CameraStackTest&, FakeXRModule& x) { SetCameraXRModule(&x); }, true},
        {"a camera's eye none in stereo",
         [](std::vector<Camera*>&, CameraStackTest&, FakeXRModule& x) { SetCameraXRModule(&x); },
         [](std::vector<Camera*>& c, CameraStackTest&, FakeXRModule&) { c[1]->SetTargetEye(0); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The changes of some rows alter these globals, so each case begins by setting them to the
        // same values.
        s_QualitySamples = 1;
        s_TierHDR = true;
        GetGraphicsCaps().m_SupportsDeferredShading = true;
        std::vector<Camera*> cameras;
        for (const char* name : {"A", "B", "C", "D"})
        {
            cameras.push_back(&Plain(name));
            // The size is read after the push, so A to D get depths 1 to 4 and render in that
            // order. The depth row moves B to 10: A|B|CD becomes ACD|B.
            cameras.back()->SetDepth(static_cast<float>(cameras.size()));
        }
        c.prepare(cameras, *this, xr);
        // New for each case: the first Get groups the cameras, and the second, after the change,
        // is the one whose WasRebuilt is tested.
        KeptCameraStacks onScreen;
        KeptCameraStacks offScreen;
        // Described as text at once, because Get returns a reference to a list that the Get after
        // the change may rewrite.
        const std::string before = Describe(onScreen.Get(manager.GetOnScreenCameraIDs()), cameras) + " / " +
                                   Describe(offScreen.Get(manager.GetOffScreenCameraIDs()), cameras);
        c.change(cameras, *this, xr);

        const dynamic_array<CameraStack>& keptOn = onScreen.Get(manager.GetOnScreenCameraIDs());
        // Asked right after the Get it refers to.
        EXPECT_EQ(onScreen.WasRebuilt(), c.regroups);
        const dynamic_array<CameraStack>& keptOff = offScreen.Get(manager.GetOffScreenCameraIDs());
        EXPECT_EQ(offScreen.WasRebuilt(), c.regroups);
        dynamic_array<CameraStack> freshOn;
        dynamic_array<CameraStack> freshOff;
        // Grouped from nothing after the change; the kept stacks must be indistinguishable from
        // these.
        FindCameraStacks(manager.GetOnScreenCameraIDs(), freshOn);
        FindCameraStacks(manager.GetOffScreenCameraIDs(), freshOff);
        const std::string fresh = Describe(freshOn, cameras) + " / " + Describe(freshOff, cameras);
        EXPECT_EQ(Describe(keptOn, cameras) + " / " + Describe(keptOff, cameras), fresh);
        // Tests the table itself. If a row marked as regrouping left the description unchanged,
        // stacks wrongly kept past that change would still match the fresh ones and go unnoticed.
        EXPECT_EQ(before != fresh, c.regroups) << before << " became " << fresh;
        for (const auto& [kept, made] : {std::pair(&keptOn, &freshOn), std::pair(&keptOff, &freshOff)})
        {
            EXPECT_EQ(kept->size(), made->size());
            // Bounded by the shorter list, so that a difference in size is reported above without
            // reading past an end.
            for (size_t i = 0; i < std::min(kept->size(), made->size()); ++i)
                EXPECT_TRUE((*kept)[i].key == (*made)[i].key) << "stack " << i;
        }

        // Two of the rows register the module, and this test has no ScopedXRModule to undo that.
        SetCameraXRModule(nullptr);
        for (Camera* camera : cameras)
        {
            if (camera == nullptr)
                continue;
            camera->RemoveAllCommandBuffers();
            // Cameras of finished cases are not destroyed here. Disabling them takes them out of
            // the manager's lists, so the next case groups its own four.
            camera->SetEnabled(false);
        }
    }

    // The render manager's own kept stacks follow a camera added between two frames.
    Camera& first = Plain("first");
    // The address is compared, not the contents: two calls with nothing changed between them must
    // return the same list.
    const dynamic_array<CameraStack>* kept = &manager.GetOnScreenCameraStacks();
    EXPECT_EQ(kept, &manager.GetOnScreenCameraStacks()) << "one kept list";
    Camera& second = Plain("second");
    // The half viewport keeps the second camera out of the first one's stack, so a list kept from
    // before it was added would have one stack instead of two.
    second.SetNormalizedViewportRect(half);
    dynamic_array<CameraStack> fresh;
    FindCameraStacks(manager.GetOnScreenCameraIDs(), fresh);
    EXPECT_EQ(Describe(manager.GetOnScreenCameraStacks(), {&first, &second}), Describe(fresh, {&first, &second}));
    EXPECT_EQ(manager.GetOnScreenCameraStacks().size(), 2u);
}
