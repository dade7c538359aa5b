// The Metal device's draws and draw state on the stand-in's records: what each draw encodes, the
// statistics it adds, and which state calls reach the encoder (only what the encoder lacks).
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalProgramTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace MetalDrawTests
{
constexpr uint32_t kMetalTriangle = 3;
constexpr uint32_t kIndexUInt16 = 0;
constexpr uint32_t kIndexUInt32 = 1;

// Tests here follow one pattern: Begin opens a pass and marks the end of the record, a draw adds
// calls, and Since returns the new calls of chosen names and moves the mark. The mark is an index
// into the current command buffer's record, so it means nothing for another buffer until Begin is
// called again.
class MetalDrawTest : public MetalDrawFixture
{
protected:
    void SetUp() override
    {
        MetalDrawFixture::SetUp();
        VertexChannelsInfo channels{};
        channels.channels[0] = ChannelInfo{0, 0, 0, 3}; // three floats at the start of stream 0
        declaration = device->GetVertexDeclaration(channels);
        // 256 bytes at a stride of 16 hold 16 vertices. The stride is what turns a base vertex
        // into a byte offset in the stream test below.
        vertices = MakeBuffer(kGfxBufferTargetVertex, 16, 256);
    }
    // Targets with a colour surface and, when asked, a depth-stencil one; the calls recorded before
    // are forgotten.
    void Begin(bool withDepth)
    {
        RenderSurfaceMetal* color = MakeSurface("C", true);
        RenderSurfaceMetal* depth = withDepth ? MakeSurface("D", false, 64, 64, 1, MTLPixelFormatDepth32Float_Stencil8)
                                              : nullptr;
        device->SetRenderTargets(Set(color, depth));
        // Opens the render encoder now, so that the calls which set up the pass fall before the
        // mark and do not appear among the calls of the first draw.
        device->BeforeDrawCall();
        m_Seen = Record().size();
    }
    // A reference to the live record, which grows as draws are encoded. Iterators into it do not
    // survive a further draw.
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
        // The mark moves past the whole record, including calls whose names were not asked for. A
        // test that looks for one name therefore also discards the others, and must ask for
        // everything it wants in a single look.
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
        // Draws one record from one stream, with the topology taken from the record itself so that
        // the two cannot disagree.
        GfxBuffer* streams[] = {vertices};
        device->DrawBuffers(indices, range.topology, streams, nullptr, 1, &range, 1, declaration);
    }

    VertexDeclaration* declaration = nullptr;
    GfxBuffer* vertices = nullptr;

private:
    size_t m_Seen = 0;
};

const std::vector<std::string> kDraws = {"drawPrimitives", "drawIndexedPrimitives"};
// Emulated indirect draws show up as the plain draws and native ones under their own names, so
// both kinds are watched to catch a draw that took the wrong path.
const std::vector<std::string> kIndirectDraws = {"drawPrimitives", "drawIndexedPrimitives",
                                                 "drawPrimitivesWithIndirectBuffer",
                                                 "drawIndexedPrimitivesWithIndirectBuffer"};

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
        // What the draw should add to the statistics. The triangle figure is compared with the
        // primitive counter as well, so a line strip of 5 vertices adds 4 to both.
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
    // The numbers of drawPrimitives are primitive, first vertex, vertex count, instances; those of
    // drawIndexedPrimitives are primitive, index count, index type, byte offset, instances. In the
    // first row 6 indices make 2 triangles, times 3 instances is 6, and 4 vertices times 3 is 12.
    // An instance count of 0 is encoded and counted as 1.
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
        // Has to be a copy: GetStats hands out a reference to the running counters, and
        // differences taken against the same object would be 0.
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
    // The second record draws two instances, so the vertices add up to 3 x 1 + 6 x 2 = 15, while
    // the one call counts two draws but a single batch.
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

    // Goes below DrawBuffers so that the instance shift can be passed by hand without a stereo
    // mode. The pipeline must have been found before the records can be encoded with it.
    const GfxDeviceMetal::PipelineRecord pipeline =
        device->ApplyRenderPipelineAndState(declaration, streams, nullptr, 1, true);
    ASSERT_TRUE(pipeline.found);
    // The last argument shifts the instance counts left by one: the records' 1 and 2 instances are
    // encoded as 2 and 4.
    device->EncodeDrawRecords(pipeline, nullptr, 0, streams, nullptr, 1, ranges, 2, 1);
    EXPECT_EQ(Since(kDraws), (std::vector<std::string>{"drawPrimitives 3,0,3,2", "drawPrimitives 3,0,6,4"}));
}

