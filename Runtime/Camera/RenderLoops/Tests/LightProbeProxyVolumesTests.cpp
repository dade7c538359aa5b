// Light-probe proxy volumes: when the frame uses them, the empty record, the cull's copy, the
// renderer and volume look-ups, and the per-render update of the registered volumes.
#include "Runtime/Camera/RenderLoops/LightProbeProxyVolumes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A baseline that meets every condition, so a test can break one field at a time and blame the
// result on that field.
ProbeVolumeSupport Supported()
{
    ProbeVolumeSupport support;
    support.sceneHasLightProbes = true;
    support.rendererType = 17;
    support.has3DTextures = true;
    support.hasFormat52 = true;
    support.tierEnablesProxyVolumes = true;
    return support;
}

// Moves a usage value into its bit field of the renderer flags, as the index look-up expects it.
uint32_t ProbeUsage(uint32_t usage)
{
    return usage << RendererFlags::kLightProbeUsageShift;
}
} // namespace

// Each case changes one field of the full support and checks the enabled state. It also checks
// that a reset empties the table, whether or not the volumes end up enabled.
TEST(LightProbeProxyVolumes, TheFrameUsesThemOnlyWithProbesASupportingDeviceAndTheTiersSwitch)
{
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to plain function pointers, which lets each row carry
        // its own change.
        void (*change)(ProbeVolumeSupport&);
        bool enabled;
    };
    const Case cases[] = {
        {"everything", [](ProbeVolumeSupport&) {}, true},
        {"no light probes", [](ProbeVolumeSupport& s) { s.sceneHasLightProbes = false; }, false},
        {"OpenGL ES 3", [](ProbeVolumeSupport& s) { s.rendererType = 11; }, true},
        {"OpenGL ES 2", [](ProbeVolumeSupport& s) { s.rendererType = 8; }, false},
        {"Metal", [](ProbeVolumeSupport& s) { s.rendererType = 16; }, true},
        {"the null device", [](ProbeVolumeSupport& s) { s.rendererType = 4; }, false},
        {"no 3D textures", [](ProbeVolumeSupport& s) { s.has3DTextures = false; }, false},
        {"no format 52", [](ProbeVolumeSupport& s) { s.hasFormat52 = false; }, false},
        {"the tier off", [](ProbeVolumeSupport& s) { s.tierEnablesProxyVolumes = false; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProbeVolumeSupport support = Supported();
        c.change(support);
        LightProbeProxyVolumeManager manager;
        LightProbeProxyVolumeRecord record;
        // Added before the reset on purpose, so that the reset has a record to drop.
        manager.AddVolume(record, 5, 6);
        manager.ResetProbeVolumes(support);
        EXPECT_EQ(manager.IsEnabled(), c.enabled);
        dynamic_array<LightProbeProxyVolumeRecord> snapshot(kMemTempAlloc);
        // The snapshot starts with a stale record as well, so the copy has to replace its
        // contents; appending nothing would leave one entry.
        snapshot.push_back(record);
        manager.CopyProbeVolumes(snapshot);
        EXPECT_TRUE(snapshot.empty()) << "the reset drops the last frame's records";
    }
    // Unlike the hand-made support above, this reads the engine's current state.
    EXPECT_FALSE(GetCurrentProbeVolumeSupport().sceneHasLightProbes) << "no lightmap settings give the test probes";
}

// Starts from a record whose scale is already changed, so the check for 1 proves that the function
// writes the field and does not rely on its default.
TEST(LightProbeProxyVolumes, TheEmptyRecordHasAnEmptyBoxAndBothFlags)
{
    LightProbeProxyVolumeRecord record;
    record.scale = 3.0f;
    InitEmptyProbeVolumeRecord(record, TextureID(9));
    EXPECT_EQ(record.textures[0].m_ID, 9u);
    EXPECT_EQ(record.textures[1].m_ID, 9u);
    EXPECT_EQ(record.scale, 1.0f);
    // The box is inverted, with its minimum at +infinity and its maximum at -infinity, so no point
    // can lie inside it.
    EXPECT_TRUE(std::isinf(record.boundsMin.x) && record.boundsMin.x > 0.0f);
    EXPECT_TRUE(std::isinf(record.boundsMax.z) && record.boundsMax.z < 0.0f);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(record.worldToVolume.m_Data[i], Matrix4x4f::Identity.m_Data[i]);
    EXPECT_TRUE(record.flags[0] && record.flags[1]);
}

using LightProbeProxyVolumeTest = CameraTest;

// A renderer finds the volume on its own game object, else on its override's; only with the
// proxy-volume usage and while the frame uses volumes. A volume's index needs a live object.
TEST_F(LightProbeProxyVolumeTest, RenderersAndVolumesFindTheirIndices)
{
    Camera& volumeA = MakeCamera("volume A"); // any live objects stand for the volumes
    Camera& volumeB = MakeCamera("volume B");
    const int32_t objectA = GameObjectOf(volumeA).GetInstanceID();
    const int32_t objectB = GameObjectOf(volumeB).GetInstanceID();
    constexpr int32_t kDead = 987654321;
    LightProbeProxyVolumeManager manager;
    // The reset must come before the volumes are added: it decides whether look-ups work and would
    // drop records added earlier.
    manager.ResetProbeVolumes(Supported());
    LightProbeProxyVolumeRecord record;
    record.scale = 2.0f;
    // Adding returns the record's position in the table, counting from 0 in the order of the
    // calls.
    EXPECT_EQ(manager.AddVolume(record, volumeA.GetInstanceID(), objectA), 0);
    EXPECT_EQ(manager.AddVolume(record, volumeB.GetInstanceID(), objectB), 1);
    // This volume has no live object but still takes position 2, which is why the snapshot below
    // holds three records.
    manager.AddVolume(record, kDead, 77);
    struct Case
    {
        const char* what;
        uint32_t usage;
        int32_t own;
        int32_t overrideObject;
        int32_t index;
    };
    // Usage 2 is the one that looks for a volume. In the first case both objects have one, and the
    // renderer's own, index 1, wins over the override's, index 0. No volume sits on object 12345,
    // so the search goes on to the override. The last two cases have a volume on their own object
    // and still get -1 because of their usage.
    const Case cases[] = {
        {"its own volume", 2, objectB, objectA, 1},
        {"the override's", 2, 12345, objectA, 0},
        {"none", 2, 12345, 0, -1},
        {"blend probes", 1, objectA, 0, -1},
        {"off", 0, objectA, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A second, unrelated flag is mixed in, so the look-up must pick out the usage bits rather
        // than compare the whole word.
        EXPECT_EQ(manager.GetRendererProbeVolumeIndex(ProbeUsage(c.usage) | RendererFlags::kReceiveShadows, c.own,
                                                      c.overrideObject),
                  c.index);
    }
    EXPECT_EQ(manager.GetProbeVolumeIndex(volumeB.GetInstanceID()), 1);
    // The record for this ID is in the table, so -1 comes from the liveness check and not from a
    // failed search.
    EXPECT_EQ(manager.GetProbeVolumeIndex(kDead), -1) << "no live object";
    EXPECT_EQ(manager.GetProbeVolumeIndex(0), -1);
    dynamic_array<LightProbeProxyVolumeRecord> snapshot(kMemTempAlloc);
    manager.CopyProbeVolumes(snapshot);
    ASSERT_EQ(snapshot.size(), 3u);
    EXPECT_EQ(snapshot[1].scale, 2.0f);

    ProbeVolumeSupport off = Supported();
    off.sceneHasLightProbes = false;
    manager.ResetProbeVolumes(off);
    // The volume is added again after the reset, so the -1 results below come from the disabled
    // state and not from an empty table.
    manager.AddVolume(record, volumeA.GetInstanceID(), objectA);
    EXPECT_EQ(manager.GetRendererProbeVolumeIndex(ProbeUsage(2), objectA, 0), -1) << "no probes in the scene";
    EXPECT_EQ(manager.GetProbeVolumeIndex(volumeA.GetInstanceID()), -1);
}

namespace
{
// A registered volume that counts its updates; its record's scale is that count.
class CountingVolume final : public LightProbeProxyVolumeSource
{
public:
    CountingVolume(int32_t volumeID, int32_t gameObjectID) : m_VolumeID(volumeID), m_GameObjectID(gameObjectID) {}
    void UpdateVolume(int32_t index, bool tableEnabled) override
    {
        ++updates;
        lastIndex = index;
        lastEnabled = tableEnabled;
    }
    void FillShaderRecord(LightProbeProxyVolumeRecord& record) const override { record.scale = float(updates); }
    int32_t GetVolumeInstanceID() const override { return m_VolumeID; }
    int32_t GetGameObjectInstanceID() const override { return m_GameObjectID; }

    int32_t updates = 0;
    int32_t lastIndex = -1;
    bool lastEnabled = false;

private:
    int32_t m_VolumeID;
    int32_t m_GameObjectID;
};

// Reads the table through the same copy that a cull uses and reduces each record to its scale,
// which keeps the table's order.
std::vector<float> Scales(const LightProbeProxyVolumeManager& manager)
{
    dynamic_array<LightProbeProxyVolumeRecord> snapshot(kMemTempAlloc);
    manager.CopyProbeVolumes(snapshot);
    std::vector<float> scales;
    for (const LightProbeProxyVolumeRecord& record : snapshot)
        scales.push_back(record.scale);
    return scales;
}
} // namespace

// Each update rebuilds the table from the registered volumes in order, each updated once with its
// index; after the last volume leaves, no stale record or index remains.
TEST(LightProbeProxyVolumes, EachUpdateRebuildsTheTableFromTheRegisteredVolumesInOrder)
{
    LightProbeProxyVolumeManager manager;
    CountingVolume first(11, 21), second(12, 22);
    // With no registered volumes the manager stays disabled even though the device supports
    // everything.
    manager.Update(Supported());
    EXPECT_TRUE(Scales(manager).empty());
    EXPECT_FALSE(manager.IsEnabled());

    manager.RegisterVolume(first);
    manager.RegisterVolume(second);
    // Registering a volume again neither adds an entry nor moves it: first keeps index 0 below.
    manager.RegisterVolume(first);
    EXPECT_EQ(manager.GetRegisteredVolumeCount(), 2u) << "registering twice changes nothing";
    manager.Update(Supported());
    EXPECT_EQ(Scales(manager), (std::vector<float>{1, 1}));
    EXPECT_EQ(first.lastIndex, 0);
    EXPECT_EQ(second.lastIndex, 1);
    EXPECT_TRUE(first.lastEnabled);
    // 22 is the second volume's game object, so the renderer finds index 1 there.
    EXPECT_EQ(manager.GetRendererProbeVolumeIndex(ProbeUsage(2), 22, 0), 1);

    ProbeVolumeSupport off = Supported();
    off.tierEnablesProxyVolumes = false;
    // Lack of support does not stop the work: both volumes are still updated and recorded, and
    // they learn of it through the flag passed to them.
    manager.Update(off);
    EXPECT_EQ(Scales(manager), (std::vector<float>{2, 2})) << "reset, not appended; records even when disabled";
    EXPECT_FALSE(second.lastEnabled);

    // Removing the first volume moves the second from index 1 to 0, so an index holds only until
    // the next update.
    manager.UnregisterVolume(first);
    manager.Update(Supported());
    EXPECT_EQ(Scales(manager), (std::vector<float>{3}));
    EXPECT_EQ(second.lastIndex, 0);
    EXPECT_EQ(first.updates, 2) << "an unregistered volume is left alone";

    // The removal alone is not what is checked; the update after it rebuilds the table as empty
    // and turns the manager off.
    manager.UnregisterVolume(second);
    manager.Update(Supported());
    EXPECT_TRUE(Scales(manager).empty()) << "the last volume's record goes with it";
    EXPECT_FALSE(manager.IsEnabled());
    EXPECT_EQ(manager.GetRendererProbeVolumeIndex(ProbeUsage(2), 22, 0), -1);
    // The last update came after second had left, so its count stays at 3.
    EXPECT_EQ(second.updates, 3);
}

namespace
{
// What each camera's render-loop context found in its cull's snapshot: the volume's update count
// at that moment and the snapshot's record scales.
struct ContextSighting
{
    int32_t updates;
    std::vector<float> scales;
};
// Lambdas without captures can reach the test's data only through objects of static lifetime,
// hence these two.
std::vector<ContextSighting> s_Sightings;
CountingVolume* s_Volume = nullptr;
} // namespace

// The installed render-loop functions update the engine's volumes once per camera render, while the
// camera prepares the scene, and each cull's snapshot holds the table of its own render.
TEST_F(CameraRenderTest, EachCameraRenderUpdatesTheVolumesOnceAndItsCullCopiesThatRendersTable)
{
    // Both the function table and the phases are saved before the installation changes them, and
    // both are put back at the end.
    const RenderLoopFunctions previous = SetRenderLoopFunctions(RenderLoopFunctions());
    const RenderLoopPhases previousPhases = GetRenderLoopPhases();
    InstallRenderLoopFunctions();
    // Works on a copy of the installed table, so the volume hooks stay as they are while the loop
    // hooks below are replaced.
    RenderLoopFunctions functions = GetRenderLoopFunctions();
    ASSERT_NE(functions.updateProbeVolumes, nullptr);
    ASSERT_NE(functions.copyProbeVolumes, nullptr);
    // Only the volume hooks are the driver's; the loop itself records what its context sees.
    static int s_LoopObject = 0;
    // The address only serves as a non-null handle. None of these hooks looks through it, and
    // deleting the loop does nothing because it is a static object.
    functions.createRenderLoop = [](Camera&) { return reinterpret_cast<RenderLoop*>(&s_LoopObject); };
    functions.deleteRenderLoop = [](RenderLoop*) {};
    // By the time a context is created the scene already holds its cull's copy, so the update
    // count and the copied scales can be recorded side by side.
    functions.createRenderLoopContext = [](Camera&, SharedRendererScene& shared, RenderLoop&)
    {
        std::vector<float> scales;
        for (const LightProbeProxyVolumeRecord& record : shared.lightProbeProxyVolumes)
            scales.push_back(record.scale);
        s_Sightings.push_back({s_Volume->updates, scales});
    };
    functions.releaseRenderLoopContext = [](RenderLoop&) {};
    functions.doRenderLoop = [](RenderLoop&, int32_t, CullResults&, PersistentShadowMaps*) {};
    // Has to be in place before the cameras are made, so that the loops they get come from these
    // hooks.
    SetRenderLoopFunctions(functions);

    CountingVolume volume(31, 41);
    // Points at a local, so it is valid only inside this test and is cleared once rendering is
    // over.
    s_Volume = &volume;
    s_Sightings.clear();
    // This is the engine's shared manager, not a local one, so the volume must be unregistered
    // before it goes out of scope.
    GetLightProbeProxyVolumeManager().RegisterVolume(volume);
    MakeCamera("A");
    MakeCamera("B", Vector3f(0, 0, -1));
    RenderFrame();
    RenderFrame();
    GetLightProbeProxyVolumeManager().UnregisterVolume(volume);
    RenderFrame();

    // Two cameras over three frames give six renders. The first four each add one update; after
    // the volume has left, the count stays at 4.
    const std::vector<int32_t> updates = {1, 2, 3, 4, 4, 4};
    ASSERT_EQ(s_Sightings.size(), updates.size());
    for (size_t i = 0; i < updates.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "render " << i);
        EXPECT_EQ(s_Sightings[i].updates, updates[i]);
        // A snapshot's scale must equal the count at its own render: 3 for render 2, not the 2
        // left by the render before. The last two snapshots are empty.
        const std::vector<float> expected = i < 4 ? std::vector<float>{float(updates[i])} : std::vector<float>{};
        EXPECT_EQ(s_Sightings[i].scales, expected);
    }
    s_Volume = nullptr;
    // The cameras and their loops go while the recording functions are installed.
    for (GameObject* gameObject : m_Made)
        DestroyObjectHighLevel(gameObject);
    // The objects are already destroyed, so the list must not keep pointers to them.
    m_Made.clear();
    // Restored only after the cameras are gone, because their loops are dummy handles that the
    // previous functions must not receive.
    GetRenderLoopPhases() = previousPhases;
    SetRenderLoopFunctions(previous);
}
