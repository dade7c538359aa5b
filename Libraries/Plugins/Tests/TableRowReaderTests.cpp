// CSV tables read into rows (quoting, byte-order mark, short rows, a header naming a column twice) and
// the typed readers over a row's cells.
#include "Libraries/Plugins/Data/CsvRow.h"
#include "Libraries/Plugins/Data/LineRecord.h"
#include "Libraries/Plugins/Data/TableRowReader.h"
#include "Packages/Veldtype/util/VLD_GenericHelpers.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace PluginsTests
{
using OstrevanPlugins::CsvRow;
using OstrevanPlugins::TableRowReader;
using ScriptRuntime::Ref;
using Rows = Ref<System::Collections::Generic::List<CsvRow>>;

// Red is the enum's zero value, so it is what a failed conversion leaves behind in the general
// conversion test.
enum class Colour
{
    Red,
    Green,
};

class TableRowReaderTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // The bytes go in with an explicit length and no decoding, so a test controls line ends and a
    // byte-order mark exactly. The table name passed here is the one the error tests look for in
    // the messages.
    static Rows Read(const std::string& text)
    {
        return CsvRow::ReadBytes(System::String::FromUtf8("table.csv"), reinterpret_cast<const uint8_t*>(text.data()),
                                 text.size());
    }
    // The row of a one-column table "Cell" holding the text as written (quoted, so blanks stay).
    static Ref<CsvRow> CellRow(const std::string& cell)
    {
        // Each quote is doubled, so a cell b"c is written as "b""c". The surrounding quotes added
        // below also keep a comma inside the cell: 12,5 stays one cell instead of becoming two.
        std::string quoted;
        for (char c : cell)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        Rows rows = Read("Cell,Other\n\"" + quoted + "\",x\n");
        // Null unless exactly one row was read. The number test asserts on this; the other callers
        // pass the row straight on to the reader.
        return rows->Count() == 1 ? (*rows)[0] : nullptr;
    }
    static std::string Field(const Ref<CsvRow>& row, const char* name)
    {
        Ref<System::String> text = row->GetField(System::String::FromUtf8(name));
        return text ? text->ToUtf8() : "<none>";
    }
    // Only entries of type Error are kept, in the order captured, so a warning does not upset the
    // counts the tests expect.
    static std::vector<std::string> Errors(const LogCapture& log)
    {
        std::vector<std::string> errors;
        for (const CapturedLogEntry& entry : log.GetEntries())
            if (entry.type == LogType::Error)
                errors.emplace_back(entry.message.c_str());
        return errors;
    }
    // Must match the first column of the header that CellRow writes.
    Ref<System::String> m_Cell = System::String::FromUtf8("Cell");
};
TEST_F(TableRowReaderTest, QuotedFieldsKeepSeparatorsQuotesAndLineBreaksWhenReadByName)
{
    LogCapture log;
    // The mark is a literal of its own because a hex escape runs on through any hex digits after
    // it; a header starting with a letter from A to F would otherwise be drawn into the last byte.
    // The records below mix both styles of line end.
    Rows rows = Read("\xEF\xBB\xBF"
                     "Name,Note,Size\r\n"
                     "\"a,b\",\"say \"\"hi\"\"\",3\r\n"
                     "two,\"first\nsecond\"\n"
                     "short\n");
    ASSERT_EQ(rows->Count(), 3);
    EXPECT_EQ(Field((*rows)[0], "Name"), "a,b") << "the byte-order mark is not part of the first column's name";
    EXPECT_EQ(Field((*rows)[0], "Note"), "say \"hi\"");
    EXPECT_EQ(Field((*rows)[0], "Size"), "3");
    EXPECT_EQ(Field((*rows)[1], "Note"), "first\nsecond");
    EXPECT_EQ(Field((*rows)[1], "Size"), "<none>") << "a row shorter than the header has no cell there";
    EXPECT_EQ(Field((*rows)[2], "Name"), "short");
    EXPECT_EQ(Field((*rows)[2], "Note"), "<none>");
    EXPECT_EQ(Field((*rows)[0], "Missing"), "<none>");
    EXPECT_EQ((*rows)[2]->get_Line(), 5) << "the quoted line break counts";
    EXPECT_TRUE(Errors(log).empty());
}

TEST_F(TableRowReaderTest, AHeaderNamingAColumnTwiceReadsNothingWithOneError)
{
    LogCapture log;
    Rows rows = Read("Id,Name,Id\n1,a,2\n");
    EXPECT_EQ(rows->Count(), 0);
    const std::vector<std::string> errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'table.csv'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("'Id' twice"), std::string::npos) << errors[0];
}

