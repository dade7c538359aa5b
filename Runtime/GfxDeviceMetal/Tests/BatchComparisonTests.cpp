// One batch of 50 sprite-like items through the Metal device's DrawBuffersBatched against the same
// items drawn one by one on the OpenGL ES device on Mesa (each item's flip, then its record through
// DrawBuffers): the draws are equal item by item, as "<indices> from byte <offset> x<instances>"
// (the offset into the index buffer's data).
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalBatchedDraws.h"
#include "Runtime/GfxDeviceMetal/Tests/DeviceComparisonSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace BatchComparisonTests
{
using DeviceComparison::List;
// Four corners per item make 200 vertices in all. The stride of 16 is a position of three floats
// (12 bytes) followed by four colour bytes at offset 12.
constexpr int32_t kItems = 50;
constexpr uint32_t kVertexStride = 16, kVertices = 4 * kItems;
constexpr int32_t kRGBA8 = 8;

// The arguments are doubles because the Metal side's numbers come from recorded calls as doubles.
// An instance count below 1 is printed as x1, so a draw recorded with 0 instances compares equal
// to a plain single draw.
std::string DrawText(double indices, double offset, double instances)
{
    return std::to_string(static_cast<int64_t>(indices)) + " from byte " + std::to_string(static_cast<int64_t>(offset)) +
           " x" + std::to_string(static_cast<int64_t>(std::max(instances, 1.0)));
}

// Item i: a quad's six indices at byte 12 i, mirrored every third item, two instances every tenth.
DrawBuffersRange ItemRecord(int32_t i)
{
    DrawBuffersRange range;
    // Six indices of 2 bytes each take 12 bytes, so item 9 starts at byte 108 and item 49 at byte
    // 588 of the 600 byte index buffer.
    range.firstIndexByte = static_cast<uint32_t>(12 * i);
    range.indexCount = 6;
    range.vertexCount = kVertices;
    // Items 9, 19, 29, 39 and 49 get two instances, which exercises the instanced entry point on
    // GL as well as the plain one.
    range.instanceCount = i % 10 == 9 ? 2 : 1;
    return range;
}
// Both runs take the flip from here, so they mirror the same items: 0, 3, 6 and so on up to 48. On
// GL it is set on the device before the draw, on Metal it becomes a flag of the batch item.
bool ItemFlip(int32_t i)
{
    return i % 3 == 0;
}

// Each quad is two triangles that share the diagonal from corner 0 to corner 2. Item 9 gives 36,
// 37, 38, 36, 38, 39, and the highest index, 199, fits the 200 vertices.
std::vector<uint16_t> Indices()
{
    std::vector<uint16_t> indices;
    for (uint16_t i = 0; i < kItems; ++i)
        for (uint16_t corner : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<uint16_t>(4 * i + corner));
    return indices;
}

// The caller owns the result and must give it back to the same device with ReleaseBuffer.
GfxBuffer* MakeBuffer(GfxDevice& device, uint32_t target, uint32_t stride, const void* data, uint32_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    desc.stride = stride;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    device.SetBufferData(buffer, data, size);
    return buffer;
}

// The logging functions stand in for plain GL function pointers, which carry no user data, so the
// list they append to has to be reachable without an object. It outlives a run, so RunOnGLES
// clears it before drawing.
List& GLDraws()
{
    static List draws;
    return draws;
}
// The real entry points. They must be filled in before the logging functions are installed, since
// those call through them unconditionally.
void (*s_Elements)(uint32_t, int32_t, uint32_t, const void*) = nullptr;
void (*s_ElementsInstanced)(uint32_t, int32_t, uint32_t, const void*, int32_t) = nullptr;
void LogElements(uint32_t mode, int32_t count, uint32_t type, const void* indices)
{
    // While an index buffer is bound, GL takes the pointer argument as a byte offset into that
    // buffer, so its integer value is the offset to log. A plain draw has no instance count, hence
    // the 1.
    GLDraws().push_back(DrawText(count, static_cast<double>(reinterpret_cast<uintptr_t>(indices)), 1));
    s_Elements(mode, count, type, indices);
}
void LogElementsInstanced(uint32_t mode, int32_t count, uint32_t type, const void* indices, int32_t instances)
{
    GLDraws().push_back(DrawText(count, static_cast<double>(reinterpret_cast<uintptr_t>(indices)), instances));
    s_ElementsInstanced(mode, count, type, indices, instances);
}

// Each run builds its own buffers from the shared item helpers and returns its draws as text. The
// GL list comes from hooked entry points, the Metal list from the calls recorded in the command
// buffer.
class BatchComparisonTest : public MetalFrameTest
{
protected:
    void SetUp() override
    {
        // The check for a GL context comes before the Metal device is set up, since the comparison
        // has no meaning without both devices.
        QUARN_REQUIRE_GLES_CONTEXT();
        MetalFrameTest::SetUp();
    }

    List RunOnGLES()
    {
        // The test programs, the property sheet lookup and the GLES3 choice are state outside this
        // device. The end of the function takes each of them back, so a later test doesn't inherit
        // them.
        StartGlslProgramTests();
        SetShaderPropertySheetLookup(&ShaderPropertyTestSheet::LookUp);
        ChooseGLES3AsThePlayerDoes();
        auto* gles = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        EXPECT_NE(gles, nullptr);
        if (gles == nullptr)
            return {};
        GlslTestPrograms programs;
        GlslGpuProgramGLES& program = programs.Make(kVertexColorProgram, "Sprites");
        ShaderPropertyTestSheet sheet;
        BindGlslTestProgram(*gles, &program, &programs.Params(), sheet);
        RasterStateDesc raster;
        // With culling off, the reversed winding of a mirrored item can't make its quad disappear.
        raster.cullMode = CullMode::Off;
        gles->SetRasterState(gles->CreateRasterState(raster));

        RenderSurfaceBase* surface = gles->AllocRenderSurface(true);
        surface->textureID = gles->CreateOwnedTextureID();
        surface->width = surface->scaledWidth = surface->height = surface->scaledHeight = 32;
        surface->depth = 1;
        surface->samples = 1;
        surface->dim = kTexDim2D;
        gles->CreateRenderColorSurface(surface, kRGBA8);
        RenderTargetSetup setup;
        setup.color[0] = surface;
        setup.colorCount = 1;
        gles->SetRenderTargetsImpl(setup);

        const std::vector<uint16_t> indices = Indices();
        const std::vector<uint8_t> vertices(kVertices * kVertexStride, 0);
        GfxBuffer* indexBuffer = MakeBuffer(*gles, kGfxBufferTargetIndex, 2, indices.data(),
                                            static_cast<uint32_t>(indices.size() * 2));
        GfxBuffer* vertexBuffer = MakeBuffer(*gles, kGfxBufferTargetVertex, kVertexStride, vertices.data(),
                                             static_cast<uint32_t>(vertices.size()));
        VertexChannelsInfo channels{};
        // Position in channel 0 and colour in channel 3 share stream 0. RunOnMetal declares the
        // same layout, so both devices get the same vertex input.
        channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
        channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
        VertexDeclaration* declaration = gles->GetVertexDeclaration(channels);

        ApiGLES& api = gles->GetApi();
        // The originals are saved before the table is changed. In the opposite order the saved
        // pointers would be the logging functions themselves, and each draw would call itself
        // without end.
        s_Elements = api.glDrawElements;
        s_ElementsInstanced = api.glDrawElementsInstanced;
        api.glDrawElements = &LogElements;
        api.glDrawElementsInstanced = &LogElementsInstanced;
        GLDraws().clear();
        // The batch one item at a time.
        for (int32_t i = 0; i < kItems; ++i)
        {
            // The flip is device state and not part of the record, so it has to be set before each
            // draw. Setting it on every pass also clears it again after a mirrored item.
            gles->SetNegativeScaleFlip(ItemFlip(i));
            const DrawBuffersRange record = ItemRecord(i);
            GfxBuffer* streams[1] = {vertexBuffer};
            gles->DrawBuffers(indexBuffer, record.topology, streams, nullptr, 1, &record, 1, declaration);
        }
        // Putting the real entry points back before the teardown keeps anything drawn later out of
        // the log.
        api.glDrawElements = s_Elements;
        api.glDrawElementsInstanced = s_ElementsInstanced;
        const List draws = GLDraws();

        gles->ReleaseBuffer(indexBuffer);
        gles->ReleaseBuffer(vertexBuffer);
        RenderSurfaceHandle handle(surface);
        gles->ReleaseRenderSurfaceData(handle);
        // The programs and buffers are given back through the device, so this has to come before
        // the device itself is deleted.
        programs.DestroyAll(*gles);
        QUARN_DELETE(gles, kMemGfxDevice);
        ForgetGLES3Choice();
        SetShaderPropertySheetLookup(nullptr);
        EndGlslProgramTests();
        return draws;
    }

    List RunOnMetal()
    {
        // The blobs are temporaries that are gone once the array is initialised, so their bytes
        // are there only for the Create calls. Data and size come from two separate blobs, which
        // works because both are built from the same arguments.
        GpuProgramMetal* programs[2] = {
            GpuProgramMetal::Create(GpuProgramMetal::kVertexProgramType,
                                    HeaderBlob(2, "vert", "vertex float4 vert() { return 0; }\n").data(),
                                    HeaderBlob(2, "vert", "vertex float4 vert() { return 0; }\n").size()),
            GpuProgramMetal::Create(24, HeaderBlob(2, "frag", "fragment half4 frag() { return 0; }\n").data(),
                                    HeaderBlob(2, "frag", "fragment half4 frag() { return 0; }\n").size())};
        // The arrays are indexed by shader stage. Stages other than vertex and fragment stay null,
        // as do all parameters and values.
        GpuProgram* stages[kShaderStageCount] = {};
        stages[static_cast<int32_t>(ShaderStage::Vertex)] = programs[0];
        stages[static_cast<int32_t>(ShaderStage::Fragment)] = programs[1];
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* values[kShaderStageCount] = {};
        device->SetShadersWorker(stages, parameters, values);
        device->SetRenderTargets(Set(MakeSurface("C", true, 32, 32), nullptr));

        const std::vector<uint16_t> indices = Indices();
        const std::vector<uint8_t> vertices(kVertices * kVertexStride, 0);
        GfxBuffer* indexBuffer = MakeBuffer(*device, kGfxBufferTargetIndex, 2, indices.data(),
                                            static_cast<uint32_t>(indices.size() * 2));
        GfxBuffer* vertexBuffer = MakeBuffer(*device, kGfxBufferTargetVertex, kVertexStride, vertices.data(),
                                             static_cast<uint32_t>(vertices.size()));
        VertexChannelsInfo channels{};
        channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
        channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
        MetalBatchStreamSet streams;
        streams.declaration = device->GetVertexDeclaration(channels);
        streams.indexBuffer = indexBuffer;
        streams.streamCount = 1;
        streams.vertexBuffers[0] = vertexBuffer;

        std::vector<DrawBuffersRange> records;
        // QUARN_MALLOC returns raw memory, so the loop below constructs each item in place before
        // setting its fields.
        auto* items = static_cast<MetalBatchItem*>(QUARN_MALLOC(kMemTempJobAlloc, sizeof(MetalBatchItem) * kItems));
        for (int32_t i = 0; i < kItems; ++i)
        {
            new (&items[i]) MetalBatchItem();
            // Only item 0 moves on to a stream set, so the single entry in streamSets serves all
            // 50 items. Item 0 is also mirrored, since 0 % 3 is 0, and therefore carries both
            // flags; item 3 carries only the negative scale.
            items[i].flags = static_cast<uint8_t>((i == 0 ? MetalBatchItem::kNextStreamSet : 0) |
                                                  (ItemFlip(i) ? MetalBatchItem::kNegativeScale : 0));
            // One record per item, pushed in item order, keeps item i paired with record i.
            items[i].recordCount = 1;
            records.push_back(ItemRecord(i));
        }
        MetalBatchDesc batch;
        batch.itemCount = kItems;
        batch.items = items;
        batch.records = records.data();
        batch.streamSets = &streams;
        GfxDrawBuffersBatchDesc setup;
        // The generic descriptor is filled with the bytes of the Metal one. That needs
        // MetalBatchDesc to be at least as large as GfxDrawBuffersBatchDesc and laid out the way
        // the device reads it back.
        std::memcpy(static_cast<void*>(&setup), &batch, sizeof(setup));
        // The number of calls already recorded marks where the batch begins. The mark holds only
        // as long as the batch stays in this command buffer, because the loop below uses it as an
        // index into the open buffer's record.
        const size_t before = Context().GetCommandBuffer(true)->record().size();
        device->DrawBuffersBatched(setup);

        List draws;
        const BufferMetal& metalIndices = *static_cast<BufferMetal*>(indexBuffer);
        // The recorded offset counts from the start of the Metal buffer, where the block may sit
        // anywhere. Taking off the block's offset and the data offset leaves the offset GL logs:
        // with a block at 256 and no data offset, item 9's 364 becomes 108.
        const double base = metalIndices.GetAllocation().offset + metalIndices.GetDataOffset();
        const std::vector<MTLRecordedCall>& calls = Context().GetCommandBuffer(false)->record();
        for (size_t i = before; i < calls.size(); ++i)
            if (calls[i].name == "drawIndexedPrimitives")
                draws.push_back(DrawText(calls[i].numbers[1], calls[i].numbers[3] - base, calls[i].numbers[4]));

        // The pass that used the buffers and programs is closed before they are released.
        device->EndCurrentRenderPass(false);
        device->ReleaseBuffer(indexBuffer);
        device->ReleaseBuffer(vertexBuffer);
        for (GpuProgramMetal* program : programs)
            device->DestroyGpuProgram(program); // which frees it
        return draws;
    }
};

// The GL list is the reference. Its size is asserted first so that reading entry 9 is in range,
// and that entry is spelled out so two lists that are wrong in the same way don't pass: 12 * 9 is
// byte 108, with two instances.
TEST_F(BatchComparisonTest, FiftySpriteItemsDrawAsTheOpenGLESDeviceDrawsThemOneByOne)
{
    const List gles = RunOnGLES();
    const List metal = RunOnMetal();
    ASSERT_EQ(gles.size(), static_cast<size_t>(kItems));
    EXPECT_EQ(gles[9], "6 from byte 108 x2");
    EXPECT_EQ(metal, gles);
}
} // namespace BatchComparisonTests
