#pragma once
// QuarnEngine.GUIStyle: the look a GUI call is drawn with (a name, the font style, the
// alignment, the font size and the normal state's text colour, GUIStyleState). A copy made from another
// style starts with its values and has a state of its own. Nothing is drawn on this host, so a style only
// travels with the recorded calls (ScriptAPI/IMGUI/GUIRecording.h). Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/FontStyle.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// How a style draws in one state of its control: its text colour (black by default).
class GUIStyleState final : public System::Object
{
    SCRIPT_CLASS(GUIStyleState, System::Object)

public:
    Color get_textColor() { return m_TextColor; }
    void set_textColor(Color value) { m_TextColor = value; }

    Color m_TextColor{0.0f, 0.0f, 0.0f, 1.0f};
};

class GUIStyle final : public System::Object
{
    SCRIPT_CLASS(GUIStyle, System::Object)

public:
    void Ctor() {}
    // A copy of other (a null other gives the defaults).
    void Ctor(ScriptRuntime::Ref<GUIStyle> other);

    ScriptRuntime::Ref<System::String> get_name() { return m_Name; }
    void set_name(ScriptRuntime::Ref<System::String> value) { m_Name = value; }
    FontStyle get_fontStyle() { return m_FontStyle; }
    void set_fontStyle(FontStyle value) { m_FontStyle = value; }
    TextAnchor get_alignment() { return m_Alignment; }
    void set_alignment(TextAnchor value) { m_Alignment = value; }
    int32_t get_fontSize() { return m_FontSize; }
    void set_fontSize(int32_t value) { m_FontSize = value; }
    // The state a control is drawn in when nothing happens to it (made on first use).
    ScriptRuntime::Ref<GUIStyleState> get_normal();
    void set_normal(ScriptRuntime::Ref<GUIStyleState> value) { m_Normal = value; }

    ScriptRuntime::Ref<System::String> m_Name;
    FontStyle m_FontStyle = FontStyle::Normal;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    int32_t m_FontSize = 0;
    ScriptRuntime::Ref<GUIStyleState> m_Normal;
};
} // namespace QuarnEngine
