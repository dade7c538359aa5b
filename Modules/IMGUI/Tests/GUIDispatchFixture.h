/*
 * Runs probe behaviours through the GUI manager and hands back what happened as short lists a test
 * can compare. A test adds probes with Add, puts events on the global queue with Queue, drives the
 * manager itself, then reads Calls for the OnGUI calls made and QueuedTypes for the events still
 * waiting. The call record and the queue are global, so SetUp empties both; Calls also empties the
 * record as it reads, while QueuedTypes leaves the queue alone.
 */
#pragma once
// The fixture of the tests that run script behaviours through the GUI manager's dispatch: behaviours
// added on game objects of their own, events queued on the GUI event queue, and the record of the
// probes' OnGUI calls. The test environment (GUIDispatchTests.cpp) loads the module and the scripts.
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/Tests/IMGUITestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GUIDispatchTests
{
using IMGUITests::GUICallRecord;
using IMGUITests::GUIProbe;
using IMGUITests::Record;
using ScriptRuntime::Ref;

inline const char* TypeName(int32_t type)
{
    switch (static_cast<InputEventType>(type))
    {
    case InputEventType::MouseDown:
        return "MouseDown";
    case InputEventType::MouseUp:
        return "MouseUp";
    case InputEventType::MouseMove:
        return "MouseMove";
    case InputEventType::MouseDrag:
        return "MouseDrag";
    case InputEventType::KeyDown:
        return "KeyDown";
    case InputEventType::Repaint:
        return "Repaint";
    case InputEventType::Layout:
        return "Layout";
    case InputEventType::Used:
        return "Used";
    // Types without a case share this name, so two of them can't be told apart in a Calls list.
    default:
        return "other";
    }
}

class GUIDispatchTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    GUIDispatchTest()
        : ScriptAPIFixture({"QuarnEngine.IMGUIModule.dll", "QuarnEngine.InputLegacyModule.dll", "IMGUITests.dll"})
    {
    }

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // A failed assertion here ends SetUp, and the test body isn't run, so tests use the
        // manager without a null check.
        ASSERT_NE(GetGUIManager(), nullptr);
        Record::s_Calls.clear();
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        GetGUIEventManager().Clear();
        ScriptAPIFixture::TearDown();
    }

    // With layout false the behaviour gets event passes only, and no "label:Layout" shows up in
    // Calls.
    Ref<GUIProbe> Add(const char* label, int32_t depth = 0, bool layout = true)
    {
        GameObject& gameObject = MakeGameObject(label);
        Ref<GUIProbe> probe = WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<GUIProbe>();
        EXPECT_FALSE(probe.IsNull());
        probe->m_Label = System::String::FromUtf8(label);
        probe->m_Depth = depth;
        Native(probe)->SetUseGUILayout(layout);
        return probe;
    }
    static ::MonoBehaviour* Native(const Ref<GUIProbe>& probe)
    {
        return static_cast<::MonoBehaviour*>(probe->GetCachedPtr());
    }
    // A key press can be given as a character, such as 9 with modifiers 1 for Shift+Tab; the key
    // code and mouse position keep InputEvent's defaults.
    static void Queue(InputEventType type, int32_t display = 0, uint16_t character = 0, int32_t modifiers = 0)
    {
        InputEvent event(display);
        event.type = type;
        event.character = character;
        event.modifiers = modifiers;
        GetGUIEventManager().QueueEvent(event);
    }
    // "label:type" per OnGUI call since the last read.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (const GUICallRecord& call : Record::s_Calls)
            calls.push_back(call.label + ":" + TypeName(call.type));
        Record::s_Calls.clear();
        return calls;
    }
    static std::vector<InputEventType> QueuedTypes()
    {
        std::vector<InputEventType> types;
        const GUIEventManager& queue = GetGUIEventManager();
        for (size_t i = 0; i < queue.GetEventCount(); ++i)
            types.push_back(queue.GetEventAt(i).type);
        return types;
    }
    // Reads display 0 only; 0 means that no control has the keyboard.
    static int32_t KeyboardControl() { return GetGUIManager()->GetKeyboardState(0).keyboardControl; }
};

} // namespace GUIDispatchTests
