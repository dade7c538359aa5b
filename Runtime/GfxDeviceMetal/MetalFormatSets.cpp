/*
 * Condenses a render-target setup into a fixed 22-byte record and numbers the distinct records.
 * The map finds a record's index, and the vector leads from the index back to the map's own key.
 */
#include "Runtime/GfxDeviceMetal/MetalFormatSets.h"

#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDeviceMetal/RenderSurfaceMetal.h"

#include <cstring>

MetalFormatSet MakeMetalFormatSet(const RenderTargetSetup& setup, bool hasStoreAndResolve)
{
    MetalFormatSet set;
    // The map compares whole records, so unused colour slots and the reserved word must be equal
    // too.
    std::memset(&set, 0, sizeof(set));
    const uint32_t count =
        setup.colorCount < MetalFormatSet::kMaxColors ? setup.colorCount : MetalFormatSet::kMaxColors;
    for (uint32_t i = 0; i < count; ++i)
        set.colorFormats[i] =
            static_cast<uint16_t>(GetSurfacePixelFormat(static_cast<const RenderSurfaceMetal*>(setup.color[i])));
    set.depthFormat = static_cast<uint16_t>(GetSurfacePixelFormat(static_cast<const RenderSurfaceMetal*>(setup.depth)));
    set.colorCount = static_cast<uint8_t>(count);
    const auto* first = count > 0 ? static_cast<const RenderSurfaceMetal*>(setup.color[0]) : nullptr;
    // Without a first colour surface the sample count stays 0.
    if (first != nullptr)
    {
        const bool singleSampled = (first->renderFlags & kRenderFlagSingleSampledMain) != 0 && !hasStoreAndResolve;
        set.sampleCount = singleSampled ? 1 : first->samples;
    }
    return set;
}

bool MetalFormatSets::LastWordFirst::operator()(const MetalFormatSet& a, const MetalFormatSet& b) const
{
    return IsLessByWordsLastFirst<uint16_t>(a, b);
}

uint16_t MetalFormatSets::GetFormatSetIndex(const MetalFormatSet& set)
{
    // The size is read before the insertion: the third distinct set gets index 2. For a known set,
    // emplace keeps the old index and this value is dropped.
    const auto [it, added] = m_Indices.emplace(set, static_cast<uint16_t>(m_ByIndex.size()));
    if (added)
        m_ByIndex.push_back(&it->first);
    return it->second;
}
