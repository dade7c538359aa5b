// Camera::RenderToCubemap on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a
// camera at the origin among six coloured quads, one on each axis, renders each face's quad at the
// face's centre, into a cube render texture and into a readable cubemap; a face mask renders only its
// faces; bad targets are refused with their messages and leave the camera as it was. Realtime
// reflection probes in the same scene: their schedules frame by frame, the quality switch holding
// the queue, the recursion guard, and a finished probe's faces equal to the camera's cube render. A
// camera's single-pass stereo render of two eyes into one double-wide texture, each half equal to
// that eye's own render.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraXRModule.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ReflectionProbeHooks.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/ReflectionProbes/ReflectionProbeRenderHooks.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <memory>
#include <vector>

namespace CameraCubemapGLESTestsCpp
{
// Small enough to compare whole faces byte by byte. The centre is read at pixel (8, 8).
constexpr int32_t kFaceSize = 16;
// With a half side of 4 at distance 5, a quad spans 4/5 of a 90 degree face. It therefore shows in
// its own face only, with a border of background around it: about pixels 1.6 to 14.4 of 16.
constexpr float kDistance = 5.0f;
// Face i's quad colour, 0xRRGGBBAA.
constexpr uint32_t kFaceColours[6] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu, 0xFF00FFFFu, 0x00FFFFFFu};
// The colour the readable cubemap is filled with beforehand, 128 in each channel, so a face that
// was not rendered can be told from the black clear and from the quads.
constexpr uint32_t kGrey = 0x808080FFu;

// The layout the channels in DrawFaceQuad describe: position at byte 0, colour at 12, normal at
// 16, 28 bytes in all. Moving a field means changing those offsets too.
struct Vertex
{
    float x, y, z;
    uint8_t r, g, b, a;
    float nx = 0.0f, ny = 0.0f, nz = -1.0f;
};

// A square of side 8 at distance 5 on face i's axis, facing the origin.
struct FaceQuad
{
    Vector3f corners[4];
    uint32_t rgba = 0;
};

// Faces go in pairs along x, y and z, the even one on the positive side. Face 3 gives axis 1 and
// sign -1, so its corners lie at y = -5, with z and x running over -4 and 4.
FaceQuad MakeFaceQuad(int32_t face)
{
    const int axis = face / 2;
    const float sign = face % 2 == 0 ? 1.0f : -1.0f;
    // The two axes that span the square, taken cyclically, so they differ from the face's axis and
    // from each other.
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    FaceQuad quad;
    quad.rgba = kFaceColours[face];
    const Vector2f offsets[4] = {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}};
    for (int c = 0; c < 4; ++c)
    {
        float p[3] = {0, 0, 0};
        p[axis] = sign * kDistance;
        p[u] = offsets[c].x;
        p[v] = offsets[c].y;
        quad.corners[c] = Vector3f(p[0], p[1], p[2]);
    }
    return quad;
}

// The draw callback of a FaceQuadRenderer's node. It reads the quad through the node's custom
// data, so the renderer must still exist when the queue is drawn.
void DrawFaceQuad(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t)
{
    const FaceQuad& quad = *static_cast<const FaceQuad*>(queue.GetNode(nodeIndex).customData);
    Vertex vertices[4];
    // Splits 0xRRGGBBAA from the top byte down; the casts drop the higher bytes. For 0xFFFF00FF
    // the shift by 16 leaves 0xFFFF and the cast makes it 0xFF, the green value.
    for (int c = 0; c < 4; ++c)
        vertices[c] = Vertex{quad.corners[c].x,
                             quad.corners[c].y,
                             quad.corners[c].z,
                             static_cast<uint8_t>(quad.rgba >> 24),
                             static_cast<uint8_t>(quad.rgba >> 16),
                             static_cast<uint8_t>(quad.rgba >> 8),
                             static_cast<uint8_t>(quad.rgba)};
    // Both windings, so the quad shows whichever way the face's culling turns.
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    GfxDevice& device = GetGfxDevice();
    GfxBufferDesc vertexDesc;
    vertexDesc.size = sizeof(vertices);
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.stride = sizeof(Vertex);
    GfxBuffer* vertexBuffer = device.CreateBuffer(vertexDesc);
    device.SetBufferData(vertexBuffer, vertices, vertexDesc.size);
    GfxBufferDesc indexDesc;
    indexDesc.size = sizeof(indices);
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    GfxBuffer* indexBuffer = device.CreateBuffer(indexDesc);
    device.SetBufferData(indexBuffer, indices, indexDesc.size);
    // Channels that are not filled in stay zero. The offsets 0, 16 and 12 are those of position,
    // normal and colour in Vertex.
    VertexChannelsInfo channels{};
    channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
    channels.channels[1] = ChannelInfo{0, 16, static_cast<uint8_t>(VertexFormat::Float32), 3};
    channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
    DrawBuffersRange range;
    range.indexCount = 12;
    range.vertexCount = 4;
    GfxBuffer* streams[1] = {vertexBuffer};
    const uint32_t strides[1] = {sizeof(Vertex)};
    // The corners are already in world space, so a matrix left over from an earlier draw would
    // move the quad.
    device.SetWorldMatrix(Matrix4x4f::Identity);
    device.DrawBuffers(indexBuffer, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1,
                       device.GetVertexDeclaration(channels));
    // The buffers live for one draw only, so a cube render with six faces makes and releases them
    // again for each face.
    device.ReleaseBuffer(vertexBuffer);
    device.ReleaseBuffer(indexBuffer);
}

