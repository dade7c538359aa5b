// A mesh drawn for real: four coloured triangles (three in a triangle-list sub-mesh, one in a strip
// sub-mesh drawn from its uploaded triangle list) in the OpenGL ES device's buffers on Mesa's
// llvmpipe, bound through the mesh's cached declaration, drawn sub-mesh by sub-mesh with the mesh's
// draw ranges and read back.
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESFirstFrame.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <memory>

namespace MeshDrawGLESTestsCpp
{
constexpr int32_t kProgramKindES30 = 4;
constexpr int32_t kSize = GLESFirstFrame::kSize;

const ShaderPropertyLookup* TestSheetLookup(const ShaderPropertySheet& sheet)
{
    return reinterpret_cast<const ShaderPropertyTestSheet*>(&sheet);
}

uint32_t At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    const size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
    return (uint32_t{pixels[i]} << 24) | (uint32_t{pixels[i + 1]} << 16) | (uint32_t{pixels[i + 2]} << 8) |
           pixels[i + 3];
}

class MeshDrawTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        InitializeBuiltinShaderParamNames();
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
        SetShaderPropertySheetLookup(&TestSheetLookup);
        RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        if (mesh != nullptr)
        {
            mesh->ReleaseDeviceBuffers(); // while the device lives
            DestroySingleObject(mesh);
        }
        if (device != nullptr && program != nullptr)
        {
            device->DestroyGpuProgram(program);
            device->DestroyGpuProgramParams(record->params);
        }
        GLESDeviceTest::TearDown();
        RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
        SetShaderPropertySheetLookup(nullptr);
        SetGfxPropertyNameResolver(nullptr);
        CleanupBuiltinShaderParamNames();
    }

    // The first frame's program: a flat vertex colour, or the tint where the colour's alpha is 0.
    bool BindProgram()
    {
        record = std::make_unique<GpuProgramCreationRecord>();
        names = std::make_unique<dynamic_array<int32_t>>(kMemGfxDevice);
        record->shaderName = "MeshDraw";
        record->propertyNames = names.get();
        dynamic_array<uint8_t> text(kMemTempAlloc);
        text.resize_uninitialized(std::strlen(GLESFirstFrame::kProgram));
        std::memcpy(text.data(), GLESFirstFrame::kProgram, text.size());
        program = CreateGpuProgram(kGfxRendererOpenGLES3, GetGraphicsCaps(), kProgramKindES30, text, *record);
        if (program == nullptr || !program->IsSupported())
            return false;
        ShaderPropertyTestSheet sheet;
        sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Tint"), GLESFirstFrame::kTint, 1);
        dynamic_array<uint8_t> values(kMemTempAlloc);
        if (record->params != nullptr)
            FillParamValuesFromPropertySheet(*record->params, sheet, values, ShaderStage::Vertex);
        GpuProgram* stagePrograms[kShaderStageCount] = {program};
        const GpuProgramParameters* stageParams[kShaderStageCount] = {record->params};
        const uint8_t* stageValues[kShaderStageCount] = {values.data()};
        device->SetShadersWorker(stagePrograms, stageParams, stageValues);
        return true;
    }
    void SetStates()
    {
        DepthStateDesc depth;
        depth.depthWrite = true;
        depth.depthFunc = CompareFunction::LessEqual;
        device->SetDepthState(device->CreateDepthState(depth));
        BlendStateDesc blend;
        device->SetBlendState(device->CreateBlendState(blend));
        RasterStateDesc raster;
        raster.cullMode = CullMode::Off;
        device->SetRasterState(device->CreateRasterState(raster));
    }

    Mesh* mesh = nullptr;
    GpuProgram* program = nullptr;
    std::unique_ptr<GpuProgramCreationRecord> record;
    std::unique_ptr<dynamic_array<int32_t>> names;
};

