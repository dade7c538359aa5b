// Delayed calls: due times and frames, the order of equal times, repetition, the step masks, changes
// made from inside callbacks, clean-ups, calls of destroyed objects, clearing, and delayed destroys.
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Scripting/ManagedTempMemScope.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <functional>
#include <memory>

namespace DelayedCallManagerTestsLocal
{
using Manager = DelayedCallManager;

// Every call logs its user data (a label) and runs the shared hook.
std::vector<std::string> g_Calls;
// Filled by LogCleanup and kept apart from g_Calls, so a test can tell a clean-up that ran alone
// from one that followed its call.
std::vector<std::string> g_Cleanups;
std::function<void(const std::string&)> g_OnCall;
std::function<void(const std::string&)> g_OnCleanup;
// What LogCall returns. The manager reads it after a one-shot call: with 0 the clean-up does not
// run, with 1 it does.
int32_t g_Result = 0;

// The label is logged before the hook runs, so whatever the hook causes is logged after it. The
// user data must be a C string and may not be null.
int32_t LogCall(Object* object, void* userData)
{
    const std::string label = static_cast<const char*>(userData);
    g_Calls.push_back(label);
    if (g_OnCall)
        g_OnCall(label);
    return g_Result;
}

void LogCleanup(void* userData)
{
    const std::string label = static_cast<const char*>(userData);
    g_Cleanups.push_back(label);
    if (g_OnCleanup)
        g_OnCleanup(label);
}

// The cast to std::string makes == compare the characters. Two labels with equal text match even
// when their pointers differ.
bool SameLabel(void* entryUserData, void* matchUserData)
{
    return std::string(static_cast<const char*>(entryUserData)) == static_cast<const char*>(matchUserData);
}

// Fixture with a hand-driven clock and its own time and delayed call managers. Members are
// destroyed in reverse order of declaration, so the fake clock is in place before both managers
// exist and goes only after them.
class DelayedCallTest : public GameCodeTest
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        g_Cleanups.clear();
        g_OnCall = nullptr;
        g_OnCleanup = nullptr;
        g_Result = 0;
        // Not made through MakeGameObject, so the base fixture does not know it and TearDown has
        // to destroy it.
        owner = Object::Produce<ReferrerAsset>();
        // Past the reset frame and the nominal one: from here frames take the real time.
        Frame(0.02);
        // Game time stands at 0.02 after this frame. Due times in the tests count from there: a
        // delay of 0.1 is due at 0.12.
        Frame(0.02);
    }
    void TearDown() override
    {
        // The hooks go first because destroying the manager still runs clean-ups and on-clear
        // calls, and a hook may hold references to locals of a test body that has already
        // returned.
        g_OnCall = nullptr;
        g_OnCleanup = nullptr;
        calls.Destroy();
        // ownerID() reads through the pointer, so a test must leave owner alive until here.
        DestroySingleObject(FindLiveObject(ownerID()));
        GameCodeTest::TearDown();
    }
    int32_t ownerID() const { return owner->GetInstanceID(); }

    // An objectID of 0 stands for the owner. The label's pointer itself is the user data, so it
    // must outlive the call; string literals do. The const_cast is harmless because the callbacks
    // only read the text.
    void Schedule(const char* label, int32_t mode, float delay, float repeatRate = 0.0f, int32_t objectID = 0)
    {
        calls->ScheduleCall(&LogCall, objectID != 0 ? objectID : ownerID(), const_cast<char*>(label), &LogCleanup,
                            mode, delay, repeatRate);
    }
    // One frame of `real` seconds: the clock, the fixed steps (each running fixed-step calls), then
    // the frame calls.
    void Frame(double real)
    {
        // The clock has to move before the time manager updates, or the new frame would see no
        // time pass.
        clock.Advance(real);
        time->Update();
        // One frame may hold no fixed step or several, depending on how much time has passed.
        while (time->StepFixedTime())
            calls->Update(Manager::kDelayedFixedStep);
        calls->Update(Manager::kDelayedFrame);
    }

    FakeEngineClock clock;
    ScopedManager<TimeManager> time{kTimeManagerSlot};
    // Declared after the time manager and therefore destroyed before it. Tests may also destroy it
    // early, and TearDown then calls Destroy a second time.
    ScopedManager<DelayedCallManager> calls{kDelayedCallManagerSlot};
    ReferrerAsset* owner = nullptr;
};
} // namespace DelayedCallManagerTestsLocal
using namespace DelayedCallManagerTestsLocal;

