// The texture, sampling, framebuffer and renderbuffer wrappers of ApiGLES, under the cache rule of
// ApiGLES.h. Texture operations bind on the active unit and restore the unit's previous binding,
// so a run of operations on the bound texture costs no extra binds.
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <algorithm>

namespace ApiGLESTexturesCpp
{
// Wraps the GL calls for textures, samplers, framebuffers and renderbuffers, picking the entry
// point and format that suit the level, the capabilities and the format table. The wrappers share
// cached bindings: m_TextureUnits with m_ActiveTextureUnit, and m_Framebuffers, where 0 is the
// draw side and 1 the read side. ApplySamplingSettings and SetTextureSwizzle take no texture name
// and change whatever is bound on the active unit, so the caller binds first. QueryTextureTarget
// finds a working query method for a dimension on first use and keeps it. Deleting overwrites the
// caller's name with a marker, which makes a repeated delete harmless.
constexpr uint32_t kTextureExternal = GL_TEXTURE_EXTERNAL_OES;
constexpr uint32_t kScaledResolveNicest = 0x90BB; // GL_SCALED_RESOLVE_NICEST_EXT
constexpr uint32_t kTextureLodBias = 0x8501;      // GL_TEXTURE_LOD_BIAS (desktop levels)
constexpr uint32_t kSkipDecode = 0x8A4A;          // GL_SKIP_DECODE_EXT
constexpr uint32_t kDecode = 0x8A49;              // GL_DECODE_EXT
constexpr uint32_t kSRGBDecode = 0x8A48;          // GL_TEXTURE_SRGB_DECODE_EXT
constexpr uint32_t kMaxAnisotropy = 0x84FE;       // GL_TEXTURE_MAX_ANISOTROPY_EXT

// Indexed by filter mode 0 to 2. Magnification never uses mip levels, so modes 1 and 2 share
// GL_LINEAR.
const uint32_t kMagFilters[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const uint32_t kMinFilters[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
// Mode 1 filters inside the nearest level, mode 2 also blends between two levels.
const uint32_t kMinFiltersMipped[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
// Entry 3 needs a capability; WrapMode swaps it for GL_MIRRORED_REPEAT where that is absent.
const uint32_t kWraps[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_MIRROR_CLAMP_TO_EDGE_EXT};
// Indices 0 to 3 pick a channel, 4 and 5 the constants zero and one.
const uint32_t kSwizzles[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ZERO, GL_ONE};
// Indexed by the mask index of BlitFramebuffer; entry 3 copies colour and depth in one blit.
const uint32_t kBlitMasks[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                               GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// Index 0 and 1 are GL_NONE, 2 the back buffer, 3 to 10 the colour attachments.
uint32_t DrawReadBuffer(int32_t index)
{
    // Negative indices end here too.
    if (index <= 1)
        return GL_NONE;
    if (index == 2)
        return GL_BACK;
    // Index 3 gives attachment 0 and index 10 attachment 7. Nothing limits the index from above,
    // so callers must stay within 10.
    return GL_COLOR_ATTACHMENT0 + static_cast<uint32_t>(index - 3);
}

// Zero means no object and kGLUnknownName is what the delete functions leave behind; neither may
// reach a GL delete call.
bool IsLive(uint32_t name)
{
    return name != 0 && name != kGLUnknownName;
}

bool IsMultisampleTarget(uint32_t target)
{
    return target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}

// These dimensions are allocated through the 3D calls, with depth or layer count as the third
// size. A plain cube is missing because its faces go through 2D calls.
bool IsLayeredDimension(int32_t dimension)
{
    return dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray;
}

uint32_t WrapMode(const GraphicsCapsGLES& caps, uint32_t target, int32_t wrap)
{
    // GL accepts only clamp to edge on external textures, whatever the settings ask for.
    if (target == kTextureExternal)
        return GL_CLAMP_TO_EDGE;
    if (wrap == 3 && !caps.hasMirrorOnceWrap)
        return GL_MIRRORED_REPEAT;
    // The clamp keeps the table read in range: a wrap of -1 reads entry 0, GL_REPEAT.
    return kWraps[std::clamp(wrap, 0, 3)];
}

// The unit's binding an operation disturbs, put back when it ends.
class ScopedTextureBinding
{
public:
    // The previous binding comes in by value, because the bind in the body overwrites the unit's
    // cache entry it was read from.
    ScopedTextureBinding(ApiGLES& api, uint32_t activeUnit, uint32_t previousName, uint32_t previousTarget,
                         uint32_t name, uint32_t target)
        : m_Api(api), m_Unit(activeUnit), m_Name(previousName), m_Target(previousTarget)
    {
        // Binding through the cache means that a texture already bound costs no GL call while the
        // cache is valid.
        m_Api.BindTextureOnActiveUnit(name, target);
    }
    ~ScopedTextureBinding()
    {
        // The unit comes first, since the bind on the next line goes to whichever unit is active.
        m_Api.ActiveTexture(m_Unit);
        m_Api.BindTextureOnActiveUnit(m_Name, m_Target);
    }
    // A copy would restore the old binding a second time, over whatever had been bound in between.
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

private:
    ApiGLES& m_Api;
    uint32_t m_Unit;
    uint32_t m_Name;
    uint32_t m_Target;
};
} // namespace ApiGLESTexturesCpp

using namespace ApiGLESTexturesCpp;

// Declares a local object, so the binding lasts to the end of the enclosing block and the macro
// fits only once per block. A unit that has had no bind has target 0, which GL would reject on
// restore, so the operation's own target is used: after work on a 2D texture, a unit holding {0,
// 0} gets name 0 on GL_TEXTURE_2D.
#define QUARN_BIND_TEXTURE_SCOPE(textureName, textureTarget)                                                           \
    ScopedTextureBinding scopedBinding(*this, m_ActiveTextureUnit, m_TextureUnits[m_ActiveTextureUnit].texture,        \
                                       m_TextureUnits[m_ActiveTextureUnit].target == 0                                 \
                                           ? static_cast<uint32_t>(textureTarget)                                      \
                                           : m_TextureUnits[m_ActiveTextureUnit].target,                               \
                                       textureName, textureTarget)

void ApiGLES::BindTextureOnActiveUnit(uint32_t name, uint32_t target)
{
    TextureUnit& unit = m_TextureUnits[m_ActiveTextureUnit];
    // Comparing names is enough, because a texture keeps the target of its first bind for life.
    // With an invalid cache the bind always goes out.
    if (m_CacheValid && unit.texture == name)
        return;
    glBindTexture(target, name);
    // The target is kept with the name so that a later restore or unbind can address the right
    // binding point.
    unit = {name, target};
}

// Visits every unit, since one texture may be bound on several at once, and replaces it with name
// 0 under the target recorded there.
void ApiGLES::UnbindTexture(uint32_t name)
{
    const uint32_t remembered = m_ActiveTextureUnit;
    bool changed = false;
    const int32_t units = TextureUnitCount();
    for (int32_t unit = 0; unit < units; ++unit)
    {
        if (m_TextureUnits[unit].texture != name)
            continue;
        BindTexture(static_cast<uint32_t>(unit), 0, m_TextureUnits[unit].target);
        changed = true;
    }
    // The loop may leave another unit active, so the one from entry is selected again. With an
    // invalid cache this is done even if nothing changed, as the recorded unit may not be what GL
    // has.
    if (!m_CacheValid || (changed && m_ActiveTextureUnit != remembered))
    {
        glActiveTexture(GL_TEXTURE0 + remembered);
        m_ActiveTextureUnit = remembered;
    }
}

void ApiGLES::DeleteTexture(uint32_t& name)
{
    if (!IsLive(name))
        return;
    // Has to come before the delete. GL may hand the same number out again, and a unit still
    // recorded with it would make BindTextureOnActiveUnit skip a bind that is needed.
    UnbindTexture(name);
    glDeleteTextures(1, &name);
    name = kGLUnknownName;
}

// Allocates storage without contents and returns the level count in use, which may be lower than
// requested. Formats flagged for it get immutable storage in one call; others get level 0 by an
// image call and the rest by mipmap generation.
int32_t ApiGLES::CreateTexture(uint32_t name, uint32_t target, int32_t format, int32_t mipCount, int32_t samples,
                               int32_t width, int32_t height, int32_t depth)
{
    const GraphicsCapsGLES& caps = *m_CapsGLES;
    const int32_t dimension = GetTextureDimension(*m_FormatTables, target);
    const TextureFormatGLES& entry = GetTextureFormat(*m_FormatTables, format);
    // If the full chain has 9 levels, a request for 12 becomes 9. Requests below 2 pass through
    // unchanged, so 0 is also returned as 0, while storageLevels raises it to the 1 that GL needs.
    const int32_t levels =
        mipCount < 2 ? mipCount
                     : std::min<int32_t>(mipCount, CalculateMipMapCount3D(static_cast<uint32_t>(std::max(width, 1)),
                                                                          static_cast<uint32_t>(std::max(height, 1)),
                                                                          static_cast<uint32_t>(std::max(depth, 1))));
    // Immutable storage cannot hold more levels than the chain: asking for more fails in GL and
    // leaves the texture without storage.
    const int32_t storageLevels = std::max(levels, 1);

    QUARN_BIND_TEXTURE_SCOPE(name, target);
    const bool multisample = IsMultisampleTarget(target) && caps.hasTextureMultisample;
    if (caps.hasTextureStorage)
    {
        // Immutable storage cannot be specified twice. A texture that already has it is left as it
        // is, without comparing its size or format to the request.
        int32_t immutable = 0;
        glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
            return levels;
    }
    // Multisample textures have no sampler state, and GL raises an error when filters are set on
    // them.
    if (!multisample)
    {
        // GL's default minification filter expects mip levels, which would leave a single-level
        // texture incomplete and unusable for sampling.
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (m_Level > kGfxLevelES2)
            glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        // With 4 levels the maximum is 3. Without this limit GL would expect the chain down to one
        // texel and treat a shorter one as incomplete.
        if (caps.hasTextureMaxLevel)
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
    }
    const uint32_t internal = entry.internalFormat;
    // UploadTexture tests the same flag and then uses sub-image calls, because GL refuses to
    // specify a level of immutable storage again.
    if ((entry.flags & kTextureFormatImmutableStorage) != 0 && (!multisample || caps.hasTextureMultisample))
    {
        if (IsLayeredDimension(dimension))
        {
            if (multisample)
                glTexStorage3DMultisample(target, samples, internal, width, height, depth, GL_FALSE);
            else
                glTexStorage3D(target, storageLevels, internal, width, height, depth);
        }
        else if (multisample)
        {
            glTexStorage2DMultisample(target, samples, internal, width, height, GL_TRUE);
        }
        else
        {
            glTexStorage2D(target, storageLevels, internal, width, height);
        }
        return levels;
    }

    if (!IsCompressedFormat(format))
    {
        // ES 2 wants the internal format equal to the unsized external format; later levels take
        // the sized one.
        const uint32_t unsizedOrSized = m_Level <= kGfxLevelES2 ? entry.externalFormat : internal;
        const int32_t glInternal = static_cast<int32_t>(unsizedOrSized);
        if (dimension == kTexDimCube)
        {
            // The six face targets are consecutive values starting at positive X, and each face
            // needs its own image.
            for (uint32_t face = 0; face < 6; ++face)
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, glInternal, width, height, 0,
                             entry.externalFormat, entry.componentType, nullptr);
        }
        else if (IsLayeredDimension(dimension))
        {
            glTexImage3D(target, 0, glInternal, width, height, depth, 0, entry.externalFormat, entry.componentType,
                         nullptr);
        }
        else if (multisample)
        {
            glTexImage2DMultisample(target, samples, unsizedOrSized, width, height, GL_TRUE);
        }
        else
        {
            glTexImage2D(target, 0, glInternal, width, height, 0, entry.externalFormat, entry.componentType, nullptr);
        }
    }
    else if (dimension == kTexDimCube)
    {
        for (uint32_t face = 0; face < 6; ++face)
            glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internal, width, height, 0, 0, nullptr);
    }
    else if (IsLayeredDimension(dimension))
    {
        glCompressedTexImage3D(target, 0, internal, width, height, depth, 0, 0, nullptr);
    }
    else
    {
        glCompressedTexImage2D(target, 0, internal, width, height, 0, 0, nullptr);
    }
    // Only level 0 exists on this path, so generating the chain is what allocates the other
    // levels. External textures cannot have any.
    if (target != kTextureExternal && mipCount >= 2)
        glGenerateMipmap(target);
    return levels;
}

// Writes one whole mip level. faceOrLayer is the face of a cube or the first layer of an array,
// and other dimensions ignore it; imageSize matters only to compressed formats.
void ApiGLES::UploadTexture(uint32_t name, uint32_t target, int32_t faceOrLayer, int32_t format, int32_t level,
                            int32_t width, int32_t height, int32_t depth, int32_t imageSize, const void* data)
{
    const int32_t dimension = GetTextureDimension(*m_FormatTables, target);
    const TextureFormatGLES& entry = GetTextureFormat(*m_FormatTables, format);
    QUARN_BIND_TEXTURE_SCOPE(name, target);
    // The texture is bound by its cube target, but the upload names a face: face 2 gives
    // GL_TEXTURE_CUBE_MAP_POSITIVE_X + 2, which is positive Y.
    const uint32_t uploadTarget =
        dimension == kTexDimCube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<uint32_t>(faceOrLayer) : target;
    // Arrays are always written by sub-image calls, since specifying the level again would replace
    // all its layers. Their storage must therefore exist before the upload.
    const bool arrayKind = dimension == kTexDim2DArray || dimension == kTexDimCubeArray;
    const bool storage = (entry.flags & kTextureFormatImmutableStorage) != 0;
    const uint32_t internal = entry.internalFormat;
    if (IsCompressedFormat(format))
    {
        if (arrayKind)
            glCompressedTexSubImage3D(uploadTarget, level, 0, 0, faceOrLayer, width, height, depth, internal, imageSize,
                                      data);
        else if (storage)
            glCompressedTexSubImage2D(uploadTarget, level, 0, 0, width, height, internal, imageSize, data);
        else
            glCompressedTexImage2D(uploadTarget, level, internal, width, height, 0, imageSize, data);
        return;
    }
    // Follows the same level rule as CreateTexture, so an upload that specifies a level again
    // keeps its format.
    const int32_t internalUnsized = static_cast<int32_t>(m_Level <= kGfxLevelES2 ? entry.externalFormat : internal);
    if (arrayKind)
        glTexSubImage3D(uploadTarget, level, 0, 0, faceOrLayer, width, height, depth, entry.externalFormat,
                        entry.componentType, data);
    else if (dimension == kTexDim3D && storage)
        glTexSubImage3D(uploadTarget, level, 0, 0, 0, width, height, depth, entry.externalFormat, entry.componentType,
                        data);
    else if (dimension == kTexDim3D)
        glTexImage3D(uploadTarget, level, internalUnsized, width, height, depth, 0, entry.externalFormat,
                     entry.componentType, data);
    else if (storage)
        glTexSubImage2D(uploadTarget, level, 0, 0, width, height, entry.externalFormat, entry.componentType, data);
    else
        glTexImage2D(uploadTarget, level, internalUnsized, width, height, 0, entry.externalFormat, entry.componentType,
                     data);
}

// Updates a rectangle of a level that must already have storage. z and depth count only for 3D
// textures, and GL takes compressed rectangles only when they start on block boundaries.
void ApiGLES::UploadTextureSubImage(uint32_t name, uint32_t target, int32_t format, int32_t level, int32_t x, int32_t y,
                                    int32_t z, int32_t width, int32_t height, int32_t depth, int32_t imageSize,
                                    const void* data)
{
    const TextureFormatGLES& entry = GetTextureFormat(*m_FormatTables, format);
    QUARN_BIND_TEXTURE_SCOPE(name, target);
    if (IsCompressedFormat(format))
        glCompressedTexSubImage2D(target, level, x, y, width, height, entry.internalFormat, imageSize, data);
    else if (GetTextureDimension(*m_FormatTables, target) == kTexDim3D)
        glTexSubImage3D(target, level, x, y, z, width, height, depth, entry.externalFormat, entry.componentType, data);
    else
        glTexSubImage2D(target, level, x, y, width, height, entry.externalFormat, entry.componentType, data);
}

void ApiGLES::GenerateMipmap(uint32_t name, uint32_t target)
{
    // External images have no mip chain, and generating one would only raise a GL error.
    if (target == kTextureExternal)
        return;
    QUARN_BIND_TEXTURE_SCOPE(name, target);
    glGenerateMipmap(target);
}

// Sets the parameters on the texture bound to the target, not on a named one. The format serves
// only to find out whether linear filtering is possible.
void ApiGLES::ApplySamplingSettings(int32_t format, uint32_t target, const SamplingSettingsGLES& settings,
                                    bool sRGBDecode)
{
    if (IsMultisampleTarget(target))
        return;
    const GraphicsCapsGLES& caps = *m_CapsGLES;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<int32_t>(WrapMode(caps, target, settings.wrapU)));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<int32_t>(WrapMode(caps, target, settings.wrapV)));
    if (caps.has3DTextures)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, static_cast<int32_t>(WrapMode(caps, target, settings.wrapW)));

    int32_t filter = std::clamp(settings.filterMode, 0, 2);
    bool forcedPoint = false;
    // A texture whose format cannot be filtered linearly counts as incomplete under a linear
    // filter, so it drops to nearest: mode 2 with mip levels ends as GL_NEAREST_MIPMAP_NEAREST.
    // With m_Caps null the requested mode stands.
    if (IsHDRFormat(format) && m_Caps != nullptr &&
        !m_Caps->IsFormatSupported(format, kFormatUsageLinearFilter, kFormatNoFallback))
    {
        filter = 0;
        forcedPoint = true;
    }
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<int32_t>(kMagFilters[filter]));
    uint32_t minFilter = kMinFilters[filter];
    // A mipmapped filter on a texture without levels would make it incomplete, so the plain filter
    // stays unless levels exist.
    if (target != kTextureExternal && settings.hasMipLevels)
        minFilter = forcedPoint ? kMinFiltersMipped[0] : kMinFiltersMipped[filter];
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<int32_t>(minFilter));

    // A request for 16 on a device with a maximum of 8 sets 8. Zero or less leaves the texture's
    // current value alone.
    if (settings.anisotropy > 0 && caps.hasAnisoFilter && m_Caps != nullptr)
        glTexParameterf(target, kMaxAnisotropy,
                        static_cast<float>(std::min(m_Caps->m_MaxAnisotropy, settings.anisotropy)));
    // ES has no such texture parameter, so there mipBias has no effect here.
    if (caps.isDesktopLevel)
        glTexParameterf(target, kTextureLodBias, settings.mipBias);
    if (caps.hasShadowSamplers)
    {
        // Mode 0 turns depth comparison on and mode 1 turns it off; other values leave the
        // texture's comparison state untouched.
        if (settings.compareMode == 1)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        }
        else if (settings.compareMode == 0)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    // Skipping the decode makes sampling return the stored sRGB values without conversion to
    // linear.
    if (caps.hasSRGBDecode)
        glTexParameteri(target, kSRGBDecode, static_cast<int32_t>(sRGBDecode ? kDecode : kSkipDecode));
}

