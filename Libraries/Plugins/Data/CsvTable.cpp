#include "Libraries/Plugins/Data/CsvTable.h"

#include <csv.h>

#include <string_view>

namespace OstrevanPlugins::CsvTable
{
namespace
{
// libcsv's state between records (its ROW_NOT_BEGUN): nothing of a record has been read.
constexpr int kRowNotBegun = 0;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Reading
{
    FlatDocument* document = nullptr;
    int32_t line = 0;
    // Where the record being read began: its fields and their bytes go if it breaks.
    size_t firstField = 0;
    size_t textStart = 0;
};

void OnField(void* text, size_t length, void* data)
{
    FlatDocument& document = *static_cast<Reading*>(data)->document;
    document.fields.push_back(FieldSpan{document.text.size(), length});
    if (length != 0)
        document.text.append(static_cast<const char*>(text), length);
}

void OnRecord(int, void* data)
{
    Reading& reading = *static_cast<Reading*>(data);
    FlatDocument& document = *reading.document;
    document.records.push_back(
        FlatRecord{reading.line, reading.firstField, document.fields.size() - reading.firstField});
    reading.firstField = document.fields.size();
    reading.textStart = document.text.size();
}

// The end of the line from `start` on, its line break included: LF, CRLF or a CR alone, as libcsv ends
// a record at each.
size_t LineEnd(std::string_view text, size_t start)
{
    size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
        ++end;
    if (end == text.size())
        return end;
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
        ++end;
    return end + 1;
}

// Blanks are field text: the table's ids and labels compare exactly.
int NoSpace(unsigned char)
{
    return 0;
}

class Parser
{
public:
    Parser() { Reset(); }
    ~Parser() { csv_free(&m_Parser); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    void Reset()
    {
        if (m_Initialised)
            csv_free(&m_Parser);
        csv_init(&m_Parser, CSV_STRICT | CSV_STRICT_FINI);
        csv_set_space_func(&m_Parser, NoSpace);
        m_Initialised = true;
    }
    bool BetweenRecords() const { return m_Parser.pstate == kRowNotBegun; }
    bool Parse(std::string_view chunk, Reading& reading)
    {
        return csv_parse(&m_Parser, chunk.data(), chunk.size(), OnField, OnRecord, &reading) == chunk.size();
    }
    bool Finish(Reading& reading) { return csv_fini(&m_Parser, OnField, OnRecord, &reading) == 0; }

private:
    csv_parser m_Parser{};
    bool m_Initialised = false;
};
} // namespace

FlatDocument ReadFlat(const uint8_t* bytes, size_t size)
{
    FlatDocument document;
    std::string_view text(reinterpret_cast<const char*>(bytes), bytes != nullptr ? size : 0);
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    // Unquoting never lengthens a field, so the fields' bytes fit in the input's length.
    document.text.reserve(text.size());

    // Fed a line at a time as the lines are found, so each record's first line is known; a quoted line
    // break carries on.
    Reading reading;
    reading.document = &document;
    Parser parser;
    size_t start = 0, recordStart = 0;
    int32_t line = 0; // lines fed to the parser
    while (true)
    {
        bool broken = false;
        while (start < text.size())
        {
            const size_t next = LineEnd(text, start);
            if (parser.BetweenRecords())
            {
                reading.line = line + 1;
                recordStart = start;
            }
            ++line;
            const bool parsed = parser.Parse(text.substr(start, next - start), reading);
            start = next;
            if (!parsed)
            {
                broken = true;
                break;
            }
        }
        if (!broken && parser.Finish(reading))
            break;
        if (!broken)
        {
            // A quote left open: go on after the record's first line.
            start = LineEnd(text, recordStart);
            line = reading.line;
        }
        document.brokenLines.push_back(reading.line);
        document.fields.resize(reading.firstField);
        document.text.resize(reading.textStart);
        parser.Reset();
    }
    return document;
}

Document Read(const uint8_t* bytes, size_t size)
{
    const FlatDocument flat = ReadFlat(bytes, size);
    Document document;
    document.records.reserve(flat.records.size());
    for (const FlatRecord& record : flat.records)
    {
        Record& made = document.records.emplace_back();
        made.line = record.line;
        made.fields.reserve(record.fieldCount);
        for (size_t field = 0; field < record.fieldCount; ++field)
            made.fields.emplace_back(flat.Field(record, field));
    }
    document.brokenLines = flat.brokenLines;
    return document;
}
} // namespace OstrevanPlugins::CsvTable
