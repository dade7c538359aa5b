// The sorting group manager: an empty table does nothing, keys compare as unsigned numbers (layer before
// order, both signed), the dirty list takes only registered groups with registered roots, the frame's
// update runs the dirty roots and refreshes the roots' entries, and renderers find the nearest usable
// group above them or end with none in every slot.
#include "Runtime/Renderers/2D/Sorting/SortingGroupManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Renderers/MeshRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace SortingGroupManagerTestsLocal
{
// Checks the sorting group table in two settings: managers built on the stack show the table's own
// rules, and the global manager serves renderers that search up a transform hierarchy. The test
// group counts the calls to its update, which tells how many times the manager ran it. A root
// registers first and gets its index, a child's parentIndex is then taken from that index, and
// marking and updating come after. Groups are plain objects that the manager refers to, so they
// either outlive a local manager or are unregistered before they go.
class TestSortingGroup final : public SortingGroup
{
public:
    explicit TestSortingGroup(GameObject* gameObject = nullptr) : m_GameObject(gameObject) {}
    GameObject* GetSortingGroupGameObject() const override { return m_GameObject; }
    bool GetEnabled() const override { return enabled; }
    void UpdateSortingGroup() override { ++updates; }

    // The cases switch this off to have the search pass the group over.
    bool enabled = true;
    int32_t updates = 0;

private:
    // Null for tests that need no hierarchy; the manager's search and the root entries are tested
    // with a real object.
    GameObject* m_GameObject;
};

class SortingGroupManagerTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        // A manager may already exist when the test starts. It is made here only if there is none,
        // and the flag keeps TearDown from destroying one that the fixture did not make.
        if (GetSortingGroupManager() == nullptr)
        {
            InitializeSortingGroupManager();
            m_MadeManager = true;
        }
    }
    void TearDown() override
    {
        // The list holds parentless objects alone, because destroying one takes its children with
        // it; a listed child would be destroyed twice. The objects go while the manager still
        // exists.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        m_Objects.clear();
        if (m_MadeManager)
            CleanupSortingGroupManager();
        GraphicsObjectTest::TearDown();
    }
    // Makes an object with a transform, and a mesh renderer on request. With a parent it is hung
    // below that parent, without one it is recorded for TearDown, so the caller never destroys it.
    GameObject& MakeObject(const char* name, GameObject* parent, bool withRenderer = false)
    {
        // The component lists end with a null pointer, which marks their length.
        static const char* const kPlain[] = {"Transform", nullptr};
        static const char* const kRendered[] = {"Transform", "MeshRenderer", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, withRenderer ? kRendered : kPlain);
        if (parent != nullptr)
            gameObject.QueryTransform()->SetParent(parent->QueryTransform(), Transform::SetParentMode::LocalValuesStay);
        else
            m_Objects.push_back(&gameObject);
        return gameObject;
    }

private:
    std::vector<GameObject*> m_Objects;
    bool m_MadeManager = false;
};
} // namespace SortingGroupManagerTestsLocal
using namespace SortingGroupManagerTestsLocal;

TEST(SortingGroupManager, AnEmptyTableUpdatesNothingAndCopiesNoEntries)
{
    SortingGroupManager manager;
    manager.Update();
    dynamic_array<SortingGroupSortData> copy(kMemTempAlloc);
    // One element is put in beforehand, so an empty array afterwards shows that the copy replaces
    // the contents instead of adding to them.
    copy.push_back(SortingGroupSortData{});
    manager.CopySortData(copy);
    EXPECT_TRUE(copy.empty());
    // Indices that name no group are ignored.
    for (uint32_t index : {kNoSortingGroupIndex, 0u, 7u})
        manager.MarkDirty(index);
    // Runs again after the ignored marks: had one of them been linked, there would now be a node
    // without a group.
    manager.Update();
    EXPECT_EQ(manager.GetGroupCount(), 0u);
}

