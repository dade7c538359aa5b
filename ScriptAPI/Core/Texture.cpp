#include "ScriptAPI/Core/Texture.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace TextureCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

constinit InternalCall<Types::QuarnEngine_Texture__get_filterMode> s_GetFilterMode("QuarnEngine.Texture::get_filterMode()");
constinit InternalCall<Types::QuarnEngine_Texture__set_filterMode> s_SetFilterMode(
    "QuarnEngine.Texture::set_filterMode(QuarnEngine.FilterMode)");
constinit InternalCall<Types::QuarnEngine_Texture__get_wrapMode> s_GetWrapMode("QuarnEngine.Texture::get_wrapMode()");
constinit InternalCall<Types::QuarnEngine_Texture__set_wrapMode> s_SetWrapMode(
    "QuarnEngine.Texture::set_wrapMode(QuarnEngine.TextureWrapMode)");
constinit InternalCall<Types::QuarnEngine_Texture__set_anisoLevel> s_SetAnisoLevel(
    "QuarnEngine.Texture::set_anisoLevel(System.Int32)");
constinit InternalCall<Types::QuarnEngine_Texture__GetDataWidth> s_GetDataWidth("QuarnEngine.Texture::GetDataWidth()");
constinit InternalCall<Types::QuarnEngine_Texture__GetDataHeight> s_GetDataHeight("QuarnEngine.Texture::GetDataHeight()");
} // namespace TextureCpp

int32_t Texture::GetDataWidth()
{
    return TextureCpp::s_GetDataWidth.Get()(this);
}

int32_t Texture::GetDataHeight()
{
    return TextureCpp::s_GetDataHeight.Get()(this);
}

FilterMode Texture::get_filterMode()
{
    return static_cast<FilterMode>(TextureCpp::s_GetFilterMode.Get()(this));
}

void Texture::set_filterMode(FilterMode value)
{
    TextureCpp::s_SetFilterMode.Get()(this, static_cast<int32_t>(value));
}

TextureWrapMode Texture::get_wrapMode()
{
    return static_cast<TextureWrapMode>(TextureCpp::s_GetWrapMode.Get()(this));
}

void Texture::set_wrapMode(TextureWrapMode value)
{
    TextureCpp::s_SetWrapMode.Get()(this, static_cast<int32_t>(value));
}

void Texture::set_anisoLevel(int32_t value)
{
    TextureCpp::s_SetAnisoLevel.Get()(this, value);
}
} // namespace QuarnEngine
