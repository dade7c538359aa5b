// The lightmap settings manager over real lightmap settings and mesh renderers: additive loads
// append the loaded scene's lightmaps and move its renderers' indices past the current ones,
// unloads cut a scene's share out and move the renderers of the later scenes down, single loads
// reset the ranges, an active-scene change copies what was gathered, and a loaded scene's light
// probes replace the current ones when they hold positions.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/LightmapSettingsManager.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Renderers/MeshRenderer.h"

#include <cstring>
#include <vector>

namespace LightmapSettingsManagerTestsCpp
{
// Feeds hand-made settings and renderers to the lightmap settings manager on a null graphics
// device and checks the lightmaps, scene ranges and renderer indices that come out. m_Current
// starts with three lightmaps in mode 1 and sits in the lightmap settings slot, where additive
// loads gather into it. Those three belong to no scene range until a test calls ResetSceneRanges,
// so tests that expect a range for scene 1 do that before loading. Load stands in for a scene load
// by handing the manager a list of the scene's objects.
class LightmapSettingsManagerTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        CreateLightmapSettingsManager();
        m_Manager = GetLightmapSettingsManagerPtr();
        m_Current = &MakeSettings(3, 1);
        m_PreviousSettings = GetManagerPtrFromContext(kLightmapSettingsSlot);
        SetManagerInContext(kLightmapSettingsSlot, m_Current);
    }
    // The slot stops pointing at m_Current before the base class tears down, and the old device
    // comes back last because m_Device is a member and dies with the fixture.
    void TearDown() override
    {
        SetManagerInContext(kLightmapSettingsSlot, m_PreviousSettings);
        GraphicsObjectTest::TearDown();
        SetGfxDevice(m_Previous);
    }
    LightmapSettings& MakeSettings(size_t lightmaps, int32_t mode)
    {
        LightmapSettings& settings = MakeLoose<LightmapSettings>();
        // Default entries are enough, as the tests look at counts, ranges and indices. For zero
        // lightmaps the vector is empty and data() may be null.
        std::vector<LightmapData> data(lightmaps);
        settings.SetLightmaps(data.data(), data.size());
        settings.SetLightmapsMode(mode);
        return settings;
    }
    // An index of -1 means no lightmap, and it must come through loads and unloads unchanged.
    MeshRenderer& MakeRenderer(int32_t baked, int32_t realtime = -1)
    {
        MeshRenderer& renderer = MakeLoose<MeshRenderer>();
        renderer.SetLightmapIndex(baked, LightmapType::Static);
        renderer.SetLightmapIndex(realtime, LightmapType::Dynamic);
        return renderer;
    }
    // A scene whose objects are its settings and its renderers.
    void Load(int32_t scene, LightmapSettings& settings, std::vector<Object*> renderers,
              LightmapSceneLoadMode mode = LightmapSceneLoadMode::Additive)
    {
        // The vector was passed by value, so this doesn't change the caller's list. The settings
        // come after the renderers, so the manager can't count on meeting them first.
        renderers.push_back(&settings);
        m_Manager->SceneLoaded(scene, renderers.data(), renderers.size(), mode);
    }

    GfxDeviceNull m_Device;
    GfxDevice* m_Previous = nullptr;
    Object* m_PreviousSettings = nullptr;
    LightmapSettingsManager* m_Manager = nullptr;
    LightmapSettings* m_Current = nullptr;
};

size_t CountManagerLogEntries(const LogCapture& log, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += std::strstr(entry.message.c_str(), text) != nullptr ? 1 : 0;
    return count;
}
} // namespace LightmapSettingsManagerTestsCpp

using namespace LightmapSettingsManagerTestsCpp;

TEST_F(LightmapSettingsManagerTest, AnAdditiveLoadAppendsTheLightmapsAndMovesTheLoadedRenderersPastThem)
{
    ASSERT_NE(m_Manager, nullptr);
    // Assigns the three lightmaps already present to scene 1; without it the load would leave one
    // range, not two.
    m_Current->ResetSceneRanges(1);
    LightmapSettings& loaded = MakeSettings(2, 1);
    struct Case
    {
        int32_t before, after;
    };
    // The shift is the 3 lightmaps present before the load, so 0 becomes 3 and 1 becomes 4. Both
    // -1 and 65534 stay as they are; 65534 is above the 65533 lightmaps limit, so it can't be the
    // index of a lightmap.
    const Case cases[] = {{0, 3}, {1, 4}, {-1, -1}, {65534, 65534}};
    std::vector<Object*> renderers;
    for (const Case& c : cases)
        renderers.push_back(&MakeRenderer(c.before));
    MeshRenderer& other = MakeRenderer(1); // of another scene: untouched
    Load(2, loaded, renderers);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(testing::Message() << "index " << cases[i].before);
        EXPECT_EQ(static_cast<MeshRenderer*>(renderers[i])->GetLightmapIndex(LightmapType::Static), cases[i].after);
    }
    EXPECT_EQ(other.GetLightmapIndex(LightmapType::Static), 1);
    EXPECT_EQ(m_Current->GetLightmaps().size(), 5u);
    ASSERT_EQ(m_Current->GetLightmapSceneRanges().size(), 2u);
    // A range starts with the scene, its first lightmap and its count: scene 1 has lightmaps 0 to
    // 2, scene 2 has 3 and 4.
    EXPECT_EQ(m_Current->GetLightmapSceneRanges()[0], (SceneDataRange{1, 0, 3, 0, 0}));
    EXPECT_EQ(m_Current->GetLightmapSceneRanges()[1], (SceneDataRange{2, 3, 2, 0, 0}));
    EXPECT_EQ(m_Current->GetSharedData().m_LightmapTextures.size(), 5u);
}

