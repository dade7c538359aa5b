/*
 * Holds a two-dimensional texture's pixels in a reference-counted store and turns them into device
 * textures. InitTexture checks a shape and allocates the store; writers reach it through
 * GetTextureDataForWrite, which first gives the texture its own copy if others hold it.
 * UploadTexture then has PrepareUploadImages pad or stretch the pixels to a size the device takes,
 * and SubmitUpload picks the levels and format to send. Transfer only reads or writes the fields
 * and pixels; after a read, AwakeFromLoad does the upload, from a companion file or from memory.
 * Both device textures, the main one and the unscaled one, must be deleted before their IDs go
 * back.
 */
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/SharedGfxData.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/CrunchUnpack.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/TextureImageData.h"
#include "Runtime/Graphics/TextureStreamingHooks.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

#include <algorithm>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(Texture2D, 28, "", TypeFlags::None)

namespace Texture2DCpp
{
// The renderers whose drivers sample a partial mip chain badly: they get the full chain unless the
// capability record says the stored count is kept.
constexpr int32_t kFullChainRenderers[] = {8, 11, 17};
constexpr int32_t kSmallestSkippedLevel = 8; // mip skipping stops before a level of 7 pixels or less
constexpr uint8_t kPlaceholderPixel[4] = {0xFF, 0x80, 0x80, 0xFF}; // ARGB32: a texture too large for the device
constexpr int32_t kLinearColorSpace = 1;

// A reference to pixels an upload sent by address. Handed to GfxDevice::ReleaseSharedData right after
// the upload, it is dropped once the device has run the commands recorded before it (at once on a
// device that ran the upload in the call). Writers meanwhile find the pixels shared and copy them.
class UploadedPixels final : public SharedGfxData
{
public:
    static UploadedPixels* Hold(SharedTextureData& data) { return QUARN_NEW_ARGS(UploadedPixels, kMemTexture, data); }
    // This extra reference lifts the count above 1, which is what UnshareTextureData tests, so a
    // write made while the device may still read the memory goes to a clone.
    explicit UploadedPixels(SharedTextureData& data) : SharedGfxData(kMemTexture), m_Data(data) { m_Data.AddRef(); }
    ~UploadedPixels() override { m_Data.Release(); }

private:
    SharedTextureData& m_Data;
};

// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, while 96 & 95 is 64.
// Zero and negative values are refused first, since 0 would pass the bit test.
bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Gives the smallest power of two that is not below the value: 100 becomes 128 and 128 stays.
// Values of 1 or less give 1, and the stop at 1 << 30 keeps the shift from overflowing.
int32_t NextPowerOfTwo(int32_t value)
{
    int32_t result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// Integer division drops the remainder, so 10 with a multiple of 4 gives 13 / 4 * 4 = 12, and 12
// stays 12. The multiple must be above zero.
int32_t RoundUp(int32_t value, int32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Copies the block rows of a compressed level into the top-left of a larger level; the rest is zero.
void CopyBlocksPadded(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth,
                      int32_t dstHeight, int32_t format)
{
    const int32_t block = GetTextureFormatBlockSize(format);
    const int32_t blockBytes = GetTextureFormatBlockBytes(format);
    // A partly covered block counts as a whole one: a level 6 pixels wide in blocks of 4 has (6 +
    // 3) / 4 = 2 blocks per row.
    const int32_t srcBlocksX = (srcWidth + block - 1) / block;
    const int32_t srcBlocksY = (srcHeight + block - 1) / block;
    const int32_t dstBlocksX = (dstWidth + block - 1) / block;
    const int32_t dstBlocksY = (dstHeight + block - 1) / block;
    memset(dst, 0, static_cast<size_t>(dstBlocksX) * dstBlocksY * blockBytes);
    // Taking the smaller count on both axes keeps the copy inside both levels. The offsets in the
    // loop use each level's own row length, because the larger level has more blocks per row.
    const int32_t rows = std::min(srcBlocksY, dstBlocksY);
    const size_t rowBytes = static_cast<size_t>(std::min(srcBlocksX, dstBlocksX)) * blockBytes;
    for (int32_t y = 0; y < rows; ++y)
        memcpy(dst + static_cast<size_t>(y) * dstBlocksX * blockBytes, src + static_cast<size_t>(y) * srcBlocksX * blockBytes,
               rowBytes);
}
} // namespace Texture2DCpp

// The second ID is taken here even though many textures never use it, so that UploadTexture can
// make the unscaled texture without allocating one. PreDestroyCleanup gives it back.
Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_UnscaledTexID(TextureIdMap::Allocate())
{
}

// Drops only the reference to the pixels. Device textures and their IDs are dealt with in
// PreDestroyCleanup, which can still call the class's own methods.
Texture2D::~Texture2D()
{
    ReleaseTextureData();
}

// The pixels in memory decide when there are any. After they are released the stored field
// answers, and a field still at -1, meaning that no format was set, reads as ARGB32.
int32_t Texture2D::GetTextureFormat() const
{
    if (m_TexData != nullptr)
        return m_TexData->GetFormat();
    return m_TextureFormat == -1 ? kTexFormatARGB32 : m_TextureFormat;
}

// The extent is first rounded up to the format's block alignment, then to a power of two if the
// texture has mipmaps and the device lacks full support for other sizes. With an alignment of 4,
// 101 becomes 104 and, with mipmaps on such a device, 128.
int32_t Texture2D::GetDeviceExtent(int32_t extent, bool mipmaps, int32_t format)
{
    int32_t result = Texture2DCpp::RoundUp(extent, GetTextureFormatBlockAlignment(format));
    if (mipmaps && GetGraphicsCaps().m_NPOTSupport != 2)
        result = Texture2DCpp::NextPowerOfTwo(result);
    return result;
}

// Every check comes before the first change, so a false return leaves the texture as it was. The
// old pixels and device texture are given up only in InitTextureInternal.
bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                            int32_t mipCount, void* nativeTexture)
{
    QUARN_FAIL_RETURN_IF(width > kMaxTextureSize || height > kMaxTextureSize, false,
                         "Texture has out of range width / height", GetInstanceID());
    // Sizes start at 1: an empty texture has no level to allocate or upload.
    QUARN_FAIL_RETURN_IF(width < 1 || height < 1, false,
                         Format("Texture '%s' has out of range width / height (%d x %d)", GetName(), width, height).c_str(),
                         GetInstanceID());
    QUARN_FAIL_RETURN_IF(!IsValidTextureFormat(format), false,
                         Format("Invalid texture format (%d) for Texture2D", format).c_str(), GetInstanceID());
    // These formats must be sampled by the device as they are. A compressed format is not refused
    // here, because SubmitUpload can send it decompressed.
    if ((format >= kTexFormatRHalf && format <= kTexFormatRGBAFloat) || format == kTexFormatYUY2 ||
        format == kTexFormatRGB9e5Float)
    {
        const int32_t graphicsFormat = GetGraphicsFormatOfTextureFormat(format, false);
        QUARN_FAIL_RETURN_IF(!GetGraphicsCaps().IsFormatSupported(graphicsFormat, kFormatUsageSample, kFormatNoFallback),
                             false, Format("TextureFormat %d is not supported on this platform", format).c_str(),
                             GetInstanceID());
    }
    QUARN_FAIL_RETURN_IF(imageCount < 0, false, "Texture has a negative image count", GetInstanceID());
    const bool mipmaps = (flags & kTextureCreateMipmaps) != 0;
    const int32_t deviceWidth = GetDeviceExtent(width, mipmaps, format);
    const int32_t deviceHeight = GetDeviceExtent(height, mipmaps, format);
    const int32_t fullChain = CalculateMipMapCount3D(deviceWidth, deviceHeight, 1);
    if (mipCount < 1)
        mipCount = mipmaps ? fullChain : 1;
    // A count below 1 asks for the default, the full chain or one level. A count above the full
    // chain is not cut down to it but falls to a single level.
    if (mipCount > fullChain)
        mipCount = 1;
    if (IsCrunchedTextureFormat(format))
        flags |= kTextureCreateCrunched;
    // The size of crunched data does not follow from width, height and format, so it stays 0 here
    // and the 32-bit limit below is not tested for it.
    uint64_t imageSize = 0;
    if ((flags & kTextureCreateCrunched) == 0)
    {
        imageSize = mipmaps ? CalculateImageMipMapSize(width, height, format, mipCount)
                            : CalculateImageSize(width, height, format);
        // The size of all images together has to fit in 32 bits, because m_CompleteImageSize and
        // the byte count handed to the device are 32-bit. Uncompressed formats must leave room for
        // one more pixel.
        const uint64_t slack = IsCompressedTextureFormat(format) ? 0 : GetTextureFormatBytesPerPixel(format);
        QUARN_FAIL_RETURN_IF(imageSize * static_cast<uint64_t>(imageCount) + slack > UINT32_MAX, false,
                             "Texture has out of range width / height", GetInstanceID());
    }
    if (nativeTexture != nullptr)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->RegisterNativeTexture(m_TexID, nativeTexture);
        // With this flag InitTextureInternal allocates no pixels, and IsReloadable answers false,
        // since the texture's contents belong to someone else.
        flags |= kTextureCreateExternal;
    }
    // The flag was set from the format above, and here the format is set from the flag. A caller
    // may therefore pass either one, and the two agree from this point on.
    if ((flags & kTextureCreateCrunched) != 0)
        format = GetCrunchedTextureFormat(format);
    InitTextureInternal(width, height, format, imageSize, flags, imageCount, mipCount);
    return true;
}

