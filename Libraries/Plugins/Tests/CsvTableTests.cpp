// CSV bytes split into records, each form read both ways (a string a field, and views into the one
// buffer of the fields' bytes): quoting, blank lines, the three line ends, a byte-order mark, a last
// row cut short, and broken records whose fields must not reach the buffer.
#include "Libraries/Plugins/Data/CsvTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginsTests
{
namespace CsvTableTests
{
using namespace OstrevanPlugins::CsvTable;

// What one record must read as, in either form; the test compares both readings against the same
// entry.
struct ExpectedRecord
{
    int32_t line;
    std::vector<std::string> fields;
};

struct Case
{
    // Shown as the trace of a failure, since all cases share one test body.
    const char* what;
    std::string bytes;
    std::vector<ExpectedRecord> records;
    std::vector<int32_t> brokenLines;
};

// The pointer leads into the string's own storage, so it holds only while that string lives
// unchanged. It carries no length, and the callers pass size() beside it.
const uint8_t* BytesOf(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

TEST(CsvTable, BothReadingsGiveTheRecordsTheirLinesAndTheBrokenLinesOfEveryForm)
{
    const Case cases[] = {
        {"plain rows", "a,b\nc,d\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}, {}},
        {"quoted commas, doubled quotes, a quoted line break",
         "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\nnext,\n",
         {{1, {"a,b", "say \"hi\"", "two\nlines"}}, {3, {"next", ""}}},
         {}},
        {"CRLF, a bare CR and LF", "a\r\nb\rc\nd", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}, {4, {"d"}}}, {}},
        {"blank lines skipped, empty fields kept", "\n\r\n,,\n\nx\n", {{3, {"", "", ""}}, {5, {"x"}}}, {}},
        {"a byte-order mark dropped", "\xEF\xBB\xBFid\n1\n", {{1, {"id"}}, {2, {"1"}}}, {}},
        {"the last row cut without its line end", "a,b\nc,\"d\"", {{1, {"a", "b"}}, {2, {"c", "d"}}}, {}},
        {"the last row cut inside a field", "a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}, {}},
        {"a quote inside an unquoted field: its fields go, the next row reads",
         "a,b\nlong field,x\"y\nc,d\n",
         {{1, {"a", "b"}}, {3, {"c", "d"}}},
         {2}},
        {"text after a closing quote on a record's second line", "\"one\ntwo\"x,y\nc\n", {{3, {"c"}}}, {1}},
        {"a quote left open at the end: reading goes on after its first line",
         "a\n\"b,kept back\nc,d\ne\n",
         {{1, {"a"}}, {3, {"c", "d"}}, {4, {"e"}}},
         {2}},
        {"nothing", "", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Document document = Read(BytesOf(c.bytes), c.bytes.size());
        const FlatDocument flat = ReadFlat(BytesOf(c.bytes), c.bytes.size());
        EXPECT_EQ(document.brokenLines, c.brokenLines);
        EXPECT_EQ(flat.brokenLines, c.brokenLines);
        // Both counts are asserted rather than expected, because the loop below indexes both
        // readings by the expected count.
        ASSERT_EQ(document.records.size(), c.records.size());
        ASSERT_EQ(flat.records.size(), c.records.size());
        // Sums the bytes of the fields that belong to kept records, to be held against the size of
        // the shared buffer.
        size_t keptBytes = 0;
        for (size_t r = 0; r < c.records.size(); ++r)
        {
            SCOPED_TRACE(testing::Message() << "record " << r);
            EXPECT_EQ(document.records[r].line, c.records[r].line);
            EXPECT_EQ(document.records[r].fields, c.records[r].fields);
            const FlatRecord& record = flat.records[r];
            EXPECT_EQ(record.line, c.records[r].line);
            // The views are copied into strings so that the flat form can be compared with the
            // same expected list as the other.
            std::vector<std::string> fields;
            for (size_t f = 0; f < record.fieldCount; ++f)
                fields.emplace_back(flat.Field(record, f));
            EXPECT_EQ(fields, c.records[r].fields);
            // An index equal to the count must give an empty view, not the first field of the next
            // record, which follows in the same list.
            EXPECT_TRUE(flat.Field(record, record.fieldCount).empty()) << "past the last field";
            for (const std::string& field : fields)
                keptBytes += field.size();
        }
        // A broken record's fields leave the buffer with it.
        EXPECT_EQ(flat.text.size(), keptBytes);
        // The field list must end where the last kept record ends. For the plain rows that record
        // starts at field 2 and has 2 fields, so the list has 4 entries; an entry left by a broken
        // record at the end would make it longer.
        EXPECT_EQ(flat.fields.size(),
                  flat.records.empty() ? 0 : flat.records.back().firstField + flat.records.back().fieldCount);
    }
}
} // namespace CsvTableTests
} // namespace PluginsTests
