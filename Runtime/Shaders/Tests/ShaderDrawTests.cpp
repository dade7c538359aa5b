// Shaders on the OpenGL ES device through Mesa: the built-in shaders as the data builder writes them,
// read back by the shader's own transfer and drawn into a render target; keyword variants chosen at
// draw time, a variant whose GLSL does not compile excluded in favour of the next best, and a shader
// with none left showing the default form after the recheck.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/QuarnPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Side of the square target in pixels. The test quads span -0.5 to 0.5 in clip space, which lands
// on pixels (-0.5 + 1) / 2 * 16 = 4 up to 11. So pixel kSize / 2 = 8 lies inside the quad and
// pixel 0 outside, and a new size must keep the fixed pixel positions below in step.
constexpr int32_t kSize = 16;

// Twelve bytes of position and four of colour, 16 in all. DrawBoundQuad repeats the offsets 0 and
// 12 by hand in its channel table, so a change of layout here needs the same change there.
struct QuadVertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};

// Just the vertex half is malformed; the fragment half is valid GLSL. Both halves travel in one
// source, so a blob entry made from this text fails as a whole program whichever stage it is
// stored for.
const char* const kBrokenGlsl = "#version 300 es\n#ifdef VERTEX\nvoid main() { this is not glsl; }\n#endif\n"
                                "#ifdef FRAGMENT\nout mediump vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";

// An unknown name yields the first source instead of an error. A caller that depends on getting
// the right one has to compare the name itself, as ExpectEveryKeywordVariantCompiles does.
const BuiltinShaderSource& SourceNamed(const char* resource)
{
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
        if (std::strcmp(source.resourceName, resource) == 0)
            return source;
    return GetBuiltinShaderSources().front();
}

// Fixture that loads shaders onto the test's device and draws small quads with them. Objects are
// remembered in made by instance ID and device buffers in buffers, and both lists are emptied in
// TearDown, so a test can use what the helpers return until its end without freeing it.
class ShaderDrawTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        GLESDeviceTest::SetUp();
        if (!ShaderTags::IsInitialized())
            ShaderTags::Initialize();
    }
    // GoogleTest runs TearDown even when SetUp stopped early, so device may still be null here.
    // Objects and buffers go before the base class's TearDown because releasing a buffer needs the
    // device. Looking objects up by ID skips those that a test has already destroyed.
    void TearDown() override
    {
        for (int32_t id : made)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        made.clear();
        if (device != nullptr)
            for (GfxBuffer* buffer : buffers)
                device->ReleaseBuffer(buffer);
        buffers.clear();
        GLESDeviceTest::TearDown();
        EndGlslProgramTests();
    }

    // The ID is recorded as soon as the shader exists, so a test that stops at a failed ASSERT
    // still has it destroyed in TearDown. The caller gets a reference, not ownership.
    Shader& NewShader()
    {
        Shader* shader = Object::Produce<Shader>();
        shader->Reset();
        made.push_back(shader->GetInstanceID());
        return *shader;
    }
    // The built-in shader written as the data builder writes it, then read and parsed.
    // Every keyword variant of every pass of the built-in resource.
    void ExpectEveryKeywordVariantCompiles(const char* resource);
    // Makes two shaders: one is filled from the source and serialized, the other reads those bytes
    // back. Tests therefore see what survived the stored form rather than the object the builder
    // filled, and a value that is lost in writing or reading shows up in the drawn result.
    Shader& LoadBuiltin(const char* resource)
    {
        const BuiltinShaderSource& source = SourceNamed(resource);
        Shader& written = NewShader();
        FillBuiltinShader(written, source);
        const std::vector<uint8_t> data = WriteBuiltinShaderData(written, source);
        ByteBuffer bytes(kMemTempAlloc);
        bytes.assign(data.begin(), data.end());
        Shader& shader = NewShader();
        // The count of bytes read must equal the count written. If the writer and the reader
        // disagree about a field, the drawing might still look right, but this comparison tells
        // them apart.
        EXPECT_EQ(ReadObject(shader, bytes), bytes.size());
        shader.PrepareLoadedData();
        shader.AwakeFromLoad(AwakeFromLoadMode::Default);
        return shader;
    }
    using StageVariants = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // A shader of one pass whose two stages each hold a variant per (code, keywords) pair, declaring
    // the properties given.
    Shader& LoadVariants(const StageVariants& variants, const std::vector<SerializedProperty>& properties = {})
    {
        return LoadStageVariants(variants, variants, properties);
    }
    // The same with variants of each stage's own.
    Shader& LoadStageVariants(const StageVariants& vertex, const StageVariants& fragment,
                              const std::vector<SerializedProperty>& properties = {})
    {
        // Fills the parsed form and the program blob directly, without a serialized record, and
        // then runs the same two load calls as LoadBuiltin. This lets a test give the vertex and
        // fragment stages different variant lists, which the built-in sources are not used for
        // here.
        Shader& shader = NewShader();
        SerializedShader& form = *shader.GetParsedForm();
        form.m_Name = "Test/Variants";
        for (const SerializedProperty& property : properties)
            form.m_PropInfo.m_Props.push_back(property);
        SerializedPass pass;
        // The mask has to match the stages filled below. A bit set for a stage without programs
        // makes the loaded shader unsupported, as the bad-input test shows with the geometry slot.
        pass.m_ProgramMask = (1u << kProgramSlotVertex) | (1u << kProgramSlotFragment);
        std::vector<std::vector<uint8_t>> entries;
        // One entry list serves both stages, with the vertex variants first. The pairs hold
        // pointers so that the variant lists are not copied.
        for (const auto& [slot, variants] : {std::pair{kProgramSlotVertex, &vertex}, {kProgramSlotFragment, &fragment}})
        {
            for (const auto& [code, keywords] : *variants)
            {
                SerializedSubProgram program;
                // Taken before the push, so it is the index the new entry is about to get. With
                // one vertex variant and two fragment variants the vertex program points at entry
                // 0 and the fragment programs at 1 and 2.
                program.blobIndex = static_cast<uint32_t>(entries.size());
                program.gpuProgramType = 4;
                pass.programs[slot].m_SubPrograms.push_back(program);
                entries.push_back(MakeGlslBlobEntry(code, keywords));
            }
        }
        SerializedSubShader subShader;
        subShader.m_Passes.push_back(pass);
        form.m_SubShaders.push_back(subShader);
        const std::vector<uint8_t> blob = MakeProgramBlob(entries);
        // The blob is stored in its decompressed form, so no compression step is involved. It must
        // be in place before the load calls below, which look the programs up in it by blobIndex.
        shader.GetDecompressedBlob().assign(blob.begin(), blob.end());
        shader.PrepareLoadedData();
        shader.AwakeFromLoad(AwakeFromLoadMode::Default);
        return shader;
    }
    // Create gives the index that a name has in the global map, so names that no loaded shader
    // mentions can be requested too. VARIANT_C is used that way to add a keyword that no variant
    // answers.
    ShaderKeywordSet Keywords(std::initializer_list<const char*> names)
    {
        ShaderKeywordSet set;
        for (const char* name : names)
            set.Enable(GetShaderGlobalKeywordMap()->Create(name));
        return set;
    }
    // A quad over the middle of the target in white vertex colour, drawn with the shader's first
    // pass; the target's pixels, bottom row first.
    std::vector<uint8_t> DrawQuad(Shader& shader, const ShaderPropertySheet* properties)
    {
        // Target and clear come first so that every call starts from transparent black and far
        // depth. A pixel the quad misses then reads {0, 0, 0, 0}, which the tests use to tell an
        // undrawn pixel from one drawn in opaque black.
        Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        // With three identity matrices the vertex positions are already clip coordinates, so the
        // quad covers the middle 8 x 8 pixels whether or not the shader multiplies by them.
        device->SetWorldMatrix(Matrix4x4f::Identity);
        device->SetViewMatrix(Matrix4x4f::Identity);
        device->SetProjectionMatrix(Matrix4x4f::Identity);
        ShaderPass* pass = shader.GetShaderLabShader()->GetSubShader(0).GetPass(0);
        // Applies the pass with no keywords and expects an ordinary draw. A test that expects
        // DrawNothing or DrawDefaultShader has to call ApplyForDraw itself and then DrawBoundQuad.
        EXPECT_EQ(pass->ApplyForDraw(*device, &shader, ShaderKeywordSet(), properties), PassVariantSelection::Draw);
        return DrawBoundQuad();
    }
    // The same quad with the pass the device has, into the active target.
    std::vector<uint8_t> DrawBoundQuad()
    {
        // This helper applies no pass and sets no target, so it shows exactly what the last
        // ApplyForDraw left on the device. The colour is white in every corner, so the shader's
        // own colour comes through unchanged wherever it is multiplied by the vertex colour.
        const QuadVertex vertices[4] = {{-0.5f, -0.5f, 0.0f, 255, 255, 255, 255},
                                        {0.5f, -0.5f, 0.0f, 255, 255, 255, 255},
                                        {0.5f, 0.5f, 0.0f, 255, 255, 255, 255},
                                        {-0.5f, 0.5f, 0.0f, 255, 255, 255, 255}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        GfxBuffer* vertexBuffer = Buffer(kGfxBufferTargetVertex, vertices, sizeof(vertices), sizeof(QuadVertex));
        GfxBuffer* indexBuffer = Buffer(kGfxBufferTargetIndex, indices, sizeof(indices), 2);
        VertexChannelsInfo channels{};
        // Channel 0 carries the position and channel 3 the colour, both from stream 0. UNorm8
        // turns the byte 255 into 1.0 in the shader. Channels left zeroed are absent from the
        // vertex layout.
        channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
        channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 4;
        GfxBuffer* streams[1] = {vertexBuffer};
        const uint32_t strides[1] = {sizeof(QuadVertex)};
        device->DrawBuffers(indexBuffer, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1,
                            device->GetVertexDeclaration(channels));
        return Read(0, 0, kSize, kSize);
    }
    // The new buffer is kept in the fixture's list and released in TearDown, not after the draw.
    // Repeated draws in one test therefore add buffers until the test ends.
    GfxBuffer* Buffer(uint32_t target, const void* data, size_t size, uint32_t stride)
    {
        GfxBufferDesc desc;
        desc.size = static_cast<uint32_t>(size);
        desc.target = target;
        desc.stride = stride;
        GfxBuffer* buffer = device->CreateBuffer(desc);
        device->SetBufferData(buffer, data, size);
        buffers.push_back(buffer);
        return buffer;
    }
    static std::vector<uint8_t> Pixel(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        // Rows run from the bottom up with four bytes a pixel, so pixel (8, 8) starts at (8 * 16 +
        // 8) * 4 = 544. There is no range check: x and y must be below kSize, and the data must be
        // a full read of the target.
        const size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
        return std::vector<uint8_t>(pixels.begin() + i, pixels.begin() + i + 4);
    }

    // A quad over the middle of the target with texture coordinates 0 to 1 and white vertex colour,
    // drawn after the material's first pass; the target's pixels, bottom row first.
    std::vector<uint8_t> DrawMaterialQuad(Material& material, ShaderPassContext& context)
    {
        Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        device->SetWorldMatrix(Matrix4x4f::Identity);
        device->SetViewMatrix(Matrix4x4f::Identity);
        device->SetProjectionMatrix(Matrix4x4f::Identity);
        // Unlike DrawQuad, this goes through the material, so its keywords and property values are
        // combined with those of the context before the pass reaches the device. The context is
        // the caller's, and a test can pass the same one to several draws.
        EXPECT_TRUE(material.ApplyPass(*device, 0, 0, context));
        // DrawMaterialQuad needs texture coordinates, which QuadVertex lacks. The two floats
        // follow the colour at byte 16 and make the stride 24, which matches channel 4 below.
        struct UVVertex
        {
            float x, y, z;
            uint8_t r, g, b, a;
            float u, v;
        };
        const UVVertex vertices[4] = {{-0.5f, -0.5f, 0.0f, 255, 255, 255, 255, 0.0f, 0.0f},
                                      {0.5f, -0.5f, 0.0f, 255, 255, 255, 255, 1.0f, 0.0f},
                                      {0.5f, 0.5f, 0.0f, 255, 255, 255, 255, 1.0f, 1.0f},
                                      {-0.5f, 0.5f, 0.0f, 255, 255, 255, 255, 0.0f, 1.0f}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        GfxBuffer* vertexBuffer = Buffer(kGfxBufferTargetVertex, vertices, sizeof(vertices), sizeof(UVVertex));
        GfxBuffer* indexBuffer = Buffer(kGfxBufferTargetIndex, indices, sizeof(indices), 2);
        VertexChannelsInfo channels{};
        channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
        channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
        channels.channels[4] = ChannelInfo{0, 16, static_cast<uint8_t>(VertexFormat::Float32), 2};
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 4;
        GfxBuffer* streams[1] = {vertexBuffer};
        const uint32_t strides[1] = {sizeof(UVVertex)};
        device->DrawBuffers(indexBuffer, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1,
                            device->GetVertexDeclaration(channels));
        return Read(0, 0, kSize, kSize);
    }
    // Instance IDs of the objects that TearDown destroys. Materials made directly by a test have
    // to be added by hand, whereas shaders from NewShader are already here.
    std::vector<int32_t> made;
    // Buffers made through Buffer, released on the fixture's device while it still exists.
    std::vector<GfxBuffer*> buffers;
};

} // namespace

