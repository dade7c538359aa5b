// Change propagation between behaviours: changes of recorded dependencies become one ordered refresh per
// dependent that sees all of them, levels rise and are announced, sources without a value never count as
// changed, deactivated behaviours ignore changes, and failing refreshes leave everything restored.
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "Libraries/StandardScripts/Tests/RefreshTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Tests/ValueStubSupport.h"

#include <functional>
#include <initializer_list>

namespace StandardScriptsTests
{
using Ostrevan::ChangeCallback;
using Strings = std::vector<std::string>;
using ObjectList = System::Collections::Generic::List<System::Object>;

// Builds small graphs of value stubs and dependents, announces changes on the stubs and compares
// the log of events that the dependents write. A change normally stays queued until RunFrame or
// RunDue runs the scheduler's pass, so the tests announce first, run a pass and then read the log.
// TakeEvents also empties the log, which is why it is called after setup whose events don't
// matter. Some tests skip the scheduler and set a dependent's change set or full-refresh flag by
// hand to ask HasChanged directly.
class ChangePropagationTest : public StandardScriptsFixture
{
protected:
    // A dependent of the sources, initialised and activated at once, reporting which watched objects changed.
    Ref<Dependent> MakeDependent(const char* name, std::initializer_list<Ref<System::Object>> sources,
                                 std::initializer_list<Ref<System::Object>> watched,
                                 Ref<QuarnEngine::GameObject> parent = {})
    {
        // Made inactive so that the sources and watched objects are in place before SetActive runs
        // the initialisation, the activation and the first full refresh. On an active object those
        // steps could run against empty lists.
        Ref<QuarnEngine::GameObject> go = Make(name, parent, false);
        Ref<Dependent> dependent = go->AddComponent<Dependent>();
        dependent->m_Sources = ListOf(sources);
        dependent->m_Watched = ListOf(watched);
        go->SetActive(true);
        return dependent;
    }
    static Ref<System::Object> O(const Ref<ValueStub>& stub) { return Ref<System::Object>(stub); }
    static Ref<System::Object> O(const Ref<Dependent>& dependent) { return Ref<System::Object>(dependent); }
};

TEST_F(ChangePropagationTest, ChangesBeforeTheRefreshGiveOneRefreshThatSeesEachOfThem)
{
    Ref<ValueStub> a = Stub("a"), b = Stub("b"), c = Stub("c");
    Ref<Dependent> d = MakeDependent("D", {O(a), O(b), O(c)}, {O(a), O(b), O(c)});
    EXPECT_EQ(TakeEvents(), (Strings{"D initialize", "D activate", "D refresh full: a b c"}))
        << "activation is a full refresh: every dependency with a value counts as changed";
    a->Change();
    b->Change();
    // The second change of a must merge with the first: the refresh below lists a once, and c,
    // which never changed, is absent.
    a->Change();
    EXPECT_EQ(TakeEvents(), Strings{}) << "deferred to the scheduler's pass";
    RunFrame();
    EXPECT_EQ(TakeEvents(), Strings{"D refresh: a b"});
    RunFrame();
    EXPECT_EQ(TakeEvents(), Strings{});
    EXPECT_THROW(d->HasChanged(O(a)), ScriptRuntime::ManagedException) << "outside a refresh";
}

TEST_F(ChangePropagationTest, ASteadyStreamOfChangesAllocatesNoScriptObject)
{
    Ref<ValueStub> a = Stub("a");
    Ref<Dependent> d = MakeDependent("D", {O(a)}, {});
    d->m_Quiet = true;
    a->Change();
    Ostrevan::RefreshScheduler::RunDue(); // the first pass fills the pools
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        // Nothing is freed before the next safe point, so any object made shows in the count.
        int64_t before = ScriptRuntime::GetHeapStatistics().liveObjects;
        a->Change();
        Ostrevan::RefreshScheduler::RunDue();
        EXPECT_EQ(ScriptRuntime::GetHeapStatistics().liveObjects, before);
    }
    // One change before the loop and three inside it, each with its own pass, make 4. The full
    // refresh at activation is not part of this count.
    EXPECT_EQ(d->m_ScheduledRefreshes, 4);
}

