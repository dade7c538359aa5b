// The GI scene-light set: lights heard of through the light manager and the transform-change dispatch,
// converted by a converter of the test's own (the script side is above this library), filtered by
// mode, reduced to distinct records and hashed.
#include "Runtime/GI/SceneLights.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"
#include "Startup/EngineStartup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace SceneLightsTestsCpp
{
const char* const kSceneLightComponents[] = {"Transform", "Light", nullptr};

// What the converter writes for a light: its mode code and one byte of content.
struct LightConversion
{
    uint8_t mode = 0;
    uint8_t content = 0;
};
// Keyed by instance ID. A light without an entry gets a default one when the converter looks it
// up: mode 0, content 0.
std::map<int32_t, LightConversion> g_Conversions;
// Logs the IDs in the order they were converted, so a test can prove which lights went through the
// converter and how often.
std::vector<int32_t> g_Converted;
bool g_Throws = false;

// Stands in for the script-side converter. Returning false reports a failed conversion; that
// happens before a record or g_Converted is touched, so a failed call leaves no trace in the log.
bool ConvertForTest(Light* const* lights, size_t count, LightDataGI* records)
{
    if (g_Throws)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        // A null light is given ID 0 instead of being dereferenced.
        const int32_t id = lights[i] != nullptr ? lights[i]->GetInstanceID() : 0;
        g_Converted.push_back(id);
        records[i].SetInstanceID(id);
        records[i].bytes[LightDataGI::kModeOffset] = g_Conversions[id].mode;
        records[i].bytes[12] = g_Conversions[id].content;
    }
    return true;
}

// The hash expected for a set that was asked for its lights and has none. It differs from the
// default Hash128, which is returned when no lights are wanted.
const Hash128 kAllOnesSetHash = []
{
    Hash128 hash;
    hash.halves[0] = hash.halves[1] = ~0ull;
    return hash;
}();

class SceneLightsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel)); }
    void SetUp() override
    {
        ASSERT_NE(GetLightManagerPtr(), nullptr);
        g_Conversions.clear();
        g_Converted.clear();
        g_Throws = false;
    }
    // The sets stop listening before the lights are destroyed, so they aren't notified during
    // teardown, and they are freed last, once the manager no longer refers to them.
    void TearDown() override
    {
        for (const auto& lights : m_Sets)
            GetLightManagerPtr()->RemoveListener(*lights);
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        m_Sets.clear();
    }
    SceneLights& MakeSet(bool realtimeOnly)
    {
        // Held by unique_ptr so that the returned reference and the registered listener stay valid
        // when the vector grows.
        m_Sets.push_back(std::make_unique<SceneLights>("EnlightenRuntime", realtimeOnly));
        SceneLights& lights = *m_Sets.back();
        lights.SetRequestLights(&ConvertForTest);
        GetLightManagerPtr()->AddListener(lights);
        return lights;
    }
    Light& MakeLight(uint8_t mode, uint8_t content)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents("GI light", kSceneLightComponents);
        m_GameObjects.push_back(&gameObject);
        Light& light = *gameObject.QueryComponent<Light>();
        // The instance ID exists only once the light has been created, so its conversion is
        // registered afterwards. This works as long as conversion waits for UpdateChangedLights.
        g_Conversions[light.GetInstanceID()] = {mode, content};
        return light;
    }
    // Gives the number of distinct records, which can be lower than GetLightCount: two lights with
    // equal content make one record. The hash is passed out on request.
    static size_t Count(SceneLights& set, Hash128* hash = nullptr)
    {
        Hash128 got;
        const size_t count = set.GetLights(got, true).size();
        if (hash != nullptr)
            *hash = got;
        return count;
    }

    std::vector<GameObject*> m_GameObjects;
    std::vector<std::unique_ptr<SceneLights>> m_Sets;
};
} // namespace SceneLightsTestsCpp
using namespace SceneLightsTestsCpp;

