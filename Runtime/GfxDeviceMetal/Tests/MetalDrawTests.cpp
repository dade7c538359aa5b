// The Metal device's draws and draw state on the stand-in's records: what each draw encodes, the
// statistics it adds, and which state calls reach the encoder (only what the encoder lacks).
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalProgramTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace MetalDrawTests
{
constexpr uint32_t kMetalTriangle = 3;
constexpr uint32_t kIndexUInt16 = 0;
constexpr uint32_t kIndexUInt32 = 1;

class MetalDrawTest : public MetalProgramFixture
{
protected:
    void SetUp() override
    {
        MetalProgramFixture::SetUp();
        GpuProgram* programs[kShaderStageCount] = {};
        programs[static_cast<int32_t>(ShaderStage::Vertex)] =
            Make(GpuProgramMetal::kVertexProgramType, HeaderBlob(2, "vert", "vertex float4 vert() { return 0; }\n"));
        programs[static_cast<int32_t>(ShaderStage::Fragment)] =
            Make(24, HeaderBlob(2, "frag", "fragment half4 frag() { return 0; }\n"));
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* values[kShaderStageCount] = {};
        device->SetShadersWorker(programs, parameters, values);
        VertexChannelsInfo channels{};
        channels.channels[0] = ChannelInfo{0, 0, 0, 3}; // three floats at the start of stream 0
        declaration = device->GetVertexDeclaration(channels);
        vertices = MakeBuffer(kGfxBufferTargetVertex, 16, 256);
    }
    void TearDown() override
    {
        for (GfxBuffer* buffer : m_Buffers)
            device->ReleaseBuffer(buffer);
        MetalProgramFixture::TearDown();
    }
    GfxBuffer* MakeBuffer(uint32_t target, uint32_t stride, uint32_t size)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.stride = stride;
        GfxBuffer* buffer = device->CreateBuffer(desc);
        std::vector<uint8_t> zeros(size);
        device->SetBufferData(buffer, zeros.data(), size);
        m_Buffers.push_back(buffer);
        return buffer;
    }
    // Targets with a colour surface and, when asked, a depth-stencil one; the calls recorded before
    // are forgotten.
    void Begin(bool withDepth)
    {
        RenderSurfaceMetal* color = MakeSurface("C", true);
        RenderSurfaceMetal* depth = withDepth ? MakeSurface("D", false, 64, 64, 1, MTLPixelFormatDepth32Float_Stencil8)
                                              : nullptr;
        device->SetRenderTargets(Set(color, depth));
        device->BeforeDrawCall();
        m_Seen = Record().size();
    }
    const std::vector<MTLRecordedCall>& Record() { return Context().GetCommandBuffer(false)->record(); }
    // The calls of the names since the last look, as "name n0,n1,...".
    std::vector<std::string> Since(const std::vector<std::string>& names)
    {
        std::vector<std::string> calls;
        const std::vector<MTLRecordedCall>& record = Record();
        for (size_t i = m_Seen; i < record.size(); ++i)
        {
            if (std::find(names.begin(), names.end(), record[i].name) == names.end())
                continue;
            std::string text = record[i].name;
            for (size_t n = 0; n < record[i].numbers.size(); ++n)
                text += (n == 0 ? " " : ",") + Number(record[i].numbers[n]);
            calls.push_back(text);
        }
        m_Seen = record.size();
        return calls;
    }
    static std::string Number(double value)
    {
        char text[32];
        snprintf(text, sizeof(text), "%g", value);
        return text;
    }
    void Draw(GfxBuffer* indices, const DrawBuffersRange& range)
    {
        GfxBuffer* streams[] = {vertices};
        device->DrawBuffers(indices, range.topology, streams, nullptr, 1, &range, 1, declaration);
    }

    VertexDeclaration* declaration = nullptr;
    GfxBuffer* vertices = nullptr;

private:
    std::vector<GfxBuffer*> m_Buffers;
    size_t m_Seen = 0;
};

const std::vector<std::string> kDraws = {"drawPrimitives", "drawIndexedPrimitives"};

