#pragma once
// RenderTexture (class ID 84): a texture the graphics device renders into. Cameras, image effects,
// thumbnails and the screenshot draw into it; the temporary pool hands them out by descriptor. It
// owns up to three device surfaces (colour, the single-sample copy of a multisampled colour surface,
// depth); the object lives on without them and can be created again. Main thread only.
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"

#include <cstddef>
#include <cstdint>

class GraphicsCaps;
struct TemporaryTextureEntry;

// Bits of RenderTextureDescriptor::flags.
enum RenderTextureFlags : uint32_t
{
    kRTFlagMipMap = 0x1,
    kRTFlagAutoGenerateMips = 0x2,
    kRTFlagSRGB = 0x4,
    kRTFlagNoAnisotropy = 0x8,
    kRTFlagRandomWrite = 0x10,
    kRTFlagCreatedFromScript = 0x20,
    kRTFlagDepthSurfaceBit5 = 0x40, // the depth surface gets creation bit 0x20; the pool gives it no hints
    kRTFlagAllowVerticalFlip = 0x80,
    kRTFlagNoResolvedColorSurface = 0x100,
    kRTFlagDepthKeepsTextureIDWhenMS = 0x200,
    kRTFlagDynamicallyScalable = 0x400,
    kRTFlagBindMS = 0x800,
    kRTFlagShadowSamplingDepth = 0x1000, // the depth surface gets a texture ID of its own
    kRTFlagNoCompatibleFormat = 0x2000,
};

// RenderTextureMemoryless bits.
enum RenderTextureMemoryless : uint32_t
{
    kRTMemorylessColor = 0x1,
    kRTMemorylessDepth = 0x2,
    kRTMemorylessMSAA = 0x4,
};

// Depth buffer kinds of the descriptor.
enum RenderTextureDepth : int32_t
{
    kRTDepthNone = 0,
    kRTDepth16 = 1,
    kRTDepth24 = 2,
    kRTDepthKindCount = 3,
};

// Graphics formats render textures name by number.
enum RenderTextureGraphicsFormats : int32_t
{
    kRTFormatRGBA8UNorm = 8,
    kRTFormatDepthSubstitute = 66, // the colour surface of a depth texture, when renderable
    kRTFormatDepthSubstituteAlt = 67,
    kRTFormatD16 = 90,
    kRTFormatD24S8 = 92,
    kRTFormatD32S8 = 94,
    kRTFormatDepthAuto = 142,
    kRTFormatShadowAuto = 143,
    kRTFormatLast = 150,
};

// The 48 bytes scripts copy in and out and the temporary pool keys on: twelve 32-bit fields,
// little-endian, in this order.
struct RenderTextureDescriptor
{
    int32_t width = 256;
    int32_t height = 256;
    int32_t antiAliasing = 1;
    int32_t volumeDepth = 1;
    int32_t mipCount = -1; // -1: the full chain
    int32_t colorFormat = kRTFormatRGBA8UNorm;
    int32_t depthFormat = kRTDepth24;
    int32_t dimension = kTexDim2D;
    int32_t shadowSamplingMode = 2;
    int32_t stereoUsage = 0;
    uint32_t flags = kRTFlagAutoGenerateMips | kRTFlagAllowVerticalFlip;
    uint32_t memorylessMode = 0;

    friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};
static_assert(sizeof(RenderTextureDescriptor) == 48, "the script struct and the pool key are 48 bytes");
// Scripts copy it by address: the binding record's layout (the script struct checks its own).
static_assert(sizeof(RenderTextureDescriptor) == sizeof(ScriptBindingRecords::RenderTextureDescriptor) &&
              offsetof(RenderTextureDescriptor, colorFormat) == offsetof(ScriptBindingRecords::RenderTextureDescriptor, colorFormat) &&
              offsetof(RenderTextureDescriptor, depthFormat) == offsetof(ScriptBindingRecords::RenderTextureDescriptor, depthFormat) &&
              offsetof(RenderTextureDescriptor, dimension) == offsetof(ScriptBindingRecords::RenderTextureDescriptor, dimension) &&
              offsetof(RenderTextureDescriptor, flags) == offsetof(ScriptBindingRecords::RenderTextureDescriptor, flags) &&
              offsetof(RenderTextureDescriptor, memorylessMode) ==
                  offsetof(ScriptBindingRecords::RenderTextureDescriptor, memorylessMode));

