// QuarnEngine.AnimationCurve from script code through its natives: keys in any order evaluate as the
// engine curve made from the same keys does, editing and reading keys, the wrap modes through their
// two conversion tables, comparison, and the curve builders.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Math/AnimationCurve.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <gtest/gtest.h>

namespace AnimationCurveScriptTests
{
using QuarnEngine::Keyframe;
using QuarnEngine::WrapMode;
using ScriptCurve = QuarnEngine::AnimationCurve;
using ScriptRuntime::Ref;

// Both slopes default to 0, so a key made from time and value alone is flat on either side.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key{};
    key.Ctor(time, value, inSlope, outSlope);
    return key;
}

Ref<System::Array<Keyframe>> Keys(std::initializer_list<Keyframe> keys)
{
    Ref<System::Array<Keyframe>> array = System::Array<Keyframe>::New(static_cast<int32_t>(keys.size()));
    int32_t i = 0;
    for (const Keyframe& key : keys)
        (*array)[i++] = key;
    return array;
}

std::vector<float> TimesOf(const Ref<System::Array<Keyframe>>& keys)
{
    std::vector<float> times;
    for (int32_t i = 0; i < keys->Length(); ++i)
        times.push_back((*keys)[i].get_time());
    return times;
}

class AnimationCurveScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

// The keys go in as times 2, 0, 1 and must come back as 0, 1, 2. An engine curve is then built
// from the keys read back, and both must agree exactly, not just closely.
TEST_F(AnimationCurveScriptTest, KeysGivenOutOfOrderEvaluateAsTheEngineCurveWhenSortedByTime)
{
    Ref<ScriptCurve> curve = ScriptRuntime::New<ScriptCurve>(Keys({Key(2, 4, 1, -1), Key(0, 0, 0, 3), Key(1, 2, 2, 2)}));
    EXPECT_EQ(TimesOf(curve->get_keys()), (std::vector<float>{0, 1, 2}));

    ::AnimationCurve engine;
    for (float time : {0.0f, 1.0f, 2.0f})
    {
        // After sorting, the times 0, 1 and 2 equal the keys' indices, so the time doubles as the
        // index.
        const Keyframe key = curve->GetKey(static_cast<int32_t>(time));
        ::Keyframe engineKey(key.get_time(), key.get_value());
        engineKey.inSlope = key.get_inSlope();
        engineKey.outSlope = key.get_outSlope();
        // The weights are set explicitly so that the comparison doesn't rest on the engine key's
        // defaults.
        engineKey.inWeight = engineKey.outWeight = 0.0f;
        engine.AddKey(engineKey);
    }
    // The samples hit the keys, fall between them, and lie before the first (-1) and after the
    // last (3.5), so the default wrapping is compared too.
    for (float time : {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 1.7f, 2.0f, 3.5f})
    {
        SCOPED_TRACE(time);
        EXPECT_EQ(curve->Evaluate(time), engine.Evaluate(time));
    }
    // Between (0, 0) leaving with slope 3 and (1, 2) arriving with slope 2, the cubic gives 1 + (3
    // - 2) / 8 = 1.125 at the middle. Lost slopes would give exactly 1.
    EXPECT_NE(curve->Evaluate(0.5f), 1.0f) << "the slopes reach the engine";
}

TEST_F(AnimationCurveScriptTest, AddKeyInsertsInTimeOrderAndGivesMinusOneWhenTheTimeExists)
{
    Ref<ScriptCurve> curve = ScriptRuntime::New<ScriptCurve>(Keys({Key(0, 0), Key(2, 2)}));
    // AddKey answers the index where the key landed: 1 between times 0 and 2, and later 0 for time
    // -1, which goes in front.
    EXPECT_EQ(curve->AddKey(Key(1, 5)), 1);
    EXPECT_EQ(curve->AddKey(Key(1, 7)), -1);
    EXPECT_EQ(curve->get_length(), 3);
    EXPECT_EQ(curve->get_Item(1).get_value(), 5.0f) << "the existing key stays";
    EXPECT_EQ(curve->AddKey(Key(-1, 1)), 0);

    // Replacing the whole set follows another rule than AddKey: it sorts but doesn't reject a
    // repeated time, so both keys at 3 remain.
    curve->SetKeys(Keys({Key(3, 1), Key(3, 2), Key(1, 0)}));
    EXPECT_EQ(TimesOf(curve->GetKeys()), (std::vector<float>{1, 3, 3})) << "equal times are all kept";
    // Null clears the keys, and reading them afterwards gives an empty array, not null.
    curve->set_keys(nullptr);
    EXPECT_EQ(curve->get_length(), 0);
    EXPECT_EQ(curve->GetKeys()->Length(), 0);
}

TEST_F(AnimationCurveScriptTest, GetKeyOutOfRangeRaisesGetKeyWhenTheIndexIsOutsideTheKeys)
{
    Ref<ScriptCurve> curve = ScriptRuntime::New<ScriptCurve>(Keys({Key(0, 1), Key(1, 2)}));
    // With two keys the valid indices are 0 and 1, so 2 is the first one past the end.
    for (int32_t index : {-1, 2, 100})
    {
        SCOPED_TRACE(index);
        const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { curve->GetKey(index); });
        EXPECT_EQ(raised.className, "IndexOutOfRangeException");
        EXPECT_EQ(raised.message, "GetKey");
    }
    EXPECT_EQ(curve->GetKey(1).get_value(), 2.0f);
}

