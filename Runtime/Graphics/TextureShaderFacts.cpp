/*
 * Takes a snapshot of a texture's ids, sizes and encoding through its getters. The result is
 * returned by value, so a caller has to ask again after the texture changes.
 */
#include "Runtime/Graphics/TextureShaderFacts.h"

#include "Runtime/Graphics/Texture.h"

ShaderTextureFacts GetShaderTextureFacts(const Texture& texture)
{
    ShaderTextureFacts facts;
    facts.textureID = texture.GetUnscaledTextureID();
    facts.gpuTextureID = texture.GetTextureID();
    // A texture without a device texture has nothing to bind.
    facts.unusable = !facts.textureID.IsValid() && !facts.gpuTextureID.IsValid();
    facts.dataWidth = texture.GetDataWidth();
    facts.dataHeight = texture.GetDataHeight();
    facts.gpuWidth = texture.GetGLWidth();
    facts.gpuHeight = texture.GetGLHeight();
    facts.dimension = texture.GetDimension();
    const Vector2f texel = texture.GetTexelSize();
    facts.texelSizeX = texel.x;
    facts.texelSizeY = texel.y;
    // The field names differ from their sources: hdrKind carries the lightmap format and
    // linearHdrKind the color space.
    facts.hdrKind = texture.GetLightmapFormat();
    facts.linearHdrKind = texture.GetColorSpace();
    return facts;
}
