// Awaitable groups and signals: when AwaitAll and AwaitAny end and with which status, Signal's one
// completion, and Trigger's pulse, which steps a waiting routine inside Fire.
#include "Libraries/StandardScripts/Routines/AwaitableGroups.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

namespace StandardScriptsTests
{
using namespace Ostrevan;
using Strings = std::vector<std::string>;

namespace
{
// A signal with a given status (0 pending, 2 completed, 3 failed).
Ref<Signal> SignalWith(int32_t status)
{
    // Writing the field directly runs no handler, so a test can make an item that is already
    // completed or failed without anyone being told.
    Ref<Signal> signal = ScriptRuntime::New<Signal>();
    signal->Status = status;
    return signal;
}

// Counts the status notifications it is told and keeps the status read during the last one. Its
// callback holds a plain pointer to the counter, so the counter has to stay alive and in place for
// as long as the callback can still be invoked.
struct Counter
{
    int told = 0;
    // Starts at a value that is none of the statuses used here, so "never told" can't be mistaken
    // for "told while pending".
    int32_t lastStatus = -1;
    Ref<StatusCallback> Callback()
    {
        return StatusCallback::FromLambda([this](IAwaitable* awaitable) {
            ++told;
            lastStatus = awaitable->get_Status();
        });
    }
};

// The trigger is yielded three times: the first parks the routine, the second falls inside the
// same Fire and the third comes a frame later. The recorded events show which of them parked and
// which passed.
ScriptRuntime::Ref<System::Collections::IEnumerator> WaitTwice(Ref<Trigger> trigger)
{
    LifeRecorder::Record("waiting");
    co_yield Ref<System::Object>(trigger);
    LifeRecorder::Record("released");
    co_yield Ref<System::Object>(trigger); // still firing: passes at once
    LifeRecorder::Record("passed");
    // Leaves the running Fire: the routine resumes in the next frame, when the trigger reads 1
    // again, so the yield after this one has to wait for another Fire.
    co_yield nullptr;
    co_yield Ref<System::Object>(trigger);
    LifeRecorder::Record("released again");
}
} // namespace

class AwaitableGroupTest : public StandardScriptsFixture
{
};

TEST_F(AwaitableGroupTest, AwaitAllEndsWhenEveryItemCompletedOrAtTheFirstFailure)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> added;  // statuses of the items when added
        // Needs as many entries as there are items added, because the loop below reads ends[i] for
        // each item.
        std::vector<int32_t> ends;   // then each running item ends with this status, in order (0: never)
        int32_t statusAfterAdding;
        int32_t finalStatus;
        // Counts notifications from the group, not from its items, and includes one that is made
        // inside Add.
        int told;
    };
    // In the fourth row the first item's failure sets the group to 3 and tells the counter once;
    // the second item's Complete then leaves both as they are. In the last row the failed item
    // ends the group inside Add, so told is 1 although no item ends afterwards. An empty group and
    // one of completed items read 2 without telling anybody.
    const Case cases[] = {
        {"nothing added", {}, {}, 2, 2, 0},
        {"only completed items", {2, 2}, {0, 0}, 2, 2, 0},
        {"two running items complete", {0, 0}, {2, 2}, 1, 2, 1},
        {"the first fails: fails at once, ignores the second", {0, 0}, {3, 2}, 1, 3, 1},
        {"an item that failed already", {0, 3}, {0, 0}, 3, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<AwaitAll> all = ScriptRuntime::New<AwaitAll>();
        Counter counter;
        // Subscribed before the first Add, or the notification for an item that had already failed
        // would be missed.
        all->add_StatusChanged(counter.Callback());
        std::vector<Ref<Signal>> items;
        for (int32_t status : c.added)
        {
            items.push_back(SignalWith(status));
            all->Add(Ref<IAwaitable>(items.back()));
        }
        EXPECT_EQ(all->get_Status(), c.statusAfterAdding);
        // Completion goes through the signal's own method, while a failure is played by hand: set
        // the status, then invoke the handlers. A signal nobody listens to has a null
        // StatusChanged, which is why it is tested first.
        for (size_t i = 0; i < items.size(); ++i)
            if (c.ends[i] == 2)
                items[i]->Complete();
            else if (c.ends[i] == 3 && items[i]->StatusChanged)
            {
                // Set before the handlers run, so a handler that reads the item's status finds the
                // failure.
                items[i]->Status = 3;
                items[i]->StatusChanged->Invoke(items[i].Get());
            }
        EXPECT_EQ(all->get_Status(), c.finalStatus);
        EXPECT_EQ(counter.told, c.told);
    }
}

