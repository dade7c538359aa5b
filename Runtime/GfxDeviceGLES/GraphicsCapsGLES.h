#pragma once
// The OpenGL ES part of the capability record and the probe that fills it (InitGraphicsCapsGLES).
// The device runs the probe once, on the thread that owns the GL context, right after making the
// context current and before any other GL work; everything else in the device reads the results
// instead of asking GL again.
//
// Threads: written by the probe on the context's thread before any other thread reads it;
// read-only afterwards.
#include "Runtime/GfxDeviceGLES/GLContextLevel.h"
#include "Runtime/GfxDeviceGLES/GLExtensionsGLES.h"

#include <cstdint>

class ApiGLES;
class GraphicsCaps;

// Every flag starts false and every limit 0 until the probe runs.
struct GraphicsCapsGLES
{
    GLContextLevel level = kGfxLevelNone;
    bool forceClamped = false;
    int32_t glMajorVersion = 0;
    int32_t glMinorVersion = 0;
    int32_t glesVersionMajor = 0; // the third word of an "OpenGL ES x.y ..." version string

    // Limits.
    int32_t maxVertexAttribs = 0;     // at most 15
    int32_t maxAASamples = 0;         // 1 without multisampling
    int32_t maxUniformBufferBindings = 0;  // at most 64
    int32_t maxTransformFeedbackBuffers = 0; // at most 4
    int32_t maxStorageBufferBindings = 0;  // at most 24
    int32_t maxAtomicCounterBufferBindings = 0; // at most 8
    int32_t maxUniformBlockSize = 0;
    int32_t maxVertexUniformComponents = 0;
    int32_t uniformBufferOffsetAlignment = 0;
    int32_t framebufferBindTarget = 0; // GL_FRAMEBUFFER, or GL_DRAW_FRAMEBUFFER for Vivante resolves
    int32_t adrenoLimitA = 0;
    int32_t adrenoLimitB = 0;
    int32_t bufferCopyMode = 0; // 2 with copy buffers, else 1
    int32_t npotSupport = 0;    // 1 restricted, 2 full
    int32_t copyTextureFlags = 0; // 31 with image copies, else 0

    // The GPU vendor, from the renderer string (isVivante from the vendor string).
    bool isVideoCore = false;
    bool isPowerVR = false; // always true on this platform
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isNvidia = false;
    bool isAMD = false;
    bool isVega = false;
    bool isVivante = false;
    bool isLegacyGPU = false;
    bool isVivanteCopy = false;
    bool isMaliCopy = false;
    bool isLegacyAdreno = false;

    // Vendor workarounds.
    bool isTileBasedGPU = false;
    bool isPowerVRTileGPU = false;
    bool hasFastDepthFetch = false;
    bool hasCheapDiscard = false;
    bool avoidFramebufferInvalidate = false;
    bool useFramebufferInvalidate = false;
    bool needsDrawBufferNone = false;
    // Set by platform code that needs glBindBuffer wrapped (never by the probe).
    bool useBindBufferWorkaround = false;

    // Features.
    bool isGLESFamily = false;
    bool isGLESLevel = false;
    bool isDesktopLevel = false;
    bool isDesktopLevelB = false;
    bool isES2Caps = false;
    bool hasNonES2Level = false;
    bool hasES31Level = false;
    bool hasES31OrCore43 = false;
    bool hasComputeLevel = false;
    bool hasES3Compatibility = false;
    bool hasES31Compatibility = false;
    bool hasES32Compatibility = false;
    bool useDesktopContext = false;
    bool hasVertexTextures = false;
    bool hasRenderToMipLevels = false;
    bool hasStereo = false;
    bool hasDebugLabel = false;
    bool useKHRDebug = false;     // labels through the KHR entry points: always cleared
    bool useKHRDebugLabels = false;
    bool hasKHRDebug = false;     // GL_KHR_debug output (messages inserted into the debug log)
    bool hasNVDepthNonlinear = false;
    bool hasNVCoverageSample = false;
    bool hasIndirectDraw = false;
    bool hasDrawBaseVertex = false;
    bool hasSRGBDecode = false;
    bool hasSRGBTextures = false;
    bool hasSRGBWriteControl = false;
    bool hasTextureViews = false;
    bool hasMipLevelControl = false;
    bool hasTextureMaxLevel = false;
    bool hasMirrorOnceWrap = false;
    bool hasTextureStorage = false;
    bool hasTextureStorageES2 = false;
    bool hasSparseTextures = false;
    bool hasTextureBuffer = false;
    bool hasTextureSwizzle = false;
    bool hasTextureRG = false;
    bool has3DTextures = false;
    bool has3DTextureRendering = false;
    bool has2DArrayTextures = false;
    bool hasDirectStateAccess = false;
    bool hasSamplerObjects = false;
    bool hasInternalFormatQuery = false;
    bool hasAnisoFilter = false;
    bool hasNativeDepthTexture = false;
    bool hasPackedDepthStencil = false;
    bool hasStencilInDepthTexture = false;
    bool hasDepth24 = false;
    bool hasBlitFramebuffer = false;
    bool hasMSAAResolve = false;
    bool hasBlitScaled = false;
    bool hasDrawBuffers = false;
    bool hasES2Precision = false;
    bool hasFixedPointES2Compat = false; // glClearDepthf and the ES 2 precision qualifiers
    bool hasShadowSamplers = false;
    bool hasShadowSamplersB = false;
    bool hasShadowSamplersC = false;
    bool has32BitIndexBuffer = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasCopyBuffer = false;
    bool hasVertexArrayObject = false;
    bool isRecentDevice = false;
    bool hasHighpFragment = false;
    bool hasShaderTextureLod = false;
    bool hasRenderTargetArrayIndexFromVS = false;
    bool hasMultiview = false;
    bool hasMultiviewMSAA = false;
    bool hasLayeredRendering = false;
    bool hasUniformBuffers = false;
    bool hasPerTargetBlend = false;
    bool hasBlendMinMax = false;
    bool hasBlendAdvanced = false;
    bool hasBlendAdvancedCoherent = false;
    bool hasTimerQuery = false;
    bool hasDisjointTimerQuery = false;
    bool hasClipDistance = false;
    bool hasDepthClamp = false;
    bool hasPolygonMode = false;
    bool hasSeamlessCubeMap = false;
    bool hasProgramPointSize = false;
    bool hasTextureMultisample = false;
    bool hasTextureMultisampleB = false;
    bool hasMultiSample = false;
    bool hasMultiSampleAutoResolve = false;
    bool hasInvalidateFramebuffer = false;
    bool hasFixedFlagA = false; // two flags the probe sets at its end
    bool hasFixedFlagB = false;
};

