// The evaluator of a clip's float curves on the fields of a script object: what binds (top-level
// and nested fields, several curves on one field), what each field kind receives, null data and
// null evaluators, and a script playable whose behaviour's field follows the clip every frame.
#include "Modules/Animation/AnimatedPropertyEvaluator.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Tests/AnimatorTestFixture.h"
#include "Runtime/BaseClasses/IAnimation.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <gtest/gtest.h>

namespace AnimatedPropertyEvaluatorTests
{
using AnimationTests::AnimatedFields;

// A two-key curve that is a straight line: all slopes equal the rise over the run, so Line(0, 0,
// 1, 8) has slope 8 and is 4 at time 0.5. The two times must differ, or the slope divides by zero.
AnimationCurveTpl<float> Line(float time0, float value0, float time1, float value1)
{
    AnimationCurveTpl<float> curve(kMemAnimation);
    const float slope = (value1 - value0) / (time1 - time0);
    KeyframeTpl<float> first(time0, value0), last(time1, value1);
    first.inSlope = first.outSlope = last.inSlope = last.outSlope = slope;
    curve.m_Curve.push_back(first);
    curve.m_Curve.push_back(last);
    return curve;
}

// A curve with a single key, which has no segment to interpolate.
AnimationCurveTpl<float> Constant(float time, float value)
{
    AnimationCurveTpl<float> curve(kMemAnimation);
    curve.m_Curve.push_back(KeyframeTpl<float>(time, value));
    return curve;
}

// Holds one script behaviour with AnimatedFields and one clip. A test adds its curves to the clip
// first, then calls Create, evaluates on Instance() and reads the result through Fields().
class AnimatedPropertyEvaluatorTest : public AnimatorTestFixtures::AnimatorFixture
{
protected:
    void SetUp() override
    {
        AnimatorFixture::SetUp();
        m_Behaviour = static_cast<MonoBehaviour*>(AddComponent(MakeGameObject("Target"), MonoBehaviour::GetTypeStatic(),
                                                               ScriptRuntime::ClassOf<AnimatedFields>()));
        // A fatal failure here also keeps the test body from running, so the tests use m_Behaviour
        // unchecked.
        ASSERT_NE(m_Behaviour, nullptr);
        m_Clip = &Make<AnimationClip>("Properties");
    }

    // The attribute is the field's name, with a dot leading into a struct field, as in
    // "m_Tuning.m_Gain".
    void Add(const AnimationCurveTpl<float>& curve, const char* attribute)
    {
        m_Clip->AddFloatCurve(curve, "", MonoBehaviour::GetTypeStatic(), attribute);
    }
    ScriptingObjectPtr Instance() const { return m_Behaviour->GetInstance(); }
    // A view of the live script object, not a copy: what Evaluate writes shows here, and a test
    // can preset a field through it.
    AnimatedFields& Fields() const { return *static_cast<AnimatedFields*>(m_Behaviour->GetInstance()); }
    // Goes through the module's interface, as code outside the module does. It gives null when the
    // module is not there, which the callers' ASSERT_NE catches.
    IAnimatedPropertyEvaluator* Create() const
    {
        IAnimation* module = GetKinetraAnimationModule();
        return module != nullptr ? module->CreateAnimatedPropertyEvaluator(m_Clip, Instance()) : nullptr;
    }
    // Takes the pointer by reference because the module sets it to null on destruction, which the
    // tests check.
    static void Destroy(IAnimatedPropertyEvaluator*& evaluator)
    {
        GetKinetraAnimationModule()->DestroyAnimatedPropertyEvaluator(evaluator);
    }

