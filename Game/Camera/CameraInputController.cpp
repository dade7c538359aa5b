/*
 * Decides which camera bounds are in force and turns zoom and pan input into moves on them.
 * Initialize waits for the components, then subscribes to the run's finish and the pointer's zoom
 * and pan; OnDestroy undoes this. State events choose buildingBounds or simulationBounds as
 * currentBounds, which the zoom, pan and area centre methods share. UpdateAreas measures the
 * boundary markers and has to run before an area is copied or its centre is used.
 */
#include "Game/Camera/CameraInputController.h"

#include "Game/LevelState/LevelState.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"

#include "Game/Camera/BoundaryMarker.h"
#include "Game/Camera/CameraCursor.h"
#include "Game/Camera/CameraMover.h"
#include "Game/Camera/CameraViewPoint.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <algorithm>

namespace Brenvik
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace CameraInputValues
{
using enum Brenvik::LevelState;
constexpr float kDefaultFocusSize = 40.0f;
constexpr float kFocusDuration = 0.5f;
// How far outside the screen the mouse may be and still scroll it.
constexpr float kEdgeOutside = 8.0f;
constexpr const char* kEmptySequence = "Sequence contains no elements";
} // namespace CameraInputValues

Ref<System::Object> CameraInputController::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> CameraInputController::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of(
        Ostrevan::RoutineSet::Of7(WaitForStateBroadcaster(), ResolveComponent<BridgeController>(this, levelController),
                                  ResolveComponent<CameraInputGate>(this, inputGate),
                                  ResolveComponent<Brenvik::GameCamera>(this, gameCamera),
                                  ResolveComponent<CameraInputOverride>(this, interactionOverride),
                                  ResolveComponent<FrameRateController>(this, frameRateController),
                                  ResolveComponent<RunFinishDetector>(this, runFinishDetector)),
        Ostrevan::RoutineSet::Of5(ResolveComponent<TutorialPermissions>(this, permissions),
                                  ResolveComponent<CameraMover>(this, cameraMover),
                                  ResolveComponent<PointerInputController>(this, pointerInput),
                                  ResolveComponent<EditorInteractionState>(this, buildingInteraction),
                                  ResolveComponent<InputModeController>(this, deviceTracker)));
    // The subscriptions follow the yield because they need the resolved components; the null tests
    // let a scene do without a finish detector or pointer input.
    if (runFinishDetector)
    {
        m_RunFinishedHandler = System::Action<>::Bind<&CameraInputController::OnRunFinished>(this);
        runFinishDetector->add_RunFinished(m_RunFinishedHandler);
        // A run that finished before the subscription raised its event unheard, so the stored
        // result is checked once here.
        if (runFinishDetector->get_result() == RunResults::kFinished)
            OnRunFinished();
    }
    if (pointerInput)
    {
        m_ZoomedHandler = ZoomHandler::Bind<&CameraInputController::OnZoomed>(this);
        m_PannedHandler = PanHandler::Bind<&CameraInputController::OnPanned>(this);
        pointerInput->add_Zoomed(m_ZoomedHandler);
        pointerInput->add_Panned(m_PannedHandler);
    }
}

void CameraInputController::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    if (runFinishDetector && m_RunFinishedHandler)
        runFinishDetector->remove_RunFinished(m_RunFinishedHandler);
    if (pointerInput && m_ZoomedHandler)
    {
        pointerInput->remove_Zoomed(m_ZoomedHandler);
        pointerInput->remove_Panned(m_PannedHandler);
    }
}

void CameraInputController::set_CurrentBounds(Ref<CameraBoundsController> value)
{
    if (currentBounds.Get() != value.Get())
        currentBounds = value;
}

Vector2 CameraInputController::CurrentAreaCentre()
{
    const Vector2 centre = currentBounds->Area().get_center();
    // The area's centre is taken as a point in the bounds object's local space and converted to
    // world space, so moving that object shifts the result; z is dropped.
    const Vector3 world = currentBounds->get_transform()->TransformPoint(Vector3{centre.x, centre.y, 0.0f});
    return Vector2{world.x, world.y};
}

void CameraInputController::OnRunFinished()
{
    UpdateAreas();
    // Without bounds there is no centre to read, so the current state is replayed as its own
    // predecessor to choose them.
    if (!currentBounds)
        OnStateEvent2(broadcaster->get_State(), broadcaster->get_State());
    const Vector2 centre = CurrentAreaCentre();
    cameraMover->MoveTo(centre.x, centre.y, 0.0f);
    FocusDefault();
}

