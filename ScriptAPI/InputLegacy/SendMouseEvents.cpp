/*
 * Turns the mouse position and the left button into messages to scene objects. DoSendMouseEvents
 * empties the current hits, lets the cameras fill them through FindHits, and passes each slot to
 * SendEvents. There the hit is compared with the one from the previous call, for entering and
 * leaving, and with the one stored at the press, for dragging and releasing. Each hit kind has its
 * own slot in all three arrays, so the kinds don't affect one another. Those arrays carry state
 * from call to call.
 */
#include "ScriptAPI/InputLegacy/SendMouseEvents.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "ScriptAPI/Core/GUILayer.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/InputLegacy/CameraRaycastHelper.h"

#include <cmath>

namespace QuarnEngine
{
namespace SendMouseEventsCpp
{
using ScriptRuntime::Ref;

constexpr int32_t kLeftButton = 0;

// A message's name as the engine's message table fixes it, which behaviours implement.
Ref<System::String> MessageName(const MessageIdentifier& message)
{
    return System::String::FromUtf8(message.messageName);
}

// A camera with one of these flags paints over what was drawn before it, so its miss also hides
// the hits of earlier cameras.
bool ClearsOnMiss(CameraClearFlags flags)
{
    return flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor;
}

Ref<System::Array<HitInfo>> NewHits()
{
    return System::Array<HitInfo>::New(SendMouseEvents::kHitKindCount);
}

// The screen point the camera sees the mouse at, or false: the mouse on another display than the
// camera's, or outside the display's bounds.
bool EventPoint(const Ref<Camera>& camera, Vector3 mousePosition, Vector3& point)
{
    const Vector3 relative = Display::RelativeMouseAt(mousePosition);
    // A zero vector is taken as "no per-display position", and the plain mouse position is used
    // without the display checks.
    if (relative == Vector3{0.0f, 0.0f, 0.0f})
    {
        point = mousePosition;
        return true;
    }
    const int32_t display = static_cast<int32_t>(relative.z);
    const int32_t targetDisplay = camera->get_targetDisplay();
    if (display != targetDisplay)
        return false;
    float width = static_cast<float>(Screen::get_width());
    float height = static_cast<float>(Screen::get_height());
    Ref<System::Array<Display>> displays = Display::get_displays();
    // Display 0, or an index beyond the array, keeps the screen's size.
    if (targetDisplay > 0 && targetDisplay < displays->Length())
    {
        const Ref<Display>& shown = (*displays)[targetDisplay];
        width = static_cast<float>(shown->get_systemWidth());
        height = static_cast<float>(shown->get_systemHeight());
    }
    const float x = relative.x / width;
    const float y = relative.y / height;
    // Both edges count as inside. The negated form also rejects NaN, which 0 / 0 would give for a
    // display of zero width.
    if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f))
        return false;
    point = relative;
    return true;
}

void SetOrClearOnMiss(HitInfo& slot, const Ref<GameObject>& hit, const Ref<Camera>& camera, bool clearsOnMiss)
{
    if (hit)
        slot = HitInfo{hit, camera};
    else if (clearsOnMiss)
        slot = HitInfo{};
}
} // namespace SendMouseEventsCpp

