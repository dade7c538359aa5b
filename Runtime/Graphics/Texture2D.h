#pragma once
// Texture2D (class ID 28): the engine's 2D texture, loaded from asset data or made in code. Its CPU
// pixels live in a SharedTextureData that copies share until one writes; stored as class version 2
// (pixels inline or in a companion resource file; one not readable streams them to the device through
// the asynchronous upload and keeps none). Where the device cannot sample a non-power-of-two mipmapped
// texture it uploads a copy scaled to power-of-two extents and keeps the pixels at their own size,
// padded, in a second device texture (GetUnscaledTextureID).
//
// Threads: main thread; reading may run on the loading thread.
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class SharedTextureData;
struct ColorRGBA32;
struct ColorRGBAf;

// Creation flags of InitTexture.
enum TextureCreationFlags : int32_t
{
    kTextureCreateMipmaps = 1 << 0,
    kTextureCreateNoFill = 1 << 2,            // leave new pixel memory unfilled
    kTextureCreateKeepDeviceTexture = 1 << 3, // a re-creation keeps the device texture
    kTextureCreateExternal = 1 << 4,          // the pixels live in a native texture; no CPU storage
    kTextureCreateUploadBit3 = 1 << 5,        // passed on to the upload as its flag bit 3
    kTextureCreateCrunched = 1 << 6,
};

// Upload flags handed to GfxDevice::UploadTexture2D.
enum TextureUploadFlags : uint64_t
{
    // The pixels go by address: a threaded device reads them on its worker after the call returns, so
    // the caller keeps them alive and unchanged until the device has run the upload. Texture2D holds a
    // reference to its pixels through GfxDevice::ReleaseSharedData; temporary pixels go without it.
    kUploadTextureDefault = 1 << 0,
    kUploadTextureReadable = 1 << 1,
    kUploadTextureCrunched = 1 << 2,
    kUploadTextureFromCreationBit5 = 1 << 3,
};

class Texture2D : public Texture
{
    QUARN_DECLARE_OBJECT(Texture2D, Texture)
    // Class version 2: Texture's fields, "m_Width", "m_Height", "m_CompleteImageSize",
    // "m_TextureFormat", "m_MipCount" (version 1: "m_MipMap"), "m_IsReadable", "m_StreamingMipmaps",
    // "m_StreamingMipmapsPriority", "m_ImageCount", "m_TextureDimension", "m_TextureSettings",
    // "m_LightmapFormat", "m_ColorSpace", "image data" (raw bytes), "m_StreamData". Data that cannot
    // describe a texture (bad size, format or byte count, streamed data that cannot be read) is
    // refused with an error naming the texture, and the texture stays as it was.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kMaxTextureSize = 16384;
    static constexpr int32_t kLightmapFormatPaddedUpload = 6; // keeps the padded copy as the main upload

    Texture2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PreDestroyCleanup() override;
    void Reset() override;

    void ApplySettings() override;
    TextureID GetUnscaledTextureID() const override;
    int32_t GetGLWidth() const override { return m_GLWidth; }
    int32_t GetGLHeight() const override { return m_GLHeight; }
    Vector2f GetTexelSize() const override;
    bool IsNonPowerOfTwoAllowed() const override;
    bool IsReloadable() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    TextureDimension GetDimension() const override { return static_cast<TextureDimension>(m_TextureDimension); }
    bool AwaitStreamedUpload() override;
    bool GetIsReadable() const override { return m_IsReadable; }
    bool GetIgnoreMasterTextureLimit() const override { return m_IgnoreMasterTextureLimit; }
    void SetIgnoreMasterTextureLimit(bool ignore) override { m_IgnoreMasterTextureLimit = ignore; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(const ImageReference& destination, int32_t blitMode) const override;
    // The streamed pixels as one block of every image; a texture the device pads gets a converted
    // image at the device extents and its padded copy under the unscaled ID.
    bool FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify) override;