bool Texture2D::InitTextureWithGraphicsFormat(int32_t width, int32_t height, int32_t graphicsFormat, int32_t flags,
                                              int32_t imageCount, int32_t mipCount)
{
    if (!InitTexture(width, height, GetLegacyTextureFormat(graphicsFormat), flags, imageCount, mipCount))
        return false;
    // The legacy format number does not say whether the pixels are sRGB, so that goes into the
    // colour-space tag. It is stored without applying because the settings reach the device with
    // the next upload.
    SetStoredColorSpaceNoApply(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    return true;
}

void Texture2D::InitTextureInternal(int32_t width, int32_t height, int32_t format, uint64_t imageSize, int32_t flags,
                                    int32_t imageCount, int32_t mipCount)
{
    // The streaming record holds the old sizes: the texture joins again with the new ones.
    LeaveStreaming();
    // This has to run before m_CreationFlags is overwritten: DeleteGpuTexture reads the old flags
    // to tell a registered native texture from one it must delete.
    if ((flags & kTextureCreateKeepDeviceTexture) == 0)
    {
        ReleaseTextureData();
        DeleteGpuTexture();
    }
    m_CreationFlags = flags;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = static_cast<uint32_t>(imageSize);
    m_ImageCount = imageCount;
    const bool mipmaps = (flags & kTextureCreateMipmaps) != 0;
    m_GLWidth = GetDeviceExtent(width, mipmaps, format);
    m_GLHeight = GetDeviceExtent(height, mipmaps, format);
    const int32_t fullChain = CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1);
    m_MipCount = mipCount <= 0 ? fullChain : (mipCount <= fullChain ? mipCount : 1);
    if ((flags & kTextureCreateExternal) == 0)
    {
        // Does nothing if the pixels were released above. When the device texture is being kept
        // that release was skipped, and the old pixels would leak without this one.
        ReleaseTextureData();
        m_TexData = SharedTextureData::Create(GetMemoryLabel().identifier == kMemTextureCacheId ? kMemTextureCache : kMemTexture,
                                              width, height, format, imageSize, imageCount, m_MipCount, true,
                                              (flags & kTextureCreateNoFill) == 0);
    }
    // The texel size is that of the device texture: 100 pixels padded to 128 give 1/128.
    // GetTexelSize answers with the stored size instead once an unscaled texture exists.
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / m_GLWidth : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / m_GLHeight : 1.0f;
    UpdatePowerOfTwoState();
    JoinStreaming();
}

// The flag describes the stored size, not the padded one, so this must be called again after each
// change of m_Width or m_Height.
void Texture2D::UpdatePowerOfTwoState()
{
    if (Texture2DCpp::IsPowerOfTwo(m_Width) && Texture2DCpp::IsPowerOfTwo(m_Height))
        m_State |= kStatePowerOfTwo;
    else
        m_State &= static_cast<uint8_t>(~kStatePowerOfTwo);
}

TextureID Texture2D::GetUnscaledTextureID() const
{
    return HasUnscaledTexture() ? m_UnscaledTexID : m_TexID;
}

// When there is an unscaled texture, the main one holds the image stretched over its whole area.
// One stored pixel of a 100-wide image then covers 1/100 of it, even though the device texture is
// 128 wide.
Vector2f Texture2D::GetTexelSize() const
{
    if (HasUnscaledTexture() && m_Width > 0 && m_Height > 0)
        return Vector2f(1.0f / m_Width, 1.0f / m_Height);
    return Texture::GetTexelSize();
}

// At support level 1 a size that is not a power of two is usable only without mipmaps.
// PrepareUploadImages asks this to decide whether the pixels can go up unchanged.
bool Texture2D::IsNonPowerOfTwoAllowed() const
{
    return !(GetGraphicsCaps().m_NPOTSupport == 1 && HasMipMapFlag());
}

