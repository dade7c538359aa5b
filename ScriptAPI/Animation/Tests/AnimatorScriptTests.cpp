// The animator from script code over the animation module's natives: a script's GetComponent finds the
// engine's animator (its wrapper a class of the animation image, which the scripting manager maps only
// because the class lives there), trigger and bool calls land on the animator by the name's hash, and a
// destroyed animator raises; the clip, motion, event and override-controller members with logic of
// their own.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Animation/AnimationEvent.h"
#include "ScriptAPI/Animation/AnimationModuleScripts.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/AnimatorOverrideController.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Startup/EngineStartup.h"

#include <string>
#include <vector>

namespace AnimatorScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptAnimator = QuarnEngine::Animator;

// Brings the engine up once for the whole test program: the object model, then the script runtime,
// then the script classes, then the native bindings. ASSERT_TRUE returns from SetUp when it fails,
// so a failed startup registers no scripts at all.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterAnimationModuleScripts();
        RegisterAllBindings();
    }
};
// GoogleTest takes ownership of the environment and deletes it itself, so nothing here may free
// it. The variable exists for its initialiser, which registers the environment during static
// initialisation, ahead of RUN_ALL_TESTS.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Tests get their objects from MakeAnimated, which hands out both sides of one door: the engine's
// animator through the out parameter and the script wrapper of its game object as the result. A
// test can then act on one side and check on the other.
class AnimatorScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AnimatorScriptTest() : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll"}) {}

    // A game object carrying an engine animator, as script code sees the object.
    Ref<QuarnEngine::GameObject> MakeAnimated(::Animator*& animator)
    {
        GameObject& go = MakeGameObject("Door");
        // The cast is unchecked and holds only because the type asked for is the animator's own;
        // change the two together.
        animator = static_cast<::Animator*>(AddComponent(go, ::Animator::GetTypeStatic()));
        return WrapperOf<QuarnEngine::GameObject>(&go);
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
};

TEST_F(AnimatorScriptTest, GetComponentFromScriptReturnsTheEngineAnimatorAsAnAnimationModuleClass)
{
    ::Animator* native = nullptr;
    Ref<QuarnEngine::GameObject> door = MakeAnimated(native);
    ASSERT_NE(native, nullptr);
    Ref<ScriptAnimator> animator = door->GetComponent<ScriptAnimator>();
    ASSERT_TRUE(animator);
    // Compared by address, because a wrapper around some other animator would still have the right
    // class and image and pass the remaining checks.
    EXPECT_EQ(&GetNativeOfScriptObject<::Animator>(animator.Get()), native);
    EXPECT_STREQ(animator.Get()->GetClass()->GetImage()->GetFileName(), "QuarnEngine.AnimationModule.dll");
    EXPECT_TRUE(animator->get_enabled());

    Ref<QuarnEngine::GameObject> plain = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Plain"));
    EXPECT_FALSE(plain->GetComponent<ScriptAnimator>()) << "nothing on an object without one";
    Ref<ScriptAnimator> added = plain->AddComponent<ScriptAnimator>();
    ASSERT_TRUE(added) << "script code adds the engine component";
    // The component added to the second object must have an animator of its own behind it, not the
    // door's.
    EXPECT_NE(&GetNativeOfScriptObject<::Animator>(added.Get()), native);
}

