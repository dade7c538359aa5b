// The back-end base: reports gated on a successful start, the start and end with their logs, and the
// forwarding of engine log messages: subscribed only when active and not switched off, each distinct
// text once (counted before any filter), stack trace and device information appended, and the level
// table with its warning prefix.
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "Libraries/Tracking/Tests/TrackingFixture.h"
#include "ScriptAPI/Core/Debug.h"

namespace TrackingTests
{
using Ostrevan::Tracker::ErrorTrackingLevel;
using QuarnEngine::LogType;
using Strings = std::vector<std::string>;

// Its helpers bring one back end to a known state and empty the journal, so that a test compares
// only the entries that its own calls cause.
class TrackerBackendTest : public TrackingFixture
{
protected:
    // A started back end on a new object, its level and activity set before it is enabled.
    Ref<RecordingBackend> Started(ErrorTrackingLevel level, bool active = true)
    {
        // Made inactive, so that adding the component does not yet enable it; the fields below are
        // in place when SetActive does.
        Ref<QuarnEngine::GameObject> go = Make("Backend", {}, false);
        Ref<RecordingBackend> backend = AddBackend(go, "b");
        backend->errorTrackingLevel = level;
        backend->active = active;
        go->SetActive(true);
        // There is no tracker in these tests to start the back end, so it is started by hand. The
        // start writes "b initialize", which the next line throws away.
        backend->Initialize();
        TakeJournal();
        return backend;
    }
    static void Hand(const Ref<RecordingBackend>& backend, const char* message, const char* stackTrace, LogType type)
    {
        // Calls the handler directly instead of logging through the engine, so the subscription
        // plays no part and the test picks the stack trace and type itself.
        backend->OnLogMessage(Text(message), Text(stackTrace), type);
    }
};

TEST_F(TrackerBackendTest, ReportsWaitForASuccessfulStartAndAnUnstartedBackEndIsNotShutDown)
{
    Ref<QuarnEngine::GameObject> go = Make("Backend");
    Ref<RecordingBackend> backend = AddBackend(go, "b");
    backend->TrackEvent(Text("early"));
    backend->Shutdown();
    // The journal is written by the Impl methods, so an empty one shows that the base class held
    // back both the event and the shutdown.
    EXPECT_TRUE(TakeJournal().empty());

    backend->startSucceeds = false;
    backend->Initialize();
    backend->TrackEvent(Text("after a failed start"));
    EXPECT_FALSE(backend->get_IsInitialized());
    EXPECT_EQ(CountLogged("Tracker back end \"RecordingBackend\" could not be initialised"), 1);

    backend->startSucceeds = true;
    backend->Initialize();
    backend->TrackEvent(Text("started"));
    backend->Shutdown();
    backend->Shutdown();
    backend->TrackEvent(Text("after the end"));
    // The two initialize entries are the failed start and the successful one: a failure does not
    // bar another attempt. Neither the second Shutdown nor the events outside the started span
    // leave an entry.
    EXPECT_EQ(TakeJournal(), (Strings{"b initialize", "b initialize", "b event started", "b shutdown"}));
}

TEST_F(TrackerBackendTest, LogMessagesReachItThroughTheHookOnlyWhenActiveAndNotSwitchedOff)
{
    struct Case
    {
        ErrorTrackingLevel level;
        bool active;
        bool reported;
    };
    // The second and third rows each change one condition in a way that must block the message
    // alone: Off on an active back end, then All on an inactive one.
    const Case cases[] = {{ErrorTrackingLevel::Errors, true, true},
                          {ErrorTrackingLevel::Off, true, false},
                          {ErrorTrackingLevel::All, false, false}};
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << ++number);
        Ref<RecordingBackend> backend = Started(c.level, c.active);
        // Started whatever it says of itself, so only the subscription decides.
        backend->set_IsInitialized(true);
        // The case number is part of the text, so an entry can be tied to the case that logged it.
        const std::string message = "probe error " + std::to_string(number);
        QuarnEngine::Debug::LogError(Ref<System::Object>(Text(message.c_str()).Get()));
        const Strings journal = TakeJournal();
        EXPECT_EQ(journal.size(), c.reported ? 1u : 0u);
        if (!journal.empty())
        {
            // rfind with position 0 matches only at the very start. The rest of the entry is left
            // open because a real log call may bring a stack trace.
            EXPECT_EQ(journal[0].rfind("b report 4 " + message, 0), 0u) << journal[0];
        }
        // Destroyed inside the loop because the first back end is subscribed: left alive, it would
        // also hear the next case's error and fill a journal that is expected to stay empty.
        QuarnEngine::Object::DestroyImmediate(backend->get_gameObject());
    }
}