// Applies to the texture bound to the target. Indices 0, 0, 0, 5 show a single-channel texture as
// opaque grey, and anything above 5 is treated as 5, GL_ONE.
void ApiGLES::SetTextureSwizzle(uint32_t target, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, static_cast<int32_t>(kSwizzles[std::min(r, 5u)]));
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, static_cast<int32_t>(kSwizzles[std::min(g, 5u)]));
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, static_cast<int32_t>(kSwizzles[std::min(b, 5u)]));
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, static_cast<int32_t>(kSwizzles[std::min(a, 5u)]));
}

// Issues one copy per layer and mip level. The GL call addresses both textures by name, so no
// binding is touched.
void ApiGLES::CopyTexture(const TextureCopyRegionGLES& source, const TextureCopyRegionGLES& destination,
                          int32_t layerCount, int32_t mipCount, int32_t width, int32_t height, int32_t depth)
{
    // Without support nothing is copied and the caller gets no signal, so it has to check the
    // capability itself if the copy matters.
    if (m_CapsGLES->copyTextureFlags == 0 || glCopyImageSubData == nullptr)
        return;
    const bool source3D = GetTextureDimension(*m_FormatTables, source.target) == kTexDim3D;
    const bool destination3D = GetTextureDimension(*m_FormatTables, destination.target) == kTexDim3D;
    for (int32_t layer = 0; layer < layerCount; ++layer)
    {
        for (int32_t mip = 0; mip < mipCount; ++mip)
        {
            // A 3D texture starts at its z and others at their layer. Starting at layer 2 with a
            // layerCount of 3 copies 2, 3 and 4.
            const int32_t sourceZ = (source3D ? source.z : source.layer) + layer;
            const int32_t destinationZ = (destination3D ? destination.z : destination.layer) + layer;
            // Only the depth of a 3D texture halves with each mip, so 8 slices become 2 at mip 2;
            // an array keeps its layer count. The floor of 1 covers small levels, where 4 >> 3
            // would give 0.
            const int32_t copyDepth = destination3D ? std::max(depth >> mip, 1) : depth;
            glCopyImageSubData(source.name, source.target, source.level + mip, source.x, source.y, sourceZ,
                               destination.name, destination.target, destination.level + mip, destination.x,
                               destination.y, destinationZ, std::max(width >> mip, 1), std::max(height >> mip, 1),
                               copyDepth);
        }
    }
}

