/*
 * Copies texels between textures, whole, by element and mip, or by region, and converts them to
 * another format by drawing. A copy validates first, then copies the CPU pixels when both sides
 * have them, then has the device copy its own texture. A render texture destination is then marked
 * so that its first activation keeps the copied texels. Conversion works on the device alone,
 * through a pooled render texture, and needs a draw function registered beforehand. A copy can
 * succeed without a device, whereas conversion is refused.
 */
#include "Runtime/Graphics/TextureCopy.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/ColorGamut.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cstring>

namespace TextureCopyCpp
{
// Null until SetTextureConversionDraw supplies it. ConvertTexture tests it, because
// ConvertIntoTemporary calls it without a check of its own.
TextureConversionDraw s_ConversionDraw = nullptr;

// A device copy defines the destination's texels. A render texture not activated since its creation
// still holds its surfaces' "don't care" load, which its first activation would apply to the
// copied texels (discarding or, on devices that avoid discards, clearing them).
void KeepCopiedTexels(Texture* dst)
{
    auto* target = dynamic_cast<RenderTexture*>(dst);
    if (target == nullptr)
        return;
    // The copy writes the surface behind the texture: the depth surface of a depth-format texture.
    RenderSurfaceBase* surface =
        target->HasDepthColorFormat() ? target->GetDepthSurface().object : target->GetColorSurface().object;
    // Memoryless surfaces are left out, as they have no stored contents to load.
    if (surface != nullptr && (surface->flags & kSurfaceMemoryless) == 0)
        surface->loadAction = kLoadActionLoad;
}

// One element's CPU pixels (mip 0 first, each mip after the other) and their texture format.
struct ElementData
{
    // Null when no CPU pixels were found; the callers then leave out the CPU part and use the
    // device alone.
    uint8_t* data = nullptr;
    int32_t format = 0; // texture format
};

// A type that matches no branch comes back with null data and format 0. The pointer refers to the
// texture's own pixels, so it must not be used after they are freed or replaced.
ElementData GetTextureElementData(Texture& texture, int32_t element)
{
    ElementData out;
    if (auto* texture2D = dynamic_cast<Texture2D*>(&texture))
    {
        // Unsharing comes before the lookup, so the pointer is taken from the data the texture
        // holds afterwards. A destination is written through that pointer.
        texture2D->UnshareTextureData();
        if (const SharedTextureData* pixels = texture2D->GetTextureData())
        {
            out.data = const_cast<uint8_t*>(pixels->GetData()) + pixels->GetImageSize() * static_cast<uint64_t>(element);
            out.format = pixels->GetFormat();
        }
    }
    else if (auto* array = dynamic_cast<Texture2DArray*>(&texture))
    {
        if (array->GetPixelData() != nullptr)
        {
            out.data = array->GetPixelData() + array->GetSliceDataSize() * static_cast<uint64_t>(element);
            out.format = GetLegacyTextureFormat(array->GetGraphicsFormat());
        }
    }
    else if (auto* volume = dynamic_cast<Texture3D*>(&texture))
    {
        out.data = volume->GetPixelData();
        out.format = out.data != nullptr ? GetLegacyTextureFormat(volume->GetGraphicsFormat()) : 0;
    }
    return out;
}

// Describes one mip inside an element's pixels without copying them; element.data must not be
// null. The offset is the size of the mips before it: in a 256x256 RGBA32 element, mip 1 starts at
// 256 * 256 * 4 = 262144 and is 128x128.
ImageReference MipImage(const Texture& texture, const ElementData& element, int32_t mip)
{
    const int32_t width = std::max(1, texture.GetDataWidth() >> mip);
    const int32_t height = std::max(1, texture.GetDataHeight() >> mip);
    uint8_t* data = element.data +
                    CalculateImageMipMapSize(texture.GetDataWidth(), texture.GetDataHeight(), element.format, mip);
    return ImageReference{element.format, width, height, GetTextureFormatRowBytes(width, element.format), data};
}

// A render texture may not have been created yet, so that is done here on demand, and the outcome
// is read from IsCreated rather than from Create. Other types pass at once.
bool IsReady(Texture& texture, const char* message)
{
    auto* renderTexture = dynamic_cast<RenderTexture*>(&texture);
    if (renderTexture == nullptr)
        return true;
    if (!renderTexture->IsCreated())
        renderTexture->Create();
    QUARN_FAIL_RETURN_IF(!renderTexture->IsCreated(), false, message, 0);
    return true;
}

bool ValidateCopyTextures(Texture* src, Texture* dst)
{
    QUARN_FAIL_RETURN_IF(src == nullptr, false, "Graphics.CopyTexture called with null source texture", 0);
    QUARN_FAIL_RETURN_IF(dst == nullptr, false, "Graphics.CopyTexture called with null destination texture", 0);
    return IsReady(*src, "Graphics.CopyTexture source render texture could not be created.") &&
           IsReady(*dst, "Graphics.CopyTexture destination render texture could not be created.");
}

// Indices are checked after the null tests, since the counts are read from the textures. Valid
// values run from 0 to count - 1: with 10 mips, level 9 passes and 10 is refused.
bool ValidateCopyElements(Texture* src, int32_t srcElement, int32_t srcMip, Texture* dst, int32_t dstElement,
                          int32_t dstMip)
{
    if (!ValidateCopyTextures(src, dst))
        return false;
    const int32_t srcMips = src->GetMipmapCount();
    const int32_t dstMips = dst->GetMipmapCount();
    const int32_t srcElements = GetTextureElementCount(*src);
    const int32_t dstElements = GetTextureElementCount(*dst);
    QUARN_FAIL_RETURN_IF(srcMip < 0 || srcMip >= srcMips, false,
                         Format("Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)",
                                srcMip, srcMips).c_str(), src->GetInstanceID());
    QUARN_FAIL_RETURN_IF(dstMip < 0 || dstMip >= dstMips, false,
                         Format("Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)",
                                dstMip, dstMips).c_str(), dst->GetInstanceID());
    QUARN_FAIL_RETURN_IF(srcElement < 0 || srcElement >= srcElements, false,
                         Format("Graphics.CopyTexture called with invalid source element index (got %i, have %i "
                                "elements/layers)", srcElement, srcElements).c_str(), src->GetInstanceID());
    QUARN_FAIL_RETURN_IF(dstElement < 0 || dstElement >= dstElements, false,
                         Format("Graphics.CopyTexture called with invalid destination element index (got %i, have %i "
                                "elements/layers)", dstElement, dstElements).c_str(), dst->GetInstanceID());
    // One texture may be both source and destination as long as the element or the mip differs;
    // copying a mip of an element onto itself is refused.
    QUARN_FAIL_RETURN_IF(src->GetTextureID() == dst->GetTextureID() && srcElement == dstElement && srcMip == dstMip,
                         false,
                         Format("Graphics.CopyTexture called with identical source and destination element (srcElement "
                                "%i, srcMip %i, dstElement %i, dstMip %i).", srcElement, srcMip, dstElement, dstMip)
                             .c_str(), src->GetInstanceID());
    return true;
}

int32_t MipSide(int32_t side, int32_t mip)
{
    // Sides halve with rounding down and stop at 1: 300 at mip 3 is 37, and 4 at mip 5 is 1.
    return std::max(1, side >> mip);
}

// Whether the CPU copy of a region must be skipped for a compressed side (warned).
bool WarnCompressed(const Texture& src, const ElementData& s, const Texture& dst, const ElementData& d)
{
    // The source is tested first, so two compressed sides give one warning. True tells the caller
    // to leave the CPU pixels alone; whether the device copy still happens is up to the caller.
    QUARN_WARN_RETURN_IF(IsCompressedTextureFormat(s.format), true,
                         Format("Graphics.CopyTexture with a region will not copy readable texture data for compressed "
                                "formats (source texture format %i)",
                                GetGraphicsFormatOfTextureFormat(s.format, false)).c_str(), src.GetInstanceID());
    QUARN_WARN_RETURN_IF(IsCompressedTextureFormat(d.format), true,
                         Format("Graphics.CopyTexture with a region will not copy readable texture data for compressed "
                                "formats (destination texture format %i)",
                                GetGraphicsFormatOfTextureFormat(d.format, false)).c_str(), dst.GetInstanceID());
    return false;
}
} // namespace TextureCopyCpp