class RenderTexture : public Texture
{
    QUARN_DECLARE_OBJECT(RenderTexture, Texture)
    // Class version 3 after Texture's fields: "m_Width", "m_Height", "m_AntiAliasing", "m_MipCount",
    // "m_DepthFormat", "m_ColorFormat", six flag booleans ("m_MipMap", "m_GenerateMips", "m_SRGB",
    // "m_UseDynamicScale", "m_BindMS", "m_EnableCompatibleFormat"), "m_TextureSettings",
    // "m_Dimension", "m_VolumeDepth". Data of version 1 and below (through the converting reader)
    // holds a render-texture format in "m_ColorFormat".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    // Hooks the one-frame renderer lists' clearing into the player loop.
    static void InitializeClass();
    static void CleanupClass();
    // Told of every render texture about to be destroyed (the camera stack drops it as its target).
    using DestroyHook = void (*)(RenderTexture* texture);
    static void SetDestroyHook(DestroyHook hook);
    // Told of every created render texture whose surfaces are about to be released (cameras drop
    // it as their target).
    static void SetReleaseHook(DestroyHook hook);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PreDestroyCleanup() override;
    size_t GetAllocatedByteSize() const override { return GetMemorySize(); }

    void ApplySettings() override;
    int32_t GetSamplerKind() const override;
    int32_t GetDataWidth() const override { return m_Desc.width; }
    int32_t GetDataHeight() const override { return m_Desc.height; }
    TextureDimension GetDimension() const override { return static_cast<TextureDimension>(m_Desc.dimension); }
    int32_t GetStereoUsage() const override { return m_Desc.stereoUsage; }
    bool IsNonPowerOfTwoAllowed() const override { return true; }
    bool IsReloadable() const override { return false; }

    // Makes the surfaces; true at once when they exist. skipValidation: the caller (the temporary
    // pool) has run ValidateDescriptor already. A failure logs, leaves no surface and returns false.
    bool Create(bool skipValidation = false);
    bool IsCreated() const { return m_ColorSurface.IsValid() || m_DepthSurface.IsValid(); }
    // Destroys the surfaces; warns first, and makes the back buffer active, when one of them is bound.
    void Release();
    void DestroySurfaces();

    // The colour format after the fallback (allowed unless kRTFlagNoCompatibleFormat).
    int32_t GetGraphicsFormat() const;
    // The colour format is 142 or 143 and the device has that native format.
    bool HasDepthColorFormat() const;
    bool IsMemoryless() const;
    bool IsBoundAsMS() const { return (m_Desc.flags & kRTFlagBindMS) != 0; }
    bool IsRandomWrite() const { return (m_Desc.flags & kRTFlagRandomWrite) != 0; }
    bool IsDepthBoundAsMS() const { return m_DepthBoundAsMS; }
    bool DepthHasTextureID() const { return m_DepthHasTextureID; }
    // volumeDepth for 3D and array textures, 6 for a cube, else 1.
    int32_t GetElementCount() const;
    bool GetOrientationFlag() const { return m_OrientationFlag; }
    void SetOrientationFlag(bool flag) { m_OrientationFlag = flag; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }

    // Bytes the surfaces take (0 when not created).
    size_t GetMemorySize() const;

    // Descriptor setters: while surfaces exist the descriptor cannot change, so they are refused (an
    // error, value kept) while created; see SetSRGBReadWrite.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetAntiAliasing(int32_t samples);
    void SetVolumeDepth(int32_t depth);
    void SetDimension(int32_t dimension);
    void SetColorFormat(int32_t format);
    void SetDepthFormat(int32_t depthFormat);
    void SetMipMap(bool mipmaps);
    // 0 is stored as -1 (the full chain).
    void SetMipCount(int32_t count);
    void SetAutoGenerateMips(bool automatic);
    // The colour format becomes its sRGB or linear variant even when the flag change is refused.
    void SetSRGBReadWrite(bool srgb);
    void SetUseDynamicScale(bool scalable);
    void SetBindTextureMS(bool bind);
    void SetShadowSamplingMode(int32_t mode);
    void SetRenderTextureDesc(const RenderTextureDescriptor& desc);
    // The script's form: also marks the descriptor as set from script.
    void SetRenderTextureDescFromScript(const RenderTextureDescriptor& desc);
    const RenderTextureDescriptor& GetRenderTextureDesc() const { return m_Desc; }
    int32_t GetWidth() const { return m_Desc.width; }
    int32_t GetHeight() const { return m_Desc.height; }
    int32_t GetAntiAliasing() const { return m_Desc.antiAliasing; }
    int32_t GetColorFormat() const { return m_Desc.colorFormat; }
    int32_t GetDepthFormat() const { return m_Desc.depthFormat; }
    bool GetMipMap() const { return (m_Desc.flags & kRTFlagMipMap) != 0; }
    bool GetSRGB() const;

