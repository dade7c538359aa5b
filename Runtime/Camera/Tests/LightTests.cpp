// Lights: the stored form and its older versions, the consistency clamps and cookie rules, the
// manager's order and listeners, the shared record's derived values and copy on write, the light
// maths, and light culling into a camera's cull results.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/ForwardLights.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/LightData/LightUtil.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace LightTests
{

// Fixture with two lists of what a test creates: lights on game objects go into m_Made as their
// game objects, while loose lights and textures go into m_Objects, which this class destroys
// itself. A test that destroys one of them early must take it off its list first.
class LightTest : public CameraTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Objects.clear();
        CameraTest::TearDown();
    }

    // Creates an active game object with a light, places it, sets the type and then brings the
    // light's record up to date, so a test can read position and derived values at once. The light
    // joins the manager's list, so the order of these calls is the order the manager tests see.
    Light& MakeLight(const char* name, LightType type, const Vector3f& position = Vector3f(0, 0, 0),
                     const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kLightObjectComponents);
        m_Made.push_back(&gameObject);
        gameObject.QueryTransform()->SetPositionAndRotation(position, rotation);
        Light& light = *gameObject.QueryComponent<Light>();
        light.SetType(type);
        // Moving a transform does not by itself refresh the light's record. Without this call the
        // record would still hold the position from before the placement above.
        GetLightManagerPtr()->EnsureLightUpToDate(light);
        return light;
    }
    // A reset light on no game object, for reading stored data into.
    Light& MakeLooseLight()
    {
        Light* light = Object::Produce<Light>();
        light->Reset();
        // A loose light has no game object that would take it along when it is destroyed, so the
        // fixture has to remember it.
        m_Objects.push_back(light);
        return *light;
    }
    Texture2D& MakeTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0);
        m_Objects.push_back(texture);
        return *texture;
    }
    // Counts all errors logged since the log was last cleared, not those of the latest call. Tests
    // therefore compare running totals, as the cookie test does with 0, then 1, then still 1.
    size_t Errors() const
    {
        size_t count = 0;
        // The mode is a set of bits, so the error bit is masked out instead of comparing the whole
        // value.
        for (const auto& entry : m_Log.GetEntries())
            count += (entry.mode & kModeError) != 0 ? 1 : 0;
        return count;
    }

    std::vector<Object*> m_Objects;
};

// Lists the root's direct children as "name:type" in stored order. It steps from sibling to
// sibling and never goes down, so the fields inside m_Shadows or m_BakingOutput do not appear.
std::vector<std::string> TopFields(const TypeTree& tree)
{
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    return fields;
}

// Returns the first node with this name at this depth, or null if there is none. Level 1 is a
// direct field of the light and level 2 a field inside one of those. The pointer leads into the
// tree's own node array, so a caller can change the stored version through it.
TypeTreeNode* FindNode(TypeTree& tree, int level, const char* name)
{
    TypeTreeData& data = tree.GetData();
    for (TypeTreeNode& node : data.m_Nodes)
        if (node.m_Level == level && std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), name) == 0)
            return &node;
    return nullptr;
}

// Walks the manager's linked list from front to back and copies the pointers, so a test can
// compare the whole order with one expected vector.
std::vector<Light*> ManagerOrder()
{
    std::vector<Light*> order;
    const List<Light>& lights = GetLightManagerPtr()->GetLights();
    for (ListNode<Light>* node = lights.Front(); node != nullptr; node = lights.Next(*node))
        order.push_back(node->GetData());
    return order;
}

// Writes down each call as a word and the game object's name, which lets a test check kind, light
// and order together. The name is read inside the callback, so a removed light must still be on
// its game object when the call arrives.
class RecordingListener : public LightManager::LightListener
{
public:
    void OnLightAdded(Light& light) override { events.push_back(std::string("added ") + light.GetGameObject().GetName()); }
    void OnLightRemoved(Light& light) override { events.push_back(std::string("removed ") + light.GetGameObject().GetName()); }
    void OnLightChanged(Light& light) override { events.push_back(std::string("changed ") + light.GetGameObject().GetName()); }
    std::vector<std::string> events;
};

// A rotation turning +Z (the light's forward axis) onto the axis.
Quaternionf FacingDown()
{
    // The sine and cosine of 45 degrees are both sqrt(0.5), and a quaternion holds half the angle,
    // so this is a turn of 90 degrees about X.
    const float s = std::sqrt(0.5f);
    return Quaternionf(s, 0.0f, 0.0f, s); // +Z to -Y
}

TEST_F(LightTest, StoredFormHoldsTheFieldsInOrderAndRoundTripsThroughBothReaders)
{
    // The checks that follow pin the defaults first: intensity 1, range 10 and all culling bits
    // set. The setters then move the fields away from them, so a field that a reader skipped would
    // show up as its default.
    Light& source = MakeLight("source", LightType::kSpot);
    EXPECT_FLOAT_EQ(source.GetIntensity(), 1.0f);
    EXPECT_FLOAT_EQ(source.GetRange(), 10.0f);
    EXPECT_NEAR(source.GetInnerSpotAngle(), 21.802f, 1e-3f);
    EXPECT_EQ(source.GetCullingMask(), 0xFFFFFFFFu);
    source.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    source.SetIntensity(2.5f);
    source.SetRange(7.0f);
    source.SetSpotAngle(45.0f);
    source.SetCullingMask(0x0Fu);
    source.SetShadowType(2);
    source.SetColorTemperature(4000.0f, true);
    source.SetBoundingSphereOverride(Vector4f(1, 2, 3, 4), true);

    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    // The root node carries the light's own version. The older-version tests overwrite this number
    // to make a current stream pass for an old one.
    EXPECT_EQ(tree.GetData().m_Nodes[0].m_Version, 9);
    EXPECT_EQ(TopFields(tree),
              (std::vector<std::string>{
                  "m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Type:int", "m_Color:ColorRGBA",
                  "m_Intensity:float", "m_Range:float", "m_SpotAngle:float", "m_InnerSpotAngle:float",
                  "m_CookieSize:float", "m_Shadows:ShadowSettings", "m_Cookie:PPtr<Texture>", "m_DrawHalo:bool",
                  "m_BakingOutput:LightBakingOutput", "m_Flare:PPtr<Flare>", "m_RenderMode:int",
                  "m_CullingMask:BitField", "m_RenderingLayerMask:unsigned int", "m_Lightmapping:int",
                  "m_LightShadowCasterMode:int", "m_AreaSize:Vector2f", "m_BounceIntensity:float",
                  "m_ColorTemperature:float", "m_UseColorTemperature:bool", "m_BoundingSphereOverride:Vector4f",
                  "m_UseBoundingSphereOverride:bool"}));
    // The nested baking output has a version of its own, apart from the light's 9.
    EXPECT_EQ(FindNode(tree, 1, "m_BakingOutput")->m_Version, 2);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // Both readers get the same bytes and a fresh light each, so the second pass cannot succeed on
    // values left by the first. The safe reader matches fields through the type tree; the streamed
    // one takes them in order.
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "safe read" : "streamed read");
        Light& read = MakeLooseLight();
        // The converting reader stops after the last field, before its alignment.
        EXPECT_EQ(safe ? SafeReadObject(read, tree, bytes) + 3 : ReadObject(read, bytes), bytes.size());
        EXPECT_EQ(read.GetType(), LightType::kSpot);
        EXPECT_EQ(read.GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        EXPECT_FLOAT_EQ(read.GetIntensity(), 2.5f);
        EXPECT_FLOAT_EQ(read.GetRange(), 7.0f);
        EXPECT_FLOAT_EQ(read.GetSpotAngle(), 45.0f);
        EXPECT_EQ(read.GetCullingMask(), 0x0Fu);
        EXPECT_EQ(read.GetShadowType(), 2);
        EXPECT_TRUE(read.GetLightData().m_UseColorTemperature);
        EXPECT_EQ(read.GetLightData().m_BoundingSphereOverride, Vector4f(1, 2, 3, 4));
    }
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(LightTest, OlderStoredVersionsReadIntoTheCurrentFields)
{
    struct Case
    {
        int16_t version;
        bool linear;
        LightType type;
        float intensity, range, spotAngle, inner, cookieSize, temperature;
    };
    // In linear colour space the doubled intensity of 1.6 is also converted with
    // LinearToGammaSpace; in gamma space the plain 1.6 is expected.
    const float doubledLinear = LinearToGammaSpace(2.0f * 0.8f);
    // The stored values are the same in all rows, and going down the versions adds one conversion
    // after another. Version 8 recomputes the inner angle from the spot angle, 7 replaces the
    // stored 5000 by 6570, 5 doubles the intensity, and 2 turns the cookie size 3 into 80, twice
    // the spot angle of 40. The rectangle row ends with a range of about 25.22 instead of the
    // stored 12.
    const Case cases[] = {
        {9, false, LightType::kSpot, 0.8f, 12.0f, 40.0f, 5.0f, 3.0f, 5000.0f},
        {8, false, LightType::kSpot, 0.8f, 12.0f, 40.0f, SharedLightData::DefaultInnerSpotAngle(40.0f), 3.0f, 5000.0f},
        {7, false, LightType::kSpot, 0.8f, 12.0f, 40.0f, SharedLightData::DefaultInnerSpotAngle(40.0f), 3.0f, 6570.0f},
        {5, false, LightType::kSpot, 1.6f, 12.0f, 40.0f, SharedLightData::DefaultInnerSpotAngle(40.0f), 3.0f, 6570.0f},
        {5, true, LightType::kSpot, doubledLinear, 12.0f, 40.0f, SharedLightData::DefaultInnerSpotAngle(40.0f), 3.0f,
         6570.0f},
        {2, false, LightType::kSpot, 1.6f, 12.0f, 40.0f, SharedLightData::DefaultInnerSpotAngle(40.0f), 80.0f, 6570.0f},
        // A rectangle light's range from its intensity and size: sqrt(0.8 / 0.005 - 1) x (4 x 0.5).
        {8, false, LightType::kRectangle, 0.8f, std::sqrt(0.8f / 0.005f - 1.0f) * 2.0f, 40.0f,
         SharedLightData::DefaultInnerSpotAngle(40.0f), 3.0f, 5000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << (c.linear ? " linear" : ""));
        // The colour space has to be active while the light is read, because the version 5
        // conversion gives different intensities in the two spaces.
        ScopedActiveColorSpace space(c.linear ? 1 : 0);
        Light& source = MakeLooseLight();
        // The fields are written straight into the record to get past the setters. On a rectangle
        // light, for example, setting the range and area size through them gives a range that
        // includes the size, not the plain 12 wanted here.
        SharedLightData& d = source.GetWritableLightData();
        d.m_Type = static_cast<int32_t>(c.type);
        d.m_Intensity = 0.8f;
        d.m_Range = 12.0f;
        d.m_SpotAngle = 40.0f;
        d.m_InnerSpotAngle = 5.0f;
        d.m_CookieSize = 3.0f;
        d.m_ColorTemperature = 5000.0f;
        d.m_AreaSize = Vector2f(3.0f, 4.0f);
        TypeTree tree(kMemTempAlloc);
        GenerateObjectTree(source, tree);
        // Only the version number changes. The bytes keep the current layout with all fields
        // present, so the differences read back come from the conversions by version and not from
        // absent fields.
        tree.GetData().m_Nodes[0].m_Version = c.version;
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        Light& read = MakeLooseLight();
        EXPECT_EQ(SafeReadObject(read, tree, bytes) + 3, bytes.size());
        const SharedLightData& r = read.GetLightData();
        // The tolerances allow for the conversions' rounding; the cookie size and temperature are
        // either kept or replaced by a plain number, so they are compared more tightly.
        EXPECT_NEAR(r.m_Intensity, c.intensity, 1e-5f);
        EXPECT_NEAR(r.m_Range, c.range, 1e-4f);
        EXPECT_NEAR(r.m_InnerSpotAngle, c.inner, 1e-4f);
        EXPECT_FLOAT_EQ(r.m_CookieSize, c.cookieSize);
        EXPECT_FLOAT_EQ(r.m_ColorTemperature, c.temperature);
    }
}

