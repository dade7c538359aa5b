// Catalogue entries over a progress store: reaching a status (never lowering it) with its event and
// notification, prerequisites that unlock entries and relay their changes, open modes, design slots with
// the automatic one kept, the run result's score, the completion handed to the statistics, descriptions.
#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelCatalog/RunResults/RunResult.h"
#include "Game/LevelCatalog/RunResults/RunResultService.h"
#include "Game/LevelCatalog/SideEntry.h"
#include "Game/Settings/PlayModeSetting.h"
#include "Game/Tests/SaveStoreFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace GameTests
{
namespace CatalogEntryTests
{
using namespace Brenvik;
using namespace KolvaneProtocolBuffersModel;
using EntryList = System::Collections::Generic::List<CatalogEntry>;

Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

// Gives each test its own save store and progress store, installed as the shared instance through
// which entries read and write their progress.
class CatalogEntryTest : public SaveStoreFixture
{
public:
    void SetUp() override
    {
        SaveStoreFixture::SetUp();
        m_Save = NewStore(m_Folder + "/progress.save");
        m_Save->Load();
        m_Store = ScriptRuntime::New<LevelProgressStore>(m_Save);
        LevelProgressStore::set_Instance(m_Store);
    }
    void TearDown() override
    {
        // The store instance, the registered service and the play mode are static state that
        // outlives a test, so each is put back before the next one runs.
        LevelProgressStore::set_Instance(Ref<LevelProgressStore>());
        RunResultService::Register(Ref<RunResultService>());
        PlayModeSetting::set_Mode(1);
        SaveStoreFixture::TearDown();
    }
    static Ref<EntryList> ListOf(std::initializer_list<Ref<CatalogEntry>> entries)
    {
        Ref<EntryList> list = ScriptRuntime::New<EntryList>();
        for (const Ref<CatalogEntry>& entry : entries)
            list->Add(entry);
        return list;
    }
    // Makes a level without source or group. The number becomes its two-digit number text, and the
    // kind is 0.
    static Ref<LevelEntry> Level(const char* id, std::initializer_list<Ref<CatalogEntry>> prerequisites = {}, int32_t number = 1)
    {
        return ScriptRuntime::New<LevelEntry>(S(id), Ref<System::Object>(), Ref<System::Object>(), ListOf(prerequisites), 1, number, 0);
    }
    // Counts the entry's notifications into count.
    static void Count(const Ref<CatalogEntry>& entry, int& count)
    {
        // The callback keeps a reference to count, so the counter must live as long as the entry
        // can still notify.
        entry->AddListener(Ostrevan::NotifierCallback::FromLambda([&count](Ostrevan::ChangeNotifier*) { ++count; }));
    }
    // Reads the stored record directly instead of asking the entry, so a check does not depend on
    // the code under test.
    int32_t StatusOf(const char* id) { return static_cast<int32_t>(m_Store->EntryRecord(S(id))->State); }

    Ref<SaveGameStore> m_Save;
    Ref<LevelProgressStore> m_Store;
};

TEST_F(CatalogEntryTest, ReachStatusStoresOnlyHigherStatusesAndAlwaysRaisesAndNotifies)
{
    struct Case
    {
        int32_t before;
        int32_t reached;
        int32_t stored;
        bool newly;
    };
    // The rows cover a lower, a higher and an equal status. Only a real rise counts as newly
    // reached, so 0 reaching 0 is not new.
    const Case cases[] = {{2, 1, 2, false}, {0, 2, 2, true}, {1, 1, 1, false}, {1, 2, 2, true}, {0, 0, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.before) + " reaches " + std::to_string(c.reached));
        Ref<LevelEntry> entry = Level("e");
        // Every row uses the id "e" in the same store, so the starting status is set anew; after
        // the first row this lowers it from 2 to 0. It happens before the handlers are added, so
        // it is not counted.
        m_Store->SetStatus(S("e"), c.before, true);
        std::vector<std::pair<int32_t, bool>> raised;
        entry->add_StatusReached(StatusReachedHandler::FromLambda([&raised](int32_t status, bool newly) { raised.push_back({status, newly}); }));
        int notified = 0;
        Count(entry, notified);
        entry->ReachStatus(c.reached);
        EXPECT_EQ(StatusOf("e"), c.stored);
        // The event carries the status asked for, not the one stored: when 2 reaches 1, it raises
        // 1 with false while the record stays at 2.
        EXPECT_EQ(raised, (std::vector<std::pair<int32_t, bool>>{{c.reached, c.newly}}));
        EXPECT_EQ(notified, 1);
    }
}

TEST_F(CatalogEntryTest, APrerequisitesChangeReachesEveryDependentAndUnlocksIt)
{
    Ref<LevelEntry> first = Level("first");
    Ref<LevelEntry> second = Level("second", {first});
    Ref<SideEntry> side = ScriptRuntime::New<SideEntry>(S("side"), Ref<System::Object>(), Ref<System::Object>(), ListOf({first}), 2, 1);
    // Closes a diamond: third depends on second and side, which both depend on first. A change of
    // first therefore reaches third along two paths.
    Ref<LevelEntry> third = Level("third", {second, side});
    int secondNotified = 0, sideNotified = 0, thirdNotified = 0;
    Count(second, secondNotified);
    Count(side, sideNotified);
    Count(third, thirdNotified);
    EXPECT_TRUE(first->IsUnlocked()) << "no prerequisites";
    EXPECT_TRUE(first->IsOpen());
    EXPECT_FALSE(second->IsUnlocked());
    EXPECT_FALSE(side->IsOpen());
    EXPECT_FALSE(LevelProgressStore::GroupHasUnlockedEntry(ListOf({second, side})));

    // One status change has to travel two steps: first notifies second and side, and each of them
    // notifies third.
    first->ReachStatus(1);
    EXPECT_EQ(secondNotified, 1);
    EXPECT_EQ(sideNotified, 1);
    EXPECT_EQ(thirdNotified, 2) << "through both of its prerequisites";
    EXPECT_FALSE(first->IsOpen()) << "solved";
    EXPECT_TRUE(second->IsOpen());
    EXPECT_TRUE(side->IsOpen());
    EXPECT_FALSE(third->IsUnlocked()) << "its prerequisites are unlocked, not solved";
    EXPECT_TRUE(LevelProgressStore::GroupHasUnlockedEntry(ListOf({second, side})));
    // An empty group and a null one both count as having no unlocked entry.
    EXPECT_FALSE(LevelProgressStore::GroupHasUnlockedEntry(ListOf({})));
    EXPECT_FALSE(LevelProgressStore::GroupHasUnlockedEntry(Ref<EntryList>()));

    // One prerequisite gets the second tier and the other is just solved; both satisfy third,
    // since solved is the least status needed.
    second->ReachStatus(2);
    side->ReachStatus(1);
    EXPECT_TRUE(third->IsOpen());
}

TEST_F(CatalogEntryTest, ModesOpenByNumberAndTheSecondOnceSolved)
{
    Ref<LevelEntry> entry = Level("e");
    struct Case
    {
        int32_t mode;
        bool openBefore;
        bool openSolved;
    };
    // Modes 1 and 2 are the only valid ones; 0, 3 and -1 check that numbers on either side stay
    // closed even once the level is solved.
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {3, false, false}, {-1, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The previous row left the entry solved, so without this mode 2 would already be open in
        // the check before solving.
        m_Store->ClearStatus(S("e"));
        EXPECT_EQ(entry->IsModeOpen(c.mode), c.openBefore);
        entry->ReachStatus(1);
        EXPECT_EQ(entry->IsModeOpen(c.mode), c.openSolved);
    }
}

TEST_F(CatalogEntryTest, TheAutomaticSlotIsKeptWrittenAtOnceAndNotOneOfThePlayersSlots)
{
    Ref<LevelEntry> entry = Level("e");
    Ref<BridgeModelMessage> bridge = ScriptRuntime::New<BridgeModelMessage>();
    bridge->Segments->Add(ScriptRuntime::New<PackedSegment>());
    // The player's slot is one of the keys that HasAnyDesign goes through; index 6 needs the table
    // to hold at least seven keys.
    Ref<System::String> automatic = S(CatalogTexts::kAutomaticSlotKey), slot = S(CatalogTexts::kDesignSlotKeys[6]);

    PlayableEntry::SaveDesign(entry, bridge, Ref<ObjectStateListMessage>(), automatic);
    EXPECT_TRUE(std::filesystem::exists(m_Folder + "/progress.save")) << "the automatic slot writes the save file";
    EXPECT_FALSE(entry->HasAnyDesign());
    // Three deletions that must do nothing: the automatic key, an empty key and a null key. The
    // null one also checks that the key is not read before it is tested.
    entry->DeleteDesign(automatic);
    entry->DeleteDesign(S(""));
    entry->DeleteDesign(Ref<System::String>());
    EXPECT_TRUE(entry->HasDesign(automatic));
    EXPECT_FALSE(PlayableEntry::GetDesign(entry, automatic).IsNull());

    // The automatic save left a file behind; with it removed, a file found after the next save
    // could only come from that save.
    std::filesystem::remove(m_Folder + "/progress.save");
    PlayableEntry::SaveDesign(entry, bridge, Ref<ObjectStateListMessage>(), slot);
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/progress.save")) << "a player's slot waits for the next save";
    EXPECT_TRUE(entry->HasAnyDesign());
    System::DateTime time;
    EXPECT_TRUE(entry->TryGetDesignTime(slot, ScriptRuntime::Out(time)));
    // Deleting the player's slot must leave the automatic design of the same entry in place.
    entry->DeleteDesign(slot);
    EXPECT_FALSE(entry->HasAnyDesign());
    EXPECT_TRUE(entry->HasDesign(automatic));
}

TEST_F(CatalogEntryTest, ApplyResultKeepsTheBetterScoreAndReachesTheStatusEvenWithoutAResult)
{
    struct Case
    {
        const char* name;
        bool registered;
        // The marker is -2 because -1 already means "no score stored" in the columns beside it.
        int32_t result; // -2: no result
        int32_t scoreBefore;
        int32_t scoreAfter;
    };
    const Case cases[] = {
        {"no service", false, 70, 50, 50},
        {"a service without a result", true, -2, 50, 50},
        {"a first score", true, 40, -1, 40},
        {"a better score", true, 60, 50, 60},
        {"a worse score", true, 30, 50, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case name serves as the level id, so each row has its own score and status in the
        // shared store.
        Ref<LevelEntry> entry = Level(c.name);
        entry->SetScore(c.scoreBefore);
        Ref<RunResultService> service;
        if (c.registered)
        {
            service = ScriptRuntime::New<RunResultService>();
            if (c.result != -2)
                service->set_CurrentResult(ScriptRuntime::New<RunResult>(c.result));
        }
        // In the first row this registers null, which is how a missing service looks to
        // UpdateScore.
        RunResultService::Register(service);
        // The second mode is set to show that the score is not kept per mode: it was stored
        // without a mode and is read back with mode 2.
        PlayModeSetting::set_Mode(2);
        EXPECT_NO_THROW(entry->ApplyResult(1));
        EXPECT_EQ(entry->GetScore(2), c.scoreAfter);
        EXPECT_EQ(StatusOf(c.name), 1);
    }
}

TEST_F(CatalogEntryTest, StatusChangesHandTheCompletionToTheStatisticsWhenItDiffers)
{
    Ref<SavedStatistics> statistics = ScriptRuntime::New<SavedStatistics>();
    int changes = 0;
    statistics->add_Changed(System::Action<>::FromLambda([&changes] { ++changes; }));
    float completion = 25.0f;
    m_Store->set_Statistics(statistics);
    // The source reads the local variable at each call, so the test decides which completion the
    // next status change finds.
    m_Store->set_CompletionSource(System::Func<float()>::FromLambda([&completion] { return completion; }));
    Ref<LevelEntry> entry = Level("e");
    entry->ReachStatus(1);
    EXPECT_EQ(statistics->GetCompletion(SavedStatistics::kCatalogCompletion), 25.0f);
    EXPECT_EQ(changes, 1);
    // The status changes from 1 to 2 but the completion is still 25, so the statistics must not
    // raise Changed again.
    m_Store->SetStatus(S("e"), 2, false);
    EXPECT_EQ(changes, 1) << "the same completion";
    completion = 50.0f;
    // Clearing a status hands over the completion as well: 25 becomes 50 and the second change is
    // raised.
    m_Store->ClearStatus(S("e"));
    EXPECT_EQ(statistics->GetCompletion(SavedStatistics::kCatalogCompletion), 50.0f);
    EXPECT_EQ(changes, 2);
}

// Number texts are padded to two digits, so 7 reads "07" and 12 stays "12"; a description joins
// that text, the class name and the id.
TEST_F(CatalogEntryTest, NumbersAndDescriptionsUseTheFixedFormats)
{
    Ref<LevelEntry> level = Level("level-a", {}, 7);
    // The side number 12, not the sequence number 3, is what appears in the description.
    Ref<SideEntry> side = ScriptRuntime::New<SideEntry>(S("side-b"), Ref<System::Object>(), Ref<System::Object>(), Ref<EntryList>(), 3, 12);
    EXPECT_EQ(level->ToString()->ToUtf8(), "07 | LevelEntry | level-a");
    EXPECT_EQ(side->ToString()->ToUtf8(), "12 | SideEntry | side-b");
    EXPECT_EQ(level->get_LayoutHash(), -1);
    EXPECT_EQ(level->get_ValueSet()->get_Count(), 2);
    EXPECT_TRUE(level->get_ValueSet()->Contains(2) && level->get_ValueSet()->Contains(3));
    EXPECT_EQ(level->get_ValueSet(), level->get_ValueSet()) << "made once";
    EXPECT_TRUE(side->IsUnlocked()) << "a null prerequisite list is none";
    // Nothing was stored for this level before, so two increments ending at 2 also show that the
    // counter starts at 0.
    level->IncrementCounter();
    level->IncrementCounter();
    EXPECT_EQ(level->GetCounter(), 2);
}
} // namespace CatalogEntryTests
} // namespace GameTests
