// Render pipelines as their keys describe them (blending and write masks per attachment, alpha to
// coverage, depth and stencil formats, vertex layouts with and without a declaration, tessellation,
// remap keys), made once per key and failing once; compute pipelines per function and layout.
#include "Runtime/GfxDeviceMetal/MetalPipelineStates.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalProgramTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace MetalPipelineStatesTests
{
// The inputs are attributes 0 and 3, leaving a gap, so tests can tell a layout by attribute index
// from one by order of declaration.
constexpr const char* kVertexSource = "struct In { float4 position [[attribute(0)]]; half4 color [[attribute(3)]]; };\n"
                                      "vertex float4 vert(In in [[stage_in]]) { return in.position; }\n";
constexpr const char* kFragmentSource = "fragment half4 frag() { return half4(1.0h); }\n";
// Attributes 0 and 1 belong to each control point and 2 to the whole patch, so the two groups need
// separate buffers and step functions.
constexpr const char* kPatchSource =
    "struct ControlPoint { float4 position [[attribute(0)]]; half2 uv [[attribute(1)]]; };\n"
    "struct PatchIn { patch_control_point<ControlPoint> points; float3 factor [[attribute(2)]]; };\n"
    "[[patch(triangle, 3)]] vertex float4 post(PatchIn in [[stage_in]]) { return 0; }\n";
constexpr const char* kKernelSource = "kernel void fill(uint i [[thread_position_in_grid]]) {}\n";

// Gives colour and alpha the same factors and operation, which lets the tests check both against
// one expected value.
RenderTargetBlendDesc Record(uint8_t src, uint8_t dst, uint8_t op = 0, uint8_t mask = 0xF)
{
    RenderTargetBlendDesc record;
    record.srcBlend = record.srcBlendAlpha = src;
    record.dstBlend = record.dstBlendAlpha = dst;
    record.blendOp = record.blendOpAlpha = op;
    record.writeMask = mask;
    return record;
}

class MetalPipelineTest : public MetalProgramFixture
{
protected:
    // The two names differ on purpose: the pipeline's label is taken from the fragment program,
    // while the error for a refused pipeline names the vertex program.
    void SetUp() override
    {
        MetalProgramFixture::SetUp();
        vertex = Make(GpuProgramMetal::kVertexProgramType, HeaderBlob(2, "vert", kVertexSource));
        fragment = Make(24, HeaderBlob(2, "frag", kFragmentSource));
        fragment->SetName("Hidden/Test");
        vertex->SetName("Hidden/TestVertex");
    }
    void TearDown() override
    {
        // The failure text is state of the Metal layer, not of the device. Clearing it here keeps
        // a test that stopped early from making later pipelines fail.
        MTLSetPipelineFailure("", "");
        MetalProgramFixture::TearDown();
    }
    // Builds a format set by hand and returns its index in the device's own sets, the same ones
    // Pipeline passes along. There may be no more colours than colorFormats has room for.
    uint16_t Formats(std::vector<uint16_t> colors, uint16_t depth = MTLPixelFormatDepth32Float, uint8_t samples = 1)
    {
        MetalFormatSet set;
        // Clears padding and unused colour slots too, so that sets with equal formats are equal
        // byte for byte.
        std::memset(&set, 0, sizeof(set));
        for (size_t i = 0; i < colors.size(); ++i)
            set.colorFormats[i] = colors[i];
        set.depthFormat = depth;
        set.sampleCount = samples;
        set.colorCount = static_cast<uint8_t>(colors.size());
        return device->GetFormatSets().GetFormatSetIndex(set);
    }
    // The key keeps the address of the blend state, not its contents. The state must therefore
    // outlive the key's use and must not change once a pipeline was made with it.
    metal::PipeKey Key(uint16_t formats, const DeviceBlendState* blend = nullptr)
    {
        metal::PipeKey key;
        key.vertexProgram = vertex;
        key.fragmentProgram = fragment;
        key.blendState = blend;
        key.formatSet = formats;
        return key;
    }
    MTLRenderPipelineState* Pipeline(const metal::PipeKey& key)
    {
        // The vertex program looks the key up among its own pipelines and makes the missing ones,
        // so the key's vertexProgram must not be null.
        return key.vertexProgram->GetPipelineState(key, device->GetFormatSets());
    }

    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
};

TEST_F(MetalPipelineTest, BlendRecordsSetEachAttachmentsBlendingAndWriteMask)
{
    // The fields from blending onwards are what attachment 3 must end up with; message tells
    // whether the format is reported as unable to blend.
    struct Case
    {
        const char* name;
        std::vector<RenderTargetBlendDesc> records; // record 0 first
        bool separate;
        uint16_t format;
        bool blending;
        uint32_t mask;
        MTLBlendFactor source, destination;
        MTLBlendOperation operation;
        bool message;
    };
    const RenderTargetBlendDesc standard;
    // clang-format off
    const Case cases[] = {
        {"default records", {standard, standard, standard, standard}, true, MTLPixelFormatRGBA8Unorm, false, 0xF,
         MTLBlendFactor::One, MTLBlendFactor::Zero, MTLBlendOperation::Add, false},
        {"write mask 0 on a blendable format", {Record(1, 0, 0, 0)}, false, MTLPixelFormatRGBA8Unorm, true, 0,
         MTLBlendFactor::One, MTLBlendFactor::Zero, MTLBlendOperation::Add, false},
        {"write mask 0 on a format that cannot blend", {Record(1, 0, 0, 0)}, false, MTLPixelFormatR32Uint, false, 0xF,
         MTLBlendFactor::One, MTLBlendFactor::Zero, MTLBlendOperation::Add, true},
        {"alpha blended", {Record(5, 10)}, false, MTLPixelFormatRGBA8Unorm, true, 0xF, MTLBlendFactor::SourceAlpha,
         MTLBlendFactor::OneMinusSourceAlpha, MTLBlendOperation::Add, false},
        {"additive, reverse subtract", {Record(1, 1, 2)}, false, MTLPixelFormatBGRA8Unorm, true, 0xF,
         MTLBlendFactor::One, MTLBlendFactor::One, MTLBlendOperation::ReverseSubtract, false},
        {"an operation Metal lacks adds", {Record(2, 4, 20, 8)}, false, MTLPixelFormatRGBA8Unorm, true, 8,
         MTLBlendFactor::DestinationColor, MTLBlendFactor::OneMinusDestinationColor, MTLBlendOperation::Add, false},
        {"separate off: attachment 3 takes record 0", {Record(5, 10), standard, standard, standard}, false,
         MTLPixelFormatRGBA8Unorm, true, 0xF, MTLBlendFactor::SourceAlpha, MTLBlendFactor::OneMinusSourceAlpha,
         MTLBlendOperation::Add, false},
        {"separate on: attachment 3 takes record 3", {Record(5, 10), standard, standard, Record(7, 8, 4)}, true,
         MTLPixelFormatRGBA8Unorm, true, 0xF, MTLBlendFactor::DestinationAlpha,
         MTLBlendFactor::OneMinusDestinationAlpha, MTLBlendOperation::Max, false},
    };
    // clang-format on
    // Canonical states: one object per distinct state, as keys compare their addresses.
    DeviceBlendState blends[std::size(cases)];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Messages are counted per case, so those of the case before must go.
        Printed().clear();
        // The case's position, found by pointer difference. This works only while c is a reference
        // into cases and not a copy.
        DeviceBlendState& blend = blends[&c - cases];
        for (size_t i = 0; i < c.records.size(); ++i)
            blend.sourceState.renderTargets[i] = c.records[i];
        blend.sourceState.separateMRTBlend = c.separate;
        // Four equal attachments, of which the last is checked: only there does it show whether
        // record 0 or record 3 was used. With {5, 10} in record 0 and separate off it blends by
        // source alpha; with separate on it takes the {7, 8, 4} of record 3.
        MTLRenderPipelineState* state = Pipeline(Key(Formats({c.format, c.format, c.format, c.format}), &blend));
        ASSERT_NE(state, nullptr);
        const MTLPipelineColorAttachment& attachment = state->descriptor().colorAttachments[3];
        EXPECT_EQ(attachment.pixelFormat, c.format);
        EXPECT_EQ(attachment.blendingEnabled, c.blending);
        // For R32Uint the mask of 0 asked for comes out as 0xF: a format that cannot blend loses
        // the whole record, write mask included, and not just its blending.
        EXPECT_EQ(attachment.writeMask, c.mask);
        EXPECT_EQ(attachment.sourceRGBBlendFactor, c.source);
        EXPECT_EQ(attachment.sourceAlphaBlendFactor, c.source);
        EXPECT_EQ(attachment.destinationRGBBlendFactor, c.destination);
        EXPECT_EQ(attachment.destinationAlphaBlendFactor, c.destination);
        EXPECT_EQ(attachment.rgbBlendOperation, c.operation);
        EXPECT_EQ(attachment.alphaBlendOperation, c.operation);
        const std::string message = "Metal: Blending not supported for format " + std::to_string(c.format) + "\n";
        // The message comes once per attachment, and all four have the format.
        EXPECT_EQ(std::count(Printed().begin(), Printed().end(), message), c.message ? 4 : 0);
    }
}

