// The retained UI toolkit's script layer: event type IDs and pooled paths, the scheduler's transaction
// rules, callback registries walked while callbacks change them, style-sheet lookup tables and the
// element's style-sheet set, element transforms and layout, and layout nodes.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/UIElements/UiCallbacks.h"
#include "ScriptAPI/UIElements/UiEventRecord.h"
#include "ScriptAPI/UIElements/UiLayoutNode.h"
#include "ScriptAPI/UIElements/UiScheduler.h"
#include "ScriptAPI/UIElements/UiStyleSheet.h"
#include "ScriptAPI/UIElements/VisualElement.h"

#include <functional>
#include <string>

namespace UiToolkitTests
{
using namespace QuarnEngine::UIElements;
using QuarnEngine::Rect;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

// Drives the toolkit's script classes directly, without a window or player loop, and checks their
// state after each step. A global environment starts the script runtime once, and the fixture then
// gives each test a clock that it moves by assigning m_NowMs. Small builders make callbacks,
// scheduled items, sheets and selectors, so a test states just the values it cares about. Several
// tests touch state that outlives them, namely the event ID counter, the path pool and the count
// of live layout nodes, so they reset it, restore it or measure against a starting value.
Ref<System::Object> Callback(const char* name)
{
    // A string will do as a callback, because the entries hold a plain System::Object and these
    // tests compare it without ever calling it.
    return System::String::FromUtf8(name);
}

// Starts the script runtime before the first test. A failed assertion here is fatal, and the test
// framework then skips the tests instead of running them without a runtime.
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(StartScriptTestRuntime({})); }
};
// The initialiser registers the environment during static initialisation, ahead of the test run.
// The framework takes ownership of the object, so nothing here deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// The class name of what the call raised, "" when nothing.
std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        return exception.Get()->GetType()->get_Name()->ToUtf8();
    }
    return "";
}

// Base of the tests below. It replaces the toolkit's time source with a number that a test can
// change between two calls.
class UiToolkitTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    UiToolkitTest() : ScriptAPIFixture({"QuarnEngine.UIElementsModule.dll"}) {}

    // No time manager runs here: the toolkit's clock is the test's.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The lambda captures the fixture rather than a value, so a later assignment to m_NowMs
        // shows in the next clock read.
        UiTimeSource::SetTimeSinceStartup(System::Func<int64_t()>::FromLambda([this] { return m_NowMs; }));
    }
    void TearDown() override
    {
        // The installed delegate points into this fixture object, which is destroyed after the
        // test. Left in place, it would read freed memory at the next clock read.
        UiTimeSource::SetTimeSinceStartup(Ref<System::Func<int64_t()>>());
        ScriptAPIFixture::TearDown();
    }

    // Makes an item that knows its scheduler but is not yet scheduled there, which is the starting
    // point that the transaction cases need.
    Ref<UiScheduledItem> NewItem(const Ref<UiScheduler>& scheduler)
    {
        Ref<UiScheduledItem> item = ScriptRuntime::New<UiScheduledItem>();
        item->m_Scheduler = scheduler;
        return item;
    }

    // The toolkit's current time in milliseconds, 0 at the start of each test because the
    // framework builds a new fixture object for each one.
    int64_t m_NowMs = 0;
};

// Empty types used just as template arguments: each distinct type gets an event type ID of its
// own.
struct FirstEvent
{
};
struct SecondEvent
{
};

TEST_F(UiToolkitTest, EventClassesTakeTheNextIdOfOneCounterOnTheirFirstAsk)
{
    // The counter is shared by the whole process, so its value is kept for the end of the test.
    const int32_t saved = UiEventRecord::s_TypeIdCounter;
    UiEventRecord::s_TypeIdCounter = 0; // as at start-up
    EXPECT_EQ(UiEventRecord::TypeId<FirstEvent>(), 1);
    EXPECT_EQ(UiEventRecord::TypeId<SecondEvent>(), 2);
    EXPECT_EQ(UiEventRecord::TypeId<FirstEvent>(), 1) << "an ID is taken once";
    // Must not fall below the two IDs handed out here, or a type asking later would be given one
    // of them again. A saved 7 stays 7, while a saved 0 becomes 2.
    UiEventRecord::s_TypeIdCounter = std::max(saved, 2);
}