TEST(SortingGroupManager, KeysCompareUnsignedLayerFirstThenOrder)
{
    struct Case
    {
        const char* name;
        int16_t lowerLayer, lowerOrder, higherLayer, higherOrder;
    };
    const Case cases[] = {
        {"layer -1 before layer 0 whatever the orders", -1, 32767, 0, -32768},
        {"on one layer order -32768 before 32767", 0, -32768, 0, 32767},
        {"order -1 before 0", 3, -1, 3, 0},
        {"the lowest layer before the highest", -32768, 0, 32767, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The layer fills the high half and the order the low half, each raised by 32768. Layer -1
        // with order 32767 gives 0x7FFFFFFF, which is still below 0x80000000 for layer 0 with
        // order -32768.
        EXPECT_LT(MakeSortingGroupKey(c.lowerLayer, c.lowerOrder), MakeSortingGroupKey(c.higherLayer, c.higherOrder));
    }
    EXPECT_EQ(MakeSortingGroupKey(0, -32768) & 0xFFFFu, 0u);
    EXPECT_EQ(MakeSortingGroupKey(0, 32767) & 0xFFFFu, 0xFFFFu);
    // Zero sits in the middle of each signed range, so both halves read 0x8000.
    EXPECT_EQ(MakeSortingGroupKey(0, 0), 0x80008000u);
}

TEST(SortingGroupManager, MarkDirtyLinksRegisteredGroupsWhoseRootIsRegistered)
{
    TestSortingGroup root;
    TestSortingGroup child;
    TestSortingGroup orphan; // its root never registers
    TestSortingGroup absentRoot;
    SortingGroupManager manager; // goes before the groups it lists
    manager.RegisterGroup(root);
    manager.RegisterGroup(child, &root);
    // Taken after the root has registered, since its index is assigned there.
    child.parentIndex = root.index;
    manager.RegisterGroup(orphan, &absentRoot);
    // Naming absentRoot as a root does not register it: three groups are counted, not four.
    ASSERT_EQ(manager.GetGroupCount(), 3u);

    struct Case
    {
        const char* name;
        uint32_t index;
        const TestSortingGroup* group; // null: nothing changes
        bool linked;
    };
    const Case cases[] = {
        {"the none index", kNoSortingGroupIndex, nullptr, false},
        {"an index past the end", 3, nullptr, false},
        {"a root", 0, &root, true},
        {"a child of a registered root", 1, &child, true},
        {"a group whose root is not registered goes dirty unlinked", 2, &orphan, false},
    };
    // The cases share one manager and run in order, so the list builds up: after the last one it
    // holds the root and the child, which the checks below rely on.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager.MarkDirty(c.index);
        if (c.group != nullptr)
        {
            EXPECT_EQ(c.group->dirty, 1);
            EXPECT_EQ(manager.IsInDirtyList(*c.group), c.linked);
        }
    }
    // Marking again keeps one link per group; the update runs each node's root and keeps the list.
    manager.MarkDirty(0);
    manager.MarkDirty(1);
    // Two linked nodes lead to the same root, so its count rises by two. The orphan has no link,
    // hence absentRoot stays at zero.
    manager.Update();
    EXPECT_EQ(root.updates, 2) << "once for itself, once for its child";
    EXPECT_EQ(absentRoot.updates, 0);
    EXPECT_TRUE(manager.IsInDirtyList(root));
    manager.Update();
    // The list was not emptied by the first update, so the same two nodes add two more: 2 + 2 = 4.
    EXPECT_EQ(root.updates, 4);
    // Removing index 1 of 0 to 2 moves the orphan from 2 to 1. An index saved before an
    // unregistration may therefore name another group; read it from the group again.
    manager.UnregisterGroup(child);
    EXPECT_FALSE(manager.IsInDirtyList(child));
    EXPECT_EQ(orphan.index, 1u) << "the last group moves into the freed index";
}

