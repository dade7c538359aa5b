// The scene's render settings: the stored form and its older versions, the field ranges, fog and
// ambient globals written on the device, the ambient probe of each mode, the rule that only the
// active scene's settings write globals, and the sun the sky sees.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SkyboxHook.h"
#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/LightingMath.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The fog keywords' indices in the global keyword map, ordered by fog mode: entry mode - 1 belongs
// to modes 1 to 3. The end of the fog test ties them to their names, so a changed keyword order
// fails there.
constexpr int32_t kFogKeywords[3] = {17, 18, 19};

// Fixture for tests that need a device, a shader pass context and an occupied or empty render
// settings slot. The slot is global state, so settings a test puts there must leave it before they
// are destroyed; TearDown sees to both.
class RenderSettingsTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        InitializeShaderKeywords();
        // Noted before the context is created: afterwards one exists in either case, and TearDown
        // could no longer tell whether it was there before the test.
        m_MadeContext = GetShaderPassContext() == nullptr;
        CreateShaderPassContext();
    }
    void TearDown() override
    {
        // The slot is emptied first, so that the global context never points at settings the loop
        // below has destroyed.
        SetManagerInContext(kRenderSettingsSlot, nullptr);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        // A context that was there before the test belongs to someone else and is left alone.
        if (m_MadeContext)
            DestroyShaderPassContext();
        CameraRenderTest::TearDown();
    }

    // Makes settings with the default values and leaves them out of the manager slot, so they are
    // not the current ones. The fixture destroys them in TearDown; the test only borrows the
    // reference.
    RenderSettings& Make()
    {
        RenderSettings* settings = Object::Produce<RenderSettings>();
        settings->Reset();
        m_Objects.push_back(settings);
        return *settings;
    }
    // Makes settings and puts them in the slot in place of whatever was there. Settings replaced
    // this way stay alive until TearDown, so a test may call this once per loop pass.
    RenderSettings& MakeCurrent()
    {
        RenderSettings& settings = Make();
        SetManagerInContext(kRenderSettingsSlot, &settings);
        return settings;
    }
    Material& MakeMaterial()
    {
        Material* material = Object::Produce<Material>();
        material->Reset();
        m_Objects.push_back(material);
        return *material;
    }
    Vector4f Builtin(int32_t index) const { return GetGfxDevice().GetBuiltinParamVector(index); }
    // Takes the mode's number, which must be 1, 2 or 3: mode 0 has no keyword and would index
    // before the array.
    bool FogKeyword(int mode) const { return GetShaderPassContext()->keywords.IsEnabled(kFogKeywords[mode - 1]); }

    // The objects to destroy in TearDown, settings and materials alike, in the order they were
    // made.
    std::vector<Object*> m_Objects;
    bool m_MadeContext = false;
};

// Lists the root's direct children as "name:type" in stored order. Inner members, such as a
// colour's channels, are not visited, so the list compares the outer layout only.
std::vector<std::string> TopFields(const TypeTree& tree)
{
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    return fields;
}

void ExpectColor(const ColorRGBAf& actual, const ColorRGBAf& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

// The tolerance grows with the expected value, since one check serves very different sizes: an
// expected 0 allows an error of 0.0001, while the fog end of 20000 allows 2.
void ExpectVector(const Vector4f& actual, const Vector4f& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, 1e-4f * std::max(1.0f, std::fabs(expected.x)));
    EXPECT_NEAR(actual.y, expected.y, 1e-4f * std::max(1.0f, std::fabs(expected.y)));
    EXPECT_NEAR(actual.z, expected.z, 1e-4f * std::max(1.0f, std::fabs(expected.z)));
    EXPECT_NEAR(actual.w, expected.w, 1e-4f * std::max(1.0f, std::fabs(expected.w)));
}

// Scales the alpha as well, which the conversions of older stored versions rely on: an opaque
// colour times 0.5 is expected with an alpha of 0.5.
ColorRGBAf Scaled(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}

// Converts the three colour channels and keeps the alpha, which is not gamma-encoded.
ColorRGBAf Linear(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// Finds a field of the object itself by its name. Only nodes of level 1 count, so a member of the
// same name inside a nested type is not taken. The result points into the tree's own nodes, so
// changing it changes what a later safe read sees; it is null if there is no such field.
TypeTreeNode* FindNode(TypeTree& tree, const char* name)
{
    TypeTreeData& data = tree.GetData();
    for (TypeTreeNode& node : data.m_Nodes)
        if (node.m_Level == 1 && std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), name) == 0)
            return &node;
    return nullptr;
}
} // namespace

