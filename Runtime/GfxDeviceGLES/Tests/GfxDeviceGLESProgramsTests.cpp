// The GLES device's program binding on the real context of the GL stand-in: programs and values set
// through SetShadersWorker and the property-sheet path, the built-in matrices sent only when their
// source changed (counted through the API table, read back with glGetUniformfv), uniform-block
// members reaching their GL buffer and blocks shared between programs.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace GfxDeviceGLESProgramsTestsLocal
{
// Tally of the GL calls that the wrappers from CountProgramCalls see. A test assigns a fresh
// ProgramCounts just before the step it measures, so what earlier binds and draws sent doesn't
// leak into the check.
struct ProgramCounts
{
    int useProgram = 0;
    // Kept as a list and not a number, because the tests compare it whole: an extra matrix, a
    // missing one or a different order fails.
    std::vector<int32_t> matrixLocations; // glUniformMatrix4fv, in call order
    int uniform4 = 0;
};
// At namespace scope because the entry points are plain function pointers: the lambdas put there
// can't capture anything, so the tally and the saved table have to be reachable without a context
// argument.
ProgramCounts s_BindingCounts;
ApiGLESEntryPoints s_BindingReal;

// Replaces three entries of the device's API table with wrappers that count and then forward to
// the real call, so GL state still changes and can be read back. The table is copied before any
// entry is replaced; copied afterwards, or on a second call for the same table, the saved entries
// would be the wrappers themselves and a call would recurse without end.
void CountProgramCalls(ApiGLES& api)
{
    s_BindingReal = api;
    api.glUseProgram = [](uint32_t name)
    {
        ++s_BindingCounts.useProgram;
        s_BindingReal.glUseProgram(name);
    };
    api.glUniformMatrix4fv = [](int32_t location, int32_t count, uint8_t transpose, const float* value)
    {
        s_BindingCounts.matrixLocations.push_back(location);
        s_BindingReal.glUniformMatrix4fv(location, count, transpose, value);
    };
    api.glUniform4fv = [](int32_t location, int32_t count, const float* value)
    {
        ++s_BindingCounts.uniform4;
        s_BindingReal.glUniform4fv(location, count, value);
    };
}

// Lets a test sheet go where ApplyPropertySheet wants a ShaderPropertySheet. The object behind the
// reference is still a ShaderPropertyTestSheet, so it must not be read through the type returned
// here; the lookup that SetUp installs is the test sheet's own.
const ShaderPropertySheet& AsSheet(const ShaderPropertyTestSheet& sheet)
{
    return *reinterpret_cast<const ShaderPropertySheet*>(&sheet);
}

// Object-to-world, view-projection and a block member feed the vertex stage.
const char* const kMatrices =
    "#version 300 es\n"
    "layout(std140) uniform Material { highp vec4 _Tint; highp vec4 _Glow; };\n"
    "#ifdef VERTEX\n"
    "uniform highp mat4 quarn_ObjectToWorld;\n"
    "uniform highp mat4 quarn_WorldToObject;\n"
    "uniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\n"
    "out highp vec4 vColor;\n"
    "void main() { vColor = _Tint + _Glow; gl_Position = quarn_MatrixVP * quarn_ObjectToWorld * "
    "quarn_WorldToObject * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in highp vec4 vColor;\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = vColor; }\n"
    "#endif\n";

// Another program with the same block (name and size).
const char* const kSameBlock =
    "#version 300 es\n"
    "layout(std140) uniform Material { highp vec4 _Tint; highp vec4 _Glow; };\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex * _Glow; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = _Tint; }\n"
    "#endif\n";

// Object-to-world alone, no block.
const char* const kWorldOnly =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "uniform highp mat4 quarn_ObjectToWorld;\n"
    "in highp vec4 _glesVertex;\n"
    "void main() { gl_Position = quarn_ObjectToWorld * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0); }\n"
    "#endif\n";

// Fixture with one GLES3 device per test and its calls counted. Programs come from the Make of
// GlslTestPrograms, and the index taken by Bind, ReadMatrix and MaterialKey is the order of the
// Make calls: in a test that makes two, 0 is the first and 1 the second.
class ProgramBindingTest : public testing::Test, protected GlslTestPrograms
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        StartGlslProgramTests();
        SetShaderPropertySheetLookup(&ShaderPropertyTestSheet::LookUp);
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        ASSERT_NE(device, nullptr);
        // The tally is cleared and the wrappers go in once the device exists, so GL calls made
        // while creating it are not counted.
        s_BindingCounts = ProgramCounts();
        CountProgramCalls(device->GetApi());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp stopped at a failed assertion, so the device
        // may still be null here.
        if (device != nullptr)
        {
            // The programs are destroyed through the device, so this has to come before the device
            // itself is deleted.
            DestroyAll(*device);
            QUARN_DELETE(device, kMemGfxDevice);
        }
        device = nullptr;
        SetShaderPropertySheetLookup(nullptr);
        EndGlslProgramTests();
        ForgetGLES3Choice();
    }

    // Binds program `index` with the values the sheet gives its parameters.
    void Bind(size_t index, const ShaderPropertyTestSheet& sheet)
    {
        // SetShadersWorker gets a raw pointer into this array, which lives until Bind returns.
        dynamic_array<uint8_t> values(kMemTempAlloc);
        FillParamValuesFromPropertySheet(Params(index), sheet, values, ShaderStage::Vertex);
        // One entry is given and the rest of the array is null. The single GL program holds the
        // vertex and fragment code together, so the fragment stage counts as active without an
        // entry of its own; ANullOrDestroyedProgramLeavesNothingCurrent checks that.
        GpuProgram* stagePrograms[kShaderStageCount] = {programs[index].program};
        const GpuProgramParameters* stageParams[kShaderStageCount] = {&Params(index)};
        const uint8_t* stageValues[kShaderStageCount] = {values.data()};
        device->SetShadersWorker(stagePrograms, stageParams, stageValues);
    }
    // Passes null for the program, parameters and values of every stage, after which the device is
    // expected to have no current program.
    void Unbind()
    {
        GpuProgram* stagePrograms[kShaderStageCount] = {};
        const GpuProgramParameters* stageParams[kShaderStageCount] = {};
        const uint8_t* stageValues[kShaderStageCount] = {};
        device->SetShadersWorker(stagePrograms, stageParams, stageValues);
    }
    // Looks in the first variant of program 0. Locations belong to one GL program, so the result
    // can't be used for another program or for a later variant. GL returns -1 for a name that
    // isn't an active uniform.
    int32_t Location(const char* name) const
    {
        const GlslGpuProgramGLES& program = *programs[0].program;
        return glGetUniformLocation(program.GetVariant(0).program, name);
    }
    // Reads the uniform from the program object's own storage. The program needn't be current for
    // this, so the read neither changes the binding nor adds to the useProgram count.
    Matrix4x4f ReadMatrix(const char* name, size_t index = 0) const
    {
        const uint32_t name0 = programs[index].program->GetVariant(0).program;
        Matrix4x4f out;
        glGetUniformfv(name0, glGetUniformLocation(name0, name), out.m_Data);
        return out;
    }
    // The bytes of the constant buffer of the key, read by mapping its GL buffer.
    std::vector<float> ReadBlock(uint64_t key, size_t floats)
    {
        // Fetches the record by key without binding a program. A key with no record, or a record
        // with no GL buffer, fails the test and gives an empty vector.
        const ConstantBufferSetGLES& buffers = device->GetState().GetConstantBuffers();
        const uint32_t index = buffers.Find(key);
        EXPECT_NE(index, ConstantBufferSetGLES::kNotFound);
        if (index == ConstantBufferSetGLES::kNotFound)
            return {};
        const DataBufferGLES* data = buffers.Get(index).dataBuffer;
        EXPECT_NE(data, nullptr);
        if (data == nullptr)
            return {};
        // The copy-read target is used so that the uniform-buffer binding points, which some tests
        // inspect, stay as the device left them.
        glBindBuffer(GL_COPY_READ_BUFFER, data->GetName());
        // Four bytes per float, so 8 floats cover the 32 bytes of the Material block. If the
        // mapping fails, the returned floats stay zero, and a comparison with non-zero values
        // still catches it.
        const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(floats * 4), GL_MAP_READ_BIT);
        std::vector<float> out(floats);
        if (mapped != nullptr)
            std::memcpy(out.data(), mapped, floats * 4);
        glUnmapBuffer(GL_COPY_READ_BUFFER);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        // The binds above were raw GL calls that the device didn't see, so it is told not to rely
        // on what it remembers of the GL state.
        device->InvalidateState();
        return out;
    }
    // Builds the key from the block's size and name id and from nothing that belongs to one
    // program. That is why two programs declaring the same Material block get equal keys. Without
    // such a block the test is marked failed and 0 is returned.
    uint64_t MaterialKey(size_t index) const
    {
        for (const GpuProgramParams::ConstantBuffer& block : Params(index).GetConstantBuffers())
            if (block.nameID == FastPropertyName::ToID("Material"))
                return ConstantBufferSetGLES::MakeKey(static_cast<uint32_t>(block.size),
                                                      static_cast<uint32_t>(block.nameID));
        ADD_FAILURE() << "no Material block";
        return 0;
    }

    // Null until SetUp has created the device; TearDown relies on this when SetUp ends early.
    GfxDeviceGLES* device = nullptr;
};

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Compares element by element with an absolute tolerance of 1e-5. The checks are non-fatal, so one
// run reports every element that differs, labelled with the given text.
void ExpectMatrix(const Matrix4x4f& actual, const Matrix4x4f& expected, const char* what)
{
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m_Data[i], expected.m_Data[i], 1e-5f) << what << " element " << i;
}
} // namespace GfxDeviceGLESProgramsTestsLocal

