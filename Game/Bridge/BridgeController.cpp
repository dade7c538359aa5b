/*
 * Takes a level's bridge through the level's state changes. The first activation sets the level up
 * and subscribes to the stepper and the state broadcaster. A change to a running, building or
 * stopped state then needs two events in order: the first stops the simulation, saves the model if
 * the previous state was building, and tears the bridge down; the second restores it and starts
 * the simulation if the new state runs. The flag rebuilding is true between them. Edits, searches
 * and steps are handed to m_Editing, m_Structure and m_Simulation, and listeners learn of changes
 * through the events raised here.
 */
#include "Game/Bridge/BridgeController.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/Simulation/SimulatedObject.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/BridgeData/BuildOverlay.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/LevelData/LevelData.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "ScriptAPI/Core/RenderSettings.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Physics2D/Physics2D.h"

#include <limits>

namespace Brenvik
{
namespace BridgeControllerDetail
{
// The level states that show the bridge: running, building and stopped.
constexpr bool ShowsBridge(LevelState state)
{
    return LevelStates::IsRunning(state) || LevelStates::IsBuilding(state) || state == LevelState::kStopped;
}
constexpr int32_t kDetailForTier[4] = {2, 2, 1, 0}; // tiers 0 and 1 draw least, tier 3 most
constexpr float kCameraNearPlane = 1.5f;
// Platform codes of the desktop editor and players, where the forward marker's flag reads inverted.
constexpr bool InvertsForwardFlag(int32_t platform)
{
    return platform == 0 || platform == 1 || platform == 13;
}
} // namespace BridgeControllerDetail
using namespace BridgeControllerDetail;
using QuarnEngine::Object;

void BridgeController::Ctor()
{
    type1Settings = ScriptRuntime::New<LinkTypeSettings>(5000.0f, 500.0f, 1.0f, 4.0f, 100.0f);
    type2Settings = ScriptRuntime::New<LinkTypeSettings>(5000.0f, 1000.0f, 2.0f, 4.0f, 500.0f);
    type3Settings = ScriptRuntime::New<LinkTypeSettings>(5000.0f, 750.0f, 0.5f, 20.0f, 150.0f);
    joints = ScriptRuntime::New<Joints>();
    links = ScriptRuntime::New<Links>();
    previewJoints = ScriptRuntime::New<Joints>();
    previewLinks = ScriptRuntime::New<Links>();
    simulatedObjects = ScriptRuntime::New<System::Collections::Generic::List<SimulatedObject>>();
    linkPrefabs = System::Array<QuarnEngine::GameObject>::New(2 * kLinkPrefabsPerSet);
    bridgeModel = ScriptRuntime::New<KolvaneProtocolBuffersModel::BridgeModelMessage>();
    scratchLinks = ScriptRuntime::New<Links>();
    // The stress tint's curves: the colour follows the load linearly, alpha stays at one half.
    tintColorCurve = QuarnEngine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    tintAlphaCurve = QuarnEngine::AnimationCurve::Linear(0.0f, 0.5f, 1.0f, 0.5f);
    Ostrevan::Singleton<BridgeController>::Ctor();
}

// The base initialisation and six lookups are handed over as one set of routines. The code below
// still tests overlay, stepper, stateBroadcaster and undoHistory for null before using them.
Ref<System::Object> BridgeController::OnInitialize()
{
    // The plane reference is a scene reference of its own, not looked up: any transform would match.
    return Ostrevan::RoutineSet::Of7(
        Ostrevan::Singleton<BridgeController>::OnInitialize(), ResolveComponent<BuildOverlay>(this, overlay),
        ResolveComponent<SimulationStepper>(this, stepper), ResolveComponent<StateBroadcaster>(this, stateBroadcaster),
        ResolveComponent<OstrevanAudio::CameraProjectionController>(this, rayCamera),
        ResolveComponent<UndoHistory>(this, undoHistory), ResolveComponent<LevelData>(this, level));
}

void BridgeController::OnActivate()
{
    Ostrevan::Singleton<BridgeController>::OnActivate();
    // Activation can happen more than once; the flag keeps a later one from repeating the setup
    // and subscribing to the state events again.
    if (!m_SetUpDone)
        SetUpLevel();
}

void BridgeController::SetUpLevel()
{
    m_SetUpDone = true;
    if (stepper)
    {
        // The delegate is kept in a member because OnDestroy needs it to take this object off the
        // stepper's list.
        m_SimulationStep = System::Action<>::Bind<&BridgeController::SimulationStep>(this);
        // Listed once however often the level is set up: a second listing would step the bridge twice.
        stepper->afterStepPhase1 -= m_SimulationStep;
        stepper->afterStepPhase1 += m_SimulationStep;
    }
    set_useGUILayout(false);
    // Has to come before the time scale is written further down, which puts the recorded value
    // back.
    RecordTimeScale();
    ApplyDetailLevel();
    // A positive gravity pulls down: the sign is turned here, before the conversion to scene
    // units.
    QuarnEngine::Physics2D::set_gravity(Vector2{0.0f, ModelUnits::ToScene(-gravity)});
    QuarnEngine::RenderSettings::set_ambientIntensity(ambientIntensity);
    DisableRenderer(QuarnEngine::GameObject::Find(System::String::FromUtf8(LevelNames::kHiddenObjectA)));
    DisableRenderer(QuarnEngine::GameObject::Find(System::String::FromUtf8(LevelNames::kHiddenObjectB)));
    QuarnEngine::Time::set_timeScale(storedTimeScale);
    forwardMarker = QuarnEngine::GameObject::Find(System::String::FromUtf8(LevelNames::kForwardMarker));
    if (forwardMarker)
        forwardMarker->SetActive(false);
    if (stateBroadcaster)
    {
        m_OnStateEvent1 = StateChange::Bind<&BridgeController::OnStateEvent1>(this);
        m_OnStateEvent2 = StateChange::Bind<&BridgeController::OnStateEvent2>(this);
        stateBroadcaster->add_Event1(m_OnStateEvent1);
        stateBroadcaster->add_Event2(m_OnStateEvent2);
    }
    PreloadPool(jointPrefab);
    for (int32_t i = 0; i < kLinkPrefabsPerSet; ++i)
        PreloadPool(linkPrefabs->Data()[i]);
}

void BridgeController::ApplyDetailLevel()
{
    // The tier is always 0 to 3, so the index stays inside the table. Tier 2 gives detail 1, and
    // an unrecognised quality level counts as tier 0 and gives detail 2.
    detailLevel = kDetailForTier[GetQualityTier()];
}

void BridgeController::RecordTimeScale()
{
    // Zero stands for not recorded yet. If time runs at 1 on the first call, 1 is stored, and a
    // later call keeps it even if time is then stopped at 0.
    if (storedTimeScale == 0.0f)
        storedTimeScale = QuarnEngine::Time::get_timeScale();
}

void BridgeController::Update()
{
    // Done before the camera test, so the overlay follows the simulating and dragging flags even
    // in a level without a main camera.
    ShowOverlay();
    Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main();
    if (!camera)
    {
        QuarnEngine::Debug::Log(System::String::FromUtf8("The level has no main camera"));
        return;
    }
    SetForwardMarker(camera->get_actualRenderingPath() == QuarnEngine::RenderingPath::Forward);
}

void BridgeController::SetForwardMarker(bool forward)
{
    if (!forwardMarker)
        return;
    // On platform 0, 1 or 13 a forward camera writes 0 to the material and any other rendering
    // path writes 1; elsewhere it is the other way round.
    if (InvertsForwardFlag(static_cast<int32_t>(QuarnEngine::Application::get_platform())))
        forward = !forward;
    Ref<QuarnEngine::Renderer> renderer = forwardMarker->GetComponent<QuarnEngine::Renderer>();
    if (!renderer)
        return;
    renderer->get_material()->SetFloat(System::String::FromUtf8(LevelNames::kForwardProperty), forward ? 1.0f : 0.0f);
}

void BridgeController::ShowOverlay()
{
    if (overlay)
        overlay->SetVisible(simulating || dragging);
}

void BridgeController::OnDestroy()
{
    if (stepper && m_SimulationStep)
        stepper->afterStepPhase1 -= m_SimulationStep;
    if (overlay)
        overlay->SetVisible(true);
    // A stored handler shows that the subscription was made. The broadcaster may have been
    // destroyed first, so its existence is asked before the instance is fetched.
    if (m_OnStateEvent1 && StateBroadcaster::DoesInstanceExist())
    {
        Ref<StateBroadcaster> broadcaster = StateBroadcaster::get_Instance();
        broadcaster->remove_Event1(m_OnStateEvent1);
        broadcaster->remove_Event2(m_OnStateEvent2);
    }
    Ostrevan::Singleton<BridgeController>::OnDestroy();
}

void BridgeController::OnStateEvent1(LevelState previous, LevelState next)
{
    if (!ShowsBridge(next))
        return;
    m_Simulation.Stop();
    // Saving must precede TearDown, which empties the link list. Only a change out of building
    // saves: going from running back to building skips this, so the state the simulation left
    // behind is not saved here.
    if (LevelStates::IsBuilding(previous))
        SaveBridgeModel();
    // Set before the teardown, so that whatever reacts to the links' removal can tell it from a
    // player's edit.
    rebuilding = true;
    TearDown();
}

void BridgeController::OnStateEvent2(LevelState, LevelState next)
{
    // The same test as in the first event, so a state that does not show the bridge leaves it as
    // it stands, neither torn down nor restored.
    if (!ShowsBridge(next))
        return;
    RestoreBridge();
    rebuilding = false;
    // Comes last because the simulation needs the restored bridge, and it starts with rebuilding
    // already false.
    if (LevelStates::IsRunning(next))
        m_Simulation.Start();
}

void BridgeController::TearDown()
{
    // Listeners hear of the reset while the links are still in the list.
    if (BridgeReset)
        BridgeReset->Invoke();
    if (undoHistory)
        undoHistory->Clear();
    while (links->Count() > 0)
    {
        // Each pass must shorten the list or the loop would not end. With three links of which the
        // second refuses to go, the count falls from 3 to 2, stays at 2 after the refused removal,
        // drops to 1 through RemoveAt, and reaches 0 with the last.
        const int32_t before = links->Count();
        m_Editing.RemoveLink((*links)[0], false);
        if (links->Count() == before) // a link that would not go (already dead) leaves the list here
            links->RemoveAt(0);
    }
    // This loop only checks and removes nothing. Anchored joints may remain, and so may inactive
    // ones; a joint that is neither anchored nor inactive is reported, with the joint as the log
    // entry's context.
    for (int32_t i = 0; i < joints->Count(); ++i)
    {
        BridgeJoint& joint = *(*joints)[i];
        if (!joint.anchored && joint.get_gameObject()->get_activeSelf())
            QuarnEngine::Debug::LogError(
                System::String::FromUtf8("A joint is still there after the bridge was torn down"),
                Ref<QuarnEngine::Object>(&joint));
    }
}

void BridgeController::SimulationStep()
{
    ShowOverlay();
    m_Simulation.Step();
}

void BridgeController::RaiseBridgeChanged(bool loaded)
{
    // Only this event tells a load from an edit; the two notices after it go out in both cases
    // without the flag.
    if (BridgeChanged)
        BridgeChanged->Invoke(loaded);
    if (BridgeEdited)
        BridgeEdited->Invoke();
    // Components that resolved the controller (panels, buttons) refresh from its change notice.
    NotifyChanged();
}

Ref<LinkTypeSettings> BridgeController::GetTypeSettings(LinkType type)
{
    // Every type other than Road and Rope falls through to type1Settings, including types that
    // cannot be built.
    return type == LinkType::Road ? type2Settings : type == LinkType::Rope ? type3Settings : type1Settings;
}

float BridgeController::GetPricePerLength(LinkType type)
{
    // The test is needed because GetTypeSettings returns settings for any type; without it a type
    // that cannot be built would be charged at the type 1 price.
    return LinkTypes::IsBuildable(type) ? GetTypeSettings(type)->pricePerLength : 0.0f;
}

// Matches the current level by name, not by index, since the project's list may be ordered
// differently from kQualityTiers. Level 5 bearing the name at kQualityTiers[2] gives tier 2; a
// missing list, an index out of range or an unknown name gives 0.
int32_t BridgeController::GetQualityTier()
{
    Ref<System::Array<System::String>> names = QuarnEngine::QualitySettings::get_names();
    const int32_t level = QuarnEngine::QualitySettings::GetQualityLevel();
    if (!names || level < 0 || level >= names->Length())
        return 0;
    Ref<System::String> current = names->Data()[level];
    for (int32_t tier = 0; tier < 4; ++tier)
        if (System::String::Equals(current.Get(), System::String::FromUtf8(LevelNames::kQualityTiers[tier]).Get()))
            return tier;
    return 0;
}

// The first level with the name is taken. An unknown name, or a missing list, leaves the quality
// level as it was and logs an error.
void BridgeController::SetQualityByName(Ref<System::String> name)
{
    Ref<System::Array<System::String>> names = QuarnEngine::QualitySettings::get_names();
    for (int32_t i = 0; names && i < names->Length(); ++i)
        if (System::String::Equals(names->Data()[i].Get(), name.Get()))
        {
            QuarnEngine::QualitySettings::SetQualityLevel(i, true);
            return;
        }
    QuarnEngine::Debug::LogError(
        System::String::Concat(System::String::FromUtf8("No quality level is named ").Get(), name.Get()));
}

void BridgeController::SetCameraNearPlane()
{
    if (Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main())
        camera->set_nearClipPlane(kCameraNearPlane);
}

void BridgeController::PreloadPool(Ref<QuarnEngine::GameObject> prefab)
{
    if (prefab)
        Ostrevan::ObjectPoolController::Preload(prefab);
}

void BridgeController::DisableRenderer(Ref<QuarnEngine::GameObject> gameObject)
{
    if (!gameObject)
        return;
    Ref<QuarnEngine::Renderer> renderer = gameObject->GetComponent<QuarnEngine::Renderer>();
    if (renderer)
        renderer->set_enabled(false);
}

void BridgeController::OnLinkBroken(Ref<BridgeLink> link)
{
    // A break counts as a change to the element, so it also clears unchangedSinceRebuild.
    NotifyElementChanged(Ref<System::Object>(link.Get()));
}

void BridgeController::NotifyElementChanged(Ref<System::Object> element)
{
    // Cleared before the event is raised, so listeners that read the flag already see the bridge
    // as changed.
    unchangedSinceRebuild = false;
    if (ElementChanged)
        ElementChanged->Invoke(element);
}

Ref<System::Object> BridgeController::FindNearestJointPart(Vector2 bridgePoint, ScriptRuntime::Out<Vector2> jointPoint)
{
    Vector2 found{};
    // The infinite limit means no joint is too far away to be found. The point starts at zero, so
    // the out parameter gets a defined value even if the search does not write one.
    Ref<BridgeJoint> joint = m_Structure.FindNearestJoint(bridgePoint, std::numeric_limits<float>::infinity(), found);
    jointPoint = found;
    return joint;
}

Ref<System::Object> BridgeController::FindNearestLinkPoint(Vector2 bridgePoint, ScriptRuntime::Out<Vector2> linkPoint)
{
    Vector2 found{};
    // The same unlimited search over the links; a caller that wants a maximum distance has to
    // measure it from the returned point.
    Ref<BridgeLink> link = m_Structure.FindNearestLink(bridgePoint, std::numeric_limits<float>::infinity(), found);
    linkPoint = found;
    return link;
}
} // namespace Brenvik
