// The kit's update manager and solver: the analytic cases of the README's formulas over a plane of
// texels (direct light, a flat environment, one bounce off a cluster), the probes' first coefficient,
// the two irradiance encodings, and the command queue (targets found by GUID, flush waiting for every
// queued command) on the kit's worker thread.
#include "StandIns/LightingKit/Solver.h"
#include "StandIns/LightingKit/UpdateManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace Enlighten;

constexpr float kPi = 3.14159265358979f;
const Geo::GeoGuid kSystemGuid{11, 12};
const Geo::GeoGuid kEnvironmentGuid{0, 8};
const Geo::GeoGuid kLightKey{5, 5};

// A plane of width x height texels at z = 0 facing up, with the clusters given.
struct PlaneSystem
{
    // The workspace and core hold raw pointers into the two vectors, so a PlaneSystem must stay
    // where it is, its vectors must not grow, and it must outlive the manager that uses it.
    PlaneSystem(int32_t width, int32_t height, std::vector<ClusterRecord> clusterRecords)
        : clusters(std::move(clusterRecords))
    {
        // Texels are stored row by row with their centres at half units, so texel i lies at column
        // i % width and row i / width, the order in which the output textures are read back.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                texels.push_back({{x + 0.5f, y + 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0, 0});
        // Zeroing first leaves the blocks that are not filled below with a null address and length
        // 0.
        std::memset(static_cast<void*>(&workspace), 0, sizeof(workspace));
        std::memset(static_cast<void*>(&core), 0, sizeof(core));
        std::memcpy(workspace.m_Id, &kSystemGuid, sizeof(kSystemGuid));
        workspace.m_Blocks[0].m_Data = texels.data();
        workspace.m_Blocks[0].m_Length = static_cast<int32_t>(texels.size() * sizeof(InputTexel));
        // The four 32-bit values fill the first 16 bytes of the header, which is why the GUID is
        // copied to offset 16.
        const RadSystemCoreHeader header{width, height, static_cast<int32_t>(clusters.size()), 0};
        std::memcpy(core.m_Header, &header, sizeof(header));
        std::memcpy(core.m_Header + 16, &kSystemGuid, sizeof(kSystemGuid));
        core.m_Blocks[2].m_Data = clusters.data();
        core.m_Blocks[2].m_Length = static_cast<int32_t>(clusters.size() * sizeof(ClusterRecord));
    }
    std::vector<InputTexel> texels;
    std::vector<ClusterRecord> clusters;
    InputWorkspace workspace;
    RadSystemCore core;
};

// A texture in plain memory that is its own updater, so the test can read the bytes the solution
// space wrote.
class BufferTexture : public IGpuTexture, public IGpuTextureUpdater
{
public:
    // The 0xEE fill makes a texel that was never written differ from a black one.
    BufferTexture(int32_t width, int32_t height) : m_Width(width), bytes(static_cast<size_t>(width * height) * 4, 0xEE) {}
    void Release() override {}
    IGpuTextureUpdater* GetTextureUpdater() override { return this; }
    void* GetTextureData() override { return bytes.data(); }
    // Rows are packed without padding, which lets Texel address them with one running index.
    int32_t GetRowPitch() const override { return m_Width * 4; }
    int32_t GetLockCount() const override { return 0; }
    bool IsReady() const override { return true; }
    void Lock() override {}
    void Unlock() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    bool IsTextureFormat(int32_t) const override { return true; }
    uint32_t Texel(size_t i) const
    {
        // Copying the bytes avoids reading a uint32_t through a uint8_t pointer, which the
        // aliasing and alignment rules do not allow.
        uint32_t packed;
        std::memcpy(&packed, &bytes[i * 4], 4);
        return packed;
    }

    int32_t m_Width;
    std::vector<uint8_t> bytes;
};

// SetParameterCommand takes a setter to call on the target it finds; this free function provides
// one for the environment id.
void SetEnvironment(BaseSystem& system, const Geo::GeoGuid& id)
{
    system.SetEnvironmentId(id);
}

struct SolverCase
{
    const char* name;
    int32_t outputKind;
    float environment;    // flat environment value, <0 for none
    float albedo;         // of the one cluster
    float clusterHeight;  // above the plane's centre
    // Relative to the expected value: 1/256 at an expected 1.5 allows about 0.006.
    float tolerance;
};

