/*
 * Takes one or two temporary render textures and gives them back together. m_Allocated, not the
 * pointers, decides whether Allocate and Release may run, so the two must alternate; the
 * destructor releases what is still held.
 */
#include "Runtime/Graphics/StereoRenderTexture.h"

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Logging/ErrorMacros.h"

namespace StereoRenderTextureCpp
{
constexpr int32_t kStereoUsageTwoEyes = 1;
constexpr int32_t kStereoUsageTwoEyesOrShared = 3;
} // namespace StereoRenderTextureCpp

StereoRenderTexture::~StereoRenderTexture()
{
    if (m_Allocated)
        Release();
}

void StereoRenderTexture::Allocate(const RenderTextureDescriptor& desc, bool oneTextureForBothEyes)
{
    using namespace StereoRenderTextureCpp;
    QUARN_FAIL_RETURN_VOID_IF(m_Allocated, "StereoRenderTexture already allocated.");
    m_Allocated = true;
    m_Textures[0] = GetTemporaryRenderTexture(desc);
    // Usage 3 with oneTextureForBothEyes set stays at one texture.
    const bool twoTextures = desc.stereoUsage == kStereoUsageTwoEyes ||
                             (desc.stereoUsage == kStereoUsageTwoEyesOrShared && !oneTextureForBothEyes);
    if (twoTextures)
        m_Textures[1] = GetTemporaryRenderTexture(desc);
}

void StereoRenderTexture::Release()
{
    QUARN_FAIL_RETURN_VOID_IF(!m_Allocated, "Can't release a temp StereoRenderTexture that is not allocated.");
    // An empty second slot does no harm here, as releasing null does nothing.
    for (RenderTexture*& texture : m_Textures)
    {
        ReleaseTemporaryRenderTexture(texture);
        texture = nullptr;
    }
    m_Allocated = false;
}
