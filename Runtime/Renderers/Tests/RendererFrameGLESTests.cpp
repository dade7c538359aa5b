// A real frame of mesh renderers on the OpenGL ES device through Mesa's llvmpipe: three cubes of
// vertex colours under two materials, seen by one camera, culled, turned into render nodes and drawn
// node by node with a test pass (a vertex-colour GLSL ES program through the built-in matrices),
// then read back at 256 x 256. A moved cube's pixels follow it the next frame; a disabled renderer's
// pixels are gone.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Tests/RendererFrameTestSupport.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace RendererFrameTestSupport;

// What the forward loop does for one camera, reduced to the test's needs: culls, prepares the
// visible renderers' nodes, and draws each node with its passes through the camera's matrices.
void DrawSceneFrame(GfxDeviceGLES& device, Camera& camera)
{
    CullResults results;
    camera.Cull(results);
    RenderNodeQueue queue(kMemRenderer);
    PrepareRenderNodeQueue(results, kPrepareAddProjectorNodes | kPrepareComputeProbes, queue);
    // The view after the projection: setting the view makes the view-projection from both.
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    const uint32_t channels = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Color);
    for (size_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        device.SetWorldMatrix(queue.GetNode(i).localToWorld);
        DrawRenderNodeMaterials(device, queue, static_cast<uint32_t>(i), channels);
    }
    queue.Clear();
}

class RendererFrameTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        GLESDeviceTest::SetUp();
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(device);
        m_PreviousScreen = SetCameraScreenSizeSource(&FrameScreen);
        m_Pass.device = device;
        m_Pass.program = &m_Programs.Make(kVertexColourProgram, "RendererFrame");
        ASSERT_TRUE(m_Pass.program->IsSupported());
        m_Pass.params = &m_Programs.Params();
        SetRenderNodePassApplier(&TestPass::Apply, &m_Pass);
    }
    void TearDown() override
    {
        SetRenderNodePassApplier(nullptr, nullptr);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        m_Objects.clear();
        for (Mesh* mesh : m_Meshes)
        {
            mesh->ReleaseDeviceBuffers(); // while the device lives
            DestroySingleObject(mesh);
        }
        m_Meshes.clear();
        for (Material* material : m_Materials)
            DestroySingleObject(material);
        m_Materials.clear();
        if (device != nullptr)
            m_Programs.DestroyAll(*device);
        SetCameraScreenSizeSource(m_PreviousScreen);
        SetGfxDevice(m_PreviousDevice);
        GLESDeviceTest::TearDown();
        EndGlslProgramTests();
    }

    Material& MakeMaterial(const char* name)
    {
        Material* material = Object::Produce<Material>();
        material->Reset();
        material->SetName(name);
        m_Materials.push_back(material);
        return *material;
    }
    // A unit cube (half size 0.5) whose eight corners all have the colour.
    Mesh& MakeCube(ColorRGBA32 colour)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
        const std::vector<ColorRGBA32> colours(8, colour);
        mesh->SetVertices(corners.data(), corners.size());
        EXPECT_TRUE(mesh->SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4},
                                     colours.data(), colours.size()));
        const uint32_t faces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
        EXPECT_TRUE(mesh->SetIndices(faces, 36, 0, MeshTopology::Triangles));
        return *mesh;
    }
    MeshRenderer& MakeCubeObject(const char* name, ColorRGBA32 colour, Material& material, const Vector3f& position)
    {
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kComponents);
        m_Objects.push_back(&gameObject);
        gameObject.QueryTransform()->SetPosition(position);
        gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(&MakeCube(colour));
        MeshRenderer& renderer = *gameObject.QueryComponent<MeshRenderer>();
        renderer.SetMaterial(&material, 0);
        return renderer;
    }
    Camera& MakeCamera()
    {
        static const char* const kComponents[] = {"Transform", "Camera", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Camera", kComponents);
        m_Objects.push_back(&gameObject);
        return *gameObject.QueryComponent<Camera>();
    }

    // One frame into a fresh 256 x 256 target cleared to black; the pixels, bottom row first.
    std::vector<uint8_t> Frame(Camera& camera)
    {
        BeginSquareFrame(kFrameSize, true, CompareFunction::LessEqual);
        m_Pass.applied.clear();
        DrawSceneFrame(*device, camera);
        EXPECT_TRUE(device->GetApi().CheckErrors("renderer frame", __FILE__, __LINE__));
        return Read(0, 0, kFrameSize, kFrameSize);
    }
    // The pixel at the point's place on the screen as the camera projects it.
    static ColorRGBA32 PixelAt(const std::vector<uint8_t>& pixels, Camera& camera, const Vector3f& point)
    {
        const Vector3f screen = camera.WorldToScreenPoint(point);
        const int32_t x = static_cast<int32_t>(screen.x);
        const int32_t y = static_cast<int32_t>(screen.y);
        if (x < 0 || y < 0 || x >= kFrameSize || y >= kFrameSize)
            return ColorRGBA32(1, 2, 3, 4);
        const size_t i = (static_cast<size_t>(y) * kFrameSize + x) * 4;
        return ColorRGBA32(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]);
    }

    TestPass m_Pass;
    GlslTestPrograms m_Programs;
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
    std::vector<Material*> m_Materials;
    GfxDevice* m_PreviousDevice = nullptr;
    CameraScreenSizeSource m_PreviousScreen = nullptr;
};
} // namespace

