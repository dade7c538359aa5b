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
#include "Runtime/Serialize/GfxDoubleCache.h"

#include <cstddef>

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

private:
    template <class Desc, class State>
    using Cache = GfxDoubleCache<Desc, State*, GfxGenericHash, MemCmpEqualTo,
                                 GfxDoubleCacheConcurrencyPolicy::ReadWriteLocked>;

    Cache<BlendStateDesc, DeviceBlendState> m_Blend;
    Cache<DepthStateDesc, DeviceDepthState> m_Depth;
    Cache<StencilStateDesc, DeviceStencilState> m_Stencil;
    Cache<RasterStateDesc, DeviceRasterState> m_Raster;
};
