// The runtime manager's albedo and emission updates over scenes the GI data writer builds, with a meta
// renderer of the test's own in place of the GPU one: the material queue under an injected clock, the
// systems it drops, ApplyAlbedo's errors, SetEmissive, and the solver's bounce once albedo and emission
// reach it. Every wait is on the kit's flush; no test depends on timing.
#include "Runtime/GI/Tests/GIRuntimeTestSupport.h"

#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/GI/GIAlbedoRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GI/KitDataReaders.h"
#include "Runtime/GI/RadiosityData.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Math/HalfFloat.h"
#include "StandIns/LightingKit/Solver.h"

#include <cmath>
#include <cstring>
#include <map>

namespace EnlightenMaterialTestsCpp
{
constexpr float kPi = 3.14159265358979f;

// Draws each entry as a flat colour (R, G, B, A bytes or half floats, as the device's read-back gives
// them after the swizzle) over the columns [x0, x1) of the image, as its lightmap rectangle would land;
// an entry it does not know draws nothing.
class FlatMetaRenderer : public IGIMetaRenderer
{
public:
    struct Object
    {
        float x0, x1; // in image UV
        uint8_t albedo[4];
        float emission[4];
    };
    std::map<int32_t, Object> objects;
    std::vector<int32_t> drawn;
    // Goes up once per image, so a system rendered for albedo and emission adds two.
    int32_t renders = 0;

    bool RenderMetaToImage(GIRenderMode mode, const GIRenderEntry* entries, size_t count, int32_t, void* pixels,
                           int32_t width, int32_t height, bool) override
    {
        ++renders;
        const size_t texelBytes = mode == GIRenderMode::Albedo ? 4 : 8;
        // Texels no object covers stay zero in every channel, alpha included, which is why unknown
        // objects come out as black albedo.
        std::memset(pixels, 0, static_cast<size_t>(width * height) * texelBytes);
        for (size_t i = 0; i < count; ++i)
        {
            const auto found = objects.find(entries[i].instanceID);
            // Noted before the lookup result is tested, so the list holds every entry asked for,
            // in order, including those that draw nothing.
            drawn.push_back(entries[i].instanceID);
            if (found == objects.end())
                continue;
            const Object& o = found->second;
            // Columns are cut to whole texels: in an image 4 wide, x0 = 0 and x1 = 0.5 fill
            // columns 0 and 1. Nothing is clipped, so x0 and x1 must stay within 0 to 1 or the
            // write leaves the image.
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = static_cast<int32_t>(o.x0 * width); x < static_cast<int32_t>(o.x1 * width); ++x)
                {
                    uint8_t* texel = static_cast<uint8_t*>(pixels) + (static_cast<size_t>(y * width + x)) * texelBytes;
                    if (mode == GIRenderMode::Albedo)
                        std::memcpy(texel, o.albedo, 4);
                    else
                        for (int32_t c = 0; c < 4; ++c)
                            reinterpret_cast<uint16_t*>(texel)[c] = FloatToHalf(o.emission[c]);
                }
        }
        return true;
    }
};

// The device's renderer type is the device's own to set; this reaches it for the test's device.
struct RendererTypeAccess : RecordingGfxDevice
{
    static void Set(GfxDevice& device, int32_t renderer)
    {
        // Naming the member through the derived struct satisfies the access check, yet the
        // pointer's type belongs to GfxDevice. It can therefore be applied to a device that is no
        // RendererTypeAccess, and no object of this struct is ever made.
        void (GfxDevice::*set)(int32_t) = &RendererTypeAccess::SetRenderer;
        (device.*set)(renderer);
    }
};

double g_Now = 0.0;
// Returns the time in milliseconds and then moves it on by 5, so successive readings are 0, 5, 10.
// Elapsed time depends only on how often the manager reads the clock, which makes budget tests
// repeatable.
double StepClock()
{
    const double now = g_Now;
    g_Now += 5.0;
    return now;
}

