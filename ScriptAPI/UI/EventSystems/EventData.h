#pragma once
// The data an event system hands to the handlers it notifies: the root record (used or not), the base
// record naming its event system and that system's selection, the navigation move record and the pointer
// record (one finger or one mouse button), whose fields persist from frame to frame and so carry press,
// drag and click state; and a ray cast's result, a plain value. Input modules make the records once and
// reuse them; handlers must not keep them. Main thread.
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace QuarnEngine::UI
{
class BaseInputModule;
class BaseRaycaster;
class EventSystem;

enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};

enum class FramePressState : int32_t
{
    Pressed = 0,
    Released = 1,
    PressedAndReleased = 2,
    NotChanged = 3,
};

struct RaycastResult
{
    SCRIPT_STRUCT(RaycastResult)

    ScriptRuntime::Ref<GameObject> gameObject;
    ScriptRuntime::Ref<BaseRaycaster> raycaster;
    // From the caster's camera to the hit.
    float distance = 0.0f;
    // How many results the list held when this one was appended: the last tie-breaker of the ordering.
    float index = 0.0f;
    int32_t depth = 0;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
    Vector3 worldPosition{};
    Vector3 worldNormal{};
    Vector2 screenPosition{};
    int32_t displayIndex = 0;

    // The caster and the hit object are both alive.
    bool get_isValid() const;
    // Empties the result (normal up); the display index stays.
    void Clear();
    // Empty for a result that is not valid.
    ScriptRuntime::Ref<System::String> ToString() const;
};

class EventData : public System::Object
{
    SCRIPT_CLASS(EventData, System::Object)

public:
    virtual void Reset() { m_Used = false; }
    virtual void Use() { m_Used = true; }
    virtual bool get_used() { return m_Used; }

private:
    bool m_Used = false;
};

class BaseEventData : public EventData
{
    SCRIPT_CLASS(BaseEventData, EventData)

public:
    void Ctor(ScriptRuntime::Ref<EventSystem> eventSystem) { m_EventSystem = eventSystem; }

    // The owning system's current input module.
    ScriptRuntime::Ref<BaseInputModule> get_currentInputModule();
    // The owning system's selection; setting selects through it with this record as the data sent.
    ScriptRuntime::Ref<GameObject> get_selectedObject();
    void set_selectedObject(ScriptRuntime::Ref<GameObject> value);

    SCRIPT_HIDDEN const ScriptRuntime::Ref<EventSystem>& OwningSystem() const { return m_EventSystem; }

private:
    // Raises a null-reference error without a system.
    SCRIPT_HIDDEN EventSystem& RequireSystem();

    ScriptRuntime::Ref<EventSystem> m_EventSystem;
};

class AxisEventData : public BaseEventData
{
    SCRIPT_CLASS(AxisEventData, BaseEventData)

public:
    using BaseEventData::Ctor;

    Vector2 get_moveVector() { return m_MoveVector; }
    void set_moveVector(Vector2 value) { m_MoveVector = value; }
    MoveDirection get_moveDir() { return m_MoveDir; }
    void set_moveDir(MoveDirection value) { m_MoveDir = value; }

private:
    Vector2 m_MoveVector{};
    MoveDirection m_MoveDir = MoveDirection::None;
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

    using ObjectList = System::Collections::Generic::List<GameObject>;

    void Ctor(ScriptRuntime::Ref<EventSystem> eventSystem);
    // Records made outside a system (tests, the game's own casters) have none.
    void Ctor();