TEST_F(MetalPipelineTest, AlphaToCoverageNeedsSamplesAndStencilFollowsTheDepthFormat)
{
    struct Case
    {
        const char* name;
        uint8_t samples;
        bool alphaToMask;
        uint16_t depth;
        bool coverage;
        MTLPixelFormat stencil;
    };
    // Coverage needs both the flag and more than one sample. The stencil format repeats the depth
    // format when that one contains stencil and is invalid otherwise.
    const Case cases[] = {
        {"one sample", 1, true, MTLPixelFormatDepth32Float, false, MTLPixelFormatInvalid},
        {"four samples", 4, true, MTLPixelFormatDepth32Float, true, MTLPixelFormatInvalid},
        {"four samples, alpha to mask off", 4, false, MTLPixelFormatDepth32Float, false, MTLPixelFormatInvalid},
        {"depth with stencil", 1, false, MTLPixelFormatDepth32Float_Stencil8, false,
         MTLPixelFormatDepth32Float_Stencil8},
    };
    // One state per case: the second and third cases share all formats and differ only in their
    // blend state, so a single object changed in place would find the second case's pipeline
    // again.
    DeviceBlendState blends[std::size(cases)];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeviceBlendState& blend = blends[&c - cases];
        blend.sourceState.alphaToMask = c.alphaToMask;
        MTLRenderPipelineState* state = Pipeline(Key(Formats({MTLPixelFormatRGBA8Unorm}, c.depth, c.samples), &blend));
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->descriptor().alphaToCoverageEnabled, c.coverage);
        EXPECT_EQ(state->descriptor().sampleCount, c.samples);
        EXPECT_EQ(state->descriptor().depthAttachmentPixelFormat, c.depth);
        EXPECT_EQ(state->descriptor().stencilAttachmentPixelFormat, c.stencil);
        // The name of the fragment program, not of the vertex program that holds the pipeline.
        EXPECT_EQ(state->descriptor().pipelineLabel, "Hidden/Test");
    }
}

