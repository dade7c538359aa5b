#pragma once
// VLD_Text: the text mesh package's text graphic: its string and the marks a new string sets, vertices
// (the glyph mesh is rebuilt) and layout (the size it asks for changes). SetText and the text setter
// do nothing for the text it holds, so a caller that must force a rebuild sets the empty text first. A
// new font asset sets both marks too; the one it holds, nothing.
// Nothing is drawn; the marks are what a canvas rebuild would read and clear. Main thread.
#include "Packages/Veldtype/VLD_FontAsset.h"
#include "ScriptAPI/UI/Graphic.h"

namespace Veldtype
{
class VLD_Text : public QuarnEngine::UI::Graphic
{
    SCRIPT_CLASS(VLD_Text, QuarnEngine::UI::Graphic)

public:
    // Never null: an unset text reads as empty.
    ScriptRuntime::Ref<System::String> get_text();
    void set_text(ScriptRuntime::Ref<System::String> value) { SetText(value); }
    // Null and empty are the same text.
    void SetText(ScriptRuntime::Ref<System::String> value);

    ScriptRuntime::Ref<VLD_FontAsset> get_font() { return m_Font; }
    void set_font(ScriptRuntime::Ref<VLD_FontAsset> value);

    bool IsVerticesDirty() { return m_VerticesDirty; }
    bool IsLayoutDirty() { return m_LayoutDirty; }
    // What a canvas rebuild does once it has read the marks.
    void ClearDirty();

private:
    ScriptRuntime::Ref<System::String> m_Text;
    ScriptRuntime::Ref<VLD_FontAsset> m_Font;
    bool m_VerticesDirty = false;
    bool m_LayoutDirty = false;
};
} // namespace Veldtype
