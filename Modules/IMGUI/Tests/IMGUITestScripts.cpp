#include "Modules/IMGUI/Tests/IMGUITestScripts.h"

#include "Modules/IMGUI/GUIState.h"

#include "StandIns/ScriptRuntime/Exception.h"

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
    for (int32_t control = 0; control < m_Controls; ++control)
    {
        const bool skipped = m_SkipMiddleInEvent && control == 1 && event.type != InputEventType::Layout;
        if (!skipped)
            call.ids.push_back(state.GetControlID(kControlHint + control, GUIFocusType::Keyboard));
    }
    Record::s_Calls.push_back(call);
    if (event.type == InputEventType::Layout)
        state.m_Depth = m_Depth;
    if (!m_EnableOnGUI.IsNull())
        m_EnableOnGUI->set_enabled(true);
    if (m_Throw)
        ScriptRuntime::ThrowInvalidOperation("OnGUI failed");
    if (m_UseType >= 0 && static_cast<int32_t>(event.type) == m_UseType)
        event.type = InputEventType::Used;
}
} // namespace IMGUITests
