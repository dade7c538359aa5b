// GLSL programs on the real context of the GL stand-in (Mesa, llvmpipe, at the ES 3.0 level):
// compiling and linking a table of stage texts, the instancing variants, the parameters reflected
// against GL's own answers, and the plain uniform cache's uploads counted through the API table.
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"

#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/RenderingAPISelection.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace GlslGpuProgramGLESTestsLocal
{
// GL calls counted while passing them on.
struct GlslCounts
{
    // Each count goes up once per call made through the wrapped API table; a call made straight to
    // GL leaves it as it was.
    int createShader = 0;
    int deleteShader = 0;
    int createProgram = 0;
    int deleteProgram = 0;
    int link = 0;
    int uniform4 = 0;
    int matrix4 = 0;
    // One entry per glUniform4fv call, in call order, so its size equals uniform4 as long as the
    // two are cleared together.
    std::vector<int32_t> uniform4Locations;
    float lastUniform4 = 0.0f; // the first component last sent
};
// The counting lambdas capture nothing, so the tallies and the real entry points they forward to
// live at namespace scope. A test starts a new count by assigning a fresh GlslCounts.
GlslCounts s_GlslCounts;
ApiGLESEntryPoints s_GlslReal;

// Copies the table's entry points aside, then puts counting lambdas over seven of them, each
// passing its call on to the copy. Call it once per device table: a second call on the same table
// would copy the lambdas themselves, and each would then call itself without end.
void CountGlslCalls(ApiGLES& api)
{
    // The copy has to come before the first replacement, as it must hold the real functions and
    // not the counting ones.
    s_GlslReal = api;
    api.glCreateShader = [](uint32_t type)
    {
        ++s_GlslCounts.createShader;
        return s_GlslReal.glCreateShader(type);
    };
    api.glDeleteShader = [](uint32_t name)
    {
        ++s_GlslCounts.deleteShader;
        s_GlslReal.glDeleteShader(name);
    };
    api.glCreateProgram = []()
    {
        ++s_GlslCounts.createProgram;
        return s_GlslReal.glCreateProgram();
    };
    api.glDeleteProgram = [](uint32_t name)
    {
        ++s_GlslCounts.deleteProgram;
        s_GlslReal.glDeleteProgram(name);
    };
    api.glLinkProgram = [](uint32_t name)
    {
        ++s_GlslCounts.link;
        s_GlslReal.glLinkProgram(name);
    };
    // Counts calls, not vectors: an array sent with a count of 5 adds one to uniform4, one
    // location to the list, and only its first float to lastUniform4.
    api.glUniform4fv = [](int32_t location, int32_t count, const float* value)
    {
        ++s_GlslCounts.uniform4;
        s_GlslCounts.uniform4Locations.push_back(location);
        s_GlslCounts.lastUniform4 = value[0];
        s_GlslReal.glUniform4fv(location, count, value);
    };
    api.glUniformMatrix4fv = [](int32_t location, int32_t count, uint8_t transpose, const float* value)
    {
        ++s_GlslCounts.matrix4;
        s_GlslReal.glUniformMatrix4fv(location, count, transpose, value);
    };
}

// The parameter buffer of plain values only: (parameter index, floats per element, elements).
struct ValueRecord
{
    // Position in the program's list of plain values, as PlainIndex returns it, not a GL location.
    int32_t index;
    // The record's floats, copied in whole. Nothing checks their number against elements, so the
    // caller supplies what the parameter takes: four for a vec2, sixteen for a mat3, eight for a
    // vec4 array of two.
    std::vector<float> values;
    // Goes into the upper half of the record's header word; a value that is no array has 1.
    int32_t elements;
};
// Builds the bytes ApplyParameters reads: for each record a header word and its floats, a closing
// 0xFFFF, then one 0xFFFF per constant buffer and four closing words. The callers pass the size of
// the same parameters' constant buffer list, so that the number of lists agrees.
std::vector<uint8_t> ParameterBuffer(const std::vector<ValueRecord>& records, size_t constantBuffers)
{
    std::vector<uint8_t> out;
    // Appends the four bytes of a word in the machine's own byte order, the same way the floats
    // below are appended.
    auto word = [&](uint32_t value)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), bytes, bytes + 4);
    };
    for (const ValueRecord& record : records)
    {
        // The index takes the low 16 bits and the element count the high 16: index 2 with 5
        // elements gives 0x00050002. An index of -1 would set every bit and lose the count, which
        // is why the tests check that a parameter was found before they build a record.
        word(static_cast<uint32_t>(record.index) | static_cast<uint32_t>(record.elements) << 16);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record.values.data());
        out.insert(out.end(), bytes, bytes + record.values.size() * 4);
    }
    // Closes the plain values. A record's header could equal this word only with index 65535 and
    // no elements.
    word(0xFFFF);
    // Each constant buffer gets an empty list: the closing word with no record before it.
    for (size_t i = 0; i < constantBuffers; ++i)
        word(0xFFFF);
    word(0);          // textures
    word(0xFFFFFFFF); // random-write targets
    word(0);          // extra pointers
    word(0);          // overrides
    return out;
}

