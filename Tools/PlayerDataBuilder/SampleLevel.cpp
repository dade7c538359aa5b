#include "Tools/PlayerDataBuilder/SampleLevel.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/LinkBuilder.h"
#include "Game/Bridge/LinkModeToggle.h"
#include "Game/BridgeData/BuildingSettings.h"
#include "Game/BuildingInput/BuildInputBlocker.h"
#include "Game/BuildingInput/LinkDragInput.h"
#include "Game/BuildingInput/MouseBuildPointerInput.h"
#include "Game/BuildingInput/OverlayState.h"
#include "Game/BuildingInput/TouchBuildPointerInput.h"
#include "Game/Camera/GameCamera.h"
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/JointMover.h"
#include "Game/Input/PointerInputController.h"
#include "Game/Input/PointerNames.h"
#include "Game/Input/VirtualPointer.h"
#include "Game/LevelData/Capture/LevelObjectCapture.h"
#include "Game/LevelData/LevelHashEntry.h"
#include "Game/LevelData/LevelHashTable.h"
#include "Game/LevelLoading/AssetBundleManager.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/LevelScene/LevelSceneBuilder.h"
#include "Game/LevelState/LevelState.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Settings/SimulationPauseFlag.h"
#include "Game/Simulation/PhysicsPauseLink.h"
#include "Game/Simulation/SimulationPauseRule.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/UiState/UiStateModel.h"
#include "Game/Vehicles/ArrivalCandidate.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/Diagnostics/Components/ReportOverlay.h"
#include "Libraries/Diagnostics/Console/DebugConsole.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentResolverBehaviour.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "SampleGame/Scripts/RunDriver.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Light.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/GestureDriver.h"
#include "StandIns/GestureKit/PressRecognizer.h"
#include "Tools/PlayerDataBuilder/ArrivalEffect.h"
#include "Tools/PlayerDataBuilder/SampleDrawing.h"
#include "Tools/PlayerDataBuilder/SampleLevelControls.h"

#include <cstring>

