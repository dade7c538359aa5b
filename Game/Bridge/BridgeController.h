#pragma once
// BridgeController: the one component of a level scene that owns the player's bridge at run time. It holds
// the tuning of the three link types and of the bridge simulation, the registries of real and preview
// joints and links, their prefabs and the saved bridge model; it sets the level scene up once at start
// (gravity, time scale, detail level, pools) and answers level-state changes by tearing the bridge down
// and making its joints dynamic when a simulation starts. The work on the bridge is its three parts',
// which callers reach themselves: Structure() (what stands and its queries), Editing() (the player's
// changes and undo) and Simulation() (the step). Model units are half world units. Main thread.
#include "Game/Bridge/BridgeStructure.h"
#include "Game/Bridge/Editing/BridgeEditing.h"
#include "Game/Bridge/Simulation/BridgeSimulation.h"
#include "Game/Bridge/SlopeSettings.h"
#include "Game/BridgeData/IBridgeSite.h"
#include "Game/BridgeData/LinkTypeSettings.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/Events/GameEvent.h"
#include "Game/LevelState/LevelState.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>
#include <limits>

namespace KolvaneProtocolBuffersModel
{
class BridgeModelMessage;
class PackedSegment;
} // namespace KolvaneProtocolBuffersModel

namespace Brenvik
{
using QuarnEngine::Vector2;
class BridgeJoint;
class BridgeLink;
class BuildOverlay;
class FarseerCollider;
class LevelData;
class SelectionController;
class SelectionMode;
class SimulatedObject;
class SimulationStepper;
class StateBroadcaster;
class UndoHistory;

class BridgeController final : public Ostrevan::Singleton<BridgeController>, public IBridgeSite
{
    SCRIPT_CLASS(BridgeController, Ostrevan::Singleton<BridgeController>)

public:
    using Joints = System::Collections::Generic::List<BridgeJoint>;
    using Links = System::Collections::Generic::List<BridgeLink>;
    using ObjectCallback = System::Action<Ref<System::Object>>;

    static constexpr int32_t kLinkPrefabsPerSet = 7;

    void Ctor();

    // Engine messages and the behaviour base's hooks.
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void Update();
    void OnDestroy();

    // The level set-up (once; the activation after initialisation runs it).
    void SetUpLevel();
    void RecordTimeScale();
    // The detail level from the quality tier: tier 3 draws most (0), tier 2 gives 1, lower tiers 2.
    void ApplyDetailLevel();
    void OnStateEvent1(LevelState previous, LevelState next);
    void OnStateEvent2(LevelState previous, LevelState next);
    void TearDown();
    // The stepper's hook after the physics step: the overlay, then the simulation's step.
    void SimulationStep();

    // Events: BridgeChanged, then BridgeEdited, then the change listeners.
    void RaiseBridgeChanged(bool loaded);
    // The building tool: another index cancels a joint move by hand, keeps the replaced tool as
    // previousTool, notifies the change listeners and raises ToolChanged with the new index; the current
    // index changes nothing.
    void SelectTool(int32_t tool);
    void OnLinkBroken(Ref<BridgeLink> link);
    void NotifyElementChanged(Ref<System::Object> element);

    // The three parts of the bridge: what stands (joints, links and the questions asked of them), the
    // player's changes to it (placing, dragging, removing, undo) and its simulation step.
    SCRIPT_HIDDEN BridgeStructure& Structure() { return m_Structure; }
    SCRIPT_HIDDEN BridgeEditing& Editing() { return m_Editing; }
    SCRIPT_HIDDEN BridgeSimulation& Simulation() { return m_Simulation; }

    bool get_IsSimulating() { return simulating; }
    void set_IsSimulating(bool value) { simulating = value; }
    bool get_UnchangedSinceRebuild() { return unchangedSinceRebuild; }
    void set_UnchangedSinceRebuild(bool value) { unchangedSinceRebuild = value; }
    Vector2 GetGravity() { return Vector2{0.0f, -gravity}; }
    Vector2 GetJointGravity() { return Vector2{0.0f, -gravity / gravityDivisor}; }

    // The type's block: type 2 and 3 their own, every other type the first.
    Ref<LinkTypeSettings> GetTypeSettings(LinkType type);
    float GetStiffness(LinkType type) { return GetTypeSettings(type)->stiffness; }
    float GetMaxForce(LinkType type) { return GetTypeSettings(type)->maxForce; }
    float GetMassPerLength(LinkType type) { return GetTypeSettings(type)->massPerLength; }
    float GetMaxLength(LinkType type) { return GetTypeSettings(type)->maxLength; }
    // Type 1 the first block's price, 2 and 3 their own, type 0 (and others) nothing.
    float GetPricePerLength(LinkType type);

    // Quality: the tier is the current level's index among the four tier names (0 when it is none).
    static int32_t GetQualityTier();
    static void SetQualityByName(Ref<System::String> name);
    static void SetCameraNearPlane();
    static void PreloadPool(Ref<QuarnEngine::GameObject> prefab);
    // Switches the object's renderer off; nothing when the object or its renderer is missing.
    static void DisableRenderer(Ref<QuarnEngine::GameObject> gameObject);
    // The marker's own material gets its forward property: 1 for forward, 0 otherwise, the flag
    // inverted on the desktop platforms (codes 0, 1 and 13). Nothing without a marker or its renderer.
    void SetForwardMarker(bool forward);

