#pragma once
// CubemapArray (class ID 188): cubemaps of equal square faces sampled as one cube-array texture.
// Its pixels are one buffer, face after face (cubemap k owns faces 6k to 6k + 5), each face a full
// mip chain in a graphics format; one device call uploads them all. Stored (class version 2) as
// Texture's fields, then "m_ColorSpace", "m_Format", "m_Width", "m_CubemapCount", "m_MipCount",
// "m_DataSize", "m_TextureSettings",
// "m_IsReadable", "image data", "m_StreamData".
//
// Threads: main thread.
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureElementData.h"

#include <cstdint>

class CubemapArray : public Texture
{
    QUARN_DECLARE_OBJECT(CubemapArray, Texture)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    CubemapArray(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PreDestroyCleanup() override;
    void Reset() override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Width; }
    TextureDimension GetDimension() const override { return kTexDimCubeArray; }
    bool GetIsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool force) override;
    // Pixels dropped after upload come back from the asset file (sampler settings kept).
    void UploadToGfxDevice() override;
    bool IsReloadable() const override;
    bool ExtractImage(const ImageReference& destination, int32_t blitMode) const override;
    bool FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify) override;

    // False, with an error naming the limit, when the device has no cubemap arrays, the format is
    // not one, or the edge, the height (only range-checked) or the cubemap count is out of range.
    bool InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t graphicsFormat, int32_t flags,
                     int32_t mipCount = -1);
    // The faces in one device call (with cubemap-array support and pixels); the pixels go unless readable.
    void UploadTexture();
    // Each face's chain rebuilt from its level 0 when asked, then the upload.
    void Apply(bool updateMipmaps);

    int32_t GetElementCount() const { return 6 * m_CubemapCount; }
    int32_t GetCubemapCount() const { return m_CubemapCount; }
    int32_t GetGraphicsFormat() const { return m_Format; }
    uint8_t* GetPixelData() const { return m_Pixels.Get(); }
    uint64_t GetDataSize() const { return m_Pixels.GetSize(); }
    uint32_t GetFaceDataSize() const { return m_FaceDataSize; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

protected:
    ~CubemapArray() override;

private:
    void DeleteGpuTexture();

    int32_t m_Width = 0;
    int32_t m_CubemapCount = 0;
    int32_t m_Format = 0;
    TextureElementData m_Pixels;
    uint32_t m_FaceDataSize = 0;
    bool m_IsReadable = true;
    bool m_KeepOnDevice = false;
};
