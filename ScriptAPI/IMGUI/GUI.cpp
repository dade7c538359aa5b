/*
 * Draws labels and boxes, runs the clickable controls and passes GUI state to and from the native
 * side. A text overload wraps its string, adds a skin style where none was given and forwards to
 * the content overload; buttons and checkboxes then meet in HandleClickControl, while HoldButton
 * has its own event switch. Each call deals with the current event alone, so a click is spread
 * over several calls. What joins them is the mouse capture, stored natively under the control's
 * id, so a control must get the same id on the press, the repaints and the release.
 */
#include "ScriptAPI/IMGUI/GUI.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include <string>
#include <utility>

namespace QuarnEngine
{
namespace GUICpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// constinit makes the build fail unless these bindings are initialised at compile time, so none of
// them depends on the order in which source files run their static initialisers.
constinit InternalCall<QuarnEngine_GUI__get_color_Injected>
    s_get_color_Injected("QuarnEngine.GUI::get_color_Injected(QuarnEngine.Color&)");
constinit InternalCall<QuarnEngine_GUI__set_color_Injected>
    s_set_color_Injected("QuarnEngine.GUI::set_color_Injected(QuarnEngine.Color&)");
constinit InternalCall<QuarnEngine_GUI__set_contentColor_Injected>
    s_set_contentColor_Injected("QuarnEngine.GUI::set_contentColor_Injected(QuarnEngine.Color&)");
constinit InternalCall<QuarnEngine_GUI__set_changed> s_set_changed("QuarnEngine.GUI::set_changed(System.Boolean)");
constinit InternalCall<QuarnEngine_GUI__set_enabled> s_set_enabled("QuarnEngine.GUI::set_enabled(System.Boolean)");
constinit InternalCall<QuarnEngine_GUI__get_depth> s_get_depth("QuarnEngine.GUI::get_depth()");
constinit InternalCall<QuarnEngine_GUI__set_depth> s_set_depth("QuarnEngine.GUI::set_depth(System.Int32)");
constinit InternalCall<QuarnEngine_GUI__get_usePageScrollbars>
    s_get_usePageScrollbars("QuarnEngine.GUI::get_usePageScrollbars()");
constinit InternalCall<QuarnEngine_GUI__get_blendMaterial> s_get_blendMaterial("QuarnEngine.GUI::get_blendMaterial()");
constinit InternalCall<QuarnEngine_GUI__get_blitMaterial> s_get_blitMaterial("QuarnEngine.GUI::get_blitMaterial()");
constinit InternalCall<QuarnEngine_GUI__get_roundedRectMaterial>
    s_get_roundedRectMaterial("QuarnEngine.GUI::get_roundedRectMaterial()");
constinit InternalCall<QuarnEngine_GUI__GrabMouseControl>
    s_GrabMouseControl("QuarnEngine.GUI::GrabMouseControl(System.Int32)");
constinit InternalCall<QuarnEngine_GUI__HasMouseControl>
    s_HasMouseControl("QuarnEngine.GUI::HasMouseControl(System.Int32)");
constinit InternalCall<QuarnEngine_GUI__ReleaseMouseControl>
    s_ReleaseMouseControl("QuarnEngine.GUI::ReleaseMouseControl()");
constinit InternalCall<QuarnEngine_GUI__InternalRepaintEditorWindow>
    s_InternalRepaintEditorWindow("QuarnEngine.GUI::InternalRepaintEditorWindow()");

// The native getters return an untyped wrapper pointer; it is first held as an Object reference
// and then cast to Material.
ScriptRuntime::Ref<Material> MaterialOf(ScriptingObjectPtr wrapper)
{
    return ScriptRuntime::As<Material>(ScriptRuntime::Ref<System::Object>(wrapper));
}
} // namespace GUICpp

using ScriptRuntime::Ref;