int32_t GetTextureElementCount(const Texture& texture)
{
    // Cubemap is tested before Texture2D: if a cubemap is also a Texture2D, the later test would
    // answer 1 and the copies would refuse faces 1 to 5 as out of range.
    if (dynamic_cast<const Cubemap*>(&texture) != nullptr)
        return Cubemap::kFaceCount;
    if (dynamic_cast<const Texture2D*>(&texture) != nullptr)
        return 1;
    if (const auto* array = dynamic_cast<const Texture2DArray*>(&texture))
        return array->GetElementCount();
    if (const auto* cubes = dynamic_cast<const CubemapArray*>(&texture))
        return cubes->GetElementCount();
    if (const auto* volume = dynamic_cast<const Texture3D*>(&texture))
        return volume->GetElementCount();
    if (const auto* renderTexture = dynamic_cast<const RenderTexture*>(&texture))
        return renderTexture->GetElementCount();
    return 1;
}

// Type, device size, element count and mip count must match, but formats are not compared. For the
// CPU pixels an equal byte count is enough, and the bytes are taken over unconverted.
bool CopyTexture(Texture* src, Texture* dst)
{
    using namespace TextureCopyCpp;
    if (!ValidateCopyTextures(src, dst))
        return false;
    const int32_t id = src->GetInstanceID();
    QUARN_FAIL_RETURN_IF(src->GetDimension() != dst->GetDimension(), false,
                         Format("Graphics.CopyTexture called with mismatching texture types (src=%i dst=%i)",
                                src->GetDimension(), dst->GetDimension()).c_str(), id);
    const int32_t srcElements = GetTextureElementCount(*src);
    const int32_t dstElements = GetTextureElementCount(*dst);
    QUARN_FAIL_RETURN_IF(src->GetGLWidth() != dst->GetGLWidth() || src->GetGLHeight() != dst->GetGLHeight() ||
                             srcElements != dstElements,
                         false,
                         Format("Graphics.CopyTexture called with mismatching texture sizes (src %ix%ix%i dst %ix%ix%i)",
                                src->GetGLWidth(), src->GetGLHeight(), srcElements, dst->GetGLWidth(),
                                dst->GetGLHeight(), dstElements).c_str(), id);
    QUARN_FAIL_RETURN_IF(src->GetMipmapCount() != dst->GetMipmapCount(), false,
                         Format("Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                                src->GetMipmapCount(), dst->GetMipmapCount()).c_str(), id);
    QUARN_FAIL_RETURN_IF(src->GetTextureID() == dst->GetTextureID(), false,
                         "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.",
                         id);
    // A size mismatch ends the call before the device is involved, so a refusal here leaves the
    // device texture as it was.
    auto copyBytes = [&](uint8_t* from, uint64_t fromSize, uint8_t* to, uint64_t toSize) {
        QUARN_FAIL_RETURN_IF(fromSize != toSize, false,
                             Format("Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats "
                                    "are incompatible? (srcsize=%i dstsize=%i)",
                                    static_cast<int32_t>(fromSize), static_cast<int32_t>(toSize)).c_str(), id);
        memcpy(to, from, static_cast<size_t>(fromSize));
        return true;
    };
    auto* src2D = dynamic_cast<Texture2D*>(src);
    auto* dst2D = dynamic_cast<Texture2D*>(dst);
    if (src2D != nullptr && dst2D != nullptr)
    {
        // Both textures are unshared before either data pointer is fetched, so neither pointer can
        // be made stale by the other's unsharing.
        src2D->UnshareTextureData();
        dst2D->UnshareTextureData();
        SharedTextureData* from = const_cast<SharedTextureData*>(src2D->GetTextureData());
        SharedTextureData* to = dst2D->GetTextureDataForWrite();
        if (from != nullptr && to != nullptr &&
            !copyBytes(from->GetData(), from->GetImageSize() * from->GetImageCount(), to->GetData(),
                       to->GetImageSize() * to->GetImageCount()))
            return false;
    }
    // Equal dimensions do not guarantee equal classes, so both sides are cast. A render texture
    // paired with an array takes no CPU step and goes to the device alone.
    auto* srcArray = dynamic_cast<Texture2DArray*>(src);
    auto* dstArray = dynamic_cast<Texture2DArray*>(dst);
    if (srcArray != nullptr && dstArray != nullptr && srcArray->GetPixelData() != nullptr &&
        dstArray->GetPixelData() != nullptr &&
        !copyBytes(srcArray->GetPixelData(), srcArray->GetDataSize(), dstArray->GetPixelData(), dstArray->GetDataSize()))
        return false;
    auto* srcVolume = dynamic_cast<Texture3D*>(src);
    auto* dstVolume = dynamic_cast<Texture3D*>(dst);
    if (srcVolume != nullptr && dstVolume != nullptr && srcVolume->GetPixelData() != nullptr &&
        dstVolume->GetPixelData() != nullptr &&
        !copyBytes(srcVolume->GetPixelData(), srcVolume->GetDataSize(), dstVolume->GetPixelData(),
                   dstVolume->GetDataSize()))
        return false;
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        device->CopyTexture(src->GetTextureID(), dst->GetTextureID());
        KeepCopiedTexels(dst);
    }
    return true;
}

bool CopyTexture(Texture* src, int32_t srcElement, Texture* dst, int32_t dstElement)
{
    using namespace TextureCopyCpp;
    if (!ValidateCopyElements(src, srcElement, 0, dst, dstElement, 0))
        return false;
    QUARN_FAIL_RETURN_IF(src->GetMipmapCount() != dst->GetMipmapCount(), false,
                         Format("Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                                src->GetMipmapCount(), dst->GetMipmapCount()).c_str(), src->GetInstanceID());
    // Each level is validated again and copied on its own. A level that fails ends the loop, with
    // the levels before it already copied.
    for (int32_t mip = 0; mip < src->GetMipmapCount(); ++mip)
        if (!CopyTexture(src, srcElement, mip, dst, dstElement, mip))
            return false;
    return true;
}

// Sizes are compared at the chosen mips, so differently sized textures can be paired: mip 1 of a
// 256x256 source fits mip 0 of a 128x128 destination.
bool CopyTexture(Texture* src, int32_t srcElement, int32_t srcMip, Texture* dst, int32_t dstElement, int32_t dstMip)
{
    using namespace TextureCopyCpp;
    if (!ValidateCopyElements(src, srcElement, srcMip, dst, dstElement, dstMip))
        return false;
    const int32_t sw = MipSide(src->GetGLWidth(), srcMip), sh = MipSide(src->GetGLHeight(), srcMip);
    const int32_t dw = MipSide(dst->GetGLWidth(), dstMip), dh = MipSide(dst->GetGLHeight(), dstMip);
    QUARN_FAIL_RETURN_IF(sw != dw || sh != dh, false,
                         Format("Graphics.CopyTexture called with mismatching sizes (src %ix%i dst %ix%i)", sw, sh, dw,
                                dh).c_str(), src->GetInstanceID());
    const ElementData s = GetTextureElementData(*src, srcElement);
    const ElementData d = GetTextureElementData(*dst, dstElement);
    if (s.data != nullptr && d.data != nullptr)
    {
        const ImageReference from = MipImage(*src, s, srcMip);
        const ImageReference to = MipImage(*dst, d, dstMip);
        // Equal byte sizes are moved raw, whatever the two formats are; otherwise BlitterBlit gets
        // both images with their own formats. At 64x64, RGBA32 takes 16384 bytes and RGB24 takes
        // 12288, so that pair is blitted.
        const uint32_t ls = CalculateImageSize(from.width, from.height, s.format);
        const uint32_t ld = CalculateImageSize(to.width, to.height, d.format);
        // memmove, not memcpy, since both pointers may lead into the same texture's pixels. When
        // the sizes differ and a side is compressed, the call fails before the device copy, so
        // nothing has been changed on either side.
        if (ls == ld)
            memmove(to.data, from.data, ls);
        else if (WarnCompressed(*src, s, *dst, d))
            return false;
        else
            BlitterBlit(from, to, 0);
    }
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        device->CopyTextureElement(src->GetTextureID(), srcElement, srcMip, dst->GetTextureID(),
                                   dstElement, dstMip);
        KeepCopiedTexels(dst);
    }
    return true;
}

// Copies a rectangle of one mip. The destination has no size of its own: the source's width and
// height apply to it too, and the rectangle must fit in both mips.
bool CopyTexture(Texture* src, int32_t srcElement, int32_t srcMip, int32_t srcX, int32_t srcY, int32_t srcWidth,
                 int32_t srcHeight, Texture* dst, int32_t dstElement, int32_t dstMip, int32_t dstX, int32_t dstY)
{
    using namespace TextureCopyCpp;
    if (!ValidateCopyElements(src, srcElement, srcMip, dst, dstElement, dstMip))
        return false;
    const int32_t id = src->GetInstanceID();
    QUARN_FAIL_RETURN_IF(srcX < 0 || srcY < 0 || srcWidth < 0 || srcHeight < 0 || dstX < 0 || dstY < 0, false,
                         Format("Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY %i, "
                                "srcWidth %i, srcHeight %i, dstX %i, dstY %i)", srcX, srcY, srcWidth, srcHeight, dstX,
                                dstY).c_str(), id);
    const int32_t sw = MipSide(src->GetGLWidth(), srcMip), sh = MipSide(src->GetGLHeight(), srcMip);
    const int32_t dw = MipSide(dst->GetGLWidth(), dstMip), dh = MipSide(dst->GetGLHeight(), dstMip);
    QUARN_FAIL_RETURN_IF(srcX + srcWidth > sw || srcY + srcHeight > sh, false,
                         Format("Graphics.CopyTexture called with region not fitting in source element (srcX %i, srcY "
                                "%i, srcWidth %i, srcHeight %i, srcMip %i)", srcX, srcY, srcWidth, srcHeight, srcMip)
                             .c_str(), id);
    QUARN_FAIL_RETURN_IF(dstX + srcWidth > dw || dstY + srcHeight > dh, false,
                         Format("Graphics.CopyTexture called with region not fitting in destination element (dstX %i, "
                                "dstY %i, srcWidth %i, srcHeight %i, dstMip %i)", dstX, dstY, srcWidth, srcHeight,
                                dstMip).c_str(), id);
    const ElementData s = GetTextureElementData(*src, srcElement);
    const ElementData d = GetTextureElementData(*dst, dstElement);
    // WarnCompressed stands last, so its warning appears only when there were pixels to copy.
    // Unlike in the whole-mip copy, a compressed side skips just the CPU step and the device copy
    // goes on.
    if (s.data != nullptr && d.data != nullptr && srcWidth > 0 && srcHeight > 0 && !WarnCompressed(*src, s, *dst, d))
    {
        const ImageReference from = MipImage(*src, s, srcMip);
        const ImageReference to = MipImage(*dst, d, dstMip);
        // The checks above used device sizes, while the CPU images have data sizes, which can be
        // smaller. With data 100 wide in a device texture 128 wide, srcX 90 and srcWidth 20 leave
        // 100 - 90 = 10 columns. A rectangle wholly beyond the data gives 0 or less and is
        // skipped.
        const int32_t width = std::min({srcWidth, from.width - srcX, to.width - dstX});
        const int32_t height = std::min({srcHeight, from.height - srcY, to.height - dstY});
        if (width > 0 && height > 0)
        {
            const int32_t sp = GetTextureFormatBytesPerPixel(s.format), dp = GetTextureFormatBytesPerPixel(d.format);
            // The rectangle keeps the full mip's row pitch, so each step down lands in the same
            // column. At 4 bytes a pixel and a pitch of 1024, corner (2, 3) lies at 3 * 1024 + 2 *
            // 4 = 3080.
            const ImageReference fromRect{s.format, width, height, from.rowPitch,
                                          from.data + static_cast<size_t>(srcY) * from.rowPitch + srcX * sp};
            const ImageReference toRect{d.format, width, height, to.rowPitch,
                                        to.data + static_cast<size_t>(dstY) * to.rowPitch + dstX * dp};
            BlitterBlit(fromRect, toRect, 0);
        }
    }
    auto* renderTexture = dynamic_cast<RenderTexture*>(src);
    GfxDevice* device = GetUncheckedGfxDevice();
    if (renderTexture == nullptr || !renderTexture->HasDepthColorFormat())
    {
        if (device != nullptr)
        {
            device->CopyTextureRegion(src->GetTextureID(), srcElement, srcMip, srcX, srcY, srcWidth,
                                      srcHeight, dst->GetTextureID(), dstElement, dstMip, dstX,
                                      dstY);
            KeepCopiedTexels(dst);
        }
        return true;
    }
    // A depth-format source goes to the device as a whole mip. srcX and srcY need no test: a full
    // width and height that passed the fit check leave 0 as the one possible start.
    QUARN_FAIL_RETURN_IF(srcWidth != sw || srcHeight != sh || dstX != 0 || dstY != 0, false,
                         "Graphics.CopyTexture called with depth resource with region not fitting whole subresource", id);
    if (device != nullptr)
    {
        device->CopyTextureElement(src->GetTextureID(), srcElement, srcMip, dst->GetTextureID(), dstElement, dstMip);
        KeepCopiedTexels(dst);
    }
    return true;
}

// Needed before ConvertTexture can work. A later call replaces the earlier function, and null
// turns conversion off.
void SetTextureConversionDraw(TextureConversionDraw draw)
{
    TextureCopyCpp::s_ConversionDraw = draw;
}

namespace TextureCopyCpp
{
// Restores the device's sRGB-write state, switched for the conversion's format meanwhile.
class ScopedSRGBWrite
{
public:
    // The old state is read in the initializer list, before the body switches it.
    ScopedSRGBWrite(GfxDevice& device, bool enable) : m_Device(device), m_Saved(device.GetSRGBWrite())
    {
        m_Device.SetSRGBWrite(enable);
    }
    ~ScopedSRGBWrite() { m_Device.SetSRGBWrite(m_Saved); }
    // A copy would restore the saved state a second time, at the end of its own life.
    ScopedSRGBWrite(const ScopedSRGBWrite&) = delete;
    ScopedSRGBWrite& operator=(const ScopedSRGBWrite&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Saved;
};

// Draws srcElement of src into a pooled render texture of dst's format; null after a logged refusal.
RenderTexture* ConvertIntoTemporary(Texture* src, int32_t srcElement, Texture* dst, int32_t dstElement)
{
    if (!ValidateCopyElements(src, srcElement, 0, dst, dstElement, 0))
        return nullptr;
    const int32_t format = GetTextureGraphicsFormat(dst);
    // The conversion is a draw, so the destination's format must itself be renderable. No fallback
    // is accepted, because the result is afterwards copied into a texture of that format.
    QUARN_FAIL_RETURN_IF(!GetGraphicsCaps().IsFormatSupported(format, kFormatUsageRender, kFormatNoFallback), nullptr,
                         Format("Unsupported destination format in Graphics.ConvertTexture (%i). This is likely because "
                                "the device does not support this format as a rendertarget format.", format).c_str(),
                         src->GetInstanceID());
    const bool cubeSource = src->GetDimension() == kTexDimCube;
    const bool cubeDestination = dst->GetDimension() == kTexDimCube;
    const bool cubeArrayDestination = dst->GetDimension() == kTexDimCubeArray;
    QUARN_FAIL_RETURN_IF(cubeSource && !cubeDestination && !cubeArrayDestination, nullptr,
                         Format("Graphics.ConvertTexture called with unsupported source and destination texture types "
                                "(src=%i dst=%i)", src->GetDimension(), dst->GetDimension()).c_str(),
                         src->GetInstanceID());
    // Automatic mip generation is turned off, since ConvertTexture calls GenerateMips itself once
    // the drawing is done.
    uint32_t flags = kTempBufferLegacyNoAutoGenerateMips | kTempBufferLegacyCreateOnUse;
    if (cubeSource && (cubeDestination || cubeArrayDestination))
        flags |= kTempBufferLegacyCube;
    if (dst->HasMipMap())
        flags |= kTempBufferLegacyMipMap;
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* temporary = pool->GetTempBuffer(dst->GetDataWidth(), dst->GetDataHeight(), 0, format, flags, 1, 0);
    if (temporary == nullptr)
        return nullptr;
    // The guard lives until the function returns, so it covers the draws below and then puts the
    // device's state back.
    ScopedSRGBWrite srgbWrite(GetGfxDevice(), IsSRGBFormat(format));
    // The draws may change the active render target, so the current one is remembered here and set
    // again below.
    RenderTexture* previousTarget = RenderTexture::GetActive();
    // A 2D source is drawn once, with -1 in place of a face. Cube to cube draws all six faces, and
    // cube to cube array draws just the face srcElement, which is also the element ConvertTexture
    // then reads from the temporary.
    if (src->GetDimension() == kTexDim2D)
        s_ConversionDraw(*src, *temporary, -1);
    else if (cubeSource && cubeDestination)
    {
        for (int32_t face = 0; face < Cubemap::kFaceCount; ++face)
            s_ConversionDraw(*src, *temporary, face);
    }
    else if (cubeSource && cubeArrayDestination)
        s_ConversionDraw(*src, *temporary, srcElement);
    if (RenderTexture::GetActive() != previousTarget)
        RenderTexture::SetActive(previousTarget);
    if (!temporary->IsCreated())
        temporary->Create(); // nothing drawn (a 3D or array source): the copy still needs its surface
    // The texture is on loan from the pool; the caller must hand it back with ReleaseTempBuffer.
    return temporary;
}
} // namespace TextureCopyCpp

// Converts one element in two device steps: a draw into a temporary of the destination's format,
// then a copy into the destination. The destination's CPU pixels are not written here.
bool ConvertTexture(Texture* src, int32_t srcElement, Texture* dst, int32_t dstElement)
{
    using namespace TextureCopyCpp;
    // The copy capability is required because the result leaves the temporary render texture
    // through CopyTextureElement.
    QUARN_FAIL_RETURN_IF((GetGraphicsCaps().m_CopyTextureSupport & kCopyRenderTextureToTexture) == 0 ||
                             s_ConversionDraw == nullptr || GetUncheckedGfxDevice() == nullptr,
                         false, "Graphics.ConvertTexture is not supported on the target device.", 0);
    // This runs before the null checks, so src is tested before its ID is read. A null dst fails
    // the cast and is reported by ValidateCopyTextures.
    QUARN_FAIL_RETURN_IF(dynamic_cast<RenderTexture*>(dst) != nullptr, false,
                         "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit "
                         "instead.", src != nullptr ? src->GetInstanceID() : 0);
    if (!ValidateCopyTextures(src, dst))
        return false;
    RenderTexture* temporary = ConvertIntoTemporary(src, srcElement, dst, dstElement);
    if (temporary == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    if (dst->HasMipMap())
    {
        // The smaller levels are made from the drawn level 0, so this has to come after the draw
        // and before the loop copies them.
        temporary->GenerateMips();
        for (int32_t mip = 0; mip < temporary->GetMipmapCount(); ++mip)
            device.CopyTextureElement(temporary->GetTextureID(), srcElement, mip, dst->GetTextureID(), dstElement, mip);
    }
    else
        device.CopyTextureElement(temporary->GetTextureID(), srcElement, 0, dst->GetTextureID(), dstElement, 0);
    // Released after the copies are issued, as the pool may then lend the texture out again. The
    // manager cannot be null here, since ConvertIntoTemporary returns null without one.
    GetRenderBufferManager()->ReleaseTempBuffer(temporary);
    return true;
}
