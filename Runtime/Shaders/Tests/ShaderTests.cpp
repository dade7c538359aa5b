// Shaders: the stored form through the transfer backends, the runtime form built from it
// (subshaders, passes, fallbacks, queues, shadow casters), the default form an unusable shader
// shows, and the recheck queue.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
class ShaderTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        // The tag table outlives a single test while SetUp runs before each one, so it is
        // initialized only when that has not been done yet.
        if (!ShaderTags::IsInitialized())
            ShaderTags::Initialize();
    }

    // A shader whose stored form is `form`, taken through the loading path.
    Shader& Load(const SerializedShader& form)
    {
        // The stored form has to be in place before PrepareLoadedData, and AwakeFromLoad comes
        // last. Afterwards GetParsedForm returns null for a parsed shader, so tests that change
        // the stored form do so before this call.
        Shader& shader = MakeLoose<Shader>();
        *shader.GetParsedForm() = form;
        shader.PrepareLoadedData();
        shader.AwakeFromLoad(AwakeFromLoadMode::Default);
        return shader;
    }
};

SerializedPass GrabPass(const char* name, const char* lightMode = nullptr)
{
    SerializedPass pass;
    pass.m_Type = static_cast<int32_t>(SerializedPassType::Grab);
    pass.m_Name = name;
    // Tags map a tag id to the id of its value, so both key and text go through the tag table.
    // Without a light mode the pass has no such entry at all.
    if (lightMode != nullptr)
        pass.m_Tags.tags[shadertag::LightMode.id] = ShaderTag(lightMode).id;
    return pass;
}

// A subshader the null device can run: two grab passes.
SerializedSubShader RunnableSubShader(int32_t lod = 0)
{
    // Two passes are needed: a subshader whose single pass is a grab pass is removed while
    // loading, as the lonely grab pass test shows.
    SerializedSubShader sub;
    sub.m_Passes.push_back(GrabPass("First"));
    sub.m_Passes.push_back(GrabPass("Second"));
    sub.m_LOD = lod;
    return sub;
}

// A normal pass without programs: the null device cannot run it.
SerializedSubShader UnrunnableSubShader()
{
    SerializedSubShader sub;
    sub.m_Passes.push_back(SerializedPass());
    return sub;
}

SerializedShader Form(const char* name, std::initializer_list<SerializedSubShader> subShaders = {},
                      const char* fallback = "")
{
    SerializedShader form;
    form.m_Name = name;
    form.m_FallbackName = fallback;
    // The order is kept, because tests address subshaders by index and the first one within the
    // LOD limit becomes the active one.
    for (const SerializedSubShader& sub : subShaders)
        form.m_SubShaders.push_back(sub);
    return form;
}

bool Contains(const core::string& text, const char* piece)
{
    return text.find(piece) != core::string::npos;
}
} // namespace