TEST_F(LightTest, OlderBakeFormsBecomeTheBakingOutput)
{
    // Version 6 and older kept one "m_ActuallyLightmapped" flag (stored here in place of the last bool).
    for (bool lightmapped : {false, true})
    {
        SCOPED_TRACE(lightmapped);
        Light& source = MakeLooseLight();
        // The override's bool stands in for the old flag, since both are stored as one byte. Its
        // sphere is all zeros and plays no part in the check.
        source.SetBoundingSphereOverride(Vector4f(0, 0, 0, 0), lightmapped);
        TypeTree tree(kMemTempAlloc);
        GenerateObjectTree(source, tree);
        tree.GetData().m_Nodes[0].m_Version = 6;
        // The safe reader looks fields up by name, so renaming the node is enough to make the
        // bytes read as the old flag. ASSERT stops the test if the field was not found, as the
        // read would then prove nothing.
        ASSERT_TRUE(RenameStoredField(tree, 1, "m_UseBoundingSphereOverride", "m_ActuallyLightmapped"));
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        Light& read = MakeLooseLight();
        SafeReadObject(read, tree, bytes);
        const LightBakingOutput& output = read.GetBakingOutput();
        EXPECT_EQ(output.isBaked, lightmapped);
        // A set flag becomes bake type 2 and a clear one 4, while isBaked repeats the flag itself.
        EXPECT_EQ(output.lightmapBakeMode.lightmapBakeType, lightmapped ? 2 : 4);
        EXPECT_EQ(output.probeOcclusionLightIndex, -1);
    }
    // The baking output's version 1 kept a bake mask.
    struct MaskCase
    {
        int32_t mask;
        int32_t bakeType, mixedMode;
        bool baked;
    };
    // Each row gives a stored mask and the bake type, mixed mode and baked state it must become.
    // The first two rows differ by the bit 0x20000 alone, which changes 4 and 2 into 1 and 0. A
    // mask of 0 is the one case that is not baked.
    const MaskCase masks[] = {
        {1 | 0x20000, 1, 0, true}, {1, 4, 2, true}, {2, 2, 2, true}, {4, 1, 1, true}, {8, 1, 2, true}, {0, 4, 2, false},
    };
    for (const MaskCase& m : masks)
    {
        SCOPED_TRACE(m.mask);
        Light& source = MakeLooseLight();
        LightBakingOutput stored;
        stored.occlusionMaskChannel = m.mask; // written where version 1 kept its mask
        source.SetBakingOutput(stored);
        TypeTree tree(kMemTempAlloc);
        GenerateObjectTree(source, tree);
        // Only the nested node is made old here; the light itself stays at its current version, so
        // the conversion under test is that of the baking output.
        FindNode(tree, 1, "m_BakingOutput")->m_Version = 1;
        ASSERT_TRUE(RenameStoredField(tree, 2, "occlusionMaskChannel", "lightmapBakeMask"));
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        Light& read = MakeLooseLight();
        SafeReadObject(read, tree, bytes);
        const LightBakingOutput& output = read.GetBakingOutput();
        EXPECT_EQ(output.lightmapBakeMode.lightmapBakeType, m.bakeType);
        EXPECT_EQ(output.lightmapBakeMode.mixedLightingMode, m.mixedMode);
        EXPECT_EQ(output.isBaked, m.baked);
        // The renamed field means that the stream has no occlusion channel. The channel must then
        // be -1 and must not pick up the mask's number.
        EXPECT_EQ(output.occlusionMaskChannel, -1);
    }
}

TEST_F(LightTest, ACutStoredLightIsALoadErrorAndKeepsTheDefaults)
{
    Light& source = MakeLooseLight();
    // Intensity 3 and range 4 differ from the defaults 1 and 10, so a partly filled light would be
    // noticed at the end of the test.
    source.SetIntensity(3.0f);
    source.SetRange(4.0f);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // Keeps the first half of the bytes, so the stream ends in the middle of the light's fields.
    bytes.resize_uninitialized(bytes.size() / 2);
    Light& read = MakeLooseLight();
    ReadObject(read, bytes);
    // The reader reports the cut stream; the light names itself once.
    size_t fromLight = 0;
    for (const auto& entry : m_Log.GetEntries())
    {
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this skips all messages that do not begin with the text. The reader's own error about
        // the stream is passed over this way.
        if (std::string(entry.message.c_str()).rfind("Light: the stored light runs past the end", 0) != 0)
            continue;
        ++fromLight;
        EXPECT_EQ(entry.instanceID, read.GetInstanceID());
    }
    EXPECT_EQ(fromLight, 1u);
    EXPECT_FLOAT_EQ(read.GetIntensity(), 1.0f);
    EXPECT_FLOAT_EQ(read.GetRange(), 10.0f);
}

