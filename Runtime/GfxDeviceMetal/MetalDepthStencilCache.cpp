/*
 * Turns a key of device states and pass flags into a Metal depth-stencil state.
 * MakeMetalDepthStencilKey builds the key, GetDepthStencilState passes it to the cache, and for a
 * key without a state the cache calls CreateDepthStencilState, which translates the source
 * descriptions through the tables below and asks the device for the object. The cache drops its
 * references through ReleaseState. The key holds pointers, so the device states behind it must be
 * alive whenever a state may have to be created.
 */
#include "Runtime/GfxDeviceMetal/MetalDepthStencilCache.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "StandIns/Metal/Metal.h"

#include <cstring>
#include <iterator>

namespace MetalDepthStencilCacheCpp
{
// Metal's compare functions and stencil operations by the device's values.
enum MetalCompare : uint32_t
{
    kNever = 0,
    kLess = 1,
    kEqual = 2,
    kLessEqual = 3,
    kGreater = 4,
    kNotEqual = 5,
    kGreaterEqual = 6,
    kAlways = 7,
};
constexpr uint32_t kStencilCompare[] = {kAlways, kNever, kLess, kEqual, kLessEqual, kGreater, kNotEqual, kGreaterEqual,
                                        kAlways};
// Reversed depth range: the ordering comparisons swap.
constexpr uint32_t kDepthCompare[] = {kAlways, kNever, kGreater, kEqual, kGreaterEqual, kLess, kNotEqual, kLessEqual,
                                      kAlways};
constexpr uint32_t kStencilOperation[] = {0, 1, 2, 3, 4, 5, 6, 7, 0};
constexpr const char* kLabel = "DepthState";

// A negative value, or one of 9 or more, gives kAlways instead of reading outside the table.
uint32_t Lookup(const uint32_t (&table)[9], int32_t value)
{
    return value >= 0 && static_cast<size_t>(value) < std::size(table) ? table[value] : kAlways;
}

uint32_t Operation(uint8_t value)
{
    // Operation 0 is Metal's keep, so a value beyond the table leaves the stencil contents as they
    // are.
    return value < std::size(kStencilOperation) ? kStencilOperation[value] : 0;
}

void FillFace(MTLStencilState& face, const StencilFaceDesc& desc, const StencilStateDesc& state)
{
    face.compareFunction = Lookup(kStencilCompare, static_cast<int32_t>(desc.func));
    face.stencilFailure = Operation(desc.failOp);
    face.depthFailure = Operation(desc.depthFailOp);
    face.depthStencilPass = Operation(desc.passOp);
    face.readMask = state.readMask;
    face.writeMask = state.writeMask;
}

void ReleaseState(MTLDepthStencilState* const& state)
{
    // CreateDepthStencilState can return null, hence the check.
    if (state != nullptr)
        state->release();
}
} // namespace MetalDepthStencilCacheCpp

// The states enter the key by address, not by content: two equal descriptions at different
// addresses give different keys.
MetalDepthStencilKey MakeMetalDepthStencilKey(const DeviceDepthState* depth, const DeviceStencilState* stencil,
                                              bool invertProjection, bool hasDepth, bool hasStencil)
{
    MetalDepthStencilKey key;
    std::memset(&key, 0, sizeof(key));
    key.depthState = depth;
    key.stencilState = stencil;
    key.invertProjection = invertProjection ? 1 : 0;
    key.hasDepth = hasDepth ? 1 : 0;
    key.hasStencil = hasStencil ? 1 : 0;
    return key;
}

MTLDepthStencilState* CreateDepthStencilState(const MetalDepthStencilKey& key)
{
    using namespace MetalDepthStencilCacheCpp;
    MTLDevice* device = GetMetalGlobals().device;
    if (device == nullptr)
        return nullptr;
    MTLDepthStencilDescriptor descriptor;
    if (key.hasStencil != 0 && key.stencilState != nullptr)
    {
        const StencilStateDesc& stencil = key.stencilState->sourceState;
        // A disabled face is not filled and keeps the descriptor's defaults. Enabled faces take
        // their own compare function and operations but share the one pair of read and write
        // masks.
        if (stencil.front.func != CompareFunction::Disabled)
            FillFace(descriptor.frontFaceStencil, stencil.front, stencil);
        if (stencil.back.func != CompareFunction::Disabled)
            FillFace(descriptor.backFaceStencil, stencil.back, stencil);
    }
    if (key.depthState != nullptr)
    {
        const DepthStateDesc& depth = key.depthState->sourceState;
        // For example, a depthFunc of 4 gives kGreaterEqual here, where the stencil table gives
        // kLessEqual for the same value.
        descriptor.depthCompareFunction = Lookup(kDepthCompare, static_cast<int32_t>(depth.depthFunc));
        descriptor.depthWriteEnabled = depth.depthWrite && key.hasDepth != 0;
    }
    descriptor.label = kLabel;
    MTLDepthStencilState* state = device->newDepthStencilStateWithDescriptor(descriptor);
    if (state != nullptr)
        state->label = kLabel;
    return state;
}

MetalDepthStencilCache::MetalDepthStencilCache()
    : m_Cache(kMemGfxDevice, true, &MetalDepthStencilCacheCpp::ReleaseState)
{
}

MTLDepthStencilState* MetalDepthStencilCache::GetDepthStencilState(const MetalDepthStencilKey& key)
{
    return m_Cache.Get(key, [](const MetalDepthStencilKey& made) { return CreateDepthStencilState(made); });
}

void MetalDepthStencilCache::Reset()
{
    // Callers get pointers without a reference of their own, so a state they did not retain must
    // not be used after this.
    m_Cache.Clear();
}