TEST_F(ShaderTest, StoredFormSurvivesAWriteAndRead)
{
    Shader& source = MakeLoose<Shader>();
    SerializedShader& form = *source.GetParsedForm();
    form.m_Name = "Test/RoundTrip";
    form.m_FallbackName = "Test/Other";
    SerializedProperty colour;
    colour.m_Name = "_Color";
    colour.m_DefValue[0] = 0.5f;
    colour.m_DefValue[3] = 1.0f;
    form.m_PropInfo.m_Props.push_back(colour);
    SerializedSubShader sub;
    sub.m_LOD = 150;
    sub.m_Tags.tags[shadertag::Queue.id] = ShaderTag("Transparent").id;
    SerializedPass pass;
    pass.m_State.m_Name = "MAIN";
    pass.m_State.zWrite.val = 1.0f;
    pass.m_State.culling.name = "_Cull";
    // Only target 3 is changed; target 2 is read back later to show that its neighbours keep their
    // defaults.
    pass.m_State.rtBlend[3].colMask.val = 7.0f;
    // The slot's bit must be set: the name table is filled from masked slots only, and the
    // parameter name below is restored through that table.
    pass.m_ProgramMask = 1u << kProgramSlotVertex;
    SerializedSubProgram program;
    program.blobIndex = 4;
    program.gpuProgramType = 4;
    program.shaderHardwareTier = 1;
    program.channels.push_back(ShaderBindChannel{2, 5});
    SerializedVectorParameter colorParam;
    colorParam.name = "_Color";
    colorParam.dim = 4;
    program.vectorParams.push_back(colorParam);
    // The keyword has to exist in the map first, since the set is given what Create returns.
    program.keywords.Enable(source.GetKeywordSpace().globalMap->Create("SHADER_TEST_ROUND_TRIP"));
    pass.programs[kProgramSlotVertex].m_SubPrograms.push_back(program);
    sub.m_Passes.push_back(pass);
    form.m_SubShaders.push_back(sub);
    // The flag is cleared so that the true value read back at the end has to come from writing,
    // not from the source's own state.
    source.SetShaderIsBaked(false);

    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    Shader& copy = MakeLoose<Shader>();
    // The read returns the bytes it consumed. Matching the whole buffer shows that writer and
    // reader agree on the layout, with nothing left over.
    EXPECT_EQ(ReadObject(copy, bytes), bytes.size());

    const SerializedShader& read = *copy.GetParsedForm();
    EXPECT_EQ(read.m_Name, "Test/RoundTrip");
    EXPECT_EQ(read.m_FallbackName, "Test/Other");
    ASSERT_EQ(read.m_PropInfo.m_Props.size(), 1u);
    EXPECT_EQ(read.m_PropInfo.m_Props[0].m_DefValue[0], 0.5f);
    ASSERT_EQ(read.m_SubShaders.size(), 1u);
    const SerializedSubShader& readSub = read.m_SubShaders[0];
    EXPECT_EQ(readSub.m_LOD, 150);
    // The value was stored as "Transparent" and is compared with "TRANSPARENT"; tags fold case, so
    // both spellings give one id.
    EXPECT_EQ(readSub.m_Tags.Find(shadertag::Queue.id), ShaderTag("TRANSPARENT").id);
    const SerializedPass& readPass = readSub.m_Passes[0];
    EXPECT_EQ(readPass.m_State.m_Name, "MAIN");
    EXPECT_EQ(readPass.m_State.zWrite.val, 1.0f);
    EXPECT_EQ(readPass.m_State.zWrite.name, "") << "\"<noninit>\" reads back as no property";
    EXPECT_EQ(readPass.m_State.culling.name, "_Cull");
    EXPECT_EQ(readPass.m_State.rtBlend[3].colMask.val, 7.0f);
    EXPECT_EQ(readPass.m_State.rtBlend[2].srcBlend.val, 1.0f);
    ASSERT_EQ(readPass.programs[kProgramSlotVertex].m_SubPrograms.size(), 1u);
    const SerializedSubProgram& readProgram = readPass.programs[kProgramSlotVertex].m_SubPrograms[0];
    EXPECT_EQ(readProgram.blobIndex, 4u);
    EXPECT_EQ(readProgram.gpuProgramType, 4);
    EXPECT_EQ(readProgram.shaderHardwareTier, 1);
    ASSERT_EQ(readProgram.channels.size(), 1u);
    EXPECT_EQ(readProgram.channels[0].target, 5);
    ASSERT_EQ(readProgram.vectorParams.size(), 1u);
    EXPECT_EQ(readProgram.vectorParams[0].name, "_Color") << "names come back through the pass's name table";
    EXPECT_EQ(readProgram.keywords, program.keywords);
    EXPECT_TRUE(copy.GetShaderIsBaked()) << "a written shader is always baked";
    EXPECT_TRUE(copy.GetDecompressedBlob().empty()) << "a written shader carries no program blob";
}

TEST_F(ShaderTest, NameTableIndicesFollowFirstUseAndMaskedSlotsOnly)
{
    SerializedPass pass;
    pass.m_ProgramMask = 1u << kProgramSlotVertex;
    SerializedSubProgram program;
    // The repeated name must not take a new index: the three parameters get 0, 1 and 0, and the
    // table holds two names.
    for (const char* name : {"_A", "_B", "_A"})
    {
        SerializedVectorParameter p;
        p.name = name;
        program.vectorParams.push_back(p);
    }
    pass.programs[kProgramSlotVertex].m_SubPrograms.push_back(program);
    SerializedSubProgram unmasked;
    SerializedVectorParameter c;
    c.name = "_C";
    unmasked.vectorParams.push_back(c);
    // This slot has a parameter but no bit in m_ProgramMask, so "_C" stays out of the table and
    // its index remains -1.
    pass.programs[kProgramSlotFragment].m_SubPrograms.push_back(unmasked);
    ShaderKeywordSpace space;
    // The space must be tied to the global keyword map before use, as the functions below reach
    // the map through it.
    ShaderKeywordSpace::Initialize(space, GetShaderGlobalKeywordMap());

    RebuildSerializedPassNameTable(pass, space);
    ASSERT_EQ(pass.m_NameIndices.size(), 2u);
    EXPECT_EQ(pass.m_NameIndices["_A"], 0);
    EXPECT_EQ(pass.m_NameIndices["_B"], 1);
    // This is a reference into the pass, so it also shows the edits and the resolved names further
    // down.
    const auto& params = pass.programs[kProgramSlotVertex].m_SubPrograms[0].vectorParams;
    EXPECT_EQ(params[2].nameIndex, 0);
    EXPECT_EQ(pass.programs[kProgramSlotFragment].m_SubPrograms[0].vectorParams[0].nameIndex, -1);

    // A parameter whose index is not in the table keeps its name.
    pass.programs[kProgramSlotVertex].m_SubPrograms[0].vectorParams[1].nameIndex = 9;
    pass.programs[kProgramSlotVertex].m_SubPrograms[0].vectorParams[1].name = "_Kept";
    // The table holds indices 0 and 1. Parameter 1 now carries 9, which matches nothing, so
    // "_Kept" stays; parameter 2 carries 0 and resolves to "_A".
    ResolveSerializedPassNames(pass, *space.globalMap, space.localMap);
    EXPECT_EQ(params[1].name, "_Kept");
    EXPECT_EQ(params[2].name, "_A");
}

