#include "ScriptAPI/Core/Texture2D.h"

#include "ScriptAPI/Core/TextureCreation.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <algorithm>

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
constinit InternalCall<Types::QuarnEngine_Texture2D__get_isReadable> s_IsReadable("QuarnEngine.Texture2D::get_isReadable()");
constinit InternalCall<Types::QuarnEngine_Texture2D__get_whiteTexture> s_WhiteTexture(
    "QuarnEngine.Texture2D::get_whiteTexture()");
constinit InternalCall<Types::QuarnEngine_Texture2D__ApplyImpl> s_Apply(
    "QuarnEngine.Texture2D::ApplyImpl(System.Boolean,System.Boolean)");
constinit InternalCall<Types::QuarnEngine_Texture2D__SetPixelImpl_Injected> s_SetPixel(
    "QuarnEngine.Texture2D::SetPixelImpl_Injected(System.Int32,System.Int32,System.Int32,QuarnEngine.Color&)");
constinit InternalCall<Types::QuarnEngine_Texture2D__GetPixelBilinearImpl_Injected> s_GetPixelBilinear(
    "QuarnEngine.Texture2D::GetPixelBilinearImpl_Injected(System.Int32,System.Single,System.Single,QuarnEngine.Color&)");
constinit InternalCall<Types::QuarnEngine_Texture2D__GetPixels> s_GetPixels(
    "QuarnEngine.Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32)");
constinit InternalCall<Types::QuarnEngine_Texture2D__SetPixelsImpl> s_SetPixels(
    "QuarnEngine.Texture2D::SetPixelsImpl(System.Int32,System.Int32,System.Int32,System.Int32,QuarnEngine.Color[],"
    "System.Int32,System.Int32)");
constinit InternalCall<Types::QuarnEngine_Texture2D__GetRawTextureData> s_GetRawTextureData(
    "QuarnEngine.Texture2D::GetRawTextureData()");
constinit InternalCall<Types::QuarnEngine_Texture2D__GetPixels32> s_GetPixels32(
    "QuarnEngine.Texture2D::GetPixels32(System.Int32)");
constinit InternalCall<Types::QuarnEngine_Texture2D__SetAllPixels32> s_SetPixels32(
    "QuarnEngine.Texture2D::SetAllPixels32(QuarnEngine.Color32[],System.Int32)");
constinit InternalCall<Types::QuarnEngine_Texture2D__ResizeImpl> s_Resize(
    "QuarnEngine.Texture2D::ResizeImpl(System.Int32,System.Int32)");

template <class T> ScriptingArrayPtr ArrayOf(const ScriptRuntime::Ref<System::Array<T>>& array)
{
    return array.IsNull() ? nullptr : array->Object();
}

int32_t MipWidth(Texture2D& texture, int32_t miplevel)
{
    return std::max(1, texture.get_width() >> miplevel);
}
int32_t MipHeight(Texture2D& texture, int32_t miplevel)
{
    return std::max(1, texture.get_height() >> miplevel);
}
} // namespace Texture2DCpp
using namespace Texture2DCpp;

void Texture2D::Ctor(int32_t width, int32_t height, TextureFormat format, bool mipChain)
{
    Texture::Ctor();
    if (!Texture2DCpp::s_Create.Get()(this, width, height, static_cast<int32_t>(format), mipChain))
        ThrowTextureCreationFailed();
}

void ThrowTextureCreationFailed()
{
    ScriptRuntime::ThrowArgument("Failed to create texture because of invalid parameters.");
}

int32_t Texture2D::get_width()
{
    return Texture2DCpp::s_GetWidth.Get()(this);
}

int32_t Texture2D::get_height()
{
    return Texture2DCpp::s_GetHeight.Get()(this);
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

namespace QuarnEngine
{
using ScriptRuntime::Ref;

bool Texture2D::get_isReadable()
{
    return s_IsReadable.Get()(this);
}

Ref<Texture2D> Texture2D::get_whiteTexture()
{
    return Ref<Texture2D>::FromObject(s_WhiteTexture.Get()());
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    s_Apply.Get()(this, updateMipmaps, makeNoLongerReadable);
}

void Texture2D::Apply(bool updateMipmaps)
{
    Apply(updateMipmaps, false);
}

void Texture2D::Apply()
{
    Apply(true, false);
}

void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    static_assert(sizeof(Color) == sizeof(ColorRGBAf));
    s_SetPixel.Get()(this, 0, x, y, reinterpret_cast<const ColorRGBAf*>(&color));
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    Color result{};
    s_GetPixelBilinear.Get()(this, 0, u, v, reinterpret_cast<ColorRGBAf*>(&result));
    return result;
}

Ref<System::Array<Color>> Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                               int32_t miplevel)
{
    return Ref<System::Array<Color>>::FromObject(s_GetPixels.Get()(this, x, y, blockWidth, blockHeight, miplevel));
}

Ref<System::Array<Color>> Texture2D::GetPixels(int32_t miplevel)
{
    return GetPixels(0, 0, MipWidth(*this, miplevel), MipHeight(*this, miplevel), miplevel);
}

Ref<System::Array<Color>> Texture2D::GetPixels()
{
    return GetPixels(0);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Ref<System::Array<Color>> colors,
                          int32_t miplevel)
{
    s_SetPixels.Get()(this, x, y, blockWidth, blockHeight, ArrayOf(colors), miplevel, 0);
}

void Texture2D::SetPixels(Ref<System::Array<Color>> colors, int32_t miplevel)
{
    SetPixels(0, 0, MipWidth(*this, miplevel), MipHeight(*this, miplevel), colors, miplevel);
}

void Texture2D::SetPixels(Ref<System::Array<Color>> colors)
{
    SetPixels(colors, 0);
}

Ref<System::Array<Color32>> Texture2D::GetPixels32(int32_t miplevel)
{
    return Ref<System::Array<Color32>>::FromObject(s_GetPixels32.Get()(this, miplevel));
}

Ref<System::Array<uint8_t>> Texture2D::GetRawTextureData()
{
    return Ref<System::Array<uint8_t>>::FromObject(s_GetRawTextureData.Get()(this));
}

Ref<System::Array<Color32>> Texture2D::GetPixels32()
{
    return GetPixels32(0);
}

void Texture2D::SetPixels32(Ref<System::Array<Color32>> colors, int32_t miplevel)
{
    s_SetPixels32.Get()(this, ArrayOf(colors), miplevel);
}

void Texture2D::SetPixels32(Ref<System::Array<Color32>> colors)
{
    SetPixels32(colors, 0);
}

bool Texture2D::Resize(int32_t width, int32_t height)
{
    return s_Resize.Get()(this, width, height);
}
} // namespace QuarnEngine
