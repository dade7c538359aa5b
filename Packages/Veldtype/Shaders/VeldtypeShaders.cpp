#include "Packages/Veldtype/Shaders/VeldtypeShaders.h"

#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"

namespace Veldtype::Shaders
{
namespace VeldtypeShadersDetail
{
std::string Name(int32_t property)
{
    return VLD_ShaderUtilities::kPropertyNames[static_cast<size_t>(property)];
}
constexpr const char* kMatrices = "uniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n";
constexpr const char* kTransform = "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex);\n";
std::string Header(bool clipped)
{
    return clipped ? "#version 300 es\n#define VLD_CLIP_RECT\n" : "#version 300 es\n";
}
// Cuts the colour `c` to the clip rectangle in canvas space under the clipped variant.
std::string ClipLines()
{
    return "#ifdef VLD_CLIP_RECT\n"
           "highp vec2 inside = step(" + Name(VLD_ShaderUtilities::kClipRect) + ".xy, vCanvas) * step(vCanvas, " +
           Name(VLD_ShaderUtilities::kClipRect) + ".zw);\n"
           "c.a *= inside.x * inside.y;\n"
           "#endif\n";
}
} // namespace VeldtypeShadersDetail

using namespace VeldtypeShadersDetail;
using U = VLD_ShaderUtilities;

std::string DistanceFieldText(bool clipped)
{
    std::string text = Header(clipped);
    text += std::string("#ifdef VERTEX\n") + kMatrices +
            "uniform mediump vec4 " + Name(U::kFaceColor) + ";\n"
            "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\n"
            "in highp vec2 _glesMultiTexCoord0;\nin highp vec2 _glesMultiTexCoord1;\n"
            "out mediump vec4 vFace;\nout highp vec2 vUV;\nout highp vec2 vCanvas;\nout mediump float vBold;\n"
            "void main() {\n"
            "vFace = _glesColor * " + Name(U::kFaceColor) + ";\n"
            "vUV = _glesMultiTexCoord0;\nvCanvas = _glesVertex.xy;\n"
            // The glyph scale's sign marks bold drawn from the regular face.
            "vBold = _glesMultiTexCoord1.y < 0.0 ? 1.0 : 0.0;\n" +
            kTransform +
            "}\n#endif\n"
            "#ifdef FRAGMENT\n"
            "uniform lowp sampler2D " + Name(U::kMainTex) + ";\n"
            "uniform mediump vec4 " + Name(U::kOutlineColor) + ";\n"
            "uniform highp float " + Name(U::kGradientScale) + ";\n"
            "uniform highp float " + Name(U::kWeightNormal) + ";\n"
            "uniform highp float " + Name(U::kWeightBold) + ";\n"
            "uniform highp float " + Name(U::kFaceDilate) + ";\n"
            "uniform highp float " + Name(U::kOutlineWidth) + ";\n"
            "uniform highp float " + Name(U::kOutlineSoftness) + ";\n"
            "uniform highp float " + Name(U::kScaleRatioA) + ";\n"
            "uniform highp vec4 " + Name(U::kClipRect) + ";\n"
            "in mediump vec4 vFace;\nin highp vec2 vUV;\nin highp vec2 vCanvas;\nin mediump float vBold;\n"
            "out mediump vec4 fragColor;\n"
            "void main() {\n"
            "highp float spread = max(" + Name(U::kGradientScale) + " - 1.0, 1.0);\n"
            // Signed distance to the outline in atlas texels, positive inside.
            "highp float d = (texture(" + Name(U::kMainTex) + ", vUV).a - 0.5) * 2.0 * spread;\n"
            // The distance one screen pixel spans across the edge (the gradient's length: fwidth's sum
            // of both axes widens diagonal edges), so every edge is smoothed over one pixel.
            "highp float pixel = max(length(vec2(dFdx(d), dFdy(d))), 0.0001);\n"
            "highp float unit = " + Name(U::kScaleRatioA) + " * 0.5 * " + Name(U::kGradientScale) + ";\n"
            "highp float weight = mix(" + Name(U::kWeightNormal) + ", " + Name(U::kWeightBold) + ", vBold) * 0.25;\n"
            "highp float edge = (weight + " + Name(U::kFaceDilate) + ") * unit;\n"
            "highp float outline = " + Name(U::kOutlineWidth) + " * unit;\n"
            "highp float softness = " + Name(U::kOutlineSoftness) + " * unit;\n"
            "highp float face = clamp((d + edge - outline) / pixel + 0.5, 0.0, 1.0);\n"
            "highp float outer = clamp((d + edge + outline) / (pixel + softness) + 0.5, 0.0, 1.0);\n"
            // The face's share of what is covered: with no outline the face colour alone.
            "mediump vec4 c = mix(" + Name(U::kOutlineColor) + ", vFace, face / max(outer, 0.0001));\n"
            "c.a *= outer;\n" +
            ClipLines() +
            "fragColor = c;\n"
            "}\n#endif\n";
    return text;
}

std::vector<std::string> DistanceFieldColorProperties()
{
    return {Name(U::kFaceColor), Name(U::kOutlineColor), Name(U::kClipRect)};
}

std::vector<std::string> DistanceFieldTextureProperties()
{
    return {Name(U::kMainTex)};
}

std::vector<std::pair<std::string, float>> DistanceFieldFloatProperties()
{
    return {{Name(U::kFaceDilate), 0.0f},   {Name(U::kOutlineWidth), 0.0f},    {Name(U::kOutlineSoftness), 0.0f},
            {Name(U::kWeightNormal), 0.0f}, {Name(U::kWeightBold), 0.5f},      {Name(U::kScaleRatioA), 1.0f},
            {Name(U::kGradientScale), 5.0f}, {Name(U::kTextureWidth), 512.0f}, {Name(U::kTextureHeight), 512.0f},
            {Name(U::kScaleX), 1.0f},       {Name(U::kScaleY), 1.0f},          {Name(U::kPerspectiveFilter), 0.875f},
            {Name(U::kMaskSoftnessX), 0.0f}, {Name(U::kMaskSoftnessY), 0.0f}};
}

std::string SpriteText(bool clipped)
{
    return Header(clipped) + "#ifdef VERTEX\n" + kMatrices +
           "uniform mediump vec4 " + kSpriteColorProperty + ";\n"
           "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nin highp vec2 _glesMultiTexCoord0;\n"
           "out mediump vec4 vColor;\nout highp vec2 vUV;\nout highp vec2 vCanvas;\n"
           "void main() {\n"
           "vColor = _glesColor * " + kSpriteColorProperty + ";\n"
           "vUV = _glesMultiTexCoord0;\nvCanvas = _glesVertex.xy;\n" +
           kTransform +
           "}\n#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform lowp sampler2D " + Name(U::kMainTex) + ";\n"
           "uniform highp vec4 " + Name(U::kClipRect) + ";\n"
           "in mediump vec4 vColor;\nin highp vec2 vUV;\nin highp vec2 vCanvas;\n"
           "out mediump vec4 fragColor;\n"
           "void main() {\n"
           "mediump vec4 c = texture(" + Name(U::kMainTex) + ", vUV) * vColor;\n" +
           ClipLines() +
           "fragColor = c;\n"
           "}\n#endif\n";
}

std::vector<std::string> SpriteColorProperties()
{
    return {kSpriteColorProperty, Name(U::kClipRect)};
}

std::vector<std::string> SpriteTextureProperties()
{
    return {Name(U::kMainTex)};
}
} // namespace Veldtype::Shaders