namespace SampleLevelCpp
{
using namespace Brenvik;
using KolvaneProtocolBuffersModel::SceneNodeMessage;
using KolvaneProtocolBuffersModel::Vector3Message;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using ScriptGameObject = QuarnEngine::GameObject;

constexpr int32_t kVehicleCount = 4;
// The ground's top half a deck below the road: a link from an anchor does not touch the tagged ground.
constexpr float kGroundTop = -0.05f;
constexpr float kSurfaceFriction = 0.9f;
constexpr uint16_t kMainCameraTag = 5; // a built-in tag
constexpr uint16_t kGameControllerTag = 7; // the built-in "GameController"
constexpr const char* kGameControllerTagName = "GameController";
// The scene the report overlay works in.
constexpr const char* kReportSceneName = "Main";
// The camera looks at the gap (12 scene units from x = 0) from 20 units away: a 60 degree lens shows
// 11.5 units above and below the road, and both ground edges with room to spare.
constexpr Vector3 kCameraPosition{6.0f, 1.0f, -20.0f};
constexpr float kFieldOfView = 60.0f;

// The prefab of each kind of level object, by its key.
constexpr const char* kPrefabPaths[] = {"GroundBlock", "AnchoredJoint", "ArrivalZone", "Vehicle", "KillZone"};

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

GameObject& Native(const Ref<ScriptGameObject>& gameObject)
{
    return *static_cast<GameObject*>(gameObject->GetCachedPtr());
}

// An inactive holder: what is made below it does not wake.
Ref<ScriptGameObject> MakeHolder(const char* name, MadeObjects& objects)
{
    Ref<ScriptGameObject> holder = ScriptRuntime::New<ScriptGameObject>(Text(name));
    holder->SetActive(false);
    objects.Adopt(Native(holder));
    return holder;
}

Ref<ScriptGameObject> Make(const char* name, const Ref<QuarnEngine::Transform>& parent)
{
    Ref<ScriptGameObject> gameObject = ScriptRuntime::New<ScriptGameObject>(Text(name));
    gameObject->get_transform()->SetParent(parent);
    return gameObject;
}

// The main camera: the engine camera, its projection controller, the zoom, the game camera and the
// audio listener the level's sounds are heard at.
Ref<ScriptGameObject> MakeCamera(const Ref<QuarnEngine::Transform>& holder)
{
    Ref<ScriptGameObject> rig = Make("Main Camera", holder);
    Native(rig).SetTag(kMainCameraTag);
    rig->get_transform()->set_position(kCameraPosition);
    Ref<QuarnEngine::Camera> lens = rig->AddComponent<QuarnEngine::Camera>();
    lens->set_fieldOfView(kFieldOfView);
    // The sky is a clear to the sky colour. The level scene's render settings hold a six-sided sky of
    // solid faces of that colour, but the camera does not draw it: drawn, it covers every pixel the
    // level leaves with what the clear already wrote, and on a software rasteriser that pass alone
    // costs more than all the rest of a frame's drawing.
    lens->set_clearFlags(QuarnEngine::CameraClearFlags::SolidColor);
    lens->set_backgroundColor(QuarnEngine::Color{SampleDrawing::kSky[0] / 255.0f, SampleDrawing::kSky[1] / 255.0f,
                                                 SampleDrawing::kSky[2] / 255.0f, 1.0f});
    // Straight into the back buffer: an HDR camera draws into an intermediate target that only an
    // image-effect chain would copy to the screen, and the sample has no image effects.
    Camera& engineCamera = *static_cast<Camera*>(lens->GetCachedPtr());
    engineCamera.SetAllowHDR(false);
    engineCamera.SetAllowMSAA(false);
    rig->AddComponent<OstrevanAudio::CameraProjectionController>();
    Ref<CameraViewController> view = rig->AddComponent<CameraViewController>();
    view->minHalfHeight = 5.0f;
    view->maxHalfHeight = 120.0f;
    // The sample's saved frames show the level in perspective in every state.
    view->followLevelState = false;
    rig->AddComponent<GameCamera>()->position = QuarnEngine::Vector2{kCameraPosition.x, kCameraPosition.y};
    rig->AddComponent<QuarnEngine::AudioListener>();
    return rig;
}

// The gesture kit's driver, the shared pointer position, the input mode, and the pointer input
// controller with its gesture children and the building pointer handlers.
void MakePointerInput(const Ref<QuarnEngine::Transform>& holder)
{
    Ref<ScriptGameObject> input = Make("Input", holder);
    input->AddComponent<GestureKit::GestureDriver>();
    input->AddComponent<VirtualPointer>();
    input->AddComponent<InputModeController>();

    Ref<ScriptGameObject> pointer = Make("Pointer", holder);
    Ref<ScriptGameObject> primary = Make(PointerNames::kPrimaryGesture, pointer->get_transform());
    primary->AddComponent<GestureKit::DragRecognizer>()->fingersRequired = 1;
    primary->AddComponent<GestureKit::PressRecognizer>()->holdTime = 0.3f;
    Make(PointerNames::kPanGesture, pointer->get_transform())->AddComponent<GestureKit::DragRecognizer>()->fingersRequired = 2;
    Make(PointerNames::kShortPressGesture, pointer->get_transform())->AddComponent<GestureKit::PressRecognizer>()->holdTime =
        0.15f;
    Ref<TouchBuildPointerInput> touch = pointer->AddComponent<TouchBuildPointerInput>();
    Ref<MouseBuildPointerInput> mouse = pointer->AddComponent<MouseBuildPointerInput>();
    Ref<PointerInputController> controller = pointer->AddComponent<PointerInputController>();
    controller->touchHandler = touch;
    controller->pointerHandler = mouse;
    controller->pointerSpeedCurve = QuarnEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 2.0f);
    controller->panSpeedCurve = QuarnEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 2.0f);
}

// The building plane at z = 0, the link builder over it with its settings, and the drag input.
void MakeBuilding(const Ref<QuarnEngine::Transform>& holder, const LevelScene& scene,
                  const Ref<OstrevanAudio::CameraProjectionController>& rays)
{
    Ref<ScriptGameObject> plane = Make("Building Plane", holder);
    scene.controller->planeReference = plane->get_transform();
    Ref<ScriptGameObject> building = Make("Building", holder);
    building->AddComponent<BuildingSettings>();
    building->AddComponent<EditorInteractionState>();
    Ref<LinkBuilder> builder = building->AddComponent<LinkBuilder>();
    builder->plane = plane->get_transform();
    builder->rayCamera = rays;
    building->AddComponent<LinkDragInput>();
    // What the building pointer handlers look up: the joint mover, the gates on their input, the hover
    // highlight, the tutorial permissions (with the screen states they read) and the link toggle.
    building->AddComponent<JointMover>();
    building->AddComponent<BuildInputBlocker>();
    building->AddComponent<OverlayState>();
    building->AddComponent<Session::SelectionManager>();
    building->AddComponent<UiStateModel>();
    building->AddComponent<TutorialPermissions>();
    building->AddComponent<LinkModeToggle>();
}

