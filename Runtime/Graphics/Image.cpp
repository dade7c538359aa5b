/*
 * Owns pixel buffers and runs whole-image operations on them: allocation, clipping, clearing,
 * blitting, resampling and mip chains. Most work passes through ImageReference, a shape with a
 * data pointer that is null when the size or format can't be held; the blit, clear and flip
 * functions test for that null and then do nothing. Resampling picks a working format, converts
 * into it when needed, resizes, and converts back. An Image's reference points into its own
 * buffer, so the two have to change together.
 */
#include "Runtime/Graphics/Image.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Image/ResizeImageSeparable.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/HalfFloat.h"

#include <algorithm>
#include <cstring>

namespace ImageCpp
{
constexpr size_t kPixelAlignment = 16;

// Averages two slices element by element into the first, in the format's own element type.
void AverageSlices(uint8_t* into, const uint8_t* other, size_t bytes, int32_t format)
{
    if (IsHalfTextureFormat(format))
    {
        uint16_t* a = reinterpret_cast<uint16_t*>(into);
        const uint16_t* b = reinterpret_cast<const uint16_t*>(other);
        for (size_t i = 0; i < bytes / 2; ++i)
            a[i] = FloatToHalf((HalfToFloat(a[i]) + HalfToFloat(b[i])) * 0.5f);
        return;
    }
    if (IsFloatTextureFormat(format))
    {
        float* a = reinterpret_cast<float*>(into);
        const float* b = reinterpret_cast<const float*>(other);
        for (size_t i = 0; i < bytes / 4; ++i)
            a[i] = (a[i] + b[i]) * 0.5f;
        return;
    }
    // The two bytes are added as int, so 255 and 255 give 510 and then 255 without wrapping; an
    // odd sum rounds down, 3 and 4 giving 3.
    for (size_t i = 0; i < bytes; ++i)
        into[i] = static_cast<uint8_t>((into[i] + other[i]) >> 1);
}
} // namespace ImageCpp

// Accepts positive sizes in the formats listed here; block-compressed ones such as DXT5 fall to
// the default and get false. InitImage, ReformatImage and MakeImageReference all ask it, so a
// false answer here ends as a null data pointer there.
bool IsValidImageFormat(int32_t width, int32_t height, int32_t format)
{
    if (width <= 0 || height <= 0)
        return false;
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatARGB4444:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatARGBFloat:
    case kTexFormatRGB565:
    case kTexFormatBGR24:
    case kTexFormatR16:
    case kTexFormatRGBA4444:
    case kTexFormatBGRA32:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
    case kTexFormatYUY2:
    case kTexFormatRGB9e5Float:
    case kTexFormatRGBFloat:
    case kTexFormatRG16:
    case kTexFormatR8:
    case kTexFormatABGR32:
    case kTexFormatARGB1555:
        return true;
    default:
        return false;
    }
}

ImageReference MakeImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, uint8_t* data)
{
    // The shape is kept even when the data is dropped, so a caller has to test data and not the
    // size.
    return ImageReference{format, width, height, rowBytes, IsValidImageFormat(width, height, format) ? data : nullptr};
}

Image::Image(int32_t width, int32_t height, int32_t format, MemLabelId label) : m_Label(label)
{
    SetImage(width, height, format);
}

Image::~Image()
{
    Free();
}

void Image::Free()
{
    if (m_Buffer != nullptr)
        FreeWithLabel(m_Buffer, m_Label);
    m_Buffer = nullptr;
    m_BufferBytes = 0;
    // Only the pointer is reset: width, height, format and pitch stay until the next InitImage or
    // ReformatImage replaces the reference.
    m_Reference.data = nullptr;
}

void Image::Allocate(size_t bytes)
{
    m_Buffer = static_cast<uint8_t*>(AllocateWithLabel(bytes, m_Label, ImageCpp::kPixelAlignment, __FILE__, __LINE__));
    m_BufferBytes = m_Buffer != nullptr ? bytes : 0;
}