using namespace GfxDeviceGLESProgramsTestsLocal;

TEST_F(ProgramBindingTest, TheSameProgramAndValuesTwiceBindAndUploadOnce)
{
    GlslGpuProgramGLES& program = Make(kMatrices);
    ASSERT_TRUE(program.IsSupported());
    ShaderPropertyTestSheet sheet;
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Tint"), tint, 1);
    // Set before the first draw, so that draw has a real translation to send and not whatever the
    // device started with.
    device->SetWorldMatrix(Translation(1, 2, 3));
    const uint64_t key = MaterialKey(0);

    Bind(0, sheet);
    device->BeforeDrawCall();
    EXPECT_EQ(device->GetApi().GetCurrentProgram(), program.GetVariant(0).program);
    EXPECT_EQ(s_BindingCounts.useProgram, 1);
    // Object-to-world, world-to-object and view-projection (which is also a plain value).
    for (const char* name : {"quarn_ObjectToWorld", "quarn_WorldToObject", "quarn_MatrixVP"})
        EXPECT_NE(std::find(s_BindingCounts.matrixLocations.begin(), s_BindingCounts.matrixLocations.end(),
                            Location(name)),
                  s_BindingCounts.matrixLocations.end())
            << name;
    // The record's index is kept and used again after the second draw. A dirty value of 0 after a
    // draw means that no changed bytes are still waiting for upload.
    const ConstantBufferSetGLES& buffers = device->GetState().GetConstantBuffers();
    const uint32_t index = buffers.Find(key);
    ASSERT_NE(index, ConstantBufferSetGLES::kNotFound);
    EXPECT_EQ(buffers.Get(index).dirty, 0);

    // From here the same program, sheet and world are used again, so the second bind and draw must
    // add nothing to the cleared tally.
    s_BindingCounts = ProgramCounts();
    Bind(0, sheet);
    device->BeforeDrawCall();
    EXPECT_EQ(s_BindingCounts.useProgram, 0);
    EXPECT_TRUE(s_BindingCounts.matrixLocations.empty());
    EXPECT_EQ(s_BindingCounts.uniform4, 0);
    EXPECT_EQ(buffers.Get(index).dirty, 0);
}

