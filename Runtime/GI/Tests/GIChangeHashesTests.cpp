// The GI change hashes: each changes exactly when what the lighting kit would receive changes.
#include "Runtime/GI/GIChangeHashes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/QuarnPropertySheet.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Startup/EngineStartup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// The list ends with a null pointer instead of carrying a count. Transform is included because
// MakeLight and Move place the light through it.
const char* const kLightComponents[] = {"Transform", "Light", nullptr};

// Whatever the Make helpers create is listed in the fixture, so a test can work with plain
// references and leave the destruction to TearDown, even when an ASSERT ends it early.
class GIChangeHashesTest : public ::testing::Test
{
protected:
    // The hashes read scene objects, so the object model must be up.
    static void SetUpTestSuite() { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel)); }
    void TearDown() override
    {
        // A light is tracked through its game object, which takes its components with it when
        // destroyed. Listing the Light in m_Objects as well would destroy it twice.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }

    RenderSettings& MakeSettings()
    {
        RenderSettings* settings = Object::Produce<RenderSettings>();
        // Reset gives the settings their default values, so a test only needs to set what it is
        // about.
        settings->Reset();
        m_Objects.push_back(settings);
        return *settings;
    }
    Material& MakeMaterial(const char* name)
    {
        Material* material = Material::CreateMaterial(name);
        m_Objects.push_back(material);
        return *material;
    }
    // The default rotation (0, 0, 0, 1) is the identity, which leaves the light looking along +z.
    Light& MakeLight(LightType type, const Vector3f& position, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents("GI light", kLightComponents);
        m_GameObjects.push_back(&gameObject);
        gameObject.QueryTransform()->SetPositionAndRotation(position, rotation);
        Light& light = *gameObject.QueryComponent<Light>();
        light.SetType(type);
        return light;
    }
    static void Move(Light& light, const Vector3f& position)
    {
        light.GetGameObject().QueryTransform()->SetPosition(position);
    }

    // Tests that alter the context do so on a copy, so hashes taken with this one stay comparable
    // throughout a test.
    GIHashContext m_Context;
    std::vector<Object*> m_Objects;
    std::vector<GameObject*> m_GameObjects;
};

// Feeds one integer into a running hash. The two halves go in as seeds and come back holding the
// result, and since the hash is passed by value the caller's own is left alone. Order counts:
// chaining the mode and then the version is not the same as the reverse.
Hash128 ChainInt(Hash128 hash, int32_t value)
{
    ComputeSpookyHash128(&value, sizeof(value), hash.halves[0], hash.halves[1]);
    return hash;
}

