#pragma once
// Texture (class ID 27, abstract): the engine object behind every sampled image. It owns what every texture kind
// shares: the device texture ID (taken from the process's texture-ID pool when made, given back when destroyed), the
// sampler settings and how they reach the device, the colour-space and encoding tags, the fallback format of uploads,
// where streamed pixels lie in a companion resource file, and the process-wide controls that act on every texture (the
// ID-to-texture map, the master texture limit, the anisotropic filtering mode). Stored as NamedObject's fields, then
// "m_ForcedFallbackFormat" (int) and "m_DownscaleFallback" (bool, padded to 4).
//
// Threads: main thread, except the read-done flag (see OnAsyncReadDone).
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/BaseClasses/Serialize/StreamingInfo.h"

#include <atomic>
#include <cstdint>

// A texture kept ready for binding by the light code, light culling and the forward render loop:
// its own ID (not the unscaled one), dimension, stereo usage, whether it is a render texture that
// asks for special binding, {texel width, texel height, device width, device height} and its HDR
// decode constants.
struct AsyncUploadCommand;

struct TextureBindingDesc
{
    uint32_t textureID = 0;
    uint32_t dimension = 0;
    uint32_t stereoUsage = 0;
    uint8_t specialBinding = 0;
    Vector4f size;
    Vector4f hdrDecode;
};

class Texture;
struct AsyncTextureUploadRequest;
struct ImageReference;
// Fills the record from the texture; a null texture sets only the ID, to 0.
void FillTextureBindingDesc(TextureBindingDesc& desc, const Texture* texture);

class Texture : public NamedObject
{
    QUARN_DECLARE_OBJECT(Texture, NamedObject)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Texture(MemLabelId label, ObjectCreationMode mode);

    // Filter mode into 0..2, the wrap modes into 0..3.
    void CheckConsistency() override;
    // The encoding tags back to 0.
    void Reset() override;
    // A texture with a device texture names it after itself.
    void SetName(const char* name) override;
    // Leaves the ID map and gives the texture ID back to the device.
    void PreDestroyCleanup() override;

    // Sends the sampler settings to the device for the texture ID.
    virtual void ApplySettings();
    // The ID of the texture at its own size (2D textures padded on the device keep a second one).
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int32_t GetGLWidth() const { return GetDataWidth(); }
    virtual int32_t GetGLHeight() const { return GetDataHeight(); }
    virtual Vector2f GetTexelSize() const { return Vector2f(m_TexelSizeX, m_TexelSizeY); }
    virtual bool HasMipMap() const { return m_MipCount != 1; }
    virtual int32_t GetMipmapCount() const { return m_MipCount; }
    // The shadow sampling mode the settings are applied with (ShadowSamplingMode).
    virtual int32_t GetSamplerKind() const { return kShadowSamplingNone; }
    virtual bool IsNonPowerOfTwoAllowed() const { return false; }
    virtual bool IsReloadable() const { return true; }
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual TextureDimension GetDimension() const = 0;
    virtual int32_t GetStereoUsage() const { return 0; }
    // Waits for a queued upload of streamed pixels; false (with an error when streamed data exists
    // but no upload was queued) when there is nothing to wait for.
    virtual bool AwaitStreamedUpload();
    virtual bool GetIsReadable() const { return true; }
    virtual bool GetIgnoreMasterTextureLimit() const { return false; }
    virtual void SetIgnoreMasterTextureLimit(bool ignore) {}
    // Device unload and upload, for the process-wide reloads (the kinds that upload override them).
    virtual void UnloadFromGfxDevice(bool force) {}
    virtual void UploadToGfxDevice() {}
    // Element 0, mip 0 of the readable pixels blitted into destination with the blit mode; false
    // without readable pixels.
    virtual bool ExtractImage(const ImageReference& destination, int32_t blitMode) const { return false; }

    TextureID GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettingsForEdit() { return m_TextureSettings; }
    int32_t GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int32_t GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    int32_t GetWrapModeU() const { return m_TextureSettings.m_WrapU; }
    int32_t GetWrapModeV() const { return m_TextureSettings.m_WrapV; }
    int32_t GetWrapModeW() const { return m_TextureSettings.m_WrapW; }
    // Each setter re-applies the settings only when the value changed.
    void SetFilterMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetMipMapBias(float bias);
    // All three coordinates; re-applies when any of them differs.
    void SetWrapMode(int32_t mode);
    void SetWrapModeU(int32_t mode);
    void SetWrapModeV(int32_t mode);
    void SetWrapModeW(int32_t mode);