// The engine's animator keeps a list of the calls it received, and the test compares that list
// whole, so a missing, extra or reordered call fails as well as a wrong hash or value.
TEST_F(AnimatorScriptTest, TriggerAndBoolCallsAreRecordedByTheNamesHash)
{
    ::Animator* native = nullptr;
    // The door's wrapper is a temporary that goes at the end of this statement; the engine object
    // stays, so both the animator's wrapper and the native pointer remain usable.
    Ref<ScriptAnimator> animator = MakeAnimated(native)->GetComponent<ScriptAnimator>();
    ASSERT_TRUE(animator);
    animator->SetTrigger(Text("Open"));
    animator->SetBool(Text("On"), true);
    // The variants ending in String must leave the same kind of record as the plain ones, so the
    // expected rows below don't tell them apart.
    animator->SetBoolString(Text("On"), false);
    animator->SetTriggerString(Text("Open"));
    animator->SetBool(Ref<System::String>(), true); // a null name hashes to 0

    // The hashes come from the script side's own StringToHash rather than from constants, so the
    // comparison also shows that hashing by hand and calling by name agree.
    const int32_t open = ScriptAnimator::StringToHash(Text("Open"));
    const int32_t on = ScriptAnimator::StringToHash(Text("On"));
    // With equal hashes the rows below could not show a call landing on the wrong name.
    ASSERT_NE(open, on);
    struct Expected
    {
        ::Animator::CallKind kind;
        int32_t hash;
        bool value;
    };
    // A trigger call carries no value of its own but is recorded with true, hence the true in both
    // SetTrigger rows.
    const std::vector<Expected> expected = {{::Animator::CallKind::SetTrigger, open, true},
                                            {::Animator::CallKind::SetBool, on, true},
                                            {::Animator::CallKind::SetBool, on, false},
                                            {::Animator::CallKind::SetTrigger, open, true},
                                            {::Animator::CallKind::SetBool, 0, true}};
    const dynamic_array<::Animator::Call>& calls = native->GetCalls();
    // Stops the test on a length mismatch, since the loop indexes the recorded calls by the
    // expected count and would read past the end of a shorter list.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        EXPECT_EQ(calls[i].nameHash, expected[i].hash);
        EXPECT_EQ(calls[i].value, expected[i].value);
    }
    // Parameters live in a controller's playable: without a controller the calls hold nothing.
    EXPECT_FALSE(native->GetBool(0));
    EXPECT_FALSE(native->IsTriggerSet(open));
    // Starts as true so that the false found afterwards proves GetBool writes its out parameter
    // even when it reports that nothing is bound.
    bool value = true;
    EXPECT_EQ(native->GetBool(on, value), AnimatorParameterStatus::NoBoundOutputs);
    EXPECT_FALSE(value);
}

TEST_F(AnimatorScriptTest, ADestroyedAnimatorRaisesNullReferenceAndRecordsNothing)
{
    ::Animator* native = nullptr;
    Ref<ScriptAnimator> animator = MakeAnimated(native)->GetComponent<ScriptAnimator>();
    ASSERT_TRUE(animator);
    // The native pointer dangles from here on and must not be read. The script object is still
    // held by its Ref, so the calls below start normally and fail only on finding no engine object
    // behind it.
    DestroySingleObject(native);
    EXPECT_EQ(RaisedBy([&] { animator->SetTrigger(Text("Open")); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { animator->SetBool(Text("On"), true); }).className, "NullReferenceException");
}
TEST_F(AnimatorScriptTest, AScriptMadeClipIsAnEmptyEngineClipThatNeitherLoopsNorMovesTheRoot)
{
    Ref<QuarnEngine::AnimationClip> clip = ScriptRuntime::New<QuarnEngine::AnimationClip>();
    auto* native = static_cast<::AnimationClip*>(clip->GetCachedPtr());
    ASSERT_NE(native, nullptr);
    Keep(native);
    EXPECT_TRUE(clip->get_empty());
    EXPECT_FALSE(clip->get_isLooping());
    EXPECT_FALSE(clip->get_hasRootMotion());
    // Set on the engine's clip and read through the script getter, which shows that the getter
    // asks the engine object each time instead of keeping an answer from construction.
    native->SetLooping(true);
    EXPECT_TRUE(clip->get_isLooping()) << "the motion's own looping test";
}

TEST_F(AnimatorScriptTest, ANewEventHasEmptyTextsAndZeroes)
{
    Ref<QuarnEngine::AnimationEvent> event = ScriptRuntime::New<QuarnEngine::AnimationEvent>();
    // The two texts must be empty strings, not null ones, since they are read through the
    // reference; the object parameter and the state sender are real nulls.
    EXPECT_EQ(event->get_functionName()->ToUtf8(), "");
    EXPECT_EQ(event->get_stringParameter()->ToUtf8(), "");
    EXPECT_TRUE(event->get_objectReferenceParameter().IsNull());
    EXPECT_EQ(event->get_time(), 0.0f);
    EXPECT_EQ(event->get_intParameter(), 0);
    EXPECT_EQ(event->m_MessageOptions, 0);
    EXPECT_TRUE(event->m_StateSender.IsNull());
}

TEST_F(AnimatorScriptTest, InvalidatingAnOverrideControllerCallsItsListenersInOrder)
{
    using Controller = QuarnEngine::AnimatorOverrideController;
    Ref<Controller> controller = ScriptRuntime::New<Controller>();
    Controller::OnInvalidateOverrideController(controller); // nobody listens: nothing happens
    std::vector<std::string> heard;
    // Adding with += appends to the delegate's call list, so the handlers run in the order they
    // were added. Plain assignment would leave only "second" in the result.
    controller->OnOverrideControllerDirty += System::Action<>::FromLambda([&heard] { heard.push_back("first"); });
    controller->OnOverrideControllerDirty += System::Action<>::FromLambda([&heard] { heard.push_back("second"); });
    Controller::OnInvalidateOverrideController(controller);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
}
} // namespace AnimatorScriptTests