TEST_F(ShaderTest, WritingWithoutAParsedFormLogsTheCloneErrorOnce)
{
    // Loading parses the shader, which leaves it without a stored form to write from.
    Shader& source = Load(Form("Test/Cloned", {RunnableSubShader()}));
    ASSERT_EQ(source.GetParsedForm(), nullptr) << "parsing drops the stored form";
    LogCapture capture;
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    EXPECT_TRUE(capture.HasEntryContaining("Trying to clone shader (Test/Cloned) at runtime."));
    EXPECT_EQ(capture.GetEntries().size(), 1u);
    Shader& copy = MakeLoose<Shader>();
    // The write still yields readable data despite the error: the copy gets a stored form that is
    // present but has no name and no subshaders.
    ReadObject(copy, bytes);
    EXPECT_TRUE(copy.GetParsedForm()->m_SubShaders.empty());
    EXPECT_TRUE(copy.GetParsedForm()->m_Name.empty());
}

TEST_F(ShaderTest, EveryUnsupportedSubshaderShowsTheDefaultFormWithTheMessages)
{
    // The capture must begin before loading, because the messages are logged while the runtime
    // form is built.
    LogCapture capture;
    Shader& shader = Load(Form("Test/Unsupported", {UnrunnableSubShader(), UnrunnableSubShader()}));
    // The shader still loads without failing, but reports itself unsupported, which is how callers
    // can tell the default form from a usable one.
    EXPECT_FALSE(shader.IsSupported());
    const core::string text = capture.GetConsoleText();
    EXPECT_TRUE(Contains(text, "ERROR: Shader Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"))
        << text.c_str();
    EXPECT_TRUE(Contains(text, "WARNING: Shader Unsupported: 'Test/Unsupported' - Setting to default shader.\n"))
        << text.c_str();
}

// The null device (runs without a graphics API) draws nothing but keeps the programs of the platform
// the shaders were written for: every built-in shader, read as the data builder writes it, keeps its
// passes with both stages and logs no unsupported pass.
TEST_F(ShaderTest, OnTheNullDeviceEveryBuiltinShaderKeepsItsStagesWithoutAWarning)
{
    // The capabilities are global and decide which programs are kept, so they are filled before
    // any shader is read and reset after the loop.
    FillNullDeviceCaps(GetGraphicsCaps(), false);
    std::vector<BuiltinShaderSource> sources = GetBuiltinShaderSources();
    sources.push_back(DistanceFieldShaderSource());
    for (const BuiltinShaderSource& source : sources)
    {
        SCOPED_TRACE(source.shaderName);
        Shader& written = MakeLoose<Shader>();
        FillBuiltinShader(written, source);
        // The shader is written to bytes and read into a fresh object, so the checks see what the
        // loading path makes of the data rather than the object filled in memory.
        const std::vector<uint8_t> data = WriteBuiltinShaderData(written, source);
        ByteBuffer bytes(kMemTempAlloc);
        bytes.assign(data.begin(), data.end());
        // The capture starts after writing and is made anew for each source, so the empty text
        // below speaks for reading and building this one shader.
        LogCapture capture;
        Shader& shader = MakeLoose<Shader>();
        ASSERT_EQ(ReadObject(shader, bytes), bytes.size());
        shader.PrepareLoadedData();
        shader.AwakeFromLoad(AwakeFromLoadMode::Default);
        ASSERT_TRUE(shader.IsSupported());
        const ShaderPass* pass = shader.GetShaderLabShader()->GetSubShader(0).GetPass(0);
        EXPECT_NE(pass->GetProgram(kProgramSlotVertex), nullptr);
        EXPECT_NE(pass->GetProgram(kProgramSlotFragment), nullptr);
        EXPECT_EQ(capture.GetConsoleText(), "");
    }
    GetGraphicsCaps().Reset();
}

