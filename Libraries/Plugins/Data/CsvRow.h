#pragma once
// CsvRow: one record of a CSV table whose first record names the columns, read through CsvTable. A cell
// is found by its column's name (compared exactly); a name the header lacks, or a column the row stops
// short of, gives none. A header naming a column twice refuses the table with one error naming the file
// and the column, and nothing is read; a record that does not parse is left out with an error naming the
// file and its line. Main thread.
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

class CsvRow : public System::Object
{
    SCRIPT_CLASS(CsvRow, System::Object)

public:
    // The header's column names in order (shared by every row of the table).
    Ref<System::Collections::Generic::List<System::String>> get_HeaderRecord() { return m_Header; }
    // The cell of the named column, or none.
    Ref<System::String> GetField(Ref<System::String> name);
    // The line the record starts on, counted from 1.
    int32_t get_Line() { return m_Line; }

    // The rows after the header of a table's text; sourceName names the table in errors.
    static Ref<System::Collections::Generic::List<CsvRow>> ReadText(Ref<System::String> sourceName,
                                                                   Ref<System::String> text);
    SCRIPT_HIDDEN static Ref<System::Collections::Generic::List<CsvRow>> ReadBytes(Ref<System::String> sourceName,
                                                                                  const uint8_t* bytes, size_t size);

private:
    Ref<System::Collections::Generic::List<System::String>> m_Header;
    Ref<System::Collections::Generic::List<System::String>> m_Fields;
    int32_t m_Line = 0;
};
} // namespace OstrevanPlugins