    // Fills the colour surface's mip chain (mipmapped, not generated automatically).
    void GenerateMips();
    // The colour surface into the resolved surface.
    void ResolveAA();
    // The source's colour surface into the destination's; the destination takes the orientation.
    static void ResolveAA(RenderTexture& source, RenderTexture& destination);
    // Copies a rectangle of the current target into the surfaces.
    void GrabPixels(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y, int32_t width,
                    int32_t height);
    // Creates when needed, clips the rectangle and grabs into the resolved or colour surface.
    void GrabFromCurrentTarget(int32_t x, int32_t y, int32_t width, int32_t height);
    // Clips a rectangle to the texture: negative x or y moved to 0 (the size shrinks by as much),
    // the size limited to the texture's.
    void ClampRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    // Tells the device the surfaces' contents need not be kept.
    void DiscardContents(bool discardColor, bool discardDepth);
    void SetTexelSizeSign(bool upright);
    int32_t GetScaledWidth() const;
    int32_t GetScaledHeight() const;

    RenderSurfaceHandle GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceHandle GetResolvedSurface() const { return m_ResolvedSurface; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }

    // Width, height and volume depth at least 1, samples 1..32, no mipmaps on a depth format, a cube
    // square.
    static void SanitizeDescriptor(RenderTextureDescriptor& desc);
    // False, with an error naming the texture (when given), for a descriptor the device cannot make;
    // may lower the size to the device's maximum, add a 16-bit depth buffer to a depth texture and
    // drop memoryless colour from a random-write texture.
    static bool ValidateDescriptor(RenderTextureDescriptor& desc, const GraphicsCaps& caps,
                                   const RenderTexture* texture = nullptr);
    // The format the device can render instead; 0 (with an error) when it has none.
    static int32_t ResolveColorFormat(int32_t format, bool fallbackAllowed, int32_t instanceID = 0);
    // The texture behind the device's active colour surface index (or, when that is none, the active
    // depth surface); null for the back buffer. Index 0 is the script's RenderTexture.active.
    static RenderTexture* GetActive(int32_t index = 0);
    // Makes the texture (created first when needed; the back buffer when that fails or for null) the
    // only target, the mip level clamped to its chain. Flags: RenderTargetCallerFlags.
    static bool SetActive(RenderTexture* texture, int32_t mipLevel = 0, int32_t cubeFace = -1,
                          int32_t depthSlice = -1, uint32_t callerFlags = 0);
    // Projections into the texture are inverted: it allows the flip and the device's texture rows
    // are not OpenGL's.
    static bool NeedsVerticalFlip(const RenderTexture* texture);
    // Releases every live render texture after making the back buffer active.
    static void ReleaseAll();
    static size_t GetLiveCount();

    // The render buffer manager's entry of a temporary texture; null for any other texture.
    TemporaryTextureEntry* GetTemporaryEntry() const { return m_TemporaryEntry; }
    void SetTemporaryEntry(TemporaryTextureEntry* entry) { m_TemporaryEntry = entry; }

protected:
    ~RenderTexture() override;

private:
    // ValidateDescriptor with the colour format already resolved (its fallback warned once).
    static bool ValidateDescriptorForFormat(RenderTextureDescriptor& desc, const GraphicsCaps& caps, int32_t format,
                                            int32_t instanceID);
    bool IsDepthColorFormat(int32_t format) const;
    // Texel size and mip count from the size and mipmap wish.
    void UpdateTexelSizeAndMipCount(bool mipmaps);
    // Logs the refusal and answers true while created.
    bool RefuseWhenCreated(const char* message) const;

    RenderTextureDescriptor m_Desc;
    TextureID m_SecondaryTexID;
    RenderSurfaceHandle m_ColorSurface;
    RenderSurfaceHandle m_ResolvedSurface;
    RenderSurfaceHandle m_DepthSurface;
    bool m_DepthBoundAsMS = false;
    bool m_DepthHasTextureID = false;
    bool m_OrientationFlag = false;
    bool m_Live = false; // in the list of live render textures
    TemporaryTextureEntry* m_TemporaryEntry = nullptr;
};
