#pragma once
// The input module for touch, mouse and navigation: each frame it turns the touches (or, with none, the
// mouse) into press, release, click, move, drag and scroll events for the objects under the pointers, and
// the navigation axes and the submit and cancel buttons into events for the selection. A held direction
// moves at once, again after the repeat delay, then at the set rate. TouchInputModule is the older
// touch-only module kept for scenes that still hold it; without touch support it treats the left mouse
// button as a touch. Main thread.
#include "ScriptAPI/UI/EventSystems/PointerInputModule.h"

namespace QuarnEngine::UI
{
// The input settings' virtual axes and buttons the modules read by default; the engine's default input
// settings define them.
struct DefaultInputNames
{
    static constexpr const char* kHorizontalAxis = "Horizontal";
    static constexpr const char* kVerticalAxis = "Vertical";
    static constexpr const char* kSubmitButton = "Submit";
    static constexpr const char* kCancelButton = "Cancel";
};

class StandaloneInputModule : public PointerInputModule
{
    SCRIPT_CLASS(StandaloneInputModule, PointerInputModule)

public:
    void Ctor();

    ScriptRuntime::Ref<System::String> get_horizontalAxis() { return m_HorizontalAxis; }
    void set_horizontalAxis(ScriptRuntime::Ref<System::String> value) { m_HorizontalAxis = value; }
    ScriptRuntime::Ref<System::String> get_verticalAxis() { return m_VerticalAxis; }
    void set_verticalAxis(ScriptRuntime::Ref<System::String> value) { m_VerticalAxis = value; }
    ScriptRuntime::Ref<System::String> get_submitButton() { return m_SubmitButton; }
    void set_submitButton(ScriptRuntime::Ref<System::String> value) { m_SubmitButton = value; }
    ScriptRuntime::Ref<System::String> get_cancelButton() { return m_CancelButton; }
    void set_cancelButton(ScriptRuntime::Ref<System::String> value) { m_CancelButton = value; }
    float get_inputActionsPerSecond() { return m_InputActionsPerSecond; }
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    float get_repeatDelay() { return m_RepeatDelay; }
    void set_repeatDelay(float value) { m_RepeatDelay = value; }
    bool get_forceModuleActive() { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    SCRIPT_ATTR(Obsolete("allowActivationOnMobileDevice is obsolete: use forceModuleActive", false))
    bool get_allowActivationOnMobileDevice() { return m_ForceModuleActive; }
    SCRIPT_ATTR(Obsolete("allowActivationOnMobileDevice is obsolete: use forceModuleActive", false))
    void set_allowActivationOnMobileDevice(bool value) { m_ForceModuleActive = value; }
    SCRIPT_ATTR(Obsolete("Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.", false))
    int32_t get_inputMode() { return 0; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;

    // Always false: nothing selects on its own.
    bool ForceAutoSelect() { return false; }
    ScriptRuntime::Ref<GameObject> GetCurrentFocusedGameObject() { return m_CurrentFocusedGameObject; }

protected:
    // True on the desktop families (codes 1 to 3); this platform reports 0.
    bool ShouldIgnoreEventsOnNoFocus();
    void ReleaseMouse(ScriptRuntime::Ref<PointerEventData> pointerEvent, ScriptRuntime::Ref<GameObject> currentOverGo);
    // False without touches: the mouse is processed instead.
    bool ProcessTouchEvents();
    void ProcessTouchPress(ScriptRuntime::Ref<PointerEventData> pointerEvent, bool pressed, bool released);
    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
    Vector2 GetRawMoveVector();
    void ProcessMouseEvent();
    void ProcessMouseEvent(int32_t id);
    void ProcessMousePress(ScriptRuntime::Ref<MouseButtonEventData> data);

private:
    float m_PrevActionTime = 0.0f;
    Vector2 m_LastMoveVector{};
    int32_t m_ConsecutiveMoveCount = 0;
    Vector2 m_LastMousePosition{};
    Vector2 m_MousePosition{};
    ScriptRuntime::Ref<GameObject> m_CurrentFocusedGameObject;
    ScriptRuntime::Ref<PointerEventData> m_InputPointerEvent;

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_HorizontalAxis;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_VerticalAxis;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_SubmitButton;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_CancelButton;
    SCRIPT_ATTR(SerializeField) float m_InputActionsPerSecond = 10.0f;
    SCRIPT_ATTR(SerializeField) float m_RepeatDelay = 0.5f;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(FormerlySerializedAs("m_AllowActivationOnMobileDevice")) bool m_ForceModuleActive = false;
};

class SCRIPT_ATTR(Obsolete("TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule.", false))
    TouchInputModule : public PointerInputModule
{
    SCRIPT_CLASS(TouchInputModule, PointerInputModule)

public:
    bool get_forceModuleActive() { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    SCRIPT_ATTR(Obsolete("allowActivationOnStandalone is obsolete: use forceModuleActive", false))
    bool get_allowActivationOnStandalone() { return m_ForceModuleActive; }
    SCRIPT_ATTR(Obsolete("allowActivationOnStandalone is obsolete: use forceModuleActive", false))
    void set_allowActivationOnStandalone(bool value) { m_ForceModuleActive = value; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void DeactivateModule() override;
    void Process() override;
    ScriptRuntime::Ref<System::String> ToString() override;

    // The left mouse button stands in for a touch on a device without touch support.
    bool UseFakeInput();

private:
    SCRIPT_HIDDEN void FakeTouches();
    SCRIPT_HIDDEN void ProcessTouchPress(const ScriptRuntime::Ref<PointerEventData>& pointerEvent, bool pressed, bool released);

    Vector2 m_LastMousePosition{};
    Vector2 m_MousePosition{};
    ScriptRuntime::Ref<PointerEventData> m_InputPointerEvent;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(FormerlySerializedAs("m_AllowActivationOnStandalone")) bool m_ForceModuleActive = false;
};
} // namespace QuarnEngine::UI