TEST_F(UiToolkitTest, InitClearsTheFlagsAndSetsThe0x80OneAndStoppingAlsoStopsTheDispatch)
{
    // Set before the record is made, because a record takes its timestamp on construction.
    m_NowMs = 1234;
    Ref<UiEventRecord> record = ScriptRuntime::New<UiEventRecord>();
    EXPECT_EQ(record->get_timestamp(), 1234);
    constexpr int32_t kInitial = UiEventFlag::kPropagateToImmediateGui;
    EXPECT_EQ(record->get_flags(), kInitial);
    // Stopping propagation sets two flags, but clearing it takes back just one of them, so the
    // dispatch stays stopped.
    record->SetPropagationStopped(true);
    EXPECT_EQ(record->get_flags(), kInitial | UiEventFlag::kPropagationStopped | UiEventFlag::kStopDispatch);
    record->SetPropagationStopped(false);
    EXPECT_EQ(record->get_flags(), kInitial | UiEventFlag::kStopDispatch) << "clearing leaves 0x200";
    // Moves three flags away from their initial state, so that the next check shows Init replacing
    // the whole set, the stop-dispatch flag included.
    record->SetBubbles(true);
    record->SetPooled(true);
    record->SetPropagateToImmediateGui(false);
    record->Init();
    EXPECT_EQ(record->get_flags(), kInitial);
}

TEST_F(UiToolkitTest, APathGoesBackToItsPoolClearedAndASecondReleaseLogs)
{
    // The path pool is shared, so it is emptied first and the counts below can be exact.
    UiPropagationPath::ClearPool();
    Ref<UiEventRecord> record = ScriptRuntime::New<UiEventRecord>();
    Ref<UiPropagationPath> path = UiPropagationPath::Take();
    // Puts an entry in the path, so that the later count of 0 proves that the release cleared it.
    path->m_BubbleUpPath->Add(PropagationPathElement{ScriptRuntime::New<VisualElement>()});
    record->set_path(path);
    record->Init(); // a held path goes back to its pool
    EXPECT_FALSE(record->get_path());
    EXPECT_EQ(UiPropagationPath::PoolCount(), 1u);
    EXPECT_EQ(path->get_bubbleUpCount(), 0);
    EXPECT_EQ(path->m_TrickleDownPath->Capacity(), UiPropagationPath::kListCapacity);
    LogCapture log;
    // The path is already idle after Init. A second release has to be refused, or the pool would
    // hold the path twice and hand it to two users.
    path->Release();
    EXPECT_TRUE(log.HasEntryContaining("released twice"));
    EXPECT_EQ(UiPropagationPath::PoolCount(), 1u);
    EXPECT_EQ(UiPropagationPath::Take().Get(), path.Get());
    UiPropagationPath::ClearPool();
}