TEST_F(SortingGroupManagerTest, RootEntriesCarryTheGroupsPositionAndKey)
{
    SortingGroupManager manager;
    GameObject& rootObject = MakeObject("Root", nullptr);
    // The root has no parent, so its local position is also the world position expected in its
    // entry.
    rootObject.QueryTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    GameObject& childObject = MakeObject("Child", &rootObject);
    TestSortingGroup root(&rootObject);
    TestSortingGroup child(&childObject);
    root.sortingLayer = -1;
    root.sortingOrder = 5;
    manager.RegisterGroup(root);
    manager.RegisterGroup(child, &root);
    child.parentIndex = root.index;
    // No group is marked by the test beforehand; the update alone must fill the root's entry.
    manager.Update();
    dynamic_array<SortingGroupSortData> entries(kMemTempAlloc);
    manager.CopySortData(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].position, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(entries[0].extent, Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(entries[0].sortKey, MakeSortingGroupKey(-1, 5));
    // A refreshed entry for layer 0 and order 0 would hold 0x80008000, so zero means that nothing
    // was written.
    EXPECT_EQ(entries[1].sortKey, 0u) << "a child's entry is not refreshed";
    // The manager is declared before the groups and so is destroyed after them; they have to be
    // unregistered by hand, here the child before its root.
    manager.UnregisterGroup(child);
    manager.UnregisterGroup(root);
}

TEST_F(SortingGroupManagerTest, RenderersFindTheNearestUsableGroupAboveThemOrNone)
{
    SortingGroupManager& manager = *GetSortingGroupManager();
    GameObject& top = MakeObject("Top", nullptr);
    GameObject& middle = MakeObject("Middle", &top);
    GameObject& leaf = MakeObject("Leaf", &middle, true);
    Renderer& renderer = *leaf.QueryComponent<MeshRenderer>();
    EXPECT_EQ(renderer.GetSortingHighBits(), kNoSortingGroupIndex) << "a renderer starts without a group";

    // No group anywhere: none in every slot after a sorting change.
    renderer.SetSortingHighBits(5);
    // The index 5 set above stands for a group the renderer has lost. Clearing and then updating
    // must not leave it behind.
    ClearRendererSortingGroup(renderer);
    manager.UpdateRendererSortingGroup(renderer);
    EXPECT_EQ(renderer.GetSortingHighBits(), kNoSortingGroupIndex);
    EXPECT_EQ(manager.FindSortingGroupInParents(renderer), nullptr);

    TestSortingGroup topGroup(&top);
    TestSortingGroup middleGroup(&middle);
    manager.RegisterGroup(topGroup);
    manager.RegisterGroup(middleGroup, &topGroup);
    struct Case
    {
        const char* name;
        bool middleEnabled;
        uint8_t middleActive;
        const SortingGroup* found;
    };
    const Case cases[] = {
        {"the nearest group", true, 1, &middleGroup},
        {"a disabled group is passed over", false, 1, &topGroup},
        {"an inactive group is passed over", true, 0, &topGroup},
    };
    // Each of the last two cases turns off one condition and leaves the other on, which shows that
    // a usable group must be both enabled and active.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        middleGroup.enabled = c.middleEnabled;
        middleGroup.active = c.middleActive;
        EXPECT_EQ(manager.FindSortingGroupInParents(renderer), c.found);
    }
    // Found after a sorting change: that group goes dirty.
    middleGroup.enabled = true;
    middleGroup.active = 1;
    manager.UpdateRendererSortingGroup(renderer);
    EXPECT_EQ(middleGroup.dirty, 1);
    EXPECT_TRUE(manager.IsInDirtyList(middleGroup));
    // A grouped renderer's own sorting change marks its group.
    renderer.SetSortingHighBits(topGroup.index);
    renderer.SetSortingOrder(3);
    EXPECT_EQ(topGroup.dirty, 1);
    // Deactivation leaves the group.
    leaf.SetActive(false);
    EXPECT_EQ(renderer.GetSortingHighBits(), kNoSortingGroupIndex);
    // The global manager outlives these local groups, so they must leave it before the test
    // returns.
    manager.UnregisterGroup(middleGroup);
    manager.UnregisterGroup(topGroup);
}