void CameraInputController::OnStateEvent2(LevelState previous, LevelState state)
{
    using namespace CameraInputValues;
    StateListenerBehaviour::OnStateEvent2(previous, state);
    // Leaving the stopped state measures the level anew; this has to precede the switch, which
    // copies the area of simulationBounds.
    if (previous == kStopped)
    {
        UpdateAreas();
        FocusDefault();
    }
    switch (state)
    {
    case kBuilding:
    case kSecondary:
    case kFinished:
    case kAltBuilding:
        // The copied area already includes the simulation margins, and SetArea adds the building
        // margins on top: an extent of 0 to 100 with margins of 5, then 10, on each side gives -15
        // to 115.
        buildingBounds->SetArea(simulationBounds->Area());
        set_CurrentBounds(buildingBounds);
        break;
    case kSimulation:
    case kPaused:
        set_CurrentBounds(simulationBounds);
        break;
    case kStopped:
        buildingBounds->SetArea(defaultArea);
        set_CurrentBounds(buildingBounds);
        break;
    default:
        break;
    }
    NotifyChanged();
}

void CameraInputController::UpdateAreas()
{
    const Rect extent = LevelExtent();
    simulationBounds->SetArea(extent);
    const Rect building = buildingBounds->Area();
    // A building area equal to defaultArea, which the stopped state passes in, is left alone; a
    // different one takes the new extent.
    if (building.get_x() != defaultArea.get_x() || building.get_y() != defaultArea.get_y() ||
        building.get_width() != defaultArea.get_width() || building.get_height() != defaultArea.get_height())
        buildingBounds->SetArea(extent);
}

Rect CameraInputController::LevelExtent()
{
    Ref<System::Array<QuarnEngine::Object>> markers =
        QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<BoundaryMarker>());
    if (!markers || markers->Length() == 0)
        ScriptRuntime::ThrowInvalidOperation(CameraInputValues::kEmptySequence);
    Vector2 low{0.0f, 0.0f};
    Vector2 high{0.0f, 0.0f};
    for (int32_t i = 0; i < markers->Length(); ++i)
    {
        const Vector3 p = ScriptRuntime::Cast<BoundaryMarker>((*markers)[i])->get_transform()->get_position();
        // The first marker seeds both corners; otherwise the initial zeros would count as a
        // marker. Markers at (10, 5) and (30, 25) give x 10, y 5, width 20 and height 20, while a
        // single marker gives zero size.
        low = i == 0 ? Vector2{p.x, p.y} : Vector2{std::min(low.x, p.x), std::min(low.y, p.y)};
        high = i == 0 ? Vector2{p.x, p.y} : Vector2{std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
}

void CameraInputController::FocusDefault()
{
    Ref<System::Array<QuarnEngine::Object>> points =
        QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<CameraViewPoint>());
    for (int32_t i = 0; points && i < points->Length(); ++i)
    {
        Ref<CameraViewPoint> point = ScriptRuntime::Cast<CameraViewPoint>((*points)[i]);
        if (point->viewId == 0)
        {
            FocusOn(point);
            return;
        }
    }
    const Vector2 centre = CurrentAreaCentre();
    FocusOnPosition(centre.x, centre.y, CameraInputValues::kDefaultFocusSize);
}

void CameraInputController::FocusIndex(int32_t index)
{
    Ref<System::Array<QuarnEngine::Object>> points =
        QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<CameraViewPoint>());
    for (int32_t i = 0; points && i < points->Length(); ++i)
    {
        Ref<CameraViewPoint> point = ScriptRuntime::Cast<CameraViewPoint>((*points)[i]);
        // The loop goes on after a match: view points sharing an id are each focused in turn, and
        // an unknown id requests no move.
        if (point->viewId == index)
            FocusOn(point);
    }
}

void CameraInputController::FocusOn(Ref<CameraViewPoint> point)
{
    const Vector3 p = point->get_transform()->get_position();
    FocusOnPosition(p.x, p.y, point->get_ViewSize());
}

void CameraInputController::FocusOnPosition(float x, float y, float size)
{
    cameraMover->ZoomTo(size, CameraInputValues::kFocusDuration);
    cameraMover->MoveTo(x, y, CameraInputValues::kFocusDuration);
}

bool CameraInputController::IsBuildingIdle()
{
    // No building interaction in the scene: nothing is pending.
    return !buildingInteraction || buildingInteraction->get_IsIdle();
}

bool CameraInputController::IsTouchInput()
{
    return deviceTracker && deviceTracker->get_Mode() == InputDevice::Touch;
}

bool CameraInputController::IsInputBlocked()
{
    // An active override lifts the block; without it, an unfinished building interaction holds
    // back unforced input.
    return !interactionOverride->active && !IsBuildingIdle();
}

