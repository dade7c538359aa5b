/*
 * Reads the tutorial table's CSV bytes into rows on first use and hands out the same list
 * afterwards. ReadTutorialRows splits the bytes into records, finds the place of each required
 * column in the header record, and builds a row from each later record that can be read. Lines
 * with broken quoting are logged as the records after them are reached, so their errors mix with
 * those of the rows in reading order.
 */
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
    // The enumerators count the entries of kColumns from 0, so both lists must keep the same
    // order.
    kLabel,
    kCommand,
    kArgument,
    kDescription,
    kVoice,
    kWaitEvent,
    kCondition,
    kPlatforms,
};

// The carriage return is trimmed as well as blanks and tabs; a text of nothing else gives an empty
// view.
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
        // "1; 2;;3" gives 1, 2 and 3.
        const size_t end = text.find(GameTables::kPlatformSeparator);
        const std::string_view piece = Trimmed(text.substr(0, end));
        if (!piece.empty())
        {
            int32_t value = 0;
            const auto [rest, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
            // The whole piece must be one number that fits: "7x" fails because the x is left over.
            // Numbers before it are already in the list, so the caller has to drop the row.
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
    // Rows given through set_TutorialRows return here as well, and the asset is then not read;
    // setting null makes the next call read it.
    if (tutorialRows)
        return tutorialRows;
    if (!tutorialTable)
    {
        tutorialRows = ScriptRuntime::New<List<TutorialRow>>();
        return tutorialRows;
    }
    Ref<System::Array<uint8_t>> bytes = tutorialTable->get_bytes();
    // An empty array has no element 0 to take the address of, so it is passed as null with size 0.
    tutorialRows = ReadTutorialRows(tutorialTable->get_name(), bytes->Length() > 0 ? &(*bytes)[0] : nullptr,
                                    static_cast<size_t>(bytes->Length()));
    return tutorialRows;
}

Ref<List<TutorialRow>> GameTables::ReadTutorialRows(Ref<System::String> fileName, const uint8_t* bytes, size_t size)
{
    // The fields are views into the document's one buffer: each becomes its script string straight from
    // its bytes, and the rows' list is sized once for every record.
    const OstrevanPlugins::CsvTable::FlatDocument document = OstrevanPlugins::CsvTable::ReadFlat(bytes, size);
    // The header record makes no row. The test for empty keeps 0 - 1 from wrapping round in the
    // unsigned size.
    Ref<List<TutorialRow>> rows = ScriptRuntime::New<List<TutorialRow>>(
        static_cast<int32_t>(document.records.empty() ? 0 : document.records.size() - 1));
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
    const OstrevanPlugins::CsvTable::FlatRecord& header = document.records.front();
    // Header names are trimmed and compared case-sensitively; if a name occurs twice, its first
    // field is used.
    for (size_t field = 0; field < header.fieldCount; ++field)
        for (size_t column = 0; column < kColumnCount; ++column)
            if (columns[column] == kNoColumn && Trimmed(document.Field(header, field)) == kColumns[column])
                columns[column] = field;
    // All missing names are gathered first, so that one error can list them.
    std::string missing;
    for (size_t column = 0; column < kColumnCount; ++column)
        if (columns[column] == kNoColumn)
            missing += std::string(missing.empty() ? "" : ", ") + kColumns[column];
    if (!missing.empty())
    {
        LogError(fileName, ": no column " + missing + "; the table is not read");
        return rows;
    }

    // An empty field, or one past the row's last, is the one empty string.
    auto field = [&document](const OstrevanPlugins::CsvTable::FlatRecord& record, size_t index) -> Ref<System::String> {
        const std::string_view text = document.Field(record, index);
        return text.empty() ? System::String::Empty() : System::String::FromUtf8(text);
    };
    for (size_t r = 1; r < document.records.size(); ++r)
    {
        const OstrevanPlugins::CsvTable::FlatRecord& record = document.records[r];
        logBrokenBefore(record.line);
        Ref<TutorialRow> row = ScriptRuntime::New<TutorialRow>();
        const size_t platforms = columns[kPlatforms];
        std::string bad;
        // A record too short to reach this column keeps its empty list, the same as an empty
        // field.
        if (platforms < record.fieldCount && !ReadPlatforms(document.Field(record, platforms), *row->Platforms, bad))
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
    // Broken lines after the last record have no later record to trigger their errors.
    logBrokenBefore(0);
    return rows;
}
} // namespace Brenvik