TEST_F(ProgramBindingTest, AChangedWorldMatrixSendsOnlyTheMatricesMadeFromIt)
{
    GlslGpuProgramGLES& program = Make(kMatrices);
    ASSERT_TRUE(program.IsSupported());
    ShaderPropertyTestSheet sheet;
    Matrix4x4f view = Translation(0, 0, -5);
    // Setting the view and projection isn't enough by itself: UpdateViewProjectionMatrix has to
    // follow before the combined matrix that the shader reads is current.
    device->SetViewMatrix(view);
    device->SetProjectionMatrix(Matrix4x4f());
    device->UpdateViewProjectionMatrix();
    Bind(0, sheet);
    device->BeforeDrawCall();
    // The expected value is the device's own view-projection matrix, so this checks that it
    // reached GL, not how it was multiplied.
    ExpectMatrix(ReadMatrix("quarn_MatrixVP"), device->GetBuiltinParamMatrix(kShaderMatViewProj), "view-projection");

    // An unchanged world between draws sends nothing.
    s_BindingCounts = ProgramCounts();
    device->BeforeDrawCall();
    EXPECT_TRUE(s_BindingCounts.matrixLocations.empty());

    const Matrix4x4f world = Translation(4, -2, 7);
    device->SetWorldMatrix(world);
    s_BindingCounts = ProgramCounts();
    device->BeforeDrawCall();
    // The whole list is compared. It therefore demands object-to-world first and world-to-object
    // second, and also shows that the view-projection matrix was not sent.
    const std::vector<int32_t> expected = {Location("quarn_ObjectToWorld"), Location("quarn_WorldToObject")};
    EXPECT_EQ(s_BindingCounts.matrixLocations, expected);
    ExpectMatrix(ReadMatrix("quarn_ObjectToWorld"), world, "object-to-world");
    // For the translation (4, -2, 7) the inverse is the translation (-4, 2, -7).
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertAffineMatrix(world, &inverse));
    ExpectMatrix(ReadMatrix("quarn_WorldToObject"), inverse, "world-to-object");

    // A new view-projection goes alone.
    s_BindingCounts = ProgramCounts();
    // The view and projection haven't changed since the first update, yet the matrix is expected
    // to go out again: the update itself marks it as changed, not a comparison of its values.
    device->UpdateViewProjectionMatrix();
    device->BeforeDrawCall();
    const std::vector<int32_t> viewProjection = {Location("quarn_MatrixVP")};
    EXPECT_EQ(s_BindingCounts.matrixLocations, viewProjection);
}

