// The GameAnalytics back end, read from the SDK fake's record: its start with keys, placeholders or the
// SDK settings, every report mapped onto the SDK's events (design events per parameter, scores as
// completed progressions, receipts, resource flows with the configured item type), forwarded log
// messages with the SDK's own prefix, the manual end of the session, and a severity without a mapping.
#include "Libraries/Tracking/Tests/TrackingFixture.h"
#include "Libraries/Tracking/Tracker/GA/GATracker.h"
#include "Libraries/Tracking/Tracker/Tracker.h"
#include "ScriptAPI/Core/Application.h"
#include "StandIns/GameAnalytics/GameAnalyticsRecord.h"

#include <fstream>
#include <iterator>

namespace TrackingTests
{
using GameAnalyticsSDK::GameAnalytics;
using Ostrevan::Tracker::Tracker;
using Ostrevan::Tracker::GA::GATracker;
using Strings = std::vector<std::string>;

class GATrackerTest : public TrackingFixture
{
protected:
    // A tracker registering, on waking, a GameAnalytics back end with these keys (then a recording one).
    Ref<GATracker> MakeTracker(const char* gameKey, const char* secretKey, bool withRecorder = false)
    {
        Ref<QuarnEngine::GameObject> go = Make("Tracker", {}, false);
        go->AddComponent<Tracker>()->initializeOnAwake = true;
        Ref<GATracker> ga = go->AddComponent<GATracker>();
        ga->gameKey = Text(gameKey);
        ga->secretKey = Text(secretKey);
        if (withRecorder)
            AddBackend(go, "r");
        go->SetActive(true);
        TakeJournal();
        return ga;
    }
    static Strings Fields(const std::vector<GameAnalyticsEntry>& entries, const char* field)
    {
        Strings texts;
        for (const GameAnalyticsEntry& entry : entries)
            texts.push_back(entry.Field(field));
        return texts;
    }
};

TEST_F(GATrackerTest, StartsWithItsKeysOrTheSdkSettingsAndRefusesPlaceholders)
{
    const std::string platform = ScriptRuntime::Box(QuarnEngine::Application::get_platform())->ToString()->ToUtf8();
    struct Case
    {
        const char* gameKey;
        const char* secretKey;
        bool platformInSettings;
        bool started;
        const char* source; // of the SDK's initialisation, "" for none
    };
    const Case cases[] = {
        {"game", "secret", false, true, "keys"},       {"<game key>", "secret", true, false, ""},
        {"game", "<secret key>", true, false, ""},     {"", "", false, false, ""},
        {"game", "", true, true, "settings"},          {"", "", true, true, "settings"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "keys '" << c.gameKey << "' '" << c.secretKey << "'");
        GameAnalytics::ResetForTests();
        GameAnalyticsRecord::Get().SetFile(m_Folder + "/GameAnalytics/events.jsonl");
        if (c.platformInSettings)
        {
            Ref<GameAnalyticsSDK::Settings> settings = GameAnalytics::get_SettingsGA();
            settings->Platforms->Add(Text(platform.c_str()));
            settings->GameKeys->Add(Text("settings game"));
            settings->SecretKeys->Add(Text("settings secret"));
        }
        m_Log.Clear();
        Ref<GATracker> ga = MakeTracker(c.gameKey, c.secretKey);
        EXPECT_EQ(ga->get_IsInitialized(), c.started);
        const std::vector<GameAnalyticsEntry> starts = Recorded("initialize");
        EXPECT_EQ(Fields(starts, "source"), c.source[0] == '\0' ? Strings{} : Strings{c.source});
        EXPECT_EQ(CountLogged("GATracker: started, error tracking level Errors"), c.started ? 1 : 0);
        EXPECT_EQ(CountLogged("the GameAnalytics settings list no platform"), !c.started && c.gameKey[0] == '\0' ? 1 : 0);
        QuarnEngine::Object::DestroyImmediate(ga->get_gameObject());
    }
}

TEST_F(GATrackerTest, TheRecordKeepsTheGameKeyButNotTheSecretAndOpensTheFirstSession)
{
    MakeTracker("sample game", "very secret");
    const std::vector<GameAnalyticsEntry>& entries = GameAnalyticsRecord::Get().Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, "initialize");
    EXPECT_EQ(entries[0].Field("gameKey"), "sample game");
    EXPECT_EQ(entries[0].Field("secretKeyGiven"), "true");
    EXPECT_EQ(entries[1].kind, "session_start");
    EXPECT_EQ(entries[1].session, 1);
    std::ifstream file(m_Folder + "/GameAnalytics/events.jsonl");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{\"kind\":\"initialize\",\"session\":0,\"source\":\"keys\",\"gameKey\":\"sample game\","
                    "\"secretKeyGiven\":true}\n{\"kind\":\"session_start\",\"session\":1}\n");
}

TEST_F(GATrackerTest, ParameterMapsBecomeOneDesignEventPerEntry)
{
    MakeTracker("game", "secret");
    Ref<Ostrevan::Tracker::ParameterMap> parameters = ScriptRuntime::New<Ostrevan::Tracker::ParameterMap>();
    Tracker::TrackEvent(Text("empty"), parameters);
    EXPECT_TRUE(Recorded("design").empty());
    parameters->Add(Text("mode"), Text("hard"));
    parameters->Add(Text("hints"), Text("off"));
    parameters->Add(Text("try"), Text("3"));
    Tracker::TrackEvent(Text("level"), parameters);
    Tracker::TrackEvent(Text("plain"));
    Tracker::TrackEvent(Text("timed"), 1.5f);
    const std::vector<GameAnalyticsEntry> design = Recorded("design");
    EXPECT_EQ(Fields(design, "eventId"), (Strings{"level:mode:hard", "level:hints:off", "level:try:3", "plain", "timed"}));
    EXPECT_EQ(Fields(design, "value"), (Strings{"", "", "", "", "1.5"}));
    EXPECT_EQ(design[0].session, 1);
}

