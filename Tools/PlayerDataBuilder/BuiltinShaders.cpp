#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/PluginShaders.h"

#include "Libraries/Plugins/Rendering/ScaledBlitShaders.h"
#include "Modules/UI/UIShaderNames.h"
#include "Packages/PostProcessing/Shaders/PostProcessingShaders.h"
#include "Packages/Veldtype/Shaders/VeldtypeShaders.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/ICompressor.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace BuiltinShadersCpp
{
// The newest entry layout, and the program kind of GLSL ES 3.00 text.
constexpr uint32_t kEntryStamp = 201806140u;
constexpr int32_t kGlslES30ProgramType = 4;
constexpr int32_t kMetalVertexProgramType = 23;
constexpr int32_t kMetalFragmentProgramType = 24;
constexpr uint32_t kMetalProgramMagic = 0xF00DCAFEu;
constexpr uint32_t kMetalProgramVersion = 2;
constexpr uint32_t kMetalProgramHeaderWords = 9;
constexpr const char* kMetalVertexEntry = "quarn_vertex";
constexpr const char* kMetalFragmentEntry = "quarn_fragment";
// The Metal chunk's programs only name their entry points: the device over the Metal stand-in
// finds functions by name and compiles nothing.
constexpr const char* kMetalVertexSource = "vertex float4 quarn_vertex(uint vertexID [[vertex_id]])\n"
                                           "{\n    return float4(0.0);\n}\n";
constexpr const char* kMetalFragmentSource = "fragment half4 quarn_fragment()\n{\n    return half4(0.0h);\n}\n";
// The built-in keyword the camera turns on for a high-dynamic-range render.
constexpr int32_t kKeywordHDROn = 23;

// Object space through the built-in matrices.
// What the deferred light passes read of the surface: the G-buffer's albedo and normal, or the light
// pre-pass's normals alone.
enum class DeferredLightSurface
{
    GBuffer,
    NormalsOnly,
};
constexpr const char* kTransform = "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex);\n";
constexpr const char* kMatrices = "uniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n";

BuiltinShaderPass Pass(const char* name, std::string source);
BuiltinShaderPass DepthTestedPass(std::string source);
BuiltinShaderPass DiffuseDeferredPass();

std::string ErrorShaderText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices + "in highp vec4 _glesVertex;\nvoid main() {\n" +
           kTransform +
           "}\n#endif\n#ifdef FRAGMENT\nout mediump vec4 fragColor;\n"
           "void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n#endif\n";
}

// The clear quad comes through the clear's orthographic matrices with the clear colour as its vertex
// colour.
std::string ClearShaderText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nout mediump vec4 vColor;\nvoid main() {\n"
           "vColor = _glesColor;\n" +
           kTransform +
           "}\n#endif\n#ifdef FRAGMENT\nin mediump vec4 vColor;\nout mediump vec4 fragColor;\n"
           "void main() { fragColor = vColor; }\n#endif\n";
}

std::string UnlitTextureColorText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nin highp vec2 _glesMultiTexCoord0;\n"
           "out mediump vec4 vColor;\nout highp vec2 vUV;\nvoid main() {\n"
           "vColor = _glesColor; vUV = _glesMultiTexCoord0;\n" +
           kTransform +
           "}\n#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nuniform mediump vec4 _Color;\n"
           "in mediump vec4 vColor;\nin highp vec2 vUV;\nout mediump vec4 fragColor;\n"
           "void main() { fragColor = texture(_MainTex, vUV) * vColor * _Color; }\n#endif\n";
}

constexpr const char* kUnlitVertexColorFragment =
    "#ifdef FRAGMENT\nuniform mediump vec4 _Color;\nin mediump vec4 vColor;\n"
    "out mediump vec4 fragColor;\nvoid main() { fragColor = vColor * _Color; }\n#endif\n";

std::string UnlitVertexColorText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nout mediump vec4 vColor;\nvoid main() {\n"
           "vColor = _glesColor;\n" +
           kTransform + "}\n#endif\n" + kUnlitVertexColorFragment;
}

// The instanced variant: each instance's object-to-world matrix from the instancing buffer's struct
// array, at the draw's first instance in the batch ("quarn_BaseInstanceID", set with 0.5 added) plus
// the instance; the same arithmetic as the plain variant. The device sizes the array at draw time
// (the macro's uses after its first two); checkers and the first compile see two elements.
std::string UnlitVertexColorInstancedText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n"
                       "#ifndef QUARN_RUNTIME_INSTANCING_ARRAY_SIZE\n#define QUARN_RUNTIME_INSTANCING_ARRAY_SIZE 2\n#endif\n"
                       "uniform highp mat4 quarn_MatrixVP;\nuniform highp float quarn_BaseInstanceID;\n"
                       "struct PerDraw0 { highp mat4 quarn_ObjectToWorldArray; };\n"
                       "layout(std140) uniform QuarnInstancing_PerDraw0 {\n"
                       "    PerDraw0 PerDraw0Array[QUARN_RUNTIME_INSTANCING_ARRAY_SIZE];\n};\n"
                       "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nout mediump vec4 vColor;\n"
                       "void main() {\nvColor = _glesColor;\n"
                       "int instance = int(quarn_BaseInstanceID) + gl_InstanceID;\n"
                       "gl_Position = quarn_MatrixVP * (PerDraw0Array[instance].quarn_ObjectToWorldArray * _glesVertex);\n"
                       "}\n#endif\n") +
           kUnlitVertexColorFragment;
}

BuiltinShaderPass InstancedPass(BuiltinShaderPass pass, std::string instancedSource)
{
    pass.instancedSource = std::move(instancedSource);
    return pass;
}

// The sprites' shader: texel times vertex colour (the sprite renderer bakes its tint and flips into the
// vertices), the material's _Color and the renderer's _RendererColor; _Flip mirrors the object-space
// position (the batched draws set it to (1, 1)). The colour leaves premultiplied by its alpha.
std::string SpritesDefaultText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "uniform mediump vec4 _Color;\nuniform mediump vec4 _RendererColor;\nuniform highp vec4 _Flip;\n"
           "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nin highp vec2 _glesMultiTexCoord0;\n"
           "out mediump vec4 vColor;\nout highp vec2 vUV;\nvoid main() {\n"
           "vColor = _glesColor * _Color * _RendererColor; vUV = _glesMultiTexCoord0;\n"
           "highp vec4 position = vec4(_glesVertex.xy * _Flip.xy, _glesVertex.zw);\n"
           "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * position);\n"
           "}\n#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\n"
           "in mediump vec4 vColor;\nin highp vec2 vUV;\nout mediump vec4 fragColor;\n"
           "void main() { mediump vec4 c = texture(_MainTex, vUV) * vColor; fragColor = vec4(c.rgb * c.a, c.a); }\n"
           "#endif\n";
}

// Text: the vertex colour, its alpha times the font atlas's single channel (premultiplied for the
// pass's blend).
std::string FontText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nin highp vec2 _glesMultiTexCoord0;\n"
           "out mediump vec4 vColor;\nout highp vec2 vUV;\nvoid main() {\n"
           "vColor = _glesColor; vUV = _glesMultiTexCoord0;\n"
           "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex);\n"
           "}\n#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\n"
           "in mediump vec4 vColor;\nin highp vec2 vUV;\nout mediump vec4 fragColor;\n"
           "void main() { mediump float a = vColor.a * texture(_MainTex, vUV).a; fragColor = vec4(vColor.rgb * a, a); }\n"
           "#endif\n";
}

std::string BlitText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
           "void main() { vUV = _glesMultiTexCoord0;\n" + kTransform + "}\n#endif\n"
           "#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nin highp vec2 vUV;\nout mediump vec4 fragColor;\n"
           "void main() { fragColor = texture(_MainTex, vUV); }\n#endif\n";
}

// "Hidden/ConvertTexture": draws face "_faceIndex" of a cube source into the bound face, each target
// texel sampling the cube along its own direction (the faces' s, t conventions of OpenGL ES).
std::string ConvertTextureText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
           "void main() { vUV = _glesMultiTexCoord0;\n" + kTransform + "}\n#endif\n"
           "#ifdef FRAGMENT\nuniform lowp samplerCube _MainTex;\nuniform highp float _faceIndex;\n"
           "in highp vec2 vUV;\nout mediump vec4 fragColor;\n"
           "void main() {\n"
           "    highp vec2 p = vUV * 2.0 - 1.0;\n"
           "    int face = int(_faceIndex + 0.5);\n"
           "    highp vec3 d;\n"
           "    if (face == 0) d = vec3(1.0, -p.y, -p.x);\n"
           "    else if (face == 1) d = vec3(-1.0, -p.y, p.x);\n"
           "    else if (face == 2) d = vec3(p.x, 1.0, p.y);\n"
           "    else if (face == 3) d = vec3(p.x, -1.0, -p.y);\n"
           "    else if (face == 4) d = vec3(p.x, -p.y, 1.0);\n"
           "    else d = vec3(-p.x, -p.y, -1.0);\n"
           "    fragColor = texture(_MainTex, d);\n"
           "}\n#endif\n";
}

// The cube-map processing shaders draw one face quad whose 3-component texture coordinate is the
// cube direction at its corner.
std::string CubeFaceVertexText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "in highp vec4 _glesVertex;\nin highp vec3 _glesMultiTexCoord0;\nout highp vec3 vDir;\n"
           "void main() { vDir = _glesMultiTexCoord0;\n" + kTransform + "}\n#endif\n";
}

// "Hidden/CubeCopy": the source cube at the direction and the (fractional) level "_Level".
std::string CubeCopyText()
{
    return CubeFaceVertexText() +
           "#ifdef FRAGMENT\nuniform mediump samplerCube _MainTex;\nuniform highp float _Level;\n"
           "in highp vec3 vDir;\nout mediump vec4 fragColor;\n"
           "void main() { fragColor = textureLod(_MainTex, vDir, _Level); }\n#endif\n";
}

// "Hidden/CubeBlur": a 5x5 Gaussian of level "_Level" around the direction, the taps spread in the
// face plane through the point up to "_Radius" destination texels ("_Texel" face units each, times
// "_Scale"). The weights sum to one, so a uniform cube stays uniform.
std::string CubeBlurText()
{
    return CubeFaceVertexText() +
           "#ifdef FRAGMENT\nuniform mediump samplerCube _MainTex;\nuniform highp float _Level;\n"
           "uniform highp float _Texel;\nuniform highp float _Scale;\nuniform highp float _Radius;\n"
           "in highp vec3 vDir;\nout mediump vec4 fragColor;\n"
           "void main() {\n"
           "    highp vec3 a = abs(vDir);\n"
           "    highp vec3 d = vDir / max(max(a.x, a.y), a.z);\n"
           "    highp vec3 u = a.x >= a.y && a.x >= a.z ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);\n"
           "    highp vec3 t = normalize(cross(u, d));\n"
           "    highp vec3 b = normalize(cross(d, t));\n"
           "    highp float spread = _Texel * _Scale * _Radius * 0.5;\n"
           "    mediump vec4 sum = vec4(0.0);\n"
           "    highp float total = 0.0;\n"
           "    for (int j = -2; j <= 2; ++j)\n"
           "        for (int i = -2; i <= 2; ++i) {\n"
           "            highp float w = exp(-float(i * i + j * j) * 0.25);\n"
           "            sum += w * textureLod(_MainTex, d + (float(i) * t + float(j) * b) * spread, _Level);\n"
           "            total += w;\n"
           "        }\n"
           "    fragColor = sum / total;\n"
           "}\n#endif\n";
}

// "Hidden/CubeBlend": "_TexA" and "_TexB" at level "_Level", mixed by "_value".
std::string CubeBlendText()
{
    return CubeFaceVertexText() +
           "#ifdef FRAGMENT\nuniform mediump samplerCube _TexA;\nuniform mediump samplerCube _TexB;\n"
           "uniform highp float _Level;\nuniform highp float _value;\n"
           "in highp vec3 vDir;\nout mediump vec4 fragColor;\n"
           "void main() { fragColor = mix(textureLod(_TexA, vDir, _Level), textureLod(_TexB, vDir, _Level), _value); }\n"
           "#endif\n";
}

// How far a point's shadow has faded (1: gone): by its distance from the culling sphere's centre
// ("quarn_ShadowFadeCenterAndType" w 1) or its view depth, through "_LightShadowData".zw.
constexpr const char* kShadowFadeText =
    "uniform highp vec4 _LightShadowData;\nuniform highp vec4 quarn_ShadowFadeCenterAndType;\n"
    "highp float ShadowFade(highp vec3 world, highp float viewDepth) {\n"
    "highp float d = quarn_ShadowFadeCenterAndType.w > 0.5 ? length(world - quarn_ShadowFadeCenterAndType.xyz) : viewDepth;\n"
    "return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);\n}\n";

