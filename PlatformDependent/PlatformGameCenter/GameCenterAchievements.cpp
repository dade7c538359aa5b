/*
 * Passes script requests for achievements, scores, leaderboards and views to GameKit and turns the
 * completions into script calls. A request that takes a callback holds it, captures the handle in
 * the completion, and there either invokes a script method directly or queues a named callback.
 * Progress reports go through an achievement cache, filled by a successful list load or by the
 * first report that needs it. Leaderboard queries are shared records found by their own address,
 * so a completion can still run after its query was disposed.
 */
#include "PlatformDependent/PlatformGameCenter/GameCenterAchievements.h"

#include "PlatformDependent/PlatformGameCenter/GameCenterCallbackQueue.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterHost.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterLocalUser.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterRecords.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "StandIns/GameCenterPlugin/GameKitSurface.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace GameCenterAchievementsCpp
{
constexpr int32_t kSuccess = 1;
constexpr int32_t kFailure = 0;
constexpr double kCompletePercent = 100.0;

// No value means that no list has been loaded, and the next report loads one first. An empty map
// is a loaded cache, as for a player without achievements, and reports add to it.
std::optional<std::map<std::string, GameKit::Achievement>> s_Cache;
// Copied into an achievement at the moment it is reported, so a change affects later reports only.
bool s_ShowBanner = false;
// Image completions counted so far for a description load, failed ones included; back to 0 once
// the last has arrived.
int32_t s_DescriptionImageCounter = 0;

// The kit reports errors as text, and an empty text is success.
int32_t ResultOf(const GameKit::Error& error)
{
    return error.empty() ? kSuccess : kFailure;
}

// The member pointer picks the record class from the host. The result is null without a host or
// without that class, so callers test it before filling; a length of 0 asks for an empty array.
ScriptingArrayPtr NewRecordArray(ScriptingClassPtr (IGameCenterHost::*elementClass)(), int32_t elementSize,
                                 int32_t length)
{
    IGameCenterHost* host = GetGameCenterHost();
    ScriptingClassPtr element = host != nullptr ? (host->*elementClass)() : nullptr;
    return element != nullptr ? ScriptingArrayNew(element, elementSize, length) : nullptr;
}

// If an identifier occurs twice, the later entry wins.
std::map<std::string, GameKit::Achievement> CacheOf(const std::vector<GameKit::Achievement>& achievements)
{
    std::map<std::string, GameKit::Achievement> cache;
    for (const GameKit::Achievement& achievement : achievements)
        cache[achievement.identifier] = achievement;
    return cache;
}

// The block moves into the completion, which may run after this function has returned.
void ReportSingleAchievement(const GameKit::Achievement& achievement, std::function<void(int32_t)> block)
{
    GameKit::ReportAchievements({achievement},
                                [block = std::move(block)](const GameKit::Error& error) { block(ResultOf(error)); });
}

// Needs s_Cache to hold a value, since it is dereferenced unchecked. With 40 cached, a report of
// 60 updates the entry and is sent; another 60, or a 50, then answers 0 without reaching the kit.
void ReportProgressWithCache(double progress, const std::string& identifier, std::function<void(int32_t)> block)
{
    std::map<std::string, GameKit::Achievement>& cache = *s_Cache;
    auto cached = cache.find(identifier);
    if (cached != cache.end())
    {
        GameKit::Achievement& achievement = cached->second;
        // The negated comparison also refuses a NaN progress, which a plain "greater or equal"
        // would let through.
        if (achievement.percentComplete >= kCompletePercent || !(achievement.percentComplete < progress))
        {
            block(kFailure);
            return;
        }
        achievement.showsCompletionBanner = s_ShowBanner;
        achievement.percentComplete = progress;
        achievement.completed = progress >= kCompletePercent;
        ReportSingleAchievement(achievement, std::move(block));
        return;
    }
    // An identifier new to the cache is sent whatever its progress: a first report of 0 goes out,
    // while a second 0 finds the entry and is refused.
    GameKit::Achievement achievement;
    achievement.identifier = identifier;
    achievement.percentComplete = progress;
    achievement.completed = progress >= kCompletePercent;
    achievement.showsCompletionBanner = s_ShowBanner;
    cache[identifier] = achievement;
    ReportSingleAchievement(achievement, std::move(block));
}

// One leaderboard query of a GcLeaderboard; shared with the completions that still run for it.
struct LeaderboardQueryRecord
{
    // Empty until the query is built, which waits for the player load if there is one, and empty
    // again after disposal.
    std::optional<GameKit::LeaderboardQuery> leaderboard;
    bool loading = false;
    // Tells completions that still hold the record to leave the script object alone, as its handle
    // has been released.
    bool disposed = false;
    ScriptingGCHandle scriptObject;
};
// Keyed by the record's own address. A running completion keeps its record allocated, so no new
// query can get the same address meanwhile.
std::map<intptr_t, std::shared_ptr<LeaderboardQueryRecord>> s_Queries;

// Chooses how OnScoresLoaded delivers: the array straight to the callback, or the results into the
// script's leaderboard object followed by a queued callback.
enum class ScoreMode
{
    ScoreLoader = 0,
    Leaderboard = 1,
};

// Shared completion of both score loads. The record is null for a ScoreLoader request, hence the
// checks before each use.
void OnScoresLoaded(const std::shared_ptr<LeaderboardQueryRecord>& record, ScoreMode mode, ScriptingGCHandle callback,
                    const GameKit::LeaderboardResult& result, const GameKit::Error& error)
{
    // Attached for the whole function, because everything below creates script arrays or calls
    // script methods.
    ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
    // Cleared on failure too, and before any script call, so a script asking from its callback no
    // longer sees the query as loading.
    if (record)
        record->loading = false;
    // An error forces the count to 0, so the array is created empty whatever the result holds.
    const int32_t count = error.empty() ? static_cast<int32_t>(result.scores.size()) : 0;
    ScriptingArrayPtr scores = NewRecordArray(&IGameCenterHost::ScoreDataClass, sizeof(GcScoreData), count);
    if (!error.empty())
        PrintConsoleMessage("Failed to load scores %s\n", error.c_str());
    else
        for (int32_t index = 0; index < count && scores != nullptr; ++index)
        {
            const GameKit::Score& score = result.scores[static_cast<size_t>(index)];
            PrintConsoleMessage("Nr %d: %s - %s - %lld\n", index, score.playerId.c_str(), score.formattedValue.c_str(),
                                static_cast<long long>(score.date));
            FillScoreData(scores, index, score);
        }
    if (mode == ScoreMode::ScoreLoader)
    {
        ScriptingArguments arguments;
        arguments.AddObject(callback.Resolve());
        arguments.AddArray(scores);
        InvokeGameCenterPlatformMethod("ScoreLoaderCallbackWrapper", arguments);
        // The direct call leaves nobody else to let go of the handle, so it is released here,
        // after the call that needed the object. The queued paths below pass the handle on
        // instead.
        callback.Release();
        return;
    }
    // On failure the setters are skipped, so the script object keeps what it had.
    if (!error.empty())
    {
        QueueGameCenterCallback("LeaderboardCallbackWrapper", callback, kFailure);
        return;
    }
    // A disposed query skips the setters, but its callback is still queued below.
    if (record && !record->disposed)
    {
        const ScriptingObjectPtr target = record->scriptObject.Resolve();
        ScriptingArguments arguments;
        arguments.AddArray(scores);
        InvokeGameCenterObjectMethod(target, "SetScores", arguments);
        // Without a score of the local player, "SetLocalScore" is not called at all.
        if (result.hasLocalPlayerScore)
        {
            GcScoreData local = MakeScoreData(result.localPlayerScore);
            arguments.Clear();
            arguments.AddStruct(&local);
            InvokeGameCenterObjectMethod(target, "SetLocalScore", arguments);
        }
        arguments.Clear();
        arguments.AddInt(static_cast<int32_t>(result.maxRange)); // the unsigned value's bits
        InvokeGameCenterObjectMethod(target, "SetMaxRange", arguments);
        arguments.Clear();
        arguments.AddStringObject(GameCenterStringOrNull(result.title.c_str()));
        InvokeGameCenterObjectMethod(target, "SetTitle", arguments);
    }
    // Queued after the setters have run, so the callback finds the leaderboard object filled.
    QueueGameCenterCallback("LeaderboardCallbackWrapper", callback, kSuccess);
}

// Takes its own hold on the callback, separate from one the caller may have, and passes it to the
// completion.
void LoadLeaderboardScores(const GameKit::LeaderboardQuery& query, std::shared_ptr<LeaderboardQueryRecord> record,
                           ScoreMode mode, ScriptingObjectPtr callback)
{
    const ScriptingGCHandle held = HoldGameCenterCallback(callback);
    // Set before the load starts: a completion that ran inside LoadScores would clear the flag
    // first, and setting it afterwards would leave it true for good.
    if (record)
        record->loading = true;
    GameKit::LoadScores(query, [record, mode, held](GameKit::LeaderboardResult result, const GameKit::Error& error) {
        OnScoresLoaded(record, mode, held, result, error);
    });
}

// Puts ", " between ids only: "a" and "b" give "a, b", and an empty list gives an empty string.
std::string JoinIDs(const std::vector<std::string>& ids)
{
    std::string joined;
    for (const std::string& id : ids)
        joined += (joined.empty() ? "" : ", ") + id;
    return joined;
}

// The shared instance of each view while it is up.
bool s_AchievementsViewShown = false;
bool s_LeaderboardViewShown = false;

void SetFocus(bool focused)
{
    if (IGameCenterHost* host = GetGameCenterHost())
        host->SetPlayerFocus(focused);
}

// The completion keeps a reference to shown, so the flag must outlive the view; both callers pass
// namespace-scope flags.
void PresentView(GameKit::ViewState state, const std::string& leaderboard, int32_t timeScope, bool& shown)
{
    // Leaves before the focus changes, since without a view no completion would ever give the
    // focus back.
    if (!IsGameKitAvailable())
        return;
    shown = true;
    GameKit::PresentGameCenterView(state, leaderboard, timeScope, [&shown] {
        // gameCenterViewControllerDidFinish: the shared instance goes, the view is dismissed.
        shown = false;
        GameKit::DismissGameCenterView();
        SetFocus(true);
    });
    SetFocus(false);
}
} // namespace GameCenterAchievementsCpp