void Image::InitImage(int32_t width, int32_t height, int32_t minRowBytes, int32_t format)
{
    Free();
    // minRowBytes can widen the pitch but never cut it below the pixels: width 3 in a 4-byte
    // format needs 12, so a minimum of 16 gives 16 and a minimum of 8 gives 12.
    const int32_t rowBytes = std::max(width * GetTextureFormatBytesPerPixel(format), minRowBytes);
    m_Reference = ImageReference{format, width, height, rowBytes, nullptr};
    if (!IsValidImageFormat(width, height, format))
        return;
    Allocate(static_cast<size_t>(rowBytes) * height);
    m_Reference.data = m_Buffer;
}

bool Image::SetImage(int32_t width, int32_t height, int32_t format)
{
    InitImage(width, height, 0, format);
    return m_Reference.data != nullptr;
}

void Image::ReformatImage(int32_t width, int32_t height, int32_t format, bool exact)
{
    // Reuse is decided from the current reference, not from m_BufferBytes, with one pixel added to
    // each total. A 4x4 RGBA32 image counts 64 + 4 = 68 and a 2x2 one 16 + 4 = 20, so shrinking
    // without `exact` keeps the buffer. Growing back to 4x4 then compares 20 with 68 and
    // reallocates.
    const int64_t oldBytes = static_cast<int64_t>(m_Reference.height) * m_Reference.rowPitch +
                             GetTextureFormatBytesPerPixel(m_Reference.format);
    const int32_t bytesPerPixel = GetTextureFormatBytesPerPixel(format);
    const int32_t rowBytes = width * bytesPerPixel;
    const int64_t newBytes = static_cast<int64_t>(height) * rowBytes + bytesPerPixel;
    const bool valid = IsValidImageFormat(width, height, format);
    // A kept buffer still holds its old bytes, so the caller must write the pixels whichever way
    // this goes.
    const bool keep = m_Buffer != nullptr && (exact ? oldBytes == newBytes : oldBytes >= newBytes);
    if (!keep)
    {
        Free();
        if (format != kTexFormatNone && valid)
            Allocate(static_cast<size_t>(rowBytes) * height);
    }
    m_Reference = ImageReference{format, width, height, rowBytes, valid ? m_Buffer : nullptr};
}

void Image::SetImage(const ImageReference& source, bool exact)
{
    // Without this check, copying an image onto itself could free the very pixels it is about to
    // read when ReformatImage reallocates.
    if (source.data != nullptr && source.data == m_Reference.data)
        return;
    ReformatImage(source.width, source.height, source.format, exact);
    BlitImage(m_Reference, source, ImageBlitMode::Copy);
}

ImageReference ClipImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (image.data == nullptr)
        return ImageReference{image.format, 0, 0, image.rowPitch, nullptr};
    const int32_t clippedX = x < 0 ? 0 : std::min(x, image.width);
    const int32_t clippedY = y < 0 ? 0 : std::min(y, image.height);
    // The sum is taken in 64 bits so that a huge width can't overflow it. In an image 10 wide, x 8
    // and width 5 give min(13, 10) - 8 = 2; a start beyond the edge gives 0.
    const int32_t clippedWidth =
        std::max(0, static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(clippedX) + width, image.width)) - clippedX);
    const int32_t clippedHeight =
        std::max(0, static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(clippedY) + height, image.height)) - clippedY);
    uint8_t* origin = image.data + static_cast<ptrdiff_t>(clippedY) * image.rowPitch +
                      static_cast<ptrdiff_t>(clippedX) * GetTextureFormatBytesPerPixel(image.format);
    // The view keeps the parent's pitch, which lets each row step over the pixels outside the
    // rectangle. It owns nothing, so it is usable only while the parent's pixels are. An empty
    // overlap turns into null data, since a zero width or height is not a valid image.
    return MakeImageReference(clippedWidth, clippedHeight, image.rowPitch, image.format, origin);
}