// Makes the buffer's memory readable as texels of the format; no data is copied. The glTexBuffer
// slot must have been filled by Load, as it is not tested here.
void ApiGLES::SetTextureBuffer(uint32_t name, int32_t format, uint32_t buffer)
{
    QUARN_BIND_TEXTURE_SCOPE(name, GL_TEXTURE_BUFFER);
    glTexBuffer(GL_TEXTURE_BUFFER, GetTextureFormat(*m_FormatTables, format).internalFormat, buffer);
}

// Fills red, green, blue, alpha, depth and stencil bits, then samples, sample buffers, and the two
// coverage values. The values describe the framebuffer bound at the time of the call.
void ApiGLES::QueryFramebufferBits(int32_t bits[10])
{
    static const uint32_t kQueries[] = {GL_RED_BITS,   GL_GREEN_BITS, GL_BLUE_BITS,
                                        GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    // Entries whose capability is absent are not queried and so read as 0.
    for (int32_t i = 0; i < 10; ++i)
        bits[i] = 0;
    for (int32_t i = 0; i < 6; ++i)
        glGetIntegerv(kQueries[i], &bits[i]);
    if (m_CapsGLES->hasMultiSample)
    {
        glGetIntegerv(GL_SAMPLES, &bits[6]);
        glGetIntegerv(GL_SAMPLE_BUFFERS, &bits[7]);
    }
    if (m_CapsGLES->hasNVCoverageSample)
    {
        glGetIntegerv(0x8ED4, &bits[8]); // GL_COVERAGE_SAMPLES_NV
        glGetIntegerv(0x8ED3, &bits[9]); // GL_COVERAGE_BUFFERS_NV
    }
}

// Finds the GL target of a texture known only by name and dimension. Returns 0 for a dimension
// outside the supported range, which also keeps the array index below valid.
uint32_t ApiGLES::QueryTextureTarget(uint32_t name, int32_t dimension)
{
    if (dimension < kFirstTextureDimensionGLES || dimension > kTexDimBufferGLES)
        return 0;
    // A reference, so the method that SelectTargetQuery stores is the one used in the return
    // statement.
    TargetQueryGLES& method = m_TargetQueries[dimension - kFirstTextureDimensionGLES];
    if (method == TargetQueryGLES::Select)
        SelectTargetQuery(dimension);
    return RunTargetQuery(method, name, dimension);
}

// Tries the query methods on textures whose targets are known and keeps the first that names all
// of them correctly.
void ApiGLES::SelectTargetQuery(int32_t dimension)
{
    TargetQueryGLES& method = m_TargetQueries[dimension - kFirstTextureDimensionGLES];
    // Stored first, so that early returns and failed probes leave a usable method and the
    // selection does not run again.
    method = TargetQueryGLES::Default;
    const int32_t count = GetTargetCount(*m_FormatTables, dimension);
    // With one possible target there is nothing to tell apart, and the default answer is that
    // target.
    if (count <= 1)
        return;
    struct TestTexture
    {
        uint32_t name;
        uint32_t target;
    };
    TestTexture textures[8];
    int32_t made = 0;
    for (int32_t i = 0; i < count && made < 8; ++i)
    {
        const uint32_t target = GetTarget(*m_FormatTables, dimension, i);
        // An external texture gets its storage from an image made elsewhere, so CreateTexture
        // could not set one up for the test.
        if (target == kTextureExternal)
            continue;
        const uint32_t texture = GenTexture();
        // One texel, so that a complete attachment tells the framebuffer probe the target is right.
        CreateTexture(texture, target, 8, 1, 1, 1, 1, 1);
        textures[made++] = {texture, target};
    }
    // The order is the preference: the framebuffer probe is tried only after both other methods
    // gave a wrong answer.
    const TargetQueryGLES candidates[] = {TargetQueryGLES::DirectQuery, TargetQueryGLES::BindProbe,
                                          TargetQueryGLES::FramebufferProbe};
    for (TargetQueryGLES candidate : candidates)
    {
        // Without test textures nothing has been proven, so no candidate is accepted and the
        // default remains.
        bool allRight = made > 0;
        for (int32_t i = 0; i < made && allRight; ++i)
            allRight = RunTargetQuery(candidate, textures[i].name, dimension) == textures[i].target;
        if (allRight)
        {
            method = candidate;
            break;
        }
    }
    for (int32_t i = 0; i < made; ++i)
        DeleteTexture(textures[i].name);
    // Test textures that failed to bind leave errors nothing else should read.
    while (glGetError != nullptr && glGetError() != GL_NO_ERROR)
    {
    }
}

// A method that cannot run returns 0, which matches no test texture's target, so the selection
// rejects it.
uint32_t ApiGLES::RunTargetQuery(TargetQueryGLES method, uint32_t name, int32_t dimension)
{
    const uint32_t defaultTarget = GetTarget(*m_FormatTables, dimension, 0);
    const int32_t count = GetTargetCount(*m_FormatTables, dimension);
    switch (method)
    {
    case TargetQueryGLES::DirectQuery:
    {
        if (!m_CapsGLES->hasDirectStateAccess || glGetTextureParameteriv == nullptr)
            return 0;
        int32_t target = 0;
        glGetTextureParameteriv(name, 0x1006, &target); // GL_TEXTURE_TARGET (direct state access)
        // An answer that belongs to another dimension is not passed on; the first target of the
        // requested dimension is returned instead.
        return GetTextureDimension(*m_FormatTables, static_cast<uint32_t>(target)) == dimension
                   ? static_cast<uint32_t>(target)
                   : defaultTarget;
    }
    case TargetQueryGLES::BindProbe:
    {
        // Older errors must be drained first, or the check after each bind would blame that bind
        // for them.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        uint32_t found = 0;
        for (int32_t i = 0; i < count && found == 0; ++i)
        {
            const uint32_t target = GetTarget(*m_FormatTables, dimension, i);
            // GL refuses to bind a texture to a target other than its own, so the first bind
            // without an error reveals the target.
            glBindTexture(target, name);
            if (glGetError() == GL_NO_ERROR)
                found = target;
        }
        // The probe binds past the cache, which still records the earlier texture. That one is
        // bound again so later cache hits hold.
        const TextureUnit& unit = m_TextureUnits[m_ActiveTextureUnit];
        glBindTexture(unit.target != 0 ? unit.target : defaultTarget, unit.texture);
        return found;
    }
    case TargetQueryGLES::FramebufferProbe:
    {
        if (dimension != kTexDim2D && dimension != kTexDim3D)
            return 0;
        // Framebuffer objects are not shared between contexts, so a scratch framebuffer made in
        // another context cannot be used here.
        if (m_ScratchFramebuffer.context != m_Context)
            m_ScratchFramebuffer = GenFramebuffer();
        // Only the read side is borrowed, which leaves the draw framebuffer alone; it is put back
        // after the loop.
        const ContextBoundName read = m_Framebuffers[1];
        BindFramebuffer(1, m_ScratchFramebuffer.name, m_ScratchFramebuffer.context);
        uint32_t found = 0;
        for (int32_t i = 0; i < count && found == 0; ++i)
        {
            const uint32_t target = GetTarget(*m_FormatTables, dimension, i);
            if (dimension == kTexDim2D)
                glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, 0);
            else
                glFramebufferTexture3D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, 0, 0);
            // Attaching under a wrong target fails and leaves the attachment empty, so only the
            // right target makes the framebuffer complete.
            if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
                found = target;
            // Detaching after each try keeps an earlier attachment from making the next target
            // look right.
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        }
        BindFramebuffer(1, read.name, read.context);
        return found;
    }
    default:
        return defaultTarget;
    }
}