// Gives the script side the count, then each record by index, and then asks for each image. The
// script's callback is triggered when the last image request has been answered, not when the texts
// are in.
void LoadGameCenterAchievementDescriptions(ScriptingObjectPtr callback)
{
    using namespace GameCenterAchievementsCpp;
    const ScriptingGCHandle held = HoldGameCenterCallback(callback);
    GameKit::LoadAchievementDescriptions([held](std::vector<GameKit::AchievementDescription> descriptions,
                                                const GameKit::Error& error) {
        ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
        if (!error.empty())
        {
            PrintConsoleMessage("Failed to load achievement descriptions %s\n", error.c_str());
            // A failed load passes a count of 0 and still triggers the callback.
            QueueGameCenterCallback("ClearAchievementDescriptions", 0);
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback", held);
            return;
        }
        const int32_t count = static_cast<int32_t>(descriptions.size());
        ScriptingArguments arguments;
        arguments.AddInt(count);
        InvokeGameCenterPlatformMethod("ClearAchievementDescriptions", arguments);
        // Without descriptions there are no image completions, and those are what trigger the
        // callback otherwise, so it is queued here.
        if (count == 0)
        {
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback", held);
            return;
        }
        for (int32_t index = 0; index < count; ++index)
        {
            const GameKit::AchievementDescription& description = descriptions[static_cast<size_t>(index)];
            GcAchievementDescriptionData record{};
            record.identifier = GameCenterStringOrNull(description.identifier.c_str());
            record.title = GameCenterStringOrNull(description.title.c_str());
            record.achievedDescription = GameCenterStringOrNull(description.achievedDescription.c_str());
            record.unachievedDescription = GameCenterStringOrNull(description.unachievedDescription.c_str());
            record.hidden = description.hidden ? 1 : 0;
            record.points = description.maximumPoints;
            arguments.Clear();
            arguments.AddStruct(&record);
            arguments.AddInt(index);
            InvokeGameCenterPlatformMethod("SetAchievementDescription", arguments);
            // The index travels with the request, so images may arrive in another order and still
            // reach their own description.
            GameKit::LoadAchievementImage(description.identifier, [held, index, count](std::vector<uint8_t> png,
                                                                                        const GameKit::Error& imageError) {
                ScriptingThreadAttachScope imageAttach(ScriptingGetRootDomain());
                // Counted before the error check: with three descriptions and one failed image,
                // the third answer still brings the counter to 3 and triggers the callback.
                ++s_DescriptionImageCounter;
                if (imageError.empty())
                {
                    ScriptingArguments image;
                    image.AddObject(TextureFromImageData(png));
                    image.AddInt(index);
                    InvokeGameCenterPlatformMethod("SetAchievementDescriptionImage", image);
                }
                if (s_DescriptionImageCounter == count)
                {
                    // Back to 0 so that the next load counts from the start.
                    s_DescriptionImageCounter = 0;
                    QueueGameCenterCallback("TriggerAchievementDescriptionCallback", held);
                }
            });
        }
    });
}