// A reload deletes the device texture and uploads again, so the contents must exist elsewhere.
// Pixels that were given up, changed at run time or owned outside cannot be restored this way.
bool Texture2D::IsReloadable() const
{
    if (m_MadeUnreadable || m_RuntimeUpdate || (m_CreationFlags & kTextureCreateExternal) != 0)
        return false;
    return m_TexData != nullptr || m_IsReadable || !m_StreamData.path.empty();
}

// Pointers taken from the store earlier may refer to the old, shared copy after this call, so use
// the result. The update count rises when the pixels are handed out, whether or not the caller
// then changes them. Null means there are no pixels.
SharedTextureData* Texture2D::GetTextureDataForWrite()
{
    UnshareTextureData();
    if (m_TexData != nullptr)
        ++m_UpdateCount;
    return m_TexData;
}

void Texture2D::UnshareTextureData()
{
    // A count of 1 means that this texture is the sole holder, so writing in place disturbs
    // nobody.
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    SharedTextureData* copy = m_TexData->Clone();
    if (copy == nullptr)
        return; // out of memory: keep writing into the shared pixels rather than losing them
    m_TexData->Release();
    m_TexData = copy;
}

// The shape is compared only when the texture already has pixels; otherwise the new store is taken
// as it is. Null is accepted and just drops the texture's own pixels. A false return changes
// nothing.
bool Texture2D::ShareTextureData(SharedTextureData* data)
{
    if (data != nullptr && m_TexData != nullptr)
    {
        const SharedTextureData& own = *m_TexData;
        if (own.GetWidth() != data->GetWidth() || own.GetHeight() != data->GetHeight() ||
            own.GetFormat() != data->GetFormat() || own.GetImageSize() != data->GetImageSize() ||
            own.GetImageCount() != data->GetImageCount() || own.GetMipCount() != data->GetMipCount())
            return false;
    }
    // The new reference is taken before the old one is dropped, because both may be the same
    // store. If this texture were its only holder, releasing first would free the pixels about to
    // be kept.
    if (data != nullptr)
        data->AddRef();
    ReleaseTextureData();
    m_TexData = data;
    return true;
}

void Texture2D::ReleaseTextureData()
{
    if (m_TexData != nullptr)
        m_TexData->Release();
    m_TexData = nullptr;
}

bool Texture2D::GetImageReference(int32_t image, int32_t mip, ImageReference& out)
{
    // Compressed formats have no single pixels to address. Refusing them before
    // GetTextureDataForWrite avoids copying shared pixels and counting an update for nothing.
    if (m_TexData == nullptr || IsCompressedTextureFormat(m_TexData->GetFormat()))
        return false;
    SharedTextureData* data = GetTextureDataForWrite();
    uint8_t* pixels = data != nullptr ? data->GetImageData(image, mip) : nullptr;
    if (pixels == nullptr)
        return false;
    // Halving stops at 1 on each axis separately: mip 3 of a 64 x 4 texture is 8 x 1, as 4 >> 3
    // would be 0.
    const int32_t width = std::max(1, data->GetWidth() >> mip);
    out = ImageReference{data->GetFormat(), width, std::max(1, data->GetHeight() >> mip),
                         GetTextureFormatRowBytes(width, data->GetFormat()), pixels};
    return true;
}

// Transfer calls this with the width, height and image count it read, and refuses the data if the
// answer is not empty. This implementation accepts any shape.
core::string Texture2D::CheckStoredShape(int32_t, int32_t, int32_t) const
{
    return core::string(kMemTempAlloc);
}

void Texture2D::HoldPixelsForDevice(GfxDevice& device, SharedTextureData& data)
{
    device.ReleaseSharedData(Texture2DCpp::UploadedPixels::Hold(data));
}

void Texture2D::RebuildMipMap()
{
    if (!HasMipMapFlag() || m_TexData == nullptr)
        return;
    QUARN_FAIL_RETURN_VOID_IF(IsCompressedTextureFormat(m_TexData->GetFormat()),
                              "Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
    // Taking the pixels for writing first means that an upload still in flight keeps its old copy.
    // The result cannot be null here, since unsharing never leaves the texture without pixels.
    SharedTextureData* data = GetTextureDataForWrite();
    for (int32_t image = 0; image < data->GetImageCount(); ++image)
        CreateMipMap(data->GetImageData(image, 0), data->GetWidth(), data->GetHeight(), 1, data->GetFormat(),
                     data->GetMipCount());
}

// The flags must change before the upload, because UploadTexture drops the pixels of an unreadable
// texture when it ends. The mip levels have to be rebuilt while the pixels are still there, and
// the format test avoids the error RebuildMipMap logs for compressed ones.
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_MadeUnreadable = true;
    }
    if (updateMipmaps && !IsCompressedTextureFormat(GetTextureFormat()))
        RebuildMipMap();
    UploadTexture();
}

// Sends the pixels as they stand; lower mip levels are not rebuilt from level 0, as Apply can do.
void Texture2D::UpdateImageData()
{
    UploadTexture();
}

// Takes the size that was really uploaded. An image 100 wide that went up as 128 counts as a power
// of two here, whereas ApplySettings judges by the stored size.
void Texture2D::ApplySettingsTo(TextureID id, int32_t width, int32_t height, bool hasMipMap)
{
    const bool nonPowerOfTwo = !Texture2DCpp::IsPowerOfTwo(width) || !Texture2DCpp::IsPowerOfTwo(height);
    m_TextureSettings.Apply(id, GetDimension(), hasMipMap, GetActiveTextureColorSpace(), GetSamplerKind(),
                            nonPowerOfTwo);
}

void Texture2D::ApplySettings()
{
    // With no format set yet there is nothing to check the filter mode against.
    if (m_TextureFormat != -1)
        m_TextureSettings.ApplyFormatFilterFallback(GetTextureFormat());
    const bool nonPowerOfTwo = !IsPowerOfTwo();
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), GetSamplerKind(),
                            nonPowerOfTwo);
    if (HasUnscaledTexture())
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(),
                                GetSamplerKind(), nonPowerOfTwo);
}