// Checks the defaults, changes fields of several kinds, then writes one object and reads it back
// twice: once guided by the type tree and once straight from the stream. The field list and the
// byte count pin the layout, so adding, moving or retyping a field needs a change here too.
TEST_F(RenderSettingsTest, StoredFormHoldsTheTwentyEightFieldsAndRoundTripsThroughBothReaders)
{
    RenderSettings& source = Make();
    EXPECT_FALSE(source.GetFogEnabled());
    EXPECT_EQ(source.GetFogMode(), FogMode::kExponentialSquared);
    EXPECT_FLOAT_EQ(source.GetLinearFogEnd(), 300.0f);
    ExpectColor(source.GetAmbientSkyColor(), ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f), "default sky");
    EXPECT_EQ(source.GetDefaultReflectionResolution(), 128);
    ExpectColor(source.GetIndirectSpecularColor(), ColorRGBAf(0, 0, 0, 1), "default indirect specular");

    Material& sky = MakeMaterial();
    // The values differ from the defaults checked above, so a field that a reader skips shows up:
    // the mode leaves exponential squared, for example, and the bounces go from 1 to 3.
    source.SetFogEnabled(true);
    source.SetFogMode(FogMode::kLinear);
    source.SetFogColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetLinearFogDistances(5.0f, 50.0f);
    source.SetAmbientColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1));
    source.SetAmbientMode(AmbientMode::kCustom);
    source.SetSkyboxMaterial(&sky);
    source.SetReflectionBounces(3);
    source.SetUseRadianceAmbientProbe(true);
    SphericalHarmonicsL2 probe;
    // Each of the 27 coefficients gets its own value, from 0.01 to 0.27, so that swapped or
    // shifted coefficients would not compare equal.
    for (int i = 0; i < 27; ++i)
        probe.m_Coefficients[i] = 0.01f * static_cast<float>(i + 1);
    source.SetAmbientProbe(probe);

    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    // The root node carries the version of the whole object; the test of older versions overwrites
    // this same number.
    EXPECT_EQ(tree.GetData().m_Nodes[0].m_Version, 9);
    EXPECT_EQ(TopFields(tree),
              (std::vector<std::string>{
                  "m_Fog:bool", "m_FogColor:ColorRGBA", "m_FogMode:int", "m_FogDensity:float",
                  "m_LinearFogStart:float", "m_LinearFogEnd:float", "m_AmbientSkyColor:ColorRGBA",
                  "m_AmbientEquatorColor:ColorRGBA", "m_AmbientGroundColor:ColorRGBA", "m_AmbientIntensity:float",
                  "m_AmbientMode:int", "m_SubtractiveShadowColor:ColorRGBA", "m_SkyboxMaterial:PPtr<Material>",
                  "m_HaloStrength:float", "m_FlareStrength:float", "m_FlareFadeSpeed:float",
                  "m_HaloTexture:PPtr<Texture2D>", "m_SpotCookie:PPtr<Texture2D>", "m_DefaultReflectionMode:int",
                  "m_DefaultReflectionResolution:int", "m_ReflectionBounces:int", "m_ReflectionIntensity:float",
                  "m_CustomReflection:PPtr<Cubemap>", "m_AmbientProbe:SphericalHarmonicsL2",
                  "m_GeneratedSkyboxReflection:PPtr<Cubemap>", "m_Sun:PPtr<Light>",
                  "m_IndirectSpecularColor:ColorRGBA", "m_UseRadianceAmbientProbe:bool"}));
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // 4 (the bool, aligned) + 16 + 4 x 4 + 3 x 16 + 2 x 4 + 16 + 12 + 3 x 4 + 2 x 12 + 4 x 4 + 12 + 27 x 4
    // + 2 x 12 + 16 + 1, with 12-byte references.
    EXPECT_EQ(bytes.size(), 333u);
    // Both readers must consume the same 333 bytes. The streamed read takes the current layout for
    // granted, while the safe read matches the bytes to fields through the tree.
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "safe read" : "streamed read");
        RenderSettings& read = Make();
        EXPECT_EQ(safe ? SafeReadObject(read, tree, bytes) : ReadObject(read, bytes), bytes.size());
        EXPECT_TRUE(read.GetFogEnabled());
        EXPECT_EQ(read.GetFogMode(), FogMode::kLinear);
        ExpectColor(read.GetFogColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), "fog colour");
        EXPECT_FLOAT_EQ(read.GetLinearFogStart(), 5.0f);
        EXPECT_FLOAT_EQ(read.GetLinearFogEnd(), 50.0f);
        ExpectColor(read.GetAmbientGroundColor(), ColorRGBAf(0, 0, 1, 1), "ground");
        EXPECT_EQ(read.GetAmbientModeValue(), 4);
        // The reference must resolve to the very material that was set, not to an equal one.
        EXPECT_EQ(read.GetSkyboxMaterial(), &sky);
        EXPECT_EQ(read.GetReflectionBounces(), 3);
        EXPECT_TRUE(read.GetUseRadianceAmbientProbe());
        EXPECT_EQ(read.GetAmbientProbe(), probe);
        EXPECT_TRUE(m_Log.GetEntries().empty());
    }
}

// Sets each case's raw values through the setters, runs CheckConsistency once and compares what is
// left. The rules seen here: a power-of-two resolution from 16 to 2048, 1 to 5 bounces, a fog end
// at least 0.01 past the start, and density and halo strength from 0 to 1.
TEST_F(RenderSettingsTest, CheckConsistencyKeepsEachFieldInItsRange)
{
    struct Case
    {
        int32_t resolution;
        int32_t bounces;
        float fogStart, fogEnd;
        float density, halo;
        int32_t expectedResolution;
        int32_t expectedBounces;
        float expectedFogEnd;
        float expectedDensity, expectedHalo;
    };
    // The resolution goes to the nearest power of two: 96 lies 32 from both 64 and 128 and goes
    // up, while 80 lies 16 from 64 and 48 from 128 and goes down. A fog end at or below the start
    // is replaced by the start plus 0.01, so 10 and 5 give 10.01. The last row is within the
    // ranges already and must come back unchanged.
    const Case cases[] = {
        {96, 0, 10.0f, 10.0f, 0.5f, 0.5f, 128, 1, 10.01f, 0.5f, 0.5f},    // a tie goes up; start = end
        {80, -3, 10.0f, 5.0f, -1.0f, 2.0f, 64, 1, 10.01f, 0.0f, 1.0f},    // lower strictly nearer
        {3000, 6, 0.0f, 300.0f, 3.0f, -1.0f, 2048, 5, 300.0f, 1.0f, 0.0f}, // clamped to the limits
        {5, 3, 7.0f, 6.99f, 0.01f, 0.0f, 16, 3, 7.01f, 0.01f, 0.0f},
        {128, 5, 1.0f, 2.0f, 1.0f, 1.0f, 128, 5, 2.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.resolution);
        RenderSettings& settings = Make();
        settings.SetDefaultReflectionResolution(c.resolution);
        settings.SetReflectionBounces(c.bounces);
        settings.SetLinearFogDistances(c.fogStart, c.fogEnd);
        settings.SetFogDensity(c.density);
        settings.SetHaloStrength(c.halo);
        settings.CheckConsistency();
        EXPECT_EQ(settings.GetDefaultReflectionResolution(), c.expectedResolution);
        EXPECT_EQ(settings.GetReflectionBounces(), c.expectedBounces);
        // Start plus 0.01 is rounded when it is stored as a float, and near 10 neighbouring floats
        // lie about 0.000001 apart, so the end is compared with a small tolerance.
        EXPECT_NEAR(settings.GetLinearFogEnd(), c.expectedFogEnd, 1e-5f);
        EXPECT_FLOAT_EQ(settings.GetFogDensity(), c.expectedDensity);
        EXPECT_FLOAT_EQ(settings.GetHaloStrength(), c.expectedHalo);
    }
}

