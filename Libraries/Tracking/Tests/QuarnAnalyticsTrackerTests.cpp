// The engine analytics back end, read from the events the running analytics service queues: its start (the
// session event, and the three refusals), the mapping of every report (level events and their joined
// names, custom events for other statuses and scores, resource kinds, transactions in exact
// hundredths), suppression, errors with the version context and the length rule, failed sends logged
// without coming back as errors, the logged calls and the editor rule.
#include "Libraries/Tracking/QuarnAnalytics/QuarnAnalyticsTracker.h"
#include "Libraries/Tracking/Tests/TrackingFixture.h"
#include "Libraries/Tracking/Tracker/Tracker.h"
#include "Modules/QuarnAnalytics/Tests/AnalyticsServiceHarness.h"
#include "ScriptAPI/Core/Application.h"

#include <functional>

namespace TrackingTests
{
using Ostrevan::Tracker::Tracker;
using Ostrevan::Tracker::QuarnAnalytics::QuarnAnalyticsTracker;
using Strings = std::vector<std::string>;

class QuarnAnalyticsTrackerTest : public TrackingFixture
{
protected:
    // A tracker registering, on waking, an engine analytics back end with these version texts; the
    // session event is taken off the record.
    Ref<QuarnAnalyticsTracker> MakeTracker(const char* versionInfo = "GooglePlay", const char* versionNumber = "1.1 r20",
                                           bool suppress = false)
    {
        // Made inactive so that the fields below are set before anything wakes. The tracker
        // initialises on waking and reads the version texts and the suppression then; set later,
        // they would miss the session event.
        Ref<QuarnEngine::GameObject> go = Make("Tracker", {}, false);
        go->AddComponent<Tracker>()->initializeOnAwake = true;
        Ref<QuarnAnalyticsTracker> analytics = go->AddComponent<QuarnAnalyticsTracker>();
        analytics->versionInfo = Text(versionInfo);
        analytics->versionNumber = Text(versionNumber);
        analytics->suppressEvents = suppress;
        go->SetActive(true);
        return analytics;
    }
    // The service answers this configuration; an error's context and message together may fill
    // more than the default parameter size of a custom event.
    static constexpr const char* kDocument = R"({"analytics":{"events":{"custom_event":{"max_total_items_size":1000}}}})";

    // The service has to run before a test makes its tracker, because the tracker decides at its
    // start whether the service accepts it.
    void SetUp() override
    {
        TrackingFixture::SetUp();
        StartService(kDocument);
    }
    // The service goes first, in the reverse order of SetUp.
    void TearDown() override
    {
        m_Service.reset();
        TrackingFixture::TearDown();
    }
    // Also called by tests to replace the running service with one of another configuration.
    void StartService(const char* document)
    {
        // Ends the old service before the new one is built; assigning alone would build the new
        // one while the old still ran.
        m_Service.reset();
        m_Service = std::make_unique<AnalyticsServiceHarness>(document);
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(m_Service->Started());
    }
    // "kind name key=value ..." of each event the service took since the last call.
    Strings Take() { return m_Service->Take(); }
    // The text value of the key in a line.
    static std::string Value(const std::string& line, const std::string& key)
    {
        // The space before the key keeps it from matching the end of a longer key. The 3 added
        // below covers that space, the equals sign and the quote: for "context", 7 characters, the
        // value starts 10 after the match. It ends at the next quote, so this suits values without
        // quotes of their own.
        const size_t at = line.find(" " + key + "='");
        if (at == std::string::npos)
            return "<absent>";
        const size_t from = at + key.size() + 3;
        return line.substr(from, line.find('\'', from) - from);
    }