    // False, with an error, for sizes below 1 (the error names the texture) or above 16384, invalid
    // formats and float formats the device cannot sample; the texture is then unchanged. A mip count
    // below 1 gives one level, or the full chain of the device extents with kTextureCreateMipmaps; a
    // count past the full chain gives 1.
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags = kTextureCreateMipmaps,
                             int32_t imageCount = 1, int32_t mipCount = -1, void* nativeTexture = nullptr);
    bool InitTextureWithGraphicsFormat(int32_t width, int32_t height, int32_t graphicsFormat, int32_t flags,
                                       int32_t imageCount, int32_t mipCount);
    // Uploads the CPU pixels (mip chain, every image) to the device; frees them when not readable.
    virtual void UploadTexture();
    // Uploads after script changes: rebuilds the mip chain first when asked (uncompressed formats),
    // and drops the CPU pixels after the upload when makeNoLongerReadable.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // Uploads the CPU image as it is (no mip rebuild), keeping it when the texture is readable.
    void UpdateImageData();
    // While set, the pixels are written at run time (a font atlas): the texture does not reload its
    // stored image from the device layer's reload.
    void SetRuntimeUpdate(bool runtimeUpdate) { m_RuntimeUpdate = runtimeUpdate; }
    bool GetRuntimeUpdate() const { return m_RuntimeUpdate; }
    // Regenerates every image's chain from its level 0 (uncompressed formats only).
    virtual void RebuildMipMap();

    // The extent a device texture of the format gets: padded to the format's block alignment, and to
    // a power of two when mipmaps are wanted and the device lacks full non-power-of-two support.
    static int32_t GetDeviceExtent(int32_t extent, bool mipmaps, int32_t format);

    // The stored format; -1 (not created) reads as ARGB32.
    int32_t GetTextureFormat() const;
    int32_t GetImageCount() const { return m_ImageCount; }
    uint32_t GetCompleteImageSize() const { return m_CompleteImageSize; }
    bool IsPowerOfTwo() const { return (m_State & kStatePowerOfTwo) != 0; }
    bool HasUnscaledTexture() const { return (m_State & kStateUnscaledTexture) != 0; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

    // The CPU pixels; null when the texture keeps none.
    const SharedTextureData* GetTextureData() const { return m_TexData; }
    // The pixels to write into: a private copy first when they are shared.
    SharedTextureData* GetTextureDataForWrite();
    void UnshareTextureData();
    // Takes a reference to data of the same size, format and chain (null clears); false otherwise.
    bool ShareTextureData(SharedTextureData* data);
    void ReleaseTextureData();
    // A texture whose pixels lie only in its resource file: queues their asynchronous upload, or
    // without an upload manager reads and uploads them at once. False when the texture has its pixels
    // or streams nothing.
    bool UploadStreamedPixels();
    // A view of one level of one image; false without CPU pixels or outside the chain.
    bool GetImageReference(int32_t image, int32_t mip, ImageReference& out);

    // --- pixel access (Texture2DPixels.cpp) ---
    // ReadPixels flags: any bit of 0 to 7 flips the written rectangle vertically, any bit of 8 to 15
    // rebuilds the mip chain afterwards.
    static constexpr uint32_t kReadPixelsFlipMask = 0xFF;
    static constexpr uint32_t kReadPixelsRebuildMipsMask = 0xFF00;
    // True when the CPU pixels can be read; otherwise one of four errors (degenerate, no data, not
    // readable), each reported once per texture.
    bool CheckReadable();
    // Level 0 of the image, the coordinates wrapped by the texture's U and V modes.
    void SetPixel(int32_t image, int32_t x, int32_t y, const ColorRGBAf& color);
    // Writes width x height colours (rows from y) into the level; the data is unshared first.
    void SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, const ColorRGBAf* colors, int32_t colorCount,
                   int32_t mip, int32_t image);
    // A bilinear sample of level 0 with the wrap modes; white when the pixels cannot be read.
    ColorRGBAf GetPixelBilinear(int32_t image, float u, float v);
    bool GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBAf* colors, int32_t image);
    bool GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBA32* colors,
                   int32_t image);
    // The level of image 0 as RGBA32 rows; compressed levels are decoded at least at the format's
    // minimum extent, so the destination must hold that many pixels.
    bool GetPixels32(int32_t mip, ColorRGBA32* colors, int32_t colorCount);
    // The 8-bit RGBA, BGRA, ARGB, RGB, R and alpha formats only; count must be the level's pixels.
    void SetPixels32(int32_t mip, const ColorRGBA32* colors, int32_t colorCount);
    // Copies a rectangle of the active render target into the image's level 0 at (dx, dy), clipped
    // to the texture.
    void ReadPixels(int32_t image, int32_t sx, int32_t sy, int32_t width, int32_t height, int32_t dx, int32_t dy,
                    uint32_t flags);
    // New storage (filled with 205) of the size and an uncompressed format; the caller writes and applies.
    bool Resize(int32_t width, int32_t height, int32_t format, bool mipmaps);

    // --- mip streaming ---
    bool GetStreamingMipmaps() const { return m_StreamingMipmaps; }
    int32_t GetStreamingMipmapsPriority() const { return m_StreamingMipmapsPriority; }
    // Either change leaves the streaming manager and joins it again with the new settings.
    void SetStreamingMipmaps(bool streaming);
    void SetStreamingMipmapsPriority(int32_t priority);
    // The texture's record in the streaming manager (-1: none), and its place in the manager's list of
    // textures that do not stream (-1: none). Written by the manager only.
    int32_t GetStreamingIndex() const { return m_StreamingIndex; }
    void SetStreamingIndex(int32_t index) { m_StreamingIndex = index; }
    int32_t GetNonStreamingIndex() const { return m_NonStreamingIndex; }
    void SetNonStreamingIndex(int32_t index) { m_NonStreamingIndex = index; }
    // The streaming manager's request to make a level the largest resident one: queues the streamed
    // pixels' upload with that many levels skipped (clamped to the chain). False when the texture has
    // no streamed data or an upload is already in flight.
    bool ScheduleStreamedUpload(int32_t level);
    bool IsAsyncUploadComplete() const { return !IsStreamedUploadPending(); }