// Uniforms and block bindings belong to each program: what the last draw sent to one is not sent to
// the next, though the device's world matrix and the block's bytes are the same.
TEST_F(ProgramBindingTest, AnotherProgramTakesTheSameMatricesAndItsBlockAgain)
{
    // One round of the loop below: program 0 draws, then program 1, then program 0 again. The
    // flags choose what is touched between those draws.
    struct Case
    {
        const char* name;
        bool setWorldAgain; // the same bits set again between the draws, or nothing set
        bool newBytes;      // the block's member changed for the third draw, or the same bytes
    };
    const Case cases[] = {{"the same world set again, the same bytes", true, false},
                          {"the world left as it was, the same bytes", false, false},
                          {"the world left as it was, new bytes", false, true}};
    ASSERT_TRUE(Make(kMatrices).IsSupported());
    ASSERT_TRUE(Make(kWorldOnly).IsSupported());
    const ConstantBufferSetGLES& buffers = device->GetState().GetConstantBuffers();
    // Found before anything is bound, so making the program is already enough to register its
    // block. The index stays in use for all the rounds.
    const uint32_t block = buffers.Find(MaterialKey(0));
    ASSERT_NE(block, ConstantBufferSetGLES::kNotFound);
    ShaderPropertyTestSheet sheet;
    const float tint[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Tint"), tint, 1);
    // Gives each round its own world, (1, -1, 2), then (2, -2, 4), then (3, -3, 6), so a matrix
    // left in a program by the round before can't pass for the new one.
    float step = 0.0f;
    std::vector<float> kept;
    for (const Case& c : cases)
    {
        step += 1.0f;
        const Matrix4x4f world = Translation(step, -step, 2 * step);
        device->SetWorldMatrix(world);
        Bind(0, sheet);
        device->BeforeDrawCall();
        ExpectMatrix(ReadMatrix("quarn_ObjectToWorld", 0), world, c.name);

        if (c.setWorldAgain)
            device->SetWorldMatrix(world);
        // Cleared after the optional second SetWorldMatrix, so the list holds just what binding
        // and drawing program 1 sends.
        s_BindingCounts = ProgramCounts();
        Bind(1, sheet);
        device->BeforeDrawCall();
        const uint32_t second = programs[1].program->GetVariant(0).program;
        // kWorldOnly uses a single matrix, and its location must be asked of the second program,
        // since program 0 may have the same uniform elsewhere.
        const std::vector<int32_t> sent = {glGetUniformLocation(second, "quarn_ObjectToWorld")};
        EXPECT_EQ(s_BindingCounts.matrixLocations, sent) << c.name;
        ExpectMatrix(ReadMatrix("quarn_ObjectToWorld", 1), world, c.name);

        // The block's binding point taken behind the device's back while the program without a block
        // drew: the first program's draw binds its buffer there again, with the new bytes.
        const int32_t binding = static_cast<int32_t>(Params(0).GetConstantBuffers()[0].binding);
        // An empty buffer takes over the block's binding point. If the third draw left the binding
        // alone, the query after it would return this buffer's name and the comparison would fail.
        uint32_t stray = 0;
        glGenBuffers(1, &stray);
        glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<uint32_t>(binding), stray);
        device->InvalidateState();
        // In the one round with new bytes step is 3, so _Tint becomes (3, 3, 3, 3). In the other
        // rounds the bytes now in the buffer are kept and must be found unchanged after the draw.
        // ReadBlock doesn't touch the uniform binding points, so the stray buffer stays bound.
        float later[4] = {step, step, step, step};
        if (c.newBytes)
            sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Tint"), later, 1);
        else
            ReadBlock(MaterialKey(0), 4).swap(kept);
        if (c.setWorldAgain)
            device->SetWorldMatrix(world);
        Bind(0, sheet);
        device->BeforeDrawCall();
        int32_t bound = 0;
        // Asks GL itself what is bound at the block's point and doesn't trust the device's record
        // of it.
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, static_cast<uint32_t>(binding), &bound);
        EXPECT_EQ(static_cast<uint32_t>(bound), buffers.Get(block).dataBuffer->GetName()) << c.name;
        EXPECT_EQ(ReadBlock(MaterialKey(0), 4), c.newBytes ? std::vector<float>(later, later + 4) : kept) << c.name;
        ExpectMatrix(ReadMatrix("quarn_ObjectToWorld", 0), world, c.name);
        // Deleted after the checks, and the device is told again, because GL may hand the freed
        // name to a later buffer.
        glDeleteBuffers(1, &stray);
        device->InvalidateState();
    }
}

