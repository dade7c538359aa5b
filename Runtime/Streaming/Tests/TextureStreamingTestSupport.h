/*
 * Puts the streaming manager into a known state for each test and takes it apart again afterwards.
 * SetUp swaps in the streaming device, clears the mipmap limit, creates the manager and hands it
 * the loader and settings. A test then calls Start, builds textures and renderers, and runs
 * Frames, which feeds one camera and one update per frame. The loader logs the mips asked for and
 * can hold back completion. TearDown destroys the scene objects while the manager still exists,
 * then removes the manager and restores the previous device.
 */
#pragma once
// The streaming manager tests' fixture: a device that supports texture streaming, the process-wide
// manager with a mip loader the test controls, and 256 x 256 RGBA32 textures sampled by unit quads.
#include "Runtime/Streaming/TextureStreamingManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"

#include <vector>

namespace TextureStreamingTestSupport
{
class StreamingDevice final : public GfxDeviceNull
{
public:
    bool SupportsTextureStreaming() const override { return true; }
};

// Accepts every request; a request completes at the next update unless held.
class TestMipLoader final : public TextureMipLoader
{
public:
    bool CanStream(const Texture2D&) override { return true; }
    bool RequestMip(Texture2D& texture, int32_t mip) override
    {
        // Holds instance IDs instead of pointers, so an entry can still be compared after its
        // texture is destroyed.
        requests.push_back({texture.GetInstanceID(), mip});
        return true;
    }
    // One switch answers for all textures: while hold is set no request completes, and clearing it
    // lets the pending ones finish.
    bool IsRequestComplete(Texture2D&) override { return !hold; }

    struct Request
    {
        int32_t texture;
        int32_t mip;
    };
    std::vector<Request> requests;
    bool hold = false;
};

constexpr int32_t kSize = 256;
constexpr float kRoomyMegabytes = 512.0f;
constexpr int32_t kMaxReduction = 7;

// Bytes of a kSize square RGBA32 texture with mip as its largest level, at 4 bytes a texel.
// ChainBytes(7) adds 2 x 2 x 4 and 1 x 1 x 4 to give 20; ChainBytes(0) gives 349524; from level 9
// on the shift yields 0 and so does the sum.
inline int32_t ChainBytes(int32_t mip)
{
    int32_t bytes = 0;
    for (int32_t level = mip; (kSize >> level) > 0; ++level)
        bytes += (kSize >> level) * (kSize >> level) * 4;
    return bytes;
}

// At 60 degrees and 1080 pixels StreamingJob::CameraFactor starts from (540 / tan 30) squared,
// about 874800, which lets a test work out the mip expected at a distance.
inline StreamingCamera MakeCamera(float z = 0.0f)
{
    StreamingCamera camera;
    camera.position = Vector3f(0.0f, 0.0f, z);
    camera.fieldOfView = 60.0f;
    camera.pixelHeight = 1080;
    return camera;
}

class TextureStreamingManagerTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        Texture::SetMasterTextureLimit(0, false);
        InitializeTextureStreamingManager();
        m_Manager = GetTextureStreamingManager();
        m_Manager->SetMipLoader(&m_Loader);
        m_Manager->SetSettings({false, kMaxReduction, 1024});
    }
    void TearDown() override
    {
        DestroyAll();
        CleanupTextureStreamingManager();
        Texture::SetMasterTextureLimit(0, false);
        SetGfxDevice(m_PreviousDevice);
    }

    void Start(float megabytes = kRoomyMegabytes)
    {
        m_Manager->SetActive(true);
        m_Manager->SetMemoryBudget(megabytes);
    }
    Texture2D& MakeTexture(int32_t priority = 0, bool streaming = true)
    {
        Texture2D& texture = MakeLoose<Texture2D>();
        texture.SetStreamingMipmaps(streaming);
        texture.SetStreamingMipmapsPriority(priority);
        EXPECT_TRUE(texture.InitTexture(kSize, kSize, kTexFormatRGBA32));
        return texture;
    }
    // A unit quad at z whose material samples the texture.
    MeshRenderer& MakeRenderer(float z, Texture2D& texture)
    {
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject& go = CreateGameObjectWithComponents("Streamed", true, 0, kComponents);
        m_GameObjects.push_back(go.GetInstanceID());
        Mesh& mesh = MakeLoose<Mesh>();
        const Vector3f corners[] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        mesh.SetVertices(corners, 4);
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        mesh.SetIndices(indices, 6, 0, MeshTopology::Triangles);
        go.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        Material& material = MakeLoose<Material>();
        material.GetSavedPropertiesForWrite().m_TexEnvs[1].m_Texture.instanceID = texture.GetInstanceID();
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        renderer.SetMaterial(&material, 0);
        go.QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, z));
        return renderer;
    }
    // The game objects with their components, then the loose objects.
    void DestroyAll()
    {
        // A test may have destroyed some of these objects already; their IDs then resolve to null
        // and are skipped.
        for (int32_t id : m_GameObjects)
            if (Object* object = InstanceIDToObject(id))
                DestroyObjectHighLevel(object);
        // Emptied so that TearDown can call this again after a test has called it itself.
        m_GameObjects.clear();
        GraphicsObjectTest::TearDown();
    }
    void Frames(int32_t count, float cameraZ = 0.0f)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            m_Manager->AddCamera(MakeCamera(cameraZ));
            m_Manager->Update();
        }
    }

    std::vector<int32_t> m_GameObjects;
    StreamingDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    TestMipLoader m_Loader;
    TextureStreamingManager* m_Manager = nullptr;
};
} // namespace TextureStreamingTestSupport
