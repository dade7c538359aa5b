/*
 * Builds, copies and frees the record that holds a texture's CPU pixels. Create checks the sizes,
 * places the record in labelled memory and, if asked, calls AllocateStorage; Clone goes through
 * Create as well, so both yield a count of 1. Release drops one reference, and the last one
 * destroys the record and its bytes. GetImageData does the range checks on which both
 * GetImageReference forms rest, and a null m_Data means no storage throughout.
 */
#include "Runtime/Graphics/SharedTextureData.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace SharedTextureDataCpp
{
constexpr size_t kAlignment = 16;
} // namespace SharedTextureDataCpp

SharedTextureData* SharedTextureData::Create(MemLabelId label, int32_t width, int32_t height, int32_t format,
                                             uint64_t imageSize, int32_t imageCount, int32_t mipCount, bool allocate,
                                             bool fill)
{
    if (imageCount < 0 || width < 0 || height < 0)
        return nullptr;
    // The spare pixel is part of the size: one 4 x 4 image at 4 bytes per pixel has 64 bytes and
    // stores 68. Compressed formats get none.
    const uint64_t slack = IsCompressedTextureFormat(format) ? 0 : GetTextureFormatBytesPerPixel(format);
    const uint64_t total = imageSize * static_cast<uint64_t>(imageCount);
    // Dividing back shows whether the 64-bit product wrapped; a count of 0 skips the division.
    if (imageCount != 0 && total / static_cast<uint64_t>(imageCount) != imageSize)
        return nullptr;
    if (total + slack > std::numeric_limits<uint32_t>::max())
        return nullptr;
    void* memory = AllocateWithLabel(sizeof(SharedTextureData), label, alignof(SharedTextureData), __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    SharedTextureData* data = new (memory) SharedTextureData();
    data->m_Label = label;
    data->m_Width = width;
    data->m_Height = height;
    data->m_Format = format;
    data->m_ImageSize = imageSize;
    data->m_ImageCount = imageCount;
    data->m_MipCount = mipCount;
    data->m_DataSize = static_cast<size_t>(total + slack);
    if (allocate && !data->AllocateStorage(fill))
    {
        data->Release();
        return nullptr;
    }
    return data;
}

bool SharedTextureData::AllocateStorage(bool fill)
{
    if (m_Data != nullptr)
        return true;
    // A size of 0 still asks for one byte, since a null m_Data would read as no storage.
    m_Data = static_cast<uint8_t*>(AllocateWithLabel(std::max<size_t>(m_DataSize, 1), m_Label,
                                                     SharedTextureDataCpp::kAlignment, __FILE__, __LINE__));
    if (m_Data == nullptr)
        return false;
    if (fill)
        memset(m_Data, kUnfilledByte, m_DataSize);
    return true;
}

SharedTextureData* SharedTextureData::Clone() const
{
    // No fill, because the copy below overwrites all the bytes.
    SharedTextureData* copy =
        Create(m_Label, m_Width, m_Height, m_Format, m_ImageSize, m_ImageCount, m_MipCount, m_Data != nullptr, false);
    if (copy != nullptr && m_Data != nullptr)
        memcpy(copy->m_Data, m_Data, m_DataSize);
    return copy;
}

void SharedTextureData::Release()
{
    // fetch_sub returns the count before the drop, so 1 marks the last holder. Acquire-release
    // ordering makes other holders' earlier writes visible before the bytes go.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Copied out first, as the member is gone once the destructor has run.
    const MemLabelId label = m_Label;
    this->~SharedTextureData();
    FreeWithLabel(this, label);
}

SharedTextureData::~SharedTextureData()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
}

size_t SharedTextureData::GetMipOffset(int32_t mip) const
{
    return static_cast<size_t>(CalculateImageMipMapSize(m_Width, m_Height, m_Format, mip));
}

uint8_t* SharedTextureData::GetImageData(int32_t image, int32_t mip)
{
    // A mip count of 0 is treated as one level.
    if (m_Data == nullptr || image < 0 || image >= m_ImageCount || mip < 0 || mip >= std::max(m_MipCount, 1))
        return nullptr;
    return m_Data + static_cast<size_t>(m_ImageSize) * image + GetMipOffset(mip);
}

bool SharedTextureData::HasSameLayout(const SharedTextureData& other) const
{
    return m_Width == other.m_Width && m_Height == other.m_Height && m_Format == other.m_Format &&
           m_ImageSize == other.m_ImageSize && m_ImageCount == other.m_ImageCount && m_MipCount == other.m_MipCount;
}

bool SharedTextureData::GetImageReference(int32_t image, int32_t mip, ImageReference& reference) const
{
    reference = ImageReference();
    if (m_Data == nullptr || IsCompressedTextureFormat(m_Format))
        return false;
    uint8_t* pixels = const_cast<SharedTextureData*>(this)->GetImageData(image, mip);
    if (pixels == nullptr)
        return false;
    // Sides stop at 1: an 8 x 2 image at mip 2 is 2 x 1.
    const int32_t width = std::max(1, m_Width >> mip), height = std::max(1, m_Height >> mip);
    reference = ImageReference{m_Format, width, height, GetTextureFormatRowBytes(width, m_Format), pixels};
    return true;
}

ImageReference SharedTextureData::GetImageReference(int32_t image, int32_t mip) const
{
    ImageReference reference;
    GetImageReference(image, mip, reference);
    return reference;
}