TEST_F(MetalPipelineTest, DeclaredStreamsGetLayoutsByTheirKeyStrides)
{
    // Each channel is given as stream, offset in the stream, format and number of components.
    VertexChannelsInfo channels{};
    channels.channels[0] = {0, 0, 0, 3};  // position: float3 in stream 0
    channels.channels[3] = {0, 12, 2, 4}; // colour: unorm8 x4 in stream 0
    channels.channels[4] = {1, 0, 0, 2};  // uv0 in stream 1
    channels.channels[5] = {2, 4, 1, 2};  // uv1: half2 at 4 in stream 2
    // The program reads channels 0, 3, 4 and 5. Each maps to the attribute of the same number, and
    // -1 marks channels without one.
    vertex->m_ChannelMask = 1u << 0 | 1u << 3 | 1u << 4 | 1u << 5;
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
        vertex->m_AttributeIndices[c] = c <= 5 ? c : -1;
    metal::PipeKey key = Key(Formats({MTLPixelFormatRGBA8Unorm}));
    key.vertexDeclaration = static_cast<const ChannelVertexDeclaration*>(device->GetVertexDeclaration(channels));
    // Stream s is bound at buffer 4 + s, so streams 0, 1 and 2 are expected at buffers 4, 5 and 6.
    key.firstVertexBuffer = 4;
    // Streams not set below must count as unbound. A stride left at 0 would instead mean one
    // constant element for all vertices.
    for (uint8_t& stride : key.strides)
        stride = metal::kPipeStreamUnbound;
    key.strides[0] = 0;   // every vertex reads the same element
    key.strides[1] = 255; // not bound, though uv0 points at it
    key.strides[2] = 8;
    MTLRenderPipelineState* state = Pipeline(key);
    ASSERT_NE(state, nullptr);
    const MTLVertexDescriptorFields& layout = state->descriptor().vertexDescriptor;
    struct Attribute
    {
        uint32_t index, format, offset, buffer;
    };
    // Formats are Metal's vertex format numbers: 30 is float3, 9 is normalized uchar4, 29 is
    // float2 and 25 is half2. Attribute 4 is still described and points at buffer 5, although its
    // stream is unbound and buffer 5 gets no layout.
    for (const Attribute& a :
         {Attribute{0, 30, 0, 4}, Attribute{3, 9, 12, 4}, Attribute{4, 29, 0, 5}, Attribute{5, 25, 4, 6}})
    {
        SCOPED_TRACE(a.index);
        EXPECT_EQ(layout.attributes[a.index].format, a.format);
        EXPECT_EQ(layout.attributes[a.index].offset, a.offset);
        EXPECT_EQ(layout.attributes[a.index].bufferIndex, a.buffer);
    }
    // Stream 0 has key stride 0, so the stride comes from its attributes: position ends at 0 + 12
    // and colour at 12 + 4, the larger being 16. Constant stepping needs a step rate of 0.
    EXPECT_EQ(layout.layouts[4].stride, 16u); // the largest offset + size of its attributes
    EXPECT_EQ(layout.layouts[4].stepFunction, MTLVertexStepFunction::Constant);
    EXPECT_EQ(layout.layouts[4].stepRate, 0u);
    EXPECT_EQ(layout.layouts[5].stride, 0u); // no layout
    // A bound stream with a stride takes it from the key as it is, here 8, though its one
    // attribute ends at 4 + 4 only by coincidence of these values.
    EXPECT_EQ(layout.layouts[6].stride, 8u);
    EXPECT_EQ(layout.layouts[6].stepFunction, MTLVertexStepFunction::PerVertex);
    EXPECT_EQ(layout.layouts[6].stepRate, 1u);
    // Buffers below firstVertexBuffer are not for vertex streams and get no layout.
    EXPECT_EQ(layout.layouts[0].stride, 0u);
}

