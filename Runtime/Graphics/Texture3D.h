#pragma once
// Texture3D (class ID 117): a volume of width x height x depth texels. Its pixels are one mip chain
// of the whole volume (mip i halves all three sides) in an uncompressed graphics format; one device
// call uploads it. Stored (class version 3) as Texture's fields, then "m_ColorSpace", "m_Format",
// "m_Width", "m_Height", "m_Depth", "m_MipCount", "m_DataSize", "m_TextureSettings",
// "m_IsReadable", "image data", "m_StreamData".
//
// Threads: main thread.
#include "Runtime/Graphics/ElementTexture.h"

#include <cstdint>

struct ColorRGBAf;

class Texture3D : public ElementTexture
{
    QUARN_DECLARE_OBJECT(Texture3D, ElementTexture)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Texture3D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void ApplySettings() override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    TextureDimension GetDimension() const override { return kTexDim3D; }
    bool ExtractImage(const ImageReference& destination, int32_t blitMode) const override;
    bool FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify) override;

    // False, with an error, for a non-power-of-two volume with mips without full non-power-of-two
    // support, an invalid or compressed format, or a side above 2048. The device is not asked.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t graphicsFormat, int32_t flags,
                     int32_t mipCount = -1);
    // The volume in one device call (with 3D support); the pixels go unless readable.
    void UploadTexture() override;
    // The volume's chain rebuilt from its level 0 when asked, then the upload.
    void Apply(bool updateMipmaps);

    int32_t GetElementCount() const { return m_Depth; }
    static constexpr int32_t kMaxSize = 2048;
    // The mip's colours, slice after slice; false (logged) without pixels or outside the chain.
    bool GetPixels(ColorRGBAf* colors, int32_t mip);

protected:
    ~Texture3D() override;

private:
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
};