TEST_F(MetalDrawTest, VertexStreamsAreBoundAtTheBaseVertexForEachRecord)
{
    Begin(false);
    DrawBuffersRange ranges[2];
    ranges[0].vertexCount = 3;
    ranges[1].vertexCount = 3;
    // The two records differ only in their base vertex, so a difference between their binding
    // calls comes from it alone.
    ranges[1].baseVertex = 4;
    GfxBuffer* streams[] = {vertices};
    device->DrawBuffers(nullptr, GfxPrimitiveType::Triangles, streams, nullptr, 1, ranges, 2, declaration);
    // The vertex buffer's data need not start at byte 0 of its Metal buffer, so the expected
    // offsets are built from where the allocation begins.
    const uint32_t start = static_cast<BufferMetal*>(vertices)->GetAllocation().offset;
    const std::vector<std::string> calls =
        Since({"setVertexBuffer", "setVertexBuffers", "setVertexBufferOffset", "drawPrimitives"});
    // Bind, draw, move the offset, draw. The second record uses the same buffer, so only its
    // offset is sent, 4 x 16 = 64 bytes on. The last number is the buffer index, 0 because no
    // constant buffer comes before the stream.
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
    // A null declaration has to stop the draw by itself, since usable programs are still set at
    // this point. The two draws after SetShadersWorker then fail for the other reason, a missing
    // pipeline.
    device->DrawBuffers(nullptr, GfxPrimitiveType::Triangles, streams, nullptr, 1, &range, 1, nullptr);
    GpuProgram* none[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
    device->SetShadersWorker(none, parameters, values);
    device->DrawBuffers(nullptr, GfxPrimitiveType::Triangles, streams, nullptr, 1, &range, 1, declaration);
    device->DrawProceduralNullGeometry(GfxPrimitiveType::Triangles, 3, 1);
    EXPECT_TRUE(Since(kDraws).empty());
    EXPECT_EQ(device->GetStats().drawCalls, before.drawCalls);
    // Skipping these draws is also silent. The first printed line is streamed only when the
    // expectation fails, so indexing an empty list is avoided.
    EXPECT_TRUE(Printed().empty()) << Printed()[0];
}

// Each case: a device with or without native indirect draws; the arguments {6, 2, 0, 0, 0}.
TEST_F(MetalDrawTest, IndirectDrawsReadTheirArgumentsAndAddNoStatistics)
{
    struct Case
    {
        const char* label;
        bool native;
        std::vector<std::string> calls;
    };
    // One set of words serves both layouts, because each starts with the element count and then
    // the instance count: 6 vertices or 6 indices, 2 instances, offsets of 0. The index type
    // prints as 1 because the index buffer has a stride of 4.
    const Case cases[] = {
        {"emulated: read on the CPU", false, {"drawPrimitives 3,0,6,2", "drawIndexedPrimitives 3,6,1,0,2"}},
        {"native: the arguments' buffer at its data offset",
         true,
         {"drawPrimitivesWithIndirectBuffer 3,0", "drawIndexedPrimitivesWithIndirectBuffer 3,1,0,0"}},
    };
    Begin(false);
    GfxBuffer* arguments = MakeBuffer(kGfxBufferTargetVertex, 4, 32);
    const uint32_t words[8] = {6, 2, 0, 0, 0}; // the buffer's 32 bytes
    device->SetBufferData(arguments, words, sizeof(words));
    GfxBuffer* streams[] = {vertices};
    GfxBuffer* indices = MakeBuffer(kGfxBufferTargetIndex, 4, 64);
    // The capability is global, so its real value is kept and put back after the loop. The checks
    // inside are expectations rather than assertions, which keeps a failure from skipping that.
    const bool native = GetGraphicsCapsMetal().hasNativeIndirectDraw;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        GetGraphicsCapsMetal().hasNativeIndirectDraw = c.native;
        const GfxDeviceStats before = device->GetStats();
        device->DrawBuffersIndirect(nullptr, GfxPrimitiveType::Triangles, streams, nullptr, 1, arguments, 0,
                                    declaration);
        device->DrawBuffersIndirect(indices, GfxPrimitiveType::Triangles, streams, nullptr, 1, arguments, 0,
                                    declaration);
        std::vector<std::string> expected = c.calls;
        const std::vector<std::string> drawn = Since(kIndirectDraws);
        EXPECT_EQ(drawn, expected);
        // Holds for the emulated case too, although it ends up in ordinary draw calls: the draw is
        // counted by how it was asked for, not by how it was encoded.
        EXPECT_EQ(device->GetStats().drawCalls, before.drawCalls);
    }
    GetGraphicsCapsMetal().hasNativeIndirectDraw = native;
}

// Buffer draws through the stereo support: mode 1 draws the records once per eye of the mask with
// the eye switched between, mode 2 once with the instances shifted for both eyes.
TEST_F(MetalDrawTest, BufferDrawsRunThroughTheStereoSupportPerMode)
{
    struct Case
    {
        const char* label;
        int32_t mode;
        uint32_t mask;
        std::vector<std::string> calls;
    };
    // The record has 2 instances, so a stereo pass that repeats the draw shows 2 twice, and one
    // that doubles the instances shows 4 once.
    const Case cases[] = {
        {"off", kStereoRenderModeOff, kStereoEyeMaskBoth, {"drawPrimitives 3,0,3,2"}},
        {"mode 1, both eyes", kStereoRenderModeDoubleWide, kStereoEyeMaskBoth,
         {"drawPrimitives 3,0,3,2", "drawPrimitives 3,0,3,2"}},
        {"mode 1, left eye only", kStereoRenderModeDoubleWide, kStereoEyeMaskLeft, {"drawPrimitives 3,0,3,2"}},
        {"mode 2", kStereoRenderModeInstanced, kStereoEyeMaskBoth, {"drawPrimitives 3,0,3,4"}},
    };
    Begin(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A both-eyes case can leave the right eye current. Switching back gives the cases the
        // same starting eye, whatever ran before.
        if (device->GetStereoSupport().GetCurrentEye() == kStereoEyeRight)
            device->GetStereoSupport().SwitchEye();
        device->SetStereoRenderMode(c.mode);
        device->SetStereoEyeMask(c.mask);
        const GfxDeviceStats before = device->GetStats();
        DrawBuffersRange range;
        range.vertexCount = 3;
        range.instanceCount = 2;
        Draw(nullptr, range);
        EXPECT_EQ(Since(kDraws), c.calls);
        // The statistics follow the encoded calls: drawing for both eyes in mode 1 adds 2, whereas
        // mode 2 adds 1 however many instances it draws.
        EXPECT_EQ(device->GetStats().drawCalls, before.drawCalls + c.calls.size()) << "counted per pass";
        device->SetStereoRenderMode(kStereoRenderModeOff);
        device->SetStereoEyeMask(kStereoEyeMaskBoth);
    }
}

// The procedural draws' eye passes: stereo mode 1 draws once per eye of the eye mask (switching to
// the other eye for the second), mode 2 doubles the direct draws' instances.
TEST_F(MetalDrawTest, ProceduralDrawsRunAPassPerEyeInOneEyeAtATimeStereo)
{
    struct Case
    {
        const char* label;
        int32_t mode;
        uint32_t mask;
        std::vector<std::string> calls;
        // The eye that must be current after the draw. With both eyes in mode 1 the pass starts on
        // the left and ends on the right, and nothing switches it back.
        int32_t eyeAfter;
    };
    const Case cases[] = {
        {"off", kStereoRenderModeOff, kStereoEyeMaskBoth, {"drawPrimitives 3,0,6,1"}, kStereoEyeLeft},
        {"mode 1, right eye only from the left: switched, drawn once",
         kStereoRenderModeDoubleWide,
         kStereoEyeMaskRight,
         {"drawPrimitives 3,0,6,1"},
         kStereoEyeRight},
        {"mode 1, both eyes: twice",
         kStereoRenderModeDoubleWide,
         kStereoEyeMaskBoth,
         {"drawPrimitives 3,0,6,1", "drawPrimitives 3,0,6,1"},
         kStereoEyeRight},
        {"mode 2: one pass, instances doubled", kStereoRenderModeInstanced, kStereoEyeMaskBoth,
         {"drawPrimitives 3,0,6,2"}, kStereoEyeLeft},
    };
    Begin(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Start every case from the left eye.
        if (device->GetStereoSupport().GetCurrentEye() != kStereoEyeLeft)
            device->GetStereoSupport().SwitchEye();
        device->SetStereoRenderMode(c.mode);
        device->SetStereoEyeMask(c.mask);
        device->DrawProceduralNullGeometry(GfxPrimitiveType::Triangles, 6, 0);
        EXPECT_EQ(Since(kDraws), c.calls);
        EXPECT_EQ(device->GetStereoSupport().GetCurrentEye(), c.eyeAfter);
        device->SetStereoRenderMode(kStereoRenderModeOff);
        device->SetStereoEyeMask(kStereoEyeMaskBoth);
    }
}

