#include "ScriptAPI/IMGUI/GUI.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

namespace QuarnEngine
{
using ScriptRuntime::Ref;

namespace GUICpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Graphics__Internal_DrawTexture> s_DrawTexture(
    "QuarnEngine.Graphics::Internal_DrawTexture(QuarnEngine.Rect&,QuarnEngine.Texture)");
} // namespace GUICpp

bool GUI::Button(Rect position, Ref<System::String> text)
{
    return Button(position, text, Ref<GUIStyle>());
}

bool GUI::Button(Rect position, Ref<System::String> text, Ref<GUIStyle> style)
{
    return GUIRecording::RecordClickable(GUICallKind::Button, position, text, style);
}

void GUI::Label(Rect position, Ref<System::String> text)
{
    Label(position, text, Ref<GUIStyle>());
}

void GUI::Label(Rect position, Ref<System::String> text, Ref<GUIStyle> style)
{
    GUIRecording::RecordLabel(position, text, style);
}

Ref<System::String> GUI::TextField(Rect position, Ref<System::String> text)
{
    return TextField(position, text, Ref<GUIStyle>());
}

Ref<System::String> GUI::TextField(Rect position, Ref<System::String> text, Ref<GUIStyle> style)
{
    return GUIRecording::RecordTextField(position, text, style);
}

bool GUI::Toggle(Rect position, bool value, Ref<System::String> text)
{
    return Toggle(position, value, text, Ref<GUIStyle>());
}

bool GUI::Toggle(Rect position, bool value, Ref<System::String> text, Ref<GUIStyle> style)
{
    return GUIRecording::RecordClickable(GUICallKind::Toggle, position, text, style) ? !value : value;
}

// The script rectangle is the native's Rectf.
void GUI::DrawTexture(Rect position, Ref<Texture> image)
{
    GUICpp::s_DrawTexture.Get()(reinterpret_cast<const Rectf*>(&position), image.Get());
}
} // namespace QuarnEngine
