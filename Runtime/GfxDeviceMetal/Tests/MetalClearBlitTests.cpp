// The Metal device's clears and its blitter on the stand-in's records: clears inside an open pass
// drawn with the internal clear programs (writing only what was asked, far depth, stencil 0, the
// device's state as it was afterwards), clears with no pass open folded into the next pass, the
// blitter's passes, fit rectangles and views, and copies between render-target colour formats
// drawn through it.
#include "Runtime/GfxDeviceMetal/MetalBlitter.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/GfxDeviceMetal/MetalTextureCopies.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalProgramTestSupport.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace MetalClearBlitTests
{
constexpr uint32_t kStencilOpZero = 1;
constexpr uint32_t kCompareAlways = 7;

class MetalClearBlitTest : public MetalProgramFixture
{
protected:
    void TearDown() override
    {
        // Failure settings are made through free functions and so outlive the fixture. They are
        // set again here because a test may leave early on an ASSERT, and the pipeline test leaves
        // its failure in place.
        MTLSetLibraryFailure("", "");
        MTLSetPipelineFailure("", "");
        for (MTLTexture*& texture : m_Textures)
            MTLRelease(texture);
        for (uint32_t id : m_IDs)
            device->UnregisterNativeTexture(TextureID(id));
        // The base teardown comes last because the loop above still uses the device.
        MetalProgramFixture::TearDown();
    }
    // The fixture owns the returned texture. The default usage 1 is shader read only; a texture
    // that is to be a blit target is made with 5, which adds the render-target bit 4.
    MTLTexture* Texture(MTLPixelFormat format, uint32_t width, uint32_t height, uint32_t mips = 1,
                        MTLTextureType type = MTLTextureType::Type2D, uint32_t slices = 1, uint32_t usage = 1)
    {
        MTLTextureDescriptor descriptor;
        descriptor.textureType = type;
        descriptor.pixelFormat = format;
        descriptor.width = width;
        descriptor.height = height;
        // A volume is four slices deep; for the other types the depth stays 1 and slices goes to
        // arrayLength instead.
        descriptor.depth = type == MTLTextureType::Type3D ? 4 : 1;
        descriptor.mipmapLevelCount = mips;
        descriptor.arrayLength = slices;
        descriptor.usage = usage;
        MTLTexture* texture = GetMetalGlobals().device->newTextureWithDescriptor(descriptor);
        m_Textures.push_back(texture);
        return texture;
    }
    // Use this instead of the device's own registration, because only IDs noted here are
    // unregistered in TearDown.
    TextureID Register(uint32_t id, MTLTexture* texture)
    {
        device->RegisterNativeTexture(TextureID(id), texture);
        m_IDs.push_back(id);
        return TextureID(id);
    }
    // A colour and depth-stencil pass open on the device; the calls recorded before are forgotten.
    void OpenPass()
    {
        RenderSurfaceMetal* color = MakeSurface("C", true);
        RenderSurfaceMetal* depth = MakeSurface("D", false, 64, 64, 1, MTLPixelFormatDepth32Float_Stencil8);
        device->SetRenderTargets(Set(color, depth));
        device->EnsureRenderPass();
        // Taken after EnsureRenderPass, so that the calls that open the pass do not show up in the
        // next Since.
        m_Seen = Record().size();
    }
    // Passing true makes a command buffer when none is open. The record belongs to that buffer
    // alone, so m_Seen is meaningful only while no commit happens between two looks.
    const std::vector<MTLRecordedCall>& Record() { return Context().GetCommandBuffer(true)->record(); }
    // The calls since the last look.
    std::vector<const MTLRecordedCall*> Since()
    {
        // The pointers lead into the buffer's own record. They outlive this vector, which is why
        // Find(Since(), ...) works, but should be used before more calls are recorded, as growth
        // can move the elements.
        std::vector<const MTLRecordedCall*> calls;
        const std::vector<MTLRecordedCall>& record = Record();
        for (size_t i = m_Seen; i < record.size(); ++i)
            calls.push_back(&record[i]);
        m_Seen = record.size();
        return calls;
    }
    // Returns the first call of that name, or null when there is none, so callers assert on the
    // result before reading its arguments.
    static const MTLRecordedCall* Find(const std::vector<const MTLRecordedCall*>& calls, const char* name)
    {
        for (const MTLRecordedCall* call : calls)
            if (call->name == name)
                return call;
        return nullptr;
    }
    static size_t Count(const std::vector<const MTLRecordedCall*>& calls, const char* name)
    {
        size_t count = 0;
        for (const MTLRecordedCall* call : calls)
            count += call->name == name ? 1 : 0;
        return count;
    }
    // A recorded call holds the index of its encoder in the command buffer. The result is null
    // when that encoder is not a render encoder, and passing false keeps the lookup from making a
    // new buffer.
    const MTLRenderCommandEncoder* Encoder(const MTLRecordedCall& call)
    {
        return dynamic_cast<const MTLRenderCommandEncoder*>(
            Context().GetCommandBuffer(false)->encoder(static_cast<size_t>(call.encoder)));
    }

private:
    std::vector<MTLTexture*> m_Textures;
    std::vector<uint32_t> m_IDs;
    size_t m_Seen = 0;
};

// Each case: the flags of a clear inside an open pass and what the drawn quad's states write.
TEST_F(MetalClearBlitTest, ClearsInsideAPassAreDrawnWritingOnlyWhatTheyAsk)
{
    struct Case
    {
        const char* label;
        uint32_t flags;
        // The write mask expected on colour attachment 0: 0xF is all four channels, 0 leaves the
        // colour untouched.
        uint32_t colorMask;
        bool depthWrite;
        bool stencilZeroed;
    };
    // Each case needs a depth-stencil state different from the one before it, so the loop can
    // expect a setDepthStencilState call every time.
    const Case cases[] = {
        {"colour", kGfxClearColor, 0xF, false, false},
        {"depth only", kGfxClearDepth, 0, true, false},
        {"stencil only", kGfxClearStencil, 0, false, true},
        {"all", kGfxClearAll, 0xF, true, true},
    };
    OpenPass();
    const MTLRenderCommandEncoder* pass = Context().GetRenderEncoder();
    // The encoder is sent a pipeline only when it changes: the last one sent is the draw's.
    const MTLRenderPipelineState* pipeline = nullptr;
    // All four clears run in the same pass, so state carries over from one case to the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Depth 0.3 and stencil 7 are passed in every case, yet the checks below expect a stencil
        // operation of zero: the stencil value asked for does not reach the drawn quad.
        device->Clear(c.flags, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 0.3f, 7);
        ASSERT_EQ(Context().GetRenderEncoder(), pass) << "drawn into the open pass";
        const std::vector<const MTLRecordedCall*> calls = Since();
        // Either kind of draw is accepted, but there must be exactly one in total.
        EXPECT_EQ(Count(calls, "drawIndexedPrimitives") + Count(calls, "drawPrimitives"), 1u);
        // "depth only" and "stencil only" both have colour mask 0, so the second may send no
        // pipeline at all. The pointer from the earlier case is then still the one in force and is
        // checked again.
        if (const MTLRecordedCall* pipelineCall = Find(calls, "setRenderPipelineState"))
            pipeline = static_cast<const MTLRenderPipelineState*>(pipelineCall->objects[0]);
        ASSERT_NE(pipeline, nullptr);
        EXPECT_EQ(pipeline->descriptor().colorAttachments[0].writeMask, c.colorMask);
        EXPECT_EQ(pipeline->descriptor().vertexFunction->name(), "mtlClearVertexShader");
        const MTLRecordedCall* depthCall = Find(calls, "setDepthStencilState");
        ASSERT_NE(depthCall, nullptr);
        const MTLDepthStencilDescriptorFields& depth =
            static_cast<const MTLDepthStencilState*>(depthCall->objects[0])->descriptor();
        // The quad has to pass whatever depth the target already holds, otherwise parts of the
        // target would keep their old contents.
        EXPECT_EQ(depth.depthCompareFunction, kCompareAlways);
        EXPECT_EQ(depth.depthWriteEnabled, c.depthWrite);
        // Operation 0 is Metal's keep, expected when the stencil was not asked for. Both faces are
        // checked, so the result does not depend on the winding of the quad.
        EXPECT_EQ(depth.frontFaceStencil.depthStencilPass, c.stencilZeroed ? kStencilOpZero : 0u);
        EXPECT_EQ(depth.backFaceStencil.depthStencilPass, c.stencilZeroed ? kStencilOpZero : 0u);
        EXPECT_EQ(depth.frontFaceStencil.compareFunction, kCompareAlways);
    }
    EXPECT_EQ(device->GetInternalClearShader().vertex->GetLabel(), "Hidden/InternalClearMetal");
}