void FlipImageY(const ImageReference& image)
{
    if (image.data != nullptr)
        BlitterFlipVertical(image);
}

void ClearImage(const ImageReference& image, const ColorRGBA32& color, uint32_t channelMask)
{
    if (image.data != nullptr)
        BlitterClear(image, color.GetUInt32(), channelMask);
}

namespace ImageCpp
{
bool HasAlphaChannel(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatARGB4444:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatARGBFloat:
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatRGBA4444:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
    case kTexFormatBC7:
    case kTexFormatDXT5Crunched:
    case kTexFormatPVRTC_RGBA2:
    case kTexFormatPVRTC_RGBA4:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC2_RGBA8:
    case kTexFormatETC2_RGBA8Crunched:
        return true;
    default:
        return IsASTCTextureFormat(format);
    }
}

bool IsHDRFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatARGBFloat:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
    case kTexFormatRGB9e5Float:
    case kTexFormatRGBFloat:
    case kTexFormatBC6H:
        return true;
    default:
        return IsHDRASTCTextureFormat(format);
    }
}

// How the resampler sees one pixel of a format it can resample.
struct ResampleLayout
{
    ResizeDataType type;
    int32_t channels;
    // Index of alpha within the pixel, -1 for none; ARGB32 has it at 0 and RGBA32 at 3.
    int32_t alphaChannel;
};

// Only the place of alpha is told apart, so RGB24 and BGR24 share a layout. On false the layout is
// left unwritten.
bool GetResampleLayout(int32_t format, ResampleLayout& layout)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        layout = {ResizeDataType::UInt8, 1, 0};
        return true;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        layout = {ResizeDataType::UInt8, 3, -1};
        return true;
    case kTexFormatRGBA32:
    case kTexFormatBGRA32:
        layout = {ResizeDataType::UInt8, 4, 3};
        return true;
    case kTexFormatARGB32:
        layout = {ResizeDataType::UInt8, 4, 0};
        return true;
    case kTexFormatARGBFloat:
        layout = {ResizeDataType::Float, 4, 0};
        return true;
    case kTexFormatRGBAFloat:
        layout = {ResizeDataType::Float, 4, 3};
        return true;
    case kTexFormatRGBFloat:
        layout = {ResizeDataType::Float, 3, -1};
        return true;
    case kTexFormatR16:
        layout = {ResizeDataType::UInt16, 1, -1};
        return true;
    default:
        return false;
    }
}

// Each axis is judged alone: resizing 256x64 to 128x128 shrinks x with Mitchell and enlarges y
// with the B-spline. The Mitchell kernel has negative lobes, which beside a very bright HDR pixel
// can pull a result below zero, hence the separate filter for HDR formats.
ResizeFilter AxisFilter(int32_t sourceSize, int32_t destinationSize, int32_t format)
{
    if (destinationSize >= sourceSize)
        return ResizeFilter::CubicBSpline;
    return IsHDRFormat(format) ? ResizeFilter::NonNegativeMitchell : ResizeFilter::Mitchell;
}

// A temporary image of the reference's size in another format.
ImageReference TemporaryLike(Image& image, const ImageReference& like, int32_t format)
{
    image.SetImage(like.width, like.height, format);
    return image.GetReference();
}

// Going from RGB565 at 64x64 to RGBA4444 at 32x32 works in RGBA32: the source is converted into a
// 64x64 temporary, resampled into a 32x32 one, and that is converted into the destination. A side
// that already has the working format is used directly and its conversion is skipped.
void ResampleBlit(const ImageReference& destination, const ImageReference& source)
{
    // Equal sizes need no filter, so this path also serves format pairs that have no working
    // format.
    if (source.width == destination.width && source.height == destination.height)
    {
        BlitterBlit(source, destination, kBlitModeCopy);
        return;
    }
    const int32_t working = ChooseResampleWorkingFormat(source.format, destination.format);
    if (working == kTexFormatNone)
        return;
    const bool sourceInWorking = working == source.format;
    const bool destinationInWorking = working == destination.format;
    // Both images must outlive the final blit, because `from` and `into` may point into their
    // buffers; their destructors free the memory on every return.
    Image sourceCopy(kMemTempAlloc);
    Image resampled(kMemTempAlloc);
    const ImageReference from = sourceInWorking ? source : TemporaryLike(sourceCopy, source, working);
    if (!sourceInWorking)
        BlitterBlit(source, from, kBlitModeCopy);
    const ImageReference into = destinationInWorking ? destination : TemporaryLike(resampled, destination, working);
    if (from.data == nullptr || into.data == nullptr || !ResampleImage(from, into))
        return;
    if (!destinationInWorking)
        BlitterBlit(into, destination, kBlitModeCopy);
}
} // namespace ImageCpp