TEST_F(TableRowReaderTest, ABrokenRecordIsLeftOutWithItsLineAndTheRestRead)
{
    LogCapture log;
    Rows rows = Read("Id\na\nb\"c\nd\n");
    ASSERT_EQ(rows->Count(), 2);
    EXPECT_EQ(Field((*rows)[1], "Id"), "d");
    const std::vector<std::string> errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'table.csv', line 3"), std::string::npos) << errors[0];
}

TEST_F(TableRowReaderTest, NumberReadersGiveTheirValueOrFalseWhenTheCellIsMalformed)
{
    // floatRead and floatValue serve both the float and the double reader. The values of failed
    // reads are 0 because a failing reader must still write zero.
    struct Case
    {
        const char* cell;
        bool floatRead;
        double floatValue;
        bool intRead;
        int32_t intValue;
    };
    // A percent sign divides by 100, and a lone comma is a decimal point, so 12,5 gives 12.5; a
    // comma together with a point is refused. 3000000000 is above the int32_t maximum of
    // 2147483647, so only the floating readers take it.
    const Case cases[] = {
        {"12.5%", true, 0.125, false, 0},  {"12,5", true, 12.5, false, 0}, {" -3 ", true, -3, true, -3},
        {"1,000.5", false, 0, false, 0},  {"", false, 0, false, 0},       {"7%", true, 0.07, false, 0},
        {"+4", true, 4, true, 4},          {"2e3", true, 2000, false, 0},  {"3000000000", true, 3e9, false, 0},
        {"%", false, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("cell '") + c.cell + "'");
        Ref<CsvRow> row = CellRow(c.cell);
        ASSERT_TRUE(row);
        // No case expects -1, so a reader that leaves its output untouched is caught even when its
        // return value is right.
        float f = -1;
        double d = -1;
        int32_t i = -1;
        EXPECT_EQ(TableRowReader::TryGetFloat(row, m_Cell, f), c.floatRead);
        EXPECT_EQ(TableRowReader::TryGetDouble(row, m_Cell, d), c.floatRead);
        EXPECT_EQ(TableRowReader::TryGetInt(row, m_Cell, i), c.intRead);
        EXPECT_FLOAT_EQ(f, static_cast<float>(c.floatValue));
        EXPECT_DOUBLE_EQ(d, c.floatValue);
        EXPECT_EQ(i, c.intValue);
    }
}

TEST_F(TableRowReaderTest, ABoolIsTrueOnlyForATrueTextAndAMissingCellReadsFalse)
{
    // The match is exact: "yes" counts but "Yes" does not, and a leading blank is enough to make "
    // true" read false.
    const std::pair<const char*, bool> cases[] = {{"1", true},     {"true", true}, {"True", true}, {"TRUE", true},
                                                  {"yes", true},   {"tRue", false}, {" true", false}, {"0", false},
                                                  {"Yes", false}, {"", false}};
    for (const auto& [cell, expected] : cases)
    {
        SCOPED_TRACE(std::string("cell '") + cell + "'");
        // Starting from the opposite value proves that the reader wrote the result.
        bool value = !expected;
        // The return value is true even for text that is not a truth value, so it says nothing
        // about whether the cell was understood.
        EXPECT_TRUE(TableRowReader::TryGetBool(CellRow(cell), m_Cell, value));
        EXPECT_EQ(value, expected);
    }
    Ref<CsvRow> shortRow = (*Read("Cell,Flag\nx\n"))[0];
    bool value = true;
    EXPECT_TRUE(TableRowReader::TryGetBool(shortRow, System::String::FromUtf8("Flag"), value));
    EXPECT_FALSE(value);
    Ref<System::String> text;
    // Unlike the bool reader, the text reader reports the absent cell through its return value.
    EXPECT_FALSE(TableRowReader::TryGetText(shortRow, System::String::FromUtf8("Flag"), text));
    EXPECT_TRUE(TableRowReader::TryGetText(shortRow, m_Cell, text));
    EXPECT_EQ(text->ToUtf8(), "x");
}

TEST_F(TableRowReaderTest, AMissingCellMakesTheFloatingReadersFalse)
{
    Ref<CsvRow> shortRow = (*Read("Cell,Rate\nx\n"))[0];
    float f = -1;
    double d = -1;
    EXPECT_FALSE(TableRowReader::TryGetFloat(shortRow, System::String::FromUtf8("Rate"), f));
    EXPECT_FALSE(TableRowReader::TryGetDouble(shortRow, System::String::FromUtf8("Rate"), d));
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(d, 0.0);
}

