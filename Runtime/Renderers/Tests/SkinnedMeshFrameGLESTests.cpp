// Skinned meshes drawn on the OpenGL ES device through Mesa's llvmpipe: a two-bone strip bent at three
// poses, skinned by a geometry job into the renderer's own vertex buffer and drawn through culling
// and render nodes, reads back equal to the same strip deformed by the test and drawn by a plain
// MeshRenderer; a renderer that cannot be prepared is left out of the batch while the others draw.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Tests/RendererFrameTestSupport.h"
#include "Runtime/Renderers/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Shaders/Material.h"

#include <cmath>
#include <vector>

namespace SkinnedMeshFrameGLESTestsCpp
{
using namespace RendererFrameTestSupport;
using namespace SkinnedMeshTestSupport;

// Installs the test's GLES device, screen size source and vertex-colour pass in the engine's
// global slots, so that culling and render nodes draw through them. Tests build strips with the
// Make methods, then call Frame, which returns the pixels and leaves the batch and node counts in
// members. The fixture keeps the top-level objects and the meshes it makes; TearDown destroys them
// while the test's device is still current and only then puts the previous globals back.
class SkinnedMeshFrameTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        GLESDeviceTest::SetUp();
        // The previous device and screen source are kept before they are replaced, because
        // TearDown puts them back for whatever test runs next in the process.
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(device);
        m_PreviousScreen = SetCameraScreenSizeSource(&FrameScreen);
        m_Pass.device = device;
        m_Pass.program = &m_Programs.Make(kVertexColourProgram, "SkinnedMeshFrame");
        ASSERT_TRUE(m_Pass.program->IsSupported());
        m_Pass.params = &m_Programs.Params();
        // The applier gets a raw pointer to m_Pass, so it is set once the pass is filled in and
        // cleared first in TearDown, before the program the pass points to is destroyed.
        SetRenderNodePassApplier(&TestPass::Apply, &m_Pass);
        m_Material = Object::Produce<Material>();
        m_Material->Reset();
    }
    void TearDown() override
    {
        SetRenderNodePassApplier(nullptr, nullptr);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject); // skinned buffers are released while the device lives
        m_Objects.clear();
        // Meshes go after the renderers that refer to them, and give up their device buffers
        // before the test's device is replaced.
        for (Mesh* mesh : m_Meshes)
        {
            mesh->ReleaseDeviceBuffers();
            DestroySingleObject(mesh);
        }
        m_Meshes.clear();
        // Still null when SetUp stopped at a failed assertion before the material was made;
        // TearDown runs even then.
        if (m_Material != nullptr)
            DestroySingleObject(m_Material);
        if (device != nullptr)
            m_Programs.DestroyAll(*device);
        SetCameraScreenSizeSource(m_PreviousScreen);
        SetGfxDevice(m_PreviousDevice);
        GLESDeviceTest::TearDown();
        EndGlslProgramTests();
    }

    GameObject& MakeObject(const char* name, const char* const* components)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, components);
        m_Objects.push_back(&gameObject);
        return gameObject;
    }
    Mesh& MakeMesh()
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        m_Meshes.push_back(mesh);
        return *mesh;
    }

    // Plain pointers into the hierarchy under the owner in m_Objects; they own nothing and dangle
    // once TearDown has destroyed that owner.
    struct SkinnedStrip
    {
        SkinnedMeshRenderer* renderer = nullptr;
        Transform* bone0 = nullptr;
        Transform* bone1 = nullptr;
    };
    SkinnedStrip MakeSkinnedStrip(const Vector3f& position, ColorRGBA32 colour)
    {
        static const char* const kRenderer[] = {"Transform", "SkinnedMeshRenderer", nullptr};
        static const char* const kBone[] = {"Transform", nullptr};
        GameObject& owner = MakeObject("Skinned", kRenderer);
        owner.QueryTransform()->SetPosition(position);
        SkinnedStrip strip;
        // The bones are not made through MakeObject: as children they are destroyed with the
        // owner, and an entry of their own in m_Objects would destroy them a second time.
        strip.bone0 = CreateActiveGameObjectWithComponents("Bone0", kBone).QueryTransform();
        strip.bone1 = CreateActiveGameObjectWithComponents("Bone1", kBone).QueryTransform();
        // Keeping the local values puts bone 0 at the owner's position instead of leaving it where
        // it was in the world. Bone 1 then sits 1 along x from it: for an owner at (-1, -0.5, 6)
        // that is (0, -0.5, 6).
        strip.bone0->SetParent(owner.QueryTransform(), Transform::SetParentMode::LocalValuesStay);
        strip.bone1->SetParent(strip.bone0, Transform::SetParentMode::LocalValuesStay);
        strip.bone1->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        Mesh& mesh = MakeMesh();
        FillStrip(mesh, colour, true);
        strip.renderer = owner.QueryComponent<SkinnedMeshRenderer>();
        const PPtr<Transform> bones[2] = {strip.bone0, strip.bone1};
        strip.renderer->SetBones(bones, 2);
        strip.renderer->SetRootBone(strip.bone0);
        strip.renderer->SetMesh(&mesh);
        strip.renderer->SetMaterial(m_Material, 0);
        return strip;
    }
    // A plain mesh renderer of the strip's vertices as the test deforms them, at the root bone.
    MeshRenderer& MakePlainStrip(const SkinnedStrip& skinned, ColorRGBA32 colour)
    {
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject& owner = MakeObject("Plain", kComponents);
        // The deformed vertices are expressed in bone 0's space, so the plain object must stand
        // exactly where bone 0 does for both strips to cover the same pixels.
        owner.QueryTransform()->SetPosition(skinned.bone0->GetPosition());
        owner.QueryTransform()->SetRotation(skinned.bone0->GetRotation());
        Mesh& mesh = MakeMesh();
        FillStrip(mesh, colour, false);
        const Matrix4x4f bones[2] = {skinned.bone0->GetLocalToWorldMatrix(), skinned.bone1->GetLocalToWorldMatrix()};
        const std::vector<Vector3f> deformed = DeformStrip(skinned.bone0->GetWorldToLocalMatrix(), bones);
        // Replaces only the positions that FillStrip wrote; the colours stay, and they are what
        // the pixel comparison sees.
        mesh.SetVertices(deformed.data(), deformed.size());
        owner.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        MeshRenderer& renderer = *owner.QueryComponent<MeshRenderer>();
        renderer.SetMaterial(m_Material, 0);
        return renderer;
    }
    Camera& MakeCamera()
    {
        static const char* const kComponents[] = {"Transform", "Camera", nullptr};
        return *MakeObject("Camera", kComponents).QueryComponent<Camera>();
    }

    // The manager's part of a frame (bounds, then the skinning batch), then culling, render nodes and
    // each node's draw into a fresh 256 x 256 target cleared to black; the pixels.
    std::vector<uint8_t> Frame(Camera& camera, std::vector<SkinnedMeshRenderer*> skinned)
    {
        // A new number for each call, so the renderers do not take this update for one of an
        // earlier frame.
        ++m_Frame;
        for (SkinnedMeshRenderer* renderer : skinned)
            renderer->UpdateTransformInfoAndBounds(m_Frame);
        // Skinning comes before the draws because they read the vertices it writes. The returned
        // count covers the renderers that could be prepared, which may be fewer than were passed
        // in.
        m_LastBatchCount = SkinnedMeshRenderer::UpdateSkinningBatch(true, skinned.data(), static_cast<int32_t>(skinned.size()));
        BeginSquareFrame(kFrameSize, true, CompareFunction::LessEqual);
        CullResults results;
        camera.Cull(results);
        RenderNodeQueue queue(kMemRenderer);
        PrepareRenderNodeQueue(results, kPrepareAddProjectorNodes | kPrepareComputeProbes, queue);
        device->SetProjectionMatrix(camera.GetProjectionMatrix());
        device->SetViewMatrix(camera.GetWorldToCameraMatrix());
        // The vertex-colour program needs just these two channels, so no lighting or texture can
        // make the two kinds of renderer differ.
        const uint32_t channels = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Color);
        m_NodeCount = queue.GetNodeCount();
        for (size_t i = 0; i < queue.GetNodeCount(); ++i)
        {
            // Each node carries its own matrix, so it has to be set again before every node's
            // draw.
            device->SetWorldMatrix(queue.GetNode(i).localToWorld);
            DrawRenderNodeMaterials(*device, queue, static_cast<uint32_t>(i), channels);
        }
        queue.Clear();
        EXPECT_TRUE(device->GetApi().CheckErrors("skinned frame", __FILE__, __LINE__));
        return Read(0, 0, kFrameSize, kFrameSize);
    }

    // Counts pixels with any colour at all. Alpha is left out, so a black pixel counts as unlit
    // whatever its alpha: (0, 0, 0, 255) adds 0, (255, 160, 40, 255) adds 1.
    static size_t LitPixels(const std::vector<uint8_t>& pixels)
    {
        size_t lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            lit += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0 ? 1 : 0;
        return lit;
    }

    TestPass m_Pass;
    GlslTestPrograms m_Programs;
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
    Material* m_Material = nullptr;
    GfxDevice* m_PreviousDevice = nullptr;
    CameraScreenSizeSource m_PreviousScreen = nullptr;
    // Number of the last frame drawn; the first call of Frame uses 1.
    int32_t m_Frame = 0;
    int32_t m_LastBatchCount = 0;
    size_t m_NodeCount = 0;
};

