/*
 * Turns one block-compressed 2D image into plain pixels, choosing the decoder by source format.
 * Arguments are checked once at the entry point; then ASTC goes to the codec library and the PVRTC
 * and ETC families to their own decoders, and what is left is reported as an error. ASTC contexts
 * sit in a process-wide table whose mutex is held from lookup through decode, so ASTC images are
 * decoded one at a time.
 */
#include "Runtime/Graphics/Image/TextureDecompression.h"

#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ETCDecoder.h"
#include "Runtime/Graphics/Image/PVRTCDecoder.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <astcenc.h>

#include <cstring>
#include <mutex>

namespace TextureDecompressionCpp
{
constexpr int32_t kASTCSizeCount = 6; // 4x4, 5x5, 6x6, 8x8, 10x10, 12x12

// One decompress-only context per block size and profile, made on first use and kept for the
// process (a context costs a table build that one image should not pay again).
struct Contexts
{
    // Guards both tables and the use of the contexts in them. ContextFor takes no lock itself, so
    // its caller must hold this one.
    std::mutex lock;
    astcenc_context* ldr[kASTCSizeCount] = {};
    astcenc_context* hdr[kASTCSizeCount] = {};
};

Contexts& GetContexts()
{
    // Allocated once and never deleted, so no destructor runs at exit while another thread may
    // still be decoding. Initialisation of a function-local static is thread-safe, so this may be
    // called before the lock is taken.
    static Contexts* contexts = new Contexts();
    return *contexts;
}

astcenc_context* ContextFor(int32_t slot, int32_t block, bool hdr)
{
    Contexts& contexts = GetContexts();
    // A reference to the table entry, so the allocation below stores the new context straight into
    // the table.
    astcenc_context*& context = hdr ? contexts.hdr[slot] : contexts.ldr[slot];
    if (context != nullptr)
        return context;
    astcenc_config config;
    if (astcenc_config_init(hdr ? ASTCENC_PRF_HDR : ASTCENC_PRF_LDR, block, block, 1, ASTCENC_PRE_FASTEST,
                            ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS)
        return nullptr;
    // Putting null back after a failure makes the next image of that size try again. The 1 is the
    // thread count, which matches the thread index 0 passed at decode.
    if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        context = nullptr;
    return context;
}

int32_t ASTCSlot(int32_t format)
{
    // Works because both families list their block sizes in the same order: 70 - 66 and 52 - 48
    // both give slot 4 for 10x10.
    const int32_t base = IsHDRASTCTextureFormat(format) ? kTexFormatASTC_HDR_4x4 : kTexFormatASTC_4x4;
    return format - base;
}

bool DecompressASTC(int32_t srcFormat, int32_t dstFormat, int32_t width, int32_t height, const uint8_t* src,
                    int32_t dstWidth, uint8_t* dst)
{
    const bool hdr = IsHDRASTCTextureFormat(srcFormat);
    const int32_t wantedFormat = hdr ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    if (dstFormat != wantedFormat)
        return false;
    const int32_t block = GetTextureFormatBlockSize(srcFormat);
    const size_t bytesPerPixel = hdr ? 16 : 4;
    const size_t dataSize = CalculateImageSize(width, height, srcFormat);
    // The codec writes whole images with rows of the image's width: a wider destination gets rows copied.
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    uint8_t* target = dst;
    if (dstWidth != width)
    {
        scratch.resize_uninitialized(static_cast<size_t>(width) * height * bytesPerPixel);
        target = scratch.data();
    }
    void* slices[1] = {target};
    astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1,
                        hdr ? ASTCENC_TYPE_F32 : ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    {
        std::lock_guard<std::mutex> guard(GetContexts().lock);
        astcenc_context* context = ContextFor(ASTCSlot(srcFormat), block, hdr);
        if (context == nullptr)
            return false;
        const astcenc_error result = astcenc_decompress_image(context, src, dataSize, &image, &swizzle, 0);
        // Comes before the result is looked at, so a failed image also leaves the shared context
        // ready for the next one.
        astcenc_decompress_reset(context);
        if (result != ASTCENC_SUCCESS)
            return false;
    }
    if (target != dst)
    {
        // With width 6, dstWidth 8 and RGBA32, each row copies 24 bytes and advances dst by 32;
        // the two pixels beyond the image keep their old content.
        for (int32_t y = 0; y < height; ++y)
            memcpy(dst + static_cast<size_t>(y) * dstWidth * bytesPerPixel,
                   target + static_cast<size_t>(y) * width * bytesPerPixel, static_cast<size_t>(width) * bytesPerPixel);
    }
    return true;
}
} // namespace TextureDecompressionCpp

bool DecompressNativeTextureFormat(int32_t srcFormat, int32_t dstFormat, int32_t width, int32_t height,
                                   const uint8_t* src, int32_t dstWidth, int32_t dstHeight, uint8_t* dst)
{
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || dstWidth < width || dstHeight < height)
        return false;
    if (IsASTCTextureFormat(srcFormat))
        return TextureDecompressionCpp::DecompressASTC(srcFormat, dstFormat, width, height, src, dstWidth, dst);
    switch (srcFormat)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        if (dstFormat != kTexFormatRGBA32)
            return false;
        // The first argument is true for the 2-bit formats, 30 and 31, and false for the 4-bit
        // ones, 32 and 33.
        return DecodePVRTCImage(srcFormat <= kTexFormatPVRTC_RGBA2, width, height, src, dstWidth, dst);
    case kTexFormatETC_RGB4:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC2_RGBA8:
        // Destinations the family does not produce are left alone.
        if (!CanDecodeETC(srcFormat, dstFormat))
            return true;
        return DecodeETCImage(srcFormat, dstFormat, width, height, src, dstWidth, dstHeight, dst);
    case kTexFormatEAC_R:
    case kTexFormatEAC_RG:
    {
        const int32_t narrow = srcFormat == kTexFormatEAC_R ? kTexFormatR8 : kTexFormatRG16;
        return DecodeETCImage(srcFormat, dstFormat == narrow ? narrow : kTexFormatRGBA32, width, height, src, dstWidth,
                              dstHeight, dst);
    }
    default:
        break;
    }
    // Crunched formats are reported under the format they unpack to, so DXT5Crunched is named as
    // DXT5.
    ErrorString(Format("Unable to decompress %s texture data",
                       GetFormatString(GetGraphicsFormatOfTextureFormat(GetUncrunchedTextureFormat(srcFormat), false)))
                    .c_str());
    return false;
}

// Takes a GraphicsFormat number, unlike the TextureFormat numbers above, so it needs no conversion
// before the name lookup.
void LogFormatDecompressionWarning(int32_t graphicsFormat, int32_t instanceID)
{
    WarningStringObject(Format("WARNING: %s format is not supported, decompressing texture\n",
                               GetFormatString(graphicsFormat))
                            .c_str(),
                        instanceID);
}
