// The bridge controller: the level set-up (gravity, time scale, detail from the quality tier, optional scene
// objects) and its answers to level-state changes.
#include "Game/Bridge/Simulation/SimulatedObject.h"
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Physics2D/Physics2D.h"

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::BridgeController;
using Brenvik::BridgeJoint;
using QuarnEngine::Vector2;

namespace
{
using BridgeControllerTest = BridgeSceneFixture;
constexpr uint32_t kMainCameraTag = 5; // the tag manager's built-in "MainCamera"

// The active scene's render settings for one test, in their manager slot.
class SceneRenderSettings
{
public:
    // Reset fills the new object with its defaults before the slot makes it reachable. Declare
    // this before the scene is made, so that the set-up finds it.
    SceneRenderSettings() : m_Settings(Object::Produce<::RenderSettings>())
    {
        m_Settings->Reset();
        SetManagerInContext(kRenderSettingsSlot, m_Settings);
    }
    // The slot is emptied first, so that nothing can reach the settings through the manager
    // context once they are destroyed.
    ~SceneRenderSettings()
    {
        SetManagerInContext(kRenderSettingsSlot, nullptr);
        DestroySingleObject(m_Settings);
    }
    ::RenderSettings& operator*() const { return *m_Settings; }

private:
    ::RenderSettings* m_Settings;
};

::Renderer& NativeRenderer(const Ref<QuarnEngine::MeshRenderer>& renderer)
{
    return GetNativeOfScriptObject<::Renderer>(renderer.Get());
}
} // namespace

TEST_F(BridgeControllerTest, SetUpSetsGravityAndTheRecordedTimeScaleWhenTheSceneStarts)
{
    // The scale is set before the scene is made because the set-up records the one it finds: with
    // none stored yet, storedTimeScale becomes this 1.
    QuarnEngine::Time::set_timeScale(1.0f);
    MakeBridgeScene();
    EXPECT_TRUE(m_Controller->m_SetUpDone);
    const Vector2 gravity = QuarnEngine::Physics2D::get_gravity();
    EXPECT_FLOAT_EQ(gravity.x, 0.0f);
    // World units: the link tests place joints at 2 world units to the model unit, so -2 is a fall
    // of 1 model unit per second squared.
    EXPECT_FLOAT_EQ(gravity.y, -2.0f);
    EXPECT_FLOAT_EQ(m_Controller->storedTimeScale, 1.0f);
    EXPECT_EQ(CountLogged("was found"), 0) << "every companion of the controller is resolved";
    EXPECT_TRUE(m_Controller->undoHistory && m_Controller->overlay && m_Controller->level && m_Controller->rayCamera &&
                m_Controller->stepper && m_Controller->stateBroadcaster);
}

TEST_F(BridgeControllerTest, StoredTimeScaleIsKeptAndAppliedWhenAlreadyRecorded)
{
    QuarnEngine::Time::set_timeScale(1.0f);
    // The callback writes the field before the set-up runs. Written later, the set-up would
    // already have recorded the engine's 1 and would not apply 0.5.
    MakeBridgeScene([](BridgeController& controller) { controller.storedTimeScale = 0.5f; });
    EXPECT_FLOAT_EQ(m_Controller->storedTimeScale, 0.5f);
    EXPECT_FLOAT_EQ(QuarnEngine::Time::get_timeScale(), 0.5f);
    // The time scale is engine-wide, so it goes back to 1 for the tests that follow.
    QuarnEngine::Time::set_timeScale(1.0f);
}

