#pragma once
// The Metal device's depth-stencil states: one Metal state per distinct key of the canonical depth
// and stencil states set on the device, the inverted-projection flag and whether the current pass
// has depth and stencil attachments. Lookups take no lock; a new key's state is made once.
//
// Threads: Get from any thread; Reset at shutdown, under the device's mutex.
#include "Runtime/BaseClasses/Serialize/GfxDoubleCache.h"

#include <cstdint>

class MTLDepthStencilState;
struct DeviceDepthState;
struct DeviceStencilState;

// Compared and hashed as bytes: the padding is a field, zeroed by MakeMetalDepthStencilKey, so that
// it never tells keys apart.
struct MetalDepthStencilKey
{
    const DeviceDepthState* depthState;
    const DeviceStencilState* stencilState; // may be null
    uint8_t invertProjection;
    uint8_t hasDepth;
    uint8_t hasStencil;
    uint8_t padding[5];
};
static_assert(sizeof(MetalDepthStencilKey) == 24, "no bytes outside the fields");

MetalDepthStencilKey MakeMetalDepthStencilKey(const DeviceDepthState* depth, const DeviceStencilState* stencil,
                                              bool invertProjection, bool hasDepth, bool hasStencil);

// A new state for the key (one reference), labelled "DepthState": depth compares swapped for the
// reversed depth range, depth writes only with a depth attachment, stencil faces only with a stencil
// attachment and a compare function.
MTLDepthStencilState* CreateDepthStencilState(const MetalDepthStencilKey& key);

class MetalDepthStencilCache
{
public:
    MetalDepthStencilCache();
    // The key's state, made on first use; the cache keeps its reference.
    MTLDepthStencilState* GetDepthStencilState(const MetalDepthStencilKey& key);
    // Releases every state.
    void Reset();

private:
    GfxDoubleCache<MetalDepthStencilKey, MTLDepthStencilState*> m_Cache;
};
