#pragma once
// QuarnEngine.GUI, the immediate-mode GUI's controls. A control function does all of one control for
// the event at hand: it reserves its control id (the same ids in the same order on every event type),
// reacts to the event, draws on a repaint and returns its value. Between events only the native GUI
// state remembers anything: the hot control (mouse capture) and the keyboard control. The state of the
// running pass (tint colours, enabled and changed flags, depth, the mouse capture, the GUI matrix) is
// the native GUI state of the display being dispatched, read and set through the natives; a texture
// goes to the engine's GUI quads (Runtime/Graphics/GUITextureQueue.h). Main thread.
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "StandIns/ScriptRuntime/DateTime.h"
#include "StandIns/ScriptRuntime/Delegate.h"

#include <cstdint>

namespace QuarnEngine
{
class GUISkin;
class Material;
class Texture;

namespace GUIControlHints
{
// FNV-1a of the name, as an int.
constexpr int32_t HashOf(const char* name)
{
    uint32_t hash = 2166136261u;
    for (; *name != '\0'; ++name)
        hash = (hash ^ static_cast<uint8_t>(*name)) * 16777619u;
    return static_cast<int32_t>(hash);
}
} // namespace GUIControlHints

class GUI final : public System::Object
{
    SCRIPT_CLASS(GUI, System::Object)

public:
    // A window's function, called with the window id.
    using WindowFunction = System::Action<int32_t>;

    // Controls without a style take the current skin's label, box, button or toggle style; the string
    // forms wrap their text in the shared temporary content (GUIContent::TempText).
    static void Label(Rect position, ScriptRuntime::Ref<System::String> text);
    static void Label(Rect position, ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<GUIStyle> style);
    static void Label(Rect position, ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style);
    // The drawing and tooltip half of a label: draws on a repaint and registers a tooltip when the mouse
    // is inside the rect and the visible rect of the innermost clip.
    static void DrawLabel(ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style, Rect position);
    // Reserves its id on every event type, draws on a repaint.
    static void DrawBox(Rect position, ScriptRuntime::Ref<System::String> text);
    static void DrawBox(Rect position, ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style);
    // True on the mouse-up inside after a press inside, or on space, return or keypad enter with
    // keyboard focus.
    static bool Button(Rect position, ScriptRuntime::Ref<System::String> text);
    static bool Button(Rect position, ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<GUIStyle> style);
    static bool Button(Rect position, ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style);
    // A button for an id the caller reserved.
    static bool ButtonWithId(Rect position, int32_t id, ScriptRuntime::Ref<GUIContent> content,
                             ScriptRuntime::Ref<GUIStyle> style);
    // The value, flipped by a click.
    static bool Checkbox(Rect position, bool value, ScriptRuntime::Ref<System::String> text);
    static bool Checkbox(Rect position, bool value, ScriptRuntime::Ref<System::String> text,
                         ScriptRuntime::Ref<GUIStyle> style);
    static bool Checkbox(Rect position, bool value, ScriptRuntime::Ref<GUIContent> content,
                         ScriptRuntime::Ref<GUIStyle> style);
    // True on each repaint while it holds the mouse with the mouse inside, and on the release inside.
    static bool HoldButton(Rect position, ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style,
                           FocusType focus);
    // The shared click handling: hover is whether the event's mouse lies in the rect.
    static bool HandleClickControlAtMouse(Rect position, int32_t id, bool on, ScriptRuntime::Ref<GUIContent> content,
                                          ScriptRuntime::Ref<GUIStyle> style);
    static bool HandleClickControl(Rect position, int32_t id, bool on, bool hover,
                                   ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style);
    // The single-line text input: reserves its keyboard-focus id and returns the text. Editing takes a
    // press inside (keyboard focus), typed characters and backspace, and hands the typed text back
    // whole on return or keypad enter, setting changed.
    static ScriptRuntime::Ref<System::String> TextInput(Rect position, ScriptRuntime::Ref<System::String> text);
    static ScriptRuntime::Ref<System::String> TextInput(Rect position, ScriptRuntime::Ref<System::String> text,
                                                        ScriptRuntime::Ref<GUIStyle> style);
    // The texture stretched over the rectangle; a null texture draws nothing.
    static void DrawTexture(Rect position, ScriptRuntime::Ref<Texture> image);
    // A clip of the position showing the view rect scrolled by the scroll position, which comes back
    // clamped to 0..max(view size - position size, 0) on each axis. No scroll bars and no wheel: the
    // caller moves it. The shift is in whole pixels, halves to even. One passive control id.
    static Vector2 BeginScrollArea(Rect position, Vector2 scrollPosition, Rect viewRect);
    // Closes the innermost open scroll area; without one raises InvalidOperationException.
    static void EndScrollArea();
    // Forgets the open scroll areas: a pass starts with none (a pass a script exception ended may
    // leave some open).
    static void ResetScrollAreas() { openScrollAreas = 0; }
    // A clip of the position with unshifted contents; a style or content other than the empty ones is
    // drawn behind it on a repaint. One passive control id.
    static void BeginClipGroup(Rect position, ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style);
    static void EndClipGroup();