// The README's bounce at a texel from one cluster of exitance b: b * A * cos / (pi r^2 + A).
float Bounce(float exitance, const InputTexel& texel, const ClusterRecord& cluster)
{
    const float dx = cluster.position[0] - texel.position[0];
    const float dy = cluster.position[1] - texel.position[1];
    const float dz = cluster.position[2] - texel.position[2];
    const float r2 = dx * dx + dy * dy + dz * dz;
    // The texels face +Z, so the cosine is the height over the distance. A cluster below the plane
    // has a negative one and is cut to 0.
    const float cosine = std::max(0.0f, dz / std::sqrt(r2));
    // For the texel at (1.5, 1.5) and a cluster of area 3 at (2, 2, 2), r2 is 4.5 and the cosine
    // 0.943, so the texel receives about 0.165 of the exitance.
    return exitance * cluster.area * cosine / (kPi * r2 + cluster.area);
}
} // namespace

TEST(LightingKitSolver, PlaneUnderDirectionalLightMatchesTheFormulasInBothEncodings)
{
    // An albedo of 0 switches the bounce off and a negative environment leaves the environment
    // out, so the first rows test one term at a time and the last one tests all of them together.
    const SolverCase cases[] = {
        {"direct RGB9E5", kIrradianceOutputRGB9E5, -1.0f, 0.0f, 2.0f, 1.0f / 256},
        {"direct RGBM", kIrradianceOutputRGBM, -1.0f, 0.0f, 2.0f, 0.03f},
        {"flat environment adds its value", kIrradianceOutputRGB9E5, 0.5f, 0.0f, 2.0f, 1.0f / 128},
        {"albedo 0.5 bounces off a raised cluster", kIrradianceOutputRGB9E5, -1.0f, 0.5f, 2.0f, 1.0f / 256},
        {"bounce in RGBM", kIrradianceOutputRGBM, 0.5f, 0.5f, 1.0f, 0.04f},
    };
    for (const SolverCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlaneSystem plane(4, 4, {{{2.0f, 2.0f, c.clusterHeight}, 3.0f}});
        BufferTexture irradiance(4, 4);
        BufferTexture direction(4, 4);
        {
            // The plane and the textures are declared outside this block because the systems and
            // solution spaces keep pointers to them until the manager is destroyed at its end.
            CpuUpdateManager manager{UpdateManagerProperties()};
            CpuSystem* system = manager.AllocateSystem(&plane.workspace, nullptr, 1);
            ASSERT_NE(system, nullptr);
            ASSERT_TRUE(manager.AddSystem(system));
            IGpuTexture* textures[2] = {&irradiance, &direction};
            CpuSystemSolutionSpace* space = manager.AllocateSystemSolutionSpace(&plane.core, textures, c.outputKind);
            ASSERT_NE(space, nullptr);
            // Attaching the space also settles who deletes it: the manager's destructor frees the
            // spaces still attached to its systems.
            system->SetSolutionSpaces(&space, 1);
            manager.EnqueueCommand(
                SetParameterCommand<BaseSystem, Geo::GeoGuid>(kSystemGuid, &SetEnvironment, kEnvironmentGuid));
            manager.EnqueueCommand(UpdateLightCommandGeneric<DirectionalLight>(kLightKey, DirectionalLight()));
            if (c.environment >= 0.0f)
            {
                // Six faces of 2 x 2 texels with four floats each make 96 values, all equal, so
                // the light is the same from every direction.
                std::vector<float> flat(2 * 2 * 6 * kEnvironmentTexelFloats, c.environment);
                manager.SetEnvironmentLightValues(kEnvironmentGuid, 2, flat.data());
            }
            const float albedo[3] = {c.albedo, c.albedo, c.albedo};
            system->SetAlbedoData(SystemAlbedoData{albedo, 1});
            UpdateManagerWorkerProperties properties;
            properties.m_BounceScale = 1.0f;
            manager.PushWorkerProperties(properties);
            manager.Update();
        }
        // The default directional light contributes 1 to an upward texel and the flat environment
        // its own value, so 0.5 gives 1.5; max turns the -1 marker into 0.
        const float incident = 1.0f + std::max(0.0f, c.environment);
        for (size_t i = 0; i < plane.texels.size(); ++i)
        {
            float rgb[3];
            if (c.outputKind == kIrradianceOutputRGB9E5)
                DecodeRGB9E5(irradiance.Texel(i), rgb);
            else
                DecodeRGBM(irradiance.Texel(i), rgb);
            // The cluster sends back its albedo times the light it receives. In the last case that
            // is 0.5 * 1.5 = 0.75, and the texel at (1.5, 1.5) gets about 0.24 of it on top of
            // 1.5.
            const float expected = incident + Bounce(c.albedo * incident, plane.texels[i], plane.clusters[0]);
            EXPECT_NEAR(rgb[0], expected, c.tolerance * expected) << "texel " << i;
            EXPECT_NEAR(rgb[2], expected, c.tolerance * expected) << "texel " << i;
            // The light comes straight down: the dominant direction is up, all of it.
            EXPECT_EQ(direction.bytes[i * 4 + 2], 255) << "texel " << i;
            // The fourth byte holds the length of the direction vector over its weight, so 255
            // means that the two agree.
            EXPECT_EQ(direction.bytes[i * 4 + 3], 255) << "texel " << i;
        }
    }
}