TEST_F(ProgramBindingTest, BlockMembersReachTheGLBufferBoundAtTheBlocksBinding)
{
    GlslGpuProgramGLES& program = Make(kMatrices);
    ASSERT_TRUE(program.IsSupported());
    ShaderPropertyTestSheet sheet;
    const float glow[4] = {2, 4, 6, 8};
    // _Tint is left out on purpose: its four floats are expected to be zero in the first read.
    sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Glow"), glow, 1);
    Bind(0, sheet);
    device->BeforeDrawCall();
    const uint64_t key = MaterialKey(0);
    const ConstantBufferSetGLES& buffers = device->GetState().GetConstantBuffers();
    const ConstantBufferGLES& record = buffers.Get(buffers.Find(key));
    // A binding of -1 stands for none, and cast to unsigned it would be a huge index, so it is
    // ruled out before the query.
    ASSERT_GE(record.binding, 0);
    int32_t bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, static_cast<uint32_t>(record.binding), &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), record.dataBuffer->GetName());
    // In std140 each vec4 takes 16 bytes, so _Tint fills floats 0 to 3 and _Glow floats 4 to 7.
    const std::vector<float> expected = {0, 0, 0, 0, 2, 4, 6, 8};
    EXPECT_EQ(ReadBlock(key, 8), expected);

    // The property-sheet path changes one member and uploads again before the next draw.
    ShaderPropertyTestSheet later;
    const float tint[4] = {1, 0, 0, 1};
    later.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Tint"), tint, 1);
    // _Glow is given again with the value it already has, so the bytes that differ are those of
    // _Tint.
    later.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Glow"), glow, 1);
    // Applying a sheet must advance the stamp by exactly one, however many values the sheet holds;
    // here there are two.
    const uint32_t stamp = device->GetParameterStamp();
    // There is no new Bind: the sheet goes to the program that is already bound, and the draw that
    // follows carries the change to the GL buffer.
    device->ApplyPropertySheet(AsSheet(later));
    EXPECT_EQ(device->GetParameterStamp(), stamp + 1);
    device->BeforeDrawCall();
    const std::vector<float> changed = {1, 0, 0, 1, 2, 4, 6, 8};
    EXPECT_EQ(ReadBlock(key, 8), changed);
}

