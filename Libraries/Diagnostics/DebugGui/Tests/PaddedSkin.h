#pragma once
// A current skin for GUI tests: plain styles in the box, button, toggle, label and text-field slots (the
// player's built-in skin is a resource tests do not load). Without a font, text measures as its padding
// alone, so the padding gives every row and line a size. Main thread.
#include "ScriptAPI/IMGUI/GUISkin.h"

namespace DiagnosticsTestSupport
{
// Applies the skin and returns it; the caller keeps its engine object for the test's length.
inline ScriptRuntime::Ref<QuarnEngine::GUISkin> ApplyPaddedSkin()
{
    const auto padded = []
    {
        const ScriptRuntime::Ref<QuarnEngine::GUIStyle> style = ScriptRuntime::New<QuarnEngine::GUIStyle>();
        style->get_padding()->set_left(2);
        style->get_padding()->set_right(3);
        style->get_padding()->set_top(4);
        style->get_padding()->set_bottom(6);
        return style;
    };
    const ScriptRuntime::Ref<QuarnEngine::ScriptableObject> made =
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<QuarnEngine::GUISkin>());
    if (made.IsNull())
        return nullptr;
    const ScriptRuntime::Ref<QuarnEngine::GUISkin> skin = ScriptRuntime::Cast<QuarnEngine::GUISkin>(made);
    skin->set_box(padded());
    skin->set_button(padded());
    skin->set_toggle(padded());
    skin->set_label(padded());
    skin->set_textField(padded());
    QuarnEngine::GUISkin::ApplySkin(skin);
    return skin;
}
} // namespace DiagnosticsTestSupport
