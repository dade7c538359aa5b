/*
 * Picks the texture a sampler is given when the wanted one is invalid or its multisampling differs
 * from the sampler's. CheckTextureSamplerMatch gets the replacement from
 * GetDefaultTextureForDimension, which forwards to a function pointer stored by its setter; the
 * named defaults go through a second pointer in the same way. Both pointers are plain globals
 * without a lock, so they must be set before other threads read them.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"

#include "Runtime/Logging/ErrorMacros.h"

namespace
{
// The errors name this file, as every device's binding reports through it.
constexpr const char* kReportFile = "Runtime/Shaders/ShaderImpl/ShaderTextureProperty";

DefaultTextureForDimensionFunc s_DefaultTextureLookup = nullptr;
NamedDefaultTextureFunc s_NamedDefaultLookup = nullptr;
} // namespace

void SetNamedDefaultTextureLookup(NamedDefaultTextureFunc lookup)
{
    s_NamedDefaultLookup = lookup;
}

TextureID GetNamedDefaultTexture(int32_t defaultTextureName)
{
    return s_NamedDefaultLookup != nullptr ? s_NamedDefaultLookup(defaultTextureName) : TextureID();
}

void SetDefaultTextureForDimensionLookup(DefaultTextureForDimensionFunc lookup)
{
    s_DefaultTextureLookup = lookup;
}

TextureID GetDefaultTextureForDimension(int32_t dimension, bool multisampled)
{
    return s_DefaultTextureLookup != nullptr ? s_DefaultTextureLookup(dimension, multisampled) : TextureID();
}

void CheckTextureSamplerMatch(TextureID texture, bool textureMultisampled, int32_t samplerIndex, int32_t dimension,
                              bool samplerMultisampled, ShaderTextureSamplerBinding& out)
{
    const bool mismatch = textureMultisampled != samplerMultisampled;
    out.samplerIndex = samplerIndex;
    out.dimension = dimension;
    out.multisampled = textureMultisampled;
    // An invalid texture whose multisampled flag agrees with the sampler's is replaced without a
    // message; only a mismatch reaches the error below.
    out.texture = mismatch || !texture.IsValid() ? GetDefaultTextureForDimension(dimension, textureMultisampled)
                                                 : texture;
    // The macro returns from the function on a mismatch, so `out` is filled completely first and
    // the caller gets a whole binding either way.
    QUARN_LOG_RETURN_VOID_IF(mismatch, kModeError,
                             textureMultisampled
                                 ? "A multisampled texture being bound to a non-multisampled sampler. Disabling in "
                                   "order to avoid undefined behavior. Please use Texture2DMS in the shader."
                                 : "A non-multisampled texture being bound to a multisampled sampler. Disabling in "
                                   "order to avoid undefined behavior. Please enable the bindMS flag on the texture.",
                             kReportFile, 0);
}