TEST_F(ProgramBindingTest, ProgramsWithTheSameBlockShareOneConstantBuffer)
{
    // Compared as a difference, so buffers that the device may already hold don't matter. Two
    // programs with the same block must add one.
    const size_t before = device->GetState().GetConstantBuffers().GetCount();
    ASSERT_TRUE(Make(kMatrices).IsSupported());
    ASSERT_TRUE(Make(kSameBlock).IsSupported());
    EXPECT_EQ(device->GetState().GetConstantBuffers().GetCount(), before + 1);
    EXPECT_EQ(MaterialKey(0), MaterialKey(1));

    // What one program wrote, the other reads.
    ShaderPropertyTestSheet sheet;
    const float tint[4] = {3, 3, 3, 3};
    sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Tint"), tint, 1);
    Bind(0, sheet);
    device->BeforeDrawCall();
    // An empty sheet gives _Tint no value for the second program. The 3s that program 0 wrote must
    // survive, so a missing value leaves the shared bytes as they are and doesn't clear them.
    ShaderPropertyTestSheet none;
    Bind(1, none);
    device->BeforeDrawCall();
    EXPECT_EQ(ReadBlock(MaterialKey(1), 4), std::vector<float>(4, 3.0f));
}

TEST_F(ProgramBindingTest, ANullOrDestroyedProgramLeavesNothingCurrent)
{
    GlslGpuProgramGLES& program = Make(kMatrices);
    ASSERT_TRUE(program.IsSupported());
    ShaderPropertyTestSheet sheet;
    Bind(0, sheet);
    EXPECT_EQ(device->GetCurrentProgram(), &program);
    // A single program was bound, yet it counts for the fragment stage as well; the sources have
    // no geometry code, so that stage stays inactive.
    EXPECT_TRUE(device->HasActiveProgramStage(ShaderStage::Fragment));
    EXPECT_FALSE(device->HasActiveProgramStage(ShaderStage::Geometry));
    Unbind();
    EXPECT_EQ(device->GetCurrentProgram(), nullptr);
    EXPECT_FALSE(device->HasActiveProgramStage(ShaderStage::Vertex));
    s_BindingCounts = ProgramCounts();
    // The world changes while no program is bound. The draw has nowhere to send the matrix and
    // must send nothing.
    device->SetWorldMatrix(Translation(1, 1, 1));
    device->BeforeDrawCall();
    EXPECT_TRUE(s_BindingCounts.matrixLocations.empty());

    Bind(0, sheet);
    // The program is destroyed while it is bound, so the device has to drop its own pointer to it.
    device->DestroyGpuProgram(programs[0].program);
    // Clears the fixture's pointer too, so the DestroyAll in TearDown doesn't meet a program that
    // is already gone.
    programs[0].program = nullptr;
    EXPECT_EQ(device->GetCurrentProgram(), nullptr);
    // Nothing is checked after this draw; it has to get through with no current program.
    device->BeforeDrawCall();
}