// Needs a target, so callers test the hit with op_Implicit first.
void HitInfo::SendMessage(ScriptRuntime::Ref<System::String> name)
{
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

bool HitInfo::op_Implicit(HitInfo exists)
{
    return exists.target && exists.camera;
}

// The camera counts too: the same object seen through another camera is a different hit, and gets
// an exit and an enter message.
bool HitInfo::Compare(HitInfo lhs, HitInfo rhs)
{
    return Object::op_Equality(lhs.target, rhs.target) && Object::op_Equality(lhs.camera, rhs.camera);
}

void SendMouseEvents::SetMouseMoved()
{
    mouseUsed = true;
}

void SendMouseEvents::EnsureState()
{
    using namespace SendMouseEventsCpp;
    if (!lastHits)
        lastHits = NewHits();
    if (!mouseDownHits)
        mouseDownHits = NewHits();
    if (!currentHits)
        currentHits = NewHits();
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipRTCameras)
{
    EnsureState();
    const Vector3 mousePosition = Input::get_mousePosition();
    const int32_t count = Camera::get_allCamerasCount();
    // The array is reused until the number of cameras changes.
    if (!cameras || cameras->Length() != count)
        cameras = System::Array<Camera>::New(count);
    Camera::GetAllCameras(cameras);
    for (int32_t i = 0; i < currentHits->Length(); ++i)
        (*currentHits)[i] = HitInfo{};
    // When the mouse was already used, the slots stay empty. SendEvents still runs, so the object
    // under the mouse last time gets its exit message. The flag lasts for one call.
    if (!mouseUsed)
    {
        for (int32_t i = 0; i < cameras->Length(); ++i)
            FindHits((*cameras)[i], mousePosition, skipRTCameras);
    }
    for (int32_t i = 0; i < currentHits->Length(); ++i)
        SendEvents(i, (*currentHits)[i]);
    mouseUsed = false;
}

// Cameras are visited in array order and write to the same slots, so a later camera's hit replaces
// an earlier one.
void SendMouseEvents::FindHits(const ScriptRuntime::Ref<Camera>& camera, Vector3 mousePosition, int32_t skipRTCameras)
{
    using namespace SendMouseEventsCpp;
    if (!camera || (skipRTCameras != 0 && camera->get_targetTexture()))
        return;
    Vector3 point;
    if (!EventPoint(camera, mousePosition, point) || !camera->get_pixelRect().Contains(point))
        return;
    Ref<GUILayer> layer = camera->GetComponent<GUILayer>();
    if (layer)
    {
        Ref<GUIElement> element = layer->HitTest(point);
        (*currentHits)[kGUIElementHit] = element ? HitInfo{element->get_gameObject(), camera} : HitInfo{};
    }
    // An event mask of 0 skips the physics casts, but the GUI element found above stays.
    const int32_t eventMask = camera->get_eventMask();
    if (eventMask == 0)
        return;
    const Ray ray = camera->ScreenPointToRay(point);
    const float directionZ = ray.get_direction().z;
    // Stretches the clip range along the slanted ray: planes at 1 and 101 with a direction z of
    // 0.5 give 200. A z near 0 would divide by zero, so the distance is infinite.
    const float distance = Mathf::Approximately(0.0f, directionZ)
                               ? Mathf::Infinity
                               : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / directionZ);
    const int32_t layerMask = camera->get_cullingMask() & eventMask;
    const bool clearsOnMiss = ClearsOnMiss(camera->get_clearFlags());
    SetOrClearOnMiss((*currentHits)[kPhysicsHit], CameraRaycastHelper::RaycastTry(camera, ray, distance, layerMask),
                     camera, clearsOnMiss);
    SetOrClearOnMiss((*currentHits)[kPhysics2DHit],
                     CameraRaycastHelper::RaycastTry2D(camera, ray, distance, layerMask), camera, clearsOnMiss);
}

void SendMouseEvents::SendEvents(int32_t kind, HitInfo hit)
{
    using SendMouseEventsCpp::MessageName;
    const bool down = Input::GetMouseButtonDown(SendMouseEventsCpp::kLeftButton);
    const bool held = Input::GetMouseButton(SendMouseEventsCpp::kLeftButton);
    // A reference into the array, so the assignments below persist until the release.
    HitInfo& pressed = (*mouseDownHits)[kind];
    if (down)
    {
        if (HitInfo::op_Implicit(hit))
        {
            pressed = hit;
            pressed.SendMessage(MessageName(kOnMousePressed));
        }
    }
    else if (!held)
    {
        if (HitInfo::op_Implicit(pressed))
        {
            // A click needs the release over the object that was pressed, and is sent before the
            // release message. The release goes to the pressed object wherever the mouse is now.
            if (HitInfo::Compare(hit, pressed))
                pressed.SendMessage(MessageName(kOnMouseClicked));
            pressed.SendMessage(MessageName(kOnMouseReleased));
            pressed = HitInfo{};
        }
    }
    else if (HitInfo::op_Implicit(pressed))
        pressed.SendMessage(MessageName(kOnMouseDragged));

    HitInfo& last = (*lastHits)[kind];
    // Two empty hits also compare equal, hence the test before the hover message.
    if (HitInfo::Compare(hit, last))
    {
        if (HitInfo::op_Implicit(hit))
            hit.SendMessage(MessageName(kOnMouseHovering));
    }
    else
    {
        if (HitInfo::op_Implicit(last))
            last.SendMessage(MessageName(kOnMouseExited));
        if (HitInfo::op_Implicit(hit))
        {
            hit.SendMessage(MessageName(kOnMouseEntered));
            hit.SendMessage(MessageName(kOnMouseHovering));
        }
    }
    // Stored last, since the comparison above needs the previous hit.
    last = hit;
}
} // namespace QuarnEngine