// Inside a transaction, changes wait until it ends, but the duplicate checks already take the
// waiting changes into account.
TEST_F(UiToolkitTest, SchedulerFollowsItsTransactionRules)
{
    struct Case
    {
        const char* name;
        std::function<void(UiScheduler&, const Ref<UiScheduledItem>&)> steps;
        const char* raised;
        bool scheduledAfter;
    };
    // Each case gives the steps, the exception class they should raise ("" for none) and whether
    // the item is held once any open transaction has ended.
    const Case cases[] = {
        {"unscheduled then scheduled again in one transaction",
         [](UiScheduler& s, const Ref<UiScheduledItem>& item) {
             s.Schedule(item);
             s.BeginTransaction();
             // Dropping and adding again within one transaction cancel out, so the item is still
             // held after EndTransaction.
             s.Unschedule(item);
             s.Schedule(item);
             s.EndTransaction();
         },
         "", true},
        {"scheduled twice outside a transaction",
         [](UiScheduler& s, const Ref<UiScheduledItem>& item) {
             s.Schedule(item);
             s.Schedule(item);
         },
         "ArgumentException", true},
        {"scheduled again inside a transaction",
         [](UiScheduler& s, const Ref<UiScheduledItem>& item) {
             s.Schedule(item);
             s.BeginTransaction();
             s.Schedule(item);
         },
         "ArgumentException", true},
        {"waiting to be added, scheduled again",
         [](UiScheduler& s, const Ref<UiScheduledItem>& item) {
             // The item is not in the scheduler yet, just waiting to be added. That is enough for
             // a second Schedule to raise, and the first one still takes effect.
             s.BeginTransaction();
             s.Schedule(item);
             s.Schedule(item);
         },
         "ArgumentException", true},
        {"unscheduled twice in a transaction",
         [](UiScheduler& s, const Ref<UiScheduledItem>& item) {
             s.Schedule(item);
             s.BeginTransaction();
             s.Unschedule(item);
             // The second call raises, but the first removal is already waiting and takes effect
             // when the transaction ends.
             s.Unschedule(item);
         },
         "ArgumentException", false},
        {"added and dropped in one transaction",
         [](UiScheduler& s, const Ref<UiScheduledItem>& item) {
             s.BeginTransaction();
             s.Schedule(item);
             // Takes back an addition that is still waiting, so nothing is left to apply at the
             // end.
             s.Unschedule(item);
             s.EndTransaction();
         },
         "", false},
        {"unscheduled without being held", [](UiScheduler& s, const Ref<UiScheduledItem>& item) { s.Unschedule(item); },
         "ArgumentException", false},
        {"null items ignored",
         [](UiScheduler& s, const Ref<UiScheduledItem>&) {
             s.Schedule(Ref<UiScheduledItem>());
             s.Unschedule(Ref<UiScheduledItem>());
         },
         "", false},
    };
    for (const Case& test : cases)
    {
        Ref<UiScheduler> scheduler = ScriptRuntime::New<UiScheduler>();
        Ref<UiScheduledItem> item = NewItem(scheduler);
        EXPECT_EQ(RaisedBy([&] { test.steps(*scheduler, item); }), test.raised) << test.name;
        // A case that raised inside a transaction never reached its own EndTransaction. Ending it
        // here applies the waiting changes before the checks read the scheduler.
        if (scheduler->m_TransactionMode)
            scheduler->EndTransaction();
        EXPECT_EQ(scheduler->IsScheduled(item), test.scheduledAfter) << test.name;
        EXPECT_EQ(scheduler->get_scheduledCount(), test.scheduledAfter ? 1 : 0) << test.name;
    }
}

// Pausing unschedules an item and resuming schedules it again with a new start time, so time spent
// paused does not count.
TEST_F(UiToolkitTest, APausedItemLeavesItsSchedulerAndResumingPutsItBackFromNow)
{
    m_NowMs = 500;
    Ref<UiScheduler> scheduler = ScriptRuntime::New<UiScheduler>();
    Ref<UiScheduledItem> item = NewItem(scheduler);
    // Starts the item as paused, so that Resume performs the change to active.
    item->m_Active = false;
    item->Resume();
    EXPECT_TRUE(scheduler->IsScheduled(item));
    EXPECT_EQ(item->get_startMs(), 500);
    item->Pause();
    EXPECT_FALSE(scheduler->IsScheduled(item));
    EXPECT_FALSE(item->get_isActive());
    // The start moves from 500 to 900 on the second Resume: it is read from the clock again, not
    // carried over.
    m_NowMs = 900;
    item->Resume();
    EXPECT_EQ(item->get_startMs(), 900);
}

