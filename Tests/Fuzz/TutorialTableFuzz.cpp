// A tutorial table's CSV bytes from outside: split into records, read into tutorial rows, cut into
// tutorial blocks, and the whole text read as one condition list. Checks that nothing crashes or reads
// outside the bytes; that records and broken rows come in line order, each line within the text; that
// no field holds more bytes than the text; that the rows read are no more than the records after the
// header and the steps no more than the rows; and that a condition list has one condition a comma, no
// event name holding a blank, a comma or a colon.
#include "Game/Saves/NamedFlagStore.h"
#include "Game/Tutorials/Definitions/TutorialBlock.h"
#include "Game/Tutorials/Definitions/TutorialCondition.h"
#include "Game/Tutorials/Definitions/TutorialDefinitions.h"
#include "Game/Tutorials/GameTables.h"
#include "Libraries/Plugins/Data/CsvTable.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <algorithm>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameFuzzSupport::StartOnce();
    const OstrevanPlugins::CsvTable::Document document = OstrevanPlugins::CsvTable::Read(data, size);
    // Lines end in LF, CRLF or a CR alone.
    int32_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n')) ? 1 : 0;
    int32_t previous = 0;
    for (const OstrevanPlugins::CsvTable::Record& record : document.records)
    {
        FUZZ_CHECK(record.line > previous && record.line <= lines);
        previous = record.line;
        size_t bytes = 0;
        for (const std::string& field : record.fields)
            bytes += field.size();
        FUZZ_CHECK(bytes <= size);
    }
    FUZZ_CHECK(std::is_sorted(document.brokenLines.begin(), document.brokenLines.end()));
    for (int32_t line : document.brokenLines)
        FUZZ_CHECK(line >= 1 && line <= lines);

    LogCapture log;
    ScriptRuntime::Ref<System::Collections::Generic::List<Brenvik::TutorialRow>> rows =
        Brenvik::GameTables::ReadTutorialRows(System::String::FromUtf8("fuzz.csv"), data, size);
    FUZZ_CHECK(rows->Count() <= std::max<int32_t>(0, static_cast<int32_t>(document.records.size()) - 1));

    using Blocks = System::Collections::Generic::Dictionary<System::String, Brenvik::TutorialBlock>;
    ScriptRuntime::Ref<Blocks> blocks = ScriptRuntime::New<Blocks>();
    Brenvik::TutorialDefinitions::LoadDefinitions(rows, blocks, ScriptRuntime::Ref<Brenvik::NamedFlagStore>());
    int32_t steps = 0;
    for (const auto& entry : *blocks)
        steps += entry.get_Value()->Steps->Count();
    FUZZ_CHECK(steps <= rows->Count());

    const ScriptRuntime::Ref<System::String> text =
        System::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    using Conditions = System::Collections::Generic::List<Brenvik::TutorialCondition>;
    ScriptRuntime::Ref<Conditions> conditions = ScriptRuntime::New<Conditions>();
    Brenvik::TutorialDefinitions::ParseConditionList(text, conditions);
    int32_t commas = 0;
    bool blank = true;
    for (char16_t unit : text->View())
    {
        commas += unit == u',' ? 1 : 0;
        blank = blank && unit == u' ';
    }
    FUZZ_CHECK(conditions->Count() == (blank ? 0 : commas + 1));
    for (int32_t i = 0; i < conditions->Count(); ++i)
    {
        const std::u16string_view name = (*conditions)[i]->EventName->View();
        FUZZ_CHECK(name.find_first_of(u" ,:") == std::u16string_view::npos);
    }
    return 0;
}