TEST_F(ShaderDrawTest, BuiltinUnlitShaderDrawsItsColourAndTheErrorShaderMagenta)
{
    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    ASSERT_TRUE(unlit.IsSupported());
    // The test holds its own reference to the sheet and gives it back with Release once the draw
    // is over. The pass only borrows it for the call.
    ShaderPropertySheet* sheet = QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader);
    sheet->SetVector(FastPropertyName::ToID("_Color"), Vector4f(0.2f, 0.4f, 0.8f, 1.0f), 0);
    const std::vector<uint8_t> drawn = DrawQuad(unlit, sheet);
    sheet->Release();
    // The colour components scale by 255: 0.2 gives 51, 0.4 gives 102 and 0.8 gives 204. The white
    // vertex colour leaves them as they are.
    EXPECT_EQ(Pixel(drawn, kSize / 2, kSize / 2), (std::vector<uint8_t>{51, 102, 204, 255}));
    EXPECT_EQ(Pixel(drawn, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0})) << "outside the quad";

    Shader& error = LoadBuiltin("Internal-ErrorShader.shader");
    ASSERT_NE(error.GetShaderLabShader(), nullptr);
    EXPECT_EQ(Pixel(DrawQuad(error, nullptr), kSize / 2, kSize / 2), (std::vector<uint8_t>{255, 0, 255, 255}));
}

TEST_F(ShaderDrawTest, ClearShaderHasEightPassesAndEveryBuiltinCompilesOnMesa)
{
    Shader& clear = LoadBuiltin("Internal-Clear.shader");
    ASSERT_TRUE(clear.IsSupported());
    EXPECT_EQ(clear.GetShaderLabShader()->GetSubShader(0).GetPassCount(), 8);
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
    {
        SCOPED_TRACE(source.resourceName);
        Shader& shader = LoadBuiltin(source.resourceName);
        ASSERT_TRUE(shader.IsSupported());
        // One place for each program slot, filled by SelectVariants. Starting from null makes an
        // untouched slot visible, and the vertex slot is asserted before it is dereferenced.
        SubProgram* variants[6] = {};
        ShaderPass* pass = shader.GetShaderLabShader()->GetSubShader(0).GetPass(0);
        // Selecting is what creates the GPU programs, since loading alone leaves them unmade. A
        // compile failure on this driver therefore shows here, either as a result other than Draw
        // or as an unsupported program.
        EXPECT_EQ(pass->SelectVariants(*device, &shader, ShaderKeywordSet(), variants), PassVariantSelection::Draw);
        ASSERT_NE(variants[kProgramSlotVertex], nullptr);
        EXPECT_TRUE(variants[kProgramSlotVertex]->GetGpuProgram()->IsSupported());
    }
}

// A built-in's variants of user keywords (the post-processing stack's, the plug-ins') are stored by
// name: in every pass, each keyword set drawn with chooses the variant of exactly that set after the
// shader is read back, and it compiles.
void ShaderDrawTest::ExpectEveryKeywordVariantCompiles(const char* resource)
{
    SCOPED_TRACE(resource);
    const BuiltinShaderSource& source = SourceNamed(resource);
    // SourceNamed falls back to the first source for an unknown name, so a misspelt resource would
    // otherwise test the wrong shader and pass. A failed ASSERT leaves just this helper, and the
    // caller's loop goes on to the next resource.
    ASSERT_STREQ(source.resourceName, resource);
    Shader& shader = LoadBuiltin(resource);
    ASSERT_TRUE(shader.IsSupported());
    const int32_t passCount = static_cast<int32_t>(source.passes.size());
    ASSERT_EQ(shader.GetShaderLabShader()->GetSubShader(0).GetPassCount(), passCount);
    for (int32_t passIndex = 0; passIndex < passCount; ++passIndex)
    {
        SCOPED_TRACE(passIndex);
        ShaderPass* pass = shader.GetShaderLabShader()->GetSubShader(0).GetPass(passIndex);
        const BuiltinShaderPass& written = source.passes[static_cast<size_t>(passIndex)];
        // The pass's own keywords form the first set, followed by those of its further variants. A
        // pass without variants is thus still checked once.
        std::vector<std::vector<std::string>> sets = {written.keywords};
        for (const BuiltinShaderPass::Variant& variant : written.variants)
            sets.push_back(variant.keywords);
        for (const std::vector<std::string>& names : sets)
        {
            ShaderKeywordSet keywords;
            for (const std::string& name : names)
                keywords.Enable(GetShaderGlobalKeywordMap()->Create(name.c_str()));
            SubProgram* variants[6] = {};
            ASSERT_EQ(pass->SelectVariants(*device, &shader, keywords, variants), PassVariantSelection::Draw);
            // A result of Draw is not enough here, because a missing variant would be covered by
            // the next best one and still draw. Requiring the same keyword set proves that this
            // very variant was stored and found again.
            EXPECT_EQ(variants[kProgramSlotVertex]->GetKeywords(), keywords) << names.size() << " keywords";
            EXPECT_TRUE(variants[kProgramSlotVertex]->GetGpuProgram()->IsSupported());
        }
    }
}

TEST_F(ShaderDrawTest, ThePostProcessingShadersKeepTheirUserKeywordVariantsAndEachCompilesOnMesa)
{
    // The loop goes through a helper that traces the resource and the pass index, so a failure
    // names the shader and pass although all of them share one test.
    for (const char* resource : {"PostProcessing-Uber.shader", "PostProcessing-LutGenerator.shader",
                                 "PostProcessing-Blit.shader", "PostProcessing-Bloom.shader",
                                 "PostProcessing-GrainGenerator.shader", "PostProcessing-FXAA.shader",
                                 "PostProcessing-EyeAdaptation.shader", "PostProcessing-TemporalAntialiasing.shader",
                                 "PostProcessing-DepthOfField.shader", "PostProcessing-Fog.shader",
                                 "PostProcessing-DebugViews.shader", "PostProcessing-AmbientOcclusion.shader",
                                 "PostProcessing-MotionBlur.shader", "PostProcessing-ScreenSpaceReflection.shader"})
        ExpectEveryKeywordVariantCompiles(resource);
}

// The glow's see-through and blur-direction variants and the screen effects' shaders.
TEST_F(ShaderDrawTest, ThePluginShadersKeepTheirKeywordVariantsAndEachCompilesOnMesa)
{
    for (const char* resource : {"Glow-Opaque.shader", "Glow-Transparent.shader", "Glow-Blur.shader", "Glow-Cut.shader",
                                 "Glow-Composite.shader", "ScreenEffects-MipWrite.shader", "ScreenEffects-MipRead.shader"})
        ExpectEveryKeywordVariantCompiles(resource);
}

TEST_F(ShaderDrawTest, TheUnlitVertexColourShadersInstancedVariantPassesTheCheckerAndCompilesOnMesa)
{
    const BuiltinShaderSource& source = SourceNamed("Unlit-VertexColor.shader");
    ASSERT_FALSE(source.passes[0].instancedSource.empty());
    std::string error;
    EXPECT_TRUE(ValidateGlslSource(source.passes[0].instancedSource, &error)) << error;
    // Shows that the checker is able to refuse something. Without this, a checker that accepted
    // any text would satisfy the expectation above.
    EXPECT_FALSE(ValidateGlslSource(kBrokenGlsl, &error)) << "the checker refuses what does not compile";
    Shader& shader = LoadBuiltin("Unlit-VertexColor.shader");
    ASSERT_TRUE(shader.IsSupported());
    ShaderPass* pass = shader.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    EXPECT_TRUE(pass->m_HasInstancingVariant);
    struct Case
    {
        const char* name;
        bool instanced;
    };
    // The same pass is asked twice, first without and then with the instancing keyword. The plain
    // request must not receive the instanced variant, which would cost it sixteen points for a
    // keyword nobody asked for.
    for (const Case& c : {Case{"the plain variant", false}, Case{"with \"INSTANCING_ON\"", true}})
    {
        SCOPED_TRACE(c.name);
        ShaderKeywordSet keywords;
        if (c.instanced)
            keywords.Enable(kKeywordInstancingOn);
        SubProgram* variants[6] = {};
        EXPECT_EQ(pass->SelectVariants(*device, &shader, keywords, variants), PassVariantSelection::Draw);
        ASSERT_NE(variants[kProgramSlotVertex], nullptr);
        EXPECT_TRUE(variants[kProgramSlotVertex]->GetKeywords().IsEnabled(kKeywordInstancingOn) == c.instanced);
        ASSERT_TRUE(variants[kProgramSlotVertex]->GetGpuProgram()->IsSupported());
        // The instanced variant's object matrices lie in a struct array of an instancing buffer.
        const GpuProgramParams* params = variants[kProgramSlotVertex]->GetParams();
        ASSERT_NE(params, nullptr);
        // Struct arrays are counted across the buffers bound whole, and the checks inside the loop
        // run for those found. The count afterwards matters because a variant without any array
        // would skip those checks unnoticed.
        int32_t arrays = 0;
        for (const GpuProgramParams::ConstantBuffer& buffer : params->GetConstantBuffers())
            if (buffer.boundWhole)
                for (const GpuProgramParams::StructParameter& array : buffer.structs)
                {
                    ++arrays;
                    EXPECT_EQ(array.elementCount, 2) << "as compiled first";
                    // One 4 x 4 matrix of four-byte floats takes 16 * 4 = 64 bytes, so the element
                    // holds the object matrix and nothing else, in line with the single member
                    // checked next.
                    EXPECT_EQ(array.stride, 64);
                    ASSERT_EQ(array.members.size(), 1u);
                    EXPECT_EQ(array.members[0].nameID, FastPropertyName::ToID("quarn_ObjectToWorldArray"));
                }
        EXPECT_EQ(arrays, c.instanced ? 1 : 0);
    }
}

