#include "ScriptAPI/Core/Texture2D.h"

#include "Runtime/Math/Rectf.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace Texture2DCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

constinit InternalCall<Types::QuarnEngine_Texture2D__Internal_CreateImpl> s_Create(
    "QuarnEngine.Texture2D::Internal_CreateImpl(QuarnEngine.Texture2D,System.Int32,System.Int32,System.Int32,System.Boolean)");
constinit InternalCall<Types::QuarnEngine_Texture__GetDataWidth> s_GetWidth("QuarnEngine.Texture::GetDataWidth()");
constinit InternalCall<Types::QuarnEngine_Texture__GetDataHeight> s_GetHeight("QuarnEngine.Texture::GetDataHeight()");
constinit InternalCall<Types::QuarnEngine_Texture2D__get_format> s_GetFormat("QuarnEngine.Texture2D::get_format()");
constinit InternalCall<Types::QuarnEngine_Texture2D__ReadPixelsImpl_Injected> s_ReadPixels(
    "QuarnEngine.Texture2D::ReadPixelsImpl_Injected(QuarnEngine.Rect&,System.Int32,System.Int32,System.Boolean)");
} // namespace Texture2DCpp
using namespace Texture2DCpp;

void Texture2D::Ctor(int32_t width, int32_t height, TextureFormat format, bool mipChain)
{
    Texture::Ctor();
    if (!s_Create.Get()(this, width, height, static_cast<int32_t>(format), mipChain))
        ScriptRuntime::ThrowArgument("Failed to create texture because of invalid parameters.");
}

int32_t Texture2D::get_width()
{
    return s_GetWidth.Get()(this);
}

int32_t Texture2D::get_height()
{
    return s_GetHeight.Get()(this);
}

TextureFormat Texture2D::get_format()
{
    return static_cast<TextureFormat>(s_GetFormat.Get()(this));
}

void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    static_assert(sizeof(Rect) == sizeof(Rectf));
    s_ReadPixels.Get()(this, reinterpret_cast<const Rectf*>(&source), destX, destY, recalculateMipMaps);
}

void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY)
{
    ReadPixels(source, destX, destY, true);
}
} // namespace QuarnEngine