// Each case: one record drawn, its encoded call (primitive, counts, index type and offset,
// instances) and the statistics it adds.
TEST_F(MetalDrawTest, BufferDrawsEncodeTheirRecordsAndCountThem)
{
    struct Case
    {
        const char* name;
        uint32_t indexStride; // 0: no index buffer
        DrawBuffersRange range;
        std::string call;
        uint32_t triangles, vertices;
    };
    auto Range = [](GfxPrimitiveType topology, uint32_t firstIndexByte, uint32_t indexCount, uint32_t firstVertex,
                    uint32_t vertexCount, uint32_t instances)
    {
        DrawBuffersRange range;
        range.topology = topology;
        range.firstIndexByte = firstIndexByte;
        range.indexCount = indexCount;
        range.firstVertex = firstVertex;
        range.vertexCount = vertexCount;
        range.instanceCount = instances;
        return range;
    };
    const Case cases[] = {
        {"6 indices of 4 vertices, 3 instances", 2, Range(GfxPrimitiveType::Triangles, 0, 6, 0, 4, 3),
         "drawIndexedPrimitives 3,6,0,0,3", 6, 12},
        {"32-bit indices from byte 8", 4, Range(GfxPrimitiveType::Triangles, 8, 3, 0, 3, 1),
         "drawIndexedPrimitives 3,3,1,8,1", 1, 3},
        {"instance count 0 draws once", 0, Range(GfxPrimitiveType::Triangles, 0, 0, 2, 3, 0),
         "drawPrimitives 3,2,3,1", 1, 3},
        {"7 quads elements: two quads as triangles", 0, Range(GfxPrimitiveType::Quads, 0, 0, 0, 7, 1),
         "drawPrimitives 3,0,7,1", 2, 7},
        {"a line strip", 0, Range(GfxPrimitiveType::LineStrip, 0, 0, 0, 5, 1), "drawPrimitives 2,0,5,1", 4, 5},
    };
    Begin(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GfxBuffer* indices = c.indexStride != 0 ? MakeBuffer(kGfxBufferTargetIndex, c.indexStride, 64) : nullptr;
        const GfxDeviceStats before = device->GetStats();
        Draw(indices, c.range);
        EXPECT_EQ(Since(kDraws), std::vector<std::string>{c.call});
        const GfxDeviceStats& after = device->GetStats();
        EXPECT_EQ(after.drawCalls - before.drawCalls, 1u);
        EXPECT_EQ(after.batches - before.batches, 1u);
        EXPECT_EQ(after.triangles - before.triangles, c.triangles);
        EXPECT_EQ(after.primitives - before.primitives, c.triangles);
        EXPECT_EQ(after.vertices - before.vertices, c.vertices);
    }
}

TEST_F(MetalDrawTest, RecordsOfOneCallShareABatchAndTheEyeShiftDoublesInstances)
{
    Begin(false);
    DrawBuffersRange ranges[2];
    ranges[0].vertexCount = 3;
    ranges[1].vertexCount = 6;
    ranges[1].instanceCount = 2;
    GfxBuffer* streams[] = {vertices};
    const GfxDeviceStats before = device->GetStats();
    device->DrawBuffers(nullptr, GfxPrimitiveType::Triangles, streams, nullptr, 1, ranges, 2, declaration);
    EXPECT_EQ(Since(kDraws), (std::vector<std::string>{"drawPrimitives 3,0,3,1", "drawPrimitives 3,0,6,2"}));
    EXPECT_EQ(device->GetStats().drawCalls - before.drawCalls, 2u);
    EXPECT_EQ(device->GetStats().batches - before.batches, 1u);
    EXPECT_EQ(device->GetStats().vertices - before.vertices, 3u + 12u);

    const GfxDeviceMetal::PipelineRecord pipeline =
        device->ApplyRenderPipelineAndState(declaration, streams, nullptr, 1, true);
    ASSERT_TRUE(pipeline.found);
    device->EncodeDrawRecords(pipeline, nullptr, 0, streams, nullptr, 1, ranges, 2, 1);
    EXPECT_EQ(Since(kDraws), (std::vector<std::string>{"drawPrimitives 3,0,3,2", "drawPrimitives 3,0,6,4"}));
}

TEST_F(MetalDrawTest, VertexStreamsAreBoundAtTheBaseVertexForEachRecord)
{
    Begin(false);
    DrawBuffersRange ranges[2];
    ranges[0].vertexCount = 3;
    ranges[1].vertexCount = 3;
    ranges[1].baseVertex = 4;
    GfxBuffer* streams[] = {vertices};
    device->DrawBuffers(nullptr, GfxPrimitiveType::Triangles, streams, nullptr, 1, ranges, 2, declaration);
    const uint32_t start = static_cast<BufferMetal*>(vertices)->GetAllocation().offset;
    const std::vector<std::string> calls =
        Since({"setVertexBuffer", "setVertexBuffers", "setVertexBufferOffset", "drawPrimitives"});
    ASSERT_EQ(calls.size(), 4u) << testing::PrintToString(calls);
    EXPECT_EQ(calls[0], "setVertexBuffer " + std::to_string(start) + ",0");
    EXPECT_EQ(calls[2], "setVertexBufferOffset " + std::to_string(start + 4 * 16) + ",0"); // stride 16 x 4
}

