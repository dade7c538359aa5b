#pragma once
// The fixture of the control tests: a probe behaviour whose OnGUI runs the test's control body, a null
// graphics device, and the steps a control leaves behind while queued inputs are dispatched.
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/Tests/GUIDispatchFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

#include <functional>
#include <vector>

namespace GUIDispatchTests
{
using QuarnEngine::EventType;
using QuarnEngine::GUIStyle;
namespace GUIRecording = QuarnEngine::GUIRecording;

// One OnGUI call of an event pass (layout passes are left out): the event, the control's result, and
// what the call left behind.
struct Step
{
    EventType type = EventType::Layout;
    bool result = false;
    bool used = false;
    bool changed = false;
    int32_t hot = 0;
};

// An event queued at a mouse position, or a key down.
struct Input
{
    InputEventType type = InputEventType::MouseDown;
    float x = 0.0f;
    float y = 0.0f;
    int32_t keyCode = 0;
    int32_t modifiers = 0;
};

inline Input Press(float x, float y)
{
    return Input{InputEventType::MouseDown, x, y};
}

inline Input Release(float x, float y)
{
    return Input{InputEventType::MouseUp, x, y};
}

inline Input Drag(float x, float y)
{
    return Input{InputEventType::MouseDrag, x, y};
}

inline Input Key(int32_t keyCode, int32_t modifiers = 0)
{
    return Input{InputEventType::KeyDown, 10.0f, 10.0f, keyCode, modifiers};
}

class GUIControlTest : public GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        m_PreviousDevice = GetUncheckedGfxDevice();
        m_Device = CreateNullGfxDevice(kGfxRendererNull);
        SetGfxDevice(m_Device);
        GameObject& gameObject = MakeGameObject("controls");
        WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<IMGUITests::GUIControlProbe>();
        GUIRecording::Clear();
        GUIRecording::ClearInput();
    }
    void TearDown() override
    {
        IMGUITests::GUIControlBody() = nullptr;
        GetGUIState().m_SharedState->m_HotControl = 0;
        QuarnEngine::GUI::activeTextInputId = -1; // a text input a test left open
        GUIRecording::SetRecording(false);
        GUIRecording::Clear();
        GUIRecording::ClearInput();
        SetGfxDevice(m_PreviousDevice);
        QUARN_DELETE(m_Device, kMemGfxDevice);
        GUIDispatchTest::TearDown();
    }
    // The control's steps while the queued inputs are dispatched, then (with repaint) one repaint.
    std::vector<Step> Run(const std::function<bool()>& control, const std::vector<Input>& inputs, bool repaint = false)
    {
        std::vector<Step> steps;
        IMGUITests::GUIControlBody() = [&] {
            const Ref<QuarnEngine::Event> current = QuarnEngine::Event::get_current();
            const EventType type = current->get_rawType();
            const bool result = control();
            if (type == EventType::Layout)
                return;
            const GUIState& state = GetGUIState();
            steps.push_back(Step{type, result, current->get_rawType() == EventType::Used, state.m_Changed != 0,
                                 state.GetHotControl()});
        };
        for (const Input& input : inputs)
        {
            InputEvent event(0);
            event.type = input.type;
            event.mousePosition = Vector2f(input.x, input.y);
            event.keyCode = input.keyCode;
            event.modifiers = input.modifiers;
            GetGUIEventManager().QueueEvent(event);
        }
        GetGUIManager()->ProcessQueuedEvents();
        if (repaint)
            GetGUIManager()->RepaintDisplay(0);
        IMGUITests::GUIControlBody() = nullptr;
        return steps;
    }
    static Ref<GUIStyle> Style() { return GUIStyle::get_emptyStyle(); }

    GfxDevice* m_PreviousDevice = nullptr;
    GfxDevice* m_Device = nullptr;
};
} // namespace GUIDispatchTests