// The fragment stage's shadow term of the light being drawn: 1 without a shadow keyword; with
// "SHADOWS_DEPTH" the map's depth at the point's "quarn_WorldToShadow0" position against the point's;
// with "SHADOWS_SCREEN" the collected mask at the pixel; with "SHADOWS_CUBE" the point light's stored
// distance (over its range) along the light-to-point vector. With "SHADOWS_SOFT" the depth and cube
// maps are compared at four taps half a texel apart ("_ShadowOffsets0" to 3; for the cube, the
// same half texel on the face the vector meets) and the results averaged, which softens the edge over
// one texel (the screen mask comes soft from its collect pass). A shadowed point takes the light's
// strength ("_LightShadowData".x); shadows fade out towards the shadow distance ("_LightShadowData".zw,
// the distance from "quarn_ShadowFadeCenterAndType").
std::string ShadowReceiverText()
{
    return std::string(kShadowFadeText) + "uniform highp mat4 quarn_MatrixV;\n"
           "#if defined(SHADOWS_DEPTH)\nuniform highp sampler2D _ShadowMapTexture;\n"
           "uniform highp mat4 quarn_WorldToShadow0;\n"
           "#elif defined(SHADOWS_SCREEN)\nuniform highp sampler2D _ShadowMapTexture;\n"
           "uniform highp vec4 _ScreenParams;\n"
           "#elif defined(SHADOWS_CUBE)\nuniform highp samplerCube _ShadowMapTexture;\n"
           "uniform highp vec4 _LightPositionRange;\nuniform highp vec4 _LightProjectionParams;\n#endif\n"
           "#if defined(SHADOWS_SOFT) && (defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE))\n"
           "uniform highp vec4 _ShadowOffsets0;\nuniform highp vec4 _ShadowOffsets1;\n"
           "uniform highp vec4 _ShadowOffsets2;\nuniform highp vec4 _ShadowOffsets3;\n#endif\n"
           "#if defined(SHADOWS_DEPTH)\n"
           "highp float ShadowTap(highp vec3 sc, highp vec2 offset) {\n"
           "return sc.z <= texture(_ShadowMapTexture, sc.xy + offset).r ? 1.0 : 0.0;\n}\n"
           "#elif defined(SHADOWS_CUBE)\n"
           "highp float ShadowTap(highp vec3 v, highp float mine) {\n"
           "return mine <= texture(_ShadowMapTexture, v).r ? 1.0 : 0.0;\n}\n"
           "#endif\n"
           "highp float ShadowAttenuation(highp vec3 world) {\n"
           "highp float shadow = 1.0;\n"
           "#if defined(SHADOWS_DEPTH)\n"
           "highp vec4 sc = quarn_WorldToShadow0 * vec4(world, 1.0);\nsc.xyz /= sc.w;\n"
           "#if defined(SHADOWS_SOFT)\n"
           "highp float lit = 0.25 * (ShadowTap(sc.xyz, _ShadowOffsets0.xy) + ShadowTap(sc.xyz, _ShadowOffsets1.xy) +\n"
           "                          ShadowTap(sc.xyz, _ShadowOffsets2.xy) + ShadowTap(sc.xyz, _ShadowOffsets3.xy));\n"
           "#else\n"
           "highp float lit = ShadowTap(sc.xyz, vec2(0.0));\n"
           "#endif\n"
           "shadow = mix(_LightShadowData.x, 1.0, lit);\n"
           "#elif defined(SHADOWS_SCREEN)\n"
           "shadow = texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;\n"
           "#elif defined(SHADOWS_CUBE)\n"
           "highp vec3 v = world - _LightPositionRange.xyz;\n"
           "highp float mine = length(v) * _LightPositionRange.w * _LightProjectionParams.w;\n"
           "#if defined(SHADOWS_SOFT)\n"
           "highp float k = 2.0 * abs(_ShadowOffsets0.x) * max(max(abs(v.x), abs(v.y)), abs(v.z));\n"
           "highp float lit = 0.25 * (ShadowTap(v + vec3(k, k, k), mine) + ShadowTap(v + vec3(-k, -k, k), mine) +\n"
           "                          ShadowTap(v + vec3(-k, k, -k), mine) + ShadowTap(v + vec3(k, -k, -k), mine));\n"
           "#else\n"
           "highp float lit = ShadowTap(v, mine);\n"
           "#endif\n"
           "shadow = mix(_LightShadowData.x, 1.0, lit);\n"
           "#endif\n"
           "#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)\n"
           "shadow = mix(shadow, 1.0, ShadowFade(world, -(quarn_MatrixV * vec4(world, 1.0)).z));\n"
           "#endif\n"
           "return shadow;\n}\n";
}

// The "SHADOWCASTER" pass of "Diffuse": the caster's depth as the light sees it, pushed away by the
// light's bias ("quarn_LightShadowBias": x depth in clip units, y 1 to keep casters behind the near plane
// at it, z the normal offset scaled by the sine between normal and light). Point lights ("SHADOWS_CUBE")
// store the distance over the range, biased, in the colour target.
std::string ShadowCasterText(bool cube)
{
    std::string text = std::string("#version 300 es\n") + (cube ? "#define SHADOWS_CUBE\n" : "") + "#ifdef VERTEX\n" +
                       kMatrices +
                       "uniform highp vec4 quarn_LightShadowBias;\nuniform highp vec4 _WorldSpaceLightPos0;\n"
                       "uniform highp vec4 _LightPositionRange;\n"
                       "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\nout highp vec3 vToPoint;\n"
                       "void main() {\n"
                       "highp vec4 world = quarn_ObjectToWorld * _glesVertex;\n"
                       "highp vec3 n = normalize(mat3(quarn_ObjectToWorld) * _glesNormal);\n"
                       "if (quarn_LightShadowBias.z != 0.0) {\n"
                       "highp vec3 l = normalize(_WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w);\n"
                       "highp float c = dot(n, l);\n"
                       "world.xyz -= n * (quarn_LightShadowBias.z * sqrt(max(0.0, 1.0 - c * c)));\n}\n"
                       "vToPoint = world.xyz - _LightPositionRange.xyz;\n"
                       "highp vec4 clip = quarn_MatrixVP * world;\n"
                       "#ifndef SHADOWS_CUBE\n"
                       "clip.z += clamp(quarn_LightShadowBias.x / clip.w, 0.0, 1.0);\n"
                       "clip.z = mix(clip.z, max(clip.z, -clip.w), quarn_LightShadowBias.y);\n"
                       "#endif\n"
                       "gl_Position = clip;\n}\n#endif\n"
                       "#ifdef FRAGMENT\nuniform highp vec4 _LightPositionRange;\nuniform highp vec4 quarn_LightShadowBias;\n"
                       "in highp vec3 vToPoint;\nout highp vec4 fragColor;\nvoid main() {\n"
                       "fragColor = vec4(length(vToPoint) * _LightPositionRange.w + quarn_LightShadowBias.x);\n}\n#endif\n";
    return text;
}

// The ambient harmonics of "Diffuse" at the vertex normal, into vLight.
constexpr const char* kSHUniforms =
    "uniform mediump vec4 quarn_SHAr;\nuniform mediump vec4 quarn_SHAg;\nuniform mediump vec4 quarn_SHAb;\n"
    "uniform mediump vec4 quarn_SHBr;\nuniform mediump vec4 quarn_SHBg;\nuniform mediump vec4 quarn_SHBb;\n"
    "uniform mediump vec4 quarn_SHC;\n";
constexpr const char* kSHEvaluation =
    "highp vec4 n = vec4(vNormal, 1.0);\n"
    "vLight = vec3(dot(quarn_SHAr, n), dot(quarn_SHAg, n), dot(quarn_SHAb, n));\n"
    "highp vec4 b = n.xyzz * n.yzzx;\n"
    "vLight += vec3(dot(quarn_SHBr, b), dot(quarn_SHBg, b), dot(quarn_SHBb, b));\n"
    "vLight += quarn_SHC.rgb * (n.x * n.x - n.y * n.y);\n";

// The direct light one light gives a surface point, as the "Diffuse" passes and the light pre-pass
// both compute it: the colour times the cosine to the light, times the falloff (point lights from
// "_LightTexture0" at the light-space point; spot lights the cookie times the same falloff worked out
// in the shader). toLight need not be normalized.
constexpr const char* kDirectLightText =
    "mediump vec3 DirectLight(highp vec3 n, highp vec3 toLight, highp vec4 lc, mediump vec3 color, highp float shadow) {\n"
    "highp float atten = shadow;\n"
    "#if defined(POINT)\natten *= texture(_LightTexture0, vec2(dot(lc.xyz, lc.xyz), 0.5)).r;\n"
    "#elif defined(SPOT)\n"
    "highp float cookie = texture(_LightTexture0, lc.xy / lc.w + 0.5).a * step(0.0, lc.z);\n"
    "highp float x = dot(lc.xyz, lc.xyz);\n"
    "atten *= cookie * step(x, 0.999) / (1.0 + 25.0 * x) * clamp((1.0 - x) / 0.36, 0.0, 1.0);\n#endif\n"
    "return color * (max(0.0, dot(n, normalize(toLight))) * atten);\n}\n";

// Both stages of "Diffuse": the material colour times the main texture, lit by the ambient harmonics,
// the main directional light and four vertex lights in the base pass, and by one light a pass in the
// additive passes (its falloff from "_LightTexture0" for point lights; for spot lights the cookie
// times the same falloff worked out in the shader, at the light-space point the vertex stage passes
// on).
// Keywords are defined after the version line.
std::string DiffuseText(bool additive, const std::vector<std::string>& keywords)
{
    std::string defines;
    for (const std::string& keyword : keywords)
        defines += "#define " + keyword + "\n";
    std::string text = "#version 300 es\n" + defines +
                       "#ifdef VERTEX\n" + kMatrices +
                       "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\nin highp vec2 _glesMultiTexCoord0;\n"
                       "out highp vec3 vWorldPos;\nout highp vec3 vNormal;\nout highp vec2 vUV;\n"
                       "out mediump vec3 vLight;\n";
    if (additive)
        text += "uniform highp mat4 quarn_WorldToLight;\nout highp vec4 vLightCoord;\n";
    else
        text += std::string(kSHUniforms) +
                "#ifdef VERTEXLIGHT_ON\nuniform highp vec4 quarn_4LightPosX0;\nuniform highp vec4 quarn_4LightPosY0;\n"
                "uniform highp vec4 quarn_4LightPosZ0;\nuniform mediump vec4 quarn_4LightAtten0;\n"
                "uniform mediump vec4 quarn_LightColor0;\nuniform mediump vec4 quarn_LightColor1;\n"
                "uniform mediump vec4 quarn_LightColor2;\nuniform mediump vec4 quarn_LightColor3;\n#endif\n";
    text += "void main() {\n"
            "highp vec4 world = quarn_ObjectToWorld * _glesVertex;\nvWorldPos = world.xyz;\n"
            "vNormal = normalize(mat3(quarn_ObjectToWorld) * _glesNormal);\nvUV = _glesMultiTexCoord0;\n"
            "vLight = vec3(0.0);\n";
    if (additive)
        text += "vLightCoord = quarn_WorldToLight * world;\n";
    else
        text += std::string(kSHEvaluation) +
                "#ifdef VERTEXLIGHT_ON\n"
                "highp vec4 dx = quarn_4LightPosX0 - world.x;\nhighp vec4 dy = quarn_4LightPosY0 - world.y;\n"
                "highp vec4 dz = quarn_4LightPosZ0 - world.z;\n"
                "highp vec4 d2 = max(dx * dx + dy * dy + dz * dz, vec4(0.000001));\n"
                "highp vec4 ndl = max(vec4(0.0), (dx * vNormal.x + dy * vNormal.y + dz * vNormal.z) * inversesqrt(d2));\n"
                "highp vec4 atten = ndl / (1.0 + d2 * quarn_4LightAtten0);\n"
                "vLight += quarn_LightColor0.rgb * atten.x + quarn_LightColor1.rgb * atten.y +\n"
                "          quarn_LightColor2.rgb * atten.z + quarn_LightColor3.rgb * atten.w;\n"
                "#endif\n";
    text += "gl_Position = quarn_MatrixVP * world;\n}\n#endif\n"
            "#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nuniform mediump vec4 _Color;\n"
            "uniform highp vec4 _WorldSpaceLightPos0;\nuniform mediump vec4 _LightColor0;\n"
            "in highp vec3 vWorldPos;\nin highp vec3 vNormal;\nin highp vec2 vUV;\nin mediump vec3 vLight;\n"
            "out mediump vec4 fragColor;\n";
    if (additive)
        text += "in highp vec4 vLightCoord;\nuniform highp sampler2D _LightTexture0;\n";
    text += ShadowReceiverText();
    text += kDirectLightText;
    text += "void main() {\nmediump vec4 albedo = texture(_MainTex, vUV) * _Color;\n"
            "highp vec3 n = normalize(vNormal);\n"
            "highp vec3 toLight = _WorldSpaceLightPos0.xyz - vWorldPos * _WorldSpaceLightPos0.w;\n";
    text += additive ? "highp vec4 lc = vLightCoord;\n" : "highp vec4 lc = vec4(0.0);\n";
    text += "mediump vec3 direct = DirectLight(n, toLight, lc, _LightColor0.rgb, ShadowAttenuation(vWorldPos));\n";
    text += additive ? "fragColor = vec4(albedo.rgb * direct, 0.0);\n}\n#endif\n"
                     : "fragColor = vec4(albedo.rgb * (vLight + direct), albedo.a);\n}\n#endif\n";
    return text;
}

// The light pre-pass's light buffer in low dynamic range holds 2^-light per channel, so that lights
// multiply into it (a buffer cleared to white holds no light); in high dynamic range the light itself.
constexpr const char* kLightBufferDecodeText =
    "#ifdef QUARN_HDR_ON\nmediump vec3 DecodeLightBuffer(mediump vec4 b) { return b.rgb; }\n"
    "#else\nmediump vec3 DecodeLightBuffer(mediump vec4 b) { return -log2(max(b.rgb, vec3(1.0 / 65536.0))); }\n#endif\n";

// "Diffuse" on the light pre-pass. The base pass writes the world normal (0..1) and no specular power;
// the final pass lights the material colour by the vertex's ambient harmonics and the light buffer at
// the pixel, read over the whole target ("_ScreenParams").
std::string DiffusePrePassText(bool final, bool hdr)
{
    std::string text = std::string("#version 300 es\n") + (hdr ? "#define QUARN_HDR_ON\n" : "") + "#ifdef VERTEX\n" +
                       kMatrices +
                       "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\nin highp vec2 _glesMultiTexCoord0;\n"
                       "out highp vec3 vNormal;\nout highp vec2 vUV;\nout mediump vec3 vLight;\n";
    if (final)
        text += kSHUniforms;
    text += "void main() {\nvNormal = normalize(mat3(quarn_ObjectToWorld) * _glesNormal);\nvUV = _glesMultiTexCoord0;\n"
            "vLight = vec3(0.0);\n";
    if (final)
        text += kSHEvaluation;
    text += "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex);\n}\n#endif\n"
            "#ifdef FRAGMENT\nin highp vec3 vNormal;\nin highp vec2 vUV;\nin mediump vec3 vLight;\n"
            "out mediump vec4 fragColor;\n";
    if (!final)
        return text + "void main() { fragColor = vec4(normalize(vNormal) * 0.5 + 0.5, 0.0); }\n#endif\n";
    return text + "uniform lowp sampler2D _MainTex;\nuniform mediump vec4 _Color;\n"
                  "uniform mediump sampler2D _LightBuffer;\nuniform highp vec4 _ScreenParams;\n" +
           kLightBufferDecodeText +
           "void main() {\nmediump vec4 albedo = texture(_MainTex, vUV) * _Color;\n"
           "mediump vec3 light = DecodeLightBuffer(texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy));\n"
           "fragColor = vec4(albedo.rgb * (vLight + light), albedo.a);\n}\n#endif\n";
}

