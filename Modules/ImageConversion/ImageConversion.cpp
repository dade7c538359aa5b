#include "Modules/ImageConversion/ImageConversion.h"

#include "Modules/ImageConversion/ImageDecoder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "StandIns/Foundation/AtomicFileWrite.h"

#include <climits>
#include <cstring>

namespace ImageConversionCpp
{
// The placeholder's rows, bottom first: 'R' red, '.' white.
constexpr const char* kPlaceholderRows[kImagePlaceholderSize] = {
    "...RR...", "...RR...", "........", "...RR...", "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR..",
};

constexpr auto MakePlaceholder()
{
    struct Pixels
    {
        uint8_t bytes[kImagePlaceholderSize * kImagePlaceholderSize * 3] = {};
    } pixels;
    for (int32_t y = 0; y < kImagePlaceholderSize; ++y)
        for (int32_t x = 0; x < kImagePlaceholderSize; ++x)
        {
            const bool red = kPlaceholderRows[y][x] == 'R';
            uint8_t* p = &pixels.bytes[(y * kImagePlaceholderSize + x) * 3];
            p[0] = 0xFF;
            p[1] = red ? 0x00 : 0xFF;
            p[2] = red ? 0x00 : 0xFF;
        }
    return pixels;
}
constexpr auto kPlaceholder = MakePlaceholder();

constexpr uint8_t kJPEGFirstByte = 0xFF;

bool DeviceSamplesDXT5()
{
    return GetGraphicsCaps().IsFormatSupported(GetGraphicsFormatOfTextureFormat(kTexFormatDXT5, false),
                                               kFormatUsageSample, kFormatNoFallback);
}

// Reuses the texture's pixels when they already have the size and format; otherwise reinitialises it.
bool PrepareTexture(Texture2D& texture, int32_t width, int32_t height, int32_t format)
{
    const SharedTextureData* pixels = texture.GetTextureData();
    if (pixels != nullptr && pixels->GetWidth() == width && pixels->GetHeight() == height &&
        pixels->GetFormat() == format)
        return true;
    const bool mipmaps = texture.HasMipMap();
    // Resize refuses compressed formats; the DXT5 storage is never filled, so it need not be cleared.
    if (IsCompressedTextureFormat(format))
        return texture.InitTexture(width, height, format, (mipmaps ? kTextureCreateMipmaps : 0) | kTextureCreateNoFill,
                                   1, -1);
    return texture.Resize(width, height, format, mipmaps);
}

// One decoder attempt: the header read, the texture prepared, the image decoded flipped into its first
// level (or, for DXT output, into a temporary RGBA32 chain that is then dropped).
bool Attempt(Texture2D& texture, ImageDecoder& decoder, const uint8_t* data, size_t size, int32_t targetFormat,
             bool dxt)
{
    ImageMemorySource source{data, size};
    decoder.Init(&source, &ImageMemorySource::Read);
    if (decoder.HasFailed() || decoder.GetWidth() > INT32_MAX || decoder.GetHeight() > INT32_MAX)
        return false;
    const int32_t width = static_cast<int32_t>(decoder.GetWidth());
    const int32_t height = static_cast<int32_t>(decoder.GetHeight());
    if (!PrepareTexture(texture, width, height, dxt ? kTexFormatDXT5 : targetFormat))
        return false;
    if (dxt)
    {
        const uint64_t bytes = texture.HasMipMap() ? CalculateImageChainSize(width, height, kTexFormatRGBA32)
                                                   : CalculateImageSize(width, height, kTexFormatRGBA32);
        if (bytes == 0 || bytes > UINT32_MAX)
            return false;
        dynamic_array<uint8_t> rgba(kMemTempAlloc);
        rgba.resize_uninitialized(static_cast<size_t>(bytes));
        return decoder.Decode(rgba.data(), static_cast<size_t>(width) * 4u, true, kTexFormatRGBA32);
    }
    ImageReference image;
    if (!texture.GetImageReference(0, 0, image))
        return false;
    return decoder.Decode(image.data, static_cast<size_t>(image.rowPitch), true, targetFormat);
}

bool DecodeInto(Texture2D& texture, const uint8_t* data, size_t size, bool dxt)
{
    bool decoded = false;
    if (size > 0 && data[0] == kJPEGFirstByte)
    {
        JpegDecoder jpeg;
        decoded = Attempt(texture, jpeg, data, size, kTexFormatRGB24, dxt);
    }
    if (!decoded && size > 0)
    {
        // Damaged checksums are ignored: a picture that decodes is shown.
        PngDecoder png(false);
        decoded = Attempt(texture, png, data, size, kTexFormatARGB32, dxt);
    }
    if (decoded)
        return true;
    if (!texture.Resize(kImagePlaceholderSize, kImagePlaceholderSize, kTexFormatRGB24, false))
        return false;
    ImageReference image;
    if (!texture.GetImageReference(0, 0, image))
        return false;
    for (int32_t y = 0; y < kImagePlaceholderSize; ++y)
        std::memcpy(image.data + static_cast<ptrdiff_t>(y) * image.rowPitch,
                    &kPlaceholder.bytes[y * kImagePlaceholderSize * 3], kImagePlaceholderSize * 3);
    return true;
}
} // namespace ImageConversionCpp

const uint8_t* GetImagePlaceholderPixels()
{
    return ImageConversionCpp::kPlaceholder.bytes;
}

bool LoadImageIntoTexture2D(Texture2D& texture, const uint8_t* data, size_t size, bool requestDXT, bool markNonReadable)
{
    using namespace ImageConversionCpp;
    const bool dxt = requestDXT && DeviceSamplesDXT5();
    // The texture gets pixels in memory again, whatever it was before.
    texture.SetIsReadable(true);
    if (!DecodeInto(texture, data, size, dxt))
        return false;
    if (IsCompressedTextureFormat(texture.GetTextureFormat()))
        return false;
    texture.Apply(true, markNonReadable);
    return true;
}

bool WriteImageFile(const char* path, const ImageReference& image, TextureEncodeFormat format, uint32_t flags,
                    const PNGWriteSettings& png)
{
    ImageOutput bytes(kMemTempAlloc);
    if (!EncodeImage(image, format, flags, bytes, png))
        return false;
    // The atomic write logs its own error naming the file and the failed step. A saved image is the
    // user's to share: it gets the umask's permissions, as any new file would.
    return WriteFileAtomically(path, bytes.data(), bytes.size(), nullptr, AtomicFileAccess::Shared);
}