    // Registers the window for this event with the current skin and returns where it is now; its
    // function runs later, from the dispatch's window passes.
    static Rect ShowWindow(int32_t id, Rect clientRect, ScriptRuntime::Ref<WindowFunction> func,
                           ScriptRuntime::Ref<GUIContent> title, ScriptRuntime::Ref<GUIStyle> style);
    static Rect ShowWindowWithSkin(int32_t id, Rect clientRect, ScriptRuntime::Ref<WindowFunction> func,
                                   ScriptRuntime::Ref<GUIContent> title, ScriptRuntime::Ref<GUIStyle> style,
                                   ScriptRuntime::Ref<GUISkin> skin, bool forceRectOnLayout);
    static Rect Internal_DoWindow(int32_t id, int32_t ownerInstanceId, Rect clientRect,
                                  ScriptRuntime::Ref<WindowFunction> func, ScriptRuntime::Ref<GUIContent> title,
                                  ScriptRuntime::Ref<GUIStyle> style, ScriptRuntime::Ref<System::Object> skin,
                                  bool forceRectOnLayout);
    // Inside a window function: a press in the position (window coordinates) drags the window by the
    // mouse's movement until the release. Outside a window function it does nothing.
    static void DragWindow(Rect position);
    // Called by the native window pass: runs the window function in the window's own layout cache and
    // skin, with a fixed-size top group on the layout event when forceRect is set; the skin current
    // before is current again afterwards.
    static void CallWindowDelegate(ScriptRuntime::Ref<WindowFunction> func, int32_t id, int32_t ownerInstanceId,
                                   ScriptRuntime::Ref<GUISkin> skin, int32_t forceRect, float width, float height,
                                   ScriptRuntime::Ref<GUIStyle> style);

    static Color get_color();
    static void set_color(Color value);
    // The tint of text and images only.
    static void set_contentColor(Color value);
    static void set_changed(bool value);
    // While off, controls see only repaint, layout and used events.
    static void set_enabled(bool value);
    // The drawing order of the running behaviour's GUI.
    static int32_t get_depth();
    static void set_depth(int32_t value);
    // Whether a press on a slider's trough pages toward the mouse.
    static bool get_usePageScrollbars();
    static ScriptRuntime::Ref<Material> get_blendMaterial();
    static ScriptRuntime::Ref<Material> get_blitMaterial();
    static ScriptRuntime::Ref<Material> get_roundedRectMaterial();
    // Mouse capture: grabbing makes the id the hot control.
    static void GrabMouseControl(int32_t id);
    static bool HasMouseControl(int32_t id);
    static void ReleaseMouseControl();
    static void InternalRepaintEditorWindow();
    // The skin of the controls without a style; a null or destroyed skin installs the built-in one, as
    // does reading it before any skin is current (null only without a built-in skin). Outside an OnGUI
    // pass both raise ArgumentException.
    static ScriptRuntime::Ref<GUISkin> get_currentSkin();
    static void set_currentSkin(ScriptRuntime::Ref<GUISkin> value);
    // The matrix that transforms all GUI drawing and input of the pass (GUIClip's).
    static Matrix4x4 get_userMatrix();
    static void set_userMatrix(Matrix4x4 value);
    static int32_t get_scrollBarTroughSide() { return scrollBarTroughSide; }
    static void set_scrollBarTroughSide(int32_t value) { scrollBarTroughSide = value; }

    static System::DateTime get_nextStepTime() { return nextStepTime; }
    static void set_nextStepTime(System::DateTime value) { nextStepTime = value; }

    // The scroll bar whose step button is held (0 none), the text input that owns the on-screen
    // keyboard (-1 none), and the side of the thumb the last trough press fell on.
    static inline int32_t scrollControlId = 0;
    static inline int32_t activeTextInputId = -1;
    static inline int32_t scrollBarTroughSide = 0;
    // How many scroll areas of the running pass are open.
    static inline int32_t openScrollAreas = 0;
    // When a held scroll-bar step button or slider trough steps again.
    static inline System::DateTime nextStepTime = System::DateTime::get_Now();
    // The control-kind hints of the control ids: distinct hashes of one name per kind.
    static inline int32_t boxHint = GUIControlHints::HashOf("Box");
    static inline int32_t buttonHint = GUIControlHints::HashOf("Button");
    static inline int32_t holdButtonHint = GUIControlHints::HashOf("HoldButton");
    static inline int32_t checkboxHint = GUIControlHints::HashOf("Checkbox");
    static inline int32_t sliderHint = GUIControlHints::HashOf("Slider");
    static inline int32_t clipGroupHint = GUIControlHints::HashOf("BeginClipGroup");
    static inline int32_t scrollAreaHint = GUIControlHints::HashOf("BeginScrollArea");
    static inline int32_t dragWindowHint = GUIControlHints::HashOf("DragWindow");
    // The window whose function runs (-1 none).
    static inline int32_t currentWindowId = -1;
};
} // namespace QuarnEngine
