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
#include <cstring>
#include <functional>
#include <vector>

namespace PluginsTests::GlowHighlightTestsCpp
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
    // Lets a whole list of draws be compared with an expected one in a single EXPECT_EQ, order
    // included.
    bool operator==(const Draw&) const = default;
};

// Adds one command buffer and one source material to the glow scene. Rendered builds what a
// highlight can collect, Pass runs one of its passes, and Draws turns the recorded commands into
// values a test can compare. No player loop runs here, so the tests call Update,
// OnWillRenderObject and the delayed calls themselves.
class GlowHighlightTest : public GlowSceneTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it registers the glow shaders by name, and Shader::Find
        // below looks the opaque one up by that name.
        GlowSceneTest::SetUp();
        m_Buffer = ScriptRuntime::New<QuarnEngine::Rendering::CommandBuffer>();
        m_Material = ScriptRuntime::New<QuarnEngine::Material>(
            QuarnEngine::Shader::Find(System::String::FromUtf8(Names::kOpaqueShader)));
    }
    void TearDown() override
    {
        // A test may have made the scene's camera current by its native address, so the manager
        // has to forget it before the base destroys that camera.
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
        // The renderer sits on a new child of the parent, so it belongs to the subtree of a
        // highlight put on the parent.
        Ref<QuarnEngine::MeshRenderer> renderer = Make(name, parent)->AddComponent<QuarnEngine::MeshRenderer>();
        Ref<System::Array<QuarnEngine::Material>> materials =
            System::Array<QuarnEngine::Material>::New(static_cast<int32_t>(slots.size()));
        // A false slot stays null but keeps its place: {true, false, true} gives three slots with
        // the material in 0 and 2, and the draws later carry those numbers as sub-meshes.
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
            // The command holds an index into the buffer's own material list, so the instance ID
            // has to be looked up there.
            const auto draw = command.As<RenderingCommandPayload::DrawRenderer>();
            draws.push_back({native.GetMaterials()[draw.materialIndex], draw.subMeshIndex});
        }
        return draws;
    }
    // The draws of one pass in a fresh buffer.
    std::vector<Draw> Pass(const Ref<GlowHighlight>& highlight, int32_t mode)
    {
        // Without the clear, draws of an earlier pass would be counted again. DrawPass also works
        // out the highlight's mode and current colour, which is why the tests read those fields
        // after a pass.
        m_Buffer->Clear();
        highlight->DrawPass(m_Buffer, mode);
        return Draws();
    }
    // The frame's end, then the next frame's delayed calls (deferred destruction among them).
    void RunEndOfFrame()
    {
        // A cache without an owner goes in two steps: the end-of-frame calls let it ask for its
        // destruction, and the calls of the following frame carry that out. With the two updates
        // swapped, it would still be there afterwards.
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
    // No camera is made current in this test, so the draw is recorded although forceRender is off
    // and no camera has rendered the object.
    EXPECT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 1u);
    EXPECT_EQ(glow->mode, GlowHighlight::kModeSeeThrough);
    EXPECT_EQ(glow->currentColor, glow->onceColor);
    // Only time moves on here. No Update runs, so the one-frame glow has to end by itself once the
    // frame has changed.
    Frame();
    EXPECT_TRUE(Pass(glow, GlowHighlight::kModeSeeThrough).empty());
    EXPECT_EQ(glow->mode, GlowHighlight::kModeNone) << "the next frame";

    // At time scale 0 the scaled delta is 0, so a fade on scaled time would stay at 0 and fail the
    // check below.
    m_Managers.Time().SetTimeScale(0.0f);
    glow->ConstantOn(0.5f);
    // Each step adds 0.125 / 0.5 = 0.25 to the transition, so two updates reach 0.5. Frame comes
    // before Update because it sets the delta that Update uses.
    Frame(0.125);
    glow->Update();
    Frame(0.125);
    glow->Update();
    EXPECT_FLOAT_EQ(glow->transitionValue, 0.5f) << "a quarter second of the half-second fade, time scale 0";
    ASSERT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 1u);
    const Color yellow = glow->constantColor;
    // The fade acts on alpha alone: red, green and blue stay those of the constant colour while
    // alpha follows the transition value.
    EXPECT_EQ(glow->currentColor, (Color{yellow.r, yellow.g, yellow.b, 0.5f}));
    EXPECT_EQ(glow->highlightMaterial->GetColor(PropertyId(Names::kColor)), glow->currentColor);
    glow->ConstantOff(-1.0f);
    EXPECT_EQ(glow->transitionTime, 0.0f) << "negative times are stored as 0";
    // No new frame is needed first: with a transition time of 0 the value goes from 0.5 to 0 in
    // one update, however short the delta.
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
    // Two flashes a second make a period of 0.5 s, so a quarter period is 0.125 s.
    glow->FlashingOn(low, high, 2.0f);
    // Real time to 0.125 s past a whole half second: sin(0.125 x 2 x 2 pi) = 1.
    const double now = QuarnEngine::Time::get_realtimeSinceStartup();
    // At now = 10.3 the remainder is 0.3, and (0.125 - 0.3 + 1.0) mod 0.5 = 0.325 moves the clock
    // to 10.625. The added 1.0 keeps the dividend positive, since fmod gives a negative result for
    // a negative one.
    Frame(std::fmod(0.125 - std::fmod(now, 0.5) + 1.0, 0.5));
    ASSERT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 1u);
    // The sine is flat at its peak, so a tiny error in the clock hardly moves the colour and a
    // tolerance of 0.001 is enough.
    EXPECT_NEAR(glow->currentColor.r, 1.0f, 1e-3f);
    EXPECT_NEAR(glow->currentColor.b, 0.0f, 1e-3f);
    // Ends the flashing, so that the occluder alone decides the mode in the checks that follow.
    glow->Off();

    glow->OccluderOn();
    // A highlight records draws only in the pass that equals its mode, so an occluder must leave
    // both glow passes empty.
    for (int32_t mode : {GlowHighlight::kModeNormal, GlowHighlight::kModeSeeThrough})
        EXPECT_TRUE(Pass(glow, mode).empty());
    EXPECT_EQ(Pass(glow, GlowHighlight::kModeOccluder).size(), 1u);
    EXPECT_EQ(glow->currentColor, glow->occluderColor);
    glow->SeeThroughOff();
    EXPECT_TRUE(Pass(glow, GlowHighlight::kModeOccluder).empty());
    EXPECT_EQ(glow->mode, GlowHighlight::kModeNone) << "an occluder without see-through is not drawn";
    // See-through is still off, so the one-frame glow takes the normal mode and not the
    // see-through mode of the first test. Nobody has called OccluderOff, and the occluder setting
    // does not hold the glow back.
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
    // The axle has neither a highlight nor a blocker, so the search has to pass through it and
    // find the wheel two levels below the root.
    Rendered("Wheel", Make("Axle", root));
    // The root's highlight comes last, when the child highlight and the blocker are already in
    // place for its collection to find.
    const Ref<GlowHighlight> glow = root->AddComponent<GlowHighlight>();
    glow->On();
    const std::vector<Draw> draws = Pass(glow, GlowHighlight::kModeSeeThrough);
    // Opaque slots are drawn with the highlight's own material, so its ID is expected here and not
    // that of m_Material.
    const int32_t flat = glow->highlightMaterial->GetInstanceID();
    // The caches draw from the last to the first: the wheel, then the body's slots 0 and 2.
    EXPECT_EQ(draws, (std::vector<Draw>{{flat, 0}, {flat, 0}, {flat, 2}}));
    // The body and the wheel. Collecting the owned and the blocked part as well would give 4.
    EXPECT_EQ(glow->rendererCaches->Count(), 2);
}