// Light values such as intensity, range and angles are corrected in the setter itself, while the
// shadow values stay as given until CheckConsistency runs. Data written straight into the record
// is also corrected there.
TEST_F(LightTest, SettersAndTheConsistencyCheckClampEachField)
{
    Light& light = MakeLight("light", LightType::kSpot);
    light.SetIntensity(-1.0f);
    EXPECT_FLOAT_EQ(light.GetIntensity(), 0.0f);
    light.SetRange(-5.0f);
    EXPECT_FLOAT_EQ(light.GetRange(), 0.0f);
    light.SetSpotAngle(200.0f);
    EXPECT_FLOAT_EQ(light.GetSpotAngle(), 179.0f);
    light.SetSpotAngle(0.0f);
    EXPECT_FLOAT_EQ(light.GetSpotAngle(), 1.0f);
    light.SetSpotAngle(30.0f);
    // The inner angle may not exceed the outer one, so 50 becomes 30. The outer angle has to be
    // set first for this check to mean anything.
    light.SetInnerSpotAngle(50.0f);
    EXPECT_FLOAT_EQ(light.GetInnerSpotAngle(), 30.0f);
    // 3 is stored as 4. Once the light is a disc, 4 in turn becomes 2, so the accepted values
    // depend on the light's type.
    light.SetLightmapping(3);
    EXPECT_EQ(light.GetLightmapping(), 4);
    light.SetType(LightType::kDisc);
    light.SetLightmapping(4);
    EXPECT_EQ(light.GetLightmapping(), 2);

    struct NearCase
    {
        float range, nearPlane, expected;
    };
    // The expected values fit a lower limit of 1% of the range, itself at most 0.1, and an upper
    // limit of 10. Range 5 gives 0.05; range 50 would give 0.5 and is held at 0.1; a near plane of
    // 20 comes down to 10.
    for (const NearCase& c : {NearCase{5.0f, 0.001f, 0.05f}, NearCase{50.0f, 0.001f, 0.1f}, NearCase{5.0f, 20.0f, 10.0f}})
    {
        Light& shadowed = MakeLight("shadowed", LightType::kPoint);
        shadowed.SetRange(c.range);
        shadowed.SetShadowNearPlane(c.nearPlane);
        shadowed.SetShadowBias(20.0f);
        shadowed.SetShadowNormalBias(-1.0f);
        shadowed.SetShadowStrength(2.0f);
        // Reading the raw value back before the check proves that the setter does not clamp it, so
        // the correction seen below is the work of CheckConsistency.
        EXPECT_FLOAT_EQ(shadowed.GetShadows().m_NearPlane, c.nearPlane); // stored unclamped
        shadowed.CheckConsistency();
        EXPECT_FLOAT_EQ(shadowed.GetShadows().m_NearPlane, c.expected);
        EXPECT_FLOAT_EQ(shadowed.GetShadows().m_Bias, 10.0f);
        EXPECT_FLOAT_EQ(shadowed.GetShadows().m_NormalBias, 0.0f);
        EXPECT_FLOAT_EQ(shadowed.GetShadows().m_Strength, 1.0f);
    }
    // Writing into the record gets past the setters, so values they would refuse reach the
    // consistency check.
    SharedLightData& data = light.GetWritableLightData();
    data.m_Type = 7;
    data.m_AreaSize = Vector2f(-1.0f, 2.0f);
    data.m_BounceIntensity = -2.0f;
    data.m_CookieSize = -3.0f;
    light.CheckConsistency();
    // The record held 7 just before, so kDisc is the check's answer to an unknown type and not the
    // type set earlier.
    EXPECT_EQ(light.GetType(), LightType::kDisc);
    // The components are limited one by one: the negative width becomes 0 while the height of 2
    // stays.
    EXPECT_EQ(light.GetAreaSize(), Vector2f(0.0f, 2.0f));
    EXPECT_FLOAT_EQ(light.GetBounceIntensity(), 0.0f);
    EXPECT_FLOAT_EQ(light.GetCookieSize(), 0.0f);
    EXPECT_EQ(Errors(), 0u);
}

// Follows one running error count through three light types. A cookie that does not suit the light
// is removed completely, with an error for the spot light and without one for the point light.
TEST_F(LightTest, CookiesOfTheWrongKindOrShapeAreDropped)
{
    Texture2D& square = MakeTexture(64, 64);
    Texture2D& wide = MakeTexture(256, 128);
    Light& spot = MakeLight("spot", LightType::kSpot);
    spot.SetCookie(&square);
    EXPECT_EQ(spot.GetCookie(), &square);
    EXPECT_TRUE(spot.GetLightData().m_HasCookie);
    EXPECT_EQ(Errors(), 0u);

    spot.SetCookie(&wide);
    // The refused cookie does not bring back the square one set before it: the light ends with
    // none, and the record's m_HasCookie flag has to agree.
    EXPECT_EQ(spot.GetCookie(), nullptr);
    EXPECT_FALSE(spot.GetLightData().m_HasCookie);
    // ASSERT rather than EXPECT, since the next lines read the last log entry, which must exist.
    ASSERT_EQ(Errors(), 1u);
    EXPECT_EQ(std::string(m_Log.GetEntries().back().message.c_str()),
              "Spotlight cookies must be square (width and height must be equal)");
    EXPECT_EQ(m_Log.GetEntries().back().instanceID, spot.GetInstanceID());

    // A point light takes only cube cookies, silently.
    Light& point = MakeLight("point", LightType::kPoint);
    point.SetCookie(&square);
    EXPECT_EQ(point.GetCookie(), nullptr);
    Light& directional = MakeLight("sun", LightType::kDirectional);
    directional.SetCookie(&wide);
    // The same 256 x 128 texture that the spot light refused is kept here, so the square rule
    // belongs to spot lights.
    EXPECT_EQ(directional.GetCookie(), &wide);
    EXPECT_EQ(Errors(), 1u);
}

// The list holds the lights that are enabled and on an active game object. Leaving and coming back
// puts a light at the end, so after both rounds below the order is b, a, although a was made
// first.
TEST_F(LightTest, TheManagerListsEnabledLightsInJoiningOrderAndTellsItsListeners)
{
    Light& a = MakeLight("a", LightType::kPoint);
    Light& b = MakeLight("b", LightType::kPoint);
    EXPECT_EQ(ManagerOrder(), (std::vector<Light*>{&a, &b}));
    a.SetEnabled(false);
    EXPECT_EQ(ManagerOrder(), (std::vector<Light*>{&b}));
    a.SetEnabled(true);
    EXPECT_EQ(ManagerOrder(), (std::vector<Light*>{&b, &a}));
    a.GetGameObject().SetActive(false);
    EXPECT_EQ(ManagerOrder(), (std::vector<Light*>{&b}));
    a.GetGameObject().SetActive(true);

    RecordingListener listener;
    LightManager& manager = *GetLightManagerPtr();
    manager.AddListener(listener);
    // Adding the same listener twice has no further effect; otherwise the events would appear in
    // pairs.
    manager.AddListener(listener);
    // The five events trace the listener's life: joining reports the lights already there in list
    // order, b then a; then come the change of b and the removal of a; leaving reports b, the one
    // light still listed.
    b.SetIntensity(2.0f);
    a.SetEnabled(false);
    manager.RemoveListener(listener);
    // The second removal finds nothing to remove and sends no more events. The listener is a local
    // object, so it has to be off the manager's list before the test returns.
    manager.RemoveListener(listener);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"added b", "added a", "changed b", "removed a", "removed b"}));
}

TEST_F(LightTest, MovedLightsRefreshTheirMatricesBeforeCullingReadsThem)
{
    Light& light = MakeLight("light", LightType::kPoint, Vector3f(1, 2, 3));
    EXPECT_EQ(light.GetLightData().GetPosition(), Vector3f(1, 2, 3));
    light.GetGameObject().QueryTransform()->SetPosition(Vector3f(4, 5, 6));
    // Still the old position: the move is not passed to the record until EnsureLightUpToDate is
    // called, which the next lines show.
    EXPECT_EQ(light.GetLightData().GetPosition(), Vector3f(1, 2, 3));
    GetLightManagerPtr()->EnsureLightUpToDate(light);
    EXPECT_EQ(light.GetLightData().GetPosition(), Vector3f(4, 5, 6));
    // The pointer is taken after the update, because a change may put a new record in place of the
    // old one when somebody else holds it.
    const float* record = light.GetLightData().m_GpuRecord;
    EXPECT_EQ(Vector3f(record[0], record[1], record[2]), Vector3f(4, 5, 6));
    EXPECT_FLOAT_EQ(record[LightRecord::kType], 2.0f);
}

// Light and shadow culling start from the hooks the camera class installs: a camera class cleaned up
// takes them away (a light then is never culled) and its next start puts them back.
TEST_F(LightTest, TheCameraClassInstallsTheLightAndShadowCullingHooksUntilItsCleanUp)
{
    // The hooks are held by reference, so the checks after the clean-up and the new start see the
    // current pointers and not a copy taken here.
    const CullingHooks& hooks = GetCullingHooks();
    ASSERT_NE(hooks.cullLights, nullptr);
    ASSERT_NE(hooks.cullShadowCasters, nullptr);
    Camera::CleanupClass();
    EXPECT_EQ(hooks.cullLights, nullptr);
    EXPECT_EQ(hooks.cullShadowCasters, nullptr);
    // Besides being tested, this puts back the class-wide hooks that later tests in the same
    // process rely on.
    Camera::InitializeClass();
    EXPECT_NE(hooks.cullLights, nullptr);
    EXPECT_NE(hooks.cullShadowCasters, nullptr);
}