// Puts one quad into the scene as a renderer, using the test renderer's bounds, materials and
// node, and replacing only how the node is drawn.
class FaceQuadRenderer : public TestRenderer
{
public:
    explicit FaceQuadRenderer(int32_t face) : m_Quad(MakeFaceQuad(face)) {}
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override
    {
        // The base class fills in the node first; the lines below then overwrite the parts that
        // decide the drawing. Doing it the other way round would lose them.
        const int32_t index = TestRenderer::AddAsRenderNode(queue, request);
        RenderNode& node = queue.GetNode(static_cast<size_t>(index));
        node.drawCallback = &DrawFaceQuad;
        // With no batched callback, the quad can be drawn only through DrawFaceQuad.
        node.batchedDrawCallback = nullptr;
        node.drawFlags = RenderNodeBatchFlags::kBatchable;
        // A pointer into this renderer, not a copy: the quad must stay where it is until the queue
        // is done with.
        node.customData = &m_Quad;
        node.localToWorld = Matrix4x4f::Identity;
        // With an identity transform the local and world bounds are the same box.
        node.localAABB = node.worldAABB;
        return index;
    }
    FaceQuad m_Quad;
};

class CameraCubemapGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it is asked for
        // here before anything uses the device.
        if (HasFatalFailure())
            return;
        // White multiplies by 1, so the colour on screen is the quad's vertex colour.
        Material& white = MakeMaterial(LoadUnlit(false), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        // The copy into a cube face uses the built-in blit.
        LoadBuiltin("Internal-Blit.shader");
        for (int32_t face = 0; face < 6; ++face)
        {
            m_FaceQuads.push_back(std::make_unique<FaceQuadRenderer>(face));
            FaceQuadRenderer& renderer = *m_FaceQuads.back();
            // Half sizes of the box: 4 along the quad and 0.1 across it. Face 2 becomes a thin
            // slab around (0, 5, 0), with extents (4, 0.1, 4).
            Vector3f extent(4.0f, 4.0f, 4.0f);
            (&extent.x)[face / 2] = 0.1f;
            // Corners 0 and 2 are opposite each other, so their mean is the quad's centre. Bounds
            // that missed the quad would let culling drop it.
            renderer.SetWorldBounds(AABB((renderer.m_Quad.corners[0] + renderer.m_Quad.corners[2]) * 0.5f, extent));
            renderer.m_Materials.push_back(white.GetInstanceID());
            renderer.AddToScene();
        }
        m_Camera = &MakeCamera("Cube Camera");
        // Opaque black differs from all six quad colours, so a face without its quad cannot pass
        // for a rendered one.
        m_Camera->SetClearFlags(kCameraClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        m_Camera->SetAllowHDR(false);
        m_Camera->SetAllowMSAA(false);
        // The quads lie at depth 5 from the origin, well inside this range. The probes below use
        // the same two distances, which the byte comparison needs.
        m_Camera->SetNear(0.1f);
        m_Camera->SetFar(20.0f);
    }
    void TearDown() override
    {
        // The quads go before the base fixture takes down the rest, the reverse of the order in
        // SetUp.
        m_FaceQuads.clear();
        ForwardLoopGLESTest::TearDown();
    }
    RenderTexture& MakeRenderTexture(int32_t dimension)
    {
        RenderTexture* texture = Object::Produce<RenderTexture>();
        // The size, dimension and formats are all set before Create, which makes the device's
        // texture from them.
        texture->Reset();
        texture->SetWidth(kFaceSize);
        texture->SetHeight(kFaceSize);
        texture->SetDimension(dimension);
        texture->SetDepthFormat(0);
        m_Made.push_back(texture->GetInstanceID());
        // An EXPECT, because an ASSERT returns without a value and does not compile in a function
        // that returns a reference.
        EXPECT_TRUE(texture->Create());
        return *texture;
    }
    // The readable flag is the caller's choice, since RenderToCubemap refuses a cubemap without
    // it.
    Cubemap& MakeCubemap(bool readable)
    {
        Cubemap* cube = Object::Produce<Cubemap>();
        cube->Reset();
        EXPECT_TRUE(cube->InitTexture(kFaceSize, kFaceSize, kTexFormatRGBA32, 0));
        cube->SetIsReadable(readable);
        m_Made.push_back(cube->GetInstanceID());
        return *cube;
    }
    // Every pixel of a face of a cube render texture, read through the device, RGBA8.
    std::vector<uint8_t> FacePixels(RenderTexture& texture, int32_t face)
    {
        RenderTexture::SetActive(&texture, 0, face, 0);
        // Filled with 0xEE, which is neither the clear nor a quad colour, so a read that wrote
        // nothing is noticed. A 16 x 16 face takes 1024 bytes.
        std::vector<uint8_t> pixels(static_cast<size_t>(texture.GetWidth() * texture.GetHeight() * 4), 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = texture.GetWidth();
        image.height = texture.GetHeight();
        image.rowPitch = texture.GetWidth() * 4;
        image.data = pixels.data();
        EXPECT_TRUE(m_GLES->ReadPixels(image, 0, 0, texture.GetWidth(), texture.GetHeight(), 0, 0));
        // Unbinds the texture, so that later drawing does not land in the face just read.
        RenderTexture::SetActive(nullptr);
        return pixels;
    }
    // The centre pixel of a face of a cube render texture, read through the device, as 0xRRGGBBAA.
    uint32_t FaceCentre(RenderTexture& texture, int32_t face)
    {
        // Slice 0: the face alone (slice -1 binds every face, read as face 0).
        RenderTexture::SetActive(&texture, 0, face, 0);
        uint8_t pixel[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = 1;
        image.height = 1;
        image.rowPitch = 4;
        image.data = pixel;
        // With an even size there is no middle pixel; (8, 8) touches the middle and lies well
        // inside the quad.
        EXPECT_TRUE(m_GLES->ReadPixels(image, kFaceSize / 2, kFaceSize / 2, 1, 1, 0, 0));
        RenderTexture::SetActive(nullptr);
        // The first byte is widened before the shift, because 0xFF << 24 does not fit a signed
        // int. The other three stay within it.
        return static_cast<uint32_t>(pixel[0]) << 24 | pixel[1] << 16 | pixel[2] << 8 | pixel[3];
    }
    // Asks the cubemap itself rather than the device, so it also checks that the rendered faces
    // reached the cubemap's readable pixels.
    static uint32_t CubemapCentre(Cubemap& cube, int32_t face)
    {
        ColorRGBA32 colour;
        EXPECT_TRUE(cube.GetPixels(kFaceSize / 2, kFaceSize / 2, 1, 1, 0, &colour, face));
        return static_cast<uint32_t>(colour.r) << 24 | colour.g << 16 | colour.b << 8 | colour.a;
    }

    std::vector<std::unique_ptr<FaceQuadRenderer>> m_FaceQuads;
    Camera* m_Camera = nullptr;
};
} // namespace CameraCubemapGLESTestsCpp

using namespace CameraCubemapGLESTestsCpp;

TEST_F(CameraCubemapGLESTest, EachFaceOfACubeRenderTextureShowsTheQuadBeforeIt)
{
    ScopedActiveColorSpace space(0);
    RenderTexture& cube = MakeRenderTexture(kTexDimCube);
    // Bit i of the mask stands for face i, so 0x3F asks for all six.
    ASSERT_TRUE(m_Camera->RenderToCubemap(&cube, 0x3F));
    for (int32_t face = 0; face < 6; ++face)
        EXPECT_TRUE(PixelsWithin(FaceCentre(cube, face), kFaceColours[face]))
            << "face " << face << ": " << std::hex << FaceCentre(cube, face);
    // Correct pixels do not rule out a GL error raised on the way, so the error state is checked
    // as well.
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("cube render", __FILE__, __LINE__));
}