// Indexed procedural draws read from the start of the index buffer's bytes with its stride's type
// and count once per call; the indirect ones take their arguments from a compute buffer by ID.
TEST_F(MetalDrawTest, IndexedAndIndirectProceduralDraws)
{
    Begin(false);
    GfxBuffer* indices16 = MakeBuffer(kGfxBufferTargetIndex, 2, 64);
    GfxBuffer* indices32 = MakeBuffer(kGfxBufferTargetIndex, 4, 64);
    const GfxDeviceStats before = device->GetStats();
    // A stride of 2 gives index type 0 and a stride of 4 gives type 1. The null index buffer in
    // the third call must encode nothing and count nothing, so two calls are expected from three.
    device->DrawProceduralIndexed(indices16, GfxPrimitiveType::Triangles, 6, 3);
    device->DrawProceduralIndexed(indices32, GfxPrimitiveType::Triangles, 3, 0);
    device->DrawProceduralIndexed(nullptr, GfxPrimitiveType::Triangles, 3, 0);
    EXPECT_EQ(Since(kDraws),
              (std::vector<std::string>{"drawIndexedPrimitives 3,6,0,0,3", "drawIndexedPrimitives 3,3,1,0,1"}));
    EXPECT_EQ(device->GetStats().drawCalls, before.drawCalls + 2);
    // 6 indices in 3 instances are 2 x 3 = 6 triangles and 18 vertices; the second draw's 0
    // instances count as one, adding 1 triangle and 3 vertices.
    EXPECT_EQ(device->GetStats().triangles, before.triangles + 6 + 1);
    EXPECT_EQ(device->GetStats().vertices, before.vertices + 18 + 3);

    GfxBufferDesc desc;
    desc.size = 32;
    desc.mode = kGfxBufferModeImmutable;
    desc.target = 0x10; // a compute buffer registered by its ID
    desc.bufferID = 31;
    GfxBuffer* arguments = device->CreateBuffer(desc);
    // Passes the size without contents; the argument words are then written through the compute
    // buffer's ID, the same way the draws look the buffer up.
    device->SetBufferData(arguments, nullptr, desc.size);
    // Read as 9 vertices, 2 instances and first vertex 3, which the emulated draw prints as
    // "drawPrimitives 3,3,9,2".
    const uint32_t words[4] = {9, 2, 3, 0};
    device->SetComputeBufferData(MakeComputeBufferID(31), words, sizeof(words), 0);
    const bool native = GetGraphicsCapsMetal().hasNativeIndirectDraw;
    GetGraphicsCapsMetal().hasNativeIndirectDraw = false;
    device->DrawProceduralIndirect(GfxPrimitiveType::Triangles, MakeComputeBufferID(31), 0);
    device->DrawProceduralIndirect(GfxPrimitiveType::Triangles, MakeComputeBufferID(99), 0); // no buffer
    // Put back before the indexed draws on purpose: the second expected call is the native one, so
    // it relies on the capability as the device reported it.
    GetGraphicsCapsMetal().hasNativeIndirectDraw = native;
    device->DrawProceduralIndexedIndirect(indices16, GfxPrimitiveType::Triangles, MakeComputeBufferID(31), 16);
    device->DrawProceduralIndexedIndirect(nullptr, GfxPrimitiveType::Triangles, MakeComputeBufferID(31), 16);
    const std::vector<std::string> drawn = Since(kIndirectDraws);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], "drawPrimitives 3,3,9,2") << "emulated from the buffer's words";
    // A starts-with test: rfind from position 0 can match only at the front. The number after the
    // prefix, the offset of the arguments, is left unchecked.
    EXPECT_EQ(drawn[1].rfind("drawIndexedPrimitivesWithIndirectBuffer 3,0,0,", 0), 0u) << drawn[1];
    EXPECT_EQ(device->GetStats().drawCalls, before.drawCalls + 2) << "indirect draws add nothing";
    device->ReleaseBuffer(arguments);
}

TEST_F(MetalDrawTest, ProceduralDrawsDoubleTheirInstancesForInstancedStereo)
{
    Begin(false);
    device->DrawProceduralNullGeometry(GfxPrimitiveType::Triangles, 6, 0);
    device->SetStereoRenderMode(kStereoRenderModeInstanced);
    device->DrawProceduralNullGeometry(GfxPrimitiveType::Triangles, 6, 3);
    device->SetStereoRenderMode(kStereoRenderModeOff);
    EXPECT_EQ(Since(kDraws), (std::vector<std::string>{"drawPrimitives 3,0,6,1", "drawPrimitives 3,0,6,6"}));
    // An absolute figure works here because SetUp gives the test a new device. 6 vertices are 2
    // triangles: 2 x 1 for the first draw and 2 x 6 for the doubled one.
    EXPECT_EQ(device->GetStats().triangles, 2u + 12u);
}

