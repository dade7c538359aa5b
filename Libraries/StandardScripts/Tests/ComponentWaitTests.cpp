// The routines that wait for a component another object provides later: found, done, completed, and a
// routine object enumerated again.
#include "Libraries/StandardScripts/Behaviours/ComponentWaits.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

namespace StandardScriptsTests
{
using Ostrevan::ComponentWaits;
using System::Collections::IEnumerable;
using System::Collections::IEnumerator;

// Wait routines are stepped by hand here: MoveNext returns true while the routine still waits and
// false once it has ended, and RunFrame lets the other objects advance between steps. The owner
// made in SetUp is the component on whose behalf the waits search, and MakeSingle creates the one
// they look for. The tests differ in when that component appears and whether it completes, fails
// or is missing.
class ComponentWaitTest : public StandardScriptsFixture
{
protected:
    void SetUp() override
    {
        StandardScriptsFixture::SetUp();
        m_Owner = MakeRecorder("Owner");
        // Gives the owner a frame to initialise, then drops its events, so that a test begins with
        // an empty list.
        RunFrame();
        TakeEvents();
    }
    // A registered single-instance recorder on its own object, initialising as kind says.
    Ref<SingleRecorder> MakeSingle(int32_t kind) { return MakeRecorder<SingleRecorder>("Single", kind); }
    // Steps the routine once per frame, at most frames times; the number of the step that ended it, else 0.
    static int StepsUntilEnd(const Ref<IEnumerator>& routine, int frames, StandardScriptsFixture* fixture)
    {
        for (int step = 1; step <= frames; ++step)
        {
            // Returns before running a frame, so a routine that ends at once gives 1 with no time
            // passed. A result of 0 means it was still waiting after all the steps.
            if (!routine->MoveNext())
                return step;
            fixture->RunFrame();
        }
        return 0;
    }

    Ref<LifeRecorder> m_Owner;
};

TEST_F(ComponentWaitTest, WaitForComponentEndsOnTheResumptionAfterTheComponentAppears)
{
    Ref<IEnumerator> wait = ComponentWaits::WaitForComponent<SingleRecorder>(Ref<Ostrevan::ExtendedBehaviour>(m_Owner), {})
                                ->GetEnumerator();
    EXPECT_TRUE(wait->MoveNext());
    EXPECT_EQ(wait->GetCurrent().GetObject(), nullptr) << "one frame";
    RunFrame();
    EXPECT_TRUE(wait->MoveNext());
    RunFrame();
    MakeSingle(LifeRecorder::kNothing); // registered two frames after the wait began
    EXPECT_FALSE(wait->MoveNext()) << "the third resumption finds it";
    EXPECT_FALSE(wait->MoveNext());
    EXPECT_EQ(CountLogged("No "), 0) << "asking logs nothing";
}

TEST_F(ComponentWaitTest, DoneWaitOfAMissingComponentWarnsOnceAndEnds)
{
    Ref<IEnumerator> wait =
        ComponentWaits::WaitForComponentDone<SingleRecorder>(Ref<Ostrevan::ExtendedBehaviour>(m_Owner), {})->GetEnumerator();
    // The second call checks that an ended routine stays ended and does not repeat its warning.
    EXPECT_FALSE(wait->MoveNext());
    EXPECT_FALSE(wait->MoveNext());
    ASSERT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_EQ(m_Log.GetEntries()[0].type, LogType::Warning);
    EXPECT_EQ(CountLogged("SingleRecorder"), 1);
    EXPECT_EQ(CountLogged("Owner"), 1);
}

TEST_F(ComponentWaitTest, DoneWaitEndsForAFailedComponentWhileCompletedWaitNeverDoes)
{
    Ref<SingleRecorder> failing = MakeSingle(LifeRecorder::kThrows);
    RunFrame();
    ASSERT_EQ(failing->get_Status(), Ostrevan::kStatusFailed);
    // Removes what the failing component logged, so that the final check covers only the two
    // waits.
    m_Log.Clear();
    Ref<Ostrevan::ExtendedBehaviour> owner(m_Owner);
    // A failed component counts as done, so this wait ends in step 1. It never reaches completed,
    // so the other is still waiting after 10 steps.
    EXPECT_EQ(StepsUntilEnd(ComponentWaits::WaitForComponentDone<SingleRecorder>(owner, {})->GetEnumerator(), 10, this), 1);
    EXPECT_EQ(StepsUntilEnd(ComponentWaits::WaitForComponentCompleted<SingleRecorder>(owner, {})->GetEnumerator(), 10, this), 0);
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(ComponentWaitTest, DoneAndCompletedWaitsFollowAComponentStillInitialising)
{
    Ref<SingleRecorder> gated = MakeSingle(LifeRecorder::kGate);
    Ref<Ostrevan::ExtendedBehaviour> owner(m_Owner);
    Ref<IEnumerator> done = ComponentWaits::WaitForComponentDone<SingleRecorder>(owner, {})->GetEnumerator();
    Ref<IEnumerator> completed = ComponentWaits::WaitForComponentCompleted<SingleRecorder>(owner, {})->GetEnumerator();
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_TRUE(done->MoveNext());
        EXPECT_TRUE(completed->MoveNext());
        RunFrame();
    }
    // The gate held the component in its initialisation. The two frames after it let the component
    // finish before the routines are stepped again.
    gated->m_Gate->Complete();
    RunFrame();
    RunFrame();
    EXPECT_FALSE(done->MoveNext());
    EXPECT_FALSE(completed->MoveNext());
}

TEST_F(ComponentWaitTest, CompletedWaitLogsAMissingComponentAndWaitsForEver)
{
    Ref<IEnumerator> wait = ComponentWaits::WaitForComponentCompleted<SingleRecorder>(
                                Ref<Ostrevan::ExtendedBehaviour>(m_Owner), {})
                                ->GetEnumerator();
    EXPECT_EQ(StepsUntilEnd(wait, 5, this), 0);
    EXPECT_EQ(CountLogged("SingleRecorder"), 1) << "asked once, with an error";
    // The component now exists, but the routine searched only in its first step, so a later
    // arrival does not end the wait.
    MakeSingle(LifeRecorder::kNothing);
    RunFrame();
    EXPECT_TRUE(wait->MoveNext()) << "not asked again";
}

TEST_F(ComponentWaitTest, EnumeratingOneRoutineTwiceGivesTwoWaits)
{
    Ref<IEnumerable> routine = ComponentWaits::WaitForComponent<SingleRecorder>(Ref<Ostrevan::ExtendedBehaviour>(m_Owner), {});
    Ref<SingleRecorder> single = MakeSingle(LifeRecorder::kNothing);
    Ref<IEnumerator> first = routine->GetEnumerator();
    // The routine object serves as its own enumerator once. A second enumeration needs a separate
    // object, or it would take over the ended position of the first.
    EXPECT_EQ(first.GetObject(), routine.GetObject()) << "the first enumeration is the routine itself";
    EXPECT_FALSE(first->MoveNext());
    QuarnEngine::Object::DestroyImmediate(single->get_gameObject());
    Ref<IEnumerator> second = routine->GetEnumerator();
    EXPECT_NE(second.GetObject(), first.GetObject());
    EXPECT_TRUE(second->MoveNext()) << "a fresh wait, for a component gone meanwhile";
    // Starting the second wait has not reset the first, which stays ended although its component
    // is gone.
    EXPECT_FALSE(first->MoveNext());
    MakeSingle(LifeRecorder::kNothing);
    EXPECT_FALSE(second->MoveNext());
}
} // namespace StandardScriptsTests