// The base pass (with a "VERTEXLIGHT_ON" variant) and the additive pass (a variant per light type
// keyword, added onto the base colour).
std::vector<BuiltinShaderPass> DiffusePasses()
{
    BuiltinShaderPass base;
    base.source = DiffuseText(false, {});
    base.variants.push_back({{"VERTEXLIGHT_ON"}, DiffuseText(false, {"VERTEXLIGHT_ON"})});
    // Soft depth maps filter in the receiver; the screen mask is filtered when collected.
    const std::vector<std::string> baseShadows[] = {{"SHADOWS_DEPTH"}, {"SHADOWS_SCREEN"}, {"SHADOWS_DEPTH", "SHADOWS_SOFT"}};
    for (const std::vector<std::string>& shadow : baseShadows)
    {
        std::vector<std::string> withVertexLights = shadow;
        withVertexLights.insert(withVertexLights.begin(), "VERTEXLIGHT_ON");
        base.variants.push_back({shadow, DiffuseText(false, shadow)});
        base.variants.push_back({withVertexLights, DiffuseText(false, withVertexLights)});
    }
    base.lightMode = "ForwardBase";
    base.depthTest = 4.0f; // less or equal
    base.depthWrite = true;
    BuiltinShaderPass add;
    add.keywords = {"DIRECTIONAL"};
    add.source = DiffuseText(true, add.keywords);
    for (const char* keyword : {"POINT", "SPOT"})
        add.variants.push_back({{keyword}, DiffuseText(true, {keyword})});
    const std::pair<const char*, const char*> shadowed[] = {
        {"DIRECTIONAL", "SHADOWS_DEPTH"}, {"DIRECTIONAL", "SHADOWS_SCREEN"}, {"SPOT", "SHADOWS_DEPTH"}, {"POINT", "SHADOWS_CUBE"}};
    for (const auto& [light, shadow] : shadowed)
    {
        add.variants.push_back({{light, shadow}, DiffuseText(true, {light, shadow})});
        if (std::string(shadow) != "SHADOWS_SCREEN")
            add.variants.push_back({{light, shadow, "SHADOWS_SOFT"}, DiffuseText(true, {light, shadow, "SHADOWS_SOFT"})});
    }
    add.lightMode = "ForwardAdd";
    add.depthTest = 4.0f;
    add.srcBlend = 1.0f;
    add.destBlend = 1.0f;
    BuiltinShaderPass caster = DepthTestedPass(ShadowCasterText(false));
    caster.name = "ShadowCaster";
    caster.variants.push_back({{"SHADOWS_CUBE"}, ShadowCasterText(true)});
    caster.lightMode = "ShadowCaster";
    BuiltinShaderPass prePassBase = DepthTestedPass(DiffusePrePassText(false, false));
    prePassBase.name = "PREPASSBASE";
    prePassBase.lightMode = "PrepassBase";
    BuiltinShaderPass prePassFinal = Pass("PREPASSFINAL", DiffusePrePassText(true, false));
    prePassFinal.variants.push_back({{"QUARN_HDR_ON"}, DiffusePrePassText(true, true)});
    prePassFinal.lightMode = "PrepassFinal";
    prePassFinal.depthTest = 4.0f; // less or equal: the base pass laid the depth
    prePassFinal.depthWrite = true;
    return {base, add, caster, DiffuseDeferredPass(), prePassBase, prePassFinal};
}

// The "META" pass of "Standard": the object drawn at its lightmap position (the first lightmap UV
// channel under "quarn_LightmapST" when the vertex control's x is set, else the second under
// "quarn_DynamicLightmapST"; the projection maps the unit square onto the target), writing its albedo
// (the material colour times the main texture, raised to one over the albedo boost and kept below the
// maximum output) or its emission ("_EmissionColor"), as the fragment control asks.
std::string StandardMetaText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "uniform highp vec4 quarn_MetaVertexControl;\nuniform highp vec4 quarn_LightmapST;\n"
           "uniform highp vec4 quarn_DynamicLightmapST;\nin highp vec4 _glesVertex;\n"
           "in highp vec2 _glesMultiTexCoord0;\nin highp vec2 _glesMultiTexCoord1;\nin highp vec2 _glesMultiTexCoord2;\n"
           "out highp vec2 vUV;\nvoid main() {\n"
           "highp vec2 lightmapUV = quarn_MetaVertexControl.x > 0.0\n"
           "    ? _glesMultiTexCoord1 * quarn_LightmapST.xy + quarn_LightmapST.zw\n"
           "    : _glesMultiTexCoord2 * quarn_DynamicLightmapST.xy + quarn_DynamicLightmapST.zw;\n"
           // The position stays an input of the program: the depth is a hair above zero where it is.
           "highp float depth = _glesVertex.z > 0.0 ? 1.0e-4 : 0.0;\n"
           "vUV = _glesMultiTexCoord0;\ngl_Position = quarn_MatrixVP * vec4(lightmapUV, depth, 1.0);\n}\n#endif\n"
           "#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nuniform mediump vec4 _Color;\n"
           "uniform mediump vec4 _EmissionColor;\nuniform highp vec4 quarn_MetaFragmentControl;\n"
           "uniform highp float quarn_OneOverOutputBoost;\nuniform highp float quarn_MaxOutputValue;\n"
           "in highp vec2 vUV;\nout mediump vec4 fragColor;\nvoid main() {\nmediump vec4 result = vec4(0.0);\n"
           "if (quarn_MetaFragmentControl.x > 0.0) {\n"
           "    mediump vec3 albedo = texture(_MainTex, vUV).rgb * _Color.rgb;\n"
           "    albedo = pow(max(albedo, vec3(0.0)), vec3(clamp(quarn_OneOverOutputBoost, 0.0, 1.0)));\n"
           "    result = vec4(min(albedo, vec3(quarn_MaxOutputValue)), 1.0);\n}\n"
           "if (quarn_MetaFragmentControl.y > 0.0)\n    result = vec4(_EmissionColor.rgb, 1.0);\n"
           "fragColor = result;\n}\n#endif\n";
}

// "Unlit/Color": the material's "_Color", blended over the target by its alpha.
std::string UnlitColorText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices + "in highp vec4 _glesVertex;\nvoid main() {\n" +
           kTransform +
           "}\n#endif\n#ifdef FRAGMENT\nuniform mediump vec4 _Color;\nout mediump vec4 fragColor;\n"
           "void main() { fragColor = _Color; }\n#endif\n";
}

// "Hidden/GIDebug/TextureUV": a GI texture at the quad's texture coordinates, decoded as the overlay
// asks ("_Decode_HDR".x below zero: the texels as they are; else scale times alpha raised to the
// exponent where w is set, times the colour), taken to linear when "_ConvertToLinearSpace" is set and
// scaled by two to the "_Exposure". Opaque.
std::string GIDebugTextureUVText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\nvoid main() {\n"
           "vUV = _glesMultiTexCoord0;\n" +
           kTransform +
           "}\n#endif\n#ifdef FRAGMENT\nuniform highp sampler2D _MainTex;\nuniform highp vec4 _Decode_HDR;\n"
           "uniform highp float _ConvertToLinearSpace;\nuniform highp float _Exposure;\nin highp vec2 vUV;\n"
           "out highp vec4 fragColor;\nvoid main() {\nhighp vec4 texel = texture(_MainTex, vUV);\n"
           "highp vec3 colour = texel.rgb;\n"
           "if (_Decode_HDR.x >= 0.0) {\n"
           "    highp float alpha = _Decode_HDR.w > 0.0 ? pow(max(texel.a, 0.0), _Decode_HDR.y) : 1.0;\n"
           "    colour *= _Decode_HDR.x * alpha;\n}\n"
           "if (_ConvertToLinearSpace > 0.0)\n    colour = pow(max(colour, vec3(0.0)), vec3(2.2));\n"
           "fragColor = vec4(colour * exp2(_Exposure), 1.0);\n}\n#endif\n";
}

// "Hidden/GIDebug/UV1sAsPositions": a mesh drawn at its lightmap coordinates (the first lightmap
// channel under "quarn_LightmapST" where "_StaticUV1" is set, else the second under
// "quarn_DynamicLightmapST"; the projection maps the unit square onto the viewport) in "_Color",
// blended by its alpha.
std::string GIDebugUV1sAsPositionsText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "uniform highp float _StaticUV1;\nuniform highp vec4 quarn_LightmapST;\n"
           "uniform highp vec4 quarn_DynamicLightmapST;\nin highp vec4 _glesVertex;\n"
           "in highp vec2 _glesMultiTexCoord1;\nin highp vec2 _glesMultiTexCoord2;\nvoid main() {\n"
           "highp vec2 uv = _StaticUV1 > 0.0 ? _glesMultiTexCoord1 * quarn_LightmapST.xy + quarn_LightmapST.zw\n"
           "    : _glesMultiTexCoord2 * quarn_DynamicLightmapST.xy + quarn_DynamicLightmapST.zw;\n"
           // The position stays an input of the program.
           "highp float depth = _glesVertex.z > 1.0e30 ? 1.0e-4 : 0.0;\n"
           "gl_Position = quarn_MatrixVP * vec4(uv, depth, 1.0);\n}\n#endif\n"
           "#ifdef FRAGMENT\nuniform mediump vec4 _Color;\nout mediump vec4 fragColor;\n"
           "void main() { fragColor = _Color; }\n#endif\n";
}

// A pass blended by the source's alpha.
BuiltinShaderPass AlphaBlendedPass(std::string source)
{
    BuiltinShaderPass pass = Pass("", std::move(source));
    pass.srcBlend = 5.0f;   // source alpha
    pass.destBlend = 10.0f; // one minus source alpha
    return pass;
}

// "Standard": "Diffuse"'s passes, then the meta pass the GI albedo and emission renders draw with.
std::vector<BuiltinShaderPass> StandardPasses()
{
    std::vector<BuiltinShaderPass> passes = DiffusePasses();
    BuiltinShaderPass meta = Pass("META", StandardMetaText());
    meta.lightMode = "Meta";
    passes.push_back(meta);
    return passes;
}

// The deferred passes' world position of the pixel: the ray from the camera through the drawn point
// (a light volume's surface, or a quad corner's world position in the normal) stretched to the view
// depth the depth texture holds there.
constexpr const char* kDeferredRayVertexText =
    "uniform highp float _LightAsQuad;\nuniform highp vec4 _WorldSpaceCameraPos;\n"
    "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\nout highp vec3 vRay;\nvoid main() {\n"
    "highp vec4 world = quarn_ObjectToWorld * _glesVertex;\n"
    "vRay = (_LightAsQuad > 0.5 ? _glesNormal : world.xyz) - _WorldSpaceCameraPos.xyz;\n"
    "gl_Position = quarn_MatrixVP * world;\n}\n";
constexpr const char* kDeferredWorldText =
    "uniform highp sampler2D _CameraDepthTexture;\nuniform highp vec4 _ProjectionParams;\n"
    "#if !defined(SHADOWS_SCREEN)\nuniform highp vec4 _ScreenParams;\n#endif\n"
    "uniform highp mat4 quarn_WorldToCamera;\nuniform highp vec4 _WorldSpaceCameraPos;\nin highp vec3 vRay;\n"
    "highp vec3 DeferredWorld(highp vec2 uv) {\n"
    "highp float d = texture(_CameraDepthTexture, uv).r;\n"
    "highp float n = _ProjectionParams.y;\nhighp float f = _ProjectionParams.z;\n"
    "highp float viewDepth = n * f / (f - d * (f - n));\n"
    "highp float along = (quarn_WorldToCamera * vec4(vRay, 0.0)).z;\n"
    "return _WorldSpaceCameraPos.xyz + vRay * (viewDepth / along);\n}\n";

// Pass 0 (low dynamic range: destination colour times source) and pass 1 (high: one plus one), each
// with a variant per light type keyword and per light type with its shadow keyword.
std::string DeferredLightText(const std::vector<std::string>& keywords, DeferredLightSurface surface);

// The light pre-pass's lights: the deferred shading light over "_CameraNormalsTexture" alone, the
// albedo left for the objects' final passes.
std::string PrePassLightText(bool hdr, std::vector<std::string> keywords)
{
    if (hdr)
        keywords.push_back("QUARN_HDR_ON");
    return DeferredLightText(keywords, DeferredLightSurface::NormalsOnly);
}

std::vector<BuiltinShaderPass> PrePassLightingPasses()
{
    std::vector<BuiltinShaderPass> passes;
    const std::pair<const char*, const char*> kinds[] = {
        {"DIRECTIONAL", "SHADOWS_SCREEN"}, {"POINT", "SHADOWS_CUBE"}, {"SPOT", "SHADOWS_DEPTH"}};
    for (bool hdr : {false, true})
    {
        BuiltinShaderPass pass = Pass(hdr ? "LIGHTHDR" : "LIGHTLDR", PrePassLightText(hdr, {"DIRECTIONAL"}));
        pass.keywords = {"DIRECTIONAL"};
        for (const auto& [type, shadow] : kinds)
        {
            if (std::string(type) != "DIRECTIONAL")
                pass.variants.push_back({{type}, PrePassLightText(hdr, {type})});
            pass.variants.push_back({{type, shadow}, PrePassLightText(hdr, {type, shadow})});
        }
        pass.srcBlend = hdr ? 1.0f : 2.0f;
        pass.destBlend = hdr ? 1.0f : 0.0f;
        passes.push_back(pass);
    }
    return passes;
}