TEST_F(SceneLightsTest, TheSetFollowsAddedChangedAndRemovedLights)
{
    SceneLights& set = MakeSet(true);
    Hash128 hash;
    EXPECT_EQ(Count(set, &hash), 0u);
    EXPECT_EQ(hash, kAllOnesSetHash) << "an empty set";
    EXPECT_STREQ(GetTransformChangeDispatch()->GetSystemName(set.GetTransformSystem()), "EnlightenRuntime.m_TCSHandle");

    Light& a = MakeLight(0, 7);
    Light& b = MakeLight(0, 7);
    set.UpdateChangedLights();
    EXPECT_EQ(set.GetLightCount(), 2u);
    Hash128 twins;
    EXPECT_EQ(Count(set, &twins), 1u) << "records differing only in instance ID count once";
    EXPECT_NE(twins, kAllOnesSetHash);

    Hash128 none;
    EXPECT_TRUE(set.GetLights(none, false).empty());
    EXPECT_EQ(none, Hash128()) << "no lights wanted";

    // A light whose conversion gives its old record leaves the set clean: no rebuild, same hash.
    g_Converted.clear();
    // The change queues the light, but the test converter ignores intensity, so the new record
    // equals the old one.
    a.SetIntensity(2.0f);
    set.UpdateChangedLights();
    EXPECT_EQ(g_Converted, std::vector<int32_t>{a.GetInstanceID()}) << "only the changed light converted";
    const uint32_t rebuilds = set.GetRebuildCount();
    EXPECT_EQ(Count(set, &hash), 1u);
    EXPECT_EQ(hash, twins);
    EXPECT_EQ(set.GetRebuildCount(), rebuilds);

    // A moved light is converted again; its new record splits the twins.
    g_Conversions[a.GetInstanceID()].content = 8;
    // Cleared so that the log shows what this update alone converts.
    g_Converted.clear();
    // The move reaches the set through the transform-change dispatch, not through the light
    // manager. The content was changed beforehand so that the new conversion has a visible effect:
    // contents 8 and 7 make two records.
    a.GetGameObject().QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    set.UpdateChangedLights();
    EXPECT_EQ(g_Converted, std::vector<int32_t>{a.GetInstanceID()});
    EXPECT_EQ(Count(set, &hash), 2u);
    EXPECT_NE(hash, twins);

    // Realtime to mixed: it leaves the realtime-only set.
    g_Conversions[a.GetInstanceID()].mode = 1;
    a.SetIntensity(3.0f);
    set.UpdateChangedLights();
    EXPECT_EQ(set.GetLightCount(), 1u);
    EXPECT_EQ(Count(set, &hash), 1u);
    EXPECT_EQ(hash, twins) << "b alone hashes as the twins did";

    // Disabling takes effect without UpdateChangedLights: the next GetLights already finds the set
    // empty.
    b.SetEnabled(false);
    EXPECT_EQ(Count(set, &hash), 0u) << "the only light removed";
    EXPECT_EQ(hash, kAllOnesSetHash);
}

TEST_F(SceneLightsTest, AConversionThatThrowsIsTriedAgainAtTheNextUpdate)
{
    SceneLights& set = MakeSet(true);
    Light& light = MakeLight(0, 1);
    g_Throws = true;
    set.UpdateChangedLights();
    EXPECT_EQ(set.GetLightCount(), 0u) << "nothing taken in";
    g_Throws = false;
    set.UpdateChangedLights();
    // One entry, not two, because the failed call returned before logging. The light wasn't
    // touched in between, so the set itself must have kept it queued.
    EXPECT_EQ(g_Converted, std::vector<int32_t>{light.GetInstanceID()}) << "queued again without a change";
    EXPECT_EQ(Count(set), 1u);
}

TEST_F(SceneLightsTest, ModesAreFilteredByTheSetsKind)
{
    struct Case
    {
        uint8_t mode;
        bool inRealtimeSet;
        bool inBakedSet;
    };
    // Mode 0 belongs to the realtime set, modes 1 and 2 to the other, mode 3 to neither and mode 4
    // to both.
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, false, true}, {3, false, false}, {4, true, true}};
    // Both sets listen to the same manager, so one light is offered to each and only the filter
    // makes the results differ.
    SceneLights& realtime = MakeSet(true);
    SceneLights& baked = MakeSet(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Light& light = MakeLight(c.mode, c.mode);
        realtime.UpdateChangedLights();
        baked.UpdateChangedLights();
        EXPECT_EQ(Count(realtime), c.inRealtimeSet ? 1u : 0u);
        EXPECT_EQ(Count(baked), c.inBakedSet ? 1u : 0u);
        // Disabling the light empties both sets, so the next row starts from nothing and its
        // counts concern one light.
        light.SetEnabled(false);
        EXPECT_EQ(Count(realtime), 0u);
        EXPECT_EQ(Count(baked), 0u);
    }
}