TEST_F(GlowHighlightTest, WithoutForceOnlyTheGlowCamerasRenderersDrawAndAGoneRendererDropsItsCache)
{
    RenderManager* manager = GetRenderManagerPtr();
    ASSERT_NE(manager, nullptr);
    const Ref<OstrevanPlugins::PresetGlowCameraEffect> effect = AddEffect();
    ASSERT_TRUE(OstrevanPlugins::GlowCameraEffect::IsGlowCamera(m_Camera));
    // With a glow camera current, a pass without force compares it with the camera each cache last
    // saw. The assertion above makes sure that this filter really applies.
    manager->SetCurrentCamera(&GetNativeOfScriptObject<::Camera>(m_Camera.Get()));
    const Ref<QuarnEngine::GameObject> lamp = Make("Lamp");
    const Ref<QuarnEngine::MeshRenderer> seen = Rendered("Seen", lamp);
    const Ref<QuarnEngine::MeshRenderer> hidden = Rendered("Hidden", lamp);
    const Ref<GlowHighlight> glow = lamp->AddComponent<GlowHighlight>();
    glow->On();
    EXPECT_TRUE(Pass(glow, GlowHighlight::kModeSeeThrough).empty()) << "no camera rendered them yet";
    ASSERT_EQ(glow->rendererCaches->Count(), 2);
    // The caches are components on the renderers' own objects. They are fetched now because the
    // highlight lets go of one of them further down.
    const Ref<GlowRendererCache> seenCache = seen->GetComponent<GlowRendererCache>();
    const Ref<GlowRendererCache> hiddenCache = hidden->GetComponent<GlowRendererCache>();
    // Stands in for the engine's call when a camera is about to draw the object; the cache notes
    // the current camera, so only this renderer passes the filter.
    seenCache->OnWillRenderObject();
    EXPECT_EQ(seenCache->lastCamera.Get(), m_Camera.Get());
    EXPECT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 1u);
    EXPECT_EQ(glow->rendererCaches->Count(), 2) << "the unseen renderer stays cached";
    glow->forceRender = true;
    EXPECT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 2u);

    // Only the renderer component goes. Its object and the cache on it stay, and the highlight
    // finds the loss when it next walks its caches.
    QuarnEngine::Object::DestroyImmediate(hidden);
    EXPECT_EQ(Pass(glow, GlowHighlight::kModeSeeThrough).size(), 1u);
    EXPECT_EQ(glow->rendererCaches->Count(), 1) << "dropped at the next pass";
    EXPECT_FALSE(hiddenCache->isAlive);
    RunEndOfFrame();
    // The variable still holds its reference; the bool test asks whether the engine object behind
    // it is alive.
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
    // No camera has rendered these objects, so force keeps the camera filter from leaving them
    // out.
    lit->forceRender = true;
    lit->On();
    const Ref<QuarnEngine::GameObject> wall = Make("Wall");
    Rendered("Wall body", wall);
    // The occluder is made after the lit lamp but must be drawn before it, so the order checked
    // below can't come from the order of creation.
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
    // Entries 2 and 3 follow the target and the clear in the expected start. Each highlight has
    // its own material, which tells whose draw is whose.
    const auto first = commands[2].As<RenderingCommandPayload::DrawRenderer>();
    const auto second = commands[3].As<RenderingCommandPayload::DrawRenderer>();
    EXPECT_EQ(native.GetMaterials()[first.materialIndex], occluder->highlightMaterial->GetInstanceID()) << "pass 3 first";
    EXPECT_EQ(native.GetMaterials()[second.materialIndex], lit->highlightMaterial->GetInstanceID());
    EXPECT_EQ(occluder->currentColor, occluder->occluderColor);
}

