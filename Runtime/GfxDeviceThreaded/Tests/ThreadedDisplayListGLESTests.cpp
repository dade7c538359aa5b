// A pass drawn through a display list on the OpenGL ES device (Mesa's llvmpipe) gives the pixels of
// the same calls made live: the first frame's quad in the colour of the sheet the list is called
// with, two colours one after the other, in mode 1 (the list replayed on the calling thread) and in
// mode 2 (replayed by the worker).
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESFirstFrame.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ThreadedDisplayListGLESTests
{
using namespace GLESFirstFrame;

struct SheetDeleter
{
    void operator()(ShaderPropertySheet* sheet) const { sheet->Release(); }
};
using SheetPointer = std::unique_ptr<ShaderPropertySheet, SheetDeleter>;

// The pass context's sheet with the quad's colour: what a recorded list looks up again at each call.
SheetPointer TintSheet(const Vector4f& tint)
{
    SheetPointer sheet(QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader));
    sheet->SetVector(FastPropertyName::ToID("_Tint"), tint, 0);
    sheet->SetLookupSource(ShaderPropertySource::Global);
    return sheet;
}

class ThreadedDisplayListGLES : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        m_Mode = GetGfxThreadingMode();
        StartGlslProgramTests();
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        if (m_Client != nullptr)
        {
            // The device back on this thread, which releases what the test made on it.
            m_Client->StopWorkerThread();
            for (GfxBuffer* buffer : m_Buffers)
                device->ReleaseBuffer(buffer);
            for (RenderSurfaceHandle& surface : surfaces)
                device->ReleaseRenderSurfaceData(surface);
            surfaces.clear();
            m_Programs.DestroyAll(*device);
            QUARN_DELETE(m_Client, kMemGfxDevice); // and with it the real device
            device = nullptr;
        }
        m_Client = nullptr;
        m_Buffers.clear();
        GLESDeviceTest::TearDown();
        EndGlslProgramTests();
        SetRealGfxDevice(nullptr);
        SetRealGfxDeviceThread(CurrentThread::GetID());
        SetGfxThreadingMode(m_Mode);
    }

    // The program, buffers and target made on this thread, then the client in front of the device.
    GfxDeviceClient& Start(GfxThreadingMode mode)
    {
        device->InvalidateState();
        m_Program = &m_Programs.Make(kProgram, "ListPass");
        m_Vertices =
            Buffer(kGfxBufferTargetVertex, Vertices().data(), Vertices().size() * sizeof(Vertex), sizeof(Vertex));
        m_Indices = Buffer(kGfxBufferTargetIndex, Indices().data(), Indices().size() * 2, 2);
        VertexChannelsInfo channels{};
        channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
        channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
        m_Declaration = device->GetVertexDeclaration(channels);
        Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
        SetGfxThreadingMode(mode);
        m_Client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 256u * 1024u);
        m_Client->StartWithRealDevice(device);
        return *m_Client;
    }
    // The first frame's states, clear, program with the sheet's tint and indexed draw, through the client.
    void Pass(const ShaderPropertySheet& tint)
    {
        GfxDeviceClient& client = *m_Client;
        client.SetViewport(RectInt{0, 0, kSize, kSize});
        DepthStateDesc depth;
        client.SetDepthState(client.CreateDepthState(depth));
        client.SetBlendState(client.CreateBlendState(BlendStateDesc()));
        RasterStateDesc raster;
        raster.cullMode = CullMode::Off;
        client.SetRasterState(client.CreateRasterState(raster));
        client.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        GpuProgram* programs[kShaderStageCount] = {m_Program};
        const GpuProgramParameters* parameters[kShaderStageCount] = {m_Programs.programs.back().record->params};
        client.SetShadersMainThread(programs, parameters, nullptr, &tint);
        DrawBuffersRange range;
        range.indexCount = static_cast<uint32_t>(Indices().size());
        range.vertexCount = static_cast<uint32_t>(Vertices().size());
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {sizeof(Vertex)};
        client.DrawBuffers(m_Indices, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1, m_Declaration);
    }
    // The target's pixels, read through the client (in mode 2 after the worker drew them).
    std::vector<uint8_t> Frame()
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4, 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = kSize;
        image.height = kSize;
        image.rowPitch = kSize * 4;
        image.data = pixels.data();
        m_Client->FinishRendering();
        EXPECT_TRUE(m_Client->ReadPixels(image, 0, 0, kSize, kSize, 0, 0));
        return pixels;
    }
    GfxBuffer* Buffer(uint32_t target, const void* data, size_t size, uint32_t stride)
    {
        GfxBufferDesc desc;
        desc.size = static_cast<uint32_t>(size);
        desc.target = target;
        desc.stride = stride;
        GfxBuffer* buffer = device->CreateBuffer(desc);
        device->SetBufferData(buffer, data, size);
        m_Buffers.push_back(buffer);
        return buffer;
    }

private:
    GfxThreadingMode m_Mode = GfxThreadingMode::Direct;
    GfxDeviceClient* m_Client = nullptr;
    GlslTestPrograms m_Programs;
    GlslGpuProgramGLES* m_Program = nullptr;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    std::vector<GfxBuffer*> m_Buffers;
};

// Bottom row first; RGBA.
uint32_t At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    const size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
    return (uint32_t{pixels[i]} << 24) | (uint32_t{pixels[i + 1]} << 16) | (uint32_t{pixels[i + 2]} << 8) |
           pixels[i + 3];
}

TEST_F(ThreadedDisplayListGLES, APassCalledThroughAListGivesThePixelsOfTheSameCallsMadeLiveInEachColour)
{
    for (const GfxThreadingMode mode : {GfxThreadingMode::SingleThreaded, GfxThreadingMode::Threaded})
    {
        SCOPED_TRACE(mode == GfxThreadingMode::Threaded ? "mode 2" : "mode 1");
        TestWatchdog watchdog("a display-listed pass on the GL device");
        GfxDeviceClient& client = Start(mode);
        const SheetPointer orange = TintSheet(Vector4f(1.0f, 0.5f, 0.0f, 1.0f));
        const SheetPointer green = TintSheet(Vector4f(0.0f, 1.0f, 0.25f, 1.0f));

        Pass(*orange);
        const std::vector<uint8_t> liveOrange = Frame();
        Pass(*green);
        const std::vector<uint8_t> liveGreen = Frame();
        EXPECT_EQ(At(liveOrange, 32, 32), 0xFF8000FFu) << "inside the quad";
        EXPECT_EQ(At(liveGreen, 32, 32), 0x00FF40FFu);
        EXPECT_EQ(At(liveGreen, 2, 2), 0x336699FFu) << "outside everything";

        ASSERT_TRUE(client.BeginRecording());
        Pass(*orange);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list, orange.get())) << "the pass's work is kept";
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Frame(), liveOrange) << "the recording's own call";
        list->Call(green.get());
        EXPECT_EQ(Frame(), liveGreen);
        list->Call(orange.get());
        EXPECT_EQ(Frame(), liveOrange);
        list->Release();
        TearDown();
        SetUp();
    }
}
} // namespace ThreadedDisplayListGLESTests
