// The natives of the script classes QuarnEngine.Texture and QuarnEngine.Texture2D: a texture's data
// size, a new readable 2D texture for its script object (one image, with or without its mip chain),
// its format, its pixel access (the "not readable" exception for GetPixels, GetPixels32 and
// SetPixels32), Apply, Resize, the read of a rectangle of the active render target into image 0 and
// the built-in white texture. A null receiver or a destroyed texture raises NullReferenceException.
// Main thread.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TextureBindings
{
int32_t GetDataWidth(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Texture>(self).GetDataWidth();
}

int32_t GetDataHeight(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Texture>(self).GetDataHeight();
}

int32_t get_filterMode(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Texture>(self).GetFilterMode();
}

void set_filterMode(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<Texture>(self).SetFilterMode(value);
}

int32_t get_wrapMode(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Texture>(self).GetWrapModeU();
}

void set_wrapMode(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<Texture>(self).SetWrapMode(value);
}

void set_anisoLevel(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<Texture>(self).SetAnisoLevel(value);
}
} // namespace TextureBindings

namespace Texture2DBindings
{
// False (the engine's error logged) for a size or format the engine refuses; the script object then
// has no texture.
bool Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format, bool mipChain)
{
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipChain ? kTextureCreateMipmaps : 0, 1, -1))
    {
        DestroySingleObject(texture);
        return false;
    }
    texture->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AttachScriptingWrapper(self, texture);
    return true;
}

int32_t get_format(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Texture2D>(self).GetTextureFormat();
}

// The rectangle is in the active target's pixels, rows counted from the bottom, read into image 0 at
// (destX, destY) and clipped to the texture. The device's readback rows already run as the
// texture's, so nothing is flipped. The pixels land in the CPU copy; Apply uploads them.
void ReadPixelsImpl_Injected(ScriptingObjectPtr self, const Rectf* source, int32_t destX, int32_t destY,
                             bool recalculateMipMaps)
{
    Texture2D& texture = GetNativeOfScriptObject<Texture2D>(self);
    texture.ReadPixels(0, static_cast<int32_t>(source->x), static_cast<int32_t>(source->y),
                       static_cast<int32_t>(source->width), static_cast<int32_t>(source->height), destX, destY,
                       recalculateMipMaps ? 0x100u : 0u);
}

namespace
{
// Scripts may not touch the memory of a texture that keeps none.
Texture2D& ReadableTexture(ScriptingObjectPtr self)
{
    Texture2D& texture = GetNativeOfScriptObject<Texture2D>(self);
    if (!texture.GetIsReadable())
    {
        const core::string message = Format(
            "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the "
            "texture readable in the Texture Import Settings.",
            texture.GetName());
        ScriptingExceptionPtr exception = ScriptingCreateEngineException("%s", message.c_str());
        ScriptingRaiseException(exception != nullptr ? exception
                                                     : ScriptingCreateArgumentException("%s", message.c_str()));
    }
    return texture;
}

ScriptingArrayPtr NewColorArray(bool thirtyTwoBit, int32_t count)
{
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    ScriptingClassPtr element = classes != nullptr ? (thirtyTwoBit ? classes->color32 : classes->color) : nullptr;
    if (element == nullptr)
        ScriptingRaiseException(
            ScriptingCreateArgumentException("Cannot unmarshal. No scripting class type for element!"));
    return ScriptingArrayNew(element, thirtyTwoBit ? sizeof(ColorRGBA32) : sizeof(ColorRGBAf), count);
}
} // namespace

bool get_isReadable(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Texture2D>(self).GetIsReadable();
}

void ApplyImpl(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    GetNativeOfScriptObject<Texture2D>(self).Apply(updateMipmaps, makeNoLongerReadable);
}

void SetPixelImpl_Injected(ScriptingObjectPtr self, int32_t image, int32_t x, int32_t y, const ColorRGBAf* color)
{
    GetNativeOfScriptObject<Texture2D>(self).SetPixel(image, x, y, *color);
}

void GetPixelBilinearImpl_Injected(ScriptingObjectPtr self, int32_t image, float u, float v, ColorRGBAf* ret)
{
    *ret = ReadableTexture(self).GetPixelBilinear(image, u, v);
}