// The graphics settings' linear-intensity rule reaches a light's final colour only while the camera
// class has installed it; without it the light takes its intensity in gamma space.
TEST_F(LightTest, TheCameraClassHandsTheGraphicsSettingsIntensityRuleToTheLights)
{
    GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
    settings->Reset();
    settings->SetLightsUseLinearIntensity(true);
    // The earlier settings are remembered and put back at the end, because the context slot
    // outlives this test.
    GraphicsSettings* previousSettings = GetGraphicsSettingsPtr();
    SetManagerInContext(kGraphicsSettingsSlot, settings);
    Light& light = MakeLight("light", LightType::kPoint);
    light.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    light.SetIntensity(2.0f);
    // Both results are asked for directly, to compare the record with them later. With a colour of
    // 0.5 and intensity 2 they are about 0.428 and 1.0. If they were equal, the comparisons could
    // not tell the two rules apart, so the test stops.
    const float linear = light.GetFinalColor(true).r;
    const float gamma = light.GetFinalColor(false).r;
    ASSERT_NE(linear, gamma);

    // The record keeps its final colour until Precalc runs again, so the call is repeated after
    // each change to the settings or the camera class.
    light.Precalc();
    EXPECT_FLOAT_EQ(light.GetLightData().m_FinalColor.r, linear);
    Camera::CleanupClass();
    light.Precalc();
    EXPECT_FLOAT_EQ(light.GetLightData().m_FinalColor.r, gamma);
    Camera::InitializeClass();
    light.Precalc();
    EXPECT_FLOAT_EQ(light.GetLightData().m_FinalColor.r, linear);

    SetManagerInContext(kGraphicsSettingsSlot, previousSettings);
    light.Precalc();
    EXPECT_FLOAT_EQ(light.GetLightData().m_FinalColor.r, gamma);
    // Destroyed last, once the context slot holds the previous settings again.
    DestroySingleObject(settings);
}

TEST_F(LightTest, SharedRecordDerivesSpotConstantsColoursAndAreaRanges)
{
    Light& spot = MakeLight("spot", LightType::kSpot);
    // Both constants use half the default spot angle of 30 degrees: cot 15 is 3.732 and 1 / cos 15
    // is 1.0353. The culling tests use the second one to find the size of a cone's bounding
    // sphere.
    EXPECT_NEAR(spot.GetLightData().m_CotanHalfSpotAngle, 3.7320507f, 1e-5f);
    EXPECT_NEAR(spot.GetLightData().m_InvCosHalfSpotAngle, 1.0352762f, 1e-6f);
    EXPECT_FLOAT_EQ(spot.GetLightData().m_GpuRecord[LightRecord::kSpotAngle], 30.0f);
    // The attenuation is 25 divided by the squared range, so the default range of 10 gives 0.25.
    EXPECT_FLOAT_EQ(spot.GetLightData().m_GpuRecord[LightRecord::kAttenuation], 25.0f / 100.0f);

    spot.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    spot.SetIntensity(2.0f);
    const ColorRGBAf gamma = spot.GetFinalColor(false);
    EXPECT_FLOAT_EQ(gamma.r, 1.0f);
    // The intensity multiplies alpha as well: 1 x 2.
    EXPECT_FLOAT_EQ(gamma.a, 2.0f);
    const ColorRGBAf linear = spot.GetFinalColor(true);
    // The colour is turned linear before the intensity multiplies it: 0.5 becomes about 0.214, and
    // twice that is 0.428. Converting the product instead would give 1.
    EXPECT_NEAR(linear.r, 2.0f * GammaToLinearSpace(0.5f), 1e-6f);
    EXPECT_NEAR(linear.r, 0.428f, 1e-3f);
    spot.SetColorTemperature(6570.0f, true);
    const ColorRGBAf tinted = spot.GetFinalColor(true);
    const ColorRGBAf tint = CorrelatedColorTemperatureToRGB(6570.0f);
    EXPECT_NEAR(tinted.b, 2.0f * GammaToLinearSpace(0.5f) * tint.b, 1e-6f);
    // Temperatures below 1000 give the same colour as 1000, which keeps the curve within its lower
    // limit.
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(500.0f), CorrelatedColorTemperatureToRGB(1000.0f));
    EXPECT_GT(CorrelatedColorTemperatureToRGB(2000.0f).r, CorrelatedColorTemperatureToRGB(2000.0f).b);

    Light& rectangle = MakeLight("rectangle", LightType::kRectangle);
    rectangle.SetRange(10.0f);
    rectangle.SetAreaSize(Vector2f(3.0f, 4.0f));
    // The rectangle's range grows by half its diagonal: the sides 3 and 4 have the diagonal 5, so
    // 10 + 2.5. The disc below adds 1, half of its first size of 2.
    EXPECT_FLOAT_EQ(rectangle.GetRange(), 12.5f);
    Light& disc = MakeLight("disc", LightType::kDisc);
    disc.SetRange(10.0f);
    disc.SetAreaSize(Vector2f(2.0f, 7.0f));
    EXPECT_FLOAT_EQ(disc.GetRange(), 11.0f);

    Light& sun = MakeLight("sun", LightType::kDirectional, Vector3f(0, 0, 0), FacingDown());
    // For a directional light the first three numbers hold the forward axis instead of a position,
    // and the fourth is 0 instead of 1. The spot angle of -1 and attenuation of 0 mark that it has
    // neither cone nor falloff.
    const float* record = sun.GetLightData().m_GpuRecord;
    EXPECT_NEAR(record[1], -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(record[3], 0.0f);
    EXPECT_FLOAT_EQ(record[LightRecord::kSpotAngle], -1.0f);
    EXPECT_FLOAT_EQ(record[LightRecord::kAttenuation], 0.0f);
}

// The first edit finds the record shared and gives the light a copy; the later edits work on that
// copy, which nobody else holds. So five frames of changes leave the held record at intensity 1
// and x = 1.
TEST_F(LightTest, EditingALightWhileARecordIsHeldLeavesTheHeldCopyUnchanged)
{
    Light& light = MakeLight("light", LightType::kPoint, Vector3f(1, 0, 0));
    const SharedLightData* held = &light.GetLightData();
    held->AddRef();
    for (int frame = 0; frame < 5; ++frame)
    {
        light.SetIntensity(2.0f + frame);
        light.GetGameObject().QueryTransform()->SetPosition(Vector3f(2.0f + frame, 0, 0));
        GetLightManagerPtr()->EnsureLightUpToDate(light);
    }
    EXPECT_NE(&light.GetLightData(), held);
    EXPECT_FLOAT_EQ(held->m_Intensity, 1.0f);
    EXPECT_EQ(held->GetPosition(), Vector3f(1, 0, 0));
    // The light gave up its reference when it moved to the copy, so the test's own is the last
    // one. The release at the end therefore frees the record.
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(light.GetLightData().GetRefCount(), 1);
    // The last of the five frames sets 2 + 4 = 6.
    EXPECT_FLOAT_EQ(light.GetIntensity(), 6.0f);
    held->Release();
}

TEST_F(LightTest, CommandBuffersStayTheSameObjectsAcrossARecordCopyAndGoWithTheLight)
{
    Light& light = MakeLight("light", LightType::kSpot);
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemTempAlloc);
    // The buffer is given another queue type on purpose, so that the graphics type found after
    // adding must come from AddCommandBuffer.
    buffer->SetQueueType(1);
    EXPECT_TRUE(light.AddCommandBuffer(kLightEventBeforeShadowMapPass, buffer, ShadowMapPass::kSpot));
    EXPECT_EQ(buffer->GetQueueType(), kCommandBufferQueueGraphics);
    // The two calls below must be refused, one for an event out of range and one for a missing
    // buffer, and each logs one entry. The count before them makes this independent of earlier
    // messages.
    const size_t entries = m_Log.GetEntries().size();
    EXPECT_FALSE(light.AddCommandBuffer(kLightEventCount, buffer));
    EXPECT_FALSE(light.AddCommandBuffer(kLightEventAfterShadowMap, nullptr));
    EXPECT_EQ(m_Log.GetEntries().size(), entries + 2);
    // One reference belongs to the test that created the buffer and one to the light's entry.
    EXPECT_EQ(buffer->GetRefCount(), 2);

    // A held record makes the next change copy it: the copy lists the same buffer, so removing the
    // buffer from the light finds it.
    const SharedLightData* held = &light.GetLightData();
    held->AddRef();
    light.SetIntensity(3.0f);
    ASSERT_NE(&light.GetLightData(), held);
    ASSERT_EQ(light.GetCommandBuffers().GetCommandBuffers(kLightEventBeforeShadowMapPass).size(), 1u);
    EXPECT_EQ(light.GetCommandBuffers().GetCommandBuffers(kLightEventBeforeShadowMapPass)[0], buffer);
    // Three now: the test, the light's new record and the held old record. Removing the buffer
    // from the light leaves two, and releasing the held record leaves one.
    EXPECT_EQ(buffer->GetRefCount(), 3);
    light.RemoveCommandBuffer(kLightEventBeforeShadowMapPass, buffer);
    EXPECT_EQ(light.GetCommandBuffers().GetCommandBufferCount(), 0u);
    held->Release();
    EXPECT_EQ(buffer->GetRefCount(), 1) << "the held copy's entry went with it";

    // Reset and the light's end each drop every entry.
    light.AddCommandBuffer(kLightEventAfterShadowMap, buffer);
    light.Reset();
    EXPECT_EQ(buffer->GetRefCount(), 1);
    light.AddCommandBuffer(kLightEventAfterShadowMap, buffer);
    light.AddCommandBuffer(kLightEventBeforeScreenspaceMask, buffer);
    const SharedLightData* last = &light.GetLightData();
    last->AddRef();
    GameObject* gameObject = &light.GetGameObject();
    // The game object comes off the fixture's list before it is destroyed here, so that the
    // teardown does not destroy it a second time.
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), gameObject));
    DestroyObjectHighLevel(gameObject);
    // The record itself is still alive through the reference taken above, yet its two entries have
    // let go of the buffer. The light's end has to clear the entries and cannot leave that to the
    // record's last release.
    EXPECT_EQ(buffer->GetRefCount(), 1) << "a record a job still holds keeps no buffer past its light";
    last->Release();
    buffer->Release();
}