// Makes an older form out of the current one: the bytes are written as they are today, and only
// the type tree is given the old version number and the old field names. The safe read then has to
// find the renamed fields and convert their values. The streamed read has no part here, as it does
// not see the tree.
TEST_F(RenderSettingsTest, OlderStoredVersionsReadIntoTheCurrentFields)
{
    // Sky, equator and ground all differ, so the expected results show which stored colour each
    // field was taken from.
    const ColorRGBAf sky(0.2f, 0.4f, 0.6f, 1.0f), equator(0.1f, 0.2f, 0.3f, 1.0f), ground(0.05f, 0.1f, 0.15f, 1.0f);
    const ColorRGBAf shadow(0.3f, 0.35f, 0.4f, 1.0f);
    const float intensity = 0.5f, reflection = 0.64f;
    struct Case
    {
        int16_t version;
        int32_t storedMode;
        bool linear;
        ColorRGBAf sky, equator, ground;
        float intensity, reflection;
        int32_t mode;
    };
    const float convertedIntensity = LinearToGammaSpace(intensity);
    const float convertedReflection = LinearToGammaSpace(reflection);
    // The steps add up: a version 4 form goes through the changes of 4, 5 and 6. For version 6 the
    // intensity of 0.5 is multiplied into the colours, so the sky (0.2, 0.4, 0.6, 1) reads as
    // (0.1, 0.2, 0.3, 0.5). For version 4 in flat mode the sky comes from the equator (0.1, 0.2,
    // 0.3, 1) and reads as (0.05, 0.1, 0.15, 0.5). Versions 7 and 8 keep the colours as stored.
    const Case cases[] = {
        {8, 1, false, sky, equator, ground, intensity, reflection, 1},
        {7, 1, false, sky, equator, ground, intensity, reflection, 1},
        {6, 1, false, Scaled(sky, intensity), Scaled(equator, intensity), Scaled(ground, intensity), intensity,
         reflection, 1},
        // Linear space converts the intensity except in trilight mode; the reflection always.
        {5, 3, true, Scaled(sky, convertedIntensity), Scaled(equator, convertedIntensity),
         Scaled(ground, convertedIntensity), convertedIntensity, convertedReflection, 3},
        {5, 1, true, Scaled(sky, intensity), Scaled(equator, intensity), Scaled(ground, intensity), intensity,
         convertedReflection, 1},
        // Flat mode took its colour from the equator.
        {4, 3, false, Scaled(equator, intensity), Scaled(equator, intensity), Scaled(ground, intensity), intensity,
         convertedReflection, 3},
        // One ambient colour, stored as "m_Ambient", lit everything in flat mode.
        {1, 1, false, Scaled(sky, intensity), Scaled(sky, intensity), Scaled(sky, intensity), intensity,
         convertedReflection, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " mode " << c.storedMode);
        // The colour space must be in place before the read, because the conversion of version 5
        // depends on the active one. It lasts for this case only.
        ScopedActiveColorSpace space(c.linear ? 1 : 0);
        RenderSettings& source = Make();
        source.SetAmbientColors(sky, equator, ground);
        source.SetAmbientMode(static_cast<AmbientMode>(c.storedMode));
        source.SetAmbientIntensity(intensity);
        source.SetReflectionIntensity(reflection);
        source.SetSubtractiveShadowColor(shadow);
        // Stored as true on purpose, so that the check at the end of the loop shows the older
        // versions turning it off.
        source.SetUseRadianceAmbientProbe(true);
        TypeTree tree(kMemTempAlloc);
        GenerateObjectTree(source, tree);
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        // Only the number in the tree changes. The bytes stay those of the current layout, which
        // works because the tree still describes them field by field.
        tree.GetData().m_Nodes[0].m_Version = c.version;
        // The renames pile up towards the older versions: version 8 needs none, 7 and 6 this one,
        // 5 and 4 two of them, and 1 all three.
        if (c.version <= 7)
            ASSERT_TRUE(RenameStoredField(tree, 1, "m_SubtractiveShadowColor", "m_MixedShadowColor"));
        if (c.version <= 5)
            ASSERT_TRUE(RenameStoredField(tree, 1, "m_AmbientIntensity", "m_AmbientSkyboxAmount"));
        if (c.version <= 1)
            ASSERT_TRUE(RenameStoredField(tree, 1, "m_AmbientSkyColor", "m_Ambient"));

        // A fresh object with default values, so anything that matches the case must have come
        // from the stored form.
        RenderSettings& read = Make();
        SafeReadObject(read, tree, bytes);
        // Old versions and old names are expected input and must load without any message.
        EXPECT_TRUE(m_Log.GetEntries().empty());
        ExpectColor(read.GetAmbientSkyColor(), c.sky, "sky");
        ExpectColor(read.GetAmbientEquatorColor(), c.equator, "equator");
        ExpectColor(read.GetAmbientGroundColor(), c.ground, "ground");
        EXPECT_NEAR(read.GetAmbientIntensity(), c.intensity, 1e-6f);
        EXPECT_NEAR(read.GetReflectionIntensity(), c.reflection, 1e-6f);
        EXPECT_EQ(read.GetAmbientModeValue(), c.mode);
        ExpectColor(read.GetSubtractiveShadowColor(), shadow, "shadow colour");
        // Every case here has a version of 8 or below, so the flag must be false although the
        // bytes hold true: the read drops the stored value for these versions.
        EXPECT_NE(read.GetUseRadianceAmbientProbe(), c.version <= 8);
    }
}