// Null, without a message, when width x height does not fit a count.
ScriptingArrayPtr GetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    const int64_t count = static_cast<int64_t>(width) * height;
    if (width < 0 || height < 0 || count > INT32_MAX)
        return nullptr;
    ScriptingArrayPtr array = NewColorArray(false, static_cast<int32_t>(count));
    texture.GetPixels(x, y, width, height, mipLevel,
                      static_cast<ColorRGBAf*>(ScriptingArrayGetElementAddress(array, sizeof(ColorRGBAf), 0)), 0);
    return array;
}

// Sized max(width >> level, m) x max(height >> level, m), m the format's minimum extent.
ScriptingArrayPtr GetPixels32(ScriptingObjectPtr self, int32_t mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    const int32_t levels = texture.GetMipmapCount();
    QUARN_FAIL_RETURN_IF(mipLevel < 0 || mipLevel >= levels, nullptr,
                         Format("GetPixels32 failed: invalid miplevel, must be between 0 and %d", levels - 1).c_str(),
                         texture.GetInstanceID());
    const int32_t minimum = GetTextureFormatMinimumExtent(texture.GetTextureFormat());
    const int32_t width = std::max(texture.GetDataWidth() >> mipLevel, minimum);
    const int32_t height = std::max(texture.GetDataHeight() >> mipLevel, minimum);
    ScriptingArrayPtr array = NewColorArray(true, width * height);
    texture.GetPixels32(mipLevel,
                        static_cast<ColorRGBA32*>(ScriptingArrayGetElementAddress(array, sizeof(ColorRGBA32), 0)),
                        width * height);
    return array;
}

void SetAllPixels32(ScriptingObjectPtr self, ScriptingArrayPtr colors, int32_t mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    const int32_t levels = texture.GetMipmapCount();
    QUARN_FAIL_RETURN_VOID_IF(
        mipLevel < 0 || mipLevel >= levels,
        Format("SetPixels32 failed: invalid miplevel, must be between 0 and %d", levels - 1).c_str(),
        texture.GetInstanceID());
    const int32_t count = colors != nullptr ? ScriptingArrayLength(colors) : 0;
    texture.SetPixels32(
        mipLevel,
        count > 0 ? static_cast<const ColorRGBA32*>(ScriptingArrayGetElementAddress(colors, sizeof(ColorRGBA32), 0))
                  : nullptr,
        count);
}

void SetPixelsImpl(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t width, int32_t height,
                   ScriptingArrayPtr colors, int32_t mipLevel, int32_t image)
{
    Texture2D& texture = GetNativeOfScriptObject<Texture2D>(self);
    const int32_t count = colors != nullptr ? ScriptingArrayLength(colors) : 0;
    texture.SetPixels(
        x, y, width, height,
        count > 0 ? static_cast<const ColorRGBAf*>(ScriptingArrayGetElementAddress(colors, sizeof(ColorRGBAf), 0))
                  : nullptr,
        count, mipLevel, image);
}

// A copy of the CPU pixels, every image and mip; without them an empty array, and for a texture that
// keeps none an error entry.
ScriptingArrayPtr GetRawTextureData(ScriptingObjectPtr self)
{
    Texture2D& texture = GetNativeOfScriptObject<Texture2D>(self);
    const SharedTextureData* data = texture.GetTextureData();
    const size_t size = data != nullptr ? data->GetDataSize() : 0;
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().byte, 1, static_cast<int32_t>(size));
    QUARN_FAIL_RETURN_IF(data == nullptr && !texture.GetIsReadable(), array,
                         "Texture needs to be marked as Read/Write to be able to GetRawTextureData in player",
                         texture.GetInstanceID());
    if (size > 0)
        std::memcpy(ScriptingArrayGetElementAddress(array, 1, 0), data->GetData(), size);
    return array;
}

// The current format and mipmap flag.
bool ResizeImpl(ScriptingObjectPtr self, int32_t width, int32_t height)
{
    Texture2D& texture = GetNativeOfScriptObject<Texture2D>(self);
    return texture.Resize(width, height, texture.GetTextureFormat(), texture.GetMipmapCount() > 1);
}

ScriptingObjectPtr get_whiteTexture()
{
    return GetOrCreateScriptingWrapper(GetWhiteTexture());
}
} // namespace Texture2DBindings