TEST_F(BridgeControllerTest, DetailLevelFollowsTheQualityTierWhenTheLevelIsSetThroughQualitySettings)
{
    ::QualitySettings* settings = Object::Produce<::QualitySettings>();
    settings->Reset(); // the six built-in levels
    SetManagerInContext(kQualitySettingsSlot, settings);
    MakeBridgeScene();
    struct Case
    {
        int tier;
        int detail;
    };
    // Detail goes down as the tier goes up and stops at 2: tier 3 gives 3 - 3 = 0, tier 1 gives 2,
    // and tier 0 would give 3 but stays at 2.
    for (const Case c : {Case{3, 0}, Case{2, 1}, Case{1, 2}, Case{0, 2}})
    {
        SCOPED_TRACE(c.tier);
        // The tier number is the index of its name in kQualityTiers, so GetQualityTier has to give
        // back the index used here.
        BridgeController::SetQualityByName(System::String::FromUtf8(Brenvik::LevelNames::kQualityTiers[c.tier]));
        EXPECT_EQ(BridgeController::GetQualityTier(), c.tier);
        m_Controller->ApplyDetailLevel();
        EXPECT_EQ(m_Controller->detailLevel, c.detail);
    }
    // A name that matches no level is reported once, with the name in the message.
    BridgeController::SetQualityByName(System::String::FromUtf8("No Such Level"));
    EXPECT_EQ(CountLogged("No Such Level"), 1);
    // The slot is cleared before the settings are destroyed; the other way round it would hold a
    // dangling pointer for a moment.
    SetManagerInContext(kQualitySettingsSlot, nullptr);
    DestroySingleObject(settings);
}

TEST_F(BridgeControllerTest, OptionalSceneObjectsAreSkippedWhenMissingAndTheMarkerIsSwitchedOffWhenPresent)
{
    MakeBridgeScene();
    // Without a marker in the scene the field stays null, and the set-up carries on without
    // logging an exception.
    EXPECT_FALSE(m_Controller->forwardMarker);
    EXPECT_EQ(CountLogged("Exception"), 0);

    Ref<QuarnEngine::GameObject> marker = Make(Brenvik::LevelNames::kForwardMarker);
    // The marker was made after the scene's own set-up, so the set-up is run again by hand to look
    // it up.
    m_Controller->SetUpLevel();
    EXPECT_EQ(m_Controller->forwardMarker.Get(), marker.Get());
    EXPECT_FALSE(marker->get_activeSelf());
}

TEST_F(BridgeControllerTest, AmbientIntensityIsStoredAndTheNamedRenderersSwitchedOffWhenTheSceneStarts)
{
    SceneRenderSettings settings;
    // The objects are found by name during the set-up, so they and their renderers have to exist
    // before the scene is made.
    Ref<QuarnEngine::MeshRenderer> hiddenA =
        Make(Brenvik::LevelNames::kHiddenObjectA)->AddComponent<QuarnEngine::MeshRenderer>();
    Ref<QuarnEngine::MeshRenderer> hiddenB =
        Make(Brenvik::LevelNames::kHiddenObjectB)->AddComponent<QuarnEngine::MeshRenderer>();
    // The control: a renderer under a name that is not listed has to stay enabled.
    Ref<QuarnEngine::MeshRenderer> other = Make("Scenery")->AddComponent<QuarnEngine::MeshRenderer>();
    MakeBridgeScene([](BridgeController& controller) { controller.ambientIntensity = 0.6f; });
    EXPECT_FLOAT_EQ((*settings).GetAmbientIntensity(), 0.6f);
    EXPECT_FALSE(hiddenA->get_enabled());
    EXPECT_FALSE(hiddenB->get_enabled());
    EXPECT_TRUE(other->get_enabled());
    EXPECT_EQ(CountLogged("Exception"), 0);
}

TEST_F(BridgeControllerTest, DisableRendererSkipsObjectsWithoutARendererWhenAsked)
{
    MakeBridgeScene();
    // Covers both ways to have no renderer: a null object, then an object that lacks the
    // component.
    BridgeController::DisableRenderer(Ref<QuarnEngine::GameObject>());
    BridgeController::DisableRenderer(Make("Bare"));
    EXPECT_EQ(CountLogged("Exception"), 0);
}