// The quad lies on the far plane whatever depth was asked: the corners the draw reads, moved by
// the matrices it reads, come out at the far depth and cover the whole target.
TEST_F(MetalClearBlitTest, TheClearQuadCoversTheTargetAtTheFarDepth)
{
    OpenPass();
    Matrix4x4f world;
    // A translation the clear must not draw with: it would move the quad sideways. The last check
    // of the test reads the same element to see that it was put back.
    world.Get(0, 3) = 9.0f;
    device->SetWorldMatrix(world);
    // Depth 0 is the near end of the range asked for, while the quad is still expected at the far
    // plane.
    device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 0.0f, 0);
    const std::vector<MTLRecordedCall>& record = Record();
    // Starts one past the end as "not found"; the loop keeps the last draw, which is the clear's.
    size_t draw = record.size();
    for (size_t i = 0; i < record.size(); ++i)
        if (record[i].name == "drawIndexedPrimitives" || record[i].name == "drawPrimitives")
            draw = i;
    ASSERT_LT(draw, record.size());
    // The vertex stage's buffers as the draw found them.
    MTLBuffer* buffers[31] = {};
    size_t offsets[31] = {};
    for (size_t i = 0; i < draw; ++i)
    {
        const MTLRecordedCall& call = record[i];
        // Bindings belong to one encoder, so calls on other encoders say nothing about what this
        // draw read.
        if (call.encoder != record[draw].encoder)
            continue;
        if (call.name == "setVertexBuffer")
        {
            // The recorded numbers are the offset first and the slot second.
            buffers[static_cast<size_t>(call.numbers[1])] = const_cast<MTLBuffer*>(
                static_cast<const MTLBuffer*>(call.objects[0]));
            offsets[static_cast<size_t>(call.numbers[1])] = static_cast<size_t>(call.numbers[0]);
        }
        else if (call.name == "setVertexBufferOffset")
        {
            // Only the offset moves; the buffer bound earlier at this slot stays.
            offsets[static_cast<size_t>(call.numbers[1])] = static_cast<size_t>(call.numbers[0]);
        }
        else if (call.name == "setVertexBuffers")
        {
            // The numbers are the first slot, the count, then one offset per buffer. With first 1
            // and count 2, objects[1] goes to slot 2 with the offset in numbers[3].
            const size_t first = static_cast<size_t>(call.numbers[0]);
            for (size_t n = 0; n < static_cast<size_t>(call.numbers[1]); ++n)
            {
                buffers[first + n] = const_cast<MTLBuffer*>(static_cast<const MTLBuffer*>(call.objects[n]));
                offsets[first + n] = static_cast<size_t>(call.numbers[2 + n]);
            }
        }
    }
    ASSERT_NE(buffers[0], nullptr) << "the clear's constants at index 0";
    ASSERT_NE(buffers[1], nullptr) << "the quad's vertices after them";
    Matrix4x4f objectToWorld, viewProjection;
    const uint8_t* globals = static_cast<uint8_t*>(buffers[0]->contents()) + offsets[0];
    // The constants begin with two matrices of 16 floats, 64 bytes each: object to world, then
    // view-projection.
    std::memcpy(objectToWorld.m_Data, globals, 64);
    std::memcpy(viewProjection.m_Data, globals + 64, 64);
    const uint8_t* vertices = static_cast<uint8_t*>(buffers[1]->contents()) + offsets[1];
    // The start values lie outside the -1 to 1 range of clip space, so the first corner replaces
    // all four of them.
    float minX = 2, maxX = -2, minY = 2, maxY = -2;
    for (int v = 0; v < 4; ++v)
    {
        Vector3f position;
        // The position is the first member of each 88-byte vertex, so vertex 3 is read at byte
        // 264.
        std::memcpy(&position, vertices + v * 88, sizeof(position));
        const Vector3f worldPosition = objectToWorld.MultiplyPoint3(position);
        // The full product with w taken as 1. It is written out because the clip w is needed for
        // the division below.
        float clip[4];
        for (int row = 0; row < 4; ++row)
            clip[row] = viewProjection.Get(row, 0) * worldPosition.x + viewProjection.Get(row, 1) * worldPosition.y +
                        viewProjection.Get(row, 2) * worldPosition.z + viewProjection.Get(row, 3);
        // The device's depth range is reversed: the far plane is 0, what a depth clear of 1 writes.
        EXPECT_NEAR(clip[2] / clip[3], 0.0f, 1e-4f) << "vertex " << v;
        minX = std::min(minX, clip[0] / clip[3]);
        maxX = std::max(maxX, clip[0] / clip[3]);
        minY = std::min(minY, clip[1] / clip[3]);
        maxY = std::max(maxY, clip[1] / clip[3]);
    }
    // With all corners at the far depth, a box from -1 to 1 on both axes means that the quad
    // reaches every edge of the target.
    EXPECT_NEAR(minX, -1.0f, 1e-4f);
    EXPECT_NEAR(maxX, 1.0f, 1e-4f);
    EXPECT_NEAR(minY, -1.0f, 1e-4f);
    EXPECT_NEAR(maxY, 1.0f, 1e-4f);
    EXPECT_EQ(device->GetWorldMatrix().Get(0, 3), 9.0f) << "the world matrix is back";
}