void LoadGameCenterAchievements(ScriptingObjectPtr callback)
{
    using namespace GameCenterAchievementsCpp;
    const ScriptingGCHandle held = HoldGameCenterCallback(callback);
    GameKit::LoadAchievements([held](std::vector<GameKit::Achievement> achievements, const GameKit::Error& error) {
        // A handle captured by a lambda that is not mutable is const, so a local copy is made to
        // be released at the end.
        ScriptingGCHandle release = held;
        ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
        const int32_t count = error.empty() ? static_cast<int32_t>(achievements.size()) : 0;
        ScriptingArrayPtr array = NewRecordArray(&IGameCenterHost::AchievementDataClass, sizeof(GcAchievementData), count);
        if (!error.empty())
            PrintConsoleMessage("Failed to load achievements %s\n", error.c_str());
        else
        {
            // Replaces the whole cache rather than merging. A failed load does not get here and
            // keeps the previous cache.
            s_Cache = CacheOf(achievements);
            for (int32_t index = 0; index < count && array != nullptr; ++index)
            {
                const GameKit::Achievement& achievement = achievements[static_cast<size_t>(index)];
                PrintConsoleMessage("Nr %d: %s - %d - %lld\n", index, achievement.identifier.c_str(),
                                    achievement.completed ? 1 : 0, static_cast<long long>(achievement.lastReportedDate));
                FillAchievementData(array, index, achievement);
            }
        }
        ScriptingArguments arguments;
        arguments.AddObject(release.Resolve());
        arguments.AddArray(array);
        InvokeGameCenterPlatformMethod("AchievementCallbackWrapper", arguments);
        // Released only after the call, so the callback object stays held while the script runs.
        release.Release();
    });
}

