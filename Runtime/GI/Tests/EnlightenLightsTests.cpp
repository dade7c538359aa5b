// The runtime manager's lights: scene lights converted by a converter of the test's own (the script
// side is above this library) reach the kit as commands, only for the lights whose keys changed.
#include "Runtime/GI/Tests/GIRuntimeTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GI/SceneLights.h"
#include "Runtime/LightData/Light.h"
#include "Startup/EngineStartup.h"

#include <cstring>
#include <map>

namespace EnlightenLightsTestsCpp
{
const char* const kManagerLightComponents[] = {"Transform", "Light", nullptr};

// Each light's record type and bounced intensity, as the script side would write them.
struct RecordOf
{
    uint8_t type = 1;
    float intensity = 1.0f;
};
// Keyed by instance ID. WriteRecords reads it with operator[], so a light without an entry gets a
// default one: type 1 with bounced intensity 1. The map is global, so SetUp empties it before each
// test.
std::map<int32_t, RecordOf> g_Records;
int32_t g_ProbeRefreshes = 0;
void CountProbeRefresh()
{
    ++g_ProbeRefreshes;
}

// Stands in for the script call in the form SceneLights expects. What a test puts into g_Records
// decides type and intensity; the Light itself supplies nothing but its instance ID. The fields
// written lie end to end: colour at 20 to 35, rotation at 36 to 51, position at 52 to 63, range at
// 64 to 67.
bool WriteRecords(Light* const* lights, size_t count, LightDataGI* records)
{
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t id = lights[i] != nullptr ? lights[i]->GetInstanceID() : 0;
        records[i].SetInstanceID(id);
        const RecordOf& of = g_Records[id];
        const float colour[4] = {1.0f, 1.0f, 1.0f, of.intensity};
        std::memcpy(records[i].bytes + 20, colour, sizeof(colour));
        // The instance ID is left out of the record hash and SceneLights reduces equal hashes to
        // one record. Using the ID as x keeps lights of the same type and intensity apart; without
        // it the three point lights of the falloff test would count as one.
        const float position[3] = {static_cast<float>(id), 0.0f, 0.0f};
        std::memcpy(records[i].bytes + 52, position, sizeof(position));
        const float facingDown[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // half a turn about x: forward is -z
        std::memcpy(records[i].bytes + 36, facingDown, sizeof(facingDown));
        const float range = 10.0f;
        std::memcpy(records[i].bytes + 64, &range, sizeof(range));
        records[i].bytes[84] = of.type;
        records[i].bytes[85] = 0; // realtime
    }
    // False would mean that the conversion threw, a case these tests don't produce.
    return true;
}

class GILightsManagerTest : public GIRuntimeTest
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel)); }
    void SetUp() override
    {
        GIRuntimeTest::SetUp();
        g_Records.clear();
        m_Settings->GetGISettings().m_EnableRealtimeLightmaps = true;
        // Set before a test makes its first light, so that none is handed to the default
        // converter, which calls into the scripts.
        m_Manager->GetSceneLightSource().SetRequestLights(&WriteRecords);
        ASSERT_NE(m_Manager->GetUpdateManager(), nullptr); // its own set-up commands before the counts
    }
    // The lights are destroyed first, while what the base fixture set up is still there.
    void TearDown() override
    {
        for (GameObject* gameObject : m_Lights)
            DestroyObjectHighLevel(gameObject);
        GIRuntimeTest::TearDown();
    }
    // The type can be stored only after creation, since the light's instance ID is the key. The
    // entry keeps intensity 1 until a test changes it. The returned reference is valid until
    // TearDown destroys the game object.
    Light& MakeLight(uint8_t type)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents("GI light", kManagerLightComponents);
        m_Lights.push_back(&gameObject);
        Light& light = *gameObject.QueryComponent<Light>();
        g_Records[light.GetInstanceID()].type = type;
        return light;
    }
    // Commands the frame's light update issued.
    uint64_t UpdateLights()
    {
        // The kit's command count only has its difference used here, so commands issued by earlier
        // steps don't matter.
        const uint64_t before = KitCommands();
        m_Manager->UpdateLights();
        return KitCommands() - before;
    }

    std::vector<GameObject*> m_Lights;
};
} // namespace EnlightenLightsTestsCpp
using namespace EnlightenLightsTestsCpp;

