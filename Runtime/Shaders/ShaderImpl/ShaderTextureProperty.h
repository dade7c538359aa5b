#pragma once
// The check a device makes when it binds a texture to a sampler: a multisampled texture read through an ordinary
// sampler, or an ordinary texture through a multisampled one, is undefined on every API, so such a binding is logged
// and the engine's default texture of the dimension is bound instead. A texture bound by id 0 gets the default texture
// of its dimension too.
//
// The default textures are the texture layer's: it installs the lookups (none installed: id 0, no texture).
//
// Threads: the thread that binds the textures; the lookup is installed at start-up.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// What a sampler is given: the texture, the sampler slot and dimension, and whether it is read as a
// multisampled texture.
struct ShaderTextureSamplerBinding
{
    TextureID texture;
    int32_t samplerIndex = -1;
    int32_t dimension = 0;
    bool multisampled = false;
};

// The engine's default texture of a dimension, multisampled or not.
using DefaultTextureForDimensionFunc = TextureID (*)(int32_t dimension, bool multisampled);
void SetDefaultTextureForDimensionLookup(DefaultTextureForDimensionFunc lookup);
TextureID GetDefaultTextureForDimension(int32_t dimension, bool multisampled);
// The texture a texture property's default name (a built-in texture's property id, such as "white")
// binds while the property holds none; id 0 while no lookup is installed or the name has no texture.
using NamedDefaultTextureFunc = TextureID (*)(int32_t defaultTextureName);
void SetNamedDefaultTextureLookup(NamedDefaultTextureFunc lookup);
TextureID GetNamedDefaultTexture(int32_t defaultTextureName);

// `textureMultisampled`: the texture has a sample count (a multisample texture of the device). Fills
// `out` with the sampler's index and dimension, the texture's multisampled flag and what it binds; a
// mismatch between texture and sampler logs an error and binds the default texture instead.
void CheckTextureSamplerMatch(TextureID texture, bool textureMultisampled, int32_t samplerIndex, int32_t dimension,
                              bool samplerMultisampled, ShaderTextureSamplerBinding& out);