int32_t ChooseResampleWorkingFormat(int32_t sourceFormat, int32_t destinationFormat)
{
    static const int32_t kWorkingFormats[] = {kTexFormatAlpha8, kTexFormatRGB24,  kTexFormatBGR24,     kTexFormatRGBA32,
                                              kTexFormatBGRA32, kTexFormatARGB32, kTexFormatR16,       kTexFormatRGBFloat,
                                              kTexFormatARGBFloat, kTexFormatRGBAFloat};
    // A destination without alpha may not serve a source that has it: RGBA32 to RGB24 works in
    // RGBA32, so alpha is dropped only in the last conversion.
    const bool destinationMayServe =
        !ImageCpp::HasAlphaChannel(sourceFormat) || ImageCpp::HasAlphaChannel(destinationFormat);
    // List order decides when both sides qualify, not the source first: BGRA32 to RGBA32 works in
    // RGBA32, which is listed earlier.
    for (const int32_t format : kWorkingFormats)
        if (format == sourceFormat || (destinationMayServe && format == destinationFormat))
            return format;
    // These packed 16-bit formats have no resample layout, so they are widened to 8 bits per
    // channel. ARGB4444 to RGB24 works in ARGB32, because RGB24 was ruled out above for lacking
    // alpha.
    if (sourceFormat == kTexFormatARGB4444 || destinationFormat == kTexFormatARGB4444)
        return kTexFormatARGB32;
    if (sourceFormat == kTexFormatRGBA4444 || destinationFormat == kTexFormatRGBA4444)
        return kTexFormatRGBA32;
    if (sourceFormat == kTexFormatRGB565 || destinationFormat == kTexFormatRGB565)
        return kTexFormatRGB24;
    return kTexFormatNone;
}

bool ResampleImage(const ImageReference& source, const ImageReference& destination)
{
    ImageCpp::ResampleLayout layout;
    // Both sides must share one format, because a single layout describes source and destination
    // alike; converting is left to the caller.
    if (source.format != destination.format || !ImageCpp::GetResampleLayout(source.format, layout))
        return false;
    ResizeImageArgs args;
    args.src = source.data;
    args.srcWidth = source.width;
    args.srcHeight = source.height;
    args.srcRowBytes = source.rowPitch;
    args.dst = destination.data;
    args.dstWidth = destination.width;
    args.dstHeight = destination.height;
    args.dstRowBytes = destination.rowPitch;
    args.type = layout.type;
    args.channels = layout.channels;
    args.alphaChannel = layout.alphaChannel;
    args.filterX = ImageCpp::AxisFilter(source.width, destination.width, source.format);
    args.filterY = ImageCpp::AxisFilter(source.height, destination.height, source.format);
    return ResizeImageSeparable(args);
}

void BlitImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode)
{
    if (destination.data == nullptr || source.data == nullptr)
        return;
    switch (mode)
    {
    case ImageBlitMode::Copy:
        BlitterBlit(source, destination, kBlitModeCopy);
        return;
    case ImageBlitMode::Nearest:
        BlitterBlit(source, destination, kBlitModePoint);
        return;
    case ImageBlitMode::Bilinear:
        BlitterBlit(source, destination, kBlitModeBilinear);
        return;
    case ImageBlitMode::Resample:
        ImageCpp::ResampleBlit(destination, source);
        return;
    }
}