// The data builder writes a Metal chunk beside each shader's GLSL ES one: for GLSL entry k a Metal
// vertex program at 2k and a fragment program at 2k + 1, whose code is a 0xF00DCAFE blob naming its
// entry point, and programs of types 23 and 24 beside the GLSL ones naming them.
TEST_F(ShaderTest, EveryBuiltinShaderCarriesAMetalChunkBesideItsGlslOne)
{
    auto word = [](const std::vector<uint8_t>& bytes, size_t at)
    {
        // The words are copied out because the offsets come from the data and need not be aligned
        // for a uint32_t.
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, sizeof(value));
        return value;
    };
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
    {
        SCOPED_TRACE(source.shaderName);
        Shader& written = MakeLoose<Shader>();
        FillBuiltinShader(written, source);
        ShaderKeywordSpace& space = written.GetKeywordSpace();
        const std::vector<uint8_t> glsl = MakeBuiltinShaderBlob(source);
        const std::vector<uint8_t> metal = MakeBuiltinShaderMetalBlob(source);
        // A blob starts with its entry count. Each GLSL entry has two Metal entries, one per
        // stage, so 3 GLSL entries go with 6 Metal ones.
        ASSERT_EQ(word(metal, 0), 2 * word(glsl, 0));
        for (uint32_t i = 0; i < word(metal, 0); ++i)
        {
            // After the count come 8 bytes per entry, first the offset and then the length. For
            // entry 3 the offset is at 4 + 24 = 28 and the length at 8 + 24 = 32.
            const std::vector<uint8_t> entry(metal.begin() + word(metal, 4 + 8 * i),
                                             metal.begin() + word(metal, 4 + 8 * i) + word(metal, 8 + 8 * i));
            const bool vertex = i % 2 == 0;
            ASSERT_EQ(GetGpuProgramTypeFromBlob(entry.data(), entry.size()), vertex ? 23 : 24);
            // Integer division pairs the stages with their common GLSL entry: Metal entries 2 and
            // 3 both belong to GLSL entry 1.
            const std::vector<uint8_t> glslEntry(glsl.begin() + word(glsl, 4 + 8 * (i / 2)),
                                                 glsl.begin() + word(glsl, 4 + 8 * (i / 2)) + word(glsl, 8 + 8 * (i / 2)));
            // The caller owns the parsed program and frees it at the end of the loop with the same
            // memory label, kMemShader.
            SerializedSubProgram* parsed =
                ParseShaderProgramBlobEntry(entry.data(), entry.size(), *space.globalMap, space.localMap, nullptr);
            SerializedSubProgram* parsedGlsl = ParseShaderProgramBlobEntry(glslEntry.data(), glslEntry.size(),
                                                                           *space.globalMap, space.localMap, nullptr);
            ASSERT_NE(parsed, nullptr);
            ASSERT_NE(parsedGlsl, nullptr);
            // Both Metal stages must carry the keywords of their GLSL entry, or the two chunks
            // would offer different variants under the same index.
            EXPECT_TRUE(parsed->keywords == parsedGlsl->keywords);
            const std::vector<uint8_t> code(parsed->programCode.begin(), parsed->programCode.end());
            // The size check comes first and ends the test on failure, so the words read below at
            // 0, 4, 8 and 12 lie inside the code.
            ASSERT_GT(code.size(), 36u);
            EXPECT_EQ(word(code, 0), 0xF00DCAFEu);
            EXPECT_EQ(word(code, 8), 2u);
            // The word at 4 is the offset of the entry point name, which is read up to its
            // terminating zero.
            const std::string name(reinterpret_cast<const char*>(code.data()) + word(code, 4));
            EXPECT_EQ(name, vertex ? "quarn_vertex" : "quarn_fragment");
            // The word at 12 is where the source text starts; it runs to the end of the code. The
            // search expects a function declared with exactly the name stored in the header.
            const std::string text(code.begin() + word(code, 12), code.end());
            EXPECT_NE(text.find(std::string(vertex ? "vertex float4 " : "fragment half4 ") + name + "("),
                      std::string::npos);
            QUARN_DELETE(parsed, kMemShader);
            QUARN_DELETE(parsedGlsl, kMemShader);
        }
        const SerializedPass& pass = written.GetParsedForm()->m_SubShaders[0].m_Passes[0];
        const auto& vertexPrograms = pass.programs[kProgramSlotVertex].m_SubPrograms;
        const auto& fragmentPrograms = pass.programs[kProgramSlotFragment].m_SubPrograms;
        // The vertex list holds the GLSL programs first and then equally many Metal ones, so its
        // length is even and the first Metal program stands at half of it.
        ASSERT_EQ(vertexPrograms.size() % 2, 0u);
        const size_t glslCount = vertexPrograms.size() / 2;
        EXPECT_EQ(vertexPrograms[glslCount].gpuProgramType, 23);
        // A GLSL program at blob index k has its Metal vertex program at 2k and its fragment
        // program at 2k + 1: for k = 3 these are 6 and 7.
        EXPECT_EQ(vertexPrograms[glslCount].blobIndex, 2 * vertexPrograms[0].blobIndex);
        // The fragment slot holds one GLSL program, not one per variant, followed by a Metal one
        // for each. With 4 variants that makes 5, and the first Metal program is at index 1.
        ASSERT_EQ(fragmentPrograms.size(), 1 + glslCount);
        EXPECT_EQ(fragmentPrograms[1].gpuProgramType, 24);
        EXPECT_EQ(fragmentPrograms[1].blobIndex, 2 * vertexPrograms[0].blobIndex + 1);
    }
}