TEST_F(GATrackerTest, ScoresSalesAndResourcesMapOntoTheirSdkEvents)
{
    Ref<GATracker> ga = MakeTracker("game", "secret");
    ga->resourceItemType = Text("gems");
    Tracker::TrackScore(120, Text("level"), Text("stage"));
    Tracker::TrackProgression(ProgressionStatus::Start, Text("world"), Text("level"));
    const std::vector<GameAnalyticsEntry> progression = Recorded("progression");
    ASSERT_EQ(progression.size(), 2u);
    EXPECT_EQ(progression[0].Field("status"), "2");
    EXPECT_EQ(progression[0].Field("progression01"), "level");
    EXPECT_EQ(progression[0].Field("score"), "120");
    EXPECT_FALSE(progression[0].Has("progression02"));
    EXPECT_EQ(progression[1].Field("progression02"), "level");
    EXPECT_FALSE(progression[1].Has("progression03") || progression[1].Has("score"));

    Tracker::TrackBusinessEvent(Text("EUR"), 199, Text("t"), Text("i"), Text("c"), Text("receipt"), Text("signature"), {});
    EXPECT_TRUE(Recorded("business").empty());
    Tracker::TrackBusinessEvent(Text("EUR"), 199, Text("t"), Text("i"), Text("c"), Text("receipt"), {});
    Tracker::TrackBusinessEvent(Text("USD"), 99, Text("t"), Text("i"), Text("c"), {});
    const std::vector<GameAnalyticsEntry> business = Recorded("business");
    EXPECT_EQ(Fields(business, "receipt"), (Strings{"receipt", ""}));
    EXPECT_EQ(Fields(business, "amount"), (Strings{"199", "99"}));
    EXPECT_FALSE(business[1].Has("receipt"));

    Tracker::TrackResourceSource(Text("coins"), Text("chest"), 5.0f);
    Tracker::TrackResourceSink(Text("coins"), Text("shop"), 2.5f);
    const std::vector<GameAnalyticsEntry> resource = Recorded("resource");
    EXPECT_EQ(Fields(resource, "flowType"), (Strings{"1", "2"}));
    EXPECT_EQ(Fields(resource, "itemType"), (Strings{"gems", "gems"}));
    EXPECT_EQ(Fields(resource, "itemId"), (Strings{"chest", "shop"}));
    EXPECT_EQ(GATracker::ToCents(1.999f), 199);
}

TEST_F(GATrackerTest, ASeverityWithoutAMappingEndsTheFanOutWithTheMissingKeyError)
{
    MakeTracker("game", "secret", true);
    Tracker::TrackError(Text("known"), ErrorSeverity::Critical);
    const ScriptAPIFixtures::Raised raised =
        ScriptAPIFixtures::RaisedBy([] { Tracker::TrackError(Text("unknown"), static_cast<ErrorSeverity>(6)); });
    EXPECT_EQ(raised.className, "KeyNotFoundException");
    EXPECT_EQ(Fields(Recorded("error"), "message"), Strings{"known"});
    EXPECT_EQ(TakeJournal(), Strings{"r error known 5"});
}

TEST_F(GATrackerTest, ForwardedLogMessagesGoOutAsErrorsExceptTheSdksOwnUnlessAsked)
{
    Ref<GATracker> ga = MakeTracker("game", "secret");
    EXPECT_FALSE(GameAnalytics::get_SettingsGA()->SubmitErrors); // the tracker reports log messages itself
    ga->errorTrackingLevel = Ostrevan::Tracker::ErrorTrackingLevel::Warnings;
    ga->OnLogMessage(Text("GameAnalytics: its own warning"), Text(""), QuarnEngine::LogType::Warning);
    ga->OnLogMessage(Text("a failure"), Text("at somewhere"), QuarnEngine::LogType::Error);
    ga->forwardPrefixedMessages = true;
    ga->OnLogMessage(Text("GameAnalytics: another warning"), Text(""), QuarnEngine::LogType::Warning);
    const std::vector<GameAnalyticsEntry> errors = Recorded("error");
    EXPECT_EQ(Fields(errors, "message"), (Strings{"a failure\nat somewhere", "GameAnalytics: another warning"}));
    EXPECT_EQ(Fields(errors, "severity"), (Strings{"4", "3"}));
}

TEST_F(GATrackerTest, ShutdownEndsTheSessionUnderManualHandlingAndTheNextEventOpensAnother)
{
    Ref<GATracker> ga = MakeTracker("game", "secret");
    ga->Shutdown();
    ga->Initialize();
    Tracker::TrackEvent(Text("after"));
    Strings kinds;
    for (const GameAnalyticsEntry& entry : GameAnalyticsRecord::Get().Entries())
        kinds.push_back(entry.kind + " " + std::to_string(entry.session));
    EXPECT_EQ(kinds, (Strings{"initialize 0", "session_start 1", "manual_session_handling 1", "session_end 1",
                              "manual_session_handling 0", "initialize 0", "session_start 2", "design 2"}));
}
} // namespace TrackingTests
