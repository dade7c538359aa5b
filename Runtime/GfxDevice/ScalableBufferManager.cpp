/*
 * Keeps one width and one height scale in step across the registered render surfaces and the
 * device's back buffer, and works out which top mips an upload leaves out. A change of scale goes
 * to each registered surface first and then to the back buffer, while a surface registered later
 * catches up on joining. The free functions for surfaces and scale prefer a service hook and turn
 * to the shared manager only without one. The mip and format functions use no manager state and
 * depend only on their arguments and the graphics caps.
 */
#include "Runtime/GfxDevice/ScalableBufferManager.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>

namespace ScalableBufferManagerCpp
{
RuntimeStatic<ScalableBufferManager> s_Manager(kMemGfxDevice);
// Mips narrower than this on a side are not worth skipping to.
constexpr int32_t kSmallestSkippedMip = 8;
// The usage upload fallbacks are checked for: sampling.
constexpr int32_t kUsageSample = 0;
} // namespace ScalableBufferManagerCpp

ScalableBufferManager::ScalableBufferManager() : m_Surfaces(kMemGfxDevice)
{
    SendBackBufferScale();
}

// Writes the current factors and sync interval into the next of the three records, even with no
// device to send them to. The index wraps, so after record 2 comes record 0.
void ScalableBufferManager::SendBackBufferScale()
{
    BackBufferRecord& record = m_BackBufferRecords[m_NextBackBufferRecord];
    record.widthScale = m_WidthScale;
    record.heightScale = m_HeightScale;
    int32_t (*syncInterval)() = GetGfxDeviceServiceHooks().getSyncInterval;
    record.syncInterval = syncInterval != nullptr ? syncInterval() : 0;
    m_NextBackBufferRecord = (m_NextBackBufferRecord + 1) % kBackBufferRecordCount;
    if (!IsGfxDevice())
        return;
    GfxBackBufferScale scale;
    scale.widthScale = record.widthScale;
    scale.heightScale = record.heightScale;
    scale.syncInterval = record.syncInterval;
    GetGfxDevice().SetBackBufferScale(scale);
}

// Relies on m_Surfaces staying sorted by address, which RegisterSurface's insertion keeps true.
bool ScalableBufferManager::IsRegistered(const RenderSurfaceBase* surface) const
{
    return std::binary_search(m_Surfaces.begin(), m_Surfaces.end(), surface);
}

void ScalableBufferManager::RegisterSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    auto it = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surface);
    // A surface already in the set is not inserted again, but the current scale is still sent to
    // it below.
    if (it == m_Surfaces.end() || *it != surface)
        m_Surfaces.insert(it, surface);
    if (IsScaled() && IsGfxDevice())
        GetGfxDevice().SetRenderSurfaceScale(surface, m_WidthScale, m_HeightScale);
}

bool ScalableBufferManager::UnregisterSurface(RenderSurfaceBase* surface, bool restore)
{
    auto it = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surface);
    if (it == m_Surfaces.end() || *it != surface)
        return false;
    if (restore && IsScaled() && IsGfxDevice())
        GetGfxDevice().SetRenderSurfaceScale(surface, 1.0f, 1.0f);
    m_Surfaces.erase(it);
    return true;
}

void ScalableBufferManager::ResizeBuffers(float widthScale, float heightScale)
{
    // Zero, negative values, values of 1 or more and NaN all become 1, since NaN fails both
    // comparisons. So 0.5 stays 0.5, while 0 and 1.5 give 1.
    auto clamp = [](float scale) { return scale > 0.0f && scale < 1.0f ? scale : 1.0f; };
    m_WidthScale = clamp(widthScale);
    m_HeightScale = clamp(heightScale);
    if (IsGfxDevice())
    {
        for (RenderSurfaceBase* surface : m_Surfaces)
            GetGfxDevice().SetRenderSurfaceScale(surface, m_WidthScale, m_HeightScale);
    }
    SendBackBufferScale();
}

ScalableBufferManager& GetScalableBufferManager()
{
    return *ScalableBufferManagerCpp::s_Manager;
}