TEST_F(GIChangeHashesTest, FlatAmbientWithABlackSkyIsTheModeAndVersionAloneWhateverItsAlpha)
{
    RenderSettings& settings = MakeSettings();
    settings.SetAmbientMode(AmbientMode::kFlat);
    // Only the sky is black. The equator is grey and the ground white, so if flat mode read either
    // of them the hash would already miss the expected value.
    settings.SetAmbientColors(ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(1, 1, 1, 1));
    // Built from the inside out: a zero hash takes in the mode first, then the version. Both go in
    // as 32-bit integers, and a black sky adds nothing after them.
    const Hash128 expected = ChainInt(ChainInt(Hash128(), static_cast<int32_t>(AmbientMode::kFlat)), kGIEnvironmentHashVersion);
    EXPECT_EQ(GetEnvironmentHash(settings, m_Context), expected);

    settings.SetAmbientColors(ColorRGBAf(0, 0, 0, 0.25f), ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(GetEnvironmentHash(settings, m_Context), expected) << "alpha alone on a black sky";
    settings.SetAmbientColors(ColorRGBAf(0, 0, 0, 0.25f), ColorRGBAf(0.25f, 0, 0, 1), ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(GetEnvironmentHash(settings, m_Context), expected) << "flat ambient reads the sky colour only";
    // A red of 0.001 is enough to count as not black, so the black case must not be widened by a
    // tolerance that swallows such a value.
    settings.SetAmbientColors(ColorRGBAf(0.001f, 0, 0, 1), ColorRGBAf(0.25f, 0, 0, 1), ColorRGBAf(0, 1, 0, 1));
    EXPECT_FALSE(GetEnvironmentHash(settings, m_Context) == expected) << "a sky that is not black";
}

// Each mode hashes what it lights with: the gradient's three colours, the flat sky, the skybox.
TEST_F(GIChangeHashesTest, TheEnvironmentFollowsWhatEachAmbientModeLightsWith)
{
    RenderSettings& settings = MakeSettings();
    Material& sky = MakeMaterial("GI sky");
    const ColorRGBAf grey(0.5f, 0.5f, 0.5f, 1);
    // The two follows flags say whether the hash is expected to change when that one input
    // changes.
    struct Case
    {
        const char* name;
        AmbientMode mode;
        bool withSkybox;
        bool followsEquator;
        bool followsIntensity;
    };
    // The gradient and flat rows have a skybox material set too, yet must ignore the ambient
    // intensity. Intensity counts only when the mode is skybox and a material is present; without
    // the material, skybox mode ignores both inputs.
    const Case cases[] = {
        {"gradient", AmbientMode::kTrilight, true, true, false},
        {"flat", AmbientMode::kFlat, true, false, false},
        {"skybox without a material", AmbientMode::kSkybox, false, false, false},
        {"skybox with a material", AmbientMode::kSkybox, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings.SetAmbientMode(c.mode);
        settings.SetSkyboxMaterial(c.withSkybox ? &sky : nullptr);
        // All cases share one settings object, and the previous case left its intensity at 1.5, so
        // colours and intensity are put back before the reference hash is taken.
        settings.SetAmbientColors(grey, grey, grey);
        settings.SetAmbientIntensity(1.0f);
        const Hash128 before = GetEnvironmentHash(settings, m_Context);
        // Only the equator's red differs, 0.25 against 0.5.
        settings.SetAmbientColors(grey, ColorRGBAf(0.25f, 0.5f, 0.5f, 1), grey);
        // The negated comparison reads as "the hash changed", which is then matched with the flag.
        // A case therefore fails both when a needed change is missed and when a needless one
        // appears.
        EXPECT_EQ(!(GetEnvironmentHash(settings, m_Context) == before), c.followsEquator) << "equator colour";
        // The equator goes back to grey first, so the next comparison with the reference sees the
        // intensity alone.
        settings.SetAmbientColors(grey, grey, grey);
        settings.SetAmbientIntensity(1.5f);
        EXPECT_EQ(!(GetEnvironmentHash(settings, m_Context) == before), c.followsIntensity) << "ambient intensity";
    }
}

TEST_F(GIChangeHashesTest, TheSkyboxSeesTheSunTurnButNotMove)
{
    RenderSettings& settings = MakeSettings();
    Material& sky = MakeMaterial("GI sun sky");
    settings.SetSkyboxMaterial(&sky);
    // Reference hash with the skybox material set but no sun stored.
    const Hash128 noSun = GetSkyboxHash(settings, m_Context);
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 0, 0));
    settings.SetStoredSun(&sun);
    EXPECT_EQ(GetSkyboxHash(settings, m_Context), noSun) << "an unturned sun looks along (0, 0, -1) like none";
    Move(sun, Vector3f(5, 6, 7));
    EXPECT_EQ(GetSkyboxHash(settings, m_Context), noSun) << "moved, not turned";
    const float s = 0.70710678f;
    // A quarter turn about x, since s is both the sine and the cosine of 45 degrees. It takes (0,
    // 0, -1) to (0, 1, 0). The position stays at (5, 6, 7), which was just shown not to matter.
    sun.GetGameObject().QueryTransform()->SetRotation(Quaternionf(s, 0, 0, s));
    EXPECT_FALSE(GetSkyboxHash(settings, m_Context) == noSun) << "turned";
}

TEST_F(GIChangeHashesTest, AMaterialIsItsPropertiesInAnyOrderAndItsSettings)
{
    const int32_t gloss = FastPropertyName::ToID("_GIHashGloss");
    const int32_t tint = FastPropertyName::ToID("_GIHashTint");
    const int32_t bump = FastPropertyName::ToID("_GIHashBump");
    const int32_t mainTex = FastPropertyName::ToID("_GIHashMainTex");
    // No material gives the zero hash, and the later check that a real material's hash is not zero
    // keeps the two cases apart.
    EXPECT_EQ(GetMaterialHash(nullptr, m_Context), Hash128());

    // The saved properties, written in two orders.
    Material& first = MakeMaterial("GI first");
    QuarnPropertySheet& a = first.GetSavedPropertiesForWrite();
    a.m_Floats[gloss] = 0.5f;
    a.m_Floats[bump] = 2.0f;
    a.m_Colors[tint] = ColorRGBAf(1, 0.5f, 0.25f, 1);
    a.m_TexEnvs[mainTex].m_Scale = Vector2f(2.0f, 3.0f);
    // The second material also has a different name, so the equality below shows that the name is
    // not part of the hash either.
    Material& second = MakeMaterial("GI second");
    QuarnPropertySheet& b = second.GetSavedPropertiesForWrite();
    b.m_TexEnvs[mainTex].m_Scale = Vector2f(2.0f, 3.0f);
    b.m_Colors[tint] = ColorRGBAf(1, 0.5f, 0.25f, 1);
    b.m_Floats[bump] = 2.0f;
    b.m_Floats[gloss] = 0.5f;
    const Hash128 base = GetMaterialHash(&first, m_Context);
    EXPECT_FALSE(base == Hash128());
    EXPECT_EQ(GetMaterialHash(&second, m_Context), base) << "the same properties written in another order";

    // Gloss and bump go from 0.5 and 2.0 to 2.0 and 0.5. The sets of names and of values are
    // unchanged, so a hash that ignores order must still tie each value to its own name before
    // combining the entries.
    b.m_Floats[gloss] = 2.0f;
    b.m_Floats[bump] = 0.5f;
    EXPECT_FALSE(GetMaterialHash(&second, m_Context) == base) << "two values swapped between their names";
    b.m_Floats[gloss] = 0.5f;
    b.m_Floats[bump] = 2.0f;
    // Putting the values back must give the first hash again: it depends on what the sheet holds
    // now, not on how often it was written.
    ASSERT_EQ(GetMaterialHash(&second, m_Context), base);

    struct Change
    {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture the IDs found above and
        // look them up by name again.
        void (*apply)(Material&, GIHashContext&);
    };
    // Each entry changes one thing. The float moves only from 0.5 to 0.5001, so material floats
    // are not rounded to thousandths as light positions are. Flipping a flag bit with exclusive-or
    // gives a different value whatever the flags were before.
    const Change changes[] = {
        {"one float", [](Material& m, GIHashContext&) {
             m.GetSavedPropertiesForWrite().m_Floats[FastPropertyName::ToID("_GIHashGloss")] = 0.5001f;
         }},
        {"a texture's offset",
         [](Material& m, GIHashContext&) {
             m.GetSavedPropertiesForWrite().m_TexEnvs[FastPropertyName::ToID("_GIHashMainTex")].m_Offset.y = 0.5f;
         }},
        {"the lightmap flags", [](Material& m, GIHashContext&) { m.SetLightmapFlags(m.GetLightmapFlags() ^ 2u); }},
        {"the keywords", [](Material& m, GIHashContext&) { m.SetShaderKeywords("_EMISSION"); }},
        {"the colour space", [](Material&, GIHashContext& c) { c.colorSpace = 1 - c.colorSpace; }},
        {"the albedo boost", [](Material&, GIHashContext& c) { c.albedoBoost = 2.0f; }},
    };
    for (const Change& change : changes)
    {
        // Each change gets its own copy of the material and of the context, so changes do not pile
        // up and a failure points to the named entry.
        Material& changed = *Material::CreateMaterialCopy(first);
        m_Objects.push_back(&changed);
        GIHashContext context = m_Context;
        // Without this check, a copy that already hashed differently would make the comparison
        // after the change pass for the wrong reason.
        ASSERT_EQ(GetMaterialHash(&changed, context), base) << change.name << ": a copy before the change";
        change.apply(changed, context);
        EXPECT_FALSE(GetMaterialHash(&changed, context) == base) << change.name;
    }
}

// Placement counts to thousandths, and a directional light has none.
TEST_F(GIChangeHashesTest, ALightKeepsItsHashUnderMovesGIcannotSee)
{
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 0, 0));
    const Hash128 sunHash = GetLightHash(sun, m_Context);
    Move(sun, Vector3f(100, -20, 3));
    EXPECT_EQ(GetLightHash(sun, m_Context), sunHash) << "a directional light moved without rotation";
    // A quarter turn about y, taking the light's forward from +z to +x.
    sun.GetGameObject().QueryTransform()->SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
    EXPECT_FALSE(GetLightHash(sun, m_Context) == sunHash) << "a directional light turned";

    Light& point = MakeLight(LightType::kPoint, Vector3f(0, 0, 0));
    const Hash128 pointHash = GetLightHash(point, m_Context);
    // Both hashes were taken with the light unturned at the origin, so placement does not account
    // for the difference.
    EXPECT_FALSE(pointHash == sunHash);
    // In thousandths, 0.0004 is 0.4 and rounds to 0, while 0.0006 below is 0.6 and rounds to 1.
    // The two values sit on either side of the rounding step.
    Move(point, Vector3f(0.0004f, 0, 0));
    EXPECT_EQ(GetLightHash(point, m_Context), pointHash) << "x = 0.0004 rounds to the origin";
    Move(point, Vector3f(0.0006f, 0, 0));
    EXPECT_FALSE(GetLightHash(point, m_Context) == pointHash) << "x = 0.0006 rounds to a thousandth";
}