TEST_F(DelayedCallTest, CallRunsOnceInTheFirstFrameStepAfterItsDelay)
{
    // Due at 0.12. The frames below bring the time to 0.07, which is too early, and then to 0.13.
    Schedule("late", Manager::kDelayedFrame, 0.1f);
    Frame(0.05);
    EXPECT_TRUE(g_Calls.empty());
    Frame(0.06);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"late"});
    // A one-shot call leaves the list once it has run, so a much later frame finds nothing to
    // repeat.
    Frame(0.5);
    EXPECT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(calls->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, CallsDueTogetherRunInTimeOrderThenInTheOrderTheyWereMade)
{
    Schedule("b", Manager::kDelayedFrame, 0.04f);
    Schedule("c", Manager::kDelayedFrame, 0.04f);
    // Made third but due at 0.03, ahead of the other three at 0.06. Those three share a due time
    // and keep the order b, c, d.
    Schedule("a", Manager::kDelayedFrame, 0.01f);
    Schedule("d", Manager::kDelayedFrame, 0.04f);
    Frame(0.05);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(DelayedCallTest, StepRunsOnlyTheCallsOfItsMode)
{
    // One shared bit between mode and mask is enough: the call made for start-up or frame runs in
    // a start-up step alone.
    struct Case
    {
        int32_t mode;
        int32_t mask;
        bool runs;
    };
    const Case cases[] = {
        {Manager::kDelayedFrame, Manager::kDelayedFrame, true},
        {Manager::kDelayedFrame, Manager::kDelayedFixedStep, false},
        {Manager::kDelayedFixedStep, Manager::kDelayedFixedStep, true},
        {Manager::kDelayedStartupStep, Manager::kDelayedFrame, false},
        {Manager::kDelayedStartupStep | Manager::kDelayedFrame, Manager::kDelayedStartupStep, true},
        {Manager::kDelayedEndOfFrame, Manager::kDelayedEndOfFrame, true},
        {Manager::kDelayedAfterSceneLoad, Manager::kDelayedEndOfFrame, false},
    };
    for (const Case& c : cases)
    {
        g_Calls.clear();
        // Removes the call that a non-matching case left behind. This runs its clean-up, so
        // g_Cleanups is emptied only afterwards.
        calls->RunAndClearAll();
        g_Cleanups.clear();
        // A negative delay makes the call due already, which leaves the mask as the only thing
        // that decides.
        Schedule("x", c.mode, -1.0f);
        calls->Update(c.mask);
        EXPECT_EQ(!g_Calls.empty(), c.runs) << "mode " << c.mode << " mask " << c.mask;
    }
}

// Both updates happen at the same game time, so the inner call is due at once and only the rule
// holds it back. Without that rule, a callback that schedules itself with no delay could keep one
// update going forever.
TEST_F(DelayedCallTest, CallMadeDuringAnUpdateWaitsForTheNextUpdate)
{
    g_OnCall = [this](const std::string& label) {
        if (label == "first")
            Schedule("made inside", Manager::kDelayedFrame, 0.0f);
    };
    Schedule("first", Manager::kDelayedFrame, 0.0f);
    calls->Update(Manager::kDelayedFrame);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"first"});
    calls->Update(Manager::kDelayedFrame);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first", "made inside"}));
}

