#pragma once
// Our GLSL ES 3.00 text of the package's distance-field shader for canvas text (both stages in one
// text, between "#ifdef VERTEX" and "#ifdef FRAGMENT"), written from the shader utilities' property
// names, so shader and component code cannot disagree on a name. The atlas holds a signed distance per
// texel (0.5 on the outline, inside above, the gradient scale less one texels to either side); the
// fragment stage places the face edge by the weight (regular, or bold where the second texture
// coordinate's y is negative) and the face dilation, the outline around it by its width and softness,
// each scaled by scale ratio A, and smooths the edges over one screen pixel. The clipped variant cuts
// to the clip rectangle in canvas space. Any thread (text only).
#include <string>
#include <utility>
#include <vector>

namespace Veldtype::Shaders
{
constexpr const char* kDistanceFieldShaderName = "Veldtype/Distance Field";
// The shader a sprite asset's default material draws its sheet with.
constexpr const char* kSpriteShaderName = "Veldtype/Sprite";

// Both stages; clipped: the variant that cuts to "_ClipRect".
std::string DistanceFieldText(bool clipped);
// The properties the shader declares, with the defaults a material without values takes.
std::vector<std::string> DistanceFieldColorProperties();
std::vector<std::string> DistanceFieldTextureProperties();
std::vector<std::pair<std::string, float>> DistanceFieldFloatProperties();
} // namespace Veldtype::Shaders