TEST_F(ShaderTest, LonelyGrabPassRemovesItsSubshaderWithTheAllPassesLines)
{
    SerializedSubShader lonely;
    lonely.m_Passes.push_back(GrabPass("Grab"));
    LogCapture capture;
    Shader& shader = Load(Form("Test/Lonely", {lonely, RunnableSubShader()}));
    EXPECT_TRUE(shader.IsSupported());
    // Two subshaders were stored. The removed one leaves no empty place in the runtime form, so
    // runtime indices can differ from stored ones.
    EXPECT_EQ(shader.GetShaderLabShader()->GetSubShaderCount(), 1);
    const core::string text = capture.GetConsoleText();
    EXPECT_TRUE(Contains(text, "WARNING: Shader Unsupported: 'Test/Lonely' - All passes removed\n")) << text.c_str();
    EXPECT_TRUE(Contains(text, "WARNING: Shader Did you use #pragma only_renderers and omit this platform?\n"));
}

TEST_F(ShaderTest, NameComesFromTheStoredFormUntilParsedThenFromTheShader)
{
    Shader& shader = MakeLoose<Shader>();
    shader.SetName("Runtime");
    EXPECT_STREQ(shader.GetName(), "Runtime") << "an unnamed stored form";
    // From here on the stored name hides the one given through SetName, until parsing drops the
    // stored form.
    shader.GetParsedForm()->m_Name = "Stored";
    // A runnable subshader is added so that parsing ends in a usable form instead of the default
    // one.
    shader.GetParsedForm()->m_SubShaders.push_back(RunnableSubShader());
    EXPECT_STREQ(shader.GetName(), "Stored");
    shader.PrepareLoadedData();
    shader.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_STREQ(shader.GetName(), "Stored") << "parsing copies the stored name";
    // With the stored form gone, SetName takes effect again.
    shader.SetName("Renamed");
    EXPECT_STREQ(shader.GetName(), "Renamed");
}

TEST_F(ShaderTest, ShadersFallingBackOnEachOtherBothLoad)
{
    Shader& b = MakeLoose<Shader>();
    *b.GetParsedForm() = Form("Test/B", {RunnableSubShader(100)}, "Test/A");
    // Both shaders are prepared before either awakes, so that each can be found when the other
    // looks for its fallback.
    b.PrepareLoadedData();
    Shader& a = MakeLoose<Shader>();
    *a.GetParsedForm() = Form("Test/A", {RunnableSubShader(300)}, "Test/B");
    a.PrepareLoadedData();

    LogCapture capture;
    // Waking A looks up B and builds it on the way. B then asks for A, which is still being built,
    // so B logs the failure and goes on without a fallback. That breaks the cycle, and A can still
    // take B's subshaders.
    a.AwakeFromLoad(AwakeFromLoadMode::Default);
    // B was already built while A awoke. Its own wake-up must leave those passes in place, since A
    // points at the same ones.
    b.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_TRUE(Contains(capture.GetConsoleText(), "Shader 'Test/B': failed to set fallback shader 'Test/A'\n"))
        << capture.GetConsoleText().c_str();
    ASSERT_TRUE(a.IsSupported());
    ASSERT_TRUE(b.IsSupported());
    // B keeps just its own subshader with LOD 100, while A ends with two: its own at 300, then
    // B's.
    EXPECT_EQ(b.GetShaderLabShader()->GetSubShaderCount(), 1);
    const ShaderLabShader& formA = *a.GetShaderLabShader();
    ASSERT_EQ(formA.GetSubShaderCount(), 2);
    EXPECT_EQ(formA.GetSubShader(1).m_LOD, 100) << "the fallback's subshaders come after the own ones";
    EXPECT_TRUE(formA.GetSubShader(1).m_FromFallback);
    EXPECT_EQ(formA.GetSubShader(1).GetPass(0), b.GetShaderLabShader()->GetSubShader(0).GetPass(0))
        << "fallback copies share the passes";
    // A records B as a dependency, so the shader whose passes it shares is referenced from its
    // list.
    ASSERT_EQ(a.GetDependencies().size(), 1u);
    EXPECT_EQ(a.GetDependencies()[0].GetInstanceID(), b.GetInstanceID());
}

TEST_F(ShaderTest, OwnNameAsFallbackAndMissingFallbackBuildWithout)
{
    LogCapture capture;
    Shader& self = Load(Form("Test/Self", {RunnableSubShader()}, "Test/Self"));
    Shader& missing = Load(Form("Test/Missing", {RunnableSubShader()}, "Test/NoSuchShader"));
    EXPECT_EQ(self.GetShaderLabShader()->GetSubShaderCount(), 1);
    EXPECT_EQ(missing.GetShaderLabShader()->GetSubShaderCount(), 1);
    const core::string text = capture.GetConsoleText();
    // A shader naming itself as fallback is passed over without a message, whereas a name that
    // cannot be found is logged.
    EXPECT_FALSE(Contains(text, "'Test/Self'"));
    EXPECT_TRUE(Contains(text, "Shader 'Test/Missing': fallback shader 'Test/NoSuchShader' not found\n"));
}

