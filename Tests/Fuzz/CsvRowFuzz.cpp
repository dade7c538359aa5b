// A CSV table's bytes from outside, read into header-named rows and every cell read through the typed
// row readers. Checks that nothing crashes or reads outside the bytes; that there are no more rows than
// records after the header, each on a later line than the one before; that every header name finds a
// cell or none; that a header naming a column twice gives no rows; that the flag reader always answers;
// that a failed number read leaves 0; that an integer read also reads as the same double; that a
// failed enumeration read leaves 0; and that a column the header lacks gives the default.
#include "Libraries/Plugins/Data/CsvRow.h"
#include "Libraries/Plugins/Data/CsvTable.h"
#include "Libraries/Plugins/Data/LineRecord.h"
#include "Libraries/Plugins/Data/TableRowReader.h"
#include "Packages/Veldtype/util/VLD_GenericHelpers.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using OstrevanPlugins::TableRowReader;
    GameFuzzSupport::StartOnce();
    LogCapture log;
    const OstrevanPlugins::CsvTable::Document document = OstrevanPlugins::CsvTable::Read(data, size);
    ScriptRuntime::Ref<System::Collections::Generic::List<OstrevanPlugins::CsvRow>> rows =
        OstrevanPlugins::CsvRow::ReadBytes(System::String::FromUtf8("fuzz.csv"), data, size);
    const size_t records = document.records.size();
    FUZZ_CHECK(static_cast<size_t>(rows->Count()) <= (records > 0 ? records - 1 : 0));
    if (records > 0)
    {
        const std::vector<std::string>& names = document.records.front().fields;
        const bool twice = std::set<std::string>(names.begin(), names.end()).size() != names.size();
        FUZZ_CHECK(!twice || rows->Count() == 0);
    }
    int32_t previous = 0;
    const ScriptRuntime::Ref<System::String> absent = System::String::FromUtf8("\x01 no such column");
    for (int32_t r = 0; r < rows->Count(); ++r)
    {
        const ScriptRuntime::Ref<OstrevanPlugins::CsvRow> row = (*rows)[r];
        FUZZ_CHECK(row->get_Line() > previous);
        previous = row->get_Line();
        const auto header = row->get_HeaderRecord();
        for (int32_t c = 0; c < header->Count(); ++c)
        {
            const ScriptRuntime::Ref<System::String> name = (*header)[c];
            ScriptRuntime::Ref<System::String> text;
            FUZZ_CHECK(TableRowReader::TryGetText(row, name, text) == static_cast<bool>(text));
            FUZZ_CHECK(!text || text->ToUtf8().size() <= 3 * size);
            bool flag = true;
            FUZZ_CHECK(TableRowReader::TryGetBool(row, name, flag));
            FUZZ_CHECK(!flag || text);
            int32_t integer = -1;
            double number = -1;
            float single = -1;
            const bool readInteger = TableRowReader::TryGetInt(row, name, integer);
            const bool readNumber = TableRowReader::TryGetDouble(row, name, number);
            FUZZ_CHECK(readInteger || integer == 0);
            FUZZ_CHECK(readNumber || number == 0);
            FUZZ_CHECK(TableRowReader::TryGetFloat(row, name, single) == readNumber);
            FUZZ_CHECK(!readInteger || (readNumber && number == static_cast<double>(integer)));
            double value = -1;
            FUZZ_CHECK(TableRowReader::TryGetDoubleOr(row, name, value, 7.0) == readNumber);
            int64_t wide = -1;
            TableRowReader::TryGetValue(row, name, wide);
            OstrevanPlugins::LineRecordKind kind = OstrevanPlugins::LineRecordKind::Point;
            FUZZ_CHECK(Veldtype::TryGetEnum(row, name, kind) || kind == OstrevanPlugins::LineRecordKind{});
        }
        double value = -1;
        FUZZ_CHECK(!TableRowReader::TryGetDoubleOr(row, absent, value, 7.0) && value == 7.0);
    }
    return 0;
}
