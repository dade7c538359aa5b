// The tutorial table cut into blocks: leading unlabelled rows, blocks back to back, a stray end marker
// and a table ending inside a block; the condition texts with blanks; each authoring warning once; the
// completion store's records; and the rows the loading leaves out with one error each.
#include "Game/Saves/NamedFlagStore.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Tutorials/Definitions/TutorialBlock.h"
#include "Game/Tutorials/Definitions/TutorialCondition.h"
#include "Game/Tutorials/Definitions/TutorialDefinitions.h"
#include "Game/Tutorials/Definitions/TutorialStep.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace GameTests
{
namespace TutorialDefinitionsTests
{
using namespace Brenvik;
using ScriptRuntime::Ref;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

// Goes through FromUtf8, so the texts in the cases below are UTF-8 and come back unchanged through
// ToUtf8 when results are compared.
Ref<System::String> S(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// A table row; the trailing texts a case leaves out are empty.
struct RowText
{
    std::string label;
    std::string command;
    std::string condition = {};
    std::string description = {};
};

// An omitted text arrives here as an empty string, not as null. A case that needs a null text has
// to set it on the finished row, as the last test does.
Ref<TutorialRow> RowOf(const RowText& text)
{
    Ref<TutorialRow> row = ScriptRuntime::New<TutorialRow>();
    row->Label = S(text.label);
    row->Command = S(text.command);
    row->Condition = S(text.condition);
    row->Description = S(text.description);
    return row;
}

Ref<List<TutorialRow>> RowsOf(const std::vector<RowText>& texts)
{
    Ref<List<TutorialRow>> rows = ScriptRuntime::New<List<TutorialRow>>();
    for (const RowText& text : texts)
        rows->Add(RowOf(text));
    return rows;
}

// Each condition as "event:label" ("Timeout=seconds" for a timeout).
std::vector<std::string> ConditionsOf(const Ref<List<TutorialCondition>>& conditions)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < conditions->Count(); ++i)
    {
        Ref<TutorialCondition> c = (*conditions)[i];
        // std::to_string writes six decimals, so 2.5 seconds becomes "2.500000" and the first four
        // characters give "2.50". The expected texts rely on this cut: a value of 12.5 would read
        // "12.5".
        if (c->EventName->ToUtf8() == "Timeout")
            out.push_back("Timeout=" + std::to_string(c->Seconds).substr(0, 4));
        else
            out.push_back(c->EventName->ToUtf8() + ":" + c->Label->ToUtf8());
    }
    return out;
}

// Runs the loading functions against a real flag store. The store is made once per test while Load
// makes a new block table at each call, so the cases looped inside one test start without blocks
// but share the flags recorded so far.
class TutorialDefinitionsTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Store = Make("flags")->AddComponent<NamedFlagStore>();
        m_Store->Flags = ScriptRuntime::New<List<KolvaneProtocolBuffersModel::NamedOptionMessage>>();
    }
    // Each block by id: the commands of its steps.
    std::map<std::string, std::vector<std::string>> Load(const std::vector<RowText>& rows)
    {
        m_Blocks = ScriptRuntime::New<Dictionary<System::String, TutorialBlock>>();
        TutorialDefinitions::LoadDefinitions(RowsOf(rows), m_Blocks, m_Store);
        std::map<std::string, std::vector<std::string>> out;
        for (const auto& entry : *m_Blocks)
        {
            // Indexing creates the entry before a step is read, so a block without steps would
            // still appear in the map, with an empty list, and make the comparison fail.
            std::vector<std::string>& commands = out[entry.get_Key()->ToUtf8()];
            Ref<List<TutorialStep>> steps = entry.get_Value()->Steps;
            for (int32_t i = 0; i < steps->Count(); ++i)
                commands.push_back((*steps)[i]->Row->Command->ToUtf8());
        }
        return out;
    }
    // Calls AddRow directly and so skips the cutting into blocks; that is why the rows of the
    // condition cases can have empty labels and still give a step.
    std::vector<std::string> ConditionsOfRow(const RowText& text)
    {
        Ref<TutorialBlock> block = ScriptRuntime::New<TutorialBlock>();
        // True means the row was accepted and its step added. The next line reads that step at
        // index 0, so it depends on this holding.
        EXPECT_TRUE(TutorialDefinitions::AddRow(RowOf(text), block, 1));
        return ConditionsOf((*block->Steps)[0]->Conditions);
    }

    Ref<NamedFlagStore> m_Store;
    Ref<Dictionary<System::String, TutorialBlock>> m_Blocks;
};

