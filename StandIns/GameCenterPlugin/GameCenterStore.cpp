/*
 * Loads, changes and saves the per-player record of achievement progress and leaderboard scores.
 * Open binds a path and passes the file's bytes to ReadText, which parses them into a separate map
 * and installs it only if the whole document fits the form. The two report methods and
 * ResetProgress change the map in memory, then call Save, which has WriteText rebuild the entire
 * text and replaces the file with it. Open must come first for changes to reach a file, since Save
 * does nothing without a path.
 */
#include "StandIns/GameCenterPlugin/GameCenterStore.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/JsonTextCheck.h"
#include "StandIns/Foundation/AtomicFileWrite.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace GameCenterStoreCpp
{
using Players = std::map<std::string, GameCenterStore::Player>;

// The length is passed along because a JSON name may contain an escaped zero character, which
// would cut a plain C string short.
std::string NameOf(const rapidjson::Value& name)
{
    return std::string(name.GetString(), name.GetStringLength());
}

// Reads one player's record into player; the problem's text when it is not the store's form.
const char* ReadPlayer(const rapidjson::Value& record, GameCenterStore::Player& player)
{
    if (!record.IsObject())
        return "a player is not an object";
    // Names and types are checked before each GetObject or Get call, since rapidjson asserts on a
    // value of another type. A null result means the record was accepted.
    for (const auto& part : record.GetObject())
    {
        const std::string_view name(part.name.GetString(), part.name.GetStringLength());
        if (!part.value.IsObject())
            return "a player's part is not an object";
        if (name == "achievements")
        {
            for (const auto& item : part.value.GetObject())
            {
                if (!item.value.IsNumber() || !(item.value.GetDouble() >= 0.0 && item.value.GetDouble() <= 100.0))
                    return "a progress is not a number from 0 to 100";
                // Plain assignment, not a maximum: if an identifier occurs twice, with 20 and then
                // 10, the result is 10.
                player.achievements[NameOf(item.name)] = static_cast<float>(item.value.GetDouble());
            }
        }
        else if (name == "scores")
        {
            for (const auto& item : part.value.GetObject())
            {
                // Accepts only integers that fit 64 signed bits, so 12.0 is refused, as is
                // 9223372036854775808.
                if (!item.value.IsInt64())
                    return "a score is not a whole number";
                player.scores[NameOf(item.name)] = item.value.GetInt64();
            }
        }
        else
            return "a player has an unknown part";
    }
    return nullptr;
}

// The problem's text when the document is not the store's form; players holds what was read.
const char* ReadPlayers(const rapidjson::Document& document, Players& players)
{
    if (!document.IsObject())
        return "the text is not a JSON object";
    // An object without members passes, so "{}" reads as an empty store.
    for (const auto& member : document.GetObject())
    {
        if (std::string_view(member.name.GetString(), member.name.GetStringLength()) != "players")
            return "an unknown member";
        if (!member.value.IsObject())
            return "the players are not an object";
        // The index creates the player's entry before its record is read, so a player with an
        // empty record still exists afterwards, and two records under one id merge into one entry.
        for (const auto& record : member.value.GetObject())
            if (const char* problem = ReadPlayer(record.value, players[NameOf(record.name)]))
                return problem;
    }
    return nullptr;
}

// Text after a whole UTF-8 byte-order mark; any part of one stays, so the parse refuses it.
std::string_view WithoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    // substr limits the count to what is there, so a text shorter than three bytes simply compares
    // unequal and comes back whole.
    return text.substr(0, kMark.size()) == kMark ? text.substr(kMark.size()) : text;
}
} // namespace GameCenterStoreCpp

void GameCenterStore::Open(const std::string& path)
{
    // The path is set and the old players dropped before anything can fail. After a failed read
    // the store is therefore empty but bound to the new path, and the next change replaces that
    // file.
    m_Path = path;
    m_Players.clear();
    // With the error code, exists does not throw on a file system error; it returns false and the
    // path counts as missing.
    std::error_code missing;
    if (path.empty() || !std::filesystem::exists(path, missing))
        return; // nothing stored: an empty store
    // Binary mode keeps the bytes unconverted, so a reported parse offset matches the file.
    std::ifstream file(path, std::ios::binary);
    QUARN_FAIL_RETURN_VOID_IF(
        !file, Format("Could not read the game-service store '%s'; it starts empty", path.c_str()).c_str());
    std::ostringstream text;
    text << file.rdbuf();
    ReadText(text.str(), path.c_str());
}

