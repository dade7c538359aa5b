#pragma once
// The canvas UI's text graphic: its string and the marks a new string sets, vertices (the glyph mesh is
// rebuilt) and layout (the size it asks for changes). A set that changes nothing marks nothing, since
// labels refresh often with the same text. Nothing is drawn; the marks are what a canvas rebuild would
// read and clear. Main thread.
#include "ScriptAPI/UI/Graphic.h"

namespace QuarnEngine::UI
{
class Text : public MaskableGraphic
{
    SCRIPT_CLASS(Text, MaskableGraphic)

public:
    // Never null: an unset text reads as empty.
    ScriptRuntime::Ref<System::String> get_text();
    // Null and empty are the same text; emptying marks only the vertices, since the layout of no glyphs is
    // that of the text's empty box.
    void set_text(ScriptRuntime::Ref<System::String> value);

    void SetVerticesDirty() { m_VerticesDirty = true; }
    void SetLayoutDirty() { m_LayoutDirty = true; }
    bool IsVerticesDirty() { return m_VerticesDirty; }
    bool IsLayoutDirty() { return m_LayoutDirty; }
    // What a canvas rebuild does once it has read the marks.
    void ClearDirty();

private:
    ScriptRuntime::Ref<System::String> m_Text;
    bool m_VerticesDirty = false;
    bool m_LayoutDirty = false;
};
} // namespace QuarnEngine::UI