// The "DEFERRED" pass of "Diffuse": the surface into the G-buffer (target 0 the albedo, 1 no specular,
// 2 the world normal mapped to 0..1, 3 the albedo lit by the ambient harmonics as the base pass adds
// them, 4 no shadowmask occlusion). Without "QUARN_HDR_ON" target 3 holds exp2(-light), which the
// lights multiply and the final pass turns back.
std::string DiffuseDeferredText(bool hdr)
{
    return std::string("#version 300 es\n") + (hdr ? "#define QUARN_HDR_ON\n" : "") + "#ifdef VERTEX\n" + kMatrices +
           "uniform mediump vec4 quarn_SHAr;\nuniform mediump vec4 quarn_SHAg;\nuniform mediump vec4 quarn_SHAb;\n"
           "uniform mediump vec4 quarn_SHBr;\nuniform mediump vec4 quarn_SHBg;\nuniform mediump vec4 quarn_SHBb;\n"
           "uniform mediump vec4 quarn_SHC;\n"
           "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\nin highp vec2 _glesMultiTexCoord0;\n"
           "out highp vec3 vNormal;\nout highp vec2 vUV;\nout mediump vec3 vLight;\nvoid main() {\n"
           "highp vec4 world = quarn_ObjectToWorld * _glesVertex;\n"
           "vNormal = normalize(mat3(quarn_ObjectToWorld) * _glesNormal);\nvUV = _glesMultiTexCoord0;\n"
           "highp vec4 n = vec4(vNormal, 1.0);\n"
           "vLight = vec3(dot(quarn_SHAr, n), dot(quarn_SHAg, n), dot(quarn_SHAb, n));\n"
           "highp vec4 b = n.xyzz * n.yzzx;\n"
           "vLight += vec3(dot(quarn_SHBr, b), dot(quarn_SHBg, b), dot(quarn_SHBb, b));\n"
           "vLight += quarn_SHC.rgb * (n.x * n.x - n.y * n.y);\n"
           "gl_Position = quarn_MatrixVP * world;\n}\n#endif\n"
           "#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nuniform mediump vec4 _Color;\n"
           "in highp vec3 vNormal;\nin highp vec2 vUV;\nin mediump vec3 vLight;\n"
           "layout(location = 0) out mediump vec4 outGBuffer0;\nlayout(location = 1) out mediump vec4 outGBuffer1;\n"
           "layout(location = 2) out mediump vec4 outGBuffer2;\nlayout(location = 3) out mediump vec4 outGBuffer3;\n"
           "layout(location = 4) out mediump vec4 outGBuffer4;\n"
           "void main() {\nmediump vec4 albedo = texture(_MainTex, vUV) * _Color;\n"
           "outGBuffer0 = vec4(albedo.rgb, 1.0);\noutGBuffer1 = vec4(0.0);\n"
           "outGBuffer2 = vec4(normalize(vNormal) * 0.5 + 0.5, 1.0);\n"
           "mediump vec3 ambient = albedo.rgb * vLight;\n"
           "#ifndef QUARN_HDR_ON\nambient = exp2(-ambient);\n#endif\n"
           "outGBuffer3 = vec4(ambient, 1.0);\noutGBuffer4 = vec4(1.0);\n}\n#endif\n";
}

BuiltinShaderPass DiffuseDeferredPass()
{
    BuiltinShaderPass pass = DepthTestedPass(DiffuseDeferredText(false));
    pass.variants.push_back({{"QUARN_HDR_ON"}, DiffuseDeferredText(true)});
    pass.lightMode = "Deferred";
    return pass;
}

// Pass 0 of "Hidden/Internal-DeferredShading": one light over the G-buffer with the forward additive
// pass's formula (albedo x colour x n.l x falloff x shadow); LDR output exp2(-light) for the
// multiplying blend, HDR the light itself for the adding one. Over the light pre-pass's normals the
// albedo is 1. The light is "_LightPos" (position, 1 / range squared) or "_LightDir" for directional
// lights and "_LightColor"; point lights fall off by "_LightTextureB0", spot lights by the cookie
// "_LightTexture0" and the curve worked out here.
std::string DeferredLightText(const std::vector<std::string>& keywords, DeferredLightSurface surface)
{
    const bool gbuffer = surface == DeferredLightSurface::GBuffer;
    std::string defines;
    for (const std::string& keyword : keywords)
        defines += "#define " + keyword + "\n";
    return "#version 300 es\n" + defines + "#ifdef VERTEX\n" + kMatrices + kDeferredRayVertexText + "#endif\n#ifdef FRAGMENT\n" + ShadowReceiverText() + kDeferredWorldText +
           (gbuffer ? "uniform mediump sampler2D _CameraGBufferTexture0;\nuniform mediump sampler2D _CameraGBufferTexture2;\n"
                    : "uniform mediump sampler2D _CameraNormalsTexture;\n") +
           "uniform highp vec4 _LightPos;\nuniform highp vec4 _LightDir;\nuniform mediump vec4 _LightColor;\n"
           "uniform highp mat4 quarn_WorldToLight;\nuniform highp sampler2D _LightTextureB0;\n"
           "uniform highp sampler2D _LightTexture0;\nout mediump vec4 fragColor;\n"
           "void main() {\nhighp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
           "highp vec3 world = DeferredWorld(uv);\n" +
           (gbuffer ? "mediump vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;\n"
                      "highp vec3 n = normalize(texture(_CameraGBufferTexture2, uv).rgb * 2.0 - 1.0);\n"
                    : "mediump vec3 albedo = vec3(1.0);\n"
                      "highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);\n") +
           "highp vec3 toLight = -_LightDir.xyz;\nhighp float atten = 1.0;\n"
           "highp vec4 lc = quarn_WorldToLight * vec4(world, 1.0);\n"
           "#if defined(POINT)\ntoLight = _LightPos.xyz - world;\n"
           "atten = texture(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz), 0.5)).r;\n"
           "#elif defined(SPOT)\ntoLight = _LightPos.xyz - world;\n"
           "highp float cookie = texture(_LightTexture0, lc.xy / lc.w + 0.5).a * step(0.0, lc.z);\n"
           "highp float x = dot(lc.xyz, lc.xyz);\n"
           "atten = cookie * step(x, 0.999) / (1.0 + 25.0 * x) * clamp((1.0 - x) / 0.36, 0.0, 1.0);\n#endif\n"
           "atten *= ShadowAttenuation(world);\n"
           "mediump vec3 light = albedo * _LightColor.rgb * (max(0.0, dot(n, normalize(toLight))) * atten);\n"
           "#ifdef QUARN_HDR_ON\nfragColor = vec4(light, 0.0);\n#else\nfragColor = vec4(exp2(-light), 1.0);\n#endif\n"
           "}\n#endif\n";
}

// Pass 1: the LDR light buffer back to light, over the pixels the G-buffer covered.
std::string DeferredFinalText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "in highp vec4 _glesVertex;\nvoid main() {\n" + kTransform + "}\n#endif\n"
           "#ifdef FRAGMENT\nuniform mediump sampler2D _LightBuffer;\nuniform highp vec4 _ScreenParams;\n"
           "out mediump vec4 fragColor;\nvoid main() {\n"
           "mediump vec3 encoded = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;\n"
           "fragColor = vec4(-log2(max(encoded, vec3(1e-4))), 1.0);\n}\n#endif\n";
}

// The blend of pass 0 comes from "_SrcBlend" and "_DstBlend", its depth, cull and stencil states from
// the loop; pass 1 tests the stencil against "_StencilNonBackground".
std::vector<BuiltinShaderPass> DeferredShadingPasses()
{
    BuiltinShaderPass light = Pass("", DeferredLightText({"DIRECTIONAL"}, DeferredLightSurface::GBuffer));
    light.keywords = {"DIRECTIONAL"};
    const std::pair<const char*, const char*> kinds[] = {
        {"DIRECTIONAL", "SHADOWS_SCREEN"}, {"POINT", "SHADOWS_CUBE"}, {"SPOT", "SHADOWS_DEPTH"}};
    for (const auto& [type, shadow] : kinds)
        for (bool hdr : {false, true})
            for (bool shadowed : {false, true})
            {
                std::vector<std::string> keywords = {type};
                if (shadowed)
                    keywords.push_back(shadow);
                if (hdr)
                    keywords.push_back("QUARN_HDR_ON");
                if (keywords.size() > 1 || std::string(type) != "DIRECTIONAL")
                    light.variants.push_back({keywords, DeferredLightText(keywords, DeferredLightSurface::GBuffer)});
            }
    light.depthTest = 4.0f;
    light.srcBlendProperty = "_SrcBlend";
    light.destBlendProperty = "_DstBlend";
    BuiltinShaderPass finalPass = Pass("", DeferredFinalText());
    finalPass.stencilReferenceProperty = "_StencilNonBackground";
    finalPass.stencilReadMaskProperty = "_StencilNonBackground";
    finalPass.stencilComparison = 3.0f; // equal
    return {light, finalPass};
}

// Pass 0 of "Hidden/Internal-DeferredReflections": the reflection of the view ray off the G-buffer
// normal from "quarn_SpecCube0" (box projected when its probe position's w is 1), weighted inside
// the box by the blend distance ("quarn_SpecCube1_ProbePosition".w) and times the albedo, blended by
// "_SrcBlend"/"_DstBlend"; pass 1 adds (HDR) or multiplies in (LDR) "_CameraReflectionsTexture" into
// the light buffer.
std::string DeferredReflectionText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices + kDeferredRayVertexText +
           "#endif\n#ifdef FRAGMENT\n" + kDeferredWorldText +
           "uniform mediump sampler2D _CameraGBufferTexture0;\nuniform mediump sampler2D _CameraGBufferTexture2;\n"
           "uniform mediump samplerCube quarn_SpecCube0;\nuniform highp vec4 quarn_SpecCube0_BoxMin;\n"
           "uniform highp vec4 quarn_SpecCube0_BoxMax;\nuniform highp vec4 quarn_SpecCube0_ProbePosition;\n"
           "uniform highp vec4 quarn_SpecCube1_ProbePosition;\nuniform mediump vec4 quarn_SpecCube0_HDR;\n"
           "out mediump vec4 fragColor;\n"
           "void main() {\nhighp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
           "highp vec3 world = DeferredWorld(uv);\n"
           "highp vec3 n = normalize(texture(_CameraGBufferTexture2, uv).rgb * 2.0 - 1.0);\n"
           "highp vec3 r = reflect(normalize(world - _WorldSpaceCameraPos.xyz), n);\n"
           "if (quarn_SpecCube0_ProbePosition.w > 0.5) {\n"
           "highp vec3 far = mix(quarn_SpecCube0_BoxMin.xyz, quarn_SpecCube0_BoxMax.xyz, step(0.0, r));\n"
           "highp vec3 t = (far - world) / r;\n"
           "r = world + r * min(min(t.x, t.y), t.z) - quarn_SpecCube0_ProbePosition.xyz;\n}\n"
           "mediump vec4 c = texture(quarn_SpecCube0, r);\n"
           "mediump float decode = quarn_SpecCube0_HDR.x > 0.0 ? quarn_SpecCube0_HDR.x : 1.0;\n"
           "highp vec3 inside = min(world - (quarn_SpecCube0_BoxMin.xyz - quarn_SpecCube1_ProbePosition.w),\n"
           "                        (quarn_SpecCube0_BoxMax.xyz + quarn_SpecCube1_ProbePosition.w) - world);\n"
           "highp float weight = clamp(min(min(inside.x, inside.y), inside.z) / quarn_SpecCube1_ProbePosition.w, 0.0, 1.0);\n"
           "fragColor = vec4(c.rgb * decode * texture(_CameraGBufferTexture0, uv).rgb, weight);\n}\n#endif\n";
}

std::string ReflectionsToEmissiveText(bool hdr)
{
    return std::string("#version 300 es\n") + (hdr ? "#define QUARN_HDR_ON\n" : "") + "#ifdef VERTEX\n" + kMatrices +
           "in highp vec4 _glesVertex;\nvoid main() {\n" + kTransform + "}\n#endif\n"
           "#ifdef FRAGMENT\nuniform mediump sampler2D _CameraReflectionsTexture;\nuniform highp vec4 _ScreenParams;\n"
           "out mediump vec4 fragColor;\nvoid main() {\n"
           "mediump vec3 c = texture(_CameraReflectionsTexture, gl_FragCoord.xy / _ScreenParams.xy).rgb;\n"
           "#ifdef QUARN_HDR_ON\nfragColor = vec4(c, 0.0);\n#else\nfragColor = vec4(exp2(-c), 1.0);\n#endif\n"
           "}\n#endif\n";
}

std::vector<BuiltinShaderPass> DeferredReflectionPasses()
{
    BuiltinShaderPass probe = Pass("", DeferredReflectionText());
    probe.depthTest = 4.0f;
    probe.srcBlendProperty = "_SrcBlend";
    probe.destBlendProperty = "_DstBlend";
    BuiltinShaderPass emissive = Pass("", ReflectionsToEmissiveText(false));
    emissive.variants.push_back({{"QUARN_HDR_ON"}, ReflectionsToEmissiveText(true)});
    emissive.srcBlendProperty = "_SrcBlend";
    emissive.destBlendProperty = "_DstBlend";
    return {probe, emissive};
}

// The screen-space shadow collection: one full-screen quad whose second texture coordinate is the
// view-space ray to the far plane at its corner (z the far distance). Each pixel's view position comes
// from the camera's depth texture ("_ProjectionParams" near and far; orthographic cameras by
// "quarn_OrthoParams".w), its world position through "quarn_CameraToWorld"; the cascade is the first
// split sphere holding it ("SHADOWS_SPLIT_SPHERES") or the first split range holding its view depth;
// the result is 1 lit, the light's strength shadowed, faded out towards the shadow distance. Soft
// passes average four taps half a texel apart ("_ShadowOffsets0" to 3).
std::string CollectShadowsText(bool soft)
{
    std::string text = std::string("#version 300 es\n") + (soft ? "#define SOFT_FILTER\n" : "") + "#ifdef VERTEX\n" +
                       kMatrices +
                       "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nin highp vec3 _glesMultiTexCoord1;\n"
                       "out highp vec2 vUV;\nout highp vec3 vRay;\nvoid main() {\n"
                       "vUV = _glesMultiTexCoord0;\nvRay = _glesMultiTexCoord1;\n" +
                       kTransform + "}\n#endif\n";
    text += std::string("#ifdef FRAGMENT\n") + kShadowFadeText + "uniform highp sampler2D _CameraDepthTexture;\nuniform highp sampler2D _ShadowMapTexture;\n"
            "uniform highp vec4 _ProjectionParams;\nuniform highp vec4 quarn_OrthoParams;\n"
            "uniform highp mat4 quarn_CameraToWorld;\n"
            "uniform highp mat4 quarn_WorldToShadow0;\nuniform highp mat4 quarn_WorldToShadow1;\n"
            "uniform highp mat4 quarn_WorldToShadow2;\nuniform highp mat4 quarn_WorldToShadow3;\n"
            "uniform highp vec4 _LightSplitsNear;\nuniform highp vec4 _LightSplitsFar;\n"
            "uniform highp vec4 quarn_ShadowSplitSpheres0;\nuniform highp vec4 quarn_ShadowSplitSpheres1;\n"
            "uniform highp vec4 quarn_ShadowSplitSpheres2;\nuniform highp vec4 quarn_ShadowSplitSpheres3;\n"
            "uniform highp vec4 quarn_ShadowSplitSqRadii;\n"
            "uniform highp vec4 _ShadowOffsets0;\nuniform highp vec4 _ShadowOffsets1;\n"
            "uniform highp vec4 _ShadowOffsets2;\nuniform highp vec4 _ShadowOffsets3;\n"
            "in highp vec2 vUV;\nin highp vec3 vRay;\nout highp vec4 fragColor;\n"
            "highp float Tap(highp vec3 sc, highp vec2 offset) {\n"
            "return sc.z <= texture(_ShadowMapTexture, sc.xy + offset).r ? 1.0 : 0.0;\n}\n"
            "void main() {\n"
            "highp float d = texture(_CameraDepthTexture, vUV).r;\n"
            "highp float n = _ProjectionParams.y;\nhighp float f = _ProjectionParams.z;\n"
            "highp vec3 view;\n"
            "if (quarn_OrthoParams.w > 0.5) view = vec3(vRay.xy, n + d * (f - n));\n"
            "else view = vRay * (n * f / (f - d * (f - n)) / vRay.z);\n"
            "highp vec3 world = (quarn_CameraToWorld * vec4(view, 1.0)).xyz;\n"
            "highp vec4 weights;\n"
            "#if defined(SHADOWS_SPLIT_SPHERES)\n"
            "highp vec3 d0 = world - quarn_ShadowSplitSpheres0.xyz;\nhighp vec3 d1 = world - quarn_ShadowSplitSpheres1.xyz;\n"
            "highp vec3 d2 = world - quarn_ShadowSplitSpheres2.xyz;\nhighp vec3 d3 = world - quarn_ShadowSplitSpheres3.xyz;\n"
            "weights = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), quarn_ShadowSplitSqRadii));\n"
            "weights.yzw = clamp(weights.yzw - weights.xyz, 0.0, 1.0);\n"
            "#else\n"
            "weights = vec4(greaterThanEqual(vec4(view.z), _LightSplitsNear)) * vec4(lessThan(vec4(view.z), _LightSplitsFar));\n"
            "#endif\n"
            "highp vec4 p = vec4(world, 1.0);\n"
            "highp vec4 sc = weights.x > 0.5 ? quarn_WorldToShadow0 * p : weights.y > 0.5 ? quarn_WorldToShadow1 * p :\n"
            "                weights.z > 0.5 ? quarn_WorldToShadow2 * p : quarn_WorldToShadow3 * p;\n"
            "highp float lit;\n"
            "if (dot(weights, vec4(1.0)) < 0.5) lit = 1.0;\n"
            "#if defined(SOFT_FILTER)\n"
            "else lit = 0.25 * (Tap(sc.xyz, _ShadowOffsets0.xy) + Tap(sc.xyz, _ShadowOffsets1.xy) +\n"
            "                   Tap(sc.xyz, _ShadowOffsets2.xy) + Tap(sc.xyz, _ShadowOffsets3.xy));\n"
            "#else\n"
            "else lit = Tap(sc.xyz, vec2(0.0));\n"
            "#endif\n"
            "highp float shadow = mix(_LightShadowData.x, 1.0, lit);\n"
            "fragColor = vec4(mix(shadow, 1.0, ShadowFade(world, view.z)));\n}\n#endif\n";
    return text;
}

