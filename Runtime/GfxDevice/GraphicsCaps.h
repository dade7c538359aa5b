#pragma once
// GraphicsCaps: the one process-wide record of what the graphics device can do. The device fills it
// when it starts (on this host the null device, NullDeviceCaps.h); rendering code and the script
// API's system-information queries read it. Per graphics format it keeps a mask of the usages the
// device supports; the format queries combine that with the format tables (GraphicsFormat.h).
//
// Threads: filled on the main thread during start-up, read from any thread afterwards.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"

#include <cstdint>

// The renderer behind the device.
enum GfxRendererType : int32_t
{
    kGfxRendererUnknown = 0,
    kGfxRendererD3D11 = 2,
    kGfxRendererNull = 4, // no graphics API: resources are kept, nothing draws
    kGfxRendererOpenGLES2 = 8,
    kGfxRendererOpenGLES3 = 11,
    kGfxRendererPSVita = 12,
    kGfxRendererPS4 = 13,
    kGfxRendererXboxOne = 14,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
    kGfxRendererD3D12 = 18,
    kGfxRendererVulkan = 21,
    kGfxRendererSwitch = 22,
    kGfxRendererXboxOneD3D12 = 23,
    kGfxRendererTypeCount = 24,
};

// What a format is asked to do; bit n of a format's usage mask is usage n. Usages 3 and 15 to 31
// belong to device layers that set them; the queries treat them alike.
enum GraphicsFormatUsage : int32_t
{
    kFormatUsageSample = 0,
    kFormatUsageLinearFilter = 1,
    kFormatUsageSparse = 2,
    kFormatUsageRender = 4,
    kFormatUsageBlend = 5,
    kFormatUsageGetPixels = 6,   // the CPU reads its pixels
    kFormatUsageSetPixels = 7,   // the CPU writes its pixels
    kFormatUsageSetPixels32 = 8, // the CPU writes 32-bit colours into it
    kFormatUsageReadPixels = 9,
    kFormatUsageRandomWrite = 10,
    kFormatUsageMultisample2x = 11,
    kFormatUsageMultisample4x = 12,
    kFormatUsageMultisample8x = 13,
    kFormatUsageMultisample16x = 14,
    kFormatUsageCount = 32,
};

// Bits of the shader feature mask (m_ShaderCaps) that devices set by what they find.
enum ShaderCapsBits : uint32_t
{
    kShaderCapsMRT4 = 0x8,
    kShaderCapsMRT8 = 0x18, // eight targets include four
    kShaderCaps2DArray = 0x400,
    kShaderCapsInstancing = 0x800,
    kShaderCapsGeometry = 0x1000,
    kShaderCapsCubeArray = 0x2000,
    kShaderCapsCompute = 0x4000,
    kShaderCapsRandomWrite = 0x8000,
    kShaderCapsTessellation = 0x30000, // hull and domain stages
    kShaderCapsMSAATexture = 0x100000,
};

// The most program kinds a device lists.
constexpr int32_t kMaxSupportedProgramTypes = 10;

// The texture copies a device makes, bits of m_CopyTextureSupport.
enum CopyTextureSupportBits : uint32_t
{
    kCopyTextureBasic = 0x1,
    kCopyTexture3D = 0x2,
    kCopyTextureDifferentTypes = 0x4,
    kCopyTextureToRenderTexture = 0x8,
    kCopyRenderTextureToTexture = 0x10, // texture conversion needs it
    kCopyTextureAll = 0x1f,
};

// The device's default formats, by kind.
enum DefaultFormatKind : int32_t
{
    kDefaultFormatColor = 0,
    kDefaultFormatHDR = 1,
    kDefaultFormatDepthStencil = 2,
    kDefaultFormatShadow = 3,
    kDefaultFormatVideo = 4,
    kDefaultFormatKindCount = 5,
};

// How IsFormatSupported treats a format the device lacks: fail, or accept it when a format along
// its fallback chain has the usage.
enum FormatFallbackMode : int32_t
{
    kFormatNoFallback = 0,
    kFormatAllowFallback = 1,
};

// What render textures may be on the device; every answer false (and no size) until a device fills it.
struct RenderTextureCaps
{
    int32_t maxSize = 0; // the largest width and height
    bool has3DTextures = false;
    bool has3DRenderTextures = false;
    bool has2DArrayTextures = false;
    bool hasCubeArrayTextures = false;
    bool hasDepthCubeTextures = false;
    bool hasMultisampled = false;            // multisampled render textures with a depth buffer
    bool hasMultisampled2DArray = false;
    bool hasMultisampledBinding = false;     // a multisampled surface bound as a texture itself
    bool hasMultisampledBinding2DArray = false;
    bool hasMultisampledEyeTexture = false;  // renders multisampled into a plain 2D XR eye texture
    bool hasNativeDepth = false;             // format 142 renders as a sampleable depth texture
    bool hasNativeShadowMap = false;         // format 143 likewise, with comparison sampling
    bool hasDepthOfColorTexture = false;     // a colour texture's depth surface can be sampled
    bool hasDynamicResolution = false;
    bool hasMemoryless = false;
    bool memorylessTakesNoMemory = false;    // single-sample memoryless surfaces cost no memory
    bool memorylessMSTakesNoMemory = false;  // multisampled ones likewise
    bool usesOpenGLTextureCoords = true;     // texture row 0 is the image's bottom row
};

