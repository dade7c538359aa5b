// The tracker front end: calls dropped while tracking is not active (no tracker, not registered,
// suspended, switched off), registration of the enabled back ends of the object and its active children,
// the fan-out of every operation in registration order with its arguments, and an exception ending it.
#include "Libraries/Tracking/Tests/TrackingFixture.h"
#include "Libraries/Tracking/Tracker/Tracker.h"

#include <functional>

namespace TrackingTests
{
using Ostrevan::Tracker::Tracker;
using Strings = std::vector<std::string>;

class TrackerTest : public TrackingFixture
{
protected:
    // An inactive object with the tracker, so fields are set before it wakes.
    Ref<Tracker> MakeTracker(Ref<QuarnEngine::GameObject>& go, bool initializeOnAwake)
    {
        // The object is handed back through the parameter so that the test can add back ends first
        // and then activate it. With initializeOnAwake set, that activation registers and starts
        // them.
        go = Make("Tracker", {}, false);
        Ref<Tracker> tracker = go->AddComponent<Tracker>();
        tracker->initializeOnAwake = initializeOnAwake;
        return tracker;
    }
};

TEST_F(TrackerTest, ACallBeforeAnyTrackerExistsIsDroppedAndCreatesNone)
{
    Tracker::TrackEvent(Text("early"));
    Tracker::TrackScore(3, Text("level"), Text("stage"));
    EXPECT_FALSE(Tracker::IsTrackingActive());
    EXPECT_FALSE(Tracker::DoesInstanceExist());
    // Dropping a call is silent: no captured message mentions the tracker.
    EXPECT_EQ(CountLogged("Tracker"), 0);
}

TEST_F(TrackerTest, WithoutInitializeOnAwakeCallsAreDroppedUntilTheBackEndsAreRegistered)
{
    Ref<QuarnEngine::GameObject> go;
    Ref<Tracker> tracker = MakeTracker(go, false);
    AddBackend(go, "a");
    go->SetActive(true);
    // The tracker is awake here, but no back ends are registered, so the event goes nowhere.
    Tracker::TrackEvent(Text("dropped"));
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_FALSE(tracker->get_IsReady());

    Tracker::InitializeBackends();
    Tracker::TrackEvent(Text("heard"));
    // The earlier event is not kept for later: after the registration only "heard" arrives.
    EXPECT_EQ(TakeJournal(), (Strings{"a initialize", "a event heard"}));
    // The tracker announces the start and the back end itself confirms it, each with one message.
    EXPECT_EQ(CountLogged("Tracker: back end \"RecordingBackend\" is active, initialising it"), 1);
    EXPECT_EQ(CountLogged("Tracker back end \"RecordingBackend\" initialised"), 1);
}

TEST_F(TrackerTest, RegistrationTakesEnabledBackEndsOfTheObjectAndItsActiveChildrenOnly)
{
    Ref<QuarnEngine::GameObject> go;
    MakeTracker(go, true);
    // Five back ends, differing in one respect each: on the object itself, disabled, inactive by
    // its own account, on an active child, and on a hidden child.
    AddBackend(go, "own");
    Ref<RecordingBackend> disabled = AddBackend(go, "disabled");
    disabled->set_enabled(false);
    Ref<RecordingBackend> inactive = AddBackend(go, "inactive");
    inactive->active = false;
    AddBackend(Make("child", go), "child");
    Ref<QuarnEngine::GameObject> hidden = Make("hidden", go, false);
    AddBackend(hidden, "hidden");
    go->SetActive(true);
    EXPECT_EQ(TakeJournal(), (Strings{"own initialize", "child initialize"}));
    // Three are registered although two were started: "inactive" is on the list, but is neither
    // initialised nor called. The disabled and the hidden one are not on it.
    EXPECT_EQ(Tracker::get_Instance()->Backends()->Length(), 3);
    EXPECT_EQ(CountLogged("Tracker: back end \"RecordingBackend\" is inactive"), 1);

    // Enabled or shown after the registration: still not called. The inactive one stays silent.
    disabled->set_enabled(true);
    hidden->SetActive(true);
    Tracker::TrackEvent(Text("go"));
    EXPECT_EQ(TakeJournal(), (Strings{"own event go", "child event go"}));
}

TEST_F(TrackerTest, SuspensionsNestAndAResumeAtZeroStaysAtZero)
{
    Ref<QuarnEngine::GameObject> go;
    MakeTracker(go, true);
    AddBackend(go, "a");
    go->SetActive(true);
    // Clears the "a initialize" entry, so each step below can count its own entries from zero.
    TakeJournal();
    struct Step
    {
        void (*operation)();
        bool active;
    };
    // The suspend count after each step runs 0, 1, 2, 1, 0, 0, 1, 0, and tracking is active
    // exactly at 0. If the first resume went down to -1, the suspend after it would only reach 0
    // and tracking would wrongly stay active.
    const Step steps[] = {{&Tracker::ResumeTracking, true},  {&Tracker::SuspendTracking, false},
                          {&Tracker::SuspendTracking, false}, {&Tracker::ResumeTracking, false},
                          {&Tracker::ResumeTracking, true},   {&Tracker::ResumeTracking, true},
                          {&Tracker::SuspendTracking, false}, {&Tracker::ResumeTracking, true}};
    int number = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "step " << ++number);
        step.operation();
        EXPECT_EQ(Tracker::IsTrackingActive(), step.active);
        Tracker::TrackEvent(Text("e"));
        EXPECT_EQ(TakeJournal().size(), step.active ? 1u : 0u);
    }
    // The count is back at 0 here, so this switch alone stops the event.
    Tracker::trackingAllowed = false;
    Tracker::TrackEvent(Text("switched off"));
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(TrackerTest, EveryOperationReachesEachBackEndInOrderWithItsArguments)
{
    Ref<QuarnEngine::GameObject> go;
    MakeTracker(go, true);
    AddBackend(go, "a");
    // The back end on the object is registered before the one on its child, which fixes the order
    // "a" then "b" expected below.
    AddBackend(Make("child", go), "b");
    go->SetActive(true);
    TakeJournal();
    Ref<Ostrevan::Tracker::ParameterMap> parameters = ScriptRuntime::New<Ostrevan::Tracker::ParameterMap>();
    parameters->Add(Text("k"), Text("v"));
    struct Case
    {
        // A std::function rather than a function pointer, because the mapped case captures the
        // parameter map.
        std::function<void()> call;
        const char* received;
    };
    // The texts follow the recording back end's format: enumerations as numbers (Warning is 3,
    // Fail is 3), floats with six decimals, and a map as its entry count. The three business calls
    // differ in their number of arguments, which selects the plain, receipt or
    // receipt-and-signature overload. The recorder leaves out the item arguments of the two
    // receipt forms, so "t", "i" and "c" do not appear.
    const Case cases[] = {
        {[] { Tracker::TrackError(Text("bad"), ErrorSeverity::Warning); }, "error bad 3"},
        {[] { Tracker::TrackEvent(Text("plain")); }, "event plain"},
        {[] { Tracker::TrackEvent(Text("valued"), 2.5f); }, "event valued 2.500000"},
        {[&] { Tracker::TrackEvent(Text("mapped"), parameters); }, "event mapped with 1"},
        {[] { Tracker::TrackBusinessEvent(Text("EUR"), 99, Text("gems"), Text("pack"), Text("shop"), {}); },
         "business EUR 99 gems pack shop"},
        {[] { Tracker::TrackBusinessEvent(Text("EUR"), 99, Text("t"), Text("i"), Text("c"), Text("r"), {}); },
         "business EUR 99 receipt r"},
        {[] { Tracker::TrackBusinessEvent(Text("EUR"), 99, Text("t"), Text("i"), Text("c"), Text("r"), Text("s"), {}); },
         "business EUR 99 receipt r signature s"},
        {[] { Tracker::TrackResourceSource(Text("coins"), Text("chest"), 5.0f); }, "source coins chest 5.000000"},
        {[] { Tracker::TrackResourceSink(Text("coins"), Text("shop"), 2.0f); }, "sink coins shop 2.000000"},
        {[] { Tracker::TrackProgression(ProgressionStatus::Fail, Text("world"), Text("level")); },
         "progression 3 world level"},
        {[] { Tracker::TrackScore(120, Text("world"), Text("level")); }, "score 120 world level"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.received);
        c.call();
        // Comparing the whole journal checks the order as well as the arguments, and also that no
        // back end is called twice.
        EXPECT_EQ(TakeJournal(), (Strings{std::string("a ") + c.received, std::string("b ") + c.received}));
    }
}