// The collect shader's passes: hard (pass 0) and soft, told apart by their "ShadowmapFilter" tag.
std::vector<BuiltinShaderPass> CollectShadowsPasses()
{
    BuiltinShaderPass hard = Pass("", CollectShadowsText(false));
    hard.variants.push_back({{"SHADOWS_SPLIT_SPHERES"}, CollectShadowsText(false)});
    BuiltinShaderPass soft = Pass("", CollectShadowsText(true));
    soft.variants.push_back({{"SHADOWS_SPLIT_SPHERES"}, CollectShadowsText(true)});
    soft.tags.push_back({"ShadowmapFilter", "PCF_SOFT"});
    return {hard, soft};
}

// A built-in keyword's fixed index.
int32_t BuiltinKeywordIndex(const std::string& name)
{
    if (name == "VERTEXLIGHT_ON")
        return kKeywordVertexLightOn;
    if (name == "QUARN_HDR_ON")
        return kKeywordHDROn;
    if (name == "POINT")
        return kKeywordPoint;
    if (name == "SPOT")
        return kKeywordSpot;
    if (name == "DIRECTIONAL")
        return kKeywordDirectional;
    if (name == "INSTANCING_ON")
        return kKeywordInstancingOn;
    if (name == "SHADOWS_DEPTH")
        return kKeywordShadowsDepth;
    if (name == "SHADOWS_SCREEN")
        return kKeywordShadowsScreen;
    if (name == "SHADOWS_CUBE")
        return kKeywordShadowsCube;
    if (name == "SHADOWS_SOFT")
        return kKeywordShadowsSoft;
    if (name == "SHADOWS_SPLIT_SPHERES")
        return kKeywordShadowsSplitSpheres;
    return -1;
}

// Built-in keywords at their fixed indices; any other name is the shader's user keyword (the stored
// form names it, and the loading engine resolves it again).
void EnableKeywords(Shader& shader, ShaderKeywordSet& set, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        int32_t index = BuiltinKeywordIndex(name);
        if (index < 0)
            index = ShaderKeywordSpace::Resolve(shader.GetKeywordSpace(), name.c_str());
        if (index >= 0)
            set.Enable(index);
    }
}

BuiltinShaderPass Pass(const char* name, std::string source)
{
    BuiltinShaderPass pass;
    pass.name = name;
    pass.source = std::move(source);
    return pass;
}

// One of the post-processing stack's shaders: its passes with the stack's keyword variants.
BuiltinShaderSource PostProcessingSource(const char* resourceName, int64_t identifier, size_t index)
{
    const PostProcessing::Shaders::ShaderText& text = PostProcessing::Shaders::GetShaderTexts()[index];
    std::vector<BuiltinShaderPass> passes;
    for (const PostProcessing::Shaders::PassVariants& variants : text.passes)
    {
        BuiltinShaderPass pass = Pass("", variants.front().source);
        for (size_t i = 1; i < variants.size(); ++i)
            pass.variants.push_back({variants[i].keywords, variants[i].source});
        if (PostProcessing::Shaders::MultipliesTarget(text.shaderName, passes.size()))
        {
            pass.srcBlend = 2.0f; // the target's colour
            pass.destBlend = 0.0f;
        }
        passes.push_back(std::move(pass));
    }
    return {resourceName, identifier, text.shaderName, passes, text.vectorProperties, text.textureProperties};
}

// One of the render scaler's output shaders (number 1 to 4): one pass over the source texture, the filters'
// sizes, sharpness and sample distance as floats.
BuiltinShaderSource ScaledBlitSource(const char* resourceName, int64_t identifier, int number)
{
    namespace Names = OstrevanPlugins::ScaledBlitShaders;
    std::vector<std::pair<std::string, float>> floats;
    if (number != 4)
        floats = {{Names::kWidthProperty, 1.0f}, {Names::kHeightProperty, 1.0f}, {Names::kSharpnessProperty, 0.0f},
                  {Names::kSampleDistanceProperty, 0.0f}};
    return {resourceName, identifier, Names::kShaderNames[static_cast<size_t>(number - 1)],
            {Pass("", Names::ShaderText(number))}, {}, {"_MainTex"}, floats};
}

// Screen-space motion in the red and green channels: the current non-jittered clip position minus the
// previous one, in half normalized device units (the texture's -1..1 span is 2).
constexpr const char* kMotionFromClip =
    "highp vec2 MotionFromClip(highp vec4 current, highp vec4 previous) {\n"
    "return (current.xy / current.w - previous.xy / previous.w) * 0.5;\n}\n";

// A drawn object's motion: this frame's world position against last frame's (its previous world
// matrix); "_ForceNoMotion" writes none. The depth bias keeps the object in front of its own depth
// when dynamic batching may have moved its vertices by rounding.
std::string ObjectMotionText()
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "uniform highp mat4 _NonJitteredVP;\nuniform highp mat4 _PreviousVP;\nuniform highp mat4 _PreviousM;\n"
           "uniform highp float _MotionVectorDepthBias;\n"
           "in highp vec4 _glesVertex;\nout highp vec4 vCurrent;\nout highp vec4 vPrevious;\nvoid main() {\n"
           "highp vec4 world = quarn_ObjectToWorld * _glesVertex;\n"
           "gl_Position = quarn_MatrixVP * world;\n"
           "gl_Position.z += _MotionVectorDepthBias * gl_Position.w;\n"
           "vCurrent = _NonJitteredVP * world;\n"
           "vPrevious = _PreviousVP * (_PreviousM * _glesVertex);\n"
           "}\n#endif\n#ifdef FRAGMENT\nuniform highp float _ForceNoMotion;\n"
           "in highp vec4 vCurrent;\nin highp vec4 vPrevious;\nout highp vec4 fragColor;\n" +
           kMotionFromClip +
           "void main() {\n"
           "fragColor = _ForceNoMotion > 0.5 ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(MotionFromClip(vCurrent, vPrevious), 0.0, 1.0);\n"
           "}\n#endif\n";
}

// The camera's motion over the whole screen: each pixel's depth back to the world through the current
// non-jittered view-projection (OpenGL ES clip space, depth -1..1), then through the previous one.
// ownDepth: the motion texture has its own depth buffer, which takes the camera's depth as well.
std::string CameraMotionText(bool ownDepth)
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
           "void main() { vUV = _glesMultiTexCoord0;\n" + kTransform + "}\n#endif\n"
           "#ifdef FRAGMENT\nuniform highp sampler2D _CameraDepthTexture;\n"
           "uniform highp mat4 _NonJitteredVP;\nuniform highp mat4 _PreviousVP;\n"
           "in highp vec2 vUV;\nout highp vec4 fragColor;\n" + kMotionFromClip +
           "void main() {\n"
           "highp float depth = texture(_CameraDepthTexture, vUV).r;\n"
           "highp vec4 current = vec4(vUV * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);\n"
           "highp vec4 world = inverse(_NonJitteredVP) * current;\n"
           "fragColor = vec4(MotionFromClip(current, _PreviousVP * world), 0.0, 1.0);\n" +
           (ownDepth ? "gl_FragDepth = depth;\n" : "") + "}\n#endif\n";
}

// Pass 0 draws objects (light mode "MotionVectors", depth tested against the scene's depth); pass 1 the
// camera's motion over the camera's depth buffer; pass 2 the same into a motion texture with its own
// depth buffer, which it fills.
std::vector<BuiltinShaderPass> MotionVectorPasses()
{
    BuiltinShaderPass object = Pass("MOTIONVECTORS", ObjectMotionText());
    object.lightMode = "MotionVectors";
    object.depthTest = 4.0f; // less or equal
    BuiltinShaderPass camera = Pass("CAMERAMOTION", CameraMotionText(false));
    BuiltinShaderPass ownDepth = Pass("CAMERAMOTIONOWNDEPTH", CameraMotionText(true));
    ownDepth.depthWrite = true;
    return {object, camera, ownDepth};
}

// The six faces of the six-sided sky, in the cube's face (pass) order: +Z, -Z, +X, -X, +Y, -Y.
const char* const kSkyboxFaceTextures[6] = {"_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_UpTex", "_DownTex"};

// One face of the sky: its texture as it is, behind everything drawn (depth tested, not written).
std::string SkyboxFaceText(const char* texture)
{
    return std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
           "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\nvoid main() {\n"
           "vUV = _glesMultiTexCoord0;\n" +
           kTransform + "}\n#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D " + texture +
           ";\nin highp vec2 vUV;\nout mediump vec4 fragColor;\nvoid main() { fragColor = texture(" + texture +
           ", vUV); }\n#endif\n";
}

std::vector<BuiltinShaderPass> SkyboxFacePasses()
{
    std::vector<BuiltinShaderPass> passes;
    for (const char* texture : kSkyboxFaceTextures)
    {
        BuiltinShaderPass pass = Pass("", SkyboxFaceText(texture));
        pass.depthTest = 4.0f; // less or equal
        passes.push_back(pass);
    }
    return passes;
}

// An opaque pass: nearer surfaces hide farther ones whatever order they are drawn in.
BuiltinShaderPass DepthTestedPass(std::string source)
{
    BuiltinShaderPass pass = Pass("", std::move(source));
    pass.depthTest = 4.0f; // less or equal
    pass.depthWrite = true;
    return pass;
}

// Premultiplied colour over the target: one and one minus the source alpha; depth tested, not written.
BuiltinShaderPass PremultipliedBlendPass(std::string source)
{
    BuiltinShaderPass pass = Pass("", std::move(source));
    pass.depthTest = 4.0f; // less or equal
    pass.srcBlend = 1.0f;
    pass.destBlend = 10.0f;
    return pass;
}

// The UI's default shaders: the vertex colour times the texel plus "_TextureSampleAdd" (which lifts an
// alpha-only font texture to white), cut to "_ClipRect" in canvas space (the vertices' own space) in the
// clipping variant and dropping clear fragments in the alpha-clip variant; the ETC1 form takes its alpha
// from "_AlphaTex". Straight alpha blending, the depth test from the global the drawing steps set, the
// stencil and colour mask from a mask's material properties.
std::string UIDefaultText(bool etc1, const std::vector<std::string>& keywords)
{
    std::string defines;
    for (const std::string& keyword : keywords)
        defines += "#define " + keyword + "\n";
    std::string text = "#version 300 es\n" + defines + "#ifdef VERTEX\n" + kMatrices +
                       "uniform mediump vec4 _Color;\n"
                       "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nin highp vec2 _glesMultiTexCoord0;\n"
                       "out mediump vec4 vColor;\nout highp vec2 vUV;\nout highp vec2 vCanvas;\nvoid main() {\n"
                       "vColor = _glesColor * _Color; vUV = _glesMultiTexCoord0; vCanvas = _glesVertex.xy;\n" +
                       kTransform +
                       "}\n#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\n";
    if (etc1)
        text += "uniform lowp sampler2D _AlphaTex;\n";
    text += "uniform mediump vec4 _TextureSampleAdd;\nuniform highp vec4 _ClipRect;\n"
            "in mediump vec4 vColor;\nin highp vec2 vUV;\nin highp vec2 vCanvas;\nout mediump vec4 fragColor;\n"
            "void main() {\nmediump vec4 texel = texture(_MainTex, vUV);\n";
    if (etc1)
        text += "texel.a = texture(_AlphaTex, vUV).r;\n";
    text += "mediump vec4 c = (texel + _TextureSampleAdd) * vColor;\n"
            "#ifdef QUARN_UI_CLIP_RECT\n"
            "highp vec2 inside = step(_ClipRect.xy, vCanvas) * step(vCanvas, _ClipRect.zw);\n"
            "c.a *= inside.x * inside.y;\n#endif\n"
            "#ifdef QUARN_UI_ALPHACLIP\nif (c.a < 0.001) discard;\n#endif\n"
            "fragColor = c;\n}\n#endif\n";
    return text;
}

