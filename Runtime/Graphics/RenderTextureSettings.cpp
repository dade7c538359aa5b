/*
 * Changes a render texture's descriptor field by field or as a whole, and keeps the texel size and
 * mip count derived from it in step. The setters store into the descriptor and create no surface;
 * most first ask one shared check, which refuses the change while surfaces exist. Size and mipmap
 * changes then run one common recalculation. Setting a whole descriptor stores it first and then
 * passes its fields through the single setters, so that their conversions and recalculations apply
 * to it too.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>

bool RenderTexture::RefuseWhenCreated(const char* message) const
{
    QUARN_FAIL_RETURN_IF(IsCreated(), true, message, GetInstanceID());
    return false;
}

// Reads size and mipCount from the descriptor, so callers store their new value before calling.
// Volume depth plays no part in the count.
void RenderTexture::UpdateTexelSizeAndMipCount(bool mipmaps)
{
    m_MipCount = 1;
    // A zero width or height would divide by zero; the previous texel size stays instead.
    if (m_Desc.width != 0 && m_Desc.height != 0)
    {
        m_TexelSizeX = 1.0f / static_cast<float>(m_Desc.width);
        m_TexelSizeY = 1.0f / static_cast<float>(m_Desc.height);
    }
    if (mipmaps)
    {
        m_MipCount = CalculateMipMapCount3D(std::max(m_Desc.width, 1), std::max(m_Desc.height, 1), 1);
        // Any negative mipCount leaves the full chain. For 256x256 that is 9 levels: a mipCount of
        // 4 gives 4, and 20 is cut to 9. The lower bound of 1 covers a mipCount of 0 that came in
        // with a whole descriptor.
        if (m_Desc.mipCount >= 0)
            m_MipCount = std::max(1, std::min(m_MipCount, m_Desc.mipCount));
    }
}

void RenderTexture::SetWidth(int32_t width)
{
    if (RefuseWhenCreated("Setting width of already created render texture is not supported!"))
        return;
    m_Desc.width = width;
    UpdateTexelSizeAndMipCount(GetMipMap());
}

void RenderTexture::SetHeight(int32_t height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Desc.height = height;
    UpdateTexelSizeAndMipCount(GetMipMap());
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    QUARN_FAIL_RETURN_VOID_IF(samples <= 0, "Invalid antiAliasing value (must be at least 1)", GetInstanceID());
    // The equality test comes first, so setting the current value on a created texture passes
    // silently. The width, height, colour format and mipmap setters have no such test and log an
    // error even then.
    if (samples == m_Desc.antiAliasing ||
        RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_Desc.antiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int32_t depth)
{
    if (depth == m_Desc.volumeDepth ||
        RefuseWhenCreated("Setting volume depth of already created render texture is not supported!"))
        return;
    m_Desc.volumeDepth = depth;
}

void RenderTexture::SetDimension(int32_t dimension)
{
    QUARN_FAIL_RETURN_VOID_IF(dimension < kTexDim2D || dimension > kTexDimCubeArray,
                              Format("Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, "
                                     "CubeArray are supported)",
                                     dimension)
                                  .c_str(),
                              GetInstanceID());
    if (dimension == m_Desc.dimension ||
        RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Desc.dimension = dimension;
}

void RenderTexture::SetColorFormat(int32_t format)
{
    QUARN_FAIL_RETURN_VOID_IF(format < 0 || format > kRTFormatLast, "Invalid format used to a RenderTexture object",
                              GetInstanceID());
    if (RefuseWhenCreated("Setting color format of already created render texture is not supported!"))
        return;
    m_Desc.colorFormat = format;
}

void RenderTexture::SetDepthFormat(int32_t depthFormat)
{
    QUARN_FAIL_RETURN_VOID_IF(depthFormat < kRTDepthNone || depthFormat >= kRTDepthKindCount,
                              "Invalid DepthBufferFormat!", GetInstanceID());
    if (depthFormat == m_Desc.depthFormat ||
        RefuseWhenCreated("Setting depth format of already created render texture is not supported!"))
        return;
    m_Desc.depthFormat = depthFormat;
}

void RenderTexture::SetMipMap(bool mipmaps)
{
    if (RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    m_Desc.flags = mipmaps ? (m_Desc.flags | kRTFlagMipMap) : (m_Desc.flags & ~kRTFlagMipMap);
    UpdateTexelSizeAndMipCount(mipmaps);
}

void RenderTexture::SetMipCount(int32_t count)
{
    if (RefuseWhenCreated("Setting mipmap count of already created render texture is not supported!"))
        return;
    m_Desc.mipCount = count == 0 ? -1 : count;
    UpdateTexelSizeAndMipCount(GetMipMap());
}

void RenderTexture::SetAutoGenerateMips(bool automatic)
{
    if (automatic == ((m_Desc.flags & kRTFlagAutoGenerateMips) != 0) ||
        RefuseWhenCreated("Setting mipmap generation of already created render texture is not supported!"))
        return;
    // Toggling is right only because the test above has returned when the flag already has the
    // wanted value.
    m_Desc.flags ^= kRTFlagAutoGenerateMips;
}

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
    if (srgb != ((m_Desc.flags & kRTFlagSRGB) != 0) &&
        !RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!"))
        m_Desc.flags ^= kRTFlagSRGB;
    // Runs even when the flag already matches. SetRenderTextureDesc depends on this: it has stored
    // the flag by then, and only this line brings the format in line with it.
    m_Desc.colorFormat = srgb ? GetSRGBFormat(m_Desc.colorFormat) : GetLinearFormat(m_Desc.colorFormat);
}

void RenderTexture::SetUseDynamicScale(bool scalable)
{
    if (scalable == ((m_Desc.flags & kRTFlagDynamicallyScalable) != 0) ||
        RefuseWhenCreated("Setting dynamic scaling of already created render texture is not supported!"))
        return;
    m_Desc.flags ^= kRTFlagDynamicallyScalable;
}

void RenderTexture::SetBindTextureMS(bool bind)
{
    // Only switching the binding on is limited to 2D and 2D array textures; switching it off is
    // accepted for any dimension.
    QUARN_FAIL_RETURN_VOID_IF(bind && m_Desc.dimension != kTexDim2D && m_Desc.dimension != kTexDim2DArray,
                              "Invalid operation for this texture type", GetInstanceID());
    if (bind == IsBoundAsMS() ||
        RefuseWhenCreated("Setting bind as Texture2DMS of already created render texture is not supported!"))
        return;
    m_Desc.flags ^= kRTFlagBindMS;
}

// Works on a created texture as well, since it changes sampling settings and no surface. Formats
// other than 143 ignore the call, without an error.
void RenderTexture::SetShadowSamplingMode(int32_t mode)
{
    if (mode == m_Desc.shadowSamplingMode || m_Desc.colorFormat != kRTFormatShadowAuto)
        return;
    m_Desc.shadowSamplingMode = mode;
    ApplySettings();
}

void RenderTexture::SetRenderTextureDesc(const RenderTextureDescriptor& desc)
{
    if (RefuseWhenCreated("Setting render texture desc of already created render texture is not supported!"))
        return;
    // The argument may be this texture's own descriptor, as GetRenderTextureDesc returns a
    // reference; the copy keeps the requested values while the setters below change m_Desc.
    const RenderTextureDescriptor copy = desc;
    // Carries over the fields that no setter below handles, such as stereoUsage, memorylessMode
    // and the random-write flag. It also lets SetBindTextureMS test the new dimension, although
    // SetDimension runs last.
    m_Desc = copy;
    SetWidth(copy.width);
    SetHeight(copy.height);
    SetColorFormat(copy.colorFormat);
    SetDepthFormat(copy.depthFormat);
    SetMipMap((copy.flags & kRTFlagMipMap) != 0);
    // Turns a mipCount of 0 into -1 and recalculates. A mipmapped 256x256 descriptor with mipCount
    // 0 has 1 level after the calls above and 9 after this one.
    SetMipCount(copy.mipCount);
    SetSRGBReadWrite((copy.flags & kRTFlagSRGB) != 0);
    m_Desc.flags = (m_Desc.flags & ~kRTFlagDepthKeepsTextureIDWhenMS) | (copy.flags & kRTFlagDepthKeepsTextureIDWhenMS);
    SetUseDynamicScale((copy.flags & kRTFlagDynamicallyScalable) != 0);
    SetAntiAliasing(copy.antiAliasing);
    SetBindTextureMS((copy.flags & kRTFlagBindMS) != 0);
    // The shadow sampling mode arrived with the whole assignment, not through
    // SetShadowSamplingMode, so it still has to be applied.
    if (m_Desc.colorFormat == kRTFormatShadowAuto)
        ApplySettings();
    SetDimension(copy.dimension);
}

void RenderTexture::SetRenderTextureDescFromScript(const RenderTextureDescriptor& desc)
{
    RenderTextureDescriptor marked = desc;
    marked.flags |= kRTFlagCreatedFromScript;
    SetRenderTextureDesc(marked);
}
