#pragma once
// The input modules that follow pointers: one pointer record per touch finger (by finger id) and one per
// mouse button (ids -1 left, -2 right, -3 middle), rebuilt from the touch or the mouse each frame with the
// hit under it, and the move and drag events that follow. A drag starts once the pointer has travelled
// the event system's threshold from its press, and cancels the pending click of a different pressed
// object. Records are reused frame to frame; a finished touch's record is removed. Main thread.
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

namespace QuarnEngine::UI
{
class PointerInputModule : public BaseInputModule
{
    SCRIPT_CLASS(PointerInputModule, BaseInputModule)

public:
    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;

    // One mouse button's press state this frame and its pointer record.
    class MouseButtonEventData : public System::Object
    {
        SCRIPT_CLASS(MouseButtonEventData, System::Object)

    public:
        bool PressedThisFrame();
        bool ReleasedThisFrame();

        FramePressState buttonState = FramePressState::Pressed;
        ScriptRuntime::Ref<PointerEventData> buttonData;
    };

    class ButtonState : public System::Object
    {
        SCRIPT_CLASS(ButtonState, System::Object)

    public:
        void Ctor();

        PointerEventData::InputButton get_button() { return m_Button; }
        void set_button(PointerEventData::InputButton value) { m_Button = value; }
        ScriptRuntime::Ref<MouseButtonEventData> get_eventData() { return m_EventData; }
        void set_eventData(ScriptRuntime::Ref<MouseButtonEventData> value) { m_EventData = value; }

    private:
        PointerEventData::InputButton m_Button = PointerEventData::InputButton::Left;
        ScriptRuntime::Ref<MouseButtonEventData> m_EventData;
    };

    // The tracked buttons, in the order they were first asked for.
    class MouseState : public System::Object
    {
        SCRIPT_CLASS(MouseState, System::Object)

    public:
        void Ctor();

        bool AnyPressesThisFrame();
        bool AnyReleasesThisFrame();
        // Starts tracking a button it has not tracked before.
        ScriptRuntime::Ref<ButtonState> GetButtonState(PointerEventData::InputButton button);
        void SetButtonState(PointerEventData::InputButton button, FramePressState stateForMouseButton,
                            ScriptRuntime::Ref<PointerEventData> data);

    private:
        ScriptRuntime::Ref<System::Collections::Generic::List<ButtonState>> m_TrackedButtons;
    };

    using PointerDataMap = System::Collections::Generic::Dictionary<int32_t, PointerEventData>;

    void Ctor();

    bool IsPointerOverGameObject(int32_t pointerId) override;
    ScriptRuntime::Ref<System::String> ToString() override;

    // True when the record was made by this call.
    bool GetPointerData(int32_t id, ScriptRuntime::Ref<PointerEventData>& data, bool create);
    void RemovePointerData(ScriptRuntime::Ref<PointerEventData> data);
    // The finger's record for this frame with its hit; a finger first seen this frame counts as pressed
    // whatever its phase, a cancelled one gets no hit.
    ScriptRuntime::Ref<PointerEventData> GetTouchPointerEventData(Touch input, bool& pressed, bool& released);
    void CopyFromTo(ScriptRuntime::Ref<PointerEventData> from, ScriptRuntime::Ref<PointerEventData> to);
    FramePressState StateForMouseButton(int32_t buttonId);
    ScriptRuntime::Ref<MouseState> GetMousePointerEventData();
    virtual ScriptRuntime::Ref<MouseState> GetMousePointerEventData(int32_t id);
    // The record of the pointer, or null; never makes one.
    ScriptRuntime::Ref<PointerEventData> GetLastPointerEventData(int32_t id);
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
    virtual void ProcessMove(ScriptRuntime::Ref<PointerEventData> pointerEvent);
    virtual void ProcessDrag(ScriptRuntime::Ref<PointerEventData> pointerEvent);
    // Exits for everything hovered, every record forgotten, the selection cleared.
    void ClearSelection();
    // A press on nothing selectable, or outside the selection, clears it.
    void DeselectIfSelectionChanged(ScriptRuntime::Ref<GameObject> currentOverGo, ScriptRuntime::Ref<BaseEventData> pointerEvent);

protected:
    // A press on the object under the pointer: click eligibility, the selection test, the enter events
    // when asked, the pressed object (the first down handler up the chain, else the nearest click
    // handler), the click count (0.3 s), the drag target.
    SCRIPT_HIDDEN void PressPointer(const ScriptRuntime::Ref<PointerEventData>& pointerEvent,
                                    const ScriptRuntime::Ref<GameObject>& currentOverGo, bool enterOnPress);
    // A release: up to the pressed object, the click when the release is over it, else the drop of a
    // drag in progress, the drag's end; the press and drag forgotten.
    SCRIPT_HIDDEN void ReleasePointer(const ScriptRuntime::Ref<PointerEventData>& pointerEvent,
                                      const ScriptRuntime::Ref<GameObject>& currentOverGo);

    // A touch's press (with its enter events) and release (with an exit to the first handler up from
    // what it entered).
    SCRIPT_HIDDEN void TouchPressSteps(const ScriptRuntime::Ref<PointerEventData>& pointerEvent, bool pressed, bool released);
    // Every direct touch of the frame: its record, press and release, then move and drag, or its record
    // removed once released. The record of the last press or release lands in inputPointerEvent.
    SCRIPT_HIDDEN void TouchSteps(ScriptRuntime::Ref<PointerEventData>& inputPointerEvent);

    ScriptRuntime::Ref<PointerDataMap> m_PointerData;

private:
    ScriptRuntime::Ref<MouseState> m_MouseState;
};
} // namespace QuarnEngine::UI
