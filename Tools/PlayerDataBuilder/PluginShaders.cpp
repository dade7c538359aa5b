#include "Tools/PlayerDataBuilder/PluginShaders.h"

#include "Libraries/Plugins/Highlight/GlowShaderNames.h"

#include <string>

namespace PluginShadersCpp
{
using namespace OstrevanPlugins::GlowShaderNames;

// The device's blend factor numbers.
constexpr float kBlendZero = 0.0f;
constexpr float kBlendOne = 1.0f;
constexpr float kBlendOneMinusDstAlpha = 8.0f;
constexpr float kDepthLessEqual = 4.0f;

constexpr const char* kObjectVertex =
    "#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
    "void main() { vUV = _glesMultiTexCoord0;\n"
    "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n#endif\n";
// Blits draw their quad through the same matrices.
constexpr const char* kScreenVertex = kObjectVertex;

// Without the see-through keyword a fragment behind the scene's surface (the camera's depth texture at
// the same pixel; the highlight buffer has the camera's size) is dropped.
std::string FlatColourText(bool transparent, bool seeThrough)
{
    std::string text = "#version 300 es\n";
    if (seeThrough)
        text += std::string("#define ") + kSeeThroughKeyword + "\n";
    text += kObjectVertex;
    text += "#ifdef FRAGMENT\nprecision mediump float;\nuniform mediump vec4 _Color;\n"
            "uniform highp sampler2D _CameraDepthTexture;\n";
    if (transparent)
        text += "uniform lowp sampler2D _MainTex;\nuniform mediump float _Cutoff;\n";
    text += "in highp vec2 vUV;\nout mediump vec4 fragColor;\nvoid main() {\n";
    if (transparent)
        text += "if (texture(_MainTex, vUV).a < _Cutoff) discard;\n";
    text += std::string("#ifndef ") + kSeeThroughKeyword +
            "\nhighp float scene = texelFetch(_CameraDepthTexture, ivec2(gl_FragCoord.xy), 0).r;\n"
            "if (gl_FragCoord.z > scene + 0.0001) discard;\n#endif\n"
            "fragColor = vec4(_Color.rgb * _Color.a, _Color.a);\n}\n#endif\n";
    return text;
}

BuiltinShaderPass FlatColourPass(bool transparent)
{
    BuiltinShaderPass pass;
    pass.source = FlatColourText(transparent, false);
    pass.variants.push_back({{kSeeThroughKeyword}, FlatColourText(transparent, true)});
    pass.depthTest = kDepthLessEqual;
    pass.depthWrite = true;
    pass.cullingProperty = kCull;
    return pass;
}

// Four taps around the texel at "_Offset" texels: diagonal without a keyword, along the axes with the
// straight keyword, all eight with the all-directions keyword; their sum scaled by "_Intensity" (the
// eight taps at half the weight).
std::string BlurText(const char* keyword)
{
    std::string text = "#version 300 es\n";
    if (keyword != nullptr)
        text += std::string("#define ") + keyword + "\n";
    text += kScreenVertex;
    text += std::string("#ifdef FRAGMENT\nprecision mediump float;\nuniform lowp sampler2D _MainTex;\n"
                        "uniform highp float _Offset;\nuniform mediump float _Intensity;\n"
                        "in highp vec2 vUV;\nout mediump vec4 fragColor;\n"
                        "void main() {\nhighp vec2 step = (_Offset + 0.5) / vec2(textureSize(_MainTex, 0));\n"
                        "mediump vec4 sum = vec4(0.0);\n"
                        "#if defined(") + kStraightDirectionsKeyword + ") || defined(" + kAllDirectionsKeyword + ")\n"
            "sum += texture(_MainTex, vUV + vec2(step.x, 0.0)) + texture(_MainTex, vUV - vec2(step.x, 0.0));\n"
            "sum += texture(_MainTex, vUV + vec2(0.0, step.y)) + texture(_MainTex, vUV - vec2(0.0, step.y));\n"
            "#endif\n#ifndef " + kStraightDirectionsKeyword + "\n"
            "sum += texture(_MainTex, vUV + step) + texture(_MainTex, vUV - step);\n"
            "sum += texture(_MainTex, vUV + vec2(step.x, -step.y)) + texture(_MainTex, vUV + vec2(-step.x, step.y));\n"
            "#endif\n#ifdef " + kAllDirectionsKeyword + "\nsum *= 0.5;\n#endif\n"
            "fragColor = sum * _Intensity;\n}\n#endif\n";
    return text;
}

BuiltinShaderPass BlurPass()
{
    BuiltinShaderPass pass;
    pass.source = BlurText(nullptr);
    pass.variants.push_back({{kStraightDirectionsKeyword}, BlurText(kStraightDirectionsKeyword)});
    pass.variants.push_back({{kAllDirectionsKeyword}, BlurText(kAllDirectionsKeyword)});
    return pass;
}

std::string CopyText(const char* sample)
{
    return std::string("#version 300 es\n") + kScreenVertex +
           "#ifdef FRAGMENT\nprecision mediump float;\nuniform lowp sampler2D _MainTex;\n"
           "in highp vec2 vUV;\nout mediump vec4 fragColor;\nvoid main() { fragColor = " +
           sample + "; }\n#endif\n";
}

// The blurred glow kept only where the highlight buffer holds nothing: the source times one minus the
// target's alpha.
BuiltinShaderPass CutPass()
{
    BuiltinShaderPass pass;
    pass.source = CopyText("texture(_MainTex, vUV)");
    pass.srcBlend = kBlendOneMinusDstAlpha;
    pass.destBlend = kBlendZero;
    return pass;
}

// The glow (premultiplied) over the camera's image; an empty highlight buffer leaves the image as it is.
std::string CompositeText()
{
    return std::string("#version 300 es\n") + kScreenVertex +
           "#ifdef FRAGMENT\nprecision mediump float;\nuniform lowp sampler2D _MainTex;\n"
           "uniform lowp sampler2D " + kHighlightTexture + ";\n"
           "in highp vec2 vUV;\nout mediump vec4 fragColor;\nvoid main() {\n"
           "mediump vec4 image = texture(_MainTex, vUV);\n"
           "mediump vec4 glow = min(texture(" + kHighlightTexture + ", vUV), vec4(1.0));\n"
           "fragColor = vec4(image.rgb * (1.0 - glow.a) + glow.rgb, image.a);\n}\n#endif\n";
}

BuiltinShaderPass ScreenPass(std::string source)
{
    BuiltinShaderPass pass;
    pass.source = std::move(source);
    pass.srcBlend = kBlendOne;
    pass.destBlend = kBlendZero;
    return pass;
}
} // namespace PluginShadersCpp