// Random-write targets reach the fragment stage at every draw until cleared; out-of-range indices
// warn and change nothing.
TEST_F(MetalDrawTest, RandomWriteTargetsAreBoundToTheFragmentStageAtEachDraw)
{
    Begin(false);
    GfxBufferDesc desc;
    desc.size = 64;
    desc.mode = kGfxBufferModeImmutable;
    desc.target = 0x10;
    desc.bufferID = 41;
    GfxBuffer* written = device->CreateBuffer(desc);
    device->SetBufferData(written, nullptr, desc.size);
    MTLTexture* texture = NewTexture(8, 8, 1, MTLPixelFormatRGBA8Unorm);
    device->RegisterNativeTexture(TextureID(61), texture);

    // The nearest values outside the range on both sides; index 7 is accepted further down. The
    // log is cleared in each round so that exactly two lines are expected, one for the texture
    // call and one for the buffer call.
    for (const int32_t index : {8, -1})
    {
        Printed().clear();
        device->SetRandomWriteTargetTexture(index, TextureID(61));
        device->SetRandomWriteTargetBuffer(index, MakeComputeBufferID(41));
        EXPECT_FALSE(device->HasRandomWriteTargets()) << index;
        ASSERT_EQ(Printed().size(), 2u) << index;
        EXPECT_NE(Printed()[0].find("Random write target index out of bounds"), std::string::npos);
    }
    device->SetRandomWriteTargetTexture(2, TextureID(61));
    device->SetRandomWriteTargetBuffer(7, MakeComputeBufferID(41));
    device->SetRandomWriteTargetBuffer(5, MakeComputeBufferID(99)); // names no buffer: skipped
    EXPECT_TRUE(device->HasRandomWriteTargets());
    DrawBuffersRange range;
    range.vertexCount = 3;
    // The targets were only noted until now. It is the draw that puts them on the fragment stage,
    // with the target index used as the slot.
    Draw(nullptr, range);
    const MetalConstantBufferState::StageBuffers& fragment =
        Context().GetConstantBuffers()->GetStageBuffers(MetalStage::Fragment);
    EXPECT_EQ(fragment.buffers[7], static_cast<BufferMetal*>(written)->GetAllocation().buffer);
    EXPECT_EQ(fragment.buffers[5], nullptr);
    // Taking the writer hands its reference to the caller, so the test releases it. A buffer the
    // GPU may write has to remember its command buffer, or later users could not tell whose work
    // to wait for.
    MTLCommandBuffer* writer = static_cast<BufferMetal*>(written)->TakeLastGPUWriter();
    EXPECT_EQ(writer, Context().GetCommandBuffer(false)) << "marked written by the frame's command buffer";
    MTLRelease(writer);
    bool textureSent = false;
    // The texture may go out in a single-slot call or inside a range, so both names are searched
    // and the objects are compared by address.
    for (const MTLRecordedCall& call : Record())
        if ((call.name == "setFragmentTexture" || call.name == "setFragmentTextures") && !call.objects.empty())
            for (const MTLObject* object : call.objects)
                textureSent = textureSent || object == texture;
    EXPECT_TRUE(textureSent);

    // Cleared while the texture and the buffer still exist, so that no later draw can bind
    // something already released.
    device->ClearRandomWriteTargets();
    EXPECT_FALSE(device->HasRandomWriteTargets());
    device->UnregisterNativeTexture(TextureID(61));
    MTLRelease(texture);
    device->ReleaseBuffer(written);
}

// The values a pass prepares reach the constant buffer converted to each parameter's type, each
// time the programs are set; a texture of the values reaches the stage's slot.
int32_t ResolveMaterialNames(const char* name)
{
    static const char* const kNames[] = {"QuarnMaterial", "_Scale", "_Flag", "_Tint", "_Pairs", "_MainTex"};
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (std::strcmp(name, kNames[i]) == 0)
            return 1000 + static_cast<int32_t>(i);
    return -1;
}

TEST_F(MetalDrawTest, PreparedParameterValuesAreWrittenIntoTheirConstantBuffers)
{
    InitializeBuiltinShaderParamNames();
    // Needed only while the parameters are being built, when names turn into IDs. It is removed
    // straight after, so that later lookups in the process do not end up in this test's table.
    SetGfxPropertyNameResolver(&ResolveMaterialNames);
    GpuProgramParams parameters;
    const int32_t buffer = parameters.AddConstantBuffer("QuarnMaterial", 64, 0, false, nullptr);
    // The number after the name is the byte offset in the 64-byte buffer. The reads at 0, 4, 16
    // and 32 further down depend on these, so they have to change together.
    parameters.AddValueParam("_Scale", 0, 0, 0, 1, buffer, -1, nullptr);   // float
    parameters.AddValueParam("_Flag", 4, 0, 2, 1, buffer, -1, nullptr);    // bool
    parameters.AddValueParam("_Tint", 16, 0, 3, 4, buffer, -1, nullptr);   // half4
    parameters.AddValueParam("_Pairs", 32, 2, 0, 2, buffer, -1, nullptr);  // float2[2]
    parameters.AddTextureParam("_MainTex", 3, 3, 2, 0, nullptr);
    parameters.Finalize();
    SetGfxPropertyNameResolver(nullptr);
    const GpuProgramParams::ValueList& list = parameters.GetConstantBuffers()[buffer].valueList;
    // Finds a parameter's name ID by its byte offset, which spares the test from assuming the
    // order Finalize leaves the list in. An offset that is not in the list gives -1.
    auto nameOf = [&](int32_t offset)
    {
        for (const GpuProgramParams::ValueParameter& value : list.values)
            if (value.index == offset)
                return value.nameID;
        return -1;
    };
    ShaderPropertyTestSheet sheet;
    sheet.SetFloats(nameOf(0), {2.5f});
    sheet.SetFloats(nameOf(4), {-2.0f});
    const float tint[4] = {1.0f, 0.5f, -2.0f, 0.0f};
    sheet.SetValues(ShaderValueKind::Vector, nameOf(16), tint, 1);
    // The sheet keeps four floats per array element, but a float2 uses the first two. The 9s are
    // filler that must not turn up in the constant buffer, where 1, 2, 3, 4 are expected side by
    // side.
    const float pairs[8] = {1, 2, 9, 9, 3, 4, 9, 9};
    sheet.SetValues(ShaderValueKind::Vector, nameOf(32), pairs, 2);
    MTLTexture* texture = NewTexture(4, 4, 1, MTLPixelFormatRGBA8Unorm);
    device->RegisterNativeTexture(TextureID(62), texture);
    sheet.SetTexture(parameters.GetTextureParams()[0].nameID, 62);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    bool perDraw = false;
    // Packs the sheet's values into a byte blob laid out for this parameter set. SetShadersWorker
    // later unpacks it with the same parameters, so blob and parameters have to be passed as a
    // pair.
    parameters.PrepareValues(&sheet, nullptr, values, ShaderStage::Vertex, nullptr, perDraw);

    GpuProgram* programs[kShaderStageCount] = {Context().stagePrograms[0], Context().stagePrograms[1]};
    const GpuProgramParameters* stageParameters[kShaderStageCount] = {&parameters, nullptr};
    const uint8_t* stageValues[kShaderStageCount] = {values.data(), nullptr};
    device->SetShadersWorker(programs, stageParameters, stageValues);
    MetalConstantBufferState& constants = *Context().GetConstantBuffers();
    // A binding is looked up by name and size together: the name ID in the low 32 bits and the
    // 64-byte size in the high 32. Another size under the same name would be a different key.
    const int32_t binding = constants.FindBinding(
        static_cast<uint32_t>(parameters.GetConstantBuffers()[buffer].nameID) | (uint64_t{64} << 32));
    ASSERT_GE(binding, 0);
    const uint8_t* bytes = constants.GetBindingData(binding);
    ASSERT_NE(bytes, nullptr);
    float scale = 0;
    std::memcpy(&scale, bytes, sizeof(scale));
    EXPECT_EQ(scale, 2.5f);
    EXPECT_EQ(bytes[4], 1) << "a bool is one byte, 1 unless 0.0";
    // The tint as half floats: 1.0 is 0x3C00, 0.5 is 0x3800, -2.0 is 0xC000 and 0.0 is 0.
    const uint16_t halves[4] = {0x3C00, 0x3800, 0xC000, 0x0000};
    EXPECT_EQ(std::memcmp(bytes + 16, halves, sizeof(halves)), 0);
    const float packed[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(bytes + 32, packed, sizeof(packed)), 0) << "float2 elements 8 bytes apart";

    Begin(false);
    DrawBuffersRange range;
    range.vertexCount = 3;
    Draw(nullptr, range);
    bool textureSent = false;
    for (const MTLRecordedCall& call : Record())
        if (call.name == "setVertexTexture" || call.name == "setVertexTextures")
            for (const MTLObject* object : call.objects)
                textureSent = textureSent || object == texture;
    EXPECT_TRUE(textureSent);

    // The same programs set again with other values: written again.
    sheet.SetFloats(nameOf(0), {7.0f});
    values.clear();
    parameters.PrepareValues(&sheet, nullptr, values, ShaderStage::Vertex, nullptr, perDraw);
    // Clearing and refilling the array may have moved its storage, so the pointer is taken again;
    // the old one could dangle.
    stageValues[0] = values.data();
    device->SetShadersWorker(programs, stageParameters, stageValues);
    // The programs and parameters are the same as before and only a value differs. This read would
    // still give 2.5 if an unchanged program set were taken as a reason to skip the write.
    std::memcpy(&scale, constants.GetBindingData(binding), sizeof(scale));
    EXPECT_EQ(scale, 7.0f);

    // The parameters and values are locals, so the programs are set once more without them before
    // they go out of scope.
    const GpuProgramParameters* none[kShaderStageCount] = {};
    const uint8_t* noValues[kShaderStageCount] = {};
    device->SetShadersWorker(programs, none, noValues);
    device->UnregisterNativeTexture(TextureID(62));
    MTLRelease(texture);
}

