// The typed half of the toolkit's events: typed callback registration by phase, pooled events and their
// reference counts, the bounded object pool, and the style-value reads.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/UIElements/ElementEvents.h"

#include <functional>
#include <string>

namespace ElementEventsTests
{
using namespace QuarnEngine::UIElements;
using ScriptRuntime::Ref;

// Runs typed toolkit calls on script objects and compares what they leave behind: entry counts,
// idle counts, log entries or the name of a raised exception. The fixture pins the toolkit's clock
// to zero before a test and removes it afterwards, so no result depends on real time. The event
// pools are shared per event type, so the test that counts idle events empties its pool first.
// Expected failures take two routes: RaisedBy turns an exception into its class name, while logged
// errors are read from a LogCapture that has to exist before the call.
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
    // Reached when the call finished normally. An exception of another type is not caught above
    // and goes on to the test framework.
    return "";
}

class ElementEventsTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    ElementEventsTest() : ScriptAPIFixture({"QuarnEngine.UIElementsModule.dll"}) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The base set-up comes first because the delegate is a script object. The lambda captures
        // nothing, so the clock reads 0 throughout.
        UiTimeSource::SetTimeSinceStartup(System::Func<int64_t()>::FromLambda([] { return int64_t{0}; }));
    }
    void TearDown() override
    {
        // An empty reference takes the test's clock out again before the base class tears down,
        // the reverse of the set-up order.
        UiTimeSource::SetTimeSinceStartup(Ref<System::Func<int64_t()>>());
        ScriptAPIFixture::TearDown();
    }
};

using AttachCallback = ElementCallbacks::Callback<AttachToPanelEvent>;

// Callback, event type and phase together identify an entry: adding the same three again changes
// nothing, and removal has to name the same three.
TEST_F(ElementEventsTest, CallbacksRegisterOncePerEventTypeAndPhase)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> captureFlags;
        int32_t entries;
        int32_t captures;
    };
    // Flag 1 selects the capture phase and other values the bubble phase. So {1, 0} gives two
    // entries, one of them capture, while {0, 5} names the bubble phase twice and gives one entry.
    const Case cases[] = {
        {"capture then bubble", {1, 0}, 2, 1},
        {"the same flag twice", {0, 0}, 1, 0},
        {"any flag but 1 is bubble", {0, 5}, 1, 0},
        {"capture twice", {1, 1}, 1, 1},
    };
    for (const Case& test : cases)
    {
        // A new element for each case starts its counts from nothing.
        Ref<VisualElement> element = ScriptRuntime::New<VisualElement>();
        Ref<AttachCallback> callback = AttachCallback::FromLambda([](Ref<AttachToPanelEvent>) {});
        for (int32_t flag : test.captureFlags)
            ElementCallbacks::AddElementCallback<AttachToPanelEvent>(*element, callback, flag);
        Ref<UiCallbackList> list = element->get_callbackRegistry()->GetCallbackListForReading();
        EXPECT_EQ(list->get_Count(), test.entries) << test.name;
        EXPECT_EQ(list->get_captureCount(), test.captures) << test.name;
    }
    Ref<VisualElement> element = ScriptRuntime::New<VisualElement>();
    Ref<AttachCallback> callback = AttachCallback::FromLambda([](Ref<AttachToPanelEvent>) {});
    ElementCallbacks::AddElementCallback<AttachToPanelEvent>(*element, callback, 0);
    // The same callback object under another event type is an entry of its own.
    ElementCallbacks::Add(*element->get_callbackRegistry(), PooledEvents<DetachFromPanelEvent>::TypeId(), callback, 0);
    EXPECT_EQ(element->get_callbackRegistry()->GetCallbackListForReading()->get_Count(), 2);
    // The callback is held for the bubble phase, so asking with flag 1 finds no entry and leaves
    // the bubble one for the next line to remove.
    EXPECT_FALSE(ElementCallbacks::RemoveElementCallback<AttachToPanelEvent>(*element, callback, 1));
    EXPECT_TRUE(ElementCallbacks::RemoveElementCallback<AttachToPanelEvent>(*element, callback, 0));
    EXPECT_FALSE(ElementCallbacks::RemoveElementCallback<AttachToPanelEvent>(*element, callback, 0));
    EXPECT_EQ(element->get_callbackRegistry()->GetCallbackListForReading()->get_Count(), 1)
        << "the other event type's entry stays";
    Ref<VisualElement> bare = ScriptRuntime::New<VisualElement>();
    // This element has never been asked for its registry. The field is read directly below because
    // the getter used elsewhere hands out a registry.
    EXPECT_FALSE(ElementCallbacks::RemoveElementCallback<AttachToPanelEvent>(*bare, callback, 0));
    EXPECT_FALSE(bare->m_CallbackRegistry) << "removal makes no registry";
}

