#include "Game/BuildingInput/Tables/TableData.h"

#include "Game/BuildingInput/Tables/FlaggedRecord.h"
#include "Game/BuildingInput/Tables/PlainRecord.h"
#include "Libraries/Plugins/Data/CsvTable.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Screen.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <array>
#include <string_view>

namespace Brenvik
{
using System::Collections::Generic::List;

namespace
{
struct ScreenSize
{
    int32_t width;
    int32_t height;
};
// Screens whose notch the safe area does not always report.
constexpr std::array<ScreenSize, 3> kNotchedScreens{{{2436, 1125}, {2688, 1242}, {1792, 828}}};

constexpr std::array<const char*, 3> kTextColumns{"Name", "TextA", "TextB"};
constexpr const char* kTagsColumn = "Tags";
constexpr std::array<const char*, 2> kPairColumns{"First", "Second"};
constexpr std::array<const char*, 7> kDetailColumns{"DetailA", "DetailB", "DetailC", "DetailD",
                                                    "DetailE", "DetailF", "DetailG"};
constexpr const char* kKindsColumn = "Kinds";
constexpr std::array<const char*, 3> kDetailKindNames{"A", "B", "C"};

std::string_view TrimmedField(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void LogError(const std::string& text)
{
    QuarnEngine::Debug::LogError(System::String::FromUtf8(text));
}

std::string Describe(const ScriptRuntime::ManagedException& failure)
{
    Ref<System::String> message = failure.Get() ? failure.Get()->ToString() : Ref<System::String>();
    return message ? message->ToUtf8() : std::string("unknown failure");
}

void ReadBase(const TableRow& row, TableRecord& record)
{
    record.name = row.Field(kTextColumns[0]);
    record.textA = row.Field(kTextColumns[1]);
    record.textB = row.Field(kTextColumns[2]);
    record.tags = ScriptRuntime::New<List<System::String>>();
    const Ref<System::String> tags = row.Field(kTagsColumn);
    if (!tags || tags->GetLength() == 0)
        return;
    const std::string whole = tags->ToUtf8();
    std::string_view text = whole;
    while (true)
    {
        const size_t end = text.find(TableData::kTagSeparator);
        record.tags->Add(System::String::FromUtf8(std::string(text.substr(0, end))));
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

DetailKind ParseKind(std::string_view name)
{
    for (size_t i = 0; i < kDetailKindNames.size(); ++i)
        if (name == kDetailKindNames[i])
            return static_cast<DetailKind>(i);
    ScriptRuntime::RaiseNew<System::ArgumentException>("'" + std::string(name) + "' is not a detail kind");
}
} // namespace

void TableData::Ctor()
{
    flag = true;
    Ostrevan::Singleton<TableData>::Ctor();
}

Ref<System::Object> TableData::OnInitialize()
{
    const Ref<System::String> product = QuarnEngine::Application::get_productName();
    QuarnEngine::Debug::Log(System::String::FromUtf8((product ? product->ToUtf8() : std::string()) +
                                                     " table data: " + (label ? label->ToUtf8() : std::string())));
    Ref<System::Object> base = Ostrevan::Singleton<TableData>::OnInitialize();
    ReadTables();
    return base;
}

void TableData::ReadTables()
{
    records = ScriptRuntime::New<List<TableRecord>>();
    pairs = ScriptRuntime::New<List<PairRecord>>();
    details = ScriptRuntime::New<List<DetailRecord>>();
    // A missing asset ends the reading: the tables after it stay empty.
    const std::array<std::pair<Ref<QuarnEngine::TextAsset>, RowCallback>, 3> tables{{
        {recordsAsset,
         [this](const TableRow& row) {
             Ref<TableRecord> record = ParseRecord(row);
             if (record && !(record->name && record->name->GetLength() == 0))
                 records->Add(record);
         }},
        {pairsAsset, [this](const TableRow& row) { pairs->Add(ParsePair(row)); }},
        {detailsAsset, [this](const TableRow& row) { details->Add(ParseDetail(row)); }},
    }};
    for (const auto& [asset, callback] : tables)
    {
        if (!asset)
        {
            LogError("Table data: a table asset is missing; it and the tables after it are not read");
            return;
        }
        ParseAsset(asset, callback);
    }
}

bool TableData::ScreenHasCutout()
{
    return HasCutout(QuarnEngine::Screen::get_width(), QuarnEngine::Screen::get_height(),
                     QuarnEngine::Screen::get_safeArea());
}

bool TableData::HasCutout(int32_t width, int32_t height, QuarnEngine::Rect safeArea)
{
    for (const ScreenSize& notched : kNotchedScreens)
        if (width == notched.width && height == notched.height)
            return true;
    return safeArea.get_width() != static_cast<float>(width) || safeArea.get_height() != static_cast<float>(height);
}

void TableData::ParseAsset(const Ref<QuarnEngine::TextAsset>& asset, const RowCallback& callback)
{
    if (!asset)
        ScriptRuntime::ThrowNullReference("no text asset");
    Ref<System::Array<uint8_t>> bytes = asset->get_bytes();
    const size_t size = bytes ? static_cast<size_t>(bytes->Length()) : 0;
    try
    {
        ReadCsv(size > 0 ? &(*bytes)[0] : nullptr, size, callback);
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        const Ref<System::String> name = asset->get_name();
        LogError("Table data: reading '" + (name ? name->ToUtf8() : std::string()) + "' failed: " + Describe(failure));
    }
}

void TableData::ReadCsv(const uint8_t* bytes, size_t size, const RowCallback& callback)
{
    const OstrevanPlugins::CsvTable::Document document = OstrevanPlugins::CsvTable::Read(bytes, size);
    // A broken record ends the table: the rows after it are not read.
    const int32_t brokenLine = document.brokenLines.empty() ? 0 : document.brokenLines.front();
    const auto endsAtBrokenLine = [brokenLine](const OstrevanPlugins::CsvTable::Record* record) {
        if (brokenLine == 0 || (record && record->line < brokenLine))
            return false;
        LogError("Table data: line " + std::to_string(brokenLine) + " does not parse; the table ends there");
        return true;
    };
    if (document.records.empty())
    {
        endsAtBrokenLine(nullptr);
        return;
    }
    if (endsAtBrokenLine(&document.records.front()))
        return;
    const std::vector<std::string>& header = document.records.front().fields;
    try
    {
        for (size_t r = 1; r < document.records.size(); ++r)
        {
            if (endsAtBrokenLine(&document.records[r]))
                return;
            callback(TableRow(header, document.records[r].fields));
        }
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        LogError("Table data: a row failed, the table ends there: " + Describe(failure));
    }
}

Ref<TableRecord> TableData::ParseRecord(const TableRow& row)
{
    const Ref<System::String> kindText = row.Field(kKindColumn);
    const std::string kind = kindText ? kindText->ToUtf8() : std::string();
    if (kind == kFlaggedKind || kind == kAlternateKind)
    {
        Ref<FlaggedRecord> record = ScriptRuntime::New<FlaggedRecord>();
        ReadBase(row, *record);
        const Ref<System::String> active = row.Field(kActiveColumn);
        if (!active)
            ScriptRuntime::ThrowNullReference("no Active column");
        record->active = !TrimmedField(active->ToUtf8()).empty();
        record->variant = kind == kFlaggedKind ? 0 : 1;
        return record->active ? Ref<TableRecord>(record) : Ref<TableRecord>();
    }
    if (kind == kPlainKind)
    {
        Ref<PlainRecord> record = ScriptRuntime::New<PlainRecord>();
        ReadBase(row, *record);
        return record;
    }
    QuarnEngine::Debug::Log(System::String::FromUtf8("Table data: skipped a row of kind '" + kind + "'"));
    return {};
}

Ref<PairRecord> TableData::ParsePair(const TableRow& row)
{
    Ref<PairRecord> record = ScriptRuntime::New<PairRecord>();
    record->first = row.Field(kPairColumns[0]);
    record->second = row.Field(kPairColumns[1]);
    return record;
}

Ref<DetailRecord> TableData::ParseDetail(const TableRow& row)
{
    Ref<DetailRecord> record = ScriptRuntime::New<DetailRecord>();
    Ref<System::String>* texts[] = {&record->textA, &record->textB, &record->textC, &record->textD,
                                    &record->textE, &record->textF, &record->textG};
    for (size_t i = 0; i < kDetailColumns.size(); ++i)
        *texts[i] = row.Field(kDetailColumns[i]);
    const Ref<System::String> kinds = row.Field(kKindsColumn);
    if (!kinds)
        return record;
    record->kinds = ScriptRuntime::New<List<DetailKind>>();
    const std::string whole = kinds->ToUtf8();
    std::string_view text = whole;
    while (true)
    {
        const size_t end = text.find(kKindSeparator);
        const std::string_view piece = TrimmedField(text.substr(0, end));
        if (!piece.empty())
            record->kinds->Add(ParseKind(piece));
        if (end == std::string_view::npos)
            return record;
        text.remove_prefix(end + 1);
    }
}
} // namespace Brenvik
