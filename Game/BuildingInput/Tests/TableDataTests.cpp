// The table data's rows read from CSV bytes: which first-table rows become records (kinds, names, the
// activity column), how tags and kinds split, pairs and missing columns, a failing row ending its table
// while the rows before it stay, and the screen cutout test on notched sizes and safe areas.
#include "Game/BuildingInput/Tables/DetailRecord.h"
#include "Game/BuildingInput/Tables/FlaggedRecord.h"
#include "Game/BuildingInput/Tables/PairRecord.h"
#include "Game/BuildingInput/Tables/TableData.h"
#include "Game/BuildingInput/Tables/TableRecord.h"
#include "Game/BuildingInput/Tables/TableRow.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/Mono/TextAsset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace TableDataTests
{
using Brenvik::DetailKind;
using Brenvik::DetailRecord;
using Brenvik::FlaggedRecord;
using Brenvik::TableData;
using Brenvik::TableRecord;
using Brenvik::TableRow;
using ScriptRuntime::Ref;

// A null string prints as "<null>" while an empty one prints as nothing, so the expected texts can
// tell a missing column from an empty cell.
std::string Text(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string("<null>");
}

class TableDataTest : public SimulationSceneFixture
{
public:
    // Every data row through the callback.
    static void Read(const std::string& csv, const TableData::RowCallback& callback)
    {
        // The callback must have run for all rows before ReadCsv returns, because callers capture
        // local vectors by reference and read them straight afterwards.
        TableData::ReadCsv(reinterpret_cast<const uint8_t*>(csv.data()), csv.size(), callback);
    }
    // The first table's kept records, each as "kind:name|textA|textB|tag;tag".
    static std::vector<std::string> Records(const std::string& csv)
    {
        std::vector<std::string> kept;
        Read(csv, [&](const TableRow& row) {
            Ref<TableRecord> record = TableData::ParseRecord(row);
            // Two kinds of row drop out here: one for which ParseRecord gives null, and one whose
            // name is present but empty. A null name, from a table without that column, passes and
            // prints as "<null>".
            if (!record || (record->name && record->name->GetLength() == 0))
                return;
            Ref<FlaggedRecord> flagged = ScriptRuntime::As<FlaggedRecord>(record);
            // The variant number tells the flagged kinds apart: a "Flagged" row prints flagged0
            // and an "Alternate" row flagged1.
            std::string text = flagged ? "flagged" + std::to_string(flagged->variant) : "plain";
            text += ":" + Text(record->name) + "|" + Text(record->textA) + "|" + Text(record->textB) + "|";
            // Brackets make empty tags and outer spaces visible: "a;;b" prints as [a];[];[b]. The
            // list is read without a null check, so ParseRecord has to supply one even when the
            // table has no Tags column.
            for (int32_t i = 0; i < record->tags->Count(); ++i)
                text += (i ? ";" : "") + ("[" + Text((*record->tags)[i]) + "]");
            kept.push_back(text);
        });
        return kept;
    }
    static std::vector<std::vector<DetailKind>> Kinds(const std::string& csv)
    {
        std::vector<std::vector<DetailKind>> all;
        Read(csv, [&](const TableRow& row) {
            Ref<DetailRecord> record = TableData::ParseDetail(row);
            std::vector<DetailKind> kinds;
            // The null test comes before Count in the loop condition, so a record with unset kinds
            // yields an empty vector, the same as an empty cell. A test that must tell the two
            // apart has to look at the record itself.
            for (int32_t i = 0; record->kinds && i < record->kinds->Count(); ++i)
                kinds.push_back((*record->kinds)[i]);
            // A row that fails in ParseDetail never gets this far, so the size of the result is
            // the number of rows parsed before the failure.
            all.push_back(kinds);
        });
        return all;
    }
    Ref<QuarnEngine::TextAsset> Asset(const char* name, const std::string& bytes)
    {
        ::TextAsset* asset = ::Object::Produce<::TextAsset>();
        asset->SetName(name);
        asset->SetScript(core::string(bytes.data(), bytes.size()));
        Keep(asset);
        return WrapperOf<QuarnEngine::TextAsset>(asset);
    }
    // A table data object given its assets, initialised over a few frames.
    Ref<TableData> Initialised(Ref<QuarnEngine::TextAsset> records, Ref<QuarnEngine::TextAsset> pairs,
                               Ref<QuarnEngine::TextAsset> details)
    {
        Ref<QuarnEngine::GameObject> host = Make("tables");
        // The host stays inactive while the component is added, so the three asset fields are
        // filled before it wakes. Passing a null Ref leaves that asset missing.
        host->SetActive(false);
        Ref<TableData> tables = host->AddComponent<TableData>();
        tables->recordsAsset = records;
        tables->pairsAsset = pairs;
        tables->detailsAsset = details;
        host->SetActive(true);
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        return tables;
    }
    // Only entries of type Error count; other log types do not disturb the expected numbers.
    static int32_t Errors(const LogCapture& log)
    {
        int32_t errors = 0;
        for (const CapturedLogEntry& entry : log.GetEntries())
            errors += entry.type == LogType::Error ? 1 : 0;
        return errors;
    }
};

TEST_F(TableDataTest, FirstTableRowsBecomeRecordsByKindNameAndActivity)
{
    struct Case
    {
        const char* what;
        std::string row;
        std::vector<std::string> kept;
    };
    // Each case joins this header to one row and reads the pair as a table of its own. For the
    // flagged kinds the Active cell decides: "yes" and "1" keep the row, spaces alone drop it,
    // while a plain row is kept with the cell empty.
    const std::string header = "Kind,Name,TextA,TextB,Tags,Active\n";
    const Case cases[] = {
        {"a flagged row", "Flagged,n,a,b,x;y,yes\n", {"flagged0:n|a|b|[x];[y]"}},
        {"the second flagged kind", "Alternate,n,a,b,,1\n", {"flagged1:n|a|b|"}},
        {"a plain row needs no activity", "Plain,n,a,b,,\n", {"plain:n|a|b|"}},
        {"an empty name is read but not added", "Plain,,a,b,,\n", {}},
        {"an activity of spaces only is dropped", "Flagged,n,a,b,,   \n", {}},
        {"an unknown kind is skipped", "Other,n,a,b,,yes\n", {}},
        {"kinds compare exactly", "plain,n,a,b,,yes\n", {}},
        {"two semicolons in a row keep an empty tag", "Plain,n,a,b,a;;b,\n", {"plain:n|a|b|[a];[];[b]"}},
        {"tags are not trimmed", "Plain,n,a,b, a ; b,\n", {"plain:n|a|b|[ a ];[ b]"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An empty expected list covers both a null record and an empty name, since Records leaves
        // out either.
        EXPECT_EQ(Records(header + c.row), c.kept);
    }
}

TEST_F(TableDataTest, ColumnsAreFoundByNameAndMissingOnesReadAsNull)
{
    // Reordered columns, and neither TextB nor Tags in the header.
    EXPECT_EQ(Records("Name,Kind,TextA\nn,Plain,a\n"), (std::vector<std::string>{"plain:n|a|<null>|"}));
    std::vector<std::string> pairs;
    // The header puts Second before First, so the row "2,1" gives first = 1 and second = 2 and
    // prints "1,2". The row "only" has one field, which belongs to Second, and First stays null.
    Read("Second,First\n2,1\nonly\n", [&](const TableRow& row) {
        Ref<Brenvik::PairRecord> pair = TableData::ParsePair(row);
        pairs.push_back(Text(pair->first) + "," + Text(pair->second));
    });
    EXPECT_EQ(pairs, (std::vector<std::string>{"1,2", "<null>,only"})) << "a short row lacks its last fields";
}

TEST_F(TableDataTest, DetailKindsSplitAtCommasTrimmedWithoutEmptyPieces)
{
    using K = DetailKind;
    // The quotes make the commas part of one cell, which splits into " A", " ", "B" and "".
    // Trimming leaves two of the four pieces empty, and those are dropped, so A and B remain.
    EXPECT_EQ(Kinds("DetailA,Kinds\nd,\" A, ,B,\"\n"), (std::vector<std::vector<K>>{{K::A, K::B}}));
    // An empty cell gives a list with nothing in it, unlike the missing column below, which gives
    // no list.
    EXPECT_EQ(Kinds("DetailA,Kinds\nd,C\nd,\n"), (std::vector<std::vector<K>>{{K::C}, {}}));
    Read("DetailA\nd\n", [](const TableRow& row) {
        EXPECT_FALSE(TableData::ParseDetail(row)->kinds) << "no kinds column leaves the kinds unset";
    });
}

TEST_F(TableDataTest, AFailingRowEndsItsTableWithOneErrorAndKeepsTheRowsBefore)
{
    struct Case
    {
        const char* what;
        std::string csv;
        size_t rowsBefore;
    };
    // In the first case "a" is no kind because case matters, and the valid row "d,B" after it is
    // never read, so one row counts. In the second, text follows a closing quote. In the third the
    // header's quote never closes, so there is no data row to deliver.
    const Case cases[] = {
        {"an unknown kind name", "DetailA,Kinds\nd,A\nd,a\nd,B\n", 1},
        {"broken quoting", "DetailA,Kinds\nd,A\nd,\"B\"x\nd,B\n", 1},
        {"a broken header", "DetailA,\"Kinds\nd,A\n", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case keeps one table's error out of the next table's count.
        LogCapture log;
        EXPECT_EQ(Kinds(c.csv).size(), c.rowsBefore);
        EXPECT_EQ(Errors(log), 1);
    }
    LogCapture log;
    // A flagged row needs the Active column to exist: without it the row fails and "last" is not
    // read, whereas a cell of spaces would only drop that one row. The plain row before it does
    // not need the column.
    EXPECT_EQ(Records("Kind,Name\nPlain,first\nFlagged,n\nPlain,last\n"), (std::vector<std::string>{"plain:first|<null>|<null>|"}))
        << "a flagged row without the activity column ends the table";
    EXPECT_EQ(Errors(log), 1);
}

TEST_F(TableDataTest, InitialisingReadsTheThreeTablesUntilAnAssetIsMissing)
{
    // Of these three rows the middle one has an empty name, so two records are expected.
    const std::string records = "Kind,Name\nPlain,a\nPlain,\nPlain,b\n";
    const std::string pairs = "First,Second\n1,2\n";
    const std::string details = "DetailA,Kinds\nd,\"A,B\"\nd,bad\nd,C\n";
    {
        // This block ends the first capture before the second begins, so each run is checked for
        // exactly one error of its own.
        LogCapture log;
        Ref<TableData> tables =
            Initialised(Asset("records", records), Asset("pairs", pairs), Asset("details", details));
        EXPECT_EQ(tables->records->Count(), 2) << "the row without a name is not kept";
        EXPECT_EQ(tables->pairs->Count(), 1);
        EXPECT_EQ(tables->details->Count(), 1) << "the unknown kind ends the third table";
        EXPECT_EQ(Errors(log), 1);
        // The flag is true even though the details table ended early: a bad row costs the rest of
        // its own table, not the whole initialisation.
        EXPECT_TRUE(tables->flag);
    }
    LogCapture log;
    // Only the pairs asset is missing here. The records, read before it, stay, but the details are
    // not read although their asset is given, so the order records, pairs, details matters.
    Ref<TableData> tables = Initialised(Asset("records", records), Ref<QuarnEngine::TextAsset>(), Asset("details", details));
    EXPECT_EQ(tables->records->Count(), 2);
    EXPECT_EQ(tables->pairs->Count(), 0);
    EXPECT_EQ(tables->details->Count(), 0) << "a missing asset ends the reading";
    EXPECT_EQ(Errors(log), 1);
}

TEST_F(TableDataTest, TheCutoutTestKnowsNotchedSizesAndReadsTheSafeArea)
{
    struct Case
    {
        int32_t width, height;
        QuarnEngine::Rect safe;
        bool cutout;
    };
    // In the first three cases the safe area covers the whole screen, so the size alone gives
    // true. In the last two the size is ordinary and an inset decides: 44 from the left leaves
    // 1920 - 44 = 1876 of width, and 21 from the bottom edge value leaves 1080 - 21 = 1059 of
    // height.
    const Case cases[] = {
        {2436, 1125, {0, 0, 2436, 1125}, true},
        {2688, 1242, {0, 0, 2688, 1242}, true},
        {1792, 828, {0, 0, 1792, 828}, true},
        {1125, 2436, {0, 0, 1125, 2436}, false}, // width first: portrait is not the known size
        {1920, 1080, {0, 0, 1920, 1080}, false},
        {1920, 1080, {44, 0, 1876, 1080}, true},
        {1920, 1080, {0, 21, 1920, 1059}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(TableData::HasCutout(c.width, c.height, c.safe), c.cutout);
    }
}
} // namespace TableDataTests
} // namespace GameTests
