/*
 * Places the building cursor in the scene and picks what lies under it. UpdateCursor takes the
 * virtual pointer's screen point, projects it onto the plane z = 0 and looks for a joint, then a
 * link, then a portal within a radius measured in pixels. A hit moves the cursor onto the part and
 * reports it to the selection manager; otherwise the cursor follows the pointer and the pick is
 * cleared. Outside building, or while input is not allowed, it only follows the pointer. Listeners
 * hear of a move through SetPosition, and the references must be resolved before the first update.
 */
#include "Game/BuildingInput/ControllerCursor.h"

#include "Game/BridgeData/IBridgeSite.h"
#include "Game/BuildingInput/BuildInputBlocker.h"
#include "Game/BuildingInput/OverlayState.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/JointMover.h"
#include "Game/Input/VirtualPointer.h"
#include "Game/LevelData/IEditableObject.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Menus/PlacedObjects/IPlacedObjectSet.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Ref<System::Object> ControllerCursor::OnInitialize()
{
    // A set takes seven routines, so this one becomes the first entry of the second set, and the
    // returned routine covers both.
    Ref<System::Object> first = Ostrevan::RoutineSet::Of7(
        Ostrevan::ExtendedBehaviour::OnInitialize(), ResolveComponent<IBridgeSite>(this, bridge),
        ResolveComponent<JointMover>(this, jointMover), ResolveComponent<VirtualPointer>(this, pointer),
        ResolveComponent<StateBroadcaster>(this, stateBroadcaster), ResolveComponent<BuildInputBlocker>(this, inputBlocker),
        ResolveProjection());
    return Ostrevan::RoutineSet::Of7(first, ResolveComponent<IPlacedObjectSet>(this, placedObjects),
                                     ResolveComponent<EditorInteractionState>(this, inputGate),
                                     ResolveComponent<Session::SelectionManager>(this, highlight),
                                     ResolveComponent<InputModeController>(this, inputMode),
                                     ResolveComponent<OverlayState>(this, overlayState),
                                     ResolveComponent<TutorialPermissions>(this, permissions));
}

Ref<System::Object> ControllerCursor::ResolveProjection()
{
    // The level camera's projection is a plain engine behaviour, in no registry: on this object or its
    // ancestors, else the scene's.
    Ref<System::Object> wait =
        ResolveComponent<OstrevanAudio::CameraProjectionController>(this, projection, {}, {.logError = false});
    if (!projection)
        projection = QuarnEngine::Object::FindObjectOfType<OstrevanAudio::CameraProjectionController>();
    if (!projection)
        QuarnEngine::Debug::LogError(System::String::FromUtf8("Controller cursor: no camera projection in the scene"),
                                     Ref<QuarnEngine::Object>(this));
    return wait;
}

float ControllerCursor::get_Dpi()
{
    return QuarnEngine::Screen::get_dpi();
}

float ControllerCursor::get_DotsPerCentimeter()
{
    return Ostrevan::ScreenUtility::DotsPerCentimeter();
}

Ref<System::String> ControllerCursor::get_ResolutionText()
{
    const QuarnEngine::Resolution resolution = QuarnEngine::Screen::get_currentResolution();
    return System::String::FromUtf8(std::to_string(resolution.get_width()) + " x " +
                                    std::to_string(resolution.get_height()) + " @ " +
                                    std::to_string(resolution.m_RefreshRate) + "Hz");
}

void ControllerCursor::SetPosition(Vector3 v)
{
    // The offset is added before the comparison, so passing the same point twice notifies once.
    // Callers pass points without the offset; feeding position back in would add it again.
    const Vector3 moved{v.x, v.y, v.z + depthOffset};
    if (moved == position)
        return;
    position = moved;
    NotifyChanged();
}

Vector2 ControllerCursor::get_ScreenPosition()
{
    // Projects the stored position, depth offset included.
    return projection->WorldToScreen(position);
}