namespace GUICpp
{
// The modifier keys that keep a key from activating a focused click control.
constexpr int32_t kModifierBits = static_cast<int32_t>(EventModifiers::Shift) |
                                  static_cast<int32_t>(EventModifiers::Control) |
                                  static_cast<int32_t>(EventModifiers::Alt) |
                                  static_cast<int32_t>(EventModifiers::Command);

// The skin slot a control without a style draws with.
enum class SkinSlot
{
    Label,
    Box,
    Button,
    Toggle,
};

// Whether the built-in skin was asked for and missing (asked once: a miss logs an error).
bool s_BuiltinSkinMissing = false;

// The current skin; before any skin is current, the built-in skin becomes current; null without one.
Ref<GUISkin> CurrentOrBuiltinSkin()
{
    Ref<GUISkin> skin = GUISkin::CurrentSkinOrNull();
    // Only the built-in lookup is blocked by the flag. The current skin is read again on each
    // call, so a skin installed after a miss is still picked up.
    if (!skin && !s_BuiltinSkinMissing)
    {
        skin = GUISkin::GetDefaultSkin();
        if (skin)
            GUISkin::ApplySkin(skin);
        else
            s_BuiltinSkinMissing = true;
    }
    return skin;
}

// The current skin's style of the slot; without a skin, the empty style.
Ref<GUIStyle> SkinStyle(SkinSlot slot)
{
    const Ref<GUISkin> skin = CurrentOrBuiltinSkin();
    // A null skin cannot be dereferenced for its slot, so the caller gets the empty style instead.
    if (!skin)
        return GUIStyle::get_emptyStyle();
    switch (slot)
    {
    case SkinSlot::Label:
        return skin->get_label();
    case SkinSlot::Box:
        return skin->get_box();
    case SkinSlot::Button:
        return skin->get_button();
    case SkinSlot::Toggle:
        return skin->get_toggle();
    }
    // Reached only by a value outside the four slots; it keeps the function from ending without a
    // return.
    return GUIStyle::get_emptyStyle();
}

bool IsActivationKey(const Ref<Event>& current)
{
    const KeyCode key = current->get_keyCode();
    const bool activating = key == KeyCode::Space || key == KeyCode::Return || key == KeyCode::KeypadEnter;
    // The mask is 1 + 2 + 4 + 8 = 15. Shift with Return gives 1 & 15 = 1 and is refused, while
    // Keypad Enter carrying Numeric gives 16 & 15 = 0 and activates. Caps lock (32) and the
    // function-key bit (64) are ignored in the same way.
    return activating && (static_cast<int32_t>(current->get_modifiers()) & kModifierBits) == 0;
}

} // namespace GUICpp

void GUI::Label(Rect position, Ref<System::String> text)
{
    Label(position, GUIContent::TempText(std::move(text)), GUICpp::SkinStyle(GUICpp::SkinSlot::Label));
}

void GUI::Label(Rect position, Ref<System::String> text, Ref<GUIStyle> style)
{
    Label(position, GUIContent::TempText(std::move(text)), std::move(style));
}

void GUI::Label(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    // The pass check runs first because DrawLabel dereferences the current event without a null
    // test.
    GUIUtility::RequireInsideOnGUI();
    DrawLabel(std::move(content), std::move(style), position);
}

void GUI::DrawLabel(Ref<GUIContent> content, Ref<GUIStyle> style, Rect position)
{
    const Ref<Event> current = Event::get_current();
    if (current->get_type() != EventType::Repaint)
        return;
    style->Draw(position, content, kGUINoControlID);
    GUIRecording::Record(GUICallKind::Label, position, content, style);
    const Ref<System::String> tooltip = content->get_tooltip();
    if (tooltip.IsNull() || tooltip->GetLength() == 0)
        return;
    const Vector2 mouse = current->get_mousePosition();
    // Both tests are needed because a rect can reach past its clip. With a label spanning x 0 to
    // 200 and a visible rect ending at 100, a mouse at x 150 is inside the label but over a hidden
    // part, so no tooltip is set.
    if (position.Contains(mouse) && GUIClip::get_visibleRect().Contains(mouse))
        GUIStyle::SetMouseTooltip(tooltip, position);
}