TEST_F(ElementEventsTest, ANullCallbackRaisesAndRegistersNothing)
{
    Ref<VisualElement> element = ScriptRuntime::New<VisualElement>();
    EXPECT_EQ(RaisedBy([&] { ElementCallbacks::AddElementCallback<AttachToPanelEvent>(*element, Ref<AttachCallback>(), 0); }),
              "ArgumentException");
    // No list at all and an empty list both count as nothing registered.
    Ref<UiCallbackList> list = element->get_callbackRegistry()->GetCallbackListForReading();
    EXPECT_TRUE(!list || list->get_Count() == 0);
}

// A walk must not see its own list change. The addition goes to a copy, which reads return at once
// and which is still what they return after the walk.
TEST_F(ElementEventsTest, RegisteringDuringAnInvocationLandsInTheTemporaryCopy)
{
    Ref<VisualElement> element = ScriptRuntime::New<VisualElement>();
    Ref<UiCallbackRegistry> registry = element->get_callbackRegistry();
    Ref<AttachCallback> first = AttachCallback::FromLambda([](Ref<AttachToPanelEvent>) {});
    Ref<AttachCallback> added = AttachCallback::FromLambda([](Ref<AttachToPanelEvent>) {});
    ElementCallbacks::AddElementCallback<AttachToPanelEvent>(*element, first, 0);
    // Held from before the walk, so that the lambda can compare the list being walked (1 entry)
    // with the one that reads now return (2 entries).
    Ref<UiCallbackList> walked = registry->GetCallbackListForReading();
    int runs = 0;
    registry->Invoke(System::Action<Ref<UiCallbackEntry>>::FromLambda([&](Ref<UiCallbackEntry>) {
        ++runs;
        ElementCallbacks::AddElementCallback<AttachToPanelEvent>(*element, added, 0);
        EXPECT_EQ(walked->get_Count(), 1);
        EXPECT_EQ(registry->GetCallbackListForReading()->get_Count(), 2);
    }));
    EXPECT_EQ(runs, 1) << "the entry added while walking does not run in that walk";
    EXPECT_EQ(registry->GetCallbackListForReading()->get_Count(), 2);
}

TEST_F(ElementEventsTest, AnEventGoesBackToItsPoolOnItsLastDispose)
{
    ElementObjectPool<AttachToPanelEvent>& pool = PooledEvents<AttachToPanelEvent>::Pool();
    // The pool is shared by all users of this event type. Lowering the maximum to 0 drops whatever
    // is idle, and restoring it lets the counts below start from 0.
    pool.SetMaximumSize(0);
    pool.SetMaximumSize(PooledEvents<AttachToPanelEvent>::kPoolMaximum);
    Ref<AttachToPanelEvent> event = PooledEvents<AttachToPanelEvent>::Take();
    EXPECT_EQ(event->EventTypeId(), PooledEvents<AttachToPanelEvent>::TypeId());
    EXPECT_NE(PooledEvents<AttachToPanelEvent>::TypeId(), PooledEvents<DetachFromPanelEvent>::TypeId());
    // Gives the event some state, so that the empty panel after the last Dispose shows that it was
    // reset.
    event->set_originPanel(ScriptRuntime::New<Panel>());
    // Two references are taken, so the count goes 2, 1, 0 over the two Dispose calls and the event
    // reaches the pool on the second.
    event->Acquire();
    event->Acquire();
    event->Dispose();
    EXPECT_EQ(pool.IdleCount(), 0) << "one reference left";
    event->Dispose();
    EXPECT_EQ(pool.IdleCount(), 1);
    EXPECT_FALSE(event->get_originPanel()) << "re-initialised";
    EXPECT_EQ(event->get_flags() & UiEventFlag::kPooled, 0) << "unmarked";
    // The pooled mark decides whether a return is accepted. It was cleared on the way in, so a
    // further return cannot file the same event twice.
    PooledElementEvent::ReturnToPool(event);
    EXPECT_EQ(pool.IdleCount(), 1) << "an unmarked event stays out";
    // Re-initialising with one reference outstanding logs an error but still sets the count to 0.
    event->Acquire();
    LogCapture log;
    event->Init();
    EXPECT_EQ(event->get_refCount(), 0);
    EXPECT_TRUE(log.HasEntryContaining("still referenced"));
    pool.SetMaximumSize(0);
}

