/*
 * Turns the records CsvTable finds into row objects that look their cells up by column name.
 * ReadText passes its UTF-8 bytes to ReadBytes, which logs the broken lines, checks the header and
 * then builds the rows; all of them point to one header list.
 */
#include "Libraries/Plugins/Data/CsvRow.h"

#include "Libraries/Plugins/Data/CsvTable.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace OstrevanPlugins
{
using System::Collections::Generic::List;

namespace
{
void LogTableError(const Ref<System::String>& sourceName, const std::string& message)
{
    QuarnEngine::Debug::LogError(System::String::FromUtf8(
        "CSV table '" + (sourceName ? sourceName->ToUtf8() : std::string()) + "'" + message));
}
} // namespace

// Searches the header for the name and uses its position as the index into this row's fields. With
// header a,b,c and a row 1,2 the name c is found at 2, but the row has two fields, so the result
// is null.
Ref<System::String> CsvRow::GetField(Ref<System::String> name)
{
    if (!name || !m_Header)
        return nullptr;
    for (int32_t i = 0; i < m_Header->Count(); ++i)
        if (System::String::Equals((*m_Header)[i].Get(), name.Get()))
            return i < m_Fields->Count() ? (*m_Fields)[i] : nullptr;
    return nullptr;
}

Ref<List<CsvRow>> CsvRow::ReadText(Ref<System::String> sourceName, Ref<System::String> text)
{
    const std::string bytes = text ? text->ToUtf8() : std::string();
    return ReadBytes(sourceName, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

Ref<List<CsvRow>> CsvRow::ReadBytes(Ref<System::String> sourceName, const uint8_t* bytes, size_t size)
{
    Ref<List<CsvRow>> rows = ScriptRuntime::New<List<CsvRow>>();
    const CsvTable::Document document = CsvTable::Read(bytes, size);
    // Reported before the check for no records, so a table whose records are all broken still logs
    // its errors.
    for (int32_t line : document.brokenLines)
        LogTableError(sourceName, ", line " + std::to_string(line) + ": the record does not parse and is left out");
    if (document.records.empty())
        return rows;

    Ref<List<System::String>> header = ScriptRuntime::New<List<System::String>>();
    // The first record that parsed serves as the header.
    const std::vector<std::string>& names = document.records.front().fields;
    for (size_t i = 0; i < names.size(); ++i)
    {
        // Compares the name with those before it. No row has been made yet, so the early return
        // hands back an empty list rather than null.
        for (size_t j = 0; j < i; ++j)
            if (names[j] == names[i])
            {
                LogTableError(sourceName, ": the header names the column '" + names[i] + "' twice; nothing is read");
                return rows;
            }
        header->Add(System::String::FromUtf8(names[i]));
    }
    for (size_t r = 1; r < document.records.size(); ++r)
    {
        Ref<CsvRow> row = ScriptRuntime::New<CsvRow>();
        // The same list object goes to all rows, so a change made through one row's header shows
        // in the others.
        row->m_Header = header;
        row->m_Fields = ScriptRuntime::New<List<System::String>>();
        for (const std::string& field : document.records[r].fields)
            row->m_Fields->Add(System::String::FromUtf8(field));
        row->m_Line = document.records[r].line;
        rows->Add(row);
    }
    return rows;
}
} // namespace OstrevanPlugins