TEST_F(MetalPipelineTest, WithoutADeclarationEveryInputReadsSixteenBytesOfBufferZero)
{
    // The key has no declaration, so the formats come from the input types of the vertex function
    // itself.
    MTLRenderPipelineState* state = Pipeline(Key(Formats({MTLPixelFormatRGBA8Unorm})));
    ASSERT_NE(state, nullptr);
    const MTLVertexDescriptorFields& layout = state->descriptor().vertexDescriptor;
    EXPECT_EQ(layout.attributes[0].format, 31u); // float4
    EXPECT_EQ(layout.attributes[3].format, 27u); // half4
    for (uint32_t index : {0u, 3u})
    {
        EXPECT_EQ(layout.attributes[index].bufferIndex, 0u);
        EXPECT_EQ(layout.attributes[index].offset, 0u);
    }
    // The function has no attribute 1, so its entry stays at format 0, which is invalid in Metal.
    EXPECT_EQ(layout.attributes[1].format, 0u);
    // Sixteen bytes hold the largest input, a float4. All inputs start at offset 0 and never step,
    // so every vertex reads the same bytes.
    EXPECT_EQ(layout.layouts[0].stride, 16u);
    EXPECT_EQ(layout.layouts[0].stepFunction, MTLVertexStepFunction::Constant);
    EXPECT_EQ(layout.layouts[0].stepRate, 0u);
}