    MonoBehaviour* m_Behaviour = nullptr;
    // Replaced by a test that needs a fresh set of curves.
    AnimationClip* m_Clip = nullptr;
};

// Seven curves go in and three bind. The others name a missing field, an integer field, a missing
// nested field and a field inside a float, and they are dropped without stopping the ones after
// them.
TEST_F(AnimatedPropertyEvaluatorTest, BindsTheFieldsItsCurvesNameInCurveOrder)
{
    Add(Line(0, 0, 1, 2), "m_Speed");
    Add(Line(0, 0, 1, 1), "m_Missing");
    Add(Line(0, 0, 1, 1), "m_Count");     // an integer field: not animated here
    Add(Line(0, 0, 1, 8), "m_Tuning.m_Gain");
    Add(Line(0, 0, 1, 1), "m_Tuning.m_Missing");
    Add(Line(0, 0, 1, 1), "m_Speed.m_Gain"); // a float holds no fields
    Add(Line(0, 5, 1, 5), "m_Speed");       // the same field again: written last, it wins
    IAnimatedPropertyEvaluator* created = Create();
    ASSERT_NE(created, nullptr);
    const auto& bound = static_cast<AnimatedPropertyEvaluator*>(created)->GetBoundCurves();
    // In curve order: the first m_Speed, m_Tuning.m_Gain, then the second m_Speed.
    ASSERT_EQ(bound.size(), 3u);

    // The nested field sits at the struct field's offset plus its own within the struct.
    ScriptingClassPtr klass = ScriptingObjectGetClass(Instance());
    ScriptingFieldPtr tuning = ScriptingClassGetFieldByName(klass, "m_Tuning");
    ScriptingFieldPtr gain = ScriptingClassGetFieldByName(ScriptRuntime::ClassOf<AnimationTests::Tuning>(), "m_Gain");
    ASSERT_NE(tuning, nullptr);
    ASSERT_NE(gain, nullptr);
    // A field's offset counts the object header even for a struct's field, but a struct stored
    // inside an object has no header of its own, so one header size is taken off. With a header of
    // 16 bytes, a struct at 32 and its field reported at 16, the offset is 32 + 16 - 16 = 32.
    EXPECT_EQ(bound[1]->binding.offset, static_cast<uint32_t>(ScriptingFieldGetOffset(tuning) +
                                                              ScriptingFieldGetOffset(gain) - kScriptingObjectHeaderSize));
    // Checks the same offsets against the real addresses of the C++ fields, independently of the
    // sum above.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(Instance());
    EXPECT_EQ(base + bound[1]->binding.offset, reinterpret_cast<const uint8_t*>(&Fields().m_Tuning.m_Gain));
    EXPECT_EQ(base + bound[0]->binding.offset, reinterpret_cast<const uint8_t*>(&Fields().m_Speed));

    // Preset to a value the curve would not give, so a write to the integer field would show.
    Fields().m_Count = 3;
    created->Evaluate(Instance(), 0.5f);
    // At 0.5 the first curve gives 1 and the last gives 5, so 5 shows the order of writing.
    EXPECT_FLOAT_EQ(Fields().m_Speed, 5.0f) << "the later curve on m_Speed wins";
    EXPECT_FLOAT_EQ(Fields().m_Tuning.m_Gain, 4.0f);
    EXPECT_EQ(Fields().m_Count, 3);
    Destroy(created);
    EXPECT_EQ(created, nullptr);
}

// The same curve drives a float and a bool field, so a row shows the raw value and what the bool
// makes of it.
TEST_F(AnimatedPropertyEvaluatorTest, WritesEachFieldKindItsOwnWay)
{
    struct Case
    {
        const char* name;
        AnimationCurveTpl<float> curve;
        float time;
        // The curve's value at the row's time, as the float field receives it.
        float speed;
        bool visible;
    };
    // The lines are read halfway, so they give half their end value: 0.001 becomes 0.0005, inside
    // the band and false, while 0.004 becomes 0.002, outside it and true. The negative row shows
    // that the distance from zero decides, not the sign.
    const Case cases[] = {
        // One key: its value at every time, before and after it.
        {"one key, before it", Constant(1.0f, 0.75f), -3.0f, 0.75f, true},
        {"one key, after it", Constant(1.0f, 0.75f), 10.0f, 0.75f, true},
        // A bool is true only outside [-0.001, 0.001].
        {"bool near zero", Line(0, 0, 1, 0.001f), 0.5f, 0.0005f, false},
        {"bool above the threshold", Line(0, 0, 1, 0.004f), 0.5f, 0.002f, true},
        {"bool below minus the threshold", Line(0, 0, 1, -0.004f), 0.5f, -0.002f, true},
    };
    for (const Case& row : cases)
    {
        // A new clip for each row, or the curves of earlier rows would pile up in it.
        m_Clip = &Make<AnimationClip>(row.name);
        Add(row.curve, "m_Speed");
        Add(row.curve, "m_Visible");
        IAnimatedPropertyEvaluator* evaluator = Create();
        ASSERT_NE(evaluator, nullptr);
        // Starts as the opposite of the expected value, so the check can't pass unless the
        // evaluator wrote the field.
        Fields().m_Visible = !row.visible;
        evaluator->Evaluate(Instance(), row.time);
        EXPECT_NEAR(Fields().m_Speed, row.speed, 1e-6f) << row.name;
        EXPECT_EQ(Fields().m_Visible, row.visible) << row.name;
        Destroy(evaluator);
    }
}

TEST_F(AnimatedPropertyEvaluatorTest, NullDataTargetsAndClipsLeaveEverythingAlone)
{
    Add(Constant(0, 9.0f), "m_Speed");
    IAnimatedPropertyEvaluator* evaluator = Create();
    ASSERT_NE(evaluator, nullptr);
    // Without data there is nowhere to write: the field keeps 0, where a write would have left 9.
    evaluator->Evaluate(nullptr, 0.0f);
    EXPECT_EQ(Fields().m_Speed, 0.0f);
    Destroy(evaluator);

    IAnimation* module = GetKinetraAnimationModule();
    EXPECT_EQ(module->CreateAnimatedPropertyEvaluator(nullptr, Instance()), nullptr);
    // A live object of the wrong type is turned down like a null clip.
    EXPECT_EQ(module->CreateAnimatedPropertyEvaluator(m_Behaviour, Instance()), nullptr) << "not a clip";
    IAnimatedPropertyEvaluator* empty = module->CreateAnimatedPropertyEvaluator(m_Clip, nullptr);
    ASSERT_NE(empty, nullptr) << "a clip without a target makes an evaluator that binds nothing";
    EXPECT_TRUE(static_cast<AnimatedPropertyEvaluator*>(empty)->GetBoundCurves().empty());
    Destroy(empty);
    // Destroying a null evaluator is allowed and leaves it null.
    IAnimatedPropertyEvaluator* none = nullptr;
    Destroy(none);
    EXPECT_EQ(none, nullptr);
}

TEST_F(AnimatedPropertyEvaluatorTest, AScriptPlayablesBehaviourFollowsTheClipEachFrame)
{
    // The line has slope 3, so the field should be three times the playable's time.
    Add(Line(0, 0, 1, 3), "m_Speed");
    const PlayableGraphHandle handle = CreatePlayableGraph("properties");
    PlayableGraph& graph = *ResolvePlayableGraph(handle);
    ScriptPlayableOutput* output = graph.CreateScriptOutput("out");
    Playable* playable = graph.CreatePlayable(kPlayableKindAny);
    playable->SetScriptInstance(Instance());
    playable->SetAnimatedProperties(m_Clip);
    // Checked first because the loop relies on the evaluator to write the field.
    ASSERT_NE(playable->GetAnimatedPropertyEvaluator(), nullptr);
    output->SetSourcePlayable(playable);
    // The expected value uses the playable's own time, not 0.1 times the frame count, so the check
    // doesn't depend on when in a frame the time advances.
    for (int frame = 0; frame < 5; ++frame)
    {
        graph.Evaluate(0.1);
        // The evaluator runs before the script's PrepareFrame, at the playable's time then.
        EXPECT_NEAR(Fields().m_Speed, 3.0f * static_cast<float>(playable->GetTime()), 1e-5f) << "frame " << frame;
    }
    // The loop would also pass if time and field both stayed at 0; this shows that they moved.
    EXPECT_GT(Fields().m_Speed, 0.0f);
    // Taking the clip away drops the evaluator while the playable lives on.
    playable->SetAnimatedProperties(nullptr);
    EXPECT_EQ(playable->GetAnimatedPropertyEvaluator(), nullptr);
    DestroyPlayableGraph(handle);
}
} // namespace AnimatedPropertyEvaluatorTests