TEST_F(GIChangeHashesTest, ALightChangesItsHashWithWhatItSendsToTheKit)
{
    struct Change
    {
        const char* name;
        LightType type;
        void (*apply)(Light&, GIHashContext&);
    };
    // Each property is paired with a light type whose hash must follow it, such as range with a
    // point light and area size with a rectangle. The last two entries leave the light alone and
    // flip a context flag, so the hash must cover how the light is interpreted as well as its own
    // fields.
    const Change changes[] = {
        {"range", LightType::kPoint, [](Light& l, GIHashContext&) { l.SetRange(l.GetRange() + 1.0f); }},
        {"spot angle", LightType::kSpot, [](Light& l, GIHashContext&) { l.SetSpotAngle(45.0f); }},
        {"area width", LightType::kRectangle, [](Light& l, GIHashContext&) { l.SetAreaSize(Vector2f(2.0f, 1.0f)); }},
        {"area height", LightType::kRectangle, [](Light& l, GIHashContext&) { l.SetAreaSize(Vector2f(1.0f, 2.0f)); }},
        {"colour", LightType::kPoint, [](Light& l, GIHashContext&) { l.SetColor(ColorRGBAf(1, 0, 0, 1)); }},
        {"intensity", LightType::kSpot, [](Light& l, GIHashContext&) { l.SetIntensity(2.0f); }},
        {"colour temperature", LightType::kPoint, [](Light& l, GIHashContext&) { l.SetColorTemperature(3000.0f, true); }},
        {"bounce", LightType::kPoint, [](Light& l, GIHashContext&) { l.SetBounceIntensity(0.5f); }},
        {"shadows", LightType::kPoint, [](Light& l, GIHashContext&) { l.SetShadowType(kLightShadowsSoft); }},
        {"linear intensity", LightType::kPoint,
         [](Light&, GIHashContext& c) { c.lightsUseLinearIntensity = !c.lightsUseLinearIntensity; }},
        {"colour temperature use", LightType::kPoint,
         [](Light&, GIHashContext& c) { c.lightsUseColorTemperature = !c.lightsUseColorTemperature; }},
    };
    for (const Change& change : changes)
    {
        Light& light = MakeLight(change.type, Vector3f(1, 2, 3));
        GIHashContext context = m_Context;
        // Taken with the copied context, so the single change is all that separates the two
        // hashes.
        const Hash128 before = GetLightHash(light, context);
        change.apply(light, context);
        EXPECT_FALSE(GetLightHash(light, context) == before) << change.name;
    }
    Light& area = MakeLight(LightType::kRectangle, Vector3f(1, 2, 3));
    const Hash128 areaHash = GetLightHash(area, m_Context);
    // The counterpart of the range entry above: the same setter that must change a point light's
    // hash must leave a rectangle's alone.
    area.SetRange(area.GetRange() + 5.0f);
    EXPECT_EQ(GetLightHash(area, m_Context), areaHash) << "an area light's range is not what it sends";
}

TEST_F(GIChangeHashesTest, ALightRecordIsKeyedByEverythingButItsFirstWord)
{
    // A stand-alone layout of 20 bytes: 4 for the ID, 12 for the floats, 1 for the type and 3 of
    // padding. The hash function accepts it because it works on the bytes after the first word.
    struct Record
    {
        int32_t instanceID;
        float values[3];
        uint8_t type;
        // Named so that the initialiser sets these bytes to zero. Unnamed padding could hold
        // anything, and because it is hashed, equal records could then get different keys.
        uint8_t pad[3];
    };
    Record a{7, {1.0f, 2.0f, 3.0f}, 1, {0, 0, 0}};
    Record b = a;
    b.instanceID = 99;
    EXPECT_EQ(GetLightRecordHash(a), GetLightRecordHash(b));
    // Fixes the exact span: it starts at values and runs for 20 - 4 = 16 bytes, through the type
    // and the padding.
    EXPECT_EQ(GetLightRecordHash(a), ComputeSpookyHash128(&a.values, sizeof(Record) - sizeof(int32_t)));
    b.type = 2;
    EXPECT_FALSE(GetLightRecordHash(a) == GetLightRecordHash(b));
}
} // namespace