TEST_F(ElementEventsTest, ABoundedPoolDropsWhatDoesNotFitAndEmptiesWhenLowered)
{
    // With a maximum of 2, the third Give finds two idle objects, fails the size test and drops
    // its object.
    ElementObjectPool<Panel> pool(2);
    Ref<Panel> a = ScriptRuntime::New<Panel>();
    pool.Give(a);
    pool.Give(ScriptRuntime::New<Panel>());
    pool.Give(ScriptRuntime::New<Panel>());
    EXPECT_EQ(pool.IdleCount(), 2);
    {
        LogCapture log;
        // Take leaves one idle object and the first Give makes it two again with this object last.
        // The second Give then finds the same object at the back, which is the comparison that
        // logs.
        Ref<Panel> top = pool.Take();
        pool.Give(top);
        pool.Give(top);
        EXPECT_TRUE(log.HasEntryContaining("already given back"));
    }
    // A negative maximum is clamped to 0, and the idle objects are then taken out one by one until
    // none is left.
    pool.SetMaximumSize(-3);
    EXPECT_EQ(pool.MaximumSize(), 0);
    EXPECT_EQ(pool.IdleCount(), 0);
    EXPECT_TRUE(pool.Take()) << "an empty pool makes a new object";
}

TEST_F(ElementEventsTest, StyleReadsCheckKindAndIndex)
{
    const std::vector<float> floats = {1.5f, 2.5f};
    // Each pair is a value kind followed by an index into the array of that kind: {1, 1} names
    // floats[1], which is 2.5, and {1, 7} points past the two floats.
    const std::vector<StyleValueRef> refs = {{1, 1}, {2, 0}, {1, 7}};
    LogCapture log;
    EXPECT_EQ(StyleValues::ReadStyleValue(&floats, 1, StyleValueRef{1, 1}), 2.5f);
    EXPECT_TRUE(log.GetEntries().empty());
    EXPECT_EQ(StyleValues::ReadStyleValue(&floats, 1, StyleValueRef{2, 0}), 0.0f);
    EXPECT_TRUE(log.HasEntryContaining("of kind 1 while the value is of kind 2"));
    log.Clear();
    // Index 2 is one past the last float. This read and the one on a null array each log once and
    // answer the default, 0.
    EXPECT_EQ(StyleValues::ReadStyleValue(&floats, 1, StyleValueRef{1, 2}), 0.0f);
    EXPECT_EQ(StyleValues::ReadStyleValue<float>(nullptr, 1, StyleValueRef{1, 0}), 0.0f);
    EXPECT_EQ(log.GetEntries().size(), 2u);

    float value = 9.0f;
    log.Clear();
    // Running off the end of the references is an ordinary "no such value": it answers false
    // without logging, yet still overwrites the 9 with 0.
    EXPECT_FALSE(StyleValues::TryReadStyleValue(&floats, 1, &refs, 3, value)) << "an index equal to the count";
    EXPECT_TRUE(log.GetEntries().empty());
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(StyleValues::TryReadStyleValue(&floats, 1, &refs, 0, value));
    EXPECT_EQ(value, 2.5f);
    EXPECT_FALSE(StyleValues::TryReadStyleValue(&floats, 1, &refs, 1, value)) << "wrong kind";
    EXPECT_FALSE(StyleValues::TryReadStyleValue(&floats, 1, &refs, 2, value)) << "value index outside";
    EXPECT_EQ(log.GetEntries().size(), 2u);
    EXPECT_EQ(RaisedBy([&] { StyleValues::TryReadStyleValue<float>(&floats, 1, nullptr, 0, value); }),
              "NullReferenceException");
    // A null value array raises here, whereas ReadStyleValue above logs and answers 0 for one.
    EXPECT_EQ(RaisedBy([&] { StyleValues::TryReadStyleValue<float>(nullptr, 1, &refs, 0, value); }),
              "NullReferenceException");
    // A negative index raises, unlike index 3 above, which merely answers false.
    EXPECT_EQ(RaisedBy([&] { StyleValues::TryReadStyleValue(&floats, 1, &refs, -1, value); }),
              "IndexOutOfRangeException");
}

TEST_F(ElementEventsTest, AnElementScheduledItemIsBoundToItsElementsScheduler)
{
    Ref<VisualElement> element = ScriptRuntime::New<VisualElement>();
    int runs = 0;
    Ref<ElementScheduledItem> item = ScriptRuntime::New<ElementScheduledItem>(
        element, System::Action<>::FromLambda([&runs] { ++runs; }));
    EXPECT_EQ(item->get_element().Get(), element.Get());
    // Marked inactive so that Resume has something to do. Nothing here hands the item a scheduler,
    // so finding it in the element's own one shows that construction made the link.
    item->m_Active = false;
    item->Resume();
    EXPECT_TRUE(element->get_schedule()->IsScheduled(Ref<UiScheduledItem>(item.Get())));
}
} // namespace ElementEventsTests
