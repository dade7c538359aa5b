/*
 * Draws coloured quads through an OpenGL ES device and reads the picture back, so that render loop
 * tests can check pixels and draw order. SetUp starts the device and installs the render loop;
 * AddQuad then puts a renderer in the scene, whose render node carries the callbacks that turn its
 * shape into vertices and an indexed draw. Both callbacks record into one shared QuadDrawCounts,
 * which the device's job override reads to tell which quads a job call drew. Objects made for a
 * test are noted by instance ID in m_Made, and TearDown destroys them before it stops the device.
 */
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/GfxDeviceGLES/GLContextLevel.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <algorithm>
#include <string>

namespace ForwardLoopGLESTestSupportCpp
{
// A copy of the fixture's m_BackBufferSize, because the camera's screen size source is a plain
// function that cannot reach the fixture. SetUp fills it before it installs that function.
Vector2f s_BackBufferSize;
Vector2f BackBufferSize()
{
    return s_BackBufferSize;
}

// Every quad faces the cameras, which look along +Z.
struct QuadVertex
{
    // DrawQuads states this layout by hand: position at byte 0, colour at 12, normal at 16, 28
    // bytes in total. Moving a field means changing the offsets there.
    float x, y, z;
    uint8_t r, g, b, a;
    float nx = 0.0f, ny = 0.0f, nz = -1.0f;
};

void AppendQuad(const QuadShape& shape, std::vector<QuadVertex>& vertices, std::vector<uint16_t>& indices)
{
    // Indices count on from the vertices already in the list, so several quads can share one draw:
    // the second quad starts at 4 and gets 4, 5, 6, 4, 6, 7. With 16-bit indices one list has room
    // for 16384 quads.
    const auto first = static_cast<uint16_t>(vertices.size());
    // The cast keeps the low byte of the shifted value: for 0x11223344 the shift by 16 leaves
    // 0x1122, and green becomes 0x22.
    const auto r = static_cast<uint8_t>(shape.rgba >> 24), g = static_cast<uint8_t>(shape.rgba >> 16);
    const auto b = static_cast<uint8_t>(shape.rgba >> 8), a = static_cast<uint8_t>(shape.rgba);
    vertices.push_back({shape.left, shape.bottom, shape.z, r, g, b, a});
    vertices.push_back({shape.right, shape.bottom, shape.z, r, g, b, a});
    vertices.push_back({shape.right, shape.top, shape.z, r, g, b, a});
    vertices.push_back({shape.left, shape.top, shape.z, r, g, b, a});
    for (uint16_t corner : {0, 1, 2, 0, 2, 3})
        indices.push_back(static_cast<uint16_t>(first + corner));
}

// One indexed draw of the quads' vertices, in world space with the identity world matrix.
void DrawQuads(const std::vector<QuadVertex>& vertices, const std::vector<uint16_t>& indices)
{
    // Both buffers live for this one call, so each draw uploads its vertices again and nothing is
    // kept between frames.
    GfxDevice& device = GetGfxDevice();
    GfxBufferDesc vertexDesc;
    vertexDesc.size = static_cast<uint32_t>(vertices.size() * sizeof(QuadVertex));
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.stride = sizeof(QuadVertex);
    GfxBuffer* vertexBuffer = device.CreateBuffer(vertexDesc);
    device.SetBufferData(vertexBuffer, vertices.data(), vertexDesc.size);
    GfxBufferDesc indexDesc;
    indexDesc.size = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    GfxBuffer* indexBuffer = device.CreateBuffer(indexDesc);
    device.SetBufferData(indexBuffer, indices.data(), indexDesc.size);
    VertexChannelsInfo channels{};
    // The second value is the byte offset in QuadVertex, so the normal in channel 1 lies behind
    // the colour in channel 3. The colour is normalised: a byte of 255 reaches the shader as 1.0.
    channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
    channels.channels[1] = ChannelInfo{0, 16, static_cast<uint8_t>(VertexFormat::Float32), 3};
    channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
    DrawBuffersRange range;
    range.indexCount = static_cast<uint32_t>(indices.size());
    range.vertexCount = static_cast<uint32_t>(vertices.size());
    GfxBuffer* streams[1] = {vertexBuffer};
    const uint32_t strides[1] = {sizeof(QuadVertex)};
    // The vertices are already in world space; a matrix left by an earlier draw would move them.
    device.SetWorldMatrix(Matrix4x4f::Identity);
    device.DrawBuffers(indexBuffer, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1,
                       device.GetVertexDeclaration(channels));
    device.ReleaseBuffer(vertexBuffer);
    device.ReleaseBuffer(indexBuffer);
}

// customData has to point to a QuadShape. QuadRenderer::AddAsRenderNode stores the address of its
// own m_Shape there, so the renderer must outlive the queue's use of the node.
const QuadShape& ShapeOf(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    return *static_cast<const QuadShape*>(queue.GetNode(nodeIndex).customData);
}

// Records the address of the renderer's shape, not a copy, so a test can recognise a quad in the
// draw order by comparing pointers.
void DrawQuadNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t)
{
    ++GetQuadDrawCounts().singleDraws;
    GetQuadDrawCounts().drawOrder.push_back(&ShapeOf(queue, nodeIndex));
    DrawQuadNow(ShapeOf(queue, nodeIndex));
}