TEST_F(ShaderTest, BakedLookupFindsOnlyListedShaders)
{
    Shader& other = Load(Form("Test/Listed", {RunnableSubShader()}));
    dynamic_array<PPtr<Shader>> dependencies(kMemShader);
    // The second value marks a baked build: the lookup is then limited to the given list, even
    // when a shader of that name is loaded.
    ShaderBuildContext baked{&dependencies, true, nullptr};
    EXPECT_EQ(FindShaderForBuild("Test/Listed", baked), nullptr) << "loaded but not listed";
    dependencies.push_back(PPtr<Shader>(&other));
    EXPECT_EQ(FindShaderForBuild("Test/Listed", baked), &other);

    dynamic_array<PPtr<Shader>> recorded(kMemShader);
    // Without the baked flag the lookup takes any loaded shader and adds it to the list, which
    // therefore grows as a side effect of finding.
    ShaderBuildContext open{&recorded, false, nullptr};
    EXPECT_EQ(FindShaderForBuild("Test/Listed", open), &other);
    EXPECT_EQ(FindShaderForBuild("Test/Listed", open), &other);
    EXPECT_EQ(recorded.size(), 1u) << "recorded once";
}

TEST_F(ShaderTest, UsePassTakesNamedPassesOrDropsItsSubshader)
{
    SerializedSubShader donor;
    donor.m_Passes.push_back(GrabPass("Shared"));
    donor.m_Passes.push_back(GrabPass("SHARED"));
    donor.m_Passes.push_back(GrabPass("Other"));
    // The donor is loaded first, because the pass reference is resolved by shader name while the
    // user is being built.
    Shader& other = Load(Form("Other/Shader", {donor}));
    ASSERT_TRUE(other.IsSupported());

    SerializedPass use;
    use.m_Type = static_cast<int32_t>(SerializedPassType::Use);
    // The last slash separates shader and pass, as shader names contain slashes themselves: this
    // gives shader "Other/Shader" and pass "shared".
    use.m_UseName = "Other/Shader/shared";
    SerializedSubShader user;
    user.m_Passes.push_back(use);
    SerializedPass bad = use;
    // Without a slash there is no shader part to look up. The pass cannot be resolved and its
    // whole subshader goes, not just the pass.
    bad.m_UseName = "NoSlash";
    SerializedSubShader dropped;
    dropped.m_Passes.push_back(bad);
    Shader& shader = Load(Form("Test/User", {dropped, user}));
    ASSERT_TRUE(shader.IsSupported());
    const ShaderLabShader& form = *shader.GetShaderLabShader();
    ASSERT_EQ(form.GetSubShaderCount(), 1);
    // Pass names match without regard to case and each match is taken: "Shared" and "SHARED" both
    // come along, "Other" does not.
    ASSERT_EQ(form.GetSubShader(0).GetPassCount(), 2);
    // The pass is the donor's own object, not a copy.
    EXPECT_EQ(form.GetSubShader(0).GetPass(0), other.GetShaderLabShader()->GetSubShader(0).GetPass(0));
}