TEST_F(BridgeControllerTest, ForwardMarkerMaterialTakesTheFlagOfTheMainCameraWhenUpdated)
{
    Ref<QuarnEngine::GameObject> marker = Make(Brenvik::LevelNames::kForwardMarker);
    Ref<QuarnEngine::MeshRenderer> renderer = marker->AddComponent<QuarnEngine::MeshRenderer>();
    ::Material* shared = ::Material::CreateMaterial("Marker");
    // The material goes in on the native side, so that its pointer can later be compared with the
    // one the marker ends up using.
    NativeRenderer(renderer).SetMaterial(shared, 0);
    Ref<QuarnEngine::GameObject> camera = Make("Main Camera");
    camera->AddComponent<QuarnEngine::Camera>();
    ::GameObject& cameraObject = GetNativeOfScriptObject<::GameObject>(camera.Get());
    cameraObject.SetTag(kMainCameraTag);
    cameraObject.SetActive(false);
    cameraObject.SetActive(true); // a tagged object joins the tagged list on activation
    // Made after the marker and the tagged camera, so that both are there when the controller
    // looks for them.
    MakeBridgeScene();
    const int32_t property = FastPropertyName::ToID(Brenvik::LevelNames::kForwardProperty);
    struct Case
    {
        int32_t platform;
        float value;
    };
    // The flag is 1 on the handheld player's platform and on platform 2, and 0 on 13 and 0. In
    // this order the expected value drops after the first case and rises at the last, so a value
    // left over from an earlier case fails.
    for (const Case c : {Case{kHandheldPlayerPlatform, 1.0f}, Case{13, 0.0f}, Case{0, 0.0f}, Case{2, 1.0f}})
    {
        SCOPED_TRACE(c.platform);
        // The override has to be in place before Update, which writes the flag for the platform it
        // sees.
        SetScriptPlatformForTesting(c.platform);
        m_Controller->Update();
        ::Material* own = NativeRenderer(renderer).GetMaterial(0);
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, shared) << "the marker's own copy is written, not the shared material";
        EXPECT_FLOAT_EQ(own->GetFloat(property), c.value);
    }
    // The override outlasts the loop, so it is cleared before later tests ask for the platform.
    ClearScriptPlatformForTesting();
    // The shared material never gained the property, so other renderers using it are unaffected by
    // the marker's flag.
    EXPECT_FALSE(shared->HasFloat(property));
    // The copy made for the marker is destroyed here. The comparison with the shared material
    // keeps that one from being destroyed twice.
    if (::Material* own = NativeRenderer(renderer).GetMaterial(0); own != nullptr && own != shared)
        DestroySingleObject(own);
    DestroySingleObject(shared);
}

