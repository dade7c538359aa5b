// The forward loop on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): an
// orthographic camera draws an opaque quad, a quad hidden behind it and a blended quad in front,
// through the camera's render and the loop; the back buffer shows the depth test and the blending.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESProgramTestSupport.h"
#include "Runtime/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <memory>
#include <vector>

namespace ForwardLoopGLESTestsLocal
{
Vector2f s_BackBufferSize;
Vector2f BackBufferSize()
{
    return s_BackBufferSize;
}

struct QuadVertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};

// A quad of the scene: its corners in world space at depth z.
struct QuadShape
{
    float left, bottom, right, top, z;
};

void DrawQuadNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t)
{
    const auto& shape = *static_cast<const QuadShape*>(queue.GetNode(nodeIndex).customData);
    GfxDevice& device = GetGfxDevice();
    const QuadVertex vertices[4] = {{shape.left, shape.bottom, shape.z, 255, 255, 255, 255},
                                    {shape.right, shape.bottom, shape.z, 255, 255, 255, 255},
                                    {shape.right, shape.top, shape.z, 255, 255, 255, 255},
                                    {shape.left, shape.top, shape.z, 255, 255, 255, 255}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    GfxBufferDesc vertexDesc;
    vertexDesc.size = sizeof(vertices);
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.stride = sizeof(QuadVertex);
    GfxBuffer* vertexBuffer = device.CreateBuffer(vertexDesc);
    device.SetBufferData(vertexBuffer, vertices, sizeof(vertices));
    GfxBufferDesc indexDesc;
    indexDesc.size = sizeof(indices);
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    GfxBuffer* indexBuffer = device.CreateBuffer(indexDesc);
    device.SetBufferData(indexBuffer, indices, sizeof(indices));
    VertexChannelsInfo channels{};
    channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
    channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    GfxBuffer* streams[1] = {vertexBuffer};
    const uint32_t strides[1] = {sizeof(QuadVertex)};
    device.SetWorldMatrix(Matrix4x4f::Identity);
    device.DrawBuffers(indexBuffer, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1,
                       device.GetVertexDeclaration(channels));
    device.ReleaseBuffer(vertexBuffer);
    device.ReleaseBuffer(indexBuffer);
}

class QuadRenderer : public TestRenderer
{
public:
    explicit QuadRenderer(const QuadShape& shape) : m_Shape(shape) {}
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override
    {
        const int32_t index = TestRenderer::AddAsRenderNode(queue, request);
        RenderNode& node = queue.GetNode(static_cast<size_t>(index));
        node.drawCallback = &DrawQuadNode;
        node.batchedDrawCallback = nullptr;
        node.customData = &m_Shape;
        return index;
    }
    QuadShape m_Shape;
};

class ForwardLoopGLESTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        CameraRenderTest::SetUp();
        if (!ShaderTags::IsInitialized())
            ShaderTags::Initialize();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        m_GLES = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        ASSERT_NE(m_GLES, nullptr);
        SetGfxDevice(m_GLES);
        dynamic_array<uint8_t> back(kMemTempAlloc);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(m_GLES->ReadBackBufferRGBA8(back, width, height));
        s_BackBufferSize = Vector2f(static_cast<float>(width), static_cast<float>(height));
        m_ScreenSource = SetCameraScreenSizeSource(&BackBufferSize);
        m_SavedPhases = GetRenderLoopPhases();
        InstallRenderLoopFunctions();
    }
    void TearDown() override
    {
        for (Renderer& r : m_Quads)
            r.renderer.reset();
        for (int32_t id : m_Made)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        CameraRenderTest::TearDown();
        if (m_GLES != nullptr)
        {
            SetRenderLoopFunctions(RenderLoopFunctions());
            GetRenderLoopPhases() = m_SavedPhases;
            SetCameraScreenSizeSource(m_ScreenSource);
            SetGfxDevice(&m_Device);
            QUARN_DELETE(m_GLES, kMemGfxDevice);
            ForgetGLES3Choice();
        }
        m_GLES = nullptr;
        EndGlslProgramTests();
    }

    // The vertex-colour unlit shader with a depth test, written and read back as the data builder
    // does; transparent: in the transparent queue, blended, without depth writes.
    Shader& LoadUnlit(bool transparent)
    {
        BuiltinShaderSource source{};
        for (const BuiltinShaderSource& s : GetBuiltinShaderSources())
            if (std::string(s.resourceName) == "Unlit-VertexColor.shader")
                source = s;
        source.passes[0].depthTest = 4.0f; // less or equal
        source.passes[0].depthWrite = !transparent;
        Shader* written = Object::Produce<Shader>();
        written->Reset();
        m_Made.push_back(written->GetInstanceID());
        FillBuiltinShader(*written, source);
        if (transparent)
        {
            SerializedSubShader& sub = written->GetParsedForm()->m_SubShaders[0];
            sub.m_Tags.tags[shadertag::Queue.id] = ShaderTag("Transparent").id;
            SerializedShaderRTBlendState& blend = sub.m_Passes[0].m_State.rtBlend[0];
            blend.srcBlend.val = 5.0f;   // source alpha
            blend.destBlend.val = 10.0f; // one minus source alpha
        }
        const std::vector<uint8_t> data = WriteBuiltinShaderData(*written, source);
        ByteBuffer bytes(kMemTempAlloc);
        bytes.assign(data.begin(), data.end());
        Shader* shader = Object::Produce<Shader>();
        shader->Reset();
        m_Made.push_back(shader->GetInstanceID());
        EXPECT_EQ(ReadObject(*shader, bytes), bytes.size());
        shader->PrepareLoadedData();
        shader->AwakeFromLoad(AwakeFromLoadMode::Default);
        return *shader;
    }
    void AddQuad(Shader& shader, const ColorRGBAf& color, const QuadShape& shape)
    {
        Material* material = Material::CreateMaterial("Quad", &shader);
        m_Made.push_back(material->GetInstanceID());
        material->SetColor(FastPropertyName::ToID("_Color"), color);
        Renderer entry;
        entry.renderer = std::make_unique<QuadRenderer>(shape);
        QuadRenderer& renderer = *entry.renderer;
        renderer.SetWorldBounds(AABB(Vector3f(0.0f, 0.0f, shape.z), Vector3f(1.0f, 1.0f, 0.1f)));
        renderer.m_Materials.push_back(material->GetInstanceID());
        renderer.AddToScene();
        m_Quads.push_back(std::move(entry));
    }
    // The back buffer's pixel at the fraction of its width and height, as 0xRRGGBBAA.
    uint32_t Pixel(float fx, float fy)
    {
        dynamic_array<uint8_t> back(kMemTempAlloc);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(m_GLES->ReadBackBufferRGBA8(back, width, height));
        const int32_t x = static_cast<int32_t>(fx * width);
        const int32_t y = static_cast<int32_t>(fy * height);
        const uint8_t* p = back.data() + (static_cast<size_t>(y) * width + x) * 4;
        return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }

    struct Renderer
    {
        std::unique_ptr<QuadRenderer> renderer;
    };
    std::vector<Renderer> m_Quads;
    std::vector<int32_t> m_Made;
    GfxDeviceGLES* m_GLES = nullptr;
    CameraScreenSizeSource m_ScreenSource = nullptr;
    RenderLoopPhases m_SavedPhases;
};
} // namespace ForwardLoopGLESTestsLocal