TEST_F(RendererFrameTest, ThreeCubesShowTheirColoursFollowTheirTransformsAndLeaveWhenDisabled)
{
    Camera& camera = MakeCamera(); // at the origin, looking along +Z
    Material& wood = MakeMaterial("Wood");
    Material& steel = MakeMaterial("Steel");
    struct Cube
    {
        const char* name;
        ColorRGBA32 colour;
        Material* material;
        Vector3f position;
        MeshRenderer* renderer = nullptr;
    };
    Cube cubes[3] = {{"Red", ColorRGBA32(255, 0, 0, 255), &wood, Vector3f(-3, 0, 10)},
                     {"Green", ColorRGBA32(0, 255, 0, 255), &wood, Vector3f(0, 0, 10)},
                     {"Blue", ColorRGBA32(0, 0, 255, 255), &steel, Vector3f(3, 0, 10)}};
    for (Cube& cube : cubes)
        cube.renderer = &MakeCubeObject(cube.name, cube.colour, *cube.material, cube.position);
    const ColorRGBA32 background(0, 0, 0, 255);

    const std::vector<uint8_t> first = Frame(camera);
    for (const Cube& cube : cubes)
        EXPECT_EQ(PixelAt(first, camera, cube.position), cube.colour) << cube.name;
    EXPECT_EQ(PixelAt(first, camera, Vector3f(-1.5f, 0, 10)), background) << "between the cubes";
    ASSERT_EQ(m_Pass.applied.size(), 3u) << "one pass a cube";
    std::vector<const SharedMaterialData*> expected;
    for (const Cube& cube : cubes)
        expected.push_back(cube.material->GetSharedMaterialDataIfCurrent());
    EXPECT_NE(expected[0], expected[2]) << "two materials";
    std::vector<const SharedMaterialData*> applied = m_Pass.applied;
    std::sort(applied.begin(), applied.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(applied, expected) << "each cube drawn with its own material's pass";

    // The red cube moves up; the next frame shows it there and not where it was.
    const Vector3f moved(-3, 2.5f, 10);
    cubes[0].renderer->GetGameObject().QueryTransform()->SetPosition(moved);
    const std::vector<uint8_t> second = Frame(camera);
    EXPECT_EQ(PixelAt(second, camera, moved), cubes[0].colour);
    EXPECT_EQ(PixelAt(second, camera, cubes[0].position), background);
    EXPECT_EQ(PixelAt(second, camera, cubes[1].position), cubes[1].colour);

    // Switched off, the blue cube's renderer leaves the frame; the others stay.
    cubes[2].renderer->SetEnabled(false);
    const std::vector<uint8_t> third = Frame(camera);
    EXPECT_EQ(PixelAt(third, camera, cubes[2].position), background);
    EXPECT_EQ(PixelAt(third, camera, moved), cubes[0].colour);
    EXPECT_EQ(PixelAt(third, camera, cubes[1].position), cubes[1].colour);
    EXPECT_EQ(m_Pass.applied.size(), 2u);
}
