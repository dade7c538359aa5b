#pragma once
// Our GLSL ES 3.00 texts of the package's shaders (both stages in one text, between "#ifdef VERTEX"
// and "#ifdef FRAGMENT"), written from the shader utilities' property names, so shader and component
// code cannot disagree on a name; each clipped variant cuts to the clip rectangle in canvas space.
// Any thread (text only).
#include <string>
#include <utility>
#include <vector>

namespace Veldtype::Shaders
{
constexpr const char* kDistanceFieldShaderName = "Veldtype/Distance Field";
// The shader a sprite asset's default material draws its sheet with.
constexpr const char* kSpriteShaderName = "Veldtype/Sprite";
// The sprite material's tint, over the vertex colours.
constexpr const char* kSpriteColorProperty = "_Color";

// The distance-field shader for canvas text: the atlas holds a signed distance per texel (0.5 on the
// outline, inside above, the gradient scale less one texels to either side); the fragment stage places
// the face edge by the weight (regular, or bold where the second texture coordinate's y is negative)
// and the face dilation, the outline around it by its width and softness, each scaled by scale ratio
// A, and smooths the edges over one screen pixel. Clipped: the variant that cuts to "_ClipRect".
std::string DistanceFieldText(bool clipped);
// The properties the shader declares, with the defaults a material without values takes.
std::vector<std::string> DistanceFieldColorProperties();
std::vector<std::string> DistanceFieldTextureProperties();
std::vector<std::pair<std::string, float>> DistanceFieldFloatProperties();

// The sprite shader's stages: the sheet's texel times the vertex colour times "_Color"; clipped: the
// variant that cuts to "_ClipRect".
std::string SpriteText(bool clipped);
std::vector<std::string> SpriteColorProperties();
std::vector<std::string> SpriteTextureProperties();
} // namespace Veldtype::Shaders
