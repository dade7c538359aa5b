#pragma once
// What a property sheet reads of a texture when it binds one: the texture classes live above the
// shader system, so they hand their binding facts over in this record (GetShaderTextureFacts in
// Runtime/Graphics fills it from a Texture).
//
// Threads: a plain value.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

struct ShaderTextureFacts
{
    bool unusable = false; // nothing to bind (no device texture)
    TextureID textureID;   // the texture at its own size
    TextureID gpuTextureID; // the device's texture (a padded copy where the device pads)
    int32_t dataWidth = 0;
    int32_t dataHeight = 0;
    int32_t gpuWidth = 0;
    int32_t gpuHeight = 0;
    int32_t dimension = 0;  // TextureDimension
    int32_t auxiliary = 0;  // 0 for plain textures
    int32_t flag = 0;       // 0 for plain textures
    float texelSizeX = 1.0f;
    float texelSizeY = 1.0f;
    int32_t hdrKind = 0;       // the texture's encoding kind
    int32_t linearHdrKind = 0; // its colour-space tag, which linear rendering decodes by
};

// Encoding kinds GetHDRDecodeValues knows.
enum HDRDecodeKind : int32_t
{
    kHDRDecodePlain = 0,
    kHDRDecodeRGBM = 1,     // colour times alpha times 5
    kHDRDecodeDoubleLDR = 2, // colour times 2
};

// The four values shaders decode an encoded texture with: (multiplier, alpha exponent, 0, 0), the
// multiplier in linear space when linearKind is 1. Kind 0 in gamma space is the value used when no
// texture is bound.
Vector4f GetHDRDecodeValues(int32_t kind, int32_t linearKind);