TEST(LightUtil, FalloffAndImportanceFollowTheCurve)
{
    EXPECT_FLOAT_EQ(LightUtil::FalloffCurve(0.0f), 1.0f);
    // The argument is the squared distance over the squared range, and the curve is 1 / (1 + 25x):
    // 0.64 gives 1 / 17. Above 0.64 a linear fade to zero is multiplied in: at 0.82 it is (1 -
    // 0.82) / 0.36 = 0.5 on top of 1 / 21.5.
    EXPECT_NEAR(LightUtil::FalloffCurve(0.64f), 1.0f / 17.0f, 1e-6f);
    EXPECT_NEAR(LightUtil::FalloffCurve(0.82f), (1.0f / 21.5f) * 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(LightUtil::FalloffCurve(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(LightUtil::FalloffCurve(4.0f), 0.0f);
    float out[4];
    // Takes four squared distances and four squared ranges at once. Importance uses 1 / (1 + 25
    // d/r) without the fade, so a light exactly at its range still counts 1 / 26, where the
    // falloff curve gives 0. The third pair is 25 x 4 / 100 = 1, thus 1 / 2.
    LightUtil::AttenuationImportance({0.0f, 1.0f, 4.0f, 25.0f}, {1.0f, 1.0f, 100.0f, 25.0f}, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f / 26.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f / 2.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f / 26.0f);
}

TEST_F(LightTest, APointLightInsideAnObjectLightsItsHarmonicsAsIfAtItsExtents)
{
    Light& light = MakeLight("light", LightType::kPoint, Vector3f(0.1f, 0, 0));
    light.SetRange(10.0f);
    const AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 2, 2));
    SphericalHarmonicsL2 sh;
    sh.Clear();
    LightUtil::AddLightToSH(bounds, light.GetLightData(), sh, 1.0f);
    SphericalHarmonicsL2 expected;
    expected.Clear();
    // The light is only 0.1 from the centre, so the squared length of the extents, 1 + 4 + 4 = 9,
    // is used as the squared distance: 1 / (1 + 2.25), about 0.308. This keeps a light inside the
    // object from becoming overly bright.
    const float atten = 1.0f / (1.0f + 25.0f * 9.0f / 100.0f);
    expected.AddDirectionalLight(Vector3f(1, 0, 0), ColorRGBAf(atten, atten, atten, atten));
    // Nine coefficients for each of the three colour channels.
    for (int i = 0; i < 27; ++i)
        EXPECT_NEAR(sh.m_Coefficients[i], expected.m_Coefficients[i], 1e-6f) << i;
}

// A view turning world +X to view -Z and world +Z to view +X, five units in front of the origin.
Matrix4x4f SideView()
{
    // The numbers are given column by column, with the translation in the last four. The point (1,
    // 2, 3) becomes (3, 2, -1 - 5) = (3, 2, -6), which is the position expected for the point
    // light below.
    return Matrix4x4f(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -5, 1);
}

// Describes one light for FillRecord. The defaults make a white-red point light at the origin with
// range 10; the spot angle of -1 is the value a light without a cone carries.
struct VertexLightSpec
{
    LightType type = LightType::kPoint;
    Vector3f vector;                  // position, or a directional light's forward axis
    Vector3f axis = Vector3f(0, 0, 1); // a spot light's forward axis
    float spotAngle = -1.0f;
    float range = 10.0f;
    float red = 1.0f;
};

// Writes the 16-float layout by hand, so the vertex light tests do not depend on how a Light fills
// its record. The order of the values must follow the record's layout, and range 2 gives the
// attenuation 25 / 4 = 6.25.
void FillRecord(const VertexLightSpec& spec, LightUtil::LightGpuRecord& record)
{
    using namespace LightRecord;
    const bool directional = spec.type == LightType::kDirectional;
    const float values[kFloatCount] = {spec.vector.x, spec.vector.y, spec.vector.z, directional ? 0.0f : 1.0f,
                                       spec.axis.x,   spec.axis.y,   spec.axis.z,   0.0f,
                                       spec.red,      0.5f,          0.25f,         0.75f,
                                       spec.range,    directional ? 0.0f : 25.0f / (spec.range * spec.range),
                                       spec.spotAngle, static_cast<float>(spec.type)};
    std::memcpy(record, values, sizeof(values));
}

void ExpectVector(const Vector4f& actual, const Vector4f& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-4f) << what;
}

// Gives the tests a null device of their own and reads back the built-in shader parameters written
// to it. No light component is involved: the lights are plain records built from specs.
class VertexLightTest : public LightTest
{
protected:
    void SetUpLights(const std::vector<VertexLightSpec>& specs)
    {
        std::vector<LightUtil::LightGpuRecord> records(specs.size());
        for (size_t i = 0; i < specs.size(); ++i)
            FillRecord(specs[i], records[i]);
        LightUtil::SetupVertexLights(static_cast<int32_t>(specs.size()), records.data(), m_Device);
    }
    // The slots of one table follow each other in the parameter list, so the slot number is added
    // to the table's first index.
    Vector4f Slot(int32_t first, int32_t slot) const { return m_Device.GetBuiltinParamVector(first + slot); }
    int32_t Count() const { return static_cast<int32_t>(m_Device.GetBuiltinParamVector(kShaderVecVertexLightParams).x); }

    GfxDeviceNull m_Device{kGfxRendererNull};
};

TEST_F(VertexLightTest, EachLightGoesIntoItsSlotInViewSpaceWithItsSpotAttenuation)
{
    m_Device.SetViewMatrix(SideView());
    // For the 60 degree spot the outer limit is the cosine of half the angle and the inner one
    // that of a quarter. The second attenuation value is 1 / (0.966 - 0.866), about 10.
    const float cos15 = std::cos(15.0f * kDeg2Rad);
    const float cos30 = std::cos(30.0f * kDeg2Rad);
    struct Case
    {
        const char* name;
        VertexLightSpec spec;
        Vector4f position;
        Vector4f spotDirection;
        Vector4f attenuation;
    };
    // The attenuation vector is outer cosine, inverse width, 25 / range squared, range squared.
    // Lights without a cone use -1 and 1 for the first pair, which no direction can fail. A spot's
    // direction is stored negated: its axis +X turns into view -Z and is kept as (0, 0, 1).
    const Case cases[] = {
        // Towards the light: the negated forward axis (world +Z, view +X).
        {"directional", {LightType::kDirectional, Vector3f(0, 0, 1)}, Vector4f(-1, 0, 0, 0), Vector4f(0, 0, 1, 0),
         Vector4f(-1, 1, 0, 100)},
        {"point", {LightType::kPoint, Vector3f(1, 2, 3), Vector3f(0, 0, 1), -1.0f, 2.0f}, Vector4f(3, 2, -6, 1),
         Vector4f(0, 0, 1, 0), Vector4f(-1, 1, 25.0f / 4.0f, 4)},
        {"spot 60", {LightType::kSpot, Vector3f(0, 0, 0), Vector3f(1, 0, 0), 60.0f, 5.0f}, Vector4f(0, 0, -5, 1),
         Vector4f(0, 0, 1, 0), Vector4f(cos30, 1.0f / (cos15 - cos30), 1, 25)},
        // So narrow that both cosines round to 1: the pair's second value is 1, not infinite.
        {"spot without width", {LightType::kSpot, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1e-4f, 5.0f},
         Vector4f(0, 0, -5, 1), Vector4f(-1, 0, 0, 0), Vector4f(1, 1, 1, 25)},
    };
    for (const Case& c : cases)
    {
        SetUpLights({c.spec});
        ExpectVector(Slot(kShaderVecLightColor0, 0), Vector4f(c.spec.red, 0.5f, 0.25f, 0.75f), c.name);
        ExpectVector(Slot(kShaderVecLightPosition0, 0), c.position, c.name);
        ExpectVector(Slot(kShaderVecSpotDirection0, 0), c.spotDirection, c.name);
        ExpectVector(Slot(kShaderVecLightAtten0, 0), c.attenuation, c.name);
        // The device is shared by all cases, so a count of 1 also shows that a new set-up replaces
        // the lights of the one before.
        EXPECT_EQ(Count(), 1) << c.name;
    }
}

