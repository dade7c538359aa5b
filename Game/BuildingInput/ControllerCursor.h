#pragma once
// ControllerCursor: the building cursor of mouse and pad play. It projects the virtual pointer onto the
// level plane (z = 0) and, while building (kBuilding and kAltBuilding) and building input is allowed, snaps
// to the nearest joint within a radius given in centimetres on the screen, else to the nearest point of a
// link within 0.8 of it, else (pad mode) to a placed portal; it keeps the result as its world
// position and tells the highlight which part is under it. The building handlers delete and pick up
// what it highlights. It is also the on-screen cursor of the pointer input and the camera moves and the
// picker of the bridge's own input (IControllerCursor). CursorFollower: puts its object at the cursor (the
// visible cursor). One cursor per level scene. Main thread.
#include "Game/Input/IControllerCursor.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace OstrevanAudio
{
class CameraProjectionController;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class BuildInputBlocker;
class EditorInteractionState;
class IBridgeSite;
class InputModeController;
class JointMover;
class OverlayState;
class IEditableObject;
class IPlacedObjectSet;
class StateBroadcaster;
class TutorialPermissions;
class VirtualPointer;
namespace Session
{
class SelectionManager;
}

// What a search under a screen point found: the part (or none), the pointer's point on the level plane
// and the point snapped to (zero when nothing was found).
struct CursorTarget
{
    Ref<System::Object> part;
    QuarnEngine::Vector3 worldPoint{};
    QuarnEngine::Vector3 snapPoint{};
};

class ControllerCursor final : public Ostrevan::Singleton<ControllerCursor>, public IControllerCursor
{
    SCRIPT_CLASS(ControllerCursor, Ostrevan::Singleton<ControllerCursor>)

public:
    // The floor of the snap radius, in pixels.
    static constexpr float kMinimumRadiusPixels = 10.0f;
    // Links are taken within this share of the radius.
    static constexpr float kLinkRadiusShare = 0.8f;

    // The base routine with the twelve references' resolution, one step.
    Ref<System::Object> OnInitialize() override;

    float get_Dpi();
    float get_DotsPerCentimeter();
    Ref<System::String> get_ResolutionText();
    QuarnEngine::Vector3 get_Position() const { return position; }
    // Stores v moved by depthOffset in z; a change notifies.
    void SetPosition(QuarnEngine::Vector3 v);
    QuarnEngine::Vector2 get_ScreenPosition() override;
    float get_SnapRadiusPixels();
    // max(centimetres x factor x dots per centimetre, the floor).
    static float SnapRadiusFor(float centimetres, float factor, float dotsPerCentimeter);

    // The update entry point: snaps while building and allowed, else follows the pointer on the plane.
    // radiusScale scales the radius for this call only.
    void UpdateCursor(bool skipJoints, float radiusScale) override;
    // The bridge part under a screen point, or null.
    Ref<System::Object> TargetAt(QuarnEngine::Vector2 screenPoint) override;
    // Clears the hovered part unless building with an edit permission.
    void ClearHover();
    // The point of the level plane under a screen point.
    QuarnEngine::Vector3 ProjectToPlane(QuarnEngine::Vector2 screenPoint);
    SCRIPT_HIDDEN CursorTarget ProjectAndFindTarget(QuarnEngine::Vector2 screenPoint, bool skipJoints);
    // The nearest placed portal within the radius (the later of equal distances), or null.
    Ref<IEditableObject> NearestObject(QuarnEngine::Vector2 screenPoint);

    float depthOffset = -0.03f;
    float snapRadiusCentimetres = 0.7f;
    float controllerRadiusFactor = 1.1f;
    QuarnEngine::Vector3 position{};
    Ref<IBridgeSite> bridge;
    Ref<JointMover> jointMover;
    Ref<VirtualPointer> pointer;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<OstrevanAudio::CameraProjectionController> projection;
    Ref<TutorialPermissions> permissions;
    Ref<IPlacedObjectSet> placedObjects;
    Ref<BuildInputBlocker> inputBlocker;
    Ref<EditorInteractionState> inputGate;
    Ref<Session::SelectionManager> highlight;
    Ref<InputModeController> inputMode;
    Ref<OverlayState> overlayState;

private:
    SCRIPT_HIDDEN Ref<System::Object> ResolveProjection();
    SCRIPT_HIDDEN bool IsBuildingState();
    SCRIPT_HIDDEN bool IsPadMode();
    SCRIPT_HIDDEN void FollowPointer();
    SCRIPT_HIDDEN CursorTarget FindTarget(QuarnEngine::Vector3 worldPoint, bool skipJoints);
    SCRIPT_HIDDEN void SnapAt(bool skipJoints);
};
} // namespace Brenvik