TEST_F(ShaderTest, QueueTextsParseAsTheTableSays)
{
    struct Case
    {
        const char* text;
        bool parses;
        int32_t queue;
    };
    // The offset is added to the base of the named queue: "transparent-10" gives 3000 - 10 = 2990.
    // A space before the sign is accepted, but letters after the name make the text fail.
    const Case cases[] = {
        {"Geometry", true, 2000},    {"GEOMETRY+5", true, 2005}, {"Geometry +5", true, 2005},
        {"transparent-10", true, 2990}, {"Overlay", true, 4000},  {"AlphaTest", true, 2450},
        {"Geometryx", false, -1},    {"Foo", false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starting from -1 lets the failing rows check that no queue number comes out of a text
        // that does not parse.
        int32_t queue = -1;
        EXPECT_EQ(ParseQueueTag(c.text, queue), c.parses);
        EXPECT_EQ(queue, c.queue);
    }
}

TEST_F(ShaderTest, QueueLodAndShadowCasterComeFromTheSubshaders)
{
    SerializedSubShader high = RunnableSubShader(300);
    SerializedSubShader low = RunnableSubShader(100);
    // The name with its offset is one tag value and is split only when the queue is parsed: 3000 +
    // 1 = 3001.
    low.m_Tags.tags[shadertag::Queue.id] = ShaderTag("Transparent+1").id;
    low.m_Tags.tags[shadertag::ForceNoShadowCasting.id] = shadertag::True.id;
    low.m_Passes.push_back(GrabPass("Caster", "ShadowCaster"));
    SerializedSubShader undefined = RunnableSubShader(50);
    undefined.m_Tags.tags[shadertag::Queue.id] = ShaderTag("Foo").id;
    LogCapture capture;
    Shader& shader = Load(Form("Test/Queues", {high, low, undefined}));
    ShaderLabShader& form = *shader.GetShaderLabShader();
    // A limit of 200 rules out the subshader with LOD 300 and admits the one with 100. The one
    // with 50 would fit too but comes later.
    form.m_MaximumLOD = 200;
    // The active subshader and the queue are chosen here, so the setup has to run again after the
    // limit changed.
    form.PostLoadSetup(&shader);
    EXPECT_EQ(form.m_ActiveSubShader, 1) << "the first subshader within the LOD limit";
    EXPECT_EQ(form.m_Queue, 3001);
    // Subshader 2 has no valid queue of its own, so the getter falls back to the shader's, which
    // came from the active subshader.
    EXPECT_EQ(form.GetSubShaderQueue(2), 3001) << "an undefined queue leaves the subshader's at -1";
    EXPECT_TRUE(capture.HasEntryContaining("Shader Test/Queues uses undefined Queue: 'Foo'"));
    int32_t index = -1;
    // The ForceNoShadowCasting tag wins over the subshader's own caster pass. The index is then
    // set to 0, so a caller has to test the returned pass, not the index.
    EXPECT_EQ(shader.GetShadowCasterPass(1, index), nullptr) << "the subshader casts no shadows";
    EXPECT_EQ(index, 0);
    // The borrowed caster is pass 2 of subshader 1, although that subshader's tag keeps it from
    // casting shadows itself.
    EXPECT_EQ(shader.GetShadowCasterPass(0, index), form.GetSubShader(1).GetPass(2))
        << "a casting subshader without its own caster gets the shader's";
    EXPECT_EQ(index, 2);
}

TEST_F(ShaderTest, AnEmptyRecheckQueueDoesNothingAndAQueuedShaderKeepsItsUsableForm)
{
    // The queue is shared by all shaders, so it has to be empty here for the counts below to hold.
    ASSERT_EQ(Shader::GetRecheckQueueSize(), 0u);
    Shader::RecheckQueuedShaders();
    Shader& shader = Load(Form("Test/Recheck", {RunnableSubShader()}));
    ShaderLabShader* form = shader.GetShaderLabShader();
    Shader::QueueForRecheck(&shader);
    // A null entry is queued and counted like a shader, and the recheck has to pass over it.
    Shader::QueueForRecheck(nullptr);
    EXPECT_EQ(Shader::GetRecheckQueueSize(), 2u);
    Shader::RecheckQueuedShaders();
    EXPECT_EQ(Shader::GetRecheckQueueSize(), 0u);
    // The same pointer shows that a usable form is kept and not rebuilt, so pointers to it stay
    // valid across a recheck.
    EXPECT_EQ(shader.GetShaderLabShader(), form);
    EXPECT_TRUE(shader.IsSupported());
}

TEST_F(ShaderTest, DefaultPropertiesTakeTheStoredValues)
{
    SerializedShader form = Form("Test/Defaults", {RunnableSubShader()});
    SerializedProperty tint;
    tint.m_Name = "_DefaultsTint";
    tint.m_Type = static_cast<int32_t>(SerializedPropertyType::Vector);
    tint.m_DefValue[0] = 0.25f;
    // A value above 1 shows that the stored default is not clamped on its way into the sheet.
    tint.m_DefValue[3] = 2.0f;
    SerializedProperty cutoff;
    cutoff.m_Name = "_DefaultsCutoff";
    cutoff.m_Type = static_cast<int32_t>(SerializedPropertyType::Range);
    // A scalar takes its default from the first of the stored values.
    cutoff.m_DefValue[0] = 0.5f;
    form.m_PropInfo.m_Props.push_back(tint);
    form.m_PropInfo.m_Props.push_back(cutoff);
    Shader& shader = Load(form);
    const ShaderPropertySheet& sheet = *shader.GetShaderLabShader()->m_DefaultProperties;
    const int32_t vector = sheet.FindPropertyIndex(FastPropertyName::ToID("_DefaultsTint"), ShaderPropertyKind::Vector);
    // A negative index means that the property is missing, so this is checked before the index is
    // used to read a value.
    ASSERT_GE(vector, 0);
    EXPECT_EQ(sheet.GetVector(vector).x, 0.25f);
    EXPECT_EQ(sheet.GetVector(vector).w, 2.0f);
    // A Range property is kept in the sheet as a Float, and is found only when asked for by that
    // kind.
    const int32_t scalar = sheet.FindPropertyIndex(FastPropertyName::ToID("_DefaultsCutoff"), ShaderPropertyKind::Float);
    ASSERT_GE(scalar, 0);
    EXPECT_EQ(sheet.GetFloat(scalar), 0.5f);
}

TEST_F(ShaderTest, ConvertingReadTakesTheOldKeywordListOfAVersion2SubProgram)
{
    Shader& source = MakeLoose<Shader>();
    SerializedShader& form = *source.GetParsedForm();
    form.m_Name = "Test/OldKeywords";
    SerializedPass pass;
    pass.m_ProgramMask = 1u << kProgramSlotVertex;
    SerializedSubProgram program;
    program.keywords.Enable(source.GetKeywordSpace().globalMap->Create("SHADER_TEST_OLD_KEYWORD"));
    pass.programs[kProgramSlotVertex].m_SubPrograms.push_back(program);
    SerializedSubShader sub;
    sub.m_Passes.push_back(pass);
    form.m_SubShaders.push_back(sub);

    TypeTree tree;
    // The tree describes the layout of the bytes written below. Only the tree is edited
    // afterwards; the bytes stay as they are.
    GenerateObjectTree(source, tree);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // The layout of data stored before the keyword lists were split: version 2, one list.
    TypeTreeData& data = tree.GetData();
    int versioned = 0;
    for (TypeTreeNode& node : data.m_Nodes)
    {
        if (std::strcmp(TypeTree_GetString(data, node.m_TypeStrOffset), "SerializedSubProgram") == 0)
        {
            // With the node marked as version 2, the converting read treats the sub-program as old
            // data and looks for the single keyword list.
            node.m_Version = 2;
            ++versioned;
        }
    }
    ASSERT_EQ(versioned, 5) << "one element type per stage slot";
    int level = -1;
    // The rename needs the depth of the field in the tree. The field sits at the same depth in
    // each stage slot, so it does not matter which match is kept.
    for (const TypeTreeNode& node : data.m_Nodes)
        if (std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), "m_GlobalKeywordIndices") == 0)
            level = node.m_Level;
    // The bytes of the global list now pass for the old combined list, which is what the read has
    // to take apart.
    ASSERT_TRUE(RenameStoredField(tree, level, "m_GlobalKeywordIndices", "m_KeywordIndices"));

    Shader& copy = MakeLoose<Shader>();
    SafeReadObject(copy, tree, bytes);
    const SerializedSubProgram& read = copy.GetParsedForm()->m_SubShaders[0].m_Passes[0].programs[kProgramSlotVertex]
                                           .m_SubPrograms[0];
    // The keyword was made in the global map, so the conversion files it under the global indices
    // and leaves the local list empty.
    EXPECT_EQ(read.globalKeywordIndices.size(), 1u);
    EXPECT_TRUE(read.localKeywordIndices.empty());
    EXPECT_EQ(read.keywords, program.keywords);
    EXPECT_EQ(copy.GetParsedForm()->m_Name, "Test/OldKeywords");
}