TEST_F(DelayedCallTest, NextFrameCallWaitsForTheNextFrameEvenWhenDue)
{
    // The extra mode bit ties the call to the frame count and not just to the time: two updates
    // within one frame do not release it, although it was due before it was made.
    Schedule("next", Manager::kDelayedFrame | Manager::kDelayedNextFrame, -1.0f);
    calls->Update(Manager::kDelayedFrame);
    calls->Update(Manager::kDelayedFrame);
    EXPECT_TRUE(g_Calls.empty()) << "the same frame";
    Frame(0.01);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"next"});
}

TEST_F(DelayedCallTest, RepeatingCallKeepsItsRateAndRunsAgainWhenItsCopySortsAfterTheWalk)
{
    Schedule("tick", Manager::kDelayedFrame, 0.1f, 0.1f); // due at 0.12, then every 0.1 s
    Schedule("other", Manager::kDelayedFrame, 0.25f);     // due at 0.27
    // Due at 100.02, far beyond the frames here. It gives the walk a next entry after "other", and
    // the copy due at 0.42 is sorted in front of it.
    Schedule("end", Manager::kDelayedFrame, 100.0f);
    Frame(0.11); // now 0.13
    EXPECT_EQ(g_Calls, std::vector<std::string>{"tick"});
    // A long frame (now 0.43): the copy due at 0.32 sorts after the walk's next entry ("other") and
    // runs again; the copy due at 0.42 sorts before "end", where the walk stops.
    g_Calls.clear();
    Frame(0.3);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"tick", "other", "tick"}));
    g_Calls.clear();
    Frame(0.05); // now 0.48: the one at 0.42
    EXPECT_EQ(g_Calls, std::vector<std::string>{"tick"});
    Frame(0.03); // now 0.51: counted from the previous due time, the next one is at 0.52
    EXPECT_EQ(g_Calls.size(), 1u);
    // Now 0.53, past 0.52. Had the rate been counted from the run at 0.48, the next call would be
    // due at 0.58 and the size would stay 1.
    Frame(0.02);
    EXPECT_EQ(g_Calls.size(), 2u);
    EXPECT_TRUE(g_Cleanups.empty()) << "a repetition never runs the clean-up";
}

// The three calls share one due time, so the victim is the entry the walk would visit right after
// the canceller. The walk must not hold on to a removed entry, and "after" shows that it carries
// on behind the gap.
TEST_F(DelayedCallTest, CancellingTheWalksNextEntryFromACallbackSkipsIt)
{
    static const char* kVictim = "victim";
    g_OnCall = [this](const std::string& label) {
        if (label == "canceller")
            calls->CancelCalls(ownerID(), &LogCall, &SameLabel, const_cast<char*>(kVictim));
    };
    Schedule("canceller", Manager::kDelayedFrame, 0.0f);
    Schedule(kVictim, Manager::kDelayedFrame, 0.0f);
    Schedule("after", Manager::kDelayedFrame, 0.0f);
    Frame(0.01);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"canceller", "after"}));
    // Only the cancelled call is cleaned up; the two that ran returned 0.
    EXPECT_EQ(g_Cleanups, std::vector<std::string>{"victim"});
}

TEST_F(DelayedCallTest, OneShotResultDecidesWhetherTheCleanupRuns)
{
    // The result is read when the call runs, so it has to be set before the frame, not before the
    // scheduling.
    g_Result = 0;
    Schedule("kept", Manager::kDelayedFrame, 0.0f);
    Frame(0.01);
    EXPECT_TRUE(g_Cleanups.empty());
    g_Result = 1;
    Schedule("released", Manager::kDelayedFrame, 0.0f);
    Frame(0.01);
    EXPECT_EQ(g_Cleanups, std::vector<std::string>{"released"});
}

