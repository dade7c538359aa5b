// Light-probe proxy volumes: when the frame uses them, the empty record, the cull's copy, and the
// renderer and volume look-ups.
#include "Runtime/Camera/RenderLoops/LightProbeProxyVolumes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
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

uint32_t ProbeUsage(uint32_t usage)
{
    return usage << RendererFlags::kLightProbeUsageShift;
}
} // namespace

TEST(LightProbeProxyVolumes, TheFrameUsesThemOnlyWithProbesASupportingDeviceAndTheTiersSwitch)
{
    struct Case
    {
        const char* what;
        void (*change)(ProbeVolumeSupport&);
        bool enabled;
    };
    const Case cases[] = {
        {"everything", [](ProbeVolumeSupport&) {}, true},
        {"no light probes", [](ProbeVolumeSupport& s) { s.sceneHasLightProbes = false; }, false},
        {"OpenGL ES 3", [](ProbeVolumeSupport& s) { s.rendererType = 11; }, false},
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
        manager.AddVolume(record, 5, 6);
        manager.ResetProbeVolumes(support);
        EXPECT_EQ(manager.IsEnabled(), c.enabled);
        dynamic_array<LightProbeProxyVolumeRecord> snapshot(kMemTempAlloc);
        snapshot.push_back(record);
        manager.CopyProbeVolumes(snapshot);
        EXPECT_TRUE(snapshot.empty()) << "the reset drops the last frame's records";
    }
    EXPECT_FALSE(GetCurrentProbeVolumeSupport().sceneHasLightProbes) << "no light-probe class holds probes";
}

TEST(LightProbeProxyVolumes, TheEmptyRecordHasAnEmptyBoxAndBothFlags)
{
    LightProbeProxyVolumeRecord record;
    record.scale = 3.0f;
    InitEmptyProbeVolumeRecord(record, TextureID(9));
    EXPECT_EQ(record.textures[0].m_ID, 9u);
    EXPECT_EQ(record.textures[1].m_ID, 9u);
    EXPECT_EQ(record.scale, 1.0f);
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
    manager.ResetProbeVolumes(Supported());
    LightProbeProxyVolumeRecord record;
    record.scale = 2.0f;
    EXPECT_EQ(manager.AddVolume(record, volumeA.GetInstanceID(), objectA), 0);
    EXPECT_EQ(manager.AddVolume(record, volumeB.GetInstanceID(), objectB), 1);
    manager.AddVolume(record, kDead, 77);
    struct Case
    {
        const char* what;
        uint32_t usage;
        int32_t own;
        int32_t overrideObject;
        int32_t index;
    };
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
        EXPECT_EQ(manager.GetRendererProbeVolumeIndex(ProbeUsage(c.usage) | RendererFlags::kReceiveShadows, c.own,
                                                      c.overrideObject),
                  c.index);
    }
    EXPECT_EQ(manager.GetProbeVolumeIndex(volumeB.GetInstanceID()), 1);
    EXPECT_EQ(manager.GetProbeVolumeIndex(kDead), -1) << "no live object";
    EXPECT_EQ(manager.GetProbeVolumeIndex(0), -1);
    dynamic_array<LightProbeProxyVolumeRecord> snapshot(kMemTempAlloc);
    manager.CopyProbeVolumes(snapshot);
    ASSERT_EQ(snapshot.size(), 3u);
    EXPECT_EQ(snapshot[1].scale, 2.0f);

    ProbeVolumeSupport off = Supported();
    off.sceneHasLightProbes = false;
    manager.ResetProbeVolumes(off);
    manager.AddVolume(record, volumeA.GetInstanceID(), objectA);
    EXPECT_EQ(manager.GetRendererProbeVolumeIndex(ProbeUsage(2), objectA, 0), -1) << "no probes in the scene";
    EXPECT_EQ(manager.GetProbeVolumeIndex(volumeA.GetInstanceID()), -1);
}