void CameraInputController::HandleZoom(bool force, float amount)
{
    using namespace CameraInputValues;
    if (!currentBounds)
        return;
    const bool touching = PointerInputController::get_IsTouching();
    // Force skips each of these gates but still needs bounds. The drag test counts only while
    // touching, so a zoom made without touch can pass during a drag.
    if (!force && (IsInputBlocked() || (touching && levelController->dragging) || inputGate->blocked ||
                   !permissions->get_Permission14()))
        return;
    lastMoveForced = force;
    frameRateController->NotifyActivity(true);
    if (!force)
    {
        if (touching && IsTouchInput())
        {
            // Exactly two fingers zoom, about their midpoint: (100, 200) and (300, 400) zoom at
            // (200, 300). Other counts zoom nothing but still announce and return, so they do not
            // reach the cursor zoom below.
            if (QuarnEngine::Input::get_touchCount() == 2)
            {
                const Vector2 a = QuarnEngine::Input::GetTouch(0).get_position();
                const Vector2 b = QuarnEngine::Input::GetTouch(1).get_position();
                currentBounds->ZoomAt(zoomSpeed * amount, Vector2{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f});
            }
            NotifyChanged();
            return;
        }
        const LevelState state = broadcaster->get_State();
        // In these states the zoom holds the point under the cursor; other states, and forced
        // zooms, fall through to a zoom about the view centre.
        if (state == kBuilding || state == kStopped || state == kAltBuilding)
        {
            currentBounds->ZoomAt(zoomSpeed * amount, CameraCursor::ScreenPosition());
            NotifyChanged();
            return;
        }
    }
    currentBounds->Zoom(zoomSpeed * amount);
    NotifyChanged();
}

void CameraInputController::HandlePan(bool force, Vector2 position, Vector2 delta)
{
    if (!force && (IsInputBlocked() || inputGate->blocked || !panEnabled || !permissions->get_Permission15()))
        return;
    const Vector3 here = gameCamera->ScreenToWorld(position);
    const Vector3 before = gameCamera->ScreenToWorld(position - delta);
    const Vector2 worldDelta{here.x - before.x, here.y - before.y};
    lastMoveForced = force;
    frameRateController->NotifyActivity(true);
    // Negated because the camera moves against the drag, which makes the world seem to follow the
    // pointer; clamping before the pan yields the part the bounds allow.
    const Vector2 applied = currentBounds->ClampDelta(Vector2{-worldDelta.x, -worldDelta.y});
    // The allowed part also scales the pointer's move: for a drag of 80 pixels worth 4 world
    // units, of which the bounds allow 1, the pointer moves -1 / -4 * 80 = 20 pixels. An axis
    // without movement is not divided.
    currentBounds->Pan(applied);
    // The pointer follows the drag in proportion to how much of the camera move the bounds allowed.
    CameraCursor::MovePointerBy(Vector2{worldDelta.x == 0.0f ? 0.0f : applied.x / -worldDelta.x * delta.x,
                                        worldDelta.y == 0.0f ? 0.0f : applied.y / -worldDelta.y * delta.y});
    CameraCursor::PulseForCameraMove();
}

void CameraInputController::UpdateEdgeScroll()
{
    const Vector3 mouse = QuarnEngine::Input::get_mousePosition();
    UpdateEdgeScroll(Vector2{mouse.x, mouse.y},
                     Vector2{static_cast<float>(QuarnEngine::Screen::get_width()),
                             static_cast<float>(QuarnEngine::Screen::get_height())},
                     QuarnEngine::Time::get_deltaTime());
}

// Updates only edgeScrollVelocity; the camera is not moved here.
void CameraInputController::UpdateEdgeScroll(Vector2 mouse, Vector2 screen, float deltaTime)
{
    using CameraInputValues::kEdgeOutside;
    // One percent of the shorter side: 10.8 pixels on a 1920 by 1080 screen, so a mouse x from
    // 1909.2 up to, but not including, 1928 scrolls right.
    const float margin = std::min(screen.x * 0.01f, screen.y * 0.01f);
    Vector2 direction{0.0f, 0.0f};
    if (mouse.x < margin && mouse.x > -kEdgeOutside)
        direction.x = -1.0f;
    if (mouse.y < margin && mouse.y > -kEdgeOutside)
        direction.y = -1.0f;
    if (mouse.x >= screen.x - margin && mouse.x < screen.x + kEdgeOutside)
        direction.x = 1.0f;
    if (mouse.y >= screen.y - margin && mouse.y < screen.y + kEdgeOutside)
        direction.y = 1.0f;
    // Speed builds up while the mouse is at some edge. An axis that has left its edge keeps its
    // speed as long as the other is still at one; with both clear, the velocity drops to zero at
    // once.
    if (direction.x != 0.0f || direction.y != 0.0f)
        edgeScrollVelocity = Vector2{edgeScrollVelocity.x + direction.x * deltaTime * edgeScrollAcceleration,
                                     edgeScrollVelocity.y + direction.y * deltaTime * edgeScrollAcceleration};
    else
        edgeScrollVelocity = Vector2{0.0f, 0.0f};
    // Limits the length of the vector, not each axis, so scrolling from a corner has the same top
    // speed as from a side.
    edgeScrollVelocity = Vector2::ClampMagnitude(edgeScrollVelocity, edgeScrollMaxSpeed);
}
} // namespace Brenvik