protected:
    ~Texture2D() override;

    // A stored form the kind cannot take (the message names the problem); empty when it can.
    virtual core::string CheckStoredShape(int32_t width, int32_t height, int32_t imageCount) const;
    // Hands the device a reference to pixels an upload sent by address; dropped once the device ran it.
    static void HoldPixelsForDevice(GfxDevice& device, SharedTextureData& data);

    enum StateBits : uint8_t
    {
        kStatePowerOfTwo = 1 << 0,
        kStateUnscaledTexture = 1 << 1,
    };
    struct UploadImage
    {
        SharedTextureData* data = nullptr; // one reference held
        int32_t width = 0;
        int32_t height = 0;
    };

    void InitTextureInternal(int32_t width, int32_t height, int32_t format, uint64_t imageSize, int32_t flags,
                             int32_t imageCount, int32_t mipCount);
    void PrepareUploadImages(UploadImage& main, UploadImage& unscaled);
    // Hands one image chain to the device under the ID; pixels sent by address stay referenced until
    // the device has run the upload.
    void SubmitUpload(TextureID id, SharedTextureData& data, int32_t width, int32_t height, int32_t mipCount,
                      uint64_t uploadFlags);
    // Decompresses an upload's chain into RGBA32 levels; false (logged) without a decoder.
    bool UnpackLevels(const uint8_t* pixels, int32_t format, int32_t width, int32_t height, int32_t mipCount,
                      dynamic_array<uint8_t>& out) const;
    void DeleteGpuTexture();
    void UpdatePowerOfTwoState();
    bool HasMipMapFlag() const { return (m_CreationFlags & kTextureCreateMipmaps) != 0 || HasMipMap(); }
    void ApplySettingsTo(TextureID id, int32_t width, int32_t height, bool hasMipMap);
    void JoinStreaming();
    void LeaveStreaming();

    SharedTextureData* m_TexData = nullptr;
    int32_t m_TextureDimension = kTexDim2D;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = -1;
    uint32_t m_CompleteImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    int32_t m_CreationFlags = 0;
    uint8_t m_State = kStatePowerOfTwo;
    bool m_IsReadable = true;
    bool m_RuntimeUpdate = false;
    bool m_StreamingMipmaps = false;
    int32_t m_StreamingMipmapsPriority = 0;
    bool m_MadeUnreadable = false;
    TextureID m_UnscaledTexID;
    int32_t m_StreamingIndex = -1;
    int32_t m_NonStreamingIndex = -1;
    bool m_IgnoreMasterTextureLimit = false;
    bool m_UnpackFailureReported = false; // a format without a decoder is reported once per texture
    bool m_DecompressionWarned = false;   // so is a format the device lacks, decoded on upload
    uint8_t m_ReadableReports = 0;        // the readability errors already reported, one bit each
};