TEST_F(CameraCubemapGLESTest, AReadableCubemapTakesTheFacesOfItsMaskAndKeepsTheOthers)
{
    ScopedActiveColorSpace space(0);
    Cubemap& cube = MakeCubemap(true);
    for (int32_t face = 0; face < 6; ++face)
    {
        std::vector<ColorRGBAf> colours(kFaceSize * kFaceSize, ColorRGBAf(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1));
        cube.SetPixels(0, 0, kFaceSize, kFaceSize, colours.data(), static_cast<int32_t>(colours.size()), 0, face);
    }
    // Passes the grey pixels on to the texture before the camera renders over some of its faces.
    cube.Apply(false, false);
    // Mask 1 has only bit 0 set: face 0 is rendered and faces 1 to 5 must still be grey.
    ASSERT_TRUE(m_Camera->RenderToCubemap(&cube, 1));
    EXPECT_TRUE(PixelsWithin(CubemapCentre(cube, 0), kFaceColours[0])) << std::hex << CubemapCentre(cube, 0);
    for (int32_t face = 1; face < 6; ++face)
        EXPECT_TRUE(PixelsWithin(CubemapCentre(cube, face), kGrey)) << "face " << face;

    // The same cubemap again with the full mask, which must now replace the grey of the other five
    // faces.
    ASSERT_TRUE(m_Camera->RenderToCubemap(&cube, 0x3F));
    for (int32_t face = 0; face < 6; ++face)
        EXPECT_TRUE(PixelsWithin(CubemapCentre(cube, face), kFaceColours[face]))
            << "face " << face << ": " << std::hex << CubemapCentre(cube, face);
}