TEST_F(MetalPipelineTest, ATessellatedKeyLaysOutPatchInputsAndCapsTheFactorAtSixteen)
{
    GpuProgramMetal* post = Make(GpuProgramMetal::kVertexProgramType, HeaderBlob(2, "post", kPatchSource, 64));
    metal::PipeKey key = Key(Formats({MTLPixelFormatRGBA8Unorm}));
    key.vertexProgram = post;
    key.flags = metal::kPipeTessellated;
    // Control points are read from this buffer and the patch's own inputs from the next one, 2 + 1
    // = 3.
    key.firstVertexBuffer = 2;
    MTLRenderPipelineState* state = Pipeline(key);
    ASSERT_NE(state, nullptr);
    const MTLRenderPipelineDescriptorFields& d = state->descriptor();
    EXPECT_EQ(d.maxTessellationFactor, 16u);
    EXPECT_EQ(d.tessellationPartitionMode, 1u);
    EXPECT_EQ(d.tessellationOutputWindingOrder, 1u);
    // Control points: float4 at 0 and half2 at 16 from buffer 2, stride 32; the patch's float3 from
    // buffer 3, stride 16.
    EXPECT_EQ(d.vertexDescriptor.attributes[0].offset, 0u);
    // The float4 takes the first 16 bytes, so the half2 follows at 16.
    EXPECT_EQ(d.vertexDescriptor.attributes[1].offset, 16u);
    EXPECT_EQ(d.vertexDescriptor.attributes[1].bufferIndex, 2u);
    EXPECT_EQ(d.vertexDescriptor.attributes[2].bufferIndex, 3u);
    // The half2 ends at byte 20, and the float4's alignment of 16 rounds the control point up to
    // 32.
    EXPECT_EQ(d.vertexDescriptor.layouts[2].stride, 32u);
    EXPECT_EQ(d.vertexDescriptor.layouts[2].stepFunction, MTLVertexStepFunction::PerPatchControlPoint);
    // A float3 has 12 bytes of data but takes 16 in a struct.
    EXPECT_EQ(d.vertexDescriptor.layouts[3].stride, 16u);
    EXPECT_EQ(d.vertexDescriptor.layouts[3].stepFunction, MTLVertexStepFunction::PerPatch);
    // The program reports the same strides as the pipeline's layouts. They must agree, as the data
    // in these buffers is spaced by them.
    EXPECT_EQ(post->GetControlPointStride(), 32u);
    EXPECT_EQ(post->GetPatchStride(), 16u);
}

TEST_F(MetalPipelineTest, EachKeyIsMadeOnceAndARemapKeyGivesItsOwnFragmentFunction)
{
    const metal::PipeKey key = Key(Formats({MTLPixelFormatRGBA8Unorm}));
    // Pipelines are counted as a difference, so the test does not depend on what was made before
    // it.
    const size_t made = MTLRenderPipelineStatesMade();
    MTLRenderPipelineState* first = Pipeline(key);
    // A separate key object with equal fields: keys are found by their values, not by their own
    // address.
    metal::PipeKey same = Key(key.formatSet); // built again field by field
    EXPECT_EQ(Pipeline(same), first);
    EXPECT_EQ(MTLRenderPipelineStatesMade(), made + 1);

    metal::PipeKey remapped = key;
    // A key that differs only in its remap key is another pipeline: it shares the vertex function
    // but gets the variant of the fragment function made for that remap key.
    remapped.remapKey = 0x0123456701234560ull;
    MTLRenderPipelineState* second = Pipeline(remapped);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(MTLRenderPipelineStatesMade(), made + 2);
    EXPECT_EQ(second->descriptor().vertexFunction, first->descriptor().vertexFunction);
    EXPECT_NE(second->descriptor().fragmentFunction, first->descriptor().fragmentFunction);
    EXPECT_EQ(second->descriptor().fragmentFunction, fragment->GetFunction(remapped.remapKey));
    // Both pipelines are kept by the vertex program; the fragment program holds none, although its
    // functions are part of them.
    EXPECT_EQ(vertex->GetPipelineCount(), 2u);
    EXPECT_EQ(fragment->GetPipelineCount(), 0u);
}

