// Camera stacks: grouping a camera list into stacks, where each stack renders (back buffer, camera
// target, intermediate) with its source and final destinations, and the built-in temporaries a stack
// hands out once per kind and gives all back when it ends, also when a camera stops early.
#include "Runtime/Camera/CameraStack.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TemporaryRenderTextures.h"
#include "Runtime/Graphics/Tests/SurfaceTestDevice.h"

#include <functional>
#include <string>

namespace CameraStackTestsCpp
{
int32_t s_QualitySamples = 1;
int32_t QualitySamples()
{
    return s_QualitySamples;
}
bool s_TierHDR = true;
bool TierHDR()
{
    return s_TierHDR;
}
} // namespace CameraStackTestsCpp

using namespace CameraStackTestsCpp;

class CameraStackTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        RenderTextureCaps& rt = GetGraphicsCaps().m_RenderTextures;
        rt.maxSize = 4096;
        rt.hasMultisampled = true;
        for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
            usages = ~0u;
        s_QualitySamples = 1;
        s_TierHDR = true;
        SetQualityAntiAliasingSource(&QualitySamples);
        SetTierHDRSource(&TierHDR);
    }
    void TearDown() override
    {
        SetQualityAntiAliasingSource(nullptr);
        SetTierHDRSource(nullptr);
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
        std::function<void(std::vector<Camera*>&, CameraStackTest&)> setUp;
        const char* stacks;
    };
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
        s_QualitySamples = c.samples;
        s_TierHDR = c.tierHDR;
        Camera& first = Plain("first");
        Camera& last = Plain("last");
        dynamic_array<int32_t> ids;
        for (Camera* camera : {&first, &last})
        {
            camera->SetAllowHDR(c.hdr);
            camera->SetAllowMSAA(c.msaa);
            camera->SetTargetTexture(c.target);
            ids.push_back(camera->GetInstanceID());
        }
        dynamic_array<CameraStack> stacks;
        FindCameraStacks(ids, stacks);
        ASSERT_EQ(stacks.size(), 1u);
        CameraStackRenderingState state;
        state.InitForStack(stacks[0], true);
        EXPECT_EQ(state.targetType, c.type);
        EXPECT_EQ(state.firstCamera, &first);
        EXPECT_EQ(state.lastCamera, &last);

        state.SetCurrentCamera(&first);
        RenderTexture* stackTarget = state.GetOrCreateStackTarget();
        if (c.type == kCameraStackTargetIntermediate)
        {
            ASSERT_NE(stackTarget, nullptr);
            EXPECT_EQ(stackTarget, state.intermediate);
            EXPECT_EQ(IsHDRFormat(stackTarget->GetColorFormat()), state.hdr);
            EXPECT_EQ(state.GetCurrentSourceTarget(), stackTarget);
            EXPECT_EQ(state.GetCurrentFinalTarget(), stackTarget) << "not the last camera";
            state.SetCurrentCamera(&last);
            EXPECT_EQ(state.GetCurrentSourceTarget(), stackTarget);
            EXPECT_EQ(state.GetCurrentFinalTarget(), c.target) << "the last camera copies out";
        }
        else
        {
            EXPECT_EQ(stackTarget, c.target);
            EXPECT_EQ(state.GetCurrentSourceTarget(), c.target);
            EXPECT_EQ(state.GetCurrentFinalTarget(), c.target);
        }
        state.ReleaseTextures();
    }

    // A deferred stack with a multisampled target renders through an intermediate (the state as
    // grouping would leave it: no camera renders deferred on this engine).
    CameraStackRenderingState deferred;
    deferred.deferred = true;
    deferred.key.targetTexture = &Target(8, 4);
    EXPECT_EQ(CalculateTargetType(deferred), kCameraStackTargetIntermediate);
    deferred.key.targetTexture = &Target(8, 1);
    EXPECT_EQ(CalculateTargetType(deferred), kCameraStackTargetCamera);
}

TEST_F(CameraStackTest, BuiltinTemporariesAreMadeOncePerKindAndAllGoBack)
{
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
        EXPECT_EQ(state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureDepthNormals, 16, 16, 2, 8, 0, 1), depth);
        EXPECT_EQ(state.GetBuiltinRenderTexture(kBuiltinTextureDepthNormals), depth);
        RenderTexture* light = state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureLightBuffer, 16, 16, 0, 8, 0, 1);
        EXPECT_NE(light, depth);
        EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before + 2);

        // Kind 1 is the active target, never kept.
        RenderTexture::SetActive(depth);
        EXPECT_EQ(state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureCurrentActive, 1, 1, 0, 8, 0, 1), depth);
        EXPECT_EQ(state.builtinTextures[kBuiltinTextureCurrentActive], nullptr);
        RenderTexture::SetActive(nullptr);

        state.ReleaseTextures();
        EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before);
        EXPECT_NE(state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureDepthNormals, 8, 8, 2, 8, 0, 1), nullptr)
            << "a new one after the stack ended";
        state.ReleaseTextures();
    }

    // A camera rendered alone that stops early with an error still gives everything back, and the
    // render manager's current state is restored.
    RenderManager& manager = *GetRenderManagerPtr();
    EXPECT_EQ(manager.GetCurrentStackState(), nullptr);
    camera.SetAllowHDR(true);
    const auto renderStoppingEarly = [&camera, &manager]() -> bool
    {
        CameraRenderingScope scope(camera);
        EXPECT_EQ(manager.GetCurrentStackState(), &scope.GetState());
        EXPECT_EQ(manager.GetCurrentCamera(), &camera);
        EXPECT_EQ(scope.GetState().targetType, kCameraStackTargetIntermediate);
        EXPECT_NE(scope.GetState().GetOrCreateStackTarget(), nullptr);
        if (scope.GetState().GetOrCreateBuiltinRenderTexture(kBuiltinTextureGBuffer0, -1, -1, 0, 8, 0, 1) != nullptr)
            return false; // the camera's render gives up here
        return true;
    };
    EXPECT_FALSE(renderStoppingEarly());
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), before);
    EXPECT_EQ(manager.GetCurrentStackState(), nullptr);
}

// A render texture destroyed while it is the current stack's target leaves the state: the stack
// falls back to the back buffer instead of a dead texture.
TEST_F(CameraStackTest, DestroyedTargetTextureLeavesTheCurrentStack)
{
    Camera& camera = Plain("camera");
    RenderTexture* target = Object::Produce<RenderTexture>();
    target->Reset();
    camera.SetTargetTexture(target);
    {
        CameraRenderingScope scope(camera);
        ASSERT_EQ(scope.GetState().key.targetTexture, target);
        DestroySingleObject(target);
        EXPECT_EQ(scope.GetState().key.targetTexture, nullptr);
        EXPECT_EQ(scope.GetState().GetCurrentSourceTarget(), nullptr);
    }
    RenderTexture& other = Target();
    CameraStackRenderingState alone;
    alone.key.targetTexture = &other;
    DropDestroyedStackTarget(&other);
    EXPECT_EQ(alone.key.targetTexture, &other) << "a state that is not current keeps its target";
}
