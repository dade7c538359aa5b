// The progress store over the save data's record lists: statuses that only rise unless forced, designs
// per slot key, the one selected group, records made once on first use, and all of it kept through a
// save file written and read back.
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace GameTests
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::LevelProgressStore;
using Brenvik::SaveGameStore;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

namespace ProgressStoreTests
{
// Checks the progress store by writing through its methods and reading back both through them and
// from the record lists of the save data underneath. The fixture loads the save store before the
// progress store is made over it, and counts the store's change events from then on. Queries may
// themselves append a record, so the order of reads matters wherever records are counted. The last
// two tests go through a real file, once whole and once cut short.
Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

// The segments stay blank, as the tests look at their number alone. A count of zero gives a bridge
// that is present but counts as empty content.
Ref<BridgeModelMessage> BridgeWithSegments(int32_t count)
{
    Ref<BridgeModelMessage> bridge = ScriptRuntime::New<BridgeModelMessage>();
    for (int32_t i = 0; i < count; ++i)
        bridge->Segments->Add(ScriptRuntime::New<PackedSegment>());
    return bridge;
}

class LevelProgressStoreTest : public SaveStoreFixture
{
public:
    void SetUp() override
    {
        SaveStoreFixture::SetUp();
        m_Save = NewStore(m_Folder + "/progress.save");
        // No file exists at this path yet, so loading gives new save data for the progress store
        // to work on.
        m_Save->Load();
        m_Store = ScriptRuntime::New<LevelProgressStore>(m_Save);
        // Every raised event counts, including those of calls that leave the stored value as it
        // was.
        m_Store->add_Changed(System::Action<>::FromLambda([this] { ++m_Changes; }));
    }

    Ref<SaveGameStore> m_Save;
    Ref<LevelProgressStore> m_Store;
    int m_Changes = 0;
};

TEST_F(LevelProgressStoreTest, StatusRisesUnlessForcedAndEveryChangeIsAnnounced)
{
    struct Step
    {
        int32_t value;
        bool force; // -1 value: ClearStatus
        int32_t status;
    };
    // All steps act on the same id and build on each other. The status goes to 2, stays there for
    // the unforced 1 and 0, falls to 1 when forced, rises to 2, is cleared to 0 and rises to 1.
    const Step steps[] = {{2, false, 2}, {1, false, 2}, {0, false, 2}, {1, true, 1}, {2, false, 2}, {-1, false, 0}, {1, false, 1}};
    int expectedChanges = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.value) + (step.force ? " forced" : ""));
        if (step.value < 0)
            m_Store->ClearStatus(S("e"));
        else
            m_Store->SetStatus(S("e"), step.value, step.force);
        EXPECT_EQ(static_cast<int32_t>(m_Store->EntryRecord(S("e"))->State), step.status);
        // The two queries enclose the status from both sides: the value itself is reached, the
        // next one is not.
        EXPECT_TRUE(m_Store->HasStatus(S("e"), step.status));
        EXPECT_FALSE(m_Store->HasStatus(S("e"), step.status + 1));
        // One event per step, also for the second and third, where the lower value was refused.
        EXPECT_EQ(m_Changes, ++expectedChanges);
    }
}

TEST_F(LevelProgressStoreTest, FirstQueryOfAnIdAppendsOneRecordThatLaterQueriesFind)
{
    // The query finds no record, appends one and answers -1, the value for no score; a score of 0
    // is therefore a real one.
    EXPECT_EQ(m_Store->GetScore(S("new")), -1);
    EXPECT_EQ(m_Save->get_Data()->Levels->Count(), 1);
    m_Store->SetScore(S("new"), 40);
    m_Store->SetCounter(S("new"), 3);
    EXPECT_FALSE(m_Store->HasStatus(S("other"), 1));
    // One record for "new", which the setters and the counter query found again, and one that the
    // status query made for "other".
    ASSERT_EQ(m_Save->get_Data()->Levels->Count(), 2);
    EXPECT_EQ((*m_Save->get_Data()->Levels)[0]->FirstNumber, 40);
    EXPECT_EQ(m_Store->GetCounter(S("new")), 3);
    // The two setters raised the event; appending a record for a mere query did not.
    EXPECT_EQ(m_Changes, 2);
}