// The request holds VARIANT_A and the unknown VARIANT_C. With the scoring checked in the
// PassProgram tests, {} gets 0, {A} gets 1 and {A, B} gets 1 - 16 = -15, so {A} must win in both
// stages.
TEST_F(ShaderDrawTest, TheBestVariantIsChosenForTheDrawKeywords)
{
    const std::string good = SourceNamed("Internal-ErrorShader.shader").passes[0].source;
    // The three variants share the same code, so they differ in keywords alone. The test reads the
    // chosen keyword set because the drawn pixels could not tell them apart.
    Shader& shader = LoadVariants({{good, {}}, {good, {"VARIANT_A"}}, {good, {"VARIANT_A", "VARIANT_B"}}});
    ASSERT_TRUE(shader.IsSupported());
    ShaderPass* pass = shader.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    SubProgram* variants[6] = {};
    ASSERT_EQ(pass->SelectVariants(*device, &shader, Keywords({"VARIANT_A", "VARIANT_C"}), variants),
              PassVariantSelection::Draw);
    EXPECT_EQ(variants[kProgramSlotVertex]->GetKeywords(), Keywords({"VARIANT_A"}));
    EXPECT_EQ(variants[kProgramSlotFragment]->GetKeywords(), Keywords({"VARIANT_A"}));
}

// A pass keeps its last selection for the next draw with the same keywords: other keywords, and a
// kept variant removed, must select again.
TEST_F(ShaderDrawTest, TheKeptSelectionFollowsTheKeywordsAndAVariantRemovedAfterIt)
{
    const std::string good = SourceNamed("Internal-ErrorShader.shader").passes[0].source;
    Shader& shader = LoadVariants({{good, {}}, {good, {"VARIANT_A"}}, {good, {"VARIANT_A", "VARIANT_B"}}});
    ASSERT_TRUE(shader.IsSupported());
    ShaderPass* pass = shader.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    struct Step
    {
        std::vector<const char*> asked;
        std::vector<const char*> chosen;
    };
    // The second step repeats the first and may be answered from the kept selection. The others
    // change the request, first to nothing, then to two keywords and back to one, so a selection
    // kept too long would return the keywords of the step before.
    const Step steps[] = {{{"VARIANT_A"}, {"VARIANT_A"}},
                          {{"VARIANT_A"}, {"VARIANT_A"}},
                          {{}, {}},
                          {{"VARIANT_A", "VARIANT_B"}, {"VARIANT_A", "VARIANT_B"}},
                          {{"VARIANT_A"}, {"VARIANT_A"}}};
    const auto keywords = [&](const std::vector<const char*>& names)
    {
        ShaderKeywordSet set;
        for (const char* name : names)
            set.Enable(GetShaderGlobalKeywordMap()->Create(name));
        return set;
    };
    SubProgram* variants[6] = {};
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(testing::Message() << "step " << i);
        ASSERT_EQ(pass->SelectVariants(*device, &shader, keywords(steps[i].asked), variants),
                  PassVariantSelection::Draw);
        EXPECT_EQ(variants[kProgramSlotVertex]->GetKeywords(), keywords(steps[i].chosen));
        EXPECT_EQ(variants[kProgramSlotFragment]->GetKeywords(), keywords(steps[i].chosen));
    }
    // The last step asked for VARIANT_A, so that selection is the one the pass holds now. The
    // variant is removed from both stages, and the same request is made again.
    dynamic_array<ShaderKeywordSet> removed(kMemTempAlloc);
    removed.push_back(Keywords({"VARIANT_A"}));
    for (int32_t slot : {kProgramSlotVertex, kProgramSlotFragment})
        pass->GetProgram(slot)->RemoveVariants(removed);
    // With {A} gone, {} scores 0 and {A, B} scores -15, so the variant without keywords has to be
    // chosen. An answer from the kept selection would point at a variant that was removed.
    ASSERT_EQ(pass->SelectVariants(*device, &shader, Keywords({"VARIANT_A"}), variants), PassVariantSelection::Draw);
    EXPECT_TRUE(variants[kProgramSlotVertex]->GetKeywords().IsEmpty()) << "the kept variant is gone: the next best";
    EXPECT_TRUE(variants[kProgramSlotFragment]->GetKeywords().IsEmpty());
}

TEST_F(ShaderDrawTest, AVariantThatFailsToCompileIsExcludedAndTheNextBestUsed)
{
    const std::string good = SourceNamed("Internal-ErrorShader.shader").passes[0].source;
    // The broken variant scores 1 for its own keyword against 0 for the plain one, so it is tried
    // first. This guarantees that the failure path runs rather than the good variant winning
    // outright.
    Shader& shader = LoadVariants({{good, {}}, {kBrokenGlsl, {"VARIANT_BROKEN"}}});
    ASSERT_TRUE(shader.IsSupported());
    ShaderPass* pass = shader.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    LogCapture capture;
    SubProgram* variants[6] = {};
    ASSERT_EQ(pass->SelectVariants(*device, &shader, Keywords({"VARIANT_BROKEN"}), variants),
              PassVariantSelection::Draw);
    EXPECT_TRUE(variants[kProgramSlotVertex]->GetKeywords().IsEmpty()) << "the next best variant";
    const core::string console = capture.GetConsoleText();
    EXPECT_NE(console.find("Creation of internal variant of shader 'Test/Variants' failed"), core::string::npos)
        << "the compile failure is printed with Mesa's info log: " << console.c_str();
    // A draw was still possible with the plain variant, so the shader is not queued for a recheck.
    // The queue is for shaders whose selection ended with nothing to draw.
    EXPECT_EQ(Shader::GetRecheckQueueSize(), 0u);
    // The failed variant is gone: the same request finds the good one at once.
    ASSERT_EQ(pass->SelectVariants(*device, &shader, Keywords({"VARIANT_BROKEN"}), variants),
              PassVariantSelection::Draw);
    // One of the two loaded variants remains. The failed one was taken out of the stage, so a
    // later draw does not try to compile it again.
    EXPECT_EQ(pass->GetProgram(kProgramSlotVertex)->GetVariantCount(), 1u);
}

TEST_F(ShaderDrawTest, AShaderWithNoVariantLeftDrawsNothingAndTheRecheckShowsTheDefaultForm)
{
    Shader& shader = LoadVariants({{kBrokenGlsl, {}}});
    // Loading alone does not reveal the broken code: the shader counts as supported until a draw
    // asks for its program.
    ASSERT_TRUE(shader.IsSupported());
    ShaderPass* pass = shader.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    LogCapture capture;
    SubProgram* variants[6] = {};
    // The single variant fails and no other is left to try, so the pass draws nothing and the
    // shader goes into the recheck queue. Its support flag changes when the queue is worked
    // through, not during the selection.
    EXPECT_EQ(pass->SelectVariants(*device, &shader, ShaderKeywordSet(), variants), PassVariantSelection::DrawNothing);
    EXPECT_EQ(Shader::GetRecheckQueueSize(), 1u);
    Shader::RecheckQueuedShaders();
    EXPECT_FALSE(shader.IsSupported());
    // An unsupported shader hands out the shared default form in place of its own, so code that
    // draws with it needs no special case.
    EXPECT_EQ(shader.GetShaderLabShader(), Shader::GetSharedDefaultForm());
    Shader::RecheckQueuedShaders();
    EXPECT_FALSE(shader.IsSupported()) << "the recheck keeps it so";
}

