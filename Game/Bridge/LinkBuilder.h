#pragma once
// LinkBuilder: turns the player's drag from joint to joint into links. It works only in the building
// states (kBuilding, kAltBuilding): a drag shows a preview link, rebuilt whenever the start or end point moves; the
// release places the real link in one undo group, optionally followed by a chain of links from its end
// to every joint still reachable. Points are model units (half world units); the grid step is 0.5.
// Main thread only.
#include "Game/Bridge/Editing/LinkPlacement.h"
#include "Game/Bridge/Editing/LinkRefusal.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace OstrevanAudio
{
class CameraProjectionController;
}

namespace Brenvik
{
using QuarnEngine::Vector2;
class BridgeController;
class BridgeElement;
class BridgeJoint;
class BridgeLink;
class BuildingSettings;
class SlopeSettings;
namespace Session
{
class SelectionManager;
}

// Whether the builder is dragging a link out from its start joint.
enum class LinkBuildMode : int32_t
{
    Idle = 0,
    Dragging = 1,
};

class LinkBuilder final : public StateListenerBehaviour
{
    SCRIPT_CLASS(LinkBuilder, StateListenerBehaviour)

public:
    using Joints = System::Collections::Generic::List<BridgeJoint>;
    // What an invalid release reports: the start joint, the joint picked under the finger, the refusal.
    using ReleaseCallback = System::Action<Ref<BridgeJoint>, Ref<BridgeJoint>, LinkRefusal>;

    static constexpr float kGridStep = 0.5f;
    static constexpr float kPickDistance = 0.49f;

    void Ctor();

    // Engine messages. Start takes the scene's controller, settings, camera rays and selection where the
    // fields are still empty, then selects type 2 and subscribes EndDrag to the bridge's reset.
    void Start();
    void OnDisable();
    void OnDestroy();

    bool ChainLinksEnabled();
    Ref<BridgeJoint> GetStartJoint();
    Ref<BridgeJoint> GetEndJoint();
    Vector2 GetStartPoint() { return startPoint; }
    Vector2 GetEndPoint() { return endPoint; }
    bool IsEndCandidate(Ref<BridgeJoint> joint);
    bool IsBuildingState();
    bool IsDragging() { return mode == LinkBuildMode::Dragging && IsBuildingState(); }
    LinkType GetLinkType() { return linkType; }
    LinkType GetPreviousLinkType() { return previousLinkType; }
    LinkBuildMode GetMode() { return mode; }

    void SetLinkType(LinkType type);
    // Roads (2) go to cables (3) and cables and type 0 back to roads, each only when allowed.
    void CycleLinkType();
    void EnterDragMode();
    void SetMode(LinkBuildMode newMode);
    void OnModeLeft(LinkBuildMode oldMode);
    void OnModeEntered(LinkBuildMode newMode);
    void BeginDrag(Ref<BridgeJoint> joint);
    void EndDrag();
    void SetStart(Vector2 point);
    void SetEnd(Vector2 point);
    void MoveEnd(Ref<BridgeJoint> joint);
    void MoveEnd(QuarnEngine::Vector3 screenPoint);
    // Places the dragged link on release; returns the new link's joint that is not the start joint, or
    // null when nothing was placed (then the callback, when given, hears why).
    Ref<BridgeJoint> CommitDrag(Ref<ReleaseCallback> callback, bool chain, QuarnEngine::Vector3 screenPoint);
    void DeleteElement(Ref<BridgeElement> element, Vector2 position, bool record);
    void ClearPreview();
    void UpdateDrag();
    void CollectCandidates(Ref<BridgeJoint> joint, Ref<Joints> list, LinkType type);
    // The grid corner around the target (or a real joint near it) within reach of the start whose
    // direction is closest to the target's; (0, 0) when none is within reach.
    Vector2 FindBestGridPoint(Vector2 start, Vector2 target);

    Ref<BridgeJoint> PickJoint(QuarnEngine::Vector3 screenPoint);
    bool ScreenToPlane(QuarnEngine::Vector3 screenPoint, ScriptRuntime::Out<Vector2> point);
    Vector2 ScreenToGridPoint(QuarnEngine::Vector3 screenPoint);
    static float GridStep() { return kGridStep; }
    // Halves round up (away from the lower grid line).
    static Vector2 SnapToGrid(Vector2 point);
    static bool IsNear(Vector2 a, Vector2 b);
    float DistanceToLink(Ref<BridgeLink> link, Vector2 point);
    static Ref<QuarnEngine::GameObject> FindRequired(Ref<System::String> name);
    // The level's command events: the undo command while building and not simulating undoes.
    void OnCommand(LevelState state, Ref<System::String> command);
    SCRIPT_HIDDEN static constexpr const char* kUndoCommand = "undo";
    SCRIPT_HIDDEN static constexpr const char* kPlaceSound = "link_place";
    SCRIPT_HIDDEN static constexpr const char* kDeleteSound = "link_delete";

    SCRIPT_EVENT(DragStarted, System::Action<>)
    SCRIPT_EVENT(LinkTypeChanged, System::Action<LinkType>)
    Ref<BridgeJoint> startJoint;
    Ref<BridgeJoint> endJoint;
    Vector2 startPoint{};
    Vector2 endPoint{};
    Ref<Joints> startCandidates;
    Ref<Joints> endCandidates;
    // The building plane: the touch rays meet the plane through its position facing the camera.
    Ref<QuarnEngine::Transform> plane;
    Ref<BridgeController> controller;
    Ref<BuildingSettings> buildSettings;
    Ref<OstrevanAudio::CameraProjectionController> rayCamera;
    // The scene's selection: cleared whenever the drag changes.
    Ref<Session::SelectionManager> selection;
    bool warnedNoJoints = false;
    LinkBuildMode mode = LinkBuildMode::Idle;
    LinkType linkType = LinkType::None;
    LinkType previousLinkType = LinkType::None;
    Ref<SlopeSettings> slopeSettings;
    SCRIPT_EVENT(LinksPlaced, System::Action<>)

private:
    void RefillEndCandidates(Ref<BridgeJoint> from);
    // Whether the drag's start joint outlives the preview's clearing: anchored, or holding a real link.
    SCRIPT_HIDDEN bool KeepsStartJoint(Ref<BridgeJoint> joint);
    // The end brought within the link type's reach (the best grid point towards it when beyond); whether
    // the link to it is valid.
    SCRIPT_HIDDEN bool ReachEnd();
    // The drag's preview link, shown valid or not.
    SCRIPT_HIDDEN LinkPlacement PreviewPlacement(bool valid);
    Ref<System::Action<>> m_EndDrag;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::LinkBuildMode)