// Programs, parameters, states with their stencil reference, and the wireframe flag are as they
// were; constants written before the clear reach the next draw.
TEST_F(MetalClearBlitTest, ADrawnClearLeavesTheDeviceStateAsItWas)
{
    // Without an open pass the clear would not be drawn, and there would be no changed state to
    // put back.
    OpenPass();
    GpuProgram* programs[kShaderStageCount] = {};
    programs[static_cast<int32_t>(ShaderStage::Vertex)] =
        Make(GpuProgramMetal::kVertexProgramType, HeaderBlob(2, "vert", "vertex float4 vert() { return 0; }\n"));
    programs[static_cast<int32_t>(ShaderStage::Fragment)] =
        Make(24, HeaderBlob(2, "frag", "fragment half4 frag() { return 0; }\n"));
    GpuProgramParams parameters;
    parameters.AddConstantBuffer("Mine", 64, 0, false, nullptr);
    const GpuProgramParameters* stageParameters[kShaderStageCount] = {&parameters};
    const uint8_t* values[kShaderStageCount] = {};
    device->SetShadersWorker(programs, stageParameters, values);
    MetalConstantBufferState& constants = *Context().GetConstantBuffers();
    // The lookup key packs the buffer's name ID into the low 32 bits and its size, 64 bytes, into
    // the high 32.
    const int32_t binding = constants.FindBinding(
        static_cast<uint32_t>(parameters.GetConstantBuffers()[0].nameID) | (uint64_t{64} << 32));
    ASSERT_GE(binding, 0);
    const float written[4] = {1, 2, 3, 4};
    // Written before the clear, so the clear's own programs and constants come between this write
    // and the comparison below.
    constants.WriteConstants(binding, 0, written, sizeof(written));

    const DeviceBlendState* blend = device->CreateBlendState(BlendStateDesc{});
    const DeviceStencilState* stencil = device->CreateStencilState(StencilStateDesc{});
    RasterStateDesc rasterDesc;
    rasterDesc.depthBias = 2.0f;
    const DeviceRasterState* raster = device->CreateRasterState(rasterDesc);
    device->SetBlendState(blend);
    // Reference 9 differs from the 0 the clear passes, so a reference left over from the clear
    // would be noticed.
    device->SetStencilState(stencil, 9);
    device->SetRasterState(raster);
    device->SetWireframe(true);

    // Taken right before the clear; the quad must not count towards draw calls, vertices or
    // triangles.
    const GfxDeviceStats before = device->GetStats();
    device->Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(device->GetStats().drawCalls, before.drawCalls) << "the clear quad is no draw of the frame";
    EXPECT_EQ(device->GetStats().vertices, before.vertices);
    EXPECT_EQ(device->GetStats().triangles, before.triangles);
    EXPECT_EQ(Context().stagePrograms[0], programs[0]);
    EXPECT_EQ(Context().stagePrograms[1], programs[1]);
    EXPECT_EQ(Context().stageParameters[0], &parameters);
    EXPECT_TRUE(device->GetWireframe());
    // Looked up anew rather than reusing the earlier index: what must survive is the contents
    // under this key, not the position of the binding.
    const int32_t restored = constants.FindBinding(
        static_cast<uint32_t>(parameters.GetConstantBuffers()[0].nameID) | (uint64_t{64} << 32));
    ASSERT_GE(restored, 0);
    ASSERT_NE(constants.GetBindingData(restored), nullptr);
    EXPECT_EQ(std::memcmp(constants.GetBindingData(restored), written, sizeof(written)), 0);

    // The next draw of the restored programs sends the saved stencil reference and depth bias.
    Since();
    VertexChannelsInfo channels{};
    channels.channels[0] = ChannelInfo{0, 0, 0, 3};
    device->ApplyRenderPipelineAndState(device->GetVertexDeclaration(channels), nullptr, nullptr, 0, true);
    const std::vector<const MTLRecordedCall*> calls = Since();
    const MTLRecordedCall* reference = Find(calls, "setStencilReferenceValue");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->numbers[0], 9.0);
    const MTLRecordedCall* bias = Find(calls, "setDepthBias");
    ASSERT_NE(bias, nullptr);
    // Only a non-zero bias is required, since the value sent to the encoder need not equal the 2
    // in the description.
    EXPECT_NE(bias->numbers[0], 0.0);
    // The context holds the address of parameters, a local of this test, so the programs are set
    // again without it before it goes out of scope.
    const GpuProgramParameters* none[kShaderStageCount] = {};
    device->SetShadersWorker(programs, none, values);
}

