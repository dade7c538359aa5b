// Readiness of dependencies: initialisation status and values first; inside a refresh only what changed
// (everything with a value in the full refresh); outside a refresh a plain answer where HasChanged raises.
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Tests/ReadinessTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Tests/ValueStubSupport.h"

#include <initializer_list>

namespace StandardScriptsTests
{
using Ostrevan::DependencyReadiness;
using Strings = std::vector<std::string>;
using ObjectList = System::Collections::Generic::List<System::Object>;

// Checks which dependencies count as ready, with value stubs that may lack a value and life
// recorders that have an initialisation status. A ReadinessRecorder asks from inside its refresh
// and logs the names it finds ready, which the first test compares as event text. The second test
// asks DependencyReadiness directly, outside a refresh, where only status and value count.
class DependencyReadinessTest : public StandardScriptsFixture
{
protected:
    // The object is made inactive and switched on last, so both lists are filled before the
    // component starts. They are separate lists of the same objects.
    Ref<ReadinessRecorder> MakeReader(const char* name, std::initializer_list<Ref<System::Object>> sources)
    {
        Ref<QuarnEngine::GameObject> go = Make(name, {}, false);
        Ref<ReadinessRecorder> reader = go->AddComponent<ReadinessRecorder>();
        reader->m_Sources = ListOf(sources);
        reader->m_Watched = ListOf(sources);
        go->SetActive(true);
        return reader;
    }
    // Converts a reference to the base type, so that different kinds of dependency fit into one
    // initializer list.
    static Ref<System::Object> O(const Ref<System::Object>& value) { return value; }
};

TEST_F(DependencyReadinessTest, InsideARefreshOnlyChangedDependenciesWithAValueAreReady)
{
    Ref<ValueStub> changed = Stub("changed"), still = Stub("still"), empty = Stub("empty", false);
    Ref<LifeRecorder> done = MakeRecorder("done");
    // Gives the recorder a frame to initialise before the reader exists, so that it counts in the
    // reader's full refresh.
    RunFrame();
    Ref<ReadinessRecorder> reader =
        MakeReader("R", {O(changed), O(still), O(empty), Ref<System::Object>(done)});
    Strings events = TakeEvents();
    ASSERT_FALSE(events.empty());
    // Only the last event is compared, since others may come before it. TakeEvents also empties
    // the log, which lets the cases below expect exactly one line.
    EXPECT_EQ(events.back(), "R ready full: changed still done") << "the full refresh counts every ready dependency";
    struct Case
    {
        const char* name;
        std::function<void()> change;
        const char* expected;
    };
    // The cases share one reader and run in order, so each also shows that the change before it is
    // not reported again. A change of "empty" still causes a refresh, but without a value it is
    // not listed, which leaves the bare "R ready:".
    const Case cases[] = {
        {"one changed", [&] { changed->Change(); }, "R ready: changed"},
        {"a value source without value changed", [&] { empty->Change(); }, "R ready:"},
        {"two changed", [&] { changed->Change(); still->Change(); }, "R ready: changed still"},
        {"an initialised behaviour changed", [&] { done->NotifyChanged(); }, "R ready: done"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        RunFrame();
        EXPECT_EQ(TakeEvents(), Strings{c.expected});
    }
}

TEST_F(DependencyReadinessTest, OutsideARefreshTheStatusAndValueDecideWithoutRaising)
{
    Ref<LifeRecorder> waiting = MakeRecorder("waiting", LifeRecorder::kGate);
    Ref<LifeRecorder> done = MakeRecorder("done");
    Ref<ReadinessRecorder> reader = MakeReader("R", {});
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    // The table below rests on these two states: the gated recorder is still running after three
    // frames, while the other has completed.
    ASSERT_EQ(waiting->get_Status(), Ostrevan::kStatusRunning);
    ASSERT_EQ(done->get_Status(), Ostrevan::kStatusCompleted);
    struct Case
    {
        const char* name;
        Ref<System::Object> dependency;
        bool ready;
    };
    const Case cases[] = {
        {"status 1", Ref<System::Object>(waiting), false},
        {"status 2", Ref<System::Object>(done), true},
        {"a value source with a value", O(Stub("a")), true},
        {"a value source without value", O(Stub("b", false)), false},
        {"null", Ref<System::Object>(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as the wrong answer, so a call that raises and assigns nothing fails the
        // comparison below as well.
        bool ready = !c.ready;
        EXPECT_NO_THROW(ready = DependencyReadiness::IsDependencyReady(Ref<Ostrevan::ExtendedBehaviour>(reader), c.dependency));
        EXPECT_EQ(ready, c.ready);
    }
    EXPECT_TRUE(DependencyReadiness::IsInitializationComplete(Ref<System::Object>(done)));
    EXPECT_FALSE(DependencyReadiness::IsInitializationComplete(Ref<System::Object>(waiting)));
    // This question looks at the initialisation status alone: a stub with a value counts as ready
    // above, yet has no completed initialisation to report. Null gives false for both questions.
    EXPECT_FALSE(DependencyReadiness::IsInitializationComplete(O(Stub("c"))));
    EXPECT_FALSE(DependencyReadiness::IsInitializationComplete(Ref<System::Object>()));
}
} // namespace StandardScriptsTests
