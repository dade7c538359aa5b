#include "ScriptAPI/IMGUI/GUI.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

namespace QuarnEngine
{
namespace GUICpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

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

Ref<Material> MaterialOf(ScriptingObjectPtr wrapper)
{
    return ScriptRuntime::As<Material>(ScriptRuntime::Ref<System::Object>(wrapper));
}
} // namespace GUICpp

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
Color GUI::get_color()
{
    Color color{};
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

Matrix4x4 GUI::get_userMatrix()
{
    return GUIClip::GetMatrix();
}

void GUI::set_userMatrix(Matrix4x4 value)
{
    GUIClip::SetMatrix(value);
}
} // namespace QuarnEngine
