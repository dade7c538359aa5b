#pragma once
// CsvTable: comma-separated text split into records through libcsv. Fields are quoted as the CSV rules
// allow (commas, doubled quotes and line breaks inside quotes), lines end in LF, CRLF or CR, blank lines are
// skipped, blanks around a field are kept, and a leading UTF-8 byte-order mark is dropped. Fields keep
// their bytes (the caller repairs their UTF-8). A record that does not parse (a quote inside an unquoted
// field, text after a closing quote, a quote left open at the end) is left out and its first line listed;
// reading goes on at the line after the fault, so one broken record never costs the rest. Lines count
// from 1. Any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OstrevanPlugins::CsvTable
{
struct Record
{
    int32_t line = 0;
    std::vector<std::string> fields;
};

struct Document
{
    std::vector<Record> records;
    std::vector<int32_t> brokenLines;
};

// A field's bytes in FlatDocument::text.
struct FieldSpan
{
    size_t offset = 0;
    size_t length = 0;
};

// A record's fields: FlatDocument::fields[firstField, firstField + fieldCount).
struct FlatRecord
{
    int32_t line = 0;
    size_t firstField = 0;
    size_t fieldCount = 0;
};

struct FlatDocument
{
    std::string text; // every kept field's bytes, unquoted, end to end
    std::vector<FieldSpan> fields;
    std::vector<FlatRecord> records;
    std::vector<int32_t> brokenLines;

    // The record's field; empty past its last one.
    std::string_view Field(const FlatRecord& record, size_t index) const
    {
        if (index >= record.fieldCount)
            return {};
        const FieldSpan& span = fields[record.firstField + index];
        return std::string_view(text).substr(span.offset, span.length);
    }
};

// Each field its own string.
Document Read(const uint8_t* bytes, size_t size);
// The same records, each field a view into one buffer of the fields' bytes sized once from the input:
// a reader that makes its own values from the bytes skips a string a field.
FlatDocument ReadFlat(const uint8_t* bytes, size_t size);
} // namespace OstrevanPlugins::CsvTable
