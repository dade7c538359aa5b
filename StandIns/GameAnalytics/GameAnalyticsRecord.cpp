/*
 * Turns the calls made on the fake SDK into an ordered log, in memory and on disk. TextField,
 * NumberField, IntegerField and FlagField fix a value's JSON form when the field is made, so
 * JsonLine only has to lay an entry out. Initialize, Event, SetManualSessionHandling and
 * EndSession stamp an entry with the session open at that moment, and all of them end in Append.
 * File trouble never stops a call: it sets a flag that the caller collects afterwards.
 */
#include "StandIns/GameAnalytics/GameAnalyticsRecord.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace GameAnalyticsRecordCpp
{
// Escaping turns a line break inside a text into \n, so an entry stays on one line.
std::string JsonLine(const GameAnalyticsEntry& entry)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("kind");
    writer.String(entry.kind.c_str(), static_cast<rapidjson::SizeType>(entry.kind.size()));
    writer.Key("session");
    writer.Int(entry.session);
    for (const GameAnalyticsField& field : entry.fields)
    {
        writer.Key(field.name.c_str(), static_cast<rapidjson::SizeType>(field.name.size()));
        // Text without isText goes out unquoted and unchecked, so it must already be valid JSON,
        // as the number and flag helpers make it.
        if (field.isText)
            writer.String(field.text.c_str(), static_cast<rapidjson::SizeType>(field.text.size()));
        else
            writer.RawValue(field.text.c_str(), field.text.size(), rapidjson::kNumberType);
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// Every folder on the way to the file; false when one cannot be made.
bool MakeParentFolders(const std::string& file)
{
    // Starting at 1 skips the root slash, whose prefix would be an empty path. For
    // /a/b/events.jsonl this makes /a, then /a/b.
    for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1))
        if (mkdir(file.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    return true;
}
} // namespace GameAnalyticsRecordCpp

std::string GameAnalyticsEntry::Field(const std::string& name) const
{
    for (const GameAnalyticsField& field : fields)
        if (field.name == name)
            return field.text;
    return "";
}

bool GameAnalyticsEntry::Has(const std::string& name) const
{
    for (const GameAnalyticsField& field : fields)
        if (field.name == name)
            return true;
    return false;
}

GameAnalyticsRecord& GameAnalyticsRecord::Get()
{
    static GameAnalyticsRecord s_Record;
    return s_Record;
}

void GameAnalyticsRecord::Initialize(std::vector<GameAnalyticsField> fields)
{
    m_Initialized = true;
    // Appended before the session opens, so a first initialisation carries session 0 and
    // session_start then carries 1. Manual handling does not hold this session back.
    Append(GameAnalyticsEntry{"initialize", std::move(fields), m_SessionOpen ? m_Session : 0});
    if (!m_SessionOpen)
        OpenSession();
}

void GameAnalyticsRecord::Event(const char* kind, std::vector<GameAnalyticsField> fields)
{
    // With no session opened here, the entry below gets session 0.
    if (!m_SessionOpen && !m_Manual && m_Initialized)
        OpenSession();
    Append(GameAnalyticsEntry{kind, std::move(fields), m_SessionOpen ? m_Session : 0});
}

void GameAnalyticsRecord::SetManualSessionHandling(bool enabled)
{
    m_Manual = enabled;
    Append(GameAnalyticsEntry{"manual_session_handling", {FlagField("enabled", enabled)}, m_SessionOpen ? m_Session : 0});
}

void GameAnalyticsRecord::EndSession()
{
    if (!m_SessionOpen)
        return;
    Append(GameAnalyticsEntry{"session_end", {}, m_Session});
    m_SessionOpen = false;
}

void GameAnalyticsRecord::OpenSession()
{
    ++m_Session;
    m_SessionOpen = true;
    Append(GameAnalyticsEntry{"session_start", {}, m_Session});
}

void GameAnalyticsRecord::Append(GameAnalyticsEntry entry)
{
    if (!m_File.empty())
    {
        const std::string line = GameAnalyticsRecordCpp::JsonLine(entry);
        FILE* file = GameAnalyticsRecordCpp::MakeParentFolders(m_File) ? fopen(m_File.c_str(), "a") : nullptr;
        const bool written = file != nullptr && fwrite(line.data(), 1, line.size(), file) == line.size();
        // fwrite may only have filled the buffer, so a full disk can first show up at fclose.
        if (file != nullptr && fclose(file) != 0)
            m_WriteFailed = true;
        if (!written)
            m_WriteFailed = true;
    }
    // Comes last because it moves the entry that JsonLine reads.
    m_Entries.push_back(std::move(entry));
}

bool GameAnalyticsRecord::TakeWriteFailure()
{
    if (!m_WriteFailed || m_WriteFailureTaken)
        return false;
    m_WriteFailureTaken = true;
    return true;
}

bool GameAnalyticsRecord::TakeMissingFile()
{
    if (!m_File.empty() || m_MissingFileTaken)
        return false;
    m_MissingFileTaken = true;
    return true;
}

void GameAnalyticsRecord::Reset()
{
    *this = GameAnalyticsRecord();
}

GameAnalyticsField TextField(const char* name, const std::string& text)
{
    return GameAnalyticsField{name, text, true};
}

GameAnalyticsField NumberField(const char* name, double value)
{
    // Nine significant digits bring any float back exactly: 2.0f gives 2 and 0.1f gives
    // 0.100000001.
    if (!std::isfinite(value))
        return GameAnalyticsField{name, "null", false}; // JSON has no NaN or infinity
    char text[32];
    snprintf(text, sizeof text, "%.9g", value);
    return GameAnalyticsField{name, text, false};
}

GameAnalyticsField IntegerField(const char* name, int64_t value)
{
    return GameAnalyticsField{name, std::to_string(value), false};
}

GameAnalyticsField FlagField(const char* name, bool value)
{
    return GameAnalyticsField{name, value ? "true" : "false", false};
}