// Reports at once when a cache exists; otherwise it loads the achievements first, because a new
// percent can only be judged against the known one.
void ReportGameCenterProgress(const std::string& identifier, double progress, ScriptingObjectPtr callback)
{
    using namespace GameCenterAchievementsCpp;
    const ScriptingGCHandle held = HoldGameCenterCallback(callback);
    // One block answers every outcome: a refused report, a failed load and the kit's own result.
    std::function<void(int32_t)> block = [held](int32_t result) {
        QueueGameCenterCallback("ProgressCallbackWrapper", held, result);
    };
    if (s_Cache)
    {
        ReportProgressWithCache(progress, identifier, std::move(block));
        return;
    }
    // Identifier and block are captured by copy, as the completion may outlive the caller's
    // string.
    GameKit::LoadAchievements([identifier, progress, block](std::vector<GameKit::Achievement> achievements,
                                                           const GameKit::Error& error) {
        if (!error.empty())
        {
            block(kFailure);
            return;
        }
        // Several reports can be waiting for their own loads. The first completion fills the cache
        // and later ones keep it, or they would drop progress recorded in between.
        if (!s_Cache)
            s_Cache = CacheOf(achievements);
        ReportProgressWithCache(progress, identifier, block);
    });
}

// Takes no script callback, so there is no handle to hold and the queued call carries the result
// alone.
void ResetGameCenterAchievements()
{
    GameKit::ResetAchievements([](const GameKit::Error& error) {
        QueueGameCenterCallback("TriggerResetAchievementCallback", GameCenterAchievementsCpp::ResultOf(error));
    });
}