TEST_F(LevelProgressStoreTest, DesignsAreKeptOncePerKeyAndReadsCreateNone)
{
    System::DateTime time;
    EXPECT_TRUE(m_Store->GetDesign(S("slot"), S("e")).IsNull());
    EXPECT_FALSE(m_Store->TryGetDesignTime(S("slot"), S("e"), Out(time)));
    // EntryRecord may create the record of the entry, but the two design queries above must have
    // put no design into it.
    EXPECT_EQ(m_Store->EntryRecord(S("e"))->SavedBridges->Count(), 0) << "a read makes no design";

    // Empty content comes in two forms, a bridge without segments beside an empty state list, and
    // two null references. Neither may create a design or raise the event.
    m_Store->SaveDesign(S("slot"), S("e"), BridgeWithSegments(0), ScriptRuntime::New<ObjectStateListMessage>());
    m_Store->SaveDesign(S("slot"), S("e"), Ref<BridgeModelMessage>(), Ref<ObjectStateListMessage>());
    EXPECT_FALSE(m_Store->HasDesign(S("slot"), S("e"))) << "empty content is ignored";
    EXPECT_EQ(m_Changes, 0);

    m_Store->SaveDesign(S("slot"), S("e"), BridgeWithSegments(1), Ref<ObjectStateListMessage>());
    Ref<SavedBridgeMessage> first = m_Store->GetDesign(S("slot"), S("e"));
    ASSERT_FALSE(first.IsNull());
    const int64_t firstSavedAt = first->SavedAt;
    EXPECT_LT(firstSavedAt, 0) << "the top bit marks a local-clock time";
    ASSERT_TRUE(m_Store->TryGetDesignTime(S("slot"), S("e"), Out(time)));
    EXPECT_EQ(time.ToBinary(), firstSavedAt);
    // Waits until the clock shows another value. Two saves within one clock step would carry the
    // same time, and the comparison of the times below would fail although the design was
    // replaced.
    while (System::DateTime::get_Now().ToBinary() == firstSavedAt)
    {
    }
    m_Store->SaveDesign(S("slot"), S("e"), BridgeWithSegments(2), Ref<ObjectStateListMessage>());
    EXPECT_EQ(m_Store->EntryRecord(S("e"))->SavedBridges->Count(), 1);
    EXPECT_EQ(m_Store->GetDesign(S("slot"), S("e"))->Bridge->Segments->Count(), 2);
    EXPECT_NE(m_Store->GetDesign(S("slot"), S("e"))->SavedAt, firstSavedAt);
    // Of the four saves so far, the two with content were announced.
    EXPECT_EQ(m_Changes, 2);

    m_Store->DeleteDesign(S("slot"), S("e"));
    EXPECT_FALSE(m_Store->HasDesign(S("slot"), S("e")));
}

TEST_F(LevelProgressStoreTest, MarkingTheLastSelectedGroupLeavesOneFlaggedRecord)
{
    m_Store->MarkLastSelectedGroup(S("a"));
    m_Store->MarkLastSelectedGroup(S("b"));
    m_Store->MarkLastSelectedGroup(S("b"));
    Ref<System::Collections::Generic::List<NamedFlagMessage>> groups = m_Save->get_Data()->NamedFlags;
    // The repeated mark finds the record of "b" again instead of adding a third, and "a" keeps its
    // record with the flag taken away.
    ASSERT_EQ(groups->Count(), 2);
    EXPECT_FALSE((*groups)[0]->Flag);
    EXPECT_TRUE((*groups)[1]->Flag);
    EXPECT_TRUE(m_Store->IsLastSelectedGroup(S("b")));
    EXPECT_FALSE(m_Store->IsLastSelectedGroup(S("a")));
}

TEST_F(LevelProgressStoreTest, RecordsSurviveASaveAndReload)
{
    m_Store->SetStatus(S("e"), 2, false);
    m_Store->SetScore(S("e"), 7);
    m_Store->SaveDesign(S("slot"), S("e"), BridgeWithSegments(3), Ref<ObjectStateListMessage>());
    m_Store->MarkLastSelectedGroup(S("g"));
    // Noted before saving, so that the reloaded time is compared with the original one and not
    // with a time made while loading.
    const int64_t savedAt = m_Store->GetDesign(S("slot"), S("e"))->SavedAt;
    ASSERT_TRUE(m_Save->Save());

    Ref<SaveGameStore> again = AddInactiveSaveGameStore(Make("second store"), m_Save->get_FilePath()->ToUtf8());
    // Has to exist before the load, since the check below asks for a load without a single log
    // entry.
    LogCapture log;
    again->Load();
    EXPECT_EQ(log.GetEntries().size(), 0u);
    Ref<LevelProgressStore> store = ScriptRuntime::New<LevelProgressStore>(again);
    EXPECT_TRUE(store->HasStatus(S("e"), 2));
    EXPECT_EQ(store->GetScore(S("e")), 7);
    ASSERT_TRUE(store->HasDesign(S("slot"), S("e")));
    EXPECT_EQ(store->GetDesign(S("slot"), S("e"))->Bridge->Segments->Count(), 3);
    EXPECT_EQ(store->GetDesign(S("slot"), S("e"))->SavedAt, savedAt);
    EXPECT_TRUE(store->IsLastSelectedGroup(S("g")));
    // The queries above would have appended a record if the id had not been recognised after
    // loading; one record shows that they found the saved one.
    EXPECT_EQ(again->get_Data()->Levels->Count(), 1);
}

TEST_F(LevelProgressStoreTest, MissingOrDamagedSaveFileLoadsNewSaveData)
{
    LogCapture log;
    m_Save->Load();
    EXPECT_EQ(m_Save->get_Data()->Levels->Count(), 0);
    EXPECT_EQ(CountOf(log, LogType::Error), 0) << "no file yet is no error";

    m_Store->SetScore(S("e"), 1);
    ASSERT_TRUE(m_Save->Save());
    // Cutting off the last byte leaves a file that exists and opens but is incomplete.
    std::filesystem::resize_file(m_Folder + "/progress.save", std::filesystem::file_size(m_Folder + "/progress.save") - 1);
    m_Save->Load();
    // The damaged file is given up as a whole: the record of "e" is not kept from its readable
    // part.
    EXPECT_EQ(m_Save->get_Data()->Levels->Count(), 0);
    // The capture has run since the first load, which logged no error, so this one belongs to the
    // damaged file.
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
}
} // namespace ProgressStoreTests
} // namespace GameTests