// Copies by pointer and length, so the result does not depend on where a zero byte stands, and
// gives the tests std::string's find and printing.
std::string Text(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

// Both stages lie in one source, told apart by the VERTEX and FRAGMENT blocks. _Tint stands above
// the blocks and both stages read it, so neither compiles unless the common text reaches it. The
// attributes mix two naming styles, _gles and in_, for the channel check.
const char* const kTwoStages =
    "#version 300 es\n"
    "uniform highp vec4 _Tint;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "in highp vec4 in_TEXCOORD0;\n"
    "in lowp vec4 _glesColor;\n"
    "out highp vec4 vColor;\n"
    "void main() { vColor = _glesColor * in_TEXCOORD0 * _Tint; gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in highp vec4 vColor;\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = vColor * _Tint; }\n"
    "#endif\n";

// The same two stages around a fragment body.
std::string WithFragment(const char* declarations, const char* body)
{
    // The declarations land at global scope and the body inside main, where vColor can be read and
    // fragColor is to be written. An empty declaration with the body "fragColor = ;" gives a
    // fragment stage whose only fault is that statement. The leading std::string makes each
    // following + a string join and not pointer arithmetic.
    return std::string("#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nout highp vec4 vColor;\n"
                       "void main() { vColor = _glesVertex; gl_Position = _glesVertex; }\n#endif\n"
                       "#ifdef FRAGMENT\nin highp vec4 vColor;\nout highp vec4 fragColor;\n") +
           declarations + "void main() { " + body + " }\n#endif\n";
}

// The instancing macro's three uses: two in a comment, the third sizing the array.
const char* const kInstanced =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "// QUARN_RUNTIME_INSTANCING_ARRAY_SIZE QUARN_RUNTIME_INSTANCING_ARRAY_SIZE\n"
    "uniform highp vec4 _Data[QUARN_RUNTIME_INSTANCING_ARRAY_SIZE];\n"
    "uniform highp vec4 _Tint;\n"
    "uniform highp mat4 _Warp;\n"
    "in highp vec4 _glesVertex;\n"
    "out highp vec4 vColor;\n"
    "void main() { vColor = _Data[gl_InstanceID] * _Tint; gl_Position = _Warp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in highp vec4 vColor;\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = vColor; }\n"
    "#endif\n";

// Gives each test a device of its own with a counting API table. SetUp chooses the ES 3.0 level,
// starts the program support, creates the device and wraps its table last; TearDown undoes these
// in the opposite order, with the programs going before the device they were made on.
class GlslProgramTest : public testing::Test, protected GlslTestPrograms
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        StartGlslProgramTests();
        // The cast is unchecked but keeps a null pointer null, so the assertion below still
        // catches a device that could not be created.
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        ASSERT_NE(device, nullptr);
        // Calls made while the device was being created are not in the counts, since its table is
        // wrapped only now.
        s_GlslCounts = GlslCounts();
        CountGlslCalls(device->GetApi());
    }
    void TearDown() override
    {
        // googletest runs TearDown even when SetUp stopped at a failed assertion, so device may
        // still be null here. Otherwise the programs are destroyed first, while the device they
        // need is still alive.
        if (device != nullptr)
            DestroyAll(*device);
        if (device != nullptr)
            QUARN_DELETE(device, kMemGfxDevice);
        // Cleared so that the pointer does not outlast the device it named.
        device = nullptr;
        EndGlslProgramTests();
        ForgetGLES3Choice();
    }

    // A device started at another level in place of the ES 3.0 one (before any program is made).
    void StartAt(GLContextLevel level)
    {
        // The old device is deleted before the next is built, so that two never exist at once. The
        // new one has its own table, so counting is set up again below, after Init.
        QUARN_DELETE(device, kMemGfxDevice);
        // Built and initialised directly, because Init takes the exact level, while the call in
        // SetUp takes only a renderer type.
        device = QUARN_NEW_ARGS(GfxDeviceGLES, kMemGfxDevice, kMemGfxDevice);
        ASSERT_TRUE(device->Init(level));
        s_GlslCounts = GlslCounts();
        CountGlslCalls(device->GetApi());
    }
    ApiGLES& Api() { return device->GetApi(); }

    // Searches the plain values for the name's ID and returns the first match's position, or -1.
    // That position is the key shared by the parameter list, each variant's locations and the
    // uniform cache's entries, so one lookup serves all three.
    int32_t PlainIndex(const GpuProgramParams& params, const char* name) const
    {
        const int32_t id = FastPropertyName::ToID(name);
        const auto& values = params.GetDefaultValues().values;
        for (size_t i = 0; i < values.size(); ++i)
        {
            if (values[i].nameID == id)
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    // The instanced program made, with the indices of its plain "_Tint" (a vector) and "_Warp" (a
    // matrix); supported only when it links and both are found.
    struct InstancedProgram
    {
        // A reference, not an owner: the result is of use only while the program lives, which
        // TearDown ends.
        GlslGpuProgramGLES& program;
        // Indices as PlainIndex gives them, -1 when the name was not found.
        int32_t tint = -1;
        int32_t warp = -1;
        // Tests assert this one flag before using the indices, so that -1 never becomes a
        // subscript.
        bool supported = false;
    };
    InstancedProgram MakeInstanced()
    {
        GlslGpuProgramGLES& program = Make(kInstanced);
        // Fills the first three members and leaves supported at its default of false; the next
        // line sets it once all three conditions can be read.
        InstancedProgram made{program, PlainIndex(Params(), "_Tint"), PlainIndex(Params(), "_Warp")};
        made.supported = program.IsSupported() && made.tint >= 0 && made.warp >= 0;
        return made;
    }

    GfxDeviceGLES* device = nullptr;
};
} // namespace GlslGpuProgramGLESTestsLocal

using namespace GlslGpuProgramGLESTestsLocal;

// Makes a program from each text in turn and checks its support, its variant count, the log and
// the balance of GL objects. A separate check then covers a geometry stage refused by the
// capabilities, and the last part reads attributes back from the first program.
TEST_F(GlslProgramTest, CompilesAndLinksATableOfStageTexts)
{
    struct Case
    {
        const char* label;
        std::string text;
        bool supported;
        // Variants kept after Make: one for a program that linked, none for a failed one, and none
        // for an empty source even though that counts as supported.
        size_t variants;
        const char* logged; // in the console text or a log entry; null: no failure note
    };
    // This geometry block has a body, so unlike the blank one below it is treated as a real stage.
    // The text is used again for the refusal check after the table.
    const std::string kGeometry = std::string(kTwoStages) + "#ifdef GEOMETRY\nvoid main() {}\n#endif\n";
    // Two characters of block: too short to take the common text, so the stage stays empty.
    const std::string kBlankGeometry = std::string(kTwoStages) + "#ifdef GEOMETRY\n\n#endif\n";
    // The vertex stage writes vColor as a vec3 and the fragment stage reads it as a vec4. Each
    // stage compiles by itself, so the mismatch only comes out when they are linked.
    const std::string kLinkError =
        "#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nout highp vec3 vColor;\n"
        "void main() { vColor = _glesVertex.xyz; gl_Position = _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nin highp vec4 vColor;\nout highp vec4 fragColor;\nvoid main() { fragColor = vColor; }\n"
        "#endif\n";
    // The plain two-stage text has to stay first, because the attribute checks at the end of the
    // test reach it as programs[0].
    const Case cases[] = {
        {"two stages sharing common text", kTwoStages, true, 1, nullptr},
        {"a stage of only whitespace", kBlankGeometry, true, 1, nullptr},
        {"a syntax error", WithFragment("", "fragColor = ;"), false, 0, "syntax error"},
        {"a link error", kLinkError, false, 0, "-------- GLSL link error"},
        {"a geometry block at ES 3.0", kGeometry, false, 0, "Note: Creation of internal variant of shader"},
        {"an empty source", "", true, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Cleared for each case, so the comparisons of created and deleted objects cover one
        // program alone.
        s_GlslCounts = GlslCounts();
        LogCapture capture;
        GlslGpuProgramGLES& program = Make(c.text, "Table");
        EXPECT_EQ(program.IsSupported(), c.supported);
        EXPECT_EQ(program.GetVariantCount(), c.variants);
        // Holds for the failed programs as well: the type is set whatever becomes of the compile.
        EXPECT_EQ(program.m_ProgramType, GlslGpuProgramGLES::kProgramTypeGLSL);
        // Shader objects are gone by the time Make returns, on success too, since a linked GL
        // program no longer needs them.
        EXPECT_EQ(s_GlslCounts.createShader, s_GlslCounts.deleteShader);
        const std::string console = Text(capture.GetConsoleText());
        if (c.logged != nullptr)
        {
            // The compiler's or linker's own message may arrive by either route, so both are
            // searched; the note naming the shader must be in the console text.
            EXPECT_TRUE(console.find(c.logged) != std::string::npos || capture.HasEntryContaining(c.logged)) << console;
            EXPECT_NE(console.find("Note: Creation of internal variant of shader 'Table' failed."), std::string::npos);
            // Asked only of failures: a supported program keeps its GL program until it is
            // destroyed.
            EXPECT_EQ(s_GlslCounts.createProgram, s_GlslCounts.deleteProgram);
        }
        else
        {
            EXPECT_EQ(console.find("Note:"), std::string::npos) << console;
        }
    }
    // Without the level's geometry bit the stage is refused before any GL shader exists. (Mesa's
    // ES 3.0 context names the geometry extension, so its probe sets the bit; cleared here.)
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are shared state that other code reads, so the whole word is saved and put
    // back as soon as Make returns.
    const uint32_t shaderCaps = caps.m_ShaderCaps;
    caps.m_ShaderCaps &= ~static_cast<uint32_t>(kShaderCapsGeometry);
    s_GlslCounts = GlslCounts();
    LogCapture capture;
    const GlslGpuProgramGLES& refused = Make(kGeometry, "Refused");
    caps.m_ShaderCaps = shaderCaps;
    EXPECT_FALSE(refused.IsSupported());
    // The vertex and fragment blocks of this text are valid, yet they too must not have been
    // compiled: the refusal covers the whole program before the first stage.
    EXPECT_EQ(s_GlslCounts.createShader, 0);
    EXPECT_EQ(s_GlslCounts.createProgram, 0);
    EXPECT_NE(Text(capture.GetConsoleText()).find("Note: Creation of internal variant of shader 'Refused' failed."),
              std::string::npos);

    // Attributes by both names feed their channels: position, colour and the first UV set.
    const GlslGpuProgramGLES& first = *programs[0].program;
    // Bits 0, 3 and 4, which is 1 + 8 + 16 = 25. The attribute names come from both styles in
    // kTwoStages, so each style must be recognised for the mask to be complete.
    EXPECT_EQ(first.m_ChannelMask, (1u << 0) | (1u << 3) | (1u << 4));
    EXPECT_EQ(RecordOf(0).channelMask, first.m_ChannelMask);
    EXPECT_TRUE(first.HasStage(GlslStageGLES::Vertex));
    EXPECT_FALSE(first.HasStage(GlslStageGLES::Geometry));
    // An attribute's location is not its channel bit: the UV set is bit 4 in the mask but sits at
    // location 2.
    EXPECT_EQ(Api().glGetAttribLocation(first.GetVariant(0).program, "_glesVertex"), 0);
    EXPECT_EQ(Api().glGetAttribLocation(first.GetVariant(0).program, "in_TEXCOORD0"), 2);
}

// Lowers the unit limit to two around a shader with three samplers, so the check does not depend
// on how many units the real context has.
TEST_F(GlslProgramTest, MarksAProgramWithMoreTexturesThanUnitsUnsupported)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t units = caps.m_MaxTextureUnits;
    caps.m_MaxTextureUnits = 2;
    LogCapture capture;
    // All three samplers go into the result, because the linker may drop a uniform that has no
    // effect, and the count would then fall back within the limit.
    GlslGpuProgramGLES& program =
        Make(WithFragment("uniform lowp sampler2D _A;\nuniform lowp sampler2D _B;\nuniform lowp sampler2D _C;\n",
                          "fragColor = texture(_A, vColor.xy) + texture(_B, vColor.xy) + texture(_C, vColor.xy);"),
             "Heavy");
    caps.m_MaxTextureUnits = units;
    EXPECT_FALSE(program.IsSupported());
    // The program did link and its variant is kept; only the sampler count marks it unsupported.
    // Compile and link failures leave no variant at all.
    EXPECT_EQ(program.GetVariantCount(), 1u);
    EXPECT_NE(Text(capture.GetConsoleText())
                  .find("Warning: Shader 'Heavy' exceeds the number of texture image units, marking as unsupported."),
              std::string::npos);
}