TEST_F(MetalPipelineTest, DrawsWithTheSameStateReuseOnePipelineAcrossSurfacesOfEqualFormats)
{
    // The programs are put straight into the context, from which BeforeDrawCall builds the
    // pipeline key.
    Context().stagePrograms[static_cast<int32_t>(ShaderStage::Vertex)] = vertex;
    Context().stagePrograms[static_cast<int32_t>(ShaderStage::Fragment)] = fragment;
    BlendStateDesc alpha;
    // Source alpha and one minus source alpha, as in the "alpha blended" case above. Blending
    // being on in the recorded pipelines then shows that the device's blend state reached the key.
    alpha.renderTargets[0].srcBlend = 5;
    alpha.renderTargets[0].dstBlend = 10;
    device->SetBlendState(device->CreateBlendState(alpha));
    const size_t made = MTLRenderPipelineStatesMade();
    const size_t sets = device->GetFormatSets().GetCount();
    device->SetRenderTargets(Set(MakeSurface("A", true), nullptr));
    device->BeforeDrawCall();
    // Nothing changed since the last draw, so this one must not set the pipeline again.
    device->BeforeDrawCall();
    device->SetRenderTargets(Set(MakeSurface("B", true), nullptr)); // other surfaces, the same formats
    device->BeforeDrawCall();
    EXPECT_EQ(MTLRenderPipelineStatesMade(), made + 1);
    // Surfaces A and B have equal formats and so share one new set. That gives equal keys, and
    // with them the one pipeline.
    EXPECT_EQ(device->GetFormatSets().GetCount(), sets + 1);
    // The draws were not flushed, so the buffer is still open and holds both passes.
    MTLCommandBuffer* buffer = Context().GetCommandBuffer(false);
    ASSERT_NE(buffer, nullptr);
    std::vector<int32_t> encoders; // of each setRenderPipelineState: once per encoder
    for (const MTLRecordedCall& call : buffer->record())
        if (call.name == "setRenderPipelineState")
        {
            encoders.push_back(call.encoder);
            EXPECT_TRUE(static_cast<const MTLRenderPipelineState*>(call.objects[0])
                            ->descriptor()
                            .colorAttachments[0]
                            .blendingEnabled);
        }
    // Three draws but two settings: a new encoder starts without state, so the pipeline is set
    // again after the change of targets, even though it is the same one.
    ASSERT_EQ(encoders.size(), 2u);
    EXPECT_NE(encoders[0], encoders[1]);
    // The programs belong to this test, so the context must not go on pointing at them after it.
    Context().stagePrograms[static_cast<int32_t>(ShaderStage::Vertex)] = nullptr;
    Context().stagePrograms[static_cast<int32_t>(ShaderStage::Fragment)] = nullptr;
}

TEST_F(MetalPipelineTest, ARefusedDescriptorPrintsOncePerKeyAndStaysNull)
{
    metal::PipeKey key = Key(Formats({MTLPixelFormatRGBA8Unorm}));
    // Makes the Metal layer refuse the next pipelines with this error and log.
    MTLSetPipelineFailure("Invalid pipeline", "Fragment input mismatch.");
    EXPECT_EQ(Pipeline(key), nullptr);
    // From here on making the pipeline would work, so the null below can only come from the
    // failure kept for this key.
    MTLSetPipelineFailure("", "");
    EXPECT_EQ(Pipeline(key), nullptr); // kept: not tried again
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(Printed()[0], "Metal: Error creating pipeline state (Hidden/TestVertex): Invalid pipeline\n"
                            "Fragment input mismatch.");

    // A key without a fragment program, or with a format set index that was never given out,
    // yields null without a message: the count below is still 1.
    metal::PipeKey noFragment = key;
    noFragment.fragmentProgram = nullptr;
    EXPECT_EQ(Pipeline(noFragment), nullptr);
    metal::PipeKey unknownFormats = key;
    unknownFormats.formatSet = 999;
    EXPECT_EQ(Pipeline(unknownFormats), nullptr);
    EXPECT_EQ(Printed().size(), 1u);
}

