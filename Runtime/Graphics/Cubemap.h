#pragma once
// Cubemap (class ID 89): a Texture2D of six square faces that the device samples as one cube
// texture. The faces live in the Texture2D pixel store as six images (face 0 first, each a full mip
// chain); uploads hand all six to the device in one call and leave the wrap modes on clamp. Stored
// as Texture2D's fields, then "m_SourceTextures" (the 2D textures it was assembled from).
//
// Threads: main thread; UploadCubemapData also runs on the render thread for streamed uploads.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Cubemap : public Texture2D
{
    QUARN_DECLARE_OBJECT(Cubemap, Texture2D)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kFaceCount = 6;

    Cubemap(MemLabelId label, ObjectCreationMode mode);

    TextureDimension GetDimension() const override { return kTexDimCube; }
    int32_t GetElementCount() const { return kFaceCount; }
    // Square faces only, and a power-of-two edge unless the device takes full non-power-of-two
    // mipmapped textures (a single mip passes anywhere); then Texture2D's checks with six images.
    bool InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags = kTextureCreateMipmaps,
                     int32_t imageCount = kFaceCount, int32_t mipCount = -1, void* nativeTexture = nullptr) override;
    // The same from a graphics format; its sRGB-ness sets the colour space.
    bool InitCubemap(int32_t width, int32_t height, int32_t graphicsFormat, int32_t flags, int32_t mipCount,
                     void* nativeTexture = nullptr);
    // All six faces in one device call; the wrap modes become clamp.
    void UploadTexture() override;
    // Every face's chain from its level 0.
    void RebuildMipMap() override;
    bool FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify) override;

    const dynamic_array<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

protected:
    ~Cubemap() override;
    core::string CheckStoredShape(int32_t width, int32_t height, int32_t imageCount) const override;

private:
    dynamic_array<PPtr<Texture2D>> m_SourceTextures{kMemTexture};
};

// The cubemap upload: six faces one after another in data, each faceDataSize bytes with its mips.
// uploadFlags bit 2 (kUploadTextureCrunched) unpacks a crunched blob first; false when that fails.
bool UploadCubemapData(TextureID textureID, const uint8_t* data, uint64_t dataSize, uint64_t faceDataSize,
                       int32_t width, int32_t height, int32_t mipCount, int32_t graphicsFormat, uint32_t uploadFlags,
                       GfxDevice& device);