// Builds a sampler object with fixed state and returns its name, which the caller then owns. The
// target matters only for the wrap modes, where external textures are forced to clamp.
uint32_t ApiGLES::CreateSampler(uint32_t target, uint32_t filter, uint32_t wrapU, uint32_t wrapV, uint32_t wrapW,
                                int32_t anisotropy, bool keepDecode)
{
    const GraphicsCapsGLES& caps = *m_CapsGLES;
    // The filter is unsigned, so an upper limit is enough to keep the table reads in range.
    const int32_t mode = static_cast<int32_t>(std::min(filter, 2u));
    uint32_t name = 0;
    glGenSamplers(1, &name);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S,
                        static_cast<int32_t>(WrapMode(caps, target, static_cast<int32_t>(wrapU))));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T,
                        static_cast<int32_t>(WrapMode(caps, target, static_cast<int32_t>(wrapV))));
    if (caps.has3DTextures)
        glSamplerParameteri(name, GL_TEXTURE_WRAP_R,
                            static_cast<int32_t>(WrapMode(caps, target, static_cast<int32_t>(wrapW))));
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, static_cast<int32_t>(kMagFilters[mode]));
    // Sampler objects take the minification without mip levels (external textures alike).
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, static_cast<int32_t>(kMinFilters[mode]));
    // Besides the capability, the entry point itself is tested; without it the sampler keeps GL's
    // default anisotropy.
    if (anisotropy > 0 && caps.hasAnisoFilter && m_Caps != nullptr && glSamplerParameterf != nullptr)
        glSamplerParameterf(name, kMaxAnisotropy, static_cast<float>(std::min(m_Caps->m_MaxAnisotropy, anisotropy)));
    // A new sampler decodes sRGB by default, so only the opposite has to be set.
    if (!keepDecode && caps.hasSRGBDecode)
        glSamplerParameteri(name, kSRGBDecode, static_cast<int32_t>(kSkipDecode));
    return name;
}