// The immediate-mode GUI's shaders: the texel tinted by the vertex colour and "_Color", its alpha
// times the clip texture sampled at the GUI position through the clip-texture matrix, which is 0
// outside the visible rect. GUI textures hold gamma colours: in a linear colour space
// "_ManualTex2SRGB" is 1 and the texel is encoded to sRGB by hand, as the target expects.
enum class GUIShaderKind
{
    Texture,     // a texel of any texture
    Text,        // the font atlas's single channel as coverage of the vertex colour
    RoundedRect, // a texel inside a rounded rectangle or its border
};

std::string GUIClipText(GUIShaderKind kind)
{
    std::string text = std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
                       "uniform highp mat4 quarn_GUIClipTextureMatrix;\nuniform mediump vec4 _Color;\n"
                       "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nin highp vec2 _glesMultiTexCoord0;\n"
                       "out mediump vec4 vColor;\nout highp vec2 vUV;\nout highp vec2 vClipUV;\nout highp vec2 vGUI;\n"
                       "void main() {\nhighp vec4 gui = quarn_ObjectToWorld * _glesVertex;\n"
                       "vColor = _glesColor * _Color; vUV = _glesMultiTexCoord0; vGUI = gui.xy;\n"
                       "vClipUV = (quarn_GUIClipTextureMatrix * gui).xy;\n"
                       "gl_Position = quarn_MatrixVP * gui;\n}\n#endif\n"
                       "#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nuniform lowp sampler2D _GUIClipTexture;\n";
    if (kind != GUIShaderKind::Text)
        text += "uniform mediump float _ManualTex2SRGB;\n";
    if (kind == GUIShaderKind::RoundedRect)
        text += "uniform highp vec4 _Rect;\nuniform highp vec4 _BorderWidths;\nuniform highp vec4 _CornerRadiuses;\n";
    text += "in mediump vec4 vColor;\nin highp vec2 vUV;\nin highp vec2 vClipUV;\nin highp vec2 vGUI;\n"
            "out mediump vec4 fragColor;\n";
    if (kind == GUIShaderKind::RoundedRect)
        // The signed distance to a rectangle (x, y, w, h) whose corner at the point's quadrant is rounded
        // (radii: top left, top right, bottom right, bottom left; y grows downward).
        text += "highp float RoundedDistance(highp vec2 p, highp vec4 r, highp vec4 radii) {\n"
                "highp vec2 half_ = r.zw * 0.5;\nhighp vec2 d = p - (r.xy + half_);\n"
                "highp float radius = d.y < 0.0 ? (d.x < 0.0 ? radii.x : radii.y) : (d.x < 0.0 ? radii.w : radii.z);\n"
                "highp vec2 q = abs(d) - half_ + radius;\n"
                "return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;\n}\n"
                "highp float Coverage(highp float distance) {\n"
                "return clamp(0.5 - distance / max(fwidth(distance), 0.0001), 0.0, 1.0);\n}\n";
    text += "void main() {\n";
    if (kind == GUIShaderKind::Text)
        text += "mediump vec4 c = vec4(vColor.rgb, vColor.a * texture(_MainTex, vUV).a);\n";
    else
        text += "mediump vec4 texel = texture(_MainTex, vUV);\n"
                "if (_ManualTex2SRGB == 1.0) {\n"
                "mediump vec3 low = texel.rgb * 12.92;\n"
                "mediump vec3 high = 1.055 * pow(max(texel.rgb, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055;\n"
                "texel.rgb = mix(high, low, vec3(lessThanEqual(texel.rgb, vec3(0.0031308))));\n}\n"
                "mediump vec4 c = texel * vColor;\n";
    if (kind == GUIShaderKind::RoundedRect)
        text += "highp vec4 inner = vec4(_Rect.xy + _BorderWidths.xy, _Rect.zw - _BorderWidths.xy - _BorderWidths.zw);\n"
                "highp vec4 innerRadii = max(_CornerRadiuses - max(_BorderWidths.xyzw, _BorderWidths.yzwx), vec4(0.0));\n"
                "highp float outside = Coverage(RoundedDistance(vGUI, _Rect, _CornerRadiuses));\n"
                "highp float hole = inner.z > 0.0 && inner.w > 0.0 ? Coverage(RoundedDistance(vGUI, inner, innerRadii)) : 0.0;\n"
                "c.a *= outside * (1.0 - hole);\n";
    text += "c.a *= texture(_GUIClipTexture, vClipUV).a;\nfragColor = c;\n}\n#endif\n";
    return text;
}

BuiltinShaderSource GUIShaderSource(const char* resourceName, int64_t identifier, const char* shaderName,
                                    GUIShaderKind kind)
{
    BuiltinShaderPass pass = Pass("", GUIClipText(kind));
    pass.srcBlend = 5.0f;   // source alpha
    pass.destBlend = 10.0f; // one minus source alpha
    BuiltinShaderSource source{resourceName, identifier, shaderName, {pass}, {"_Color"}, {"_MainTex"}};
    if (kind != GUIShaderKind::Text)
        source.floatProperties.push_back({"_ManualTex2SRGB", 0.0f});
    if (kind == GUIShaderKind::RoundedRect)
        for (const char* name : {"_Rect", "_BorderWidths", "_CornerRadiuses"})
            source.colorProperties.push_back(name);
    return source;
}

// Straight alpha over the target, with the depth test and the stencil and colour mask the UI's
// drawing steps and masks set by name.
void UseUIPassState(BuiltinShaderPass& pass)
{
    using namespace UIShaderNames;
    pass.srcBlend = 5.0f;  // source alpha
    pass.destBlend = 10.0f; // one minus source alpha
    pass.depthTestProperty = kGUIZTestMode;
    pass.colorMaskProperty = kColorMask;
    pass.stencilReferenceProperty = kStencilReference;
    pass.stencilReadMaskProperty = kStencilReadMask;
    pass.stencilWriteMaskProperty = kStencilWriteMask;
    pass.stencilComparisonProperty = kStencilComparison;
    pass.stencilOperationProperty = kStencilOperation;
}

std::vector<BuiltinShaderPass> UIDefaultPasses(bool etc1)
{
    using namespace UIShaderNames;
    BuiltinShaderPass pass = Pass("Default", UIDefaultText(etc1, {}));
    for (const std::vector<std::string>& keywords :
         std::vector<std::vector<std::string>>{{kClipRectKeyword}, {kAlphaClipKeyword}, {kClipRectKeyword, kAlphaClipKeyword}})
        pass.variants.push_back({keywords, UIDefaultText(etc1, keywords)});
    UseUIPassState(pass);
    return {pass};
}

// A mask's materials change these; the defaults draw without touching the stencil.
std::vector<std::pair<std::string, float>> UIStencilProperties()
{
    using namespace UIShaderNames;
    return {{kStencilComparison, 8.0f}, {kStencilReference, 0.0f},   {kStencilOperation, 0.0f},
            {kStencilWriteMask, 255.0f}, {kStencilReadMask, 255.0f}, {kColorMask, 15.0f},
            {kAlphaClip, 0.0f}};
}

// Eight clear passes: bit 0 writes colour, bit 1 depth, bit 2 stencil.
std::vector<BuiltinShaderPass> ClearPasses()
{
    std::vector<BuiltinShaderPass> passes;
    for (uint32_t flags = 0; flags < 8; ++flags)
    {
        BuiltinShaderPass pass = Pass("", ClearShaderText());
        pass.name = "CLEAR" + std::to_string(flags);
        pass.colorMask = (flags & 1u) != 0 ? 15u : 0u;
        pass.depthWrite = (flags & 2u) != 0;
        pass.stencilWrite = (flags & 4u) != 0;
        passes.push_back(pass);
    }
    return passes;
}

SerializedShaderFloatValue Const(float value)
{
    return SerializedShaderFloatValue{value, {}};
}

// The value of the named property when a draw has one, else the constant.
SerializedShaderFloatValue Named(float value, const std::string& property)
{
    return SerializedShaderFloatValue{value, core::string(property.c_str())};
}

void AppendWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendString(std::vector<uint8_t>& bytes, const std::string& text)
{
    AppendWord(bytes, static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

std::vector<uint8_t> CompressLz4(const std::vector<uint8_t>& data)
{
    ICompressor* compressor = CreateCompressor(CompressionType::Lz4, kMemTempAlloc);
    std::vector<uint8_t> out(compressor->GetMaxCompressedSize(data.size()));
    size_t size = out.size();
    const bool compressed = compressor->Compress(data.data(), data.size(), out.data(), &size, 1);
    QUARN_DELETE(compressor, kMemTempAlloc);
    out.resize(compressed ? size : 0);
    return out;
}

// The stage's text for a GLSL checker: the stage's name defined after the version line.
std::string StageText(const std::string& source, const char* stage)
{
    const size_t line = source.find('\n') + 1;
    return source.substr(0, line) + "#define " + stage + "\n" + source.substr(line);
}

// Runs the shell command with its output read into `output`: its wait status, or -1 when it did not start.
int RunReadingOutput(const std::string& command, std::string& output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    return pclose(pipe);
}

// The validator's version line, which names what a remembered acceptance was made by; empty when it
// cannot be read.
std::string ValidatorVersion()
{
    std::string output;
    return RunReadingOutput("glslangValidator --version 2>&1", output) == 0 ? output : "";
}

// Where the acceptance of a stage text is remembered, or empty when nothing is: the folder
// QUARN_SHADER_CHECK_CACHE names (the tests' runs set it, as they run the data build a few dozen times
// over the same built-in texts, and checking them is most of a build's time), one empty file a text
// the validator of this version accepted, named by the hash of the version, the stage and the text.
// A refused text is never remembered, so every build reports it.
std::string AcceptedMarkerPath(const std::string& text, const char* extension)
{
    const char* folder = getenv("QUARN_SHADER_CHECK_CACHE");
    if (folder == nullptr || *folder == '\0')
        return "";
    static const std::string version = ValidatorVersion();
    if (version.empty())
        return "";
    const std::string key = version + '\0' + extension + '\0' + text;
    const Hash128 hash = ComputeSpookyHash128(key.data(), key.size());
    return std::string(folder) + "/" + Hash128ToString(hash).c_str() + "." + extension;
}

bool RunValidator(const std::string& text, const char* extension, std::string* error)
{
    const std::string accepted = AcceptedMarkerPath(text, extension);
    if (!accepted.empty() && access(accepted.c_str(), F_OK) == 0)
        return true;
    char path[] = "/tmp/quarn-shader-XXXXXX.vert";
    const int fd = mkstemps(path, 5);
    if (fd < 0)
    {
        if (error != nullptr)
            *error = "cannot make a temporary file for glslangValidator";
        return false;
    }
    close(fd);
    std::string file = path;
    file.replace(file.size() - 4, 4, extension);
    if (std::rename(path, file.c_str()) != 0)
    {
        std::remove(path);
        if (error != nullptr)
            *error = "cannot name the temporary file " + file + " for glslangValidator: " + std::strerror(errno);
        return false;
    }
    if (!WriteBytesToFile(file, std::vector<uint8_t>(text.begin(), text.end()), error))
        return false;
    std::string output;
    const int status = RunReadingOutput("glslangValidator '" + file + "' 2>&1", output);
    std::remove(file.c_str());
    const bool ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok && error != nullptr)
        *error = "glslangValidator rejected a built-in shader stage:\n" + output;
    // A marker that cannot be written costs the next build a check, nothing else.
    if (ok && !accepted.empty())
    {
        const std::string folder = accepted.substr(0, accepted.rfind('/'));
        if (mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST)
            std::ofstream(accepted).close();
    }
    return ok;
}

// --- the built-in compute shaders: 64 vertices a group, the property names the device binds ---

// Bone blending, with the CPU skinning's arithmetic (directions are blended, not normalized). The
// vertex stream: position, then the normal and the tangent (with its sign) when the kernel skins them,
// 32-bit floats. The skin: 1 bone, its index; 2 and 4 bones, the weights'
// bits then the indices; a variable count, vertex count + 1 start offsets into the entries that
// follow them, each entry the bone index in bits 0-15 and the weight as UNorm16 in bits 16-31.
std::string SkinningKernelText(int32_t bones, bool normals, bool tangents)
{
    std::string text = "#version 310 es\n";
    text += "#define BONES " + std::to_string(bones) + "\n";
    if (normals)
        text += "#define SKIN_NORMALS 1\n";
    if (tangents)
        text += "#define SKIN_TANGENTS 1\n";
    text += R"(layout(local_size_x = 64) in;
#if defined(SKIN_NORMALS) && defined(SKIN_TANGENTS)
#define STRIDE 10u
#elif defined(SKIN_TANGENTS)
#define STRIDE 7u
#elif defined(SKIN_NORMALS)
#define STRIDE 6u
#else
#define STRIDE 3u
#endif
layout(std430, binding = 0) readonly buffer inMatrices { highp mat4 bones[]; };
layout(std430, binding = 1) readonly buffer inVertices { highp float sourceFloats[]; };
layout(std430, binding = 2) readonly buffer inSkin { highp uint skin[]; };
layout(std430, binding = 3) writeonly buffer outVertices { highp float outFloats[]; };
uniform highp uint g_VertCount;

highp mat4 Weighted(highp uint entry)
{
    return bones[entry & 0xFFFFu] * (float(entry >> 16u) / 65535.0);
}

highp mat4 BlendedMatrix(highp uint v)
{
#if BONES == 1
    return bones[skin[v]];
#elif BONES == 2
    highp uint base = v * 4u;
    return bones[skin[base + 2u]] * uintBitsToFloat(skin[base]) +
           bones[skin[base + 3u]] * uintBitsToFloat(skin[base + 1u]);
#elif BONES == 4
    highp uint base = v * 8u;
    highp mat4 m = bones[skin[base + 4u]] * uintBitsToFloat(skin[base]);
    for (highp uint i = 1u; i < 4u; ++i)
        m += bones[skin[base + 4u + i]] * uintBitsToFloat(skin[base + i]);
    return m;
#else
    highp mat4 m = mat4(0.0);
    for (highp uint e = skin[v]; e < skin[v + 1u]; ++e)
        m += Weighted(skin[e]);
    return m;
#endif
}

highp vec3 Read3(highp uint at)
{
    return vec3(sourceFloats[at], sourceFloats[at + 1u], sourceFloats[at + 2u]);
}

void Write3(highp uint at, highp vec3 value)
{
    outFloats[at] = value.x;
    outFloats[at + 1u] = value.y;
    outFloats[at + 2u] = value.z;
}

void main()
{
    highp uint v = gl_GlobalInvocationID.x;
    if (v >= g_VertCount)
        return;
    highp mat4 m = BlendedMatrix(v);
    highp uint at = v * STRIDE;
    Write3(at, (m * vec4(Read3(at), 1.0)).xyz);
    highp uint next = at + 3u;
#ifdef SKIN_NORMALS
    Write3(next, mat3(m) * Read3(next));
    next += 3u;
#endif
#ifdef SKIN_TANGENTS
    Write3(next, mat3(m) * Read3(next));
    outFloats[next + 3u] = sourceFloats[next + 3u];
#endif
}
)";
    return text;
}