// The developer console, hidden from its wake on; it inspects the objects tagged as the run driver is.
// Its log starts folded; the run driver opens it for the one frame a build script's console line shows.
void MakeDeveloperConsole(const Ref<QuarnEngine::Transform>& holder)
{
    Ref<OstrevanDiagnostics::DebugConsole> console =
        Make("Developer Console", holder)->AddComponent<OstrevanDiagnostics::DebugConsole>();
    console->tags = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    console->tags->Add(Text(kGameControllerTagName));
    console->logVisible = false;
}

// The tester's report overlay, for the level's scene, without gesture targets: from its wake on it keeps
// the run log in the Documents folder.
void MakeReportOverlay(const Ref<QuarnEngine::Transform>& holder)
{
    Ref<OstrevanDiagnostics::ReportOverlay> overlay =
        Make("Report Overlay", holder)->AddComponent<OstrevanDiagnostics::ReportOverlay>();
    overlay->sceneName = Text(kReportSceneName);
    overlay->requireTargets = false;
}

// The level's one light (SampleDrawing.h): directional, white, intensity 1, no shadows.
void MakeLight(const Ref<QuarnEngine::Transform>& holder)
{
    Ref<ScriptGameObject> made = Make("Directional Light", holder);
    const Vector3 direction{SampleDrawing::kLightDirection[0], SampleDrawing::kLightDirection[1],
                            SampleDrawing::kLightDirection[2]};
    // A light shines along its forward axis, +z.
    made->get_transform()->set_rotation(QuarnEngine::Quaternion::FromToRotation(Vector3{0.0f, 0.0f, 1.0f}, direction));
    ::Light& light = *static_cast<::Light*>(made->AddComponent<QuarnEngine::Light>()->GetCachedPtr());
    light.SetType(::LightType::kDirectional);
    light.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    light.SetIntensity(1.0f);
    light.SetShadowType(kLightShadowsNone);
}

void MakePause(const Ref<QuarnEngine::Transform>& holder)
{
    Ref<ScriptGameObject> pause = Make("Simulation Pause", holder);
    pause->AddComponent<SimulationPauseFlag>();
    pause->AddComponent<SimulationPauseRule>()->runningStates->Add(Brenvik::LevelState::kSimulation);
    pause->AddComponent<PhysicsPauseLink>();
}

Ref<Vector3Message> VectorMessage(Vector3 v)
{
    return Vector3Message::FromVector(v.x, v.y, v.z);
}

// The candidate's saved id (1, 2, ... in the level's order), as the prefab's own candidate records it.
void SaveCandidateNumber(const Ref<SceneNodeMessage>& node, GameObject& prefab, int32_t number)
{
    Ref<ScriptGameObject> root = ScriptRuntime::Cast<ScriptGameObject>(GetOrCreateScriptingWrapper(&prefab));
    Ref<ArrivalCandidate> candidate = root->GetComponent<ArrivalCandidate>();
    const int32_t kept = candidate->id;
    candidate->id = number;
    Ref<KolvaneProtocolBuffersModel::ComponentMessage> saved = ScriptRuntime::New<KolvaneProtocolBuffersModel::ComponentMessage>();
    saved->Name = LevelObjectLoader::ComponentKey(root, Ref<QuarnEngine::Component>(candidate.Get()));
    LevelObjectCapture::CaptureMembers(Ref<QuarnEngine::Component>(candidate.Get()), saved);
    candidate->id = kept;
    node->Components->Add(saved);
}

