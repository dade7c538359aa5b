#include "ScriptAPI/IMGUI/GUI.h"

#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

namespace QuarnEngine
{
using ScriptRuntime::Ref;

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

// The whole image stretched over the rectangle, untinted, with the GUI texture material.
void GUI::DrawTexture(Rect position, Ref<Texture> image)
{
    Graphics::DrawTextureImpl(position, image, Rect{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 0, 0, Color{1.0f, 1.0f, 1.0f, 1.0f},
                              Ref<Material>(), -1);
}
} // namespace QuarnEngine