// With panel tracking on, attaching the element resumes the item and detaching it takes the item
// off the scheduler, without a call on the item itself.
TEST_F(UiToolkitTest, APanelTrackingItemRunsOnlyWhileItsElementIsInAPanel)
{
    Ref<Panel> panel = ScriptRuntime::New<Panel>();
    Ref<VisualElement> element = ScriptRuntime::New<VisualElement>();
    Ref<UiScheduledItem> item = element->get_schedule()->Execute(Ref<System::Action<>>());
    // Execute has already scheduled the item, so it is paused first to let the attach below be
    // what starts it.
    item->Pause();
    item->SetPanelTracking(true);
    EXPECT_FALSE(item->get_isActive()) << "detached: stays paused";
    panel->get_visualTree()->Add(element);
    EXPECT_TRUE(item->get_isActive());
    EXPECT_TRUE(element->get_schedule()->IsScheduled(item));
    element->RemoveFromHierarchy();
    EXPECT_FALSE(element->get_schedule()->IsScheduled(item));
    // Switching tracking off also has to remove the element's record of the item, or later attach
    // and detach steps would still act on it.
    item->SetPanelTracking(false);
    EXPECT_TRUE(element->m_PanelTrackers.empty());
}

// The list accepts repeated entries, here the same callback twice for capture, and keeps one count
// per phase. A copy arrives at the same counts, 1 bubble and 2 capture.
TEST_F(UiToolkitTest, CallbackListsCountPhasesAndCopiesRecount)
{
    Ref<UiCallbackList> list = ScriptRuntime::New<UiCallbackList>();
    Ref<System::Object> a = Callback("a");
    list->Add(ScriptRuntime::New<UiCallbackEntry>(a, UiCallbackPhase::kBubble));
    list->Add(ScriptRuntime::New<UiCallbackEntry>(a, UiCallbackPhase::kCapture));
    list->Add(ScriptRuntime::New<UiCallbackEntry>(a, UiCallbackPhase::kCapture));
    Ref<UiCallbackList> copy = UiCallbackList::Take(list);
    EXPECT_EQ(copy->get_bubbleCount(), 1);
    EXPECT_EQ(copy->get_captureCount(), 2);
    // One call removes one matching entry: the capture count falls from 2 to 1 and the total from
    // 3 to 2.
    EXPECT_TRUE(copy->Remove(a, UiCallbackPhase::kCapture));
    EXPECT_EQ(copy->get_captureCount(), 1);
    EXPECT_EQ(copy->get_Count(), 2);
    EXPECT_FALSE(copy->Remove(Callback("other"), UiCallbackPhase::kCapture));
    EXPECT_EQ(list->get_Count(), 3) << "the copy is its own list";
}

// Removal during a walk works on a copy, so the second callback still runs even though the first
// has just removed itself.
TEST_F(UiToolkitTest, ACallbackUnregisteringItselfWhileInvokedLeavesTheWalkedListUnchanged)
{
    Ref<VisualElement> element = ScriptRuntime::New<VisualElement>();
    Ref<UiCallbackRegistry> registry = element->get_callbackRegistry();
    Ref<System::Object> first = Callback("first");
    Ref<System::Object> second = Callback("second");
    registry->RegisterCallback(ScriptRuntime::New<UiCallbackEntry>(first, UiCallbackPhase::kBubble));
    registry->RegisterCallback(ScriptRuntime::New<UiCallbackEntry>(second, UiCallbackPhase::kBubble));
    // Taken before the walk, so that it can be compared with the list that reads return during it.
    Ref<UiCallbackList> walked = registry->GetCallbackListForReading();
    std::vector<System::Object*> ran;
    registry->Invoke(System::Action<Ref<UiCallbackEntry>>::FromLambda([&](Ref<UiCallbackEntry> entry) {
        ran.push_back(entry->get_callback().Get());
        if (entry->get_callback().Get() == first.Get())
        {
            EXPECT_TRUE(registry->UnregisterCallback(first, 0));
            EXPECT_EQ(walked->get_Count(), 2) << "the walked list keeps its entries";
            EXPECT_EQ(registry->GetCallbackListForReading()->get_Count(), 1) << "reads see the temporary copy";
        }
    }));
    EXPECT_EQ(ran, (std::vector<System::Object*>{first.Get(), second.Get()}));
    // The removal made on the copy is still in force once the walk is over.
    EXPECT_EQ(registry->GetCallbackListForReading()->get_Count(), 1);
    EXPECT_FALSE(registry->UnregisterCallback(Ref<System::Object>(), 0)) << "a null callback removes nothing";
    EXPECT_FALSE(registry->UnregisterCallback(second, 1)) << "option 1 removes the capture entry only";
    EXPECT_TRUE(registry->UnregisterCallback(second, 0));
}