TEST_F(SkinnedMeshFrameTest, BentStripDrawsAsTheSameStripDeformedByTheTestAtThreePoses)
{
    Camera& camera = MakeCamera(); // at the origin, looking along +Z
    const ColorRGBA32 colour(255, 160, 40, 255);
    SkinnedStrip strip = MakeSkinnedStrip(Vector3f(-1.0f, -0.5f, 6.0f), colour);
    std::vector<uint8_t> previous;
    for (float angle : {0.0f, 0.6f, 1.4f})
    {
        SCOPED_TRACE(testing::Message() << "bend " << angle);
        // A rotation about z takes the sine and cosine of half the angle: a bend of 1.4 gives
        // roughly z 0.644 and w 0.765.
        strip.bone1->SetLocalRotation(Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)));
        // The previous turn ended with this renderer disabled for its reference image.
        strip.renderer->SetEnabled(true);
        const std::vector<uint8_t> skinned = Frame(camera, {strip.renderer});
        EXPECT_EQ(m_LastBatchCount, 1);
        EXPECT_EQ(m_NodeCount, 1u);
        EXPECT_GT(LitPixels(skinned), 500u);
        // At the first pose the earlier image is an empty vector, so this holds by size alone; the
        // later poses compare real pixels.
        EXPECT_NE(skinned, previous) << "each pose draws differently";
        previous = skinned;

        // With the skinned renderer off, the reference image can only come from the plain one,
        // which the node count of 1 confirms.
        strip.renderer->SetEnabled(false);
        // Made after the bone is turned, since the vertices are deformed from the bones' matrices
        // at the time of the call.
        MeshRenderer& plain = MakePlainStrip(strip, colour);
        const std::vector<uint8_t> reference = Frame(camera, {});
        EXPECT_EQ(m_NodeCount, 1u);
        EXPECT_EQ(skinned, reference) << "skinned pixels equal the pre-deformed mesh's";
        // The object lives until TearDown, so it is disabled here; otherwise the next pose would
        // draw this one over it and count two nodes.
        plain.SetEnabled(false);
    }
}