// Checks which macro use is recorded, then that selecting an array size links a variant once and
// finds it again later. Both variants share one parameter list but each has its own GL locations.
TEST_F(GlslProgramTest, RecordsTheThirdMacroUseAndCompilesOneVariantPerArraySize)
{
    GlslGpuProgramGLES& program = Make(kInstanced);
    ASSERT_TRUE(program.IsSupported());
    // Offsets are compared against the stage text the program kept, not the source passed to Make,
    // whose blocks and common text lie at other positions.
    const std::string kept = Text(program.GetStageSource(GlslStageGLES::Vertex));
    // Each later search starts one character past the previous hit, so after three searches this
    // holds the third use, the one that sizes the array. The first two hits are in the shader's
    // comment line.
    size_t third = kept.find(GlslGpuProgramGLES::kInstancingMacro);
    third = kept.find(GlslGpuProgramGLES::kInstancingMacro, third + 1);
    third = kept.find(GlslGpuProgramGLES::kInstancingMacro, third + 1);
    const dynamic_array<uint32_t>& positions = program.GetMacroPositions(GlslStageGLES::Vertex);
    // One position for the three uses in the vertex text: the two uses in the comment are not
    // recorded.
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0], third);
    EXPECT_TRUE(program.GetMacroPositions(GlslStageGLES::Fragment).empty());

    // Make has already linked the first variant, so later checks count from here.
    const int32_t links = s_GlslCounts.link;
    // The answer says whether the current variant changed. Variant 0 is current after Make, so
    // this gives false; asking for 16 links a second one and gives true.
    EXPECT_FALSE(program.SelectVariant(0));
    EXPECT_TRUE(program.SelectVariant(16));
    EXPECT_EQ(s_GlslCounts.link, links + 1);
    ASSERT_EQ(program.GetVariantCount(), 2u);
    const GlslProgramVariantGLES& sixteen = program.GetVariant(1);
    EXPECT_EQ(sixteen.key, 16u);
    EXPECT_NE(sixteen.program, program.GetVariant(0).program);
    int32_t size = 0;
    uint32_t type = 0;
    char name[64];
    // GL reports an active uniform array under the name of its first element, so the index is
    // asked for as "_Data[0]".
    const uint32_t dataIndex = [&]
    {
        const char* names[] = {"_Data[0]"};
        uint32_t index = 0;
        Api().glGetUniformIndices(sixteen.program, 1, names, &index);
        return index;
    }();
    Api().glGetActiveUniform(sixteen.program, dataIndex, sizeof(name), nullptr, &size, &type, name);
    // GL's size is the array's element count. The shader indexes it with gl_InstanceID, unknown at
    // link time, so the linker cannot trim the array below the 16 elements the macro gave it.
    EXPECT_EQ(size, 16);
    const GpuProgramParams& params = Params();
    for (const char* uniform : {"_Tint", "_Warp", "_Data"})
    {
        SCOPED_TRACE(uniform);
        // The index is found once and used for both variants, while the location behind it is
        // compared with each GL program's own answer, as two links need not place a uniform alike.
        const int32_t index = PlainIndex(params, uniform);
        ASSERT_GE(index, 0);
        EXPECT_EQ(sixteen.locations[index], Api().glGetUniformLocation(sixteen.program, uniform));
        EXPECT_EQ(program.GetVariant(0).locations[index],
                  Api().glGetUniformLocation(program.GetVariant(0).program, uniform));
    }

    // Both variants exist by now. Going to 0 and back to 16 changes the current one each time,
    // hence true twice, but adds neither a link nor a variant.
    EXPECT_TRUE(program.SelectVariant(0));
    EXPECT_TRUE(program.SelectVariant(16));
    EXPECT_EQ(s_GlslCounts.link, links + 1);
    EXPECT_EQ(program.GetVariantCount(), 2u);
}

