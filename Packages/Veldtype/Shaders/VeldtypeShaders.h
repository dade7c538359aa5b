#pragma once
// Our GLSL ES 3.00 texts of the package's shaders (both stages in one text, between "#ifdef VERTEX"
// and "#ifdef FRAGMENT"), written from the shader utilities' property names, so shader and component
// code cannot disagree on a name; each clipped variant cuts to the clip rectangle in canvas space, each
// masked variant of the scene text's shader to its clip rectangle in the text's plane.
// Any thread (text only).
#include <string>
#include <utility>
#include <vector>

namespace Veldtype::Shaders
{
constexpr const char* kDistanceFieldShaderName = "Veldtype/Distance Field";
// The distance-field shader of texts in the scene (the 3D text's materials).
constexpr const char* kDistanceField3DShaderName = "Veldtype/Distance Field 3D";
// The depth test the scene text's shader takes without a value: less or equal.
constexpr float kDepthTestLessEqual = 4.0f;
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

// The scene text's variant of the same shader: faces culled as the face-culling property says and the
// depth tested as the depth-test property says (both read at draw time, culling off and less-or-equal
// without values), edges seen at a slant smoothed wider by the perspective filter's share (none for
// 0), and under the soft or hard masking keyword cut to the clip rectangle (centre and half size in
// the text's local x and y) softly over the mask softness or at its edge. A texture mask has no
// texture property here: its keyword draws unmasked.
enum class Mask3D
{
    None,
    Soft,
    Hard,
};
std::string DistanceFieldText3D(Mask3D mask);
// The canvas shader's floats and the culling and depth-test properties.
std::vector<std::pair<std::string, float>> DistanceField3DFloatProperties();

// The sprite shader's stages: the sheet's texel times the vertex colour times "_Color"; clipped: the
// variant that cuts to "_ClipRect".
std::string SpriteText(bool clipped);
std::vector<std::string> SpriteColorProperties();
std::vector<std::string> SpriteTextureProperties();
} // namespace Veldtype::Shaders