float ControllerCursor::SnapRadiusFor(float centimetres, float factor, float dotsPerCentimeter)
{
    // For example, 0.5 cm with factor 1.5 at 40 dots per centimetre gives 30 pixels, unless
    // kMinimumRadiusPixels is larger.
    return std::max(centimetres * factor * dotsPerCentimeter, kMinimumRadiusPixels);
}

bool ControllerCursor::IsPadMode()
{
    return inputMode->get_Mode() == InputDevice::Gamepad;
}

float ControllerCursor::get_SnapRadiusPixels()
{
    // The factor applies only in gamepad mode; other devices use the plain radius.
    return SnapRadiusFor(snapRadiusCentimetres, IsPadMode() ? controllerRadiusFactor : 1.0f,
                         Ostrevan::ScreenUtility::DotsPerCentimeter());
}

bool ControllerCursor::IsBuildingState()
{
    const LevelState state = stateBroadcaster->get_State();
    return state == LevelState::kBuilding || state == LevelState::kAltBuilding;
}

void ControllerCursor::UpdateCursor(bool skipJoints, float radiusScale)
{
    if (!inputGate->get_IsInputAllowed() || !IsBuildingState())
    {
        // Moves the cursor without touching the selection manager, so picks stay as they are.
        FollowPointer();
        return;
    }
    if (radiusScale == 1.0f)
    {
        SnapAt(skipJoints);
        return;
    }
    // The search reads the radius from the field, so the field is scaled for this one call and
    // then put back. The pixel minimum still applies to the scaled radius.
    const float unscaled = snapRadiusCentimetres;
    snapRadiusCentimetres = unscaled * radiusScale;
    SnapAt(skipJoints);
    snapRadiusCentimetres = unscaled;
}

Vector3 ControllerCursor::ProjectToPlane(Vector2 screenPoint)
{
    const QuarnEngine::Ray ray = projection->ScreenPointToRay(Vector3{screenPoint.x, screenPoint.y, 0.0f});
    const Vector3 origin = ray.get_origin();
    const Vector3 direction = ray.get_direction();
    // The plane's normal is (0, 0, -1) through the origin; a ray along it meets it at its own origin.
    const float along = -direction.z;
    // From z = -10 with direction z 0.5, along is -0.5 and enter is 20, which brings z to -10 +
    // 0.5 * 20 = 0. The epsilon test avoids dividing by zero for a ray parallel to the plane.
    const float enter = std::abs(along) < std::numeric_limits<float>::epsilon() ? 0.0f : origin.z / along;
    return origin + direction * enter;
}

void ControllerCursor::FollowPointer()
{
    SetPosition(ProjectToPlane(pointer->get_Point()));
}

CursorTarget ControllerCursor::ProjectAndFindTarget(Vector2 screenPoint, bool skipJoints)
{
    return FindTarget(ProjectToPlane(screenPoint), skipJoints);
}

CursorTarget ControllerCursor::FindTarget(Vector3 worldPoint, bool skipJoints)
{
    // Starts as a miss: no part, with the world point still filled in for the caller to place the
    // cursor.
    CursorTarget found{nullptr, worldPoint, Vector3{}};
    // The bridge finds the nearest candidate in model units, but acceptance is decided in screen
    // pixels, so the reach looks the same at any zoom.
    const Vector2 s = projection->WorldToScreen(Vector3{worldPoint.x, worldPoint.y, 0.0f});
    const Vector2 bridgePoint = ModelUnits::ToModel(ModelUnits::ScenePoint(worldPoint)).value;
    const float radius = get_SnapRadiusPixels();
    if (!skipJoints)
    {
        Vector2 jointPoint{};
        if (Ref<System::Object> joint = bridge->FindNearestJointPart(bridgePoint, ScriptRuntime::Out<Vector2>(jointPoint)))
        {
            const Vector3 jw = ModelUnits::ToScene(ModelUnits::ModelPoint(jointPoint)).At();
            // A joint in reach wins even if a link is closer. A nearest joint out of reach falls
            // through to the link search.
            if (Vector2::Distance(projection->WorldToScreen(jw), s) <= radius)
            {
                found.part = joint;
                found.snapPoint = jw;
                return found;
            }
        }
    }
    Vector2 linkPoint{};
    if (Ref<System::Object> link = bridge->FindNearestLinkPoint(bridgePoint, ScriptRuntime::Out<Vector2>(linkPoint)))
    {
        const Vector3 lw = ModelUnits::ToScene(ModelUnits::ModelPoint(linkPoint)).At();
        // Links get only a share of the joint radius.
        if (Vector2::Distance(projection->WorldToScreen(lw), s) <= kLinkRadiusShare * get_SnapRadiusPixels())
        {
            found.part = link;
            found.snapPoint = lw;
        }
    }
    return found;
}