TEST_F(DelayedCallTest, CallOfADestroyedObjectIsDroppedWithItsCleanupAtItsDueTime)
{
    ReferrerAsset* other = Object::Produce<ReferrerAsset>();
    const int32_t otherID = other->GetInstanceID();
    // The call refers to its object by instance ID, so the object can go while the call is
    // pending. The entry stays until 0.07: the frames reach 0.03, then 0.08.
    Schedule("gone", Manager::kDelayedFrame, 0.05f, 0.0f, otherID);
    DestroySingleObject(other);
    Frame(0.01);
    EXPECT_TRUE(g_Cleanups.empty()) << "not due yet";
    Frame(0.05);
    EXPECT_TRUE(g_Calls.empty());
    // The clean-up runs although the callback did not, so the user data of a dropped call is still
    // released.
    EXPECT_EQ(g_Cleanups, std::vector<std::string>{"gone"});
    EXPECT_EQ(calls->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, CancelHasAndEitherMatchObjectCallbackAndUserData)
{
    Schedule("a", Manager::kDelayedFrame, 1.0f);
    Schedule("b", Manager::kDelayedFrame, 1.0f);
    // Without a match function the user data plays no part, and one call of the same object and
    // callback is enough.
    EXPECT_TRUE(calls->HasScheduledCall(ownerID(), &LogCall));
    EXPECT_TRUE(calls->HasScheduledCall(ownerID(), &LogCall, &SameLabel, const_cast<char*>("b")));
    EXPECT_FALSE(calls->HasScheduledCall(ownerID(), &LogCall, &SameLabel, const_cast<char*>("z")));
    EXPECT_FALSE(calls->HasScheduledCall(ownerID() + 2, &LogCall));

    calls->CancelCalls(ownerID() + 2, &LogCall);
    EXPECT_EQ(calls->GetCallCount(), 2u) << "another object's calls stay";
    // Takes two callbacks and cancels the calls of either. Null in one place does not stop the
    // other from matching.
    calls->CancelCallsEither(ownerID(), nullptr, &LogCall);
    EXPECT_EQ(calls->GetCallCount(), 0u);
    EXPECT_EQ(g_Cleanups, (std::vector<std::string>{"a", "b"}));
}

TEST_F(DelayedCallTest, CancelWithoutCleanupsRemovesEveryMatchAndLeavesTheOtherCallsToRun)
{
    // Calls with a null clean-up, for which cancelling has nothing to run.
    auto scheduleBare = [this](const char* label, float delay) {
        calls->ScheduleCall(&LogCall, ownerID(), const_cast<char*>(label), nullptr, Manager::kDelayedFrame, delay, 0.0f);
    };
    scheduleBare("a", 0.01f);
    scheduleBare("b", 0.01f);
    // Due at 0.05, behind "b" and "c" at 0.03, so the two matches lie at both ends of the list and
    // a cancel that stopped at the first would leave this one.
    scheduleBare("a", 0.03f);
    scheduleBare("c", 0.01f);

    calls->CancelCalls(ownerID(), &LogCall, &SameLabel, const_cast<char*>("a"));
    EXPECT_FALSE(calls->HasScheduledCall(ownerID(), &LogCall, &SameLabel, const_cast<char*>("a")));
    EXPECT_EQ(calls->GetCallCount(), 2u);
    calls->CancelCalls(ownerID(), &LogCall, &SameLabel, const_cast<char*>("c"));
    EXPECT_EQ(calls->GetCallCount(), 1u);

    Frame(0.05);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"b"});
    EXPECT_TRUE(g_Cleanups.empty());
}