// --- framebuffers and renderbuffers ---

ContextBoundName ApiGLES::GenFramebuffer()
{
    uint32_t name = 0;
    glGenFramebuffers(1, &name);
    // The context travels with the name, because the same number in another context means a
    // different framebuffer.
    return {name, m_Context};
}

// Moves each binding point that holds the framebuffer to the fallback before deleting it, so the
// cached bindings never keep a dead name.
void ApiGLES::DeleteFramebuffer(ContextBoundName& fb, const ContextBoundName& fallback)
{
    const ContextBoundName deleted{kGLUnknownName, kInvalidContext};
    // Name 0 is the default framebuffer, which cannot be deleted, and the marker shows that an
    // earlier call already did the work.
    if (fb.name == 0 || fb == deleted)
        return;
    // When the fallback is itself the one being deleted, binding it would be pointless, so name 0
    // is used.
    const ContextBoundName rebind = fb == fallback ? ContextBoundName{0, ~0ull} : fallback;
    if (m_Framebuffers[0] == fb)
    {
        BindFramebuffer(0, rebind.name, rebind.context);
        // If both sides are now on name 0, the read side goes through the same rebind, so that
        // both carry the same context.
        if (m_Framebuffers[0].name == 0 && m_Framebuffers[1].name == 0)
            BindFramebuffer(1, rebind.name, rebind.context);
    }
    if (m_Framebuffers[1] == fb)
        BindFramebuffer(1, rebind.name, rebind.context);
    // The stored number counts only in its own context, hence the translation. GL ignores a delete
    // of name 0.
    const uint32_t name = NameForCurrentContext(fb.name, fb.context);
    glDeleteFramebuffers(1, &name);
    fb = deleted;
}