// One blend shape added with its weight: each of its vertices is the index of the mesh vertex it
// moves, then the position delta, and the normal and tangent deltas when the kernel adds them,
// 32-bit floats; the mesh's stream is laid out as the skinning kernels read it.
std::string BlendShapeKernelText(bool normals, bool tangents)
{
    std::string text = "#version 310 es\n";
    if (normals)
        text += "#define SHAPE_NORMALS 1\n";
    if (tangents)
        text += "#define SHAPE_TANGENTS 1\n";
    text += R"(layout(local_size_x = 64) in;
#if defined(SHAPE_TANGENTS)
#define MESH_STRIDE 10u
#define SHAPE_STRIDE 10u
#elif defined(SHAPE_NORMALS)
#define MESH_STRIDE 6u
#define SHAPE_STRIDE 7u
#else
#define MESH_STRIDE 3u
#define SHAPE_STRIDE 4u
#endif
layout(std430, binding = 0) buffer inOutMeshVertices { highp float meshFloats[]; };
layout(std430, binding = 1) readonly buffer inBlendShapeVertices { highp float shapeFloats[]; };
uniform highp uint g_FirstVert;
uniform highp uint g_VertCount;
uniform highp float g_Weight;

void Add3(highp uint mesh, highp uint shape)
{
    for (highp uint c = 0u; c < 3u; ++c)
        meshFloats[mesh + c] += g_Weight * shapeFloats[shape + c];
}

void main()
{
    highp uint i = gl_GlobalInvocationID.x;
    if (i >= g_VertCount)
        return;
    highp uint shape = (g_FirstVert + i) * SHAPE_STRIDE;
    highp uint mesh = floatBitsToUint(shapeFloats[shape]) * MESH_STRIDE;
    Add3(mesh, shape + 1u);
#ifdef SHAPE_NORMALS
    Add3(mesh + 3u, shape + 4u);
#endif
#ifdef SHAPE_TANGENTS
    Add3(mesh + 6u, shape + 7u);
#endif
}
)";
    return text;
}
// The plug-ins' shaders follow the engine's, by ascending identifier.
std::vector<BuiltinShaderSource> WithPluginShaders(std::vector<BuiltinShaderSource> sources)
{
    for (BuiltinShaderSource& source : PluginShaderSources())
        sources.push_back(std::move(source));
    return sources;
}
} // namespace BuiltinShadersCpp

const std::vector<BuiltinShaderSource>& GetBuiltinShaderSources()
{
    using namespace BuiltinShadersCpp;
    static const std::vector<BuiltinShaderSource> sources = WithPluginShaders({
        {"Internal-ErrorShader.shader", 17, "Hidden/InternalErrorShader", {Pass("", ErrorShaderText())}, {}, {}},
        {"Internal-Clear.shader", 68, "Hidden/InternalClear", ClearPasses(), {}, {}},
        {"Unlit-TextureColor.shader", 70, "Unlit/TextureColor", {Pass("", UnlitTextureColorText())}, {"_Color"}, {}},
        {"Unlit-VertexColor.shader",
         71,
         "Unlit/VertexColor",
         {InstancedPass(DepthTestedPass(UnlitVertexColorText()), UnlitVertexColorInstancedText())},
         {"_Color"},
         {}},
        {"Internal-Blit.shader", 72, "Hidden/BlitCopy", {Pass("", BlitText())}, {}, {"_MainTex"}},
        {"Internal-ConvertTexture.shader", 76, "Hidden/ConvertTexture", {Pass("", ConvertTextureText())}, {},
         {"_MainTex"}},
        {"Sprites-Default.shader", 73, "Sprites/Default", {PremultipliedBlendPass(SpritesDefaultText())},
         {"_Color", "_RendererColor", "_Flip"}, {"_MainTex"}},
        {"Skybox-6Sided.shader",
         74,
         "Skybox/6 Sided",
         SkyboxFacePasses(),
         {},
         {std::begin(kSkyboxFaceTextures), std::end(kSkyboxFaceTextures)}},
        {"Normal-Diffuse.shader", 75, "Diffuse", DiffusePasses(), {"_Color"}, {"_MainTex"}},
        {"Standard.shader", 86, "Standard", StandardPasses(), {"_Color"}, {"_MainTex"}},
        {"Internal-CubeCopy.shader", 93, "Hidden/CubeCopy", {Pass("", CubeCopyText())}, {}, {}, {{"_Level", 0.0f}}},
        {"Internal-CubeBlur.shader", 94, "Hidden/CubeBlur", {Pass("", CubeBlurText())}, {}, {},
         {{"_Level", 0.0f}, {"_Texel", 0.0f}, {"_Scale", 1.0f}, {"_Radius", 3.0f}}},
        {"Internal-CubeBlend.shader", 95, "Hidden/CubeBlend", {Pass("", CubeBlendText())}, {}, {},
         {{"_Level", 0.0f}, {"_value", 0.0f}}},
        {"Internal-ScreenSpaceShadows.shader", 77, "Hidden/Internal-ScreenSpaceShadows", CollectShadowsPasses(), {}, {}},
        {"Internal-MotionVectors.shader", 78, "Hidden/Internal-MotionVectors", MotionVectorPasses(), {}, {}},
        {"Internal-PrePassLighting.shader", 88, "Hidden/Internal-PrePassLighting", PrePassLightingPasses(), {}, {}},
        {"Internal-DeferredShading.shader", 79, "Hidden/Internal-DeferredShading", DeferredShadingPasses(), {}, {},
         {{"_SrcBlend", 1.0f}, {"_DstBlend", 1.0f}}},
        {"Internal-DeferredReflections.shader", 80, "Hidden/Internal-DeferredReflections", DeferredReflectionPasses(),
         {}, {}, {{"_SrcBlend", 1.0f}, {"_DstBlend", 0.0f}}},
        PostProcessingSource("PostProcessing-Uber.shader", 90, 0),
        PostProcessingSource("PostProcessing-LutGenerator.shader", 91, 1),
        PostProcessingSource("PostProcessing-Blit.shader", 92, 2),
        PostProcessingSource("PostProcessing-Bloom.shader", 96, 3),
        PostProcessingSource("PostProcessing-GrainGenerator.shader", 97, 4),
        PostProcessingSource("PostProcessing-FXAA.shader", 98, 5),
        PostProcessingSource("PostProcessing-EyeAdaptation.shader", 99, 6),
        PostProcessingSource("PostProcessing-TemporalAntialiasing.shader", 89, 8),
        PostProcessingSource("PostProcessing-DepthOfField.shader", 87, 7),
        PostProcessingSource("PostProcessing-Fog.shader", 81, 9),
        PostProcessingSource("PostProcessing-ScreenSpaceReflection.shader", 85, 10),
        PostProcessingSource("PostProcessing-MotionBlur.shader", 84, 11),
        PostProcessingSource("PostProcessing-AmbientOcclusion.shader", 83, 12),
        PostProcessingSource("PostProcessing-DebugViews.shader", 82, 13),
        {"Font.shader", 10101, "GUI/Text Shader", {PremultipliedBlendPass(FontText())}, {}, {"_MainTex"}},
        GUIShaderSource("Internal-GUITextureClip.shader", 9001, "Hidden/Internal-GUITextureClip", GUIShaderKind::Texture),
        GUIShaderSource("Internal-GUITextureClipText.shader", 9002, "Hidden/Internal-GUITextureClipText",
                        GUIShaderKind::Text),
        GUIShaderSource("Internal-GUITextureBlit.shader", 9004, "Hidden/Internal-GUITextureBlit", GUIShaderKind::Texture),
        GUIShaderSource("Internal-GUIRoundedRect.shader", 9005, "Hidden/Internal-GUIRoundedRect",
                        GUIShaderKind::RoundedRect),
        {"UI-Default.shader", 10770, UIShaderNames::kDefaultShader, UIDefaultPasses(false), {"_Color"}, {"_MainTex"},
         UIStencilProperties()},
        {"UI-DefaultETC1.shader", 10771, UIShaderNames::kDefaultETC1Shader, UIDefaultPasses(true), {"_Color"},
         {"_MainTex", "_AlphaTex"}, UIStencilProperties()},
        ScaledBlitSource("ScaledBlit-Sharpen.shader", 10790, 1),
        ScaledBlitSource("ScaledBlit-Resample.shader", 10791, 2),
        ScaledBlitSource("ScaledBlit-Smooth.shader", 10792, 3),
        ScaledBlitSource("ScaledBlit-Copy.shader", 10793, 4),
        {"Unlit-Color.shader", 10900, "Unlit/Color", {AlphaBlendedPass(UnlitColorText())}, {"_Color"}, {}},
        {"GIDebug-TextureUV.shader", 10901, "Hidden/GIDebug/TextureUV", {Pass("", GIDebugTextureUVText())}, {},
         {"_MainTex"}, {{"_StaticUV1", 0.0f}, {"_ConvertToLinearSpace", 0.0f}, {"_Exposure", 0.0f}}},
        {"GIDebug-UV1sAsPositions.shader", 10902, "Hidden/GIDebug/UV1sAsPositions",
         {AlphaBlendedPass(GIDebugUV1sAsPositionsText())}, {"_Color"}, {}, {{"_StaticUV1", 0.0f}}},
    });
    return sources;
}

const std::vector<BuiltinComputeShaderSource>& GetBuiltinComputeShaderSources()
{
    using namespace BuiltinShadersCpp;
    static const std::vector<BuiltinComputeShaderSource> sources = []
    {
        const char* const channelNames[4] = {"", "Normals", "Tangents", "NormalsTangents"};
        BuiltinComputeShaderSource skinning{"Internal-Skinning.compute", 300, {}, {}};
        for (int32_t bones : {0, 1, 2, 4})
        {
            const std::string boneName = bones == 0 ? "Variable" : std::to_string(bones);
            for (int32_t channels = 0; channels < 4; ++channels)
            {
                skinning.kernels.push_back(SkinningKernelText(bones, (channels & 1) != 0, (channels & 2) != 0));
                skinning.kernelNames.push_back("Skin" + boneName + channelNames[channels]);
            }
        }
        BuiltinComputeShaderSource blendShape{"Internal-BlendShape.compute", 301, {}, {}};
        blendShape.kernels = {BlendShapeKernelText(false, false), BlendShapeKernelText(true, false),
                              BlendShapeKernelText(true, true)};
        blendShape.kernelNames = {"BlendShape", "BlendShapeNormals", "BlendShapeNormalsTangents"};
        return std::vector<BuiltinComputeShaderSource>{skinning, blendShape};
    }();
    return sources;
}

std::vector<ComputeKernelSource> BuiltinComputeKernels(const BuiltinComputeShaderSource& source)
{
    std::vector<ComputeKernelSource> kernels;
    for (size_t k = 0; k < source.kernels.size() && k < source.kernelNames.size(); ++k)
        kernels.push_back({source.kernelNames[k], source.kernels[k]});
    return kernels;
}

BuiltinShaderSource DistanceFieldShaderSource()
{
    using namespace BuiltinShadersCpp;
    BuiltinShaderPass pass = Pass("Default", Veldtype::Shaders::DistanceFieldText(false));
    pass.variants.push_back({{UIShaderNames::kClipRectKeyword}, Veldtype::Shaders::DistanceFieldText(true)});
    UseUIPassState(pass);
    std::vector<std::pair<std::string, float>> floats = Veldtype::Shaders::DistanceFieldFloatProperties();
    for (const auto& stencil : UIStencilProperties())
        floats.push_back(stencil);
    return {"Veldtype-DistanceField.shader", 0, Veldtype::Shaders::kDistanceFieldShaderName, {pass},
            Veldtype::Shaders::DistanceFieldColorProperties(), Veldtype::Shaders::DistanceFieldTextureProperties(), floats};
}

BuiltinShaderSource ParticleShaderSource()
{
    using namespace BuiltinShadersCpp;
    // Full alpha within half the radius, none at the rim.
    const std::string text =
        std::string("#version 300 es\n#ifdef VERTEX\n") + kMatrices +
        "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nin highp vec2 _glesMultiTexCoord0;\n"
        "out mediump vec4 vColor;\nout highp vec2 vUV;\nvoid main() {\n"
        "vColor = _glesColor; vUV = _glesMultiTexCoord0;\n" +
        kTransform +
        "}\n#endif\n#ifdef FRAGMENT\nin mediump vec4 vColor;\nin highp vec2 vUV;\nout mediump vec4 fragColor;\n"
        "void main() {\n"
        "    highp float r = length(vUV * 2.0 - 1.0);\n"
        "    mediump float a = vColor.a * (1.0 - smoothstep(0.5, 1.0, r));\n"
        "    fragColor = vec4(vColor.rgb * a, a);\n"
        "}\n#endif\n";
    // Drawn over what lies in front, as an overlay: the sample's effect rises behind its zone's square.
    BuiltinShaderPass pass = PremultipliedBlendPass(text);
    pass.depthTest = 8.0f; // always
    return {"Particles-VertexColorAlpha.shader", 0, "Particles/Vertex Color Alpha", {pass}, {}, {}};
}

BuiltinShaderSource DistanceField3DShaderSource()
{
    using namespace BuiltinShadersCpp;
    using Veldtype::VLD_ShaderUtilities;
    namespace VeldtypeShaders = Veldtype::Shaders;
    BuiltinShaderPass pass = Pass("Default", VeldtypeShaders::DistanceFieldText3D(VeldtypeShaders::Mask3D::None));
    pass.variants.push_back({{VLD_ShaderUtilities::s_keywords[VLD_ShaderUtilities::kKeywordMaskSoft]},
                             VeldtypeShaders::DistanceFieldText3D(VeldtypeShaders::Mask3D::Soft)});
    pass.variants.push_back({{VLD_ShaderUtilities::s_keywords[VLD_ShaderUtilities::kKeywordMaskHard]},
                             VeldtypeShaders::DistanceFieldText3D(VeldtypeShaders::Mask3D::Hard)});
    pass.srcBlend = 5.0f;   // source alpha
    pass.destBlend = 10.0f; // one minus source alpha
    pass.depthTest = VeldtypeShaders::kDepthTestLessEqual;
    pass.depthTestProperty = VLD_ShaderUtilities::s_keywords[VLD_ShaderUtilities::kZTestModeName];
    pass.cullingProperty = VLD_ShaderUtilities::s_keywords[VLD_ShaderUtilities::kCullModeName];
    return {"Veldtype-DistanceField3D.shader", 0, VeldtypeShaders::kDistanceField3DShaderName, {pass},
            VeldtypeShaders::DistanceFieldColorProperties(), VeldtypeShaders::DistanceFieldTextureProperties(),
            VeldtypeShaders::DistanceField3DFloatProperties()};
}