// Compares the reflected parameters with what GL answers for the same linked program, so offsets,
// locations and sampler order are read from the driver and not written down here.
TEST_F(GlslProgramTest, ReflectsParametersAsGLReportsThem)
{
    // Every uniform is read somewhere, or GL would not report it as active. The highest index read
    // matters for arrays: _Colors[2] keeps all three elements. The object-to-world matrix is
    // declared as four vectors, which tests the vectorised form of a built-in matrix.
    const char* const kText =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "layout(std140) uniform Globals { highp float _Scale; highp vec4 _Offset; highp mat4 _Warp; "
        "highp ivec2 _Counts; };\n"
        "uniform highp mat4 _Plain;\n"
        "uniform highp vec4 _Colors[3];\n"
        "uniform highp vec4 hlslcc_mtx4x4quarn_ObjectToWorld[4];\n"
        "in highp vec4 _glesVertex;\n"
        "out highp vec4 vColor;\n"
        "void main() {\n"
        "  highp vec4 p = hlslcc_mtx4x4quarn_ObjectToWorld[0] * _glesVertex.x + hlslcc_mtx4x4quarn_ObjectToWorld[1];\n"
        "  vColor = _Colors[0] + _Colors[2] + vec4(_Counts.xyxy);\n"
        "  gl_Position = _Warp * _Plain * p * _Scale + _Offset + hlslcc_mtx4x4quarn_ObjectToWorld[3];\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform lowp sampler2D _A;\n"
        "uniform lowp sampler2D _B;\n"
        "uniform highp sampler3D _C;\n"
        "in highp vec4 vColor;\n"
        "out highp vec4 fragColor;\n"
        "void main() { fragColor = texture(_A, vColor.xy) + texture(_B, vColor.zw) + texture(_C, vColor.xyz); }\n"
        "#endif\n";
    // The flag asks for the table of uniform indices that is checked near the end of the test.
    GlslGpuProgramGLES& program = Make(kText, "Reflect", GlslGpuProgramGLES::kUniformIndexTableFlag);
    ASSERT_TRUE(program.IsSupported());
    ApiGLES& api = Api();
    const uint32_t gl = program.GetVariant(0).program;
    const GpuProgramParams& params = Params();

    // The block: its rounded size, and each member's offset, type, columns and matrix flag.
    ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
    const GpuProgramParams::ConstantBuffer& block = params.GetConstantBuffers()[0];
    EXPECT_EQ(block.nameID, FastPropertyName::ToID("Globals"));
    int32_t blockSize = 0;
    api.glGetActiveUniformBlockiv(gl, 0, GL_UNIFORM_BLOCK_DATA_SIZE, &blockSize);
    // Rounded up to a multiple of 16. In std140 the members start at 0, 16, 32 and 96 and the last
    // ends at 104, so a reported size of 104 gives (104 + 15) & ~15 = 112, and a reported 112
    // stays 112.
    EXPECT_EQ(block.size, (blockSize + 15) & ~15);
    EXPECT_EQ(block.binding, 0);
    struct Member
    {
        const char* name;
        // 0 for the float members and 1 for the integer one; a vec4 counts as one row of four
        // columns.
        int32_t baseType;
        int32_t rows;
        int32_t columns;
        uint8_t flags;
    };
    const Member members[] = {
        {"_Scale", 0, 1, 1, 0}, {"_Offset", 0, 1, 4, 0}, {"_Warp", 0, 4, 4, 1}, {"_Counts", 1, 1, 2, 0}};
    for (const Member& member : members)
    {
        SCOPED_TRACE(member.name);
        // The value GL itself writes for a name it does not know. The block has no instance name,
        // so its members are asked for by their bare names.
        uint32_t index = GL_INVALID_INDEX;
        api.glGetUniformIndices(gl, 1, &member.name, &index);
        int32_t offset = -1;
        api.glGetActiveUniformsiv(gl, 1, &index, GL_UNIFORM_OFFSET, &offset);
        const auto& values = block.valueList.values;
        // Found by name ID, so the test does not rely on the order in which the members are
        // listed.
        const auto found = std::find_if(values.begin(), values.end(),
                                        [&](const GpuProgramParams::ValueParameter& v)
                                        { return v.nameID == FastPropertyName::ToID(member.name); });
        ASSERT_NE(found, values.end());
        // For a block member the index is its byte offset in the block; for the plain values
        // further down the same field is a GL location.
        EXPECT_EQ(found->index, offset);
        EXPECT_EQ(found->baseType, member.baseType);
        EXPECT_EQ(found->rows, member.rows);
        EXPECT_EQ(found->columns, member.columns);
        EXPECT_EQ(found->flags, member.flags);
    }

    // Plain values: a matrix and an array of vectors, at GL's locations.
    const auto& plain = params.GetDefaultValues().values;
    const int32_t matrix = PlainIndex(params, "_Plain");
    const int32_t colours = PlainIndex(params, "_Colors");
    ASSERT_GE(matrix, 0);
    ASSERT_GE(colours, 0);
    EXPECT_EQ(plain[matrix].index, api.glGetUniformLocation(gl, "_Plain"));
    EXPECT_EQ(plain[matrix].rows, 4);
    EXPECT_EQ(plain[matrix].flags, kGpuParamMatrix);
    // 0 means not an array, while _Colors has its element count of 3.
    EXPECT_EQ(plain[matrix].arraySize, 0);
    EXPECT_EQ(plain[colours].index, api.glGetUniformLocation(gl, "_Colors"));
    EXPECT_EQ(plain[colours].arraySize, 3);
    EXPECT_EQ(plain[colours].columns, 4);

    // Built-in matrices by name; -1 where the program has none.
    const GlslProgramVariantGLES& variant = program.GetVariant(0);
    // Slot 0 is the object-to-world matrix. Its flags carry the vectorised bit as well as the
    // matrix one, because the shader holds it as vec4[4] and not as a mat4.
    EXPECT_EQ(variant.builtinLocations[0], api.glGetUniformLocation(gl, "hlslcc_mtx4x4quarn_ObjectToWorld"));
    EXPECT_NE(variant.builtinLocations[0], -1);
    EXPECT_EQ(params.GetBuiltinMatrixSlot(0).flags, kGpuParamMatrix | kGpuParamVectorizedMatrix);
    ASSERT_NE(variant.builtinParams[0], nullptr);
    for (int32_t slot = 1; slot < GpuProgramParams::kBuiltinMatrixSlotCount; ++slot)
    {
        EXPECT_EQ(variant.builtinLocations[slot], -1) << slot;
        EXPECT_EQ(variant.builtinParams[slot], nullptr) << slot;
    }

    // Samplers take units in the order GL reports them, and GL holds those units.
    std::vector<std::string> samplerOrder;
    int32_t active = 0;
    api.glGetProgramiv(gl, GL_ACTIVE_UNIFORMS, &active);
    for (int32_t i = 0; i < active; ++i)
    {
        char name[64];
        int32_t size = 0;
        uint32_t type = 0;
        api.glGetActiveUniform(gl, static_cast<uint32_t>(i), sizeof(name), nullptr, &size, &type, name);
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_3D)
            samplerOrder.push_back(name);
    }
    const auto& textures = params.GetTextureParams();
    // Both lists are checked for three entries first, since the loop uses one index for the two of
    // them.
    ASSERT_EQ(textures.size(), 3u);
    ASSERT_EQ(samplerOrder.size(), 3u);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        SCOPED_TRACE(samplerOrder[i]);
        EXPECT_EQ(textures[i].nameID, FastPropertyName::ToID(samplerOrder[i].c_str()));
        EXPECT_EQ(textures[i].index, static_cast<int32_t>(i));
        int32_t unit = -1;
        // A sampler uniform's value is its texture unit, so this reads what the program really
        // holds, not what the parameters claim.
        api.glGetUniformiv(gl, api.glGetUniformLocation(gl, samplerOrder[i].c_str()), &unit);
        EXPECT_EQ(unit, static_cast<int32_t>(i));
    }
    EXPECT_EQ(program.GetUniformIndexTable().samplerUniformIndices.size(), 3u);
    EXPECT_EQ(program.GetUniformIndexTable().valueUniformIndices.size(), plain.size());

    // Every property the program reads, listed once.
    std::vector<int32_t> listed(programs[0].names->begin(), programs[0].names->end());
    // A copy is sorted because std::unique only removes equal neighbours. If it returns the end,
    // no name was there twice; the unsorted list is kept for the searches below.
    std::vector<int32_t> unique = listed;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
    // A block, a block member, plain values and samplers all have to be in the same list.
    for (const char* name : {"Globals", "_Scale", "_Plain", "_Colors", "_A", "_B", "_C"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), FastPropertyName::ToID(name)), listed.end()) << name;
}

