// The particle value MinMaxCurve against its script structure: what the module setters take in and
// the getters hand out, with script curves the engine copies and never shares.
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

namespace MinMaxCurveScriptTests
{
Keyframe Key(float time, float value)
{
    return Keyframe(time, value);
}

// The binary's environment (ParticleSystemScriptTests.cpp) registers the images and bindings.
class MinMaxCurveScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    MinMaxCurveScriptTest() : ScriptAPIFixture({"QuarnEngine.ParticleSystemModule.dll"}) {}
};

TEST_F(MinMaxCurveScriptTest, ScriptStructureRoundTripsWhenSetAndRead)
{
    using ScriptCurve = QuarnEngine::ParticleSystem::MinMaxCurve;
    ScriptCurve constant{};
    constant.m_Mode = QuarnEngine::ParticleSystemCurveMode::Constant;
    // The minimum is set although Constant mode does not use it; 7 differs from every other number
    // here, so taking it by mistake would show.
    constant.m_ConstantMin = 7.0f;
    constant.m_ConstantMax = 3.0f;
    MinMaxCurve value;
    // Starts the min scalar at 2, so the check below can tell a kept value from the script's 7.
    value.Reset(MinMaxCurveState::TwoConstants, 2.0f);
    // The result is false for constants and true for the curve modes further down.
    EXPECT_FALSE(value.SetFromScript(constant));
    EXPECT_EQ(value.GetMinScalar(), 2.0f) << "Constant keeps minScalar";
    EXPECT_EQ(value.GetScalar(), 3.0f);
    ScriptCurve back = value.ToScript();
    EXPECT_EQ(back.m_Mode, QuarnEngine::ParticleSystemCurveMode::Constant);
    // Unused fields come back as defaults, not as held: the multiplier is 1 although 0 was passed
    // in, and the minimum is 0 although the value still keeps 2.
    EXPECT_EQ(back.m_CurveMultiplier, 1.0f);
    EXPECT_EQ(back.m_ConstantMin, 0.0f);
    EXPECT_EQ(back.m_ConstantMax, 3.0f);
    EXPECT_EQ(back.m_CurveMax.Get(), nullptr);

    // The same numbers with another mode: the 7 ignored before is now taken.
    ScriptCurve twoConstants = constant;
    twoConstants.m_Mode = QuarnEngine::ParticleSystemCurveMode::TwoConstants;
    value.SetFromScript(twoConstants);
    EXPECT_EQ(value.GetMinScalar(), 7.0f);
    EXPECT_EQ(value.ToScript().m_ConstantMin, 7.0f);

    ScriptCurve nullCurves{};
    nullCurves.m_Mode = QuarnEngine::ParticleSystemCurveMode::TwoCurves;
    nullCurves.m_CurveMultiplier = 2.0f;
    // Each null curve is replaced by one key of value 1 at time 0, which makes it flat.
    EXPECT_TRUE(value.SetFromScript(nullCurves));
    ASSERT_EQ(value.GetMaxCurve()->curve.GetKeyCount(), 1);
    EXPECT_EQ(value.GetMaxCurve()->curve.GetKey(0), Key(0, 1));
    EXPECT_EQ(value.GetMinCurve()->curve.GetKey(0), Key(0, 1));
    // With both curves flat at 1, neither the time 0.6 nor the blend 0.3 matters: 1 times the
    // multiplier 2 gives 2.
    EXPECT_EQ(value.Evaluate(0.6f, 0.3f), 2.0f);

    MinMaxCurve ramp;
    // For a curve state the number given to Reset becomes the multiplier, over a curve that rises
    // from 0 to 1.
    ramp.Reset(MinMaxCurveState::Curve, 5.0f);
    ScriptCurve curve = ramp.ToScript();
    EXPECT_EQ(curve.m_Mode, QuarnEngine::ParticleSystemCurveMode::Curve);
    EXPECT_EQ(curve.m_CurveMultiplier, 5.0f);
    ASSERT_NE(curve.m_CurveMax.Get(), nullptr);
    EXPECT_EQ(curve.m_CurveMin.Get(), nullptr);
    EXPECT_NE(curve.m_CurveMax->GetNative(), &ramp.GetMaxCurve()->curve) << "a new copy, never shared";
    EXPECT_EQ(*curve.m_CurveMax->GetNative(), ramp.GetMaxCurve()->curve);
    MinMaxCurve fromScript;
    EXPECT_TRUE(fromScript.SetFromScript(curve));
    // The ramp gives 0.5 at time 0.5, and 0.5 * 5 = 2.5, so both the curve and its multiplier
    // survived the trip.
    EXPECT_EQ(fromScript.Evaluate(0.5f, 0.0f), 2.5f);
}
} // namespace MinMaxCurveScriptTests