void RegisterScalableSurface(RenderSurfaceBase* surface)
{
    if (void (*hook)(RenderSurfaceBase*) = GetGfxDeviceServiceHooks().registerScalableSurface)
        hook(surface);
    else
        GetScalableBufferManager().RegisterSurface(surface);
}

void UnregisterScalableSurface(RenderSurfaceBase* surface)
{
    // GetIfCreated keeps a release from creating the manager: without one, no surface was
    // registered with it. Passing false leaves the surface's scale alone.
    if (void (*hook)(RenderSurfaceBase*) = GetGfxDeviceServiceHooks().unregisterScalableSurface)
        hook(surface);
    else if (ScalableBufferManager* manager = ScalableBufferManagerCpp::s_Manager.GetIfCreated())
        manager->UnregisterSurface(surface, false);
}

void GetDynamicResolutionScale(float& widthScale, float& heightScale)
{
    if (void (*hook)(float&, float&) = GetGfxDeviceServiceHooks().getDynamicResolutionScale)
    {
        hook(widthScale, heightScale);
        return;
    }
    // Asking for the scale does not create the manager either; without one both factors are 1.
    const ScalableBufferManager* manager = ScalableBufferManagerCpp::s_Manager.GetIfCreated();
    widthScale = manager != nullptr ? manager->GetWidthScaleFactor() : 1.0f;
    heightScale = manager != nullptr ? manager->GetHeightScaleFactor() : 1.0f;
}

int32_t ComputeMipsToSkip(int32_t requestedSkip, int32_t mipCount, int32_t width, int32_t height, bool keepOneLess)
{
    using namespace ScalableBufferManagerCpp;
    int32_t skip = std::max(requestedSkip, 0);
    // Lowers the skip until both sides keep at least 8 pixels. A 32 x 32 texture with a requested
    // skip of 3 would start at 4 x 4, so the skip drops to 2, which gives 8 x 8.
    while (skip > 0 && ((width >> skip) < kSmallestSkippedMip || (height >> skip) < kSmallestSkippedMip))
        --skip;
    int32_t keptWidth = std::max(width >> skip, 1);
    int32_t keptHeight = std::max(height >> skip, 1);
    if (skip > 0 && keepOneLess)
        --skip;
    const int32_t lastMip = std::max(mipCount - 1, 0);
    // At least the last mip is kept, whatever skip was asked for.
    int32_t result = std::min(lastMip, skip);
    const int32_t maxSize = GetGraphicsCaps().m_MaxTextureSize;
    if (skip < lastMip)
    {
        // Skips further mips until the size fits or only the last mip is left. With a maximum of
        // 4096, a 16384 x 16384 texture with a full chain and no requested skip ends at 2.
        while ((keptWidth > maxSize || keptHeight > maxSize) && result < lastMip)
        {
            ++result;
            keptWidth = std::max(keptWidth / 2, 1);
            keptHeight = std::max(keptHeight / 2, 1);
        }
    }
    return result;
}

// Works in place: width and height come in as the full size and leave as the first kept mip's
// size, and byteTotal is added to, not reset. Skipping 2 mips of 256 x 64 adds the sizes of 256 x
// 64 and 128 x 32 and leaves 64 x 16.
bool ComputeSkippedMipsSize(int32_t requestedSkip, int32_t format, int32_t mipCount, uint64_t& byteTotal,
                            int32_t& width, int32_t& height, int32_t& skipped, bool keepOneLess)
{
    skipped = ComputeMipsToSkip(requestedSkip, mipCount, width, height, keepOneLess);
    for (int32_t i = 0; i < skipped; ++i)
    {
        byteTotal += ComputeImageSize(width, height, format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    const int32_t maxSize = GetGraphicsCaps().m_MaxTextureSize;
    return width <= maxSize && height <= maxSize;
}

// Format 24 and formats 66 to 71 get their own fallback only when the caps check passes; otherwise
// they end at 4 like the rest.
int32_t GetUploadFormatFallback(int32_t format)
{
    using namespace ScalableBufferManagerCpp;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (format == 24 && caps.IsFormatSupported(48, kUsageSample, kFormatNoFallback))
        return 17;
    if (format >= 66 && format <= 71 && caps.IsFormatSupported(73, kUsageSample, kFormatNoFallback))
        return 22;
    return 4;
}