TEST_F(AnimationCurveScriptTest, WrapModesReadBackThroughTheTablesWhenSet)
{
    Ref<ScriptCurve> curve = ScriptRuntime::New<ScriptCurve>();
    EXPECT_EQ(curve->get_preWrapMode(), WrapMode::ClampForever);
    EXPECT_EQ(curve->get_postWrapMode(), WrapMode::ClampForever);
    EXPECT_EQ(curve->get_length(), 0);
    // Each pair is the number set and the number read back. 0, 2, 4 and 8 survive the round trip,
    // while 1, 3, 5 and -1 all read back as 8.
    const struct
    {
        int32_t set;
        int32_t read;
    } cases[] = {{0, 0}, {1, 8}, {2, 2}, {3, 8}, {4, 4}, {8, 8}, {-1, 8}, {5, 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set);
        curve->set_preWrapMode(static_cast<WrapMode>(c.set));
        curve->set_postWrapMode(static_cast<WrapMode>(c.set));
        EXPECT_EQ(static_cast<int32_t>(curve->get_preWrapMode()), c.read);
        EXPECT_EQ(static_cast<int32_t>(curve->get_postWrapMode()), c.read);
    }
    // The line runs from (0, 0) to (1, 1), so looping takes 1.25 back to 0.25; clamping would give
    // 1.
    Ref<ScriptCurve> looping = ScriptCurve::Linear(0, 0, 1, 1);
    looping->set_postWrapMode(WrapMode::Loop);
    EXPECT_FLOAT_EQ(looping->Evaluate(1.25f), 0.25f) << "the mode reaches evaluation";
}

TEST_F(AnimationCurveScriptTest, EqualsComparesKeysAndWrapModesWhenTheCurvesDiffer)
{
    Ref<ScriptCurve> a = ScriptCurve::Linear(0, 0, 2, 4);
    Ref<ScriptCurve> b = ScriptCurve::Linear(0, 0, 2, 4);
    EXPECT_TRUE(a->Equals(b.Get()));
    EXPECT_TRUE(a->Equals(static_cast<System::Object*>(b.Get()))) << "as an object";
    EXPECT_TRUE(a->Equals(a.Get()));
    // Equals has an overload for curves and one for objects, so a bare nullptr would be ambiguous;
    // the casts choose which one is tested.
    EXPECT_FALSE(a->Equals(static_cast<ScriptCurve*>(nullptr)));
    EXPECT_FALSE(a->Equals(static_cast<System::Object*>(nullptr)));
    Ref<QuarnEngine::Gradient> gradient = ScriptRuntime::New<QuarnEngine::Gradient>();
    EXPECT_FALSE(a->Equals(gradient.Get()));
    // The keys still match here, so only the wrap mode can make the curves unequal.
    b->set_postWrapMode(WrapMode::PingPong);
    EXPECT_FALSE(a->Equals(b.Get()));
    EXPECT_FALSE(a->Equals(static_cast<System::Object*>(b.Get())));
}

TEST_F(AnimationCurveScriptTest, BuildersMakeOneKeyWhenTheTimesAreEqualAndTwoOtherwise)
{
    Ref<ScriptCurve> linear = ScriptCurve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(linear->Evaluate(1.0f), 2.0f);
    ASSERT_EQ(linear->get_length(), 2);
    // The slope is (4 - 0) / (2 - 0) = 2 and is set only on the sides facing each other; the outer
    // sides stay 0.
    EXPECT_EQ(linear->GetKey(0).get_outSlope(), 2.0f);
    EXPECT_EQ(linear->GetKey(0).get_inSlope(), 0.0f);
    EXPECT_EQ(linear->GetKey(1).get_inSlope(), 2.0f);
    EXPECT_EQ(linear->GetKey(1).get_outSlope(), 0.0f);

    // Equal times would make that slope a division by zero, so a single key with the first value,
    // 3 and not 5, is expected.
    Ref<ScriptCurve> point = ScriptCurve::Linear(1, 3, 1, 5);
    ASSERT_EQ(point->get_length(), 1);
    EXPECT_EQ(point->GetKey(0).get_value(), 3.0f);

    Ref<ScriptCurve> ease = ScriptCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease->Evaluate(0.5f), 0.5f);
    EXPECT_LT(ease->Evaluate(0.1f), 0.1f) << "a smooth start";
}

TEST_F(AnimationCurveScriptTest, NativesRaiseForTheReceiverWhenItHoldsNoCurve)
{
    // The native curve is destroyed first and the pointer to it cleared after, since GetNative
    // needs the pointer. The clearing writes at byte 16 of the script object, so a change to the
    // object's layout must be matched here.
    Ref<ScriptCurve> curve = ScriptRuntime::New<ScriptCurve>();
    ::AnimationCurve::DestroyCreatedCurve(curve->GetNative());
    *reinterpret_cast<void**>(reinterpret_cast<char*>(curve.Get()) + 16) = nullptr;
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { curve->Evaluate(0.0f); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "_quarn_self");
}
} // namespace AnimationCurveScriptTests
