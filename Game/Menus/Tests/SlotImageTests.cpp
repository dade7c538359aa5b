// Slot images: ten records per level, made for a level without an entry and replacing an entry of
// another length; the image shows a slot's icon tinted by its highlight and keeps its picture for an
// empty slot.
#include "Game/LevelState/LevelSource.h"
#include "Game/Menus/Slots/SlotEntry.h"
#include "Game/Menus/Slots/SlotIcon.h"
#include "Game/Menus/Slots/SlotImage.h"
#include "Game/Menus/Slots/SlotRecord.h"
#include "Game/Menus/Slots/SlotSource.h"
#include "Game/Menus/Slots/SlotStore.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace SlotImageTests
{
using Brenvik::SlotRecord;
using Brenvik::SlotStore;

// Both tests work on a SlotStore, which answers a key object with that key's array of slot
// records. The first calls GetSlots directly with an undersized entry and then with an unknown
// key. The second places the store and a SlotSource on a parent and the image with its SlotImage
// on a child. It edits the current level's records in place and calls OnRefresh to carry them into
// the image. Frames have to run first, because the components find each other during them.
class SlotImageTest : public SimulationSceneFixture
{
};

TEST_F(SlotImageTest, EveryKeyGetsExactlyTenRecordsAndTheEntriesOnlyGrow)
{
    Ref<SlotStore> store = Make("slots")->AddComponent<SlotStore>();
    Ref<System::Object> known = Ref<System::Object>(ScriptRuntime::New<Brenvik::SlotIcon>());
    Ref<Brenvik::SlotEntry> nine = ScriptRuntime::New<Brenvik::SlotEntry>();
    nine->key = known;
    // One short of kSlotCount, so GetSlots has to replace the array of an entry that already
    // exists.
    nine->slots = System::Array<SlotRecord>::New(9);
    store->entries->Add(nine);

    Ref<System::Array<SlotRecord>> replaced = store->GetSlots(known);
    ASSERT_EQ(replaced->Length(), SlotStore::kSlotCount);
    // The entry object stays in the list and only its array is swapped, so an array taken from the
    // entry earlier is no longer the one the store hands out.
    EXPECT_EQ(nine->slots.Get(), replaced.Get());
    EXPECT_EQ(store->GetSlots(known).Get(), replaced.Get()) << "ten records stay as they are";

    Ref<System::Array<SlotRecord>> fresh = store->GetSlots(Ref<System::Object>(ScriptRuntime::New<Brenvik::SlotIcon>()));
    ASSERT_EQ(fresh->Length(), SlotStore::kSlotCount);
    // The loop reads through each element, so a fresh array has to come filled with blank records,
    // not with empty places.
    for (int32_t i = 0; i < fresh->Length(); ++i)
    {
        EXPECT_TRUE((*fresh)[i]->icon.IsNull());
        EXPECT_FALSE((*fresh)[i]->highlighted);
    }
    // The known key had its entry from the start and its two lookups add none; the unknown key
    // adds one, so 1 + 1 = 2.
    EXPECT_EQ(store->entries->Count(), 2);
}

TEST_F(SlotImageTest, TheImageShowsTheSlotsIconTintedByItsHighlight)
{
    MakeLevelState(0);
    Ref<QuarnEngine::GameObject> holder = Make("slot source");
    Ref<SlotStore> store = holder->AddComponent<SlotStore>();
    Ref<Brenvik::SlotSource> source = holder->AddComponent<Brenvik::SlotSource>();
    Ref<QuarnEngine::GameObject> go = Make("slot", holder); // the source is found among its ancestors
    Ref<QuarnEngine::UI::Image> image = go->AddComponent<QuarnEngine::UI::Image>();
    Ref<Brenvik::SlotImage> slotImage = go->AddComponent<Brenvik::SlotImage>();
    // The test assigns none of the references checked below; the components look them up while
    // these frames run. The checks are ASSERTs because the loop depends on that wiring.
    RunFrame();
    RunFrame();
    ASSERT_EQ(source->levelProvider.Get(), m_LevelSource.Get());
    ASSERT_EQ(slotImage->image.Get(), image.Get());
    ASSERT_EQ(slotImage->source.Get(), source.Get());
    ASSERT_EQ(source->store.Get(), store.Get());

    // This is the store's own array, so a change to one of its records reaches the image without
    // being stored back.
    Ref<System::Array<SlotRecord>> slots = store->GetSlots(m_LevelSource->get_CurrentLevel());
    Ref<Brenvik::SlotIcon> icon = ScriptRuntime::New<Brenvik::SlotIcon>();
    icon->sprite = QuarnEngine::Sprite::Create(ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false),
                                 QuarnEngine::Rect{0, 0, 4, 4}, QuarnEngine::Vector2{0.5f, 0.5f}, 100.0f);
    struct Case
    {
        int32_t index;
        bool withIcon;
        bool highlighted;
        float alpha; // the tint told apart by alpha
    };
    // The order matters: slot 4 has no icon and must leave what slot 3 showed. Its highlight is
    // on, yet the expected alpha is slot 3's 80, which shows that the tint is skipped along with
    // the picture.
    const Case cases[] = {{2, true, true, 255.0f}, {3, true, false, 80.0f}, {4, false, true, 80.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.index);
        (*slots)[c.index]->icon = c.withIcon ? icon : Ref<Brenvik::SlotIcon>();
        (*slots)[c.index]->highlighted = c.highlighted;
        slotImage->slotIndex = c.index;
        slotImage->OnRefresh();
        EXPECT_EQ(image->get_sprite().Get(), icon->sprite.Get());
        EXPECT_FLOAT_EQ(image->get_color().a, c.alpha) << "an empty slot keeps what the image showed";
    }
    // With no current level there is no key to look slots up by, and the source answers null. This
    // comes after the loop, whose refreshes need the level.
    m_LevelSource->currentLevel = nullptr;
    EXPECT_TRUE(source->GetSlot(0).IsNull());
    // Made by script code, so destroyed by it: the scene's teardown leaves them to their creator.
    Ref<QuarnEngine::Texture2D> texture = icon->sprite->get_texture();
    // The texture was fetched through the sprite just before, so it can still be destroyed once
    // the sprite is gone.
    QuarnEngine::Object::DestroyImmediate(icon->sprite);
    QuarnEngine::Object::DestroyImmediate(texture);
}
} // namespace SlotImageTests
} // namespace GameTests