TEST(LightingKitSolver, ProbesAboveThePlaneHoldTheSameTermsInTheirFirstCoefficient)
{
    RadProbeSetCore core;
    std::memset(static_cast<void*>(&core), 0, sizeof(core));
    const uint32_t count = 2;
    const Geo::GeoGuid guid{21, 22};
    // The probe count takes the first four bytes of the header, and the GUID starts at byte 16 as
    // it does in a system core.
    std::memcpy(core.m_Header, &count, sizeof(count));
    std::memcpy(core.m_Header + 16, &guid, sizeof(guid));
    // Four floats per probe, with the position in the first three: the probes sit at (1, 1, 3) and
    // (2, 2, 5).
    const float positions[8] = {1, 1, 3, 1, 2, 2, 5, 1};
    // Starting from -1 makes a coefficient that was never written fail the checks. The vector is
    // declared outside the block because the probe set writes into it directly.
    std::vector<float> output(2 * kProbeOutputFloats, -1.0f);
    {
        CpuUpdateManager manager{UpdateManagerProperties()};
        EXPECT_EQ(manager.AllocateProbeSet(&core, 0, positions, 8, output.data(), output.size() * 4), nullptr)
            << "only output form 9 is known";
        // Each probe needs 27 floats, so two need 216 bytes, and 108 are offered.
        EXPECT_EQ(manager.AllocateProbeSet(&core, 0, positions, kProbeOutputSH9, output.data(), 4 * 27), nullptr)
            << "two probes do not fit in one record";
        BaseProbeSet* probeSet =
            manager.AllocateProbeSet(&core, 0, positions, kProbeOutputSH9, output.data(), output.size() * 4);
        ASSERT_NE(probeSet, nullptr);
        ASSERT_TRUE(manager.AddProbeSet(probeSet));
        EXPECT_FALSE(manager.AddProbeSet(probeSet)) << "a GUID joins once";
        manager.EnqueueCommand(SetParameterCommand<BaseProbeSet, Geo::GeoGuid>(
            guid, [](BaseProbeSet& set, const Geo::GeoGuid& id) { set.SetEnvironmentId(id); }, kEnvironmentGuid));
        manager.EnqueueCommand(UpdateLightCommandGeneric<DirectionalLight>(kLightKey, DirectionalLight()));
        std::vector<float> flat(2 * 2 * 6 * kEnvironmentTexelFloats, 0.5f);
        manager.SetEnvironmentLightValues(kEnvironmentGuid, 2, flat.data());
        manager.Update();
    }
    for (int32_t probe = 0; probe < 2; ++probe)
        for (int32_t channel = 0; channel < 3; ++channel)
        {
            // A probe has 27 floats, nine per channel, so probe 1, channel 2 starts at 45. The
            // first coefficient is 1 from the light plus 0.5 from the environment; the one at
            // offset 3 stays at 1 because a flat environment favours no direction.
            EXPECT_NEAR(output[probe * 27 + channel * 9 + 0], 1.5f, 1e-5f) << probe << "/" << channel;
            // The light arrives from straight above: the z term carries it.
            EXPECT_NEAR(output[probe * 27 + channel * 9 + 3], 1.0f, 1e-5f) << probe << "/" << channel;
        }
}

