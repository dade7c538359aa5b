// State-animated objects and the sequence animator over an engine animator playing a controller built
// in code: IsInState during a blend and by tag, the parameter calls, effect spawns (attached, placed,
// rotated, a missing target, no target, two records of one event) and their clearing, the once-markers
// until End, and the fade events.
#include "Game/SceneStates/RendererFadeToggle.h"
#include "Game/SceneStates/SceneStateNames.h"
#include "Game/SceneStates/SequenceAnimator.h"
#include "Game/SceneStates/StateAnimatedObject.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace GameTests
{
namespace StateAnimatedObjectTests
{
using Brenvik::EffectSpawn;
using Brenvik::SequenceAnimator;
using Brenvik::StateAnimatedObject;
using QuarnEngine::Vector3;
namespace Names = Brenvik::SceneStateNames;

// Builds one spawn record. The event name selects it, the path names the target below the animated
// object, and the two flags choose parenting and rotation.
Ref<EffectSpawn> Effect(const char* event, const char* path, bool attach, bool rotate, Vector3 offset,
                        Ref<QuarnEngine::GameObject> prefab)
{
    Ref<EffectSpawn> effect = ScriptRuntime::New<EffectSpawn>();
    effect->eventName = System::String::FromUtf8(event);
    effect->path = System::String::FromUtf8(path);
    effect->attachToTarget = attach;
    effect->useTargetRotation = rotate;
    effect->offset = offset;
    effect->prefab = prefab;
    return effect;
}

// Keeps the order of the records, which is also the order in which the tests expect the spawned
// objects in spawnedEffects.
Ref<System::Array<EffectSpawn>> Effects(std::initializer_list<Ref<EffectSpawn>> records)
{
    auto effects = System::Array<EffectSpawn>::New(static_cast<int32_t>(records.size()));
    int32_t i = 0;
    for (const Ref<EffectSpawn>& record : records)
        (*effects)[i++] = record;
    return effects;
}

// Drives the script components against a native animator that records its calls, so the tests can
// check the resulting state as well as the exact parameter calls and their order.
class StateAnimatedTest : public SimulationSceneFixture
{
public:
    // An object under a "stage" parent with an arm child at (1, 0, 0) turned 90 degrees, an engine
    // animator whose controller has the base state and "Shown" (tagged for scene state 3, reached from
    // the base state in a 0.1 s blend when the state parameter is 3), and the component T.
    template <class T> Ref<T> MakeAnimated(Ref<System::Array<EffectSpawn>> effects)
    {
        m_Stage = Make("stage");
        // Must happen before the component starts, because the sequence animator looks for its
        // fade toggle under its parent at that time. A test therefore sets m_Besides before it
        // calls MakeAnimated.
        if (m_Besides)
            m_Besides->get_transform()->SetParent(m_Stage->get_transform());
        Ref<QuarnEngine::GameObject> go = Make("animated", m_Stage);
        m_Arm = Make("Arm", go);
        m_Arm->get_transform()->set_localPosition(Vector3{1.0f, 0.0f, 0.0f});
        // The 90 degrees differ from the 30 of the prefab, so an angle shows where a spawned
        // object's rotation came from.
        m_Arm->get_transform()->set_localRotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, 90.0f));
        // Inactive while the controller and the effects are put in place, so the component starts
        // with both.
        go->SetActive(false);
        m_Animator = &GetNativeOfScriptObject<::Animator>(go->AddComponent<QuarnEngine::Animator>().Get());
        AnimatorController* controller = Object::Produce<AnimatorController>();
        Keep(controller);
        controller->AddParameter(Names::kStateParameter, AnimatorParameterType::Int);
        const int32_t layer = controller->AddLayer("Decoration");
        const int32_t base = controller->AddState(layer, Names::kBaseStateName, {});
        // The settings hold only a pointer to the text, so this string has to live until AddState
        // has been called.
        const std::string tag = StateAnimatedObject::StateTag(3)->ToUtf8();
        AnimatorStateSettings shown;
        shown.tag = tag.c_str();
        const int32_t toShown = controller->AddState(layer, "Shown", shown);
        const int32_t transition = controller->AddTransition(layer, base, toShown, {false, 0.0f, 0.1f});
        // The blend starts as soon as the state parameter equals 3. The condition names the
        // parameter added above.
        controller->AddCondition(layer, transition, AnimatorConditionMode::Equals, Names::kStateParameter, 3.0f);
        m_Animator->SetRuntimeAnimatorController(controller);
        Ref<T> component = go->AddComponent<T>();
        component->effects = effects;
        go->SetActive(true);
        for (int frame = 0; frame < 10 && component->get_Status() != 2; ++frame)
            RunFrame();
        // Not a fatal assertion, because ASSERT needs a function returning void and this one
        // returns the component.
        EXPECT_EQ(component->get_Status(), 2);
        return component;
    }
    Ref<QuarnEngine::GameObject> MakePrefab()
    {
        Ref<QuarnEngine::GameObject> prefab = Make("Spark");
        prefab->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, 30.0f));
        return prefab;
    }
    // Compares each axis with a tolerance of 1e-4, since positions pass through the transforms of
    // the parents.
    static bool Near(Vector3 a, Vector3 b)
    {
        return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
    }
    static float AngleZ(const Ref<QuarnEngine::GameObject>& go) { return go->get_transform()->get_eulerAngles().z; }

    ::Animator* m_Animator = nullptr;
    // Left empty by most tests; only the fade test needs a neighbour.
    Ref<QuarnEngine::GameObject> m_Besides; // put under the stage beside the animated object
    Ref<QuarnEngine::GameObject> m_Stage;
    Ref<QuarnEngine::GameObject> m_Arm;
};