class GIMaterialTest : public GIRuntimeTest
{
protected:
    void SetUp() override
    {
        GIRuntimeTest::SetUp();
        // Remembered before it is replaced, since the registration is global and TearDown has to
        // put it back. m_Renderer dies with the fixture and must not stay registered.
        m_ProcessRenderer = GetGIMetaRenderer();
        SetGIMetaRenderer(&m_Renderer);
        // With the null renderer type the manager refuses to render albedo, so the tests need
        // another type even though nothing reaches a GPU.
        RendererTypeAccess::Set(m_Device, kGfxRendererOpenGLES3);
        g_Now = 0.0;
        m_Manager->SetMaterialClock(&StepClock);
    }
    void TearDown() override
    {
        // The process's own renderer comes back, so no later test runs without it.
        SetGIMetaRenderer(m_ProcessRenderer);
        RendererTypeAccess::Set(m_Device, kGfxRendererNull);
        GIRuntimeTest::TearDown();
    }
    // Lists renderers (instance ID, instance GUID) as the system's at index systemIndex.
    void AddRenderers(int32_t systemIndex, const std::vector<std::pair<int32_t, Hash128>>& renderers)
    {
        // The system must already be in the mapping, as its index is used unchecked. The reference
        // stays valid through the loop because only m_Renderers grows.
        EnlightenSystemInformation& system = Mapping().m_Systems[static_cast<size_t>(systemIndex)];
        // A system names its renderers as a range, start and length, within the one shared list.
        // The start is taken before the entries are appended, and they have to stay contiguous.
        system.rendererIndex = static_cast<uint32_t>(Mapping().m_Renderers.size());
        system.rendererSize = static_cast<uint32_t>(renderers.size());
        for (const auto& [id, guid] : renderers)
        {
            EnlightenRendererInformation info;
            info.renderer = PPtr<Object>(id);
            info.systemId = systemIndex;
            info.instanceHash = guid;
            Mapping().m_Renderers.push_back(info);
        }
        // The lookup is built from m_Renderers, so it has to follow the append; until then it
        // knows nothing of the new entries.
        Mapping().RebuildRendererLookup();
    }
    // Takes the system's own hash, H(1) in these tests, whereas ApplyAlbedo and the dirty list go
    // by the second one, H(101). The result is dereferenced unchecked, so the system must be
    // loaded.
    RadiosityData& Data(const Hash128& hash) { return *m_Manager->GetDataManager().FindSystemData(hash); }

    FlatMetaRenderer m_Renderer;
    IGIMetaRenderer* m_ProcessRenderer = nullptr; // the one engine start-up registered, if any
};

// Floor (x 0..1, facing +z, lit by the sun) and wall (x 2..3, at x = 2 facing -x, unlit) of a 4 x 4
// system, one cluster each; the floor's texels belong to renderer instance kFloor, the wall's to kWall.
const Hash128 kFloorGuid = GIDataWriter::MakeHash(0xF1, 7);
const Hash128 kWallGuid = GIDataWriter::MakeHash(0xF2, 7);
constexpr int32_t kFloor = 501;
constexpr int32_t kWall = 502;
// Each cluster sits at the centre of its surface: the floor covers x 0 to 2 and y 0 to 4 at z = 0,
// which gives centre (1, 2, 0) and area 2 * 4 = 8. The wall covers y 0 to 4 and z 0 to 2 at x = 2.
const Enlighten::ClusterRecord kFloorCluster{{1.0f, 2.0f, 0.0f}, 8.0f};
const Enlighten::ClusterRecord kWallCluster{{2.0f, 2.0f, 1.0f}, 8.0f};

GIDataWriter::SystemDescription FloorAndWall(const Hash128& hash, const Hash128& guid)
{
    GIDataWriter::SystemDescription system;
    system.hash = hash;
    system.guid = guid;
    // Rows are the outer loop, so texels are pushed row by row, and texelInstances grows in step
    // with them: entry i of one belongs to entry i of the other. Texel (3, 1) lands on the wall at
    // (2, 1.5, 3 - 1.5) = (2, 1.5, 1.5).
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            const bool floor = x < 2;
            system.texels.push_back(floor ? Enlighten::InputTexel{{x + 0.5f, y + 0.5f, 0.0f}, {0, 0, 1}, 0, 0}
                                          : Enlighten::InputTexel{{2.0f, y + 0.5f, x - 1.5f}, {-1, 0, 0}, 0, 0});
            system.texelInstances.push_back(floor ? kFloorGuid : kWallGuid);
        }
    system.clusters = {kFloorCluster, kWallCluster};
    return system;
}

// The README's bounce at a texel from one cluster of exitance b.
float BounceFrom(const Enlighten::ClusterRecord& cluster, const float position[3], const float normal[3], float b)
{
    // The position must not be the cluster's own centre, since the offset is divided by its
    // length.
    float offset[3], distanceSquared = 0.0f;
    for (int32_t c = 0; c < 3; ++c)
    {
        offset[c] = cluster.position[c] - position[c];
        distanceSquared += offset[c] * offset[c];
    }
    const float length = std::sqrt(distanceSquared);
    float cosine = 0.0f;
    for (int32_t c = 0; c < 3; ++c)
        cosine += normal[c] * offset[c] / length;
    // Only the receiver's cosine counts, and a cluster behind the surface gives nothing. For wall
    // texel (3, 1) and the floor cluster the offset is (-1, 0.5, -1.5), the squared distance 3.5
    // and the cosine 0.535, so b = 1 yields 8 * 0.535 / (3.5 * pi + 8), about 0.225.
    return b * cluster.area * std::max(0.0f, cosine) / (kPi * distanceSquared + cluster.area);
}

} // namespace EnlightenMaterialTestsCpp
using namespace EnlightenMaterialTestsCpp;

