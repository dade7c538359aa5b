// The lights realtime GI asks the script side for: the linear colours, each light type's description
// and its 88-byte record written where the engine reads it, the replaceable handler, and the engine's
// call by name.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "ScriptAPI/Core/Lightmapping.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace LightmappingScriptTests
{
using ScriptRuntime::Ref;
using ScriptLight = QuarnEngine::Light;
using LightArray = System::Array<ScriptLight>;
namespace GI = QuarnEngine::Experimental::GlobalIllumination;

// Lights built on game objects are turned into the records that realtime GI reads, and the records
// are checked by field and by raw byte offset. Request wraps the lights in a script array, hands
// RequestLights a native buffer and returns what the current handler wrote there. The handler and
// the graphics settings slot are shared by the whole process, so the fixture replaces or resets
// both before a test and puts them back afterwards. The later tests swap the handler, provoke the
// exceptions and go in through the engine's own proxy.
constexpr float kPi = 3.14159265f;

class LightmappingScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // Saved before the slot is overwritten, because TearDown has to put this pointer back.
        m_Previous = GetGraphicsSettingsPtr();
        m_Settings = Object::Produce<::GraphicsSettings>();
        m_Settings->Reset();
        SetManagerInContext(kGraphicsSettingsSlot, m_Settings);
        // Starts the test on the built-in handler, whatever was installed before it.
        GI::Lightmapping::ResetDelegate();
    }
    // Undoes SetUp in reverse order, with the base fixture last because the steps before it still
    // work with engine objects.
    void TearDown() override
    {
        GI::Lightmapping::ResetDelegate();
        // The slot gets its old settings back before the test's own are destroyed, so it never
        // points at a dead object.
        SetManagerInContext(kGraphicsSettingsSlot, m_Previous);
        DestroySingleObject(m_Settings);
        ScriptAPIFixture::TearDown();
    }

    ::Light& MakeLight(LightType type, const Vector3f& position = Vector3f(0, 0, 0),
                       const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        GameObject& gameObject = MakeGameObject("GI light");
        // Position and rotation go on the transform, which is where the records of placed lights
        // take them from.
        gameObject.QueryTransform()->SetPositionAndRotation(position, rotation);
        ::Light& light = *static_cast<::Light*>(AddComponent(gameObject, ::Light::GetTypeStatic()));
        light.SetType(type);
        return light;
    }
    // Builds the script array in the order of the vector. A null pointer becomes a null element
    // and is not skipped, which the test of null lights depends on.
    Ref<LightArray> ArrayOf(const std::vector<::Light*>& lights)
    {
        Ref<LightArray> array = LightArray::New(static_cast<int32_t>(lights.size()));
        for (size_t i = 0; i < lights.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = lights[i] != nullptr ? WrapperOf<ScriptLight>(lights[i]) : nullptr;
        return array;
    }
    // The built-in handler's records for the lights, through RequestLights as the engine calls it.
    std::vector<GI::LightDataGI> Request(const std::vector<::Light*>& lights)
    {
        // One value-initialised record for each light, so the output length matches the array
        // length and the built-in handler has room for them all.
        std::vector<GI::LightDataGI> records(lights.size());
        GI::Lightmapping::RequestLights(ArrayOf(lights), records.data(), static_cast<int32_t>(records.size()));
        return records;
    }

    ::GraphicsSettings* m_Settings = nullptr;
    ::GraphicsSettings* m_Previous = nullptr;
};

void ExpectColor(const GI::LinearLightColor& actual, float r, float g, float b, float intensity)
{
    EXPECT_FLOAT_EQ(actual.red, r);
    EXPECT_FLOAT_EQ(actual.green, g);
    EXPECT_FLOAT_EQ(actual.blue, b);
    EXPECT_FLOAT_EQ(actual.intensity, intensity);
}