// The fixture's set-up and teardown called by a test, which then sees what the teardown left.
class StateAnimatedRun : public StateAnimatedTest
{
public:
    using StateAnimatedTest::SetUp;
    using StateAnimatedTest::TearDown;
    // TestBody is pure virtual in the test base class, so an empty one is needed to create the
    // fixture by hand.
    void TestBody() override {}
};

TEST(SimulationSceneFixture, TheGraphOfAnAnimatorTheTestMadeGoesWithTheTestWhenNoFrameFollows)
{
    // A destroyed animator's graph is destroyed by the director's next frame; after the last test of
    // the process no frame comes, and the graph's records would leak.
    const uint32_t graphsBefore = GetPlayableGraphCount();
    {
        StateAnimatedRun run;
        // Called directly because no test runner drives this object; the matching TearDown below
        // has to be called by hand too.
        run.SetUp();
        // The empty braces pass a null effects array, so the component also has to start without
        // one.
        run.MakeAnimated<StateAnimatedObject>({});
        // One animator adds one graph. Without this check the final comparison would also pass if
        // no graph had ever been made.
        EXPECT_EQ(GetPlayableGraphCount(), graphsBefore + 1);
        // No frame is run after this call, so the teardown itself must have the graph destroyed.
        run.TearDown();
    }
    // Compared with the earlier count and not with zero, because graphs that existed before this
    // test are not its concern.
    EXPECT_EQ(GetPlayableGraphCount(), graphsBefore);
}

TEST_F(StateAnimatedTest, IsInStateIsFalseDuringABlendAndTrueForTheStatesTag)
{
    Ref<StateAnimatedObject> animated = MakeAnimated<StateAnimatedObject>({});
    EXPECT_EQ(StateAnimatedObject::StateTag(3)->ToUtf8(), std::string(Names::kStateParameter) + "3");
    // A step of zero time evaluates the controller without moving it on, so the base state is
    // current.
    m_Animator->Update(0.0f);
    // -1 stands for the base state, which carries no tag and is recognised by its name.
    EXPECT_TRUE(animated->IsInState(-1)) << "the base state by its name";
    EXPECT_FALSE(animated->IsInState(3));
    // Fatal, because the next line takes a reference to the first call.
    ASSERT_FALSE(m_Animator->GetCalls().empty());
    const ::Animator::Call& first = m_Animator->GetCalls()[0];
    EXPECT_EQ(first.kind, ::Animator::CallKind::SetBool) << "the initialisation clears the active flag";
    EXPECT_EQ(first.nameHash, ::Animator::StringToHash(Names::kActiveParameter));
    EXPECT_FALSE(first.value);

    animated->SetStateNumber(3);
    // 0.02 s is enough to start the 0.1 s blend but not to finish it.
    m_Animator->Update(0.02f);
    ASSERT_TRUE(m_Animator->IsInTransition(0));
    EXPECT_FALSE(animated->IsInState(3)) << "blending";
    // During the blend neither the state being left nor the one being entered counts, so code that
    // waits for a state sees false for both.
    EXPECT_FALSE(animated->IsInState(-1));
    // 0.02 + 0.2 = 0.22 s, well past the 0.1 s blend, so "Shown" is now the only current state and
    // its tag is compared.
    m_Animator->Update(0.2f);
    EXPECT_TRUE(animated->IsInState(3));
    EXPECT_FALSE(animated->IsInState(4));
}