TEST_F(AwaitableGroupTest, AwaitAnyTakesTheStatusOfTheFirstItemDone)
{
    Ref<AwaitAny> any = ScriptRuntime::New<AwaitAny>();
    // An empty AwaitAny is still pending, unlike an empty AwaitAll, which reads 2 at once.
    EXPECT_EQ(any->get_Status(), 0);
    Ref<Signal> first = SignalWith(0);
    Ref<Signal> second = SignalWith(0);
    any->Add(Ref<IAwaitable>(first));
    any->Add(Ref<IAwaitable>(second));
    second->Complete();
    EXPECT_EQ(any->get_Status(), 2);
    // Compares the objects themselves, as both signals could have the same status.
    EXPECT_EQ(any->get_Winner().GetObject(), second.GetObject());
    first->Complete(); // unsubscribed: changes nothing
    EXPECT_EQ(any->get_Winner().GetObject(), second.GetObject());

    Ref<AwaitAny> early = ScriptRuntime::New<AwaitAny>();
    // An item that is done before it is added wins inside Add, and its failure becomes the status
    // of the group.
    Ref<Signal> done = SignalWith(3);
    early->Add(Ref<IAwaitable>(done));
    EXPECT_EQ(early->get_Status(), 3);
    EXPECT_EQ(early->get_Winner().GetObject(), done.GetObject());
}

TEST_F(AwaitableGroupTest, SignalCompletesOnceAndDoneIsCompletedFromFirstUse)
{
    EXPECT_EQ(Signal::get_Done()->get_Status(), 2);
    Ref<Signal> signal = ScriptRuntime::New<Signal>();
    Counter counter;
    signal->add_StatusChanged(counter.Callback());
    signal->Complete();
    // The second call must not notify again: the count below stays 1.
    signal->Complete();
    EXPECT_EQ(counter.told, 1);
    EXPECT_EQ(signal->get_Status(), 2);
}

TEST_F(AwaitableGroupTest, TriggerReleasesWhatWaitsOnItInsideFireAndReArms)
{
    Ref<Trigger> trigger = ScriptRuntime::New<Trigger>();
    trigger->Fire(); // nobody listens: nothing
    // An idle trigger reads 1, not 0, and returns to 1 after each Fire.
    EXPECT_EQ(trigger->get_Status(), 1);
    Counter counter;
    trigger->add_StatusChanged(counter.Callback());
    trigger->Fire();
    // The counter read this status inside the callback; by the time Fire has returned, the trigger
    // is back at 1, as the next line checks.
    EXPECT_EQ(counter.lastStatus, 2); // 2 while firing
    EXPECT_EQ(trigger->get_Status(), 1);
    trigger->remove_StatusChanged(counter.Callback());

    Ref<RoutineHost> host = Make("Host")->AddComponent<RoutineHost>();
    Ref<RoutineHandle> handle = RoutineHandle::Start(Ref<QuarnEngine::Object>(host), Ref<System::Object>(WaitTwice(trigger)), {});
    // A frame on its own doesn't release the routine, which stays at its first yield.
    RunFrame();
    EXPECT_EQ(TakeEvents(), Strings{"waiting"});
    trigger->Fire();
    // Both events come from one Fire: it resumes the routine, whose second yield finds the trigger
    // at 2 and goes straight on to the null yield.
    EXPECT_EQ(TakeEvents(), (Strings{"released", "passed"}));
    // Takes the routine past the null yield and on to its third wait on the trigger, which records
    // nothing.
    RunFrame();
    EXPECT_TRUE(TakeEvents().empty()); // waits on a yield made after Fire returned
    trigger->Fire();
    EXPECT_EQ(TakeEvents(), Strings{"released again"});
    // The routine ran to its end inside Fire, so the handle is completed without another frame.
    EXPECT_EQ(handle->get_Status(), 2);
}
} // namespace StandardScriptsTests
