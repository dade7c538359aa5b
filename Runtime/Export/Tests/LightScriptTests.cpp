// Lights from script code over their natives: type, colour, intensities, range, spot angle and
// shadows read and written, with the engine's clamps, and a destroyed light refused.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LightData/Light.h"
#include "ScriptAPI/Core/Light.h"

namespace LightScriptTests
{
using ScriptRuntime::Ref;
using ScriptLight = QuarnEngine::Light;

// Values are set on one side, engine light or script wrapper, and read back on the other, so both
// must stand for one object. MakeLight produces a light without a game object, resets it and hands
// it to Keep, and WrapperOf gives the script object over it. The destruction test makes its own
// light instead, because it destroys that light midway and then calls through the wrapper left
// behind.
class LightScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    ::Light& MakeLight()
    {
        ::Light* light = Object::Produce<::Light>();
        light->Reset();
        Keep(light);
        return *light;
    }
};

TEST_F(LightScriptTest, PropertiesReadAndWriteTheEngineLightWithItsClamps)
{
    ::Light& light = MakeLight();
    light.SetType(LightType::kSpot);
    light.SetSpotAngle(40.0f);
    light.SetBounceIntensity(0.5f);
    light.SetShadowType(2);
    Ref<ScriptLight> script = WrapperOf<ScriptLight>(&light);
    EXPECT_EQ(script->get_type(), QuarnEngine::LightType::Spot);
    EXPECT_FLOAT_EQ(script->get_spotAngle(), 40.0f);
    EXPECT_FLOAT_EQ(script->get_bounceIntensity(), 0.5f);
    EXPECT_EQ(script->get_shadows(), QuarnEngine::LightShadows::Soft);

    script->set_color(QuarnEngine::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(light.GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    const QuarnEngine::Color color = script->get_color();
    EXPECT_FLOAT_EQ(color.g, 0.5f);
    script->set_intensity(3.0f);
    EXPECT_FLOAT_EQ(light.GetIntensity(), 3.0f);
    // A negative value is accepted and stored as 0, not refused, and the range below behaves the
    // same way.
    script->set_intensity(-2.0f);
    EXPECT_FLOAT_EQ(script->get_intensity(), 0.0f);
    script->set_range(6.0f);
    EXPECT_FLOAT_EQ(light.GetRange(), 6.0f);
    script->set_range(-1.0f);
    EXPECT_FLOAT_EQ(script->get_range(), 0.0f);

    light.SetType(LightType::kRectangle);
    light.SetRange(10.0f);
    light.SetAreaSize(Vector2f(3.0f, 4.0f));
    // The 3 by 4 area has a diagonal of 5; half of that added to the range of 10 gives 12.5.
    EXPECT_FLOAT_EQ(script->get_range(), 12.5f) << "an area light answers its area range";
}

TEST_F(LightScriptTest, ADestroyedLightRaisesNullReference)
{
    ::Light* light = Object::Produce<::Light>();
    light->Reset();
    // The wrapper has to be taken while the light still exists, since the calls below need one
    // that outlives it.
    Ref<ScriptLight> script = WrapperOf<ScriptLight>(light);
    DestroySingleObject(light);
    using ScriptAPIFixtures::RaisedBy;
    EXPECT_EQ(RaisedBy([&] { script->get_intensity(); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { script->set_range(1.0f); }).className, "NullReferenceException");
}
} // namespace LightScriptTests