Ref<SceneNodeMessage> NodeOf(const LevelObjectPlacement& placement)
{
    Ref<SceneNodeMessage> node = ScriptRuntime::New<SceneNodeMessage>();
    node->Path = Text(kPrefabPaths[static_cast<int>(placement.kind)]);
    node->Name = System::String::FromUtf8(placement.name);
    node->Position = VectorMessage(placement.position);
    node->Rotation = VectorMessage(Vector3{});
    node->Scale = VectorMessage(Vector3{1.0f, 1.0f, 1.0f});
    return node;
}
// The first object named so in the tree below (and including) the object, or null.
GameObject* FindNamed(GameObject& root, const char* name)
{
    if (std::strcmp(root.GetName(), name) == 0)
        return &root;
    Transform* transform = root.QueryTransform();
    for (size_t i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
        if (GameObject* found = FindNamed(transform->GetChild(i).GetGameObject(), name))
            return found;
    return nullptr;
}
} // namespace SampleLevelCpp

SampleLevel MakeSampleLevel(MadeObjects& objects, bool withControlRaycaster)
{
    using namespace SampleLevelCpp;
    SampleLevel level;
    level.surface = &objects.Make<::PhysicsMaterial2D>();
    level.surface->SetName("Surface");
    level.surface->SetFriction(kSurfaceFriction);

    // The level scene: one root whose resolver offers every component below it to the library's
    // lookups, whatever order the scene's objects wake in.
    Ref<ScriptGameObject> sceneHolder = MakeHolder("level2", objects);
    Ref<ScriptGameObject> sceneRoot = Make("Level Scene", sceneHolder->get_transform());
    sceneRoot->AddComponent<Ostrevan::EagerComponentResolver>();
    // No start delay: the scene loads during start-up, before stepped frames begin, and the stepped clock
    // starts at the next whole second of the process's real time, so a real-time delay begun here would
    // end after a number of frames that the machine's speed decides.
    Make("Start Sequencer", sceneRoot->get_transform())->AddComponent<SceneStartSequencer>()->startDelay = 0.0f;
    LevelSceneLayout layout;
    layout.vehicleCount = kVehicleCount;
    layout.groundTop = kGroundTop;
    layout.surface = ScriptRuntime::Cast<QuarnEngine::PhysicsMaterial2D>(GetOrCreateScriptingWrapper(level.surface));
    layout.parent = sceneRoot->get_transform();
    LevelSceneBuilder builder(layout);
    const LevelScene scene = builder.BuildLevelScene(Ref<PlayableEntry>());
    Ref<ScriptGameObject> camera = MakeCamera(layout.parent);
    level.mainCamera = &Native(camera);
    Ref<OstrevanAudio::CameraProjectionController> rays = camera->GetComponent<OstrevanAudio::CameraProjectionController>();
    // The bridge's own touch rays come from the main camera too.
    scene.controller->get_gameObject()->GetComponent<OstrevanAudio::CameraProjectionController>()->targetCamera =
        camera->GetComponent<QuarnEngine::Camera>();
    MakePointerInput(layout.parent);
    MakeBuilding(layout.parent, scene, rays);
    MakePause(layout.parent);
    SampleLevelControls::MakeLevelControls(layout.parent, withControlRaycaster);
    // The content version of the sample's bundle: a whole number, as the manager's initialisation reads it.
    Ref<AssetBundleManager> bundles = Make("Asset Bundles", layout.parent)->AddComponent<AssetBundleManager>();
    bundles->versionText = Text(kSampleContentVersion);
    bundles->bundleNames->Add(System::String::Concat(System::String::FromUtf8(LevelObjectLoader::kBundlePrefix).Get(),
                                                     Text(kSampleBundleName).Get()));
    Ref<LevelHashTable> table =
        ScriptRuntime::Cast<LevelHashTable>(QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<LevelHashTable>()).Get());
    table->set_name(Text("Level Hashes"));
    level.hashTable = static_cast<Object*>(table->GetCachedPtr());
    objects.Adopt(*level.hashTable);
    Make("Level Object Loader", layout.parent)->AddComponent<LevelObjectLoader>()->hashTable = table;
    Ref<ScriptGameObject> driver = Make("Run Driver", layout.parent);
    Native(driver).SetTag(kGameControllerTag);
    driver->AddComponent<SampleGame::RunDriver>();
    MakeLight(layout.parent);
    MakeDeveloperConsole(layout.parent);
    MakeReportOverlay(layout.parent);
    level.sceneRoots.push_back(&Native(sceneRoot));

    // One prefab of each kind at the origin, and the level's nodes placing them.
    Ref<ScriptGameObject> prefabHolder = MakeHolder("prefabs", objects);
    layout.parent = prefabHolder->get_transform();
    LevelSceneBuilder prefabBuilder(layout);
    level.document = ScriptRuntime::New<KolvaneProtocolBuffersModel::LevelDocumentMessage>();
    level.document->Text = Text(kSampleBundleName);
    GameObject* made[std::size(kPrefabPaths)] = {};
    int32_t candidates = 0;
    for (const LevelObjectPlacement& placement : prefabBuilder.Placements())
    {
        Ref<SceneNodeMessage> node = NodeOf(placement);
        level.document->Nodes->Add(node);
        const size_t kind = static_cast<size_t>(placement.kind);
        if (made[kind] == nullptr)
        {
            LevelObjectPlacement atOrigin = placement;
            atOrigin.position = Vector3{};
            atOrigin.name = kPrefabPaths[kind];
            GameObject& prefab = Native(prefabBuilder.MakeLevelObject(atOrigin));
            if (placement.kind == LevelObjectKind::GroundBlock)
                prefab.SetTag(kSampleGroundTag);
            level.prefabs.push_back({kPrefabPaths[kind], &prefab});
            made[kind] = &prefab;
        }
        if (placement.kind == LevelObjectKind::Vehicle)
            SaveCandidateNumber(node, *made[kind], ++candidates);
    }
    Ref<LevelHashEntry> entry = ScriptRuntime::New<LevelHashEntry>();
    entry->levelName = Text(kSampleLevelName);
    entry->contentHash = LevelHashTable::ComputeContentHash(level.document, nullptr);
    table->entries->Add(entry);
    return level;
}