// Chooses the pixels for the main ID and for the unscaled ID. Each result carries one reference,
// which UploadTexture releases, and the same store in both means that one device texture is
// enough. For example, 100 x 60 RGBA32 with mipmaps at support level 1 gives two 128 x 64 copies:
// one stretched, and one with the image in its corner.
void Texture2D::PrepareUploadImages(UploadImage& main, UploadImage& unscaled)
{
    using namespace Texture2DCpp;
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    SharedTextureData& data = *m_TexData;
    const int32_t format = data.GetFormat();
    const int32_t alignment = GetTextureFormatBlockAlignment(format);
    if (m_Width % alignment == 0 && m_Height % alignment == 0 && (IsPowerOfTwo() || IsNonPowerOfTwoAllowed()))
    {
        // One reference for each of the two results, although both name the same store.
        data.AddRef();
        data.AddRef();
        main = UploadImage{&data, m_Width, m_Height};
        unscaled = main;
        m_TexelSizeX = 1.0f / m_Width;
        m_TexelSizeY = 1.0f / m_Height;
        return;
    }
    const bool compressed = IsCompressedTextureFormat(format);
    const int32_t mipCount = m_MipCount;
    const int32_t imageCount = data.GetImageCount();
    auto makeDeviceSized = [&](int32_t deviceFormat) {
        const uint64_t size = mipCount > 1 ? CalculateImageMipMapSize(m_GLWidth, m_GLHeight, deviceFormat, mipCount)
                                           : CalculateImageSize(m_GLWidth, m_GLHeight, deviceFormat);
        return SharedTextureData::Create(kMemTexture, m_GLWidth, m_GLHeight, deviceFormat, size, imageCount, mipCount,
                                         true, false);
    };
    SharedTextureData* padded = makeDeviceSized(format);
    // Without a block decoder for every compressed format, a compressed texture's main upload is
    // its padded copy: whole blocks, so the pixels land where they belong.
    SharedTextureData* scaled = compressed ? nullptr : makeDeviceSized(format);
    for (int32_t image = 0; image < imageCount && padded != nullptr; ++image)
    {
        for (int32_t level = 0; level < mipCount; ++level)
        {
            const int32_t w = std::max(1, m_GLWidth >> level);
            const int32_t h = std::max(1, m_GLHeight >> level);
            // Blocks cannot be resampled, so a compressed level is taken from the stored level
            // that GetMipLevelForSize picks for the device level's size. Other formats use the
            // same index, held at the last stored level.
            const int32_t sourceLevel =
                compressed ? std::min(data.GetMipCount() - 1, GetMipLevelForSize(m_Width, m_Height, w, h))
                           : std::min(level, data.GetMipCount() - 1);
            const int32_t sw = std::max(1, m_Width >> sourceLevel);
            const int32_t sh = std::max(1, m_Height >> sourceLevel);
            const uint8_t* source = data.GetImageData(image, sourceLevel);
            uint8_t* into = padded->GetImageData(image, level);
            if (source == nullptr || into == nullptr)
                continue;
            if (compressed)
            {
                CopyBlocksPadded(source, sw, sh, into, w, h, format);
                continue;
            }
            const int32_t bytesPerPixel = GetTextureFormatBytesPerPixel(format);
            const ImageReference src{format, sw, sh, sw * bytesPerPixel, const_cast<uint8_t*>(source)};
            const ImageReference dst{format, w, h, w * bytesPerPixel, into};
            // The stored level is normally the smaller one, for example 50 x 30 going into 64 x
            // 32. If its index was held at the last level it can be the larger one, so the copy is
            // limited to what both have.
            const int32_t cw = std::min(sw, w), ch = std::min(sh, h);
            for (int32_t y = 0; y < ch; ++y)
                memcpy(dst.data + static_cast<size_t>(dst.rowPitch) * y, src.data + static_cast<size_t>(src.rowPitch) * y,
                       static_cast<size_t>(cw) * bytesPerPixel);
            // The padded store was created without a fill, so the area outside the copied pixels
            // has no defined contents until this fills it.
            PadImageBorder(dst, cw, ch);
            // The second copy gets the same level stretched over the whole device size, so that
            // coordinates from 0 to 1 still cover the whole image.
            BlitterBlit(src, ImageReference{format, w, h, w * bytesPerPixel, scaled->GetImageData(image, level)},
                       kBlitModeBilinear);
        }
    }
    // If the padded copy could not be allocated, the stored pixels go up at their own size.
    if (padded == nullptr)
    {
        data.AddRef();
        data.AddRef();
        main = UploadImage{&data, m_Width, m_Height};
        unscaled = main;
        return;
    }
    // This kind keeps the padded copy as the main image and needs no stretched one. The stored
    // pixels are returned as the second image only to be released: UploadTexture does not send
    // them for this kind.
    if (m_LightmapFormat == kLightmapFormatPaddedUpload)
    {
        if (scaled != nullptr)
            scaled->Release();
        data.AddRef();
        main = UploadImage{padded, m_GLWidth, m_GLHeight};
        unscaled = UploadImage{&data, m_Width, m_Height};
        return;
    }
    main = UploadImage{scaled != nullptr ? scaled : padded, m_GLWidth, m_GLHeight};
    // A new store comes with one reference, which passes to its result. Here the padded copy fills
    // both results and so needs a second one.
    if (scaled == nullptr)
        padded->AddRef();
    unscaled = UploadImage{padded, m_GLWidth, m_GLHeight};
}