TEST_F(DelayedCallTest, CancelAlsoRemovesAnEarlierCallThatACleanupMadeWhenItMatches)
{
    // The cancelled entries lie among other objects' entries, which stay.
    ReferrerAsset* other = Object::Produce<ReferrerAsset>();
    const int32_t otherID = other->GetInstanceID();
    Schedule("other-early", Manager::kDelayedFrame, 0.2f, 0.0f, otherID);
    Schedule("first", Manager::kDelayedFrame, 1.0f);
    Schedule("other-late", Manager::kDelayedFrame, 1.5f, 0.0f, otherID);
    Schedule("second", Manager::kDelayedFrame, 2.0f);
    // While "first" (due at 1.02) is being cancelled, its clean-up adds a matching call due at
    // 0.52, in front of the place the search has reached. Going on from there would miss it, so
    // the cancel has to find entries before that place as well.
    g_OnCleanup = [this](const std::string& label) {
        if (label == "first")
            Schedule("early", Manager::kDelayedFrame, 0.5f);
    };

    calls->CancelCalls(ownerID(), &LogCall);

    EXPECT_FALSE(calls->HasScheduledCall(ownerID(), &LogCall));
    EXPECT_EQ(g_Cleanups, (std::vector<std::string>{"first", "early", "second"})) << "earliest first";
    EXPECT_TRUE(calls->HasScheduledCall(otherID, &LogCall));
    EXPECT_EQ(calls->GetCallCount(), 2u);
    // The other object's calls are cancelled before it is destroyed, so none of them outlives it
    // in the list.
    calls->CancelCalls(otherID, &LogCall);
    DestroySingleObject(other);
}

TEST_F(DelayedCallTest, ClearingRunsOnClearCallsOfLiveObjectsAndEveryCleanup)
{
    ReferrerAsset* other = Object::Produce<ReferrerAsset>();
    const int32_t otherID = other->GetInstanceID();
    // All three calls are due at 10.02, which is never reached, so whatever is logged comes from
    // the clearing. Equal due times keep them in the order they were made.
    Schedule("on clear", Manager::kDelayedFrame | Manager::kDelayedOnClear, 10.0f);
    Schedule("plain", Manager::kDelayedFrame, 10.0f);
    Schedule("on clear, object gone", Manager::kDelayedOnClear, 10.0f, 0.0f, otherID);
    DestroySingleObject(other);
    calls.Destroy();
    EXPECT_EQ(GetDelayedCallManagerIfExists(), nullptr) << "a destroyed manager leaves its slot";
    EXPECT_EQ(g_Calls, std::vector<std::string>{"on clear"});
    // The clean-up of "on clear" runs even though its call returned 0; when clearing, the result
    // does not hold the clean-up back as it does for a one-shot call in a normal step.
    EXPECT_EQ(g_Cleanups, (std::vector<std::string>{"on clear", "plain", "on clear, object gone"}));
}

TEST_F(DelayedCallTest, CallsRunInsideAScratchMemoryScope)
{
    bool inScope = false;
    // The scope can only be seen from within the call, so the hook notes it in a local. The last
    // check then shows that the scope is closed again after the frame.
    g_OnCall = [&inScope](const std::string&) { inScope = ManagedTempMemScope::GetCurrent() != nullptr; };
    Schedule("x", Manager::kDelayedFrame, 0.0f);
    ASSERT_NE(GetBehaviourWalkScope(), nullptr) << "the scripting layer installs its scope at start-up";
    Frame(0.01);
    EXPECT_TRUE(inScope);
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
}

TEST_F(DelayedCallTest, DelayedDestroyDestroysTheObjectAfterItsDelay)
{
    GameObject* doomed = MakeGameObject("Doomed");
    GameObject* child = MakeGameObject("Child", doomed);
    // The IDs are taken while the objects live, because the pointers may not be used once the
    // destroy has run.
    const int32_t doomedID = doomed->GetInstanceID();
    const int32_t childID = child->GetInstanceID();
    DestroyObjectAfterDelay(doomed, 0.1f);
    // The destroy is due at 0.12; the two frames reach 0.07 and 0.13.
    Frame(0.05);
    EXPECT_NE(FindLiveObject(doomedID), nullptr);
    Frame(0.06);
    EXPECT_EQ(FindLiveObject(doomedID), nullptr);
    EXPECT_EQ(FindLiveObject(childID), nullptr) << "destroyed with its hierarchy";
}

TEST_F(DelayedCallTest, DelayedDestroyWithoutDelayRunsAtTheNextFixedOrFrameStep)
{
    ReferrerAsset* asset = Object::Produce<ReferrerAsset>();
    const int32_t id = asset->GetInstanceID();
    DestroyObjectAfterDelay(asset, 0.0f);
    // With no delay the destroy is due at once, yet a start-up step passes it by because its mode
    // does not include that step.
    calls->Update(Manager::kDelayedStartupStep);
    EXPECT_NE(FindLiveObject(id), nullptr);
    calls->Update(Manager::kDelayedFixedStep);
    EXPECT_EQ(FindLiveObject(id), nullptr);
}