// Two kinds of damaged input. A form that ends too early must log an error and leave the defaults,
// with either reader; a field stored with another number type of the same size must be converted
// by the safe read without disturbing the fields after it.
TEST_F(RenderSettingsTest, CutOrWronglyTypedStoredFormsLoadWithAClearError)
{
    RenderSettings& source = Make();
    source.SetFogMode(FogMode::kExponential);
    source.SetReflectionBounces(4);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    ByteBuffer cut(kMemTempAlloc);
    // 40 bytes hold the fog fields in full (4 + 16 + 4 x 4 = 36) and the first channel of the sky
    // colour. The fog mode therefore lies before the cut and the bounces lie after it.
    cut.assign(bytes.begin(), bytes.begin() + 40);
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "safe read" : "streamed read");
        // Emptied for each reader, so that the second cannot pass on the error the first one
        // logged.
        m_Log.Clear();
        RenderSettings& read = Make();
        if (safe)
            SafeReadObject(read, tree, cut);
        else
            ReadObject(read, cut);
        EXPECT_TRUE(m_Log.HasEntryContaining("RenderSettings: the stored render settings run past the end"));
        // Nothing of the cut form is kept: neither what was read before the cut nor what lay past it.
        EXPECT_EQ(read.GetFogMode(), FogMode::kExponentialSquared);
        // The source stored 4 bounces; 1 is the default.
        EXPECT_EQ(read.GetReflectionBounces(), 1);
    }
    m_Log.Clear();

    // "m_FogMode" stored as a float at its offset (after the aligned bool and the colour).
    int32_t storedMode = 0;
    // Offset 20 is 4 bytes for the aligned bool plus 16 for the colour. The assertion below proves
    // the offset before the bytes are overwritten: 2 is the exponential mode set above.
    std::memcpy(&storedMode, bytes.data() + 20, 4);
    ASSERT_EQ(storedMode, 2);
    const float asFloat = 3.0f;
    // The float takes the same four bytes as the integer did, so every later field keeps its
    // offset. Converted, 3.0 becomes mode 3; read as raw bits it would be a huge integer that is
    // no mode at all.
    std::memcpy(bytes.data() + 20, &asFloat, 4);
    TypeTreeNode* mode = FindNode(tree, "m_FogMode");
    ASSERT_NE(mode, nullptr);
    // The tree must say what the bytes now hold, since the safe read chooses its conversion by the
    // stored type's name.
    mode->m_TypeStrOffset = TypeTree_InternString(tree.GetData(), "float");
    RenderSettings& converted = Make();
    EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
    EXPECT_EQ(converted.GetFogMode(), FogMode::kExponentialSquared);
    // Lies well past the changed field, so it shows that the read stayed in step with the bytes.
    EXPECT_EQ(converted.GetReflectionBounces(), 4);
}

// Runs one settings object through the fog modes and checks the device values and the three
// keywords after each. The cases share the object, so each one also shows that nothing of the mode
// before it is left behind.
TEST_F(RenderSettingsTest, FogWritesItsParametersAndOneKeywordPerMode)
{
    struct Case
    {
        const char* what;
        bool fog;
        FogMode mode;
        float start, end, density;
        Vector4f expectedStart, expectedEnd, expectedDensity, expectedParams;
        int keyword; // 0: none
    };
    const float d = 0.2f;
    // In linear mode the last two parameters are -1 / (end - start) and end / (end - start): 10 to
    // 30 gives -0.05 and 1.5. Equal distances of 4 are first moved apart to 4 and 4.01, which
    // gives -100 and 401 instead of a division by zero. The exponential modes have 0 in both
    // places. With fog off, or on with mode 0, the distances are 10000 and 20000 and the density
    // and parameters are 0.
    const Case cases[] = {
        {"linear", true, FogMode::kLinear, 10.0f, 30.0f, d, Vector4f(10.0f), Vector4f(30.0f), Vector4f(d),
         Vector4f(d * 1.2011224f, d * 1.442695f, -1.0f / 20.0f, 30.0f / 20.0f), 1},
        {"linear, start = end after loading", true, FogMode::kLinear, 4.0f, 4.0f, d, Vector4f(4.0f),
         Vector4f(4.01f), Vector4f(d), Vector4f(d * 1.2011224f, d * 1.442695f, -100.0f, 401.0f), 1},
        {"exponential", true, FogMode::kExponential, 10.0f, 30.0f, d, Vector4f(10.0f), Vector4f(30.0f),
         Vector4f(d), Vector4f(d * 1.2011224f, d * 1.442695f, 0.0f, 0.0f), 2},
        {"exponential squared", true, FogMode::kExponentialSquared, 10.0f, 30.0f, d, Vector4f(10.0f),
         Vector4f(30.0f), Vector4f(d), Vector4f(d * 1.2011224f, d * 1.442695f, 0.0f, 0.0f), 3},
        {"on with mode 0", true, FogMode::kNone, 10.0f, 30.0f, d, Vector4f(10000.0f), Vector4f(20000.0f),
         Vector4f(0.0f), Vector4f(0.0f), 0},
        {"off", false, FogMode::kLinear, 10.0f, 30.0f, d, Vector4f(10000.0f), Vector4f(20000.0f), Vector4f(0.0f),
         Vector4f(0.0f), 0},
    };
    // Linear space is needed for the colour check below: in it the fog colour's channels must
    // arrive converted, with the alpha still at 0.75.
    ScopedActiveColorSpace space(1);
    RenderSettings& settings = MakeCurrent();
    settings.SetFogColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings.SetFogMode(c.mode);
        settings.SetLinearFogDistances(c.start, c.end);
        settings.SetFogDensity(c.density);
        // Setting the distances alone does not stand for loading; this is the step that moves the
        // end of the second case from 4 to 4.01.
        settings.CheckConsistency();
        // Cleared right before the call under test, so the changed flag can only come from
        // SetFogEnabled. From the second case to the fifth fog is already on, so the call has to
        // write the globals even when its own value stays the same.
        GetGfxDevice().ClearBuiltinParamsChanged();
        settings.SetFogEnabled(c.fog);
        EXPECT_TRUE(GetGfxDevice().AreBuiltinParamsChanged());
        ExpectVector(Builtin(kShaderVecFogStart), c.expectedStart, "quarn_FogStart");
        ExpectVector(Builtin(kShaderVecFogEnd), c.expectedEnd, "quarn_FogEnd");
        ExpectVector(Builtin(kShaderVecFogDensity), c.expectedDensity, "quarn_FogDensity");
        ExpectVector(Builtin(kShaderVecFogParams), c.expectedParams, "quarn_FogParams");
        // Written whether fog is on or off, linearised in linear space.
        ExpectVector(Builtin(kShaderVecFogColor),
                     Vector4f(GammaToLinearSpace(0.5f), GammaToLinearSpace(0.25f), 1.0f, 0.75f), "quarn_FogColor");
        // All three keywords are looked at for each case: the right one must be on, and the one of
        // the case before must have gone off. A keyword of 0 matches no mode and so expects all
        // three off.
        for (int mode = 1; mode <= 3; ++mode)
            EXPECT_EQ(FogKeyword(mode), mode == c.keyword) << mode;
    }
    const char* const names[3] = {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(GetShaderGlobalKeywordMap()->GetName(kFogKeywords[i]), names[i]);
}