TEST_F(SkinnedMeshFrameTest, ARendererThatCannotBePreparedIsLeftOutAndTheOthersDraw)
{
    Camera& camera = MakeCamera();
    // The strips are 2 long, so they span x -2.5 to -0.5 and 0.5 to 2.5 and cannot hide each
    // other.
    SkinnedStrip left = MakeSkinnedStrip(Vector3f(-2.5f, -0.5f, 6.0f), ColorRGBA32(255, 0, 0, 255));
    SkinnedStrip right = MakeSkinnedStrip(Vector3f(0.5f, -0.5f, 6.0f), ColorRGBA32(0, 255, 0, 255));
    Matrix4x4f one;
    one.SetIdentity();
    // Each strip has its own mesh, so cutting the bind poses here leaves the right one intact.
    left.renderer->GetCachedMesh()->SetBindPoses(&one, 1); // bone index 1 past the bind poses
    LogCapture log;
    const std::vector<uint8_t> pixels = Frame(camera, {left.renderer, right.renderer});
    EXPECT_EQ(m_LastBatchCount, 1) << "only the preparable renderer is skinned";
    EXPECT_TRUE(log.HasEntryContaining("Bone weights do not match bones."));
    size_t red = 0, green = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        // Only exact colours count. With red absent, one faulty renderer has neither drawn
        // anything nor stopped the green one.
        red += pixels[i] == 255 && pixels[i + 1] == 0 ? 1 : 0;
        green += pixels[i] == 0 && pixels[i + 1] == 255 ? 1 : 0;
    }
    EXPECT_EQ(red, 0u) << "no node for the unprepared renderer";
    EXPECT_GT(green, 500u);
}
} // namespace SkinnedMeshFrameGLESTestsCpp
