#pragma once
// Texture2DArray (class ID 187): equally sized 2D slices sampled as one array texture. Its pixels are
// one buffer, slice after slice, each slice a full mip chain in a graphics format; one device call
// uploads them all. Stored (class version 2) as Texture's fields, then "m_ColorSpace", "m_Format",
// "m_Width", "m_Height", "m_Depth", "m_MipCount", "m_DataSize", "m_TextureSettings",
// "m_IsReadable", "image data", "m_StreamData".
//
// Threads: main thread.
#include "Runtime/Graphics/ElementTexture.h"

#include <cstdint>

class Texture2DArray : public ElementTexture
{
    QUARN_DECLARE_OBJECT(Texture2DArray, ElementTexture)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Texture2DArray(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void ApplySettings() override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    TextureDimension GetDimension() const override { return kTexDim2DArray; }
    bool ExtractImage(const ImageReference& destination, int32_t blitMode) const override;
    bool FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify) override;

    // False, with an error naming the limit, when the device has no 2D arrays, the format is not
    // one, or a side or the depth is out of the device's range.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t graphicsFormat, int32_t flags,
                     int32_t mipCount = -1);
    // The slices in one device call (with 2D-array support and pixels); the pixels go unless readable.
    void UploadTexture() override;
    // Each slice's chain rebuilt from its level 0 when asked, then the upload.
    void Apply(bool updateMipmaps);

    int32_t GetElementCount() const { return m_Depth; }
    uint64_t GetSliceDataSize() const { return m_SliceDataSize; }

protected:
    ~Texture2DArray() override;

private:
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    uint64_t m_SliceDataSize = 0;
};
