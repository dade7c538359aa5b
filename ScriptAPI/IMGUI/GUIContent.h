#pragma once
// QuarnEngine.GUIContent: what a control shows (a text, an image and a tooltip). One shared temporary
// serves the controls that take a plain string (TempText; valid until the next call, cleared at the end
// of every pass), and one shared empty content is compared by reference. Main thread.
#include "ScriptAPI/Core/Texture.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class GUIContent final : public System::Object
{
    SCRIPT_CLASS(GUIContent, System::Object)

public:
    void Ctor();
    void Ctor(ScriptRuntime::Ref<System::String> text);
    void Ctor(ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<Texture> image,
              ScriptRuntime::Ref<System::String> tooltip);
    // A copy of the source's three fields.
    void Ctor(ScriptRuntime::Ref<GUIContent> source);

    ScriptRuntime::Ref<System::String> get_text() { return m_Text; }
    void set_text(ScriptRuntime::Ref<System::String> value) { m_Text = value; }
    ScriptRuntime::Ref<Texture> get_image() { return m_Image; }
    void set_image(ScriptRuntime::Ref<Texture> value) { m_Image = value; }
    ScriptRuntime::Ref<System::String> get_tooltip() { return m_Tooltip; }
    void set_tooltip(ScriptRuntime::Ref<System::String> value) { m_Tooltip = value; }

    // The shared temporary holding the text and an empty tooltip.
    static ScriptRuntime::Ref<GUIContent> TempText(ScriptRuntime::Ref<System::String> text);
    // The shared temporary lets go of the last caller's text.
    static void ClearShared();
    // A new empty content.
    static ScriptRuntime::Ref<GUIContent> get_none();
    // The one content of controls that show nothing (never changed).
    static ScriptRuntime::Ref<GUIContent> get_emptyContent();

    ScriptRuntime::Ref<System::String> m_Text;
    ScriptRuntime::Ref<Texture> m_Image;
    ScriptRuntime::Ref<System::String> m_Tooltip;

private:
    static inline ScriptRuntime::Ref<GUIContent> s_Text;
    static inline ScriptRuntime::Ref<GUIContent> s_Empty;
};
} // namespace QuarnEngine