TEST_F(VertexLightTest, TheKindIsSpotOverPointAndNoneForDirectionalLightsOnly)
{
    const VertexLightSpec sun{LightType::kDirectional, Vector3f(0, 0, 1)};
    const VertexLightSpec lamp{LightType::kPoint, Vector3f(1, 0, 0)};
    const VertexLightSpec spot{LightType::kSpot, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 30.0f};
    struct Case
    {
        std::vector<VertexLightSpec> lights;
        VertexLightKind kind;
    };
    const Case cases[] = {
        {{lamp, spot}, VertexLightKind::kSpot},   {{sun, spot}, VertexLightKind::kSpot},
        {{sun, lamp}, VertexLightKind::kPoint},   {{lamp}, VertexLightKind::kPoint},
        {{sun, sun}, VertexLightKind::kNone},     {{}, VertexLightKind::kNone},
    };
    for (const Case& c : cases)
    {
        // Every set-up starts from another kind, so a kind left over would show.
        SetUpLights({spot});
        // The flags are cleared after the preparing set-up. Changes reported below can then only
        // come from the set-up being tested, including the one with no lights at all.
        m_Device.ClearStateChanged();
        m_Device.ClearBuiltinParamsChanged();
        SetUpLights(c.lights);
        EXPECT_EQ(m_Device.GetVertexLightKind(), c.kind) << c.lights.size();
        EXPECT_EQ(Count(), static_cast<int32_t>(c.lights.size()));
        EXPECT_TRUE(m_Device.IsStateChanged());
        EXPECT_TRUE(m_Device.AreBuiltinParamsChanged());
    }
}

TEST_F(VertexLightTest, NineLightsSetOnlyTheFirstEightAndFewerLeaveTheRestDark)
{
    std::vector<VertexLightSpec> nine(9);
    // The red values 1 to 9 number the lights, so each slot shows which light it received.
    for (size_t i = 0; i < nine.size(); ++i)
        nine[i].red = static_cast<float>(i + 1);
    SetUpLights(nine);
    EXPECT_EQ(Count(), 8);
    for (int32_t slot = 0; slot < 8; ++slot)
        EXPECT_FLOAT_EQ(Slot(kShaderVecLightColor0, slot).x, static_cast<float>(slot + 1)) << slot;
    // A ninth light would spill into the first slot of each following table.
    ExpectVector(Slot(kShaderVecLightPosition0, 0), Vector4f(0, 0, 0, 1), "first position");
    ExpectVector(Slot(kShaderVecSpotDirection0, 0), Vector4f(0, 0, 1, 0), "first spot direction");
    // The values of a default light: no cone, 25 / 100 = 0.25 and the squared range 100.
    ExpectVector(Slot(kShaderVecLightAtten0, 0), Vector4f(-1, 1, 0.25f, 100), "first attenuation");
    ExpectVector(Slot(kShaderVecVertexLightParams, 0), Vector4f(8, 0, 0, 0), "count");

    // The eight slots are still filled from the set-up before, so the dark slots 3 to 7 prove that
    // unused ones are overwritten and not merely left out of the count.
    SetUpLights({nine[0], nine[1], nine[2]});
    EXPECT_EQ(Count(), 3);
    EXPECT_FLOAT_EQ(Slot(kShaderVecLightColor0, 2).x, 3.0f);
    for (int32_t slot = 3; slot < 8; ++slot)
    {
        ExpectVector(Slot(kShaderVecLightColor0, slot), Vector4f(0, 0, 0, 0), "colour " + std::to_string(slot));
        // An unused slot gets a direction with w = 0 and not a position at the origin, together
        // with a black colour.
        ExpectVector(Slot(kShaderVecLightPosition0, slot), Vector4f(0, 0, 1, 0), "position " + std::to_string(slot));
    }
}

TEST_F(VertexLightTest, ForwardVertexLightsScaleTheirColourByFadeAndOcclusionWithAlphaOne)
{
    ActiveLights lights(kMemTempAlloc);
    for (int32_t i = 0; i < 10; ++i)
    {
        SharedLightData* record = SharedLightData::Create(kMemTempAlloc);
        // The alpha of 0.3 is there to be replaced: the device's colour must end with alpha 1
        // whatever the record holds.
        record->m_Color = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.3f);
        record->m_Intensity = static_cast<float>(i + 1);
        record->Precalc(false);
        ActiveLight active;
        active.light = record;
        // Light 1 is the one that is half faded; it also gets the occlusion 0.8 below, so one slot
        // tests both factors together.
        active.visibilityFade = i == 1 ? 0.5f : 1.0f;
        lights.Append(active);
        // The list keeps its own reference from Append, so the one from Create can go. From here
        // the list alone keeps the record alive.
        record->Release();
    }
    // One pixel light (light 0), then nine vertex lights 1 to 9.
    struct
    {
        // The head is followed directly by the light indices and then the occlusion values, one of
        // each per light, pixel lights first. VertexLightEntries finds them behind the head, so
        // the members must keep this order and their length of 1 + 9.
        ForwardLightBlock head;
        int32_t lights[10];
        float occlusion[10];
    } block;
    block.head.pixelLightCount = 1;
    block.head.vertexLightCount = 9;
    for (int32_t i = 0; i < 10; ++i)
    {
        block.lights[i] = i;
        block.occlusion[i] = i == 1 ? 0.8f : 1.0f;
    }
    LightUtil::SetupForwardVertexLights(block.head.VertexLightEntries(), lights, m_Device);
    EXPECT_EQ(Count(), 8);
    for (int32_t slot = 0; slot < 8; ++slot)
    {
        // Slot 0 belongs to light 1, because light 0 is the pixel light. Nine vertex lights meet
        // eight slots, so light 9 is left out.
        const ColorRGBAf display = lights.lights[static_cast<size_t>(slot + 1)].light->GetDisplayColor();
        // Light 1 is scaled by fade x occlusion, 0.5 x 0.8 = 0.4; for the others both factors are
        // 1.
        const float scale = slot == 0 ? 0.5f * 0.8f : 1.0f;
        ExpectVector(Slot(kShaderVecLightColor0, slot),
                     Vector4f(display.r * scale, display.g * scale, display.b * scale, 1.0f),
                     "slot " + std::to_string(slot));
    }
    // The records themselves are untouched.
    EXPECT_NE(lights.lights[1].light->GetDisplayColor().a, 1.0f);
}

// Culls through a real camera, so the tests cover the way from the manager's list to the camera's
// records.
class LightCullingTest : public LightTest
{
protected:
    // The default camera at the origin looks along +Z (near 0.3, far 1000).
    Camera& MakeViewer() { return MakeCamera("camera"); }
    static void Culled(Camera& camera, CullResults& results)
    {
        camera.Cull(results);
        // Cull may leave jobs running that still write the light records. Waiting on the fence is
        // needed before activeLights may be read.
        SyncFence(results.activeLightsFence);
    }
};

// Keeps what the worker comparison needs after the cull results are gone. The light pointer serves
// for comparison and is not followed, and the floats are compared exactly, since equal input must
// give equal bits.
struct RecordSummary
{
    const SharedLightData* light;
    bool onScreen;
    float fade;
    Rectf rect;
    bool operator==(const RecordSummary& o) const
    {
        return light == o.light && onScreen == o.onScreen && fade == o.fade && rect.x == o.rect.x &&
               rect.y == o.rect.y && rect.width == o.rect.width && rect.height == o.rect.height;
    }
};

std::vector<RecordSummary> Summarise(const ActiveLights& lights)
{
    std::vector<RecordSummary> out;
    for (const ActiveLight& light : lights.lights)
        out.push_back({light.light, light.isOnScreen, light.visibilityFade, light.screenRects[0]});
    return out;
}

TEST_F(LightCullingTest, ACameraWithoutLightsHasNoActiveLights)
{
    Camera& camera = MakeViewer();
    CullResults results;
    Culled(camera, results);
    EXPECT_TRUE(results.activeLights.lights.empty());
    EXPECT_FALSE(results.activeLights.hasMainLight);
    EXPECT_EQ(results.activeLights.directionalCount, 0);
}

// Records an extra source offers: one in front of the default camera, one behind it.
struct ExtraLights
{
    // Builds a point light record without any Light component. The caller owns the first
    // reference. Both matrices are given, the second undoing the first, and Precalc runs last to
    // derive the remaining values.
    static SharedLightData* Make(const Vector3f& position)
    {
        SharedLightData* record = SharedLightData::Create(kMemTest);
        record->m_Type = static_cast<int32_t>(LightType::kPoint);
        record->m_Range = 2.0f;
        Matrix4x4f toWorld;
        toWorld.SetTranslate(position);
        Matrix4x4f toLight;
        toLight.SetTranslate(-position);
        record->UpdateMatrices(toWorld, toLight);
        record->Precalc(false);
        return record;
    }
    // The source is a plain function pointer, which is why the records it offers are static. It
    // takes a reference for each record it hands over, and culling has to give back those it does
    // not keep.
    static void Offer(const LightCulling::CullView&, dynamic_array<const SharedLightData*>& out)
    {
        for (const SharedLightData* record : {inFront, behind})
        {
            record->AddRef();
            out.push_back(record);
        }
    }
    static inline SharedLightData* inFront = nullptr;
    static inline SharedLightData* behind = nullptr;
};