// The kept draws after a change: FillBufferAll's recording is byte for byte the one each cache records
// from its own entries (the passes in order, each pass's highlights in the set's order, their caches from
// the last to the first), in the frame of the change and in the next one.
TEST_F(GlowHighlightTest, KeptDrawsRecordWhatTheCachesRecordFromTheirEntriesAfterEachChange)
{
    // The parts of the scene that the changes act on; a case gets a new one, so no change carries
    // over into the next.
    struct Scene
    {
        Ref<GlowHighlight> lamp, crate, wall;
        Ref<QuarnEngine::MeshRenderer> lampBody, lampShade, crateBody;
    };
    struct Case
    {
        const char* change;
        std::function<void(Scene&)> apply;
    };
    // Each case changes something the kept draws depend on: renderers, caches, materials, modes,
    // colours or the set of highlights. The first changes nothing and checks plain reuse. A new
    // way to change a highlight needs an entry here.
    const std::vector<Case> cases = {
        {"nothing", [](Scene&) {}},
        {"a renderer destroyed", [](Scene& s) { QuarnEngine::Object::DestroyImmediate(s.lampShade); }},
        {"a cache destroyed",
         [](Scene& s) { QuarnEngine::Object::DestroyImmediate(s.lampBody->GetComponent<GlowRendererCache>()); }},
        {"a highlight disabled", [](Scene& s) { s.crate->set_enabled(false); }},
        {"a highlight added",
         [this](Scene&)
         {
             const Ref<QuarnEngine::GameObject> added = Make("Added");
             Rendered("Added body", added, {true, true});
             const Ref<GlowHighlight> glow = added->AddComponent<GlowHighlight>();
             glow->forceRender = true;
             glow->ConstantOnImmediate();
         }},
        {"a renderer added and the materials made again",
         [this](Scene& s)
         {
             // Slot 0 is empty, so the foot adds a single draw with sub-mesh 1. Making the
             // materials again is what has the highlight collect its renderers anew.
             Rendered("Lamp foot", s.lamp->get_gameObject(), {false, true});
             s.lamp->ReinitMaterials();
         }},
        {"a material destroyed", [](Scene& s) { QuarnEngine::Object::DestroyImmediate(s.crate->highlightMaterial); }},
        {"a cache set up again with another material",
         [this](Scene& s)
         {
             s.crateBody->GetComponent<GlowRendererCache>()->Initialize(m_Material, GlowHighlight::get_transparentShader(), true);
         }},
        {"modes changed",
         [](Scene& s)
         {
             s.lamp->SeeThroughOff();
             s.wall->OccluderOff();
             s.crate->OccluderOn();
             s.crate->Off();
         }},
        {"colours changed", [](Scene& s) { s.lamp->ConstantOnImmediate(Color{0.0f, 1.0f, 0.0f, 1.0f}); }},
    };
    // Copies only the used part of the recording, so spare capacity after the last command is not
    // compared.
    const auto bytesOf = [](const RenderingCommandBuffer& buffer)
    {
        const uint8_t* data = buffer.GetCommands().GetData();
        return std::vector<uint8_t>(data, data + buffer.GetCommands().GetUsed());
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        // The base's camera object is already in the list. Remembering the length lets the end of
        // the case destroy this scene's objects and leave the camera alone.
        const size_t sceneStart = m_Objects.size();
        Scene scene;
        const Ref<QuarnEngine::GameObject> lamp = Make("Lamp");
        scene.lampBody = Rendered("Lamp body", lamp, {true, false, true});
        scene.lampShade = Rendered("Lamp shade", Make("Shade", lamp));
        scene.lamp = lamp->AddComponent<GlowHighlight>();
        scene.lamp->ConstantOnImmediate();
        const Ref<QuarnEngine::GameObject> crate = Make("Crate");
        scene.crateBody = Rendered("Crate body", crate, {true, true});
        scene.crate = crate->AddComponent<GlowHighlight>();
        scene.crate->On();
        const Ref<QuarnEngine::GameObject> wall = Make("Wall");
        Rendered("Wall body", wall);
        scene.wall = wall->AddComponent<GlowHighlight>();
        scene.wall->OccluderOn();
        for (const Ref<GlowHighlight>& glow : {scene.lamp, scene.crate, scene.wall})
            glow->forceRender = true;
        // Filling once before the change gives the highlights draws to keep. Otherwise the
        // comparison would never meet an outdated entry.
        m_Buffer->Clear();
        GlowHighlight::FillBufferAll(m_Buffer);
        // Lamp body 2 (slots 0 and 2), lamp shade 1, crate body 2 and wall body 1 make 6.
        ASSERT_EQ(RecordedOf(NativeOf(m_Buffer), Kind::DrawRenderer).size(), 6u) << "the draws are kept";
        c.apply(scene);
        for (int frame = 0; frame < 2; ++frame)
        {
            m_Buffer->Clear();
            GlowHighlight::FillBufferAll(m_Buffer);
            // The expected recording is made second because it reads the modes, colours and cache
            // lists as FillBufferAll has just left them. FillBuffer must return true for each
            // cache still listed, so dead ones have to be dropped by then.
            const Ref<QuarnEngine::Rendering::CommandBuffer> fresh = ScriptRuntime::New<QuarnEngine::Rendering::CommandBuffer>();
            for (int32_t pass : GlowHighlight::kPassOrder)
                for (const Ref<GlowHighlight>& glow : *GlowHighlight::ActiveHighlights())
                    if (glow->mode == pass)
                        for (int32_t i = glow->rendererCaches->Count() - 1; i >= 0; --i)
                            EXPECT_TRUE((*glow->rendererCaches)[i]->FillBuffer(fresh, glow->forceRender));
            const RenderingCommandBuffer& kept = NativeOf(m_Buffer);
            const RenderingCommandBuffer& made = NativeOf(fresh);
            // Two empty recordings would also be equal, so this keeps a case from passing without
            // any draw.
            EXPECT_FALSE(made.IsEmpty());
            EXPECT_EQ(bytesOf(kept), bytesOf(made)) << "frame " << frame;
            // The commands hold only indices into this list, so equal bytes could still mean
            // different materials.
            EXPECT_EQ(std::vector<int32_t>(kept.GetMaterials().begin(), kept.GetMaterials().end()),
                      std::vector<int32_t>(made.GetMaterials().begin(), made.GetMaterials().end()));
            // Stops here on a difference, since the loop indexes both lists by the length of one.
            ASSERT_EQ(kept.GetDrawNodes().size(), made.GetDrawNodes().size());
            for (size_t i = 0; i < kept.GetDrawNodes().size(); ++i)
                EXPECT_EQ(std::memcmp(&kept.GetDrawNodes()[i], &made.GetDrawNodes()[i], sizeof(CommandBufferDrawNode)), 0);
            fresh->Release();
        }
        // Parents were added before their children and take them along, so the later entries may
        // already be gone. A highlight left alive would stay in the active set and upset the next
        // case's count of 6.
        for (size_t i = sceneStart; i < m_Objects.size(); ++i)
            if (static_cast<bool>(m_Objects[i]))
                QuarnEngine::Object::DestroyImmediate(m_Objects[i]);
        m_Objects.resize(sceneStart);
    }
}
} // namespace
} // namespace PluginsTests::GlowHighlightTestsCpp