// Drives two variants through a fixed run of stamps and counts the uploads of one vector and one
// matrix. GL keeps uniform values per program, so a value sent to one variant is still missing
// from the other until that one is drawn.
TEST_F(GlslProgramTest, UploadsOnlyWhatChangedSinceTheBoundVariantsLastCommit)
{
    const InstancedProgram made = MakeInstanced();
    ASSERT_TRUE(made.supported);
    GlslGpuProgramGLES& program = made.program;
    const GpuProgramParams& params = Params();
    const int32_t tint = made.tint;
    const int32_t warp = made.warp;
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<float> doubled = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    // Applies records at a stamp chosen by the test, which stands in for the device's own counter.
    // This only fills the cache; the uploads come with PrepareForDraw.
    auto apply = [&](uint32_t stamp, const std::vector<ValueRecord>& records)
    {
        const std::vector<uint8_t> buffer = ParameterBuffer(records, params.GetConstantBuffers().size());
        program.ApplyParameters(stamp, params, buffer.data(), buffer.size(), true, nullptr);
    };
    // Clears the upload counts alone; the last value sent is left as it was.
    auto reset = []
    {
        s_GlslCounts.uniform4 = 0;
        s_GlslCounts.matrix4 = 0;
        s_GlslCounts.uniform4Locations.clear();
    };

    // Each variant's first draw sends every plain value.
    // The device raises its stamp after each application: a draw runs at the stamp after it.
    apply(1, {{tint, {1, 1, 1, 1}, 1}, {warp, identity, 1}});
    // Together with the apply above this readies the first draw. Variant 0 is already the selected
    // one, so the draw answers false and still sends everything.
    program.MarkForRebind();
    // The answer tells the device that another variant is current (its built-ins are to be sent again).
    EXPECT_FALSE(program.PrepareForDraw(2, params, 0));
    EXPECT_EQ(Api().GetCurrentProgram(), program.GetVariant(0).program);
    EXPECT_EQ(s_GlslCounts.matrix4, 1);
    EXPECT_TRUE(program.PrepareForDraw(3, params, 16));
    ASSERT_EQ(program.GetVariantCount(), 2u);
    EXPECT_EQ(Api().GetCurrentProgram(), program.GetVariant(1).program);
    // The matrix has not changed since the first draw, yet it goes out again, because this
    // variant's GL program has never received it.
    EXPECT_EQ(s_GlslCounts.matrix4, 2);

    // Set twice before a draw: uploaded once.
    reset();
    // The second apply brings the same bits, so the tint keeps stamp 3. Variant 0 last drew at 2
    // and sends it; the matrix, stamped 1, stays behind.
    apply(3, {{tint, {0.5f, 1, 1, 1}, 1}});
    apply(4, {{tint, {0.5f, 1, 1, 1}, 1}});
    EXPECT_TRUE(program.PrepareForDraw(5, params, 0));
    EXPECT_EQ(s_GlslCounts.uniform4, 1);
    EXPECT_EQ(s_GlslCounts.matrix4, 0);
    ASSERT_EQ(s_GlslCounts.uniform4Locations.size(), 1u);
    EXPECT_EQ(s_GlslCounts.uniform4Locations[0], program.GetVariant(0).locations[tint]);

    // The other variant missed the tint too: it sends both changes since its own last commit.
    reset();
    apply(5, {{warp, doubled, 1}});
    // Variant 1 last drew at 3. The matrix was stamped 5 and the tint 3, so a stamp equal to that
    // of the last draw must still count as a change. Were only later stamps sent, this variant
    // would keep the old tint.
    program.PrepareForDraw(6, params, 16);
    EXPECT_EQ(s_GlslCounts.uniform4, 1);
    EXPECT_EQ(s_GlslCounts.matrix4, 1);
    ASSERT_EQ(s_GlslCounts.uniform4Locations.size(), 1u);
    EXPECT_EQ(s_GlslCounts.uniform4Locations[0], program.GetVariant(1).locations[tint]);
    EXPECT_EQ(s_GlslCounts.lastUniform4, 0.5f);

    // An unchanged frame uploads nothing.
    reset();
    apply(6, {{tint, {0.5f, 1, 1, 1}, 1}, {warp, doubled, 1}});
    // Variant 1 is still current, so the answer is false, and the repeated bits left both stamps
    // older than its last draw.
    EXPECT_FALSE(program.PrepareForDraw(7, params, 16));
    EXPECT_EQ(s_GlslCounts.uniform4, 0);
    EXPECT_EQ(s_GlslCounts.matrix4, 0);
}

// A vector's and a matrix's words are compared bit for bit, each of them: one word changed anywhere
// (a sign of zero too) stamps the entry and keeps every word; the same bits again stamp nothing.
TEST_F(GlslProgramTest, StampsAVectorOrMatrixWhenAnyOneOfItsWordsChanges)
{
    const InstancedProgram made = MakeInstanced();
    ASSERT_TRUE(made.supported);
    const GpuProgramParams& params = Params();
    // The cache holds one entry per plain value, with a stamp and an offset into a single array of
    // 32-bit words.
    const UniformValueCacheGLES& cache = made.program.GetUniformCache();
    const size_t blocks = params.GetConstantBuffers().size();
    // Raised before each application, so no two share a stamp and an entry's stamp tells which one
    // last changed it.
    uint32_t stamp = 1;
    for (const std::pair<int32_t, int32_t>& parameter : {std::pair{made.tint, 4}, std::pair{made.warp, 16}})
    {
        const int32_t index = parameter.first;
        const int32_t words = parameter.second;
        std::vector<float> values(static_cast<size_t>(words), 0.0f);
        // Captures by reference, so each call sends whatever values holds at that moment.
        const auto apply = [&]
        {
            const std::vector<uint8_t> buffer = ParameterBuffer({{index, values, 1}}, blocks);
            made.program.ApplyParameters(++stamp, params, buffer.data(), buffer.size(), false, nullptr);
        };
        apply();
        for (int32_t k = 0; k < words; ++k)
        {
            // The first value differs in any comparison. Negative zero equals zero as a float but
            // has the bits 0x80000000, so comparing floats instead of bits would miss it.
            for (const float changed : {1.5f, -0.0f})
            {
                SCOPED_TRACE(testing::Message() << words << " words, word " << k << " to " << changed);
                // Back to all zeros before every change, so that exactly one word differs from
                // what the cache holds.
                values.assign(static_cast<size_t>(words), 0.0f);
                apply();
                values[static_cast<size_t>(k)] = changed;
                apply();
                EXPECT_EQ(cache.entries[index].stamp, stamp) << "changed";
                std::vector<uint32_t> expected(static_cast<size_t>(words));
                // The expected words are copied as bits for the same reason: comparing floats
                // would let a lost sign of zero pass.
                std::memcpy(expected.data(), values.data(), expected.size() * 4);
                const uint32_t* held = cache.values.data() + cache.entries[index].valueOffset;
                EXPECT_EQ(std::vector<uint32_t>(held, held + words), expected);
                apply();
                // The counter moved on but the entry did not. In the first round the zeros go in
                // at 3, the change at 4 and the repeat at 5, and the entry stays at 4.
                EXPECT_EQ(cache.entries[index].stamp, stamp - 1) << "the same bits again";
            }
        }
    }
}