// Merges the run into one vertex and index list and draws it once: three entries add 1 to
// batchedRuns, 3 to batchedQuads and three shapes to the draw order, and give one draw of 12
// vertices and 18 indices.
void DrawQuadNodesBatched(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries, uint32_t count, uint32_t,
                          const RenderNodeRunContext&)
{
    ++GetQuadDrawCounts().batchedRuns;
    GetQuadDrawCounts().batchedQuads += static_cast<int32_t>(count);
    std::vector<QuadVertex> vertices;
    std::vector<uint16_t> indices;
    for (uint32_t i = 0; i < count; ++i)
    {
        AppendQuad(ShapeOf(queue, entries[i].nodeIndex), vertices, indices);
        GetQuadDrawCounts().drawOrder.push_back(&ShapeOf(queue, entries[i].nodeIndex));
    }
    DrawQuads(vertices, indices);
}
} // namespace ForwardLoopGLESTestSupportCpp

using namespace ForwardLoopGLESTestSupportCpp;

void JobCountGLESDevice::ExecuteRenderJobs(int32_t count, GfxRenderJobFunc function, GfxRenderJob* jobs,
                                           void* userData, JobFence& fence)
{
    jobsRun += count;
    std::vector<const QuadShape*>& order = GetQuadDrawCounts().drawOrder;
    // The jobs' draw callbacks append to the shared order, so what lies past this size afterwards
    // was drawn by this call: with 5 entries before and 8 after, the last three form the new list.
    // That relies on the jobs having finished when the base call returns.
    const size_t before = order.size();
    GfxDeviceGLES::ExecuteRenderJobs(count, function, jobs, userData, fence);
    quadsPerJobRun.emplace_back(order.begin() + static_cast<std::ptrdiff_t>(before), order.end());
}

void JobCountGLESDevice::BeginGpuProfileSample(const ProfilerMarker* marker)
{
    // Noted before the call is passed on, so nested sections appear in call order: begin:A,
    // begin:B, end:B, end:A. A null marker is listed as "?" and still passed on.
    gpuSections.push_back(std::string("begin:") + (marker != nullptr ? marker->m_Name : "?"));
    GfxDeviceGLES::BeginGpuProfileSample(marker);
}

void JobCountGLESDevice::EndGpuProfileSample(const ProfilerMarker* marker)
{
    gpuSections.push_back(std::string("end:") + (marker != nullptr ? marker->m_Name : "?"));
    GfxDeviceGLES::EndGpuProfileSample(marker);
}

// Leaves QuadDrawCounts alone; the counting is done in the node callbacks, so a direct call does
// not show up in a test's numbers.
void DrawQuadNow(const QuadShape& shape)
{
    std::vector<QuadVertex> vertices;
    std::vector<uint16_t> indices;
    AppendQuad(shape, vertices, indices);
    DrawQuads(vertices, indices);
}

