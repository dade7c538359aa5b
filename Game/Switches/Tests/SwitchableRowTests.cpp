// A row of switch-driven items: at most maxItems (at least one) kept at initialisation, new items placed in
// a row from their start, on exactly while every item is on (an empty row is on), inverted while it holds
// items, and full or empty rows ignoring adds and removals.
#include "Game/LevelLoading/CloneOrigin.h"
#include "Game/Switches/SwitchableRow.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"

namespace GameTests
{
using Brenvik::SwitchableObject;
using Brenvik::SwitchableRow;
using QuarnEngine::Vector3;

namespace
{
// Builds rows with a chosen limit and number of items and checks them through adds, removals and
// item changes. MakeRow sets everything up while the row is inactive, then activates it and runs
// the steps in which it initialises, so a test receives a row that has already trimmed its items.
// Tests that loop tear the scene down before making the next row.
class SwitchableRowTest : public SwitchSceneFixture
{
public:
    // A row of that limit over a parent already holding count items; the prefab of its items is kept
    // inactive off the row.
    Ref<SwitchableRow> MakeRow(int32_t maxItems, int32_t count, bool withSpawnPoint = false)
    {
        BuildSwitchScene();
        m_Prefab = Object("Lamp", {});
        m_Prefab->AddComponent<SwitchableObject>();
        Ref<QuarnEngine::GameObject> holder = Object("Row", {});
        holder->get_transform()->set_position(Vector3{10.0f, 4.0f, 0.0f});
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<QuarnEngine::GameObject> item = Object("Lamp", holder);
            item->AddComponent<SwitchableObject>();
            // Objects are made inactive, so this activates every other one: of five items, the
            // first, third and fifth.
            item->SetActive(i % 2 == 0); // inactive ones count too
        }
        // Added after its children and while the object is still inactive, so that the items, the
        // prefab and the limit are all in place when the row initialises.
        Ref<SwitchableRow> row = holder->AddComponent<SwitchableRow>();
        row->itemPrefab = m_Prefab;
        row->maxItems = maxItems;
        if (withSpawnPoint)
        {
            Ref<QuarnEngine::GameObject> spawn = Object("Spawn", {});
            spawn->get_transform()->set_position(Vector3{-3.0f, 1.0f, 0.0f});
            row->spawnPoint = spawn->get_transform();
        }
        holder->SetActive(true);
        Steps(3);
        return row;
    }
    // Makes an inactive object, under the parent or, without one, as a root of the scene. Callers
    // can add components and set fields before activating it.
    Ref<QuarnEngine::GameObject> Object(const char* name, const Ref<QuarnEngine::GameObject>& parent)
    {
        Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
        if (parent)
            made->get_transform()->SetParent(parent->get_transform(), false);
        else
            m_Scene.roots.push_back(made);
        made->SetActive(false);
        return made;
    }

    Ref<QuarnEngine::GameObject> m_Prefab;
};
} // namespace

TEST_F(SwitchableRowTest, InitialisationKeepsAtMostMaxItemsAndAtLeastRoomForOne)
{
    struct Case
    {
        int32_t maxItems, present;
        int32_t kept, limit;
    };
    // A limit of 0 or -4 becomes 1, so two items under a limit of 0 leave one, and an empty row
    // stays empty with room for one. Of five items under a limit of 3, two go; two under 3 both
    // stay.
    const Case cases[] = {{0, 2, 1, 1}, {3, 5, 3, 3}, {3, 2, 2, 3}, {-4, 0, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.maxItems << " of " << c.present);
        Ref<SwitchableRow> row = MakeRow(c.maxItems, c.present);
        EXPECT_EQ(row->items->Count(), c.kept);
        EXPECT_EQ(row->maxItems, c.limit);
        Steps(1); // the removed items' objects go at the end of the frame
        EXPECT_EQ(row->get_transform()->get_childCount(), c.kept);
        TearDownScene();
    }
}