TEST_F(MetalDrawTest, NothingIsDrawnWithoutADeclarationOrAPipeline)
{
    Begin(false);
    DrawBuffersRange range;
    range.vertexCount = 3;
    GfxBuffer* streams[] = {vertices};
    const GfxDeviceStats before = device->GetStats();
    device->DrawBuffers(nullptr, GfxPrimitiveType::Triangles, streams, nullptr, 1, &range, 1, nullptr);
    GpuProgram* none[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
    device->SetShadersWorker(none, parameters, values);
    device->DrawBuffers(nullptr, GfxPrimitiveType::Triangles, streams, nullptr, 1, &range, 1, declaration);
    device->DrawProceduralNullGeometry(GfxPrimitiveType::Triangles, 3, 1);
    EXPECT_TRUE(Since(kDraws).empty());
    EXPECT_EQ(device->GetStats().drawCalls, before.drawCalls);
    EXPECT_TRUE(Printed().empty()) << Printed()[0];
}

TEST_F(MetalDrawTest, IndirectDrawsReadTheirArgumentsAndAddNoStatistics)
{
    Begin(false);
    GfxBuffer* arguments = MakeBuffer(kGfxBufferTargetVertex, 4, 32);
    const uint32_t words[8] = {6, 2, 0, 0, 0}; // the buffer's 32 bytes
    device->SetBufferData(arguments, words, sizeof(words));
    GfxBuffer* streams[] = {vertices};
    GfxBuffer* indices = MakeBuffer(kGfxBufferTargetIndex, 4, 64);
    const GfxDeviceStats before = device->GetStats();
    device->DrawBuffersIndirect(nullptr, GfxPrimitiveType::Triangles, streams, nullptr, 1, arguments, 0, declaration);
    device->DrawBuffersIndirect(indices, GfxPrimitiveType::Triangles, streams, nullptr, 1, arguments, 0, declaration);
    EXPECT_EQ(Since(kDraws), (std::vector<std::string>{"drawPrimitives 3,0,6,2", "drawIndexedPrimitives 3,6,1,0,2"}));
    EXPECT_EQ(device->GetStats().drawCalls, before.drawCalls);
}

TEST_F(MetalDrawTest, ProceduralDrawsDoubleTheirInstancesForInstancedStereo)
{
    Begin(false);
    device->DrawProceduralNullGeometry(GfxPrimitiveType::Triangles, 6, 0);
    device->SetStereoRenderMode(kStereoRenderModeInstanced);
    device->DrawProceduralNullGeometry(GfxPrimitiveType::Triangles, 6, 3);
    device->SetStereoRenderMode(kStereoRenderModeOff);
    EXPECT_EQ(Since(kDraws), (std::vector<std::string>{"drawPrimitives 3,0,6,1", "drawPrimitives 3,0,6,6"}));
    EXPECT_EQ(device->GetStats().triangles, 2u + 12u);
}

const std::vector<std::string> kStateCalls = {"setDepthStencilState", "setStencilReferenceValue", "setCullMode",
                                              "setFrontFacingWinding", "setDepthBias", "setRenderPipelineState"};

TEST_F(MetalDrawTest, AStencilReferenceChangeReachesTheNextDrawWithOrWithoutDepth)
{
    for (const bool withDepth : {true, false})
    {
        SCOPED_TRACE(withDepth ? "with depth" : "without depth");
        Begin(withDepth);
        DrawBuffersRange range;
        range.vertexCount = 3;
        const DeviceStencilState* stencil = device->CreateStencilState(StencilStateDesc{});
        device->SetDepthState(device->CreateDepthState(DepthStateDesc{}));
        device->SetStencilState(stencil, 1);
        Draw(nullptr, range);
        Since(kStateCalls);
        device->SetStencilState(stencil, 5); // the same handle
        Draw(nullptr, range);
        EXPECT_EQ(Since(kStateCalls), std::vector<std::string>{"setStencilReferenceValue 5"});
        device->SetStencilState(stencil, 5); // repeated: nothing
        Draw(nullptr, range);
        EXPECT_TRUE(Since(kStateCalls).empty());
        device->EndCurrentRenderPass(false);
    }
}

// Winding from the negative-scale flip, the inverted projection and the user back-face mode; the
// depth bias negated with the global bias added.
TEST_F(MetalDrawTest, RasterStateReachesTheEncoderOnceAsTheTableSays)
{
    struct Case
    {
        bool invert, backface, negative;
        uint32_t winding; // 1 counter-clockwise
    };
    const Case cases[] = {
        {false, false, false, 0}, {true, false, false, 1}, {true, false, true, 0}, {true, true, false, 0},
        {false, true, false, 1},  {false, false, true, 1}, {true, true, true, 1},
    };
    Begin(false);
    RasterStateDesc desc;
    desc.cullMode = CullMode::Back;
    desc.depthBias = 2.0f;
    device->SetRasterState(device->CreateRasterState(desc));
    device->SetGlobalDepthBias(1.0f, 0.0f);
    DrawBuffersRange range;
    range.vertexCount = 3;
    Draw(nullptr, range);
    const std::vector<std::string> first = Since({"setCullMode", "setDepthBias"});
    EXPECT_EQ(first, (std::vector<std::string>{"setCullMode 2", "setDepthBias -3,-0,0"}));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.invert << c.backface << c.negative);
        device->SetInvertProjectionMatrix(c.invert);
        device->SetUserBackfaceMode(c.backface);
        device->SetNegativeScaleFlip(c.negative);
        Draw(nullptr, range);
        const std::vector<std::string> calls = Since({"setFrontFacingWinding"});
        const bool changed = !calls.empty();
        if (changed)
        {
            EXPECT_EQ(calls, std::vector<std::string>{"setFrontFacingWinding " + std::to_string(c.winding)});
        }
        device->EndCurrentRenderPass(true); // the draw's new encoder is given the whole state again
        Draw(nullptr, range);
        EXPECT_EQ(Since({"setFrontFacingWinding"}),
                  std::vector<std::string>{"setFrontFacingWinding " + std::to_string(c.winding)});
        Draw(nullptr, range);
        EXPECT_TRUE(Since(kStateCalls).empty()) << "a repeated draw sends nothing";
    }
    device->SetInvertProjectionMatrix(false);
    device->SetUserBackfaceMode(false);
    device->SetNegativeScaleFlip(false);
    device->SetGlobalDepthBias(0.0f, 0.0f);
}

