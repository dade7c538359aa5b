#pragma once
// The CPU pixels of a texture, reference counted so that copies of a texture (and upload work) share
// them until one writes: every writer first takes a private copy (Texture2D::UnshareTextureData).
// Images lie one after another; within an image the mip levels follow each other from level 0, each
// sized by CalculateImageSize. Storage is 16-byte aligned, holds image size x image count bytes plus
// one pixel of slack for uncompressed formats, and is filled with the byte 205 unless asked not to.
//
// Threads: the count is atomic, so holders on any thread may share and release; the bytes are only
// written by a holder that has the only reference.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class SharedTextureData
{
public:
    static constexpr uint8_t kUnfilledByte = 205;

    // A new record with count 1; storage when allocate is set (false, and no record, when the size
    // overflows or the allocation fails).
    static SharedTextureData* Create(MemLabelId label, int32_t width, int32_t height, int32_t format,
                                     uint64_t imageSize, int32_t imageCount, int32_t mipCount, bool allocate,
                                     bool fill);
    // A private copy (count 1) of the record and its bytes.
    SharedTextureData* Clone() const;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record and its bytes when the count reaches 0.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    size_t GetDataSize() const { return m_DataSize; }
    bool HasStorage() const { return m_Data != nullptr; }
    // Allocates storage for a record made without; false when the allocation fails.
    bool AllocateStorage(bool fill);
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    uint64_t GetImageSize() const { return m_ImageSize; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetMipCount() const { return m_MipCount; }
    MemLabelId GetLabel() const { return m_Label; }
    // Level `mip` of image `image`: its first byte (null without storage or outside the chain).
    uint8_t* GetImageData(int32_t image, int32_t mip);
    size_t GetMipOffset(int32_t mip) const;

    // Same width, height, format, image size, image count and mip count.
    bool HasSameLayout(const SharedTextureData& other) const;
    // Level `mip` of image `image` as rows of pixels (row bytes = mip width x bytes per pixel);
    // false, with an empty reference, without storage, for compressed formats or outside the chain.
    bool GetImageReference(int32_t image, int32_t mip, ImageReference& reference) const;
    ImageReference GetImageReference(int32_t image, int32_t mip) const;

private:
    SharedTextureData() = default;
    ~SharedTextureData();

    std::atomic<int32_t> m_RefCount{1};
    MemLabelId m_Label{kMemTexture};
    uint8_t* m_Data = nullptr;
    size_t m_DataSize = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = 0;
    uint64_t m_ImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_MipCount = 0;
};
