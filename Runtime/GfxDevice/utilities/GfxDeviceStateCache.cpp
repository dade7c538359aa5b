/*
 * Turns render-state descriptions into shared heap objects by looking each one up under a key
 * built from its field values. A Create call builds the key with KeyOf, asks the cache for that
 * kind of state, and has MakeState copy the description only when the key is new. The key builders
 * are static and touch no shared state, so the four caches are all that creating threads share.
 * FreeState is handed to each cache at construction as the way to release its states.
 */
#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

namespace GfxDeviceStateCacheCpp
{
// A new field needs its word in the description's key.
static_assert(sizeof(RenderTargetBlendDesc) == 8 && sizeof(BlendStateDesc) == 66, "blend key words");
static_assert(sizeof(DepthStateDesc) == 8, "depth key words");
static_assert(sizeof(StencilFaceDesc) == 8 && sizeof(StencilStateDesc) == 20, "stencil key words");
static_assert(sizeof(RasterStateDesc) == 16, "raster key words");

// Bools become 0 or 1 and a negative 32-bit integer wraps to a word of its own, -1 to 0xFFFFFFFF.
// The assertion keeps a double from being silently truncated here; floats take the overload below.
template <class T> uint32_t Word(T value)
{
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
    return static_cast<uint32_t>(value);
}

// Equal values give one word: -0 equals 0, and a NaN would otherwise match no key, its own included.
uint32_t Word(float value)
{
    if (std::isnan(value))
        return std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
    return std::bit_cast<uint32_t>(value == 0.0f ? 0.0f : value);
}

// The heap copy that becomes the handle.
template <class State, class Desc> State* MakeState(const Desc& desc)
{
    // The same memory label must be used here and in FreeState, which deletes the object.
    State* state = QUARN_NEW(State, kMemGfxDevice);
    state->sourceState = desc;
    return state;
}

template <class State> void FreeState(State* const& state)
{
    QUARN_DELETE(state, kMemGfxDevice);
}
} // namespace GfxDeviceStateCacheCpp

// Each cache frees its states when it goes.
GfxDeviceStateCache::GfxDeviceStateCache()
    : m_Blend(kMemGfxDevice, true, &GfxDeviceStateCacheCpp::FreeState<DeviceBlendState>),
      m_Depth(kMemGfxDevice, true, &GfxDeviceStateCacheCpp::FreeState<DeviceDepthState>),
      m_Stencil(kMemGfxDevice, true, &GfxDeviceStateCacheCpp::FreeState<DeviceStencilState>),
      m_Raster(kMemGfxDevice, true, &GfxDeviceStateCacheCpp::FreeState<DeviceRasterState>)
{
}

GfxDeviceStateCache::~GfxDeviceStateCache() = default;

GfxDeviceStateCache::BlendKey GfxDeviceStateCache::KeyOf(const BlendStateDesc& desc)
{
    using GfxDeviceStateCacheCpp::Word;
    // Eight targets of eight fields fill words 0 to 63 and the two flags take 64 and 65, so all 66
    // words are written. The field order within a target must stay the same for every call, or
    // equal descriptions would get different keys.
    BlendKey key{};
    size_t next = 0;
    for (const RenderTargetBlendDesc& target : desc.renderTargets)
        for (uint8_t field : {target.srcBlend, target.dstBlend, target.srcBlendAlpha, target.dstBlendAlpha,
                              target.blendOp, target.blendOpAlpha, target.writeMask, target.padding})
            key[next++] = Word(field);
    key[next++] = Word(desc.separateMRTBlend);
    key[next++] = Word(desc.alphaToMask);
    return key;
}

GfxDeviceStateCache::DepthKey GfxDeviceStateCache::KeyOf(const DepthStateDesc& desc)
{
    using GfxDeviceStateCacheCpp::Word;
    return {Word(desc.depthWrite), Word(desc.depthFunc)};
}

GfxDeviceStateCache::StencilKey GfxDeviceStateCache::KeyOf(const StencilStateDesc& desc)
{
    using GfxDeviceStateCacheCpp::Word;
    // Three shared words come first, then five for each face, 13 in all. Front and back stay
    // apart: swapping two different faces gives another key and so another state.
    const StencilFaceDesc& f = desc.front;
    const StencilFaceDesc& b = desc.back;
    return {Word(desc.stencilEnable), Word(desc.readMask), Word(desc.writeMask),
            Word(f.func), Word(f.passOp), Word(f.failOp), Word(f.depthFailOp), Word(f.padding),
            Word(b.func), Word(b.passOp), Word(b.failOp), Word(b.depthFailOp), Word(b.padding)};
}

GfxDeviceStateCache::RasterKey GfxDeviceStateCache::KeyOf(const RasterStateDesc& desc)
{
    using GfxDeviceStateCacheCpp::Word;
    return {Word(desc.cullMode), Word(desc.depthBias), Word(desc.slopeScaledDepthBias), Word(desc.depthClip),
            Word(desc.conservative)};
}

// The first asker's description becomes the state's: equal keys mean equal fields.
DeviceBlendState* GfxDeviceStateCache::CreateBlendState(const BlendStateDesc& desc)
{
    using namespace GfxDeviceStateCacheCpp;
    // The lambda captures the description by reference, which holds because it is used only during
    // this Get call; the state keeps its own copy.
    return m_Blend.Get(KeyOf(desc), [&desc](const BlendKey&) { return MakeState<DeviceBlendState>(desc); });
}

DeviceDepthState* GfxDeviceStateCache::CreateDepthState(const DepthStateDesc& desc)
{
    using namespace GfxDeviceStateCacheCpp;
    return m_Depth.Get(KeyOf(desc), [&desc](const DepthKey&) { return MakeState<DeviceDepthState>(desc); });
}

DeviceStencilState* GfxDeviceStateCache::CreateStencilState(const StencilStateDesc& desc)
{
    using namespace GfxDeviceStateCacheCpp;
    return m_Stencil.Get(KeyOf(desc), [&desc](const StencilKey&) { return MakeState<DeviceStencilState>(desc); });
}

DeviceRasterState* GfxDeviceStateCache::CreateRasterState(const RasterStateDesc& desc)
{
    using namespace GfxDeviceStateCacheCpp;
    return m_Raster.Get(KeyOf(desc), [&desc](const RasterKey&) { return MakeState<DeviceRasterState>(desc); });
}

// The four counts are read one after another, so the sum is exact only while no other thread is
// creating states.
size_t GfxDeviceStateCache::GetStateCount() const
{
    return m_Blend.GetCount() + m_Depth.GetCount() + m_Stencil.GetCount() + m_Raster.GetCount();
}