TEST_F(StateAnimatedTest, ParameterCommandsReachTheAnimatorByTheSharedNames)
{
    Ref<StateAnimatedObject> animated = MakeAnimated<StateAnimatedObject>({});
    // Removes the calls made by the initialisation, so the indices below begin with SetVariant.
    m_Animator->ClearCalls();
    animated->SetVariant(2);
    animated->TriggerVariant();
    animated->SetActiveFlag(true);
    animated->TriggerReset();
    // Makes two calls, the number first and the trigger second, so the number is in place when the
    // trigger is seen. Five commands thus give six calls.
    animated->SignalState(5);
    struct Expected
    {
        ::Animator::CallKind kind;
        const char* name;
    };
    const Expected expected[] = {{::Animator::CallKind::SetInteger, Names::kVariantParameter},
                                 {::Animator::CallKind::SetTrigger, Names::kVariantTrigger},
                                 {::Animator::CallKind::SetBool, Names::kActiveParameter},
                                 {::Animator::CallKind::SetTrigger, Names::kResetTrigger},
                                 {::Animator::CallKind::SetInteger, Names::kSignalParameter},
                                 {::Animator::CallKind::SetTrigger, Names::kSignalTrigger}};
    const dynamic_array<::Animator::Call>& calls = m_Animator->GetCalls();
    // Fatal on a different count, since the loop and the checks after it read the calls by index.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        EXPECT_EQ(calls[i].nameHash, ::Animator::StringToHash(expected[i].name));
    }
    // Index 0 is the variant and index 4 the number of SignalState; the loop above compares only
    // kinds and names.
    EXPECT_EQ(calls[0].intValue, 2);
    EXPECT_EQ(calls[4].intValue, 5);
    animated->SetAnimatorEnabled(false);
    EXPECT_FALSE(m_Animator->GetEnabled());
}

TEST_F(StateAnimatedTest, EffectsSpawnAtTheirTargetsAndTheOnesWithAPathAreClearedByTheNextVariant)
{
    // One prefab serves all records, so differences between the spawned objects come from the
    // records alone.
    Ref<QuarnEngine::GameObject> prefab = MakePrefab();
    Ref<StateAnimatedObject> animated = MakeAnimated<StateAnimatedObject>(
        Effects({Effect("Hit", "Arm", true, false, Vector3{0.0f, 1.0f, 0.0f}, prefab),
                 Effect("Hit", "Arm", false, true, Vector3{0.0f, 0.0f, 5.0f}, prefab),
                 Effect("Hit", "Missing", false, false, Vector3{7.0f, 0.0f, 0.0f}, prefab),
                 Effect("Hit", "", false, false, Vector3{9.0f, 0.0f, 0.0f}, prefab),
                 Effect("Other", "Arm", true, false, Vector3{}, prefab)}));
    // Start-up messages are dropped, so the count of the missing target below belongs to this
    // spawn.
    m_Log.Clear();
    // Four of the five records carry this event name. All four spawn, but the one with an empty
    // path is not put in spawnedEffects, which leaves three.
    animated->SpawnEffect(System::String::FromUtf8("Hit"));
    ASSERT_EQ(animated->spawnedEffects->Count(), 3) << "the three with a path";
    Ref<QuarnEngine::GameObject> attached = (*animated->spawnedEffects)[0];
    Ref<QuarnEngine::GameObject> placed = (*animated->spawnedEffects)[1];
    Ref<QuarnEngine::GameObject> lost = (*animated->spawnedEffects)[2];
    // With attachToTarget the arm becomes the parent and the offset is a local position; the next
    // check reads it as such.
    EXPECT_EQ(attached->get_transform()->get_parent().Get(), m_Arm->get_transform().Get());
    EXPECT_TRUE(Near(attached->get_transform()->get_localPosition(), Vector3{0.0f, 1.0f, 0.0f}));
    // Without attaching, the offset is added to the target's world position and the object stays
    // without a parent.
    EXPECT_TRUE(Near(placed->get_transform()->get_position(),
                     m_Arm->get_transform()->get_position() + Vector3{0.0f, 0.0f, 5.0f}));
    EXPECT_NEAR(AngleZ(placed), 90.0f, 1e-3f) << "rotated like its target";
    EXPECT_TRUE(placed->get_transform()->get_parent().IsNull());
    // With no target found the object is still spawned: the offset itself is its world position,
    // and one message is logged.
    EXPECT_TRUE(Near(lost->get_transform()->get_position(), Vector3{7.0f, 0.0f, 0.0f}));
    EXPECT_NEAR(AngleZ(lost), 30.0f, 1e-3f) << "the prefab's own rotation";
    EXPECT_EQ(CountLogged("no target at \"Missing\""), 1);

    // Empties the list and destroys the listed objects, so effects of the previous variant do not
    // remain.
    animated->TriggerVariant();
    EXPECT_EQ(animated->spawnedEffects->Count(), 0);
    // Destruction takes effect by the end of a frame, so the references are tested only after one
    // has run.
    RunFrame();
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(attached));
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(lost));
    // The object without a path is in no list, so it is searched for among all transforms by x =
    // 9, an offset no other record uses.
    int unowned = 0;
    Ref<System::Array<QuarnEngine::Object>> all =
        QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<QuarnEngine::Transform>());
    for (int32_t i = 0; i < all->Length(); ++i)
        unowned += std::fabs(ScriptRuntime::Cast<QuarnEngine::Transform>((*all)[i])->get_position().x - 9.0f) < 1e-4f;
    EXPECT_EQ(unowned, 1) << "the effect without a path is left alone";
}