TEST_F(ShaderTest, ScriptMapperFindsByNameThenByOldNameAndPassesOverHiddenShaders)
{
    ScriptMapper& mapper = MakeLoose<ScriptMapper>();
    Shader& first = Load(Form("Test/Mapped", {RunnableSubShader()}));
    Shader& second = Load(Form("Test/Mapped", {RunnableSubShader()}));
    Shader& legacy = Load(Form("Legacy Shaders/Diffuse", {RunnableSubShader()}));
    mapper.AddShader(first);
    mapper.AddShader(second);
    mapper.AddShader(legacy);
    // Two shaders share a name and the higher instance ID wins. The test works out which one that
    // is instead of relying on the order of creation.
    Shader& higher = first.GetInstanceID() > second.GetInstanceID() ? first : second;
    Shader& lower = &higher == &first ? second : first;
    EXPECT_EQ(mapper.FindShader("Test/Mapped"), &higher) << "the higher instance ID";
    higher.SetHideFlags(ScriptMapper::kHiddenShaderFlags);
    // Hiding outweighs the instance ID, so the lookup now moves on to the other shader of that
    // name.
    EXPECT_EQ(mapper.FindShader("Test/Mapped"), &lower) << "a hidden shader loses";
    // The old name stands for "Legacy Shaders/Diffuse", both with and without the leading space.
    for (const char* old : {"Diffuse", " Diffuse"})
        EXPECT_EQ(mapper.FindShader(old), &legacy) << old;
    // Shader names are compared with their case, unlike shader tags.
    EXPECT_EQ(mapper.FindShader("diffuse"), nullptr);

    // Through the registry in its slot the build lookup finds it too, and records it once.
    SetManagerInContext(kScriptMapperSlot, &mapper);
    dynamic_array<PPtr<Shader>> recorded(kMemShader);
    // The lookup is not baked, so it may use the mapper and records what it finds under the old
    // name.
    ShaderBuildContext open{&recorded, false, nullptr};
    EXPECT_EQ(FindShaderForBuild("Diffuse", open), &legacy);
    EXPECT_EQ(FindShaderForBuild("Diffuse", open), &legacy);
    EXPECT_EQ(recorded.size(), 1u);
    // The slot is global while the mapper was made for this test, so it is emptied before other
    // tests run their lookups.
    SetManagerInContext(kScriptMapperSlot, nullptr);

    // The stored form keeps the references and rebuilds the names; option bit 25 leaves them out.
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(mapper, bytes);
    ScriptMapper& copy = MakeLoose<ScriptMapper>();
    ReadObject(copy, bytes);
    // The count includes the hidden shader and both of the same name: neither is dropped on
    // writing.
    EXPECT_EQ(copy.GetShaderCount(), 3u);
    EXPECT_EQ(copy.FindShader("Legacy Shaders/Diffuse"), &legacy);
    ByteBuffer without(kMemTempAlloc);
    WriteObject(mapper, without, ScriptMapper::kNoShadersOptionBit);
    EXPECT_EQ(without.size(), 1u) << "only the preload flag";
}
