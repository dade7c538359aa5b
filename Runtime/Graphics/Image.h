#pragma once
// CPU images: Image owns 16-byte-aligned pixels under a memory label (an ImageReference describes
// them), and CreateMipMap reduces level 0 of a chain stored level after level into the levels below
// it. Any thread; each image is used by one thread at a time.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"

#include <cstdint>

class Image
{
public:
    explicit Image(MemLabelId label) : m_Label(label) {}
    // Invalid sizes and formats give an image without pixels.
    Image(int32_t width, int32_t height, int32_t format, MemLabelId label);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();

    // Drops the old pixels; false (and no pixels) for invalid sizes and formats.
    bool SetImage(int32_t width, int32_t height, int32_t format);
    const ImageReference& GetReference() const { return m_Reference; }
    uint8_t* GetImageData() { return m_Reference.data; }
    int32_t GetWidth() const { return m_Reference.width; }
    int32_t GetHeight() const { return m_Reference.height; }
    int32_t GetFormat() const { return m_Reference.format; }
    int32_t GetRowBytes() const { return m_Reference.rowPitch; }
    MemLabelId GetLabel() const { return m_Label; }

private:
    void Free();

    MemLabelId m_Label;
    ImageReference m_Reference;
};

// Writes levels 1 to mipCount - 1 of a chain of an uncompressed format from level 0: each level is
// a bilinear blit of the one above at half the extents (not below 1), so an exact halving averages
// each 2 x 2 block; volume levels average pairs of slices. A width or height of 0 logs a warning
// and writes nothing.
void CreateMipMap(uint8_t* data, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount);