TEST_F(StateAnimatedTest, OnceMarkedEffectsOfTheSequenceSpawnOnceUntilEnd)
{
    Ref<QuarnEngine::GameObject> prefab = MakePrefab();
    // Both names end in the same marker but differ before it, which shows that the marker and not
    // the whole name is what is remembered.
    const std::string burst = std::string("Burst") + Names::kOnceMarkerA;
    const std::string other = std::string("Flash") + Names::kOnceMarkerA;
    Ref<SequenceAnimator> sequence =
        MakeAnimated<SequenceAnimator>(Effects({Effect(burst.c_str(), "Arm", true, false, Vector3{}, prefab),
                                                Effect(burst.c_str(), "Arm", true, false, Vector3{}, prefab),
                                                Effect(other.c_str(), "Arm", true, false, Vector3{}, prefab)}));
    // The marker must not block the second record within the same call; it takes effect for the
    // calls that follow.
    sequence->SpawnEffect(System::String::FromUtf8(burst.c_str()));
    EXPECT_EQ(sequence->spawnedEffects->Count(), 2) << "two records of one event both spawn";
    sequence->SpawnEffect(System::String::FromUtf8(burst.c_str()));
    // Another event with the same marker is held back as well, so the count stays at 2.
    sequence->SpawnEffect(System::String::FromUtf8(other.c_str()));
    EXPECT_EQ(sequence->spawnedEffects->Count(), 2) << "marker A has spawned already";
    m_Animator->ClearCalls();
    // Destroys the spawned effects, forgets the marker and sends two calls to the animator: the
    // end trigger, then the running flag set to false.
    sequence->End();
    EXPECT_EQ(sequence->spawnedEffects->Count(), 0);
    EXPECT_FALSE(sequence->onceMarkerASpawned);
    // The name held back before End now spawns its single record.
    sequence->SpawnEffect(System::String::FromUtf8(other.c_str()));
    EXPECT_EQ(sequence->spawnedEffects->Count(), 1) << "again after End";

    // A reference and not a copy, so the calls that Begin adds later appear in it at the indices 2
    // to 4.
    const dynamic_array<::Animator::Call>& calls = m_Animator->GetCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].nameHash, ::Animator::StringToHash(Names::kEndTrigger));
    EXPECT_EQ(calls[1].nameHash, ::Animator::StringToHash(Names::kRunningParameter));
    EXPECT_FALSE(calls[1].value);
    sequence->Begin(4);
    // The two calls of End plus three of Begin: the number 4, the begin trigger and the running
    // flag set to true. The number comes before the trigger.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[2].intValue, 4);
    EXPECT_EQ(calls[3].nameHash, ::Animator::StringToHash(Names::kBeginTrigger));
    EXPECT_TRUE(calls[4].value);
}

TEST_F(StateAnimatedTest, FadeEventsFadeTheToggleUnderTheParentAndOtherNamesDoNothing)
{
    // The faded object is separate from the toggle's owner, so switching it off leaves the toggle
    // itself active.
    Ref<QuarnEngine::GameObject> faded = Make("faded");
    Ref<Brenvik::RendererFadeToggle> toggle = Make("toggle-owner")->AddComponent<Brenvik::RendererFadeToggle>();
    toggle->target = faded;
    // Only the owner of the toggle goes under the stage; it has to be named here before
    // MakeAnimated starts the component.
    m_Besides = toggle->get_gameObject();
    Ref<SequenceAnimator> sequence = MakeAnimated<SequenceAnimator>({});
    // Fatal, because the fade events below act through this reference.
    ASSERT_EQ(sequence->fadeToggle.Get(), toggle.Get()) << "found under the sequence's parent";
    sequence->FadeEvent(System::String::FromUtf8(Names::kFadeOutEventName));
    EXPECT_FALSE(faded->get_activeSelf());
    // Sent while the object is hidden, so an unknown name treated as a fade in would make it
    // visible and fail the next check.
    sequence->FadeEvent(System::String::FromUtf8("FadeSideways"));
    EXPECT_FALSE(faded->get_activeSelf());
    sequence->FadeEvent(System::String::FromUtf8(Names::kFadeInEventName));
    EXPECT_TRUE(faded->get_activeSelf());
    // Reaches the same toggle without an event name; afterwards the object is inactive and the
    // fade value is exactly 0.
    sequence->SetFadeObjectVisible(false);
    EXPECT_FALSE(faded->get_activeSelf());
    EXPECT_EQ(toggle->fadeValue, 0.0f);
}
} // namespace StateAnimatedObjectTests
} // namespace GameTests