// Replaces the players in memory only; nothing is written here, whether the text is accepted or
// refused.
bool GameCenterStore::ReadText(std::string_view text, const char* sourceName)
{
    const JsonTextFault fault = FindJsonTextFault(text);
    if (fault != JsonTextFault::None)
    {
        ErrorString(Format("The game-service store '%s' is unreadable (%s); it starts empty", sourceName,
                           DescribeJsonTextFault(fault))
                        .c_str());
        m_Players.clear();
        return false;
    }
    // A plain memory stream: rapidjson's encoded stream drops a byte-order mark's first bytes even when
    // the mark is cut short. Iterative: the checked depth bounds the document, not the parse.
    const std::string_view json = GameCenterStoreCpp::WithoutByteOrderMark(text);
    rapidjson::MemoryStream stream(json.data(), json.size());
    rapidjson::Document document;
    document.ParseStream<rapidjson::kParseIterativeFlag>(stream);
    // Filled apart from m_Players, so the players read before a problem turns up are discarded
    // with it.
    GameCenterStoreCpp::Players players;
    const char* problem = document.HasParseError() ? rapidjson::GetParseError_En(document.GetParseError())
                                                   : GameCenterStoreCpp::ReadPlayers(document, players);
    if (problem != nullptr)
    {
        // The offset counts from after a byte-order mark: a parse error at byte 13 of a marked
        // file is reported as 10. Problems of form carry no position and show 0.
        ErrorString(Format("The game-service store '%s' is unreadable (%s at offset %zu); it starts empty", sourceName,
                           problem, document.HasParseError() ? document.GetErrorOffset() : size_t(0))
                        .c_str());
        m_Players.clear();
        return false;
    }
    m_Players = std::move(players);
    return true;
}

// The maps are sorted, so equal contents give equal text. Both parts are written even when empty,
// which ReadPlayer accepts.
std::string GameCenterStore::WriteText() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("players");
    writer.StartObject();
    for (const auto& [id, player] : m_Players)
    {
        writer.Key(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
        writer.StartObject();
        writer.Key("achievements");
        writer.StartObject();
        for (const auto& [identifier, percent] : player.achievements)
        {
            writer.Key(identifier.c_str(), static_cast<rapidjson::SizeType>(identifier.size()));
            // Double refuses NaN and infinity and would leave the key without a value.
            // ReportProgress and ReadPlayer both keep progress within 0 to 100, so neither gets
            // here.
            writer.Double(static_cast<double>(percent));
        }
        writer.EndObject();
        writer.Key("scores");
        writer.StartObject();
        for (const auto& [leaderboard, score] : player.scores)
        {
            writer.Key(leaderboard.c_str(), static_cast<rapidjson::SizeType>(leaderboard.size()));
            writer.Int64(score);
        }
        writer.EndObject();
        writer.EndObject();
    }
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// True means memory changed, not that the file was written. With 40 stored, a report of 250 is
// kept as 100 and returns true; a later 90 returns false and writes nothing.
bool GameCenterStore::ReportProgress(const std::string& player, const std::string& identifier, float percent)
{
    // NaN reads as no progress; the service keeps percentages only.
    const float kept = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
    auto& achievements = m_Players[player].achievements;
    // emplace leaves an existing value alone and tells whether it added one. A first report is
    // thus stored and saved even at 0.
    auto [stored, added] = achievements.emplace(identifier, kept);
    if (!added && !(kept > stored->second))
        return false;
    stored->second = kept;
    Save();
    return true;
}

// Higher is better, and there is no lower limit: a first score of -5 is kept, then -7 or another
// -5 returns false without a write.
bool GameCenterStore::ReportScore(const std::string& player, const std::string& leaderboard, int64_t score)
{
    auto& scores = m_Players[player].scores;
    auto [stored, added] = scores.emplace(leaderboard, score);
    if (!added && score <= stored->second)
        return false;
    stored->second = score;
    Save();
    return true;
}

// Clears achievements only; the player's entry and scores stay. An unknown player, or one without
// progress, causes no write.
void GameCenterStore::ResetProgress(const std::string& player)
{
    auto found = m_Players.find(player);
    if (found == m_Players.end() || found->second.achievements.empty())
        return;
    found->second.achievements.clear();
    Save();
}

// Looks up with find, so asking about an unknown player adds no entry. The -1 lies outside the
// stored range and so differs from a stored 0.
float GameCenterStore::Progress(const std::string& player, const std::string& identifier) const
{
    auto found = m_Players.find(player);
    if (found == m_Players.end())
        return -1.0f;
    auto progress = found->second.achievements.find(identifier);
    return progress == found->second.achievements.end() ? -1.0f : progress->second;
}

// Each call writes all players, so its cost grows with the whole store and not with the change.
void GameCenterStore::Save() const
{
    if (m_Path.empty())
        return;
    const std::string text = WriteText();
    // A failed write reports itself and keeps the previous file; memory keeps the change.
    WriteFileAtomically(m_Path.c_str(), text.data(), text.size());
}