// Sheets are script objects of the engine's factory.
Ref<UiStyleSheet> NewSheet()
{
    return ScriptRuntime::Cast<UiStyleSheet>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<UiStyleSheet>()).Get());
}

// Builds the smallest selector that a sheet can file: one simple selector with a single part. The
// rule index is stored unchecked, so a test can pass one that has no rule.
Ref<UiStyleComplexSelector> Selector(UiSelectorPartType type, const char* value, int32_t ruleIndex)
{
    Ref<UiStyleSelector> simple = ScriptRuntime::New<UiStyleSelector>();
    simple->m_Parts.push_back(UiSelectorPart{type, value});
    Ref<UiStyleComplexSelector> complex = ScriptRuntime::New<UiStyleComplexSelector>();
    complex->m_Selectors.push_back(simple);
    complex->m_RuleIndex = ruleIndex;
    return complex;
}

// The part type picks the table and the part's value is the key. Selectors sharing a key form a
// chain from the newest to the oldest.
TEST_F(UiToolkitTest, SelectorsOfOneKeyAreFiledNewestFirstEachLinkedToTheEarlier)
{
    Ref<UiStyleSheet> sheet = NewSheet();
    // Two rules make indexes 0 and 1 valid, and leave the index 5 of the named selector without a
    // rule.
    sheet->m_Rules = {ScriptRuntime::New<UiStyleRule>(), ScriptRuntime::New<UiStyleRule>()};
    Ref<UiStyleComplexSelector> earlier = Selector(UiSelectorPartType::Class, "button", 0);
    Ref<UiStyleComplexSelector> later = Selector(UiSelectorPartType::Class, "button", 1);
    Ref<UiStyleComplexSelector> named = Selector(UiSelectorPartType::Name, "button", 5);
    Ref<UiStyleComplexSelector> pseudo = Selector(UiSelectorPartType::PseudoClass, "hover", 0);
    Ref<UiStyleComplexSelector> bad = Selector(UiSelectorPartType::RecursivePseudoClass, "x", 0);
    // The order matters: the second "button" class selector becomes the head of the chain and
    // links to the first, whose own link stays empty.
    sheet->m_ComplexSelectors = {earlier, later, named, pseudo, bad};
    LogCapture log;
    sheet->SetupReferences();
    EXPECT_EQ(sheet->Lookup(UiSelectorPartType::Class, "button").Get(), later.Get());
    EXPECT_EQ(later->get_nextInTable().Get(), earlier.Get());
    EXPECT_FALSE(earlier->get_nextInTable());
    EXPECT_EQ(sheet->Lookup(UiSelectorPartType::Name, "button").Get(), named.Get()) << "each part type its table";
    // A pseudo-class selector has no table under its own name. It is filed under the wildcard key
    // instead.
    EXPECT_EQ(sheet->Lookup(UiSelectorPartType::Wildcard, UiStyleSheet::kWildcardKey).Get(), pseudo.Get());
    EXPECT_EQ(later->get_rule().Get(), sheet->m_Rules[1].Get());
    EXPECT_EQ(later->get_orderInStyleSheet(), 1);
    EXPECT_FALSE(named->get_rule()) << "a rule index out of range leaves no rule";
    // The recursive pseudo-class part has no table to go to, so it is reported in the log while
    // the other selectors are still filed.
    EXPECT_TRUE(log.HasEntryContaining("part type 5"));
}

TEST_F(UiToolkitTest, PseudoStateMasksSplitNegatedNamesAndWarnOnUnknownOnes)
{
    Ref<UiStyleComplexSelector> complex = Selector(UiSelectorPartType::PseudoClass, "hover", 0);
    // Together with "hover" this gives five names: two plain states, two that mean the absence of
    // a state, and an unknown one.
    for (const char* name : {"checked", "enabled", "inactive", "wobbly"})
        complex->m_Selectors[0]->m_Parts.push_back(UiSelectorPart{UiSelectorPartType::PseudoClass, name});
    LogCapture log;
    complex->CachePseudoStateMasks();
    // Plain names set bits in one mask, here 2 | 8 = 10. "enabled" and "inactive" set 32 | 1 = 33
    // in the negated mask, and the unknown name adds to neither.
    EXPECT_EQ(complex->m_Selectors[0]->get_pseudoStateMask(), 2 | 8);
    EXPECT_EQ(complex->m_Selectors[0]->get_negatedPseudoStateMask(), 32 | 1);
    EXPECT_TRUE(log.HasEntryContaining("wobbly"));
}