TEST_F(CameraCubemapGLESTest, MaskZeroRendersNothingAndBadTargetsAreRefusedWithTheCameraAsBefore)
{
    ScopedActiveColorSpace space(0);
    RenderTexture& flat = MakeRenderTexture(kTexDim2D);
    RenderTexture& cube = MakeRenderTexture(kTexDimCube);
    Cubemap& locked = MakeCubemap(false);
    // Not the 90 degrees a cube face needs, so a field of view left behind by a cube render would
    // be seen below.
    m_Camera->SetFieldOfView(60.0f);
    const float aspect = m_Camera->GetAspect();
    // One call and its outcome. A null message means that no log entry is checked for.
    struct Case
    {
        Texture* target;
        int32_t mask;
        bool result;
        const char* message;
    };
    // Mask 0 on a good target counts as success with nothing to do. The three refusals are a flat
    // render texture, a cubemap that is not readable, and no target.
    const Case cases[] = {
        {&cube, 0, true, nullptr},
        {&flat, 0x3F, false, "Render texture must be a cubemap for camera with name 'Cube Camera'"},
        {&locked, 0x3F, false,
         "Unable to render to cubemap for camera with name 'Cube Camera'. Make sure it's marked as 'Readable'."},
        {nullptr, 0x3F, false,
         "A valid cubemap texture or render texture must be provided for camera with name 'Cube Camera'."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message != nullptr ? c.message : "mask 0");
        // Emptied for each case, so the count of 1 below belongs to this call alone.
        m_Log.Clear();
        EXPECT_EQ(m_Camera->RenderToCubemap(c.target, c.mask), c.result);
        if (c.message != nullptr)
            EXPECT_EQ(CountLogEntries(m_Log, c.message), 1u);
        EXPECT_FLOAT_EQ(m_Camera->GetFieldOfView(), 60.0f);
        EXPECT_FLOAT_EQ(m_Camera->GetAspect(), aspect);
        // The value alone is not enough: a camera given its old aspect back explicitly would pass
        // the check above, yet stop following its target.
        EXPECT_TRUE(m_Camera->IsAspectImplicit());
        EXPECT_EQ(m_Camera->GetTargetTexture(), nullptr);
        EXPECT_TRUE(m_Camera->IsWorldToCameraImplicit());
    }
    // Mask 0 left the cube as made: nothing was drawn into it.
    EXPECT_FALSE(PixelsWithin(FaceCentre(cube, 0), kFaceColours[0]));
}

namespace CameraCubemapGLESTestsCpp
{
// The null ends the list. The Transform comes first, as the probe needs a place in the scene.
const char* const kProbeComponents[] = {"Transform", "ReflectionProbe", nullptr};

// Adds to the cube camera's scene what realtime probes need: quality settings that allow them, the
// shaders for convolution and copying, and the removal of the probes and their camera.
class RealtimeReflectionProbeGLESTest : public CameraCubemapGLESTest
{
protected:
    void SetUp() override
    {
        CameraCubemapGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Quality = Object::Produce<QualitySettings>();
        m_Quality->Reset();
        m_Made.push_back(m_Quality->GetInstanceID());
        // Installed in the manager context because the probes' updates look up the current quality
        // level there.
        SetManagerInContext(kQualitySettingsSlot, m_Quality);
        m_Quality->SetCurrentIndex(kRealtimeProbesLevel, false);
        // The tests would wait for renders that are held back if this level had realtime probes
        // switched off, so that is ruled out here.
        ASSERT_TRUE(m_Quality->GetCurrent().realtimeReflectionProbes);
        // The convolution's and the finishing copy's shaders.
        for (const char* name : {"Internal-CubeCopy.shader", "Internal-CubeBlur.shader", "Internal-CubeBlend.shader"})
            LoadBuiltin(name);
    }
    void TearDown() override
    {
        // Probes are destroyed through their game objects, while the quality settings and the base
        // fixture's scene are still in place.
        for (GameObject* probe : m_Probes)
            DestroyObjectHighLevel(probe);
        m_Probes.clear();
        // A probe camera made by a test goes with it.
        if (Camera* camera = ReflectionProbeHooks::GetProbeCamera())
            DestroyObjectHighLevel(&camera->GetGameObject());
        // The context must not keep pointing at the settings object while the base fixture takes
        // down what the tests made.
        SetManagerInContext(kQualitySettingsSlot, nullptr);
        CameraCubemapGLESTest::TearDown();
    }
    // A realtime probe refreshed only on request, rendering solid black around the quads.
    ReflectionProbe& MakeRealtimeProbe(const char* name, int32_t slicing,
                                       ReflectionProbeRefreshMode refresh = ReflectionProbeRefreshMode::kViaScripting)
    {
        // Nothing moves the object afterwards, so the probe sees the quads from the same point as
        // the cube camera.
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kProbeComponents);
        m_Probes.push_back(&gameObject);
        ReflectionProbe& probe = *gameObject.QueryComponent<ReflectionProbe>();
        probe.SetMode(static_cast<int32_t>(ReflectionProbeMode::kRealtime));
        probe.SetRefreshMode(refresh);
        probe.SetTimeSlicingMode(slicing);
        // The same size as the reference cube. Together with equal clip distances and background
        // this makes the faces comparable byte by byte.
        probe.SetResolution(kFaceSize);
        probe.SetHDR(false);
        probe.SetClearFlags(kCameraClearSolidColor);
        probe.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        probe.SetNearClip(0.1f);
        probe.SetFarClip(20.0f);
        return probe;
    }
    // Runs the probes' updates one frame at a time; each probe's finishing updates, counted from 1.
    std::vector<std::vector<int>> FinishingFrames(const std::vector<ReflectionProbe*>& probes, int frames)
    {
        // The outer index is the probe's place in the argument, the inner list holds its frames in
        // rising order.
        std::vector<std::vector<int>> finished(probes.size());
        std::vector<bool> pending(probes.size());
        for (int frame = 1; frame <= frames; ++frame)
        {
            // Noted before the update, since the update itself clears the flag. A render both
            // requested and finished within one update is therefore not counted.
            for (size_t p = 0; p < probes.size(); ++p)
                pending[p] = probes[p]->IsRenderPending();
            GetReflectionProbes()->Update();
            // A render that was pending before the frame and is done after it finished in it.
            for (size_t p = 0; p < probes.size(); ++p)
                if (pending[p] && !probes[p]->IsRenderPending() && probes[p]->IsRealtimeTextureValid())
                    finished[p].push_back(frame);
        }
        return finished;
    }