    // The encoding kind (selects the HDR decode constants).
    int32_t GetLightmapFormat() const { return m_LightmapFormat; }
    void SetLightmapFormat(int32_t kind);
    // 1 when the pixels are sRGB-encoded.
    int32_t GetColorSpace() const { return m_ColorSpace; }
    void SetColorSpace(int32_t colorSpace);
    // Stores without re-applying (for kinds that apply once they are complete).
    void SetStoredColorSpaceNoApply(int32_t colorSpace) { m_ColorSpace = colorSpace; }
    // The colour space the device samples with: the stored one in linear rendering, else 0.
    int32_t GetActiveTextureColorSpace() const;

    int32_t GetForcedFallbackFormat() const { return m_ForcedFallbackFormat; }
    bool GetDownscaleFallback() const { return m_DownscaleFallback; }
    bool IsUploadedToGfxDevice() const { return m_UploadedToGfxDevice; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    // Where the pixels lie in a companion resource file (an empty path: in the object).
    void SetStreamData(const StreamingInfo& info) { m_StreamData = info; }

    // Queues the asynchronous upload of the streamed pixels (kept until it completes); false when the
    // texture has no resource file, an upload is already queued, or there is no upload manager or
    // device.
    bool StartStreamedUpload(int32_t mipSkip, bool notify);
    // True while a queued upload of the streamed pixels has not completed.
    bool IsStreamedUploadPending() const;
    // The asynchronous upload's read of the pixels ended, well or not (the reader thread).
    void OnAsyncReadDone() { m_AsyncReadDone.store(1, std::memory_order_release); }
    bool IsAsyncReadDone() const { return m_AsyncReadDone.load(std::memory_order_acquire) != 0; }
    // Counts changes of the contents (pixel writes, copies and blits into it, updates), so that a
    // reader can tell whether what it took from the texture is stale.
    int32_t GetUpdateCount() const { return m_UpdateCount; }
    void IncrementUpdateCount() { ++m_UpdateCount; }
    // Describes the texture in an asynchronous upload request (every field but the views' data and
    // the total size); false when the kind has nothing to stream.
    virtual bool FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify);

    // The texture registered under the ID, or null.
    static Texture* FindTextureByID(TextureID id);
    // The process-wide master texture limit: the number of top mip levels uploads skip.
    static void SetMasterTextureLimit(int32_t limit, bool reload);
    static int32_t GetMasterTextureLimit();
    // Mode 0: anisotropy off, 1: per texture, 2: forced on (at least 9). Every texture re-applies.
    static void SetAnisotropicFilteringMode(int32_t mode, bool force);
    static int32_t GetAnisotropicFilteringMode();
    // Unloads and/or uploads every texture again.
    static void ReloadAll(bool unload, bool reload, bool forceUnload);
    // True when mipmaps is false, or the device has full non-power-of-two support.
    static bool IsNonPowerOfTwoSupported(bool mipmaps);

protected:
    ~Texture() override;

    // Stores the value and re-applies the settings when it differs from the stored one.
    template <class T> void StoreAndApply(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        ApplySettings();
    }
    // Enters the ID map under the ID (once uploaded or awaiting an upload).
    void RegisterTextureID(TextureID id);
    // After the device took the pixels: the ID map, the sampler settings, the uploaded flag and the
    // device texture's name.
    void FinishDeviceUpload();
    void UnregisterTextureID(TextureID id);
    // For a destroyed texture whose upload is still in flight: its device textures (the main one and
    // a second, 0 for none) are deleted once the upload completed, and their IDs given back then; the
    // main ID is no longer the texture's. False, with nothing changed, when no upload is pending.
    bool HandStreamedUploadToDeletion(TextureID second);

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    int32_t m_ForcedFallbackFormat = kTexFormatRGBA32;
    bool m_DownscaleFallback = false;
    bool m_UploadedToGfxDevice = false;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
    int32_t m_UpdateCount = 0;
    StreamingInfo m_StreamData;
    // The queued upload of the streamed pixels (an AsyncUploadRequestHandle); null: none queued.
    AsyncUploadCommand* m_StreamedUploadCommand = nullptr;
    uint64_t m_StreamedUploadVersion = 0;
    std::atomic<int32_t> m_AsyncReadDone{0};
};
