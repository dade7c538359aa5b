#pragma once
// The canonical render-state objects of a device: one heap copy per distinct blend, depth, stencil
// and raster description, whose address is the device's handle for that state, so equal
// descriptions give the same object and later keys compare whole states by pointer. Four
// get-or-create caches under reader-writer locks, all under the "GfxDevice" label. Owned by the
// device that hands the states out; every handle dies with this object.
//
// Threads: any thread that drives the device; creations from several threads at once give one
// object per description.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/BaseClasses/Serialize/GfxDoubleCache.h"

#include <array>
#include <cstddef>
#include <cstdint>

class GfxDeviceStateCache
{
public:
    GfxDeviceStateCache();
    ~GfxDeviceStateCache();
    GfxDeviceStateCache(const GfxDeviceStateCache&) = delete;
    GfxDeviceStateCache& operator=(const GfxDeviceStateCache&) = delete;

    // Descriptions are compared by their fields: bytes between fields do not make two states.
    DeviceBlendState* CreateBlendState(const BlendStateDesc& desc);
    DeviceDepthState* CreateDepthState(const DepthStateDesc& desc);
    DeviceStencilState* CreateStencilState(const StencilStateDesc& desc);
    DeviceRasterState* CreateRasterState(const RasterStateDesc& desc);

    // The states made, of all four kinds.
    size_t GetStateCount() const;

    // A description's key: the value of each field in a word of its own, in declaration order. Words
    // leave no byte between them, so the cache's byte hash and comparison see field values only,
    // never what the description's padding held (no compiler keeps padding through a copy). A float
    // is keyed by value: -0 as 0, every NaN as one. Equal keys are what makes two descriptions one
    // state, here and in the devices' own state lists (DeviceStateObjectList.h).
    using BlendKey = std::array<uint32_t, kMaxSupportedRenderTargets * 8 + 2>;
    using DepthKey = std::array<uint32_t, 2>;
    using StencilKey = std::array<uint32_t, 3 + 2 * 5>;
    using RasterKey = std::array<uint32_t, 5>;
    static BlendKey KeyOf(const BlendStateDesc& desc);
    static DepthKey KeyOf(const DepthStateDesc& desc);
    static StencilKey KeyOf(const StencilStateDesc& desc);
    static RasterKey KeyOf(const RasterStateDesc& desc);

private:

    template <class Key, class State>
    using Cache = GfxDoubleCache<Key, State*, GfxGenericHash, MemCmpEqualTo,
                                 GfxDoubleCacheConcurrencyPolicy::ReadWriteLocked>;

    Cache<BlendKey, DeviceBlendState> m_Blend;
    Cache<DepthKey, DeviceDepthState> m_Depth;
    Cache<StencilKey, DeviceStencilState> m_Stencil;
    Cache<RasterKey, DeviceRasterState> m_Raster;
};
