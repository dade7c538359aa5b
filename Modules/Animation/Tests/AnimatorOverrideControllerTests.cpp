// The override controller: its effective and dependent clip lists, the links it keeps to its
// replacement clips and its base, chains of overrides and the messages they pass on, its change
// callbacks, its stored form, a load without a base, and an animator that swaps to it.
#include "Modules/Animation/Controllers/AnimatorOverrideController.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Tests/AnimationClipTestSupport.h"
#include "Modules/Animation/Tests/AnimatorTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace AnimatorOverrideControllerTests
{
// Ends an object through the engine's own destruction call instead of delete. The tests use this
// as a tool as well: resetting an owner is how they delete a replacement clip or an outer override
// and then watch how the objects around it react.
struct Destroyer
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};
template <class T> using Owned = std::unique_ptr<T, Destroyer>;
// The raw object goes straight into an owner, so the order in which a test declares its owners is
// also the order of their lives: locals end in reverse, which lets an override declared after its
// base go first.
template <class T> Owned<T> Produce(const char* name)
{
    T* object = Object::Produce<T>();
    object->SetName(name);
    return Owned<T>(object);
}

// Reads the IDs from the references without asking for the clips themselves. A list can therefore
// be compared even when it holds a null entry, which reads as 0, or the ID of a clip that has
// already been destroyed.
std::vector<int32_t> IDs(const dynamic_array<PPtr<AnimationClip>>& clips)
{
    std::vector<int32_t> ids;
    for (const PPtr<AnimationClip>& clip : clips)
        ids.push_back(clip.GetInstanceID());
    return ids;
}

// A stored controller whose graph plays clip 0 of the list; the list is stored as given.
Owned<AnimatorController> Base(const std::vector<AnimationClip*>& clips)
{
    Owned<AnimatorController> controller = Produce<AnimatorController>("Base");
    AnimationDataWriter::ControllerAssetDescription description;
    AnimationDataWriter::LayerDescription layer;
    layer.name = "Base";
    layer.states.resize(1);
    layer.states[0].name = "Play";
    // An index into the clip list built below, not a clip. With an empty list, as one test passes,
    // the state is still there but index 0 has no entry behind it.
    layer.states[0].clip = 0;
    layer.selectors = {{"", true, {"Play"}, {}}};
    description.layers = {layer};
    dynamic_array<PPtr<AnimationClip>> list(kMemTest);
    // Order and duplicates are kept: {walk, walk, walk} gives three entries, which the duplicate
    // case in the first test depends on.
    for (AnimationClip* clip : clips)
        list.push_back(PPtr<AnimationClip>(clip));
    AnimationDataWriter::FillAnimatorController(*controller, description, list);
    controller->AwakeFromLoad(AwakeFromLoadMode::Default);
    return controller;
}

using Pairs = std::vector<std::pair<AnimationClip*, AnimationClip*>>;

// Sets the base, then the pairs, and wakes the override last, so that it wakes with both in place.
// The base may be null and the pairs may be empty, may repeat an original or may have a null
// replacement; nothing is filtered here.
Owned<AnimatorOverrideController> Override(RuntimeAnimatorController* base, const Pairs& pairs)
{
    Owned<AnimatorOverrideController> controller = Produce<AnimatorOverrideController>("Override");
    dynamic_array<AnimationClipOverride> clips(kMemTest);
    for (const auto& [original, replacement] : pairs)
        clips.push_back({PPtr<AnimationClip>(original), PPtr<AnimationClip>(replacement)});
    controller->SetController(base);
    controller->SetClipOverrides(clips);
    // With a usable base the bindings exist once this has run: the chain test finds them on both
    // overrides without having asked for them.
    controller->AwakeFromLoad(AwakeFromLoadMode::Default);
    return controller;
}

// Holds the clips as members, so they outlive the controllers, which are locals of the test bodies
// and are destroyed when the body ends. A clip that dies earlier does so because a test resets it
// on purpose.
class OverrideControllerTest : public testing::Test
{
protected:
    AnimationClip* Clip(const char* name)
    {
        // The vector may move its owners when it grows, but the clips stay where they are, so
        // pointers handed out earlier remain valid.
        m_Clips.push_back(Produce<AnimationClip>(name));
        return m_Clips.back().get();
    }
    std::vector<Owned<AnimationClip>> m_Clips;
};