void GUI::DrawBox(Rect position, Ref<System::String> text)
{
    DrawBox(position, GUIContent::TempText(text), GUICpp::SkinStyle(GUICpp::SkinSlot::Box));
}

void GUI::DrawBox(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideOnGUI();
    // The id is reserved before the event type is tested. Returning first would reserve it on
    // repaints only, and the controls after this box would then get different ids on different
    // events.
    const int32_t id = GUIUtility::GetControlID(boxHint, FocusType::Passive);
    if (Event::get_current()->get_type() != EventType::Repaint)
        return;
    style->Draw(position, content, id);
    GUIRecording::Record(GUICallKind::Box, position, content, style);
}

bool GUI::Button(Rect position, Ref<System::String> text)
{
    return Button(position, GUIContent::TempText(text), GUICpp::SkinStyle(GUICpp::SkinSlot::Button));
}

bool GUI::Button(Rect position, Ref<System::String> text, Ref<GUIStyle> style)
{
    return Button(position, GUIContent::TempText(text), style);
}

bool GUI::Button(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    const int32_t id = GUIUtility::GetControlID(buttonHint, FocusType::Passive, position);
    return ButtonWithId(position, id, content, style);
}

bool GUI::ButtonWithId(Rect position, int32_t id, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideOnGUI();
    GUIRecording::Record(GUICallKind::Button, position, content, style);
    // Passing false for on turns the toggle logic into a button: the handler's "unchanged" result
    // is false and its "flipped" result is true.
    return HandleClickControlAtMouse(position, id, false, content, style);
}

bool GUI::Checkbox(Rect position, bool value, Ref<System::String> text)
{
    return Checkbox(position, value, GUIContent::TempText(text), GUICpp::SkinStyle(GUICpp::SkinSlot::Toggle));
}

bool GUI::Checkbox(Rect position, bool value, Ref<System::String> text, Ref<GUIStyle> style)
{
    return Checkbox(position, value, GUIContent::TempText(text), style);
}

bool GUI::Checkbox(Rect position, bool value, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideOnGUI();
    const int32_t id = GUIUtility::GetControlID(checkboxHint, FocusType::Passive, position);
    GUIRecording::Record(GUICallKind::Checkbox, position, content, style);
    // The checkbox stores nothing, so the caller must keep the result. With value true, a release
    // inside returns false once; if the caller drops that, the next call passes true again and the
    // click is lost.
    return HandleClickControlAtMouse(position, id, value, content, style);
}

// Unlike Button, one hold can return true many times: a press, three repaints with the mouse
// inside and a release inside give false, true, true, true, true.
bool GUI::HoldButton(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, FocusType focus)
{
    GUIUtility::RequireInsideOnGUI();
    const int32_t id = GUIUtility::GetControlID(holdButtonHint, focus, position);
    const Ref<Event> current = Event::get_current();
    const bool inside = position.Contains(current->get_mousePosition());
    switch (current->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (inside)
        {
            GUIUtility::set_hotControl(id);
            current->Use();
        }
        return false;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() != id)
            return false;
        // The capture ends before the position matters; if it were kept after a release outside,
        // this id would stay hot with no button down.
        GUIUtility::set_hotControl(0);
        current->Use();
        return inside;
    case EventType::Repaint:
        style->Draw(position, content, id, false, inside);
        GUIRecording::Record(GUICallKind::HoldButton, position, content, style);
        // Sliding off the rect pauses the result without dropping the capture, so sliding back
        // resumes it.
        return GUIUtility::get_hotControl() == id && inside;
    default:
        return false;
    }
}

bool GUI::HandleClickControlAtMouse(Rect position, int32_t id, bool on, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    const bool hover = position.Contains(Event::get_current()->get_mousePosition());
    return HandleClickControl(position, id, on, hover, content, style);
}