TEST_F(MetalClearBlitTest, AClearWithNoPassOpenBecomesTheLoadActionsOfTheNextPass)
{
    RenderSurfaceMetal* color = MakeSurface("C", true);
    RenderSurfaceMetal* depth = MakeSurface("D", false, 64, 64, 1, MTLPixelFormatDepth32Float_Stencil8);
    device->SetRenderTargets(Set(color, depth));
    // Setting targets alone opens no pass, which is the condition this test depends on.
    ASSERT_EQ(Context().GetRenderEncoder(), nullptr);
    Since();
    device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.5f, 0.25f, 0, 1), 0.75f, 0);
    EXPECT_TRUE(Since().empty()) << "nothing is encoded until the next pass";
    // A clear folded into a pass needs no quad, so the internal clear program has not even been
    // built.
    EXPECT_EQ(device->GetInternalClearShader().vertex, nullptr);
    device->EnsureRenderPass();
    const MTLRenderPassDescriptorFields& pass = Context().GetRenderEncoder()->passDescriptor();
    EXPECT_EQ(pass.colorAttachments[0].loadAction, MTLLoadAction::Clear);
    EXPECT_EQ(pass.colorAttachments[0].clearValue[0], 0.5);
    EXPECT_EQ(pass.colorAttachments[0].clearValue[1], 0.25);
    EXPECT_EQ(pass.depthAttachment.loadAction, MTLLoadAction::Clear);
    // The reversed depth range turns a requested depth d into 1 - d, here 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(static_cast<float>(pass.depthAttachment.clearValue[0]), 0.25f) << "0.75 in the reversed range";
}

