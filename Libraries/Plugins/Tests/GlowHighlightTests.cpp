// The glow highlight on objects: the frame's mode and colour for the one-frame, constant (fading on
// unscaled time) and flashing highlights and the occluder, which renderers of the subtree are collected
// and with which slots, and the cache's rules: drawn only for the glow camera that rendered it unless
// forced, dropped when its renderer goes, gone itself at the end of the frame it lost its owner.
#include "Libraries/Plugins/Highlight/GlowShaderNames.h"
#include "Libraries/Plugins/Tests/GlowTestScene.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace PluginsTests
{
namespace
{
using OstrevanPlugins::GlowHighlight;
using OstrevanPlugins::GlowRendererCache;
using QuarnEngine::Color;
using ScriptRuntime::Ref;
namespace Names = OstrevanPlugins::GlowShaderNames;
using Kind = RenderingCommandType;

// A recorded renderer draw: its material's instance ID and sub-mesh.
struct Draw
{
    int32_t material;
    int32_t subMesh;
    bool operator==(const Draw&) const = default;
};

class GlowHighlightTest : public GlowSceneTest
{
protected:
    void SetUp() override
    {
        GlowSceneTest::SetUp();
        m_Buffer = ScriptRuntime::New<QuarnEngine::Rendering::CommandBuffer>();
        m_Material = ScriptRuntime::New<QuarnEngine::Material>(
            QuarnEngine::Shader::Find(System::String::FromUtf8(Names::kOpaqueShader)));
    }
    void TearDown() override
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetCurrentCamera(nullptr);
        if (m_Material)
            QuarnEngine::Object::DestroyImmediate(m_Material);
        m_Buffer->Release();
        GlowSceneTest::TearDown();
    }
    // An object with a mesh renderer whose slots hold the material or nothing.
    Ref<QuarnEngine::MeshRenderer> Rendered(const char* name, const Ref<QuarnEngine::GameObject>& parent,
                                           std::vector<bool> slots = {true})
    {
        Ref<QuarnEngine::MeshRenderer> renderer = Make(name, parent)->AddComponent<QuarnEngine::MeshRenderer>();
        Ref<System::Array<QuarnEngine::Material>> materials =
            System::Array<QuarnEngine::Material>::New(static_cast<int32_t>(slots.size()));
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i])
                materials->Data()[i] = m_Material;
        renderer->set_sharedMaterials(materials);
        return renderer;
    }
    std::vector<Draw> Draws()
    {
        std::vector<Draw> draws;
        const RenderingCommandBuffer& native = NativeOf(m_Buffer);
        for (const RecordedCommand& command : RecordedOf(native, Kind::DrawRenderer))
        {
            const auto draw = command.As<RenderingCommandPayload::DrawRenderer>();
            draws.push_back({native.GetMaterials()[draw.materialIndex], draw.subMeshIndex});
        }
        return draws;
    }
    // The draws of one pass in a fresh buffer.
    std::vector<Draw> Pass(const Ref<GlowHighlight>& highlight, int32_t mode)
    {
        m_Buffer->Clear();
        highlight->DrawPass(m_Buffer, mode);
        return Draws();
    }
    // The frame's end, then the next frame's delayed calls (deferred destruction among them).
    void RunEndOfFrame()
    {
        m_Managers.Delayed().Update(DelayedCallManager::kDelayedEndOfFrame);
        Frame();
        m_Managers.Delayed().Update(DelayedCallManager::kDelayedFrame);
    }

    Ref<QuarnEngine::Rendering::CommandBuffer> m_Buffer;
    Ref<QuarnEngine::Material> m_Material;
};