TEST_F(BridgeControllerTest, LevelStatesMoveTheJointsOnlyWhenTheyShowTheBridge)
{
    MakeBridgeScene();
    StartWorld();
    // A joint without links outlives the teardown (and is reported); an anchored one never moves.
    Ref<BridgeJoint> loose = m_Controller->Editing().CreateJoint(false, Vector2{1.0f, 1.0f});
    Ref<BridgeJoint> anchor = m_Controller->Editing().CreateJoint(false, Vector2{3.0f, 1.0f});
    // Anchored before the first state change, so that every case below sees a joint that must stay
    // still.
    anchor->anchored = true;
    ASSERT_TRUE(loose && anchor);
    int32_t resets = 0;
    m_Controller->add_BridgeReset(System::Action<>::FromLambda([&resets] { ++resets; }));
    struct Case
    {
        Brenvik::LevelState state;
        bool touched;
        bool dynamic;
        bool simulating;
    };
    // The cases run in order on one controller. The paused, overlay and finished states do not
    // touch the bridge, so they keep the dynamic joints and the simulating flag left by
    // kSimulation. kBuilding sits before kSecondary so that the true values there come from
    // kSecondary itself, and the last case shows the way back to building.
    const Case cases[] = {{LevelState::kSimulation, true, true, true},  {LevelState::kPaused, false, true, true},
                          {LevelState::kOverlayOne, false, true, true}, {LevelState::kOverlayTwo, false, true, true},
                          {LevelState::kFinished, false, true, true},   {LevelState::kBuilding, true, false, false},
                          {LevelState::kSecondary, true, true, true},   {LevelState::kBuilding, true, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        // The log and the counter start empty for each case, so the counts below belong to a
        // single state change.
        m_Log.Clear();
        resets = 0;
        m_Broadcaster->ChangeState(c.state, true);
        EXPECT_EQ(loose->IsDynamic(), c.dynamic);
        EXPECT_FALSE(anchor->IsDynamic());
        EXPECT_EQ(m_Controller->simulating, c.simulating);
        // Torn down once, by the first event: the rebuild of the second does not tear down again.
        EXPECT_EQ(CountLogged("still there after the bridge was torn down"), c.touched ? 1 : 0);
        EXPECT_EQ(resets, c.touched ? 1 : 0);
    }
}

TEST_F(BridgeControllerTest, StartAndStopSimulationSwitchTheJointsAndFreezeTheCost)
{
    MakeBridgeScene();
    StartWorld();
    Link(Brenvik::LinkType::Road, Vector2{0.0f, 0.0f}, Vector2{4.0f, 0.0f});
    const int32_t cost = m_Controller->Structure().ComputeCost();
    EXPECT_EQ(cost, 2500 + 2 * 200);
    // With switching disallowed, Start must leave the joints as they were, here not dynamic.
    m_Stepper->allowElementSwitch = false;
    m_Controller->Simulation().Start();
    EXPECT_FALSE((*m_Controller->joints)[0]->IsDynamic()) << "the stepper holds the bodies as they are";
    // The first run is ended before switching is allowed, so that the next Start really starts a
    // simulation and switches the joints.
    m_Controller->Simulation().Stop();
    m_Stepper->allowElementSwitch = true;
    m_Controller->Simulation().Start();
    EXPECT_TRUE(m_Controller->simulating);
    EXPECT_EQ(m_Controller->savedCost, cost);
    for (int32_t i = 0; i < m_Controller->joints->Count(); ++i)
        EXPECT_TRUE((*m_Controller->joints)[i]->IsDynamic());
    // The price is changed in mid-run so that a fresh count would differ from 2500 + 400 = 2900.
    // Getting the same cost shows that the saved one is returned.
    m_Controller->type2Settings->pricePerLength = 1.0f;
    EXPECT_EQ(m_Controller->Structure().ComputeCost(), cost) << "the cost is frozen while simulating";
    m_Controller->Simulation().Stop();
    EXPECT_FALSE(m_Controller->simulating);
    // Stop has to switch every joint back, or the bridge would go on moving while it is being
    // edited.
    for (int32_t i = 0; i < m_Controller->joints->Count(); ++i)
        EXPECT_FALSE((*m_Controller->joints)[i]->IsDynamic());
}

TEST_F(BridgeControllerTest, TheBridgeStepsOncePerSimulationStepHoweverOftenTheLevelIsSetUp)
{
    MakeBridgeScene();
    StartWorld();
    m_Controller->SetUpLevel(); // again: the scene's activation set it up already
    // This object counts the steps it is given, which makes a doubled subscription visible.
    Ref<Brenvik::SimulatedObject> counted = Make("counted")->AddComponent<Brenvik::SimulatedObject>();
    m_Controller->Simulation().Start();
    for (int32_t step = 0; step < 3; ++step)
        m_Stepper->Step();
    // The set-up ran twice, so a step handler added each time would give 2 x 3 = 6 here instead of
    // 3.
    EXPECT_EQ(counted->stepsTaken, 3);
}
} // namespace GameTests
