// The command-buffer effects' shader texts: deferred fog, the debug views, ambient occlusion, motion
// blur with frame blending, and screen-space reflection.
#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "Packages/PostProcessing/Shaders/PostProcessingShaders.h"
#include "Packages/PostProcessing/Shaders/ShaderTextParts.h"

#include <string>

namespace PostProcessing::Shaders
{
namespace CommandBufferEffectShadersCpp
{
namespace Names = ShaderNames;
using Parts::Text;
using Parts::Uniform;
using Parts::Variants;
using std::string;

// Scene fog over the camera copy by eye depth: linear between start and end, or exponential (squared)
// by density; pass 0 leaves the sky (depth at the far plane) unfogged.
string FogFragment(int32_t pass)
{
    // f is the share of the scene's colour that survives: 1 is clear, 0 is all fog. With start 10
    // and end 50, eye depth 20 gives (50 - 20) / 40 = 0.75. With density 0.02, depth 50 gives
    // exp(-1), about 0.37, in both exponential modes; at depth 100 they part, with 0.14 against
    // 0.02. Without a fog keyword f stays 1 and the pass copies the source.
    string body = Uniform("sampler2D", Names::kMainTex) + Uniform("sampler2D", Names::kCameraDepthTexture) +
                  Uniform("vec4", Names::kZBufferParams) + Uniform("vec4", Names::kFogColor) +
                  Uniform("float", Names::kFogDensity) + Uniform("float", Names::kFogStart) +
                  Uniform("float", Names::kFogEnd) +
                  "void main() {\n"
                  "    vec4 c = texture(" + Names::kMainTex + ", vUV);\n"
                  "    float d = texture(" + Names::kCameraDepthTexture + ", vUV).r;\n"
                  "    float z = 1.0 / (" + Names::kZBufferParams + ".z * d + " + Names::kZBufferParams + ".w);\n"
                  "    float f = 1.0;\n"
                  "#if defined(FOG_LINEAR)\n"
                  "    f = (" + Names::kFogEnd + " - z) / max(" + Names::kFogEnd + " - " + Names::kFogStart + ", 1e-5);\n"
                  "#elif defined(FOG_EXP)\n"
                  "    f = exp(-" + Names::kFogDensity + " * z);\n"
                  "#elif defined(FOG_EXP2)\n"
                  "    f = exp(-(" + Names::kFogDensity + " * z) * (" + Names::kFogDensity + " * z));\n"
                  "#endif\n"
                  "    f = clamp(f, 0.0, 1.0);\n";
    // The test relies on depth growing to 1 at the far plane and sits a little below 1 to absorb
    // rounding. It must follow the fog formula, whose result it overrides. Pass 1 lacks this line,
    // so its sky takes the fog too.
    if (pass == 0)
        body += "    if (d >= 0.99999) f = 1.0;\n";
    // The source's alpha is kept and the fog colour's alpha has no effect.
    return body + "    fragColor = vec4(mix(" + Names::kFogColor + ".rgb, c.rgb, f), c.a);\n}\n";
}

// Builds the same fragment once per fog mode; the keyword set handed to Text along with it is what
// selects the #if branch.
PassVariants FogVariants(int32_t pass)
{
    PassVariants variants;
    for (const std::vector<string>& keywords :
         std::vector<std::vector<string>>{{}, {Names::kFogLinear}, {Names::kFogExp}, {Names::kFogExp2}})
        variants.push_back({keywords, Text(keywords, FogFragment(pass))});
    return variants;
}

// The motion's direction as a colour (right red, up green, left blue, down yellow), its strength the
// amplified motion's length: no motion, no colour.
constexpr const char* kMotionColor =
    "vec4 MotionColor(vec2 v) {\n"
    "    float a = clamp(length(v), 0.0, 1.0);\n"
    "    vec2 d = a > 0.0 ? normalize(v) : vec2(0.0);\n"
    "    vec3 c = vec3(max(d.x, 0.0), max(d.y, 0.0), max(-d.x, 0.0)) + vec3(1.0, 1.0, 0.0) * max(-d.y, 0.0);\n"
    "    return vec4(c, a);\n}\n";

// The debug views: 0 depth (linear 0..1 depth times the scale), 1 normals (from the G-buffer with the
// keyword, else decoded from the depth-normals texture), 2 the source at an opacity, 3 the motion as
// colours over the view.
string DebugFragment(int32_t pass)
{
    // This opening serves cases 2 and 3. Cases 0 and 1 replace it, since they read other textures.
    // Each path leaves main open, and the return after the switch closes it.
    string body = Uniform("sampler2D", Names::kMainTex) + Uniform("float", Names::kOpacity) +
                  Uniform("float", Names::kAmplitude) + "void main() {\n";
    switch (pass)
    {
    case 0:
        // Uses the x and y pair of the depth parameters, which gives depth as a share of the far
        // distance. A share of 0.05 at scale 10 shows as a 0.5 grey.
        body = Uniform("sampler2D", Names::kCameraDepthTexture) + Uniform("vec4", Names::kZBufferParams) +
               Uniform("float", Names::kDepthScale) + "void main() {\n" +
               "    float d = texture(" + Names::kCameraDepthTexture + ", vUV).r;\n"
               "    float l = 1.0 / (" + Names::kZBufferParams + ".x * d + " + Names::kZBufferParams + ".y);\n"
               "    fragColor = vec4(vec3(clamp(l * " + Names::kDepthScale + ", 0.0, 1.0)), 1.0);\n";
        break;
    case 1:
        // The depth-normals texture stores a view normal as two numbers by stereographic
        // projection. An encoded (0.5, 0.5) becomes nn = (0, 0, 1), so g = 2 and the normal is (0,
        // 0, 1), facing the viewer. Both branches end with a -1..1 normal, which the last line
        // moves into 0..1 for display.
        body = Uniform("sampler2D", Names::kCameraDepthNormalsTexture) +
               Uniform("sampler2D", Names::kCameraGBufferTexture2) + "void main() {\n"
               "#if defined(SOURCE_GBUFFER)\n"
               "    vec3 n = texture(" + Names::kCameraGBufferTexture2 + ", vUV).rgb * 2.0 - 1.0;\n"
               "#else\n"
               "    vec4 e = texture(" + Names::kCameraDepthNormalsTexture + ", vUV);\n"
               "    vec3 nn = e.xyz * vec3(3.5554, 3.5554, 0.0) + vec3(-1.7777, -1.7777, 1.0);\n"
               "    float g = 2.0 / dot(nn, nn);\n"
               "    vec3 n = vec3(g * nn.xy, g - 1.0);\n"
               "#endif\n"
               "    fragColor = vec4(n * 0.5 + 0.5, 1.0);\n";
        break;
    case 2:
        // The string() is needed because C++ can't add a literal and a const char*; once one
        // operand is a std::string the rest of the chain joins on.
        body += "    fragColor = vec4(texture(" + string(Names::kMainTex) + ", vUV).rgb * " + Names::kOpacity + ", 1.0);\n";
        break;
    default:
        // The uniform and MotionColor go in front of body because body already ends inside main,
        // where GLSL allows no function definition. The colour's alpha is the motion's strength,
        // so still pixels show the source unchanged whatever the opacity.
        body = Uniform("sampler2D", Names::kCameraMotionVectorsTexture) + kMotionColor + body +
               "    vec4 src = texture(" + Names::kMainTex + ", vUV);\n"
               "    vec4 m = MotionColor(texture(" + Names::kCameraMotionVectorsTexture + ", vUV).rg * " +
               Names::kAmplitude + ");\n"
               "    fragColor = vec4(mix(src.rgb, m.rgb, m.a * " + Names::kOpacity + "), src.a);\n";
        break;
    }
    return body + "}\n";
}

// The arrows: each cell's arrow turned to the motion at its centre, long by the amplified motion.
string ArrowText()
{
    // Writes both stages itself because the motion is read in the vertex stage; textureLod names
    // the level, as a vertex shader has no derivatives to choose one. The rotation sends the
    // model's up vector (0, 1) onto d, the motion's direction. Zero motion takes direction (0, 1),
    // which avoids dividing by 0, and length 0 then shrinks the arrow to a point. Length stops
    // growing at 1, and the factor 2 is there because clip space is two units wide. The #version
    // line must stay first in the text.
    return string("#version 300 es\n#ifdef VERTEX\n") + Uniform("sampler2D", Names::kCameraMotionVectorsTexture) +
           Uniform("vec4", Names::kArrowScale) + Uniform("float", Names::kAmplitude) +
           "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nvoid main() {\n"
           "    vec2 m = textureLod(" + Names::kCameraMotionVectorsTexture + ", _glesMultiTexCoord0, 0.0).rg * " +
           Names::kAmplitude + ";\n"
           "    float l = length(m);\n"
           "    vec2 d = l > 0.0 ? m / l : vec2(0.0, 1.0);\n"
           "    vec2 p = vec2(d.y * _glesVertex.x + d.x * _glesVertex.y, -d.x * _glesVertex.x + d.y * _glesVertex.y);\n"
           "    p *= min(l, 1.0) * " + Names::kArrowScale + ".xy * 2.0;\n"
           "    gl_Position = vec4(_glesMultiTexCoord0 * 2.0 - 1.0 + p, 0.0, 1.0);\n}\n#endif\n"
           "#ifdef FRAGMENT\nprecision highp float;\n" + Uniform("float", Names::kOpacity) +
           "out mediump vec4 fragColor;\nvoid main() {\n    fragColor = vec4(1.0, 1.0, 1.0, " + Names::kOpacity +
           ");\n}\n#endif\n";
}


// Ambient occlusion by pass: 0 to 2 estimate from the depth (every source has the depth texture: the
// forward paths ask for it, the deferred one renders it): samples on a spiral within the radius,
// projected at the texel's eye depth, each counting when it lies in front of the texel within the
// radius; scaled by the intensity and, on forward paths, faded by the scene fog. 3 to 5 blur it (a
// depth-aware cross of taps, the second blur vertical). 6 darkens the camera copy by it, 7 writes it
// to the G-buffer's occlusion and darkens the camera target (two outputs), 8 shows it.
string OcclusionFragment(int32_t pass)
{
    const string occlusionTex = Names::kOcclusionTexture;
    // All fragments built here share these declarations and EyeDepth, which turns the raw depth at
    // a coordinate into a distance from the camera.
    string body = Uniform("sampler2D", Names::kMainTex) + Uniform("sampler2D", Names::kCameraDepthTexture) +
                  Uniform("vec4", Names::kZBufferParams) + Uniform("float", Names::kIntensity) +
                  Uniform("float", Names::kRadius) + Uniform("float", Names::kSampleCount) +
                  Uniform("vec4", Names::kFogParams) + Uniform("sampler2D", Names::kOcclusionTexture) +
                  "float EyeDepth(vec2 uv) {\n"
                  "    return 1.0 / (" + Names::kZBufferParams + ".z * texture(" + Names::kCameraDepthTexture +
                  ", uv).r + " + Names::kZBufferParams + ".w);\n}\n";
    // Samples run along a spiral of 15 radians, about 2.4 turns; a count of 4 puts them at 0.125,
    // 0.375, 0.625 and 0.875 of the radius. d is how much nearer the camera the sample is. It
    // counts from 1% of the texel's depth, so a surface doesn't shade itself through small depth
    // differences, up to twice the radius: at depth 10 and radius 0.3, from 0.1 to 0.6. The
    // max(count, 1) avoids 0 / 0 when no samples are asked for. The fog factor then fades
    // occlusion where fog hides the surface.
    if (pass <= 2)
        return body +
               "void main() {\n"
               "    float z = EyeDepth(vUV);\n"
               "    float occlusion = 0.0;\n"
               "    int count = int(" + Names::kSampleCount + ");\n"
               "    for (int i = 0; i < count; ++i) {\n"
               "        float t = (float(i) + 0.5) / float(count);\n"
               "        float a = t * 15.0;\n"
               "        vec2 offset = vec2(cos(a), sin(a)) * t * " + Names::kRadius + " / max(z, 1e-3);\n"
               "        float d = z - EyeDepth(vUV + offset);\n"
               "        occlusion += step(0.01 * z, d) * step(d, " + Names::kRadius + " * 2.0);\n"
               "    }\n"
               "    occlusion = clamp(occlusion / float(max(count, 1)) * " + Names::kIntensity + ", 0.0, 1.0);\n"
               "    float fog = 1.0;\n"
               "#if defined(FOG_LINEAR)\n"
               "    fog = (" + Names::kFogParams + ".z - z) / max(" + Names::kFogParams + ".z - " + Names::kFogParams +
               ".y, 1e-5);\n"
               "#elif defined(FOG_EXP)\n"
               "    fog = exp(-" + Names::kFogParams + ".x * z);\n"
               "#elif defined(FOG_EXP2)\n"
               "    fog = exp(-(" + Names::kFogParams + ".x * z) * (" + Names::kFogParams + ".x * z));\n"
               "#endif\n"
               "    fragColor = vec4(occlusion * clamp(fog, 0.0, 1.0), 0.0, 0.0, 1.0);\n}\n";
    // Five taps along one axis, horizontal in passes 3 and 4, vertical in 5. A tap's weight falls
    // with its depth difference, 0.5 at 0.1 units and about 0.09 at 1 unit, which keeps occlusion
    // from smearing across an object's outline. The centre has weight 1, so the divisor can't be
    // 0.
    if (pass <= 5)
        return body + "void main() {\n"
               "    vec2 t = 1.0 / vec2(textureSize(" + Names::kMainTex + ", 0));\n"
               "    vec2 axis = " + (pass == 5 ? "vec2(0.0, t.y)" : "vec2(t.x, 0.0)") + ";\n"
               "    float z = EyeDepth(vUV);\n"
               "    float sum = texture(" + Names::kMainTex + ", vUV).r;\n    float weights = 1.0;\n"
               "    for (int i = -2; i <= 2; ++i) {\n"
               "        if (i == 0) continue;\n"
               "        vec2 uv = vUV + axis * float(i);\n"
               "        float w = 1.0 / (1.0 + abs(EyeDepth(uv) - z) * 10.0);\n"
               "        sum += texture(" + Names::kMainTex + ", uv).r * w;\n        weights += w;\n"
               "    }\n"
               "    fragColor = vec4(sum / weights, 0.0, 0.0, 1.0);\n}\n";
    // Occlusion is stored as darkness, so 0.25 leaves 75% of the colour.
    if (pass == 6)
        return body + "void main() {\n    vec4 c = texture(" + Names::kMainTex + ", vUV);\n"
               "    fragColor = vec4(c.rgb * (1.0 - texture(" + occlusionTex + ", vUV).r), c.a);\n}\n";
    // Pass 8 ends here and shows open areas white. Pass 7 has its own two-output text and is
    // caught in OcclusionVariants before this function is called.
    return body + "void main() {\n    float o = texture(" + occlusionTex + ", vUV).r;\n"
           "    fragColor = vec4(vec3(1.0 - o), 1.0);\n}\n";
}

// The ambient-only pass: the occlusion into the G-buffer's occlusion (alpha) and as a darkening of the
// camera target, two outputs drawn with the quad.
string AmbientOnlyText()
{
    // Text with an empty body is used for what it puts before the fragment stage; the fragment
    // stage it supplies is cut off below and replaced, because this pass declares two outputs.
    string text = Text({}, "");
    // The locations must match the order in which the two targets are bound. Both outputs are
    // factors for a multiplying blend (see MultipliesTarget): a 1 leaves a channel as it is, so
    // the G-buffer's rgb survives and its alpha is scaled. Occlusion 0.25 writes 0.75.
    const string fragment = "#ifdef FRAGMENT\nprecision highp float;\nin highp vec2 vUV;\n"
                            "layout(location = 0) out mediump vec4 gbuffer0;\n"
                            "layout(location = 1) out mediump vec4 cameraColor;\n" +
                            Uniform("sampler2D", Names::kOcclusionTexture) +
                            "void main() {\n    float o = texture(" + Names::kOcclusionTexture + ", vUV).r;\n"
                            "    gbuffer0 = vec4(1.0, 1.0, 1.0, 1.0 - o);\n"
                            "    cameraColor = vec4(vec3(1.0 - o), 1.0);\n}\n#endif\n";
    // This depends on Text writing exactly this marker. If the marker changed, find would return
    // npos, substr would keep the whole text, and the result would hold two fragment stages.
    return text.substr(0, text.find("#ifdef FRAGMENT")) + fragment;
}

PassVariants OcclusionVariants(int32_t pass)
{
    // Must come before the general path, because OcclusionFragment would give pass 7 the
    // single-output text of pass 8.
    if (pass == 7)
        return PassVariants{{{}, AmbientOnlyText()}};
    PassVariants variants;
    // Only the estimates contain fog branches, so the blur and output passes need no variant per
    // fog mode. They are still built for FOG_OFF, giving that keyword a matching variant in these
    // passes as well.
    const std::vector<std::vector<string>> sets =
        pass <= 2 ? std::vector<std::vector<string>>{{}, {Names::kFogOff}, {Names::kFogLinear}, {Names::kFogExp},
                                                     {Names::kFogExp2}}
                  : std::vector<std::vector<string>>{{}, {Names::kFogOff}};
    for (const std::vector<string>& keywords : sets)
        variants.push_back({keywords, Text(keywords, OcclusionFragment(pass))});
    return variants;
}


// History i's texture or weight name (1 to 4).
string History(int32_t index, const char* suffix)
{
    // The index goes between the two parts as a decimal: 2 with the luma suffix gives
    // _History2LumaTex.
    return Names::kHistoryLumaPrefix + std::to_string(index) + suffix;
}

// YCoCg with the two chroma components split over a checkerboard: a recorded frame keeps luma and one
// chroma component a texel.
constexpr const char* kYCoCg =
    "vec3 ToYCoCg(vec3 c) { return vec3(dot(c, vec3(0.25, 0.5, 0.25)), dot(c, vec3(0.5, 0.0, -0.5)) + 0.5,\n"
    "                                   dot(c, vec3(-0.25, 0.5, -0.25)) + 0.5); }\n"
    "vec3 FromYCoCg(vec3 y) { float co = y.y - 0.5; float cg = y.z - 0.5;\n"
    "    return vec3(y.x + co - cg, y.x + cg, y.x - co - cg); }\n"
    "bool OddTexel() { ivec2 p = ivec2(gl_FragCoord.xy); return ((p.x + p.y) & 1) == 1; }\n";

// Motion blur and frame blending by pass: 0 packs the pixel velocity (scaled by the shutter, clamped to
// the largest radius, in the radius's units about 0.5) with the linear depth; 1 to 3 reduce it to the
// largest velocity of each tile (1 from the packed buffer, 2 by two, 3 over the tile's loop); 4 the
// largest of the 3 x 3 neighbouring tiles; 5 averages the source along that velocity; 6 records a
// frame as luma and checkerboard chroma (two outputs); 7 and 8 blend the source with the weighted
// history, compressed or raw.
string MotionBlurFragment(int32_t pass)
{
    const string mainTex = Names::kMainTex;
    // Longer compares squared lengths, which orders vectors the same way without a square root,
    // and keeps the first on a tie. Unpack undoes pass 0's encoding: with radius 20, a velocity of
    // 10 pixels is stored as 10 / 20 * 0.5 + 0.5 = 0.75 and read back as (0.75 * 2 - 1) * 20 = 10.
    string body = Uniform("sampler2D", Names::kMainTex) + Uniform("float", Names::kMaxBlurRadius) +
                  Uniform("float", Names::kRcpMaxBlurRadius) +
                  "vec2 Longer(vec2 a, vec2 b) { return dot(a, a) >= dot(b, b) ? a : b; }\n"
                  "vec2 Unpack(vec4 p) { return (p.xy * 2.0 - 1.0) * " + Names::kMaxBlurRadius + "; }\n";
    // Cases 0 to 5 return their finished text; 7 and 8 fall out of the switch to the history code
    // below.
    switch (pass)
    {
    case 0:
        // Motion times the texture's size is in pixels. Dividing by max(1, length / radius)
        // shortens long velocities without turning them: 40 pixels at radius 20 is halved to 20,
        // while 10 pixels stays 10. Without that limit the encoded value could leave 0..1. Blue
        // carries the linear depth.
        return body + Uniform("sampler2D", Names::kCameraMotionVectorsTexture) +
               Uniform("sampler2D", Names::kCameraDepthTexture) + Uniform("vec4", Names::kZBufferParams) +
               Uniform("float", Names::kVelocityScale) +
               "void main() {\n"
               "    vec2 size = vec2(textureSize(" + Names::kCameraMotionVectorsTexture + ", 0));\n"
               "    vec2 v = texture(" + Names::kCameraMotionVectorsTexture + ", vUV).rg * size * " +
               Names::kVelocityScale + ";\n"
               "    v /= max(1.0, length(v) * " + Names::kRcpMaxBlurRadius + ");\n"
               "    float d = texture(" + Names::kCameraDepthTexture + ", vUV).r;\n"
               "    float l = 1.0 / (" + Names::kZBufferParams + ".x * d + " + Names::kZBufferParams + ".y);\n"
               "    fragColor = vec4(v * " + Names::kRcpMaxBlurRadius + " * 0.5 + 0.5, l, 0.0);\n}\n";
    case 1:
    case 2:
    {
        // Pass 1 must decode before comparing, since stored values are centred on 0.5 and their
        // raw lengths would mislead Longer. It writes plain signed pixels, so pass 2 reads them
        // directly, and the targets from here on must be able to hold negative numbers.
        const string read = pass == 1 ? "Unpack(texture(" + mainTex + ", vUV + o))" : "texture(" + mainTex + ", vUV + o).rg";
        // For a target half the source's size, each target texel's centre is the corner shared by
        // four source texels, and steps of half a texel land on their four centres. Taking the
        // longest and not the average keeps a small fast object from fading out of its tile.
        return body + "void main() {\n"
               "    vec2 t = 1.0 / vec2(textureSize(" + mainTex + ", 0));\n"
               "    vec2 m = vec2(0.0);\n"
               "    for (int j = 0; j < 2; ++j) for (int i = 0; i < 2; ++i) {\n"
               "        vec2 o = (vec2(i, j) - 0.5) * t;\n"
               "        m = Longer(m, " + read + ");\n    }\n"
               "    fragColor = vec4(m, 0.0, 0.0);\n}\n";
    }
    case 3:
        // Does the remaining reduction in one draw by reading an n by n block, starting at the
        // given offset and moving one source texel at a time.
        return body + Uniform("vec4", Names::kTileMaxOffs) + Uniform("float", Names::kTileMaxLoop) +
               "void main() {\n"
               "    vec2 t = 1.0 / vec2(textureSize(" + mainTex + ", 0));\n"
               "    int n = int(" + Names::kTileMaxLoop + ");\n"
               "    vec2 m = vec2(0.0);\n"
               "    for (int j = 0; j < n; ++j) for (int i = 0; i < n; ++i) {\n"
               "        vec2 o = (" + Names::kTileMaxOffs + ".xy + vec2(i, j)) * t;\n"
               "        m = Longer(m, texture(" + mainTex + ", vUV + o).rg);\n    }\n"
               "    fragColor = vec4(m, 0.0, 0.0);\n}\n";
    case 4:
        // Looking one tile outwards lets a blur reach beyond the moving object's own tile;
        // otherwise streaks would be cut at tile borders.
        return body + "void main() {\n"
               "    vec2 t = 1.0 / vec2(textureSize(" + mainTex + ", 0));\n"
               "    vec2 m = vec2(0.0);\n"
               "    for (int j = -1; j <= 1; ++j) for (int i = -1; i <= 1; ++i)\n"
               "        m = Longer(m, texture(" + mainTex + ", vUV + vec2(i, j) * t).rg);\n"
               "    fragColor = vec4(m, 0.0, 0.0);\n}\n";
    case 5:
        // The velocity is in pixels, so t turns it into texture coordinates. Taps go half the
        // velocity forwards and half back: n = 4 reads at 0.125, 0.25, 0.375 and 0.5 on both
        // sides, nine reads with the centre. With n = 0 the loop is skipped and the source is
        // divided by 1.
        return body + Uniform("sampler2D", Names::kNeighborMaxTex) + Uniform("float", Names::kLoopCount) +
               "void main() {\n"
               "    vec2 t = 1.0 / vec2(textureSize(" + mainTex + ", 0));\n"
               "    vec2 v = texture(" + Names::kNeighborMaxTex + ", vUV).rg * t;\n"
               "    int n = int(" + Names::kLoopCount + ");\n"
               "    vec4 sum = texture(" + mainTex + ", vUV);\n"
               "    for (int i = 1; i <= n; ++i) {\n"
               "        float s = float(i) / float(n) * 0.5;\n"
               "        sum += texture(" + mainTex + ", vUV + v * s) + texture(" + mainTex + ", vUV - v * s);\n    }\n"
               "    fragColor = sum / float(2 * n + 1);\n}\n";
    default:
        break;
    }
    string history;
    // The four frames are written out as separately named uniforms, and the loop below unrolls
    // their blending in the same way, so both loops must cover the same indices.
    for (int32_t i = 1; i <= 4; ++i)
        history += Uniform("sampler2D", History(i, Names::kHistoryLumaSuffix).c_str()) +
                   Uniform("sampler2D", History(i, Names::kHistoryChromaSuffix).c_str()) +
                   Uniform("float", History(i, Names::kHistoryWeightSuffix).c_str());
    // The current frame has weight 1 and the sum is divided by the total, so brightness holds:
    // weights 0.5, 0.25, 0 and 0 divide by 1.75. A frame of weight 0 adds nothing, and the divisor
    // starts at 1.
    string sum = "    vec3 acc = c.rgb;\n    float weights = 1.0;\n";
    for (int32_t i = 1; i <= 4; ++i)
    {
        const string luma = History(i, Names::kHistoryLumaSuffix);
        const string chroma = History(i, Names::kHistoryChromaSuffix);
        const string weight = History(i, Names::kHistoryWeightSuffix);
        // Pass 7 rebuilds a colour from the luma and chroma textures; pass 8 expects a whole
        // colour in the texture bound under the luma name.
        const string sample = pass == 7 ? "Decode(" + luma + ", " + chroma + ")" : "texture(" + luma + ", vUV).rgb";
        sum += "    acc += " + sample + " * " + weight + ";\n    weights += " + weight + ";\n";
    }
    // A texel stores one chroma component and its right-hand neighbour, being of the other parity,
    // stores the missing one. Odd texels hold the third component and even ones the second,
    // matching RecordFrameText; swapping one side would exchange the hues. Parity comes from
    // gl_FragCoord, so recording and blending must run at the same size for the pattern to line
    // up.
    const string decode =
        "vec3 Decode(sampler2D luma, sampler2D chroma) {\n"
        "    vec2 t = 1.0 / vec2(textureSize(luma, 0));\n"
        "    float own = texture(chroma, vUV).r;\n"
        "    float other = texture(chroma, vUV + vec2(t.x, 0.0)).r;\n"
        "    vec3 y = OddTexel() ? vec3(texture(luma, vUV).r, other, own) : vec3(texture(luma, vUV).r, own, other);\n"
        "    return FromYCoCg(y);\n}\n";
    return body + kYCoCg + history + (pass == 7 ? decode : string()) + "void main() {\n    vec4 c = texture(" +
           mainTex + ", vUV);\n" + sum + "    fragColor = vec4(acc / weights, c.a);\n}\n";
}

// The frame record: luma into the first target, the texel's chroma component into the second.
string RecordFrameText()
{
    string text = Text({}, "");
    // Chroma is signed, and the 0.5 added by ToYCoCg brings it into 0..1 for a target without
    // negative values. Pure red gives luma 0.25 and chroma 1.0 on even texels, 0.25 on odd ones;
    // white gives luma 1 and chroma 0.5 on both. Output 0 must be bound to the luma target and
    // output 1 to the chroma target.
    const string fragment = string("#ifdef FRAGMENT\nprecision highp float;\nin highp vec2 vUV;\n") +
                            "layout(location = 0) out mediump vec4 luma;\nlayout(location = 1) out mediump vec4 chroma;\n" +
                            Uniform("sampler2D", Names::kMainTex) + kYCoCg +
                            "void main() {\n    vec3 y = ToYCoCg(texture(" + Names::kMainTex + ", vUV).rgb);\n"
                            "    luma = vec4(y.x);\n    chroma = vec4(OddTexel() ? y.z : y.y);\n}\n#endif\n";
    return text.substr(0, text.find("#ifdef FRAGMENT")) + fragment;
}

PassVariants MotionBlurVariants(int32_t pass)
{
    // Without this branch pass 6 would fall through MotionBlurFragment's default case and become a
    // raw history blend.
    if (pass == 6)
        return PassVariants{{{}, RecordFrameText()}};
    return PassVariants{{{}, Text({}, MotionBlurFragment(pass))}};
}


// Screen-space reflections by pass: 6 packs the G-buffer's normal with the roughness (one minus the
// smoothness); 0 marches the reflected view ray in camera space, projected to pixels every step, and
// writes the hit's texture coordinates with a confidence faded by distance and the screen's edges; 5
// fetches the camera colour at the hit, weighted by the confidence; 8 and 2 build the mip chain (a copy,
// then a five-tap blur along the global axis); 3 resolves the chain by roughness; 1 adds the reflection
// to the camera colour by the multiplier and a Fresnel fade. 4 and 7 are plain copies.
string ReflectionFragment(int32_t pass)
{
    const string mainTex = Names::kMainTex;
    // EyeDepth is shared by the texts below; the trace uses it both for the starting point and for
    // the surface under each ray step.
    const string common = Uniform("sampler2D", Names::kMainTex) + Uniform("sampler2D", Names::kCameraDepthTexture) +
                          Uniform("vec4", Names::kZBufferParams) + Uniform("sampler2D", Names::kNormalAndRoughnessTexture) +
                          "float EyeDepth(vec2 uv) {\n"
                          "    return 1.0 / (" + Names::kZBufferParams + ".z * texture(" + Names::kCameraDepthTexture +
                          ", uv).r + " + Names::kZBufferParams + ".w);\n}\n";
    switch (pass)
    {
    case 6:
        // The normal is copied in its 0..1 form, so it fits an unsigned target; the trace decodes
        // it.
        return common + Uniform("sampler2D", Names::kCameraGBufferTexture1) +
               Uniform("sampler2D", Names::kCameraGBufferTexture2) + "void main() {\n"
               "    vec3 n = texture(" + Names::kCameraGBufferTexture2 + ", vUV).rgb;\n"
               "    fragColor = vec4(n, 1.0 - texture(" + Names::kCameraGBufferTexture1 + ", vUV).a);\n}\n";
    case 0:
        // The camera looks along -z, so a point's depth is -p.z. mat3 drops the matrix's
        // translation, as a normal is a direction. Distance 100 over 50 steps at step size 1 moves
        // 2 units at a time, starting one step away from the surface itself. The ray stops before
        // the camera plane, where dividing by w would break down, and at the screen's edge. With
        // thickness 0.5 and a surface at 10, depth 10.3 is a hit and 10.6 is not. A hit at step 10
        // of 50 keeps 0.8 of its edge fade. No more than 128 steps run.
        return common + Uniform("vec4", Names::kProjInfo) + Uniform("vec4", Names::kScreenSize) +
               Uniform("mat4", Names::kProjectToPixelMatrix) + Uniform("mat4", Names::kWorldToCameraMatrix) +
               Uniform("float", Names::kMaxRayTraceDistance) + Uniform("float", Names::kRayStepSize) +
               Uniform("float", Names::kMaxSteps) + Uniform("float", Names::kLayerThickness) +
               Uniform("float", Names::kScreenEdgeFading) +
               "vec3 CameraPosition(vec2 uv, float z) {\n"
               "    vec2 pixel = uv * " + Names::kScreenSize + ".xy;\n"
               "    return vec3((pixel * " + Names::kProjInfo + ".xy + " + Names::kProjInfo + ".zw) * -z, -z);\n}\n"
               "void main() {\n"
               "    float z = EyeDepth(vUV);\n"
               "    vec3 origin = CameraPosition(vUV, z);\n"
               "    vec3 n = normalize(mat3(" + Names::kWorldToCameraMatrix + ") * (texture(" +
               Names::kNormalAndRoughnessTexture + ", vUV).rgb * 2.0 - 1.0));\n"
               "    vec3 dir = reflect(normalize(origin), n);\n"
               "    float stepLength = " + Names::kMaxRayTraceDistance + " / max(" + Names::kMaxSteps + ", 1.0) * " +
               Names::kRayStepSize + ";\n"
               "    vec4 hit = vec4(0.0);\n"
               "    int steps = int(min(" + Names::kMaxSteps + ", 128.0));\n"
               "    for (int i = 1; i <= steps; ++i) {\n"
               "        vec3 p = origin + dir * stepLength * float(i);\n"
               "        if (p.z > -1e-3) break;\n"
               "        vec4 clip = " + Names::kProjectToPixelMatrix + " * vec4(p, 1.0);\n"
               "        vec2 uv = clip.xy / clip.w / " + Names::kScreenSize + ".xy;\n"
               "        if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) break;\n"
               "        float sceneZ = EyeDepth(uv);\n"
               "        if (-p.z > sceneZ && -p.z < sceneZ + " + Names::kLayerThickness + ") {\n"
               "            vec2 edge = min(uv, 1.0 - uv) / max(" + Names::kScreenEdgeFading + ", 1e-4);\n"
               "            float fade = clamp(min(edge.x, edge.y), 0.0, 1.0) * (1.0 - float(i) / float(steps));\n"
               "            hit = vec4(uv, fade, 1.0);\n            break;\n        }\n    }\n"
               "    fragColor = hit;\n}\n";
    case 5:
        // Colour is multiplied by the confidence here, so a miss is black with alpha 0, and the
        // blur, resolve and composite can average and add it without weighting it again.
        return common + Uniform("sampler2D", Names::kHitPointTexture) + "void main() {\n"
               "    vec4 hit = texture(" + Names::kHitPointTexture + ", vUV);\n"
               "    fragColor = vec4(texture(" + mainTex + ", hit.xy).rgb * hit.z, hit.z);\n}\n";
    case 2:
        // Five equal taps spaced by the source's texels. The axis arrives as a global, so this one
        // pass serves both directions.
        return common + Uniform("vec4", Names::kAxis) + "void main() {\n"
               "    vec2 t = 1.0 / vec2(textureSize(" + mainTex + ", 0));\n"
               "    vec4 sum = vec4(0.0);\n"
               "    for (int i = -2; i <= 2; ++i) sum += texture(" + mainTex + ", vUV + " + Names::kAxis +
               ".xy * t * float(i));\n"
               "    fragColor = sum / 5.0;\n}\n";
    case 3:
        // Roughness 0 takes the sharp level 0 bound as the source, 1 takes the blurred level 2,
        // and 0.5 an even mix. The level number is part of the uniform's name, in the declaration
        // and again in the code, so both must change together.
        return common + Uniform("sampler2D", (Names::kReflectionTexturePrefix + string("2")).c_str()) +
               "void main() {\n"
               "    float r = texture(" + Names::kNormalAndRoughnessTexture + ", vUV).a;\n"
               "    fragColor = mix(texture(" + mainTex + ", vUV), texture(" + Names::kReflectionTexturePrefix +
               "2, vUV), clamp(r, 0.0, 1.0));\n}\n";
    case 1:
        // The fade works from roughness. With fade 1, power 2 and roughness 0.5, the factor is
        // 0.25, and the last (1 - roughness) makes it 0.125; with fade 0 only that last term is
        // left. A fully rough surface receives no reflection. The camera's alpha passes through.
        return common + Uniform("sampler2D", Names::kFinalReflectionTexture) + Uniform("float", Names::kSsrMultiplier) +
               Uniform("float", Names::kFresnelFade) + Uniform("float", Names::kFresnelFadePower) +
               "void main() {\n"
               "    vec4 c = texture(" + mainTex + ", vUV);\n"
               "    vec4 r = texture(" + Names::kFinalReflectionTexture + ", vUV);\n"
               "    float roughness = texture(" + Names::kNormalAndRoughnessTexture + ", vUV).a;\n"
               "    float fresnel = mix(1.0, pow(clamp(1.0 - roughness, 0.0, 1.0), " + Names::kFresnelFadePower + "), " +
               Names::kFresnelFade + ");\n"
               "    fragColor = vec4(c.rgb + r.rgb * " + Names::kSsrMultiplier + " * fresnel * (1.0 - roughness), c.a);\n}\n";
    default:
        // Pass 8 arrives here as well; its copy is what fills level 0 of the reflection chain.
        return common + "void main() { fragColor = texture(" + mainTex + ", vUV); }\n";
    }
}

} // namespace CommandBufferEffectShadersCpp

namespace Parts
{
using namespace CommandBufferEffectShadersCpp;

std::vector<PassVariants> FogPasses()
{
    // An entry's position in the returned list is its pass number, here and in the functions
    // below, so entries can't be reordered without changing the code that draws them.
    return {FogVariants(0), FogVariants(1)};
}

std::vector<PassVariants> DebugViewsPasses()
{
    // The arrows come last, as pass 4, and have a single variant because their text tests no
    // keyword.
    return {Variants({{}, {Names::kSourceGBuffer}}, DebugFragment(0)),
            Variants({{}, {Names::kSourceGBuffer}}, DebugFragment(1)),
            Variants({{}, {Names::kSourceGBuffer}}, DebugFragment(2)),
            Variants({{}, {Names::kSourceGBuffer}}, DebugFragment(3)), PassVariants{{{}, ArrowText()}}};
}

std::vector<PassVariants> OcclusionPasses()
{
    std::vector<PassVariants> passes;
    // Runs through 7 too, so the ambient-only text keeps its place between the darkening pass and
    // the view pass.
    for (int32_t pass = 0; pass < 9; ++pass)
        passes.push_back(OcclusionVariants(pass));
    return passes;
}

std::vector<PassVariants> MotionBlurPasses()
{
    std::vector<PassVariants> passes;
    // Nine passes in order, with the frame record at position 6.
    for (int32_t pass = 0; pass < 9; ++pass)
        passes.push_back(MotionBlurVariants(pass));
    return passes;
}

std::vector<PassVariants> ReflectionPasses()
{
    std::vector<PassVariants> passes;
    // The passes have no keywords, so each gets a single variant. The two unnamed positions, 4 and
    // 7, are filled with copies so that the later numbers stay where the component's constants
    // expect them.
    for (int32_t pass = 0; pass < 9; ++pass)
        passes.push_back(PassVariants{{{}, Text({}, ReflectionFragment(pass))}});
    return passes;
}
} // namespace Parts

// Tells which pass must be blended by multiplying. The ambient-only pass outputs factors, not
// colours: drawn as a plain overwrite it would replace the G-buffer's colour with white.
bool MultipliesTarget(const char* shaderName, size_t pass)
{
    constexpr size_t kAmbientOnlyPass = 7;
    // Building a std::string makes == compare characters; two const char* would compare addresses.
    // The name must not be null. The pass number has to agree with the one OcclusionVariants
    // singles out.
    return std::string(shaderName) == ShaderNames::kAmbientOcclusionShader && pass == kAmbientOnlyPass;
}
} // namespace PostProcessing::Shaders
