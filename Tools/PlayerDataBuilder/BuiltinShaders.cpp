#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/ICompressor.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace BuiltinShadersCpp
{
// The newest entry layout, and the program kind of GLSL ES 3.00 text.
constexpr uint32_t kEntryStamp = 201806140u;
constexpr int32_t kGlslES30ProgramType = 4;

// Object space through the built-in matrices.
constexpr const char* kTransform = "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex);\n";
constexpr const char* kMatrices = "uniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n";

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

BuiltinShaderPass Pass(const char* name, std::string source)
{
    BuiltinShaderPass pass;
    pass.name = name;
    pass.source = std::move(source);
    return pass;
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

bool RunValidator(const std::string& text, const char* extension, std::string* error)
{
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
    std::rename(path, file.c_str());
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    const std::string command = "glslangValidator '" + file + "' 2>&1";
    std::string output;
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
            output += buffer;
        status = pclose(pipe);
    }
    std::remove(file.c_str());
    const bool ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok && error != nullptr)
        *error = "glslangValidator rejected a built-in shader stage:\n" + output;
    return ok;
}
} // namespace BuiltinShadersCpp

const std::vector<BuiltinShaderSource>& GetBuiltinShaderSources()
{
    using namespace BuiltinShadersCpp;
    static const std::vector<BuiltinShaderSource> sources = {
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
        {"Sprites-Default.shader", 73, "Sprites/Default", {PremultipliedBlendPass(SpritesDefaultText())},
         {"_Color", "_RendererColor", "_Flip"}, {"_MainTex"}},
        {"Skybox-6Sided.shader",
         74,
         "Skybox/6 Sided",
         SkyboxFacePasses(),
         {},
         {std::begin(kSkyboxFaceTextures), std::end(kSkyboxFaceTextures)}},
        {"Font.shader", 10101, "GUI/Text Shader", {PremultipliedBlendPass(FontText())}, {}, {"_MainTex"}},
    };
    return sources;
}

std::vector<uint8_t> MakeGlslBlobEntry(const std::string& code, const std::vector<std::string>& keywords)
{
    using namespace BuiltinShadersCpp;
    std::vector<uint8_t> entry;
    AppendWord(entry, kEntryStamp);
    AppendWord(entry, kGlslES30ProgramType);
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
    for (const BuiltinShaderPass& pass : source.passes)
        entries.push_back(MakeGlslBlobEntry(pass.source, pass.keywords));
    for (const BuiltinShaderPass& pass : source.passes)
        if (!pass.instancedSource.empty())
            entries.push_back(MakeGlslBlobEntry(pass.instancedSource, {"INSTANCING_ON"}));
    return MakeProgramBlob(entries);
}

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
    SerializedSubShader subShader;
    uint32_t instancedEntry = static_cast<uint32_t>(source.passes.size());
    for (size_t i = 0; i < source.passes.size(); ++i)
    {
        const BuiltinShaderPass& built = source.passes[i];
        SerializedPass pass;
        pass.m_State.m_Name = built.name;
        for (SerializedShaderRTBlendState& blend : pass.m_State.rtBlend)
        {
            blend.colMask = Const(static_cast<float>(built.colorMask));
            blend.srcBlend = blend.srcBlendAlpha = Const(built.srcBlend);
            blend.destBlend = blend.destBlendAlpha = Const(built.destBlend);
        }
        pass.m_State.zWrite = Const(built.depthWrite ? 1.0f : 0.0f);
        pass.m_State.zTest = Const(built.depthTest);
        pass.m_State.zClip = Const(1.0f);
        pass.m_State.culling = Const(0.0f);
        pass.m_State.stencilReadMask = Const(255.0f);
        pass.m_State.stencilWriteMask = Const(255.0f);
        pass.m_State.stencilRef = Const(0.0f);
        for (SerializedStencilOp* op : {&pass.m_State.stencilOp, &pass.m_State.stencilOpFront, &pass.m_State.stencilOpBack})
        {
            op->comp = Const(8.0f);
            op->pass = Const(built.stencilWrite ? 2.0f : 0.0f); // replace, or keep
        }
        pass.m_ProgramMask = (1u << kProgramSlotVertex) | (1u << kProgramSlotFragment);
        // One GLSL text holds both stages: the vertex program carries it, the fragment program is
        // empty (the device makes an empty program usable and compiles nothing for it).
        for (int32_t slot : {kProgramSlotVertex, kProgramSlotFragment})
        {
            SerializedSubProgram program;
            program.blobIndex = slot == kProgramSlotVertex ? static_cast<uint32_t>(i) : 0xFFFFFFFFu;
            program.gpuProgramType = kGlslES30ProgramType;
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
        subShader.m_Passes.push_back(pass);
    }
    form.m_SubShaders.push_back(subShader);
}

std::vector<uint8_t> WriteBuiltinShaderData(Shader& shader, const BuiltinShaderSource& source)
{
    using namespace BuiltinShadersCpp;
    const std::vector<uint8_t> blob = MakeBuiltinShaderBlob(source);
    const std::vector<uint8_t> compressed = CompressLz4(blob);

    ShaderPlatformBlobs blobs;
    blobs.platforms.push_back(kShaderCompPlatformGLES3Plus);
    blobs.offsets.push_back(0);
    blobs.compressedLengths.push_back(static_cast<uint32_t>(compressed.size()));
    blobs.decompressedLengths.push_back(static_cast<uint32_t>(blob.size()));
    blobs.compressedBlob.assign(compressed.begin(), compressed.end());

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