// Runs one table through both lists. The effective list has one entry per entry of the base list,
// in its order; the dependent list has one per distinct base clip and holds just the replacement.
// For the first case the base {walk, run} gives the effective list {limp, run}, while the
// dependent list holds limp for walk and 0 for run.
TEST_F(OverrideControllerTest, PairsReplaceTheBaseClipsInTheEffectiveAndDependentLists)
{
    AnimationClip* walk = Clip("Walk");
    AnimationClip* run = Clip("Run");
    AnimationClip* limp = Clip("Limp");
    AnimationClip* crawl = Clip("Crawl");
    AnimationClip* swim = Clip("Swim");
    // The ID that an empty clip reference reports; in the dependent list it stands for a base clip
    // without a replacement.
    const int32_t none = 0;
    struct Case
    {
        const char* name;
        std::vector<AnimationClip*> base;
        Pairs pairs;
        std::vector<int32_t> effective;
        // Kept as pairs because the order of the dependent list hangs on instance IDs, which are
        // known only once the clips have been made. The loop below sorts by the first half and
        // then compares the second.
        std::vector<std::pair<AnimationClip*, int32_t>> dependent; // per distinct base clip: its replacement
    };
    const Case cases[] = {
        {"two pairs with one original: the first wins",
         {walk, run},
         {{walk, limp}, {walk, crawl}},
         {limp->GetInstanceID(), run->GetInstanceID()},
         {{walk, limp->GetInstanceID()}, {run, none}}},
        {"a pair whose original the base does not play changes nothing",
         {walk, run},
         {{swim, limp}},
         {walk->GetInstanceID(), run->GetInstanceID()},
         {{walk, none}, {run, none}}},
        {"one clip three times: three replaced entries, one dependent entry",
         {walk, walk, walk},
         {{walk, crawl}},
         {crawl->GetInstanceID(), crawl->GetInstanceID(), crawl->GetInstanceID()},
         {{walk, crawl->GetInstanceID()}}},
        {"a null replacement keeps the original",
         {walk, run},
         {{run, nullptr}},
         {walk->GetInstanceID(), run->GetInstanceID()},
         {{walk, none}, {run, none}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Owned<AnimatorController> base = Base(c.base);
        // Declared after the base and so destroyed before it, at the end of each round. The user
        // counts below start afresh for each case for the same reason.
        Owned<AnimatorOverrideController> controller = Override(base.get(), c.pairs);
        EXPECT_EQ(IDs(controller->GetEffectiveClips()), c.effective);
        EXPECT_EQ(IDs(controller->GetAnimationClipsCopy()), c.effective);
        dynamic_array<PPtr<AnimationClip>> dependent(kMemTest);
        controller->GetDependentClips(dependent);
        // The distinct base clips in instance-ID order.
        std::vector<std::pair<AnimationClip*, int32_t>> expected = c.dependent;
        // In the first case this yields {limp, 0} if walk has the smaller ID and {0, limp} if run
        // has it. A fixed order in the table would tie the test to the way IDs are handed out.
        std::sort(expected.begin(), expected.end(),
                  [](const auto& a, const auto& b) { return a.first->GetInstanceID() < b.first->GetInstanceID(); });
        std::vector<int32_t> expectedIDs;
        for (const auto& entry : expected)
            expectedIDs.push_back(entry.second);
        EXPECT_EQ(IDs(dependent), expectedIDs);
        ASSERT_NE(controller->GetClipSet(), nullptr);
        // Duplicates count here: the case with one clip three times expects 3, although its
        // dependent list has a single entry.
        EXPECT_EQ(controller->GetClipSet()->m_ClipCount, c.effective.size()) << "the bindings hold the effective list";
        // Compares the pointers: the override hands out the constant of its base and makes no copy
        // of its own, since replacing clips leaves the graph as it is.
        EXPECT_EQ(controller->GetControllerConstant(true), base->GetControllerConstant(true));
        EXPECT_EQ(controller->GetAnimatorController(), base.get());
        EXPECT_EQ(controller->GetUserCount(), 0u);
        EXPECT_EQ(base->GetUserCount(), 1u) << "the override joined its base's users";
    }
}

// Deletes a replacement clip while an override uses it. The two lists then differ on purpose: the
// effective one falls back to walk, as for a null replacement, but the dependent one still names
// the clip by its ID, where a null replacement would give 0.
TEST_F(OverrideControllerTest, ADeletedReplacementBringsBackTheOriginalAndKeepsItsDeadIDWithoutALink)
{
    AnimationClip* walk = Clip("Walk");
    m_Clips.push_back(Produce<AnimationClip>("Limp"));
    AnimationClip* limp = m_Clips.back().get();
    // Read now, because the pointer must not be followed once the clip is gone.
    const int32_t limpID = limp->GetInstanceID();
    Owned<AnimatorController> base = Base({walk});
    Owned<AnimatorOverrideController> controller = Override(base.get(), {{walk, limp}});
    EXPECT_EQ(controller->GetClipLinkCount(), 1u) << "linked to its replacement clip";
    EXPECT_EQ(limp->GetUserCount(), 1u) << "the base links only to the clips it plays";
    AnimationClipTests::MotionUserProbe* probe = Object::Produce<AnimationClipTests::MotionUserProbe>();
    // The probe stands in for a user of the override, such as an animator, and counts the
    // controller messages that reach it.
    controller->AddUser(*probe);

    // Limp was the last clip added, so the back of the vector owns it.
    m_Clips.back().reset();
    EXPECT_GE(probe->controllerModified, 1) << "the clip's deletion is passed on";
    // This has to come before the bindings are asked for further down, since that request builds
    // them again and would hide that they had been cleared.
    EXPECT_FALSE(controller->HasAnimationSetBindings()) << "cleared, rebuilt on demand";
    EXPECT_EQ(IDs(controller->GetEffectiveClips()), std::vector<int32_t>{walk->GetInstanceID()});
    dynamic_array<PPtr<AnimationClip>> dependent(kMemTest);
    controller->GetDependentClips(dependent);
    EXPECT_EQ(IDs(dependent), std::vector<int32_t>{limpID});
    // The request makes the override build anew, and the link count below describes the result of
    // that build.
    ASSERT_NE(controller->GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(controller->GetClipLinkCount(), 0u) << "no link to a clip that is gone";
    DestroySingleObject(probe);
}

// The registrations of a change-callback list record the reasons they hear.
struct ReasonRecord
{
    std::vector<NotificationReason> reasons;
    // A static function with an untyped first argument, as the registration calls it: the pointer
    // given to Register comes back as self and must be a ReasonRecord that is still alive.
    static void Heard(void* self, NotificationReason reason) { static_cast<ReasonRecord*>(self)->reasons.push_back(reason); }
};

// Stacks one override on another. The base list {walk, run} becomes {limp, run} in the inner
// override, and the outer one works on that result. Its pair limp to crawl applies, giving {crawl,
// run}; had it looked at the base list instead, its pair walk to run would have given {run, run}.
TEST_F(OverrideControllerTest, AChainAppliesTheInnerPairsFirstAndTheInnermostBaseReachesTheOuterUsers)
{
    AnimationClip* walk = Clip("Walk");
    AnimationClip* run = Clip("Run");
    AnimationClip* limp = Clip("Limp");
    AnimationClip* crawl = Clip("Crawl");
    Owned<AnimatorController> base = Base({walk, run});
    Owned<AnimatorOverrideController> inner = Override(base.get(), {{walk, limp}});
    // The outer one sees the inner's list: its pair on walk finds nothing, its pair on limp applies.
    Owned<AnimatorOverrideController> outer = Override(inner.get(), {{walk, run}, {limp, crawl}});
    EXPECT_EQ(IDs(outer->GetEffectiveClips()), (std::vector<int32_t>{crawl->GetInstanceID(), run->GetInstanceID()}));
    EXPECT_EQ(outer->GetAnimatorController(), base.get());
    EXPECT_EQ(inner->GetUserCount(), 1u);
    // These two are preconditions. Without built bindings the checks after the message would pass
    // even if the message had cleared nothing.
    ASSERT_TRUE(inner->HasAnimationSetBindings());
    ASSERT_TRUE(outer->HasAnimationSetBindings());
    AnimationClipTests::MotionUserProbe* probe = Object::Produce<AnimationClipTests::MotionUserProbe>();
    outer->AddUser(*probe);
    // The records are declared before the registrations that point at them, so the registrations
    // end first and cannot call into a dead record.
    ReasonRecord innerReasons;
    ReasonRecord outerReasons;
    NotificationRegistration innerRegistration;
    NotificationRegistration outerRegistration;
    Register(innerRegistration, inner->GetChangeCallbacks(), &innerReasons, &ReasonRecord::Heard);
    Register(outerRegistration, outer->GetChangeCallbacks(), &outerReasons, &ReasonRecord::Heard);

    // Sent by hand, with no edit of the controller. It travels from the base to the inner
    // override, from there to the outer one and on to the probe.
    base->NotifyControllerUsers(kOnDidModifyAnimatorController);
    EXPECT_FALSE(inner->HasAnimationSetBindings());
    EXPECT_FALSE(outer->HasAnimationSetBindings());
    // Exactly one: the chain has a single path from the base to the probe, so a second message
    // would mean that a link passed it on twice.
    EXPECT_EQ(probe->controllerModified, 1);
    // The reason speaks of the built bindings, not of the controller: both overrides are still
    // alive, and the outer one is used again below.
    EXPECT_EQ(innerReasons.reasons, std::vector<NotificationReason>{NotificationReason::kDestroyed});
    EXPECT_EQ(outerReasons.reasons, std::vector<NotificationReason>{NotificationReason::kDestroyed});

    EXPECT_NE(outer->GetAnimationSetBindings(), nullptr);
    // Looks at the last reason alone, so it does not fix how many are sent during a rebuild.
    EXPECT_EQ(outerReasons.reasons.back(), NotificationReason::kOverrideRebinding) << "told before the rebuild";

    outer.reset();
    EXPECT_EQ(inner->GetUserCount(), 0u) << "a destroyed override leaves its base's users";
    DestroySingleObject(probe);
}

// Makes two overrides the base of each other. Both the search for the innermost controller and the
// passing on of messages follow these links, so a missing stop would show as a test that does not
// come back, not as a wrong value.
TEST_F(OverrideControllerTest, ALoopOfOverridesResolvesNoBaseAndPassesAMessageOnOnce)
{
    Owned<AnimatorOverrideController> first = Override(nullptr, {});
    Owned<AnimatorOverrideController> second = Override(first.get(), {});
    // The loop can only be closed afterwards, because the first override has to exist before the
    // second can name it. The first is then woken again with its new base.
    first->SetController(second.get());
    first->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(first->GetControllerConstant(true), nullptr);
    EXPECT_EQ(first->GetAnimatorController(), nullptr);
    EXPECT_TRUE(first->GetEffectiveClips().empty());
    AnimationClipTests::MotionUserProbe* probe = Object::Produce<AnimationClipTests::MotionUserProbe>();
    first->AddUser(*probe);
    // First is a user of second, and second is a user of first. The message goes to first, which
    // passes it to the probe and back towards second, where it has to stop.
    second->NotifyControllerUsers(kOnDidModifyAnimatorController);
    EXPECT_GE(probe->controllerModified, 1);
    // Opens the loop before the owners end. What remains is a plain chain, second on first, and
    // second is declared later and so destroyed before its base.
    first->SetController(nullptr);
    DestroySingleObject(probe);
}

TEST_F(OverrideControllerTest, WithoutAUsableBaseItHasNoClipsNoBindingsAndEmptyAnswers)
{
    AnimationClip* walk = Clip("Walk");
    AnimationClip* limp = Clip("Limp");
    Owned<AnimatorOverrideController> controller = Override(nullptr, {{walk, limp}});
    // The pair that went in was a valid one; it is the missing base that costs the override its
    // pairs, not their content.
    EXPECT_TRUE(controller->GetClipOverrides()->empty()) << "the build emptied the pairs";
    EXPECT_FALSE(controller->HasAnimationSetBindings());
    EXPECT_EQ(controller->GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(controller->GetClipSet(), nullptr);
    EXPECT_EQ(controller->GetControllerConstant(true), nullptr);
    // The number is arbitrary: without a base there is no string table to look in, so the answer
    // is an empty string and not a failure.
    EXPECT_TRUE(controller->GetStringFromID(123).empty());
    EXPECT_FALSE(controller->GetMultiThreadedStateMachine());
    EXPECT_TRUE(controller->GetBehaviours().empty());
    EXPECT_TRUE(controller->GetEffectiveClips().empty());

    // A base whose list is empty is asked again on every call.
    Owned<AnimatorController> base = Base({});
    Owned<AnimatorOverrideController> over = Override(base.get(), {{walk, limp}});
    EXPECT_TRUE(over->GetEffectiveClips().empty());
    dynamic_array<PPtr<AnimationClip>> later(kMemTest);
    later.push_back(PPtr<AnimationClip>(walk));
    // The override is not woken again or given its pairs again. Its next answer alone must show
    // the new list, and the pair walk to limp must have survived the time when the base had no
    // clips, unlike with a null base.
    base->SetAnimationClipList(later);
    EXPECT_EQ(IDs(over->GetEffectiveClips()), std::vector<int32_t>{limp->GetInstanceID()});
}

// Checks the layout first, by names and types, and then the values by writing the object and
// reading it into a fresh one. A change in the order or type of a field fails the first part even
// if writing and reading still agree with each other.
TEST_F(OverrideControllerTest, StoredFormRoundTripsTheBaseAndThePairs)
{
    AnimationClip* walk = Clip("Walk");
    AnimationClip* limp = Clip("Limp");
    Owned<AnimatorController> base = Base({walk});
    // The second pair has no effect on this base, as limp is not in its list and the replacement
    // is null. It is there to show that such a pair is stored and read back too.
    Owned<AnimatorOverrideController> source = Override(base.get(), {{walk, limp}, {limp, nullptr}});
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(*source, tree);
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name:string", "m_Controller:PPtr<RuntimeAnimatorController>",
                                                "m_Clips:vector"}));
    EXPECT_STREQ(tree.Root().Type(), "AnimatorOverrideController");
    ByteBuffer bytes(kMemTest);
    WriteObject(*source, bytes);
    // Made with an empty name, so that the name found after the read must have come from the
    // bytes.
    Owned<AnimatorOverrideController> read = Produce<AnimatorOverrideController>("");
    // The reader has to use up exactly what the writer produced; a difference means the two
    // disagree about a field.
    EXPECT_EQ(ReadObject(*read, bytes), bytes.size());
    EXPECT_STREQ(read->GetName(), "Override");
    EXPECT_EQ(read->GetController(), base.get());
    // The pairs are checked before the object is woken, so these lines describe what was read and
    // not what a build made of it.
    ASSERT_EQ(read->GetClipOverrides()->size(), 2u);
    EXPECT_EQ((*read->GetClipOverrides())[0].m_OriginalClip.GetInstanceID(), walk->GetInstanceID());
    EXPECT_EQ((*read->GetClipOverrides())[0].m_OverrideClip.GetInstanceID(), limp->GetInstanceID());
    EXPECT_EQ((*read->GetClipOverrides())[1].m_OverrideClip.GetInstanceID(), 0);
    read->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(IDs(read->GetEffectiveClips()), std::vector<int32_t>{limp->GetInstanceID()});
}

using AnimatorTestFixtures::Hash;

class OverrideInAnimatorTest : public AnimatorTestFixtures::AnimatorFixture
{
protected:
    // Makes a clip that can be told from its scale. Both keys hold the same value, so the marker
    // shows that value at whatever time the clip is sampled, and looping keeps it playing beyond
    // its one second. The curve is bound to the path "Marker", the child's name in the test below.
    AnimationClip& ScaleClip(const char* name, float scale)
    {
        AnimationClip& clip = Make<AnimationClip>(name);
        clip.SetLength(1.0f);
        clip.SetLooping(true);
        AnimationCurveTpl<Vector3f> curve(kMemTest);
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(scale, scale, scale)));
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(scale, scale, scale)));
        clip.AddScaleCurve(curve, "Marker");
        EnsureClipBuilt(clip);
        return clip;
    }
    // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. If
    // the query fails, the caller gets a zeroed record.
    static AnimatorStateInfo Current(const ::Animator& animator)
    {
        AnimatorStateInfo info{};
        EXPECT_TRUE(animator.GetAnimatorStateInfo(0, AnimatorStateInfoIndex::Current, info));
        return info;
    }
};