QuadDrawCounts& GetQuadDrawCounts()
{
    // One object for the whole process, so counts carry over from test to test unless they are
    // reset, as SetUp does by assigning a fresh value.
    static QuadDrawCounts s_Counts;
    return s_Counts;
}

int32_t QuadRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    // The base class makes the node first; the assignments below then replace what it filled in.
    const int32_t index = TestRenderer::AddAsRenderNode(queue, request);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.drawCallback = &DrawQuadNode;
    // The batchable flag below is set either way, so a missing batch callback is what makes a quad
    // draw one by one.
    node.batchedDrawCallback = m_Batchable ? &DrawQuadNodesBatched : nullptr;
    node.drawFlags = RenderNodeBatchFlags::kBatchable;
    node.customData = &m_Shape;
    // Drawn in world space: the light tests place the node's own box there too.
    node.localToWorld = Matrix4x4f::Identity;
    // With the identity matrix the local box and the world box have to be the same.
    node.localAABB = node.worldAABB;
    const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManagerPtr();
    // Without a game object or a volume manager the node keeps the index the base class gave it.
    if (m_ProxyVolumeGameObject != 0 && volumes != nullptr)
        node.lightProbeProxyVolumeIndex = static_cast<int16_t>(volumes->GetRendererProbeVolumeIndex(
            2u << RendererFlags::kLightProbeUsageShift, m_ProxyVolumeGameObject, 0));
    return index;
}

void ForwardLoopGLESTest::SetUp()
{
    QUARN_REQUIRE_GLES_CONTEXT();
    StartGlslProgramTests();
    CameraRenderTest::SetUp();
    // Not undone in TearDown, so a later test in the same process finds the tags ready and skips
    // this.
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    GetQuadDrawCounts() = QuadDrawCounts();
    m_GLES = m_PlayerDevice.StartAs<JobCountGLESDevice>(m_RequestedLevel);
    // The probe lowers a level the context lacks: a fixture that asked for one must have it.
    if (m_GLES != nullptr && m_RequestedLevel != kGfxLevelNone && m_GLES->GetDeviceLevel() != m_RequestedLevel)
    {
        ADD_FAILURE() << "the context gives" << GetGLContextLevelName(m_GLES->GetDeviceLevel()) << ", not"
                      << GetGLContextLevelName(m_RequestedLevel);
        // Clearing the pointer makes the assertion below end SetUp, and tells TearDown that there
        // is nothing installed to put back.
        m_PlayerDevice.Stop();
        m_GLES = nullptr;
    }
    ASSERT_NE(m_GLES, nullptr);
    // This picture is read just for its size, which the camera's screen size and WorldPixel depend
    // on.
    const BackBufferImage back = ReadBack();
    ASSERT_GT(back.width, 0);
    m_BackBufferSize = Vector2f(static_cast<float>(back.width), static_cast<float>(back.height));
    s_BackBufferSize = m_BackBufferSize;
    // The previous source and the loop phases are kept so that TearDown can restore them.
    m_ScreenSource = SetCameraScreenSizeSource(&BackBufferSize);
    m_SavedPhases = GetRenderLoopPhases();
    InstallRenderLoopFunctions();
    // Materials find their textures as the engine's start-up arranges it.
    InstallMaterialPassApplication(true);
}

void ForwardLoopGLESTest::TearDown()
{
    // The renderers go first, while the materials they refer to still exist.
    m_Quads.clear();
    // IDs are kept instead of pointers, so an object that a test has already destroyed is looked
    // up as null and skipped.
    for (int32_t id : m_Made)
        if (Object* object = InstanceIDToObject(id))
            DestroySingleObject(object);
    // A null device means that SetUp stopped before it replaced the loop functions, phases and
    // screen size source.
    if (m_GLES != nullptr)
    {
        InstallMaterialPassApplication(false);
        SetRenderLoopFunctions(RenderLoopFunctions());
        GetRenderLoopPhases() = m_SavedPhases;
        SetCameraScreenSizeSource(m_ScreenSource);
        // The camera fixture puts its own device back, and then the one before it.
        m_PlayerDevice.PutPreviousBack();
    }
    CameraRenderTest::TearDown();
    m_PlayerDevice.Stop();
    m_GLES = nullptr;
    EndGlslProgramTests();
    // A context that was already there when the test asked for one belongs to someone else and is
    // left alone.
    if (m_MadePassContext)
        DestroyShaderPassContext();
    m_MadePassContext = false;
}