// Relative to the start of the first call the clock reads 5 after one system, still under 8, and
// 10 after the second, which ends the call with false. The systems already done stay in the dirty
// list while the second call adds the third.
TEST_F(GIMaterialTest, QueueStopsWhenTheBudgetIsSpentAndGoesOnNextFrame)
{
    for (int32_t i = 0; i < 3; ++i)
        AddSystem(H(1 + i), H(101 + i), 0, i * 4, 0);
    AddAtlas(kAtlas, 12, 0);
    LoadAndUpdate();
    ASSERT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 3u);
    // The clock moves 5 ms a reading: two systems spend the 8 ms, the third waits.
    EXPECT_FALSE(m_Manager->ProcessPendingMaterials(8.0));
    EXPECT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 1u);
    EXPECT_EQ(m_Manager->GetDirtyAlbedoSystems().size(), 2u);
    EXPECT_TRUE(m_Manager->ProcessPendingMaterials(8.0));
    EXPECT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 0u);
    EXPECT_EQ(m_Manager->GetDirtyAlbedoSystems().size(), 3u);
    EXPECT_TRUE(m_Manager->ProcessPendingMaterials(8.0)) << "an empty queue is finished at once";
}

TEST_F(GIMaterialTest, SystemsThatCannotRenderLeaveTheQueue)
{
    struct Case
    {
        const char* name;
        int32_t renderer; // device renderer type
        bool dropBuffer;
        const char* error;
    };
    const Case cases[] = {
        {"data whose material buffers cannot be built", kGfxRendererOpenGLES3, true, nullptr},
        {"the null device", kGfxRendererNull, false,
         "Error: Global Illumination requires a graphics device to render albedo."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The old manager is destroyed before the next is built; a plain assignment would have
        // both alive for a moment. Clock and processor count belong to the manager and have to be
        // set again.
        m_Manager.reset();
        m_Manager = std::make_unique<EnlightenRuntimeManager>();
        m_Manager->SetProcessorCount(2);
        m_Manager->SetMaterialClock(&StepClock);
        Mapping() = EnlightenSceneMapping();
        AddSystem(H(1), H(101), 0, 0, 0);
        AddAtlas(kAtlas, 8, 0);
        LoadAndUpdate();
        if (c.dropBuffer)
        {
            RadiosityData& data = Data(H(1));
            ReleaseClusterAlbedoWorkspaceMaterialData(data.clusterAlbedoWorkspaceMaterialData);
            // Cleared after the release so that nobody follows the freed pointer; the null is also
            // what makes the buffers impossible to build.
            data.clusterAlbedoWorkspaceMaterialData = nullptr;
        }
        // Switched only around the processing, after loading, and set back before the checks so
        // that the next case starts from a device that can render.
        RendererTypeAccess::Set(m_Device, c.renderer);
        const int32_t rendersBefore = m_Renderer.renders;
        LogCapture log;
        EXPECT_TRUE(m_Manager->ProcessPendingMaterials(100.0));
        RendererTypeAccess::Set(m_Device, kGfxRendererOpenGLES3);
        // A system that cannot render still leaves the queue, but isn't marked as having new
        // albedo. Otherwise it would be tried again in each frame.
        EXPECT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 0u);
        EXPECT_TRUE(m_Manager->GetDirtyAlbedoSystems().empty());
        EXPECT_EQ(m_Renderer.renders, rendersBefore) << "nothing rendered";
        if (c.error != nullptr)
            EXPECT_TRUE(Contains(Messages(log), c.error)) << testing::PrintToString(Messages(log));
        else
            EXPECT_TRUE(Messages(log).empty()) << testing::PrintToString(Messages(log));
    }
}

TEST_F(GIMaterialTest, ApplyAlbedoNeedsTheSystemAndItsBuffers)
{
    AddSystem(H(1), H(101), 0, 0, 0);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    LogCapture log;
    EXPECT_FALSE(m_Manager->ApplyAlbedo(H(999)));
    EXPECT_TRUE(
        Contains(Messages(log), "Failed to apply albedo. SystemCoreData 00000000000000000000000000000000 not found."))
        << testing::PrintToString(Messages(log));
    EXPECT_FALSE(m_Manager->ApplyAlbedo(H(101))) << "nothing rendered: no buffers yet";
    EXPECT_TRUE(Contains(Messages(log), "ApplyAlbedo: missing buffer... albedo:"))
        << testing::PrintToString(Messages(log));
    // Rendering fills the buffers that were missing above, so the same ApplyAlbedo call now
    // succeeds. The version is read afterwards, which makes the step of one the work of
    // ApplyAlbedo alone.
    EXPECT_TRUE(m_Manager->ProcessPendingMaterials(100.0));
    const uint32_t version = m_Manager->GetAlbedoVersion();
    EXPECT_TRUE(m_Manager->ApplyAlbedo(H(101)));
    EXPECT_EQ(m_Manager->GetAlbedoVersion(), version + 1) << "the albedo textures' keys change";
}

