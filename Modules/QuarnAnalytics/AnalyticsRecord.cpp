/*
 * Keeps accepted analytics events in memory and mirrors them to a text file, one JSON object per
 * line. The free functions at the end build values whose text is either plain text or ready-made
 * JSON, and the line writer depends on that distinction. A caller asks Admit first and then hands
 * the entry to Append, which settles the file path on first use, writes the line and stores the
 * entry. A failed write costs only the file line; it is latched for the caller to collect once.
 */
#include "Modules/QuarnAnalytics/AnalyticsRecord.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace AnalyticsRecordCpp
{
// A custom entry "level" with the text a = x and the number n = 2.5 becomes
// {"kind":"custom","name":"level","values":{"a":"x","n":2.5}} and a newline. An empty name leaves
// its key out, while "values" is written even when it has no members.
std::string JsonLine(const AnalyticsEntry& entry)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("kind");
    writer.String(entry.kind.c_str(), static_cast<rapidjson::SizeType>(entry.kind.size()));
    if (!entry.name.empty())
    {
        writer.Key("name");
        writer.String(entry.name.c_str(), static_cast<rapidjson::SizeType>(entry.name.size()));
    }
    writer.Key("values");
    writer.StartObject();
    for (const AnalyticsValue& value : entry.values)
    {
        writer.Key(value.key.c_str(), static_cast<rapidjson::SizeType>(value.key.size()));
        // Text is quoted and escaped; anything else is already JSON (2.5, true, null) and goes out
        // raw, since quoting would turn it into a string.
        if (value.isText)
            writer.String(value.text.c_str(), static_cast<rapidjson::SizeType>(value.text.size()));
        else
            writer.RawValue(value.text.c_str(), value.text.size(), rapidjson::kNumberType);
    }
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool AppendLine(const std::string& path, const std::string& line)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // The error code decides, because create_directories also returns false when the folder
    // already exists.
    if (error)
        return false;
    FILE* file = fopen(path.c_str(), "a");
    if (file == nullptr)
        return false;
    const bool written = fwrite(line.data(), 1, line.size(), file) == line.size();
    // fclose stands first so that the file is closed even after a short write, and because
    // buffered data may fail only when it is flushed there.
    return fclose(file) == 0 && written;
}
} // namespace AnalyticsRecordCpp

std::string AnalyticsEntry::Value(const std::string& key) const
{
    for (const AnalyticsValue& value : values)
        if (value.key == key)
            return value.text;
    return "";
}

bool AnalyticsEntry::Has(const std::string& key) const
{
    for (const AnalyticsValue& value : values)
        if (value.key == key)
            return true;
    return false;
}

AnalyticsRecord& AnalyticsRecord::Get()
{
    static AnalyticsRecord s_Record;
    return s_Record;
}

void AnalyticsRecord::SetFile(std::string path)
{
    m_File = std::move(path);
    m_FileChosen = true;
}

// The order sets the answer: an uninitialised service reports NotInitialized even when it is also
// disabled.
AnalyticsResultCode AnalyticsRecord::Admit() const
{
    if (!m_Initialized)
        return AnalyticsResultCode::NotInitialized;
    if (!m_Enabled || m_OptedOut)
        return AnalyticsResultCode::AnalyticsDisabled;
    return AnalyticsResultCode::Ok;
}

// The Documents folder is asked for on the first entry: the player has set its folders by then.
void AnalyticsRecord::ChooseDefaultFile()
{
    // Without a folder the path becomes empty, which still counts as chosen: the record stays in
    // memory and the folder is not asked for again.
    const char* documents = DocumentsFolderPath();
    SetFile(documents != nullptr && documents[0] != '\0' ? std::string(documents) + "/Analytics/events.jsonl"
                                                         : std::string());
}

void AnalyticsRecord::Append(AnalyticsEntry entry)
{
    if (!m_FileChosen)
        ChooseDefaultFile();
    // The line must be built before the entry is moved into the list below.
    if (!m_File.empty() && !AnalyticsRecordCpp::AppendLine(m_File, AnalyticsRecordCpp::JsonLine(entry)))
        m_WriteFailed = true;
    m_Entries.push_back(std::move(entry));
}

bool AnalyticsRecord::TakeWriteFailure()
{
    if (!m_WriteFailed || m_WriteFailureTaken)
        return false;
    m_WriteFailureTaken = true;
    return true;
}

void AnalyticsRecord::Reset()
{
    *this = AnalyticsRecord();
    // A fresh record has no file chosen, so the next Append would pick the Documents file;
    // choosing an empty path prevents that.
    SetFile(std::string());
}

AnalyticsValue AnalyticsText(std::string key, std::string text)
{
    return AnalyticsValue{std::move(key), std::move(text), true};
}

AnalyticsValue AnalyticsNumber(std::string key, double value)
{
    if (!std::isfinite(value))
        return AnalyticsValue{std::move(key), "null", false};
    // The longest shortest-form double takes 24 characters, such as -2.2250738585072014e-308, so
    // the conversion cannot run out of room.
    char text[32];
    // The shortest text that reads back as the same double: 2.5 stays "2.5".
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return AnalyticsValue{std::move(key), std::string(text, end.ptr), false};
}

AnalyticsValue AnalyticsInteger(std::string key, int64_t value)
{
    return AnalyticsValue{std::move(key), std::to_string(value), false};
}

AnalyticsValue AnalyticsUnsigned(std::string key, uint64_t value)
{
    return AnalyticsValue{std::move(key), std::to_string(value), false};
}

AnalyticsValue AnalyticsFlag(std::string key, bool value)
{
    return AnalyticsValue{std::move(key), value ? "true" : "false", false};
}
