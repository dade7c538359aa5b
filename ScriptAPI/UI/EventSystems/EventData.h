#pragma once
// The data an event system hands to the controls it notifies: the base record of every event, a ray
// cast's result (the hit game object, its caster and its depth, 0 the top-most of that caster, with the
// distance, order, sorting, world point and normal and screen point its caster gives), and the
// pointer record with the pointer's screen position and the position of its press, its button, its
// click count, the ray cast now under the pointer, the cameras of the ray casts that entered the object
// and that saw the press, and whether a drag waits for the drag threshold. No input module fills them;
// their makers set the fields. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace QuarnEngine::UI
{
class BaseRaycaster;
class EventSystem;

struct RaycastResult
{
    SCRIPT_STRUCT(RaycastResult)

    ScriptRuntime::Ref<GameObject> gameObject;
    ScriptRuntime::Ref<BaseRaycaster> module;
    int32_t depth;
    // From the caster's eye to the hit; the caster's order of its hits.
    float distance = 0.0f;
    float index = 0.0f;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
    Vector3 worldPosition{};
    Vector3 worldNormal{};
    Vector2 screenPosition{};
    int32_t displayIndex = 0;
};

class BaseEventData : public System::Object
{
    SCRIPT_CLASS(BaseEventData, System::Object)

public:
    void Ctor() {}
    void Ctor(ScriptRuntime::Ref<EventSystem> eventSystem) { m_EventSystem = eventSystem; }

    ScriptRuntime::Ref<EventSystem> get_currentInputModule() { return m_EventSystem; }
    bool get_used() { return m_Used; }
    void Use() { m_Used = true; }
    void Reset() { m_Used = false; }

private:
    ScriptRuntime::Ref<EventSystem> m_EventSystem;
    bool m_Used = false;
};

class PointerEventData : public BaseEventData
{
    SCRIPT_CLASS(PointerEventData, BaseEventData)

public:
    enum class InputButton : int32_t
    {
        Left = 0,
        Right = 1,
        Middle = 2,
    };

    using BaseEventData::Ctor;

    Vector2 get_position() { return m_Position; }
    void set_position(Vector2 value) { m_Position = value; }
    InputButton get_button() { return m_Button; }
    void set_button(InputButton value) { m_Button = value; }
    ScriptRuntime::Ref<Camera> get_enterEventCamera() { return m_EnterEventCamera; }
    void set_enterEventCamera(ScriptRuntime::Ref<Camera> value) { m_EnterEventCamera = value; }
    ScriptRuntime::Ref<Camera> get_pressEventCamera() { return m_PressEventCamera; }
    void set_pressEventCamera(ScriptRuntime::Ref<Camera> value) { m_PressEventCamera = value; }
    bool get_useDragThreshold() { return m_UseDragThreshold; }
    void set_useDragThreshold(bool value) { m_UseDragThreshold = value; }
    Vector2 get_pressPosition() { return m_PressPosition; }
    void set_pressPosition(Vector2 value) { m_PressPosition = value; }
    int32_t get_clickCount() { return m_ClickCount; }
    void set_clickCount(int32_t value) { m_ClickCount = value; }
    RaycastResult get_pointerCurrentRaycast() { return m_CurrentRaycast; }
    void set_pointerCurrentRaycast(RaycastResult value) { m_CurrentRaycast = value; }

private:
    Vector2 m_Position{};
    InputButton m_Button = InputButton::Left;
    ScriptRuntime::Ref<Camera> m_EnterEventCamera;
    ScriptRuntime::Ref<Camera> m_PressEventCamera;
    bool m_UseDragThreshold = true;
    Vector2 m_PressPosition{};
    int32_t m_ClickCount = 0;
    RaycastResult m_CurrentRaycast{};
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::PointerEventData::InputButton)