TEST_F(GIMaterialTest, RenderedAlbedoReachesTheTextureDataAndTheBounce)
{
    // The data is written before the system is loaded, with the same two hashes AddSystem gets and
    // the same two GUIDs AddRenderers lists. These tie the texels to the renderers.
    ASSERT_TRUE(GIDataWriter::WriteSystem(kFolder, FloorAndWall(H(1), H(101))));
    AddSystem(H(1), H(101), 0, 0, 0, 4, 4, false);
    AddRenderers(0, {{kFloor, kFloorGuid}, {kWall, kWallGuid}});
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    AddSunLight();
    // The frame step renders the materials of objects the renderer leaves undrawn: black albedo.
    m_Manager->Update();
    Texture2D* atlas = m_Manager->GetSystemAtlasTexture(H(1), 0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_NEAR(RedAt(*atlas, 0, 0), 1.0f, 1.0f / 256) << "the lit floor";
    EXPECT_EQ(RedAt(*atlas, 3, 1), 0.0f) << "no albedo yet: no bounce on the wall";

    m_Renderer.objects[kFloor] = {0.0f, 0.5f, {255, 255, 255, 255}, {0, 0, 0, 1}};
    m_Renderer.objects[kWall] = {0.5f, 1.0f, {128, 128, 128, 255}, {0, 0, 0, 1}};
    // The Update above already asked for both objects, so the list is emptied to show only the
    // coming render.
    m_Renderer.drawn.clear();
    m_Manager->UpdateAllMaterials();
    EXPECT_TRUE(m_Manager->ProcessPendingMaterials(100.0));
    EXPECT_EQ(m_Renderer.drawn, (std::vector<int32_t>{kFloor, kWall, kFloor, kWall})) << "albedo, then emission";
    // Four bytes per texel. Byte 4 starts the second texel, which is already the wall's, because
    // the image is two texels wide here: the wall starts at UV 0.5, that is column 1. Byte 7 is
    // that texel's alpha.
    const uint8_t* albedo = static_cast<const uint8_t*>(Data(H(1)).albedoTextureData);
    EXPECT_EQ(albedo[0], 255);
    EXPECT_EQ(albedo[4], 128) << "the wall's column";
    EXPECT_EQ(albedo[7], 255);
    ASSERT_EQ(m_Manager->GetDirtyAlbedoSystems().size(), 1u);
    // ApplyAlbedo hands the rendered albedo to the solver, and the Update after it solves with it;
    // the atlas shows the bounce only after both.
    EXPECT_TRUE(m_Manager->ApplyAlbedo(H(101)));
    m_Manager->Update();

    // The wall's texel (3, 1) at (2, 1.5, 1.5) facing -x: lit only by the floor's cluster, of exitance
    // 1 (white) times the floor's incident light 1; the wall's own cluster sends nothing.
    const float position[3] = {2.0f, 1.5f, 1.5f};
    const float normal[3] = {-1.0f, 0.0f, 0.0f};
    const float bounceScale = m_Manager->GetWorkerProperties().m_BounceScale;
    // The geometry alone gives about 0.225; the manager's own bounce and output scales are applied
    // on top, so the test follows them if they change.
    const float expected = bounceScale * BounceFrom(kFloorCluster, position, normal, 1.0f) *
                           m_Manager->GetWorkerProperties().m_IndirectOutputScale;
    // Guards the comparison below: with an expected value near zero, a wall without any bounce
    // would pass too.
    ASSERT_GT(expected, 0.01f);
    EXPECT_NEAR(RedAt(*atlas, 3, 1), expected, expected / 64);

    // The floor turned grey (albedo 128 / 255) and rendered again: the wall's bounce follows it.
    m_Renderer.objects[kFloor].albedo[0] = 128;
    m_Manager->UpdateAllMaterials();
    EXPECT_TRUE(m_Manager->ProcessPendingMaterials(100.0));
    EXPECT_TRUE(m_Manager->ApplyAlbedo(H(101)));
    m_Manager->Update();
    // The bounce is linear in albedo, so it drops to 128 / 255, about 0.502 of its former value.
    // The tolerance stays that of the white floor.
    EXPECT_NEAR(RedAt(*atlas, 3, 1), expected * 128.0f / 255.0f, expected / 64);
}

TEST_F(GIMaterialTest, SetEmissiveLightsTheNeighbourWithoutRendering)
{
    ASSERT_TRUE(GIDataWriter::WriteSystem(kFolder, FloorAndWall(H(1), H(101))));
    AddSystem(H(1), H(101), 0, 0, 0, 4, 4, false);
    AddRenderers(0, {{kFloor, kFloorGuid}, {kWall, kWallGuid}});
    AddAtlas(kAtlas, 8, 0);
    // A black floor and no sun leave the wall's emission as the only possible source of light, so
    // the zero reading before SetEmissive is a true baseline.
    m_Renderer.objects[kFloor] = {0.0f, 0.5f, {0, 0, 0, 255}, {0, 0, 0, 1}};
    m_Renderer.objects[kWall] = {0.5f, 1.0f, {128, 128, 128, 255}, {0, 0, 0, 1}};
    LoadAndUpdate();
    EXPECT_TRUE(m_Manager->ProcessPendingMaterials(100.0));
    EXPECT_TRUE(m_Manager->ApplyAlbedo(H(101)));
    m_Manager->Update();
    Texture2D* atlas = m_Manager->GetSystemAtlasTexture(H(1), 0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(RedAt(*atlas, 1, 1), 0.0f) << "no light, no emission";

    const int32_t renders = m_Renderer.renders;
    EXPECT_FALSE(m_Manager->SetEmissive(777, ColorRGBAf(1, 1, 1, 1))) << "a renderer in no system";
    // Writes the colour straight into the emissive buffer and marks the system dirty, leaving the
    // meta renderer out. The light still needs ApplyAlbedo and an Update to show.
    EXPECT_TRUE(m_Manager->SetEmissive(kWall, ColorRGBAf(2.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(m_Renderer.renders, renders) << "nothing drawn";
    ASSERT_EQ(m_Manager->GetDirtyAlbedoSystems().size(), 1u);
    EXPECT_EQ(m_Manager->GetDirtyAlbedoSystems()[0], H(101));
    // The emissive buffer's wall texel holds 2 raised to 2.2 (as a half), the floor's nothing.
    const uint16_t* emissive = reinterpret_cast<const uint16_t*>(
        static_cast<const uint8_t*>(Data(H(1)).emissiveBuffer) + sizeof(Enlighten::WorkingMemoryHeader));
    // The colour is given in gamma space. At 2.0, above the usual range, the conversion is a plain
    // power, about 4.59; the last check of this group holds GammaToLinearSpace to the same value.
    const float linear = std::pow(2.0f, 2.2f);
    // Four halves per texel, so index 12 is the red of the fourth texel, on the wall's side.
    EXPECT_EQ(emissive[3 * 4], FloatToHalf(linear));
    EXPECT_EQ(emissive[0], 0);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(2.0f), linear);

    EXPECT_TRUE(m_Manager->ApplyAlbedo(H(101)));
    m_Manager->Update();
    // The floor's texel (1, 1) at (1.5, 1.5, 0) facing +z: the wall's cluster emits its mean emission.
    const float position[3] = {1.5f, 1.5f, 0.0f};
    const float normal[3] = {0.0f, 0.0f, 1.0f};
    // The value goes to half and back because the buffer stores halves, so the expectation carries
    // the same rounding. The offset (0.5, 0.5, 1) gives a factor of about 0.514, to be multiplied
    // by roughly 4.59 and the two scales.
    const float expected = m_Manager->GetWorkerProperties().m_BounceScale *
                           BounceFrom(kWallCluster, position, normal, HalfToFloat(FloatToHalf(linear))) *
                           m_Manager->GetWorkerProperties().m_IndirectOutputScale;
    ASSERT_GT(expected, 0.01f);
    EXPECT_NEAR(RedAt(*atlas, 1, 1), expected, expected / 64);
}

namespace EnlightenMaterialTestsCpp
{
// Reads its flat images back through the device's asynchronous readback: each request uploads the
// image to a compute buffer of its own, which the recording device copies out when the request
// completes (after its readbackPolls-th poll).
class AsyncFlatMetaRenderer : public FlatMetaRenderer
{
public:
    explicit AsyncFlatMetaRenderer(RecordingGfxDevice& device) : m_Device(device) {}
    // Read through SupportsAsyncReadback, so a test can turn the asynchronous path off at the
    // renderer.
    bool async = true;
    int32_t requests = 0;

    bool SupportsAsyncReadback() const override { return async; }
    bool RequestReadback(GIRenderMode mode, const GIRenderEntry* entries, size_t count, int32_t flags,
                         GIReadbackRecord& record, int32_t width, int32_t height) override
    {
        const uint32_t bytes = static_cast<uint32_t>(width * height) * (mode == GIRenderMode::Albedo ? 4u : 8u);
        std::vector<uint8_t> image(bytes);
        // Goes through the base renderer, so an asynchronous image counts in renders and drawn as
        // well as in requests. The image is local: its bytes have to be in the compute buffer
        // before this function returns.
        RenderMetaToImage(mode, entries, count, flags, image.data(), width, height, true);
        // The raised counter doubles as the buffer's number, starting at 1, so the albedo and
        // emission of one system never share a buffer.
        ComputeBufferID* buffer = MakeComputeBufferID(static_cast<uint32_t>(++requests));
        m_Device.SetComputeBufferData(buffer, image.data(), bytes, 0);
        const AsyncGPUReadbackBufferSource source{buffer, bytes};
        // One record carries both images of a system, each with a request of its own.
        AsyncGPUReadbackBuffer& request = mode == GIRenderMode::Albedo ? record.albedo : record.emission;
        return request.RequestBuffer(&source, bytes, 0) != AsyncGPUReadbackBuffer::kStatusIdle;
    }

private:
    RecordingGfxDevice& m_Device;
};

class GIAsyncMaterialTest : public GIMaterialTest
{
protected:
    void SetUp() override
    {
        GIMaterialTest::SetUp();
        // Replaces the renderer the base SetUp has just registered. The process's own one is
        // already remembered there, so the inherited TearDown restores the right one.
        SetGIMetaRenderer(&m_Async);
    }
    // The floor and wall system with its two renderers, loaded and queued.
    void LoadFloorAndWall()
    {
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(GIDataWriter::WriteSystem(kFolder, FloorAndWall(H(1), H(101))));
        AddSystem(H(1), H(101), 0, 0, 0, 4, 4, false);
        AddRenderers(0, {{kFloor, kFloorGuid}, {kWall, kWallGuid}});
        AddAtlas(kAtlas, 8, 0);
        m_Async.objects[kFloor] = {0.0f, 0.5f, {255, 255, 255, 255}, {0, 0, 0, 1}};
        m_Async.objects[kWall] = {0.5f, 1.0f, {128, 128, 128, 255}, {0.25f, 0, 0, 1}};
        LoadAndUpdate();
        ASSERT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 1u);
    }
    // Expects the objects LoadFloorAndWall sets up, whichever way the images came back. Emission
    // has four halves per texel, so index 4 is the red of the second texel, the wall's.
    void ExpectFloorAndWallData()
    {
        const uint8_t* albedo = static_cast<const uint8_t*>(Data(H(1)).albedoTextureData);
        EXPECT_EQ(albedo[0], 255);
        EXPECT_EQ(albedo[4], 128) << "the wall's column";
        EXPECT_EQ(albedo[7], 255);
        const uint16_t* emissive = static_cast<const uint16_t*>(Data(H(1)).emissiveTextureData);
        EXPECT_EQ(emissive[0], FloatToHalf(0.0f));
        EXPECT_EQ(emissive[4], FloatToHalf(0.25f)) << "the wall's emission";
    }
    // A new manager over an empty mapping, the renderer's counts back to zero.
    void Restart()
    {
        // Dropping the manager first also ends whatever it had in flight before the counters, and
        // with them the buffer numbers, start over.
        m_Manager.reset();
        m_Manager = std::make_unique<EnlightenRuntimeManager>();
        m_Manager->SetProcessorCount(2);
        m_Manager->SetMaterialClock(&StepClock);
        Mapping() = EnlightenSceneMapping();
        m_Async.renders = 0;
        m_Async.requests = 0;
        m_Async.drawn.clear();
        m_Device.failReadbacks = false;
    }

    // The device is a member of a base fixture, so it exists before this renderer takes its
    // reference and outlives it.
    AsyncFlatMetaRenderer m_Async{m_Device};
};
} // namespace EnlightenMaterialTestsCpp

TEST_F(GIAsyncMaterialTest, ReadbacksCompletingFramesLaterFeedTheSystemsData)
{
    struct Case
    {
        const char* name;
        bool async;
        int32_t polls;
        // The first call renders and issues the requests, and each later one polls once, so a
        // readback of n polls needs n + 1 calls: 1 gives 2, 3 gives 4. Without asynchronous
        // updates one call does it all.
        int32_t callsToComplete;
    };
    const Case cases[] = {
        {"done at the first poll", true, 1, 2},
        {"done three frames after the render", true, 3, 4},
        {"asynchronous updates off: rendered at once", false, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        m_Device.readbackPolls = c.polls;
        m_Manager->SetAsyncMaterialUpdates(c.async);
        LoadFloorAndWall();
        // Runs for all calls but the last: once, three times or not at all.
        // ProcessPendingMaterials returns true here since it reached the queue's end within its
        // budget; true doesn't mean that the queue is empty.
        for (int32_t call = 1; call < c.callsToComplete; ++call)
        {
            EXPECT_TRUE(m_Manager->ProcessPendingMaterials(100.0)) << "the end of the queue is finished";
            EXPECT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 1u) << "waiting for its readbacks, call " << call;
            EXPECT_EQ(m_Manager->GetMaterialReadbackCount(), 1u);
            EXPECT_TRUE(m_Manager->GetDirtyAlbedoSystems().empty());
        }
        EXPECT_TRUE(m_Manager->ProcessPendingMaterials(100.0));
        EXPECT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 0u);
        EXPECT_EQ(m_Manager->GetMaterialReadbackCount(), 0u);
        EXPECT_EQ(m_Async.renders, 2) << "albedo and emission rendered once";
        EXPECT_EQ(m_Async.requests, c.async ? 2 : 0);
        ASSERT_EQ(m_Manager->GetDirtyAlbedoSystems().size(), 1u);
        ExpectFloorAndWallData();
        EXPECT_TRUE(m_Manager->ApplyAlbedo(H(101)));
    }
}

TEST_F(GIAsyncMaterialTest, SystemsWhoseReadbackCannotCompleteLeaveTheQueue)
{
    struct Case
    {
        const char* name;
        bool removeSystem;
        bool failReadbacks;
    };
    const Case cases[] = {
        {"the system removed while its readback is in flight", true, false},
        {"a failed readback", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        // Two polls leave one call in which the request is still open. The removal or failure set
        // in between must therefore show only in the call after that.
        m_Device.readbackPolls = 2;
        LoadFloorAndWall();
        EXPECT_TRUE(m_Manager->ProcessPendingMaterials(100.0));
        ASSERT_EQ(m_Manager->GetMaterialReadbackCount(), 1u);
        if (c.removeSystem)
        {
            Mapping() = EnlightenSceneMapping();
            m_Manager->UpdateFromSceneMapping(kScene, Mapping());
            ASSERT_EQ(m_Manager->GetDataManager().FindSystemData(H(1)), nullptr);
        }
        // Set while the request is already in flight, so it is the completion that fails and not
        // the request.
        m_Device.failReadbacks = c.failReadbacks;
        LogCapture log;
        EXPECT_TRUE(m_Manager->ProcessPendingMaterials(100.0)) << "still pending";
        EXPECT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 1u);
        EXPECT_TRUE(m_Manager->ProcessPendingMaterials(100.0));
        EXPECT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 0u);
        EXPECT_EQ(m_Manager->GetMaterialReadbackCount(), 0u) << "the record and its readbacks released";
        EXPECT_TRUE(m_Manager->GetDirtyAlbedoSystems().empty());
        EXPECT_TRUE(Messages(log).empty()) << testing::PrintToString(Messages(log));
        EXPECT_EQ(m_Async.renders, 2) << "not rendered again";
        if (c.failReadbacks)
        {
            m_Device.failReadbacks = false;
            m_Manager->UpdateAllMaterials();
            // Three calls would do, one to render and two to poll; the fourth finds nothing left
            // and must not disturb the result.
            for (int32_t call = 0; call < 4; ++call)
                m_Manager->ProcessPendingMaterials(100.0);
            ASSERT_EQ(m_Manager->GetDirtyAlbedoSystems().size(), 1u) << "queued again, it completes";
            ExpectFloorAndWallData();
        }
    }
}

TEST_F(GIAsyncMaterialTest, RendersAndCompletionsStopWhenTheBudgetIsSpent)
{
    for (int32_t i = 0; i < 3; ++i)
        AddSystem(H(1 + i), H(101 + i), 0, i * 4, 0);
    AddAtlas(kAtlas, 12, 0);
    LoadAndUpdate();
    // The clock moves 5 ms a reading: each call handles two systems within its 8 ms.
    EXPECT_FALSE(m_Manager->ProcessPendingMaterials(8.0));
    EXPECT_EQ(m_Manager->GetMaterialReadbackCount(), 2u) << "two renders started, the third waits";
    // Finishing a readback spends budget like starting a render: the two completions use up the 8
    // ms, so the third system isn't even started and no readback is left in flight.
    EXPECT_FALSE(m_Manager->ProcessPendingMaterials(8.0));
    EXPECT_EQ(m_Manager->GetDirtyAlbedoSystems().size(), 2u) << "the two completed";
    EXPECT_EQ(m_Manager->GetMaterialReadbackCount(), 0u);
    // The third system's render is started within the budget, so the call reports true while its
    // readback is still open; the call after it completes the system.
    EXPECT_TRUE(m_Manager->ProcessPendingMaterials(8.0));
    EXPECT_EQ(m_Manager->GetMaterialReadbackCount(), 1u);
    EXPECT_TRUE(m_Manager->ProcessPendingMaterials(8.0));
    EXPECT_EQ(m_Manager->GetPendingMaterialUpdateCount(), 0u);
    EXPECT_EQ(m_Manager->GetDirtyAlbedoSystems().size(), 3u);
}

namespace EnlightenMaterialTestsCpp
{
uint64_t g_Ticks = 0;
// Zero makes the clock stand still, so a test can fix the exact reading.
uint64_t g_TickStep = 0;
// Nanosecond ticks, moving g_TickStep at every reading.
uint64_t StepTicks()
{
    const uint64_t now = g_Ticks;
    g_Ticks += g_TickStep;
    return now;
}

const char* const kHeadlessArguments[] = {"player", "-batchmode", "-nographics"};
const char* const kPlainArguments[] = {"player"};
} // namespace EnlightenMaterialTestsCpp

TEST_F(GIMaterialTest, FrameStepRunsOnlyWithRealtimeGIInAPlayerWithGraphics)
{
    AddSystem(H(1), H(101), 0, 0, 0);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    struct Case
    {
        const char* name;
        bool pipelineSupportsRealtime;
        bool realtime;
        bool headless;
        bool runs;
    };
    // The running case comes last because it empties the material queue. Before it, the one queued
    // system lets the other cases show that a step held back leaves the queue alone.
    const Case cases[] = {
        {"realtime lightmaps off", true, false, false, false},
        {"a render pipeline without realtime bakes", false, true, false, false},
        {"batchmode and nographics", true, true, true, false},
        {"a player with graphics", true, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_PipelineSupportsRealtime = c.pipelineSupportsRealtime;
        m_Settings->GetGISettings().m_EnableRealtimeLightmaps = c.realtime;
        if (c.headless)
            ParseCommandLineOptions(3, kHeadlessArguments);
        const uint64_t passes = m_Manager->GetSolverPassCount();
        const size_t pending = m_Manager->GetPendingMaterialUpdateCount();
        m_Manager->Update();
        // The command line options are global, so the plain ones return right after the Update,
        // before any check and for the cases that follow.
        ParseCommandLineOptions(1, kPlainArguments);
        EXPECT_EQ(m_Manager->GetSolverPassCount(), passes + (c.runs ? 1 : 0));
        EXPECT_EQ(m_Manager->GetPendingMaterialUpdateCount(), c.runs ? 0u : pending);
    }
}

TEST_F(GIMaterialTest, AShrinkingMaterialQueueHoldsTheStepBackAndAStuckOneEveryFifthFrame)
{
    for (int32_t i = 0; i < 3; ++i)
        AddSystem(H(1 + i), H(101 + i), 0, i * 4, 0);
    AddAtlas(kAtlas, 12, 0);
    LoadAndUpdate();
    // The clock moves 5 ms a reading: one system spends the 5 ms budget.
    m_Settings->GetGISettings().m_UnserializedInteger = 5;
    std::vector<bool> ran;
    // Tells from the solver's pass count whether the frame step went through to the solve or was
    // held back by the queue.
    const auto step = [&]
    {
        const uint64_t passes = m_Manager->GetSolverPassCount();
        m_Manager->Update();
        ran.push_back(m_Manager->GetSolverPassCount() != passes);
    };
    step(); // 3 pending: one done, the first incomplete step
    step(); // 2: shrank
    step(); // 1 left: finished
    EXPECT_EQ(ran, (std::vector<bool>{false, false, true}));

    // Queued again before every step: the queue stops shrinking. The two incomplete steps above still
    // count (a finished step does not reset the count), so the third step runs, then every fifth.
    ran.clear();
    // Each step does one of the three systems and the next frame queues them all again, so no step
    // completes. Counting on from the two earlier ones, these are incomplete steps 3 to 12, and
    // those that are multiples of five, 5 and 10, run: frames 2 and 7.
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        m_Manager->UpdateAllMaterials();
        step();
    }
    EXPECT_EQ(ran, (std::vector<bool>{false, false, true, false, false, false, false, true, false, false}));
}

TEST_F(GIMaterialTest, AlbedoStageRetriesAFailingSystemUntilTheRoundedBudgetIsSpent)
{
    AddSystem(H(1), H(101), 0, 0, 0);
    AddAtlas(kAtlas, 8, 0);
    LoadAndUpdate();
    // Rendering has to succeed first, as that puts the system into the dirty list. Taking its
    // workspace data away afterwards makes every attempt to apply the albedo fail.
    EXPECT_TRUE(m_Manager->ProcessPendingMaterials(100.0));
    RadiosityData& data = Data(H(1));
    ReleaseClusterAlbedoWorkspaceMaterialData(data.clusterAlbedoWorkspaceMaterialData);
    data.clusterAlbedoWorkspaceMaterialData = nullptr;
    ASSERT_EQ(m_Manager->GetDirtyAlbedoSystems().size(), 1u);

    struct Case
    {
        uint64_t stepNs;
        // The rounding shows in the counts: three attempts of 2.6 ms take 7.8 ms, which would
        // still be under 8 unrounded but rounds to 8 and stops the stage. A single 9 ms attempt is
        // already over, yet it is made, since the time is looked at after the attempt.
        size_t attempts; // with the 8 ms budget
    };
    // 2.6 ms rounds to 3: 3, 5, 8; 2.4 ms to 2: 2, 5, 7, 10 (9.6 ms rounds to 10).
    const Case cases[] = {{2600000, 3}, {2400000, 4}, {9000000, 1}};
    // A scale of 1.0 makes a tick one nanosecond, so the steps in the cases are plain nanoseconds.
    m_Manager->SetTickSource(&StepTicks, 1.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stepNs);
        g_Ticks = 0;
        g_TickStep = c.stepNs;
        LogCapture log;
        m_Manager->Update();
        size_t failures = 0;
        // Each failed attempt logs this message once, so counting messages counts attempts.
        for (const std::string& message : Messages(log))
            failures += message.find("Failed to issue albedo update.") != std::string::npos ? 1 : 0;
        EXPECT_EQ(failures, c.attempts);
        EXPECT_EQ(m_Manager->GetDirtyAlbedoSystems().size(), 1u) << "kept for the next step";
    }
    m_Manager->SetTickSource(nullptr, 0.0);
}

TEST(GIFrameBudget, ElapsedTicksAreRoundedToWholeMilliseconds)
{
    // No fixture is needed: the test uses only the manager's tick conversion, without scene or
    // device.
    EnlightenRuntimeManager manager;
    manager.SetTickSource(&StepTicks, 10.0); // 10 ns a tick
    const struct
    {
        uint64_t ticks;
        // At 10 ns a tick a millisecond is 100000 ticks. Halves round up: 50000 ticks are 0.5 ms
        // and give 1, 49999 give 0, and 150000 give 2.
        int64_t milliseconds;
    } cases[] = {{0, 0}, {49999, 0}, {50000, 1}, {149999, 1}, {150000, 2}, {800000, 8}};
    for (const auto& c : cases)
    {
        g_Ticks = c.ticks;
        g_TickStep = 0;
        EXPECT_EQ(manager.RoundedMillisecondsSince(0), c.milliseconds) << c.ticks;
    }
}