TEST_F(GILightsManagerTest, OnlyChangedLightsReachTheKit)
{
    Light& point = MakeLight(1);
    MakeLight(0);
    MakeLight(3); // a rectangle: never sent
    EXPECT_EQ(UpdateLights(), 2u) << "one addition each for the point and directional lights";
    EXPECT_EQ(m_Manager->GetKitLightCount(), 2u);
    EXPECT_EQ(UpdateLights(), 0u) << "nothing changed";

    // Both lines are needed: the new intensity in g_Records is what the converter will write,
    // while SetIntensity makes the light count as changed so that it is converted again. A changed
    // light costs two commands because its old key is removed and its new one added.
    g_Records[point.GetInstanceID()].intensity = 2.0f;
    point.SetIntensity(2.0f);
    EXPECT_EQ(UpdateLights(), 2u) << "one removal and one addition for the changed light";
    EXPECT_EQ(m_Manager->GetKitLightCount(), 2u);

    g_Records[point.GetInstanceID()].intensity = 0.0f;
    // The 3.0 never reaches the kit; the call only reports a change, and the converter then writes
    // the 0 from g_Records.
    point.SetIntensity(3.0f);
    EXPECT_EQ(UpdateLights(), 1u) << "no bounced intensity: removed only";
    EXPECT_EQ(m_Manager->GetKitLightCount(), 1u);

    // One light, the directional one, is still in the kit at this point, hence the single removal.
    m_Settings->GetGISettings().m_EnableRealtimeLightmaps = false;
    EXPECT_EQ(UpdateLights(), 1u) << "realtime GI off: no lights";
    EXPECT_EQ(m_Manager->GetKitLightCount(), 0u);
}

TEST_F(GILightsManagerTest, FalloffTablesAreSharedAndPrunedWithTheLights)
{
    for (int32_t i = 0; i < 3; ++i)
        MakeLight(1);
    UpdateLights();
    EXPECT_EQ(m_Manager->GetFalloffTables().GetTableCount(), 1u) << "one model and range for all three";
    // Six further ranges, 20 to 25, make 1 + 6 = 7 tables, just over twice the three lights (6).
    // The next update therefore prunes, although no light changed, and keeps the one table the
    // lights use.
    for (int32_t i = 0; i < 6; ++i)
        m_Manager->GetFalloffTables().GetFalloffTable(1, 20.0f + static_cast<float>(i));
    EXPECT_EQ(m_Manager->GetFalloffTables().GetTableCount(), 7u);
    UpdateLights();
    EXPECT_EQ(m_Manager->GetFalloffTables().GetTableCount(), 1u) << "more than twice the lights: unused ones go";
}