// The process-wide record the device fills; null until a probe ran.
extern GraphicsCapsGLES* gGraphicsCapsGLES;
// The record the device passes to the probe (a process-wide static).
GraphicsCapsGLES& GetGraphicsCapsGLES();

// The probe settles the level the device runs at (lowered to what the context supports), reads the
// driver's identity strings and extension list, derives every capability and limit the device and
// the renderers need, records the GPU vendor for the vendor workarounds, and fills the shared
// record's generic fields, per-format usage masks and default formats (GraphicsCaps.h).
//
// Its inputs: the requested level; the answers of glGetString, glGetIntegerv, glGetStringi,
// glGetShaderPrecisionFormat and glGetInternalformativ; the extension set; and the command-line
// options "-force-clamped" (ignore every extension), "-force-desktop-glcontext" (prefer a desktop
// context: this host has none, so the probe notes it and stays on ES) and "-no-extensions" (read no
// extension list).
//
// The probe's entry: with the context current, records its handle in the API object and makes the
// object the process-wide one (gApiGLES), loads the query entry points, reads the extension list
// and builds the extension set, loads the remaining entry points for the level, fills both records,
// adds the multisample bits to the format masks and fills the API object's format tables. level
// carries the requested level in and the level used out.
void InitGraphicsCapsGLES(ApiGLES& api, GraphicsCaps& caps, GraphicsCapsGLES& capsGLES, GLContextLevel& level);

// The highest level a context of this GL version serves for the requested level's family (ES or
// desktop), no higher than the request: ES 2 gives ES 2.0, ES 3.0 and 3.1 their levels, later ES
// versions keep the request; desktop 4.x gives 4.x, 3.3 and up 3.3, 3.0 to 3.2 3.2.
GLContextLevel GetSupportedGLContextLevel(GLContextLevel requested, int32_t major, int32_t minor);

// Splits a GL version string into at most four words: "OpenGL ES x ..." gives the ES major version
// x (else 0) and the driver's text after the third word (else "n/a"); the full version is the
// string with "OpenGL " in front unless it starts with that word.
void ParseGLVersionString(const core::string& version, int32_t& glesVersionMajor, core::string& driverVersion,
                          core::string& fullVersion);

// The driver's extension strings: none with "-no-extensions"; the space-separated GL_EXTENSIONS
// string at ES2 (and at ES levels on "Adreno (TM) 3" renderers); else glGetStringi for each of
// GL_NUM_EXTENSIONS.
void LoadGLExtensionList(const ApiGLES& api, GLContextLevel level, GLExtensionList& extensions);

// Adds the multisample bits to the format masks of every render-target format, from maxAASamples
// and the context's per-format sample counts.
void ApplyFormatSampleCounts(const ApiGLES& api, GraphicsCaps& caps, const GraphicsCapsGLES& capsGLES);

// The glBindBuffer wrapper that replaces the entry point when useBindBufferWorkaround is set: it
// records the buffer last bound and calls the entry it replaced. ResetState forgets the record.
bool IsBindBufferWorkaroundInstalled();
void ResetBindBufferWorkaroundBinding();
uint32_t GetBindBufferWorkaroundBinding();
