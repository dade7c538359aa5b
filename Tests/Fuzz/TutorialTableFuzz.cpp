// A tutorial table's CSV bytes from outside: split into records, read into tutorial rows. Checks that
// nothing crashes or reads outside the bytes; that records and broken rows come in line order, each
// line within the text; that no field holds more bytes than the text; and that the rows read are no
// more than the records after the header.
#include "Game/Session/CsvTable.h"
#include "Game/Session/GameTables.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameFuzzSupport::StartOnce();
    const Brenvik::CsvTable::Document document = Brenvik::CsvTable::Read(data, size);
    const int32_t lines = static_cast<int32_t>(std::count(data, data + size, '\n')) + 1;
    int32_t previous = 0;
    for (const Brenvik::CsvTable::Record& record : document.records)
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
    return 0;
}
