#pragma once
// QuarnEngine.GUI, the immediate-mode GUI: buttons, labels, text fields and toggles in a
// rectangle, with or without a style, and textured quads. Controls are not drawn on this host: each
// call is recorded and the player's input is answered by the drawn text (ScriptAPI/IMGUI/GUIRecording.h);
// a texture goes to the engine's GUI quads (Runtime/Graphics/GUITextureQueue.h). The state of the running
// pass (tint colours, enabled and changed flags, depth, the mouse capture, the GUI matrix) is the native
// GUI state of the display being dispatched, read and set through the natives. Main thread.
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

namespace QuarnEngine
{
class Material;
class Texture;

class GUI final : public System::Object
{
    SCRIPT_CLASS(GUI, System::Object)

public:
    // Whether the button was clicked.
    static bool Button(Rect position, ScriptRuntime::Ref<System::String> text);
    static bool Button(Rect position, ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<GUIStyle> style);
    static void Label(Rect position, ScriptRuntime::Ref<System::String> text);
    static void Label(Rect position, ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<GUIStyle> style);
    // The edited text (the text itself when not edited).
    static ScriptRuntime::Ref<System::String> TextField(Rect position, ScriptRuntime::Ref<System::String> text);
    static ScriptRuntime::Ref<System::String> TextField(Rect position, ScriptRuntime::Ref<System::String> text,
                                                        ScriptRuntime::Ref<GUIStyle> style);
    // The value, flipped by a click.
    static bool Toggle(Rect position, bool value, ScriptRuntime::Ref<System::String> text);
    static bool Toggle(Rect position, bool value, ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<GUIStyle> style);
    // The texture stretched over the rectangle; a null texture draws nothing.
    static void DrawTexture(Rect position, ScriptRuntime::Ref<Texture> image);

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
    // The matrix that transforms all GUI drawing and input of the pass (GUIClip's).
    static Matrix4x4 get_userMatrix();
    static void set_userMatrix(Matrix4x4 value);
    static int32_t get_scrollBarTroughSide() { return scrollBarTroughSide; }
    static void set_scrollBarTroughSide(int32_t value) { scrollBarTroughSide = value; }

    // The scroll bar whose step button is held (0 none), the text input that owns the on-screen
    // keyboard (-1 none), and the side of the thumb the last trough press fell on.
    static inline int32_t scrollControlId = 0;
    static inline int32_t activeTextInputId = -1;
    static inline int32_t scrollBarTroughSide = 0;
};
} // namespace QuarnEngine
