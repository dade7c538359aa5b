// The fake game-service plug-in's store file: what one run reports the next run reads, a damaged file
// reads as an empty store with one error naming it, and the store keeps the higher progress and score.
#include "StandIns/GameCenterPlugin/GameCenterPluginSettings.h"
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"
#include "StandIns/GameCenterPlugin/GameCenterStore.h"

#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"
#include "StandIns/Foundation/Tests/RefusedStoreFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameCenterStoreTests
{
int CountErrors(const LogCapture& log)
{
    int errors = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        errors += entry.type == LogType::Error ? 1 : 0;
    return errors;
}

TEST(GameCenterStore, ReadsAnEmptyStoreWithOneErrorNamingTheFileWhenItIsNotTheStoresForm)
{
    FoundationTestFolder folder;
    const char* contents[] = {
        "{\"players\":",                                               // cut short
        "[1]",                                                         // not an object
        "{\"players\":[]}",                                            // players not an object
        "{\"players\":{\"p\":{\"achievements\":{\"a\":101}}}}",        // above 100
        "{\"players\":{\"p\":{\"achievements\":{\"a\":-1}}}}",         // below 0
        "{\"players\":{\"p\":{\"achievements\":{\"a\":\"50\"}}}}",     // a text
        "{\"players\":{\"p\":{\"scores\":{\"b\":1.5}}}}",              // not whole
        "{\"players\":{\"p\":{\"friends\":{}}}}",                      // unknown part
        "{\"players\":{\"p\":{\"achievements\":{\"a\":50}}},\"x\":1}", // unknown member
        "\xFF\xFE{}",
        "",
    };
    for (const char* text : contents)
    {
        SCOPED_TRACE(text);
        const std::string path = folder.Write("store.json", text);
        LogCapture log;
        GameCenterStore store;
        store.Open(path);
        EXPECT_TRUE(store.Players().empty());
        EXPECT_EQ(CountErrors(log), 1);
        ASSERT_FALSE(log.GetEntries().empty());
        EXPECT_NE(std::string(log.GetEntries()[0].message.c_str()).find(path), std::string::npos);
    }
}

// The store is read at start-up on the main thread: a recursive parse of the deep files ended the player
// at every start; a zero byte cut the text short, and the first bytes of a cut byte-order mark were
// dropped.
TEST(GameCenterStore, RefusesATooDeepTextAZeroByteOrACutMarkAndStaysUsableWithTheFileUntouched)
{
    FoundationTestFolder folder;
    std::vector<RefusedStoreFile> files = RefusedStoreFiles("{}");
    files.push_back({"two bytes of a byte-order mark", "\xEF\xBB{}", "Invalid value"});
    files.push_back({"one byte of a byte-order mark", "\xEF{}", "Invalid value"});
    for (const RefusedStoreFile& file : files)
    {
        SCOPED_TRACE(file.name);
        const std::string path = folder.Write("store.json", file.text);
        LogCapture log;
        GameCenterStore store;
        store.Open(path);
        EXPECT_TRUE(store.Players().empty());
        ExpectRefused(log, path, file);
        EXPECT_TRUE(store.ReportScore("p", "board", 7));
        EXPECT_EQ(store.Players().at("p").scores.at("board"), 7);
    }
    GameCenterStore store;
    EXPECT_TRUE(store.ReadText("\xEF\xBB\xBF{\"players\":{}}", "a whole byte-order mark"));
}

TEST(GameCenterStore, KeepsTheHigherProgressAndScoreAndWritesTheWholeStoreAfterEachChange)
{
    FoundationTestFolder folder;
    const std::string path = folder.Root() + "/store.json";
    GameCenterStore store;
    store.Open(path); // missing: empty, no error
    struct Report
    {
        float percent;
        bool kept;
        float stored;
    };
    const Report reports[] = {
        {50.0f, true, 50.0f}, {40.0f, false, 50.0f}, {50.0f, false, 50.0f}, {150.0f, true, 100.0f}};
    for (const Report& report : reports)
    {
        SCOPED_TRACE(report.percent);
        EXPECT_EQ(store.ReportProgress("p", "bridge", report.percent), report.kept);
        EXPECT_FLOAT_EQ(store.Progress("p", "bridge"), report.stored);
    }
    EXPECT_TRUE(store.ReportScore("p", "distance", 70));
    EXPECT_FALSE(store.ReportScore("p", "distance", 60));
    EXPECT_TRUE(store.ReportProgress("q", "bridge", 12.5f));

    GameCenterStore reread;
    reread.Open(path);
    EXPECT_EQ(reread.Players(), store.Players());
    EXPECT_EQ(reread.Players().at("p").scores.at("distance"), 70);
    reread.ResetProgress("p");
    store.Open(path);
    EXPECT_FLOAT_EQ(store.Progress("p", "bridge"), -1.0f);
    EXPECT_FLOAT_EQ(store.Progress("q", "bridge"), 12.5f) << "another player keeps hers";
}

TEST(GameCenterPlugin, ProgressReportedInOneRunIsTheSignedInPlayersProgressInTheNext)
{
    FoundationTestFolder folder;
    GameCenterPluginSettings settings;
    settings.playerId = "G:1";
    settings.playerAlias = "Ada";
    ResetGameCenterPluginSettings();
    SetGameCenterPluginSettings(settings);
    EXPECT_EQ(GetGameCenterStorePath(), folder.Root() + "/Library/GameCenterStore.json");
    EXPECT_FALSE(GameCenterPluginIsPlayerAuthenticated()) << "not before the sign-in";
    GameCenterPluginAuthenticateLocalPlayer();
    ASSERT_TRUE(GameCenterPluginIsPlayerAuthenticated());
    EXPECT_EQ(GameCenterPluginPlayerAlias(), "Ada");
    GameCenterPluginReportAchievement("bridge", 60.0f);
    GameCenterPluginReportScore(900, 0, "distance");

    SetGameCenterPluginSettings(settings); // the next run reads the file
    EXPECT_FLOAT_EQ(GetGameCenterStoredProgress("G:1", "bridge"), 60.0f);
    EXPECT_EQ(GetGameCenterPluginRequests(),
              (std::vector<std::string>{"authenticate", "report bridge 60", "score distance 900"}));

    settings.playerId.clear();
    settings.failingReports = {"bridge"};
    SetGameCenterPluginSettings(settings);
    GameCenterPluginAuthenticateLocalPlayer();
    EXPECT_FALSE(GameCenterPluginIsPlayerAuthenticated());
    EXPECT_EQ(GameCenterPluginPlayerId(), "");
    ResetGameCenterPluginSettings();
}
} // namespace GameCenterStoreTests