TEST_F(LightmapSettingsManagerTest, ADifferentLightmapsModeIsWarnedAboutAndTheCurrentOneKept)
{
    LogCapture log;
    Load(2, MakeSettings(1, 0), {});
    EXPECT_EQ(CountManagerLogEntries(log, "The loaded level has a different lightmaps mode than the current one. Current: "
                                "Directional. Loaded: Non-Directional. Will use: Directional."),
              1u);
    EXPECT_EQ(m_Current->GetLightmapsMode(), 1);
    // The same mode warns nothing; a scene that brings nothing neither.
    Load(3, MakeSettings(1, 1), {});
    // Mode 0 differs from the current 1, but this scene has no lightmaps, so the count below stays
    // at the one warning from scene 2.
    Load(4, MakeSettings(0, 0), {});
    EXPECT_EQ(CountManagerLogEntries(log, "different lightmaps mode"), 1u);
}

TEST_F(LightmapSettingsManagerTest, UnloadingAMiddleSceneMovesTheLaterScenesDownAndTheLastReportsNoShift)
{
    m_Current->ResetSceneRanges(1); // A: 3 lightmaps
    MeshRenderer& b = MakeRenderer(1);
    MeshRenderer& c = MakeRenderer(0);
    MeshRenderer& cNone = MakeRenderer(-1);
    Load(2, MakeSettings(2, 1), {&b});            // B: 3..4
    Load(3, MakeSettings(4, 1), {&c, &cNone});    // C: 5..8
    EXPECT_EQ(b.GetLightmapIndex(LightmapType::Static), 4);
    EXPECT_EQ(c.GetLightmapIndex(LightmapType::Static), 5);

    // C starts at 5, after A's 3 and B's 2. Removing B's 2 moves it to 3 and takes the total from
    // 9 lightmaps to 7.
    m_Manager->SceneUnloaded(2);
    EXPECT_EQ(c.GetLightmapIndex(LightmapType::Static), 3) << "C's indices move down by B's count";
    EXPECT_EQ(cNone.GetLightmapIndex(LightmapType::Static), -1);
    EXPECT_EQ(m_Current->GetLightmaps().size(), 7u);
    ASSERT_EQ(m_Current->GetLightmapSceneRanges().size(), 2u);
    EXPECT_EQ(m_Current->GetLightmapSceneRanges()[1], (SceneDataRange{3, 3, 4, 0, 0}));

    // Called on the settings and not through the manager, so no renderer is touched and c still
    // reads 3 at the end. The result is the shift for later scenes, and none follows scene 3.
    EXPECT_EQ(m_Current->RemoveLightmapsForScene(3), kNoIndexShift) << "the last scene";
    EXPECT_EQ(m_Current->RemoveLightmapsForScene(3), kNoIndexShift) << "already gone";
    EXPECT_EQ(m_Current->GetLightmaps().size(), 3u);
    m_Manager->SceneUnloaded(9); // contributed nothing
    EXPECT_EQ(c.GetLightmapIndex(LightmapType::Static), 3);
}

TEST_F(LightmapSettingsManagerTest, ASingleLoadResetsTheRangesToThatScene)
{
    Load(2, MakeSettings(2, 1), {});
    ASSERT_EQ(m_Current->GetLightmapSceneRanges().size(), 1u);
    // The current settings are passed as the loaded ones and nothing is appended: all five
    // lightmaps, 3 from SetUp and 2 from scene 2, become scene 5's.
    Load(5, *m_Current, {}, LightmapSceneLoadMode::Single);
    ASSERT_EQ(m_Current->GetLightmapSceneRanges().size(), 1u);
    EXPECT_EQ(m_Current->GetLightmapSceneRanges()[0], (SceneDataRange{5, 0, 5, 0, 0}));
}

TEST_F(LightmapSettingsManagerTest, TooManyLightmapsAreRefusedWithTheLimitError)
{
    LogCapture log;
    // This makes 65533 - 2 = 65531 lightmaps; with the 3 already there the total would be 65534,
    // one over the limit.
    LightmapSettings& huge = MakeSettings(static_cast<size_t>(LightmapSettings::kMaxLightmaps) - 2, 1);
    MeshRenderer& renderer = MakeRenderer(0);
    Load(2, huge, {&renderer});
    EXPECT_EQ(CountManagerLogEntries(log, "Can't append 65531 lightmaps, since that would exceed the 65533 lightmaps limit. "),
              1u);
    EXPECT_EQ(m_Current->GetLightmaps().size(), 3u) << "nothing appended";
    EXPECT_TRUE(m_Current->GetLightmapSceneRanges().empty());
    EXPECT_EQ(renderer.GetLightmapIndex(LightmapType::Static), 3) << "the shift stands";
}

