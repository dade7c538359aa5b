/*
 * Implements the parts of the event records that do more than store a value. Selection and current
 * module are not held in a record but asked of its event system on each read, so they can change
 * while an event is being handled. The pointer record adds the press history, the cameras behind
 * its ray casts and a text dump. Destroyed objects count as null throughout, which is why
 * references are tested before use.
 */
#include "ScriptAPI/UI/EventSystems/EventData.h"

#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"

#include <string>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
std::string Utf8Of(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}

std::string ObjectText(const Ref<GameObject>& object)
{
    return object ? Utf8Of(object->ToString()) : std::string("null");
}

std::string Flag(bool value)
{
    return value ? "True" : "False";
}

// The caster is tested on its own, so a result whose hit object is gone still yields its camera.
Ref<Camera> CameraOf(const RaycastResult& result)
{
    return result.raycaster ? result.raycaster->get_eventCamera() : Ref<Camera>();
}
} // namespace

bool RaycastResult::get_isValid() const
{
    return static_cast<bool>(raycaster) && static_cast<bool>(gameObject);
}

void RaycastResult::Clear()
{
    gameObject = nullptr;
    raycaster = nullptr;
    distance = 0.0f;
    index = 0.0f;
    depth = 0;
    sortingLayer = 0;
    sortingOrder = 0;
    worldPosition = Vector3{};
    // A cleared result differs from a newly constructed one, whose normal is zero.
    worldNormal = Vector3{0.0f, 1.0f, 0.0f};
    screenPosition = Vector2{};
}

Ref<System::String> RaycastResult::ToString() const
{
    // This check also guards the calls on the caster below, which need it alive.
    if (!get_isValid())
        return System::String::FromUtf8("");
    std::string text = "Name: " + ObjectText(gameObject) + "\nmodule: " + Utf8Of(raycaster->ToString()) +
                       "\ndistance: " + std::to_string(distance) + "\nindex: " + std::to_string(index) +
                       "\ndepth: " + std::to_string(depth) + "\nworldNormal: " + Utf8Of(worldNormal.ToString()) +
                       "\nworldPosition: " + Utf8Of(worldPosition.ToString()) +
                       "\nscreenPosition: " + Utf8Of(screenPosition.ToString()) +
                       "\nmodule.sortOrderPriority: " + std::to_string(raycaster->get_sortOrderPriority()) +
                       "\nmodule.renderOrderPriority: " + std::to_string(raycaster->get_renderOrderPriority()) +
                       "\nsortingLayer: " + std::to_string(sortingLayer) + "\nsortingOrder: " + std::to_string(sortingOrder);
    return System::String::FromUtf8(text);
}

EventSystem& BaseEventData::RequireSystem()
{
    // A pointer record made without a system gets this error as soon as its selection or current
    // module is read or set.
    if (!m_EventSystem)
        ScriptRuntime::ThrowNullReference("the event data has no event system");
    return *m_EventSystem.Get();
}

Ref<BaseInputModule> BaseEventData::get_currentInputModule()
{
    return RequireSystem().get_currentInputModule();
}

Ref<GameObject> BaseEventData::get_selectedObject()
{
    return RequireSystem().get_currentSelectedGameObject();
}

void BaseEventData::set_selectedObject(Ref<GameObject> value)
{
    RequireSystem().SetSelectedGameObject(value, Ref<BaseEventData>(this));
}

void PointerEventData::Ctor(Ref<EventSystem> eventSystem)
{
    BaseEventData::Ctor(eventSystem);
    // The list must exist before the record reaches a module's hover handling, which uses it
    // without a null check.
    hovered = ScriptRuntime::New<ObjectList>();
}

void PointerEventData::Ctor()
{
    Ctor(Ref<EventSystem>());
}

void PointerEventData::set_pointerPress(Ref<GameObject> value)
{
    // Engine equality: a destroyed object equals null.
    if (!m_PointerPress && !value)
        return;
    // Setting the same object again must not touch the last press. Starting from null, setting A,
    // A, then B leaves the last press at null, null, then A.
    if (m_PointerPress && value && m_PointerPress.Get() == value.Get())
        return;
    // The old press has to be saved before the next line overwrites it. Setting null after B
    // therefore leaves B as the last press.
    m_LastPress = m_PointerPress;
    m_PointerPress = value;
}

Ref<Camera> PointerEventData::get_enterEventCamera()
{
    // Follows the latest ray cast, so it can change as the pointer moves, while the press camera
    // depends on the stored press ray cast.
    return CameraOf(m_CurrentRaycast);
}

Ref<Camera> PointerEventData::get_pressEventCamera()
{
    return CameraOf(m_PressRaycast);
}

Ref<System::String> PointerEventData::ToString()
{
    // Dead or missing objects print as null, and a ray cast that is not valid adds an empty text,
    // so the dump works at any stage of a pointer's life.
    std::string text = "<b>Position</b>: " + Utf8Of(m_Position.ToString()) + "\n<b>delta</b>: " + Utf8Of(m_Delta.ToString()) +
                       "\n<b>eligibleForClick</b>: " + Flag(m_EligibleForClick) +
                       "\n<b>pointerEnter</b>: " + ObjectText(m_PointerEnter) +
                       "\n<b>pointerPress</b>: " + ObjectText(m_PointerPress) +
                       "\n<b>lastPointerPress</b>: " + ObjectText(m_LastPress) +
                       "\n<b>pointerDrag</b>: " + ObjectText(m_PointerDrag) +
                       "\n<b>Use Drag Threshold</b>: " + Flag(m_UseDragThreshold) + "\n<b>Current Raycast:</b>\n" +
                       Utf8Of(m_CurrentRaycast.ToString()) + "\n<b>Press Raycast:</b>\n" + Utf8Of(m_PressRaycast.ToString());
    return System::String::FromUtf8(text);
}
} // namespace QuarnEngine::UI