// Takes one settings object through the skybox, custom, flat and trilight modes and compares the
// runtime probe with one worked out here. Setters are followed by UpdateAmbientProbe before each
// comparison, and values such as the intensity of 0.5 carry over from block to block.
TEST_F(RenderSettingsTest, AmbientProbeFollowsTheAmbientMode)
{
    // Above 1 on purpose: the cubemap path clamps, the analytic path does not.
    const ColorRGBAf sky(2.0f, 0.5f, 0.25f, 1.0f), equator(0.25f, 0.25f, 0.25f, 1.0f), ground(0.0f, 0.5f, 1.0f, 1.0f);
    // No coefficient is zero, so a scale applied to only part of the probe would show.
    SphericalHarmonicsL2 baked;
    for (int i = 0; i < 27; ++i)
        baked.m_Coefficients[i] = 0.1f + 0.01f * static_cast<float>(i);
    Material& skyMaterial = MakeMaterial();
    RenderSettings& settings = MakeCurrent();
    settings.SetAmbientColors(sky, equator, ground);
    settings.SetAmbientProbe(baked);
    settings.SetAmbientIntensity(0.5f);

    // Skybox mode with a material: the baked probe times the linearised intensity.
    settings.SetSkyboxMaterial(&skyMaterial);
    settings.SetAmbientMode(AmbientMode::kSkybox);
    settings.UpdateAmbientProbe();
    for (int i = 0; i < 27; ++i)
        EXPECT_NEAR(settings.GetRuntimeAmbientProbe().m_Coefficients[i],
                    baked.m_Coefficients[i] * GammaToLinearSpace(0.5f), 1e-6f);
    // Custom mode ignores the intensity.
    settings.SetAmbientMode(AmbientMode::kCustom);
    settings.UpdateAmbientProbe();
    // Exact equality is possible because the baked probe is taken over without any arithmetic.
    EXPECT_EQ(settings.GetRuntimeAmbientProbe(), baked);

    // Flat, and skybox mode without a material: the linearised sky colour in the constant terms.
    SphericalHarmonicsL2 flat;
    // The expected probe holds no trace of the intensity, although it is still 0.5: the plain
    // colour path does not apply it.
    flat.AddAmbientLight(Linear(sky));
    for (bool skyboxWithoutMaterial : {false, true})
    {
        SCOPED_TRACE(skyboxWithoutMaterial ? "skybox without a material" : "flat");
        settings.SetSkyboxMaterial(nullptr);
        settings.SetAmbientMode(skyboxWithoutMaterial ? AmbientMode::kSkybox : AmbientMode::kFlat);
        settings.UpdateAmbientProbe();
        EXPECT_EQ(settings.GetRuntimeAmbientProbe(), flat);
        // The constant term of a channel is the colour value itself, with no further factor, and a
        // red of 2 is not cut to 1.
        EXPECT_NEAR(settings.GetRuntimeAmbientProbe().Get(0, 0), GammaToLinearSpace(2.0f), 1e-5f);
    }

    // Trilight, analytic: the equator as ambient, the sky and ground differences as lights from
    // above and below; linear in each colour, so the sky's red of 2 counts fully.
    settings.SetAmbientMode(AmbientMode::kTrilight);
    settings.SetUseRadianceAmbientProbe(true);
    settings.UpdateAmbientProbe();
    // Unit lights from above and below give the weight of each coefficient. They are white, so the
    // red channel read in the loop serves all three channels.
    SphericalHarmonicsL2 up, down;
    up.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(1, 1, 1, 1));
    down.AddDirectionalLight(Vector3f(0, -1, 0), ColorRGBAf(1, 1, 1, 1));
    const ColorRGBAf ls = Linear(sky), le = Linear(equator), lg = Linear(ground);
    const float skyMinusEquator[3] = {ls.r - le.r, ls.g - le.g, ls.b - le.b};
    const float groundMinusEquator[3] = {lg.r - le.r, lg.g - le.g, lg.b - le.b};
    const float equatorChannels[3] = {le.r, le.g, le.b};
    for (int channel = 0; channel < 3; ++channel)
        for (int k = 0; k < 9; ++k)
        {
            // The equator enters only the constant term, as it comes equally from all directions.
            // Where the sky equals the equator its difference is 0 and the light from above adds
            // nothing.
            const float expected = (k == 0 ? equatorChannels[channel] : 0.0f) +
                                   skyMinusEquator[channel] * up.Get(0, k) + groundMinusEquator[channel] * down.Get(0, k);
            EXPECT_NEAR(settings.GetRuntimeAmbientProbe().Get(channel, k), expected, 1e-5f) << channel << " " << k;
        }

    // Trilight from six faces: uniform faces give, per face, the basis integrated over the face;
    // over the whole sphere the constant term is the colour (Y00 squared over 4 pi is 1), so equal
    // colours give a constant probe, and the sky's red is clamped to 1 (then quantised to 8 bits).
    settings.SetUseRadianceAmbientProbe(false);
    settings.SetAmbientColors(equator, equator, equator);
    settings.UpdateAmbientProbe();
    // The level the faces can hold after rounding to 8 bits. A linear value of 0.0509, for
    // example, times 255 is about 12.98, rounds to 13 and comes back as 13 / 255, or about 0.051.
    const float level = static_cast<float>(static_cast<int>(GammaToLinearSpace(0.25f) * 255.0f + 0.5f)) / 255.0f;
    for (int channel = 0; channel < 3; ++channel)
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(settings.GetRuntimeAmbientProbe().Get(channel, k), k == 0 ? level : 0.0f, 2e-3f)
                << channel << " " << k;
    settings.SetAmbientColors(sky, equator, ground);
    settings.UpdateAmbientProbe();
    // A copy, because the next update overwrites the runtime probe and this result is needed until
    // the end of the test.
    const SphericalHarmonicsL2 clamped = settings.GetRuntimeAmbientProbe();
    settings.SetAmbientColors(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), equator, ground);
    settings.UpdateAmbientProbe();
    // A sky red of 1 must give the same probe as the red of 2 before it, which shows that the
    // faces clamp at 1.
    EXPECT_EQ(settings.GetRuntimeAmbientProbe(), clamped);
    // Only +Y and -Y differ: no x or z terms, and the y term's sign follows sky against ground.
    for (int channel = 0; channel < 3; ++channel)
    {
        // Coefficients 2 and 3 are the z and x terms; coefficient 1 is the y term.
        EXPECT_NEAR(clamped.Get(channel, 2), 0.0f, 1e-5f);
        EXPECT_NEAR(clamped.Get(channel, 3), 0.0f, 1e-5f);
    }
    // Multiplying by the same term of a light from above makes the check independent of the basis
    // function's sign: the product is positive when more light comes from above. Red is clamped to
    // 1 in the sky and is 0 in the ground, while blue is 0.25 against 1.
    EXPECT_GT(clamped.Get(0, 1) * up.Get(0, 1), 0.0f); // red: the sky is brighter than the ground
    EXPECT_LT(clamped.Get(2, 1) * up.Get(0, 1), 0.0f); // blue: the ground is brighter
    // The test's projection of the six faces: +X and -X the equator, +Y the sky, -Y the ground, +Z
    // and -Z the equator, each 2 x 2 texels of the linearised colour clamped to 8 bits (A, R, G, B).
    {
        // One face of the expected cubemap: its colour, the direction it faces and the two axes
        // along its texel columns and rows. The order of the array below matters, because the
        // index is passed on as the face number.
        struct Face
        {
            ColorRGBAf color;
            Vector3f direction, u, v;
        };
        const Face faces[6] = {
            {le, Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0)},
            {le, Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
            {ls, Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
            {lg, Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)},
            {le, Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, -1, 0)},
            {le, Vector3f(0, 0, -1), Vector3f(-1, 0, 0), Vector3f(0, -1, 0)},
        };
        // Clamps first and rounds afterwards, since a value outside 0 to 1 does not fit into a
        // byte: 2.0 becomes 255, and 0.5 becomes 128.
        auto byte = [](float v) { return static_cast<uint8_t>(std::min(1.0f, std::max(0.0f, v)) * 255.0f + 0.5f); };
        SphericalHarmonicsL2 expected;
        // The six projections below add to this probe one after another, so it must start from
        // zero.
        expected.Clear();
        for (int face = 0; face < 6; ++face)
        {
            const ColorRGBAf& c = faces[face].color;
            uint8_t texels[16];
            for (int i = 0; i < 4; ++i)
            {
                // Alpha comes first in each texel's four bytes, to match the format passed below.
                texels[i * 4 + 0] = byte(c.a);
                texels[i * 4 + 1] = byte(c.r);
                texels[i * 4 + 2] = byte(c.g);
                texels[i * 4 + 3] = byte(c.b);
            }
            // The 8 is the length of a row in bytes: two texels of four bytes each.
            ProjectCubemapFaceToSH(expected, ImageReference{kTexFormatARGB32, 2, 2, 8, texels}, face, faces[face].u,
                                   faces[face].v, faces[face].direction, false);
        }
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(clamped.m_Coefficients[i], expected.m_Coefficients[i], 1e-6f) << i;
    }
    // A stored NaN counts as 0 in the faces.
    settings.SetAmbientColors(ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.25f, 1.0f), equator, ground);
    settings.UpdateAmbientProbe();
    const SphericalHarmonicsL2 withNaN = settings.GetRuntimeAmbientProbe();
    settings.SetAmbientColors(ColorRGBAf(0.0f, 0.5f, 0.25f, 1.0f), equator, ground);
    settings.UpdateAmbientProbe();
    // A NaN that reached the probe would fail this by itself, as NaN never compares equal.
    EXPECT_EQ(withNaN, settings.GetRuntimeAmbientProbe());
}

