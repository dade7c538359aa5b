#include "Game/Tutorials/GameTables.h"

#include "Libraries/Plugins/Data/CsvTable.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/TextAsset.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace Brenvik
{
using System::Collections::Generic::List;

namespace
{
constexpr size_t kColumnCount = std::size(GameTables::kColumns);
constexpr size_t kNoColumn = static_cast<size_t>(-1);
// Indices into GameTables::kColumns.
enum Column : size_t
{
    kLabel,
    kCommand,
    kArgument,
    kDescription,
    kVoice,
    kWaitEvent,
    kCondition,
    kPlatforms,
};

std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Whether every ';'-separated number parses; empty pieces are skipped.
bool ReadPlatforms(std::string_view text, List<int32_t>& platforms, std::string& bad)
{
    while (true)
    {
        const size_t end = text.find(GameTables::kPlatformSeparator);
        const std::string_view piece = Trimmed(text.substr(0, end));
        if (!piece.empty())
        {
            int32_t value = 0;
            const auto [rest, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
            if (error != std::errc() || rest != piece.data() + piece.size())
            {
                bad = piece;
                return false;
            }
            platforms.Add(value);
        }
        if (end == std::string_view::npos)
            return true;
        text.remove_prefix(end + 1);
    }
}

void LogError(const Ref<System::String>& fileName, const std::string& message)
{
    QuarnEngine::Debug::LogError(
        System::String::FromUtf8("Tutorial table '" + (fileName ? fileName->ToUtf8() : std::string()) + "'" + message));
}
} // namespace

Ref<List<TutorialRow>> GameTables::get_TutorialRows()
{
    if (tutorialRows)
        return tutorialRows;
    if (!tutorialTable)
    {
        tutorialRows = ScriptRuntime::New<List<TutorialRow>>();
        return tutorialRows;
    }
    Ref<System::Array<uint8_t>> bytes = tutorialTable->get_bytes();
    tutorialRows = ReadTutorialRows(tutorialTable->get_name(), bytes->Length() > 0 ? &(*bytes)[0] : nullptr,
                                    static_cast<size_t>(bytes->Length()));
    return tutorialRows;
}

Ref<List<TutorialRow>> GameTables::ReadTutorialRows(Ref<System::String> fileName, const uint8_t* bytes, size_t size)
{
    Ref<List<TutorialRow>> rows = ScriptRuntime::New<List<TutorialRow>>();
    const OstrevanPlugins::CsvTable::Document document = OstrevanPlugins::CsvTable::Read(bytes, size);
    size_t broken = 0;
    auto logBrokenBefore = [&](int32_t line) {
        for (; broken < document.brokenLines.size() && (line == 0 || document.brokenLines[broken] < line); ++broken)
            LogError(fileName, ", line " + std::to_string(document.brokenLines[broken]) + ": broken quoting, row skipped");
    };
    if (document.records.empty())
    {
        logBrokenBefore(0);
        return rows;
    }

    std::array<size_t, kColumnCount> columns;
    columns.fill(kNoColumn);
    const std::vector<std::string>& header = document.records.front().fields;
    for (size_t field = 0; field < header.size(); ++field)
        for (size_t column = 0; column < kColumnCount; ++column)
            if (columns[column] == kNoColumn && Trimmed(header[field]) == kColumns[column])
                columns[column] = field;
    std::string missing;
    for (size_t column = 0; column < kColumnCount; ++column)
        if (columns[column] == kNoColumn)
            missing += std::string(missing.empty() ? "" : ", ") + kColumns[column];
    if (!missing.empty())
    {
        LogError(fileName, ": no column " + missing + "; the table is not read");
        return rows;
    }

    auto field = [](const OstrevanPlugins::CsvTable::Record& record, size_t index) -> Ref<System::String> {
        return index < record.fields.size() ? System::String::FromUtf8(record.fields[index]) : System::String::Empty();
    };
    for (size_t r = 1; r < document.records.size(); ++r)
    {
        const OstrevanPlugins::CsvTable::Record& record = document.records[r];
        logBrokenBefore(record.line);
        Ref<TutorialRow> row = ScriptRuntime::New<TutorialRow>();
        const size_t platforms = columns[kPlatforms];
        std::string bad;
        if (platforms < record.fields.size() && !ReadPlatforms(record.fields[platforms], *row->Platforms, bad))
        {
            LogError(fileName, ", line " + std::to_string(record.line) + ": platform '" + bad +
                                   "' is not a number, row skipped");
            continue;
        }
        row->Label = field(record, columns[kLabel]);
        row->Command = field(record, columns[kCommand]);
        row->Argument = field(record, columns[kArgument]);
        row->Description = field(record, columns[kDescription]);
        row->Voice = field(record, columns[kVoice]);
        row->WaitEvent = field(record, columns[kWaitEvent]);
        row->Condition = field(record, columns[kCondition]);
        rows->Add(row);
    }
    logBrokenBefore(0);
    return rows;
}
} // namespace Brenvik