TEST_F(MetalPipelineTest, ComputePipelinesPerFunctionAndLayout)
{
    // The vertex program from SetUp serves only as a source of inputs below; the function to run
    // comes from this one.
    GpuProgramMetal* kernelProgram = Make(24, HeaderBlob(2, "fill", kKernelSource));
    MTLFunction* kernel = kernelProgram->GetFunction(kMetalNoRemapKey);
    ASSERT_NE(kernel, nullptr);
    MetalComputePipelineCache& cache = device->GetComputePipelines();
    metal::ComputePipelineKey plain;
    plain.function = kernel;
    MTLComputePipelineState* state = cache.GetComputePipelineState(plain);
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->descriptor().hasStageInput); // a plain kernel has no stage input
    // The same key gives the same object.
    EXPECT_EQ(cache.GetComputePipelineState(plain), state);

    VertexChannelsInfo channels{};
    channels.channels[0] = {0, 0, 0, 3};
    channels.channels[4] = {1, 8, 0, 2};
    // Position goes to attribute 0 and uv0 to attribute 2, so here channel and attribute numbers
    // differ and the checks below must use the latter.
    vertex->m_ChannelMask = 1u << 0 | 1u << 4;
    vertex->m_AttributeIndices[0] = 0;
    vertex->m_AttributeIndices[4] = 2;
    metal::ComputePipelineKey indexed = plain;
    indexed.programInputs = vertex;
    indexed.vertexDeclaration = static_cast<const ChannelVertexDeclaration*>(device->GetVertexDeclaration(channels));
    // Index type 4 comes out as 1 in the descriptor, Metal's number for 32-bit indices.
    indexed.indexType = 4;
    indexed.firstBuffer = 3;
    for (uint8_t& stride : indexed.strides)
        stride = metal::kPipeStreamUnbound;
    indexed.strides[0] = 12;
    indexed.strides[1] = 0;
    MTLComputePipelineState* withInput = cache.GetComputePipelineState(indexed);
    ASSERT_NE(withInput, nullptr);
    EXPECT_NE(withInput, state);
    const MTLStageInputOutputDescriptorFields& input = withInput->descriptor().stageInputDescriptor;
    EXPECT_TRUE(withInput->descriptor().hasStageInput);
    // Stream 1 is bound at buffer 3 + 1, and attribute 2 keeps the offset of 8 that uv0 has in its
    // declaration.
    EXPECT_EQ(input.attributes[2].bufferIndex, 4u);
    EXPECT_EQ(input.attributes[2].offset, 8u);
    EXPECT_EQ(input.layouts[3].stride, 12u);
    // With an index type set, a stream that has a stride steps by the index read for each thread
    // instead of by the thread's own position.
    EXPECT_EQ(input.layouts[3].stepFunction, MTLStepFunction::ThreadPositionInGridXIndexed);
    EXPECT_EQ(input.layouts[4].stride, 16u); // stride 0: sixteen constant bytes
    EXPECT_EQ(input.layouts[4].stepFunction, MTLStepFunction::Constant);
    EXPECT_EQ(input.indexType, 1u);
    // The index buffer sits just before the first vertex buffer: 3 - 1 = 2.
    EXPECT_EQ(input.indexBufferIndex, 2u);

    metal::ComputePipelineKey notKernel = plain;
    // A vertex function cannot make a compute pipeline, so this key is certain to fail.
    notKernel.function = vertex->GetFunction(kMetalNoRemapKey);
    Printed().clear();
    EXPECT_EQ(cache.GetComputePipelineState(notKernel), nullptr);
    // Asked again to show that the failure is kept: no second attempt and no second message.
    EXPECT_EQ(cache.GetComputePipelineState(notKernel), nullptr);
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(Printed()[0].rfind("Metal: Error creating compute pipeline state: ", 0), 0u);
    // The plain, the indexed and the failed key; a failure takes an entry as well.
    EXPECT_EQ(cache.GetCount(), 3u);
}
} // namespace MetalPipelineStatesTests