void Texture2D::SubmitUpload(TextureID id, SharedTextureData& data, int32_t width, int32_t height,
                             int32_t mipCount, uint64_t uploadFlags)
{
    using namespace Texture2DCpp;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    int32_t format = data.GetFormat();
    if (IsCrunchedTextureFormat(format) || (uploadFlags & kUploadTextureCrunched) != 0)
    {
        // Crunched data goes up as the blocks it unpacks to; a container that cannot be unpacked
        // (logged by the unpacker) uploads nothing.
        uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(data.GetDataSize(), UINT32_MAX));
        int32_t unpackedFormat = GetUncrunchedTextureFormat(format);
        uint8_t* unpacked = UnpackCrunchTexture(data.GetData(), size, unpackedFormat, mipCount, width, height, 1,
                                                kMemTempAlloc, 0);
        if (unpacked == nullptr)
            return;
        SharedTextureData* blocks = SharedTextureData::Create(kMemTempAlloc, width, height, unpackedFormat, size, 1,
                                                              mipCount, true, false);
        if (blocks != nullptr)
        {
            memcpy(blocks->GetData(), unpacked, size);
            // The unpacked blocks are a temporary: the device copies them.
            SubmitUpload(id, *blocks, width, height, mipCount,
                         uploadFlags & ~uint64_t(kUploadTextureCrunched | kUploadTextureDefault));
            blocks->Release();
        }
        QUARN_FREE(kMemTempAlloc, unpacked);
        return;
    }
    const uint8_t* pixels = data.GetData();
    const int32_t levelsToSkip = m_IgnoreMasterTextureLimit ? 0 : GetMasterTextureLimit();
    // At least one level always remains: with a single level the upper bound is 0, whatever the
    // limit says.
    int32_t skip = std::clamp(levelsToSkip, 0, std::max(0, mipCount - 1));
    // A 64 x 64 texture with 7 levels and a limit of 4 would start at 4 pixels, so the skip goes
    // back to 3, which starts at 8. If either side is under 8 from the start, as in 1024 x 4,
    // nothing is skipped.
    while (skip > 0 &&
           (std::max(1, width >> skip) < kSmallestSkippedLevel || std::max(1, height >> skip) < kSmallestSkippedLevel))
        --skip;
    const int32_t maxSize = GetGraphicsCaps().m_MaxTextureSize;
    // The device's maximum comes last and wins over the two rules above: a 16384-wide chain on a
    // device that takes 8192 skips one level even if the master limit is ignored. A maximum of 0
    // is treated as no limit.
    while (maxSize > 0 && skip < mipCount - 1 &&
           (std::max(1, width >> skip) > maxSize || std::max(1, height >> skip) > maxSize))
        ++skip;
    // The skipped levels lie first in the store, so their total size is the offset: skipping one
    // level of 64 x 64 RGBA32 moves on by 64 * 64 * 4 = 16384 bytes.
    size_t offset = static_cast<size_t>(CalculateImageMipMapSize(width, height, format, skip));
    int32_t uploadWidth = std::max(1, width >> skip);
    int32_t uploadHeight = std::max(1, height >> skip);
    int32_t uploadMips = mipCount - skip;
    // No level of the chain fits. The offset goes back to 0 because the pointer now refers to the
    // one-pixel constant, not to the store.
    if (maxSize > 0 && (uploadWidth > maxSize || uploadHeight > maxSize))
    {
        pixels = kPlaceholderPixel;
        offset = 0;
        uploadWidth = uploadHeight = uploadMips = 1;
        format = kTexFormatARGB32;
    }
    const uint32_t size = pixels == kPlaceholderPixel
                              ? sizeof(kPlaceholderPixel)
                              : static_cast<uint32_t>(data.GetImageSize() * data.GetImageCount() - offset);
    const bool srgb = GetActiveTextureColorSpace() == kLinearColorSpace;
    const int32_t graphicsFormat = GetGraphicsFormatOfTextureFormat(format, srgb);
    // Tested after the placeholder has been chosen, because that replaces the format with an
    // uncompressed one that needs no decoder.
    if (IsCompressedTextureFormat(format) &&
        !GetGraphicsCaps().IsFormatSupported(graphicsFormat, kFormatUsageSample, kFormatNoFallback))
    {
        // A compressed format the device cannot sample goes up decompressed, where a decoder exists.
        dynamic_array<uint8_t> unpacked(kMemTempAlloc);
        // After one failure the flag makes later uploads stop here, so the same data is not
        // decoded again each time.
        if (m_UnpackFailureReported ||
            !UnpackLevels(pixels + offset, format, uploadWidth, uploadHeight, uploadMips, unpacked))
        {
            m_UnpackFailureReported = true;
            return;
        }
        if (!m_DecompressionWarned)
            LogFormatDecompressionWarning(graphicsFormat, GetInstanceID());
        m_DecompressionWarned = true;
        // The decompressed levels are freed on return: the device copies them.
        device->UploadTexture2D(id, kTexDim2D, unpacked.data(), static_cast<uint32_t>(unpacked.size()), uploadWidth,
                                uploadHeight, GetGraphicsFormatOfTextureFormat(kTexFormatRGBA32, srgb), uploadMips,
                                uploadFlags & ~uint64_t(kUploadTextureDefault), m_LightmapFormat);
        return;
    }
    device->UploadTexture2D(id, kTexDim2D, pixels + offset, size, uploadWidth, uploadHeight, graphicsFormat, uploadMips,
                            uploadFlags, m_LightmapFormat);
    // Only an upload sent by address needs the pixels to stay alive; without this flag the device
    // has copied them. The placeholder is a constant that outlives every upload. The hold must
    // come after the upload, since it covers commands recorded before it.
    if ((uploadFlags & kUploadTextureDefault) != 0 && pixels != kPlaceholderPixel)
        device->ReleaseSharedData(UploadedPixels::Hold(data));
}

bool Texture2D::UnpackLevels(const uint8_t* pixels, int32_t format, int32_t width, int32_t height, int32_t mipCount,
                             dynamic_array<uint8_t>& out) const
{
    // The levels are written one after another without gaps: an 8 x 8 chain of 4 levels takes 256
    // + 64 + 16 + 4 = 340 bytes. On failure the buffer is left partly filled, and the caller must
    // discard it.
    out.resize_uninitialized(static_cast<size_t>(CalculateImageMipMapSize(width, height, kTexFormatRGBA32, mipCount)));
    uint8_t* into = out.data();
    for (int32_t level = 0; level < mipCount; ++level)
    {
        const int32_t w = std::max(1, width >> level);
        const int32_t h = std::max(1, height >> level);
        if (!DecompressNativeTextureFormat(format, kTexFormatRGBA32, w, h, pixels, w, h, into))
            return false;
        pixels += CalculateImageSize(w, h, format);
        into += CalculateImageSize(w, h, kTexFormatRGBA32);
    }
    return true;
}

// Sends the pixels in memory to the device under the main ID and, if a stretched copy was needed,
// the padded one under the second ID. Without pixels it only logs, so streamed textures have to go
// through UploadStreamedPixels first.
void Texture2D::UploadTexture()
{
    using namespace Texture2DCpp;
    if (m_TexData == nullptr)
    {
        if ((m_CreationFlags & kTextureCreateExternal) != 0)
            WarningStringObject("You are trying to upload data for texture created with external texture pointer",
                                GetInstanceID());
        else
            ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    // An empty texture has nothing to send, and the texel sizes computed further on divide by
    // these values.
    if (m_Width == 0 || m_Height == 0)
        return;
    UploadImage main, unscaled;
    PrepareUploadImages(main, unscaled);
    if (m_LightmapFormat == kLightmapFormatPaddedUpload)
    {
        m_GLWidth = main.width;
        m_GLHeight = main.height;
        m_TexelSizeX = 1.0f / main.width;
        m_TexelSizeY = 1.0f / main.height;
    }
    int32_t mipCount = m_MipCount;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.m_KeepsStoredMipCount &&
        std::find(std::begin(kFullChainRenderers), std::end(kFullChainRenderers), caps.m_RendererType) !=
            std::end(kFullChainRenderers))
        mipCount = HasMipMapFlag() ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
    // Whatever count was chosen, the upload must not ask for more levels than the prepared store
    // holds, or the device would read past its end.
    mipCount = std::min(mipCount, main.data->GetMipCount() > 0 ? main.data->GetMipCount() : 1);
    uint64_t flags = kUploadTextureDefault;
    if (m_IsReadable)
        flags |= kUploadTextureReadable;
    if (IsCrunchedTextureFormat(GetTextureFormat()) || (m_CreationFlags & kTextureCreateCrunched) != 0)
        flags |= kUploadTextureCrunched;
    if ((m_CreationFlags & kTextureCreateUploadBit3) != 0)
        flags |= kUploadTextureFromCreationBit5;

    SubmitUpload(m_TexID, *main.data, main.width, main.height, mipCount, flags);
    RegisterTextureID(m_TexID);
    ApplySettingsTo(m_TexID, main.width, main.height, mipCount > 1);
    m_UploadedToGfxDevice = true;
    // Different stores mean that PrepareUploadImages made a stretched copy beside the padded one.
    // The padded-upload kind also returns two stores, but its second is not meant for the device.
    const bool scaled = main.data != unscaled.data && m_LightmapFormat != kLightmapFormatPaddedUpload;
    if (scaled)
    {
        // From here on GetUnscaledTextureID answers with the second ID, GetTexelSize uses the
        // stored size, and DeleteGpuTexture knows that there is a second texture to delete.
        m_State |= kStateUnscaledTexture;
        SubmitUpload(m_UnscaledTexID, *unscaled.data, unscaled.width, unscaled.height, mipCount, kUploadTextureDefault);
        RegisterTextureID(m_UnscaledTexID);
        ApplySettingsTo(m_UnscaledTexID, unscaled.width, unscaled.height, mipCount > 1);
    }
    // Gives back the references from PrepareUploadImages. Pixels the device still reads by address
    // survive this through the hold taken in SubmitUpload.
    main.data->Release();
    unscaled.data->Release();
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->SetTextureName(m_TexID, GetName());
    // From now on the device has the only copy, so another upload needs a stream or new pixels.
    if (!m_IsReadable)
        ReleaseTextureData();
}