using Blocks = std::map<std::string, std::vector<std::string>>;

// Outside a block, a labelled row other than "End" opens one; inside, rows are taken whatever
// their label until "End", whose own command still belongs to the block. In the third case b
// closes L, the second "End" and the unlabelled d fall between blocks and are dropped, and M then
// opens with e.
TEST_F(TutorialDefinitionsTest, BlocksRunFromALabelledRowToTheEndMarker)
{
    struct Case
    {
        const char* name;
        std::vector<RowText> rows;
        Blocks blocks;
    };
    const Case cases[] = {
        {"leading unlabelled rows are ignored", {{"", "a"}, {"", "b"}, {"L", "c"}, {"x", "d"}, {"End", "e"}}, {{"L", {"c", "d", "e"}}}},
        {"two blocks back to back", {{"L", "a"}, {"End", "b"}, {"M", "c"}, {"End", "d"}}, {{"L", {"a", "b"}}, {"M", {"c", "d"}}}},
        {"a stray end marker and rows between blocks", {{"L", "a"}, {"End", "b"}, {"End", "c"}, {"", "d"}, {"M", "e"}},
         {{"L", {"a", "b"}}, {"M", {"e"}}}},
        {"a table ending inside a block", {{"L", "a"}, {"in", "b"}}, {{"L", {"a", "b"}}}},
        {"inner labels never start blocks", {{"L", "a"}, {"M", "b"}, {"End", "c"}}, {{"L", {"a", "b", "c"}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Comparing whole maps also catches an extra block, such as one wrongly opened by a stray
        // "End".
        EXPECT_EQ(Load(c.rows), c.blocks);
    }
}

// The text is split at commas, then at ':' into event and label, with blanks trimmed. An empty
// text gives no condition, but empty pieces inside a list count: "A,,B," gives four, two of them
// with no event name. For ShowPopup1 and ShowPopup4 a bare "L2" is not an event but the label to
// go to on Continue.
TEST_F(TutorialDefinitionsTest, ConditionTextsGiveTheirConditions)
{
    struct Case
    {
        RowText row;
        std::vector<std::string> conditions;
    };
    const Case cases[] = {
        {{"", "Notify", ""}, {}},
        {{"", "Notify", "A"}, {"A:"}},
        {{"", "Notify", " A : L1 , B"}, {"A:L1", "B:"}},
        {{"", "Notify", "A,,B,"}, {"A:", ":", "B:", ":"}},
        {{"", "Delay", "Timeout:2.5"}, {"Timeout=2.50"}},
        {{"", "Delay", "Timeout: 0.25 :x"}, {"Timeout=0.25"}},
        {{"", "ShowPopup1", ""}, {}},
        {{"", "ShowPopup1", "L2"}, {"Continue:L2"}},
        {{"", "ShowPopup4", "L2"}, {"Continue:L2"}},
        {{"", "ShowPopup2", "A:L1"}, {"A:L1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row.command + " '" + c.row.condition + "'");
        EXPECT_EQ(ConditionsOfRow(c.row), c.conditions);
    }
}

// Warnings point at rows that load but look mistaken: ShowPopup2 with a description and no
// condition, ShowPopup1 or ShowPopup3 with "A,B", Delay without a timeout, and CheckNames without
// both True and False. CheckNames with "A" lacks both answers and still gives one warning, not
// two.
TEST_F(TutorialDefinitionsTest, EachAuthoringWarningIsLoggedOnce)
{
    struct Case
    {
        RowText row;
        int warnings;
    };
    const Case cases[] = {
        {{"", "ShowPopup2", "", "intro"}, 1},
        {{"", "ShowPopup2", "A", "intro"}, 0},
        {{"", "ShowPopup1", "A,B", "intro"}, 1},
        {{"", "ShowPopup3", "A,B", "intro"}, 1},
        {{"", "ShowPopup4", "Timeout:1,B", "intro"}, 0},
        {{"", "Delay", "A"}, 1},
        {{"", "Delay", "Timeout:1"}, 0},
        {{"", "CheckNames", "True,False"}, 0},
        {{"", "CheckNames", "A"}, 1},
        {{"", "CheckNames", "False"}, 1},
        {{"", "CheckNames", "True"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row.command + " '" + c.row.condition + "'");
        // A new capture for each case starts the count at zero, so a warning from an earlier case
        // is not counted again.
        LogCapture log;
        Ref<TutorialBlock> block = ScriptRuntime::New<TutorialBlock>();
        TutorialDefinitions::AddRow(RowOf(c.row), block, 1);
        EXPECT_EQ(CountOf(log, LogType::Warning), c.warnings);
        // A warning does not reject the row: its step is added all the same.
        EXPECT_EQ(block->Steps->Count(), 1);
        if (c.warnings > 0 && !c.row.description.empty())
            EXPECT_TRUE(log.HasEntryContaining("intro"));
    }
}

TEST_F(TutorialDefinitionsTest, LoadingRecordsNewIdsFalseAndKeepsADoneIdDone)
{
    m_Store->SetFlag(S("done"), true);
    Load({{"done", "a"}, {"End", "b"}, {"new", "c"}, {"End", "d"}});
    EXPECT_TRUE(m_Store->GetFlag(S("done")));
    EXPECT_TRUE(m_Store->HasFlag(S("new")));
    EXPECT_FALSE(m_Store->GetFlag(S("new")));
    // Two records for two ids show that loading "done" again added no second record beside the one
    // set above.
    EXPECT_EQ(m_Store->Flags->Count(), 2);
}

// A repeated id drops its whole second block up to "End" with one error, and M after it still
// loads. In the timeout case both bad rows are dropped with an error each, yet the first still
// opens block L, which is why L holds just c. Row numbers in the messages count from 1.
TEST_F(TutorialDefinitionsTest, UnreadableRowsAndSecondBlocksAreLeftOutWithOneErrorAndTheRestLoads)
{
    struct Case
    {
        const char* name;
        std::vector<RowText> rows;
        Blocks blocks;
        int errors;
        const char* errorText;
    };
    const Case cases[] = {
        {"a second block of an id", {{"L", "a"}, {"End", "b"}, {"L", "c"}, {"x", "d"}, {"End", "e"}, {"M", "f"}},
         {{"L", {"a", "b"}}, {"M", {"f"}}}, 1, "row 3"},
        {"a timeout without a number", {{"L", "a", "Timeout"}, {"", "b", "Timeout:soon"}, {"End", "c"}}, {{"L", {"c"}}}, 2, "row 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(Load(c.rows), c.blocks);
        EXPECT_EQ(CountOf(log, LogType::Error), c.errors);
        EXPECT_TRUE(log.HasEntryContaining(c.errorText));
    }
    // The null text needs its own run, because RowText cannot express it. Index 1 is the row
    // reported as "row 2"; a and c stay, which makes two steps.
    LogCapture log;
    Ref<List<TutorialRow>> rows = RowsOf({{"L", "a"}, {"", "b"}, {"End", "c"}});
    (*rows)[1]->Condition = Ref<System::String>();
    m_Blocks = ScriptRuntime::New<Dictionary<System::String, TutorialBlock>>();
    TutorialDefinitions::LoadDefinitions(rows, m_Blocks, m_Store);
    EXPECT_EQ(m_Blocks->get_Item(S("L"))->Steps->Count(), 2) << "a null condition text: that row left out";
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    EXPECT_TRUE(log.HasEntryContaining("row 2"));
}
} // namespace TutorialDefinitionsTests
} // namespace GameTests