struct Triangle
{
    float x, y; // centre in clip space
    ColorRGBA32 color;
};
} // namespace MeshDrawGLESTestsCpp

using namespace MeshDrawGLESTestsCpp;

TEST_F(MeshDrawTest, FourColouredTrianglesShowTheirColoursAndTheClearColourAround)
{
    const Triangle triangles[4] = {{-0.5f, -0.5f, {255, 0, 0, 255}},
                                   {0.5f, -0.5f, {0, 255, 0, 255}},
                                   {-0.5f, 0.5f, {0, 0, 255, 255}},
                                   {0.5f, 0.5f, {255, 255, 0, 255}}};
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    for (const Triangle& t : triangles)
    {
        positions.insert(positions.end(), {Vector3f(t.x - 0.3f, t.y - 0.3f, 0), Vector3f(t.x + 0.3f, t.y - 0.3f, 0),
                                           Vector3f(t.x, t.y + 0.3f, 0)});
        colors.insert(colors.end(), {t.color, t.color, t.color});
    }
    mesh = Object::Produce<Mesh>();
    mesh->Reset();
    mesh->SetVertices(positions.data(), positions.size());
    ASSERT_TRUE(mesh->SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colors.data(),
                                 colors.size()));
    mesh->SetSubMeshCount(2);
    const uint32_t list[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t strip[3] = {9, 10, 11}; // uploaded as its triangle list
    ASSERT_TRUE(mesh->SetIndices(list, 9, 0, MeshTopology::Triangles));
    ASSERT_TRUE(mesh->SetIndices(strip, 3, 1, MeshTopology::TriangleStrip));

    device->InvalidateState();
    ASSERT_TRUE(BindProgram());
    Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
    device->SetViewport(RectInt{0, 0, kSize, kSize});
    SetStates();
    device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    MeshVertexStreams streams;
    ASSERT_TRUE(mesh->GetVertexBufferStreams(*device, streams));
    ASSERT_EQ(streams.streamCount, 1);
    const uint32_t channels = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Color);
    VertexDeclaration* declaration = mesh->GetVertexFormatForChannels(*device, channels);
    ASSERT_NE(declaration, nullptr);
    for (int32_t s = 0; s < mesh->GetSubMeshCount(); ++s)
    {
        const SubMeshDrawRange range = mesh->GetSubMeshDrawRange(s, true); // strips from their triangle list
        DrawBuffersRange draw;
        draw.topology = range.topology;
        draw.firstIndexByte = range.firstByte;
        draw.indexCount = range.indexCount;
        draw.baseVertex = range.baseVertex;
        draw.firstVertex = range.firstVertex;
        draw.vertexCount = range.vertexCount;
        device->DrawBuffers(streams.indexBuffer, draw.topology, streams.vertexBuffers, streams.strides,
                            streams.streamCount, &draw, 1, declaration);
    }
    EXPECT_EQ(device->GetStats().drawCalls, 2u) << "one draw a sub-mesh";
    const std::vector<uint8_t> frame = Read(0, 0, kSize, kSize);
    for (const Triangle& t : triangles)
    {
        SCOPED_TRACE(testing::Message() << "triangle at " << t.x << ", " << t.y);
        const int32_t px = static_cast<int32_t>((t.x * 0.5f + 0.5f) * kSize);
        const int32_t py = static_cast<int32_t>((t.y * 0.5f + 0.5f) * kSize);
        const uint32_t want =
            (uint32_t{t.color.r} << 24) | (uint32_t{t.color.g} << 16) | (uint32_t{t.color.b} << 8) | 0xFF;
        EXPECT_EQ(At(frame, px, py), want);
    }
    EXPECT_EQ(At(frame, 32, 32), 0x336699FFu) << "between the triangles: the clear colour";
    EXPECT_EQ(At(frame, 1, 62), 0x336699FFu);
    EXPECT_TRUE(device->GetApi().CheckErrors("mesh draw", __FILE__, __LINE__));
}