TEST_F(TrackerBackendTest, ATextIsForwardedOnceWhateverItsStackTrace)
{
    Ref<RecordingBackend> backend = Started(ErrorTrackingLevel::Errors);
    Hand(backend, "boom", "first trace", LogType::Error);
    Hand(backend, "boom", "second trace", LogType::Error);
    Hand(backend, "boom", "", LogType::Exception);
    // The message text alone is the key. The first arrival supplies the severity and the trace,
    // and the later trace and the Exception type are lost.
    EXPECT_EQ(TakeJournal(), Strings{"b report 4 boom\nfirst trace"});
}

TEST_F(TrackerBackendTest, MessagesBeforeTheStartAreDroppedAndNotCountedAsHandled)
{
    Ref<QuarnEngine::GameObject> go = Make("Backend");
    Ref<RecordingBackend> backend = AddBackend(go, "b");
    Hand(backend, "early", "", LogType::Error);
    backend->Initialize();
    Hand(backend, "early", "", LogType::Error);
    // If the dropped message had been remembered as handled, the second "early" would count as a
    // repeat and the report would be missing.
    EXPECT_EQ(TakeJournal(), (Strings{"b initialize", "b report 4 early"}));
}

TEST_F(TrackerBackendTest, TheLevelChoosesWhichLogTypesAreForwardedAndWithWhatSeverity)
{
    struct Case
    {
        ErrorTrackingLevel level;
        LogType type;
        const char* report; // "" when not forwarded
    };
    // Each level adds to the one before: Errors passes Error as 4 and Exception as 5, Warnings
    // adds Warning as 3, and All adds Log as 2. Assert and the cast value 7 are not forwarded even
    // at All.
    const Case cases[] = {
        {ErrorTrackingLevel::Errors, LogType::Error, "4"},      {ErrorTrackingLevel::Errors, LogType::Exception, "5"},
        {ErrorTrackingLevel::Errors, LogType::Warning, ""},     {ErrorTrackingLevel::Errors, LogType::Log, ""},
        {ErrorTrackingLevel::Errors, LogType::Assert, ""},      {ErrorTrackingLevel::Warnings, LogType::Warning, "3"},
        {ErrorTrackingLevel::Warnings, LogType::Log, ""},       {ErrorTrackingLevel::All, LogType::Log, "2"},
        {ErrorTrackingLevel::All, LogType::Assert, ""},         {ErrorTrackingLevel::All, static_cast<LogType>(7), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(c.level) << " type " << static_cast<int>(c.type));
        // Each row needs its own back end, since all rows send the same text and a shared one
        // would forward it only once. The earlier back ends stay alive but are not called, because
        // Hand addresses a single one.
        Ref<RecordingBackend> backend = Started(c.level);
        Hand(backend, "message", "", c.type);
        const Strings expected = c.report[0] == '\0' ? Strings{} : Strings{std::string("b report ") + c.report + " message"};
        EXPECT_EQ(TakeJournal(), expected);
    }
}

TEST_F(TrackerBackendTest, APrefixedWarningIsNeverForwardedNotEvenLaterAsAnError)
{
    // The widest level, so it cannot be the level that stops the warning.
    Ref<RecordingBackend> backend = Started(ErrorTrackingLevel::All);
    Hand(backend, "[tracker] own notice", "", LogType::Warning);
    // An Error would pass at this level, but the text was already counted when the prefixed
    // warning was filtered out, so this is treated as a repeat.
    Hand(backend, "[tracker] own notice", "", LogType::Error);
    Hand(backend, "plain warning", "", LogType::Warning);
    EXPECT_EQ(TakeJournal(), Strings{"b report 3 plain warning"});
}

TEST_F(TrackerBackendTest, DeviceInformationFollowsTheMessageDirectlyWithoutAStackTrace)
{
    Ref<RecordingBackend> backend = Started(ErrorTrackingLevel::Errors);
    backend->appendDeviceInfo = true;
    Hand(backend, "boom", "", LogType::Error);
    const Strings journal = TakeJournal();
    // Fatal on purpose, because the checks below index the first entry.
    ASSERT_EQ(journal.size(), 1u);
    // With an empty stack trace there is no blank line between the message and the device block.
    // Only the field names are checked, as their values depend on the machine.
    EXPECT_EQ(journal[0].rfind("b report 4 boom\nDevice: ", 0), 0u) << journal[0];
    EXPECT_NE(journal[0].find("\nOperating system: "), std::string::npos);
    EXPECT_NE(journal[0].find("\nLanguage: "), std::string::npos);
}
} // namespace TrackingTests
