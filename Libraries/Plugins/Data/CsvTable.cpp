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
    Document* document = nullptr;
    std::vector<std::string> fields;
    int32_t line = 0;
};

void OnField(void* text, size_t length, void* data)
{
    Reading& reading = *static_cast<Reading*>(data);
    reading.fields.emplace_back(text != nullptr ? static_cast<const char*>(text) : "", length);
}

void OnRecord(int, void* data)
{
    Reading& reading = *static_cast<Reading*>(data);
    reading.document->records.push_back(Record{reading.line, std::move(reading.fields)});
    reading.fields.clear();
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

Document Read(const uint8_t* bytes, size_t size)
{
    Document document;
    std::string_view text(reinterpret_cast<const char*>(bytes), bytes != nullptr ? size : 0);
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());

    // Fed a line at a time, so each record's first line is known; a quoted line break carries on. A
    // line ends in LF, CRLF or a CR alone, as libcsv ends a record at each.
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find_first_of("\r\n", start);
        if (end != std::string_view::npos && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }

    Reading reading;
    reading.document = &document;
    Parser parser;
    size_t index = 0;
    while (true)
    {
        bool broken = false;
        for (; index < lines.size(); ++index)
        {
            if (parser.BetweenRecords())
                reading.line = static_cast<int32_t>(index) + 1;
            if (!parser.Parse(lines[index], reading))
            {
                broken = true;
                ++index;
                break;
            }
        }
        if (!broken && parser.Finish(reading))
            break;
        if (!broken)
            index = static_cast<size_t>(reading.line); // a quote left open: go on after the record's first line
        document.brokenLines.push_back(reading.line);
        reading.fields.clear();
        parser.Reset();
    }
    return document;
}
} // namespace OstrevanPlugins::CsvTable
