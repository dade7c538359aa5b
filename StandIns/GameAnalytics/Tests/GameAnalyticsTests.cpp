// The GameAnalytics SDK's fake: every call recorded in memory and appended as one JSON line to its
// file, events before initialisation warned about and still recorded, and sessions opened by
// initialisation, closed by ending them and reopened by the next event unless handled manually.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "StandIns/GameAnalytics/GameAnalytics.h"
#include "StandIns/GameAnalytics/GameAnalyticsModule.h"
#include "StandIns/GameAnalytics/GameAnalyticsRecord.h"
#include "Tests/TestFolders.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace GameAnalyticsTests
{
using GameAnalyticsSDK::GameAnalytics;
using Strings = std::vector<std::string>;

namespace
{
// Starts the script runtime once for the whole test program, with only this module's classes
// registered.
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(StartScriptTestRuntime({&GameAnalyticsSDK::RegisterGameAnalyticsScripts})); }
};
// Registered while globals are initialised, before any test runs. Google Test takes ownership and
// deletes the object.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

ScriptRuntime::Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}
} // namespace

// Gives each test an empty record and a file of its own. The process id in the folder name keeps
// test programs running side by side apart.
class GameAnalyticsTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    GameAnalyticsTest() : ScriptAPIFixture({"GameAnalytics.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The reset also clears the file path, so SetFile has to follow it.
        GameAnalytics::ResetForTests();
        m_File = TestFolders::TemporaryFolder() + "/quarn-gameanalytics-" + std::to_string(getpid()) + "/events.jsonl";
        GameAnalyticsRecord::Get().SetFile(m_File);
    }
    void TearDown() override
    {
        GameAnalytics::ResetForTests();
        std::remove(m_File.c_str());
        // std::remove deletes a folder only when it is empty, so the file has to go first.
        std::remove(m_File.substr(0, m_File.rfind('/')).c_str());
        ScriptAPIFixture::TearDown();
    }
    // Each entry as its kind and session number, such as "design 0", so one comparison checks both
    // the order and the numbering.
    Strings Sessions() const
    {
        Strings kinds;
        for (const GameAnalyticsEntry& entry : GameAnalyticsRecord::Get().Entries())
            kinds.push_back(entry.kind + " " + std::to_string(entry.session));
        return kinds;
    }
    // Gives an empty string when the file was never made.
    std::string FileText() const
    {
        std::ifstream file(m_File);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    std::string m_File;
};

TEST_F(GameAnalyticsTest, AnEventBeforeInitialisationIsWarnedAboutAndStillRecorded)
{
    // The quotes check the JSON escaping, and 2.0f checks that a whole number is written as 2.
    GameAnalytics::NewDesignEvent(Text("early \"quoted\""), 2.0f);
    EXPECT_TRUE(m_Log.HasEntryContaining("GameAnalytics: the SDK is not initialised; the design event is recorded"));
    EXPECT_EQ(Sessions(), Strings{"design 0"});
    EXPECT_EQ(FileText(), "{\"kind\":\"design\",\"session\":0,\"eventId\":\"early \\\"quoted\\\"\",\"value\":2}\n");
}

TEST_F(GameAnalyticsTest, SessionsOpenAtInitialisationAndAfterAnEndUnlessHandledManually)
{
    // The first end closes session 1, so the design event "next" opens session 2. After manual
    // handling is switched on, the second end closes session 2 and "outside" opens nothing, which
    // leaves it at 0.
    GameAnalytics::InitializeWithGameKey(Text("game"), Text("secret"));
    GameAnalytics::NewErrorEvent(GameAnalyticsSDK::GAErrorSeverity::Error, Text("bad"));
    GameAnalytics::EndSession();
    GameAnalytics::NewDesignEvent(Text("next"));
    GameAnalytics::SetEnabledManualSessionHandling(true);
    GameAnalytics::EndSession();
    GameAnalytics::NewDesignEvent(Text("outside"));
    EXPECT_EQ(Sessions(), (Strings{"initialize 0", "session_start 1", "error 1", "session_end 1", "session_start 2",
                                   "design 2", "manual_session_handling 2", "session_end 2", "design 0"}));
    EXPECT_FALSE(m_Log.HasEntryContaining("not initialised"));
    // One line a call, appended: the file holds them all, the secret in none.
    const std::string text = FileText();
    // Nine entries give nine lines, the session starts and ends among them.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
    EXPECT_EQ(text.find("secret\""), std::string::npos);
}

TEST_F(GameAnalyticsTest, InitialisingFromSettingsNeedsKeysForTheRunningPlatform)
{
    // The fixture's reset left no settings, so this call works on a new record without platforms.
    // The missing keys must stop it before anything reaches the record.
    GameAnalytics::Initialize();
    EXPECT_FALSE(GameAnalytics::get_IsInitialized());
    EXPECT_TRUE(m_Log.HasEntryContaining("GameAnalytics: the settings hold no keys for the platform"));
    EXPECT_TRUE(GameAnalyticsRecord::Get().Entries().empty());
}
TEST_F(GameAnalyticsTest, ARecordFileThatCannotBeWrittenIsWarnedAboutOnceAndTheCallsStayInMemory)
{
    // /dev and /dev/null already exist, which MakeParentFolders accepts. Making a folder below
    // /dev/null then fails, so no line can be written.
    GameAnalyticsRecord::Get().SetFile("/dev/null/GameAnalytics/events.jsonl"); // under a file: no folder
    GameAnalytics::InitializeWithGameKey(Text("game"), Text("secret"));
    GameAnalytics::NewDesignEvent(Text("one"));
    GameAnalytics::NewDesignEvent(Text("two"));
    int warnings = 0;
    // Each match adds 1. All four entries fail to be written, yet the warning may come only once.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        warnings += entry.message.find("GameAnalytics: the record file /dev/null/GameAnalytics/events.jsonl could "
                                       "not be written") != core::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(Sessions(), (Strings{"initialize 0", "session_start 1", "design 1", "design 1"}));
}
} // namespace GameAnalyticsTests