void ForwardLoopGLESTest::UseShaderPassContext()
{
    // Calling this twice does no harm: the second call finds the context, and the flag from the
    // first stays set.
    if (GetShaderPassContext() != nullptr)
        return;
    CreateShaderPassContext();
    m_MadePassContext = true;
}

using BuiltinShaderReadBack::FindBuiltinSource;

Shader& ForwardLoopGLESTest::LoadBuiltin(const char* resourceName)
{
    return LoadShader(FindBuiltinSource(resourceName), nullptr);
}

Shader& ForwardLoopGLESTest::LoadUnlit(bool transparent)
{
    // A copy of the table's entry, so the edits below do not reach other tests that load the same
    // shader.
    BuiltinShaderSource source = FindBuiltinSource("Unlit-VertexColor.shader");
    source.passes[0].depthTest = 4.0f; // less or equal
    source.passes[0].depthWrite = !transparent;
    // It must not capture anything, since LoadShader takes a plain function pointer.
    auto blended = [](Shader& written) {
        SerializedSubShader& sub = written.GetParsedForm()->m_SubShaders[0];
        sub.m_Tags.tags[shadertag::Queue.id] = ShaderTag("Transparent").id;
        SerializedShaderRTBlendState& blend = sub.m_Passes[0].m_State.rtBlend[0];
        blend.srcBlend.val = 5.0f;   // source alpha
        blend.destBlend.val = 10.0f; // one minus source alpha
    };
    // The plus turns the lambda into a function pointer; without it the two branches of the
    // conditional would have no common type.
    return LoadShader(source, transparent ? +blended : nullptr);
}

Shader& ForwardLoopGLESTest::LoadShader(const BuiltinShaderSource& source, void (*edit)(Shader& written))
{
    // m_Made is handed on so that what is created here can join the objects TearDown destroys.
    return BuiltinShaderReadBack::ReadBackBuiltinShader(source, edit, m_Made);
}

Material& ForwardLoopGLESTest::MakeMaterial(Shader& shader, const ColorRGBAf& color)
{
    Material* material = Material::CreateMaterial("Quad", &shader);
    // Noted right after creation, so TearDown destroys the material even when the test fails later
    // on.
    m_Made.push_back(material->GetInstanceID());
    material->SetColor(FastPropertyName::ToID("_Color"), color);
    return *material;
}

Texture2D& ForwardLoopGLESTest::MakeSolidTexture(uint32_t rgba)
{
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    m_Made.push_back(texture->GetInstanceID());
    EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
    uint8_t* data = texture->GetTextureDataForWrite()->GetData();
    // The shifts run 24, 16, 8, 0, which writes red first: 0xFF0000FF becomes the bytes FF, 00,
    // 00, FF in each of the 16 texels.
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c)
            data[i * 4 + c] = static_cast<uint8_t>(rgba >> (24 - 8 * c));
    // The loop above changes just the texture's data in memory; the upload brings it to the
    // device.
    texture->UploadTexture();
    return *texture;
}

Material& ForwardLoopGLESTest::MakeSixSidedSky(void (*editPasses)(BuiltinShaderSource&))
{
    // The position pairs a texture with its entry in kSixSidedSkyColors: _FrontTex gets the first
    // colour, red, and _LeftTex the third, blue.
    static const char* const kFaceTextures[6] = {"_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_UpTex", "_DownTex"};
    BuiltinShaderSource source = BuiltinShaderReadBack::FindBuiltinSource("Skybox-6Sided.shader");
    if (editPasses != nullptr)
        editPasses(source);
    Material& material = MakeMaterial(LoadShader(source, nullptr), ColorRGBAf(1, 1, 1, 1));
    // The six textures are set even when the edit has removed passes, so the remaining ones keep
    // their own face's colour.
    for (int face = 0; face < 6; ++face)
        material.SetTexture(FastPropertyName::ToID(kFaceTextures[face]),
                            MakeSolidTexture(kSixSidedSkyColors[face]).GetInstanceID());
    return material;
}