TEST(LightingKitSolver, EncodingsRoundTripWithinTheirPrecision)
{
    // Includes 0, where a relative tolerance alone would be zero, and 100, which lies beyond the
    // RGBM range and is tried only in RGB9E5.
    const float values[] = {0.0f, 0.001f, 0.5f, 1.0f, 3.25f, 100.0f};
    for (float value : values)
    {
        // Unequal channels matter because both encodings scale all three by one shared factor,
        // taken from the largest.
        const float rgb[3] = {value, value * 0.5f, value * 0.25f};
        float back[3];
        DecodeRGB9E5(EncodeRGB9E5(rgb), back);
        // A nine-bit mantissa makes the error proportional to the value, so the tolerance is too:
        // about 0.013 at 3.25.
        EXPECT_NEAR(back[0], rgb[0], rgb[0] / 256 + 1e-6f) << value;
        if (value <= kRGBMRange)
        {
            DecodeRGBM(EncodeRGBM(rgb), back);
            // RGBM has a fixed range, so the tolerance is a fixed step of 5/255, about 0.02,
            // however small the value is.
            EXPECT_NEAR(back[0], rgb[0], kRGBMRange / 255 + 1e-6f) << value;
        }
    }
    // NaN, negative and infinite channels each have to encode as 0, without spoiling the others.
    const float broken[3] = {NAN, -1.0f, INFINITY};
    float back[3];
    DecodeRGB9E5(EncodeRGB9E5(broken), back);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_EQ(back[1], 0.0f);
    EXPECT_EQ(back[2], 0.0f);
}

namespace
{
class CountCommand : public Command
{
public:
    explicit CountCommand(std::atomic<int32_t>* count) : m_Count(count) {}
    void Execute(IUpdateManagerWorker&) const override { m_Count->fetch_add(1); }

private:
    // Not owned: the counter has to outlive every copy of the command, including the one waiting
    // in the queue.
    std::atomic<int32_t>* m_Count;
};

// CountingSetter is passed as a plain function pointer and cannot carry state, so its counter is
// global; it is atomic because the worker thread adds to it while the test thread reads it.
std::atomic<int32_t> g_SetterCalls{0};
void CountingSetter(BaseSystem& system, const Geo::GeoGuid& id)
{
    system.SetEnvironmentId(id);
    g_SetterCalls.fetch_add(1);
}
} // namespace

TEST(LightingKitWorker, FlushReturnsOnceEveryQueuedCommandRanAndUnknownTargetsAreIgnored)
{
    PlaneSystem plane(2, 2, {});
    std::atomic<int32_t> count{0};
    // A global keeps its value between runs in the same process, so the test sets it back first.
    g_SetterCalls = 0;
    // Declared after plane and count, and therefore destroyed before them, while the worker may
    // still be using both.
    MultithreadCpuUpdateManager manager{UpdateManagerProperties()};
    CpuSystem* system = manager.AllocateSystem(&plane.workspace, nullptr, 1);
    ASSERT_TRUE(manager.AddSystem(system));
    for (int32_t i = 0; i < 200; ++i)
        manager.EnqueueCommand(CountCommand(&count));
    // No system has this GUID, so the setter must not run, and the command still has to count as
    // finished or IsBusy would stay true.
    manager.EnqueueCommand(SetParameterCommand<BaseSystem, Geo::GeoGuid>(Geo::GeoGuid{99, 99}, &CountingSetter,
                                                                           kEnvironmentGuid));
    manager.EnqueueCommand(SetParameterCommand<BaseSystem, Geo::GeoGuid>(kSystemGuid, &CountingSetter, kEnvironmentGuid));
    manager.FlushCommands();
    EXPECT_EQ(count.load(), 200);
    EXPECT_FALSE(manager.IsBusy());
    EXPECT_EQ(g_SetterCalls.load(), 1) << "the unknown GUID found no target";
    // Reading the system from this thread is in order here because the flush left the worker no
    // command that could change it.
    EXPECT_EQ(system->GetEnvironmentId(), kEnvironmentGuid);

    // The manager forgets the GUID at once, before the worker has deleted the system, which is
    // what the next check relies on. From here on the system pointer must not be used.
    manager.RemoveSystem(kSystemGuid, 0);
    EXPECT_FALSE(manager.HasSystem(kSystemGuid));
    manager.EnqueueCommand(SetParameterCommand<BaseSystem, Geo::GeoGuid>(kSystemGuid, &CountingSetter, kEnvironmentGuid));
    // Stopping flushes first, so the command queued just before has run by the time the counter is
    // read.
    manager.StopWorker();
    EXPECT_EQ(g_SetterCalls.load(), 1) << "a removed system is no target either";
    // Stopped, commands run on the calling thread.
    manager.EnqueueCommand(CountCommand(&count));
    // No flush comes between the command and this check, so 201 shows that it ran inside
    // EnqueueCommand.
    EXPECT_EQ(count.load(), 201);
}