    // The quality level the tests run at; level 0 serves as the one that holds the probes back.
    static constexpr int32_t kRealtimeProbesLevel = 3;
    QualitySettings* m_Quality = nullptr;
    std::vector<GameObject*> m_Probes;
};
} // namespace CameraCubemapGLESTestsCpp

TEST_F(RealtimeReflectionProbeGLESTest, SlicingModesTakeTheirFramesOneTimeSlicedStepAFrame)
{
    ScopedActiveColorSpace space(0);
    ReflectionProbes& manager = *GetReflectionProbes();
    ReflectionProbe& allFaces = MakeRealtimeProbe("all faces", 0);
    ReflectionProbe& byFace = MakeRealtimeProbe("by face", 1);
    ReflectionProbe& unsliced = MakeRealtimeProbe("unsliced", 2);
    // Requested in this order, which is also the order in which the queued steps run.
    for (ReflectionProbe* probe : {&allFaces, &byFace, &unsliced})
        manager.RequestRender(*probe, probe->GetTimeSlicingMode(), 0, false);
    // Mode 0 queues 3 steps and mode 1 queues 8, while mode 2 goes as a single command into the
    // immediate queue.
    EXPECT_EQ(manager.GetTimeSlicedCommands().size(), 3u + 8u);
    EXPECT_EQ(manager.GetImmediateCommands().size(), 1u);
    // A second request while pending changes nothing.
    manager.RequestRender(allFaces, 0, 0, false);
    EXPECT_EQ(manager.GetTimeSlicedCommands().size(), 11u);
    // Mode 2 in the first frame; mode 0 after its three steps; mode 1 after its eight, behind mode 0's.
    EXPECT_EQ(FinishingFrames({&allFaces, &byFace, &unsliced}, 14),
              (std::vector<std::vector<int>>{{3}, {11}, {1}}));
    // Fourteen frames are three more than the eleven needed, so a step left over or a second
    // finish would have shown.
    EXPECT_TRUE(manager.GetTimeSlicedCommands().empty());
    EXPECT_TRUE(manager.IsIdle());
}

TEST_F(RealtimeReflectionProbeGLESTest, TwoEveryFrameProbesRefreshEverySixFrames)
{
    ScopedActiveColorSpace space(0);
    ReflectionProbe& a = MakeRealtimeProbe("a", 0, ReflectionProbeRefreshMode::kEveryFrame);
    ReflectionProbe& b = MakeRealtimeProbe("b", 0, ReflectionProbeRefreshMode::kEveryFrame);
    // Nothing is requested here: the updates schedule these probes themselves. Each takes three
    // steps and one step runs a frame, so a finishes in frame 3 and b in frame 6, and then each
    // again six frames later.
    EXPECT_EQ(FinishingFrames({&a, &b}, 18), (std::vector<std::vector<int>>{{3, 9, 15}, {6, 12, 18}}));
}