TEST_F(ChangePropagationTest, AChangeRipplesThroughAChainAndAChangeDuringARefreshRefreshesAgainInTheSamePass)
{
    Ref<ValueStub> a = Stub("a");
    Ref<Dependent> first = MakeDependent("First", {O(a)}, {O(a)});
    // Deeper in the hierarchy, so its refresh comes after Again's.
    Ref<Dependent> second = MakeDependent("Second", {O(first)}, {O(first)}, Make("Parent"));
    Ref<Dependent> again = MakeDependent("Again", {O(first)}, {O(first)});
    first->m_ChangeDuringRefresh = first; // its refresh announces its own change
    again->m_ChangeDuringRefresh = first; // ... and so does this dependent's first refresh
    // A dependent sits one level above its highest dependency: First depends on a stub and has
    // level 1, so Second, which depends on First, has level 2.
    EXPECT_EQ(second->level, 2);
    // Drops the events of the three activations, so the next comparison starts with the change of
    // a.
    TakeEvents();
    a->Change();
    RunFrame();
    // First refreshes for a and announces itself, which queues Again and Second on the same level.
    // Again comes first and announces First once more during its own refresh, so it is queued a
    // second time and runs again before Second. Second was still waiting, so the later change
    // joins its queued refresh and it runs once.
    EXPECT_EQ(TakeEvents(), (Strings{"First refresh: a", "Again refresh: First", "Again refresh: First",
                                     "Second refresh: First"}))
        << "Second's queued refresh sees the second change of First too";
    RunFrame();
    EXPECT_EQ(TakeEvents(), Strings{});
}

TEST_F(ChangePropagationTest, ARisingDependencyLevelMovesTheDependentAboveItWithOneNotification)
{
    Ref<ValueStub> a = Stub("a");
    Ref<Dependent> d = MakeDependent("D", {O(a)}, {});
    EXPECT_EQ(d->level, 1);
    int notified = 0;
    // Counts the announcements of D itself, apart from the refreshes it goes through.
    d->AddChangeListener(ChangeCallback::FromLambda([&notified](Ostrevan::IChangeSource*) { ++notified; }));
    // D moves from 1 straight to 4, one above the new level of a, and announces it once rather
    // than for each level passed. No pass runs in this test, so the level is already raised when
    // Change returns.
    a->m_Level = 3;
    a->Change();
    EXPECT_EQ(d->level, 4);
    EXPECT_EQ(notified, 1);
    // Lowering a to 1 would put D at 2 if levels were simply recomputed; D stays at 4 and, since
    // nothing moved, announces nothing.
    a->m_Level = 1;
    a->Change();
    EXPECT_EQ(d->level, 4) << "levels only rise";
    EXPECT_EQ(notified, 1);
}

