// The table data's CSV bytes from outside, read as each of its three tables. Checks that nothing crashes
// or reads outside the bytes; that the rows called back are no more than the records after the header;
// that a record's tags are no more than its bytes allow (one more than the text's separators); and that
// a detail's kinds are no more than the text's commas plus one, each a known kind.
#include "Game/BuildingInput/Tables/DetailRecord.h"
#include "Game/BuildingInput/Tables/TableData.h"
#include "Game/BuildingInput/Tables/TableRecord.h"
#include "Game/BuildingInput/Tables/TableRow.h"
#include "Libraries/Plugins/Data/CsvTable.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameFuzzSupport::StartOnce();
    const OstrevanPlugins::CsvTable::Document document = OstrevanPlugins::CsvTable::Read(data, size);
    const int32_t records = static_cast<int32_t>(document.records.size());
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int32_t separators = static_cast<int32_t>(std::count(text.begin(), text.end(), Brenvik::TableData::kTagSeparator));
    const int32_t commas = static_cast<int32_t>(std::count(text.begin(), text.end(), Brenvik::TableData::kKindSeparator));

    LogCapture log;
    int32_t rows = 0;
    Brenvik::TableData::ReadCsv(data, size, [&](const Brenvik::TableRow& row) {
        ++rows;
        if (ScriptRuntime::Ref<Brenvik::TableRecord> record = Brenvik::TableData::ParseRecord(row))
            FUZZ_CHECK(record->tags->Count() <= separators + 1);
    });
    FUZZ_CHECK(rows <= std::max<int32_t>(0, records - 1));
    rows = 0;
    Brenvik::TableData::ReadCsv(data, size, [&](const Brenvik::TableRow& row) {
        ++rows;
        FUZZ_CHECK(Brenvik::TableData::ParsePair(row));
    });
    FUZZ_CHECK(rows <= std::max<int32_t>(0, records - 1));
    Brenvik::TableData::ReadCsv(data, size, [&](const Brenvik::TableRow& row) {
        ScriptRuntime::Ref<Brenvik::DetailRecord> detail = Brenvik::TableData::ParseDetail(row);
        if (!detail->kinds)
            return;
        FUZZ_CHECK(detail->kinds->Count() <= commas + 1);
        for (int32_t i = 0; i < detail->kinds->Count(); ++i)
        {
            const int32_t kind = static_cast<int32_t>((*detail->kinds)[i]);
            FUZZ_CHECK(kind >= static_cast<int32_t>(Brenvik::DetailKind::A) &&
                       kind <= static_cast<int32_t>(Brenvik::DetailKind::C));
        }
    });
    return 0;
}