TEST_F(DelayedCallTest, PendingDelayedDestroyStillRunsWhenTheManagerIsCleared)
{
    ReferrerAsset* asset = Object::Produce<ReferrerAsset>();
    const int32_t id = asset->GetInstanceID();
    // Due at 60.02, which is never reached: only the clearing can have destroyed the asset, so a
    // delayed destroy also counts as an on-clear call.
    DestroyObjectAfterDelay(asset, 60.0f);
    calls.Destroy();
    EXPECT_EQ(FindLiveObject(id), nullptr);
}

TEST_F(DelayedCallTest, DelayedDestroyWithNoManagerRunningKeepsTheObjectAndSaysSo)
{
    LogCapture log;
    ReferrerAsset* asset = Object::Produce<ReferrerAsset>();
    const int32_t id = asset->GetInstanceID();
    // Empties the manager's slot, so the request finds nobody to hand the call to. It logs one
    // message and leaves the object alone, and the test has to destroy it.
    calls.Destroy();
    DestroyObjectAfterDelay(asset, 0.0f);
    EXPECT_EQ(FindLiveObject(id), asset);
    EXPECT_EQ(log.GetEntries().size(), 1u);
    EXPECT_TRUE(log.HasEntryContaining("Destroy needs the delayed call manager"));
    DestroySingleObject(asset);
}

// The rules are applied at two moments. A transform is accepted at the request and refused when
// due, while the hide flags refuse the holder straight away.
TEST_F(DelayedCallTest, DelayedDestroyAppliesTheDestroyRulesWhenItIsDue)
{
    LogCapture log;
    GameObject* holder = MakeGameObject("Holder");
    Transform* transform = holder->QueryTransform();
    const int32_t id = transform->GetInstanceID();
    DestroyObjectAfterDelay(transform, 0.0f); // accepted now; the transform rule refuses it when due
    EXPECT_TRUE(log.GetEntries().empty());
    calls->Update(Manager::kDelayedFixedStep);
    EXPECT_EQ(FindLiveObject(id), transform);
    EXPECT_TRUE(log.HasEntryContaining("Can't destroy Transform component of 'Holder'."));

    // Objects the engine keeps for itself are refused at the request.
    holder->SetHideFlags(64);
    log.Clear();
    DestroyObjectAfterDelay(holder, 0.0f);
    EXPECT_TRUE(log.HasEntryContaining("Destroying object \"Holder\" is not allowed at this time."));
    calls->Update(Manager::kDelayedFixedStep);
    EXPECT_NE(FindLiveObject(holder->GetInstanceID()), nullptr);
    // The flags are taken off again before TearDown sets about destroying the holder.
    holder->SetHideFlags(0);
}

namespace DelayedCallManagerTestsLocal
{
// A deferred call carries no user data: its callback logs "deferred " and the object's name.
int32_t LogDeferred(Object* object, void*)
{
    // The object's name is the only thing that tells deferred calls apart here, so a test has to
    // name the object first.
    g_Calls.push_back("deferred " + std::string(object->GetName()));
    return 0;
}
} // namespace DelayedCallManagerTestsLocal