// Checks the ambient globals in both colour spaces: gamma space passes the stored colours through,
// linear space converts their channels. The alpha stays as stored in both.
TEST_F(RenderSettingsTest, AmbientGlobalsAreTheStoredColoursLinearisedInLinearSpace)
{
    const ColorRGBAf sky(0.5f, 0.25f, 0.75f, 0.8f), shadow(0.2f, 0.4f, 0.6f, 1.0f);
    for (int32_t space : {0, 1})
    {
        SCOPED_TRACE(space);
        ScopedActiveColorSpace scoped(space);
        RenderSettings& settings = MakeCurrent();
        settings.SetAmbientColors(sky, ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f), ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f));
        settings.SetSubtractiveShadowColor(shadow);
        // With the flag cleared here, only the setup call can raise it again.
        GetGfxDevice().ClearBuiltinParamsChanged();
        settings.SetupAmbientShaderGlobals();
        EXPECT_TRUE(GetGfxDevice().AreBuiltinParamsChanged());
        // Space 1 is linear and 0 is gamma.
        const ColorRGBAf s = space == 1 ? Linear(sky) : sky;
        // Half the sky colour, halved after the conversion and with the alpha included: 0.8
        // becomes 0.4. Halving before the conversion would give other values in linear space.
        ExpectVector(Builtin(kShaderVecLightModelAmbient), Vector4f(s.r * 0.5f, s.g * 0.5f, s.b * 0.5f, 0.4f),
                     "glstate_lightmodel_ambient");
        ExpectVector(Builtin(kShaderVecAmbientSky), Vector4f(s.r, s.g, s.b, s.a), "quarn_AmbientSky");
        const ColorRGBAf g = space == 1 ? Linear(ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f)) : ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f);
        ExpectVector(Builtin(kShaderVecAmbientGround), Vector4f(g.r, g.g, g.b, g.a), "quarn_AmbientGround");
        const ColorRGBAf sh = space == 1 ? Linear(shadow) : shadow;
        ExpectVector(Builtin(kShaderVecShadowColor), Vector4f(sh.r, sh.g, sh.b, sh.a), "quarn_ShadowColor");
        // No skybox material is set, so the indirect specular colour is still its default, black
        // with an alpha of 1.
        ExpectVector(Builtin(kShaderVecIndirectSpecColor), Vector4f(0, 0, 0, 1), "quarn_IndirectSpecColor");
    }
}