TEST_F(TrackerTest, AnExceptionOfTheFirstBackEndEndsTheCallBeforeTheSecond)
{
    Ref<QuarnEngine::GameObject> go;
    MakeTracker(go, true);
    Ref<RecordingBackend> first = AddBackend(go, "a");
    AddBackend(go, "b");
    go->SetActive(true);
    TakeJournal();
    // This switch affects only the overload that takes a name alone.
    first->failEvents = true;
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([] { Tracker::TrackEvent(Text("x")); });
    EXPECT_EQ(raised.className, "InvalidOperationException");
    // The first back end throws before it writes its entry, and the exception leaves the loop
    // before the second is called, so neither leaves a trace.
    EXPECT_TRUE(TakeJournal().empty());
    // The failure switch is still on, so the overload with a value is used, which does not look at
    // it.
    Tracker::TrackEvent(Text("y"), 1.0f); // the next call reaches both again
    EXPECT_EQ(TakeJournal(), (Strings{"a event y 1.000000", "b event y 1.000000"}));
}

TEST_F(TrackerTest, ADestroyedTrackerEndsTrackingAndItsSwitchesOutliveIt)
{
    Ref<QuarnEngine::GameObject> go;
    MakeTracker(go, true);
    AddBackend(go, "a");
    go->SetActive(true);
    Tracker::SuspendTracking();
    // TearDown tests each object before destroying it, so a test may destroy one early.
    QuarnEngine::Object::DestroyImmediate(go);
    EXPECT_FALSE(Tracker::IsTrackingActive());
    // The count is a static member, not part of the destroyed object. A tracker created afterwards
    // would begin suspended, which is why the fixture resets it between tests.
    EXPECT_EQ(Tracker::suspendCount, 1);
}
} // namespace TrackingTests