// Copies a rectangle from source to destination, scaling if the sizes differ, and restores both
// framebuffer bindings. resolve is used only on the two-step path, where it must be single-sampled
// and large enough to hold the source rectangle at its original position.
void ApiGLES::BlitFramebuffer(const ContextBoundName& source, int32_t readBuffer, const ContextBoundName& destination,
                              const ContextBoundName& resolve, const int32_t srcOrigin[2], const int32_t srcSize[2],
                              const int32_t dstOrigin[2], const int32_t dstSize[2], int32_t maskIndex)
{
    const bool scaled = srcSize[0] != dstSize[0] || srcSize[1] != dstSize[1];
    const ContextBoundName rememberedDraw = m_Framebuffers[0];
    const ContextBoundName rememberedRead = m_Framebuffers[1];
    // GL_SAMPLES describes the draw framebuffer, so the source is bound there for a moment just to
    // learn its sample count.
    BindFramebuffer(0, source.name, source.context);
    int32_t samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    const bool multisampled = samples != 0;
    // The special filter is valid only for a scaled blit from a multisampled source; an unscaled
    // copy needs no filtering.
    const uint32_t filter = !scaled ? GL_NEAREST : (multisampled ? kScaledResolveNicest : GL_LINEAR);
    int32_t savedReadBuffer = 0;
    // The read buffer is part of the framebuffer bound for reading, so it has to be read before
    // the source takes that place.
    glGetIntegerv(GL_READ_BUFFER, &savedReadBuffer);
    BindFramebuffer(1, source.name, source.context);
    // Index 1 means leave the source's read buffer as it is. The default framebuffer has no colour
    // attachments, so any other index selects its back buffer.
    if (readBuffer != 1)
        glReadBuffer(source.name == 0 ? static_cast<uint32_t>(GL_BACK) : DrawReadBuffer(readBuffer));
    const uint32_t mask = kBlitMasks[std::clamp(maskIndex, 0, 3)];
    // GL takes corners, not sizes: origin (10, 20) with size (100, 50) gives 10, 20, 110, 70.
    const int32_t sx0 = srcOrigin[0], sy0 = srcOrigin[1], sx1 = sx0 + srcSize[0], sy1 = sy0 + srcSize[1];
    const int32_t dx0 = dstOrigin[0], dy0 = dstOrigin[1], dx1 = dx0 + dstSize[0], dy1 = dy0 + dstSize[1];
    // One blit is enough unless it would have to scale and resolve at once on a device that
    // cannot.
    if (!(scaled && multisampled && !m_CapsGLES->hasBlitScaled))
    {
        BindFramebuffer(0, destination.name, destination.context);
        glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
    }
    else
    {
        // First resolves the samples at unchanged size, then scales from the result. The copy sits
        // at the source's coordinates, so the second blit reads the same rectangle.
        BindFramebuffer(0, resolve.name, resolve.context);
        glBlitFramebuffer(sx0, sy0, sx1, sy1, sx0, sy0, sx1, sy1, mask, GL_NEAREST);
        BindFramebuffer(1, resolve.name, resolve.context);
        BindFramebuffer(0, destination.name, destination.context);
        glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, GL_LINEAR);
    }
    // The framebuffer must be back before its read buffer is set, since glReadBuffer acts on the
    // one currently bound for reading.
    BindFramebuffer(1, rememberedRead.name, rememberedRead.context);
    if (readBuffer != 1)
        glReadBuffer(static_cast<uint32_t>(savedReadBuffer));
    BindFramebuffer(0, rememberedDraw.name, rememberedDraw.context);
}