TEST_F(GILightsManagerTest, TwoPlanesAndProbesLitByTheirDirectionalLight)
{
    AddSystem(H(1), H(101), 0, 0, 0);
    AddSystem(H(2), H(102), 0, 4, 0);
    AddAtlas(kAtlas, 8, 0);
    AddProbeSet(H(50), 2);
    SetLightProbes({{H(50), 2}});
    Light& sun = MakeLight(0);
    LoadAndUpdate();
    // With synchronous updates the solve's results can be checked as soon as Update returns.
    m_Manager->SetSynchronousMode(true);
    g_ProbeRefreshes = 0;
    // Registered after loading and after the counter's reset, so that only the updates below are
    // counted.
    GetGlobalCallbacks().lightProbesChanged.Register(&CountProbeRefresh);
    m_Manager->Update();
    EXPECT_EQ(g_ProbeRefreshes, 1) << "the probes solved: their consumers refresh";
    m_Manager->SetSynchronousMode(false);
    // An update count of 0 keeps the next Update from solving anything; the -1 set afterwards lets
    // solves run again.
    m_Manager->GetExistingUpdateManager()->SetUpdateCount(0);
    m_Manager->Update();
    EXPECT_EQ(g_ProbeRefreshes, 1) << "nothing solved, nothing to refresh";
    m_Manager->GetExistingUpdateManager()->SetUpdateCount(-1);
    m_Manager->SetSynchronousMode(true);
    // The callback list is global and would go on calling the counter in later tests. It is taken
    // off before the first ASSERT below, which could leave the test early.
    GetGlobalCallbacks().lightProbesChanged.Unregister(&CountProbeRefresh);
    ASSERT_EQ(m_Settings->GetSharedData().m_RealtimeLightmaps.size(), 1u);
    Texture2D* irradiance = m_Manager->GetSystemAtlasTexture(H(1), 0);
    ASSERT_NE(irradiance, nullptr);
    EXPECT_EQ(m_Settings->GetSharedData().m_RealtimeLightmaps[0].color, irradiance->GetTextureID());
    const auto expectLit = [&](float value)
    {
        // The systems sit at atlas x 0 and 4, so the first two points are opposite corners of one
        // and the last two of the other.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3, 3}, std::pair{4, 0}, std::pair{7, 3}})
            EXPECT_NEAR(RedAt(*irradiance, x, y), value, 1.0f / 256) << x << ", " << y;
        ASSERT_EQ(m_Manager->GetProbeOutput().size(), 2u);
        for (const SphericalHarmonicsL2& probe : m_Manager->GetProbeOutput())
            EXPECT_NEAR(probe.Get(0, 0), value, 1e-5f);
    };
    {
        SCOPED_TRACE("lit by the sun");
        expectLit(1.0f);
    }
    {
        SCOPED_TRACE("the sun off: dark at the next solve");
        sun.SetEnabled(false);
        m_Manager->Update();
        expectLit(0.0f);
    }
    // The scene unloaded: every system, atlas and in-flight record goes.
    Mapping() = EnlightenSceneMapping();
    m_Settings->SetLightProbes(PPtr<Object>());
    m_Manager->UpdateFromSceneMapping(kScene, Mapping());
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetKitSystems().size(), 0u);
    EXPECT_EQ(m_Manager->GetKitProbeSets().size(), 0u);
    EXPECT_TRUE(m_Manager->GetAtlases().empty());
    EXPECT_EQ(m_Manager->GetMaterialReadbackCount(), 0u);
    EXPECT_EQ(m_Manager->GetDataManager().GetSystemCount(), 0u);
}

// Additional lights are handed to the manager directly. Of the four cases three are kept and two
// sent: a light without bounce is dropped at once, while an area light is kept but gives the kit
// nothing.
TEST_F(GILightsManagerTest, AdditionalLightsWithBounceJoinTheSceneLights)
{
    struct Case
    {
        const char* name;
        LightType type;
        float bounce;
        bool kept;
        bool sent;
    };
    const Case cases[] = {
        {"a point light", LightType::kPoint, 1.0f, true, true},
        {"a spot light", LightType::kSpot, 0.5f, true, true},
        {"no bounce", LightType::kPoint, 0.0f, false, false},
        {"an area light", LightType::kRectangle, 1.0f, true, false},
    };
    std::vector<Light*> lights;
    size_t kept = 0;
    size_t sent = 0;
    for (const Case& c : cases)
    {
        Light& light = MakeLight(0);
        // Not a scene light of realtime GI: the converter rejects it.
        g_Records[light.GetInstanceID()].intensity = 0.0f;
        light.SetType(c.type);
        light.SetBounceIntensity(c.bounce);
        // Positions x = 0, 1, 2, 3, so no two of the lights coincide.
        light.GetGameObject().QueryTransform()->SetPosition(Vector3f(static_cast<float>(lights.size()), 0, 0));
        lights.push_back(&light);
        kept += c.kept ? 1 : 0;
        sent += c.sent ? 1 : 0;
    }
    m_Manager->SetAdditionalLights(lights.data(), lights.size());
    EXPECT_EQ(m_Manager->GetAdditionalLightCount(), kept);
    EXPECT_EQ(UpdateLights(), sent);
    EXPECT_EQ(m_Manager->GetKitLightCount(), sent);
    EXPECT_EQ(UpdateLights(), 0u);
    // Null with a count of zero empties the list; the next update then issues one removal for each
    // of the two lights sent.
    m_Manager->SetAdditionalLights(nullptr, 0);
    EXPECT_EQ(UpdateLights(), sent) << "each removed";
}