void SetGameCenterAchievementBanner(bool show)
{
    GameCenterAchievementsCpp::s_ShowBanner = show;
}

bool GetGameCenterAchievementBanner()
{
    return GameCenterAchievementsCpp::s_ShowBanner;
}

// -1 keeps an unknown achievement apart from one cached at 0 percent.
double GetCachedGameCenterProgress(const std::string& identifier)
{
    using namespace GameCenterAchievementsCpp;
    if (!s_Cache)
        return -1.0;
    auto cached = s_Cache->find(identifier);
    return cached != s_Cache->end() ? cached->second.percentComplete : -1.0;
}

void ReportGameCenterScore(int64_t score, const std::string& leaderboard, ScriptingObjectPtr callback)
{
    using namespace GameCenterAchievementsCpp;
    GameKit::Score reported;
    reported.leaderboard = leaderboard;
    reported.value = score;
    const ScriptingGCHandle held = HoldGameCenterCallback(callback);
    GameKit::ReportScores({reported}, [held](const GameKit::Error& error) {
        QueueGameCenterCallback("ScoreCallbackWrapper", held, ResultOf(error));
    });
}

// Ranks start at 1, so start 1 with length 1 is the top entry alone. No record is passed, so this
// load has no loading state to ask for.
void LoadGameCenterTopScore(const std::string& leaderboard, ScriptingObjectPtr callback)
{
    using namespace GameCenterAchievementsCpp;
    GameKit::LeaderboardQuery query;
    query.identifier = leaderboard;
    query.timeScope = GameKit::kTimeScopeAllTime;
    query.rangeStart = 1;
    query.rangeLength = 1;
    LoadLeaderboardScores(query, nullptr, ScoreMode::ScoreLoader, callback);
}

