#pragma once
// The built-in shaders of the default resource file: our own GLSL ES 3.00 text (both stages in one
// text, between "#ifdef VERTEX" and "#ifdef FRAGMENT"), each written as a stored Shader whose program
// blob holds one LZ4 chunk for the OpenGL ES 3 compiler platform. Every source is checked with
// glslangValidator before it is written, so a broken built-in fails the build. Main thread, with the
// object model started.
#include "Tools/PlayerDataBuilder/ComputeShaderAsset.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Shader;

// One pass of a built-in shader.
struct BuiltinShaderPass
{
    std::string name;
    std::string source;          // both stages
    std::vector<std::string> keywords; // the variant's global keywords
    // Both stages of the pass's instanced variant ("INSTANCING_ON"), or empty for a pass without one.
    std::string instancedSource;
    uint32_t colorMask = 15;
    bool depthWrite = false;
    float depthTest = 8.0f; // always
    bool stencilWrite = false;
    // Blend factors of colour and alpha, by the device's numbers (1 one, 0 zero: no blending).
    float srcBlend = 1.0f;
    float destBlend = 0.0f;
    // Render-state values read from properties by name at draw time (the material's, then the
    // globals), the constants above standing where a name is empty.
    std::string depthTestProperty;
    std::string cullingProperty; // no culling where it is empty
    std::string colorMaskProperty;
    std::string stencilReferenceProperty;
    std::string stencilReadMaskProperty;
    std::string stencilWriteMaskProperty;
    std::string stencilComparisonProperty;
    std::string stencilOperationProperty;
    std::string srcBlendProperty;
    std::string destBlendProperty;
    float stencilComparison = 8.0f; // always, where no property names it
    // The pass's "LightMode" tag ("ForwardBase", "ForwardAdd"), or empty for none.
    std::string lightMode;
    // Further tags of the pass (name, value).
    std::vector<std::pair<std::string, std::string>> tags;
    // Further variants of the pass: their global keywords and both stages.
    struct Variant
    {
        std::vector<std::string> keywords;
        std::string source;
    };
    std::vector<Variant> variants;
};

struct BuiltinShaderSource
{
    const char* resourceName; // the row of the built-in resource table
    int64_t identifier;       // its path ID in the default resource file
    std::string shaderName;   // the name scripts find it by
    std::vector<BuiltinShaderPass> passes;
    std::vector<std::string> colorProperties; // vector properties with a white default
    std::vector<std::string> textureProperties; // 2D textures with a white default
    std::vector<std::pair<std::string, float>> floatProperties = {}; // floats with their defaults
};

const std::vector<BuiltinShaderSource>& GetBuiltinShaderSources();
// The text mesh package's distance-field shader for canvas text: no built-in resource, written beside
// the font asset's material that draws with it (straight alpha over the target, the UI passes' depth
// test and stencil properties, a clipped variant under the UI's clipping keyword).
BuiltinShaderSource DistanceFieldShaderSource();
// The text mesh package's distance-field shader for texts in the scene: straight alpha over the target,
// no depth write, its depth test and face culling from the materials' properties, its soft and hard
// masking variants. No built-in resource: written beside the materials that draw with it.
BuiltinShaderSource DistanceField3DShaderSource();
// The particles' shader: the vertex colour (the geometry jobs bake colour over lifetime into it) over a
// soft disc cut from the quad's texture coordinates, premultiplied over the target; depth tested, not
// written. The vertices are in world space. No built-in resource: written beside the material that
// draws with it.
BuiltinShaderSource ParticleShaderSource();
// The text mesh package's sprite shader for the inline sprites of canvas text, with the same state and
// clipped variant: no built-in resource, written beside the font (the sprite assets' default
// materials find it by name).
BuiltinShaderSource SpriteShaderSource();

// The program code of one variant entry of a blob (the entry layout the engine reads).
std::vector<uint8_t> MakeGlslBlobEntry(const std::string& code, const std::vector<std::string>& keywords);
// The decompressed blob: entry count, (offset, length) per entry, then the entries.
std::vector<uint8_t> MakeProgramBlob(const std::vector<std::vector<uint8_t>>& entries);
// The decompressed blob of a source's passes in the entry order FillBuiltinShader names: each pass's
// text, then the instanced variants' in pass order, then the keyword variants' in pass order.
std::vector<uint8_t> MakeBuiltinShaderBlob(const BuiltinShaderSource& source);
// A Metal program's code: the 0xF00DCAFE header (version 2, no tessellation), the entry name, the source.
std::string MakeMetalProgramCode(const std::string& entryName, const std::string& source);
// The Metal chunk: for GLSL entry k, a vertex program (type 23) at 2k and a fragment program (type 24)
// at 2k + 1, with the entry's keywords and the same (empty) parameter records.
std::vector<uint8_t> MakeBuiltinShaderMetalBlob(const BuiltinShaderSource& source);

// Fills a made shader's stored form from the source: one subshader, a pass per source pass whose
// vertex and fragment programs name blob entry i for pass i; a pass's instanced variant is a second
// vertex program ("INSTANCING_ON") naming the entries after the passes', in pass order; keyword
// variants are further vertex programs naming the entries after those. Each of those vertex programs
// also has a Metal vertex and fragment program beside it (MakeBuiltinShaderMetalBlob's entries).
void FillBuiltinShader(Shader& shader, const BuiltinShaderSource& source);
// The shader's object data as the file stores it, with the blob of the source's passes as its one
// platform chunk (OpenGL ES 3, LZ4).
std::vector<uint8_t> WriteBuiltinShaderData(Shader& shader, const BuiltinShaderSource& source);

// Runs glslangValidator over both stages of the text; false with the validator's output in `error`.
bool ValidateGlslSource(const std::string& source, std::string* error);

// The built-in compute shaders the base device skins with (GPUSkinning.h): our own GLSL ES 3.10
// compute text, one text per kernel in kernel order ("Internal-Skinning.compute": variable, 1, 2 and
// 4 bones, each with positions, normals, tangents, both; "Internal-BlendShape.compute": positions,
// with normals, with both), 64 vertices a group, the buffers and values named as the device binds
// them. The data build checks every kernel and stores each shader in the resource file as a compute
// shader asset of one GLSL ES 3.10 variant, its kernels named as kernelNames says.
struct BuiltinComputeShaderSource
{
    const char* resourceName;
    int64_t identifier; // its row of the built-in resource table
    std::vector<std::string> kernels;
    std::vector<std::string> kernelNames; // one a kernel, in kernel order
};
const std::vector<BuiltinComputeShaderSource>& GetBuiltinComputeShaderSources();
// The source's kernels as the compute shader asset takes them.
std::vector<ComputeKernelSource> BuiltinComputeKernels(const BuiltinComputeShaderSource& source);
// Runs glslangValidator over a compute text.
bool ValidateGlslComputeSource(const std::string& source, std::string* error);
