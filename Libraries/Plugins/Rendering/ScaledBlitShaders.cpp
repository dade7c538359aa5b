/*
 * Assembles the GLSL text of the numbered shaders from shared pieces. ShaderText picks a body by
 * number, puts FilterHead in front of it for the three filters, and Fragment joins it to the
 * common opening. Property names are spliced in from the header's constants, so renaming one there
 * changes the text too.
 */
#include "Libraries/Plugins/Rendering/ScaledBlitShaders.h"

namespace OstrevanPlugins::ScaledBlitShaders
{
namespace
{
// The version directive has to stay first in the text. The FRAGMENT block is left open here, and
// Fragment closes it after the body.
constexpr const char* kVertexStage =
    "#version 300 es\n#ifdef VERTEX\n"
    "uniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
    "void main() { vUV = _glesMultiTexCoord0; gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nin highp vec2 vUV;\nout mediump vec4 fragColor;\n";

// The filters' inputs and their four taps: one output pixel times the sample distance away, across
// (cross) or on the diagonals.
std::string FilterHead()
{
    // The max with 1.0 prevents a division by zero while a size is still 0. At width 1920 and
    // distance 0.65 the step is 0.65 / 1920 of the image. Four taps weighted 0.25 sum to 1, so
    // flat areas keep their brightness.
    return std::string("uniform highp float ") + kWidthProperty + ";\nuniform highp float " + kHeightProperty +
           ";\nuniform mediump float " + kSharpnessProperty + ";\nuniform mediump float " + kSampleDistanceProperty +
           ";\n"
           "highp vec2 Step() { return vec2(1.0 / max(" +
           kWidthProperty + ", 1.0), 1.0 / max(" + kHeightProperty + ", 1.0)) * " + kSampleDistanceProperty +
           "; }\n"
           "mediump vec4 Cross() { highp vec2 s = Step();\n"
           "return 0.25 * (texture(_MainTex, vUV + vec2(s.x, 0.0)) + texture(_MainTex, vUV - vec2(s.x, 0.0)) +\n"
           "texture(_MainTex, vUV + vec2(0.0, s.y)) + texture(_MainTex, vUV - vec2(0.0, s.y))); }\n"
           "mediump vec4 Diagonals() { highp vec2 s = Step() * 0.5;\n"
           "return 0.25 * (texture(_MainTex, vUV + s) + texture(_MainTex, vUV - s) +\n"
           "texture(_MainTex, vUV + vec2(s.x, -s.y)) + texture(_MainTex, vUV + vec2(-s.x, s.y))); }\n";
}

std::string Fragment(const std::string& body)
{
    return std::string(kVertexStage) + body + "#endif\n";
}
} // namespace

std::string ShaderText(int number)
{
    switch (number)
    {
    // With centre 0.6, neighbours 0.5 and sharpness 0.85 the result is 0.6 + 0.1 * 0.85 = 0.685.
    case 1:
        return Fragment(FilterHead() +
                        "void main() { mediump vec4 c = texture(_MainTex, vUV);\n"
                        "fragColor = clamp(c + (c - Cross()) * " +
                        kSharpnessProperty + ", 0.0, 1.0); }\n");
    // Halving the sharpness caps the centre's share at one half: 0.85 gives 0.425 centre and 0.575
    // diagonals.
    case 2:
        return Fragment(FilterHead() +
                        "void main() { mediump vec4 c = texture(_MainTex, vUV);\n"
                        "fragColor = mix(Diagonals(), c, " +
                        kSharpnessProperty + " * 0.5); }\n");
    // Sharpness 1 returns the centre unchanged, 0 the plain neighbour average.
    case 3:
        return Fragment(FilterHead() +
                        "void main() { mediump vec4 c = texture(_MainTex, vUV);\n"
                        "fragColor = mix(Cross(), c, " +
                        kSharpnessProperty + "); }\n");
    case 4:
        return Fragment("void main() { fragColor = texture(_MainTex, vUV); }\n");
    default:
        return {};
    }
}
} // namespace OstrevanPlugins::ScaledBlitShaders