// Deletes the device side but keeps both IDs, so a later upload can use them again. A native
// texture that was only registered is unregistered rather than deleted. The state flags are
// cleared even without a device, which makes a second call harmless.
void Texture2D::DeleteGpuTexture()
{
    if (IsStreamedUploadPending())
        AwaitStreamedUpload(); // else the upload would make the texture again after the deletion
    GfxDevice* device = GetUncheckedGfxDevice();
    if ((m_CreationFlags & kTextureCreateExternal) != 0 && !m_UploadedToGfxDevice)
    {
        if (device != nullptr)
            device->UnregisterNativeTexture(m_TexID);
    }
    else if (m_UploadedToGfxDevice)
    {
        if (device != nullptr)
            device->DeleteTexture(m_TexID);
        m_UploadedToGfxDevice = false;
    }
    if (HasUnscaledTexture())
    {
        if (device != nullptr)
            device->DeleteTexture(m_UnscaledTexID);
        m_State &= static_cast<uint8_t>(~kStateUnscaledTexture);
    }
}

// The device copy of a texture made unreadable cannot be uploaded again, so only a forced unload
// removes it.
void Texture2D::UnloadFromGfxDevice(bool force)
{
    if (m_MadeUnreadable && !force)
        return;
    DeleteGpuTexture();
}

// Streamed pixels are tried first. UploadTexture is the fallback for pixels in memory and would
// log an error for a texture whose pixels exist only in the file.
void Texture2D::UploadToGfxDevice()
{
    if (m_MadeUnreadable || UploadStreamedPixels())
        return;
    UploadTexture();
}

bool Texture2D::ExtractImage(const ImageReference& destination, int32_t blitMode) const
{
    return m_TexData != nullptr && ExtractTextureMip(*m_TexData, destination, blitMode, false, 0);
}

namespace Texture2DCpp
{
// Fills destination with a texture's streamed pixels; on failure answers what went wrong, naming the file.
core::string ReadStreamedPixels(const char* textureName, const StreamingInfo& info, uint64_t needed,
                               uint8_t* destination)
{
    // The file is read into a temporary buffer and its length checked before the copy, so a failed
    // read leaves the destination untouched. Bytes beyond those needed are ignored.
    dynamic_array<uint8_t> streamed(kMemTempAlloc);
    if (!ReadStreamingInfoData(info, streamed))
        return Format("Texture '%s' could not read its pixel data from '%s'", textureName, info.path.c_str());
    if (streamed.size() < needed)
        return Format("Texture '%s' streams %zu bytes of pixel data; it needs %llu", textureName, streamed.size(),
                      static_cast<unsigned long long>(needed));
    memcpy(destination, streamed.data(), static_cast<size_t>(needed));
    return {};
}
} // namespace Texture2DCpp

// True means that the streamed pixels were dealt with, even if that ended in a logged error, so
// callers do not go on to UploadTexture. False means that the texture has no stream or already has
// its pixels in memory.
bool Texture2D::UploadStreamedPixels()
{
    if (m_TexData != nullptr || m_StreamData.path.empty())
        return false;
    if (StartStreamedUpload(0, false))
        return true;
    // No upload manager or device: the pixels are read here and uploaded as stored ones.
    const uint64_t needed = static_cast<uint64_t>(m_CompleteImageSize) * std::max(m_ImageCount, 1);
    const MemLabelId label = GetMemoryLabel().identifier == kMemTextureCacheId ? kMemTextureCache : kMemTexture;
    m_TexData = SharedTextureData::Create(label, m_Width, m_Height, m_TextureFormat, m_CompleteImageSize,
                                          std::max(m_ImageCount, 1), m_MipCount, true, false);
    QUARN_FAIL_RETURN_IF(m_TexData == nullptr, true, "The streamed pixels do not fit in memory", GetInstanceID());
    const core::string problem = Texture2DCpp::ReadStreamedPixels(GetName(), m_StreamData, needed,
                                                                 static_cast<uint8_t*>(m_TexData->GetData()));
    // A store that was not filled must not stay, or a later upload would send its undefined
    // contents.
    if (!problem.empty())
        ReleaseTextureData();
    QUARN_FAIL_RETURN_IF(!problem.empty(), true, problem.c_str(), GetInstanceID());
    UploadTexture();
    return true;
}

// Transfer only stores what it read; the device gets it here. Mode bit 0x20 ends the work after
// the base class, with no upload and no streaming record.
void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((static_cast<int32_t>(mode) & 0x20) != 0)
        return;
    if (!UploadStreamedPixels() && m_TexData != nullptr)
        UploadTexture();
    // Leaving and joining again makes the streaming record match the sizes just loaded.
    LeaveStreaming();
    JoinStreaming();
}