using namespace ForwardLoopGLESTestsLocal;

TEST_F(ForwardLoopGLESTest, OpaqueAndBlendedQuadsDrawWithTheDepthTestAndTheHiddenQuadIsAbsent)
{
    Camera& camera = MakeCamera("Ortho");
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    camera.SetAllowHDR(false);
    camera.SetAllowMSAA(false);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f);

    Shader& opaque = LoadUnlit(false);
    Shader& transparent = LoadUnlit(true);
    ASSERT_TRUE(opaque.IsSupported());
    ASSERT_TRUE(transparent.IsSupported());
    // Red in the middle, green behind it (same square, farther), half-transparent blue in front,
    // shifted right so that part of it lies over the clear colour.
    AddQuad(opaque, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), QuadShape{-0.5f, -0.5f, 0.5f, 0.5f, 5.0f});
    AddQuad(opaque, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), QuadShape{-0.5f, -0.5f, 0.5f, 0.5f, 8.0f});
    AddQuad(transparent, ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f), QuadShape{0.0f, -0.25f, 0.8f, 0.25f, 3.0f});
    RenderFrame();

    // The view spans [-aspect, aspect] x [-1, 1]: the fractions below pick points of each region.
    const float aspect = s_BackBufferSize.x / s_BackBufferSize.y;
    auto fx = [aspect](float worldX) { return 0.5f + worldX / (2.0f * aspect); };
    auto fy = [](float worldY) { return 0.5f + worldY / 2.0f; };
    const uint32_t red = Pixel(fx(-0.25f), fy(0.0f));
    const uint32_t blendedOverRed = Pixel(fx(0.25f), fy(0.0f));
    const uint32_t blendedOverClear = Pixel(fx(0.65f), fy(0.0f));
    const uint32_t clear = Pixel(fx(-0.9f), fy(0.9f));
    EXPECT_EQ(red, 0xFF0000FFu) << "the opaque quad, not the green one behind it";
    EXPECT_EQ(clear & 0xFFFFFF00u, 0x00000000u) << "the clear colour";
    // Blending half blue over red and over black.
    EXPECT_NEAR(static_cast<int>(blendedOverRed >> 24), 128, 2);
    EXPECT_EQ((blendedOverRed >> 16) & 0xFF, 0u) << "no green anywhere";
    EXPECT_NEAR(static_cast<int>((blendedOverRed >> 8) & 0xFF), 128, 2);
    EXPECT_EQ(blendedOverClear >> 16, 0u);
    EXPECT_NEAR(static_cast<int>((blendedOverClear >> 8) & 0xFF), 128, 2);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("forward loop frame", __FILE__, __LINE__));
}
