/*
 * Finds out what the current OpenGL or OpenGL ES context can do and records it in GraphicsCaps,
 * for the engine at large, and GraphicsCapsGLES, for the GL device. InitGraphicsCapsGLES drives
 * it: it loads the extension list, settles the context level, then passes one Probe through a
 * chain of rule functions that combine level, extensions, vendor flags and GL limits. The chain is
 * ordered, because later rules read flags and shader bits that earlier ones wrote. It needs a
 * current GL context, since nearly everything is answered by GL queries. An optional wrapper
 * around glBindBuffer, installed at the end of the probe, remembers the last buffer bound through
 * it.
 */
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"

#include "PlatformDependent/iPhonePlayer/PlatformInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Bootstrap/Argv.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

// Does not own its target: it stays null until InitGraphicsCapsGLES points it at the caller's
// GraphicsCapsGLES, which must therefore outlive every reader of this pointer.
GraphicsCapsGLES* gGraphicsCapsGLES = nullptr;

namespace GraphicsCapsGLESCpp
{
constexpr uint32_t kGLStereo = 0x0C33; // desktop GL only
constexpr uint32_t kGLMaxTransformFeedbackBuffers = 0x8E70;
// The GPUs of this platform's oldest devices, at ES 2.0 only.
const char* const kLegacyGPUs[] = {"Mali-200",      "Mali-300",    "Mali-400",       "Mali-450",    "Mali-470",
                                   "PowerVR SGX",   "Adreno (TM) 2", "Tegra 3",      "Tegra 4",     "Vivante GC1000",
                                   "GC1000 core",   "VideoCore IV", "Bluestacks"};

// The glBindBuffer wrapper's state: the entry it replaced and the buffer last bound through it.
using BindBufferFunction = void (*)(uint32_t target, uint32_t buffer);
// Set just before the wrapper is installed, so the wrapper always has an entry to forward to.
// There is one slot for the whole process, not one per ApiGLES.
BindBufferFunction s_OriginalBindBuffer = nullptr;
uint32_t s_BoundBuffer = 0;

// Records the buffer before forwarding the call. The target is not recorded, so binding buffer 7
// as an index buffer after buffer 5 as a vertex buffer leaves 7 as the only remembered one.
void WrappedBindBuffer(uint32_t target, uint32_t buffer)
{
    s_BoundBuffer = buffer;
    s_OriginalBindBuffer(target, buffer);
}

// A case-sensitive substring test, so a short pattern covers a whole family: "Adreno (TM) 2"
// matches "Adreno (TM) 225".
bool Contains(const core::string& text, const char* part)
{
    return std::strstr(text.c_str(), part) != nullptr;
}

// Works on a copy. The cast to unsigned char matters, because std::tolower is undefined for
// negative values and driver strings may hold bytes above 127 where char is signed.
core::string ToLower(const core::string& text)
{
    core::string lower(text.c_str(), kMemGfxDevice);
    for (size_t i = 0; i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    return lower;
}

// Turns a missing entry point or a null answer from GL into an empty string, so callers can search
// and print the result without a null check. The text is copied, as GL owns the original.
core::string GLString(const ApiGLES& api, uint32_t name)
{
    const uint8_t* text = api.glGetString != nullptr ? api.glGetString(name) : nullptr;
    return core::string(text != nullptr ? reinterpret_cast<const char*>(text) : "", kMemGfxDevice);
}

int32_t Smaller(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

// Gives 1 for 0 and 1, keeps exact powers and rounds others up: 3000 becomes 4096. Values above
// 0x80000000 yield 0x80000000.
uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    // The second condition ends the loop at the top bit. Without it the next shift would make
    // power 0, which stays below value for ever.
    while (power < value && power != 0x80000000u)
        power <<= 1;
    return power;
}

// Everything a rule reads besides the GL queries.
struct Probe
{
    // The references tie a Probe to the objects InitGraphicsCapsGLES was given; rules write their
    // answers straight through caps and gles.
    const ApiGLES& api;
    GraphicsCaps& caps;
    GraphicsCapsGLES& gles;
    // A copy, so the Probe has to be built after the level has been lowered to what the context
    // supports.
    GLContextLevel level;
    // Starts false and gets its real value in ReadVersion; Alt and Web give unclamped answers
    // until then.
    bool clamped;

    // Asks for the extension even on a clamped device. Choosing between Ext and Alt therefore
    // decides whether "force-clamped" switches a feature off.
    bool Ext(GLExtension extension) const { return HasGLExtension(extension); }
    // An extension alternative, which a clamped device ignores.
    bool Alt(GLExtension extension) const { return !clamped && HasGLExtension(extension); }
    bool Web(WebGLExtension extension) const { return !clamped && HasWebGLExtension(extension); }
    bool Is(int32_t first, int32_t last) const { return IsLevelBetween(level, first, last); }
    bool ES2() const { return level == kGfxLevelES2; }
    bool Desktop() const { return IsDesktopGLLevel(level); }
    int32_t Integer(uint32_t pname) const { return api.GetInteger(pname); }
};

} // namespace GraphicsCapsGLESCpp

// Maps the version GL reports to a level of the requested family. A version with no case of its
// own, such as ES 3.2, returns the request unchanged, so the result is an upper bound to compare
// with and not proof of support.
GLContextLevel GetSupportedGLContextLevel(GLContextLevel requested, int32_t major, int32_t minor)
{
    if (IsGLESLevel(requested))
    {
        if (major == 2)
            return kGfxLevelES2;
        if (major == 3 && minor == 0)
            return kGfxLevelES3;
        if (major == 3 && minor == 1)
            return kGfxLevelES31;
        return requested;
    }
    // The 4.x levels must be consecutive enumerators for this addition: version 4.3 gives
    // kGfxLevelCore40 + 3, which is kGfxLevelCore43. Minor versions from 5 up, 4.6 included, all
    // end at kGfxLevelCore45.
    if (major == 4)
        return static_cast<GLContextLevel>(minor >= 5 ? kGfxLevelCore45 : kGfxLevelCore40 + minor);
    if (major == 3)
        return minor > 2 ? kGfxLevelCore33 : kGfxLevelCore32;
    return requested;
}

// Splits the GL_VERSION text. "OpenGL ES 3.0 build 12 beta" gives major version 3 and driver
// version "build 12 beta". "4.1 build 7" does not start with "OpenGL", so the major version is 0,
// the driver version "n/a" and the full version "OpenGL 4.1 build 7".
void ParseGLVersionString(const core::string& version, int32_t& glesVersionMajor, core::string& driverVersion,
                          core::string& fullVersion)
{
    // At most four words, blanks skipped; the fourth keeps the rest.
    core::string parts[4] = {core::string(kMemGfxDevice), core::string(kMemGfxDevice), core::string(kMemGfxDevice),
                             core::string(kMemGfxDevice)};
    int count = 0;
    const char* cursor = version.c_str();
    while (*cursor != '\0' && count < 4)
    {
        while (*cursor == ' ')
            ++cursor;
        // Blanks at the end of the string must not count as a further, empty word.
        if (*cursor == '\0')
            break;
        if (count == 3)
        {
            parts[count++] = core::string(cursor, kMemGfxDevice);
            break;
        }
        const char* end = std::strchr(cursor, ' ');
        const size_t length = end != nullptr ? static_cast<size_t>(end - cursor) : std::strlen(cursor);
        parts[count++] = core::string(cursor, length, kMemGfxDevice);
        cursor += length;
    }
    glesVersionMajor = 0;
    driverVersion = core::string("n/a", kMemGfxDevice);
    if (count >= 3 && parts[0] == "OpenGL" && parts[1] == "ES")
    {
        // atoi stops at the dot, so "3.2" yields 3. A word that does not begin with a number
        // yields 0.
        glesVersionMajor = std::atoi(parts[2].c_str());
        if (count == 4)
            driverVersion = parts[3];
    }
    if (count >= 1 && parts[0] == "OpenGL")
    {
        fullVersion = version;
    }
    else
    {
        fullVersion = core::string("OpenGL ", kMemGfxDevice);
        fullVersion += version;
    }
}

namespace GraphicsCapsGLESCpp
{

// Has to run before the other rules: DetectVendor searches the renderer and vendor strings,
// TextureStorageSupport reads glesVersionMajor, and the clamped flag governs every Alt and Web
// test.
void ReadVersion(Probe& p)
{
    GraphicsCaps& caps = p.caps;
    caps.m_VendorString = GLString(p.api, GL_VENDOR);
    caps.m_RendererString = GLString(p.api, GL_RENDERER);
    caps.m_VersionString = GLString(p.api, GL_VERSION);
    p.clamped = HasARGV("force-clamped");
    p.gles.forceClamped = p.clamped;
    ParseGLVersionString(caps.m_VersionString, p.gles.glesVersionMajor, caps.m_DriverVersionString,
                         caps.m_FullVersionString);
}

bool CanInvalidateFramebuffer(const Probe& p, bool clamped)
{
    if (!IsGLESLevel(p.level))
        return false;
    if (!p.ES2())
        return true;
    return !clamped && (p.Ext(GLExtension::kGL_ARB_invalidate_subdata) || p.Ext(GLExtension::kGL_EXT_discard_framebuffer));
}

// Derives the vendor flags by searching the driver's strings, then sets the tile-based and
// invalidation policy from them. ProbeShaderCaps and ProbeFeatures read these flags, so it runs
// ahead of both.
void DetectVendor(Probe& p)
{
    GraphicsCapsGLES& gles = p.gles;
    const core::string& renderer = p.caps.m_RendererString;
    gles.isVideoCore = Contains(renderer, "VideoCore");
    gles.isPowerVR = Contains(renderer, "PowerVR");
    gles.isMali = Contains(renderer, "Mali");
    gles.isAdreno = Contains(renderer, "Adreno");
    gles.isTegra = Contains(renderer, "Tegra");
    gles.isIntel = Contains(renderer, "Intel");
    gles.isNvidia = Contains(renderer, "NVIDIA");
    gles.isAMD = Contains(renderer, "AMD") || Contains(renderer, "ATI");
    // Compared in lower case so that any capitalisation of the name matches, unlike the
    // case-sensitive tests around it.
    gles.isVega = Contains(ToLower(renderer), "vega");
    gles.isVivante = Contains(p.caps.m_VendorString, "Vivante");
    gles.isLegacyGPU = false;
    if (p.ES2())
    {
        // Accumulates over the whole list, so one matching entry is enough. At any level other
        // than ES 2.0 the flag stays false, even for a renderer whose name is listed.
        for (const char* name : kLegacyGPUs)
            gles.isLegacyGPU = gles.isLegacyGPU || Contains(renderer, name);
    }
    // Discard counts as costly only for Vivante and Tegra at ES 2.0; from ES 3.0 up every GPU
    // reports it as cheap.
    gles.hasCheapDiscard = p.ES2() ? !(gles.isVivante || gles.isTegra) : true;
    gles.isTileBasedGPU = gles.isPowerVR || gles.isAdreno || gles.isMali || gles.isVivante;
    gles.isPowerVRTileGPU = gles.isPowerVR;
    // This platform's GPUs are all of one tile-based family, whatever the driver calls itself.
    gles.isPowerVR = true;
    // After these assignments isPowerVR no longer reflects the renderer string, while isMali,
    // isAdreno and the others still do. Two vendor flags can therefore be true together, and code
    // that branches on them depends on the order of its tests.
    gles.isTileBasedGPU = true;
    gles.isPowerVRTileGPU = true;
    gles.hasFastDepthFetch = false;

    const bool canInvalidate = CanInvalidateFramebuffer(p, p.clamped);
    if (gles.isPowerVR)
    {
        // Both flags are written together and must stay opposite here: invalidation is avoided on
        // this family even where CanInvalidateFramebuffer says the context offers it.
        gles.avoidFramebufferInvalidate = true;
        gles.useFramebufferInvalidate = false;
    }
    else if (gles.isMali)
    {
        gles.avoidFramebufferInvalidate = Contains(renderer, "Mali-G") ? !canInvalidate : true;
        gles.useFramebufferInvalidate = !gles.avoidFramebufferInvalidate && canInvalidate;
    }
    else
    {
        gles.useFramebufferInvalidate = canInvalidate;
    }
}

// Compute comes with desktop 4.3 and ES 3.1. Below those levels all three extensions are needed
// together, since compute shaders can only deliver results through images or storage buffers.
void ProbeCompute(Probe& p)
{
    GraphicsCaps& caps = p.caps;
    GraphicsCapsGLES& gles = p.gles;
    const bool compute = p.Is(kGfxLevelCore43, kGfxLevelCore45) || p.Is(kGfxLevelES31, kGfxLevelES32) ||
                         (p.Alt(GLExtension::kGL_ARB_compute_shader) &&
                          p.Alt(GLExtension::kGL_ARB_shader_image_load_store) &&
                          p.Alt(GLExtension::kGL_ARB_shader_storage_buffer_object));
    // Written before the early return, so a context without compute reports zero targets and not a
    // value left in caps from before.
    caps.m_MaxRandomWriteTargets = 0;
    if (!compute)
        return;
    caps.m_ShaderCaps |= kShaderCapsCompute;
    // The engine's own ceilings apply on top of the driver's: 36 reported storage bindings become
    // 24, while 16 stay 16.
    gles.maxStorageBufferBindings = Smaller(p.Integer(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
    gles.maxAtomicCounterBufferBindings = Smaller(p.Integer(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
    // A random-write target may be a buffer or an image, so the smaller limit counts: 24 storage
    // bindings and 8 image units give 8 targets. With none left the bit is cleared, because the
    // level's feature bits may already have set it.
    caps.m_MaxRandomWriteTargets = Smaller(gles.maxStorageBufferBindings, p.Integer(GL_MAX_IMAGE_UNITS));
    if (caps.m_MaxRandomWriteTargets > 0)
        caps.m_ShaderCaps |= kShaderCapsRandomWrite;
    else
        caps.m_ShaderCaps &= ~static_cast<uint32_t>(kShaderCapsRandomWrite);
}

// Separates explicit multisampled framebuffers from the auto-resolving kind, which tile-based GPUs
// offer by resolving while rendering to a texture. Either one is enough to ask for a sample limit;
// with neither, the limit is 1, meaning no multisampling.
void ProbeMultisampling(Probe& p)
{
    GraphicsCapsGLES& gles = p.gles;
    gles.hasMultiSampleAutoResolve =
        p.Alt(GLExtension::kGL_EXT_multisampled_render_to_texture) || p.Alt(GLExtension::kGL_IMG_multisampled_render_to_texture);
    if (p.Desktop() || p.Is(kGfxLevelES3, kGfxLevelES32))
        gles.hasMultiSample = true;
    else if (p.clamped)
        gles.hasMultiSample = false;
    else if (p.Ext(GLExtension::kGL_EXT_multisampled_render_to_texture) ||
             p.Ext(GLExtension::kGL_IMG_multisampled_render_to_texture) ||
             p.Ext(GLExtension::kGL_ARB_framebuffer_object) || p.Ext(GLExtension::kGL_APPLE_framebuffer_multisample))
        gles.hasMultiSample = true;
    else
        gles.hasMultiSample =
            p.Ext(GLExtension::kGL_NV_framebuffer_multisample) && p.Ext(GLExtension::kGL_NV_framebuffer_blit);
    if (!gles.hasMultiSample && !gles.hasMultiSampleAutoResolve)
    {
        gles.maxAASamples = 1;
        return;
    }
    // The IMG extension has its own enum for the sample limit, and it is used whenever that
    // extension is listed, even if the EXT one is too.
    gles.maxAASamples = p.Ext(GLExtension::kGL_IMG_multisampled_render_to_texture) ? p.Integer(GL_MAX_SAMPLES_IMG)
                                                                                  : p.Integer(GL_MAX_SAMPLES);
    if (gles.maxAASamples == 0)
    {
        // A GL that reports no samples has no multisampling, whatever it claims.
        gles.hasMultiSample = false;
        gles.hasMultiSampleAutoResolve = false;
        gles.maxAASamples = 1;
    }
}

// Tells whether immutable texture storage can be used. On ES 2.0, EXT_texture_storage counts only
// with APPLE_texture_max_level beside it, unless the version string itself names a major version
// above 2.
bool TextureStorageSupport(const Probe& p)
{
    if (p.Is(kGfxLevelCore42, kGfxLevelCore45) || p.Is(kGfxLevelES3, kGfxLevelES32))
        return true;
    if (p.clamped)
        return false;
    if (p.Ext(GLExtension::kGL_ARB_texture_storage))
        return true;
    if (p.Ext(GLExtension::kGL_EXT_texture_storage))
        return !(p.ES2() && !p.Ext(GLExtension::kGL_APPLE_texture_max_level)) || p.gles.glesVersionMajor > 2;
    return false;
}

// ES 3.0 and later have multiple draw buffers in the core. ES 2.0 needs the WebGL extension or
// both NV ones, because selecting several buffers is no use without several colour attachments.
bool DrawBuffersSupport(const Probe& p)
{
    if (p.level >= kGfxLevelES3)
        return true;
    if (!p.ES2())
        return false;
    return p.Web(WebGLExtension::kWEBGL_draw_buffers) ||
           (p.Alt(GLExtension::kGL_NV_draw_buffers) && p.Alt(GLExtension::kGL_NV_fbo_color_attachments));
}

// The vendor test comes first, so on NVIDIA, Tegra and Adreno a listed extension is ignored. The
// caller passes clamped itself, since one of the two uses in ProbeFeatures asks regardless of
// clamping.
bool DisjointTimerQuerySupport(const Probe& p, bool clamped)
{
    if (p.gles.isNvidia || p.gles.isTegra || p.gles.isAdreno || clamped)
        return false;
    return p.Ext(GLExtension::kGL_EXT_disjoint_timer_query);
}

// An empty list is logged as a failure, and that also happens when the "no-extensions" argument
// emptied it on purpose.
void LogIdentity(const Probe& p, const GLExtensionList& extensions)
{
    PrintConsoleMessage("Renderer: %s\n", p.caps.m_RendererString.c_str());
    PrintConsoleMessage("Vendor:   %s\n", p.caps.m_VendorString.c_str());
    PrintConsoleMessage("Version:  %s\n", p.caps.m_VersionString.c_str());
    PrintConsoleMessage("GLES:     %d\n", p.gles.glesVersionMajor);
    if (extensions.empty())
    {
        PrintConsoleMessage("glGetString(GL_EXTENSIONS) - failure\n");
        return;
    }
    core::string line(kMemGfxDevice);
    for (size_t i = 0; i < extensions.size(); ++i)
    {
        if (i != 0)
            line += " ";
        line += extensions[i];
    }
    PrintConsoleMessage("%s\n", line.c_str());
}

// Fills most of GraphicsCapsGLES, usually as "in the core from this level, or by extension below
// it". Statement order matters: many flags are built from ones assigned a few lines earlier, and
// two read shader bits set by ProbeShaderCaps.
void ProbeFeatures(Probe& p, const GLExtensionList& extensions)
{
    using E = GLExtension;
    GraphicsCaps& caps = p.caps;
    GraphicsCapsGLES& g = p.gles;
    const bool es3 = p.Is(kGfxLevelES3, kGfxLevelES32);
    const bool es3Up = p.level >= kGfxLevelES3; // ES 3.0 and every later level, desktop ones too

    g.hasRenderToMipLevels = p.ES2() ? p.Ext(E::kGL_OES_fbo_render_mipmap) : true;
    // The level test must come first: GL_STEREO is not a valid query in OpenGL ES and would raise
    // a GL error there.
    g.hasStereo = p.Desktop() && p.Integer(kGLStereo) == 1;
    g.hasDebugLabel = p.Ext(E::kGL_EXT_debug_label);
    g.useKHRDebug = false;
    g.useKHRDebugLabels = false;
    g.hasKHRDebug = p.level == kGfxLevelES32 || p.Is(kGfxLevelCore43, kGfxLevelCore45) || p.Alt(E::kGL_KHR_debug);
    g.hasNVDepthNonlinear = p.Alt(E::kGL_NV_depth_nonlinear);
    g.hasNVCoverageSample = p.Alt(E::kGL_NV_coverage_sample);
    g.hasIndirectDraw =
        p.Is(kGfxLevelCore40, kGfxLevelCore45) || p.Is(kGfxLevelES31, kGfxLevelES32) || p.Alt(E::kGL_ARB_draw_indirect);
    g.hasDrawBaseVertex = p.Desktop() || p.level == kGfxLevelES32 || p.Alt(E::kGL_EXT_draw_elements_base_vertex) ||
                          p.Alt(E::kGL_OES_draw_elements_base_vertex) || p.Alt(E::kGL_ARB_draw_elements_base_vertex);
    LogIdentity(p, extensions);

    // The conditional operator binds more loosely than ||, so the whole chain selects 2 and only a
    // context with none of the three gets 1.
    g.bufferCopyMode = p.Desktop() || es3 || p.Alt(E::kGL_ARB_copy_buffer) ? 2 : 1;
    g.hasSRGBDecode = p.Is(kGfxLevelES31AEP, kGfxLevelES32) || p.Alt(E::kGL_EXT_texture_sRGB_decode);
    // ES 2.0 needs both extensions, one for plain sRGB formats and one for PVRTC ones. The answer
    // later becomes m_HasLinearRendering, so a missing one of the two turns linear rendering off.
    g.hasSRGBTextures = !p.ES2() || (p.Ext(E::kGL_EXT_sRGB) && p.Ext(E::kGL_EXT_pvrtc_sRGB));
    g.hasSRGBWriteControl = p.Desktop() || p.Alt(E::kGL_EXT_sRGB_write_control);
    g.hasTextureViews = p.Is(kGfxLevelCore43, kGfxLevelCore45) || p.Alt(E::kGL_ARB_texture_view) ||
                        p.Alt(E::kGL_OES_texture_view) || p.Alt(E::kGL_EXT_texture_view);
    g.isDesktopLevel = p.Desktop();
    g.hasMipLevelControl = !p.ES2() || p.Alt(E::kGL_APPLE_texture_max_level);
    g.hasNonES2Level = !p.ES2();
    if (!p.ES2())
        g.npotSupport = 2;
    else if (p.clamped || g.isVideoCore)
        g.npotSupport = 1;
    else
        g.npotSupport = p.Ext(E::kGL_OES_texture_npot) ? 2 : 1;
    g.hasMirrorOnceWrap = p.Is(kGfxLevelCore44, kGfxLevelCore45) || p.Alt(E::kGL_EXT_texture_mirror_clamp_to_edge) ||
                          p.Alt(E::kGL_ARB_texture_mirror_clamp_to_edge) || p.Alt(E::kGL_EXT_texture_mirror_clamp) ||
                          p.Alt(E::kGL_ATI_texture_mirror_once);
    g.hasTextureStorage = TextureStorageSupport(p);
    g.hasSparseTextures = p.Alt(E::kGL_ARB_sparse_texture) || p.Alt(E::kGL_EXT_sparse_texture);
    g.hasTextureBuffer = p.Is(kGfxLevelCore43, kGfxLevelCore45) || p.Is(kGfxLevelES31AEP, kGfxLevelES32) ||
                         (p.level == kGfxLevelES31 && p.Alt(E::kGL_EXT_texture_buffer));
    g.hasTextureStorageES2 = p.ES2() && TextureStorageSupport(p);
    const core::string& renderer = caps.m_RendererString;
    // The renderer test overrides both level and extensions: "Radeon HD 4850" matches and gets no
    // swizzle even on a 3.3 context that has it in the core.
    if (Contains(renderer, "Radeon HD 2") || Contains(renderer, "Radeon HD 3") || Contains(renderer, "Radeon HD 4"))
        g.hasTextureSwizzle = false;
    else
        g.hasTextureSwizzle = p.Is(kGfxLevelCore33, kGfxLevelCore45) || es3 || p.Alt(E::kGL_ARB_texture_swizzle) ||
                              p.Alt(E::kGL_EXT_texture_swizzle);
    g.isGLESLevel = IsGLESLevel(p.level);
    g.hasTextureRG = !p.ES2() || p.Alt(E::kGL_EXT_texture_rg);
    g.has3DTextures = p.ES2() ? p.Ext(E::kGL_OES_texture_3D) : true;
    g.has2DArrayTextures = !p.ES2();
    g.hasDirectStateAccess =
        p.level == kGfxLevelCore45 || p.Alt(E::kGL_EXT_direct_state_access) || p.Alt(E::kGL_ARB_direct_state_access);
    g.copyTextureFlags = p.Is(kGfxLevelCore43, kGfxLevelCore45) || p.Is(kGfxLevelES31AEP, kGfxLevelES32) ||
                                 p.Alt(E::kGL_ARB_copy_image) || p.Alt(E::kGL_OES_copy_image) ||
                                 p.Alt(E::kGL_EXT_copy_image)
                             ? 31
                             : 0;
    // The argument sets this flag on an ES context as well, but only a message follows: neither
    // the level nor any other capability changes with it.
    g.useDesktopContext = p.Desktop() || HasARGV("force-desktop-glcontext");
    if (!p.Desktop() && g.useDesktopContext)
        PrintConsoleMessage("OPENGL LOG: -force-desktop-glcontext: this platform makes no desktop OpenGL context; "
                            "the device stays on OpenGL ES\n");
    g.hasSamplerObjects = p.Is(kGfxLevelCore33, kGfxLevelCore45) || es3 || p.Alt(E::kGL_ARB_sampler_objects);
    g.hasInternalFormatQuery = p.Is(kGfxLevelCore43, kGfxLevelCore45) || p.Alt(E::kGL_ARB_internalformat_query2);
    g.hasVertexTextures = p.Integer(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    caps.m_MaxAnisotropy = 1;
    // The limit may be queried only where the extension exists; otherwise the 1 assigned above
    // stands and hasAnisoFilter becomes false.
    if (p.Alt(E::kGL_EXT_texture_filter_anisotropic) || p.Web(WebGLExtension::kWEBKIT_EXT_texture_filter_anisotropic))
        caps.m_MaxAnisotropy = p.Integer(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    g.hasAnisoFilter = caps.m_MaxAnisotropy > 1;
    // Reads a shader bit, so ProbeShaderCaps has to run before this function. Otherwise only the
    // level's own feature bits would count.
    g.has3DTextureRendering = g.has3DTextures && (caps.m_ShaderCaps & kShaderCaps2DArray) != 0;
    g.isLegacyAdreno = p.ES2() && g.isAdreno && g.isLegacyGPU;
    // The WebGL test calls HasWebGLExtension directly instead of Web, so clamping does not hide
    // depth textures.
    g.hasNativeDepthTexture = !p.ES2() || p.Ext(E::kGL_OES_depth_texture) || p.Ext(E::kGL_GOOGLE_depth_texture) ||
                              HasWebGLExtension(WebGLExtension::kWEBGL_depth_texture) ||
                              p.Ext(E::kGL_WEBGL_depth_texture) || p.Ext(E::kGL_ARB_depth_texture);
    g.hasPackedDepthStencil = es3Up || p.Ext(E::kGL_OES_packed_depth_stencil) || p.Ext(E::kGL_EXT_packed_depth_stencil);
    g.hasStencilInDepthTexture = g.hasNativeDepthTexture && g.hasPackedDepthStencil && !g.isLegacyAdreno;
    // Depth render textures (format 142) are sampleable wherever depth textures exist.
    caps.m_RenderTextures.hasNativeDepth = g.hasNativeDepthTexture;
    caps.m_RenderTextures.has3DTextures = g.has3DTextures;
    caps.m_RenderTextures.has2DArrayTextures = g.has2DArrayTextures;
    caps.m_RenderTextures.hasCubeArrayTextures = (caps.m_ShaderCaps & kShaderCapsCubeArray) != 0;
    // The branches decide on framebuffer blits first, because a multisample resolve can always be
    // done by a blit. Where blits are missing, Apple's multisample extension can still resolve,
    // which is why hasMSAAResolve may be true alone. A clamped ES 2.0 context takes the second
    // branch and so has no blit.
    if (p.Desktop())
    {
        g.hasBlitFramebuffer = true;
        g.hasMSAAResolve = true;
    }
    else if (es3 || p.clamped)
    {
        g.hasBlitFramebuffer = es3;
        g.hasMSAAResolve = g.hasBlitFramebuffer || p.Ext(E::kGL_APPLE_framebuffer_multisample);
    }
    else if (p.Ext(E::kGL_NV_framebuffer_blit) && p.Ext(E::kGL_NV_read_buffer))
    {
        g.hasBlitFramebuffer = true;
        g.hasMSAAResolve = true;
    }
    else
    {
        g.hasBlitFramebuffer = p.Ext(E::kGL_ARB_framebuffer_blit);
        g.hasMSAAResolve = g.hasBlitFramebuffer || p.Ext(E::kGL_APPLE_framebuffer_multisample);
    }
    g.hasBlitScaled = p.Alt(E::kGL_EXT_framebuffer_multisample_blit_scaled);
    // Older desktop GL calls a framebuffer incomplete if its draw buffer names an absent colour
    // attachment, so depth-only targets need the draw buffer set to none. ARB_ES2_compatibility
    // lifts that rule, but Intel and AMD are treated as needing it anyway.
    g.needsDrawBufferNone = p.Desktop() && (!p.Ext(E::kGL_ARB_ES2_compatibility) || g.isIntel || g.isAMD);
    g.hasDrawBuffers = DrawBuffersSupport(p);
    g.hasDepth24 = p.ES2() ? p.Ext(E::kGL_OES_depth24) : true;
    g.isES2Caps = p.ES2();
    g.isDesktopLevelB = p.Desktop();
    if (IsGLESLevel(p.level))
        g.hasES2Precision = true;
    else if (p.Is(kGfxLevelCore41, kGfxLevelCore45))
        g.hasES2Precision = !g.isIntel;
    else
        g.hasES2Precision = !p.clamped && p.Ext(E::kGL_ARB_ES2_compatibility) && !g.isIntel;
    // GL_FRAMEBUFFER binds the draw and the read framebuffer at once, while GL_DRAW_FRAMEBUFFER
    // leaves the read binding alone. Vivante gets the latter only if hasMSAAResolve, decided
    // above, is true.
    g.framebufferBindTarget = g.hasMSAAResolve && g.isVivante ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    g.hasFixedPointES2Compat =
        p.Is(kGfxLevelCore41, kGfxLevelCore45) || IsGLESLevel(p.level) || p.Alt(E::kGL_ARB_ES2_compatibility);
    g.hasShadowSamplers = p.Ext(E::kGL_EXT_shadow_samplers);
    g.hasShadowSamplersB = g.hasShadowSamplers;
    g.hasShadowSamplersC = g.hasShadowSamplers;
    g.has32BitIndexBuffer = es3Up || p.Alt(E::kGL_OES_element_index_uint);
    g.hasMapBuffer = p.Desktop() || p.Alt(E::kGL_OES_mapbuffer) || p.Alt(E::kGL_ARB_vertex_buffer_object);
    g.hasMapBufferRange = es3Up || p.Alt(E::kGL_EXT_map_buffer_range) || p.Alt(E::kGL_ARB_map_buffer_range);
    g.hasCopyBuffer = es3Up || p.Alt(E::kGL_ARB_copy_buffer);
    g.hasVertexArrayObject = es3Up || p.Alt(E::kGL_OES_vertex_array_object) || p.Alt(E::kGL_ARB_vertex_array_object);
    g.hasES31Level = p.level >= kGfxLevelES31;
    // The device model of this host is no phone's: never a recent device.
    g.isRecentDevice = false;
    g.hasES3Compatibility = p.Desktop() && p.Ext(E::kGL_ARB_ES3_compatibility);
    g.hasES31Compatibility = p.Desktop() && p.Ext(E::kGL_ARB_ES3_1_compatibility);
    g.hasES32Compatibility = p.Desktop() && p.Ext(E::kGL_ARB_ES3_2_compatibility);
    g.hasHighpFragment = true;
    // High precision is optional in ES 2.0 fragment shaders, and GL reports an unsupported format
    // as all zeros. Any nonzero value therefore proves support; without the query function the
    // answer stays true.
    if (p.ES2() && p.api.glGetShaderPrecisionFormat != nullptr)
    {
        int32_t range[2] = {0, 0};
        int32_t precision = 0;
        p.api.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        g.hasHighpFragment = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    g.hasShaderTextureLod = p.ES2() ? p.Ext(E::kGL_EXT_shader_texture_lod) : true;
    g.hasRenderTargetArrayIndexFromVS = p.Ext(E::kGL_NV_viewport_array2) || p.Ext(E::kGL_AMD_vertex_shader_layer) ||
                                        p.Ext(E::kGL_ARB_shader_viewport_layer_array);
    g.hasMultiview = es3 && p.Alt(E::kGL_OVR_multiview);
    g.hasMultiviewMSAA = es3 && p.Alt(E::kGL_OVR_multiview_multisampled_render_to_texture);
    g.hasLayeredRendering = p.level >= kGfxLevelES31AEP || g.hasMultiviewMSAA;
    g.isVivanteCopy = g.isVivante;
    g.isMaliCopy = g.isMali;
    g.adrenoLimitA = g.isAdreno ? 128 : -1;
    g.adrenoLimitB = g.isAdreno ? 128 : 2;
    g.hasTextureMaxLevel = g.hasMipLevelControl;
    if (p.ES2())
        g.maxTransformFeedbackBuffers = 0;
    else if (p.Is(kGfxLevelCore40, kGfxLevelCore45))
        g.maxTransformFeedbackBuffers = Smaller(p.Integer(kGLMaxTransformFeedbackBuffers), 4);
    else
        g.maxTransformFeedbackBuffers = 1;
    // ES 2.0 counts vectors of four components and the other levels count components, so 128
    // vectors are stored as 512 to keep one unit.
    g.maxVertexUniformComponents =
        p.ES2() ? 4 * p.Integer(GL_MAX_VERTEX_UNIFORM_VECTORS) : p.Integer(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    g.hasUniformBuffers = p.Desktop() || es3 || p.Alt(E::kGL_ARB_uniform_buffer_object);
    // The three limits are queried only with uniform buffers present; otherwise they keep the
    // defaults of the freshly reset GraphicsCapsGLES.
    if (g.hasUniformBuffers)
    {
        g.maxUniformBlockSize = p.Integer(GL_MAX_UNIFORM_BLOCK_SIZE);
        g.maxUniformBufferBindings = Smaller(p.Integer(GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
        g.uniformBufferOffsetAlignment = p.Integer(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT);
    }
    // Capped one below the usual minimum of 16: a driver that reports 16 or 32 attributes gives 15
    // here.
    g.maxVertexAttribs = Smaller(p.Integer(GL_MAX_VERTEX_ATTRIBS), 15);
    // Separate blend state per target is in the core from desktop 4.0 and ES 3.2. Desktop 3.2 and
    // 3.3 can have it by extension; every remaining level answers false without looking at
    // extensions.
    if (p.Is(kGfxLevelCore40, kGfxLevelCore45) || p.level == kGfxLevelES32)
        g.hasPerTargetBlend = true;
    else if (p.Is(kGfxLevelCore32, kGfxLevelCore33))
        g.hasPerTargetBlend = p.Ext(E::kGL_ARB_draw_buffers_blend);
    else
        g.hasPerTargetBlend = false;
    g.hasBlendMinMax = p.ES2() ? p.Ext(E::kGL_EXT_blend_minmax) : true;
    g.hasBlendAdvanced = p.Is(kGfxLevelES31AEP, kGfxLevelES32) || p.Alt(E::kGL_KHR_blend_equation_advanced) ||
                         p.Alt(E::kGL_NV_blend_equation_advanced);
    g.hasBlendAdvancedCoherent =
        p.Alt(E::kGL_KHR_blend_equation_advanced_coherent) || p.Alt(E::kGL_NV_blend_equation_advanced_coherent);
    // Passes false for clamped, so a disjoint query extension still counts as a timer on a clamped
    // device, whereas hasDisjointTimerQuery below respects the clamp.
    g.hasTimerQuery = p.Is(kGfxLevelCore33, kGfxLevelCore45) || p.Alt(E::kGL_ARB_timer_query) ||
                      p.Alt(E::kGL_NV_timer_query) || DisjointTimerQuerySupport(p, false);
    g.hasDisjointTimerQuery = DisjointTimerQuerySupport(p, p.clamped);
    g.hasClipDistance = p.Desktop() || p.Alt(E::kGL_EXT_clip_cull_distance);
    g.hasDepthClamp = p.Desktop() || p.Alt(E::kGL_ARB_depth_clamp);
    // Desktop-only state: ES contexts have seamless cube maps and program point sizes always.
    g.hasPolygonMode = p.Desktop();
    g.hasSeamlessCubeMap = p.Desktop();
    g.hasProgramPointSize = p.Desktop();
    g.hasTextureMultisample = p.level >= kGfxLevelES31;
    g.hasTextureMultisampleB = g.hasTextureMultisample;
    // Added here and not in ProbeShaderCaps because it follows hasTextureMultisample, so the
    // shader bits are complete only after this function.
    if (g.hasTextureMultisample)
        caps.m_ShaderCaps |= kShaderCapsMSAATexture;
    // States what the context offers. Whether the device makes use of it is the separate choice in
    // useFramebufferInvalidate, which DetectVendor has already made.
    g.hasInvalidateFramebuffer = CanInvalidateFramebuffer(p, p.clamped);
}

// Only adds bits to those the context level brought along and never clears one. It needs isVivante
// from DetectVendor, and ProbeFeatures and ProbeLimits read its result.
void ProbeShaderCaps(Probe& p)
{
    using E = GLExtension;
    uint32_t& bits = p.caps.m_ShaderCaps;
    const GraphicsCapsGLES& g = p.gles;
    if (!p.ES2() && !g.isVivante)
        bits |= kShaderCaps2DArray;
    if (p.Is(kGfxLevelCore40, kGfxLevelCore45) || p.Is(kGfxLevelES31AEP, kGfxLevelES32) ||
        (!p.ES2() && (p.Alt(E::kGL_ARB_texture_cube_map_array) || p.Alt(E::kGL_OES_texture_cube_map_array) ||
                      p.Alt(E::kGL_EXT_texture_cube_map_array))))
        bits |= kShaderCapsCubeArray;
    // At exactly ES 3.1 the geometry and tessellation extensions count even when clamped; at other
    // levels clamping hides them.
    const bool extensionsCount = p.level == kGfxLevelES31 || !p.clamped;
    // Geometry shaders are in the core from desktop 3.2, so one lower bound covers all later
    // levels. Tessellation arrives only with 4.0, hence the explicit ranges below, which leave
    // desktop 3.2 and 3.3 to the extension test.
    if (p.level >= kGfxLevelES31AEP ||
        (extensionsCount && (p.Ext(E::kGL_ARB_geometry_shader4) || p.Ext(E::kGL_OES_geometry_shader) ||
                             p.Ext(E::kGL_EXT_geometry_shader))))
        bits |= kShaderCapsGeometry;
    if (p.Is(kGfxLevelCore40, kGfxLevelCore45) || p.Is(kGfxLevelES31AEP, kGfxLevelES32) ||
        (extensionsCount && (p.Ext(E::kGL_ARB_tessellation_shader) || p.Ext(E::kGL_OES_tessellation_shader) ||
                             p.Ext(E::kGL_EXT_tessellation_shader))))
        bits |= kShaderCapsTessellation;
}

// Turns the finished GLES flags into the engine-wide limits, so it runs last of the rules. It
// relies on hasUniformBuffers, hasDrawBuffers, maxUniformBlockSize and the shader bits being
// final.
void ProbeLimits(Probe& p)
{
    using E = GLExtension;
    GraphicsCaps& caps = p.caps;
    GraphicsCapsGLES& g = p.gles;
    // Instancing is decided only where uniform buffers exist, as per-instance data is read from a
    // uniform block; otherwise the bit stays as the level's feature bits set it.
    if (g.hasUniformBuffers)
    {
        const bool instancing = p.Desktop() || p.Is(kGfxLevelES3, kGfxLevelES32) ||
                                (p.ES2() && (p.Alt(E::kGL_NV_draw_instanced) || p.Alt(E::kGL_EXT_draw_instanced) ||
                                             p.Alt(E::kGL_ARB_draw_instanced) ||
                                             p.Web(WebGLExtension::kANGLE_instanced_arrays)));
        if (instancing)
            caps.m_ShaderCaps |= kShaderCapsInstancing;
        else
            caps.m_ShaderCaps &= ~static_cast<uint32_t>(kShaderCapsInstancing);
    }
    int32_t targets = 1;
    if (g.hasDrawBuffers)
    {
        targets = p.Integer(GL_MAX_COLOR_ATTACHMENTS);
        // Keeps the count between 1 and 8: a failed query that gives 0 still leaves one target,
        // and 16 attachments become 8.
        targets = targets < 1 ? 1 : (targets > 8 ? 8 : targets);
    }
    caps.m_SupportedRenderTargetCount = targets;
    caps.m_HasShadows = true; // OpenGL ES 3 depth textures with comparison sampling
    caps.m_HasBlendMinMax = g.hasBlendMinMax;
    caps.m_HasBlendAdvanced = g.hasBlendAdvanced;
    caps.m_HasSeparateMRTBlend = g.hasPerTargetBlend;
    // The two bits exclude each other: 8 targets set only kShaderCapsMRT8, 4 to 7 set only
    // kShaderCapsMRT4, and fewer set neither.
    if (targets >= 8)
        caps.m_ShaderCaps |= kShaderCapsMRT8;
    else if (targets >= 4)
        caps.m_ShaderCaps |= kShaderCapsMRT4;
    // The deferred paths draw their G-buffer in one pass into four targets.
    caps.m_HasDeferredDeviceSupport = targets >= 4;

    caps.m_MaxTextureUnits = Smaller(p.Integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    caps.m_MaxTextureSize = p.Integer(GL_MAX_TEXTURE_SIZE);
    caps.m_NPOTSupport = g.npotSupport;
    caps.m_HasMirrorOnceWrap = g.hasMirrorOnceWrap;
    caps.m_KeepsStoredMipCount = true;
    caps.m_MaxCubeMapSize = p.Integer(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.m_MaxRenderBufferSize = p.Integer(GL_MAX_RENDERBUFFER_SIZE);
    // The query depends on the shader bit and not on the level, so a GPU refused 2D arrays in
    // ProbeShaderCaps reports a single slice.
    caps.m_MaxTextureArraySlices =
        (caps.m_ShaderCaps & kShaderCaps2DArray) != 0 ? p.Integer(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    caps.m_CopyTextureSupport = static_cast<uint32_t>(g.copyTextureFlags);
    caps.m_MaxConstantBufferSize = g.maxUniformBlockSize;
    // Room in one uniform block for the two object matrices an instanced shader carries per instance.
    caps.m_MaxInstancesPerBatch = g.maxUniformBlockSize / 128;
    // GL has no portable query for video memory, so this is an estimate from system memory: 3000
    // MB rounds up to 4096 and gives 1024 MB.
    caps.m_VideoMemoryMB = static_cast<float>(RoundUpToPowerOfTwo(GetPhysicalMemoryMB())) / 4.0f;

    // Affects only entry 1 of the table below, which is 0 on an ES 2.0 context without the
    // half-float vertex extension.
    const bool halfVertices = p.Desktop() || p.level >= kGfxLevelES3 || p.Alt(E::kGL_OES_vertex_half_float);
    const uint32_t dimensions[12] = {15, halfVertices ? 10u : 0u, 8, 8, 10, 10, 8, 8, 10, 10, 15, 15};
    for (int32_t i = 0; i < 12; ++i)
        caps.m_VertexFormatDimensions[i] = dimensions[i];

    // GPU program kinds: 2 to 4 GLSL ES 3.x flavours, 5 GLSL ES 1.0, 6 to 8 desktop GLSL.
    int32_t& count = caps.m_SupportedProgramTypeCount;
    // Count is a reference into caps, so it must be reset before the appends; a second probe would
    // otherwise write on after the first one's entries. An ES 3.1 context ends up with kinds 4 and
    // 3, a desktop 4.1 context with 6 and 7.
    count = 0;
    if (p.Desktop())
    {
        caps.m_SupportedProgramTypes[count++] = 6;
        if (p.level >= kGfxLevelCore41)
            caps.m_SupportedProgramTypes[count++] = 7;
        if (p.level >= kGfxLevelCore43)
            caps.m_SupportedProgramTypes[count++] = 8;
    }
    else if (p.ES2())
    {
        caps.m_SupportedProgramTypes[count++] = 5;
    }
    else
    {
        caps.m_SupportedProgramTypes[count++] = 4;
        if (p.level >= kGfxLevelES31)
            caps.m_SupportedProgramTypes[count++] = 3;
        if (p.level >= kGfxLevelES31AEP)
            caps.m_SupportedProgramTypes[count++] = 2;
    }
    // Away from desktop, multiview wins with 3; without it the mode is 2 if a vertex shader can
    // choose the render target layer, else 0.
    if (p.Desktop())
        caps.m_SinglePassStereoMode = 1;
    else
        caps.m_SinglePassStereoMode = g.hasMultiview ? 3 : 2 * (g.hasRenderTargetArrayIndexFromVS ? 1 : 0);
}
} // namespace GraphicsCapsGLESCpp

// Defined in FormatCapsGLES.cpp: the per-format usage masks and the default formats.
void FillFormatCapsGLES(const ApiGLES& api, GraphicsCaps& caps, const GraphicsCapsGLES& capsGLES);

// The instance is created on the first call and lives until the program ends. InitGraphicsCapsGLES
// fills whichever object it is handed, so this one holds real answers only if it was the one
// passed in.
GraphicsCapsGLES& GetGraphicsCapsGLES()
{
    static GraphicsCapsGLES s_Caps;
    return s_Caps;
}

// Replaces the list with the context's extension names. The list is emptied first, so every early
// return leaves it empty and not stale.
void LoadGLExtensionList(const ApiGLES& api, GLContextLevel level, GLExtensionList& extensions)
{
    extensions.clear();
    if (HasARGV("no-extensions"))
        return;
    // ES 2.0 knows only the single blank-separated string. Later contexts are asked name by name,
    // which core desktop profiles require; Adreno 3xx renderers at an ES level are read through
    // the string all the same.
    const bool single = level == kGfxLevelES2 ||
                        (IsGLESLevel(level) && GraphicsCapsGLESCpp::Contains(GraphicsCapsGLESCpp::GLString(api, GL_RENDERER),
                                                                             "Adreno (TM) 3"));
    if (single)
    {
        const core::string all = GraphicsCapsGLESCpp::GLString(api, GL_EXTENSIONS);
        const char* cursor = all.c_str();
        while (*cursor != '\0')
        {
            while (*cursor == ' ')
                ++cursor;
            const char* end = cursor;
            while (*end != '\0' && *end != ' ')
                ++end;
            // Blanks at the end of the string leave an empty range here, which must not become an
            // extension name.
            if (end != cursor)
                extensions.push_back(core::string(cursor, static_cast<size_t>(end - cursor), kMemGfxDevice));
            cursor = end;
        }
        return;
    }
    if (api.glGetIntegerv == nullptr || api.glGetStringi == nullptr)
        return;
    // Starts at 0 so that a query that fails and writes nothing gives an empty list instead of a
    // loop over an undefined count.
    int32_t count = 0;
    api.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    extensions.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* name = api.glGetStringi(GL_EXTENSIONS, static_cast<uint32_t>(i));
        if (name != nullptr)
            extensions.push_back(core::string(reinterpret_cast<const char*>(name), kMemGfxDevice));
    }
}

// Runs the whole probe. On return level may have been lowered, never raised, so callers must go on
// with the value handed back. The api and capsGLES objects are kept through global pointers and
// must outlive them.
void InitGraphicsCapsGLES(ApiGLES& api, GraphicsCaps& caps, GraphicsCapsGLES& capsGLES, GLContextLevel& level)
{
    using namespace GraphicsCapsGLESCpp;
    api.SetCurrentContext(GetCurrentContextHandle());
    gApiGLES = &api;
    // A new probe starts from nothing but the workaround platform code asked for.
    const bool bindBufferWorkaround = capsGLES.useBindBufferWorkaround;
    // Resetting the structure is what lets rules leave a field alone when they do not apply;
    // without it, answers from an earlier context would survive.
    capsGLES = GraphicsCapsGLES();
    capsGLES.useBindBufferWorkaround = bindBufferWorkaround;
    capsGLES.level = level;
    // The query functions must be loaded first, because reading the extension list below already
    // calls glGetString and glGetStringi through api.
    api.LoadQueryFunctions();

    GLExtensionList extensions(kMemGfxDevice);
    LoadGLExtensionList(api, level, extensions);
    // The set must be built from this list before any rule runs, since every Ext and Alt test asks
    // HasGLExtension.
    BuildGLExtensionSet(extensions);
    api.Load(level);

    // The level and version first: every later rule reads the level used.
    if (level == kGfxLevelES2)
    {
        // Fixed values, because GL_MAJOR_VERSION and GL_MINOR_VERSION can be queried only from ES
        // 3.0 on.
        capsGLES.glMajorVersion = 2;
        capsGLES.glMinorVersion = 0;
    }
    else
    {
        capsGLES.glMajorVersion = api.GetInteger(GL_MAJOR_VERSION);
        capsGLES.glMinorVersion = api.GetInteger(GL_MINOR_VERSION);
    }
    const GLContextLevel supported = GetSupportedGLContextLevel(level, capsGLES.glMajorVersion, capsGLES.glMinorVersion);
    // Only ever lowers: a request for ES 3.1 on a context that reports 3.0 drops to kGfxLevelES3,
    // while a better context leaves the request as it was.
    if (supported < level)
        level = supported;
    capsGLES.level = level;
    capsGLES.isGLESFamily = IsGLESLevel(level);
    // Assigned and not merged, so it discards bits of an earlier probe. It has to precede the
    // rules, which add to these bits or clear some.
    caps.m_ShaderCaps = GetContextLevelInfo(level).featureBits;
    // OpenGL ES keeps its own clip space (depth from -1 to 1) and no reversed depth.
    caps.m_KeepsDeviceClipSpace = true;
    caps.m_UsesReverseZ = false;

    Probe probe{api, caps, capsGLES, level, false};
    ReadVersion(probe);
    DetectVendor(probe);
    ProbeCompute(probe);
    ProbeMultisampling(probe);
    ProbeShaderCaps(probe);
    ProbeFeatures(probe, extensions);
    ProbeLimits(probe);
    capsGLES.hasES31OrCore43 = IsLevelBetween(level, kGfxLevelES31, kGfxLevelES32) ||
                               IsLevelBetween(level, kGfxLevelCore43, kGfxLevelCore45);
    capsGLES.hasFixedFlagA = true;
    capsGLES.hasFixedFlagB = true;
    capsGLES.hasComputeLevel = capsGLES.hasES31OrCore43;
    // Copied after the last rule has run, so these engine-wide flags agree with the final shader
    // bits and GLES flags.
    caps.m_HasComputeShaders = (caps.m_ShaderCaps & kShaderCapsCompute) != 0;
    caps.m_Has32BitIndexBuffer = capsGLES.has32BitIndexBuffer;
    caps.m_HasMipLevelLimit = capsGLES.hasMipLevelControl;
    caps.m_HasGPUFences = true; // answered from the buffer pool's frames, so every level has them
    caps.m_CanRenderToFormatsWithoutRenderTextureFormat = true;

    gGraphicsCapsGLES = &capsGLES;
    api.SetCaps(&caps, &capsGLES);
    InitFormatTables(api.GetFormatTables(), capsGLES, level);
    FillFormatCapsGLES(api, caps, capsGLES);
    ApplyFormatSampleCounts(api, caps, capsGLES);
    // What the shader system reads of the probe: the context version, uniform buffers and sRGB.
    caps.m_GLMajorVersion = capsGLES.glMajorVersion;
    caps.m_GLMinorVersion = capsGLES.glMinorVersion;
    caps.m_HasConstantBuffers = capsGLES.hasUniformBuffers;
    // An alignment of 0 goes with m_HasConstantBuffers being false; code that divides by it or
    // rounds to it must test that flag first.
    caps.m_MinConstantBufferOffsetAlignment = capsGLES.hasUniformBuffers ? capsGLES.uniformBufferOffsetAlignment : 0;
    caps.m_HasLinearRendering = capsGLES.hasSRGBTextures;

    // Comes last, after all entry points are loaded. The comparison keeps a repeated probe from
    // saving the wrapper as its own original, which would make it call itself without end.
    if (capsGLES.useBindBufferWorkaround && api.glBindBuffer != &WrappedBindBuffer)
    {
        s_OriginalBindBuffer = api.glBindBuffer;
        s_BoundBuffer = 0;
        api.glBindBuffer = &WrappedBindBuffer;
    }
}

// Looks at the entry point in use and not at the request flag, so it is true only once the wrapper
// is really in place, and false before the first probe.
bool IsBindBufferWorkaroundInstalled()
{
    return gApiGLES != nullptr && gApiGLES->glBindBuffer == &GraphicsCapsGLESCpp::WrappedBindBuffer;
}

// Clears only the record; GL's own binding does not change.
void ResetBindBufferWorkaroundBinding()
{
    GraphicsCapsGLESCpp::s_BoundBuffer = 0;
}

// Returns 0 before the first bind through the wrapper and after a reset, the same value as for an
// explicit unbind, so 0 alone does not tell these cases apart.
uint32_t GetBindBufferWorkaroundBinding()
{
    return GraphicsCapsGLESCpp::s_BoundBuffer;
}