TEST_F(RealtimeReflectionProbeGLESTest, TheQualitySwitchHoldsTheQueue)
{
    ScopedActiveColorSpace space(0);
    ReflectionProbes& manager = *GetReflectionProbes();
    ReflectionProbe& probe = MakeRealtimeProbe("held", 0);
    // At level 0 a request is still accepted, but its steps stay in the queue until the level
    // allows them.
    m_Quality->SetCurrentIndex(0, false);
    manager.RequestRender(probe, 0, 0, false);
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_FALSE(manager.Update());
    // Four updates would have been enough for all three steps, so three left means that none has
    // run.
    EXPECT_EQ(manager.GetTimeSlicedCommands().size(), 3u);
    EXPECT_FALSE(probe.IsRealtimeTextureValid());
    m_Quality->SetCurrentIndex(kRealtimeProbesLevel, false);
    // The held steps now run one per update, and only the update that finishes the probe returns
    // true.
    EXPECT_FALSE(manager.Update());
    EXPECT_FALSE(manager.Update());
    EXPECT_TRUE(manager.Update()); // the finishing step
    EXPECT_TRUE(probe.IsRealtimeTextureValid());
}

TEST_F(RealtimeReflectionProbeGLESTest, WithoutTheRenderHooksARefreshFinishesWithNoProbeCameraMade)
{
    ScopedActiveColorSpace space(0);
    ReflectionProbes& manager = *GetReflectionProbes();
    ReflectionProbe& probe = MakeRealtimeProbe("unhooked", 2);
    ReflectionProbeRenderHooks& hooks = GetReflectionProbeRenderHooks();
    // A copy, while hooks refers to the installed table itself. Without the copy there would be
    // nothing to put back.
    const ReflectionProbeRenderHooks installed = hooks;
    hooks = ReflectionProbeRenderHooks{};
    manager.RequestRender(probe, 2, 0, false);
    manager.Update();
    // Put back before the checks, so that a failing one cannot leave later tests without hooks.
    hooks = installed;
    // The refresh is carried through to its end even with nothing drawn; otherwise the probe would
    // stay pending and block later requests.
    EXPECT_FALSE(probe.IsRenderPending());
    EXPECT_TRUE(probe.IsRealtimeTextureValid());
    EXPECT_EQ(PPtr<Camera>(manager.GetProbeCameraID()).Resolve(), nullptr);
    EXPECT_TRUE(manager.IsIdle());
}

TEST_F(RealtimeReflectionProbeGLESTest, AFinishedProbeHoldsTheFacesTheCameraRendersIntoACube)
{
    ScopedActiveColorSpace space(0);
    ReflectionProbes& manager = *GetReflectionProbes();
    ReflectionProbe& probe = MakeRealtimeProbe("probe", 2);
    probe.SetResolution(8); // below the least: 16, with the warning
    manager.RequestRender(probe, 2, 0, false);
    manager.Update();
    EXPECT_EQ(CountLogEntries(m_Log, "The minimum cubemap resolution is 16. The Reflection Probe 'probe' will use this "
                                     "resolution instead when baking the cubemap."),
              3u); // the pooled target, its partner and the probe's own cube
    RenderTexture* own = PPtr<RenderTexture>(probe.GetRealtimeTexture()).Resolve();
    ASSERT_NE(own, nullptr);
    // Once finished, the probe's own cube is also the texture it hands to its users.
    EXPECT_EQ(probe.GetTexture(), own->GetInstanceID());
    EXPECT_EQ(own->GetWidth(), 16);
    // The per-probe data is rebuilt only by this call, so the texture ID is compared after it.
    manager.UpdateProbeData();
    EXPECT_EQ(manager.GetData()[probe.GetDataIndex()].textureID, static_cast<int32_t>(own->GetTextureID().m_ID));

    // Made at 16, the size the probe was raised to; with another size the byte comparison could
    // not match.
    RenderTexture& reference = MakeRenderTexture(kTexDimCube);
    m_Camera->SetNear(0.1f);
    m_Camera->SetFar(20.0f);
    ASSERT_TRUE(m_Camera->RenderToCubemap(&reference, 0x3F));
    for (int32_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(testing::Message() << "face " << face);
        EXPECT_TRUE(PixelsWithin(FaceCentre(*own, face), kFaceColours[face])) << std::hex << FaceCentre(*own, face);
        // Exact equality, with no tolerance: the probe's render, its convolution step and the
        // final copy may not change one byte of the sharpest level.
        EXPECT_EQ(FacePixels(*own, face), FacePixels(reference, face));
    }
}

namespace CameraCubemapGLESTestsCpp
{
// The render callback carries no user data, so the probe reaches it through this pointer. It is
// null outside the test that uses it.
ReflectionProbe* s_RecursiveProbe = nullptr;
// Asks for the probe's refresh from inside the probe camera's render.
void RequestFromInsideTheRender(Camera& camera)
{
    // Only the probe camera's own render counts as recursion; other cameras set off no request.
    if (s_RecursiveProbe != nullptr && &camera == ReflectionProbeHooks::GetProbeCamera())
        GetReflectionProbes()->RequestRender(*s_RecursiveProbe, 2, 0, true);
}
} // namespace CameraCubemapGLESTestsCpp