void AddSampleLevelDrawing(const SampleLevel& level, const SampleDrawing::Materials& materials, MadeObjects& objects,
                           std::vector<Object*>& assets)
{
    using namespace SampleLevelCpp;
    using SampleDrawing::DrawnKind;
    struct Drawn
    {
        const char* name;
        DrawnKind kind;
    };
    const Drawn parts[] = {
        {"GroundBlock", DrawnKind::Ground}, {"AnchoredJoint", DrawnKind::AnchoredJoint},
        {"ArrivalZone", DrawnKind::ArrivalZone}, {"Chassis", DrawnKind::Chassis},
        {"Rear Wheel", DrawnKind::Wheel}, {"Front Wheel", DrawnKind::Wheel}, {"Marker", DrawnKind::Marker},
    };
    for (const SamplePrefab& prefab : level.prefabs)
        for (const Drawn& part : parts)
            if (GameObject* found = FindNamed(*prefab.root, part.name))
                SampleDrawing::AddDrawing(*found, part.kind, materials, objects, assets);
    const Drawn links[] = {{"Link", DrawnKind::Link}, {"Road Link", DrawnKind::RoadLink}};
    for (GameObject* root : level.sceneRoots)
        for (const Drawn& link : links)
            if (GameObject* found = FindNamed(*root, link.name))
                SampleDrawing::AddDrawing(*found, link.kind, materials, objects, assets);
}

namespace SampleLevelCpp
{
template <class Visit> void ForArrivalZonePrefab(const SampleLevel& level, Visit visit)
{
    const char* path = kPrefabPaths[static_cast<int>(LevelObjectKind::ArrivalZone)];
    for (const SamplePrefab& prefab : level.prefabs)
        if (std::strcmp(prefab.path, path) == 0)
            visit(*prefab.root);
}
} // namespace SampleLevelCpp

void AddSampleLevelParticles(const SampleLevel& level, Material* material)
{
    SampleLevelCpp::ForArrivalZonePrefab(level, [material](GameObject& root) { ArrivalEffect::AddTo(root, material); });
}

void AddSampleArrivalAnimator(const SampleLevel& level, const char* markerName, RuntimeAnimatorController& controller)
{
    SampleLevelCpp::ForArrivalZonePrefab(level,
                                         [markerName, &controller](GameObject& root)
                                         {
                                             using namespace SampleLevelCpp;
                                             Ref<ScriptGameObject> wrapper = ScriptRuntime::Cast<ScriptGameObject>(
                                                 GetOrCreateScriptingWrapper(&root));
                                             Make(markerName, wrapper->get_transform());
                                             AddComponentByName(root, "Animator");
                                             // Always animated, without an avatar: the marker is bound by its path.
                                             Animator& animator = *root.QueryComponent<Animator>();
                                             animator.SetCullingMode(AnimatorCulling::kAnimateAlways);
                                             animator.SetRuntimeAnimatorController(&controller);
                                         });
}
