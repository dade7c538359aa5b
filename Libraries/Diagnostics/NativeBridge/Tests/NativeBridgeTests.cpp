// The native bridge's dispatch of result and event messages: who hears what, the failure table of
// both paths, the re-entrant registries under threads posting events, and the level-gated log.
#include "Libraries/Diagnostics/NativeBridge/BridgeException.h"
#include "Libraries/Diagnostics/NativeBridge/BridgeLog.h"
#include "Libraries/Diagnostics/NativeBridge/NativeBridge.h"
#include "Libraries/Diagnostics/NativeBridge/Tests/BridgeJsonTestSupport.h"
#include "Libraries/Diagnostics/NativeBridge/Tests/BridgeTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "StandIns/ScriptRuntime/Image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::BridgeException;
using OstrevanDiagnostics::BridgeLog;
using OstrevanDiagnostics::BridgeLogger;
using OstrevanDiagnostics::IBridgeListener;
using OstrevanDiagnostics::NativeBridge;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

namespace
{
// Joins the recorded calls in the order they came, so one string comparison checks which calls
// were made, how often and in what order. An empty string means the listener heard nothing.
std::string Calls(const Ref<RecordingListener>& listener)
{
    std::string text;
    for (const std::string& call : listener->calls)
        text += (text.empty() ? "" : "; ") + call;
    return text;
}

void Event(const std::string& message)
{
    NativeBridge::OnEventMessage(TextOf(message));
}

void Result(const std::string& message)
{
    NativeBridge::OnCallbackMessage(TextOf(message));
}
} // namespace

// The registries and the logger are statics of the bridge, so they outlive a test. SetUp gives
// each test a fresh logger and prepared registries, and TearDown empties both registries, so no
// listener or pending id carries over into the next test.
class NativeBridgeTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    static void SetUpTestSuite()
    {
        RegisterBridgeTestScriptsOnce();
    }

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        NativeBridge::InitializeRegistries();
        NativeBridge::logger = New<BridgeLogger>(TextOf("BridgeTest"));
    }

    void TearDown() override
    {
        // The statics let go of their listeners and logger before the base fixture tears down,
        // while the environment the test ran in is still up.
        NativeBridge::pendingCallbacks->Clear();
        NativeBridge::eventListeners->Clear();
        NativeBridge::logger = nullptr;
        ScriptAPIFixture::TearDown();
    }

    static Ref<RecordingListener> Listen(const char* eventName)
    {
        Ref<RecordingListener> listener = New<RecordingListener>();
        NativeBridge::AddEventListener(TextOf(eventName), listener);
        return listener;
    }

    // Writes the pending entry straight into the registry, so a test needs no outgoing call to
    // obtain a callback id. Using set_Item means a second Await with the same id would replace the
    // first listener rather than fail.
    static Ref<RecordingListener> Await(const char* callbackId)
    {
        Ref<RecordingListener> listener = New<RecordingListener>();
        NativeBridge::pendingCallbacks->set_Item(TextOf(callbackId), listener);
        return listener;
    }

    static bool IsPending(const char* callbackId) { return NativeBridge::pendingCallbacks->ContainsKey(TextOf(callbackId)); }
};

TEST_F(NativeBridgeTest, AnEventSignalsEveryListenerWithoutDataAndGivesThemItsData)
{
    const Ref<RecordingListener> first = Listen("tick");
    const Ref<RecordingListener> second = Listen("tick");
    const Ref<RecordingListener> other = Listen("tock");
    Event(R"({"eventName":"tick"})");
    Event(R"({"eventName":"tick","data":{"n":1}})");
    // The message without data gives a signal, the one with data gives a result carrying that data
    // as JSON text. Both listeners of the name see both, in the order posted.
    EXPECT_EQ(Calls(first), R"(signal; result {"n":1})");
    EXPECT_EQ(Calls(second), R"(signal; result {"n":1})");
    EXPECT_EQ(Calls(other), "");
    EXPECT_TRUE(m_Log.HasEntryContaining(NativeBridge::kEventArrived));
}

