/*
 * Two of the behaviours append a record per OnGUI call to Record::s_Calls, so a test can read who
 * ran, in what order and for which event. GUIProbe records what it saw first and only then applies
 * its other settings, so a pass that ends in an exception still leaves its entry. GUIControlProbe
 * records nothing itself and runs the body the test supplied.
 */
#include "Modules/IMGUI/Tests/IMGUITestScripts.h"

#include "Modules/IMGUI/GUIState.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"

namespace IMGUITests
{
namespace
{
constexpr int32_t kControlHint = 7;
}

void GUIProbe::OnGUI()
{
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetCurrentEvent();
    GUICallRecord call;
    call.label = m_Label.IsNull() ? std::string() : m_Label->ToUtf8();
    call.type = static_cast<int32_t>(event.type);
    call.filtered = static_cast<int32_t>(state.FilteredEventType());
    call.x = event.mousePosition.x;
    call.y = event.mousePosition.y;
    for (int32_t control = 0; control < m_Controls; ++control)
    {
        // With three controls and the flag set, a layout pass asks with hints 7, 8 and 9, any
        // other event with 7 and 9 only.
        const bool skipped = m_SkipMiddleInEvent && control == 1 && event.type != InputEventType::Layout;
        if (!skipped)
            call.ids.push_back(state.GetControlID(kControlHint + control, GUIFocusType::Keyboard));
    }
    if (!m_Button.IsNull())
        call.clicked = QuarnEngine::GUI::Button(QuarnEngine::Rect{0.0f, 0.0f, 100.0f, 20.0f}, m_Button);
    Record::s_Calls.push_back(call);
    if (event.type == InputEventType::Layout)
        state.m_Depth = m_Depth;
    if (!m_EnableOnGUI.IsNull())
        m_EnableOnGUI->set_enabled(true);
    if (m_Throw)
        ScriptRuntime::ThrowInvalidOperation("OnGUI failed");
    if (m_Exit)
    {
        ScriptRuntime::Ref<System::Exception> thrown = ScriptRuntime::New<QuarnEngine::ExitPassException>();
        // Each turn puts the previous exception inside a new one, so the exit exception ends up
        // innermost.
        for (int32_t wrap = 0; wrap < m_ExitWrappers; ++wrap)
        {
            thrown = ScriptRuntime::New<System::Reflection::TargetInvocationException>(
                System::String::FromUtf8("wrapped"), thrown);
        }
        ScriptRuntime::Raise(thrown);
    }
    // Not reached when m_Throw or m_Exit is set, as both leave the method above.
    if (m_UseType >= 0 && static_cast<int32_t>(event.type) == m_UseType)
        event.type = InputEventType::Used;
}

void GUIControlProbe::OnGUI()
{
    if (GUIControlBody())
        GUIControlBody()();
}

void GUIOnDisplays::OnGUI()
{
    GUICallRecord call;
    call.label = "displays";
    call.type = static_cast<int32_t>(GetGUIState().GetCurrentEvent().type);
    Record::s_Calls.push_back(call);
}
} // namespace IMGUITests
