#pragma once
// Script classes the canvas UI's event tests put on objects: a click handler that writes its name to a
// shared log and may throw, an enter and exit recorder, a select handler that selects another object from inside its event, an
// input module that logs its calls and says whether it wants to run, a ray caster that answers
// fixed hits, an input source whose touches, mouse, axes and buttons a test sets frame by frame, a
// control that logs the pointer, drag and navigation events it gets, and an object factory for the
// standard controls that makes nothing. The module "EventTests.dll" is generated from this header
// (Tests/Generated/EventTestScripts.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UI/EventSystems/BaseInput.h"
#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/Selectable.h"
#include "ScriptAPI/UI/StandardControls.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace EventTestScripts
{
// "<name>:<call>" per call.
inline std::vector<std::string>& CallLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

class ClickRecorder : public QuarnEngine::MonoBehaviour, public QuarnEngine::UI::IPointerClickHandler
{
    SCRIPT_CLASS(ClickRecorder, QuarnEngine::MonoBehaviour)

public:
    void OnPointerClick(ScriptRuntime::Ref<QuarnEngine::UI::PointerEventData> eventData) override
    {
        CallLog().push_back(m_Label + ":Click");
        if (m_Throws)
            ScriptRuntime::ThrowInvalidOperation("the recorder was told to throw");
    }
    SCRIPT_HIDDEN std::string m_Label;
    bool m_Throws = false;
};

class HoverRecorder : public QuarnEngine::MonoBehaviour,
                      public QuarnEngine::UI::IPointerEnterHandler,
                      public QuarnEngine::UI::IPointerExitHandler
{
    SCRIPT_CLASS(HoverRecorder, QuarnEngine::MonoBehaviour)

public:
    void OnPointerEnter(ScriptRuntime::Ref<QuarnEngine::UI::PointerEventData>) override { Record("Enter"); }
    void OnPointerExit(ScriptRuntime::Ref<QuarnEngine::UI::PointerEventData>) override { Record("Exit"); }
    SCRIPT_HIDDEN void Record(const char* call) { CallLog().push_back(get_name()->ToUtf8() + ":" + call); }
};

class SelectAnother : public QuarnEngine::MonoBehaviour, public QuarnEngine::UI::ISelectHandler
{
    SCRIPT_CLASS(SelectAnother, QuarnEngine::MonoBehaviour)

public:
    void OnSelect(ScriptRuntime::Ref<QuarnEngine::UI::BaseEventData> eventData) override
    {
        CallLog().push_back("Select");
        if (m_Other)
            QuarnEngine::UI::EventSystem::get_current()->SetSelectedGameObject(m_Other);
    }
    ScriptRuntime::Ref<QuarnEngine::GameObject> m_Other;
};

class RecordingModule : public QuarnEngine::UI::BaseInputModule
{
    SCRIPT_CLASS(RecordingModule, QuarnEngine::UI::BaseInputModule)

public:
    void Process() override { Record("Process"); }
    bool ShouldActivateModule() override { return m_Wants && BaseInputModule::ShouldActivateModule(); }
    void ActivateModule() override { Record("Activate"); }
    void DeactivateModule() override { Record("Deactivate"); }
    void UpdateModule() override { Record("Update"); }
    SCRIPT_HIDDEN void Record(const char* call) { CallLog().push_back(get_name()->ToUtf8() + ":" + call); }
    SCRIPT_HIDDEN void Hover(ScriptRuntime::Ref<QuarnEngine::UI::PointerEventData> data, ScriptRuntime::Ref<QuarnEngine::GameObject> target)
    {
        HandlePointerExitAndEnter(data, target);
    }
    bool m_Wants = true;
};

class FixedRaycaster : public QuarnEngine::UI::BaseRaycaster
{
    SCRIPT_CLASS(FixedRaycaster, QuarnEngine::UI::BaseRaycaster)

public:
    void Raycast(ScriptRuntime::Ref<QuarnEngine::UI::PointerEventData> eventData,
                 ScriptRuntime::Ref<QuarnEngine::UI::RaycastResults> resultAppendList) override
    {
        for (QuarnEngine::UI::RaycastResult hit : m_Hits)
        {
            hit.raycaster = ScriptRuntime::Ref<BaseRaycaster>(this);
            hit.index = static_cast<float>(resultAppendList->Count());
            resultAppendList->Add(hit);
        }
    }
    ScriptRuntime::Ref<QuarnEngine::Camera> get_eventCamera() override { return m_Camera; }
    int32_t get_sortOrderPriority() override { return m_SortOrder; }

    SCRIPT_HIDDEN std::vector<QuarnEngine::UI::RaycastResult> m_Hits;
    ScriptRuntime::Ref<QuarnEngine::Camera> m_Camera;
    int32_t m_SortOrder = kLowestPriority;
};

// Input as a test sets it; the mouse buttons' down and up flags are for the frame the test prepares.
class ScriptedInput : public QuarnEngine::UI::BaseInput
{
    SCRIPT_CLASS(ScriptedInput, QuarnEngine::UI::BaseInput)

public:
    bool get_mousePresent() override { return m_MousePresent; }
    bool GetMouseButtonDown(int32_t button) override { return m_MouseDown.count(button) > 0; }
    bool GetMouseButtonUp(int32_t button) override { return m_MouseUp.count(button) > 0; }
    bool GetMouseButton(int32_t button) override { return m_MouseHeld.count(button) > 0; }
    QuarnEngine::Vector2 get_mousePosition() override { return m_MousePosition; }
    QuarnEngine::Vector2 get_mouseScrollDelta() override { return m_Scroll; }
    bool get_touchSupported() override { return m_TouchSupported; }
    int32_t get_touchCount() override { return static_cast<int32_t>(m_Touches.size()); }
    QuarnEngine::Touch GetTouch(int32_t index) override { return m_Touches.at(static_cast<size_t>(index)); }
    float GetAxisRaw(ScriptRuntime::Ref<System::String> axisName) override
    {
        const auto found = m_Axes.find(axisName->ToUtf8());
        return found == m_Axes.end() ? 0.0f : found->second;
    }
    bool GetButtonDown(ScriptRuntime::Ref<System::String> buttonName) override
    {
        return m_ButtonsDown.count(buttonName->ToUtf8()) > 0;
    }

    // The next frame's presses and releases start empty; held buttons and axes stay.
    SCRIPT_HIDDEN void NextFrame()
    {
        m_MouseDown.clear();
        m_MouseUp.clear();
        m_ButtonsDown.clear();
    }
    SCRIPT_HIDDEN void SetTouch(int32_t fingerId, float x, float y, QuarnEngine::TouchPhase phase)
    {
        QuarnEngine::Touch touch{};
        touch.m_FingerId = fingerId;
        touch.m_Position = QuarnEngine::Vector2{x, y};
        touch.m_Phase = phase;
        touch.m_Type = QuarnEngine::TouchType::Direct;
        m_Touches.assign(1, touch);
    }

    SCRIPT_HIDDEN bool m_MousePresent = true;
    SCRIPT_HIDDEN bool m_TouchSupported = true;
    SCRIPT_HIDDEN std::set<int32_t> m_MouseDown;
    SCRIPT_HIDDEN std::set<int32_t> m_MouseUp;
    SCRIPT_HIDDEN std::set<int32_t> m_MouseHeld;
    QuarnEngine::Vector2 m_MousePosition{};
    QuarnEngine::Vector2 m_Scroll{};
    SCRIPT_HIDDEN std::vector<QuarnEngine::Touch> m_Touches;
    SCRIPT_HIDDEN std::map<std::string, float> m_Axes;
    SCRIPT_HIDDEN std::set<std::string> m_ButtonsDown;
};

// Logs "<name>:<event>" for pointer, drag and navigation events; a press logs its click count.
class EventRecorder : public QuarnEngine::MonoBehaviour,
                      public QuarnEngine::UI::IPointerDownHandler,
                      public QuarnEngine::UI::IPointerUpHandler,
                      public QuarnEngine::UI::IPointerClickHandler,
                      public QuarnEngine::UI::IBeginDragHandler,
                      public QuarnEngine::UI::IDragHandler,
                      public QuarnEngine::UI::IDropHandler,
                      public QuarnEngine::UI::ISelectHandler,
                      public QuarnEngine::UI::IUpdateSelectedHandler,
                      public QuarnEngine::UI::IMoveHandler,
                      public QuarnEngine::UI::ISubmitHandler,
                      public QuarnEngine::UI::ICancelHandler
{
    SCRIPT_CLASS(EventRecorder, QuarnEngine::MonoBehaviour)

public:
    using PointerData = ScriptRuntime::Ref<QuarnEngine::UI::PointerEventData>;
    using BaseData = ScriptRuntime::Ref<QuarnEngine::UI::BaseEventData>;

    void OnPointerDown(PointerData eventData) override { Record("Down"); }
    void OnPointerUp(PointerData eventData) override { Record("Up"); }
    void OnPointerClick(PointerData eventData) override { Record("Click" + std::to_string(eventData->get_clickCount())); }
    void OnBeginDrag(PointerData eventData) override { Record("BeginDrag"); }
    void OnDrag(PointerData eventData) override { Record("Drag"); }
    void OnDrop(PointerData eventData) override { Record("Drop"); }
    void OnSelect(BaseData eventData) override { Record("Select"); }
    void OnUpdateSelected(BaseData eventData) override
    {
        if (m_UseUpdate)
            eventData->Use();
    }
    void OnMove(ScriptRuntime::Ref<QuarnEngine::UI::AxisEventData> eventData) override { Record("Move"); }
    void OnSubmit(BaseData eventData) override { Record("Submit"); }
    void OnCancel(BaseData eventData) override { Record("Cancel"); }
    SCRIPT_HIDDEN void Record(const std::string& call) { CallLog().push_back(get_name()->ToUtf8() + ":" + call); }
    // A button's click listener; it may switch the button off.
    void OnButtonClicked()
    {
        Record("Listener");
        if (m_DisableOnClick)
            m_DisableOnClick->set_interactable(false);
    }

    bool m_UseUpdate = false;
    ScriptRuntime::Ref<QuarnEngine::UI::Selectable> m_DisableOnClick;
};

// Answers every request with no object.
class EmptyControlFactory final : public System::Object, public QuarnEngine::UI::ControlObjectFactory
{
    SCRIPT_CLASS(EmptyControlFactory, System::Object)

public:
    ScriptRuntime::Ref<QuarnEngine::GameObject> MakeObject(ScriptRuntime::Ref<System::String>,
                                                           ScriptRuntime::Ref<System::Array<System::Type>>) override
    {
        return {};
    }
};

// The module "EventTests.dll", after the UI module; once.
void RegisterEventTestScripts();
} // namespace EventTestScripts