TEST_F(NativeBridgeTest, AnEventErrorReportNotifiesNobodyAndIsLoggedWithItsText)
{
    // Unlike the result path, an error inside an event's data has no OnError call to end in. It
    // shows up only as a log entry made of the prefix, the exception's class name and the text
    // sent.
    const Ref<RecordingListener> listener = Listen("tick");
    Event(R"({"eventName":"tick","data":{"error":"native side broke"}})");
    EXPECT_EQ(Calls(listener), "");
    const std::string expected = std::string(NativeBridge::kEventFailedPrefix) + "OstrevanDiagnostics.BridgeException: native side broke";
    EXPECT_TRUE(m_Log.HasEntryContaining(expected.c_str()));
}

TEST_F(NativeBridgeTest, AnEventWhoseListenersWereAllRemovedDoesNothing)
{
    const Ref<RecordingListener> listener = Listen("tick");
    NativeBridge::RemoveEventListener(TextOf("tick"), listener);
    EXPECT_EQ(RaisedBy([] { Event(R"({"eventName":"tick"})"); }).className, "");
    EXPECT_EQ(Calls(listener), "");
    // Removing the last listener leaves the name registered with an empty list. That is why this
    // event passes quietly, while a name that was never registered raises KeyNotFoundException in
    // the failure table below.
    EXPECT_TRUE(NativeBridge::eventListeners->ContainsKey(TextOf("tick")));
}