    ScriptRuntime::Ref<GameObject> get_pointerEnter() { return m_PointerEnter; }
    void set_pointerEnter(ScriptRuntime::Ref<GameObject> value) { m_PointerEnter = value; }
    ScriptRuntime::Ref<GameObject> get_pointerPress() { return m_PointerPress; }
    // A different object (or null) moves the previous one into lastPress.
    void set_pointerPress(ScriptRuntime::Ref<GameObject> value);
    ScriptRuntime::Ref<GameObject> get_lastPress() { return m_LastPress; }
    void set_lastPress(ScriptRuntime::Ref<GameObject> value) { m_LastPress = value; }
    ScriptRuntime::Ref<GameObject> get_rawPointerPress() { return m_RawPointerPress; }
    void set_rawPointerPress(ScriptRuntime::Ref<GameObject> value) { m_RawPointerPress = value; }
    ScriptRuntime::Ref<GameObject> get_pointerDrag() { return m_PointerDrag; }
    void set_pointerDrag(ScriptRuntime::Ref<GameObject> value) { m_PointerDrag = value; }
    RaycastResult get_pointerCurrentRaycast() { return m_CurrentRaycast; }
    void set_pointerCurrentRaycast(RaycastResult value) { m_CurrentRaycast = value; }
    RaycastResult get_pointerPressRaycast() { return m_PressRaycast; }
    void set_pointerPressRaycast(RaycastResult value) { m_PressRaycast = value; }
    bool get_eligibleForClick() { return m_EligibleForClick; }
    void set_eligibleForClick(bool value) { m_EligibleForClick = value; }
    int32_t get_pointerId() { return m_PointerId; }
    void set_pointerId(int32_t value) { m_PointerId = value; }
    Vector2 get_position() { return m_Position; }
    void set_position(Vector2 value) { m_Position = value; }
    Vector2 get_delta() { return m_Delta; }
    void set_delta(Vector2 value) { m_Delta = value; }
    Vector2 get_pressPosition() { return m_PressPosition; }
    void set_pressPosition(Vector2 value) { m_PressPosition = value; }
    SCRIPT_ATTR(Obsolete("Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition", false))
    Vector3 get_worldPosition() { return m_WorldPosition; }
    SCRIPT_ATTR(Obsolete("Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition", false))
    void set_worldPosition(Vector3 value) { m_WorldPosition = value; }
    SCRIPT_ATTR(Obsolete("Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal", false))
    Vector3 get_worldNormal() { return m_WorldNormal; }
    SCRIPT_ATTR(Obsolete("Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal", false))
    void set_worldNormal(Vector3 value) { m_WorldNormal = value; }
    float get_clickTime() { return m_ClickTime; }
    void set_clickTime(float value) { m_ClickTime = value; }
    int32_t get_clickCount() { return m_ClickCount; }
    void set_clickCount(int32_t value) { m_ClickCount = value; }
    Vector2 get_scrollDelta() { return m_ScrollDelta; }
    void set_scrollDelta(Vector2 value) { m_ScrollDelta = value; }
    bool get_useDragThreshold() { return m_UseDragThreshold; }
    void set_useDragThreshold(bool value) { m_UseDragThreshold = value; }
    bool get_dragging() { return m_Dragging; }
    void set_dragging(bool value) { m_Dragging = value; }
    InputButton get_button() { return m_Button; }
    void set_button(InputButton value) { m_Button = value; }

    // Every object that was sent an enter and no exit since.
    ScriptRuntime::Ref<ObjectList> hovered;

    bool IsPointerMoving() { return m_Delta.x * m_Delta.x + m_Delta.y * m_Delta.y > 0.0f; }
    bool IsScrolling() { return m_ScrollDelta.x * m_ScrollDelta.x + m_ScrollDelta.y * m_ScrollDelta.y > 0.0f; }
    // The event camera of the caster of the current (press) ray cast; null without a live caster.
    ScriptRuntime::Ref<Camera> get_enterEventCamera();
    ScriptRuntime::Ref<Camera> get_pressEventCamera();

    ScriptRuntime::Ref<System::String> ToString() override;

private:
    ScriptRuntime::Ref<GameObject> m_PointerEnter;
    ScriptRuntime::Ref<GameObject> m_PointerPress;
    ScriptRuntime::Ref<GameObject> m_LastPress;
    ScriptRuntime::Ref<GameObject> m_RawPointerPress;
    ScriptRuntime::Ref<GameObject> m_PointerDrag;
    RaycastResult m_CurrentRaycast{};
    RaycastResult m_PressRaycast{};
    bool m_EligibleForClick = false;
    int32_t m_PointerId = -1;
    Vector2 m_Position{};
    Vector2 m_Delta{};
    Vector2 m_PressPosition{};
    Vector3 m_WorldPosition{};
    Vector3 m_WorldNormal{};
    float m_ClickTime = 0.0f;
    int32_t m_ClickCount = 0;
    Vector2 m_ScrollDelta{};
    bool m_UseDragThreshold = true;
    bool m_Dragging = false;
    InputButton m_Button = InputButton::Left;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::MoveDirection)
SCRIPT_ENUM(QuarnEngine::UI::FramePressState)
SCRIPT_ENUM(QuarnEngine::UI::PointerEventData::InputButton)
