#pragma once
// Our GLSL ES 3.00 texts of the stack's three shaders (both stages in one text, between "#ifdef VERTEX"
// and "#ifdef FRAGMENT", keywords defined after the version line), written from the names table the
// effects set, so shader and component code cannot disagree on a keyword or property. Each shader has
// one pass (0) in several keyword variants, the first without keywords.
// The lookup table is indexed by the display-encoded (sRGB) colour clamped to 0..1 and holds the
// graded colour in the same encoding: the identity grading bakes each texel's own coordinate, and the
// saturation and mixer steps act linearly on that encoding, so the table's trilinear filtering
// reproduces them exactly.
#include <string>
#include <vector>

namespace PostProcessing::Shaders
{
struct ShaderVariant
{
    std::vector<std::string> keywords;
    std::string source;
};

struct ShaderText
{
    const char* shaderName;
    std::vector<ShaderVariant> variants;
    std::vector<std::string> vectorProperties;
    std::vector<std::string> textureProperties;
};

// The uber shader, the lookup-table generator and the copy, in that order.
const std::vector<ShaderText>& GetShaderTexts();
} // namespace PostProcessing::Shaders
