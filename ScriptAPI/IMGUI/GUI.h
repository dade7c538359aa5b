#pragma once
// QuarnEngine.GUI, the immediate-mode GUI: buttons, labels, text fields and toggles in a
// rectangle, with or without a style, and textured quads. Controls are not drawn on this host: each
// call is recorded and the player's input is answered by the drawn text (ScriptAPI/IMGUI/GUIRecording.h);
// a texture goes to the engine's GUI quads (Runtime/Graphics/GUITextureQueue.h). Main thread.
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "ScriptAPI/Core/Rect.h"

namespace QuarnEngine
{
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
};
} // namespace QuarnEngine
