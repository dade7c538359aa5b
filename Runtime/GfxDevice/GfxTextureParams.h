#pragma once
// The sampler state of one texture as the device receives it (GfxDevice::SetTextureParams): ten
// 4-byte words, the layout the threaded command stream copies. Plain data, any thread.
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

struct GfxTextureParams
{
    int32_t dimension = 2; // TextureDimension
    int32_t filterMode = kTexFilterBilinear;
    int32_t wrapU = kTexWrapRepeat;
    int32_t wrapV = kTexWrapRepeat;
    int32_t wrapW = kTexWrapRepeat;
    int32_t anisoLevel = 1;
    float mipBias = 0.0f;
    bool hasMipMap = false;
    int32_t colorSpace = 0; // 1: the texture holds sRGB data and the project renders in linear space
    int32_t shadowSamplingMode = kShadowSamplingNone;

    friend bool operator==(const GfxTextureParams&, const GfxTextureParams&) = default;
};
static_assert(sizeof(GfxTextureParams) == 40, "the threaded command stream copies ten words");
