#include "Runtime/Graphics/Image.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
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
    for (size_t i = 0; i < bytes; ++i)
        into[i] = static_cast<uint8_t>((into[i] + other[i]) >> 1);
}
} // namespace ImageCpp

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
    if (m_Reference.data != nullptr)
        FreeWithLabel(m_Reference.data, m_Label);
    m_Reference = ImageReference();
}

bool Image::SetImage(int32_t width, int32_t height, int32_t format)
{
    Free();
    const int32_t bytesPerPixel = GetTextureFormatBytesPerPixel(format);
    if (width <= 0 || height <= 0 || bytesPerPixel == 0)
        return false;
    const size_t bytes = static_cast<size_t>(width) * height * bytesPerPixel;
    uint8_t* data = static_cast<uint8_t*>(AllocateWithLabel(bytes, m_Label, ImageCpp::kPixelAlignment, __FILE__, __LINE__));
    if (data == nullptr)
        return false;
    m_Reference = ImageReference{format, width, height, width * bytesPerPixel, data};
    return true;
}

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
            if (scratch == nullptr)
                scratch = static_cast<uint8_t*>(
                    AllocateWithLabel(newSliceBytes + bytesPerPixel, kMemTempAlloc, ImageCpp::kPixelAlignment,
                                      __FILE__, __LINE__));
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
