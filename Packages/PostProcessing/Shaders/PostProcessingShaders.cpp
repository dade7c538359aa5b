#include "Packages/PostProcessing/Shaders/PostProcessingShaders.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"

#include <string>

namespace PostProcessing::Shaders
{
namespace
{
namespace Names = ShaderNames;
using std::string;

string Uniform(const char* type, const char* name)
{
    return string("uniform highp ") + type + " " + name + ";\n";
}

string Defines(const std::vector<string>& keywords)
{
    string text;
    for (const string& keyword : keywords)
        text += "#define " + keyword + "\n";
    return text;
}

// A full-screen quad through the built-in matrices, its texture coordinates passed on.
string VertexStage()
{
    return "#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
           "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
           "void main() {\nvUV = _glesMultiTexCoord0;\n"
           "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex);\n}\n#endif\n";
}

// The exact sRGB transfer functions, both ways (pow's argument kept above zero).
constexpr const char* kSrgbFunctions =
    "vec3 SrgbToLinear(vec3 c) {\n"
    "    return mix(c / 12.92, pow((max(c, 0.0) + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));\n}\n"
    "vec3 LinearToSrgb(vec3 c) {\n"
    "    c = max(c, 0.0);\n"
    "    return mix(c * 12.92, 1.055 * pow(max(c, 1e-7), vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));\n}\n";

string Fragment(const string& body)
{
    return "#ifdef FRAGMENT\nprecision highp float;\nin highp vec2 vUV;\nout mediump vec4 fragColor;\n" + body +
           "#endif\n";
}

string Text(const std::vector<string>& keywords, const string& fragmentBody)
{
    return "#version 300 es\n" + Defines(keywords) + VertexStage() + Fragment(fragmentBody);
}

// Pass 0 of the uber shader: the exposure (the auto-exposure texture times the post exposure), then the
// graded colour from the baked table (or, in the log view, the table's input as it is). In gamma colour
// space the source is display-encoded already; in linear space it is encoded before the lookup and
// decoded after it.
string UberFragment()
{
    string body = string("uniform lowp sampler2D ") + Names::kMainTex + ";\n" + Uniform("sampler2D", Names::kAutoExposure) +
                  "#if defined(" + Names::kColorGrading + ") || defined(" + Names::kColorGradingLogView + ")\n" +
                  Uniform("sampler2D", Names::kLogLut) + Uniform("vec4", Names::kLogLutParams) +
                  Uniform("float", Names::kExposureEV) + "#endif\n" + kSrgbFunctions;
    body += string("#if defined(") + Names::kColorGrading + ")\nvec3 ApplyLut(vec3 uvw) {\n"
            "    vec3 p = " + Names::kLogLutParams + ".xyz;\n"
            "    uvw = clamp(uvw, 0.0, 1.0);\n"
            "    uvw.z *= p.z;\n"
            "    float slice = floor(uvw.z);\n"
            "    vec2 uv = uvw.xy * p.z * p.xy + p.xy * 0.5;\n"
            "    uv.x += slice * p.y;\n"
            "    return mix(texture(" + Names::kLogLut + ", uv).rgb, texture(" + Names::kLogLut +
            ", uv + vec2(p.y, 0.0)).rgb, uvw.z - slice);\n}\n#endif\n";
    body += string("void main() {\n"
                   "    vec4 color = texture(") + Names::kMainTex + ", vUV);\n"
            "    float exposure = texture(" + Names::kAutoExposure + ", vUV).r;\n"
            "#if defined(" + Names::kColorGrading + ") || defined(" + Names::kColorGradingLogView + ")\n"
            "    exposure *= " + Names::kExposureEV + ";\n#endif\n"
            "#ifdef " + Names::kGammaSpace + "\n    vec3 encoded = color.rgb;\n#else\n"
            "    vec3 encoded = LinearToSrgb(color.rgb);\n#endif\n"
            "    if (exposure != 1.0)\n        encoded = LinearToSrgb(SrgbToLinear(encoded) * exposure);\n"
            "#if defined(" + Names::kColorGrading + ")\n    encoded = ApplyLut(encoded);\n#endif\n"
            "#ifdef " + Names::kGammaSpace + "\n    fragColor = vec4(encoded, color.a);\n#else\n"
            "    fragColor = vec4(SrgbToLinear(encoded), color.a);\n#endif\n}\n";
    return body;
}

// Pass 0 of the generator, drawn into the 1024 x 32 strip: each texel's coordinate is the encoded colour
// of its cell (red across a slice, green up, blue by slice), graded in this order: white balance (on
// the linear colour), channel mixer, hue shift with the hue-versus-hue curve, saturation with its three
// curves, contrast about mid grey, slope/power/offset, lift/gamma/gain, the master and channel curves,
// then the tonemapper (on the linear colour).
string GeneratorFragment()
{
    string body = Uniform("vec4", Names::kLutParams) + "#ifdef " + Names::kTonemappingNeutral + "\n" +
                  Uniform("vec4", Names::kNeutralTonemapperParams1) + Uniform("vec4", Names::kNeutralTonemapperParams2) +
                  "#endif\n" + Uniform("float", Names::kHueShift) + Uniform("float", Names::kSaturation) +
                  Uniform("float", Names::kContrast);
    for (const char* name : {Names::kBalance, Names::kLift, Names::kInvGamma, Names::kGain, Names::kSlope, Names::kPower,
                             Names::kOffset, Names::kChannelMixerRed, Names::kChannelMixerGreen, Names::kChannelMixerBlue})
        body += Uniform("vec4", name);
    body += Uniform("sampler2D", Names::kCurves) + kSrgbFunctions;
    // A curve at t from its 128 samples at i / 128; past the last sample the last segment goes on, so a
    // diagonal curve gives 1 at 1.
    body += string("float Curve(float t, int row, int channel) {\n"
                   "    float x = clamp(t, 0.0, 1.0) * 128.0;\n"
                   "    int i = min(int(floor(x)), 126);\n"
                   "    float a = texelFetch(") + Names::kCurves + ", ivec2(i, row), 0)[channel];\n"
            "    float b = texelFetch(" + Names::kCurves + ", ivec2(i + 1, row), 0)[channel];\n"
            "    return a + (b - a) * (x - float(i));\n}\n"
            "float Hue(vec3 c) {\n"
            "    float high = max(c.r, max(c.g, c.b));\n"
            "    float range = high - min(c.r, min(c.g, c.b));\n"
            "    if (range <= 0.0) return 0.0;\n"
            "    float h = high == c.r ? (c.g - c.b) / range : high == c.g ? 2.0 + (c.b - c.r) / range\n"
            "                                                            : 4.0 + (c.r - c.g) / range;\n"
            "    return fract(h / 6.0);\n}\n"
            "vec3 RotateHue(vec3 c, float shift) {\n"
            "    float high = max(c.r, max(c.g, c.b));\n"
            "    float low = min(c.r, min(c.g, c.b));\n"
            "    if (high <= low) return c;\n"
            "    float h = fract(Hue(c) + shift);\n"
            "    vec3 k = clamp(abs(fract(vec3(h) + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);\n"
            "    return low + (high - low) * k;\n}\n";
    body += string("#ifdef ") + Names::kTonemappingNeutral + "\n"
            "vec3 NeutralCurve(vec3 x, float a, float b, float c, float d, float e, float f) {\n"
                "    return ((x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f)) - e / f;\n}\n"
                "vec3 Neutral(vec3 x) {\n"
                "    vec4 p1 = " + Names::kNeutralTonemapperParams1 + ";\n"
                "    vec4 p2 = " + Names::kNeutralTonemapperParams2 + ";\n"
                "    float whiteScale = 1.0 / NeutralCurve(vec3(p2.z), p1.x, p1.y, p1.z, p1.w, p2.x, p2.y).x;\n"
                "    x = NeutralCurve(x * whiteScale, p1.x, p1.y, p1.z, p1.w, p2.x, p2.y) * whiteScale;\n"
                "    return x / max(p2.w, 1e-4);\n}\n#endif\n";
    body += string("void main() {\n"
                   "    vec2 uv = vUV - ") + Names::kLutParams + ".yz;\n"
            "    vec3 c;\n"
            "    c.r = fract(uv.x * " + Names::kLutParams + ".x);\n"
            "    c.b = uv.x - c.r / " + Names::kLutParams + ".x;\n"
            "    c.g = uv.y;\n"
            "    c = clamp(c * " + Names::kLutParams + ".w, 0.0, 1.0);\n"
            "    if (" + Names::kBalance + ".rgb != vec3(1.0))\n"
            "        c = LinearToSrgb(SrgbToLinear(c) * " + Names::kBalance + ".rgb);\n"
            "    c = vec3(dot(c, " + Names::kChannelMixerRed + ".rgb), dot(c, " + Names::kChannelMixerGreen +
            ".rgb), dot(c, " + Names::kChannelMixerBlue + ".rgb));\n"
            "    float hue = Hue(c);\n"
            "    float hueShift = " + Names::kHueShift + " + Curve(hue, 0, 0) - 0.5;\n"
            "    if (abs(hueShift) > 1.0 / 512.0) {\n        c = RotateHue(c, hueShift);\n        hue = Hue(c);\n    }\n"
            "    float luma = dot(c, vec3(" + std::to_string(Names::kLumaR) + ", " + std::to_string(Names::kLumaG) + ", " +
            std::to_string(Names::kLumaB) + "));\n"
            "    float high = max(c.r, max(c.g, c.b));\n"
            "    float chroma = high > 0.0 ? (high - min(c.r, min(c.g, c.b))) / high : 0.0;\n"
            "    float saturation = " + Names::kSaturation + " * 2.0 * Curve(hue, 0, 1) * 2.0 * Curve(chroma, 0, 2)\n"
            "                     * 2.0 * Curve(luma, 0, 3);\n"
            "    c = vec3(luma) + (c - vec3(luma)) * saturation;\n"
            "    c = (c - 0.5) * " + Names::kContrast + " + 0.5;\n"
            "    c = pow(max(c * " + Names::kSlope + ".rgb + " + Names::kOffset + ".rgb, 0.0), " + Names::kPower + ".rgb);\n"
            "    c = " + Names::kGain + ".rgb * (c + " + Names::kLift + ".rgb * (1.0 - c));\n"
            "    c = pow(max(c, 0.0), " + Names::kInvGamma + ".rgb);\n"
            "    c = vec3(Curve(Curve(c.r, 1, 3), 1, 0), Curve(Curve(c.g, 1, 3), 1, 1), Curve(Curve(c.b, 1, 3), 1, 2));\n"
            "#if defined(" + Names::kTonemappingFilmic + ")\n"
            "    vec3 x = SrgbToLinear(c);\n"
            "    c = LinearToSrgb((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14));\n"
            "#elif defined(" + Names::kTonemappingNeutral + ")\n"
            "    c = LinearToSrgb(Neutral(SrgbToLinear(c)));\n#endif\n"
            "    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);\n}\n";
    return body;
}

string BlitFragment()
{
    return string("uniform lowp sampler2D ") + Names::kMainTex + ";\nvoid main() { fragColor = texture(" +
           Names::kMainTex + ", vUV); }\n";
}

// Every keyword combination the pass is drawn with, the plain one first.
std::vector<ShaderVariant> Variants(const std::vector<std::vector<string>>& keywordSets, string (*fragment)())
{
    std::vector<ShaderVariant> variants;
    const string body = fragment();
    for (const std::vector<string>& keywords : keywordSets)
        variants.push_back({keywords, Text(keywords, body)});
    return variants;
}
} // namespace

const std::vector<ShaderText>& GetShaderTexts()
{
    static const std::vector<ShaderText> texts = {
        {Names::kUberShader,
         Variants({{},
                   {Names::kGammaSpace},
                   {Names::kColorGrading},
                   {Names::kColorGrading, Names::kGammaSpace},
                   {Names::kColorGradingLogView},
                   {Names::kColorGradingLogView, Names::kGammaSpace}},
                  &UberFragment),
         {Names::kLogLutParams},
         {Names::kMainTex, Names::kAutoExposure, Names::kLogLut}},
        {Names::kLutGenerator,
         Variants({{}, {Names::kTonemappingFilmic}, {Names::kTonemappingNeutral}}, &GeneratorFragment),
         {},
         {Names::kCurves}},
        {Names::kBlit, Variants({{}}, &BlitFragment), {}, {Names::kMainTex}},
    };
    return texts;
}
} // namespace PostProcessing::Shaders