TEST_F(LightmapSettingsManagerTest, TheRealtimeMappingIsMergedAndItsRenderersShiftedByTheAtlasCount)
{
    EnlightenSystemInformation system;
    system.atlasIndex = 0;
    m_Current->GetEnlightenSceneMapping().m_Systems.push_back(system);
    // Two atlases for one system let the checks tell a shift by the atlas count (2) from a shift
    // by the system count (1).
    m_Current->GetEnlightenSceneMapping().m_SystemAtlases.resize(2);
    m_Current->ResetSceneRanges(1);
    LightmapSettings& loaded = MakeSettings(0, 1);
    loaded.GetEnlightenSceneMapping().m_Systems.push_back(system);
    loaded.GetEnlightenSceneMapping().m_SystemAtlases.resize(1);
    MeshRenderer& renderer = MakeRenderer(-1, 0);
    Load(2, loaded, {&renderer});
    EXPECT_EQ(renderer.GetLightmapIndex(LightmapType::Dynamic), 2);
    EXPECT_EQ(renderer.GetLightmapIndex(LightmapType::Static), -1);
    const EnlightenSceneMapping& mapping = m_Current->GetEnlightenSceneMapping();
    ASSERT_EQ(mapping.m_Systems.size(), 2u);
    // The loaded system's atlas 0 becomes 0 + 2, the same shift as its renderer's realtime index,
    // so the two still name the same atlas.
    EXPECT_EQ(mapping.m_Systems[1].atlasIndex, 2);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    EXPECT_EQ(mapping.GetSceneRanges()[1], (SceneDataRange{2, 1, 1, 0, 0}));
    // mapping is a reference into m_Current, so it shows the effect of the unload without being
    // fetched again.
    m_Manager->SceneUnloaded(2);
    EXPECT_EQ(mapping.m_Systems.size(), 1u);
}

TEST_F(LightmapSettingsManagerTest, AnActiveSceneChangeCopiesTheGatheredLightmaps)
{
    m_Current->ResetSceneRanges(1);
    Load(2, MakeSettings(2, 1), {});
    LightmapSettings& next = MakeSettings(0, 0);
    m_Manager->ActiveSceneChanged(m_Current, &next);
    EXPECT_EQ(next.GetLightmaps().size(), 5u);
    EXPECT_EQ(next.GetLightmapSceneRanges().size(), 2u);
    EXPECT_EQ(next.GetLightmapsMode(), 0) << "the mode stays the new scene's";
    EXPECT_EQ(next.GetSharedData().m_LightmapTextures.size(), 5u);
}

TEST_F(LightmapSettingsManagerTest, AnAdditiveLoadWithLightProbesReplacesTheCurrentOnesAndAnEmptySetLeavesThem)
{
    ASSERT_NE(GetLightProbesPositionCountFunction(), nullptr) << "the light-probe class installs it";
    // The return type is spelled out because a lambda would otherwise deduce a plain value, not a
    // reference. SetData is checked with EXPECT since ASSERT returns void and can't be used in a
    // lambda that returns something.
    auto makeProbes = [this](size_t count) -> LightProbes& {
        LightProbes& probes = MakeLoose<LightProbes>();
        LightProbeData data;
        for (size_t i = 0; i < count; ++i)
            data.m_Positions.push_back(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
        dynamic_array<SphericalHarmonicsL2> coefficients(kMemTempAlloc);
        dynamic_array<LightProbeOcclusion> occlusion(kMemTempAlloc);
        coefficients.resize(count);
        occlusion.resize(count);
        EXPECT_TRUE(probes.SetData(data, coefficients, occlusion));
        return probes;
    };
    LightProbes& first = makeProbes(4);
    LightmapSettings& loaded = MakeSettings(0, 1);
    loaded.SetLightProbes(PPtr<Object>(&first));
    Load(2, loaded, {});
    EXPECT_EQ(m_Current->GetLightProbes().GetInstanceID(), first.GetInstanceID());
    EXPECT_EQ(GetLightProbes(), &first);

    // A set without positions, and a scene without a set, leave them.
    LightmapSettings& empty = MakeSettings(1, 1);
    // Scenes 3 and 4 bring one lightmap each, so they are not empty loads; just the probe
    // positions are missing.
    empty.SetLightProbes(PPtr<Object>(&makeProbes(0)));
    Load(3, empty, {});
    Load(4, MakeSettings(1, 1), {});
    EXPECT_EQ(m_Current->GetLightProbes().GetInstanceID(), first.GetInstanceID());

    // Two positions replace the earlier four: the sets are neither merged nor compared by size.
    LightProbes& second = makeProbes(2);
    LightmapSettings& next = MakeSettings(1, 1);
    next.SetLightProbes(PPtr<Object>(&second));
    Load(5, next, {});
    EXPECT_EQ(GetLightProbes(), &second);
}