TEST_F(ChangePropagationTest, ASourceWithoutAValueNeverCountsAsChangedAndTheTypedFormAsksForAnUpdate)
{
    struct Case
    {
        bool typed;
        Strings activation;
        Strings refresh;
    };
    // Both forms give the same full refresh, stale included, because a full refresh doesn't look
    // at the update flag. They part in the ordinary refresh, where the typed form leaves out
    // stale, whose m_IsUpdated is false. The stub without a value appears in no row.
    const Case cases[] = {
        {false, {"D initialize", "D activate", "D refresh full: a stale"}, {"D refresh: a stale"}},
        {true, {"D initialize", "D activate", "D refresh full: a stale"}, {"D refresh: a"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed ? "typed" : "untyped");
        Ref<ValueStub> empty = Stub("empty", false), a = Stub("a"), stale = Stub("stale");
        stale->m_IsUpdated = false;
        Ref<QuarnEngine::GameObject> go = Make("D", {}, false);
        Ref<Dependent> d = go->AddComponent<Dependent>();
        d->m_Typed = c.typed;
        d->m_Sources = ListOf({O(empty), O(a), O(stale)});
        d->m_Watched = ListOf({O(empty), O(a), O(stale)});
        go->SetActive(true);
        EXPECT_EQ(TakeEvents(), c.activation) << "a full refresh: every dependency with a value";
        // One dependency without a value is enough to make the whole set not ready.
        EXPECT_FALSE(d->AreDependenciesReady());
        empty->Change();
        a->Change();
        stale->Change();
        RunFrame();
        EXPECT_EQ(TakeEvents(), c.refresh);
        // Set without calling Change, so the answer below must come from asking the sources at
        // that moment, not from a state kept since the last refresh.
        empty->m_HasValue = true;
        EXPECT_TRUE(d->AreDependenciesReady());
        // Without this the dependent of the first round would live on into the second and could
        // add its own events. The TakeEvents call after it drops what the destruction logs.
        QuarnEngine::Object::DestroyImmediate(go);
        TakeEvents();
    }
    // With no dependencies there is nothing to wait for, so the answer is true.
    EXPECT_TRUE(MakeDependent("Alone", {}, {})->AreDependenciesReady());
}

TEST_F(ChangePropagationTest, EveryFormOfHasChangedFollowsTheSameRules)
{
    using ValueList = System::Collections::Generic::List<Ostrevan::IValueSource>;
    Ref<ValueStub> changed = Stub("changed"), still = Stub("still"), empty = Stub("empty", false), stale = Stub("stale");
    stale->m_IsUpdated = false;
    // Has no sources of its own: HasChanged is asked about stubs that D never subscribed to, and
    // the loop below supplies the refresh state by hand.
    Ref<Dependent> d = MakeDependent("D", {}, {});
    auto v = [](const Ref<ValueStub>& stub) { return Ref<Ostrevan::IValueSource>(stub); };
    auto values = [&](std::initializer_list<Ref<ValueStub>> stubs) {
        Ref<System::Array<System::Object>> array = System::Array<System::Object>::New(static_cast<int32_t>(stubs.size()));
        int32_t i = 0;
        for (const Ref<ValueStub>& stub : stubs)
            (*array)[i++] = O(stub);
        return array;
    };
    auto list = [&](std::initializer_list<Ref<ValueStub>> stubs) {
        Ref<ValueList> sources = ScriptRuntime::New<ValueList>();
        for (const Ref<ValueStub>& stub : stubs)
            sources->Add(v(stub));
        return sources;
    };
    struct Case
    {
        const char* what;
        std::function<bool()> ask;
        // The answer expected while the change set holds changed and stale.
        bool inRefresh;
        // The answer expected while the full-refresh flag is set and there is no change set. It is
        // false just for the rows that include a source without a value.
        bool inFullRefresh;
    };
    const Case cases[] = {
        {"one changed", [&] { return d->HasChanged(O(changed)); }, true, true},
        {"one unchanged", [&] { return d->HasChanged(O(still)); }, false, true},
        {"a second changed", [&] { return d->HasChanged(O(still), O(changed)); }, true, true},
        {"any without a value", [&] { return d->HasChanged(O(changed), O(still), O(empty)); }, false, false},
        {"a non-source", [&] { return d->HasChanged(Ref<System::Object>(d->get_gameObject())); }, false, true},
        {"array", [&] { return d->HasChanged(values({still, changed})); }, true, true},
        {"empty array", [&] { return d->HasChanged(values({})); }, false, true},
        {"untyped ignores the update flag", [&] { return d->HasChanged(O(stale)); }, true, true},
        {"typed one", [&] { return d->HasChanged(v(changed)); }, true, true},
        {"typed not updated", [&] { return d->HasChanged(v(stale)); }, false, true},
        {"typed two", [&] { return d->HasChanged(v(stale), v(changed)); }, true, true},
        {"typed three without a value", [&] { return d->HasChanged(v(changed), v(still), v(empty)); }, false, false},
        {"typed list", [&] { return d->HasChanged(list({still, changed})); }, true, true},
        {"typed empty list", [&] { return d->HasChanged(list({})); }, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same column also picks the behaviour outside a refresh. Rows with a source that
        // lacks a value return false at once; the others get as far as needing a refresh and
        // raise.
        if (c.inFullRefresh)
            EXPECT_THROW(c.ask(), ScriptRuntime::ManagedException) << "outside a refresh";
        else
            EXPECT_FALSE(c.ask()) << "a source without a value answers before the refresh is asked for";
        // Stands in for a running ordinary refresh. still is left out of the set on purpose, and
        // stale is in it, so that "typed not updated" gives false because of the update flag and
        // not because the change is absent.
        d->changesInProcess = ScriptRuntime::New<System::Collections::Generic::HashSet<Ostrevan::IChangeSource>>();
        d->changesInProcess->Add(Ref<Ostrevan::IChangeSource>(changed));
        d->changesInProcess->Add(Ref<Ostrevan::IChangeSource>(stale));
        EXPECT_EQ(c.ask(), c.inRefresh);
        // Taken away before the flag is set, so the full-refresh answer can't come from the change
        // set. Clearing the flag afterwards puts D outside a refresh again, as the next row
        // expects.
        d->changesInProcess = Ref<System::Collections::Generic::HashSet<Ostrevan::IChangeSource>>();
        d->SetFlags(Dependent::kFullRefreshRunning, true);
        EXPECT_EQ(c.ask(), c.inFullRefresh);
        d->SetFlags(Dependent::kFullRefreshRunning, false);
    }
    EXPECT_THROW(d->HasChanged(Ref<System::Array<System::Object>>()), ScriptRuntime::ManagedException);
    EXPECT_THROW(d->HasChanged(Ref<Ostrevan::IValueSource>()), ScriptRuntime::ManagedException);
}

TEST_F(ChangePropagationTest, ADeactivatedBehaviourIgnoresChangesAndRefreshesFullyWhenActivatedAgain)
{
    Ref<ValueStub> a = Stub("a");
    Ref<Dependent> d = MakeDependent("D", {O(a)}, {O(a)});
    TakeEvents();
    a->Change(); // queued, then cancelled by the deactivation, which hands it to OnPreRefresh
    d->set_enabled(false);
    EXPECT_TRUE(d->m_ContextSetInPreRefresh);
    EXPECT_TRUE(Ostrevan::ChangeContext::Current.IsNull());
    // Announced while disabled. It must leave no trace: the frame that follows logs nothing but
    // the earlier deactivation.
    a->Change();
    RunFrame();
    EXPECT_EQ(TakeEvents(), Strings{"D deactivate"});
    d->set_enabled(true);
    EXPECT_EQ(TakeEvents(), (Strings{"D activate", "D refresh full: a"}));
    a->Change();
    RunFrame();
    EXPECT_EQ(TakeEvents(), Strings{"D refresh: a"}) << "subscribed again, once";
}

TEST_F(ChangePropagationTest, ARaisingRefreshLeavesTheContextAndTheChangeSetsRestored)
{
    Ref<ValueStub> a = Stub("a");
    Ref<Dependent> d = MakeDependent("D", {O(a)}, {O(a)});
    // Set after the activation, so the first full refresh succeeds and the failures come from
    // scheduled refreshes.
    d->m_ThrowInRefresh = true;
    TakeEvents();
    // The second round shows that a failed refresh doesn't block the next one: the dependent is
    // still subscribed and can be queued again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        a->Change();
        RunFrame();
        EXPECT_EQ(TakeEvents(), Strings{"D refresh: a raised"});
        // The count grows by one per round, and RunFrame returns normally, so the exception ends
        // in the log and not in the caller.
        EXPECT_EQ(CountLogged("refresh failed"), round + 1);
        EXPECT_TRUE(Ostrevan::ChangeContext::Current.IsNull());
        EXPECT_TRUE(d->changesInProcess.IsNull());
        EXPECT_TRUE(d->pendingChanges.IsNull());
        EXPECT_TRUE(d->scheduledRefresh.IsNull());
    }
}
} // namespace StandardScriptsTests