// Swaps controllers on a playing animator and reads the marker's scale to see which clip is at
// work: 1.5 is Idle, 2 is Open, 3 is the replacement for Open, and 1 is the marker's own scale.
// Since the four differ, a scale that matches also rules out a blend between clips.
TEST_F(OverrideInAnimatorTest, AnOverrideOfTheControllerKeepsTheStateAndAnUnrelatedOneRebuilds)
{
    AnimationClip& idle = ScaleClip("Idle", 1.5f);
    AnimationClip& open = ScaleClip("Open", 2.0f);
    AnimationClip& wide = ScaleClip("Wide", 3.0f);
    AnimatorController& controller = Make<AnimatorController>("Door");
    const int32_t layer = controller.AddLayer("Base");
    AnimatorStateSettings settings;
    settings.clip = &idle;
    const int32_t idleState = controller.AddState(layer, "Idle", settings);
    settings.clip = &open;
    const int32_t openState = controller.AddState(layer, "Open", settings);
    controller.AddParameter("Go", AnimatorParameterType::Trigger);
    const int32_t go = controller.AddTransition(layer, idleState, openState, {});
    controller.AddCondition(layer, go, AnimatorConditionMode::If, "Go");

    GameObject& door = MakeGameObject("Door");
    Transform& marker = *MakeGameObject("Marker", door.QueryTransform()).QueryTransform();
    ::Animator& animator = *static_cast<::Animator*>(AddComponent(door, ::Animator::GetTypeStatic()));
    animator.SetRuntimeAnimatorController(&controller);
    animator.SetTrigger(Hash("Go"));
    // Two updates let the transition begin and finish: the checks need Open as the current state
    // and a scale of exactly 2, with nothing of Idle's 1.5 left in it.
    animator.Update(0.1f);
    animator.Update(0.1f);
    ASSERT_EQ(Current(animator).nameHash, Hash("Open"));
    EXPECT_EQ(marker.GetLocalScale(), Vector3f(2, 2, 2));

    AnimatorOverrideController& over = Make<AnimatorOverrideController>("Wider");
    dynamic_array<AnimationClipOverride> pairs(kMemTest);
    pairs.push_back({PPtr<AnimationClip>(&open), PPtr<AnimationClip>(&wide)});
    over.SetController(&controller);
    over.SetClipOverrides(pairs);
    over.AwakeFromLoad(AwakeFromLoadMode::Default);
    // The state is read before the next update, so the check concerns the swap itself. A rebuilt
    // graph would be back in Idle here.
    animator.SetRuntimeAnimatorController(&over);
    EXPECT_EQ(Current(animator).nameHash, Hash("Open")) << "the state machine's state is kept";
    animator.Update(0.1f);
    EXPECT_EQ(Current(animator).nameHash, Hash("Open"));
    EXPECT_EQ(marker.GetLocalScale(), Vector3f(3, 3, 3)) << "the replacement plays from the next frame";

    AnimatorController& other = Make<AnimatorController>("Other");
    // Uses the same clip as before under another state name. The scale therefore returns to 2
    // after an update, and the 1 seen in between can only come from the restored defaults.
    settings.clip = &open;
    other.AddState(other.AddLayer("Base"), "Shut", settings);
    animator.SetRuntimeAnimatorController(&other);
    EXPECT_EQ(marker.GetLocalScale(), Vector3f(1, 1, 1)) << "the bound defaults come back before the rebuild";
    EXPECT_EQ(Current(animator).nameHash, Hash("Shut"));
    animator.Update(0.1f);
    EXPECT_EQ(marker.GetLocalScale(), Vector3f(2, 2, 2));

    // The base's change reaches the animator through the override, which drops what it built; the
    // animator builds its graph again from the default state.
    animator.SetRuntimeAnimatorController(&over);
    // Brings the animator and the override back to a fully built state, so that the checks after
    // the message show something being dropped.
    animator.Update(0.1f);
    ASSERT_TRUE(animator.IsInitialized());
    controller.NotifyControllerUsers(kOnDidModifyAnimatorController);
    EXPECT_FALSE(over.HasAnimationSetBindings());
    EXPECT_FALSE(animator.IsInitialized());
    animator.Update(0.1f);
    EXPECT_TRUE(over.HasAnimationSetBindings());
    // The trigger was used up by the earlier transition, so nothing leads on to Open. Idle has no
    // pair in the override and plays its own clip, hence 1.5; a kept Open state would show 3.
    EXPECT_EQ(Current(animator).nameHash, Hash("Idle"));
    EXPECT_EQ(marker.GetLocalScale(), Vector3f(1.5f, 1.5f, 1.5f));
}
} // namespace AnimatorOverrideControllerTests