TEST_F(NativeBridgeTest, EventFailuresAsTheTableGivesThem)
{
    const Ref<RecordingListener> failing = Listen("tick");
    const Ref<RecordingListener> later = Listen("tick");
    struct Case
    {
        const char* message;
        const char* raised;
    };
    // The rows separate a key that is absent, an event name nobody registered, a name that is not
    // a string, a message that is not an object or not JSON at all, and data that is not an
    // object. Each of these raises to the caller instead of being logged and swallowed.
    const Case cases[] = {
        {R"({"data":{}})", "KeyNotFoundException"},
        {R"({"eventName":"never"})", "KeyNotFoundException"},
        {R"({"eventName":5})", "ArgumentNullException"},
        {R"([1])", "NullReferenceException"},
        {"not json", "NullReferenceException"},
        {R"({"eventName":"tick","data":5})", "NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(RaisedBy([&] { Event(c.message); }).className, c.raised);
    }
    EXPECT_EQ(RaisedBy([] { NativeBridge::OnEventMessage(nullptr); }).className, "NullReferenceException");
    // The last row names a registered event, yet its listener was not called: unusable data is
    // found before anyone is notified.
    EXPECT_EQ(Calls(failing), "");

    // A bridge error thrown by a listener is caught and logged, while an exception of another
    // class escapes to the caller. In both cases the notification stops there, which is why the
    // listener registered second has still heard nothing after the two events.
    failing->failure = ResultFailure::BridgeError;
    EXPECT_EQ(RaisedBy([] { Event(R"({"eventName":"tick","data":{}})"); }).className, "");
    EXPECT_TRUE(m_Log.HasEntryContaining("listener failed"));
    failing->failure = ResultFailure::OtherError;
    EXPECT_EQ(RaisedBy([] { Event(R"({"eventName":"tick","data":{}})"); }).className, "InvalidOperationException");
    EXPECT_EQ(Calls(later), "");

    // Even an event without data, which needs no error report, depends on the logger being set.
    NativeBridge::logger = nullptr;
    EXPECT_EQ(RaisedBy([] { Event(R"({"eventName":"tick"})"); }).className, "NullReferenceException");
}

TEST_F(NativeBridgeTest, AListenerChangingTheListBeingNotifiedEndsTheNotification)
{
    const Ref<RecordingListener> adding = Listen("tick");
    const Ref<RecordingListener> elsewhere = New<RecordingListener>();
    // Registering for another name from inside a notification is allowed, because it touches a
    // different list and the thread already dispatching may enter the registry again.
    adding->inside = [&] { NativeBridge::AddEventListener(TextOf("tock"), elsewhere); };
    EXPECT_EQ(RaisedBy([] { Event(R"({"eventName":"tick","data":{}})"); }).className, "");
    // Now the list being walked is the one that grows. The walk fails when it moves on after the
    // callback, so the exception comes even though this listener was the only one when the event
    // started.
    adding->inside = [&] { NativeBridge::AddEventListener(TextOf("tick"), elsewhere); };
    EXPECT_EQ(RaisedBy([] { Event(R"({"eventName":"tick","data":{}})"); }).className, "InvalidOperationException");
    // The lambda refers to locals of this test, while the registry keeps the listener until
    // TearDown, so the lambda is dropped before those locals go.
    adding->inside = nullptr;
}

TEST_F(NativeBridgeTest, APendingListenerGetsOneResultAndASecondForItsIdFails)
{
    const Ref<RecordingListener> listener = Await("c1");
    Result(R"({"callbackId":"c1","data":{"v":1}})");
    EXPECT_EQ(Calls(listener), R"(result {"v":1})");
    // Delivery uses the entry up, so the next message for the same id finds no listener and fails
    // with the lookup error wrapped in a BridgeException.
    EXPECT_FALSE(IsPending("c1"));
    const ScriptAPIFixtures::Raised second = RaisedBy([] { Result(R"({"callbackId":"c1","data":{"v":2}})"); });
    EXPECT_EQ(second.className, "BridgeException");
    EXPECT_EQ(second.message, NativeBridge::kResultNotDelivered);
    EXPECT_TRUE(m_Log.HasEntryContaining(NativeBridge::kResultIncomplete));
    // RaisedBy is used here for class name and message only, so a further attempt is caught by
    // hand to look at the inner exception.
    try
    {
        Result(R"({"callbackId":"c1","data":{}})");
        FAIL() << "a second result was taken";
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        ASSERT_TRUE(e.Is<BridgeException>());
        ASSERT_FALSE(e.Get()->GetInnerException().IsNull());
        EXPECT_STREQ(e.Get()->GetInnerException()->GetClass()->GetName(), "KeyNotFoundException");
    }
    EXPECT_EQ(Calls(listener), R"(result {"v":1})");
}

TEST_F(NativeBridgeTest, ErrorReportsAndTheListenersOwnBridgeErrorsEndInOnError)
{
    const Ref<RecordingListener> reported = Await("report");
    const Ref<RecordingListener> numbered = Await("number");
    const Ref<RecordingListener> failing = Await("failing");
    failing->failure = ResultFailure::BridgeError;
    Result(R"({"callbackId":"report","data":{"error":"no such item"}})");
    Result(R"({"callbackId":"number","data":{"error":42}})");
    Result(R"({"callbackId":"failing","data":{"v":1}})");
    EXPECT_EQ(Calls(reported), "error no such item");
    // An error value that is not text still counts as an error report, and the listener gets the
    // default message in its place.
    EXPECT_EQ(Calls(numbered), std::string("error ") + BridgeException::kDefaultMessage);
    // The listener first records the result and then throws a bridge error, which comes back to
    // that same listener as its OnError text.
    EXPECT_EQ(Calls(failing), R"(result {"v":1}; error listener failed)");
    EXPECT_FALSE(IsPending("report"));
    EXPECT_FALSE(IsPending("number"));
    EXPECT_FALSE(IsPending("failing"));
}

TEST_F(NativeBridgeTest, ResultFailuresAsTheTableGivesThem)
{
    const Ref<RecordingListener> listener = Await("c1");
    struct Case
    {
        const char* message;
        const char* raised;
    };
    // A missing id or missing data is wrapped in a BridgeException here, whereas the event path
    // lets a missing name out as KeyNotFoundException. An id that is not a string and a message
    // that is not an object raise unwrapped.
    const Case cases[] = {
        {R"({"data":{}})", "BridgeException"},
        {R"({"callbackId":"c1"})", "BridgeException"},
        {R"({"callbackId":"c1","data":5})", "NullReferenceException"},
        {R"({"callbackId":7,"data":{}})", "ArgumentNullException"},
        {"[]", "NullReferenceException"},
        {"", "NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(RaisedBy([&] { Result(c.message); }).className, c.raised);
        // A malformed message must not use up the id: the entry survives both rows that name c1,
        // so a proper result can still be delivered afterwards.
        EXPECT_TRUE(IsPending("c1"));
    }
    const ScriptAPIFixtures::Raised otherError = RaisedBy(
        [&]
        {
            listener->failure = ResultFailure::OtherError;
            Result(R"({"callbackId":"c1","data":{}})");
        });
    EXPECT_EQ(otherError.className, "InvalidOperationException");
    // Only bridge errors are turned into OnError. An exception of another class leaves the
    // listener with its one result call and goes to the caller.
    EXPECT_EQ(Calls(listener), "result {}");
    NativeBridge::logger = nullptr;
    EXPECT_EQ(RaisedBy([] { Result(R"({"callbackId":"c1","data":{}})"); }).className, "NullReferenceException");
}

TEST_F(NativeBridgeTest, EventsFromFourThreadsReachTheListenersRegisteredMeanwhile)
{
    constexpr int kThreads = 4;
    constexpr int kEvents = 200;
    const Ref<RecordingListener> steady = Listen("tick");
    std::atomic<bool> failed{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back(
            [&]
            {
                // Each poster attaches itself to the script runtime before it creates any script
                // object, and drains its deferred releases before the thread ends.
                ScriptRuntime::AttachCurrentThread();
                for (int i = 0; i < kEvents; ++i)
                    if (!RaisedBy([] { Event(R"({"eventName":"tick","data":{}})"); }).className.empty())
                        failed = true;
                ScriptRuntime::DrainDeferredReleases();
            });
    std::vector<Ref<RecordingListener>> passing;
    for (int i = 0; i < 100; ++i)
    {
        // Adds to and removes from the very list the posters are walking. If a change could slip
        // into a running notification, the walk would raise as in the test above and set the
        // failed flag.
        passing.push_back(Listen("tick"));
        NativeBridge::RemoveEventListener(TextOf("tick"), passing.back());
    }
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_FALSE(failed);
    // The steady listener is registered before the first poster starts, so it must hear all 4 *
    // 200 = 800 events. A passing listener may hear none or many, so only the upper bound can be
    // checked.
    EXPECT_EQ(steady->count, kThreads * kEvents);
    for (const Ref<RecordingListener>& listener : passing)
        EXPECT_LE(listener->count, kThreads * kEvents);
}

TEST_F(NativeBridgeTest, BridgeLogGatesEachOperationByLevel)
{
    struct Row
    {
        int32_t level;
        const char* error; // "-" nothing, "E" an error entry, "X" raised
        bool warns;
        bool logs;
        int32_t nativeLevel;
    };
    // Errors are logged at 1, 3, 4 and 5 and raised at 2, warnings start at 4 and debug text
    // appears at 5 alone. Levels outside 0 to 5 silence all three operations but still map to
    // native level 3.
    const Row rows[] = {
        {-1, "-", false, false, 3}, {0, "-", false, false, 0}, {1, "E", false, false, 1},
        {2, "X", false, false, 2},  {3, "E", false, false, 2}, {4, "E", true, false, 3},
        {5, "E", true, true, 3},    {6, "-", false, false, 3}, {7, "-", false, false, 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.level);
        // Entries of the previous row would otherwise satisfy this row's checks.
        m_Log.Clear();
        const ScriptAPIFixtures::Raised raised =
            RaisedBy([&] { BridgeLog::Error(row.level, TextOf("Tag"), TextOf("error text")); });
        BridgeLog::Warning(row.level, TextOf("Tag"), TextOf("warning text"));
        BridgeLog::Debug(row.level, TextOf("Tag"), TextOf("debug text"));
        EXPECT_EQ(raised.className, std::string(row.error) == "X" ? "Exception" : "");
        if (std::string(row.error) == "X")
        {
            EXPECT_NE(raised.message.find("error text"), std::string::npos);
        }
        // Checked in both directions, so at level 2 the text must be in the exception and must not
        // also be in the log.
        EXPECT_EQ(m_Log.HasEntryContaining("error text"), std::string(row.error) == "E");
        EXPECT_EQ(m_Log.HasEntryContaining("warning text"), row.warns);
        EXPECT_EQ(m_Log.HasEntryContaining("debug text"), row.logs);
        EXPECT_EQ(BridgeLog::ToNativeLevel(row.level), row.nativeLevel);
    }
    m_Log.Clear();
    New<BridgeLogger>(TextOf("Tagged"))->Debug(TextOf("always"));
    EXPECT_TRUE(m_Log.HasEntryContaining("[Tagged] always"));
}
} // namespace DiagnosticsTests