const std::vector<std::string> kBindingCalls = {"setFragmentTexture", "setFragmentTextures", "setFragmentSamplerState",
                                                "setFragmentSamplerStates"};

GfxTextureBinding Binding(uint32_t id, int32_t slot)
{
    GfxTextureBinding binding;
    binding.texture.m_ID = id;
    binding.nameIndex = slot;
    binding.dimension = kTexDim2D;
    return binding;
}

// IDs without a texture bind the 4 x 4 transparent texture; changed slots go as one call per kind.
TEST_F(MetalDrawTest, TextureSlotsReachTheEncoderAsOneRangeAndOnlyWhenChanged)
{
    Begin(false);
    DrawBuffersRange range;
    range.vertexCount = 3;
    const GfxTextureBinding bindings[] = {Binding(7, 3), Binding(9, 7)};
    device->SetTextures(ShaderStage::Fragment, 2, bindings);
    Draw(nullptr, range);
    EXPECT_EQ(Since(kBindingCalls),
              (std::vector<std::string>{"setFragmentTextures 3,5", "setFragmentSamplerStates 3,5"}));
    MTLTexture* standIn = device->GetTextureBindings().GetDefaultTexture();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->width(), 4u);
    EXPECT_EQ(standIn->pixelFormat(), MTLPixelFormatRGBA8Unorm);
    const std::vector<MTLRecordedCall>& record = Record();
    const auto textures = std::find_if(record.rbegin(), record.rend(),
                                       [](const MTLRecordedCall& c) { return c.name == "setFragmentTextures"; });
    ASSERT_EQ(textures->objects.size(), 5u);
    EXPECT_EQ(textures->objects[0], standIn);
    EXPECT_EQ(textures->objects[4], standIn);
    EXPECT_EQ(textures->objects[1], nullptr);

    device->SetTextures(ShaderStage::Fragment, 2, bindings); // the same again: nothing sent
    Draw(nullptr, range);
    EXPECT_TRUE(Since(kBindingCalls).empty());
    const GfxTextureBinding none = Binding(0, 2); // ID 0 without a record: the slot keeps what it holds
    device->SetTextures(ShaderStage::Fragment, 1, &none);
    Draw(nullptr, range);
    EXPECT_TRUE(Since(kBindingCalls).empty());
    device->EndCurrentRenderPass(true); // a new encoder gets every slot set
    Draw(nullptr, range);
    EXPECT_EQ(Since(kBindingCalls),
              (std::vector<std::string>{"setFragmentTextures 3,5", "setFragmentSamplerStates 3,5"}));
}

