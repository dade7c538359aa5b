/*
 * Builds the GLSL ES sources of the text and sprite shaders as strings, next to the lists of
 * properties and defaults that go with them. Helper functions return the pieces that several
 * shaders share, and the public functions join them in order: version and defines, vertex stage,
 * fragment stage. The pieces meet through plain GLSL names such as c, vCanvas, vFace and vBold, so
 * a rename in one piece has to be made in the others too. No state is kept; each call builds its
 * string anew.
 */
#include "Packages/Veldtype/Shaders/VeldtypeShaders.h"

#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"

namespace Veldtype::Shaders
{
namespace VeldtypeShadersDetail
{
std::string Name(int32_t property)
{
    // The index must be one of the shader utilities' property constants, as nothing checks its
    // range. The std::string result is what lets the callers chain literals with +.
    return VLD_ShaderUtilities::kPropertyNames[static_cast<size_t>(property)];
}
// Column-vector order: a vertex goes to world space first, then through the view-projection
// matrix.
constexpr const char* kMatrices = "uniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n";
constexpr const char* kTransform = "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex);\n";
std::string Header(bool clipped)
{
    // GLSL ES accepts #version only at the very start of a source, so a caller puts this piece
    // first. The define stands outside both stage blocks and reaches either stage.
    return clipped ? "#version 300 es\n#define VLD_CLIP_RECT\n" : "#version 300 es\n";
}
// Cuts the colour `c` to the clip rectangle in canvas space under the clipped variant.
std::string ClipLines()
{
    // Expects c and vCanvas to be in scope, and the text before it to end in a newline because it
    // opens with a directive. The rectangle is read as minimum corner xy and maximum corner zw.
    // For (0, 0, 100, 50) and a point (120, 20) the two steps give (1, 1) and (0, 1), so inside is
    // (0, 1) and the alpha becomes 0. A point exactly on an edge is kept.
    return "#ifdef VLD_CLIP_RECT\n"
           "highp vec2 inside = step(" + Name(VLD_ShaderUtilities::kClipRect) + ".xy, vCanvas) * step(vCanvas, " +
           Name(VLD_ShaderUtilities::kClipRect) + ".zw);\n"
           "c.a *= inside.x * inside.y;\n"
           "#endif\n";
}
} // namespace VeldtypeShadersDetail

using namespace VeldtypeShadersDetail;

namespace VeldtypeShadersDetail
{
using U = VLD_ShaderUtilities;

std::string DistanceFieldVertexHead()
{
    // Declares inputs and uniforms only; each caller adds its own outputs and main. The leading
    // std::string is needed because two C strings cannot be added.
    return std::string("#ifdef VERTEX\n") + kMatrices +
           "uniform mediump vec4 " + Name(U::kFaceColor) + ";\n"
           "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\n"
           "in highp vec2 _glesMultiTexCoord0;\nin highp vec2 _glesMultiTexCoord1;\n";
}

// The vertex stage's shared lines: colour, atlas coordinate and the bold flag.
std::string DistanceFieldVertexBody()
{
    return "vFace = _glesColor * " + Name(U::kFaceColor) + ";\n"
           "vUV = _glesMultiTexCoord0;\n";
}

std::string DistanceFieldFragmentUniforms()
{
    // The clip rectangle is one uniform read in two ways: as two corners by the canvas shader's
    // clip lines, as centre and half size by the scene shader's mask.
    return "uniform lowp sampler2D " + Name(U::kMainTex) + ";\n"
           "uniform mediump vec4 " + Name(U::kOutlineColor) + ";\n"
           "uniform highp float " + Name(U::kGradientScale) + ";\n"
           "uniform highp float " + Name(U::kWeightNormal) + ";\n"
           "uniform highp float " + Name(U::kWeightBold) + ";\n"
           "uniform highp float " + Name(U::kFaceDilate) + ";\n"
           "uniform highp float " + Name(U::kOutlineWidth) + ";\n"
           "uniform highp float " + Name(U::kOutlineSoftness) + ";\n"
           "uniform highp float " + Name(U::kScaleRatioA) + ";\n"
           "uniform highp vec4 " + Name(U::kClipRect) + ";\n";
}

// The fragment stage up to the covered colour `c`; `pixelScale` widens the one-pixel smoothing.
std::string DistanceFieldCoverage(const std::string& pixelScale)
{
    // With gradient scale 5 the spread is 4 texels, so a stored 0.75 gives d = 2. With ratio 1 the
    // unit is 2.5, and a bold weight of 0.5 moves the edge out by 0.5 * 0.25 * 2.5 = 0.3125
    // texels. With an outline of 0.5 texels, no edge shift or softness and pixel 1, d = 0 gives
    // face 0 and outer 1, all outline colour, while d = 1 gives face 1. The lower bounds keep the
    // divisors above zero, as where d is constant across neighbouring pixels.
    return "highp float spread = max(" + Name(U::kGradientScale) + " - 1.0, 1.0);\n"
           // Signed distance to the outline in atlas texels, positive inside.
           "highp float d = (texture(" + Name(U::kMainTex) + ", vUV).a - 0.5) * 2.0 * spread;\n"
           // The distance one screen pixel spans across the edge (the gradient's length: fwidth's sum
           // of both axes widens diagonal edges), so every edge is smoothed over one pixel.
           "highp float pixel = max(length(vec2(dFdx(d), dFdy(d)))" + pixelScale + ", 0.0001);\n"
           "highp float unit = " + Name(U::kScaleRatioA) + " * 0.5 * " + Name(U::kGradientScale) + ";\n"
           "highp float weight = mix(" + Name(U::kWeightNormal) + ", " + Name(U::kWeightBold) + ", vBold) * 0.25;\n"
           "highp float edge = (weight + " + Name(U::kFaceDilate) + ") * unit;\n"
           "highp float outline = " + Name(U::kOutlineWidth) + " * unit;\n"
           "highp float softness = " + Name(U::kOutlineSoftness) + " * unit;\n"
           "highp float face = clamp((d + edge - outline) / pixel + 0.5, 0.0, 1.0);\n"
           "highp float outer = clamp((d + edge + outline) / (pixel + softness) + 0.5, 0.0, 1.0);\n"
           // The face's share of what is covered: with no outline the face colour alone.
           "mediump vec4 c = mix(" + Name(U::kOutlineColor) + ", vFace, face / max(outer, 0.0001));\n"
           "c.a *= outer;\n";
}
} // namespace VeldtypeShadersDetail

std::string DistanceFieldText(bool clipped)
{
    std::string text = Header(clipped);
    // The order inside the fragment main matters: the coverage lines declare c, the clip lines
    // then cut its alpha, and only after that is it written out. vCanvas takes the vertex position
    // before any matrix, which keeps the clip test independent of the camera.
    text += DistanceFieldVertexHead() +
            "out mediump vec4 vFace;\nout highp vec2 vUV;\nout highp vec2 vCanvas;\nout mediump float vBold;\n"
            "void main() {\n" +
            DistanceFieldVertexBody() + "vCanvas = _glesVertex.xy;\n"
            // The glyph scale's sign marks bold drawn from the regular face.
            "vBold = _glesMultiTexCoord1.y < 0.0 ? 1.0 : 0.0;\n" +
            kTransform +
            "}\n#endif\n"
            "#ifdef FRAGMENT\n" +
            DistanceFieldFragmentUniforms() +
            "in mediump vec4 vFace;\nin highp vec2 vUV;\nin highp vec2 vCanvas;\nin mediump float vBold;\n"
            "out mediump vec4 fragColor;\n"
            "void main() {\n" +
            DistanceFieldCoverage("") +
            ClipLines() +
            "fragColor = c;\n"
            "}\n#endif\n";
    return text;
}

std::string DistanceFieldText3D(Mask3D mask)
{
    std::string text = "#version 300 es\n";
    // Without a mask no keyword is defined, and the preprocessor drops the whole mask block below.
    if (mask == Mask3D::Soft)
        text += std::string("#define ") + U::s_keywords[U::kKeywordMaskSoft] + "\n";
    else if (mask == Mask3D::Hard)
        text += std::string("#define ") + U::s_keywords[U::kKeywordMaskHard] + "\n";
    // The same table entries supply the defines above and the #if tests below, so the two
    // spellings match.
    const std::string soft = U::s_keywords[U::kKeywordMaskSoft];
    const std::string hard = U::s_keywords[U::kKeywordMaskHard];
    // With a filter of 0.875, vFacing is 1 head on, 0.125 edge on and 0.5625 at 60 degrees, where
    // the smoothing width grows by 1 / 0.5625, about 1.78. The abs treats the back of the glyph
    // like its front. The soft mask is centred on the rectangle's edge: with half size 50 and
    // softness 10, keep is 1 at 45 from the centre, 0.5 at 50 and 0 at 55. The hard mask still
    // keeps a point exactly on the edge.
    text += DistanceFieldVertexHead() +
            "uniform highp vec4 _WorldSpaceCameraPos;\n"
            "uniform highp float " + Name(U::kPerspectiveFilter) + ";\n"
            "out mediump vec4 vFace;\nout highp vec2 vUV;\nout highp vec2 vLocal;\nout mediump float vBold;\n"
            "out highp float vFacing;\n"
            "void main() {\n" +
            DistanceFieldVertexBody() + "vLocal = _glesVertex.xy;\n"
            "vBold = _glesMultiTexCoord1.y < 0.0 ? 1.0 : 0.0;\n"
            // How squarely the glyph plane (facing -z) faces the eye: 1 head on, 0 edge on. The
            // perspective filter softens edges seen at a slant by up to its share.
            "highp vec4 world = quarn_ObjectToWorld * _glesVertex;\n"
            "highp vec3 normal = normalize(mat3(quarn_ObjectToWorld) * vec3(0.0, 0.0, -1.0));\n"
            "highp vec3 toEye = normalize(_WorldSpaceCameraPos.xyz - world.xyz);\n"
            "vFacing = mix(1.0 - " + Name(U::kPerspectiveFilter) + ", 1.0, abs(dot(normal, toEye)));\n"
            "gl_Position = quarn_MatrixVP * world;\n"
            "}\n#endif\n"
            "#ifdef FRAGMENT\n" +
            DistanceFieldFragmentUniforms() +
            "uniform highp float " + Name(U::kMaskSoftnessX) + ";\n"
            "uniform highp float " + Name(U::kMaskSoftnessY) + ";\n"
            "in mediump vec4 vFace;\nin highp vec2 vUV;\nin highp vec2 vLocal;\nin mediump float vBold;\n"
            "in highp float vFacing;\n"
            "out mediump vec4 fragColor;\n"
            "void main() {\n" +
            DistanceFieldCoverage(" / max(vFacing, 0.0001)") +
            // The mask keywords cut to the clip rectangle (centre, half size) in the text's own plane:
            // softly over the softness, or at its edge.
            "#if defined(" + soft + ") || defined(" + hard + ")\n"
            "highp vec2 outside = abs(vLocal - " + Name(U::kClipRect) + ".xy) - " + Name(U::kClipRect) + ".zw;\n"
            "#ifdef " + soft + "\n"
            "highp vec2 fade = vec2(max(" + Name(U::kMaskSoftnessX) + ", 0.0001), max(" + Name(U::kMaskSoftnessY) +
            ", 0.0001));\n"
            "highp vec2 keep = clamp(0.5 - outside / fade, 0.0, 1.0);\n"
            "#else\n"
            "highp vec2 keep = step(outside, vec2(0.0));\n"
            "#endif\n"
            "c.a *= keep.x * keep.y;\n"
            "#endif\n"
            "fragColor = c;\n"
            "}\n#endif\n";
    return text;
}

std::vector<std::string> DistanceFieldColorProperties()
{
    // The clip rectangle is listed with the colours, being a four-component vector like them.
    return {Name(U::kFaceColor), Name(U::kOutlineColor), Name(U::kClipRect)};
}

std::vector<std::string> DistanceFieldTextureProperties()
{
    return {Name(U::kMainTex)};
}

std::vector<std::pair<std::string, float>> DistanceFieldFloatProperties()
{
    // Scale ratio A multiplies weight, dilation, outline and softness alike, so a default of 0
    // would cancel all four. The scene shader's list starts from this one, so a change here
    // reaches both shaders.
    return {{Name(U::kFaceDilate), 0.0f},   {Name(U::kOutlineWidth), 0.0f},    {Name(U::kOutlineSoftness), 0.0f},
            {Name(U::kWeightNormal), 0.0f}, {Name(U::kWeightBold), 0.5f},      {Name(U::kScaleRatioA), 1.0f},
            {Name(U::kGradientScale), 5.0f}, {Name(U::kTextureWidth), 512.0f}, {Name(U::kTextureHeight), 512.0f},
            {Name(U::kScaleX), 1.0f},       {Name(U::kScaleY), 1.0f},          {Name(U::kPerspectiveFilter), 0.875f},
            {Name(U::kMaskSoftnessX), 0.0f}, {Name(U::kMaskSoftnessY), 0.0f}};
}

std::vector<std::pair<std::string, float>> DistanceField3DFloatProperties()
{
    std::vector<std::pair<std::string, float>> floats = DistanceFieldFloatProperties();
    // These two names sit in the keyword table, so Name(), which indexes the property-name table,
    // is not the way to fetch them.
    floats.push_back({U::s_keywords[U::kCullModeName], 0.0f});
    floats.push_back({U::s_keywords[U::kZTestModeName], kDepthTestLessEqual});
    return floats;
}

std::string SpriteText(bool clipped)
{
    // Names its colour c and passes vCanvas because the shared clip lines use both. The tint is
    // applied per vertex: vertex alpha 0.5 under tint alpha 0.5 leaves an opaque texel at 0.25.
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