TEST_F(LightmappingScriptTest, ColoursArriveLinearNormalisedByTheirLargestChannel)
{
    // The linear value of the orange case's largest channel, by which its other channels are
    // divided.
    const float halfLinear = GammaToLinearSpace(0.5f);
    struct Case
    {
        const char* name;
        QuarnEngine::Color color;
        float intensity;
        bool linearIntensity;
        float red, green, blue, scale;
    };
    // The orange row, traced: 0.5 and 0.25 become about 0.214 and 0.051 in linear space. Dividing
    // by the larger gives red 1 and green about 0.238, and the 0.214 moves into the intensity.
    // Black and intensity 0 leave no channel to divide by, so all four numbers must come out as 0
    // and not as NaN.
    const Case cases[] = {
        {"white at 2, linear intensity", {1, 1, 1, 1}, 2.0f, true, 1, 1, 1, 2},
        {"white at 2, intensity before linearising", {1, 1, 1, 1}, 2.0f, false, 1, 1, 1, GammaToLinearSpace(2.0f)},
        {"orange at 1", {0.5f, 0.25f, 0, 1}, 1.0f, false, 1, GammaToLinearSpace(0.25f) / halfLinear, 0, halfLinear},
        {"black", {0, 0, 0, 1}, 3.0f, true, 0, 0, 0, 0},
        {"intensity 0", {1, 0.5f, 0.25f, 1}, 0.0f, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Convert takes no flag for this and depends on the current graphics settings, so they
        // must be set before the call.
        m_Settings->SetLightsUseLinearIntensity(c.linearIntensity);
        ExpectColor(GI::LinearLightColor::Convert(c.color, c.intensity), c.red, c.green, c.blue, c.scale);
    }
}

TEST_F(LightmappingScriptTest, ASpotLightsConesAreRadiansWithTheInnerOneAt46Of64OfTheTangent)
{
    ::Light& spot = MakeLight(LightType::kSpot, Vector3f(1, 2, 3));
    spot.SetSpotAngle(90.0f);
    spot.SetRange(7.0f);
    // Copied out by value, because the vector that Request returns is gone at the end of this
    // statement.
    const GI::LightDataGI record = Request({&spot})[0];
    EXPECT_FLOAT_EQ(record.coneAngle, kPi / 2.0f);
    // Half of 90 degrees has a tangent of 1, so the inner half angle is atan(46/64) =
    // atan(0.71875), and the whole inner cone is about 71.4 degrees, stored in radians.
    EXPECT_FLOAT_EQ(record.innerConeAngle, 2.0f * std::atan(0.71875f));
    // The helper called on its own must agree with the value stored in the record.
    EXPECT_FLOAT_EQ(GI::LightExtraction::ExtractInnerCone(WrapperOf<ScriptLight>(&spot)), 2.0f * std::atan(0.71875f));
    EXPECT_EQ(record.lightType, GI::LightType::Spot);
    EXPECT_EQ(record.falloffKind, GI::FalloffType::Legacy);
    EXPECT_FLOAT_EQ(record.range, 7.0f);
}

TEST_F(LightmappingScriptTest, ADirectionalLightFacesAlongItsForwardWithNoFalloff)
{
    // Sine and cosine of 45 degrees, so the quaternion (s, 0, 0, s) is a quarter turn about the x
    // axis.
    const float s = std::sqrt(0.5f);
    ::Light& sun = MakeLight(LightType::kDirectional, Vector3f(5, 5, 5), Quaternionf(s, 0, 0, s));
    const GI::LightDataGI record = Request({&sun})[0];
    const QuarnEngine::Vector3 forward = WrapperOf<ScriptLight>(&sun)->get_transform()->get_forward();
    // After that quarter turn the forward vector is parallel to the up vector given here, the case
    // where a look rotation has no unique answer. Computing the expectation with the same script
    // function keeps the test independent of which answer is chosen.
    const QuarnEngine::Quaternion expected = QuarnEngine::Quaternion::LookRotation(forward, QuarnEngine::Vector3{0, 1, 0});
    EXPECT_FLOAT_EQ(record.orientation.x, expected.x);
    EXPECT_FLOAT_EQ(record.orientation.y, expected.y);
    EXPECT_FLOAT_EQ(record.orientation.z, expected.z);
    EXPECT_FLOAT_EQ(record.orientation.w, expected.w);
    // The light was placed at (5, 5, 5), so a position copied by mistake would show here.
    EXPECT_EQ(record.position.x, 0.0f) << "a directional light has no position";
    EXPECT_EQ(record.lightType, GI::LightType::Directional);
    EXPECT_EQ(record.falloffKind, GI::FalloffType::Undefined);
}

// Each field at the offset the engine reads it from, for one light of each type.
TEST_F(LightmappingScriptTest, EachTypesRecordHoldsItsFieldsAtTheirOffsets)
{
    // With linear intensity on, the direct intensity arrives as the 2 set below, without passing
    // through the gamma curve.
    m_Settings->SetLightsUseLinearIntensity(true);
    ::Light& spot = MakeLight(LightType::kSpot, Vector3f(1, 2, 3));
    ::Light& sun = MakeLight(LightType::kDirectional);
    ::Light& point = MakeLight(LightType::kPoint, Vector3f(-4, 5, 6));
    ::Light& rectangle = MakeLight(LightType::kRectangle, Vector3f(0, 1, 0));
    ::Light& disc = MakeLight(LightType::kDisc, Vector3f(0, 0, 9));
    // All five lights get the same values, so differences between their records come from the
    // type, the transform, or the spot's own settings below.
    for (::Light* light : {&spot, &sun, &point, &rectangle, &disc})
    {
        light->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
        light->SetIntensity(2.0f);
        light->SetBounceIntensity(0.5f);
        light->SetRange(8.0f);
    }
    spot.SetShadowType(kLightShadowsHard);
    spot.SetSpotAngle(60.0f);
    const std::vector<::Light*> lights = {&spot, &sun, &point, &rectangle, &disc};
    const std::vector<GI::LightDataGI> records = Request(lights);

    const float g = GammaToLinearSpace(0.5f);
    const float b = GammaToLinearSpace(0.25f);
    struct Expected
    {
        uint8_t type;
        float position[3];
        float range;
        float cone;
        uint8_t shadows;
        uint8_t falloff;
    };
    // Degrees to radians: 60 becomes about 1.047.
    const float spotCone = 60.0f * 0.017453292f;
    // The rows follow the order of the lights vector, since both are read with the same index. The
    // directional row, type 0, is the one with falloff 4 in place of 3.
    const Expected expected[] = {
        {2, {1, 2, 3}, 8.0f, spotCone, 1, 3}, {0, {0, 0, 0}, 0.0f, 0.0f, 0, 4}, {1, {-4, 5, 6}, 8.0f, 0.0f, 0, 3},
        {3, {0, 1, 0}, 8.0f, 0.0f, 0, 3},     {4, {0, 0, 9}, 8.0f, 0.0f, 0, 3},
    };
    for (size_t i = 0; i < lights.size(); ++i)
    {
        SCOPED_TRACE(static_cast<int>(i));
        uint8_t bytes[88];
        // Stops the build if the record changes size, before the copy below could read too little
        // or too much.
        static_assert(sizeof(GI::LightDataGI) == sizeof(bytes));
        std::memcpy(bytes, &records[i], sizeof(bytes));
        // Goes through memcpy because a byte buffer can't be read through a float pointer without
        // breaking the aliasing and alignment rules.
        auto floatAt = [&bytes](int offset) {
            float value;
            std::memcpy(&value, bytes + offset, sizeof(value));
            return value;
        };
        int32_t id;
        std::memcpy(&id, bytes, sizeof(id));
        EXPECT_EQ(id, lights[i]->GetInstanceID());
        const float direct[4] = {1, g, b, 2};
        // The bounce intensity of 0.5 scales only the intensity: 2 * 0.5 = 1. The channels equal
        // the direct ones, since red is already 1 and normalising leaves them alone.
        const float indirect[4] = {1, g, b, 1};
        for (int k = 0; k < 4; ++k)
        {
            // Four floats in a row for each colour: direct at bytes 4, 8, 12 and 16, indirect at
            // 20, 24, 28 and 32.
            EXPECT_FLOAT_EQ(floatAt(4 + 4 * k), direct[k]) << "direct colour " << k;
            EXPECT_FLOAT_EQ(floatAt(20 + 4 * k), indirect[k]) << "indirect colour " << k;
        }
        if (expected[i].type != 0)
        {
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(floatAt(52 + 4 * k), expected[i].position[k]) << "position " << k;
        }
        // The directional light was given a range of 8 like the others, yet its record must hold
        // 0.
        EXPECT_FLOAT_EQ(floatAt(64), expected[i].type == 0 ? 0.0f : lights[i]->GetRange()) << "range";
        EXPECT_FLOAT_EQ(floatAt(68), expected[i].cone) << "cone";
        EXPECT_FLOAT_EQ(floatAt(76), 0.0f) << "shape A";
        EXPECT_FLOAT_EQ(floatAt(80), 0.0f) << "shape B";
        EXPECT_EQ(bytes[84], expected[i].type) << "type";
        EXPECT_EQ(bytes[85], 0) << "realtime";
        EXPECT_EQ(bytes[86], expected[i].shadows) << "shadows";
        EXPECT_EQ(bytes[87], expected[i].falloff) << "falloff";
    }
    // Half of 60 degrees has a tangent of about 0.577; times 0.71875 that is about 0.415, which
    // makes an inner cone of about 45.1 degrees.
    EXPECT_FLOAT_EQ(records[0].innerConeAngle, 2.0f * std::atan(std::tan(spotCone * 0.5f) * 0.71875f));
    const float identity[4] = {0, 0, 0, 1};
    // A comparison of bytes is stricter than one of floats: a negative zero in the rotation would
    // fail here.
    EXPECT_EQ(std::memcmp(&records[2].orientation, identity, sizeof(identity)), 0) << "a point light is not turned";
}

TEST_F(LightmappingScriptTest, TheHandlerCanBeReplacedAndNullPutsTheBuiltInOneBack)
{
    // Kept so that the checks below can tell that the very same handler object comes back, not
    // merely an equivalent one.
    const Ref<GI::Lightmapping::RequestHandler> builtIn = GI::Lightmapping::GetDelegate();
    ASSERT_TRUE(builtIn);
    int32_t calls = 0;
    int32_t seenLength = -1;
    Quarn::Collections::Allocator seenAllocator = Quarn::Collections::Allocator::Invalid;
    // The lambda captures locals by reference, so it must be uninstalled before this test body
    // ends; the ResetDelegate call below does that.
    Ref<GI::Lightmapping::RequestHandler> own = GI::Lightmapping::RequestHandler::FromLambda(
        [&](Ref<LightArray>, Quarn::Collections::NativeArray<GI::LightDataGI> output) {
            ++calls;
            seenLength = output.get_Length();
            seenAllocator = output.m_AllocatorLabel;
            GI::LightDataGI record{};
            record.lightInstanceID = 42;
            // Writes only the middle record. Seeing 42 there and 0 in its neighbour shows that the
            // array lies directly over the caller's buffer and that nothing else filled it.
            output.set_Item(1, record);
        });
    GI::Lightmapping::SetDelegate(own);
    EXPECT_TRUE(GI::Lightmapping::GetDelegate() == own);
    ::Light& light = MakeLight(LightType::kPoint);
    std::vector<GI::LightDataGI> records(3);
    GI::Lightmapping::RequestLights(ArrayOf({&light}), records.data(), 3);
    EXPECT_EQ(calls, 1);
    // The length comes from the count passed to RequestLights, not from the number of lights,
    // which is 1 here.
    EXPECT_EQ(seenLength, 3);
    EXPECT_EQ(seenAllocator, Quarn::Collections::Allocator::None) << "the engine's buffer is not the array's";
    EXPECT_EQ(records[1].lightInstanceID, 42);
    EXPECT_EQ(records[0].lightInstanceID, 0) << "the replaced handler did not run";

    GI::Lightmapping::SetDelegate(nullptr);
    EXPECT_TRUE(GI::Lightmapping::GetDelegate() == builtIn);
    // Installed again so that ResetDelegate has something to undo; null has just been shown to do
    // the same job.
    GI::Lightmapping::SetDelegate(own);
    GI::Lightmapping::ResetDelegate();
    EXPECT_TRUE(GI::Lightmapping::GetDelegate() == builtIn);
    EXPECT_EQ(Request({&light})[0].lightInstanceID, light.GetInstanceID());
    // Still 1, so the last request did not reach the replaced handler.
    EXPECT_EQ(calls, 1);
}

TEST_F(LightmappingScriptTest, NullLightsAndShortOutputsRaiseInsteadOfWritingAnything)
{
    using ScriptAPIFixtures::RaisedBy;
    std::vector<GI::LightDataGI> records(2);
    EXPECT_EQ(RaisedBy([&] { GI::Lightmapping::RequestLights(nullptr, records.data(), 2); }).className,
              "NullReferenceException");
    ::Light& light = MakeLight(LightType::kPoint);
    // The lights are handled in order, so the first record is already filled when the null second
    // one raises. A caller that gets the exception can't assume an untouched buffer.
    EXPECT_EQ(RaisedBy([&] { GI::Lightmapping::RequestLights(ArrayOf({&light, nullptr}), records.data(), 2); }).className,
              "NullReferenceException");
    EXPECT_EQ(records[0].lightInstanceID, light.GetInstanceID()) << "the lights before the null one are written";
    // Two lights for one record: the second write falls outside the output and raises, although
    // the vector itself has room for it.
    EXPECT_EQ(RaisedBy([&] { GI::Lightmapping::RequestLights(ArrayOf({&light, &light}), records.data(), 1); }).className,
              "IndexOutOfRangeException");
    GI::PointLightDesc description{};
    EXPECT_EQ(RaisedBy([&] { GI::LightExtraction::Extract(nullptr, description); }).className, "NullReferenceException");
}

TEST_F(LightmappingScriptTest, TheEngineCallsRequestLightsByName)
{
    // An assertion that ends the test, because the proxy call below relies on this method having
    // been found.
    ASSERT_NE(GetCoreScriptingClasses()->lightmappingRequestLights, nullptr);
    ::Light& light = MakeLight(LightType::kDisc, Vector3f(3, 0, 0));
    Ref<LightArray> lights = ArrayOf({&light});
    std::vector<GI::LightDataGI> records(1);
    ScriptingExceptionPtr exception = nullptr;
    // The proxy takes the bare script object and reports a failure through the last argument
    // instead of throwing, so the pointer starts as null and is checked afterwards.
    Scripting::QuarnEngine::Experimental::GlobalIllumination::LightmappingProxy::RequestLights(
        lights->Object(), records.data(), 1, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(records[0].lightInstanceID, light.GetInstanceID());
    EXPECT_EQ(records[0].lightType, GI::LightType::Disc);
    EXPECT_FLOAT_EQ(records[0].position.x, 3.0f);
}
} // namespace LightmappingScriptTests