TEST_F(LightCullingTest, ExtraSourcesLightsAreCulledLikeTheManagersAndGiveBackTheirReferences)
{
    Camera& camera = MakeViewer();
    Light& point = MakeLight("point", LightType::kPoint, Vector3f(0, 0, 20));
    ExtraLights::inFront = ExtraLights::Make(Vector3f(0, 0, 10));
    ExtraLights::behind = ExtraLights::Make(Vector3f(0, 0, -50));
    ASSERT_TRUE(LightCulling::AddExtraLightSource(&ExtraLights::Offer));
    EXPECT_FALSE(LightCulling::AddExtraLightSource(&ExtraLights::Offer)); // listed once
    {
        CullResults results;
        Culled(camera, results);
        const ActiveLights& lights = results.activeLights;
        ASSERT_EQ(lights.lights.size(), 2u);
        // The test does not fix the order between the manager's light and the extra one, so both
        // are looked up in a list.
        const std::vector<const SharedLightData*> listed = {lights.lights[0].light, lights.lights[1].light};
        EXPECT_NE(std::find(listed.begin(), listed.end(), &point.GetLightData()), listed.end());
        EXPECT_NE(std::find(listed.begin(), listed.end(), ExtraLights::inFront), listed.end());
        // The visible record is held by the test and the cull results. The one behind the camera
        // was handed over with a reference too, so its count of 1 shows that culling returned it.
        EXPECT_EQ(ExtraLights::inFront->GetRefCount(), 2);
        EXPECT_EQ(ExtraLights::behind->GetRefCount(), 1);
    }
    // The cull results went out of scope above and took their reference with them.
    EXPECT_EQ(ExtraLights::inFront->GetRefCount(), 1);
    // The source is removed before its records are released, or a later cull would be offered
    // records that no longer exist.
    LightCulling::RemoveExtraLightSource(&ExtraLights::Offer);
    EXPECT_FALSE(LightCulling::HasExtraLightSource(&ExtraLights::Offer));
    {
        CullResults results;
        Culled(camera, results);
        EXPECT_EQ(results.activeLights.lights.size(), 1u);
    }
    ExtraLights::inFront->Release();
    ExtraLights::behind->Release();
}

TEST_F(LightCullingTest, LightsComeInKindOrderWithTheMainLightFirstAndNearLightsFaded)
{
    Camera& camera = MakeViewer();
    Light& dim = MakeLight("dim", LightType::kDirectional);
    dim.SetIntensity(0.5f);
    Light& bright = MakeLight("bright", LightType::kDirectional);
    bright.SetIntensity(0.8f);
    Light& perVertex = MakeLight("per vertex", LightType::kDirectional);
    perVertex.SetIntensity(5.0f);
    // By intensity this would be the main light, but being marked not important takes it out of
    // the choice and puts it behind the two dimmer ones.
    perVertex.SetRenderMode(LightRenderMode::kNotImportant);
    Light& point = MakeLight("point", LightType::kPoint, Vector3f(0, 0, 20));
    Light& spot = MakeLight("spot", LightType::kSpot, Vector3f(0, 0, 5));
    // Behind the near plane by 1.5 radii: near, fade 0.5.
    Light& behind = MakeLight("behind", LightType::kPoint, Vector3f(0, 0, 0.3f - 3.0f));
    // The light is 3 units behind the near plane and reaches 2, so it misses the plane by half its
    // radius. That is where the fade of 0.5 comes from.
    behind.SetRange(2.0f);
    Light& far = MakeLight("far", LightType::kPoint, Vector3f(0, 0, -50));
    Light& faint = MakeLight("faint", LightType::kPoint, Vector3f(0, 0, 20));
    faint.SetIntensity(0.0005f);
    Light& thinSpot = MakeLight("thin spot", LightType::kSpot, Vector3f(0, 0, 5));
    thinSpot.SetRange(0.0005f);
    Light& masked = MakeLight("masked", LightType::kPoint, Vector3f(0, 0, 20));
    // The light's mask has bit 9 alone and the camera's mask lacks it, so they share no bit.
    masked.SetCullingMask(1u << 9);
    camera.SetCullingMask(~(1u << 9));

    CullResults results;
    Culled(camera, results);
    const ActiveLights& lights = results.activeLights;
    // Ten lights were made and four are dropped: far behind the camera, too faint, with almost no
    // range, and masked out.
    ASSERT_EQ(lights.lights.size(), 6u);
    EXPECT_TRUE(lights.hasMainLight);
    EXPECT_EQ(lights.directionalCount, 3);
    EXPECT_EQ(lights.lights[0].light, &bright.GetLightData());
    EXPECT_EQ(lights.lights[1].light, &dim.GetLightData());
    EXPECT_EQ(lights.lights[2].light, &perVertex.GetLightData());
    // Spots come before points although the point light was made first: the kind decides before
    // the joining order.
    EXPECT_EQ(lights.lights[3].light, &spot.GetLightData());
    EXPECT_EQ(lights.lights[4].light, &point.GetLightData());
    EXPECT_EQ(lights.lights[5].light, &behind.GetLightData());
    EXPECT_EQ(lights.onScreenCounts[kActiveLightSpot], 1);
    EXPECT_EQ(lights.onScreenCounts[kActiveLightPoint], 1);
    EXPECT_EQ(lights.offScreenCounts[kActiveLightPoint], 1);
    EXPECT_TRUE(lights.lights[4].isOnScreen);
    EXPECT_GT(lights.lights[4].screenRects[0].width, 0.0f);
    EXPECT_FALSE(lights.lights[5].isOnScreen);
    EXPECT_NEAR(lights.lights[5].visibilityFade, 0.5f, 1e-4f);
    // A cone's bounding sphere is larger than its range: 10 x 1 / cos 15 degrees, about 10.35.
    EXPECT_NEAR(lights.lights[3].boundingSphere.w, 10.0f * 1.0352762f, 1e-4f);
    EXPECT_EQ(lights.lights[0].luminanceIntensity, 0.8f * (0.3f + 0.59f + 0.11f));
    // Each record holds a reference on its light's record.
    EXPECT_EQ(point.GetLightData().GetRefCount(), 2);
    (void)far;
    EXPECT_EQ(Errors(), 0u);
}

// Among a kind's off-screen records the near lights come before those seen but projecting outside
// the view, whatever order they joined in; a light no record keeps gets its reference back.
TEST_F(LightCullingTest, NearLightsPrecedeSeenOffScreenOnesAndCulledLightsKeepNoReference)
{
    Camera& camera = MakeViewer();
    // Its sphere reaches over the far plane, its cone lies beyond it: seen, off screen.
    Light& beyondFar = MakeLight("beyond far", LightType::kSpot, Vector3f(0, 0, 1005));
    // Behind the near plane by 1.5 radii (the cone's sphere): near, fade 0.5.
    Light& behind = MakeLight("behind", LightType::kSpot, Vector3f(0, 0, 0.3f - 3.0f * 1.0352762f));
    behind.SetRange(2.0f);
    Light& culled = MakeLight("culled", LightType::kPoint, Vector3f(0, 0, -50));

    CullResults results;
    Culled(camera, results);
    const ActiveLights& lights = results.activeLights;
    ASSERT_EQ(lights.lights.size(), 2u);
    // The near light joined after the other one, so its first place comes from the sorting and not
    // from the joining order.
    EXPECT_EQ(lights.lights[0].light, &behind.GetLightData());
    EXPECT_NEAR(lights.lights[0].visibilityFade, 0.5f, 1e-4f);
    EXPECT_EQ(lights.lights[1].light, &beyondFar.GetLightData());
    // A seen light keeps its full fade even though nothing of it lands on screen; fading belongs
    // to the near lights.
    EXPECT_EQ(lights.lights[1].visibilityFade, 1.0f);
    for (const ActiveLight& light : lights.lights)
    {
        EXPECT_FALSE(light.isOnScreen);
        EXPECT_TRUE(light.isOffScreen);
        EXPECT_EQ(light.screenRects[0].width, 0.0f);
    }
    EXPECT_EQ(lights.onScreenCounts[kActiveLightSpot], 0);
    EXPECT_EQ(lights.offScreenCounts[kActiveLightSpot], 2);
    EXPECT_EQ(beyondFar.GetLightData().GetRefCount(), 2);
    // The culled light is back to its own single reference, while a recorded one counts 2.
    EXPECT_EQ(culled.GetLightData().GetRefCount(), 1);
    EXPECT_EQ(Errors(), 0u);
}

