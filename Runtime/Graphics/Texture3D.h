#pragma once
// Texture3D (class ID 117): a volume of width x height x depth texels. Its pixels are one mip chain
// of the whole volume (mip i halves all three sides) in an uncompressed graphics format; one device
// call uploads it. Stored (class version 3) as Texture's fields, then "m_ColorSpace", "m_Format",
// "m_Width", "m_Height", "m_Depth", "m_MipCount", "m_DataSize", "m_TextureSettings",
// "m_IsReadable", "image data", "m_StreamData".
//
// Threads: main thread.
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureElementData.h"

#include <cstdint>

struct ColorRGBAf;

class Texture3D : public Texture
{
    QUARN_DECLARE_OBJECT(Texture3D, Texture)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Texture3D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PreDestroyCleanup() override;
    void Reset() override;
    void ApplySettings() override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    TextureDimension GetDimension() const override { return kTexDim3D; }
    bool GetIsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool force) override;
    // Pixels dropped after upload come back from the asset file (sampler settings kept).
    void UploadToGfxDevice() override;
    bool IsReloadable() const override;
    bool ExtractImage(const ImageReference& destination, int32_t blitMode) const override;
    bool FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify) override;

    // False, with an error, for a non-power-of-two volume with mips without full non-power-of-two
    // support, an invalid or compressed format, or a side above 2048. The device is not asked.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t graphicsFormat, int32_t flags,
                     int32_t mipCount = -1);
    // The volume in one device call (with 3D support); the pixels go unless readable.
    void UploadTexture();
    // The volume's chain rebuilt from its level 0 when asked, then the upload.
    void Apply(bool updateMipmaps);

    int32_t GetElementCount() const { return m_Depth; }
    int32_t GetGraphicsFormat() const { return m_Format; }
    uint8_t* GetPixelData() const { return m_Pixels.Get(); }
    uint64_t GetDataSize() const { return m_Pixels.GetSize(); }
    static constexpr int32_t kMaxSize = 2048;
    // The mip's colours, slice after slice; false (logged) without pixels or outside the chain.
    bool GetPixels(ColorRGBAf* colors, int32_t mip);
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

protected:
    ~Texture3D() override;

private:
    void DeleteGpuTexture();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 0;
    TextureElementData m_Pixels;
    bool m_IsReadable = true;
    bool m_KeepOnDevice = false;
};
