#pragma once
// Script behaviours the GUI dispatch tests attach: each OnGUI call appends a line to one record with
// the behaviour's label, the event type it sees and the control ids it asked for; a behaviour can
// leave a GUI depth, use an event type, throw, or enable another behaviour; and the state objects the
// control state store's tests ask for. The module "IMGUITests.dll" is generated from this header
// (Tests/Generated/IMGUITestScripts.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace IMGUITests
{
struct GUICallRecord
{
    std::string label;
    int32_t type = 0;     // the raw event type seen
    int32_t filtered = 0; // the type script code reads
    float x = 0.0f;       // the event's mouse position
    float y = 0.0f;
    bool clicked = false; // its button reported a click
    std::vector<int32_t> ids;
};

struct Record
{
    static inline std::vector<GUICallRecord> s_Calls;
};

class GUIProbe : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GUIProbe, QuarnEngine::MonoBehaviour)

public:
    ScriptRuntime::Ref<System::String> m_Label;
    int32_t m_Depth = 0;
    // The event type this behaviour uses (-1: none).
    int32_t m_UseType = -1;
    // How many focusable controls it asks for, and whether the middle one is skipped outside layout passes.
    int32_t m_Controls = 2;
    bool m_SkipMiddleInEvent = false;
    bool m_Throw = false;
    // Leaves the pass with the exit-pass exception, inside that many reflection wrappers.
    bool m_Exit = false;
    int32_t m_ExitWrappers = 0;
    ScriptRuntime::Ref<QuarnEngine::Behaviour> m_EnableOnGUI;
    // Draws a button of this text when set.
    ScriptRuntime::Ref<System::String> m_Button;

    void OnGUI();
};

// The controls under test: each OnGUI call runs the body the test set (GUIControlBody).
class GUIControlProbe : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GUIControlProbe, QuarnEngine::MonoBehaviour)

public:
    void OnGUI();
};

inline std::function<void()>& GUIControlBody()
{
    static std::function<void()> body;
    return body;
}

// Runs for displays 1 and 3 only.
class GUIOnDisplays : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GUIOnDisplays, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(QuarnEngine::GUITargetAttribute(10)) void OnGUI();
};

// Two kinds of control state for the control state store: a new text input state starts with its
// cursor at -1, so a state made without its constructor shows.
class TextInputState final : public System::Object
{
    SCRIPT_CLASS(TextInputState, System::Object)

public:
    void Ctor()
    {
        System::Object::Ctor();
        m_Cursor = -1;
    }
    int32_t m_Cursor = 0;
};

class ScrollAreaState final : public System::Object
{
    SCRIPT_CLASS(ScrollAreaState, System::Object)

public:
    float m_Offset = 0.0f;
};

// Registers the module's classes (generated). Main thread, once, after the engine's modules.
void RegisterIMGUITestScripts();
} // namespace IMGUITests