TEST_F(GlowHighlightTest, OnLastsOneFrameAndTheConstantGlowFadesOnUnscaledTime)
{
    const Ref<QuarnEngine::GameObject> lamp = Make("Lamp");
    Rendered("Body", lamp);
    const Ref<GlowHighlight> glow = lamp->AddComponent<GlowHighlight>();
    glow->On();
    EXPECT_TRUE(glow->get_highlighted());
    EXPECT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 1u);
    EXPECT_EQ(glow->mode, GlowHighlight::kModeSeeThrough);
    EXPECT_EQ(glow->currentColor, glow->onceColor);
    Frame();
    EXPECT_TRUE(Pass(glow, GlowHighlight::kModeSeeThrough).empty());
    EXPECT_EQ(glow->mode, GlowHighlight::kModeNone) << "the next frame";

    m_Managers.Time().SetTimeScale(0.0f);
    glow->ConstantOn(0.5f);
    Frame(0.125);
    glow->Update();
    Frame(0.125);
    glow->Update();
    EXPECT_FLOAT_EQ(glow->transitionValue, 0.5f) << "a quarter second of the half-second fade, time scale 0";
    ASSERT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 1u);
    const Color yellow = glow->constantColor;
    EXPECT_EQ(glow->currentColor, (Color{yellow.r, yellow.g, yellow.b, 0.5f}));
    EXPECT_EQ(glow->highlightMaterial->GetColor(PropertyId(Names::kColor)), glow->currentColor);
    glow->ConstantOff(-1.0f);
    EXPECT_EQ(glow->transitionTime, 0.0f) << "negative times are stored as 0";
    glow->Update();
    EXPECT_EQ(glow->transitionValue, 0.0f) << "and jump to the target";
    m_Managers.Time().SetTimeScale(1.0f);
}

TEST_F(GlowHighlightTest, FlashingAtAQuarterPeriodDrawsTheSecondColourAndOccludersDrawOnlyWhenSeeThrough)
{
    const Ref<QuarnEngine::GameObject> lamp = Make("Lamp");
    Rendered("Body", lamp);
    const Ref<GlowHighlight> glow = lamp->AddComponent<GlowHighlight>();
    const Color low{0.0f, 0.0f, 1.0f, 1.0f}, high{1.0f, 0.0f, 0.0f, 1.0f};
    glow->FlashingOn(low, high, 2.0f);
    // Real time to 0.125 s past a whole half second: sin(0.125 x 2 x 2 pi) = 1.
    const double now = QuarnEngine::Time::get_realtimeSinceStartup();
    Frame(std::fmod(0.125 - std::fmod(now, 0.5) + 1.0, 0.5));
    ASSERT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 1u);
    EXPECT_NEAR(glow->currentColor.r, 1.0f, 1e-3f);
    EXPECT_NEAR(glow->currentColor.b, 0.0f, 1e-3f);
    glow->Off();

    glow->OccluderOn();
    for (int32_t mode : {GlowHighlight::kModeNormal, GlowHighlight::kModeSeeThrough})
        EXPECT_TRUE(Pass(glow, mode).empty());
    EXPECT_EQ(Pass(glow, GlowHighlight::kModeOccluder).size(), 1u);
    EXPECT_EQ(glow->currentColor, glow->occluderColor);
    glow->SeeThroughOff();
    EXPECT_TRUE(Pass(glow, GlowHighlight::kModeOccluder).empty());
    EXPECT_EQ(glow->mode, GlowHighlight::kModeNone) << "an occluder without see-through is not drawn";
    glow->On();
    EXPECT_EQ(Pass(glow, GlowHighlight::kModeNormal).size(), 1u);
    EXPECT_FALSE(glow->highlightMaterial->IsKeywordEnabled(System::String::FromUtf8(Names::kSeeThroughKeyword)));
}

TEST_F(GlowHighlightTest, ChildrenWithTheirOwnHighlightOrABlockerAreNotCollectedAndEmptySlotsKeepTheOthersNumbers)
{
    const Ref<QuarnEngine::GameObject> root = Make("Root");
    Rendered("Body", root, {true, false, true});
    const Ref<QuarnEngine::GameObject> owned = Make("Owned", root);
    Rendered("Owned part", owned);
    owned->AddComponent<GlowHighlight>();
    const Ref<QuarnEngine::GameObject> blocked = Make("Blocked", root);
    Rendered("Blocked part", blocked);
    blocked->AddComponent<OstrevanPlugins::GlowHighlightBlocker>();
    Rendered("Wheel", Make("Axle", root));
    const Ref<GlowHighlight> glow = root->AddComponent<GlowHighlight>();
    glow->On();
    const std::vector<Draw> draws = Pass(glow, GlowHighlight::kModeSeeThrough);
    const int32_t flat = glow->highlightMaterial->GetInstanceID();
    // The caches draw from the last to the first: the wheel, then the body's slots 0 and 2.
    EXPECT_EQ(draws, (std::vector<Draw>{{flat, 0}, {flat, 0}, {flat, 2}}));
    EXPECT_EQ(glow->rendererCaches->Count(), 2);
}