void Texture2D::PreDestroyCleanup()
{
    LeaveStreaming();
    // An upload in flight makes the device textures later: they and their IDs go once it completed.
    if (HandStreamedUploadToDeletion(HasUnscaledTexture() ? m_UnscaledTexID : TextureID()))
    {
        m_State &= static_cast<uint8_t>(~kStateUnscaledTexture);
        m_UnscaledTexID = TextureID();
    }
    // The device textures must be gone before their IDs are given back, since a freed ID may be
    // handed to another texture. The base class runs last because it gives up the main ID, which
    // DeleteGpuTexture still uses.
    DeleteGpuTexture();
    UnregisterTextureID(m_UnscaledTexID);
    if (m_UnscaledTexID.m_ID != 0)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->FreeTextureID(m_UnscaledTexID);
        else
            TextureIdMap::Free(m_UnscaledTexID);
        m_UnscaledTexID = TextureID();
    }
    Super::PreDestroyCleanup();
}

void Texture2D::Reset()
{
    Super::Reset();
    // Leaving comes before m_StreamingIndex is set to -1 below, while the index is still the
    // texture's own.
    LeaveStreaming();
    m_TextureSettings = GLTextureSettings();
    m_StreamingMipmaps = false;
    m_StreamingMipmapsPriority = 0;
    m_StreamingIndex = -1;
}

namespace Texture2DCpp
{
// What a read found, checked before any of it reaches the texture.
struct StoredTexture
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t completeImageSize = 0;
    int32_t format = 0;
    int32_t mipCount = 1;
    bool isReadable = true;
    bool streamingMipmaps = false;
    int32_t streamingMipmapsPriority = 0;
    int32_t imageCount = 1;
    int32_t dimension = kTexDim2D;
    GLTextureSettings settings;
    int32_t lightmapFormat = 0;
    int32_t colorSpace = 0;
};
} // namespace Texture2DCpp

