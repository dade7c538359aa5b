#pragma once
// CPU images: Image owns 16-byte-aligned pixels under a memory label (an ImageReference describes
// them); the free functions here clip, flip, clear and blit references (converting formats and, with
// a mode, scaling), and CreateMipMap reduces level 0 of a chain stored level after level into the
// levels below it. A reference addresses pixels only for the formats IsValidImageFormat accepts: every
// operation treats one without pixels as empty and does nothing with it. Any thread; each image is
// used by one thread at a time.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Math/ColorRGBA32.h"

#include <cstddef>
#include <cstdint>

// The scaling of BlitImage: the blitter's three modes and a separable high-quality resampling.
enum class ImageBlitMode : int32_t
{
    Copy = 0,     // no scaling: the overlapping rows and columns
    Nearest = 1,
    Bilinear = 2,
    Resample = 3, // cubic B-spline enlarging, Mitchell reducing, through a working format
};

// Positive sizes and an uncompressed format the blitter addresses (the internal ABGR32 and ARGB1555
// too, not Luminance8).
bool IsValidImageFormat(int32_t width, int32_t height, int32_t format);
// The four numbers as given; the pixels only when IsValidImageFormat holds.
ImageReference MakeImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, uint8_t* data);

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
    // Rows of at least minRowBytes; a fresh buffer when valid, else none.
    void InitImage(int32_t width, int32_t height, int32_t minRowBytes, int32_t format);
    // New size and format with tight rows, contents not kept. The buffer stays when it is large enough
    // (exactly as large with `exact`); otherwise it is replaced, or dropped for an invalid result.
    void ReformatImage(int32_t width, int32_t height, int32_t format, bool exact);
    // A converted copy of the source at its size and format; nothing when the source is this image.
    void SetImage(const ImageReference& source, bool exact);

    const ImageReference& GetReference() const { return m_Reference; }
    uint8_t* GetImageData() { return m_Reference.data; }
    int32_t GetWidth() const { return m_Reference.width; }
    int32_t GetHeight() const { return m_Reference.height; }
    int32_t GetFormat() const { return m_Reference.format; }
    int32_t GetRowBytes() const { return m_Reference.rowPitch; }
    MemLabelId GetLabel() const { return m_Label; }

private:
    void Free();
    void Allocate(size_t bytes);

    MemLabelId m_Label;
    ImageReference m_Reference;
    uint8_t* m_Buffer = nullptr; // owned; the reference shows it only while valid
    size_t m_BufferBytes = 0;
};

// The sub-rectangle, its origin moved into the image (a negative offset does not shrink the size) and
// its far edges clipped; no pixels when nothing valid is left.
ImageReference ClipImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height);
// Mirrors the rows in place.
void FlipImageY(const ImageReference& image);
// channelMask: bit 0 the colour channels, bit 1 alpha.
void ClearImage(const ImageReference& image, const ColorRGBA32& color, uint32_t channelMask);
// The source converted (and, but for Copy, scaled) into the destination; other mode values do
// nothing. Resample leaves the destination unchanged for format pairs without a working format.
void BlitImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode);
// The source unscaled with its pixel (0, 0) at (x, y), clipped; the flipped form reads the source's
// bottom row first.
void BlitImageAt(const ImageReference& destination, int32_t x, int32_t y, const ImageReference& source);
void BlitImageAtFlipped(const ImageReference& destination, int32_t x, int32_t y, const ImageReference& source);
// The working format a Resample blit of the pair goes through; 0 for none (exposed for tests).
int32_t ChooseResampleWorkingFormat(int32_t sourceFormat, int32_t destinationFormat);
// Resamples between two images of one format; false for formats it cannot resample.
bool ResampleImage(const ImageReference& source, const ImageReference& destination);

// Writes levels 1 to mipCount - 1 of a chain of an uncompressed format from level 0: each level is
// a bilinear blit of the one above at half the extents (not below 1), so an exact halving averages
// each 2 x 2 block; volume levels average pairs of slices. A width or height of 0 logs a warning
// and writes nothing.
void CreateMipMap(uint8_t* data, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount);