    // The bridge model: built from the live links (a joint in the middle of a move back where the move
    // began), saved before a level-state change and loaded back after it (shifted once by the level's
    // offset; drivable links first, each kind in the order of their starts).
    Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> BuildBridgeModel();
    void SaveBridgeModel();
    Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> GetBridgeModel();
    void RestoreBridge();
    void LoadBridge(Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> model);
    void ShiftBridgeModel(Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> model);
    bool IsBridgeEmpty();
    static int32_t CompareSegments(Ref<KolvaneProtocolBuffersModel::PackedSegment> a,
                                   Ref<KolvaneProtocolBuffersModel::PackedSegment> b);
    static bool SegmentOnBaseline(Ref<KolvaneProtocolBuffersModel::PackedSegment> segment);
    // The model point under a screen point, on the plane of planeReference.
    Vector2 ScreenToModel(QuarnEngine::Vector3 screenPoint);
    static bool RaycastAlong(Ref<FarseerCollider> collider, QuarnEngine::Ray ray, float distance);
    static QuarnEngine::Bounds GetColliderBounds(Ref<QuarnEngine::GameObject> gameObject);

    // IBridgeSite: the nearest joint, and the nearest point on any link, at any distance (the structure's).
    Ref<System::Object> FindNearestJointPart(Vector2 bridgePoint, ScriptRuntime::Out<Vector2> jointPoint) override;
    Ref<System::Object> FindNearestLinkPoint(Vector2 bridgePoint, ScriptRuntime::Out<Vector2> linkPoint) override;

    SCRIPT_EVENT(BridgeReset, System::Action<>)
    SCRIPT_EVENT(BridgeChanged, System::Action<bool>)
    // Raised after BridgeChanged, for listeners that only re-read the bridge (labels, goals).
    SCRIPT_EVENT(BridgeEdited, System::Action<>)
    SCRIPT_EVENT(LinksRemoved, System::Action<>)
    SCRIPT_EVENT(ElementChanged, ObjectCallback)
    SCRIPT_EVENT(ToolChanged, System::Action<int32_t>)
    float ambientIntensity = 0.8f;
    float gravity = 1.0f;
    float gravityDivisor = 1.0f;
    int32_t jointPrice = 200;
    int32_t maxLinkCount = 100;
    float jointMass = 1.0f;
    Ref<LinkTypeSettings> type1Settings;
    Ref<LinkTypeSettings> type2Settings;
    Ref<LinkTypeSettings> type3Settings;
    float jointDamping = 1.0f;
    float elementLinearDamping = 0.0f;
    float jointForceScale = 1.0f;
    float jointMaxStep = 0.1f;
    float stressSmoothing = 3.0f;
    float tintSmoothing = 20.0f;
    float maxLinearSpeed = 5.0f;
    float maxAngularSpeed = 500.0f;
    float forceDeadZone = 0.001f;
    bool pushOutEnabled = true;
    float pushOutFraction = 0.5f;
    float settingD = 1.0f;
    float impactFactor = 1.0f;
    float crossingAngleLimit = 10.0f;
    float crossingDistance = 0.35f;
    float settingH = 1.0f;
    bool linksCanBreak = true;
    QuarnEngine::Color lowLoadColor{0.0f, 1.0f, 0.0f, 1.0f};
    QuarnEngine::Color highLoadColor{1.0f, 0.0f, 0.0f, 1.0f};
    // The stress tint's alpha (keys (0, 0.5) and (1, 0.5)) and colour ((0, 0) and (1, 1)) curves.
    Ref<QuarnEngine::AnimationCurve> tintAlphaCurve;
    Ref<QuarnEngine::AnimationCurve> tintColorCurve;
    Ref<Joints> joints;
    Ref<Links> links;
    Ref<Joints> previewJoints;
    Ref<Links> previewLinks;
    Ref<System::Collections::Generic::List<SimulatedObject>> simulatedObjects;
    Ref<QuarnEngine::GameObject> jointPrefab;
    Ref<System::Array<QuarnEngine::GameObject>> linkPrefabs;
    float contactSkin = 0.2f;
    float minPlacementMove = 0.05f;
    bool chainLinks = true;
    float explosionStrength = 100.0f;
    Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> bridgeModel;
    int32_t savedCost = 0;
    bool unchangedSinceRebuild = false;
    Ref<QuarnEngine::GameObject> forwardMarker;
    int32_t detailLevel = 0;
    bool useSecondPrefabSet = false;
    Ref<QuarnEngine::Transform> planeReference;
    Ref<LevelData> level;
    Ref<SimulationStepper> stepper;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<OstrevanAudio::CameraProjectionController> rayCamera;
    Ref<UndoHistory> undoHistory;
    Ref<BuildOverlay> overlay;
    bool dragging = false;
    Ref<SlopeSettings> slopeSettings;
    float storedTimeScale = 0.0f;
    Ref<QuarnEngine::GameObject> jointEffectPrefab;
    Vector2 lastLinkEnd{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    bool rebuilding = false;
    bool simulating = false;
    Ref<Links> scratchLinks;
    Ref<SelectionController> sceneObjectA;
    Ref<SelectionMode> selectionMode;
    bool m_SetUpDone = false;
    int32_t currentTool = 0;
    int32_t previousTool = 0;

private:
    SCRIPT_HIDDEN BridgeStructure m_Structure{*this};
    SCRIPT_HIDDEN BridgeEditing m_Editing{*this};
    SCRIPT_HIDDEN BridgeSimulation m_Simulation{*this};
    void ShowOverlay();

    Ref<System::Action<>> m_SimulationStep;
    Ref<System::Action<LevelState, LevelState>> m_OnStateEvent1;
    Ref<System::Action<LevelState, LevelState>> m_OnStateEvent2;
};
} // namespace Brenvik