void BlitImageAt(const ImageReference& destination, int32_t x, int32_t y, const ImageReference& source)
{
    if (destination.data == nullptr || source.data == nullptr)
        return;
    if (x == 0 && y == 0)
        BlitterBlit(source, destination, kBlitModeCopy);
    else
        BlitterBlitAt(source, destination, x, y);
}

void BlitImageAtFlipped(const ImageReference& destination, int32_t x, int32_t y, const ImageReference& source)
{
    if (destination.data == nullptr || source.data == nullptr)
        return;
    if (x == 0 && y == 0)
        BlitterBlitFlipped(source, destination, kBlitModeCopy);
    else
        BlitterBlitAtFlipped(source, destination, x, y);
}

// The chain is tightly packed in one buffer, each level right after the one it is made from, and
// the caller provides room for all of them. A 4x4 RGBA32 image with 3 levels needs 64 + 16 + 4 =
// 84 bytes.
void CreateMipMap(uint8_t* data, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount)
{
    QUARN_WARN_RETURN_VOID_IF(width == 0 || height == 0,
                              Format("Invalid width (%d) or height (%d) used for creating mipmaps.", width, height).c_str());
    const int32_t bytesPerPixel = GetTextureFormatBytesPerPixel(format);
    if (data == nullptr || bytesPerPixel == 0 || mipCount < 2)
        return;
    uint8_t* previous = data;
    uint8_t* scratch = nullptr;
    for (int32_t level = 1; level < mipCount; ++level)
    {
        // Halving rounds down and stops at 1, so 5x1 becomes 2x1 and then 1x1; levels past that
        // repeat the 1x1 size.
        const int32_t newWidth = std::max(1, width / 2);
        const int32_t newHeight = std::max(1, height / 2);
        const int32_t newDepth = std::max(1, depth / 2);
        const size_t sliceBytes = static_cast<size_t>(width) * height * bytesPerPixel;
        const size_t newSliceBytes = static_cast<size_t>(newWidth) * newHeight * bytesPerPixel;
        uint8_t* next = previous + sliceBytes * depth;
        if (depth == 1)
        {
            BlitterBlit(ImageReference{format, width, height, width * bytesPerPixel, previous},
                       ImageReference{format, newWidth, newHeight, newWidth * bytesPerPixel, next},
                       kBlitModeBilinear);
        }
        else
        {
            // Allocated once, at the slice size of the first level made here, which is enough for
            // later levels because sizes never grow.
            if (scratch == nullptr)
                scratch = static_cast<uint8_t*>(
                    AllocateWithLabel(newSliceBytes + bytesPerPixel, kMemTempAlloc, ImageCpp::kPixelAlignment,
                                      __FILE__, __LINE__));
            // Output slice n averages input slices 2n and 2n + 1: depth 4 gives slice 0 from 0 and
            // 1, and slice 1 from 2 and 3.
            for (int32_t slice = 0; slice < newDepth; ++slice)
            {
                uint8_t* into = next + newSliceBytes * slice;
                const ImageReference first{format, width, height, width * bytesPerPixel,
                                           previous + sliceBytes * (2 * slice)};
                const ImageReference second{format, width, height, width * bytesPerPixel,
                                            previous + sliceBytes * (2 * slice + 1)};
                BlitterBlit(first, ImageReference{format, newWidth, newHeight, newWidth * bytesPerPixel, into},
                           kBlitModeBilinear);
                BlitterBlit(second, ImageReference{format, newWidth, newHeight, newWidth * bytesPerPixel, scratch},
                           kBlitModeBilinear);
                ImageCpp::AverageSlices(into, scratch, newSliceBytes, format);
            }
        }
        previous = next;
        width = newWidth;
        height = newHeight;
        depth = newDepth;
    }
    if (scratch != nullptr)
        FreeWithLabel(scratch, kMemTempAlloc);
}
