#pragma once
// QuarnEngine.GUI, the immediate-mode GUI's controls. A control function does all of one control for
// the event at hand: it reserves its control id (the same ids in the same order on every event type),
// reacts to the event, draws on a repaint and returns its value. Between events the native GUI state
// remembers the hot control (mouse capture) and the keyboard control, and the controls that need more
// (sliders, scroll areas, text inputs) keep a state object under their id (ControlStateStore). The state of the
// running pass (tint colours, enabled and changed flags, depth, the mouse capture, the GUI matrix) is
// the native GUI state of the display being dispatched, read and set through the natives; a texture
// goes to the engine's GUI quads (Runtime/Graphics/GUITextureQueue.h). Main thread.
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector4.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUILayoutGroup.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "StandIns/ScriptRuntime/DateTime.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/GenericStack.h"
#include "StandIns/ScriptRuntime/Out.h"

#include <cstdint>

namespace QuarnEngine
{
class GUISkin;
class Material;
class TextEditor;
class Texture;

// How GUI.DrawImage fits an image to its rectangle.
enum class ImageScaleMode : int32_t
{
    Stretch = 0, // the whole image over the whole rectangle
    Crop = 1,    // the rectangle filled, the image cut evenly on two sides to keep its aspect
    Fit = 2,     // the whole image at its aspect, centred, the rest left empty
};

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
    // The single-line text input: reserves its keyboard-focus id and returns the text. Its editor (a
    // TextEditor kept under the id) is driven by the on-screen keyboard where the platform has one, else
    // by mouse and key events.
    static ScriptRuntime::Ref<System::String> TextInput(Rect position, ScriptRuntime::Ref<System::String> text);
    static ScriptRuntime::Ref<System::String> TextInput(Rect position, ScriptRuntime::Ref<System::String> text,
                                                        ScriptRuntime::Ref<GUIStyle> style);
    static void HandleTextInput(int32_t id, ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style,
                                Rect position);
    static void HandleTextInputOnTouchScreen(int32_t id, ScriptRuntime::Ref<GUIContent> content,
                                             ScriptRuntime::Ref<GUIStyle> style, Rect position,
                                             ScriptRuntime::Ref<TextEditor> editor);
    static void HandleTextInputWithKeys(int32_t id, ScriptRuntime::Ref<GUIContent> content,
                                        ScriptRuntime::Ref<GUIStyle> style, Rect position,
                                        ScriptRuntime::Ref<TextEditor> editor);

    // The image drawn on a repaint, scaled by the mode, tinted, with border widths and corner radii
    // (either one non-zero draws with the rounded-rect material). An image aspect of 0 takes the
    // texture's. A null or destroyed image logs a warning and draws nothing.
    static void DrawImage(Rect position, ScriptRuntime::Ref<Texture> image);
    static void DrawImage(Rect position, ScriptRuntime::Ref<Texture> image, ImageScaleMode scaleMode);
    static void DrawImage(Rect position, ScriptRuntime::Ref<Texture> image, ImageScaleMode scaleMode, bool alphaBlend);
    static void DrawImage(Rect position, ScriptRuntime::Ref<Texture> image, ImageScaleMode scaleMode, bool alphaBlend,
                          float imageAspect);
    static void DrawImage(Rect position, ScriptRuntime::Ref<Texture> image, ImageScaleMode scaleMode, bool alphaBlend,
                          float imageAspect, Color color, float borderWidth, float borderRadius);
    static void DrawImage(Rect position, ScriptRuntime::Ref<Texture> image, ImageScaleMode scaleMode, bool alphaBlend,
                          float imageAspect, Color color, Vector4 borderWidths, float borderRadius);
    static void DrawImage(Rect position, ScriptRuntime::Ref<Texture> image, ImageScaleMode scaleMode, bool alphaBlend,
                          float imageAspect, Color color, Vector4 borderWidths, Vector4 borderRadiuses);
    // The screen and texture rectangles of the mode; false (rects untouched) for an unknown mode.
    static bool ComputeImageRects(ImageScaleMode mode, Rect position, ScriptRuntime::Out<Rect> screenRect,
                                  ScriptRuntime::Out<Rect> sourceRect, float imageAspect);

    // Sliders: the value between the range ends (the end may be below the start), dragged by its thumb
    // or moved by presses on the track. Id 0 reserves one.
    static float HorizontalValueSlider(Rect position, float value, float leftValue, float rightValue);
    static float ValueSlider(Rect position, float value, float size, float start, float end,
                             ScriptRuntime::Ref<GUIStyle> slider, ScriptRuntime::Ref<GUIStyle> thumb, bool horizontal,
                             int32_t id);
    // Scroll bars: a slider whose thumb covers size, between two step buttons; the parts' styles are
    // the skin's styles named by the bar's name and a part suffix.
    static float HorizontalScrollBar(Rect position, float value, float size, float leftValue, float rightValue,
                                     ScriptRuntime::Ref<GUIStyle> style);
    static float VerticalScrollBar(Rect position, float value, float size, float topValue, float bottomValue,
                                   ScriptRuntime::Ref<GUIStyle> style);
    static float ScrollBarCore(Rect position, float value, float size, float leftValue, float rightValue,
                               ScriptRuntime::Ref<GUIStyle> slider, ScriptRuntime::Ref<GUIStyle> thumb,
                               ScriptRuntime::Ref<GUIStyle> minButton, ScriptRuntime::Ref<GUIStyle> maxButton,
                               bool horizontal);
    // Whether a held step button of the bar steps now: at the first repaint, then after 250 ms, then
    // at most every 30 ms.
    static bool ScrollBarStepButton(int32_t scrollerId, Rect position, ScriptRuntime::Ref<GUIStyle> style);
    // A clip of the position showing the view rect scrolled by the scroll position, with scroll bars
    // where the view does not fit (or always) and the scroll wheel at the end. The shift is in whole
    // pixels, halves to even. The area's state lives under its id; a wheel's move shows from the next
    // begin.
    static Vector2 BeginScrollArea(Rect position, Vector2 scrollPosition, Rect viewRect);
    static Vector2 BeginScrollArea(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                   bool alwaysShowVertical, ScriptRuntime::Ref<GUIStyle> horizontalScrollbar,
                                   ScriptRuntime::Ref<GUIStyle> verticalScrollbar,
                                   ScriptRuntime::Ref<GUIStyle> background);
    // Closes the innermost open scroll area; without one raises InvalidOperationException.
    static void EndScrollArea();
    static void EndScrollArea(bool handleScrollWheel);
    // Forgets the open scroll areas: a pass starts with none (a pass a script exception ended may
    // leave some open).
    static void ResetScrollAreas();
    // A clip of the position whose contents are shifted by the scroll offset; a style or content other
    // than the empty ones is drawn behind it on a repaint and takes the mouse over it. One passive id.
    static void BeginClipGroup(Rect position, ScriptRuntime::Ref<GUIContent> content,
                               ScriptRuntime::Ref<GUIStyle> style);
    static void BeginClipGroup(Rect position, ScriptRuntime::Ref<GUIContent> content,
                               ScriptRuntime::Ref<GUIStyle> style, Vector2 scrollOffset);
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
    // The states of the running pass's open scroll areas, innermost on top.
    static inline ScriptRuntime::Ref<System::Collections::Generic::Stack<ScrollViewState>> scrollAreaStates;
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

SCRIPT_ENUM(QuarnEngine::ImageScaleMode)
