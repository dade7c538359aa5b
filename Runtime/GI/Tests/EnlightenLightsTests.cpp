// The runtime manager's lights: scene lights converted by a converter of the test's own (the script
// side is above this library) reach the kit as commands, only for the lights whose keys changed.
#include "Runtime/GI/Tests/GIRuntimeTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GI/SceneLights.h"
#include "Startup/EngineStartup.h"

#include <cstring>
#include <map>

namespace
{
const char* const kManagerLightComponents[] = {"Transform", "Light", nullptr};

// Each light's record type and bounced intensity, as the script side would write them.
struct RecordOf
{
    uint8_t type = 1;
    float intensity = 1.0f;
};
std::map<int32_t, RecordOf> g_Records;

bool WriteRecords(Light* const* lights, size_t count, LightDataGI* records)
{
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t id = lights[i] != nullptr ? lights[i]->GetInstanceID() : 0;
        records[i].SetInstanceID(id);
        const RecordOf& of = g_Records[id];
        const float colour[4] = {1.0f, 1.0f, 1.0f, of.intensity};
        std::memcpy(records[i].bytes + 20, colour, sizeof(colour));
        const float position[3] = {static_cast<float>(id), 0.0f, 0.0f};
        std::memcpy(records[i].bytes + 52, position, sizeof(position));
        const float range = 10.0f;
        std::memcpy(records[i].bytes + 64, &range, sizeof(range));
        records[i].bytes[84] = of.type;
        records[i].bytes[85] = 0; // realtime
    }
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
        m_Manager->GetSceneLightSource().SetRequestLights(&WriteRecords);
        ASSERT_NE(m_Manager->GetUpdateManager(), nullptr); // its own set-up commands before the counts
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Lights)
            DestroyObjectHighLevel(gameObject);
        GIRuntimeTest::TearDown();
    }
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
        const uint64_t before = KitCommands();
        m_Manager->UpdateLights();
        return KitCommands() - before;
    }

    std::vector<GameObject*> m_Lights;
};
} // namespace

TEST_F(GILightsManagerTest, OnlyChangedLightsReachTheKit)
{
    Light& point = MakeLight(1);
    MakeLight(0);
    MakeLight(3); // a rectangle: never sent
    EXPECT_EQ(UpdateLights(), 2u) << "one addition each for the point and directional lights";
    EXPECT_EQ(m_Manager->GetKitLightCount(), 2u);
    EXPECT_EQ(UpdateLights(), 0u) << "nothing changed";

    g_Records[point.GetInstanceID()].intensity = 2.0f;
    point.SetIntensity(2.0f);
    EXPECT_EQ(UpdateLights(), 2u) << "one removal and one addition for the changed light";
    EXPECT_EQ(m_Manager->GetKitLightCount(), 2u);

    g_Records[point.GetInstanceID()].intensity = 0.0f;
    point.SetIntensity(3.0f);
    EXPECT_EQ(UpdateLights(), 1u) << "no bounced intensity: removed only";
    EXPECT_EQ(m_Manager->GetKitLightCount(), 1u);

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
    for (int32_t i = 0; i < 6; ++i)
        m_Manager->GetFalloffTables().GetFalloffTable(1, 20.0f + static_cast<float>(i));
    EXPECT_EQ(m_Manager->GetFalloffTables().GetTableCount(), 7u);
    UpdateLights();
    EXPECT_EQ(m_Manager->GetFalloffTables().GetTableCount(), 1u) << "more than twice the lights: unused ones go";
}