TEST_F(GlowHighlightTest, WithoutForceOnlyTheGlowCamerasRenderersDrawAndAGoneRendererDropsItsCache)
{
    RenderManager* manager = GetRenderManagerPtr();
    ASSERT_NE(manager, nullptr);
    const Ref<OstrevanPlugins::PresetGlowCameraEffect> effect = AddEffect();
    ASSERT_TRUE(OstrevanPlugins::GlowCameraEffect::IsGlowCamera(m_Camera));
    manager->SetCurrentCamera(&GetNativeOfScriptObject<::Camera>(m_Camera.Get()));
    const Ref<QuarnEngine::GameObject> lamp = Make("Lamp");
    const Ref<QuarnEngine::MeshRenderer> seen = Rendered("Seen", lamp);
    const Ref<QuarnEngine::MeshRenderer> hidden = Rendered("Hidden", lamp);
    const Ref<GlowHighlight> glow = lamp->AddComponent<GlowHighlight>();
    glow->On();
    EXPECT_TRUE(Pass(glow, GlowHighlight::kModeSeeThrough).empty()) << "no camera rendered them yet";
    ASSERT_EQ(glow->rendererCaches->Count(), 2);
    const Ref<GlowRendererCache> seenCache = seen->GetComponent<GlowRendererCache>();
    const Ref<GlowRendererCache> hiddenCache = hidden->GetComponent<GlowRendererCache>();
    seenCache->OnWillRenderObject();
    EXPECT_EQ(seenCache->lastCamera.Get(), m_Camera.Get());
    EXPECT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 1u);
    EXPECT_EQ(glow->rendererCaches->Count(), 2) << "the unseen renderer stays cached";
    glow->forceRender = true;
    EXPECT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 2u);

    QuarnEngine::Object::DestroyImmediate(hidden);
    EXPECT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 1u);
    EXPECT_EQ(glow->rendererCaches->Count(), 1) << "dropped at the next pass";
    EXPECT_FALSE(hiddenCache->isAlive);
    RunEndOfFrame();
    EXPECT_FALSE(static_cast<bool>(hiddenCache)) << "gone at the end of the frame";
    EXPECT_TRUE(static_cast<bool>(seenCache));
    EXPECT_FALSE(seenCache->lastCamera) << "forgotten at the end of every frame";
}
TEST_F(GlowHighlightTest, TheGlowCamerasBufferDrawsTheOccludersFirstBetweenItsClearAndItsBlur)
{
    const Ref<OstrevanPlugins::PresetGlowCameraEffect> effect = AddEffect();
    const Ref<QuarnEngine::GameObject> lamp = Make("Lamp");
    Rendered("Lamp body", lamp);
    const Ref<GlowHighlight> lit = lamp->AddComponent<GlowHighlight>();
    lit->forceRender = true;
    lit->On();
    const Ref<QuarnEngine::GameObject> wall = Make("Wall");
    Rendered("Wall body", wall);
    const Ref<GlowHighlight> occluder = wall->AddComponent<GlowHighlight>();
    occluder->forceRender = true;
    occluder->OccluderOn();
    effect->OnPreRender();
    const std::vector<RecordedCommand> commands = Recorded(NativeOf(effect->commandBuffer));
    std::vector<Kind> kinds;
    for (const RecordedCommand& command : commands)
        kinds.push_back(command.kind);
    const std::vector<Kind> start(kinds.begin(), kinds.begin() + 5);
    EXPECT_EQ(start, (std::vector<Kind>{Kind::SetRenderTarget, Kind::ClearRenderTarget, Kind::DrawRenderer,
                                        Kind::DrawRenderer, Kind::GetTemporaryRT}));
    const RenderingCommandBuffer& native = NativeOf(effect->commandBuffer);
    const auto first = commands[2].As<RenderingCommandPayload::DrawRenderer>();
    const auto second = commands[3].As<RenderingCommandPayload::DrawRenderer>();
    EXPECT_EQ(native.GetMaterials()[first.materialIndex], occluder->highlightMaterial->GetInstanceID()) << "pass 3 first";
    EXPECT_EQ(native.GetMaterials()[second.materialIndex], lit->highlightMaterial->GetInstanceID());
    EXPECT_EQ(occluder->currentColor, occluder->occluderColor);
}
} // namespace
} // namespace PluginsTests