TEST_F(RealtimeReflectionProbeGLESTest, ARefreshAskedForDuringAProbeRenderIsRefusedWithTheWarning)
{
    ScopedActiveColorSpace space(0);
    ReflectionProbes& manager = *GetReflectionProbes();
    ReflectionProbe& probe = MakeRealtimeProbe("Recursive Probe", 2);
    s_RecursiveProbe = &probe;
    // Registered only around the one update and removed before the checks, so it cannot act on
    // later renders.
    GetCameraRenderCallbacks().preRender.Register(&RequestFromInsideTheRender);
    manager.RequestRender(probe, 2, 0, false);
    manager.Update();
    GetCameraRenderCallbacks().preRender.Unregister(&RequestFromInsideTheRender);
    s_RecursiveProbe = nullptr;
    // Once a face.
    EXPECT_EQ(CountLogEntries(m_Log, "Reflection Probe 'Recursive Probe' cannot schedule a refresh at this point. "
                                     "Recursive rendering has been detected."),
              6u);
    // The refused requests left nothing behind, and the refresh that was asked for outside the
    // render has run.
    EXPECT_TRUE(manager.GetImmediateCommands().empty());
    EXPECT_TRUE(manager.GetTimeSlicedCommands().empty());
}

namespace CameraCubemapGLESTestsCpp
{
// Two eyes half a unit either side of the camera, each with the camera's square projection, drawn
// into the left and right halves of one double-wide texture.
class TwoEyesXRModule : public ICameraXRModule
{
public:
    bool IsStereoActive() const override { return true; }
    RenderTexture* GetEyeTexture(uint32_t) const override { return texture; }
    RenderTextureDescriptor GetEyeTextureDesc() const override { return RenderTextureDescriptor(); }
    int32_t GetEyeTextureKind() const override { return kXREyeTexture2D; }
    bool UsesOneTextureForBothEyes() const override { return true; }
    bool ColorFormatNeedsDepthTextureFlag(int32_t) const override { return false; }
    void SetCurrentCamera(Camera*) override {}
    void SetStackRendersForward(bool) override {}
    void TakeStackIntermediate(RenderTexture*, RenderTexture*, bool) override {}
    void StackEyeRenderingComplete() override {}
    int32_t GetSinglePassStereoMode() const override { return mode; }
    // The eye indexes two-element arrays without a check, so only 0 and 1 are valid.
    bool GetEyeMatrices(uint32_t eye, Matrix4x4f& view, Matrix4x4f& projection) const override
    {
        view = views[eye];
        projection = projections[eye];
        return true;
    }
    // In fractions of the texture: on one 32 pixels wide, eye 0 gets columns 0 to 15 and eye 1
    // gets 16 to 31.
    Rectf GetEyeViewport(uint32_t eye) const override { return Rectf(eye == 0 ? 0.0f : 0.5f, 0.0f, 0.5f, 1.0f); }

    // Not owned: the test makes the texture and must keep it while the module is installed.
    RenderTexture* texture = nullptr;
    int32_t mode = kStereoRenderModeDoubleWide;
    Matrix4x4f views[2];
    Matrix4x4f projections[2];
};

// Compares a camera's stereo render with separate renders of each eye, using the same quads and
// camera.
class CameraStereoGLESTest : public CameraCubemapGLESTest
{
protected:
    void TearDown() override
    {
        // The module is a local of the test, so the pointer to it is cleared here, even after an
        // assertion has ended the test early.
        SetCameraXRModule(nullptr);
        CameraCubemapGLESTest::TearDown();
    }
    RenderTexture& Make2D(int32_t width, int32_t height)
    {
        RenderTexture* texture = Object::Produce<RenderTexture>();
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDepthFormat(2);
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->Create());
        return *texture;
    }
    // Returns the rows without padding, four bytes a pixel, which the test relies on when it cuts
    // the wide texture into halves.
    std::vector<uint8_t> Pixels(RenderTexture& texture)
    {
        RenderTexture::SetActive(&texture);
        std::vector<uint8_t> pixels(static_cast<size_t>(texture.GetWidth() * texture.GetHeight() * 4), 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = texture.GetWidth();
        image.height = texture.GetHeight();
        image.rowPitch = texture.GetWidth() * 4;
        image.data = pixels.data();
        EXPECT_TRUE(m_GLES->ReadPixels(image, 0, 0, texture.GetWidth(), texture.GetHeight(), 0, 0));
        RenderTexture::SetActive(nullptr);
        return pixels;
    }
    // The camera's ordinary render with one eye's matrices into a texture of one eye's size.
    std::vector<uint8_t> SingleEyeRender(const Matrix4x4f& view, const Matrix4x4f& projection)
    {
        RenderTexture& target = Make2D(kFaceSize, kFaceSize);
        // The target and both matrices are set before the cull, which depends on them; changing
        // them between the cull and the render would draw with the wrong set.
        m_Camera->SetTargetTexture(&target);
        m_Camera->SetWorldToCameraMatrix(view);
        m_Camera->SetProjectionMatrix(projection);
        CullResults results;
        m_Camera->CullWithReplacement(nullptr, 0, results);
        m_Camera->Render(results, GetShaderPassContext(), nullptr, CameraRenderFlags::kPostStepsWhenDisabled,
                         Camera::DefaultPerformRenderFunction::Instance());
        // Returns the camera to its own target and matrices, so that neither the other eye nor the
        // stereo render starts from this eye's.
        m_Camera->SetTargetTexture(nullptr);
        m_Camera->ResetWorldToCameraMatrix();
        m_Camera->ResetProjectionMatrix();
        return Pixels(target);
    }
};
} // namespace CameraCubemapGLESTestsCpp