// Both rectangles are the same, so the blit never scales and the empty resolve framebuffer passed
// along is never bound.
void ApiGLES::CopyFramebuffer(const ContextBoundName& source, int32_t readBuffer, const ContextBoundName& destination,
                              int32_t width, int32_t height, int32_t maskIndex)
{
    if (!m_CapsGLES->hasBlitFramebuffer)
        return;
    const int32_t origin[2] = {0, 0};
    const int32_t size[2] = {width, height};
    BlitFramebuffer(source, readBuffer, destination, ContextBoundName{}, origin, size, origin, size, maskIndex);
}

void ApiGLES::DrawBuffers(int32_t count, const uint32_t* buffers)
{
    // glDrawBuffer exists only in desktop GL and serves the single-buffer case there. That branch
    // reads buffers[0] without looking at count, so the array must hold at least one entry.
    if (m_CapsGLES->isGLESLevel || count > 1 || glDrawBuffer == nullptr)
        glDrawBuffers(count, buffers);
    else
        glDrawBuffer(buffers[0]);
}

// Returns a name the caller owns and leaves name 0 bound, not the renderbuffer bound before.
uint32_t ApiGLES::CreateRenderbuffer(int32_t samples, int32_t format, int32_t width, int32_t height)
{
    const uint32_t internal = GetTextureFormat(*m_FormatTables, format).internalFormat;
    uint32_t name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    // Counts of 0 and 1 mean plain storage. A higher count also ends there without multisample
    // support, with no signal to the caller.
    if (samples > 1 && m_CapsGLES->hasMultiSample)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

void ApiGLES::DeleteRenderbuffer(uint32_t& name)
{
    if (!IsLive(name))
        return;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &name);
    name = kGLUnknownName;
}

// Tells GL that the listed attachments of the bound framebuffer need not be kept, after which
// their contents are undefined. The slot may hold the ES 2 discard function.
void ApiGLES::InvalidateFramebuffer(int32_t count, const uint32_t* attachments)
{
    glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

// rect holds x, y, width and height, with the origin at the lower left as GL counts it.
void ApiGLES::Viewport(const int32_t rect[4])
{
    glViewport(rect[0], rect[1], rect[2], rect[3]);
}

// Uses the same layout as Viewport. The rectangle clips only while the scissor test is enabled,
// which is not done here.
void ApiGLES::Scissor(const int32_t rect[4])
{
    glScissor(rect[0], rect[1], rect[2], rect[3]);
}
