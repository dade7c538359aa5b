#pragma once
// The fake game-service plug-in's store: for each player, the highest progress reported per achievement
// and the best score per leaderboard, kept in memory and written whole to its file (atomically) after
// every change, so the next run of the player loads what this one reported. The file is outside input
// (the user or a crash may have left anything there): anything else than the store's JSON (ReadText)
// reads as an empty store with one error naming the file, left as it is until the store changes. Form:
//   {"players": {"<player id>": {"achievements": {"<id>": <percent 0..100>},
//                                "scores": {"<leaderboard>": <whole number>}}}}
// (each part optional). Threads: main thread (one store, owned by the plug-in).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class GameCenterStore
{
public:
    struct Player
    {
        std::map<std::string, float> achievements;
        std::map<std::string, int64_t> scores;
        bool operator==(const Player&) const = default;
    };

    // Empty path: nothing is written. A missing file is an empty store.
    void Open(const std::string& path);
    // The store from JSON text (after an optional whole UTF-8 byte-order mark); sourceName names it in the
    // error. False (and empty) when it is not the store's form, nests deeper than 256 levels or holds a
    // zero byte.
    bool ReadText(std::string_view text, const char* sourceName);
    std::string WriteText() const;

    const std::map<std::string, Player>& Players() const { return m_Players; }
    // Keeps the higher progress (clamped to 0..100) and saves; false when it was not higher.
    bool ReportProgress(const std::string& player, const std::string& identifier, float percent);
    // Keeps the higher score and saves; false when it was not higher.
    bool ReportScore(const std::string& player, const std::string& leaderboard, int64_t score);
    void ResetProgress(const std::string& player);
    // -1 when none is stored.
    float Progress(const std::string& player, const std::string& identifier) const;

private:
    void Save() const;

    std::string m_Path;
    std::map<std::string, Player> m_Players;
};