TEST_F(CameraStereoGLESTest, EachHalfOfASinglePassDoubleWideRenderEqualsThatEyesOwnRenderOrTheClearWhenMasked)
{
    ScopedActiveColorSpace space(0);
    // One eye's half is 16 by 16, so the projection has to be square to match the single renders.
    m_Camera->SetFieldOfView(90.0f);
    m_Camera->SetAspect(1.0f);
    TwoEyesXRModule module;
    RenderTexture& doubleWide = Make2D(2 * kFaceSize, kFaceSize);
    module.texture = &doubleWide;
    // Taken before any eye's matrices are set on the camera, so both eyes are offset from the same
    // view.
    const Matrix4x4f cameraView = m_Camera->GetWorldToCameraMatrix();
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        Matrix4x4f offset;
        // Shifting the view by +0.5 in x moves the world to the right, which is the same as
        // standing half a unit to the left: the left eye.
        offset.SetTranslate(Vector3f(eye == 0 ? 0.5f : -0.5f, 0.0f, 0.0f));
        // The offset is the left factor, so it acts after the camera's view, along the camera's
        // own x axis and not the world's.
        MultiplyMatrices4x4(offset, cameraView, &module.views[eye]);
        module.projections[eye] = m_Camera->GetProjectionMatrix();
    }
    std::vector<uint8_t> single[2];
    for (int32_t eye = 0; eye < 2; ++eye)
        single[eye] = SingleEyeRender(module.views[eye], module.projections[eye]);
    // The eyes see the quad's edge at different pixels; each sees some of the quad.
    ASSERT_NE(single[0], single[1]);

    // With no module installed the call must fail and draw nothing, so this comes before the
    // module is set.
    EXPECT_FALSE(m_Camera->RenderStereoSinglePass()) << "no XR module";
    SetCameraXRModule(&module);
    // Only the eyes of the device's eye mask are drawn; the other half keeps the clear colour.
    std::vector<uint8_t> cleared(single[0].size());
    // Each pixel becomes 0, 0, 0, 255, the camera's opaque black background.
    for (size_t i = 0; i < cleared.size(); i += 4)
        cleared[i + 3] = 0xFF;
    for (uint32_t mask : {kStereoEyeMaskBoth, kStereoEyeMaskLeft, kStereoEyeMaskRight})
    {
        SCOPED_TRACE(testing::Message() << "mask " << mask);
        GetGfxDevice().SetStereoEyeMask(mask);
        ASSERT_TRUE(m_Camera->RenderStereoSinglePass());
        // The mask is device state, so it is put back at once, before checks that could fail and
        // before the pixels are read.
        GetGfxDevice().SetStereoEyeMask(kStereoEyeMaskBoth);
        // The render has to leave stereo mode and the target as they were, or the camera's next
        // ordinary render would go wrong.
        EXPECT_EQ(GetGfxDevice().GetStereoRenderMode(), kStereoRenderModeOff);
        EXPECT_EQ(m_Camera->GetTargetTexture(), nullptr);
        const std::vector<uint8_t> both = Pixels(doubleWide);
        // Bytes in one eye's row, 64; a row of the wide texture has twice as many.
        const size_t row = kFaceSize * 4;
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            SCOPED_TRACE(testing::Message() << "eye " << eye);
            std::vector<uint8_t> half;
            for (int32_t y = 0; y < kFaceSize; ++y)
            {
                // Skips y full rows and then, for the right eye, half a row: y = 2 and eye 1 start
                // at 2 * 128 + 64 = 320.
                const auto start = both.begin() + static_cast<std::ptrdiff_t>(y * 2 * row + eye * row);
                half.insert(half.end(), start, start + static_cast<std::ptrdiff_t>(row));
            }
            // Bit 0 of the mask stands for eye 0 and bit 1 for eye 1. An eye whose bit is missing
            // must show only the clear colour.
            EXPECT_EQ(half, (mask & (1u << eye)) != 0 ? single[eye] : cleared);
        }
    }
}