Ref<IEditableObject> ControllerCursor::NearestObject(Vector2 screenPoint)
{
    // Stays null when no portal is within the radius.
    Ref<IEditableObject> best;
    float bestDistance = std::numeric_limits<float>::max();
    const float radius = get_SnapRadiusPixels();
    const Vector3 at{screenPoint.x, screenPoint.y, 0.0f};
    // The projection's own mapping, brought up to date once: its camera then gives each object's screen
    // point with its depth, which the distance counts.
    projection->Refresh();
    Ref<QuarnEngine::Camera> camera =
        projection->targetCamera ? projection->targetCamera : projection->GetComponent<QuarnEngine::Camera>();
    const int32_t count = placedObjects->get_PlacedObjectCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<QuarnEngine::Component> component = placedObjects->GetPlacedObject(i);
        Ref<IEditableObject> placed = component ? ScriptRuntime::As<IEditableObject>(component.Get()) : nullptr;
        if (!placed || placed->get_EditorKind() != EditorObjectKindId::Portal)
            continue;
        // Because depth counts, a portal 30 pixels away on screen at depth 40 has distance 50.
        const float d = Vector3::Distance(camera->WorldToScreenPoint(placed->get_Position()), at);
        // On equal distances the later object wins.
        if (d <= radius && bestDistance >= d)
        {
            best = placed;
            bestDistance = d;
        }
    }
    return best;
}

void ControllerCursor::SnapAt(bool skipJoints)
{
    const Vector2 at = pointer->get_Point();
    const CursorTarget target = ProjectAndFindTarget(at, skipJoints);
    Ref<IEditableObject> object = NearestObject(at);
    // Differs when the part being moved is not the selected one; the cursor then follows the
    // pointer freely instead of snapping.
    const bool moveElsewhere = jointMover->get_MovedPartIfMoving().Get() != jointMover->get_SelectedPartIfMoving().Get();
    if (!((!target.part && !object) || moveElsewhere || inputBlocker->blocked))
    {
        // A bridge part takes precedence over an object, except while the overlay is suspended.
        if (target.part && overlayState->state != OverlayStates::kSuspended)
        {
            SetPosition(target.snapPoint);
            highlight->SetPicked(target.part);
            return;
        }
        // Only the gamepad cursor jumps onto an object and selects it.
        if (object && IsPadMode())
        {
            SetPosition(object->get_Position());
            highlight->SetSelected(Ref<System::Object>(object.GetObject()));
        }
        return;
    }
    // Sets z to exactly 0, clearing any rounding left by the projection, before SetPosition adds
    // the depth offset.
    SetPosition(Vector3{target.worldPoint.x, target.worldPoint.y, 0.0f});
    highlight->SetPicked(nullptr);
    // In gamepad mode the cursor drives the selection, so leaving everything drops selection and
    // focus too. With other devices they are kept.
    if (IsPadMode())
    {
        highlight->SetSelected(nullptr);
        highlight->SetFocused(nullptr);
    }
}

Ref<System::Object> ControllerCursor::TargetAt(Vector2 screenPoint)
{
    // A pure query that includes joints: neither the cursor nor the highlight changes.
    return ProjectAndFindTarget(screenPoint, false).part;
}

void ControllerCursor::ClearHover()
{
    // While building with some edit permission the pick is kept, since editing acts on it.
    if (IsBuildingState() && permissions->get_AnyEditPermission())
        return;
    highlight->SetPicked(nullptr);
}
} // namespace Brenvik