// Two settings objects exist, as with two loaded scenes, and only the one in the manager slot may
// touch the device and the keywords. The other must keep its values to itself until it takes the
// slot.
TEST_F(RenderSettingsTest, OnlyTheActiveScenesSettingsWriteGlobals)
{
    RenderSettings& active = MakeCurrent();
    // Writes the values for fog turned off, among them the start distance of 10000 that must
    // survive everything done to the other settings below.
    active.SetFogEnabled(false);
    ASSERT_FALSE(FogKeyword(1));
    RenderSettings& additive = Make();
    additive.SetFogMode(FogMode::kLinear);
    additive.SetLinearFogDistances(1.0f, 2.0f);
    additive.SetFogEnabled(true); // sets its field; applies nothing while not current
    // Applying directly and waking after a load are the other two ways that could write the
    // globals; neither may do so while the settings are outside the slot.
    additive.ApplySettings();
    additive.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_FALSE(FogKeyword(1));
    ExpectVector(Builtin(kShaderVecFogStart), Vector4f(10000.0f), "quarn_FogStart while not active");

    // Its scene becomes the active one: the scene manager has put it into the slot.
    SetManagerInContext(kRenderSettingsSlot, &additive);
    // The slot has to be changed before the callback runs, as the settings write only while they
    // are the current ones. The fog fields set earlier take effect now, without being set again.
    GetGlobalCallbacks().activeSceneChanged.Invoke(nullptr, nullptr);
    EXPECT_TRUE(FogKeyword(1));
    ExpectVector(Builtin(kShaderVecFogStart), Vector4f(1.0f), "quarn_FogStart once active");

    // The light defaults and the halo fall-off reach the shared pass context.
    const ShaderPropertySheet& sheet = GetShaderPassContext()->properties;
    // An index of 0 or more means that the sheet holds the property; only its presence is checked,
    // not its value.
    EXPECT_GE(sheet.FindPropertyIndex(FastPropertyName::ToID("_LightPos"), ShaderPropertyKind::Vector), 0);
    EXPECT_GE(sheet.FindPropertyIndex(FastPropertyName::ToID("_HaloFalloff"), ShaderPropertyKind::Texture), 0);
}

// Checks that the colour stays black without a skybox material and otherwise comes from the
// constant terms of the baked probe times the reflection intensity, with that intensity as the
// alpha.
TEST_F(RenderSettingsTest, SkyboxMaterialSetsTheIndirectSpecularColourFromTheBakedProbe)
{
    SphericalHarmonicsL2 baked;
    baked.Get(0, 0) = 0.5f;
    baked.Get(1, 0) = 0.25f;
    baked.Get(2, 0) = 0.125f;
    Material& sky = MakeMaterial();
    for (int32_t space : {0, 1})
    {
        SCOPED_TRACE(space);
        ScopedActiveColorSpace scoped(space);
        RenderSettings& settings = MakeCurrent();
        settings.SetAmbientProbe(baked);
        settings.SetReflectionIntensity(0.5f);
        // Applied once before the material is set, so that the change after the second call can
        // only come from the material.
        settings.ApplySettings();
        ExpectColor(settings.GetIndirectSpecularColor(), ColorRGBAf(0, 0, 0, 1), "without a skybox");
        settings.SetSkyboxMaterial(&sky);
        settings.ApplySettings();
        // The probe holds linear values, so gamma space needs them converted. Red is 0.5 x 0.5 =
        // 0.25 before the conversion.
        const auto convert = [space](float v) { return space == 0 ? LinearToGammaSpace(v) : v; };
        ExpectColor(settings.GetIndirectSpecularColor(),
                    ColorRGBAf(convert(0.25f), convert(0.125f), convert(0.0625f), 0.5f), "with a skybox");
    }
}

