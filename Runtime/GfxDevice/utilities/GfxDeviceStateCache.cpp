#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <cstring>

namespace GfxDeviceStateCacheCpp
{
// Keys are hashed and compared as bytes, so each one is rebuilt field by field over zeroed memory:
// whatever the caller's padding held does not reach the key.
template <class Desc> Desc Zeroed()
{
    Desc desc;
    std::memset(static_cast<void*>(&desc), 0, sizeof(desc));
    return desc;
}

void CopyFace(StencilFaceDesc& to, const StencilFaceDesc& from)
{
    to.func = from.func;
    to.passOp = from.passOp;
    to.failOp = from.failOp;
    to.depthFailOp = from.depthFailOp;
    to.padding = from.padding;
}

BlendStateDesc KeyOf(const BlendStateDesc& desc)
{
    BlendStateDesc key = Zeroed<BlendStateDesc>();
    for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
    {
        RenderTargetBlendDesc& to = key.renderTargets[i];
        const RenderTargetBlendDesc& from = desc.renderTargets[i];
        to.srcBlend = from.srcBlend;
        to.dstBlend = from.dstBlend;
        to.srcBlendAlpha = from.srcBlendAlpha;
        to.dstBlendAlpha = from.dstBlendAlpha;
        to.blendOp = from.blendOp;
        to.blendOpAlpha = from.blendOpAlpha;
        to.writeMask = from.writeMask;
        to.padding = from.padding;
    }
    key.separateMRTBlend = desc.separateMRTBlend;
    key.alphaToMask = desc.alphaToMask;
    return key;
}

DepthStateDesc KeyOf(const DepthStateDesc& desc)
{
    DepthStateDesc key = Zeroed<DepthStateDesc>();
    key.depthWrite = desc.depthWrite;
    key.depthFunc = desc.depthFunc;
    return key;
}

StencilStateDesc KeyOf(const StencilStateDesc& desc)
{
    StencilStateDesc key = Zeroed<StencilStateDesc>();
    key.stencilEnable = desc.stencilEnable;
    key.readMask = desc.readMask;
    key.writeMask = desc.writeMask;
    CopyFace(key.front, desc.front);
    CopyFace(key.back, desc.back);
    return key;
}

RasterStateDesc KeyOf(const RasterStateDesc& desc)
{
    RasterStateDesc key = Zeroed<RasterStateDesc>();
    key.cullMode = desc.cullMode;
    key.depthBias = desc.depthBias;
    key.slopeScaledDepthBias = desc.slopeScaledDepthBias;
    key.depthClip = desc.depthClip;
    key.conservative = desc.conservative;
    return key;
}

// The heap copy that becomes the handle.
template <class State, class Desc> State* MakeState(const Desc& key)
{
    State* state = QUARN_NEW(State, kMemGfxDevice);
    state->sourceState = key;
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

DeviceBlendState* GfxDeviceStateCache::CreateBlendState(const BlendStateDesc& desc)
{
    using namespace GfxDeviceStateCacheCpp;
    return m_Blend.Get(KeyOf(desc), [](const BlendStateDesc& key) { return MakeState<DeviceBlendState>(key); });
}

DeviceDepthState* GfxDeviceStateCache::CreateDepthState(const DepthStateDesc& desc)
{
    using namespace GfxDeviceStateCacheCpp;
    return m_Depth.Get(KeyOf(desc), [](const DepthStateDesc& key) { return MakeState<DeviceDepthState>(key); });
}

DeviceStencilState* GfxDeviceStateCache::CreateStencilState(const StencilStateDesc& desc)
{
    using namespace GfxDeviceStateCacheCpp;
    return m_Stencil.Get(KeyOf(desc),
                         [](const StencilStateDesc& key) { return MakeState<DeviceStencilState>(key); });
}

DeviceRasterState* GfxDeviceStateCache::CreateRasterState(const RasterStateDesc& desc)
{
    using namespace GfxDeviceStateCacheCpp;
    return m_Raster.Get(KeyOf(desc), [](const RasterStateDesc& key) { return MakeState<DeviceRasterState>(key); });
}

size_t GfxDeviceStateCache::GetStateCount() const
{
    return m_Blend.GetCount() + m_Depth.GetCount() + m_Stencil.GetCount() + m_Raster.GetCount();
}