TEST_F(TableRowReaderTest, TryGetDoubleOrGivesTheDefaultWhenTheColumnIsAbsent)
{
    Ref<CsvRow> row = (*Read("Rate,Blank\n\"2,5\",x\n"))[0];
    double value = 0;
    // The default is written although the result is false, so a caller can use the value without
    // checking the return.
    EXPECT_FALSE(TableRowReader::TryGetDoubleOr(row, System::String::FromUtf8("Speed"), value, 9.5));
    EXPECT_EQ(value, 9.5);
    EXPECT_TRUE(TableRowReader::TryGetDoubleOr(row, System::String::FromUtf8("Rate"), value, 9.5));
    EXPECT_EQ(value, 2.5);
    // The header has Blank but the row ends before it. The default covers only an absent column,
    // so the earlier 2.5 is replaced by 0 and not by 9.5.
    Ref<CsvRow> shortRow = (*Read("Rate,Blank\n1\n"))[0];
    EXPECT_FALSE(TableRowReader::TryGetDoubleOr(shortRow, System::String::FromUtf8("Blank"), value, 9.5))
        << "a present column with no cell parses nothing";
    EXPECT_EQ(value, 0.0);
}

TEST_F(TableRowReaderTest, TryGetValueConvertsAsTheGeneralConversionDoes)
{
    int32_t number = -1;
    EXPECT_TRUE(TableRowReader::TryGetValue(CellRow(" 42 "), m_Cell, number));
    EXPECT_EQ(number, 42);
    EXPECT_FALSE(TableRowReader::TryGetValue(CellRow("forty"), m_Cell, number));
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(TableRowReader::TryGetValue(CellRow("99999999999"), m_Cell, number));
    double grouped = 0;
    // The general conversion accepts group separators, while TryGetDouble refuses this same text.
    EXPECT_TRUE(TableRowReader::TryGetValue(CellRow("1,000.5"), m_Cell, grouped));
    EXPECT_EQ(grouped, 1000.5);
    bool flag = false;
    EXPECT_TRUE(TableRowReader::TryGetValue(CellRow("FALSE"), m_Cell, flag));
    EXPECT_FALSE(TableRowReader::TryGetValue(CellRow("yes"), m_Cell, flag));
    // Starting at Green shows the reset to zero: "1" is Green's number, yet the conversion fails
    // and leaves Red.
    Colour colour = Colour::Green;
    EXPECT_FALSE(TableRowReader::TryGetValue(CellRow("1"), m_Cell, colour));
    EXPECT_EQ(colour, Colour::Red);
    Ref<System::String> text;
    EXPECT_TRUE(TableRowReader::TryGetValue(CellRow("a"), m_Cell, text));
    EXPECT_EQ(text->ToUtf8(), "a");
}

TEST_F(TableRowReaderTest, TryGetEnumReadsAMemberInAnyCaseAndOtherwiseFalseAndZero)
{
    using OstrevanPlugins::LineRecordKind;
    struct Case
    {
        const char* cell;
        bool read;
        LineRecordKind value;
    };
    // Names joined by a comma are combined into one value: Point with Segment, which is 2, gives
    // Area. A trailing comma leaves an empty name and fails, as does a number too large for the
    // enum.
    const Case cases[] = {
        {"segment", true, LineRecordKind::Segment},  {"AREA", true, LineRecordKind::Area},
        {" Point ", true, LineRecordKind::Point},     {"point, segment", true, LineRecordKind::Area},
        {"2", true, LineRecordKind::Segment},         {"Curve", false, LineRecordKind::None},
        {"", false, LineRecordKind::None},            {"Point,", false, LineRecordKind::None},
        {"99999999999", false, LineRecordKind::None},
    };
    for (const Case& c : cases)
    {
        // For the " Point " case the starting value equals the expected one, so only the return
        // value proves that read.
        LineRecordKind value = LineRecordKind::Point;
        EXPECT_EQ(Veldtype::TryGetEnum(CellRow(c.cell), m_Cell, value), c.read) << '"' << c.cell << '"';
        EXPECT_EQ(value, c.value) << '"' << c.cell << '"';
    }
    LineRecordKind value = LineRecordKind::Point;
    EXPECT_FALSE(Veldtype::TryGetEnum(CellRow("Point"), System::String::FromUtf8("Missing"), value))
        << "a column the header lacks has no text";
    EXPECT_EQ(value, LineRecordKind::None);
    try
    {
        // A null row throws instead of returning false, so the failure on the next line is reached
        // only if nothing was thrown.
        Veldtype::TryGetEnum(Ref<CsvRow>(), m_Cell, value);
        ADD_FAILURE() << "a missing reader reads nothing";
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::NullReferenceException>());
    }
}
} // namespace PluginsTests