// A tessellated vertex program of triangle patches of 3 control points, 4 patches per threadgroup,
// with a patch kernel in its library.
const char* const kTessellatedSource = R"(struct ControlPoint { float4 position [[attribute(0)]]; };
[[patch(triangle, 3)]]
vertex float4 tessVert(patch_control_point<ControlPoint> points [[stage_in]]) { return 0; }
kernel void patchKernel(uint id [[thread_position_in_grid]]) { }
)";

// 12 indices of 3 control points drawn twice: the kernel runs over (4 patches / 4 per group, 2
// instances) and 8 patches of one instance are drawn.
TEST_F(MetalDrawTest, ATessellatedDrawRunsThePatchKernelThenDrawsThePatches)
{
    GpuProgram* programs[kShaderStageCount] = {};
    // The 16 and 4 are the header's largest factor and patches per threadgroup. The 3 control
    // points appear in no header word, only in the source's patch attribute.
    GpuProgramMetal* vertex =
        Make(GpuProgramMetal::kVertexProgramType, HeaderBlob(2, "tessVert", kTessellatedSource, 16, 4, 0));
    ASSERT_NE(vertex->GetPatchKernel(), nullptr);
    ASSERT_EQ(vertex->GetPatchControlPointCount(), 3);
    programs[static_cast<int32_t>(ShaderStage::Vertex)] = vertex;
    programs[static_cast<int32_t>(ShaderStage::Fragment)] = Context().stagePrograms[1];
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
    // Set before Begin, because Begin prepares a draw and the pass should open with the
    // tessellated program already in place.
    device->SetShadersWorker(programs, parameters, values);
    Begin(false);
    GfxBuffer* indices = MakeBuffer(kGfxBufferTargetIndex, 2, 64);
    const GfxDeviceStats before = device->GetStats();
    DrawBuffersRange range;
    range.indexCount = 12;
    range.vertexCount = 4;
    range.instanceCount = 2;
    GfxBuffer* streams[] = {vertices};
    device->DrawBuffers(indices, GfxPrimitiveType::Triangles, streams, nullptr, 1, &range, 1, declaration);
    // 12 indices / 3 points are 4 patches, and 2 instances make them 8 patches of a single
    // instance, printed as 3 points, start 0, 8 patches. The indexed draw is in the filter to show
    // that no ordinary draw is sent besides.
    EXPECT_EQ(Since({"drawPatches", "setTessellationFactorScale", "drawIndexedPrimitives"}),
              (std::vector<std::string>{"setTessellationFactorScale 1", "drawPatches 3,0,8,0,1,0"}));
    EXPECT_EQ(device->GetStats().drawCalls, before.drawCalls + 1);
    EXPECT_EQ(device->GetStats().triangles, before.triangles + 8);

    std::vector<std::string> compute;
    // The kernel's calls go to a separate command buffer from the render pass, so they are missing
    // from Record() and have to be read here.
    MTLCommandBuffer* first = Context().GetComputeCommandBuffer();
    ASSERT_NE(first, nullptr) << "the compute-first command buffer";
    for (const MTLRecordedCall& call : first->record())
        if (call.name == "setStageInRegion" || call.name == "dispatchThreadgroups")
        {
            std::string text = call.name;
            for (size_t n = 0; n < call.numbers.size(); ++n)
                text += (n == 0 ? " " : ",") + Number(call.numbers[n]);
            compute.push_back(text);
        }
    // The stage-in region covers 12 control points by 2 instances. The dispatch is 4 patches / 4
    // per group = 1 group by 2 instances, with 4 x 3 = 12 threads in a group, one per control
    // point.
    EXPECT_EQ(compute, (std::vector<std::string>{"setStageInRegion 0,0,0,12,2,1", "dispatchThreadgroups 1,2,1,12,1,1"}));

    // The patch kernel writes the factors per patch: into the frame's GPU work memory, no instance stride.
    const MTLRecordedCall* factors = nullptr;
    for (const MTLRecordedCall& call : Record())
        if (call.name == "setTessellationFactorBuffer")
            factors = &call;
    ASSERT_NE(factors, nullptr);
    EXPECT_NE(factors->objects[0], nullptr);
    EXPECT_EQ(factors->numbers[1], 0.0);
    device->EndCurrentRenderPass(true);
}