// Reads the cache directly, without a draw, to see how floats from the buffer are stored for a
// bool, a mat3 and an array too long to be compared.
TEST_F(GlslProgramTest, ConvertsAndReducesValuesAsTheirParametersAsk)
{
    GlslGpuProgramGLES& program =
        Make(WithFragment("uniform bool _Flag;\nuniform highp mat3 _Turn;\nuniform highp vec4 _Many[5];\n",
                          "fragColor = vColor * (_Flag ? 1.0 : 0.5) + vec4(_Turn[0], 1.0) + _Many[4];"));
    ASSERT_TRUE(program.IsSupported());
    const GpuProgramParams& params = Params();
    const int32_t flag = PlainIndex(params, "_Flag");
    const int32_t turn = PlainIndex(params, "_Turn");
    const int32_t many = PlainIndex(params, "_Many");
    ASSERT_GE(flag, 0);
    ASSERT_GE(turn, 0);
    ASSERT_GE(many, 0);
    // Each element holds its own position, so a wrong pick from the matrix shows which element was
    // taken.
    std::vector<float> matrix(16);
    for (int32_t i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i);
    const std::vector<float> manyValues(20, 1.0f);
    const size_t blocks = params.GetConstantBuffers().size();
    const UniformValueCacheGLES& cache = program.GetUniformCache();
    // The k-th cached word of a parameter, found through its entry's offset; the bits are returned
    // as they are, so the callers convert them.
    auto word = [&](int32_t index, int32_t k) { return cache.values[cache.entries[index].valueOffset + k]; };

    struct Case
    {
        float value;
        int32_t stored;
    };
    // A bool is stored as the float cut off towards zero: 0.9 gives 0 and -1.5 gives -1. It is not
    // reduced to 0 or 1, as 3.0 stays 3.
    for (const Case& c : {Case{0.9f, 0}, Case{-1.5f, -1}, Case{3.0f, 3}})
    {
        const std::vector<uint8_t> buffer = ParameterBuffer({{flag, {c.value}, 1}}, blocks);
        program.ApplyParameters(1, params, buffer.data(), buffer.size(), false, nullptr);
        EXPECT_EQ(static_cast<int32_t>(word(flag, 0)), c.stored) << c.value;
    }
    const std::vector<uint8_t> buffer = ParameterBuffer({{turn, matrix, 1}, {many, manyValues, 5}}, blocks);
    program.ApplyParameters(7, params, buffer.data(), buffer.size(), false, nullptr);
    // A mat3 is sent as a full 4x4 matrix. The first three floats of each of the first three
    // groups of four are kept; positions 3, 7 and 11 and the last group are dropped.
    const float upperLeft[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int32_t k = 0; k < 9; ++k)
    {
        float stored = 0;
        const uint32_t bits = word(turn, k);
        std::memcpy(&stored, &bits, sizeof(stored));
        EXPECT_EQ(stored, upperLeft[k]) << k;
    }
    // Twenty words are never compared: the same array is stamped again.
    EXPECT_EQ(cache.entries[many].stamp, 7u);
    program.ApplyParameters(8, params, buffer.data(), buffer.size(), false, nullptr);
    EXPECT_EQ(cache.entries[many].stamp, 8u);
    // The matrix came in the same buffer with the same bits, and it is compared, so it keeps stamp
    // 7 while the array moves to 8.
    EXPECT_EQ(cache.entries[turn].stamp, 7u);
}

