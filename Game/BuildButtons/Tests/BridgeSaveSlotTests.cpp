// The bridge save slots: slot names and numbers, the panel over the seven design slots, one save per
// slot with the later time, an empty build storing nothing, slot 0 waiting for the file's next write, a
// load giving back bridge and placed objects, a label without a save having no separator, a save
// without a time warning with the fallback, and loads with nothing to load changing nothing.
#include "Game/BuildButtons/SaveSlots/BridgeSaveSlot.h"
#include "Game/BuildButtons/SaveSlots/SaveSlotLabel.h"
#include "Game/BuildButtons/SaveSlots/SavedBridgesPanel.h"
#include "Game/BuildButtons/SaveSlots/SlotSavedInteractable.h"
#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/Menus/Tests/BuildMenuScene.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace GameTests
{
namespace BridgeSaveSlotTests
{
using Brenvik::BridgeSaveSlot;
using QuarnEngine::Vector2;
using Kinds = Brenvik::EditorObjectKindId;

Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

// The invariant culture's general form of the local time at the clock's ticks.
std::string LocalTextAt(int64_t utcTicks)
{
    // The stored ticks are UTC while the slot shows local time, so the expected text depends on
    // the machine's time zone and is computed, not written out.
    const System::DateTime local = System::DateTime::FromTicks(utcTicks, System::DateTimeKind::Utc).ToLocalTime();
    char text[32];
    // Month comes first and hours run to 23: 5 March 2020, 14:07:09 gives "03/05/2020 14:07:09",
    // 19 characters plus the terminator.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", local.get_Month(), local.get_Day(),
                  local.get_Year(), local.get_Hour(), local.get_Minute(), local.get_Second());
    return text;
}

// Adds save slots, their labels and a standard build to the menu scene. Everything is saved under
// the level key "level", which Saved and SaveCount also use.
class BridgeSaveSlotTest : public BuildMenuScene
{
public:
    Ref<BridgeSaveSlot> MakeSlot(int32_t index)
    {
        Ref<BridgeSaveSlot> slot = Make("slot")->AddComponent<BridgeSaveSlot>();
        // The index is set before Settle, so the frames that initialise the slot already see it.
        slot->slotIndex = index;
        Settle();
        return slot;
    }
    // Below the slot's object, which its lookup searches.
    Ref<Brenvik::SaveSlotLabel> MakeLabel(const Ref<BridgeSaveSlot>& slot)
    {
        Ref<QuarnEngine::GameObject> holder = Make("label", slot->get_gameObject());
        // The holder stays inactive until the text component and the template key are in place, so
        // the label does not start up without them.
        holder->SetActive(false);
        holder->AddComponent<QuarnEngine::UI::Text>();
        Ref<Brenvik::SaveSlotLabel> label = holder->AddComponent<Brenvik::SaveSlotLabel>();
        label->templateKey = S("Slot {0}");
        holder->SetActive(true);
        Settle();
        return label;
    }
    // The store's record for this slot, empty when it has none; tests assert it before reading its
    // fields.
    Ref<KolvaneProtocolBuffersModel::SavedBridgeMessage> Saved(const Ref<BridgeSaveSlot>& slot)
    {
        return m_Progress->GetDesign(slot->SlotName(), S("level"));
    }
    // Counts the level's saves over all slots, and needs the level's record to exist already.
    int32_t SaveCount() { return m_Progress->EntryRecord(S("level"))->SavedBridges->Count(); }
    // The standard build: two links and two placed objects, the rock first. The counts of 2 in the
    // tests below come from here.
    void Build()
    {
        Link(Brenvik::LinkType::Beam, Vector2{0.0f, 0.0f}, Vector2{2.0f, 0.0f});
        Link(Brenvik::LinkType::Beam, Vector2{2.0f, 0.0f}, Vector2{4.0f, 0.0f});
        Place(kRock, 1.0f);
        Place(Kinds::Portal, 2.0f, 3);
    }
};

// Visibility is read from the panel's child, whose own active flag the panel switches.
TEST_F(BridgeSaveSlotTest, SlotsAreNamedByIndexNumberedFromOneAndThePanelShowsForTheSevenDesignSlots)
{
    Ref<BridgeSaveSlot> first = MakeSlot(0);
    EXPECT_EQ(first->DisplayNumber()->ToUtf8(), "1");
    EXPECT_EQ(first->SlotName()->ToUtf8(), Brenvik::CatalogTexts::kUnsavedSlotKey);
    Ref<QuarnEngine::GameObject> panelObject = Make("panel");
    Ref<QuarnEngine::GameObject> child = Make("child", panelObject);
    Ref<Brenvik::SavedBridgesPanel> panel = panelObject->AddComponent<Brenvik::SavedBridgesPanel>();
    Settle();
    EXPECT_FALSE(child->get_activeSelf()) << "no save";
    Build();
    first->Save(nullptr);
    // Slot 0 now holds a save and keeps it through the loop, so the panel's later changes come
    // from the design slot alone.
    EXPECT_FALSE(child->get_activeSelf()) << "slot 0 is none of the seven";
    for (int32_t index = 1; index <= Brenvik::CatalogTexts::kDesignSlotCount; ++index)
    {
        SCOPED_TRACE(index);
        Ref<BridgeSaveSlot> slot = MakeSlot(index);
        // The key array starts at 0 and the design slots at 1: slot 4 has key 3 of the array and
        // shows the number 5.
        EXPECT_EQ(slot->SlotName()->ToUtf8(), Brenvik::CatalogTexts::kDesignSlotKeys[index - 1]);
        EXPECT_EQ(slot->DisplayNumber()->ToUtf8(), std::to_string(index + 1));
        slot->Save(nullptr);
        EXPECT_TRUE(child->get_activeSelf()) << "the store's change reaches the panel";
        // Deleting the save hides the panel again, so each round proves its own slot and not the
        // one before.
        m_Progress->DeleteDesign(slot->SlotName(), S("level"));
        // Follow is called directly, so this checks its decision and not whether a delete is
        // announced.
        panel->Follow();
        EXPECT_FALSE(child->get_activeSelf());
    }
}

TEST_F(BridgeSaveSlotTest, SavingTwiceKeepsOneSaveWithTheLaterTimeWhichTheLabelShowsAfterTheSeparator)
{
    Ref<BridgeSaveSlot> slot = MakeSlot(2);
    Ref<Brenvik::SaveSlotLabel> label = MakeLabel(slot);
    // The load control hangs below the slot's object, as the label does, so that its lookup finds
    // this slot.
    Ref<QuarnEngine::GameObject> loadControl = Make("load", slot->get_gameObject());
    Ref<QuarnEngine::UI::Button> loadButton = loadControl->AddComponent<QuarnEngine::UI::Button>();
    loadControl->AddComponent<Brenvik::SlotSavedInteractable>();
    Settle();
    EXPECT_EQ(label->label->get_text()->ToUtf8(), "Slot 3") << "no separator without a save";
    EXPECT_FALSE(loadButton->get_interactable());
    Build();
    slot->Save(nullptr);
    // Without the step in time both saves would carry the same time and the later one could not be
    // told apart.
    AdvanceClock(90);
    // A third link marks the second save: 3 segments mean it replaced the first, 2 would mean the
    // old one stayed.
    Link(Brenvik::LinkType::Beam, Vector2{4.0f, 0.0f}, Vector2{6.0f, 0.0f});
    slot->Save(nullptr);
    Settle();
    EXPECT_EQ(SaveCount(), 1);
    ASSERT_TRUE(Saved(slot));
    EXPECT_EQ(Saved(slot)->Bridge->Segments->Count(), 3);
    // A tick is 100 ns, so 90 seconds are 90 * 10,000,000 = 900,000,000 ticks.
    const int64_t laterTicks = kStartTicks + 90 * 10000000LL;
    EXPECT_EQ(slot->SaveTimeText()->ToUtf8(), LocalTextAt(laterTicks));
    EXPECT_EQ(label->label->get_text()->ToUtf8(),
              "Slot 3" + std::string(Brenvik::CatalogTexts::kSlotTimeSeparator) + LocalTextAt(laterTicks));
    EXPECT_TRUE(loadButton->get_interactable());
}

TEST_F(BridgeSaveSlotTest, AnEmptyBuildStoresNothingAndKeepsTheOlderSave)
{
    Ref<BridgeSaveSlot> slot = MakeSlot(1);
    Build();
    slot->Save(nullptr);
    const int64_t savedAt = Saved(slot)->SavedAt;
    // Bridge and objects both have to go, because a placed object alone is enough for a save.
    m_Controller->Editing().ClearBridge();
    m_Registry->DestroyAllSpawned();
    // Moves the clock on so that a wrongly stored save would show in SavedAt.
    AdvanceClock(5);
    slot->Save(nullptr);
    ASSERT_TRUE(Saved(slot));
    EXPECT_EQ(Saved(slot)->SavedAt, savedAt);
    EXPECT_EQ(Saved(slot)->Bridge->Segments->Count(), 2);
    EXPECT_EQ(Saved(slot)->ObjectStates->States->Count(), 2);
}

TEST_F(BridgeSaveSlotTest, SlotZeroWaitsForTheFilesNextWriteAndTheOtherSlotsWriteAtOnce)
{
    Build();
    // Taken before the first save, so equal bytes afterwards mean the file was not written.
    const std::vector<char> before = File();
    // What the file holds, read by a store of its own.
    auto fileHolds = [this](const char* key)
    {
        // A second store loads the file afresh; asking m_Progress would only show what is in
        // memory.
        Ref<Brenvik::SaveGameStore> reader = AddInactiveSaveGameStore(Make("reader"), m_Folder + "/progress.sav");
        EXPECT_TRUE(reader->LoadFromFile());
        const bool holds = ScriptRuntime::New<Brenvik::LevelProgressStore>(reader)->HasDesign(S(key), S("level"));
        // Destroyed at once, so no reader is left in the scene for the next call.
        QuarnEngine::Object::DestroyImmediate(reader->get_gameObject());
        return holds;
    };
    MakeSlot(0)->Save(nullptr);
    EXPECT_EQ(File(), before) << "kept in memory";
    EXPECT_FALSE(fileHolds(Brenvik::CatalogTexts::kUnsavedSlotKey));
    // Slot 4's write takes along all that is in memory, including slot 0's save from before.
    MakeSlot(4)->Save(nullptr);
    EXPECT_TRUE(fileHolds("slot-4"));
    EXPECT_TRUE(fileHolds(Brenvik::CatalogTexts::kUnsavedSlotKey)) << "written with the next save";
}

TEST_F(BridgeSaveSlotTest, ALoadGivesBackTheBridgeAndThePlacedObjects)
{
    Ref<BridgeSaveSlot> slot = MakeSlot(1);
    Build();
    slot->Save(nullptr);
    m_Controller->Editing().ClearBridge();
    m_Registry->DestroyAllSpawned();
    // This rock is not in the save. At x = 8 it differs from the saved one at x = 1, which the
    // last check relies on.
    Place(kRock, 8.0f);
    ASSERT_EQ(Segments(), 0);
    slot->Load();
    Settle();
    EXPECT_EQ(Segments(), 2);
    ASSERT_EQ(Objects(), 2) << "the saved set replaces the one there";
    EXPECT_EQ(m_Registry->Count(kRock), 1);
    EXPECT_EQ(m_Registry->Count(Kinds::Portal), 1);
    EXPECT_FLOAT_EQ(m_Registry->Get(0)->get_transform()->get_localPosition().x, 1.0f);
}

TEST_F(BridgeSaveSlotTest, ASaveWithoutATimeWarnsAndShowsTheFallback)
{
    Ref<BridgeSaveSlot> slot = MakeSlot(1);
    Build();
    slot->Save(nullptr);
    // Changes the store's own record, which the slot then reads. A time of 0 counts as no time.
    Saved(slot)->SavedAt = 0;
    // Capturing starts after the setup, so only what SaveTimeText logs is counted.
    LogCapture log;
    EXPECT_EQ(slot->SaveTimeText()->ToUtf8(), Brenvik::CatalogTexts::kSlotTimeFallback);
    EXPECT_EQ(CountOf(log, LogType::Warning), 1);
    EXPECT_NE(log.GetEntries().back().message.find("slot-1"), std::string::npos);
}

// Each round breaks the save at another depth: no record, a record without a bridge, a bridge
// without a segment list.
TEST_F(BridgeSaveSlotTest, ALoadWithNothingToRebuildLogsOneErrorAndChangesNothing)
{
    enum class Bad
    {
        NoSave,
        NoBridge,
        NoSegments,
    };
    for (Bad bad : {Bad::NoSave, Bad::NoBridge, Bad::NoSegments})
    {
        SCOPED_TRACE(static_cast<int>(bad));
        Ref<BridgeSaveSlot> slot = MakeSlot(5);
        // Save ignores an empty build, so one rock is placed to get a record that can then be
        // broken.
        Place(kRock, 1.0f);
        slot->Save(nullptr);
        if (bad == Bad::NoSave)
            m_Progress->DeleteDesign(slot->SlotName(), S("level"));
        else if (bad == Bad::NoBridge)
            Saved(slot)->Bridge = nullptr;
        else
            Saved(slot)->Bridge->Segments = nullptr;
        // Makes the scene differ from the save: it now has 1 segment and 2 objects, while the save
        // has one rock. A load that got partway would change these counts.
        Link(Brenvik::LinkType::Beam, Vector2{0.0f, 0.0f}, Vector2{2.0f, 0.0f});
        Place(Kinds::Portal, 3.0f);
        const int32_t segments = Segments(), objects = Objects();
        LogCapture log;
        slot->Load();
        Settle();
        EXPECT_EQ(CountOf(log, LogType::Error), 1);
        EXPECT_EQ(Segments(), segments);
        EXPECT_EQ(Objects(), objects);
        // The next round starts from an empty scene, and its own save replaces the broken record
        // in slot 5.
        m_Controller->Editing().ClearBridge();
        m_Registry->DestroyAllSpawned();
        Settle();
    }
}

} // namespace BridgeSaveSlotTests
} // namespace GameTests