// The choice of the main light is checked in three places that must agree: the cull records,
// FindBrightestDirectionalLight and the render settings' sun.
TEST_F(LightCullingTest, ShadowsWeighTheMainLightAndTiesGoToTheFirst)
{
    Camera& camera = MakeViewer();
    Light& first = MakeLight("first", LightType::kDirectional);
    Light& second = MakeLight("second", LightType::kDirectional);
    {
        CullResults results;
        Culled(camera, results);
        // Both lights are equal here, so the one that joined first wins.
        EXPECT_EQ(results.activeLights.lights[0].light, &first.GetLightData());
    }
    second.SetShadowType(1);
    // The first light is now ten times brighter and still loses, because the second one casts
    // shadows.
    first.SetIntensity(10.0f);
    {
        CullResults results;
        Culled(camera, results);
        EXPECT_EQ(results.activeLights.lights[0].light, &second.GetLightData());
    }
    EXPECT_EQ(LightCulling::FindBrightestDirectionalLight(true, ~uint64_t{0}), &second);
    RenderSettings* settings = Object::Produce<RenderSettings>();
    settings->Reset();
    m_Objects.push_back(settings);
    EXPECT_EQ(settings->GetSun(~uint64_t{0}), &second);
    // A stored sun comes before the search for the brightest light, so the answer changes although
    // no light did.
    settings->SetStoredSun(&first);
    EXPECT_EQ(settings->GetSun(~uint64_t{0}), &first);
}

TEST_F(LightCullingTest, BadLightsAreSkippedWithOneErrorNamingTheLight)
{
    Camera& camera = MakeViewer();
    // A disc light is baked only: culling passes it over without a word.
    MakeLight("disc", LightType::kDisc, Vector3f(0, 0, 5));
    Light& unknown = MakeLight("unknown", LightType::kPoint, Vector3f(0, 0, 5));
    Light& broken = MakeLight("broken", LightType::kPoint, Vector3f(0, 0, 5));
    // The bad numbers are written straight into the record, which the setters' corrections do not
    // reach.
    broken.GetWritableLightData().m_Range = std::numeric_limits<float>::quiet_NaN();
    Light& infinite = MakeLight("infinite", LightType::kPoint, Vector3f(0, 0, 5));
    infinite.GetWritableLightData().m_Intensity = std::numeric_limits<float>::infinity();
    Light& lost = MakeLight("lost", LightType::kPoint, Vector3f(0, 0, 5));
    // The record is not updated here on purpose: culling itself has to pick up the moved transform
    // and then find the infinite position.
    lost.GetGameObject().QueryTransform()->SetPosition(Vector3f(std::numeric_limits<float>::infinity(), 0, 0));
    Light& good = MakeLight("good", LightType::kPoint, Vector3f(0, 0, 5));
    unknown.GetWritableLightData().m_Type = 7;
    // Drops whatever the preparation logged, so the entries below stem from the cull alone.
    m_Log.Clear();
    CullResults results;
    Culled(camera, results);
    ASSERT_EQ(results.activeLights.lights.size(), 1u);
    EXPECT_EQ(results.activeLights.lights[0].light, &good.GetLightData());
    std::vector<int32_t> named;
    std::vector<std::string> messages;
    for (const auto& entry : m_Log.GetEntries())
    {
        if ((entry.mode & kModeError) == 0)
            continue;
        named.push_back(entry.instanceID);
        messages.push_back(entry.message.c_str());
    }
    // One error for each bad light, in joining order. The unknown type comes first although it was
    // set last, and the disc light is not named.
    EXPECT_EQ(named, (std::vector<int32_t>{unknown.GetInstanceID(), broken.GetInstanceID(), infinite.GetInstanceID(),
                                           lost.GetInstanceID()}));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Unsupported light type");
    EXPECT_FLOAT_EQ(good.GetIntensity(), 1.0f);
    // Culling skips a bad light without repairing it, so the type is still 7 afterwards.
    EXPECT_EQ(unknown.GetLightData().m_Type, 7);
}

// The view record carries its planes by pointer: one with more planes than a cull holds is refused
// with an error, leaving no records, where the camera's own view of the same light culls it in.
TEST_F(LightCullingTest, AViewWithMorePlanesThanACullHoldsIsRefusedAndCullsNoLight)
{
    Camera& camera = MakeViewer();
    MakeLight("point", LightType::kPoint, Vector3f(0, 0, 5));
    CullResults results;
    Culled(camera, results);
    ASSERT_EQ(results.activeLights.lights.size(), 1u);

    Vector4f planes[LightCulling::kMaxViewPlanes + 1] = {};
    LightCulling::CullView view;
    view.planes = planes;
    view.cullingMask = ~0u;
    view.sceneCullingMask = ~uint64_t{0};
    // The view writes into the results of the cull above, which hold one light. An empty list
    // afterwards therefore shows that a refused view also clears the old records.
    view.records = &results.activeLights;
    view.recordsFence = &results.activeLightsFence;
    // Both ends are tried: one plane more than the limit and a negative count.
    for (int32_t count : {LightCulling::kMaxViewPlanes + 1, -1})
    {
        SCOPED_TRACE(count);
        view.planeCount = count;
        m_Log.Clear();
        LightCulling::CullLights(view);
        SyncFence(results.activeLightsFence);
        EXPECT_TRUE(results.activeLights.lights.empty());
        ASSERT_EQ(m_Log.GetEntries().size(), 1u);
        EXPECT_NE(m_Log.GetEntries()[0].mode & kModeError, 0);
    }
    view.planeCount = 0;
    LightCulling::CullLights(view);
    SyncFence(results.activeLightsFence);
    EXPECT_EQ(results.activeLights.lights.size(), 1u) << "no plane: the light reaches the view";
}

TEST_F(LightCullingTest, OneAndSevenWorkersGiveEqualRecords)
{
    Camera& camera = MakeViewer();
    for (int i = 0; i < 120; ++i)
    {
        // The remainders spread the lights in a fixed pattern that is the same on all machines.
        // For i = 1 this gives x = 17 and z = 23; over all lights x stays within -20 to 20 and z
        // within -30 to 66, so some lie behind the camera.
        const float x = static_cast<float>((i * 37) % 41) - 20.0f;
        const float z = static_cast<float>((i * 53) % 97) - 30.0f;
        Light& light = MakeLight("light", i % 3 == 0 ? LightType::kSpot : LightType::kPoint, Vector3f(x, 0, z));
        light.SetRange(2.0f + static_cast<float>(i % 7));
    }
    std::vector<RecordSummary> byWorkers[2];
    const int workerCounts[2] = {1, 7};
    for (int run = 0; run < 2; ++run)
    {
        // The test brings its own queue, so none may exist yet; otherwise the number of workers
        // would not be the one asked for.
        ASSERT_EQ(GetJobQueue(), nullptr);
        CreateJobQueue("Job", "Worker", workerCounts[run]);
        {
            // The inner scope ends the cull results before the queue is destroyed.
            CullResults results;
            Culled(camera, results);
            byWorkers[run] = Summarise(results.activeLights);
        }
        DestroyJobQueue();
    }
    // Two empty lists would also be equal, so the comparison needs this check to mean something.
    EXPECT_FALSE(byWorkers[0].empty());
    // The vectors are compared entry by entry, so the order of the records must not depend on the
    // number of workers either.
    EXPECT_TRUE(byWorkers[0] == byWorkers[1]);
}

TEST_F(LightCullingTest, EditingLightsWhileCullingJobsHoldTheirRecordsLeavesTheJobsViewUnchanged)
{
    Camera& camera = MakeViewer();
    std::vector<Light*> lights;
    for (int i = 0; i < 64; ++i)
    {
        Light& light = MakeLight("light", LightType::kPoint, Vector3f(static_cast<float>(i % 8) - 4.0f, 0, 10));
        light.SetRange(3.0f);
        lights.push_back(&light);
    }
    ASSERT_EQ(GetJobQueue(), nullptr);
    CreateJobQueue("Job", "Worker", 7);
    for (int frame = 0; frame < 4; ++frame)
    {
        CullResults results;
        // Calls Cull directly and not through Culled, which would wait for the jobs and take away
        // the overlap this test is about.
        camera.Cull(results);
        // The jobs may still run: every edit copies the record they hold.
        for (Light* light : lights)
        {
            light->SetIntensity(5.0f + frame);
            // y = 100 is far outside the view. If a job saw the edit, the light would be missing
            // from the results or carry the wrong height.
            light->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 100, 10));
            GetLightManagerPtr()->EnsureLightUpToDate(*light);
        }
        SyncFence(results.activeLightsFence);
        ASSERT_EQ(results.activeLights.lights.size(), lights.size());
        for (const ActiveLight& record : results.activeLights.lights)
        {
            // A frame sees the intensity set by the frame before it: frame 0 has the default 1,
            // and frame n has 5 + (n - 1) = 4 + n.
            EXPECT_FLOAT_EQ(record.light->m_Intensity, frame == 0 ? 1.0f : 4.0f + frame);
            EXPECT_FLOAT_EQ(record.position.y, 0.0f);
        }
        for (Light* light : lights)
        {
            // Brings the lights back into view for the next frame; from then on they all stand at
            // the same point, which still gives one record each.
            light->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 10));
            GetLightManagerPtr()->EnsureLightUpToDate(*light);
        }
    }
    DestroyJobQueue();
}
} // namespace LightTests