TEST_F(ShaderDrawTest, BadStoredInputIsLoggedOrIgnoredAndNeverStopsTheLoad)
{
    const std::string good = SourceNamed("Internal-ErrorShader.shader").passes[0].source;
    // Each case damages the form or the blob entry of an otherwise good shader through a plain
    // function, then states the message and the support flag expected after the load.
    struct Case
    {
        const char* what;
        void (*change)(SerializedShader& form, std::vector<uint8_t>& entry);
        const char* logged; // null: ignored without a message
        bool supported;
    };
    // A message and lost support are separate matters. A bad blob index or a cut entry is logged
    // and leaves the shader supported, while a mask bit without a program makes it unsupported. An
    // unknown pass or property type is passed over without a message checked here.
    const Case cases[] = {
        {"unknown pass type", [](SerializedShader& f, std::vector<uint8_t>&) {
             SerializedPass odd;
             odd.m_Type = 5;
             f.m_SubShaders[0].m_Passes.push_back(odd);
         }, nullptr, true},
        {"property type 7", [](SerializedShader& f, std::vector<uint8_t>&) {
             SerializedProperty odd;
             odd.m_Name = "_Odd";
             odd.m_Type = 7;
             f.m_PropInfo.m_Props.push_back(odd);
         }, nullptr, true},
        {"a program mask bit with no program", [](SerializedShader& f, std::vector<uint8_t>&) {
             f.m_SubShaders[0].m_Passes[0].m_ProgramMask |= 1u << kProgramSlotGeometry;
         }, "ERROR: Shader Shader is not supported on this GPU", false},
        {"a blob index past the entry count", [](SerializedShader& f, std::vector<uint8_t>&) {
             // The blob holds one entry, so index 7 lies past its end. Only the vertex stage is
             // changed, and the fragment stage still points at entry 0.
             f.m_SubShaders[0].m_Passes[0].programs[kProgramSlotVertex].m_SubPrograms[0].blobIndex = 7;
         }, "Failed to find expected binary shader data in 'Test/Bad'.", true},
        {"a blob entry cut inside a string", [](SerializedShader&, std::vector<uint8_t>& entry) {
             entry.resize(40); // inside the code text
         }, "Failed to load GpuProgram from binary shader data in 'Test/Bad'.", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Shader& shader = NewShader();
        SerializedShader& form = *shader.GetParsedForm();
        form.m_Name = "Test/Bad";
        SerializedPass pass;
        pass.m_ProgramMask = (1u << kProgramSlotVertex) | (1u << kProgramSlotFragment);
        for (int32_t slot : {kProgramSlotVertex, kProgramSlotFragment})
        {
            SerializedSubProgram program;
            program.blobIndex = 0;
            program.gpuProgramType = 4;
            pass.programs[slot].m_SubPrograms.push_back(program);
        }
        SerializedSubShader subShader;
        subShader.m_Passes.push_back(pass);
        form.m_SubShaders.push_back(subShader);
        // Both stages refer to this one entry, so cutting it short damages the vertex and the
        // fragment program together.
        std::vector<uint8_t> entry = MakeGlslBlobEntry(good, {});
        // The change has to run after the form and entry are complete, since the cases index into
        // them, and before the blob is made, which copies the entry's bytes.
        c.change(form, entry);
        const std::vector<uint8_t> blob = MakeProgramBlob({entry});
        shader.GetDecompressedBlob().assign(blob.begin(), blob.end());
        LogCapture capture;
        shader.PrepareLoadedData();
        shader.AwakeFromLoad(AwakeFromLoadMode::Default);
        EXPECT_EQ(shader.IsSupported(), c.supported);
        // Some messages reach the console text and others the captured entries, so both are joined
        // into one string and the search does not depend on the route a message took.
        core::string all = capture.GetConsoleText();
        for (const CapturedLogEntry& logged : capture.GetEntries())
            all += logged.message;
        if (c.logged != nullptr)
            EXPECT_NE(all.find(c.logged), core::string::npos) << all.c_str();
    }
}

TEST_F(ShaderDrawTest, ATruncatedRecordLoadsAsTheDefaultFormWithTheReadLogged)
{
    const BuiltinShaderSource& source = SourceNamed("Unlit-VertexColor.shader");
    Shader& written = NewShader();
    FillBuiltinShader(written, source);
    const std::vector<uint8_t> data = WriteBuiltinShaderData(written, source);
    // The cuts fall in the middle of the record, a few bytes before its end and inside its first
    // four bytes. They cover a loss after much was read as well as one where hardly anything was.
    for (size_t cut : {data.size() / 2, data.size() - 7, size_t{3}})
    {
        SCOPED_TRACE(cut);
        ByteBuffer bytes(kMemTempAlloc);
        bytes.assign(data.begin(), data.begin() + cut);
        // LoadBuiltin can't be used here because it expects every byte to be read. The calls are
        // the same, but the number of bytes read is left unchecked.
        Shader& shader = NewShader();
        LogCapture capture;
        ReadObject(shader, bytes);
        shader.PrepareLoadedData();
        shader.AwakeFromLoad(AwakeFromLoadMode::Default);
        EXPECT_FALSE(capture.GetEntries().empty() && capture.GetConsoleText().empty()) << "the cut is reported";
        // A partial read must not leave a half-filled form behind. The parsed form is gone
        // altogether, which sets this apart from a complete record with bad contents.
        EXPECT_EQ(shader.GetParsedForm(), nullptr);
    }
}

namespace
{
// The lookup is registered as a plain function pointer and carries no data of its own, so the
// shader it should find is passed through this variable. A test sets it before the lookup is used
// and clears it at the end, because the fixture destroys the shader afterwards.
Shader* s_ErrorShaderForLookup = nullptr;
// Answers for the error shader's name alone. Any other name gives null, as does the right name
// while no shader has been set.
Shader* LookUpErrorShader(const char* name)
{
    return std::strcmp(name, Shader::kErrorShaderName) == 0 ? s_ErrorShaderForLookup : nullptr;
}
} // namespace

TEST_F(ShaderDrawTest, AnUnusableShaderShowsTheErrorShaderAndDrawsMagenta)
{
    // The error shader has to be loaded and the lookup installed before the recheck, which is when
    // the default form is needed.
    s_ErrorShaderForLookup = &LoadBuiltin("Internal-ErrorShader.shader");
    Shader::SetShaderResourceLookup(&LookUpErrorShader);
    LogCapture capture;
    Shader& broken = LoadVariants({{kBrokenGlsl, {}}});
    SubProgram* variants[6] = {};
    // The result is ignored on purpose: the call is made for its effect of compiling the broken
    // variant and queuing the shader for the recheck below.
    broken.GetShaderLabShader()->GetSubShader(0).GetPass(0)->SelectVariants(*device, &broken, ShaderKeywordSet(),
                                                                            variants);
    Shader::RecheckQueuedShaders();
    EXPECT_FALSE(broken.IsSupported());
    EXPECT_EQ(broken.GetShaderLabShader(), s_ErrorShaderForLookup->GetShaderLabShader())
        << "the default form is the error shader's";
    // The broken shader is passed in, yet its first pass is now that of the error shader, so the
    // ordinary draw helper works and the centre is magenta.
    EXPECT_EQ(Pixel(DrawQuad(broken, nullptr), kSize / 2, kSize / 2), (std::vector<uint8_t>{255, 0, 255, 255}));
    // The default shaders are process-wide and would outlast this test. They are dropped before
    // the lookup and the variable are cleared, and before TearDown destroys the error shader they
    // came from.
    Shader::CleanupDefaultShaders();
    Shader::SetShaderResourceLookup(nullptr);
    s_ErrorShaderForLookup = nullptr;
}

// A pass whose vertex stage holds only {A} and whose fragment stage's {A} fails to compile: the
// retry drops {A} everywhere, which leaves the vertex stage empty and the pass broken, yet the next
// sweep succeeds, so the selection asks for the default shader, whose first pass then draws.
TEST_F(ShaderDrawTest, ASelectionLeftBrokenDrawsWithTheDefaultShadersFirstPassOrNothingWithoutOne)
{
    const std::string good = SourceNamed("Unlit-VertexColor.shader").passes[0].source;
    for (const bool withDefault : {true, false})
    {
        SCOPED_TRACE(withDefault ? "with the default shader" : "without one");
        Shader* errorShader = withDefault ? &LoadBuiltin("Internal-ErrorShader.shader") : nullptr;
        s_ErrorShaderForLookup = errorShader;
        Shader::SetShaderResourceLookup(&LookUpErrorShader);
        LogCapture capture;
        // The vertex stage has {A} alone, while the fragment stage has a broken {A} and a good {}.
        // The request is for A, so the broken fragment is tried first, and dropping {A} from both
        // stages leaves the vertex stage with nothing.
        Shader& shader = LoadStageVariants({{good, {"VARIANT_A"}}}, {{kBrokenGlsl, {"VARIANT_A"}}, {good, {}}});
        ASSERT_TRUE(shader.IsSupported());
        ShaderPass* pass = shader.GetShaderLabShader()->GetSubShader(0).GetPass(0);
        SubProgram* out[kProgramSlotCount] = {};
        ShaderPassApplyOptions options;
        // Has the pass report the program it applied for each slot, so the test can tell whose
        // programs reached the device and not just what colour they gave.
        options.programsOut = out;
        // Target and clear are written out here because DrawQuad expects an ordinary Draw, and
        // this selection ends in one of the two other results.
        Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        const PassVariantSelection selection =
            pass->ApplyForDraw(*device, &shader, Keywords({"VARIANT_A"}), nullptr, nullptr, options);
        EXPECT_TRUE(pass->IsBroken());
        EXPECT_EQ(Shader::GetRecheckQueueSize(), 0u) << "a selection that drew queues no recheck";
        if (!withDefault)
        {
            EXPECT_EQ(selection, PassVariantSelection::DrawNothing);
            // The slot is null when nothing is drawn, so a caller reading programsOut does not
            // mistake a selected but unusable program for one in use.
            EXPECT_EQ(out[kProgramSlotVertex], nullptr);
        }
        else
        {
            ASSERT_EQ(selection, PassVariantSelection::DrawDefaultShader);
            // The fallback uses the first variant of the default shader's first pass directly. The
            // keyword requested for the broken shader plays no part in choosing it.
            ShaderPass* fallback = errorShader->GetShaderLabShader()->GetActiveSubShader().GetPass(0);
            for (int32_t slot : {kProgramSlotVertex, kProgramSlotFragment})
                EXPECT_EQ(out[slot], fallback->GetProgram(slot)->GetVariant(0)) << "slot " << slot;
            EXPECT_NE(out[kProgramSlotVertex]->GetGpuProgram(), nullptr);
            // DrawBoundQuad applies no pass of its own, so the magenta can only come from the
            // fallback that ApplyForDraw bound.
            EXPECT_EQ(Pixel(DrawBoundQuad(), kSize / 2, kSize / 2), (std::vector<uint8_t>{255, 0, 255, 255}))
                << "the error shader's magenta";
        }
        // Done at the end of each round, because the second one must run without a default shader
        // and should not find the one from the first.
        Shader::CleanupDefaultShaders();
        Shader::SetShaderResourceLookup(nullptr);
        s_ErrorShaderForLookup = nullptr;
    }
}

TEST_F(ShaderDrawTest, MaterialsOfOneUnlitShaderEachDrawTheirOwnColour)
{
    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    ASSERT_TRUE(unlit.IsSupported());
    const int32_t color = FastPropertyName::ToID("_Color");
    Material* blue = Material::CreateMaterial("Blue", &unlit);
    Material* red = Material::CreateMaterial("Red", &unlit);
    made.push_back(blue->GetInstanceID());
    made.push_back(red->GetInstanceID());
    blue->SetColor(color, ColorRGBAf(0.2f, 0.4f, 0.8f, 1.0f));
    red->SetColor(color, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // One context serves the three draws. Blue is drawn again after red because both use the same
    // GPU program: if the device took its remembered uniforms for current, the third draw would
    // stay red.
    ShaderPassContext context;
    EXPECT_EQ(Pixel(DrawMaterialQuad(*blue, context), kSize / 2, kSize / 2), (std::vector<uint8_t>{51, 102, 204, 255}));
    EXPECT_EQ(Pixel(DrawMaterialQuad(*red, context), kSize / 2, kSize / 2), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(DrawMaterialQuad(*blue, context), kSize / 2, kSize / 2), (std::vector<uint8_t>{51, 102, 204, 255}))
        << "the first material again: the cached uniforms follow the material";
}

// The setters keep the value's place after a first set, and the device keeps the uniforms a program
// was last given: a set after a draw must still reach the next draw, with the same program and after
// another program drew in between.
TEST_F(ShaderDrawTest, AColourSetAfterADrawReachesTheNextDrawAlsoAfterAnotherProgramDrew)
{
    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    // Another program reading "_Color", its red and green swapped.
    Shader& swapped = LoadVariants({{std::string("#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\n"
                                                 "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                                 "#ifdef FRAGMENT\nuniform mediump vec4 _Color;\n"
                                                 "out mediump vec4 c;\n"
                                                 "void main() { c = vec4(_Color.g, _Color.r, _Color.b, 1.0); }\n"
                                                 "#endif\n"),
                                     {}}});
    ASSERT_TRUE(unlit.IsSupported());
    ASSERT_TRUE(swapped.IsSupported());
    const int32_t color = FastPropertyName::ToID("_Color");
    Material* material = Material::CreateMaterial("Set after draw", &unlit);
    Material* other = Material::CreateMaterial("Other program", &swapped);
    made.push_back(material->GetInstanceID());
    made.push_back(other->GetInstanceID());
    // The second program swaps red and green, so green set here is drawn as red. The pixel thus
    // proves both that the other program ran and that it received this material's value.
    other->SetColor(color, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // Two sets before the first draw: the later one must win, so blue is expected and not red.
    material->SetColor(color, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    material->SetColor(color, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    ShaderPassContext context;
    const auto center = [&](Material& drawn) { return Pixel(DrawMaterialQuad(drawn, context), kSize / 2, kSize / 2); };
    EXPECT_EQ(center(*material), (std::vector<uint8_t>{0, 0, 255, 255}));
    // Same material and same program as the draw before, with nothing but the value changed. A
    // comparison that looked at the program or the material alone would skip the upload and leave
    // the centre blue.
    material->SetColor(color, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(center(*material), (std::vector<uint8_t>{255, 0, 0, 255})) << "set after a draw, same program";
    EXPECT_EQ(center(*other), (std::vector<uint8_t>{255, 0, 0, 255}));
    material->SetColor(color, ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(center(*material), (std::vector<uint8_t>{255, 255, 0, 255})) << "set after another program drew";
    EXPECT_EQ(center(*material), (std::vector<uint8_t>{255, 255, 0, 255})) << "nothing set: the same colour";
    // This time the other program is the one coming back after an interruption. Its (0, 1, 1)
    // turns into (1, 0, 1) through the swap, hence magenta.
    other->SetColor(color, ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(center(*other), (std::vector<uint8_t>{255, 0, 255, 255}));
}

TEST_F(ShaderDrawTest, MaterialValuesOverrideGlobalsAndGlobalsFillWhatTheMaterialLacks)
{
    // The fragment shows two vectors: "_ShaderDrawTint" (no shader property) in red and green,
    // and "_MainTex_ST" in blue and alpha.
    Shader& shader = LoadVariants({{std::string("#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\n"
                                                "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                                "#ifdef FRAGMENT\nuniform mediump vec4 _ShaderDrawTint;\n"
                                                "uniform highp vec4 _MainTex_ST;\nout mediump vec4 c;\n"
                                                "void main() { c = vec4(_ShaderDrawTint.xy, _MainTex_ST.zw); }\n"
                                                "#endif\n"),
                                    {}}});
    ASSERT_TRUE(shader.IsSupported());
    const int32_t tint = FastPropertyName::ToID("_ShaderDrawTint");
    const int32_t mainTex = FastPropertyName::ToID("_MainTex");
    Material* material = Material::CreateMaterial("Globals", &shader);
    made.push_back(material->GetInstanceID());
    ShaderPassContext context;
    // The context's sheet plays the part of the global values. The material has no tint yet, so
    // the shader reads (0, 1) from here into red and green.
    context.properties.SetVector(tint, Vector4f(0.0f, 1.0f, 0.0f, 0.0f), 0);
    // The offset ends up in the last two components of "_MainTex_ST", which the shader shows in
    // blue and alpha. 0.5 * 255 = 127.5 is stored as 128 and 1.0 as 255.
    material->SetTextureOffset(mainTex, 0.5f, 1.0f);
    EXPECT_EQ(Pixel(DrawMaterialQuad(*material, context), kSize / 2, kSize / 2),
              (std::vector<uint8_t>{0, 255, 128, 255}))
        << "the global tint where the material has none; the material's offset";
    // Both places now hold a tint, and the material's (1, 0) must replace the global (0, 1). Blue
    // and alpha stay the same, so the offset is not disturbed by the new value.
    material->SetVector(tint, Vector4f(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Pixel(DrawMaterialQuad(*material, context), kSize / 2, kSize / 2),
              (std::vector<uint8_t>{255, 0, 128, 255}))
        << "the material's value over the global";
}

TEST_F(ShaderDrawTest, ApplyPassRestoresTheContextKeywordsAlsoWhenItFails)
{
    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    Material* material = Material::CreateMaterial("Keywords", &unlit);
    made.push_back(material->GetInstanceID());
    material->SetShaderKeywords("SHADER_DRAW_MATERIAL_KEYWORD");
    ShaderPassContext context;
    context.keywords = Keywords({"SHADER_DRAW_CONTEXT_KEYWORD"});
    // A copy taken before the call. The material's keywords are combined with the context's for
    // the pass, and the comparison shows that none of them stays behind in the caller's context.
    const ShaderKeywordSet before = context.keywords;
    EXPECT_TRUE(material->ApplyPass(*device, 0, 0, context));
    EXPECT_EQ(context.keywords, before);
    LogCapture capture;
    // The shader has no pass 9, so the call fails with a message. This way out has to leave the
    // context's keywords as they were just like the successful one.
    EXPECT_FALSE(material->ApplyPass(*device, 0, 9, context));
    EXPECT_EQ(context.keywords, before);
    EXPECT_TRUE(capture.HasEntryContaining("The material's shader has no pass 9"));
}

// The variant drawn answers the context's keywords and the material's together, whichever holds each.
TEST_F(ShaderDrawTest, ApplyPassDrawsTheVariantOfTheContextAndMaterialKeywordsTogether)
{
    const std::string magenta = SourceNamed("Internal-ErrorShader.shader").passes[0].source;
    // Makes a variant with its own colour by replacing the magenta constant in the error shader's
    // source. If that text is no longer there, the expectation fails and the source comes back
    // unchanged, so the cause is visible before the pixel comparisons fail.
    const auto coloured = [&](const char* colour)
    {
        std::string text = magenta;
        const std::string original = "vec4(1.0, 0.0, 1.0, 1.0)";
        const size_t at = text.find(original);
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? text : text.replace(at, original.size(), colour);
    };
    const char* const kContext = "SHADER_DRAW_KEYWORD_OF_CONTEXT";
    const char* const kMaterial = "SHADER_DRAW_KEYWORD_OF_MATERIAL";
    // Each combination of the two keywords has a colour of its own, so one pixel tells which
    // variant was drawn. With both keywords set, the last variant scores 2 and the single ones 1.
    // With one set, it scores 1 - 16 and loses.
    Shader& shader = LoadVariants({{coloured("vec4(0.0, 0.0, 0.0, 1.0)"), {}},
                                   {coloured("vec4(1.0, 0.0, 0.0, 1.0)"), {kContext}},
                                   {coloured("vec4(0.0, 1.0, 0.0, 1.0)"), {kMaterial}},
                                   {coloured("vec4(0.0, 0.0, 1.0, 1.0)"), {kContext, kMaterial}}});
    ASSERT_TRUE(shader.IsSupported());
    Material* material = Material::CreateMaterial("Keywords", &shader);
    made.push_back(material->GetInstanceID());
    struct Case
    {
        bool context;
        bool material;
        std::vector<uint8_t> pixel;
    };
    const Case cases[] = {{false, false, {0, 0, 0, 255}},
                          {true, false, {255, 0, 0, 255}},
                          {false, true, {0, 255, 0, 255}},
                          {true, true, {0, 0, 255, 255}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "context keyword " << c.context << ", material keyword " << c.material);
        // One material serves the four cases, so its keywords are assigned in each of them.
        // Setting them just where they are wanted would let the keyword of an earlier case carry
        // over.
        material->SetShaderKeywords(c.material ? kMaterial : "");
        ShaderPassContext context;
        if (c.context)
            context.keywords = Keywords({kContext});
        // Beyond the colour, the context must hold the same keywords after the draw. Otherwise the
        // material's keyword would leak into the next draw made with that context.
        const ShaderKeywordSet before = context.keywords;
        EXPECT_EQ(Pixel(DrawMaterialQuad(*material, context), kSize / 2, kSize / 2), c.pixel);
        EXPECT_EQ(context.keywords, before);
    }
}

namespace
{
// Called with a texture's instance ID when its facts are needed. An ID with no object and an
// object that is not a texture both make the cast null, and the function then returns false
// without touching facts.
bool ResolveTestTexture(int32_t textureInstanceID, ShaderTextureFacts& facts)
{
    const Texture* texture = dynamic_cast<const Texture*>(InstanceIDToObject(textureInstanceID));
    if (texture == nullptr)
        return false;
    facts = GetShaderTextureFacts(*texture);
    return true;
}

// Textures upload through the process-wide device and the pass binds them on it: the test's device
// stands there while the scope lives, and the scope's textures go before it leaves.
struct ProcessDeviceScope
{
    // The current device is saved before it is replaced, in the initializer, so that the
    // destructor can put it back.
    explicit ProcessDeviceScope(GfxDevice* device) : previous(GetUncheckedGfxDevice())
    {
        SetGfxDevice(device);
        SetSavedTextureResolver(&ResolveTestTexture);
    }
    // The order matters: the textures were uploaded through the device installed here, so they are
    // destroyed while it is still current. The resolver is cleared next, and the earlier device
    // returns last.
    ~ProcessDeviceScope()
    {
        for (int32_t id : textures)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        SetSavedTextureResolver(nullptr);
        SetGfxDevice(previous);
    }
    GfxDevice* previous;
    // IDs of the textures the scope destroys. They are kept apart from the fixture's made list,
    // which is emptied in TearDown, after this scope has ended and the process has its former
    // device back.
    std::vector<int32_t> textures;
};
} // namespace

TEST_F(ShaderDrawTest, ATexturedMaterialDrawsEachTexelOfAPointFilteredTexture)
{
    ProcessDeviceScope scope(device);
    Shader& unlit = LoadBuiltin("Unlit-TextureColor.shader");
    ASSERT_TRUE(unlit.IsSupported());
    // Bottom row first: red, green; then blue, white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The same texels are drawn from a texture with one level and from one with a mip chain. The
    // quad spreads 2 texels over 8 pixels, so it is magnified and both must show the full-size
    // level.
    for (int32_t flags : {0, static_cast<int32_t>(kTextureCreateMipmaps)})
    {
        SCOPED_TRACE(flags == 0 ? "one level" : "a mip chain");
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        scope.textures.push_back(texture->GetInstanceID());
        ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, flags, 1, -1));
        // Nearest filtering gives each pixel exactly one texel. Blending between neighbours would
        // mix the colours and make the exact comparisons below fail.
        texture->SetFilterMode(kTexFilterNearest);
        // Copies 2 * 2 texels of four bytes, 16 in all, into the first image and level.
        // UploadTexture must come after it, as it hands the pixels to the device.
        std::memcpy(texture->GetTextureDataForWrite()->GetImageData(0, 0), texels, sizeof(texels));
        texture->UploadTexture();
        Material* material = Material::CreateMaterial("Textured", &unlit);
        made.push_back(material->GetInstanceID());
        material->SetTexture(FastPropertyName::ToID("_MainTex"), texture->GetInstanceID());
        ShaderPassContext context;
        const std::vector<uint8_t> drawn = DrawMaterialQuad(*material, context);
        // The quad covers pixels 4 to 11 each way; one pixel inside each quadrant.
        EXPECT_EQ(Pixel(drawn, 5, 5), (std::vector<uint8_t>{255, 0, 0, 255}));
        // Pixel 10 has u = (10.5 - 4) / 8 = 0.81 and so falls in the right texel, while pixel 5
        // has 0.19 and falls in the left. The same holds for v, with the bottom row of texels
        // first.
        EXPECT_EQ(Pixel(drawn, 10, 5), (std::vector<uint8_t>{0, 255, 0, 255}));
        EXPECT_EQ(Pixel(drawn, 5, 10), (std::vector<uint8_t>{0, 0, 255, 255}));
        EXPECT_EQ(Pixel(drawn, 10, 10), (std::vector<uint8_t>{255, 255, 255, 255}));
        EXPECT_EQ(Pixel(drawn, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0})) << "outside the quad";
    }
}

// A sampler whose texture the material never sets reads the built-in default of its dimension: the
// 16 x 16 grey of 2D textures, over every pixel of the quad.
TEST_F(ShaderDrawTest, AMaterialWithNoTextureForASamplerDrawsTheDefaultTextureOfItsDimension)
{
    ProcessDeviceScope scope(device);
    CreateBuiltinTextures();
    // The built-in textures that exist are handed to the scope, which destroys them while the
    // test's device is current. A name that is not found is skipped.
    for (const char* name : {"QuarnNormalMap", "QuarnWhite", "QuarnBlack", "QuarnRandomRotation", "QuarnRed",
                             "QuarnGrey", "QuarnLinearGrey", "QuarnGrayscaleRamp", "QuarnHalo", "QuarnAttenuation",
                             "QuarnDefault2D", "QuarnDitherMask", "QuarnDitherMask2D", "QuarnNHxRoughness"})
        if (Texture2D* texture = FindBuiltinTexture(name))
            scope.textures.push_back(texture->GetInstanceID());
    // Declares the sampler as a 2D texture property, which is where the dimension of the default
    // texture comes from. The material is never given a texture for it.
    SerializedProperty unset;
    unset.m_Name = "_ShaderDrawUnset";
    unset.m_Type = static_cast<int32_t>(SerializedPropertyType::Texture);
    unset.m_DefTexture.m_TexDim = kTexDim2D;
    Shader& shader = LoadVariants({{std::string("#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\n"
                                                "in highp vec2 _glesMultiTexCoord0;\nout highp vec2 uv;\n"
                                                "void main() { uv = _glesMultiTexCoord0; gl_Position = _glesVertex; }\n"
                                                "#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _ShaderDrawUnset;\n"
                                                "in highp vec2 uv;\nout mediump vec4 c;\n"
                                                "void main() { c = texture(_ShaderDrawUnset, uv); }\n#endif\n"),
                                    {}}},
                                  {unset});
    ASSERT_TRUE(shader.IsSupported());
    Material* material = Material::CreateMaterial("Unset", &shader);
    made.push_back(material->GetInstanceID());
    ShaderPassContext context;
    const std::vector<uint8_t> drawn = DrawMaterialQuad(*material, context);
    // Runs after the pixels were read and before the scope destroys the textures, so the built-in
    // set is reset while its textures still exist.
    ResetBuiltinTextures();
    // Covers the quad's 64 pixels from 4 to 11 each way. Alpha is checked along with the colours,
    // and 128 in all four channels sets the default grey apart from both the cleared target and an
    // opaque grey.
    for (int32_t y = 4; y < 12; ++y)
        for (int32_t x = 4; x < 12; ++x)
        {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            EXPECT_EQ(Pixel(drawn, x, y), (std::vector<uint8_t>{128, 128, 128, 128}));
        }
    EXPECT_EQ(Pixel(drawn, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0})) << "outside the quad";
}

// The sprites' built-in shader: texel times the material's and the renderer's colours, premultiplied by
// alpha and blended over the target, the position mirrored by _Flip (a 2 x 2 point-filtered texture over
// the quad's four quadrants).
TEST_F(ShaderDrawTest, TheSpriteShaderTintsPremultipliesAndFlipsItsTexels)
{
    ProcessDeviceScope scope(device);
    Shader& sprites = LoadBuiltin("Sprites-Default.shader");
    ASSERT_TRUE(sprites.IsSupported());
    EXPECT_STREQ(sprites.GetName(), "Sprites/Default");
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    scope.textures.push_back(texture->GetInstanceID());
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1));
    texture->SetFilterMode(kTexFilterNearest);
    std::memcpy(texture->GetTextureDataForWrite()->GetImageData(0, 0), texels, sizeof(texels));
    texture->UploadTexture();
    struct Case
    {
        const char* name;
        Vector4f color, rendererColor, flip;
        std::vector<int> bottomLeft, bottomRight; // pixels (5, 5) and (10, 5)
    };
    // Mirroring in x puts the green texel on the left. It also reverses the quad's winding, so
    // this case would show nothing if the pass culled back faces. At half alpha, red becomes 1 *
    // 0.5 = 128 and alpha 128 as well, and the cleared target adds nothing.
    const Case cases[] = {
        {"the defaults draw the texels", {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"flipped in x", {1, 1, 1, 1}, {1, 1, 1, 1}, {-1, 1, 1, 1}, {0, 255, 0, 255}, {255, 0, 0, 255}},
        {"the renderer's colour tints", {1, 1, 1, 1}, {1, 0.5f, 1, 1}, {1, 1, 1, 1}, {255, 0, 0, 255}, {0, 128, 0, 255}},
        {"half alpha is premultiplied over black", {1, 1, 1, 0.5f}, {1, 1, 1, 1}, {1, 1, 1, 1}, {128, 0, 0, 128},
         {0, 128, 0, 128}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Material* material = Material::CreateMaterial("Sprite", &sprites);
        made.push_back(material->GetInstanceID());
        material->SetTexture(FastPropertyName::ToID("_MainTex"), texture->GetInstanceID());
        // Set only when it differs from white, as with _Flip further down. The first case
        // therefore draws with the values the shader itself declares and would fail if those
        // defaults were lost in loading.
        if (c.color != Vector4f(1, 1, 1, 1))
            material->SetColor(FastPropertyName::ToID("_Color"), ColorRGBAf(c.color.x, c.color.y, c.color.z, c.color.w));
        material->SetColor(FastPropertyName::ToID("_RendererColor"),
                           ColorRGBAf(c.rendererColor.x, c.rendererColor.y, c.rendererColor.z, c.rendererColor.w));
        if (c.flip != Vector4f(1, 1, 1, 1))
            material->SetVector(FastPropertyName::ToID("_Flip"), c.flip);
        ShaderPassContext context;
        const std::vector<uint8_t> drawn = DrawMaterialQuad(*material, context);
        for (const auto& [x, want] : {std::pair{5, c.bottomLeft}, std::pair{10, c.bottomRight}})
        {
            const std::vector<uint8_t> got = Pixel(drawn, x, 5);
            // One step of tolerance, since 0.5 * 255 = 127.5 may round to either neighbour. The
            // values are compared channel by channel so that a failure names the one that is off.
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(got[k], want[k], 1) << "pixel " << x << ",5 channel " << k;
        }
        EXPECT_EQ(Pixel(drawn, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0})) << "outside the quad";
    }
}

namespace
{
// Asks OpenGL itself rather than the device object, so a test sees the state that really applies
// and not what the device remembers having set.
GLint GetGLInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// A shader of one pass tagged as the shadow caster, its stages holding one plain GLSL variant.
Shader& MakeShadowCaster(Shader& shader)
{
    // The shader comes in from the caller, since this function stands outside the fixture and
    // can't register objects for destruction. It is filled in place, loaded and returned for
    // convenience.
    SerializedShader& form = *shader.GetParsedForm();
    form.m_Name = "Test/Caster";
    SerializedPass pass;
    pass.m_ProgramMask = (1u << kProgramSlotVertex) | (1u << kProgramSlotFragment);
    // This tag pair is what lets GetShadowCasterPass find the pass. It is part of the stored
    // state, so it has to be set before the load calls below.
    pass.m_State.m_Tags.tags[ShaderTag("LightMode").id] = ShaderTag("ShadowCaster").id;
    for (int32_t slot : {kProgramSlotVertex, kProgramSlotFragment})
    {
        // Both stages point at entry 0, the only one in the blob, because the GLSL source holds
        // the vertex and the fragment code together.
        SerializedSubProgram program;
        program.blobIndex = 0;
        program.gpuProgramType = 4;
        pass.programs[slot].m_SubPrograms.push_back(program);
    }
    SerializedSubShader subShader;
    subShader.m_Passes.push_back(pass);
    form.m_SubShaders.push_back(subShader);
    const std::vector<uint8_t> blob = MakeProgramBlob({MakeGlslBlobEntry(SourceNamed("Internal-ErrorShader.shader").passes[0].source, {})});
    shader.GetDecompressedBlob().assign(blob.begin(), blob.end());
    shader.PrepareLoadedData();
    shader.AwakeFromLoad(AwakeFromLoadMode::Default);
    return shader;
}

// Makes the fixture's device the process's one for the length of a test.
class ScopedGfxDevice
{
public:
    // Lighter than ProcessDeviceScope: it swaps the device and restores it, with no texture
    // resolver and no textures to destroy, which is enough for a test that samples nothing.
    explicit ScopedGfxDevice(GfxDevice* device) : m_Saved(GetUncheckedGfxDevice()) { SetGfxDevice(device); }
    ~ScopedGfxDevice() { SetGfxDevice(m_Saved); }
    // A copy would restore the saved device a second time when it is destroyed, possibly while the
    // first scope is still meant to be active.
    ScopedGfxDevice(const ScopedGfxDevice&) = delete;
    ScopedGfxDevice& operator=(const ScopedGfxDevice&) = delete;

private:
    GfxDevice* m_Saved;
};
} // namespace

TEST_F(ShaderDrawTest, PassSupportNamesMissingStagesAndChecksBlendingAgainstTheDevice)
{
    // A bare pass without programs. It belongs to no shader, so the test gives up its reference
    // with Release once it is done.
    ShaderPass* empty = ShaderPass::Create(ShaderPassKind::Normal);
    empty->m_Name = "Lonely";
    {
        LogCapture capture;
        EXPECT_FALSE(empty->IsSupported("Test/Empty", GetGraphicsCaps()));
        EXPECT_EQ(capture.GetConsoleText(),
                  core::string("WARNING: Shader Unsupported: 'Test/Empty' - Pass 'Lonely' has no vertex shader\n"));
    }
    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    ShaderPass* pass = unlit.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    // Borrows the vertex program of a loaded shader. With that stage filled the message moves on
    // to the fragment stage, which shows that the stages are checked in this order and that the
    // first gap ends the check.
    empty->SetProgram(kProgramSlotVertex, pass->GetProgram(kProgramSlotVertex));
    {
        LogCapture capture;
        EXPECT_FALSE(empty->IsSupported("Test/Empty", GetGraphicsCaps()));
        EXPECT_EQ(capture.GetConsoleText(),
                  core::string("WARNING: Shader Unsupported: 'Test/Empty' - Pass 'Lonely' has no fragment shader\n"));
    }
    empty->Release();
    // A grab pass runs no programs, so the lack of both stages does not count against it.
    ShaderPass* grab = ShaderPass::Create(ShaderPassKind::Grab);
    EXPECT_TRUE(grab->IsSupported("Test/Grab", GetGraphicsCaps()));
    grab->Release();

    struct Case
    {
        const char* name;
        float colourOp, alphaOp;
        bool minMax, logic, advanced;
        bool supported;
    };
    // The cases tie operations 3 and 4 to min-max support, 5 and 20 to logic support and 22 to
    // advanced support. Where a case must fail for a missing feature, the other flags are switched
    // on, so the missing one alone decides. Operation 22 is also refused, with the device's
    // support present, when colour and alpha differ.
    const Case cases[] = {
        {"add", 0, 0, false, false, false, true},
        {"max colour without min-max", 4, 0, false, true, true, false},
        {"max alpha without min-max", 0, 3, false, true, true, false},
        {"max with min-max", 4, 4, true, false, false, true},
        {"logic without logic ops", 5, 5, true, false, true, false},
        {"logic with logic ops", 20, 0, false, true, false, true},
        {"advanced with matching alpha", 22, 22, false, false, true, true},
        {"advanced with alpha 0", 22, 0, true, true, true, false},
        {"advanced without the device's support", 22, 22, true, true, false, false},
        {"advanced alpha alone", 0, 22, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedShaderState state;
        state.rtBlend[0].blendOp.val = c.colourOp;
        state.rtBlend[0].blendOpAlpha.val = c.alphaOp;
        dynamic_array<int32_t> referenced(kMemTempAlloc);
        // Rebuilds the state of the loaded pass in place. Its programs stay, so the missing-stage
        // checks pass and the result depends on the blend operations alone.
        pass->m_State.Build(state, referenced);
        // A local record with just the three blend flags set. The process's own caps are not
        // touched, and nothing has to be put back.
        GraphicsCaps caps;
        caps.m_HasBlendMinMax = c.minMax;
        caps.m_HasBlendLogicOps = c.logic;
        caps.m_HasBlendAdvanced = c.advanced;
        LogCapture capture;
        EXPECT_EQ(pass->IsSupported("Test/Blend", caps), c.supported);
        EXPECT_TRUE(capture.GetConsoleText().empty()) << "blending limits fail silently";
    }
}

TEST_F(ShaderDrawTest, AGrabPassDrawsNothingAndEveryApplicationCountsAPassChange)
{
    ShaderPass* grab = ShaderPass::Create(ShaderPassKind::Grab);
    // A non-null value that is compared but never dereferenced. It fills the six slots beforehand,
    // so the nulls expected afterwards prove that ApplyForDraw cleared them itself.
    SubProgram* marker = reinterpret_cast<SubProgram*>(&grab);
    SubProgram* out[kProgramSlotCount] = {marker, marker, marker, marker, marker, marker};
    ShaderPassApplyOptions options;
    options.programsOut = out;
    const uint32_t before = device->GetStats().setPassCalls;
    EXPECT_EQ(grab->ApplyForDraw(*device, nullptr, ShaderKeywordSet(), nullptr, nullptr, options),
              PassVariantSelection::DrawNothing);
    for (SubProgram* program : out)
        EXPECT_EQ(program, nullptr);
    grab->Release();

    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    ShaderPass* pass = unlit.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    EXPECT_EQ(pass->ApplyForDraw(*device, &unlit, ShaderKeywordSet(), nullptr, nullptr, options),
              PassVariantSelection::Draw);
    EXPECT_NE(out[kProgramSlotVertex], nullptr);
    // Two applications since the count was taken: the grab pass, although it drew nothing, and the
    // ordinary pass.
    EXPECT_EQ(device->GetStats().setPassCalls, before + 2);
}

TEST_F(ShaderDrawTest, WithoutTheStencilFlagOnlyTheReferenceReachesTheDevice)
{
    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    ShaderPass* pass = unlit.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    SerializedShaderState state;
    state.stencilRef.val = 7.0f;
    dynamic_array<int32_t> referenced(kMemTempAlloc);
    pass->m_State.Build(state, referenced);
    // A state the pass itself does not have: the Greater comparison on both faces. It serves as a
    // marker, so reading GL_STENCIL_FUNC later tells whether this object or the pass's own state
    // is in force.
    StencilStateDesc earlier;
    earlier.stencilEnable = true;
    earlier.front.func = CompareFunction::Greater;
    earlier.back.func = CompareFunction::Greater;
    const DeviceStencilState* earlierState = device->CreateStencilState(earlier);
    for (bool applyStencil : {false, true})
    {
        SCOPED_TRACE(applyStencil ? "stencil state set" : "reference only");
        // Put back at the start of each round with reference 3. A 7 read afterwards must then come
        // from the pass, in the round without the flag as well.
        device->SetStencilState(earlierState, 3);
        ShaderPassApplyOptions options;
        options.applyStencilState = applyStencil;
        ASSERT_EQ(pass->ApplyForDraw(*device, &unlit, ShaderKeywordSet(), nullptr, nullptr, options),
                  PassVariantSelection::Draw);
        EXPECT_EQ(GetGLInt(GL_STENCIL_REF), 7);
        // Without the flag the marker comparison must still be there, and with it the pass's own
        // must have replaced it. One comparison covers both rounds, since the left side has to be
        // the opposite of applyStencil.
        EXPECT_EQ(GetGLInt(GL_STENCIL_FUNC) == GL_GREATER, !applyStencil) << "the earlier state object stays";
    }
}

TEST_F(ShaderDrawTest, PassApplicationUsesTheCachedStatesOfTheMaterialsHash)
{
    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    ShaderPass* pass = unlit.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    const int32_t cull = FastPropertyName::ToID("_TestCull");
    SerializedShaderState state;
    // Culling takes its value from a property instead of a constant, so the state depends on the
    // sheet it is resolved with and one pass can have several prepared states.
    state.culling.name = "_TestCull";
    dynamic_array<int32_t> referenced(kMemTempAlloc);
    pass->m_State.Build(state, referenced);
    dynamic_array<int32_t> shaderWide(kMemTempAlloc);
    // Declared, so the cache is used rather than a resolution at draw time.
    ShaderPropertySheet* declared = QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader);
    declared->SetFloat(cull, 0, 0.0f);
    pass->m_State.CollectPropertyIds(*declared, shaderWide);
    ASSERT_FALSE(pass->m_State.UsesUndeclaredProperties());
    declared->SetFloat(cull, 0, 1.0f); // front
    // The sheet holds 1 when the state for hash 11 is prepared and 2 for hash 22. Each prepared
    // state keeps the value of its moment, although the same sheet is changed in between.
    ASSERT_TRUE(pass->m_State.PrepareStates(*device, 11, declared, nullptr));
    declared->SetFloat(cull, 0, 2.0f); // back
    ASSERT_TRUE(pass->m_State.PrepareStates(*device, 22, declared, nullptr));
    struct Case
    {
        uint32_t hash;
        GLint face;
    };
    // Hash 22 gives back faces and 11 gives front faces, though the sheet says back throughout the
    // loop. Hash 99 was never prepared, and front faces there show that even then nothing is
    // resolved from the sheet at draw time.
    for (const Case& c : {Case{22, GL_BACK}, Case{11, GL_FRONT}, Case{99, GL_FRONT}})
    {
        SCOPED_TRACE(c.hash);
        ShaderPassApplyOptions options;
        options.stateHash = c.hash;
        // The sheet's value (back) would win if the states were resolved now.
        ASSERT_EQ(pass->ApplyForDraw(*device, &unlit, ShaderKeywordSet(), declared, nullptr, options),
                  PassVariantSelection::Draw);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_EQ(GetGLInt(GL_CULL_FACE_MODE), c.face);
    }
    declared->Release();
}

TEST_F(ShaderDrawTest, TheStateKeyFollowsThePassTheKeywordsAndTheValuesTheVariantReads)
{
    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    ShaderPass* pass = unlit.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    // A second load of the same resource gives a pass with equal contents but its own identity.
    // The keys must still differ, so the key is more than a hash of what the pass contains.
    Shader& other = LoadBuiltin("Unlit-VertexColor.shader");
    ShaderPass* otherPass = other.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    ShaderPropertySheet* sheet = QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader);
    sheet->SetVector(FastPropertyName::ToID("_Color"), Vector4f(0.2f, 0.4f, 0.8f, 1.0f), 0);
    const uint32_t base = pass->ComputeStateKey(*device, ShaderKeywordSet(), sheet);
    EXPECT_EQ(pass->ComputeStateKey(*device, ShaderKeywordSet(), sheet), base);
    EXPECT_NE(otherPass->ComputeStateKey(*device, ShaderKeywordSet(), sheet), base) << "another pass";
    EXPECT_NE(pass->ComputeStateKey(*device, Keywords({"KEY_TEST_A"}), sheet), base) << "other keywords";
    // The key follows the values that the chosen variant reads, not the whole sheet. An unrelated
    // property must leave it alone, or draws that are in fact the same would get different keys.
    sheet->SetFloat(FastPropertyName::ToID("_NotReadByTheProgram"), 0, 5.0f);
    EXPECT_EQ(pass->ComputeStateKey(*device, ShaderKeywordSet(), sheet), base) << "a value no variant reads";
    // Changes red from 0.2 to 0.9 and leaves the rest. The program reads "_Color", so one changed
    // component has to be enough for a new key.
    sheet->SetVector(FastPropertyName::ToID("_Color"), Vector4f(0.9f, 0.4f, 0.8f, 1.0f), 0);
    EXPECT_NE(pass->ComputeStateKey(*device, ShaderKeywordSet(), sheet), base) << "a value the variant reads";
    sheet->Release();
}

TEST_F(ShaderDrawTest, TheProgramKeyIsTheShadowCastersKeyWithTheInstancingKeywordItDrawsWith)
{
    ScopedGfxDevice current(device);
    // AcquireSharedMaterialData takes no device, so the process's device has to be the fixture's
    // for the key to be comparable with the one computed below.
    Shader& caster = MakeShadowCaster(NewShader());
    ShaderPass* pass = caster.GetShadowCasterPass();
    ASSERT_NE(pass, nullptr);
    Material* material = Material::CreateMaterial("Caster", &caster);
    made.push_back(material->GetInstanceID());
    GraphicsCaps& caps = GetGraphicsCaps();
    // The loop edits the process-wide caps record, so the original bits are kept for the line
    // after it. There is no ASSERT inside the loop, which would return from the test and skip the
    // restoration.
    const uint32_t savedShaderCaps = caps.m_ShaderCaps;
    struct Case
    {
        const char* name;
        bool deviceInstancing, materialInstancing, instancingVariant, proceduralVariant;
        int32_t keyword; // -1: none added
    };
    // Without instancing on the device no keyword is added. With it, a material that allows
    // instancing and a pass with that variant get the instancing keyword. If either is lacking,
    // the procedural keyword is used where its variant exists, and nothing is added otherwise.
    const Case cases[] = {
        {"no instancing on the device", false, true, true, true, -1},
        {"instancing variant", true, true, true, true, kKeywordInstancingOn},
        {"material without instancing", true, false, true, true, kKeywordProceduralInstancingOn},
        {"no instancing variant", true, true, false, true, kKeywordProceduralInstancingOn},
        {"neither variant", true, true, false, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sets or clears the instancing bit alone and takes the others from the saved value, so a
        // case does not inherit what the one before it changed.
        caps.m_ShaderCaps = c.deviceInstancing ? (savedShaderCaps | kShaderCapsInstancing)
                                               : (savedShaderCaps & ~static_cast<uint32_t>(kShaderCapsInstancing));
        pass->m_HasInstancingVariant = c.instancingVariant;
        pass->m_HasProceduralInstancingVariant = c.proceduralVariant;
        material->SetEnableInstancingVariants(c.materialInstancing);
        SharedMaterialData* data = material->AcquireSharedMaterialData();
        // Starts from the keywords stored in the shared data, which do not include the added one,
        // and enables it on a copy. The key is then recomputed with the same properties and must
        // match the stored one.
        ShaderKeywordSet expected = data->keywords;
        if (c.keyword >= 0)
            expected.Enable(c.keyword);
        EXPECT_EQ(data->programKey, pass->ComputeStateKey(*device, expected, &data->properties));
        data->Release();
    }
    caps.m_ShaderCaps = savedShaderCaps;

    Material* plain = Material::CreateMaterial("Plain", &LoadBuiltin("Unlit-VertexColor.shader"));
    made.push_back(plain->GetInstanceID());
    // Acquired data is a reference that the test has to release, as in the loop above.
    SharedMaterialData* data = plain->AcquireSharedMaterialData();
    EXPECT_EQ(data->programKey, 0u) << "a shader without a shadow caster";
    data->Release();
}

TEST_F(ShaderDrawTest, AMaterialNamingMoreKeywordsThanFitLogsWithItsIDAndSetsOnlyPlacedOnes)
{
    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    // A global map of the shader's own, so that filling it leaves the process's map alone.
    ShaderGlobalKeywordMap ownGlobal;
    ShaderKeywordSpace& space = unlit.GetKeywordSpace();
    ShaderGlobalKeywordMap* const processGlobal = space.globalMap;
    // Must be undone before the test returns: ownGlobal is a local variable, while the shader
    // lives on until TearDown and would keep a pointer to it.
    space.globalMap = &ownGlobal;
    Material* material = Material::CreateMaterial("Crowded", &unlit);
    std::string names;
    // 400 distinct names separated by spaces, more than a map can place. 256 of them fit, CROWD_0
    // to CROWD_255, and the remaining 400 - 256 = 144 are the ones the message counts.
    for (int32_t i = 0; i < 400; ++i)
        names += (i == 0 ? "" : " ") + std::string("CROWD_") + std::to_string(i);
    {
        LogCapture capture;
        material->SetShaderKeywords(names.c_str());
        bool logged = false;
        // Finds the message first and then checks that it carries the material's ID, so a warning
        // without its object leaves logged false.
        for (const CapturedLogEntry& entry : capture.GetEntries())
            if (entry.message.find("144 keywords from 'CROWD_256' on are not set") != core::string::npos)
                logged = entry.instanceID == material->GetInstanceID();
        EXPECT_TRUE(logged);
    }
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    // The set is filled to the last place and no further. CROWD_255 sits at the highest index,
    // which shows that names are placed in order and the overflow displaces none of them.
    EXPECT_EQ(data->keywords.Count(), kShaderGlobalKeywordCount);
    EXPECT_EQ(ownGlobal.Find("CROWD_255"), kShaderGlobalKeywordCount - 1);
    data->Release();
    ShaderPassContext context;
    EXPECT_TRUE(material->IsKeywordEnabled("CROWD_399")) << "the names stay on the material";
    EXPECT_TRUE(material->ApplyPass(*device, 0, 0, context));
    // Destroyed here and not through made, because its keyword indices come from the local map. It
    // is gone before the shader gets the process's map back.
    DestroySingleObject(material);
    space.globalMap = processGlobal;
}

TEST_F(ShaderDrawTest, AVariantCollectionCompilesItsVariantsOnceUnlessForced)
{
    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    ASSERT_TRUE(unlit.IsSupported());
    ShaderPass* pass = unlit.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    SubProgram* vertex = pass->GetProgram(kProgramSlotVertex)->GetVariant(0);
    ASSERT_EQ(vertex->GetGpuProgram(), nullptr) << "programs are made at first use";

    ShaderVariantCollection* collection = Object::Produce<ShaderVariantCollection>();
    collection->Reset();
    made.push_back(collection->GetInstanceID());
    // Three variants of one shader: the pass's real light mode, a pass type past the largest one,
    // and a valid type that the pass does not have. All three are stored and counted, but only the
    // first can match a pass.
    collection->Add(&unlit, "", pass->m_LightModeIndex);
    collection->Add(&unlit, "", ShaderVariantCollection::kMaxPassType + 1);
    collection->Add(&unlit, "", pass->m_LightModeIndex == 0 ? 1 : 0);
    ASSERT_EQ(collection->GetShaders().size(), 1u) << "one entry per shader";
    EXPECT_EQ(collection->GetVariantCount(), 3);

    const uint32_t before = device->GetStats().setPassCalls;
    collection->WarmUp(*device, false);
    // One pass application for three stored variants. The two whose type matches no pass are
    // skipped without a draw or an error.
    EXPECT_EQ(device->GetStats().setPassCalls, before + 1) << "only the pass of the listed light mode";
    ASSERT_NE(vertex->GetGpuProgram(), nullptr);
    EXPECT_TRUE(vertex->GetGpuProgram()->IsSupported());
    EXPECT_TRUE(collection->IsWarmedUp());
    collection->WarmUp(*device, false);
    EXPECT_EQ(device->GetStats().setPassCalls, before + 1) << "warm already";
    collection->WarmUp(*device, true);
    EXPECT_EQ(device->GetStats().setPassCalls, before + 2) << "forced";
    // No frame was open when WarmUp was called, so it opened one for its draws and has to close it
    // again. Otherwise the caller would find itself inside a frame it never began.
    EXPECT_FALSE(device->IsInsideFrame()) << "the frame the warm-up began is ended";
    EXPECT_TRUE(device->GetApi().CheckErrors("variant warm-up", __FILE__, __LINE__));
}

// An instancing variant is warmed with its batch's instance counts (the per-instance array of its
// instancing buffer holds 100): 32, 64, then 100; a plain variant, or a pass without an instancing
// variant, draws the triangle once.
TEST_F(ShaderDrawTest, AnInstancingVariantIsWarmedWithDoublingInstanceCountsUpToItsBatch)
{
    ASSERT_NE(GetGraphicsCaps().m_ShaderCaps & kShaderCapsInstancing, 0u);
    // The array length is what sets the batch size: quarn_Instances holds 100 elements. Both
    // variants are made from this text, so the keyword is the only difference between them.
    const std::string instanced = "#version 300 es\n#ifdef VERTEX\n"
                                  "struct QuarnInstance { highp vec4 offset; };\n"
                                  "layout(std140) uniform QuarnInstancing_PerDraw0 { QuarnInstance quarn_Instances[100]; };\n"
                                  "in highp vec4 _glesVertex;\n"
                                  "void main() { gl_Position = _glesVertex + quarn_Instances[gl_InstanceID].offset; }\n"
                                  "#endif\n#ifdef FRAGMENT\nout mediump vec4 c;\nvoid main() { c = vec4(1.0); }\n"
                                  "#endif\n";
    struct Case
    {
        const char* keywords;
        bool instancingVariant;
        std::vector<uint32_t> instances; // per draw
    };
    // Doubling from 32 gives 32 and 64, and the next step of 128 is cut to the 100 that the array
    // can hold. The last case asks for the keyword while the pass says it has no instancing
    // variant, so a single plain draw is expected.
    const Case cases[] = {
        {"", true, {1}},
        {"INSTANCING_ON", true, {32, 64, 100}},
        {"INSTANCING_ON", false, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.keywords) + (c.instancingVariant ? ", instancing variant" : ", none"));
        Shader& shader = LoadVariants({{instanced, {}}, {instanced, {"INSTANCING_ON"}}});
        ASSERT_TRUE(shader.IsSupported());
        ShaderPass* pass = shader.GetShaderLabShader()->GetSubShader(0).GetPass(0);
        // Overwrites what loading found out about the pass, so that the same shader serves the
        // cases with and without an instancing variant.
        pass->m_HasInstancingVariant = c.instancingVariant;
        ShaderVariantCollection* collection = Object::Produce<ShaderVariantCollection>();
        collection->Reset();
        made.push_back(collection->GetInstanceID());
        collection->Add(&shader, c.keywords, pass->m_LightModeIndex);
        // Copied by value, since the warm-up goes on changing the device's counters and a
        // reference would leave nothing to compare with.
        const GfxDeviceStats before = device->GetStats();
        collection->WarmUp(*device, false);
        const GfxDeviceStats& after = device->GetStats();
        // Each draw is one triangle for each instance, so the counts add up to 3 * (32 + 64 + 100)
        // = 588 vertices for the instanced case and 3 for a plain one.
        uint32_t vertices = 0;
        for (uint32_t n : c.instances)
            vertices += 3 * n;
        EXPECT_EQ(after.drawCalls - before.drawCalls, c.instances.size());
        EXPECT_EQ(after.vertices - before.vertices, vertices);
        // A count left on the device would turn the next ordinary draw into an instanced one.
        EXPECT_EQ(device->GetInstanceCount(), 0u) << "set back after the warm-up";
    }
    EXPECT_TRUE(device->GetApi().CheckErrors("instanced warm-up", __FILE__, __LINE__));
}

TEST_F(ShaderDrawTest, AVariantCollectionSurvivesAWriteAndReadWithItsKeywordsAndPassTypes)
{
    Shader& unlit = LoadBuiltin("Unlit-VertexColor.shader");
    ShaderVariantCollection* collection = Object::Produce<ShaderVariantCollection>();
    collection->Reset();
    made.push_back(collection->GetInstanceID());
    // Two variants of the same shader that differ in both keywords and pass type. A mix-up of
    // their order or a dropped field therefore shows in the checks on the copy.
    collection->Add(&unlit, "FOG_LINEAR INSTANCING_ON", 4);
    collection->Add(&unlit, "", 0);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*collection, bytes);
    ShaderVariantCollection* copy = Object::Produce<ShaderVariantCollection>();
    copy->Reset();
    made.push_back(copy->GetInstanceID());
    EXPECT_EQ(ReadObject(*copy, bytes), bytes.size());
    ASSERT_EQ(copy->GetShaders().size(), 1u);
    // The reference to the shader is stored as an ID and has to lead the copy to the very shader
    // that is already loaded, not to a second one.
    EXPECT_EQ(copy->GetShaders()[0].shader.GetInstanceID(), unlit.GetInstanceID());
    ASSERT_EQ(copy->GetShaders()[0].variants.size(), 2u);
    EXPECT_EQ(copy->GetShaders()[0].variants[0].keywords, "FOG_LINEAR INSTANCING_ON");
    EXPECT_EQ(copy->GetShaders()[0].variants[0].passType, 4);
    // A collection that was just read counts as cold, so its first WarmUp goes through its
    // variants.
    EXPECT_FALSE(copy->IsWarmedUp());
}
