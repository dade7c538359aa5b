#pragma once
// Our GLSL ES 3.00 texts of the stack's shaders (both stages in one text, between "#ifdef VERTEX" and
// "#ifdef FRAGMENT", keywords defined after the version line), written from the names table the effects
// set, so shader and component code cannot disagree on a keyword or property. Each pass comes in one or
// more keyword variants, the first without keywords.
#include <string>
#include <vector>

namespace PostProcessing::Shaders
{
// The lookup table is indexed by the display-encoded (sRGB) colour clamped to 0..1 and holds the graded
// colour in the same encoding: the identity grading bakes each texel's own coordinate, and the
// saturation and mixer steps act linearly on that encoding, so trilinear filtering reproduces them.
// The uber pass's variants follow the colour space and the grading only. Its other effects (bloom,
// chromatic aberration, vignette, user table, grain, dithering) each switch on by a parameter of their
// own that the camera behaviour sets neutral before the effects prepare, so their keywords, still set
// on the material, do not multiply the variants (every combination would be some 2,600 programs).
// Those parameters are no declared properties: a declared vector's default is white, which would
// switch an effect on in a fresh material.
struct ShaderVariant
{
    std::vector<std::string> keywords;
    std::string source;
};

using PassVariants = std::vector<ShaderVariant>;

struct ShaderText
{
    const char* shaderName;
    std::vector<PassVariants> passes;
    std::vector<std::string> vectorProperties;
    std::vector<std::string> textureProperties;
};

// The uber shader, the lookup-table generator, the copy, bloom, the grain generator, FXAA, eye
// adaptation, depth of field, temporal anti-aliasing, deferred fog, screen-space reflection, motion
// blur, ambient occlusion and the debug views, in that order.
const std::vector<ShaderText>& GetShaderTexts();
// The passes drawn with a multiplying blend (the source times the target): ambient occlusion's
// ambient-only pass, which darkens the G-buffer's occlusion and the camera target it draws over.
bool MultipliesTarget(const char* shaderName, size_t pass);
// The eye adaptation's histogram kernel (GLSL ES 3.10): one 16 x 16 tile of the half-size copy a
// thread group, each texel's log luminance counted into the 64 bins of the storage block.
std::string EyeHistogramKernelText();
} // namespace PostProcessing::Shaders