// The record is registered before any load starts, so the address can be looked up even if a
// completion runs before this returns.
intptr_t StartGameCenterLeaderboardQuery(ScriptingObjectPtr leaderboard, const std::string& identifier,
                                         int32_t rangeStart, int32_t rangeLength, ScriptingArrayPtr userIDs,
                                         int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback)
{
    using namespace GameCenterAchievementsCpp;
    auto record = std::make_shared<LeaderboardQueryRecord>();
    // Keeps the script's leaderboard alive until the query is disposed or the state is reset.
    record->scriptObject.AcquireStrong(leaderboard);
    const intptr_t address = reinterpret_cast<intptr_t>(record.get());
    s_Queries[address] = record;
    // The callback is held from here, so the script's object outlives a player load.
    const ScriptingGCHandle heldCallback = HoldGameCenterCallback(callback);
    // Second half of the start, run once with the player ids, or with an empty list when there is
    // no player filter.
    std::function<void(std::vector<std::string>)> created = [record, identifier, rangeStart, rangeLength, playerScope,
                                                             timeScope, heldCallback](std::vector<std::string> players) {
        ScriptingGCHandle callbackHandle = heldCallback;
        const ScriptingObjectPtr callbackObject = callbackHandle.Resolve();
        // Disposed during the player load: no score query is made, and the callback is released
        // without being called.
        if (record->disposed)
        {
            callbackHandle.Release();
            return;
        }
        GameKit::LeaderboardQuery query;
        query.identifier = identifier;
        query.timeScope = timeScope;
        query.playerScope = static_cast<GameKit::PlayerScope>(playerScope);
        query.rangeStart = rangeStart;
        query.rangeLength = rangeLength;
        query.playerIds = std::move(players);
        // Stored before the load, since the loading question answers false while this is empty.
        record->leaderboard = query;
        LoadLeaderboardScores(query, record, ScoreMode::Leaderboard, callbackObject);
        // LoadLeaderboardScores has its own hold by now; releasing earlier could leave the
        // callback object unheld in between.
        callbackHandle.Release();
    };
    // A null array means no player filter, so the query is built immediately.
    if (userIDs == nullptr)
    {
        created({});
        return address;
    }
    const std::vector<std::string> ids = MakePlatformStringArray(userIDs);
    GameKit::LoadPlayers(ids, [ids, created](std::vector<GameKit::Player> players, const GameKit::Error& error) {
        if (!error.empty())
        {
            PrintConsoleMessage("Failed to init leaderboard with player ids %s\n", JoinIDs(ids).c_str());
            // A failed player load falls back to a query without player ids, so the script still
            // gets an answer.
            created({});
            return;
        }
        // Uses the ids the kit returned, not the requested ones.
        std::vector<std::string> found;
        for (const GameKit::Player& player : players)
            found.push_back(player.playerId);
        created(std::move(found));
    });
    return address;
}

// False for an unknown or disposed address, and while the players are still being loaded.
bool IsGameCenterLeaderboardLoading(intptr_t query)
{
    using namespace GameCenterAchievementsCpp;
    auto found = s_Queries.find(query);
    return found != s_Queries.end() && found->second->leaderboard.has_value() && found->second->loading;
}

void DisposeGameCenterLeaderboardQuery(intptr_t query)
{
    using namespace GameCenterAchievementsCpp;
    auto found = s_Queries.find(query);
    if (found == s_Queries.end())
        return;
    // Marked first for completions that share the record. The erase comes last because it ends the
    // use of the iterator and may destroy the record.
    found->second->disposed = true;
    found->second->leaderboard.reset();
    found->second->scriptObject.Release();
    s_Queries.erase(found);
}

void ShowGameCenterAchievementsView()
{
    using namespace GameCenterAchievementsCpp;
    // The empty leaderboard and the 0 time scope only fill parameters that the achievements
    // request shares with the leaderboard one.
    PresentView(GameKit::ViewState::Achievements, std::string(), 0, s_AchievementsViewShown);
}

void ShowGameCenterLeaderboardView(const std::string& leaderboard, int32_t timeScope)
{
    using namespace GameCenterAchievementsCpp;
    PresentView(GameKit::ViewState::Leaderboards, leaderboard, timeScope, s_LeaderboardViewShown);
}

void ResetGameCenterAchievementState()
{
    using namespace GameCenterAchievementsCpp;
    s_Cache.reset();
    s_ShowBanner = false;
    s_DescriptionImageCounter = 0;
    // Clearing the map alone would not stop running completions, which hold their records; marking
    // each one disposed keeps them from using the released script objects.
    for (auto& [address, record] : s_Queries)
    {
        record->disposed = true;
        record->scriptObject.Release();
    }
    s_Queries.clear();
    s_AchievementsViewShown = false;
    s_LeaderboardViewShown = false;
}