// Sends one value of each type through a draw and reads it back from GL, which shows that the
// conversion, the upload call and the location all fit the declared type.
TEST_F(GlslProgramTest, UploadsEachPlainTypeThroughTheCallOfItsType)
{
    GlslGpuProgramGLES& program = Make(
        WithFragment("uniform highp float _A;\nuniform highp vec2 _B;\nuniform highp vec3 _C;\n"
                     "uniform highp ivec2 _D;\nuniform highp uvec3 _E;\nuniform highp int _F;\n"
                     "uniform highp mat3 _G;\nuniform highp vec4 _H[2];\n",
                     "fragColor = vColor + vec4(_A) + vec4(_B, 0.0, 0.0) + vec4(_C, 0.0) + vec4(vec2(_D), 0.0, 0.0)"
                     " + vec4(vec3(_E), 0.0) + vec4(float(_F)) + vec4(_G[0] + _G[1] + _G[2], 0.0) + _H[0] + _H[1];"));
    ASSERT_TRUE(program.IsSupported());
    const GpuProgramParams& params = Params();
    enum class Read
    {
        Float,
        Int,
        Uint
    };
    struct Case
    {
        const char* name;
        // Integers travel as floats too. Two- and three-component vectors are padded to four
        // floats, and the mat3 fills sixteen.
        std::vector<float> values; // as the record carries them
        int32_t elements;
        Read read;
        std::vector<float> expected; // as GL reports them
    };
    // Counts from 1, so no element equals the zero that a uniform holds before it is set.
    std::vector<float> matrix(16);
    for (int32_t i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i + 1);
    const std::vector<Case> cases = {
        {"_A", {2.5f}, 1, Read::Float, {2.5f}},
        {"_B", {1, 2, 0, 0}, 1, Read::Float, {1, 2}},
        {"_C", {3, 4, 5, 0}, 1, Read::Float, {3, 4, 5}},
        {"_D", {7, -8, 0, 0}, 1, Read::Int, {7, -8}},
        {"_E", {9, 10, 11, 0}, 1, Read::Uint, {9, 10, 11}},
        {"_F", {-3}, 1, Read::Int, {-3}},
        {"_G", matrix, 1, Read::Float, {1, 2, 3, 5, 6, 7, 9, 10, 11}},
        {"_H", {1, 2, 3, 4, 5, 6, 7, 8}, 2, Read::Float, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    std::vector<ValueRecord> records;
    for (const Case& c : cases)
    {
        const int32_t index = PlainIndex(params, c.name);
        ASSERT_GE(index, 0) << c.name;
        records.push_back({index, c.values, c.elements});
    }
    const std::vector<uint8_t> buffer = ParameterBuffer(records, params.GetConstantBuffers().size());
    // The order matters: applying fills the cache, and preparing the draw after the rebind mark
    // uploads it. Reading from GL before that would show the old values.
    program.ApplyParameters(1, params, buffer.data(), buffer.size(), false, nullptr);
    program.MarkForRebind();
    program.PrepareForDraw(2, params, 0);

    ApiGLES& api = Api();
    const uint32_t gl = program.GetVariant(0).program;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An array is read an element at a time, by each element's own location.
        const size_t perElement = c.expected.size() / static_cast<size_t>(c.elements);
        std::vector<float> got;
        for (int32_t e = 0; e < c.elements; ++e)
        {
            const std::string name = c.elements > 1 ? std::string(c.name) + "[" + std::to_string(e) + "]" : c.name;
            const int32_t location = api.glGetUniformLocation(gl, name.c_str());
            ASSERT_GE(location, 0);
            // Sixteen slots are more than the largest single read here needs, which is the mat3
            // with nine.
            float floats[16] = {};
            int32_t ints[16] = {};
            uint32_t uints[16] = {};
            if (c.read == Read::Float)
                glGetUniformfv(gl, location, floats);
            else if (c.read == Read::Int)
                api.glGetUniformiv(gl, location, ints);
            else
                glGetUniformuiv(gl, location, uints);
            // Everything is gathered as floats so that one comparison serves all types; the
            // integers in the table are small enough to convert exactly.
            for (size_t k = 0; k < perElement; ++k)
                got.push_back(c.read == Read::Float ? floats[k]
                              : c.read == Read::Int ? static_cast<float>(ints[k])
                                                    : static_cast<float>(uints[k]));
        }
        EXPECT_EQ(got, c.expected);
    }
}

// An instanced block holding an array of structs should come out as one struct parameter with a
// stride and members, not as separate values for every element.
TEST_F(GlslProgramTest, GathersMembersOfAnInstancedStructArrayIntoOneStructParameter)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t shaderCaps = caps.m_ShaderCaps;
    // The instancing bit is set just for Make and restored before the first assertion that could
    // leave the test early.
    caps.m_ShaderCaps |= kShaderCapsInstancing;
    GlslGpuProgramGLES& program =
        Make("#version 300 es\n"
             "#ifdef VERTEX\n"
             "struct Props { highp vec4 colour; highp vec4 scale; };\n"
             "layout(std140) uniform QuarnInstancing_Props { Props PropsArray[3]; };\n"
             "in highp vec4 _glesVertex;\n"
             "out highp vec4 vColor;\n"
             "void main() { int i = gl_InstanceID; vColor = PropsArray[i].colour; gl_Position = _glesVertex * "
             "PropsArray[i].scale; }\n"
             "#endif\n"
             "#ifdef FRAGMENT\n"
             "in highp vec4 vColor;\n"
             "out highp vec4 fragColor;\n"
             "void main() { fragColor = vColor; }\n"
             "#endif\n");
    caps.m_ShaderCaps = shaderCaps;
    ASSERT_TRUE(program.IsSupported());
    const GpuProgramParams& params = Params();
    ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
    const GpuProgramParams::ConstantBuffer& block = params.GetConstantBuffers()[0];
    EXPECT_TRUE(block.boundWhole);
    ASSERT_EQ(block.structs.size(), 1u);
    const GpuProgramParams::StructParameter& props = block.structs[0];
    EXPECT_EQ(props.nameID, FastPropertyName::ToID("PropsArray"));
    EXPECT_EQ(props.offset, 0);
    // Two vec4 members of 16 bytes each make one element 32 bytes long.
    EXPECT_EQ(props.stride, 32);
    EXPECT_EQ(props.elementCount, 3);
    ASSERT_EQ(props.members.size(), 2u);
    // The members sit at 0 and 16. Checking the sum accepts them in either order.
    EXPECT_EQ(props.members[0].offset + props.members[1].offset, 16);
    // The members are listed in the struct only, not a second time as plain values of the block.
    EXPECT_TRUE(block.valueList.values.empty());
}

TEST_F(GlslProgramTest, RunsAVersion100TextOnTheES30Context)
{
    // The version rule leaves "#version 100" alone, so GLSL ES 1.00 keeps compiling as such.
    GlslGpuProgramGLES& program = Make("#version 100\n"
                                       "#ifdef VERTEX\n"
                                       "attribute highp vec4 _glesVertex;\n"
                                       "varying highp vec4 vColor;\n"
                                       "void main() { vColor = _glesVertex; gl_Position = _glesVertex; }\n"
                                       "#endif\n"
                                       "#ifdef FRAGMENT\n"
                                       "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                                       "precision highp float;\n"
                                       "#else\n"
                                       "precision mediump float;\n"
                                       "#endif\n"
                                       "varying vec4 vColor;\n"
                                       "void main() { gl_FragColor = vColor; }\n"
                                       "#endif\n");
    EXPECT_TRUE(program.IsSupported());
    // Only bit 0, the position: the old attribute keyword is reflected like a newer input.
    EXPECT_EQ(program.m_ChannelMask, 1u);
}

// Uses stages that can never link, so the retry fails as well and the number of link calls shows
// how many attempts were made: one where fragments have high precision, two where they lack it.
TEST_F(GlslProgramTest, RetriesAFailedLinkOnceWithHighPrecisionWhereFragmentsLackIt)
{
    const std::string kMismatch =
        "#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nout highp vec3 vColor;\n"
        "void main() { vColor = _glesVertex.xyz; gl_Position = _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nin highp vec4 vColor;\nout highp vec4 fragColor;\nvoid main() { fragColor = vColor; }\n"
        "#endif\n";
    struct Case
    {
        bool highpFragment;
        int links;
    };
    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    // The test changes the global capabilities, so it first makes sure that they are the very
    // object the device reads; otherwise the flag would have no effect.
    ASSERT_EQ(&caps, &Api().GetCaps());
    const bool highp = caps.hasHighpFragment;
    for (const Case& c : {Case{true, 1}, Case{false, 2}})
    {
        SCOPED_TRACE(c.highpFragment);
        caps.hasHighpFragment = c.highpFragment;
        s_GlslCounts = GlslCounts();
        LogCapture capture;
        EXPECT_FALSE(Make(kMismatch).IsSupported());
        EXPECT_EQ(s_GlslCounts.link, c.links);
        // A retry must not leave the first attempt's GL program behind, so the balance is checked
        // for both cases.
        EXPECT_EQ(s_GlslCounts.createProgram, s_GlslCounts.deleteProgram);
    }
    caps.hasHighpFragment = highp;
}

