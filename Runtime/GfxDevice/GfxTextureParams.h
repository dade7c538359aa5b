#pragma once
// The codes of a texture's sampler state (GfxTextureParams, in GfxDeviceTypes.h, which the device
// receives through GfxDevice::SetTextureParams). Plain data, any thread.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// Filtering of a texture: 0 point, 1 bilinear, 2 trilinear (stored in data).
enum FilterMode : int32_t
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

// Wrapping of one texture coordinate (stored in data).
enum TextureWrapMode : int32_t
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
    kTexWrapMirror = 2,
    kTexWrapMirrorOnce = 3,
};

// Depth comparison of a sampled depth texture.
enum ShadowSamplingMode : int32_t
{
    kShadowSamplingCompareDepths = 0, // less-or-equal comparison
    kShadowSamplingRawDepth = 1,      // comparison off
    kShadowSamplingNone = 2,          // the device leaves the comparison as it is (ordinary textures)
};