// The patch kernel runs on a compute encoder: it is given every texture and sampler of the vertex
// stage, as one range call each, and the render encoder's vertex functions get them too.
TEST_F(MetalDrawTest, ATessellatedDrawGivesThePatchKernelTheVertexStagesTextures)
{
    GpuProgram* programs[kShaderStageCount] = {};
    programs[static_cast<int32_t>(ShaderStage::Vertex)] =
        Make(GpuProgramMetal::kVertexProgramType, HeaderBlob(2, "tessVert", kTessellatedSource, 16, 4, 0));
    programs[static_cast<int32_t>(ShaderStage::Fragment)] = Context().stagePrograms[1];
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
    device->SetShadersWorker(programs, parameters, values);
    Begin(false);
    GfxTextureBinding bindings[2];
    // Gives ID 7 in slot 3 and ID 9 in slot 7. A single range covering both starts at 3 and is 5
    // slots long, which is where the expected "3,5" comes from.
    for (int32_t i = 0; i < 2; ++i)
    {
        bindings[i].texture.m_ID = 7u + 2u * static_cast<uint32_t>(i);
        bindings[i].nameIndex = 3 + 4 * i;
        bindings[i].dimension = kTexDim2D;
    }
    device->SetTextures(ShaderStage::Vertex, 2, bindings);
    GfxBuffer* indices = MakeBuffer(kGfxBufferTargetIndex, 2, 64);
    DrawBuffersRange range;
    range.indexCount = 6;
    GfxBuffer* streams[] = {vertices};
    for (const char* label : {"first draw", "second draw: the kernel is given them again"})
    {
        SCOPED_TRACE(label);
        device->DrawBuffers(indices, GfxPrimitiveType::Triangles, streams, nullptr, 1, &range, 1, declaration);
        MTLCommandBuffer* first = Context().GetComputeCommandBuffer();
        ASSERT_NE(first, nullptr);
        std::vector<std::string> compute;
        // The single-slot calls are collected along with the range calls, so slots sent one by one
        // would show up at the end of the list and fail the comparison.
        for (const MTLRecordedCall& call : first->record())
            if (call.name == "setTextures" || call.name == "setSamplerStates" || call.name == "setTexture" ||
                call.name == "setSamplerState")
                compute.push_back(call.name + " " + Number(call.numbers[0]) + "," + Number(call.numbers[1]));
        ASSERT_FALSE(compute.empty());
        // The compute record can still hold the calls of the first draw when the second is
        // checked, so only the last two entries are compared.
        EXPECT_EQ(std::vector<std::string>(compute.end() - 2, compute.end()),
                  (std::vector<std::string>{"setTextures 3,5", "setSamplerStates 3,5"}));
    }
    bool vertexTextures = false;
    for (const MTLRecordedCall& call : Record())
        vertexTextures = vertexTextures || call.name == "setVertexTextures";
    EXPECT_TRUE(vertexTextures) << "the compute apply leaves the vertex slots for the render encoder";
    device->EndCurrentRenderPass(true);
}