// Both blocks ask for binding 1, which cannot serve two buffers, while the samplers carry explicit
// locations 3 and 5. The blocks are therefore renumbered and the samplers keep their numbers.
TEST_F(GlslProgramTest, TakesExplicitBindingsAndUnitsAtES32UnlessBlocksShareABinding)
{
    StartAt(kGfxLevelES32);
    ASSERT_TRUE(Api().GetCaps().hasES31OrCore43);
    GlslGpuProgramGLES& program = Make("#version 310 es\n"
                                       "#ifdef VERTEX\n"
                                       "layout(std140, binding = 1) uniform First { highp vec4 _First; };\n"
                                       "layout(std140, binding = 1) uniform Second { highp vec4 _Second; };\n"
                                       "in highp vec4 _glesVertex;\n"
                                       "void main() { gl_Position = _glesVertex * _First * _Second; }\n"
                                       "#endif\n"
                                       "#ifdef FRAGMENT\n"
                                       "layout(location = 3) uniform lowp sampler2D _S;\n"
                                       "layout(location = 5) uniform lowp sampler2D _T;\n"
                                       "out highp vec4 fragColor;\n"
                                       "void main() { fragColor = texture(_S, vec2(0.5)) + texture(_T, vec2(0.5)); }\n"
                                       "#endif\n");
    ASSERT_TRUE(program.IsSupported());
    ApiGLES& api = Api();
    const uint32_t gl = program.GetVariant(0).program;
    const GpuProgramParams& params = Params();

    // The shared binding is replaced by 0 and 1 in block order, in GL as in the parameters.
    ASSERT_EQ(params.GetConstantBuffers().size(), 2u);
    for (uint32_t block = 0; block < 2; ++block)
    {
        char name[32];
        api.glGetActiveUniformBlockName(gl, block, sizeof(name), nullptr, name);
        int32_t binding = -1;
        api.glGetActiveUniformBlockiv(gl, block, GL_UNIFORM_BLOCK_BINDING, &binding);
        EXPECT_EQ(binding, static_cast<int32_t>(block)) << name;
        // The parameter list is indexed by binding, so the entry at a block's binding must bear
        // that block's name.
        EXPECT_EQ(params.GetConstantBuffers()[binding].nameID, FastPropertyName::ToID(name));
        EXPECT_EQ(params.GetConstantBuffers()[binding].binding, binding);
    }

    // With explicit locations each sampler's unit is its location.
    const auto& textures = params.GetTextureParams();
    ASSERT_EQ(textures.size(), 2u);
    for (const auto& texture : textures)
    {
        const int32_t location = texture.nameID == FastPropertyName::ToID("_S") ? 3 : 5;
        EXPECT_EQ(texture.index, location);
        int32_t unit = -1;
        // GL starts every sampler uniform at unit 0, so reading back 3 or 5 proves that the unit
        // was really set.
        api.glGetUniformiv(gl, location, &unit);
        EXPECT_EQ(unit, location);
    }
}

// A counter named after a block with "_counter" added belongs to that block: Items_counter goes
// with Items, while Hits_counter has no block and gets an entry of its own.
TEST_F(GlslProgramTest, ListsStorageBlocksByBindingWithTheCountersOfTheirNames)
{
    StartAt(kGfxLevelES32);
    ASSERT_NE(GetGraphicsCaps().m_ShaderCaps & kShaderCapsCompute, 0u);
    GlslGpuProgramGLES& program =
        Make("#version 310 es\n"
             "#ifdef VERTEX\n"
             "in highp vec4 _glesVertex;\n"
             "void main() { gl_Position = _glesVertex; }\n"
             "#endif\n"
             "#ifdef FRAGMENT\n"
             "layout(std430, binding = 2) buffer Items { highp vec4 items[]; };\n"
             "layout(binding = 1, offset = 4) uniform atomic_uint Items_counter;\n"
             "layout(binding = 1, offset = 8) uniform atomic_uint Hits_counter;\n"
             "out highp vec4 fragColor;\n"
             "void main() { uint n = atomicCounterIncrement(Items_counter) + atomicCounterIncrement(Hits_counter);\n"
             "  fragColor = items[n]; }\n"
             "#endif\n");
    ASSERT_TRUE(program.IsSupported());
    const auto& buffers = Params().GetBufferParams();
    // The highest block binding is 2, which makes slots 0 to 2, and the lone counter adds a
    // fourth. The empty slots keep a block's position equal to its binding.
    ASSERT_EQ(buffers.size(), 4u);
    // Bindings 0 and 1 hold no block; the block at 2 takes its counter's buffer binding.
    EXPECT_EQ(buffers[0].nameID, -1);
    EXPECT_EQ(buffers[1].nameID, -1);
    EXPECT_EQ(buffers[2].nameID, FastPropertyName::ToID("Items"));
    EXPECT_EQ(buffers[2].index, 2);
    // The counter's buffer binding, 1, not its offset of 4. Hits below has the same value, as both
    // counters share that buffer.
    EXPECT_EQ(buffers[2].value, 1);
    // A counter without a block of its name stands alone.
    EXPECT_EQ(buffers[3].nameID, FastPropertyName::ToID("Hits"));
    // -1 says that there is no storage block behind this entry.
    EXPECT_EQ(buffers[3].index, -1);
    EXPECT_EQ(buffers[3].value, 1);
}

TEST_F(GlslProgramTest, MapsTheGeometryInputAndRefusesAdjacencyAtES32)
{
    StartAt(kGfxLevelES32);
    struct Case
    {
        const char* input;
        bool supported;
        // The number expected for the input primitive: 0 for triangles and 5 for points. It is not
        // looked at for the refused input.
        int32_t topology;
    };
    for (const Case& c : {Case{"triangles", true, 0}, Case{"points", true, 5}, Case{"lines_adjacency", false, 0}})
    {
        SCOPED_TRACE(c.input);
        LogCapture capture;
        // Only the input primitive differs between the cases, and version 320 es has geometry
        // shaders in the language itself, so a refusal can only come from that word.
        GlslGpuProgramGLES& program = Make(std::string("#version 320 es\n"
                                                       "#ifdef VERTEX\n"
                                                       "in highp vec4 _glesVertex;\n"
                                                       "void main() { gl_Position = _glesVertex; }\n"
                                                       "#endif\n"
                                                       "#ifdef GEOMETRY\n"
                                                       "layout(") +
                                           c.input +
                                           ") in;\n"
                                           "layout(points, max_vertices = 1) out;\n"
                                           "void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); }\n"
                                           "#endif\n"
                                           "#ifdef FRAGMENT\n"
                                           "out highp vec4 fragColor;\n"
                                           "void main() { fragColor = vec4(1.0); }\n"
                                           "#endif\n");
        EXPECT_EQ(program.IsSupported(), c.supported);
        if (c.supported)
        {
            EXPECT_TRUE(program.HasStage(GlslStageGLES::Geometry));
            EXPECT_EQ(program.GetGeometryInputTopology(), c.topology);
        }
        else
        {
            EXPECT_TRUE(capture.HasEntryContaining(
                "GLSL shader program has a geometry shader with unsupported primitive input type"));
            // The refused program keeps no variant, just like one that failed to compile.
            EXPECT_EQ(program.GetVariantCount(), 0u);
        }
    }
}

// The clip distance names stand in a shader comment, so they can only be found by searching the
// text; the compiler never sees them as code.
TEST_F(GlslProgramTest, OrsTheClipDistanceNumbersTheVertexTextNames)
{
    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    const bool clipDistance = caps.hasClipDistance;
    // Set for the length of Make only, then put back to the context's own value before the checks.
    caps.hasClipDistance = true;
    GlslGpuProgramGLES& program = Make("#version 300 es\n"
                                       "#ifdef VERTEX\n"
                                       "// HLSLcc_ClipDistances_1 HLSLcc_ClipDistances_4\n"
                                       "in highp vec4 _glesVertex;\n"
                                       "void main() { gl_Position = _glesVertex; }\n"
                                       "#endif\n"
                                       "#ifdef FRAGMENT\n"
                                       "out highp vec4 fragColor;\n"
                                       "void main() { fragColor = vec4(1.0); }\n"
                                       "#endif\n");
    caps.hasClipDistance = clipDistance;
    EXPECT_TRUE(program.IsSupported());
    // The numbers are combined as they stand: 1 | 4 = 5. Taken as bit positions they would have
    // given 2 + 16 = 18.
    EXPECT_EQ(program.GetClipDistanceMask(), 5u);
}