// The hover argument affects only the repaint. Presses and releases test the mouse against the
// rect themselves, so a caller passing a different hover changes the look and not the clicks.
bool GUI::HandleClickControl(Rect position, int32_t id, bool on, bool hover, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    const Ref<Event> current = Event::get_current();
    const bool inside = position.Contains(current->get_mousePosition());
    switch (current->get_type())
    {
    case EventType::MouseDown:
        if (inside)
        {
            // The press only takes the capture and leaves the value alone; the flip waits for the
            // release.
            GrabMouseControl(id);
            current->Use();
        }
        return on;
    case EventType::MouseUp:
        // A release counts only for the control that took the press, so pressing elsewhere and
        // letting go here does nothing.
        if (!HasMouseControl(id))
            return on;
        ReleaseMouseControl();
        current->Use();
        // Letting go outside cancels the click: the capture is already released and the event
        // used, but the value stays and changed is not set.
        if (!inside)
            return on;
        // The flag is only ever raised here, never cleared, so code that wants to detect a change
        // in one group of controls has to clear it beforehand.
        set_changed(true);
        return !on;
    case EventType::MouseDrag:
        // A held control uses up the drag although its value does not move, so that other controls
        // do not act on it.
        if (HasMouseControl(id))
            current->Use();
        return on;
    case EventType::KeyDown:
        // The key path ignores the mouse position and needs keyboard focus on this id. Nothing in
        // this function gives that focus, not even a click.
        if (!GUICpp::IsActivationKey(current) || GUIUtility::get_keyboardControl() != id)
            return on;
        current->Use();
        set_changed(true);
        return !on;
    case EventType::Repaint:
        style->Draw(position, content, id, on, hover);
        return on;
    default:
        return on;
    }
}

Color GUI::get_color()
{
    Color color{};
    // The cast requires Color and ColorRGBAf to share the same size and field order; changing
    // either one alone would scramble the channels.
    GUICpp::s_get_color_Injected(reinterpret_cast<ColorRGBAf*>(&color));
    return color;
}

void GUI::set_color(Color value)
{
    GUICpp::s_set_color_Injected(reinterpret_cast<const ColorRGBAf*>(&value));
}

void GUI::set_contentColor(Color value)
{
    GUICpp::s_set_contentColor_Injected(reinterpret_cast<const ColorRGBAf*>(&value));
}

void GUI::set_changed(bool value)
{
    GUICpp::s_set_changed(value);
}

void GUI::set_enabled(bool value)
{
    GUICpp::s_set_enabled(value);
}

int32_t GUI::get_depth()
{
    return GUICpp::s_get_depth();
}

void GUI::set_depth(int32_t value)
{
    GUICpp::s_set_depth(value);
}

bool GUI::get_usePageScrollbars()
{
    return GUICpp::s_get_usePageScrollbars();
}

Ref<Material> GUI::get_blendMaterial()
{
    return GUICpp::MaterialOf(GUICpp::s_get_blendMaterial());
}

Ref<Material> GUI::get_blitMaterial()
{
    return GUICpp::MaterialOf(GUICpp::s_get_blitMaterial());
}

Ref<Material> GUI::get_roundedRectMaterial()
{
    return GUICpp::MaterialOf(GUICpp::s_get_roundedRectMaterial());
}

void GUI::GrabMouseControl(int32_t id)
{
    GUICpp::s_GrabMouseControl(id);
}

bool GUI::HasMouseControl(int32_t id)
{
    return GUICpp::s_HasMouseControl(id);
}

void GUI::ReleaseMouseControl()
{
    GUICpp::s_ReleaseMouseControl();
}

void GUI::InternalRepaintEditorWindow()
{
    GUICpp::s_InternalRepaintEditorWindow();
}

Ref<GUISkin> GUI::get_currentSkin()
{
    GUIUtility::RequireInsideOnGUI();
    return GUICpp::CurrentOrBuiltinSkin();
}

void GUI::set_currentSkin(Ref<GUISkin> value)
{
    GUISkin::SetCurrentSkin(value);
}

Matrix4x4 GUI::get_userMatrix()
{
    // No copy of the matrix is kept here. Code that changes it for a few controls should read it
    // first and set it back afterwards.
    return GUIClip::GetMatrix();
}

void GUI::set_userMatrix(Matrix4x4 value)
{
    GUIClip::SetMatrix(value);
}
} // namespace QuarnEngine