// Without per-patch factors the patches read one block of integer factors of 1 (0x0001, not the
// half-float 1.0 0x3C00): four for triangles, six for quads.
TEST_F(MetalDrawTest, TheConstantFactorBlockHoldsIntegerOnesPerTopology)
{
    struct Case
    {
        bool quads;
        uint16_t words[8];
    };
    // A triangle patch has three edge factors and one inside factor, a quad patch four edges and
    // two inside. The remaining words are compared too and are expected to be 0.
    const Case cases[] = {
        {false, {1, 1, 1, 1, 0, 0, 0, 0}},
        {true, {1, 1, 1, 1, 1, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quads ? "quads" : "triangles");
        MetalScratchAllocation block;
        GfxDeviceMetal::WriteConstantTessellationFactors(device->GetScratchBuffer(0), block, c.quads);
        ASSERT_NE(block.buffer, nullptr);
        // The block is a piece of a larger scratch buffer, so it is read at its offset from the
        // start of the contents, and that offset has to be a multiple of 64.
        EXPECT_EQ(block.offset % 64, 0u);
        uint16_t words[8];
        std::memcpy(words, static_cast<const uint8_t*>(block.buffer->contents()) + block.offset, sizeof(words));
        EXPECT_EQ(std::vector<uint16_t>(words, words + 8), std::vector<uint16_t>(c.words, c.words + 8));
        // The allocation comes with a reference to its buffer, which the caller has to give back.
        MTLRelease(block.buffer);
    }
}

// In one-eye-at-a-time stereo a viewport is only kept: the eye's own rectangle stays on the encoder
// and on the next one opened.
TEST_F(MetalDrawTest, ASetViewportIsHeldBackInOneEyeAtATimeStereo)
{
    struct Case
    {
        int32_t mode;
        std::vector<std::string> sent;
        std::vector<std::string> reopened;
    };
    // The numbers are x, y, width, height, near and far. In the middle row the reopened encoder
    // gets the eye's 32 x 64 rectangle, not the 30 x 40 one the device was asked for, so the
    // applied and the requested rectangle are two separate values.
    const Case cases[] = {
        {kStereoRenderModeOff, {"setViewport 1,2,30,40,0,1"}, {"setViewport 1,2,30,40,0,1"}},
        {kStereoRenderModeDoubleWide, {}, {"setViewport 0,0,32,64,0,1"}},
        {kStereoRenderModeInstanced, {"setViewport 1,2,30,40,0,1"}, {"setViewport 1,2,30,40,0,1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Begin(false);
        device->SetStereoRenderMode(c.mode);
        device->ApplyViewport(RectInt{0, 0, 32, 64}); // as the stereo support sets an eye's
        // Drops the eye's own viewport call from the record, so that what follows can only come
        // from SetViewport.
        Since({"setViewport"});
        device->SetViewport(RectInt{1, 2, 30, 40});
        EXPECT_EQ(Since({"setViewport"}), c.sent);
        EXPECT_EQ(device->GetViewport(), (RectInt{1, 2, 30, 40})) << "the device keeps the rectangle in every mode";
        device->EndCurrentRenderPass(true);
        device->BeforeDrawCall(); // a new encoder on the same targets
        EXPECT_EQ(Since({"setViewport"}), c.reopened);
        device->EndCurrentRenderPass(true);
        device->SetStereoRenderMode(kStereoRenderModeOff);
    }
}

// The state calls watched together to show that a draw with nothing changed sends none of them.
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
        // The first draw sends the full state; it is discarded here so that the next look shows
        // only what the new reference causes.
        Since(kStateCalls);
        // Only the reference differs, so a check that compared the state handle alone would miss
        // the change and leave 1 on the encoder.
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
    // Each true flag turns the winding over, so the result is 1 when an odd number of them is set:
    // invert alone gives 1, invert with negative scale gives 0, and the three together give 1.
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
    // The state's bias of 2 and the global 1 add up to 3 and are sent as -3. The slope is a
    // negated 0, which %g prints as -0; the clamp stays 0.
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
        // The encoder keeps its winding from case to case, so a case that works out to the same
        // value sends nothing. The first row does, since the draw above already used 0. A call
        // that is sent must carry the new value.
        if (changed)
        {
            EXPECT_EQ(calls, std::vector<std::string>{"setFrontFacingWinding " + std::to_string(c.winding)});
        }
        // Ending the pass makes the expectation below independent of the previous case: a new
        // encoder holds no state, so the winding has to be sent even when it did not change.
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
    // Slots 3 and 7 are joined into one range starting at 3 with 5 entries, although the three
    // slots between them were not set.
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
    // Searched from the back to get the latest such call. Entry 0 of its objects is slot 3 and
    // entry 4 is slot 7; entry 1 is slot 4, which was not set and goes out as null.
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
    // What the device remembers as sent describes one encoder only. If it were kept across the end
    // of a pass, the next encoder would be left without textures.
    device->EndCurrentRenderPass(true); // a new encoder gets every slot set
    Draw(nullptr, range);
    EXPECT_EQ(Since(kBindingCalls),
              (std::vector<std::string>{"setFragmentTextures 3,5", "setFragmentSamplerStates 3,5"}));
}

TEST_F(MetalDrawTest, SamplersAreMadeOncePerKeyWithTheirLabelsAndClampedAnisotropy)
{
    struct Case
    {
        // The key's fields in order are filter, wrap for u, v and w, anisotropy and the mip flag.
        MetalTextureBindings::SamplerKey key;
        const char* label;
        uint32_t minFilter, mipFilter, anisotropy, s, t, r;
    };
    // An anisotropy of 20 is held to 16. Wrap values 0, 1, 2 and 3 become Metal's address modes 2
    // (repeat), 0 (clamp), 3 and 3 (mirror). The first two rows share a label but differ in
    // anisotropy, so they must be two samplers: the label does not identify a key.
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
    // Equal to the number of rows, which means the keys are all different and that asking twice
    // for the same one made nothing new.
    EXPECT_EQ(bindings.GetSamplerCount(), std::size(cases));
    // Two textures of the same key share one sampler.
    const GfxTextureBinding two[] = {Binding(11, 0), Binding(12, 1)};
    device->SetTextures(ShaderStage::Fragment, 2, two);
    // Neither ID has a texture, so both fall back to the same key, one that is not in the table:
    // two bindings add a single sampler.
    EXPECT_EQ(bindings.GetSamplerCount(), std::size(cases) + 1);
}

// The label of the sampler the last sampler call of the record sent.
std::string LastSamplerLabel(const std::vector<MTLRecordedCall>& record)
{
    // Searches backwards for the single-slot call only, so it suits tests that bind one slot; a
    // range call is not looked at. No such call, or a null sampler, gives an empty label.
    const auto call = std::find_if(record.rbegin(), record.rend(),
                                   [](const MTLRecordedCall& c) { return c.name == "setFragmentSamplerState"; });
    if (call == record.rend() || call->objects.empty() || call->objects[0] == nullptr)
        return {};
    return static_cast<const MTLSamplerState*>(call->objects[0])->label;
}

// A texture's parameters become its sampler key: the next bind sends the key's sampler; IDs
// without a record are left without one.
TEST_F(MetalDrawTest, TextureParametersChooseTheSamplerAtTheNextBind)
{
    constexpr int32_t kRGBA8 = 8;
    // 4 x 4 pixels of 4 bytes each are 64 bytes. The upload also gives the ID a record, which the
    // parameters need in order to be kept.
    const uint8_t pixels[64] = {};
    const TextureID id(21);
    device->UploadTexture2D(id, kTexDim2D, pixels, sizeof(pixels), 4, 4, kRGBA8, 1, 0, 0);
    Begin(false);
    DrawBuffersRange range;
    range.vertexCount = 3;
    const GfxTextureBinding binding = Binding(id.m_ID, 0);

    GfxTextureParams params;
    params.filterMode = kTexFilterBilinear;
    params.wrapU = params.wrapV = params.wrapW = kTexWrapClamp;
    params.anisotropy = 0;
    device->SetTextureParams(id, params);
    device->SetTextures(ShaderStage::Fragment, 1, &binding);
    Draw(nullptr, range);
    EXPECT_EQ(Since(kBindingCalls), (std::vector<std::string>{"setFragmentTexture 0", "setFragmentSamplerState 0"}));
    EXPECT_EQ(LastSamplerLabel(Record()), "Sampler_flt1_wrap111");

    params.filterMode = kTexFilterTrilinear;
    params.wrapU = kTexWrapMirror;
    params.hasMipMap = true;
    device->SetTextureParams(id, params);
    const MetalTextureRecord* record = TexturesMetal::GetRecord(id);
    ASSERT_NE(record, nullptr);
    // Trilinear filter 2, mirrored u 2, clamped v and w 1 and 1, anisotropy 0, mips 1. The label
    // further down, flt2_wrap211, shows the first four of these.
    EXPECT_EQ(std::vector<uint8_t>(record->samplerKey, record->samplerKey + 6),
              (std::vector<uint8_t>{2, 2, 1, 1, 0, 1}));
    Draw(nullptr, range);
    EXPECT_TRUE(Since(kBindingCalls).empty()) << "the slot keeps its sampler until the texture is bound again";
    device->SetTextures(ShaderStage::Fragment, 1, &binding);
    Draw(nullptr, range);
    // The texture itself is unchanged, so only the sampler call is expected: the two are compared
    // with what the encoder holds separately.
    EXPECT_EQ(Since(kBindingCalls), std::vector<std::string>{"setFragmentSamplerState 0"});
    EXPECT_EQ(LastSamplerLabel(Record()), "Sampler_flt2_wrap211");

    LogCapture capture;
    // One above the highest valid ID, so this is the first value that has to be refused. The
    // capture is opened just before it, which keeps earlier messages out of the count below.
    device->SetTextureParams(TextureID(1048576), params);
    EXPECT_TRUE(capture.HasEntryContaining("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
    // 0 is the empty ID, and 22 is in range but nothing was uploaded under it. Setting parameters
    // must not create a record for either.
    for (uint32_t none : {0u, 22u})
    {
        SCOPED_TRACE(none);
        device->SetTextureParams(TextureID(none), params);
        EXPECT_EQ(TexturesMetal::GetRecord(TextureID(none)), nullptr);
    }
    EXPECT_EQ(capture.GetEntries().size(), 1u) << "an ID without a record logs nothing";
    device->DeleteTexture(id);
}

// A camera's render texture: drawn into as a target, then bound by its texture ID for a draw on the
// screen, which samples the surface's own texture (not the 4 x 4 stand-in of an ID without one).
TEST_F(MetalDrawTest, ARenderTextureDrawnEarlierIsWhatALaterDrawSamplesThroughItsID)
{
    // Allocated directly rather than through MakeSurface, because the device has to create the
    // texture and tie it to the texture ID. The fixture does not know this surface, so the test
    // must destroy it itself.
    auto* target = static_cast<RenderSurfaceMetal*>(device->AllocRenderSurface(true));
    target->width = target->scaledWidth = 64;
    target->height = target->scaledHeight = 64;
    target->depth = 1;
    target->samples = 1;
    target->dim = kTexDim2D;
    // Assigned before the colour surface is created, since that step is what makes the texture
    // reachable under the ID.
    target->textureID = TextureID(31);
    ASSERT_TRUE(device->CreateRenderColorSurface(target, 8));
    DrawBuffersRange range;
    range.vertexCount = 3;
    device->SetRenderTargets(Set(target, nullptr));
    Draw(nullptr, range);
    device->SetRenderTargets(Set(MakeSurface("screen", true), nullptr));
    Since(kBindingCalls); // what the target's pass sent
    const GfxTextureBinding binding = Binding(target->textureID.m_ID, 0);
    device->SetTextures(ShaderStage::Fragment, 1, &binding);
    Draw(nullptr, range);
    EXPECT_EQ(Since(kBindingCalls), (std::vector<std::string>{"setFragmentTexture 0", "setFragmentSamplerState 0"}));
    const std::vector<MTLRecordedCall>& record = Record();
    const auto bound = std::find_if(record.rbegin(), record.rend(),
                                    [](const MTLRecordedCall& c) { return c.name == "setFragmentTexture"; });
    ASSERT_NE(bound, record.rend());
    ASSERT_EQ(bound->objects.size(), 1u);
    // Compared with the surface's own texture by address; a fallback texture would produce the
    // same call strings as the ones checked above.
    EXPECT_EQ(bound->objects[0], target->texture);
    EXPECT_NE(bound->objects[0], device->GetTextureBindings().GetDefaultTexture());
    device->EndCurrentRenderPass(false);
    // Destroying the surface also has to drop the record behind its ID, or a later bind of 31
    // would reach a released texture. The surface object is freed separately afterwards.
    device->DestroyRenderSurface(target);
    EXPECT_EQ(TexturesMetal::GetRecord(TextureID(31)), nullptr);
    device->DeallocRenderSurface(target);
}

// A vertex program declaring the world matrix 64 bytes into its one constant buffer: each draw
// writes the matrix there, and the vertex streams follow that buffer's index.
TEST_F(MetalDrawTest, TheWorldMatrixReachesTheBufferThatDeclaresItAndStreamsFollowTheBuffers)
{
    InitializeBuiltinShaderParamNames();
    GpuProgramParams parameters;
    const int32_t buffer = parameters.AddConstantBuffer("QuarnPerDraw", 128, 0, false, nullptr);
    parameters.AddMatrixParam("quarn_ObjectToWorld", 64, 0, 0, 4, 4, buffer, -1, 0, nullptr);
    // The parameter must have been recognised as a built-in matrix by its name. Otherwise no draw
    // would write it, and the checks further down would fail for a less obvious reason.
    ASSERT_GE(parameters.GetBuiltinMatrixSlot(kShaderObjMatObjectToWorld).index, 0);
    GpuProgram* programs[kShaderStageCount] = {};
    programs[static_cast<int32_t>(ShaderStage::Vertex)] = Context().stagePrograms[0];
    programs[static_cast<int32_t>(ShaderStage::Fragment)] = Context().stagePrograms[1];
    const GpuProgramParameters* stageParameters[kShaderStageCount] = {&parameters, nullptr};
    const uint8_t* values[kShaderStageCount] = {};
    device->SetShadersWorker(programs, stageParameters, values);
    Begin(false);
    Matrix4x4f world;
    // A translation of 5 makes the matrix differ from one that was not set, so finding these bytes
    // in the buffer shows that the value arrived.
    world.Get(0, 3) = 5.0f;
    // Set after the programs on purpose: the matrix has to be picked up by the draw, not by
    // SetShadersWorker.
    device->SetWorldMatrix(world);
    DrawBuffersRange range;
    range.vertexCount = 3;
    Draw(nullptr, range);
    MetalConstantBufferState& constants = *Context().GetConstantBuffers();
    const int32_t binding = constants.FindBinding(
        static_cast<uint32_t>(parameters.GetConstantBuffers()[buffer].nameID) | (uint64_t{128} << 32));
    ASSERT_GE(binding, 0);
    ASSERT_NE(constants.GetBindingData(binding), nullptr) << testing::PrintToString(Since(kDraws));
    // The matrix was declared at byte 64 of the 128-byte buffer, so it fills the second half.
    EXPECT_EQ(std::memcmp(constants.GetBindingData(binding) + 64, world.m_Data, sizeof(world.m_Data)), 0);
    // The constant buffer takes index 0 and pushes the stream to 1. Without constant buffers the
    // same stream sits at index 0, as the base vertex test above shows.
    EXPECT_EQ(constants.GetStageBuffers(MetalStage::Vertex).buffers[1],
              static_cast<BufferMetal*>(vertices)->GetAllocation().buffer)
        << "the stream after the program's one buffer";
    // Takes the parameters away from the programs before they go out of scope with this test.
    const GpuProgramParameters* none[kShaderStageCount] = {};
    device->SetShadersWorker(programs, none, values);
}
} // namespace MetalDrawTests