TEST_F(ProgramBindingTest, RemappingMovesBindingsBetweenKeysAndKeepsTheArraySize)
{
    ConstantBufferSetGLES& buffers = device->GetState().GetConstantBuffers();
    // A key is made of a size in bytes and a name id. The ids 77 and 78 are used directly, since
    // no shader takes part in this test.
    const uint64_t oldKey = ConstantBufferSetGLES::MakeKey(32, 77);
    const uint64_t newKey = ConstantBufferSetGLES::MakeKey(64, 78);
    const float data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The eight floats are 32 bytes, the size in the key. Registering the same key again must
    // return the same index and not add a second record.
    const uint32_t oldIndex = device->RegisterConstantBuffer(oldKey, data, sizeof(data));
    EXPECT_EQ(device->RegisterConstantBuffer(oldKey, data, sizeof(data)), oldIndex);
    // Set by hand, so there is a known binding whose move can be followed.
    buffers.SetBinding(static_cast<int32_t>(oldIndex), 3);

    // Equal keys: nothing moves.
    device->RemapConstantBuffers(&oldKey, &oldKey, 1, 0);
    EXPECT_EQ(buffers.Get(oldIndex).binding, 3);

    // The new key has not been registered, so remapping must also create its record. Binding 3
    // moves there, the old record is left with -1, and the new data has the 64 bytes of the new
    // key, not the 32 of the old one.
    device->RemapConstantBuffers(&oldKey, &newKey, 1, 16);
    const uint32_t newIndex = buffers.Find(newKey);
    ASSERT_NE(newIndex, ConstantBufferSetGLES::kNotFound);
    EXPECT_EQ(buffers.Get(newIndex).binding, 3);
    EXPECT_EQ(buffers.Get(buffers.Find(oldKey)).binding, -1);
    EXPECT_EQ(buffers.Get(newIndex).data.size(), 64u);
}

TEST_F(ProgramBindingTest, ANewInstancingVariantTakesTheBlockBindingsOfTheFirst)
{
    // Two blocks whose order in GL may differ between variants; the array size sizes a third.
    GlslGpuProgramGLES& program = Make("#version 300 es\n"
                                       "layout(std140) uniform Zeta { highp vec4 _Z; };\n"
                                       "layout(std140) uniform Alpha { highp vec4 _A; };\n"
                                       "#ifdef VERTEX\n"
                                       "// QUARN_RUNTIME_INSTANCING_ARRAY_SIZE QUARN_RUNTIME_INSTANCING_ARRAY_SIZE\n"
                                       "uniform highp vec4 _Data[QUARN_RUNTIME_INSTANCING_ARRAY_SIZE];\n"
                                       "in highp vec4 _glesVertex;\n"
                                       "out highp vec4 vColor;\n"
                                       "void main() { vColor = _Z + _Data[gl_InstanceID]; gl_Position = _glesVertex * "
                                       "_A; }\n"
                                       "#endif\n"
                                       "#ifdef FRAGMENT\n"
                                       "in highp vec4 vColor;\n"
                                       "out highp vec4 fragColor;\n"
                                       "void main() { fragColor = vColor; }\n"
                                       "#endif\n");
    ASSERT_TRUE(program.IsSupported());
    ShaderPropertyTestSheet sheet;
    Bind(0, sheet);
    // With no keys to remap, this call just passes the array size of 16. The variant for it is
    // expected by the time the next draw has been prepared, which is why the count is checked
    // after BeforeDrawCall.
    device->RemapConstantBuffers(nullptr, nullptr, 0, 16);
    device->BeforeDrawCall();
    ASSERT_EQ(program.GetVariantCount(), 2u);
    const uint32_t first = program.GetVariant(0).program;
    const uint32_t made = program.GetVariant(1).program;
    // The draw must use the new variant and not the one that was current after Bind.
    EXPECT_EQ(device->GetApi().GetCurrentProgram(), made);
    for (const char* name : {"Zeta", "Alpha"})
    {
        // The two start values differ, so if both queries fail and write nothing, the comparison
        // fails as well.
        int32_t expected = -1;
        int32_t actual = -2;
        glGetActiveUniformBlockiv(first, glGetUniformBlockIndex(first, name), GL_UNIFORM_BLOCK_BINDING, &expected);
        glGetActiveUniformBlockiv(made, glGetUniformBlockIndex(made, name), GL_UNIFORM_BLOCK_BINDING, &actual);
        EXPECT_EQ(actual, expected) << name;
    }
    // The blocks must also have separate binding points. If both sat at one point, the comparison
    // above would hold even for a variant that had swapped them.
    int32_t zeta = -1;
    int32_t alpha = -1;
    glGetActiveUniformBlockiv(first, glGetUniformBlockIndex(first, "Zeta"), GL_UNIFORM_BLOCK_BINDING, &zeta);
    glGetActiveUniformBlockiv(first, glGetUniformBlockIndex(first, "Alpha"), GL_UNIFORM_BLOCK_BINDING, &alpha);
    EXPECT_NE(zeta, alpha);
}