class GraphicsCaps
{
public:
    GraphicsCaps() { Reset(); }
    // The values before any device fills the record.
    void Reset();

    // False for format 0, formats outside 0 to 150 and usages outside 0 to 31.
    bool IsFormatSupported(int32_t format, int32_t usage, int32_t fallbackMode) const;
    // The format itself when it has the usage, else the first format along its fallback chain that
    // has it; 0 when none does or the chain comes back to where it started.
    int32_t FindSupportedFallback(int32_t format, int32_t usage) const;
    // The check script code's format questions get: the usage's mask bit, and for the sampling usages
    // (0 to 2) a format that can be sampled as a texture, for the render-target usages (4, 5, 9 to 14)
    // one that can be rendered to.
    bool IsFormatUsable(int32_t format, int32_t usage) const;
    // The format when it is usable for the usage; else the first usable format with the same block
    // size, layout and properties (sRGB only when the format is sRGB), unless it is compressed; else
    // its fallback when that is usable; else 0.
    int32_t GetCompatibleFormat(int32_t format, int32_t usage) const;
    // The default format of a kind; 0 for kinds outside 0 to 4.
    int32_t GetDefaultFormat(int32_t kind) const;
    // The graphics format of a render-texture format: the device's defaults for 7 and 9, else the
    // fixed table's entry.
    int32_t GetRenderTextureGraphicsFormat(int32_t renderTextureFormat, bool srgb) const;

    int32_t m_RendererType;
    uint32_t m_ShaderCaps; // feature bits of the shader stages; GetGraphicsShaderLevel reads them
    int32_t m_SupportedRenderTargetCount;
    bool m_HasComputeShaders;
    // Formats without a render-texture form may still be render targets (the OpenGL ES device).
    bool m_CanRenderToFormatsWithoutRenderTextureFormat;
    // 32-bit index buffers exist (quad index buffers above 16384 quads need them).
    bool m_Has32BitIndexBuffer;
    // Quads reach the API as quads; without it procedural quads are drawn as indexed triangles.
    bool m_HasQuadTopology;
    // Draws can take their arguments from a GPU buffer (indirect procedural draws).
    bool m_HasIndirectDrawArguments;
    // The device's default vertex buffers keep their size: GetDefaultVertexBuffer hands them out as
    // they are.
    bool m_HasFixedDefaultVertexBuffers;
    bool m_HasGPUFences;
    // Render surfaces may keep fewer mips than their size allows.
    bool m_HasMipLevelLimit;
    // The device runs render passes itself; without them the common layer emulates passes through
    // render targets (GfxDeviceRenderPasses.cpp), also on the threaded client.
    bool m_HasNativeRenderPass;
    // The driver's identity (empty without a graphics API): renderer, vendor and version strings as
    // the API gives them, the version with an "OpenGL " prefix, and the driver's own version ("n/a"
    // when the version string names none).
    core::string m_RendererString;
    core::string m_VendorString;
    core::string m_VersionString;
    core::string m_FullVersionString;
    core::string m_DriverVersionString;
    float m_VideoMemoryMB;
    int32_t m_MaxAnisotropy; // 1 without anisotropic filtering
    int32_t m_MaxTextureUnits;
    int32_t m_MaxConstantBufferSize;
    // The most instances one instanced draw of constant-buffer arrays takes (devices that size
    // their instancing buffers at draw time); 0 when the device has no such limit of its own.
    int32_t m_MaxInstancesPerBatch;
    int32_t m_MaxTextureSize;
    // Non-power-of-two textures: 0 none, 1 restricted (no mipmaps, clamped wrapping), 2 full.
    int32_t m_NPOTSupport;
    bool m_HasMirrorOnceWrap;
    // Textures upload the mip count they store. Without it, renderers 8, 11 and 17 get the full chain
    // of the device extents (their drivers sample incomplete chains as black); the OpenGL ES device
    // sets it, because ES 3 takes a chain limited by the texture's maximum level.
    bool m_KeepsStoredMipCount;
    // Texture updates go through the texture's CPU image and a whole upload, not sub-image uploads
    // (a device without GPU textures of its own).
    bool m_UpdatesTexturesThroughImage;
    int32_t m_MaxCubeMapSize;
    int32_t m_MaxRenderBufferSize;
    int32_t m_MaxTextureArraySlices;
    int32_t m_MaxRandomWriteTargets;
    uint32_t m_CopyTextureSupport; // CopyTextureSupportBits
    // GPU program kinds the device runs, in the order it prefers them.
    int32_t m_SupportedProgramTypes[kMaxSupportedProgramTypes];
    int32_t m_SupportedProgramTypeCount;
    // Per vertex format, bit k: the format may have k + 1 components.
    uint32_t m_VertexFormatDimensions[12];
    // 0 none, 1 multi-pass, 2 and 3 both eyes in one pass (instanced, multiview).
    int32_t m_SinglePassStereoMode;
    // The colour format a depth texture is copied into where depth cannot be sampled.
    int32_t m_DefaultDepthFormat;
    // The graphics tier whose per-tier settings apply (SetActiveTier).
    int32_t m_ActiveTier;
    // Depth is reversed: the far plane at clip depth 0, the near plane at 1.
    bool m_UsesReverseZ;
    // The device takes projections in the clip space they come in (OpenGL's, depth -1 to 1): the
    // device projection only flips depth for reversed depth; other devices map depth to 0 to 1.
    bool m_KeepsDeviceClipSpace;
    // Clear touches only the pixels inside an enabled scissor rectangle (OpenGL ES does).
    bool m_ClearsInsideScissor;
    // Clears must be drawn as quads with the clear shader (Clear is not usable on the device).
    bool m_RequiresQuadClears;
    // Blend operations beyond add and subtract: minimum and maximum (3, 4), logical (5 to 20),
    // advanced (21 to 35); and a blend description per render target.
    bool m_HasShadows;          // shadow maps can be rendered and sampled
    bool m_DisablesSoftShadows; // soft shadow filtering is ruled out
    bool m_HasBlendMinMax;
    bool m_HasBlendLogicOps;
    bool m_HasBlendAdvanced;
    bool m_HasSeparateMRTBlend;
    uint32_t m_FormatUsages[kGraphicsFormatCount]; // bit n: usage n
    int32_t m_DefaultFormats[kDefaultFormatKindCount];