TEST_F(UiToolkitTest, TypedReadersReadTheirArraysAndRaiseOrAnswerFalseOutsideThem)
{
    Ref<UiStyleSheet> sheet = NewSheet();
    sheet->m_Floats = {1.5f};
    sheet->m_Strings = {"url"};
    EXPECT_EQ(sheet->ReadFloat(0), 1.5f);
    EXPECT_EQ(sheet->ReadString(0)->ToUtf8(), "url");
    // Index 1 equals the number of floats and is already outside. The asset array was never
    // filled, so even index 0 raises on the next line.
    EXPECT_EQ(RaisedBy([&] { sheet->ReadFloat(1); }), "IndexOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { sheet->ReadAssetReference(0); }), "IndexOutOfRangeException");
    float value = 7.0f;
    // Outside the array the Try form answers false and leaves the caller's 7 untouched.
    EXPECT_FALSE(sheet->TryReadFloat(1, &value));
    EXPECT_EQ(value, 7.0f);
    EXPECT_TRUE(sheet->TryReadFloat(0, &value));
    EXPECT_EQ(value, 1.5f);
}

// A change to the set is announced to the panel once. A refused null or a repeated sheet changes
// nothing and so announces nothing.
TEST_F(UiToolkitTest, AStyleSheetSetRefusesNullAndCountsARepeatedSheetOnce)
{
    Ref<Panel> panel = ScriptRuntime::New<Panel>();
    Ref<VisualElement> element = ScriptRuntime::New<VisualElement>();
    panel->get_visualTree()->Add(element);
    Ref<UiStyleSheet> sheet = NewSheet();
    EXPECT_EQ(RaisedBy([&] { element->get_styleSheets()->Add(Ref<UiStyleSheet>()); }), "ArgumentNullException");
    // Still 0, so neither attaching the element nor the refused null moved the panel's version.
    EXPECT_EQ(panel->get_version(), 0);
    element->get_styleSheets()->Add(sheet);
    element->get_styleSheets()->Add(sheet);
    EXPECT_EQ(element->get_styleSheets()->get_count(), 1);
    EXPECT_EQ(panel->get_version(), 1);
    // Every updater slot has to hear of the change exactly once, with the kind of change and the
    // element it came from.
    for (int32_t i = 0; i < static_cast<int32_t>(Panel::kTreeUpdaterCount); ++i)
    {
        EXPECT_EQ(panel->GetUpdater(i)->m_ChangeCount, 1) << i;
        EXPECT_EQ(panel->GetUpdater(i)->m_LastChangeKind, VersionChangeKind::kStyleSheet) << i;
        EXPECT_EQ(panel->GetUpdater(i)->m_LastElement.Get(), element.Get()) << i;
    }
}

TEST_F(UiToolkitTest, AWorldTransformFollowsItsParentsAndAHandSetLayoutIgnoresTheNode)
{
    Ref<VisualElement> parent = ScriptRuntime::New<VisualElement>();
    Ref<VisualElement> child = ScriptRuntime::New<VisualElement>();
    parent->Add(child);
    parent->set_layout(Rect{10.0f, 20.0f, 100.0f, 100.0f});
    child->set_layout(Rect{1.0f, 2.0f, 4.0f, 6.0f});
    child->set_scale(Vector3{2.0f, 2.0f, 1.0f});
    // The layouts add up to the corner, 10 + 1 = 11 and 20 + 2 = 22. The child's scale doubles its
    // size, 4 to 8 and 6 to 12, without moving that corner.
    Rect bound = child->get_worldBound();
    EXPECT_EQ(bound.m_XMin, 11.0f);
    EXPECT_EQ(bound.m_YMin, 22.0f);
    EXPECT_EQ(bound.m_Width, 8.0f);
    EXPECT_EQ(bound.m_Height, 12.0f);
    // The position adds to the layout, giving 10 + 5 + 1 = 16. The child's bound was already read
    // once, so a result kept from that read must not be returned here.
    parent->set_position(Vector3{5.0f, 0.0f, 0.0f});
    EXPECT_EQ(child->get_worldBound().m_XMin, 16.0f) << "the parent's move reaches the child";

    Ref<UiLayoutNode> node = ScriptRuntime::New<UiLayoutNode>();
    UiLayoutNative::LayoutSet(node->Handle(), 3.0f, 4.0f, 30.0f, 40.0f);
    Ref<VisualElement> laidOut = ScriptRuntime::New<VisualElement>();
    laidOut->set_layoutNode(node);
    EXPECT_EQ(laidOut->get_layout().m_Width, 30.0f) << "without a hand-set layout the node supplies it";
    EXPECT_EQ(laidOut->get_localBound().m_Height, 40.0f);
    // From here on the hand-set rectangle wins over the node: the width is 9 instead of 30, and
    // the left edge 0 instead of 3.
    laidOut->set_layout(Rect{0.0f, 0.0f, 9.0f, 9.0f});
    EXPECT_EQ(laidOut->get_layout().m_Width, 9.0f);
    EXPECT_EQ(laidOut->get_worldBound().m_XMin, 0.0f);
}

// Each script node owns one native record, released either by Free or by the finalizer, but not by
// both.
TEST_F(UiToolkitTest, LayoutNodesFreeTheirRecordOnceAndMeasureOnlyWithAFunction)
{
    // Nodes made elsewhere may still be alive, so the checks compare with this count rather than
    // with 0.
    const int32_t before = UiLayoutNative::LiveNodeCount();
    {
        Ref<UiLayoutNode> node = ScriptRuntime::New<UiLayoutNode>();
        EXPECT_EQ(UiLayoutNative::LiveNodeCount(), before + 1);
        EXPECT_EQ(node->get_LayoutX(), 0.0f) << "a new node reads zero";
        EXPECT_EQ(node->get_LayoutHeight(), 0.0f);
        node->Free();
        // A second Free has to do nothing, or the live count would drop below where it started.
        node->Free();
        EXPECT_TRUE(node->get_isFreed());
        EXPECT_EQ(UiLayoutNative::LiveNodeCount(), before);
    }
    {
        Ref<UiLayoutNode> dropped = ScriptRuntime::New<UiLayoutNode>();
        EXPECT_EQ(UiLayoutNative::LiveNodeCount(), before + 1);
    }
    // Both nodes above are out of scope by now. The count returns to the start, which shows the
    // dropped node's record released and the freed node's record not released again.
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ(UiLayoutNative::LiveNodeCount(), before) << "the finalizer frees the record once";

    Ref<UiLayoutNode> node = ScriptRuntime::New<UiLayoutNode>();
    // Without a function there is no size to answer, so measuring raises instead of returning
    // zero. The baseline call below does the same.
    EXPECT_EQ(RaisedBy([&] { UiLayoutNode::MeasureInternal(node, 1.0f, UiMeasureMode::Exactly, 1.0f,
                                                           UiMeasureMode::Undefined); }),
              "InvalidOperationException");
    EXPECT_EQ(RaisedBy([&] { UiLayoutNode::BaselineInternal(node, 1.0f, 1.0f); }), "InvalidOperationException");
    node->set_MeasureFunction(UiMeasureFunction::FromLambda(
        [](Ref<UiLayoutNode>, float width, UiMeasureMode, float, UiMeasureMode) { return UiLayoutSize{width * 2, 3.0f}; }));
    // The function doubles the width it is given, so 5 in and 10 out shows that both the argument
    // and the result pass through.
    EXPECT_EQ(UiLayoutNode::MeasureInternal(node, 5.0f, UiMeasureMode::AtMost, 0.0f, UiMeasureMode::Undefined).width,
              10.0f);
}
} // namespace UiToolkitTests