TEST_F(MetalClearBlitTest, AFailingClearProgramIsNotKeptAndIsTriedAgain)
{
    // The clear programs are needed only for a clear inside an open pass, so one is opened first.
    OpenPass();
    MTLSetLibraryFailure("no compiler", "busy");
    device->Clear(kGfxClearColor, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    // Neither stage may be kept from a failed build, otherwise the next clear would not try again.
    EXPECT_EQ(device->GetInternalClearShader().vertex, nullptr);
    EXPECT_EQ(device->GetInternalClearShader().fragment, nullptr);
    std::vector<const MTLRecordedCall*> calls = Since();
    // The failed clear is dropped without a draw and without ending the test's pass.
    EXPECT_EQ(Count(calls, "drawIndexedPrimitives") + Count(calls, "drawPrimitives"), 0u);
    MTLSetLibraryFailure("", "");
    device->Clear(kGfxClearColor, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    EXPECT_NE(device->GetInternalClearShader().vertex, nullptr);
    EXPECT_NE(device->GetInternalClearShader().fragment, nullptr);
    calls = Since();
    EXPECT_EQ(Count(calls, "drawIndexedPrimitives") + Count(calls, "drawPrimitives"), 1u);
}

TEST_F(MetalClearBlitTest, FitRectanglesAsATable)
{
    struct Case
    {
        int32_t sourceWidth, sourceHeight, targetWidth, targetHeight;
        RectInt expected;
    };
    // The scale is the smaller of the two ratios and the rest is split evenly. For 100x30 into
    // 200x200 the ratios are 2 and 6.67, so the size is 200x60 and y is (200 - 60) / 2 = 70. A
    // source with a zero side gives an empty rectangle.
    const Case cases[] = {
        {100, 50, 200, 200, {0, 50, 200, 100}},
        {50, 100, 200, 200, {50, 0, 100, 200}},
        {64, 64, 128, 128, {0, 0, 128, 128}},
        {100, 30, 200, 200, {0, 70, 200, 60}},
        {0, 50, 200, 200, {0, 0, 0, 0}},
        {50, 0, 200, 200, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const RectInt rect = metal::FitBlitRectangle(c.sourceWidth, c.sourceHeight, c.targetWidth, c.targetHeight);
        EXPECT_EQ(rect, c.expected) << c.sourceWidth << "x" << c.sourceHeight << " into " << c.targetWidth << "x"
                                    << c.targetHeight;
    }
}

// A fitted blit clears the rest of the target to opaque black and draws into the rectangle; an
// exact fit loads nothing and sets no viewport.
TEST_F(MetalClearBlitTest, ABlitDrawsTheSourceInAPassOfItsOwn)
{
    // A device pass is left open on purpose of the test: the blit needs a pass on its own target,
    // and only one encoder can be open at a time on a command buffer.
    OpenPass();
    MTLTexture* target = Texture(MTLPixelFormatBGRA8Unorm, 200, 200, 1, MTLTextureType::Type2D, 1, 5);
    MTLTexture* wide = Texture(MTLPixelFormatRGBA8Unorm, 100, 50);
    MTLTexture* square = Texture(MTLPixelFormatRGBA8Unorm, 50, 50);
    metal::Blitter blitter;
    // Prepare fixes the target and its pipeline; the Blit calls that follow name only a source.
    ASSERT_TRUE(blitter.Prepare(*device, target));
    ASSERT_NE(blitter.GetPipelineState(), nullptr);
    EXPECT_EQ(blitter.GetPipelineState()->descriptor().pipelineLabel, "Final Blit");
    EXPECT_EQ(blitter.GetPipelineState()->descriptor().colorAttachments[0].pixelFormat, MTLPixelFormatBGRA8Unorm);
    EXPECT_FALSE(blitter.GetPipelineState()->descriptor().colorAttachments[0].blendingEnabled);
    EXPECT_EQ(blitter.GetPipelineState()->descriptor().vertexDescriptor.layouts[0].stride, 16u);

    blitter.Blit(*device, wide, 0, 0, 0, 0, true);
    EXPECT_EQ(Context().GetRenderEncoder(), nullptr) << "the blit's pass is ended";
    std::vector<const MTLRecordedCall*> calls = Since();
    const MTLRecordedCall* draw = Find(calls, "drawIndexedPrimitives");
    ASSERT_NE(draw, nullptr);
    // In the argument order of Metal's call: triangles, six indices, 16-bit indices, buffer offset
    // 0, one instance. Six indices make the two triangles of a quad.
    EXPECT_EQ(draw->numbers, (std::vector<double>{3, 6, 0, 0, 1}));
    const MTLRenderPassDescriptorFields& pass = Encoder(*draw)->passDescriptor();
    EXPECT_EQ(pass.colorAttachments[0].texture, target);
    EXPECT_EQ(pass.colorAttachments[0].loadAction, MTLLoadAction::Clear);
    EXPECT_EQ(std::vector<double>(pass.colorAttachments[0].clearValue, pass.colorAttachments[0].clearValue + 4),
              (std::vector<double>{0, 0, 0, 1}));
    EXPECT_EQ(pass.colorAttachments[0].storeAction, MTLStoreAction::Store);
    const MTLRecordedCall* viewport = Find(calls, "setViewport");
    ASSERT_NE(viewport, nullptr);
    // 100x50 doubles to 200x100 and is centred at y = 50, leaving bands of 50 rows above and below
    // that only the clear fills. The last two numbers are the depth range.
    EXPECT_EQ(viewport->numbers, (std::vector<double>{0, 50, 200, 100, 0, 1}));
    const MTLRecordedCall* texture = Find(calls, "setFragmentTexture");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->objects[0], wide);
    EXPECT_EQ(texture->numbers[0], 0.0);
    const MTLRecordedCall* cull = Find(calls, "setCullMode");
    ASSERT_NE(cull, nullptr);
    // Mode 0 is no culling, so the quad is drawn whatever its winding.
    EXPECT_EQ(cull->numbers[0], 0.0);

    MTLTexture* sameSize = Texture(MTLPixelFormatRGBA8Unorm, 200, 200);
    blitter.Blit(*device, sameSize, 0, 0, 0, 0, true);
    calls = Since();
    draw = Find(calls, "drawIndexedPrimitives");
    ASSERT_NE(draw, nullptr);
    // The quad covers every pixel here, so the old contents need neither loading nor clearing, and
    // the default viewport already spans the target.
    EXPECT_EQ(Encoder(*draw)->passDescriptor().colorAttachments[0].loadAction, MTLLoadAction::DontCare);
    EXPECT_EQ(Find(calls, "setViewport"), nullptr);
    (void)square;

    // The device's next draw opens a pass on its own targets again.
    device->EnsureRenderPass();
    EXPECT_NE(Context().GetRenderEncoder()->passDescriptor().colorAttachments[0].texture, target);
}

// Slices and levels other than 0 are read through a 2D view; a volume texture draws nothing.
TEST_F(MetalClearBlitTest, BlitSourcesOfEachTextureType)
{
    MTLTexture* target = Texture(MTLPixelFormatRGBA8Unorm, 16, 16, 1, MTLTextureType::Type2D, 1, 5);
    MTLTexture* array = Texture(MTLPixelFormatRGBA8Unorm, 32, 32, 3, MTLTextureType::Type2DArray, 4);
    MTLTexture* cube = Texture(MTLPixelFormatRGBA8Unorm, 32, 32, 2, MTLTextureType::TypeCube);
    MTLTexture* volume = Texture(MTLPixelFormatRGBA8Unorm, 16, 16, 1, MTLTextureType::Type3D);
    metal::Blitter blitter;
    ASSERT_TRUE(blitter.Prepare(*device, target));
    // Discards whatever Prepare recorded, so the first look in the loop sees only the blit.
    Since();
    struct Case
    {
        const char* label;
        MTLTexture* source;
        uint32_t slice, level;
    };
    // Level 1 of both 32x32 textures is 16x16. The faces of a cube are addressed as slices, so
    // face 5 is the last of six.
    const Case cases[] = {{"array slice 2 level 1", array, 2, 1}, {"cube face 5 level 1", cube, 5, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        blitter.Blit(*device, c.source, c.slice, c.level, 0, 0, false);
        const MTLRecordedCall* texture = Find(Since(), "setFragmentTexture");
        ASSERT_NE(texture, nullptr);
        const auto* view = static_cast<const MTLTexture*>(texture->objects[0]);
        // The bound object is a view, not the source itself: it points back to the source and
        // carries the slice and level picked, so the shader can sample it as a plain 2D texture.
        EXPECT_EQ(view->parentTexture(), c.source);
        EXPECT_EQ(view->textureType(), MTLTextureType::Type2D);
        EXPECT_EQ(view->parentRelativeSlice(), c.slice);
        EXPECT_EQ(view->parentRelativeLevel(), c.level);
        EXPECT_EQ(view->width(), 16u);
    }
    blitter.Blit(*device, volume, 0, 0, 0, 0, false);
    // The refusal comes before anything is encoded, so not even an empty pass is left behind.
    EXPECT_TRUE(Since().empty()) << "a volume texture is refused";
}

// By ID: the resolve texture when the record has one, else the main texture; an ID past the map
// draws nothing.
TEST_F(MetalClearBlitTest, BlitsByTextureIDReadTheResolvedTextureFirst)
{
    MTLTexture* target = Texture(MTLPixelFormatRGBA8Unorm, 16, 16, 1, MTLTextureType::Type2D, 1, 5);
    MTLTexture* main = Texture(MTLPixelFormatRGBA8Unorm, 16, 16);
    MTLTexture* resolved = Texture(MTLPixelFormatRGBA8Unorm, 16, 16);
    MTLTexture* plain = Texture(MTLPixelFormatRGBA8Unorm, 16, 16);
    Register(96, main);
    device->GetTextures().SetResolvedTexture(TextureID(96), resolved);
    Register(97, plain);
    metal::Blitter blitter;
    ASSERT_TRUE(blitter.Prepare(*device, target));
    Since();
    // ID 96 has both textures and must give the resolved one; ID 97 has only its main texture.
    for (const auto& [id, expected] : {std::pair{96u, resolved}, std::pair{97u, plain}})
    {
        blitter.BlitTextureID(*device, TextureID(id), false);
        const MTLRecordedCall* texture = Find(Since(), "setFragmentTexture");
        ASSERT_NE(texture, nullptr) << id;
        EXPECT_EQ(texture->objects[0], expected) << id;
    }
    blitter.BlitTextureID(*device, TextureID(0x100000), false);
    EXPECT_TRUE(Since().empty());
}

// The pipeline follows the target's pixel format; a failure is reported and leaves no pipeline.
TEST_F(MetalClearBlitTest, TheBlitPipelineIsMadePerTargetFormatAndItsFailureReported)
{
    MTLTexture* first = Texture(MTLPixelFormatRGBA8Unorm, 16, 16, 1, MTLTextureType::Type2D, 1, 5);
    MTLTexture* second = Texture(MTLPixelFormatRGBA8Unorm, 32, 32, 1, MTLTextureType::Type2D, 1, 5);
    MTLTexture* other = Texture(MTLPixelFormatBGRA8Unorm, 16, 16, 1, MTLTextureType::Type2D, 1, 5);
    metal::Blitter blitter;
    // The counter covers every pipeline made so far, so only differences from this value are
    // compared.
    const size_t made = MTLRenderPipelineStatesMade();
    ASSERT_TRUE(blitter.Prepare(*device, first));
    ASSERT_TRUE(blitter.Prepare(*device, second));
    // The two targets differ in size but not in format, so the second Prepare reuses the pipeline
    // and changes only the target.
    EXPECT_EQ(MTLRenderPipelineStatesMade(), made + 1);
    EXPECT_EQ(blitter.GetTarget(), second);
    ASSERT_TRUE(blitter.Prepare(*device, other));
    EXPECT_EQ(MTLRenderPipelineStatesMade(), made + 2);

    MTLSetPipelineFailure("bad format", "no such attachment");
    // Going back to the first format makes a pipeline again, so only the latest one is kept.
    // Prepare still returns true when that fails; the null pipeline is what tells.
    EXPECT_TRUE(blitter.Prepare(*device, first));
    EXPECT_EQ(blitter.GetPipelineState(), nullptr);
    ASSERT_FALSE(Printed().empty());
    EXPECT_EQ(Printed().back(), "Metal: Error creating pipeline state: bad format\nno such attachment\n");
}

// A copy between render-target colour formats without flags bit 0 is drawn level by level into a
// destination that becomes a render target under its ID; no region is blit-copied into it.
TEST_F(MetalClearBlitTest, AFormatChangeBetweenTargetFormatsIsDrawnThroughTheBlitter)
{
    // Both textures are made without the render-target usage, so the destination cannot be drawn
    // into as it stands.
    MTLTexture* source = Texture(MTLPixelFormatRGBA8Unorm, 16, 16, 2);
    MTLTexture* destination = Texture(MTLPixelFormatRGBA8Unorm_sRGB, 16, 16, 2);
    const TextureID from = Register(90, source);
    const TextureID to = Register(91, destination);
    OpenPass();
    device->CopyTexture(from, to);
    // The ID stays the same while the texture behind it changes, so it has to be read from the
    // record after the copy.
    MTLTexture* replaced = TexturesMetal::GetRecord(to)->texture;
    ASSERT_NE(replaced, destination) << "cloned with the render-target usage";
    EXPECT_NE(replaced->descriptor().usage & 0x4u, 0u);
    EXPECT_EQ(replaced->pixelFormat(), MTLPixelFormatRGBA8Unorm_sRGB);

    std::vector<uint32_t> levels;
    for (const MTLRecordedCall* call : Since())
    {
        // Only the clone's own contents are blit-copied into it.
        if (call->name == "copyFromTexture" && call->objects.back() == replaced)
        {
            // For a copy the first object is the source and the last the destination. The clone
            // may be filled from the old destination, never from the texture being copied.
            EXPECT_EQ(call->objects.front(), destination);
        }
        if (call->name != "drawIndexedPrimitives")
            continue;
        const MTLPassAttachment& attachment = Encoder(*call)->passDescriptor().colorAttachments[0];
        EXPECT_EQ(attachment.texture, replaced);
        levels.push_back(attachment.level);
    }
    // One draw per mip level, in order from 0.
    EXPECT_EQ(levels, (std::vector<uint32_t>{0, 1}));
    // The pipeline has the destination's format, so the drawing itself does the conversion to
    // sRGB.
    EXPECT_EQ(device->GetCopyBlitter().GetPipelineState()->descriptor().colorAttachments[0].pixelFormat,
              MTLPixelFormatRGBA8Unorm_sRGB);
}
} // namespace MetalClearBlitTests