TEST_F(SwitchableRowTest, NewItemsFormARowFromTheirStartAndCarryThePrefabsName)
{
    for (bool spawnPoint : {false, true})
    {
        SCOPED_TRACE(spawnPoint ? "from the spawn point" : "from the row");
        Ref<SwitchableRow> row = MakeRow(3, 0, spawnPoint);
        // These repeat the positions that MakeRow gives the row and the spawn point and must
        // change with them.
        const Vector3 start = spawnPoint ? Vector3{-3.0f, 1.0f, 0.0f} : Vector3{10.0f, 4.0f, 0.0f};
        row->Add();
        row->Add();
        ASSERT_EQ(row->items->Count(), 2);
        const Vector3 first = (*row->items)[0]->get_transform()->get_position();
        const Vector3 second = (*row->items)[1]->get_transform()->get_position();
        EXPECT_NEAR(first.x, start.x, 1e-5f);
        // Items stand 1.5 above the start and 2 apart: from the row at (10, 4) they land at (10,
        // 5.5) and (12, 5.5), from the spawn point at (-3, 2.5) and (-1, 2.5).
        EXPECT_NEAR(first.y, start.y + 1.5f, 1e-5f);
        EXPECT_NEAR(second.x, first.x + 2.0f, 1e-5f);
        EXPECT_NEAR(second.y, first.y, 1e-5f);
        Ref<Brenvik::CloneOrigin> origin = (*row->items)[1]->get_gameObject()->GetComponent<Brenvik::CloneOrigin>();
        ASSERT_TRUE(QuarnEngine::Object::op_Implicit(origin));
        EXPECT_EQ(origin->originName->ToUtf8(), "Lamp");
        TearDownScene();
    }
}

TEST_F(SwitchableRowTest, TheRowIsOnWhileEveryItemIsOnAndFullOrEmptyRowsIgnoreChanges)
{
    Ref<SwitchableRow> row = MakeRow(2, 0);
    int32_t changes = 0;
    // Counts changes of the row's own value, not of its items.
    row->AddChangedHandler(System::Action<>::FromLambda([&changes] { ++changes; }));
    EXPECT_TRUE(row->get_IsOn()) << "empty";
    EXPECT_FALSE(row->IsInverted());
    row->RemoveLast();
    EXPECT_EQ(row->items->Count(), 0) << "nothing to remove";

    row->Add();
    // New items start off, so the first add takes the row from on to off, which is the first
    // change.
    EXPECT_FALSE(row->get_IsOn()) << "its item is off";
    EXPECT_TRUE(row->IsInverted());
    EXPECT_EQ(changes, 1);
    row->Add();
    row->Add();
    EXPECT_EQ(row->items->Count(), 2) << "full";
    EXPECT_FALSE(row->CanAdd());
    (*row->items)[0]->SetOn(true);
    EXPECT_FALSE(row->get_IsOn());
    (*row->items)[1]->SetOn(true);
    EXPECT_TRUE(row->get_IsOn());
    // The second add and the first item switched on left the row off and raised nothing; only the
    // last item coming on makes the second change.
    EXPECT_EQ(changes, 2);
    (*row->items)[0]->SetOn(false);
    EXPECT_FALSE(row->get_IsOn());

    Ref<SwitchableObject> off = (*row->items)[0];
    // The first item is off and the second on, so taking out the first is enough to turn the row
    // on.
    row->Remove(off);
    EXPECT_TRUE(row->get_IsOn()) << "the item left was on";
    off->SetOn(true);
    off->SetOn(false);
    EXPECT_TRUE(row->get_IsOn()) << "a removed item is no longer followed";
    // Removing it a second time must not take the remaining item instead.
    row->Remove(off);
    EXPECT_EQ(row->items->Count(), 1);
}
TEST_F(SwitchableRowTest, AnEntryHandedToTheRowIsRemovedAsItsItemAndAStrangerIsNot)
{
    Ref<SwitchableRow> row = MakeRow(3, 2);
    ASSERT_EQ(row->items->Count(), 2);
    // It has the name and the component of a real item, so only membership in the row can tell it
    // apart.
    Ref<QuarnEngine::GameObject> stranger = Object("Lamp", {});
    stranger->AddComponent<SwitchableObject>();
    row->RemoveEntry(stranger);
    row->RemoveEntry(Ref<QuarnEngine::GameObject>());
    EXPECT_EQ(row->items->Count(), 2) << "neither is an item of the row";
    const Ref<SwitchableObject> first = (*row->items)[0];
    row->RemoveEntry(first->get_gameObject());
    ASSERT_EQ(row->items->Count(), 1);
    // The item left is the other one, so the entry was matched to its own item and not just to a
    // place in the row.
    EXPECT_FALSE((*row->items)[0].Get() == first.Get());
}
} // namespace GameTests