// The order of the fields and the Align calls is the stored layout, so the writing and reading
// branches must change together. Reading collects this class's fields in a local record and copies
// them over only at the end.
template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    using namespace Texture2DCpp;
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapping())
    {
        // Pixels hold no reference.
    }
    else if constexpr (!TransferFunction::IsReadingAny())
    {
        if constexpr (TransferFunction::IsWriting())
            UnshareTextureData();
        int32_t format = m_TextureFormat;
        transfer.Transfer(m_Width, "m_Width", kMetaNotEditable);
        transfer.Transfer(m_Height, "m_Height", kMetaNotEditable);
        int32_t completeImageSize = static_cast<int32_t>(m_CompleteImageSize);
        transfer.Transfer(completeImageSize, "m_CompleteImageSize", kMetaNotEditable);
        transfer.Transfer(format, "m_TextureFormat", kMetaHidden);
        transfer.Transfer(m_MipCount, "m_MipCount", kMetaNotEditable);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_StreamingMipmaps, "m_StreamingMipmaps");
        transfer.Align();
        transfer.Transfer(m_StreamingMipmapsPriority, "m_StreamingMipmapsPriority");
        transfer.Align();
        transfer.Transfer(m_ImageCount, "m_ImageCount", kMetaNotEditable);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", kMetaHidden);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        // The count stays 0 when no pixels are in memory. The data then holds no image bytes, and
        // the reader depends on m_StreamData to find them.
        int32_t byteCount = 0;
        if (m_TexData != nullptr && m_TexData->HasStorage())
            byteCount = static_cast<int32_t>(m_TexData->GetImageSize() * m_TexData->GetImageCount());
        transfer.TransferTypeless(&byteCount, "image data", kMetaHidden);
        transfer.TransferTypelessData(byteCount, m_TexData != nullptr ? m_TexData->GetData() : nullptr);
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
    else
    {
        // Reading: every field into a record first, so data that cannot describe a texture changes nothing.
        StoredTexture stored;
        // The record starts from the current values, so a field the transfer leaves untouched
        // keeps what the texture had.
        stored.width = m_Width;
        stored.height = m_Height;
        stored.format = m_TextureFormat;
        stored.mipCount = m_MipCount;
        stored.isReadable = m_IsReadable;
        stored.imageCount = m_ImageCount;
        stored.dimension = m_TextureDimension;
        stored.settings = m_TextureSettings;
        stored.lightmapFormat = m_LightmapFormat;
        stored.colorSpace = m_ColorSpace;
        transfer.Transfer(stored.width, "m_Width", kMetaNotEditable);
        transfer.Transfer(stored.height, "m_Height", kMetaNotEditable);
        transfer.Transfer(stored.completeImageSize, "m_CompleteImageSize", kMetaNotEditable);
        transfer.Transfer(stored.format, "m_TextureFormat", kMetaHidden);
        bool oldMipMapFlag = false;
        // Version 1 data has the flag m_MipMap where version 2 has m_MipCount. Only a safe read
        // can meet the old form; other readers take the data as current.
        bool oldVersion = false;
        if constexpr (TransferFunction::IsSafeReading())
            oldVersion = transfer.IsVersionAtMost(1);
        if (oldVersion)
            transfer.Transfer(oldMipMapFlag, "m_MipMap");
        else
            transfer.Transfer(stored.mipCount, "m_MipCount", kMetaNotEditable);
        transfer.Transfer(stored.isReadable, "m_IsReadable");
        transfer.Transfer(stored.streamingMipmaps, "m_StreamingMipmaps");
        transfer.Align();
        transfer.Transfer(stored.streamingMipmapsPriority, "m_StreamingMipmapsPriority");
        transfer.Align();
        transfer.Transfer(stored.imageCount, "m_ImageCount", kMetaNotEditable);
        transfer.Transfer(stored.dimension, "m_TextureDimension", kMetaHidden);
        transfer.Transfer(stored.settings, "m_TextureSettings");
        transfer.Transfer(stored.lightmapFormat, "m_LightmapFormat");
        transfer.Transfer(stored.colorSpace, "m_ColorSpace");
        // Old format numbers are converted before the checks, because validity, block alignment
        // and all sizes below are worked out from the new number.
        stored.format = ConvertLegacyTextureFormat(stored.format);
        if (stored.colorSpace > 0)
            stored.colorSpace = 1;

        int32_t byteCount = 0;
        transfer.TransferTypeless(&byteCount, "image data", kMetaHidden);
        const char* problem = nullptr;
        core::string message(kMemTempAlloc);
        const bool crunched = IsCrunchedTextureFormat(stored.format);
        // These limits come before any size is computed, so the arithmetic below never sees a
        // zero, negative or huge extent or an absurd count. Only the first problem found is
        // reported.
        if (stored.width <= 0 || stored.height <= 0 || stored.width > kMaxTextureSize || stored.height > kMaxTextureSize)
            message = Format("Texture '%s' has out of range width / height (%d x %d)", GetName(), stored.width,
                             stored.height);
        else if (!IsValidTextureFormat(stored.format))
            message = Format("Invalid texture format (%d) for Texture2D '%s'", stored.format, GetName());
        else if (stored.imageCount < 0 || stored.imageCount > kMaxTextureSize || stored.mipCount < 1 ||
                 stored.mipCount > 32)
            message = Format("Texture '%s' has an invalid image count (%d) or mip count (%d)", GetName(),
                             stored.imageCount, stored.mipCount);
        if (message.empty())
            message = CheckStoredShape(stored.width, stored.height, stored.imageCount);
        if (!message.empty())
            problem = message.c_str();

        const bool mipmaps = oldVersion ? oldMipMapFlag : stored.mipCount > 1;
        int32_t glWidth = 0, glHeight = 0;
        uint64_t imageSize = 0;
        uint64_t needed = 0;
        SharedTextureData* data = nullptr;
        const MemLabelId label = GetMemoryLabel().identifier == kMemTextureCacheId ? kMemTextureCache : kMemTexture;
        // The pixels' store is sized from the stored shape, so it is made only once their source is
        // known to hold them: the stored bytes (whose count the reader has checked against the data
        // left), or a stream inside its file.
        auto tooFewBytes = [&](int32_t count) {
            message = Format("Texture '%s' holds %d bytes of image data; %d x %d of format %d with %d mips needs %llu",
                             GetName(), count, stored.width, stored.height, stored.format, stored.mipCount,
                             static_cast<unsigned long long>(needed));
            problem = message.c_str();
        };
        auto makeStore = [&] {
            data = SharedTextureData::Create(label, stored.width, stored.height, stored.format, imageSize,
                                             stored.imageCount, stored.mipCount, true, false);
            if (data == nullptr)
            {
                message = Format("Texture '%s' of %d x %d is too large to hold", GetName(), stored.width,
                                 stored.height);
                problem = message.c_str();
            }
        };
        if (problem == nullptr)
        {
            glWidth = GetDeviceExtent(stored.width, mipmaps, stored.format);
            glHeight = GetDeviceExtent(stored.height, mipmaps, stored.format);
            // Version 1 data stored no count, so it is worked out from the device size: a 100 x 60
            // texture padded to 128 x 64 has 8 levels, from 128 down to 1.
            if (oldVersion)
                stored.mipCount = oldMipMapFlag ? CalculateMipMapCount3D(glWidth, glHeight, 1) : 1;
            // Crunched data cannot be sized from its shape, so the stored size is used, with a
            // negative one read as 0. For other formats the size is computed and the stored value
            // ignored.
            imageSize = crunched ? static_cast<uint64_t>(std::max(stored.completeImageSize, 0))
                                 : CalculateImageMipMapSize(stored.width, stored.height, stored.format, stored.mipCount);
            needed = imageSize * static_cast<uint64_t>(stored.imageCount);
            // One 4 x 4 RGBA32 image without mipmaps needs 64 bytes, so 48 stored bytes are
            // refused. A count of 0 is not yet an error: no store is made, and the stream
            // information read next must supply the pixels.
            if (byteCount != 0 && static_cast<uint64_t>(byteCount) < needed)
                tooFewBytes(byteCount);
            else if (byteCount != 0 || needed == 0)
                makeStore();
        }
        // The stored bytes are consumed whatever was found, so the fields after them read in place.
        if (data != nullptr && static_cast<uint64_t>(byteCount) <= data->GetDataSize())
        {
            transfer.TransferTypelessData(byteCount, data->GetData());
        }
        else
        {
            transfer.TransferTypelessData(byteCount, nullptr);
        }
        StreamingInfo streamData;
        transfer.Transfer(streamData, "m_StreamData");
        if (problem == nullptr && !streamData.path.empty())
        {
            // The range is checked now, so a bad one changes nothing. Kept on the device only (not
            // readable), the pixels are read by the asynchronous upload started when the texture awakes.
            if (!IsStreamingInfoInFile(streamData))
            {
                message = Format("Texture '%s' could not read its pixel data from '%s'", GetName(),
                                 streamData.path.c_str());
                problem = message.c_str();
            }
            else if (streamData.size < needed)
            {
                message = Format("Texture '%s' streams %u bytes of pixel data; it needs %llu", GetName(),
                                 streamData.size, static_cast<unsigned long long>(needed));
                problem = message.c_str();
            }
            else if (!stored.isReadable)
            {
                // Any store made for the stored bytes is dropped, because UploadStreamedPixels
                // starts its upload only when the texture has no pixels in memory.
                if (data != nullptr)
                    data->Release();
                data = nullptr;
            }
            else
            {
                // A readable texture must have its pixels in memory, so they are read now, over
                // any stored bytes. AwakeFromLoad then finds them and uploads them like stored
                // ones.
                if (data == nullptr)
                    makeStore();
                if (data != nullptr)
                {
                    message = Texture2DCpp::ReadStreamedPixels(GetName(), streamData, needed,
                                                               static_cast<uint8_t*>(data->GetData()));
                    if (!message.empty())
                        problem = message.c_str();
                }
            }
        }
        else if (problem == nullptr && data == nullptr)
            tooFewBytes(0); // neither stored bytes nor a stream: no source for the pixels the shape needs
        // Nothing of this class has been assigned yet, so the texture keeps its earlier shape,
        // pixels and device texture. The new store has to be released here, as nobody else holds
        // it.
        if (problem != nullptr)
        {
            ErrorStringObject(problem, GetInstanceID());
            if (data != nullptr)
                data->Release();
            return;
        }
        // The old device texture goes first, while m_CreationFlags still describes it. The store's
        // reference then passes to m_TexData without being counted again.
        ReleaseTextureData();
        DeleteGpuTexture();
        m_TexData = data;
        m_Width = stored.width;
        m_Height = stored.height;
        m_TextureFormat = stored.format;
        m_CompleteImageSize = static_cast<uint32_t>(imageSize);
        m_ImageCount = stored.imageCount;
        m_MipCount = stored.mipCount;
        m_IsReadable = stored.isReadable;
        m_StreamingMipmaps = stored.streamingMipmaps;
        m_StreamingMipmapsPriority = stored.streamingMipmapsPriority;
        m_TextureDimension = stored.dimension;
        m_TextureSettings = stored.settings;
        m_LightmapFormat = stored.lightmapFormat;
        m_ColorSpace = stored.colorSpace;
        m_StreamData = streamData;
        // The flags are built anew, so a mark from earlier use, such as that of an external
        // texture, does not carry over to the loaded pixels.
        m_CreationFlags = (crunched ? kTextureCreateCrunched : 0) | (mipmaps ? kTextureCreateMipmaps : 0);
        m_GLWidth = glWidth;
        m_GLHeight = glHeight;
        // Neither extent can be 0: the stored sizes were checked to be at least 1, and
        // GetDeviceExtent only rounds up.
        m_TexelSizeX = 1.0f / glWidth;
        m_TexelSizeY = 1.0f / glHeight;
        UpdatePowerOfTwoState();
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Texture2D)
