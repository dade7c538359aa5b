#pragma once
// CubemapArray (class ID 188): cubemaps of equal square faces sampled as one cube-array texture.
// Its pixels are one buffer, face after face (cubemap k owns faces 6k to 6k + 5), each face a full
// mip chain in a graphics format; one device call uploads them all. Stored (class version 2) as
// Texture's fields, then "m_ColorSpace", "m_Format", "m_Width", "m_CubemapCount", "m_MipCount",
// "m_DataSize", "m_TextureSettings",
// "m_IsReadable", "image data", "m_StreamData".
//
// Threads: main thread.
#include "Runtime/Graphics/ElementTexture.h"

#include <cstdint>

class CubemapArray : public ElementTexture
{
    QUARN_DECLARE_OBJECT(CubemapArray, ElementTexture)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    CubemapArray(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Width; }
    TextureDimension GetDimension() const override { return kTexDimCubeArray; }
    bool ExtractImage(const ImageReference& destination, int32_t blitMode) const override;
    bool FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify) override;

    // False, with an error naming the limit, when the device has no cubemap arrays, the format is
    // not one, or the edge, the height (only range-checked) or the cubemap count is out of range.
    bool InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t graphicsFormat, int32_t flags,
                     int32_t mipCount = -1);
    // The faces in one device call (with cubemap-array support and pixels); the pixels go unless readable.
    void UploadTexture() override;
    // Each face's chain rebuilt from its level 0 when asked, then the upload.
    void Apply(bool updateMipmaps);

    int32_t GetElementCount() const { return 6 * m_CubemapCount; }
    int32_t GetCubemapCount() const { return m_CubemapCount; }
    uint32_t GetFaceDataSize() const { return m_FaceDataSize; }

protected:
    ~CubemapArray() override;

private:
    int32_t m_CubemapCount = 0;
    uint32_t m_FaceDataSize = 0;
};
