#include "Packages/PostProcessing/Shaders/PostProcessingShaders.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "Packages/PostProcessing/Shaders/ShaderTextParts.h"

#include <string>

namespace PostProcessing::Shaders
{
namespace
{
namespace Names = ShaderNames;
using std::string;
using Parts::Text;
using Parts::Uniform;
using Parts::Variants;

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


// The lookup of a strip table of h x h x h cells laid out h * h wide and h high: p is (1 / width,
// 1 / height, h - 1), uvw the encoded colour; the two nearest slices blended.
constexpr const char* kStripLookup =
    "vec3 LookupStrip(sampler2D table, vec3 uvw, vec3 p) {\n"
    "    uvw = clamp(uvw, 0.0, 1.0);\n"
    "    uvw.z *= p.z;\n"
    "    float slice = floor(uvw.z);\n"
    "    vec2 uv = uvw.xy * p.z * p.xy + p.xy * 0.5;\n"
    "    uv.x += slice * p.y;\n"
    "    return mix(texture(table, uv).rgb, texture(table, uv + vec2(p.y, 0.0)).rgb, uvw.z - slice);\n}\n";

// Grain and dithering on the display-encoded colour, shared by the uber and the FXAA passes; each runs
// only while its parameter is set (the grain's intensity, the dithering's scale). The grain texture
// holds noise about 0, weighted down on bright pixels by the luminance contribution; the dithering
// texture's alpha is uniform noise, shaped to a triangular distribution one 8-bit step wide.
string FinalEffects()
{
    return Uniform("sampler2D", Names::kGrainTex) + Uniform("vec4", Names::kGrainParams1) +
           Uniform("vec4", Names::kGrainParams2) + Uniform("sampler2D", Names::kDitheringTex) +
           Uniform("vec4", Names::kDitheringCoords) +
           "vec3 FinalEffects(vec3 encoded, vec2 uv) {\n"
           "    if (" + Names::kGrainParams1 + ".y > 0.0) {\n"
           "        vec3 grain = texture(" + Names::kGrainTex + ", uv * " + Names::kGrainParams2 + ".xy + " +
           Names::kGrainParams2 + ".zw).rgb;\n"
           "        float lum = 1.0 - sqrt(dot(clamp(encoded, 0.0, 1.0), vec3(" + std::to_string(Names::kLumaR) + ", " +
           std::to_string(Names::kLumaG) + ", " + std::to_string(Names::kLumaB) + ")));\n"
           "        lum = mix(1.0, lum, " + Names::kGrainParams1 + ".x);\n"
           "        encoded += encoded * grain * " + Names::kGrainParams1 + ".y * lum;\n    }\n"
           "    if (" + Names::kDitheringCoords + ".x > 0.0) {\n"
           "        float noise = texture(" + Names::kDitheringTex + ", uv * " + Names::kDitheringCoords + ".xy + " +
           Names::kDitheringCoords + ".zw).a * 2.0 - 1.0;\n"
           "        noise = sign(noise) * (1.0 - sqrt(1.0 - abs(noise)));\n"
           "        encoded += noise / 255.0;\n    }\n"
           "    return encoded;\n}\n";
}

// The bloom pyramid's 3 x 3 tent up-sample, its taps sampleScale texels apart.
constexpr const char* kUpsampleTent =
    "vec3 UpsampleTent(sampler2D tex, vec2 uv, float sampleScale) {\n"
    "    vec4 d = vec4(1.0, 1.0, -1.0, 0.0) * (1.0 / vec2(textureSize(tex, 0))).xyxy * sampleScale;\n"
    "    vec3 s = texture(tex, uv - d.xy).rgb;\n"
    "    s += texture(tex, uv - d.wy).rgb * 2.0;\n"
    "    s += texture(tex, uv - d.zy).rgb;\n"
    "    s += texture(tex, uv + d.zw).rgb * 2.0;\n"
    "    s += texture(tex, uv).rgb * 4.0;\n"
    "    s += texture(tex, uv + d.xw).rgb * 2.0;\n"
    "    s += texture(tex, uv + d.zy).rgb;\n"
    "    s += texture(tex, uv + d.wy).rgb * 2.0;\n"
    "    s += texture(tex, uv + d.xy).rgb;\n"
    "    return s * (1.0 / 16.0);\n}\n";

// Pass 0 of the uber shader: chromatic aberration on the source; then, on the linear colour, the
// exposure (the auto-exposure texture times the post exposure), depth of field (the half-size blur
// mixed in as the circle of confusion grows, or in the focus-plane view the circle as colour: red near,
// green in focus, blue far), bloom with its lens dirt and the vignette; then, on the display-encoded colour, the graded colour from the baked table (or, in the
// log view, the table's input as it is), the user table, grain and dithering. In gamma colour space the
// source is display-encoded already; in linear space it is encoded before the lookups and decoded
// after them. Without exposure, bloom or vignette the colour is not taken through the linear form.
// With colour grading alone (its keyword) the variant holds only the post exposure and the table.
string UberFragment()
{
    string body = string("uniform lowp sampler2D ") + Names::kMainTex + ";\n" + Uniform("sampler2D", Names::kAutoExposure) +
                  "#if defined(" + Names::kColorGrading + ") || defined(" + Names::kColorGradingLogView + ")\n" +
                  Uniform("sampler2D", Names::kLogLut) + Uniform("vec4", Names::kLogLutParams) +
                  Uniform("float", Names::kExposureEV) + "#endif\n" + Uniform("sampler2D", Names::kBloomTex) +
                  Uniform("vec4", Names::kBloomSettings) + Uniform("sampler2D", Names::kBloomDirtTex) +
                  Uniform("float", Names::kBloomDirtIntensity) + Uniform("float", Names::kChromaticAberrationAmount) +
                  Uniform("sampler2D", Names::kChromaticAberrationSpectrum) + Uniform("vec4", Names::kVignetteColor) +
                  Uniform("vec4", Names::kVignetteCenter) + Uniform("vec4", Names::kVignetteSettings) +
                  Uniform("sampler2D", Names::kVignetteMask) + Uniform("float", Names::kVignetteOpacity) +
                  Uniform("sampler2D", Names::kUserLut) + Uniform("vec4", Names::kUserLutParams) +
                  Uniform("sampler2D", Names::kDepthOfFieldTex) + Uniform("sampler2D", Names::kDepthOfFieldCoCTex) +
                  Uniform("vec4", Names::kDepthOfFieldParams) + Uniform("float", Names::kDepthOfFieldView) + kSrgbFunctions +
                  kStripLookup + kUpsampleTent + FinalEffects();
    // Three taps from the pixel towards the centre, the farther the nearer the edge, each weighted by
    // its texel of the spectral lookup.
    body += string("vec3 ChromaticAberration(vec2 uv) {\n"
                   "    vec2 coords = 2.0 * uv - 1.0;\n"
                   "    vec2 delta = -coords * dot(coords, coords) * ") + Names::kChromaticAberrationAmount + " / 3.0;\n"
            "    vec3 sum = vec3(0.0);\n    vec3 weights = vec3(0.0);\n    vec2 at = uv;\n"
            "    for (int i = 0; i < 3; ++i) {\n"
            "        vec3 w = texture(" + Names::kChromaticAberrationSpectrum + ", vec2((float(i) + 0.5) / 3.0, 0.5)).rgb;\n"
            "        sum += texture(" + Names::kMainTex + ", at).rgb * w;\n"
            "        weights += w;\n        at += delta;\n    }\n"
            "    return sum / max(weights, vec3(1e-4));\n}\n";
    // Classic: the distance from the centre (its x scaled by the aspect ratio when rounded) raised to the
    // roundness exponent; the factor pow(1 - |d|^2, smoothness) mixes the vignette colour in.
    body += string("vec3 ClassicVignette(vec2 uv) {\n"
                   "    vec2 size = vec2(textureSize(") + Names::kMainTex + ", 0));\n"
            "    vec4 s = " + Names::kVignetteSettings + ";\n"
            "    vec2 d = abs(uv - " + Names::kVignetteCenter + ".xy) * s.x;\n"
            "    d.x *= mix(1.0, size.x / size.y, s.w);\n"
            "    d = pow(d, vec2(s.z));\n"
            "    float f = pow(clamp(1.0 - dot(d, d), 0.0, 1.0), s.y);\n"
            "    return mix(" + Names::kVignetteColor + ".rgb, vec3(1.0), f);\n}\n"
            "vec3 MaskedVignette(vec2 uv) {\n"
            "    float f = texture(" + Names::kVignetteMask + ", uv).a;\n"
            "    return mix(vec3(1.0), mix(" + Names::kVignetteColor + ".rgb, vec3(1.0), f), " + Names::kVignetteOpacity +
            ");\n}\n";
    body += string("void main() {\n"
                   "    vec4 color = texture(") + Names::kMainTex + ", vUV);\n"
            "#ifdef " + Names::kColorGradingAlone + "\n    float exposure = 1.0;\n#else\n"
            "    if (" + Names::kChromaticAberrationAmount + " > 0.0)\n        color.rgb = ChromaticAberration(vUV);\n"
            "    float exposure = texture(" + Names::kAutoExposure + ", vUV).r;\n#endif\n"
            "#if defined(" + Names::kColorGrading + ") || defined(" + Names::kColorGradingLogView + ")\n"
            "    exposure *= " + Names::kExposureEV + ";\n#endif\n"
            "#ifdef " + Names::kGammaSpace + "\n    vec3 encoded = color.rgb;\n#else\n"
            "    vec3 encoded = LinearToSrgb(color.rgb);\n#endif\n"
            "#ifdef " + Names::kColorGradingAlone + "\n"
            "    if (exposure != 1.0)\n        encoded = LinearToSrgb(SrgbToLinear(encoded) * exposure);\n#else\n"
            "    bool bloom = " + Names::kBloomSettings + ".y > 0.0;\n"
            "    bool classic = " + Names::kVignetteSettings + ".x > 0.0;\n"
            "    bool masked = " + Names::kVignetteOpacity + " > 0.0;\n"
            "    bool dof = " + Names::kDepthOfFieldParams + ".z > 0.0;\n"
            "    if (exposure != 1.0 || bloom || classic || masked || dof) {\n"
            "        vec3 linear = SrgbToLinear(encoded) * exposure;\n"
            "        if (dof) {\n"
            "            float coc = (texture(" + Names::kDepthOfFieldCoCTex + ", vUV).r - 0.5) * 2.0;\n"
            "            vec4 blurred = texture(" + Names::kDepthOfFieldTex + ", vUV);\n"
            "            if (" + Names::kDepthOfFieldView + " > 0.0)\n"
            "                linear = vec3(max(-coc, 0.0), 1.0 - abs(coc), max(coc, 0.0)) * dot(linear, vec3(0.3333));\n"
            "            else\n"
            "                linear = mix(linear, blurred.rgb * exposure, smoothstep(0.0, 0.25, abs(coc)));\n"
            "        }\n"
            "        if (bloom) {\n"
            "            vec3 b = UpsampleTent(" + Names::kBloomTex + ", vUV, " + Names::kBloomSettings + ".x) * " +
            Names::kBloomSettings + ".y;\n"
            "            linear += b;\n"
            "            if (" + Names::kBloomDirtIntensity + " > 0.0)\n"
            "                linear += b * texture(" + Names::kBloomDirtTex + ", vUV).rgb * " + Names::kBloomDirtIntensity + ";\n"
            "        }\n"
            "        if (classic)\n            linear *= ClassicVignette(vUV);\n"
            "        if (masked)\n            linear *= MaskedVignette(vUV);\n"
            "        encoded = LinearToSrgb(linear);\n    }\n#endif\n"
            "#if defined(" + Names::kColorGrading + ")\n    encoded = LookupStrip(" + Names::kLogLut + ", encoded, " +
            Names::kLogLutParams + ".xyz);\n#endif\n"
            "#ifndef " + Names::kColorGradingAlone + "\n    if (" + Names::kUserLutParams + ".w > 0.0) {\n"
            "        vec3 c = clamp(encoded, 0.0, 1.0);\n"
            "        encoded = mix(c, LookupStrip(" + Names::kUserLut + ", c, " + Names::kUserLutParams + ".xyz), " +
            Names::kUserLutParams + ".w);\n    }\n"
            "    encoded = FinalEffects(encoded, vUV);\n#endif\n"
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

// The bloom pyramid's passes by the pass index: 0 the prefilter (a 4 x 4 box down to half size, times
// the exposure, through the soft-knee threshold), 1 the first down-sample, 2 the further ones (both the
// same box; with anti-flicker the first weights each tap by 1 / (1 + its brightness), so single bright
// texels do not flash), 3 the tent up-sample added to the base level.
string BloomFragment(int pass)
{
    string body = string("uniform highp sampler2D ") + Names::kMainTex + ";\n";
    if (pass == 0)
        body += Uniform("sampler2D", Names::kAutoExposure) + Uniform("float", Names::kThreshold) +
                Uniform("vec4", Names::kCurve) + Uniform("float", Names::kPrefilterOffs);
    if (pass == 3)
        body += Uniform("sampler2D", Names::kBaseTex) + Uniform("float", Names::kSampleScale) + kUpsampleTent;
    body += "vec3 Tap(vec2 uv, out float weight) {\n"
            "    vec3 c = texture(" + string(Names::kMainTex) + ", uv).rgb;\n"
            "#ifdef " + Names::kAntiFlicker + "\n"
            "    weight = 1.0 / (1.0 + max(c.r, max(c.g, c.b)));\n#else\n    weight = 1.0;\n#endif\n"
            "    return c * weight;\n}\n"
            "vec3 Downsample(vec2 uv) {\n"
            "    vec4 d = vec4(-1.0, -1.0, 1.0, 1.0) * (1.0 / vec2(textureSize(" + Names::kMainTex + ", 0))).xyxy;\n"
            "    float w0, w1, w2, w3;\n"
            "    vec3 s = Tap(uv + d.xy, w0) + Tap(uv + d.zy, w1) + Tap(uv + d.xw, w2) + Tap(uv + d.zw, w3);\n"
            "    return s / (w0 + w1 + w2 + w3);\n}\n";
    body += "void main() {\n";
    switch (pass)
    {
    case 0:
        body += string("    vec2 uv = vUV + (1.0 / vec2(textureSize(") + Names::kMainTex + ", 0))) * " +
                Names::kPrefilterOffs + ";\n"
                "    vec3 c = Downsample(uv) * texture(" + Names::kAutoExposure + ", vUV).r;\n"
                "    c = min(c, vec3(65000.0));\n"
                "    float br = max(c.r, max(c.g, c.b));\n"
                "    float rq = clamp(br - " + Names::kCurve + ".x, 0.0, " + Names::kCurve + ".y);\n"
                "    rq = " + Names::kCurve + ".z * rq * rq;\n"
                "    c *= max(rq, br - " + Names::kThreshold + ") / max(br, 1e-5);\n"
                "    fragColor = vec4(c, 0.0);\n";
        break;
    case 1:
    case 2:
        body += "    fragColor = vec4(Downsample(vUV), 0.0);\n";
        break;
    default:
        body += string("    vec3 base = texture(") + Names::kBaseTex + ", vUV).rgb;\n"
                "    fragColor = vec4(base + UpsampleTent(" + Names::kMainTex + ", vUV, " + Names::kSampleScale +
                "), 0.0);\n";
        break;
    }
    return body + "}\n";
}

// The grain generator's passes, drawn into the 192 x 192 half-float grain texture: noise about 0 per
// texel from a hash of its position and the phase, one value for the three channels (pass 0) or one
// each (pass 1).
string GrainGeneratorFragment(int pass)
{
    string body = Uniform("float", Names::kPhase) +
                  "float Noise(vec2 p) {\n"
                  "    return fract(sin(dot(p, vec2(12.9898, 78.233)) + fract(" + Names::kPhase +
                  ") * 6.2831853) * 43758.5453) - 0.5;\n}\n"
                  "void main() {\n    vec2 p = floor(gl_FragCoord.xy);\n";
    body += pass == 0 ? "    fragColor = vec4(vec3(Noise(p)), 1.0);\n"
                      : "    fragColor = vec4(Noise(p), Noise(p + 193.0), Noise(p + 389.0), 1.0);\n";
    return body + "}\n";
}

// FXAA, pass 0: where the local luma contrast of the pixel and its four neighbours is below the larger
// of the minimum (quality z) and the threshold (quality y) times the brightest, the pixel is kept as it
// is, so flat areas pass through exactly. On an edge the pixel is sampled part way towards the neighbour
// across the edge: the sub-pixel amount (quality x) of the contrast to the 3 x 3 average, at least a
// quarter texel. Grain and dithering follow.
string FxaaFragment()
{
    string body = string("uniform highp sampler2D ") + Names::kMainTex + ";\n" +
                  Uniform("vec4", Names::kFxaaQualitySettings) + Uniform("vec4", Names::kFxaaConsoleSettings) +
                  FinalEffects();
    body += string("float Luma(vec2 uv) { return dot(texture(") + Names::kMainTex +
            ", uv).rgb, vec3(0.299, 0.587, 0.114)); }\n"
            "void main() {\n"
            "    vec2 t = 1.0 / vec2(textureSize(" + Names::kMainTex + ", 0));\n"
            "    vec4 color = texture(" + Names::kMainTex + ", vUV);\n"
            "    vec4 q = " + Names::kFxaaQualitySettings + ";\n"
            "    float m = dot(color.rgb, vec3(0.299, 0.587, 0.114));\n"
            "    float n = Luma(vUV + vec2(0.0, t.y));\n    float s = Luma(vUV - vec2(0.0, t.y));\n"
            "    float e = Luma(vUV + vec2(t.x, 0.0));\n    float w = Luma(vUV - vec2(t.x, 0.0));\n"
            "    float high = max(m, max(max(n, s), max(e, w)));\n"
            "    float range = high - min(m, min(min(n, s), min(e, w)));\n"
            "    if (range >= max(q.z, high * q.y)) {\n"
            "        float ne = Luma(vUV + t);\n        float sw = Luma(vUV - t);\n"
            "        float nw = Luma(vUV + vec2(-t.x, t.y));\n        float se = Luma(vUV + vec2(t.x, -t.y));\n"
            "        float average = (2.0 * (n + s + e + w) + ne + nw + se + sw) / 12.0;\n"
            "        float sub = smoothstep(0.0, 1.0, clamp(abs(average - m) / range, 0.0, 1.0));\n"
            "        float blend = max(sub * sub * q.x, 0.25);\n"
            "        float edgeH = abs(n + s - 2.0 * m) * 2.0 + abs(ne + se - 2.0 * e) + abs(nw + sw - 2.0 * w);\n"
            "        float edgeV = abs(e + w - 2.0 * m) * 2.0 + abs(ne + nw - 2.0 * n) + abs(se + sw - 2.0 * s);\n"
            "        bool horizontal = edgeH >= edgeV;\n"
            "        float towards = horizontal ? (abs(n - m) >= abs(s - m) ? t.y : -t.y)\n"
            "                                   : (abs(e - m) >= abs(w - m) ? t.x : -t.x);\n"
            "        vec2 uv = vUV + (horizontal ? vec2(0.0, towards) : vec2(towards, 0.0)) * blend;\n"
            "        color = texture(" + Names::kMainTex + ", uv);\n    }\n"
            "    fragColor = vec4(FinalEffects(color.rgb, vUV), color.a);\n}\n";
    return body;
}

// The bins' storage block and the scale-offset-resolution vector, as the kernel and the passes share them:
// bin i counts the texels whose log2 luminance l gives floor(clamp(l * scale + offset, 0, 1) * 63) = i.
string HistogramDeclarations(const char* access)
{
    return string("layout(std430) ") + access + " buffer " + Names::kHistogram + " { highp uint bins[64]; };\n" +
           Uniform("vec4", Names::kScaleOffsetRes);
}

// The eye adaptation's passes (GLSL ES 3.10, for the storage block) by the pass index: 0 progressive, 1
// fixed, 2 the histogram picture. The average luminance leaves out the darkest low and the brightest
// high fraction of the texels, each bin standing for its centre's luminance, clamped to the minimum and
// maximum; the exposure is the key value over it (with the dynamic key, a key from the luminance
// itself). Progressive adaptation moves the previous exposure (the source's single texel) towards the
// target by 1 - 2^(-delta time * speed), the speed up or down by the direction.
string EyeAdaptationText(int pass, const std::vector<string>& keywords)
{
    string body = HistogramDeclarations("readonly") + Uniform("vec4", Names::kEyeParams) +
                  Uniform("vec4", Names::kEyeSpeed) + Uniform("float", Names::kExposureCompensation) +
                  Uniform("float", Names::kDebugWidth) + Uniform("float", Names::kEyeDeltaTime) +
                  "uniform highp sampler2D " + Names::kMainTex + ";\n";
    // The bin index at highp: a fragment stage's default int is mediump, which would carry the bin
    // centre's arithmetic at half precision (three decimal digits) into the exposure.
    body += string("float BinLuminance(highp int i) {\n"
                   "    return exp2(((float(i) + 0.5) / 63.0 - ") + Names::kScaleOffsetRes + ".y) / " +
            Names::kScaleOffsetRes + ".x);\n}\n"
            "float TargetExposure() {\n"
            "    float total = 0.0;\n"
            "    for (int i = 0; i < 64; ++i) total += float(bins[i]);\n"
            "    float low = total * " + Names::kEyeParams + ".x;\n"
            "    float high = total * " + Names::kEyeParams + ".y;\n"
            "    float seen = 0.0;\n    float sum = 0.0;\n    float count = 0.0;\n"
            "    for (int i = 0; i < 64; ++i) {\n"
            "        float v = float(bins[i]);\n"
            "        float kept = clamp(min(seen + v, high) - max(seen, low), 0.0, v);\n"
            "        sum += kept * BinLuminance(i);\n        count += kept;\n        seen += v;\n    }\n"
            "    float average = clamp(count > 0.0 ? sum / count : 1.0, " + Names::kEyeParams + ".z, " +
            Names::kEyeParams + ".w);\n"
            "#ifdef " + Names::kAutoKeyValue + "\n"
            "    float key = 1.03 - 2.0 / (2.0 + log2(average + 1.0) / log2(10.0));\n#else\n"
            "    float key = " + Names::kExposureCompensation + ";\n#endif\n"
            "    return key / average;\n}\n"
            "void main() {\n";
    switch (pass)
    {
    case 0:
        body += string("    float previous = texture(") + Names::kMainTex + ", vec2(0.5)).r;\n"
                "    float target = TargetExposure();\n"
                "    float speed = target > previous ? " + Names::kEyeSpeed + ".y : " + Names::kEyeSpeed + ".x;\n"
                "    fragColor = vec4(previous + (target - previous) * (1.0 - exp2(-" + Names::kEyeDeltaTime +
                " * speed)));\n";
        break;
    case 1:
        body += "    fragColor = vec4(TargetExposure());\n";
        break;
    default:
        body += string("    int bin = clamp(int(vUV.x * 64.0), 0, 63);\n"
                       "    float highest = 1.0;\n"
                       "    for (int i = 0; i < 64; ++i) highest = max(highest, float(bins[i]));\n"
                       "    float bar = float(bins[bin]) / highest;\n"
                       "    fragColor = vUV.y < bar ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 0.5);\n");
        break;
    }
    body += "}\n";
    return "#version 310 es\n" + Defines(keywords) + VertexStage() + Fragment(body);
}

PassVariants EyeAdaptationVariants(int pass)
{
    PassVariants variants;
    for (const std::vector<string>& keywords : {std::vector<string>{}, std::vector<string>{Names::kAutoKeyValue}})
        variants.push_back({keywords, EyeAdaptationText(pass, keywords)});
    return variants;
}

// The temporal resolve (passes 0 and 1, perspective and orthographic: the same blend here) writes the
// destination and the new history at once. The jitter is taken out of the frame's coordinates; the
// history, found along the pixel's motion, is clamped to the colours around the pixel (so stale colours
// do not ghost) and blended in by the stationary weight, moving to the motion weight as the motion's
// length (times the blend's third parameter) grows; the sharpen parameter lifts the pixel against its
// four neighbours first. Pass 2 copies the source into a fresh history.
string TaaText(int pass)
{
    string text = "#version 300 es\n" + VertexStage() + "#ifdef FRAGMENT\nprecision highp float;\nin highp vec2 vUV;\n";
    if (pass == 2)
        return text + "out mediump vec4 fragColor;\nuniform highp sampler2D " + Names::kMainTex +
               ";\nvoid main() { fragColor = texture(" + Names::kMainTex + ", vUV); }\n#endif\n";
    text += string("layout(location = 0) out mediump vec4 fragColor;\nlayout(location = 1) out mediump vec4 historyColor;\n") +
            "uniform highp sampler2D " + Names::kMainTex + ";\nuniform highp sampler2D " + Names::kTaaHistoryTex +
            ";\nuniform highp sampler2D " + Names::kCameraMotionVectorsTexture + ";\n" +
            Uniform("vec4", Names::kTaaJitter) + Uniform("vec4", Names::kTaaSharpenParameters) +
            Uniform("vec4", Names::kTaaFinalBlendParameters);
    text += string("void main() {\n"
                   "    vec2 t = 1.0 / vec2(textureSize(") + Names::kMainTex + ", 0));\n"
            "    vec2 uv = vUV - " + Names::kTaaJitter + ".xy;\n"
            "    vec4 c = texture(" + Names::kMainTex + ", uv);\n"
            "    vec4 n = texture(" + Names::kMainTex + ", uv + vec2(0.0, t.y));\n"
            "    vec4 s = texture(" + Names::kMainTex + ", uv - vec2(0.0, t.y));\n"
            "    vec4 e = texture(" + Names::kMainTex + ", uv + vec2(t.x, 0.0));\n"
            "    vec4 w = texture(" + Names::kMainTex + ", uv - vec2(t.x, 0.0));\n"
            "    vec4 low = min(c, min(min(n, s), min(e, w)));\n"
            "    vec4 high = max(c, max(max(n, s), max(e, w)));\n"
            "    c = clamp(c + (4.0 * c - n - s - e - w) * 0.25 * " + Names::kTaaSharpenParameters + ".x, 0.0, 65000.0);\n"
            "    vec2 motion = texture(" + Names::kCameraMotionVectorsTexture + ", vUV).xy;\n"
            "    vec4 history = clamp(texture(" + Names::kTaaHistoryTex + ", vUV - motion), low, high);\n"
            "    vec4 b = " + Names::kTaaFinalBlendParameters + ";\n"
            "    float weight = clamp(mix(b.x, b.y, length(motion) * b.z), min(b.x, b.y), max(b.x, b.y));\n"
            "    vec4 result = mix(c, history, weight);\n"
            "    fragColor = result;\n    historyColor = result;\n}\n#endif\n";
    return text;
}

// Depth of field by the pass index. 0: the circle of confusion from the camera's depth (eye depth
// through the engine's depth parameters), (depth - distance) * lens coefficient / depth, stored as 0.5 +
// coc / (2 * largest) in 0..1. 1: that blended with the history (the main texture) by the blend of the
// TAA parameters, read at the jitter's offset. 2: the colour to half size with its signed circle of
// confusion (in screen heights) in alpha. 3 to 6: the bokeh disc of 1 to 4 rings of taps, a tap
// counting where its own circle reaches the pixel. 7: a 2 x 2 tent over the result.
string DepthOfFieldFragment(int pass)
{
    string body = string("uniform highp sampler2D ") + Names::kMainTex + ";\n" + Uniform("float", Names::kDofDistance) +
                  Uniform("float", Names::kDofLensCoeff) + Uniform("float", Names::kDofMaxCoC) +
                  Uniform("float", Names::kDofRcpMaxCoC) + Uniform("float", Names::kDofRcpAspect) +
                  Uniform("sampler2D", Names::kDofCoCTex) + Uniform("vec4", Names::kDofTaaParams) +
                  Uniform("sampler2D", Names::kCameraDepthTexture) + Uniform("vec4", Names::kZBufferParams) +
                  "void main() {\n";
    switch (pass)
    {
    case 0:
        body += string("    float d = texture(") + Names::kCameraDepthTexture + ", vUV).r;\n"
                "    float depth = 1.0 / (" + Names::kZBufferParams + ".z * d + " + Names::kZBufferParams + ".w);\n"
                "    float coc = (depth - " + Names::kDofDistance + ") * " + Names::kDofLensCoeff + " / max(depth, 1e-5);\n"
                "    coc = clamp(coc, -" + Names::kDofMaxCoC + ", " + Names::kDofMaxCoC + ");\n"
                "    fragColor = vec4(coc * 0.5 * " + Names::kDofRcpMaxCoC + " + 0.5);\n";
        break;
    case 1:
        body += string("    float coc = texture(") + Names::kDofCoCTex + ", vUV - " + Names::kDofTaaParams + ".xy).r;\n"
                "    float history = texture(" + Names::kMainTex + ", vUV).r;\n"
                "    fragColor = vec4(mix(coc, history, " + Names::kDofTaaParams + ".z));\n";
        break;
    case 2:
        body += string("    vec4 d = vec4(-0.5, -0.5, 0.5, 0.5) * (1.0 / vec2(textureSize(") + Names::kMainTex + ", 0))).xyxy;\n"
                "    vec3 c = (texture(" + Names::kMainTex + ", vUV + d.xy).rgb + texture(" + Names::kMainTex +
                ", vUV + d.zy).rgb + texture(" + Names::kMainTex + ", vUV + d.xw).rgb + texture(" + Names::kMainTex +
                ", vUV + d.zw).rgb) * 0.25;\n"
                "    float coc = (texture(" + Names::kDofCoCTex + ", vUV).r - 0.5) * 2.0 * " + Names::kDofMaxCoC + ";\n"
                "    fragColor = vec4(c, coc);\n";
        break;
    case 7:
        body += string("    vec4 d = vec4(-0.5, -0.5, 0.5, 0.5) * (1.0 / vec2(textureSize(") + Names::kMainTex + ", 0))).xyxy;\n"
                "    fragColor = (texture(" + Names::kMainTex + ", vUV + d.xy) + texture(" + Names::kMainTex +
                ", vUV + d.zy) + texture(" + Names::kMainTex + ", vUV + d.xw) + texture(" + Names::kMainTex +
                ", vUV + d.zw)) * 0.25;\n";
        break;
    default:
        body += string("    const int rings = ") + std::to_string(pass - 2) + ";\n"
                "    vec4 centre = texture(" + Names::kMainTex + ", vUV);\n"
                "    vec3 sum = centre.rgb;\n    float weights = 1.0;\n"
                "    for (int ring = 1; ring <= rings; ++ring) {\n"
                "        int taps = ring * 7;\n"
                "        float r = float(ring) / float(rings) * " + Names::kDofMaxCoC + ";\n"
                "        for (int i = 0; i < taps; ++i) {\n"
                "            float a = 6.2831853 * float(i) / float(taps);\n"
                "            vec2 offset = vec2(cos(a) * " + Names::kDofRcpAspect + ", sin(a)) * r;\n"
                "            vec4 tap = texture(" + Names::kMainTex + ", vUV + offset);\n"
                "            float w = clamp((abs(tap.a) - r) / max(" + Names::kDofMaxCoC + " / float(rings), 1e-5) + 1.0, 0.0, 1.0);\n"
                "            sum += tap.rgb * w;\n            weights += w;\n        }\n    }\n"
                "    fragColor = vec4(sum / weights, centre.a);\n";
        break;
    }
    return body + "}\n";
}


} // namespace

namespace Parts
{
std::string Uniform(const char* type, const char* name)
{
    return std::string("uniform highp ") + type + " " + name + ";\n";
}

std::string Text(const std::vector<std::string>& keywords, const std::string& fragmentBody)
{
    return "#version 300 es\n" + Defines(keywords) + VertexStage() + Fragment(fragmentBody);
}

// Every keyword combination the pass is drawn with, the plain one first.
PassVariants Variants(const std::vector<std::vector<std::string>>& keywordSets, const std::string& body)
{
    PassVariants variants;
    for (const std::vector<std::string>& keywords : keywordSets)
        variants.push_back({keywords, Text(keywords, body)});
    return variants;
}
} // namespace Parts

const std::vector<ShaderText>& GetShaderTexts()
{
    static const std::vector<ShaderText> texts = {
        {Names::kUberShader,
         {Variants({{},
                    {Names::kGammaSpace},
                    {Names::kColorGrading},
                    {Names::kColorGrading, Names::kGammaSpace},
                    {Names::kColorGradingLogView},
                    {Names::kColorGradingLogView, Names::kGammaSpace},
                    {Names::kColorGrading, Names::kColorGradingAlone},
                    {Names::kColorGrading, Names::kColorGradingAlone, Names::kGammaSpace},
                    {Names::kColorGradingLogView, Names::kColorGradingAlone},
                    {Names::kColorGradingLogView, Names::kColorGradingAlone, Names::kGammaSpace}},
                   UberFragment())},
         {Names::kLogLutParams},
         {Names::kMainTex, Names::kAutoExposure, Names::kLogLut, Names::kBloomTex, Names::kBloomDirtTex,
          Names::kChromaticAberrationSpectrum, Names::kVignetteMask, Names::kUserLut, Names::kGrainTex,
          Names::kDitheringTex}},
        {Names::kLutGenerator,
         {Variants({{}, {Names::kTonemappingFilmic}, {Names::kTonemappingNeutral}}, GeneratorFragment())},
         {},
         {Names::kCurves}},
        {Names::kBlit, {Variants({{}}, BlitFragment())}, {}, {Names::kMainTex}},
        {Names::kBloomShader,
         {Variants({{}, {Names::kAntiFlicker}}, BloomFragment(0)), Variants({{}, {Names::kAntiFlicker}}, BloomFragment(1)),
          Variants({{}}, BloomFragment(2)), Variants({{}}, BloomFragment(3))},
         {},
         {Names::kMainTex, Names::kAutoExposure, Names::kBaseTex}},
        {Names::kGrainGenerator, {Variants({{}}, GrainGeneratorFragment(0)), Variants({{}}, GrainGeneratorFragment(1))}, {}, {}},
        {Names::kFxaaShader,
         {Variants({{}}, FxaaFragment())},
         {},
         {Names::kMainTex, Names::kGrainTex, Names::kDitheringTex}},
        {Names::kEyeAdaptationShader,
         {EyeAdaptationVariants(0), EyeAdaptationVariants(1), EyeAdaptationVariants(2)},
         {},
         {Names::kMainTex}},
        {Names::kDepthOfFieldShader,
         {Variants({{}}, DepthOfFieldFragment(0)), Variants({{}}, DepthOfFieldFragment(1)),
          Variants({{}}, DepthOfFieldFragment(2)), Variants({{}}, DepthOfFieldFragment(3)),
          Variants({{}}, DepthOfFieldFragment(4)), Variants({{}}, DepthOfFieldFragment(5)),
          Variants({{}}, DepthOfFieldFragment(6)), Variants({{}}, DepthOfFieldFragment(7))},
         {},
         {Names::kMainTex, Names::kDofCoCTex}},
        {Names::kTaaShader,
         {PassVariants{{{}, TaaText(0)}}, PassVariants{{{}, TaaText(1)}}, PassVariants{{{}, TaaText(2)}}},
         {},
         {Names::kMainTex, Names::kTaaHistoryTex}},
        {Names::kFogShader, Parts::FogPasses(), {Names::kFogColor}, {Names::kMainTex}},
        {Names::kScreenSpaceReflectionShader, Parts::ReflectionPasses(), {}, {Names::kMainTex}},
        {Names::kMotionBlurShader,
         Parts::MotionBlurPasses(),
         {},
         {Names::kMainTex}},
        // The occlusion is no property of the material: the composite passes read the temporary target the
        // command buffer publishes under its name, which a material default would hide.
        {Names::kAmbientOcclusionShader, Parts::OcclusionPasses(), {}, {Names::kMainTex}},
        {Names::kDebugViewsShader, Parts::DebugViewsPasses(), {}, {Names::kMainTex}},
    };
    return texts;
}

string EyeHistogramKernelText()
{
    return string("#version 310 es\nlayout(local_size_x = 16, local_size_y = 16) in;\n") +
           HistogramDeclarations("") + "uniform highp sampler2D " + Names::kHistogramSource + ";\n" +
           "void main() {\n"
           "    uvec2 p = gl_GlobalInvocationID.xy;\n"
           "    if (float(p.x) >= " + Names::kScaleOffsetRes + ".z || float(p.y) >= " + Names::kScaleOffsetRes +
           ".w) return;\n"
           "    vec3 c = texelFetch(" + Names::kHistogramSource + ", ivec2(p), 0).rgb;\n"
           "    float l = log2(max(dot(c, vec3(" + std::to_string(Names::kLumaR) + ", " + std::to_string(Names::kLumaG) +
           ", " + std::to_string(Names::kLumaB) + ")), 1e-5));\n"
           "    float x = clamp(l * " + Names::kScaleOffsetRes + ".x + " + Names::kScaleOffsetRes + ".y, 0.0, 1.0);\n"
           "    atomicAdd(bins[uint(x * 63.0)], 1u);\n}\n";
}
} // namespace PostProcessing::Shaders
