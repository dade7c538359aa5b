// The tutorial table read from CSV bytes: a golden table (quoted commas, doubled quotes, a quoted line
// break, CRLF, reordered and extra columns, a byte-order mark), a header short of columns, broken rows
// left out with their lines while the rest loads, platform lists, and bytes that are not UTF-8.
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Tutorials/GameTables.h"
#include "Runtime/Mono/TextAsset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace GameTablesTests
{
using Brenvik::GameTables;
using Brenvik::TutorialRow;
using ScriptRuntime::Ref;
using Rows = Ref<System::Collections::Generic::List<TutorialRow>>;

const char* const kHeader = "Label,Command,Argument,Description,Voice,WaitEvent,Condition,Platforms\n";

class GameTablesTest : public SimulationSceneFixture
{
public:
    // The size is passed along with the pointer, so the reader gets the bytes without relying on a
    // terminator. The name given here is the one the error checks look for.
    static Rows Read(const std::string& bytes)
    {
        return GameTables::ReadTutorialRows(System::String::FromUtf8("tutorials.csv"),
                                            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // Each row as its seven texts joined by '|', then its platforms.
    static std::vector<std::string> Flat(const Rows& rows)
    {
        std::vector<std::string> flat;
        for (int32_t i = 0; i < rows->Count(); ++i)
        {
            Ref<TutorialRow> row = (*rows)[i];
            std::string text;
            // Each text is followed by its own bar, so a row without platforms ends in one: a lone
            // label End gives "End" and seven bars.
            for (const Ref<System::String>& field :
                 {row->Label, row->Command, row->Argument, row->Description, row->Voice, row->WaitEvent, row->Condition})
                text += field->ToUtf8() + "|";
            // The separator goes before each platform but the first: 3 and 11 give "3;11".
            for (int32_t p = 0; p < row->Platforms->Count(); ++p)
                text += (p ? ";" : "") + std::to_string((*row->Platforms)[p]);
            flat.push_back(text);
        }
        return flat;
    }
    // Keeps only entries of type Error, in the order captured. The capture has to exist before the
    // read whose errors are wanted.
    static std::vector<std::string> Errors(const LogCapture& log)
    {
        std::vector<std::string> errors;
        for (const CapturedLogEntry& entry : log.GetEntries())
            if (entry.type == LogType::Error)
                errors.emplace_back(entry.message.c_str());
        return errors;
    }
};

TEST_F(GameTablesTest, AGoldenTableReadsEveryQuotingForm)
{
    // The byte-order mark is a literal of its own because a hex escape takes in all hex digits
    // that follow: joined to Condition, its last byte would swallow the C.
    const std::string table = "\xEF\xBB\xBF"
                              "Condition,Platforms,Label,Extra,Command,Argument,Voice,WaitEvent,Description\r\n"
                              "\"A: L1, B\",,level01,x,ShowPopup1,\"a,b\",,,\"say \"\"hi\"\"\"\r\n"
                              "Timeout:2.5, 3 ;11,,,Delay,,vo_01,Continue,\"two\r\nlines\"\r\n"
                              "\r\n"
                              ",,End,,,,,,\n"
                              ",,last\n";
    LogCapture log;
    // The columns come back in the order of Flat, not of the table, and Extra is gone. The blank
    // line gives no row, the line break inside quotes stays in the text, and " 3 ;11" loses its
    // spaces.
    EXPECT_EQ(Flat(Read(table)), (std::vector<std::string>{
                                     "level01|ShowPopup1|a,b|say \"hi\"|||A: L1, B|",
                                     "|Delay||two\r\nlines|vo_01|Continue|Timeout:2.5|3;11",
                                     "End|||||||",
                                     "last|||||||",
                                 }));
    EXPECT_TRUE(Errors(log).empty());
}

// The header lacks WaitEvent and Platforms; a single error must name both, and the otherwise
// well-formed row must not load.
TEST_F(GameTablesTest, AHeaderShortOfAColumnRefusesTheTableWithOneError)
{
    LogCapture log;
    Rows rows = Read("Label,Command,Argument,Description,Voice,Condition\nlevel01,Reset,,,,\n");
    EXPECT_EQ(rows->Count(), 0);
    const std::vector<std::string> errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'tutorials.csv'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("WaitEvent, Platforms"), std::string::npos) << errors[0];
    EXPECT_EQ(Read("")->Count(), 0) << "no header at all: nothing, and no row to refuse";
}

TEST_F(GameTablesTest, BrokenRowsAreLeftOutWithTheirLinesAndTheRestLoads)
{
    struct Case
    {
        // Names the case in the trace, so a failure in the loop shows which table it came from.
        const char* name;
        std::string body;
        std::vector<std::string> labels;
        std::vector<std::string> errorLines;
    };
    const Case cases[] = {
        {"a quote inside an unquoted field", "a,,,,,,,\nb\"c,,,,,,,\nd,,,,,,,\n", {"a", "d"}, {"line 3"}},
        {"text after a closing quote", "\"a\"x,,,,,,,\nb,,,,,,,\n", {"b"}, {"line 2"}},
        {"a platform that is no number", "a,,,,,,,1;x\nb,,,,,,,2\n", {"b"}, {"line 2: platform 'x'"}},
        {"a quote left open at the end", "a,,,,,,,\n\"b,,,,,,,\nc,,,,,,,\n", {"a", "c"}, {"line 3"}},
        {"a row without line end", "a,,,,,,,\nb", {"a", "b"}, {}},
        {"a bare CR ends a line", "a,,,,,,,\rb\"c,,,,,,,\rd,,,,,,,\r\"e\"f\n", {"a", "d"}, {"line 3", "line 5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Rows rows = Read(kHeader + c.body);
        std::vector<std::string> labels;
        for (int32_t i = 0; i < rows->Count(); ++i)
            labels.push_back((*rows)[i]->Label->ToUtf8());
        EXPECT_EQ(labels, c.labels);
        const std::vector<std::string> errors = Errors(log);
        // The counts must agree before the loop indexes both lists. A failed assertion here leaves
        // the test, so the cases after it do not run.
        ASSERT_EQ(errors.size(), c.errorLines.size());
        for (size_t i = 0; i < errors.size(); ++i)
        {
            EXPECT_NE(errors[i].find("'tutorials.csv', " + c.errorLines[i]), std::string::npos) << errors[i];
        }
    }
}

TEST_F(GameTablesTest, PlatformListsAndShortRows)
{
    LogCapture log;
    // Spaces around a number and a semicolon at the end are allowed: " 8 ; -1 ;" gives 8 and -1,
    // with no third entry. Row c stops after two fields and the others read as empty.
    Rows rows = Read(std::string(kHeader) + "a,,,,,,,\nb,,,,,,, 8 ; -1 ;\nc,Reset\n");
    EXPECT_EQ(Flat(rows), (std::vector<std::string>{"a|||||||", "b|||||||8;-1", "c|Reset||||||"}));
    EXPECT_TRUE(Errors(log).empty());
}

TEST_F(GameTablesTest, BytesThatAreNoUtf8ReadAsReplacementCharacters)
{
    // FF cannot occur in UTF-8, and C3 needs a second byte that the comma is not. Each becomes one
    // U+FFFD, the bytes EF BF BD, and the comma after C3 must still end the field.
    Rows rows = Read(std::string(kHeader) + "le\xFFvel,\xC3,,,,,,\n");
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_EQ((*rows)[0]->Label->ToUtf8(), "le\xEF\xBF\xBDvel");
    EXPECT_EQ((*rows)[0]->Command->ToUtf8(), "\xEF\xBF\xBD");
}

// Uses a table whose header has only Label, so that the read fails and logs. The error count then
// shows how often the table was read.
TEST_F(GameTablesTest, TheComponentReadsItsTextAssetOnceAndNamesIt)
{
    ::TextAsset* asset = ::Object::Produce<::TextAsset>();
    asset->SetName("level tutorials");
    const std::string bytes = std::string("Label\nlevel01\n");
    asset->SetScript(core::string(bytes.data(), bytes.size()));
    Keep(asset);
    Ref<GameTables> tables = Make("tables")->AddComponent<GameTables>();
    tables->tutorialTable = WrapperOf<QuarnEngine::TextAsset>(asset);
    LogCapture log;
    EXPECT_EQ(tables->get_TutorialRows()->Count(), 0);
    ASSERT_EQ(Errors(log).size(), 1u);
    EXPECT_NE(Errors(log)[0].find("'level tutorials'"), std::string::npos);
    // The same list object must come back, and the error count checked below must stay at one: the
    // empty result of a refused table is kept too, not read again at each call.
    EXPECT_EQ(tables->get_TutorialRows().Get(), tables->get_TutorialRows().Get()) << "read once";
    EXPECT_EQ(Errors(log).size(), 1u);
}
} // namespace GameTablesTests
} // namespace GameTests