TEST_F(MetalDrawTest, SamplersAreMadeOncePerKeyWithTheirLabelsAndClampedAnisotropy)
{
    struct Case
    {
        MetalTextureBindings::SamplerKey key;
        const char* label;
        uint32_t minFilter, mipFilter, anisotropy, s, t, r;
    };
    const Case cases[] = {
        {{2, 0, 0, 0, 20, 1}, "Sampler_flt2_wrap000", 1, 2, 16, 2, 2, 2},
        {{2, 0, 0, 0, 0, 1}, "Sampler_flt2_wrap000", 1, 2, 1, 2, 2, 2}, // anisotropy 0 leaves Metal's 1
        {{0, 1, 2, 3, 4, 0}, "Sampler_flt0_wrap123", 0, 1, 4, 0, 3, 3},  // mirror-once mirrors
        {{1, 1, 1, 1, 0, 0}, "Sampler_flt1_wrap111", 1, 1, 1, 0, 0, 0},
    };
    MetalTextureBindings& bindings = device->GetTextureBindings();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        MTLSamplerState* sampler = bindings.GetSampler(c.key);
        ASSERT_NE(sampler, nullptr);
        EXPECT_EQ(sampler, bindings.GetSampler(c.key)) << "one sampler per key";
        EXPECT_EQ(sampler->label, c.label);
        const MTLSamplerDescriptorFields& d = sampler->descriptor();
        EXPECT_EQ(d.minFilter, c.minFilter);
        EXPECT_EQ(d.magFilter, c.minFilter);
        EXPECT_EQ(d.mipFilter, c.mipFilter);
        EXPECT_EQ(d.maxAnisotropy, c.anisotropy);
        EXPECT_EQ(d.sAddressMode, c.s);
        EXPECT_EQ(d.tAddressMode, c.t);
        EXPECT_EQ(d.rAddressMode, c.r);
    }
    EXPECT_EQ(bindings.GetSamplerCount(), std::size(cases));
    // Two textures of the same key share one sampler.
    const GfxTextureBinding two[] = {Binding(11, 0), Binding(12, 1)};
    device->SetTextures(ShaderStage::Fragment, 2, two);
    EXPECT_EQ(bindings.GetSamplerCount(), std::size(cases) + 1);
}

// A vertex program declaring the world matrix 64 bytes into its one constant buffer: each draw
// writes the matrix there, and the vertex streams follow that buffer's index.
TEST_F(MetalDrawTest, TheWorldMatrixReachesTheBufferThatDeclaresItAndStreamsFollowTheBuffers)
{
    InitializeBuiltinShaderParamNames();
    GpuProgramParams parameters;
    const int32_t buffer = parameters.AddConstantBuffer("QuarnPerDraw", 128, 0, false, nullptr);
    parameters.AddMatrixParam("quarn_ObjectToWorld", 64, 0, 0, 4, 4, buffer, -1, 0, nullptr);
    ASSERT_GE(parameters.GetBuiltinMatrixSlot(kShaderObjMatObjectToWorld).index, 0);
    GpuProgram* programs[kShaderStageCount] = {};
    programs[static_cast<int32_t>(ShaderStage::Vertex)] = Context().stagePrograms[0];
    programs[static_cast<int32_t>(ShaderStage::Fragment)] = Context().stagePrograms[1];
    const GpuProgramParameters* stageParameters[kShaderStageCount] = {&parameters, nullptr};
    const uint8_t* values[kShaderStageCount] = {};
    device->SetShadersWorker(programs, stageParameters, values);
    Begin(false);
    Matrix4x4f world;
    world.Get(0, 3) = 5.0f;
    device->SetWorldMatrix(world);
    DrawBuffersRange range;
    range.vertexCount = 3;
    Draw(nullptr, range);
    MetalConstantBufferState& constants = *Context().GetConstantBuffers();
    const int32_t binding = constants.FindBinding(
        static_cast<uint32_t>(parameters.GetConstantBuffers()[buffer].nameID) | (uint64_t{128} << 32));
    ASSERT_GE(binding, 0);
    ASSERT_NE(constants.GetBindingData(binding), nullptr) << testing::PrintToString(Since(kDraws));
    EXPECT_EQ(std::memcmp(constants.GetBindingData(binding) + 64, world.m_Data, sizeof(world.m_Data)), 0);
    EXPECT_EQ(constants.GetStageBuffers(MetalStage::Vertex).buffers[1],
              static_cast<BufferMetal*>(vertices)->GetAllocation().buffer)
        << "the stream after the program's one buffer";
    const GpuProgramParameters* none[kShaderStageCount] = {};
    device->SetShadersWorker(programs, none, values);
}
} // namespace MetalDrawTests