    // --- requirements, render paths and constant buffers ---
    // Empties the five driver strings and frees their memory (device shutdown).
    void ClearStrings();
    // The message for unmet graphics requirements, empty when they are met: linear rendering when
    // the active colour space is linear, then the OpenGL (ES) version the required level needs.
    // Player start-up reports a non-empty one and stops graphics.
    core::string GetRequirementsMessage() const;
    // Deferred lighting and shading from the shader features, the device's flags, the render-target
    // count and the physical memory (MB, 0 when unknown); then graphicsCapsChanged runs.
    void UpdateRenderPathSupport(uint32_t physicalMemoryMB);
    // The Metal device's defaults: colour by colour space, HDR by the tier's HDR mode and what
    // renders, then the depth, shadow and video formats.
    void InitDefaultFormats(bool linearColorSpace, int32_t hdrMode);
    // One line for the start-up log: renderer, shader level, targets, constant buffers, versions and
    // the usages of the formats rendering relies on.
    core::string GetSummaryLine() const;

    bool m_HasLinearRendering;
    bool m_HasConstantBuffers;
    int32_t m_MinConstantBufferOffsetAlignment; // 0: buffers bind only at offset 0
    // The OpenGL ES level the player settings require: 1 ES 2.0, 2 ES 3.0, 3 and 4 ES 3.1, 5 ES 3.2,
    // 0 none.
    int32_t m_RequiredGLESLevel;
    // The context's OpenGL (ES) version; 0.0 when there is no context.
    int32_t m_GLMajorVersion;
    int32_t m_GLMinorVersion;
    // The device can run deferred paths; Metal also needs the second flag for deferred shading.
    bool m_HasDeferredDeviceSupport;
    bool m_HasDeferredShadingDeviceSupport;
    bool m_SupportsDeferredLighting;
    bool m_SupportsDeferredShading;
    // Texture format 69 (ASTC HDR 8x8) joins the device-decodable list.
    bool m_HasDecodableASTCHDR;
    // The graphics format the device wants the light attenuation ramp in; 0 leaves the choice to
    // the built-in textures (16-bit where R16_UNorm can be sampled, else 8-bit).
    int32_t m_AttenuationFormat;
    RenderTextureCaps m_RenderTextures;
};

// The three fixed texture-format lists the device layers and 2D textures test membership of.
bool IsTextureFormatInListA(int32_t textureFormat);
bool IsTextureFormatInListB(int32_t textureFormat);
// List B, or any compressed format.
bool IsTextureFormatInListBOrCompressed(int32_t textureFormat);
bool IsTextureFormatInListC(int32_t textureFormat, const GraphicsCaps& caps);

GraphicsCaps& GetGraphicsCaps();

// The shader model (times ten: 20 to 50) that the shader feature bits reach.
int32_t GetGraphicsShaderLevel(uint32_t shaderCaps);
