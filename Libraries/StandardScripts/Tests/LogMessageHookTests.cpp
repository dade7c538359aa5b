// The filtered log-message hook over the engine's log-message event: listeners hear every main-thread log
// message but those its filters drop (always, or after the first one), messages nobody hears use up no
// filter, and the engine's event is joined once.
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace StandardScriptsTests
{
using Ostrevan::LogMessageHook;
using Strings = std::vector<std::string>;

class LogMessageHookTest : public StandardScriptsFixture
{
protected:
    void SetUp() override
    {
        StandardScriptsFixture::SetUp();
        // Filters and listeners are added through static calls and would otherwise carry over from
        // one test to the next.
        LogMessageHook::ResetForTests();
    }
    void TearDown() override
    {
        // The listeners made by Hear capture this fixture, so they have to leave the hook before
        // the fixture object is destroyed.
        LogMessageHook::ResetForTests();
        StandardScriptsFixture::TearDown();
    }
    // A listener recording the messages that contain "probe".
    Ref<LogMessageHook::LogCallback> Hear()
    {
        // Each call builds a new closure, so a test that wants to unsubscribe must keep the
        // reference it added. The "probe" test keeps unrelated engine messages out of the exact
        // comparisons.
        return LogMessageHook::LogCallback::FromLambda(
            [this](Ref<System::String> message, Ref<System::String>, QuarnEngine::LogType)
            {
                std::string text = message->ToUtf8();
                if (text.find("probe") != std::string::npos)
                    m_Heard.push_back(text);
            });
    }
    static void Log(const char* text) { LogMessageHook::Log(System::String::FromUtf8(text)); }
    static void Filter(const char* text, bool once) { LogMessageHook::AddFilter(System::String::FromUtf8(text), once); }

    Strings m_Heard;
};

TEST_F(LogMessageHookTest, AOnceFilterLetsOnlyTheFirstMatchingMessageThrough)
{
    // "probe noisy 1" matches and spends the filter's single pass, "probe quiet" does not match,
    // and "probe noisy 2" matches again and is dropped.
    Filter("noisy", true);
    LogMessageHook::add_MessageReceived(Hear());
    Log("probe noisy 1");
    Log("probe quiet");
    Log("probe noisy 2");
    EXPECT_EQ(m_Heard, (Strings{"probe noisy 1", "probe quiet"}));
}

TEST_F(LogMessageHookTest, AMessageTwoFiltersMatchIsDroppedAndTheFirstOnceFilterIsUsedUp)
{
    // Alone, the once filter would let the first "probe shared" through; the second filter on the
    // same text drops it all the same.
    Filter("shared", true);
    Filter("shared", false);
    LogMessageHook::add_MessageReceived(Hear());
    Log("probe shared");
    Log("probe other");
    EXPECT_EQ(m_Heard, Strings{"probe other"});
    LogMessageHook::remove_MessageReceived(Hear()); // another closure: nothing removed
    // The original listener is still subscribed, so the first "probe first" is recorded and the
    // repeat is dropped. Had the removal above taken it, nothing would have been added.
    Filter("first", true);
    Log("probe first");
    Log("probe first");
    EXPECT_EQ(m_Heard, (Strings{"probe other", "probe first"}));
}

TEST_F(LogMessageHookTest, MessagesNobodyHearsAreIgnoredAndUseUpNoFilter)
{
    Filter("early", true);
    // The reference is kept because removal has to name the same callback that was added.
    Ref<LogMessageHook::LogCallback> listener = Hear();
    LogMessageHook::add_MessageReceived(listener);
    LogMessageHook::remove_MessageReceived(listener);
    // No listener is subscribed at this point. If this message spent the filter's pass, the next
    // one would be dropped and m_Heard would stay empty.
    Log("probe early, unheard");
    LogMessageHook::add_MessageReceived(listener);
    Log("probe early, heard");
    Log("probe early, dropped");
    EXPECT_EQ(m_Heard, Strings{"probe early, heard"});
}

TEST_F(LogMessageHookTest, SubscribingTwiceJoinsTheEnginesEventOnce)
{
    auto count = []
    {
        // An event without handlers is a null reference, which has to be counted as 0 before
        // asking for its invocation count.
        Ref<QuarnEngine::Application::LogCallback> handlers = QuarnEngine::Application::logMessageReceived;
        return handlers.IsNull() ? 0 : handlers->GetInvocationCount();
    };
    // Others may already have joined the engine's event, so the test checks the increase and not
    // an absolute count.
    int32_t before = count();
    LogMessageHook::add_MessageReceived(Hear());
    LogMessageHook::add_MessageReceived(Hear());
    EXPECT_EQ(count(), before + 1);
    Log("probe twice");
    EXPECT_EQ(m_Heard, (Strings{"probe twice", "probe twice"})) << "each listener once";
}

TEST_F(LogMessageHookTest, TheShortcutsLogAtTheirLevels)
{
    LogMessageHook::LogWarning(System::String::FromUtf8("probe warning"));
    LogMessageHook::LogError(System::String::FromUtf8("probe error"));
    int warnings = 0, errors = 0;
    // Text and level must both match, so a message logged at the wrong level leaves its count at 0
    // and a doubled one gives 2. No listener is added here, so the entries come from the fixture's
    // own capture.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
    {
        std::string text = entry.message.c_str();
        warnings += text == "probe warning" && entry.type == LogType::Warning ? 1 : 0;
        errors += text == "probe error" && entry.type == LogType::Error ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(errors, 1);
}
} // namespace StandardScriptsTests