QuadRenderer& ForwardLoopGLESTest::AddQuad(Material& material, const QuadShape& shape, bool batchable)
{
    // Held by pointer, so the returned reference and the shape address in a render node stay valid
    // when the vector grows.
    m_Quads.push_back(std::make_unique<QuadRenderer>(shape, batchable));
    QuadRenderer& renderer = *m_Quads.back();
    // The box is given as centre and half size: a quad from x -1 to 0 gets centre -0.5 and half
    // width 0.5. The 0.1 gives the flat quad some depth.
    renderer.SetWorldBounds(AABB(Vector3f(0.5f * (shape.left + shape.right), 0.5f * (shape.bottom + shape.top), shape.z),
                                 Vector3f(0.5f * (shape.right - shape.left), 0.5f * (shape.top - shape.bottom), 0.1f)));
    renderer.m_Materials.push_back(material.GetInstanceID());
    // The quad is in world space: its own box is the world box (the spot lights' caster test reads it).
    renderer.GetDataBlock().localAABB = renderer.GetDataBlock().worldAABB;
    renderer.GetDataBlock().localToWorld = Matrix4x4f::Identity;
    // Bounds, material and matrix are filled in before the renderer joins the scene.
    renderer.AddToScene();
    return renderer;
}

Camera& ForwardLoopGLESTest::MakeOrthoCamera(const char* name)
{
    Camera& camera = MakeCamera(name);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    camera.SetAllowHDR(false);
    camera.SetAllowMSAA(false);
    camera.SetOrthographic(true);
    // Size 1 is half the view's height, so the view covers y from -1 to 1, which WorldPixel counts
    // on.
    camera.SetOrthographicSize(1.0f);
    return camera;
}

BackBufferImage ForwardLoopGLESTest::ReadBack()
{
    BackBufferImage image;
    dynamic_array<uint8_t> back(kMemTempAlloc);
    EXPECT_TRUE(m_GLES->ReadBackBufferRGBA8(back, image.width, image.height));
    // Copied out of the temporary array into a vector, so a test can keep the image and compare it
    // with another by ==.
    image.pixels.assign(back.begin(), back.end());
    return image;
}

uint32_t ForwardLoopGLESTest::Pixel(float fx, float fy)
{
    return PixelOf(ReadBack(), fx, fy);
}

uint32_t ForwardLoopGLESTest::PixelOf(const BackBufferImage& back, float fx, float fy)
{
    // The image's top row comes first; fy counts from the bottom.
    const int32_t x = std::clamp(static_cast<int32_t>(fx * back.width), 0, back.width - 1);
    // The clamp catches the edge: with a height of 480, fy 0 gives row 480, one past the end, and
    // becomes 479, the bottom row; fy 1 gives row 0.
    const int32_t y = std::clamp(static_cast<int32_t>((1.0f - fy) * back.height), 0, back.height - 1);
    const uint8_t* p = back.pixels.data() + (static_cast<size_t>(y) * back.width + x) * 4;
    // Red is widened to unsigned first, because a byte of 128 or more shifted by 24 would run into
    // the sign bit of an int.
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

uint32_t ForwardLoopGLESTest::WorldPixel(float worldX, float worldY)
{
    // The view spans [-aspect, aspect] x [-1, 1].
    const float aspect = m_BackBufferSize.x / m_BackBufferSize.y;
    // With an aspect of 2, world x -1 gives 0.5 - 1/4 = 0.25 of the width, and world y 0.5 gives
    // 0.75 of the height.
    return Pixel(0.5f + worldX / (2.0f * aspect), 0.5f + worldY / 2.0f);
}