// Covers the three sources of the sky's sun in turn: none at all, the brightest directional light
// when no sun is stored, and the stored sun even when it is the dimmer one.
TEST_F(RenderSettingsTest, TheSkySeesTheSunFromItsBackwardAxisWithItsFinalColour)
{
    static const char* const kLightComponents[] = {"Transform", "Light", nullptr};
    auto makeSun = [this](const char* name, const Quaternionf& rotation, float intensity) -> Light& {
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kLightComponents);
        m_Made.push_back(&gameObject);
        gameObject.QueryTransform()->SetRotation(rotation);
        Light& light = *gameObject.QueryComponent<Light>();
        light.SetType(LightType::kDirectional);
        light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
        light.SetIntensity(intensity);
        // The final colour is compared further down, so it must be worked out from the type,
        // colour and intensity just set.
        GetLightManagerPtr()->EnsureLightUpToDate(light);
        return light;
    };
    RenderSettings& settings = MakeCurrent();
    Camera& camera = MakeCamera("Sky");
    GfxDevice& device = GetGfxDevice();
    SetupSkyboxSun(camera, device);
    ExpectVector(Builtin(kShaderVecWorldSpaceLightPos0), Vector4f(0, 0, -1, 0), "no sun: direction");
    ExpectVector(Builtin(kShaderVecLightColor0Forward), Vector4f(0.0f), "no sun: colour");

    // A quarter turn about +X turns the backward axis (0, 0, -1) to (0, 1, 0).
    const float s = std::sqrt(0.5f);
    Light& bright = makeSun("bright", Quaternionf(s, 0, 0, s), 2.0f);
    // A quarter turn about +Y, which takes the backward axis (0, 0, -1) to (-1, 0, 0). The two
    // lights thus point in clearly different directions and cannot be mistaken for each other.
    Light& dim = makeSun("dim", Quaternionf(0, s, 0, s), 0.5f);
    // The order matters: the bright light is checked while no sun is stored, and storing the dim
    // one afterwards must outrank it.
    for (Light* light : {&bright, &dim})
    {
        SCOPED_TRACE(light == &bright ? "the brightest light" : "the stored sun");
        if (light == &dim)
            settings.SetStoredSun(&dim);
        // Filled with ones first, so that the zeros expected below prove that the call cleared the
        // slot.
        device.SetBuiltinParamVector(kShaderVecLightColor0 + 3, Vector4f(1.0f));
        SetupSkyboxSun(camera, device);
        const Vector3f back = light->GetGameObject().QueryTransform()->TransformDirection(Vector3f(0, 0, -1));
        ExpectVector(Builtin(kShaderVecWorldSpaceLightPos0), Vector4f(back.x, back.y, back.z, 0.0f), "direction");
        const ColorRGBAf color = light->GetLightData().m_FinalColor;
        ExpectVector(Builtin(kShaderVecLightColor0Forward), Vector4f(color.r, color.g, color.b, color.a), "colour");
        ExpectVector(Builtin(kShaderVecLightColor0 + 3), Vector4f(0.0f), "vertex lights cleared");
    }
    ExpectVector(Builtin(kShaderVecWorldSpaceLightPos0), Vector4f(-1, 0, 0, 0), "the stored sun's backward axis");
    // The final colour includes the intensity and is not cut at 1, so the colour comparison above
    // also covers values beyond that range.
    EXPECT_GT(bright.GetLightData().m_FinalColor.r, 1.0f);
}

// The camera draws its sky through the hook the start-up installs, with the render settings' sky material
// and itself, between its skybox events; with no hook it draws no sky and runs neither event.
TEST_F(RenderSettingsTest, TheCameraDrawsItsSkyThroughTheSkyHookBetweenItsSkyboxEvents)
{
    // Static because the hook is a plain function pointer, which only a lambda without captures
    // converts to. It is emptied at the start, as its contents outlive a single run of the test.
    static std::vector<std::pair<const Material*, const Camera*>> s_Drawn;
    s_Drawn.clear();
    // Kept to be put back below. The hook is global, and later tests would otherwise draw their
    // sky with the recorder or not at all.
    const SkyboxDraw installed = GetSkyboxDraw();
    EXPECT_EQ(installed, &RenderSkybox) << "the start-up installs the sky's drawing";
    RenderSettings& settings = MakeCurrent();
    Material& sky = MakeMaterial();
    settings.SetSkyboxMaterial(&sky);
    Camera& camera = MakeCamera("Sky");
    RenderingCommandBuffer before;
    RenderingCommandBuffer after;
    camera.AddCommandBuffer(kCameraEventBeforeSkybox, &before);
    camera.AddCommandBuffer(kCameraEventAfterSkybox, &after);
    SetSkyboxDraw([](Material* material, const Camera& drawn) { s_Drawn.emplace_back(material, &drawn); });
    // Drawn once with the recorder and once with no hook. A single record and an execution count
    // of 1 for both buffers then show that the second call drew nothing and ran neither event.
    camera.RenderSkybox();
    SetSkyboxDraw(nullptr);
    camera.RenderSkybox();
    // Put back before the first assertion that can end the test early, so a failure does not leave
    // the hook empty.
    SetSkyboxDraw(installed);
    // The buffers are local to this test, so the camera must let go of them before they go out of
    // scope.
    camera.RemoveAllCommandBuffers();
    ASSERT_EQ(s_Drawn.size(), 1u);
    EXPECT_EQ(s_Drawn[0].first, &sky);
    EXPECT_EQ(s_Drawn[0].second, &camera);
    EXPECT_EQ(before.GetExecutionCount(), 1u);
    EXPECT_EQ(after.GetExecutionCount(), 1u);
}

// The reflection probes hear of the default reflection the current settings apply only while the
// camera class has installed their sink.
class RenderSettingsHooksTest : public CameraTest
{
protected:
    void TearDown() override
    {
        // Emptied before the settings are destroyed, so the slot does not keep a dangling pointer.
        SetManagerInContext(kRenderSettingsSlot, nullptr);
        // Still null when the test stops before it has made its settings.
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
        CameraTest::TearDown();
    }
    RenderSettings* m_Settings = nullptr;
};

// Follows one value, the reflection intensity, through three states: sink installed, sink removed
// and sink installed again. The reflection probes exist outside this test, so their values are
// saved first and put back at the end.
TEST_F(RenderSettingsHooksTest, TheCameraClassHandsTheDefaultReflectionToTheReflectionProbes)
{
    ReflectionProbes* probes = GetReflectionProbes();
    ASSERT_NE(probes, nullptr);
    const int32_t savedTexture = probes->GetDefaultReflection();
    const float savedIntensity = probes->GetDefaultReflectionIntensity();
    m_Settings = Object::Produce<RenderSettings>();
    m_Settings->Reset();
    SetManagerInContext(kRenderSettingsSlot, m_Settings);

    m_Settings->SetReflectionIntensity(0.5f);
    m_Settings->ApplySettings();
    EXPECT_FLOAT_EQ(probes->GetDefaultReflectionIntensity(), 0.5f);
    // Takes the sink away. The settings can still be applied, but the probes keep the 0.5 they
    // heard last and do not get the 0.25.
    Camera::CleanupClass();
    m_Settings->SetReflectionIntensity(0.25f);
    m_Settings->ApplySettings();
    EXPECT_FLOAT_EQ(probes->GetDefaultReflectionIntensity(), 0.5f);
    // Installs the sink again, for this test and for those after it. The settings are then applied
    // once more to hand over the 0.25 set while it was missing.
    Camera::InitializeClass();
    m_Settings->ApplySettings();
    EXPECT_FLOAT_EQ(probes->GetDefaultReflectionIntensity(), 0.25f);

    probes->SetDefaultReflection(savedTexture, savedIntensity);
}