BuiltinShaderSource SpriteShaderSource()
{
    using namespace BuiltinShadersCpp;
    BuiltinShaderPass pass = Pass("Default", Veldtype::Shaders::SpriteText(false));
    pass.variants.push_back({{UIShaderNames::kClipRectKeyword}, Veldtype::Shaders::SpriteText(true)});
    UseUIPassState(pass);
    return {"Veldtype-Sprite.shader", 0, Veldtype::Shaders::kSpriteShaderName, {pass},
            Veldtype::Shaders::SpriteColorProperties(), Veldtype::Shaders::SpriteTextureProperties(), UIStencilProperties()};
}

namespace BuiltinShadersCpp
{
std::vector<uint8_t> MakeBlobEntry(int32_t programType, const std::string& code, const std::vector<std::string>& keywords)
{
    std::vector<uint8_t> entry;
    AppendWord(entry, kEntryStamp);
    AppendWord(entry, static_cast<uint32_t>(programType));
    for (int i = 0; i < 4; ++i)
        AppendWord(entry, 0);
    AppendWord(entry, static_cast<uint32_t>(keywords.size()));
    for (const std::string& keyword : keywords)
        AppendString(entry, keyword);
    AppendWord(entry, 0); // local keywords
    AppendString(entry, code);
    AppendWord(entry, 0); // source mask
    AppendWord(entry, 0); // channel bindings
    AppendWord(entry, 0); // constant buffers
    AppendWord(entry, 0); // resource bindings
    return entry;
}

// Each entry's text and keywords in the order FillBuiltinShader names them.
std::vector<std::pair<const std::string*, const std::vector<std::string>*>> ShaderEntries(
    const BuiltinShaderSource& source)
{
    static const std::vector<std::string> kInstancing = {"INSTANCING_ON"};
    std::vector<std::pair<const std::string*, const std::vector<std::string>*>> entries;
    for (const BuiltinShaderPass& pass : source.passes)
        entries.emplace_back(&pass.source, &pass.keywords);
    for (const BuiltinShaderPass& pass : source.passes)
        if (!pass.instancedSource.empty())
            entries.emplace_back(&pass.instancedSource, &kInstancing);
    for (const BuiltinShaderPass& pass : source.passes)
        for (const BuiltinShaderPass::Variant& variant : pass.variants)
            entries.emplace_back(&variant.source, &variant.keywords);
    return entries;
}
} // namespace BuiltinShadersCpp

std::vector<uint8_t> MakeGlslBlobEntry(const std::string& code, const std::vector<std::string>& keywords)
{
    return BuiltinShadersCpp::MakeBlobEntry(BuiltinShadersCpp::kGlslES30ProgramType, code, keywords);
}

std::string MakeMetalProgramCode(const std::string& entryName, const std::string& source)
{
    using namespace BuiltinShadersCpp;
    const uint32_t entryOffset = kMetalProgramHeaderWords * 4;
    const uint32_t sourceOffset = entryOffset + static_cast<uint32_t>(entryName.size()) + 1;
    std::vector<uint8_t> code;
    for (uint32_t word : {kMetalProgramMagic, entryOffset, kMetalProgramVersion, sourceOffset, 0u, 0u, 0u, 0u, 0u})
        AppendWord(code, word);
    code.insert(code.end(), entryName.begin(), entryName.end());
    code.push_back(0);
    code.insert(code.end(), source.begin(), source.end());
    return std::string(code.begin(), code.end());
}

std::vector<uint8_t> MakeProgramBlob(const std::vector<std::vector<uint8_t>>& entries)
{
    using namespace BuiltinShadersCpp;
    std::vector<uint8_t> blob;
    AppendWord(blob, static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        AppendWord(blob, offset);
        AppendWord(blob, static_cast<uint32_t>(entry.size()));
        offset += static_cast<uint32_t>(entry.size());
    }
    for (const std::vector<uint8_t>& entry : entries)
        blob.insert(blob.end(), entry.begin(), entry.end());
    return blob;
}

std::vector<uint8_t> MakeBuiltinShaderBlob(const BuiltinShaderSource& source)
{
    std::vector<std::vector<uint8_t>> entries;
    for (const auto& [code, keywords] : BuiltinShadersCpp::ShaderEntries(source))
        entries.push_back(MakeGlslBlobEntry(*code, *keywords));
    return MakeProgramBlob(entries);
}

std::vector<uint8_t> MakeBuiltinShaderMetalBlob(const BuiltinShaderSource& source)
{
    using namespace BuiltinShadersCpp;
    const std::string vertex = MakeMetalProgramCode(kMetalVertexEntry, kMetalVertexSource);
    const std::string fragment = MakeMetalProgramCode(kMetalFragmentEntry, kMetalFragmentSource);
    std::vector<std::vector<uint8_t>> entries;
    for (const auto& [code, keywords] : ShaderEntries(source))
    {
        entries.push_back(MakeBlobEntry(kMetalVertexProgramType, vertex, *keywords));
        entries.push_back(MakeBlobEntry(kMetalFragmentProgramType, fragment, *keywords));
    }
    return MakeProgramBlob(entries);
}

namespace BuiltinShadersCpp
{
// Beside each GLSL vertex program naming GLSL entry k, a Metal vertex and fragment program naming
// Metal entries 2k and 2k + 1, with the same keywords: each device keeps its own types.
void AddMetalSubPrograms(SerializedPass& pass)
{
    const size_t glslCount = pass.programs[kProgramSlotVertex].m_SubPrograms.size();
    for (size_t i = 0; i < glslCount; ++i)
    {
        const SerializedSubProgram glsl = pass.programs[kProgramSlotVertex].m_SubPrograms[i];
        for (int32_t slot : {kProgramSlotVertex, kProgramSlotFragment})
        {
            SerializedSubProgram program = glsl;
            const bool vertex = slot == kProgramSlotVertex;
            program.blobIndex = 2 * glsl.blobIndex + (vertex ? 0u : 1u);
            program.gpuProgramType = vertex ? kMetalVertexProgramType : kMetalFragmentProgramType;
            pass.programs[slot].m_SubPrograms.push_back(program);
        }
    }
}
} // namespace BuiltinShadersCpp

void FillBuiltinShader(Shader& shader, const BuiltinShaderSource& source)
{
    using namespace BuiltinShadersCpp;
    shader.SetName(source.resourceName);
    SerializedShader& form = *shader.GetParsedForm();
    form = SerializedShader();
    form.m_Name = source.shaderName;
    for (const std::string& name : source.colorProperties)
    {
        SerializedProperty property;
        property.m_Name = name;
        property.m_Type = static_cast<int32_t>(SerializedPropertyType::Color);
        for (float& v : property.m_DefValue)
            v = 1.0f;
        form.m_PropInfo.m_Props.push_back(property);
    }
    for (const std::string& name : source.textureProperties)
    {
        SerializedProperty property;
        property.m_Name = name;
        property.m_Type = static_cast<int32_t>(SerializedPropertyType::Texture);
        property.m_DefTexture.m_DefaultName = "white";
        property.m_DefTexture.m_TexDim = 2;
        form.m_PropInfo.m_Props.push_back(property);
    }
    for (const auto& [name, value] : source.floatProperties)
    {
        SerializedProperty property;
        property.m_Name = name;
        property.m_Type = static_cast<int32_t>(SerializedPropertyType::Float);
        property.m_DefValue[0] = value;
        form.m_PropInfo.m_Props.push_back(property);
    }
    SerializedSubShader subShader;
    uint32_t instancedEntry = static_cast<uint32_t>(source.passes.size());
    uint32_t variantEntry = instancedEntry;
    for (const BuiltinShaderPass& built : source.passes)
        variantEntry += built.instancedSource.empty() ? 0u : 1u;
    for (size_t i = 0; i < source.passes.size(); ++i)
    {
        const BuiltinShaderPass& built = source.passes[i];
        SerializedPass pass;
        pass.m_State.m_Name = built.name;
        for (SerializedShaderRTBlendState& blend : pass.m_State.rtBlend)
        {
            blend.colMask = Const(static_cast<float>(built.colorMask));
            blend.srcBlend = blend.srcBlendAlpha = Named(built.srcBlend, built.srcBlendProperty);
            blend.destBlend = blend.destBlendAlpha = Named(built.destBlend, built.destBlendProperty);
        }
        if (!built.colorMaskProperty.empty())
            for (SerializedShaderRTBlendState& blend : pass.m_State.rtBlend)
                blend.colMask = Named(15.0f, built.colorMaskProperty);
        pass.m_State.zWrite = Const(built.depthWrite ? 1.0f : 0.0f);
        pass.m_State.zTest = Named(built.depthTest, built.depthTestProperty);
        pass.m_State.zClip = Const(1.0f);
        pass.m_State.culling = Named(0.0f, built.cullingProperty);
        pass.m_State.stencilReadMask = Named(255.0f, built.stencilReadMaskProperty);
        pass.m_State.stencilWriteMask = Named(255.0f, built.stencilWriteMaskProperty);
        pass.m_State.stencilRef = Named(0.0f, built.stencilReferenceProperty);
        for (SerializedStencilOp* op : {&pass.m_State.stencilOp, &pass.m_State.stencilOpFront, &pass.m_State.stencilOpBack})
        {
            op->comp = Named(built.stencilComparison, built.stencilComparisonProperty);
            op->pass = Named(built.stencilWrite ? 2.0f : 0.0f, built.stencilOperationProperty); // replace, or keep
        }
        pass.m_ProgramMask = (1u << kProgramSlotVertex) | (1u << kProgramSlotFragment);
        // One GLSL text holds both stages: the vertex program carries it, the fragment program is
        // empty (the device makes an empty program usable and compiles nothing for it).
        for (int32_t slot : {kProgramSlotVertex, kProgramSlotFragment})
        {
            SerializedSubProgram program;
            program.blobIndex = slot == kProgramSlotVertex ? static_cast<uint32_t>(i) : 0xFFFFFFFFu;
            program.gpuProgramType = kGlslES30ProgramType;
            if (slot == kProgramSlotVertex)
                EnableKeywords(shader, program.keywords, built.keywords);
            pass.programs[slot].m_SubPrograms.push_back(program);
        }
        if (!built.instancedSource.empty())
        {
            SerializedSubProgram program;
            program.blobIndex = instancedEntry++;
            program.gpuProgramType = kGlslES30ProgramType;
            program.keywords.Enable(kKeywordInstancingOn);
            pass.programs[kProgramSlotVertex].m_SubPrograms.push_back(program);
            pass.m_HasInstancingVariant = true;
        }
        for (const BuiltinShaderPass::Variant& variant : built.variants)
        {
            SerializedSubProgram program;
            program.blobIndex = variantEntry++;
            program.gpuProgramType = kGlslES30ProgramType;
            EnableKeywords(shader, program.keywords, variant.keywords);
            pass.programs[kProgramSlotVertex].m_SubPrograms.push_back(program);
        }
        AddMetalSubPrograms(pass);
        if (!built.lightMode.empty())
            pass.m_State.m_Tags.tags[shadertag::LightMode.id] = ShaderTag(built.lightMode.c_str()).id;
        for (const auto& [name, value] : built.tags)
            pass.m_State.m_Tags.tags[ShaderTag(name.c_str()).id] = ShaderTag(value.c_str()).id;
        subShader.m_Passes.push_back(pass);
    }
    form.m_SubShaders.push_back(subShader);
}

std::vector<uint8_t> WriteBuiltinShaderData(Shader& shader, const BuiltinShaderSource& source)
{
    using namespace BuiltinShadersCpp;
    ShaderPlatformBlobs blobs;
    const std::pair<uint32_t, std::vector<uint8_t>> platforms[] = {
        {kShaderCompPlatformGLES3Plus, MakeBuiltinShaderBlob(source)},
        {kShaderCompPlatformMetal, MakeBuiltinShaderMetalBlob(source)}};
    for (const auto& [platform, blob] : platforms)
    {
        const std::vector<uint8_t> compressed = CompressLz4(blob);
        blobs.platforms.push_back(platform);
        blobs.offsets.push_back(static_cast<uint32_t>(blobs.compressedBlob.size()));
        blobs.compressedLengths.push_back(static_cast<uint32_t>(compressed.size()));
        blobs.decompressedLengths.push_back(static_cast<uint32_t>(blob.size()));
        blobs.compressedBlob.insert(blobs.compressedBlob.end(), compressed.begin(), compressed.end());
    }

    // The shader's own write stores no blob (a clone carries none): the fields are written here in the
    // order the shader's transfer reads them.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    StreamedBinaryWrite write;
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    core::string name = shader.GetName();
    write.Transfer(name, "m_Name");
    SerializedShader& form = *shader.GetParsedForm();
    for (SerializedSubShader& subShader : form.m_SubShaders)
        for (SerializedPass& pass : subShader.m_Passes)
            RebuildSerializedPassNameTable(pass, shader.GetKeywordSpace());
    write.Transfer(form, "m_ParsedForm");
    write.Transfer(blobs.platforms, "platforms");
    write.Transfer(blobs.offsets, "offsets");
    write.Transfer(blobs.compressedLengths, "compressedLengths");
    write.Transfer(blobs.decompressedLengths, "decompressedLengths");
    write.Transfer(blobs.compressedBlob, "compressedBlob");
    dynamic_array<PPtr<Shader>> dependencies(kMemTempAlloc);
    write.Transfer(dependencies, "m_Dependencies");
    std::map<core::string, ShaderTextureReference> textures;
    write.Transfer(textures, "m_NonModifiableTextures");
    bool baked = true;
    write.Transfer(baked, "m_ShaderIsBaked");
    write.Align();
    write.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ValidateGlslSource(const std::string& source, std::string* error)
{
    using namespace BuiltinShadersCpp;
    return RunValidator(StageText(source, "VERTEX"), "vert", error) &&
           RunValidator(StageText(source, "FRAGMENT"), "frag", error);
}

bool ValidateGlslComputeSource(const std::string& source, std::string* error)
{
    return BuiltinShadersCpp::RunValidator(source, "comp", error);
}