std::vector<BuiltinShaderSource> PluginShaderSources()
{
    using namespace PluginShadersCpp;
    // The second pass of the mip effect reads the intermediate's full level and the next one down.
    const char* mipRead = "mix(textureLod(_MainTex, vUV, 0.0), textureLod(_MainTex, vUV, 1.0), 0.5)";
    return {
        {"Glow-Opaque.shader", 10780, kOpaqueShader, {FlatColourPass(false)}, {kColor}, {}, {{kCull, 2.0f}}},
        {"Glow-Transparent.shader", 10781, kTransparentShader, {FlatColourPass(true)}, {kColor}, {kMainTexture},
         {{kCull, 2.0f}, {kCutoff, 0.5f}}},
        {"Glow-Blur.shader", 10782, kBlurShader, {BlurPass()}, {}, {kMainTexture}, {{kOffset, 0.0f}, {kIntensity, 0.3f}}},
        {"Glow-Cut.shader", 10783, kCutShader, {CutPass()}, {}, {kMainTexture}},
        {"Glow-Composite.shader", 10784, kCompositeShader, {ScreenPass(CompositeText())}, {},
         {kMainTexture, kHighlightTexture}},
        {"ScreenEffects-MipWrite.shader", 10785, kMipFirstPassShader, {ScreenPass(CopyText("texture(_MainTex, vUV)"))},
         {}, {kMainTexture}},
        {"ScreenEffects-MipRead.shader", 10786, kMipSecondPassShader, {ScreenPass(CopyText(mipRead))}, {},
         {kMainTexture}},
    };
}
