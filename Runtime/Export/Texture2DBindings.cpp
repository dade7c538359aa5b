// The natives of the script classes QuarnEngine.Texture and QuarnEngine.Texture2D: a texture's data
// size, a new readable 2D texture for its script object (one image, with or without its mip chain),
// its format, and the read of a rectangle of the active render target into image 0. A null receiver
// or a destroyed texture raises NullReferenceException. Main thread.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <cmath>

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

// The rectangle is in the active target's pixels, rows counted from the bottom; it must lie inside the
// target, and its destination inside the texture. The pixels land in the CPU copy; Apply uploads them.
void ReadPixelsImpl_Injected(ScriptingObjectPtr self, const Rectf* source, int32_t destX, int32_t destY,
                             bool recalculateMipMaps)
{
    Texture2D& texture = GetNativeOfScriptObject<Texture2D>(self);
    const int32_t x = static_cast<int32_t>(std::lround(source->x));
    const int32_t y = static_cast<int32_t>(std::lround(source->y));
    const int32_t width = static_cast<int32_t>(std::lround(source->width));
    const int32_t height = static_cast<int32_t>(std::lround(source->height));
    RenderTexture* active = RenderTexture::GetActive();
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    if (active != nullptr)
    {
        targetWidth = active->GetWidth();
        targetHeight = active->GetHeight();
    }
    else
    {
        targetWidth = GetGfxDevice().GetActiveRenderSurfaceWidth();
        targetHeight = GetGfxDevice().GetActiveRenderSurfaceHeight();
    }
    // A device that keeps no record of its targets (the null device) reports no size: only the
    // destination is checked then.
    const bool sizeKnown = targetWidth > 0 && targetHeight > 0;
    QUARN_FAIL_RETURN_VOID_IF(width <= 0 || height <= 0 || x < 0 || y < 0 ||
                                  (sizeKnown && (x + width > targetWidth || y + height > targetHeight)),
                              Format("Trying to read pixels out of bounds: (%d, %d, %d, %d) of a %d x %d target", x, y,
                                     width, height, targetWidth, targetHeight)
                                  .c_str(),
                              texture.GetInstanceID());
    ImageReference image;
    QUARN_FAIL_RETURN_VOID_IF(!texture.GetImageReference(0, 0, image), "ReadPixels: the texture is not readable",
                              texture.GetInstanceID());
    QUARN_FAIL_RETURN_VOID_IF(destX < 0 || destY < 0 || destX + width > image.width || destY + height > image.height,
                              Format("ReadPixels: (%d, %d) x (%d, %d) does not fit a %d x %d texture", destX, destY,
                                     width, height, image.width, image.height)
                                  .c_str(),
                              texture.GetInstanceID());
    QUARN_FAIL_RETURN_VOID_IF(!GetGfxDevice().ReadPixels(image, x, y, width, height, destX, destY),
                              "ReadPixels: the device could not read the target", texture.GetInstanceID());
    if (recalculateMipMaps)
        texture.RebuildMipMap();
}
} // namespace Texture2DBindings