// A deferred call first waits in its slot and gets its entry in the manager later. Since all
// delays are 0.01, the calls are due together, and the logged order shows when each entry took its
// place.
TEST_F(DelayedCallTest, DeferredCallsKeepTheirPlaceAmongCallsMadeAtOnceAndLeaveNoTraceWhenCancelledWhileWaiting)
{
    // Each step: a plain call ("x", "y") or a deferred one of slot a/b ("+a", "-a" cancels).
    struct Case
    {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"waiting calls take their turn when a plain call is made",
         {"+a", "x", "+b", "y"},
         {"deferred a", "x", "deferred b", "y"}},
        {"a call cancelled while waiting never runs", {"+a", "+b", "-a", "x"}, {"deferred b", "x"}},
        {"scheduled again after its cancel, a call runs after those scheduled meanwhile",
         {"+a", "+b", "-a", "+a"},
         {"deferred b", "deferred a"}},
        {"a call whose entry was made is cancelled as an entry", {"+a", "x", "-a", "+b"}, {"x", "deferred b"}},
        {"scheduling a waiting slot again keeps the first call",
         {"+a", "+b", "+a"},
         {"deferred a", "deferred b", "deferred a"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_Calls.clear();
        // Fresh slots for each case. They live past the frame, so the calls left waiting are made
        // by the frame and not by a slot going away.
        Manager::DeferredCall slotA;
        Manager::DeferredCall slotB;
        ReferrerAsset* a = Object::Produce<ReferrerAsset>();
        ReferrerAsset* b = Object::Produce<ReferrerAsset>();
        a->SetName("a");
        b->SetName("b");
        for (const std::string& step : c.steps)
        {
            // For "x" and "y" step[1] is the string's terminating null character, which is valid
            // to read. It selects slot b, but a plain call does not use the slot.
            Manager::DeferredCall& slot = step[1] == 'a' ? slotA : slotB;
            ReferrerAsset* object = step[1] == 'a' ? a : b;
            if (step[0] == '+')
                calls->ScheduleDeferred(slot, &LogDeferred, object->GetInstanceID(), Manager::kDelayedFrame, 0.01f);
            else if (step[0] == '-')
                calls->CancelDeferred(slot);
            else
                calls->ScheduleCall(&LogCall, ownerID(), const_cast<char*>(step == "x" ? "x" : "y"), nullptr,
                                    Manager::kDelayedFrame, 0.01f, 0.0f);
        }
        // Time goes from 0.02 to 0.07 and the calls are due at 0.03. In the steps "+a", "+b",
        // "-a", "+a" the cancel costs a its place, so b runs first.
        Frame(0.05);
        EXPECT_EQ(g_Calls, c.expected);
        EXPECT_EQ(calls->GetCallCount(), 0u);
        DestroySingleObject(a);
        DestroySingleObject(b);
    }
}

TEST_F(DelayedCallTest, WaitingDeferredCallIsCountedSeenAndStillMadeWhenItsSlotGoes)
{
    // Held by pointer so that the slot can be destroyed while the manager lives on.
    auto slot = std::make_unique<Manager::DeferredCall>();
    owner->SetName("owner");
    calls->ScheduleDeferred(*slot, &LogDeferred, ownerID(), Manager::kDelayedFrame, 0.01f);
    EXPECT_TRUE(slot->IsWaiting());
    // A waiting call counts although it has no entry yet, and cancelling it brings the count back
    // to 0.
    EXPECT_EQ(calls->GetCallCount(), 1u);
    calls->CancelDeferred(*slot);
    EXPECT_EQ(calls->GetCallCount(), 0u);
    EXPECT_FALSE(calls->HasScheduledCall(ownerID(), &LogDeferred));

    calls->ScheduleDeferred(*slot, &LogDeferred, ownerID(), Manager::kDelayedFrame, 0.01f);
    EXPECT_TRUE(calls->HasScheduledCall(ownerID(), &LogDeferred));
    EXPECT_FALSE(slot->IsWaiting()) << "a look-up makes the entry";

    // The look-up turned the first call into an entry and freed the slot, so this is a second call
    // beside it, not a replacement.
    calls->ScheduleDeferred(*slot, &LogDeferred, ownerID(), Manager::kDelayedFrame, 0.02f);
    // Destroying the slot does not cancel its waiting call. Both calls remain, due at 0.03 and
    // 0.04, and run in the next frame.
    slot.reset();
    EXPECT_EQ(calls->GetCallCount(), 2u);
    Frame(0.05);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"deferred owner", "deferred owner"}));
}