    std::unique_ptr<AnalyticsServiceHarness> m_Service;
};

TEST_F(QuarnAnalyticsTrackerTest, StartsWithTheSessionEventUnlessDisabledOptedOutOrWithoutVersion)
{
    struct Case
    {
        const char* what;
        bool enabled;
        bool optedOut;
        const char* versionInfo;
        bool started;
    };
    // Two rows are refused by the service's configuration and one by the tracker's own empty
    // version text.
    const Case cases[] = {
        {"enabled", true, false, "GooglePlay", true},
        {"analytics disabled", false, false, "GooglePlay", false},
        {"player opted out", true, true, "GooglePlay", false},
        {"empty versionInfo", true, false, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StartService(!c.enabled     ? R"({"analytics":{"enabled":false}})"
                     : c.optedOut   ? R"({"connect":{"player_opted_out":true}})"
                                    : kDocument);
        m_Log.Clear();
        Ref<QuarnAnalyticsTracker> analytics = MakeTracker(c.versionInfo);
        EXPECT_EQ(analytics->get_IsInitialized(), c.started);
        Tracker::TrackEvent(Text("after"));
        // The session event carries the version text as its name and comes before the report. When
        // the start was refused, the later report is dropped as well, so the list is empty.
        EXPECT_EQ(Take(), c.started ? (Strings{"custom GooglePlay", "custom after"}) : Strings{});
        EXPECT_EQ(CountLogged("QuarnAnalyticsTracker: session started as GooglePlay"), c.started ? 1 : 0);
        // Removed so that the next row's reports reach only the tracker made for that row.
        QuarnEngine::Object::DestroyImmediate(analytics->get_gameObject());
    }
}

TEST_F(QuarnAnalyticsTrackerTest, EveryReportBecomesItsEngineEvent)
{
    MakeTracker();
    // Takes away the session event, which would otherwise stand in front of the first row's event.
    Take();
    Ref<Ostrevan::Tracker::ParameterMap> parameters = ScriptRuntime::New<Ostrevan::Tracker::ParameterMap>();
    parameters->Add(Text("mode"), Text("hard"));
    struct Case
    {
        const char* what;
        std::function<void()> report;
        Strings sent;
    };
    // Level names are joined without a separator, "w1" and "l2" giving "w1l2", and an empty or
    // null second part leaves "w1". Sales come in hundredths and are sent as exact decimals: 250
    // becomes 2.5, 499 becomes 4.99 and -1 becomes -0.01. A resource named PREMIUM gets the kind
    // Premium and keeps its own spelling as the item, while coins become Standard.
    const Case cases[] = {
        {"start of a world", [] { Tracker::TrackProgression(ProgressionStatus::Start, Text("w1"), Text("")); },
         {"custom level_begun level_name='w1'"}},
        {"start of a level", [] { Tracker::TrackProgression(ProgressionStatus::Start, Text("w1"), Text("l2")); },
         {"custom level_begun level_name='w1l2'"}},
        {"complete", [] { Tracker::TrackProgression(ProgressionStatus::Complete, Text("w1"), {}); },
         {"custom level_passed level_name='w1'"}},
        {"fail", [] { Tracker::TrackProgression(ProgressionStatus::Fail, Text("w1"), Text("l2")); },
         {"custom level_failed level_name='w1l2'"}},
        {"undefined status", [] { Tracker::TrackProgression(ProgressionStatus::Undefined, Text("a"), Text("b")); },
         {"custom ProgressionUndefined part1='a' part2='b'"}},
        {"score", [] { Tracker::TrackScore(120, Text("a"), Text("b")); }, {"custom Score score=120 part1='a' part2='b'"}},
        {"event", [] { Tracker::TrackEvent(Text("plain")); }, {"custom plain"}},
        {"event with a value", [] { Tracker::TrackEvent(Text("timed"), 1.5f); }, {"custom timed score=1.5"}},
        {"event with parameters", [&] { Tracker::TrackEvent(Text("level"), parameters); }, {"custom level mode='hard'"}},
        {"event without parameters", [] { Tracker::TrackEvent(Text("bare"), Ref<Ostrevan::Tracker::ParameterMap>()); },
         {"custom bare"}},
        {"premium currency gained", [] { Tracker::TrackResourceSource(Text("PREMIUM"), Text("chest"), 5.0f); },
         {"custom resource_gained kind='Premium' context='chest' amount=5.0 item='PREMIUM'"}},
        {"coins spent", [] { Tracker::TrackResourceSink(Text("coins"), Text("shop"), 2.5f); },
         {"custom resource_spent kind='Standard' context='shop' amount=2.5 item='coins'"}},
        {"sale", [] { Tracker::TrackBusinessEvent(Text("EUR"), 250, Text("t"), Text("gems"), Text("c"), {}); },
         {"transaction productid='gems' amount=2.5 currency='EUR' iap_service=false"}},
        {"sale with a receipt", [] { Tracker::TrackBusinessEvent(Text("USD"), 499, Text("t"), Text("gems"), Text("c"), Text("r"), {}); },
         {R"(transaction productid='gems' amount=4.99 currency='USD' iap_service=false receipt={"data":"r"})"}},
        {"signed sale",
         [] { Tracker::TrackBusinessEvent(Text("USD"), -1, Text("t"), Text("gems"), Text("c"), Text("r"), Text("s"), {}); },
         {R"(transaction productid='gems' amount=-0.01 currency='USD' iap_service=false receipt={"data":"r","signature":"s"})"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.report();
        // Take empties the record, so each row sees only its own events, and comparing the full
        // list also catches an extra one.
        EXPECT_EQ(Take(), c.sent);
    }
}

TEST_F(QuarnAnalyticsTrackerTest, SuppressedEventsLeaveOnlyErrorsWithTheVersionContext)
{
    Ref<QuarnAnalyticsTracker> analytics = MakeTracker("GooglePlay", "1.1 r20", true);
    Take();
    Tracker::TrackEvent(Text("dropped"));
    Tracker::TrackScore(3, Text("a"), Text("b"));
    // Checked before the errors are sent, so that an event let through cannot hide among them.
    EXPECT_TRUE(Take().empty());
    Tracker::TrackError(Text("it broke"), ErrorSeverity::Critical);
    // The second way in: a line from the engine's log rather than a call to the tracker. Each
    // error's event is named after its severity or log type, and both get the same context, the
    // version text and number joined by a colon and a space.
    analytics->OnLogMessage(Text("engine failure"), Text(""), QuarnEngine::LogType::Error);
    EXPECT_EQ(Take(), (Strings{"custom Critical context='GooglePlay: 1.1 r20' message='it broke'",
                                      "custom Error context='GooglePlay: 1.1 r20' message='engine failure'"}));
}

TEST_F(QuarnAnalyticsTrackerTest, ErrorMessagesLeaveRoomForTheContext)
{
    // "GooglePlay" is 10 characters, the separator 2 and "1.1 r20x" 8.
    Ref<QuarnAnalyticsTracker> analytics = MakeTracker("GooglePlay", "1.1 r20x"); // a 20-character context
    Take();
    Tracker::TrackError(Text(std::string(600, 'm').c_str()), ErrorSeverity::Error);
    const Strings sent = Take();
    // Stops here if the count is wrong, since the lines below index the first element.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Value(sent[0], "context").size(), 20u);
    // Of the 600 characters 474 remain. With the 20 of the context that makes 494, which stays
    // inside the 500 that LimitLength allows at most.
    EXPECT_EQ(Value(sent[0], "message"), std::string(474, 'm'));

    // A context at the service's limit leaves the message empty rather than failing the report.
    analytics->versionInfo = Text(std::string(600, 'v').c_str());
    // The context would now be 610 characters, 600 and the 10 of the separator and number, and is
    // cut to 497. That uses up the room for the message.
    Tracker::TrackError(Text("lost"), ErrorSeverity::Error);
    const Strings long_context = Take();
    ASSERT_EQ(long_context.size(), 1u);
    EXPECT_EQ(Value(long_context[0], "context").size(), 497u);
    // Empty and not "<absent>": the message key is still sent, just without text.
    EXPECT_EQ(Value(long_context[0], "message"), "");
}

TEST_F(QuarnAnalyticsTrackerTest, LimitLengthKeepsShortTextsAndCutsToTheSmallerLimit)
{
    struct Case
    {
        int length;
        int reserved;
        int max;
        int kept; // -1: the text itself
    };
    // The text keeps the smaller of 500 less the reserved part and max, where a max of -1 sets no
    // second limit. With 492 reserved and a max of 4 that is the smaller of 8 and 4, so 4; with
    // 501 reserved the room would be -1 and is taken as 0. A text exactly at the limit, 500 or 10
    // here, is not cut.
    const Case cases[] = {{10, 0, -1, -1}, {500, 0, -1, -1}, {501, 0, -1, 500}, {10, 495, -1, 5},
                          {10, 0, 3, 3},   {10, 0, 10, -1},  {10, 492, 4, 4},   {10, 501, -1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " characters, reserved " << c.reserved << ", max " << c.max);
        Ref<System::String> text = Text(std::string(static_cast<size_t>(c.length), 'x').c_str());
        Ref<System::String> limited = QuarnAnalyticsTracker::LimitLength(text, c.reserved, c.max);
        // Compares the objects, not the characters: a text that fits has to come back as the same
        // string, not as a copy.
        if (c.kept < 0)
            EXPECT_EQ(limited.Get(), text.Get());
        else
            EXPECT_EQ(limited->GetLength(), c.kept);
    }
    // A null text comes back as null instead of failing.
    EXPECT_TRUE(QuarnAnalyticsTracker::LimitLength({}, 0, -1).IsNull());
}

TEST_F(QuarnAnalyticsTrackerTest, AFailedSendIsLoggedOnceAndNotReportedBack)
{
    Ref<QuarnAnalyticsTracker> analytics = MakeTracker();
    Take();
    // Only the service is gone; the tracker still counts itself as started and therefore tries to
    // send.
    m_Service.reset();
    m_Log.Clear();
    Tracker::TrackEvent(Text("lost"));
    // One line for one failed send, with the service's answer as its reason.
    EXPECT_EQ(CountLogged("QuarnAnalyticsTracker: a send failed with NotInitialized"), 1);
    // A running service is needed again, because otherwise the empty record below would prove
    // nothing: no event could have been taken anyway.
    StartService(kDocument);
    // Hands the tracker its own failure line as the engine's log would. If it were reported as an
    // error, a failing send could log, report and fail again without end.
    analytics->OnLogMessage(Text("QuarnAnalyticsTracker: a send failed with NotInitialized"), Text(""),
                            QuarnEngine::LogType::Error);
    EXPECT_TRUE(Take().empty());
}

TEST_F(QuarnAnalyticsTrackerTest, LogsEachCallWhenAskedAndIsActiveOutsideTheEditor)
{
    Ref<QuarnAnalyticsTracker> analytics = MakeTracker();
    analytics->logCalls = true;
    Ref<Ostrevan::Tracker::ParameterMap> parameters = ScriptRuntime::New<Ostrevan::Tracker::ParameterMap>();
    parameters->Add(Text("a"), Text("1"));
    parameters->Add(Text("b"), Text("2"));
    Tracker::TrackEvent(Text("level"), parameters);
    Tracker::TrackScore(7, Text("w"), Text("l"));
    // Each parameter is written as key=value with a line break after it, the last one included, in
    // the order they were added.
    EXPECT_EQ(CountLogged("QuarnAnalyticsTracker.TrackEvent(\"level\", a=1\nb=2\n)"), 1);
    // Numbers are quoted like texts, so the score 7 appears as "7".
    EXPECT_EQ(CountLogged("QuarnAnalyticsTracker.TrackScore(\"7\", \"w\", \"l\")"), 1);
    Tracker::TrackBusinessEvent(Text("EUR"), 250, Text("t"), Text("gems"), Text("c"), {});
    Tracker::TrackBusinessEvent(Text("EUR"), 250, Text("t"), Text("gems"), Text("c"), Text("r"), {});
    // The two sales differ only in the receipt, which adds its own part at the end; each form is
    // therefore counted once. The empty fields argument does not show in either line.
    EXPECT_EQ(CountLogged("QuarnAnalyticsTracker.TrackBusinessEvent(\"EUR\", \"250\", \"t\", \"gems\", \"c\")"), 1);
    EXPECT_EQ(CountLogged("QuarnAnalyticsTracker.TrackBusinessEvent(\"EUR\", \"250\", \"t\", \"gems\", \"c\", receipt \"r\")"), 1);

    struct Case
    {
        bool inEditor;
        bool activeInEditor;
        bool active;
    };
    // All four combinations: outside the editor the tracker is active whatever the switch says,
    // and inside it the switch decides.
    for (const Case& c : {Case{false, false, true}, Case{false, true, true}, Case{true, false, false}, Case{true, true, true}})
    {
        QuarnEngine::Application::runsInEditorForTests = c.inEditor;
        analytics->activeInEditor = c.activeInEditor;
        EXPECT_EQ(analytics->get_IsActive(), c.active) << c.inEditor << " " << c.activeInEditor;
    }
    // The flag is static and outlives this test, so it is put back for the tests that follow. The
    // checks above are EXPECTs, which do not leave the test early, so this line is reached even
    // after one fails.
    QuarnEngine::Application::runsInEditorForTests = false;
}
} // namespace TrackingTests
