// Destroy rules and batch deletion: required components refused removal while required, transforms
// never destroyed alone, hierarchies freed through batches of 256 (on the deletion thread when it
// runs), vanished IDs skipped.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/BatchDeleteObjects.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/Tests/ComponentTestClasses.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gtest/gtest.h>

namespace DestroyRulesTestsLocal
{
const char* const kTransformOnly[] = {"Transform", nullptr};
// One entry per committed batch, in commit order. It sits at namespace scope because the observer
// is a plain function with no fixture to reach.
std::vector<uint32_t> g_Batches;
void RecordBatch(uint32_t count)
{
    g_Batches.push_back(count);
}

class DestroyRulesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureComponentTestModule();
        g_Batches.clear();
        SetBatchDeleteCommitObserver(&RecordBatch);
    }
    void TearDown() override
    {
        // The observer goes first, so the clean-up below adds nothing to g_Batches.
        SetBatchDeleteCommitObserver(nullptr);
        // Objects are looked up again by ID because a test may already have destroyed them; a
        // vanished ID gives null here and is passed over, where a stored pointer would dangle.
        for (int32_t id : m_Made)
            if (GameObject* gameObject = DynamicObjectCast<GameObject>(FindLiveObject(id)))
                DestroyObjectHighLevel(gameObject);
    }
    GameObject& Make(const char* name)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kTransformOnly);
        m_Made.push_back(gameObject.GetInstanceID());
        return gameObject;
    }
    LogCapture m_Log;
    std::vector<int32_t> m_Made;
};
} // namespace DestroyRulesTestsLocal

using namespace DestroyRulesTestsLocal;

TEST_F(DestroyRulesTest, RequiredComponentIsRefusedRemovalWhileItsDependentStays)
{
    GameObject& gameObject = Make("Rig");
    // Only TestFlare is asked for; the camera it requires is added along with it, as the query
    // below confirms.
    ASSERT_NE(AddComponent(gameObject, TestFlare::GetTypeStatic()), nullptr);
    Component* camera = gameObject.QueryComponentByType(TestCamera::GetTypeStatic());
    ASSERT_NE(camera, nullptr);

    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*camera, nullptr, &error));
    EXPECT_STREQ(error.c_str(), "Can't remove TestCamera because TestFlare depends on it");
    // The return value is the number of objects destroyed as asked, so a refusal is 0. The camera
    // pointer therefore stays valid for the lookup below.
    EXPECT_EQ(DestroyObjectHighLevel(camera), 0);
    EXPECT_TRUE(m_Log.HasEntryContaining("Can't remove TestCamera because TestFlare depends on it"));
    EXPECT_EQ(FindLiveObject(camera->GetInstanceID()), camera);

    // The dependency check is the one rule the engine's own callers may skip.
    EXPECT_EQ(DestroyObjectHighLevel(camera, true), 1);
    EXPECT_EQ(gameObject.QueryComponentByType(TestCamera::GetTypeStatic()), nullptr);
}

TEST_F(DestroyRulesTest, RequiredComponentMayGoWhenAnotherOfItsExactClassServes)
{
    GameObject& gameObject = Make("Twin");
    ASSERT_NE(AddComponent(gameObject, TestFlare::GetTypeStatic()), nullptr);
    // A second camera only through the unchecked road: the class does not allow two.
    Component* second = AddComponentInternal(gameObject, TestCamera::GetTypeStatic(), nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    // With two cameras present TestFlare keeps one whichever goes, so this removal is allowed. It
    // leaves a single camera, and the same call on that one is then refused.
    EXPECT_EQ(DestroyObjectHighLevel(second), 1);
    // The last one is required again.
    Component* first = gameObject.QueryComponentByType(TestCamera::GetTypeStatic());
    EXPECT_EQ(DestroyObjectHighLevel(first), 0);
    // Once the dependent is gone, nothing holds it.
    EXPECT_EQ(DestroyObjectHighLevel(gameObject.QueryComponentByType(TestFlare::GetTypeStatic())), 1);
    // The same pointer as in the refused call above: a refusal leaves the component alive, so it
    // can be tried again.
    EXPECT_EQ(DestroyObjectHighLevel(first), 1);
}

TEST_F(DestroyRulesTest, TransformsAreRefusedWithTheirOwnClassNameWhenDestroyedAlone)
{
    GameObject& plain = Make("Plain");
    // Nothing on this object depends on the transform, so the refusal comes from the transform
    // rule and not from the dependency check.
    EXPECT_EQ(DestroyObjectHighLevel(plain.QueryTransform()), 0);
    EXPECT_TRUE(m_Log.HasEntryContaining("Can't destroy Transform component of 'Plain'. If you want to destroy the game "
                                         "object, please call 'Destroy' on the game object instead. Destroying the "
                                         "transform component is not allowed."));
    GameObject& rect = Make("Rect");
    // The object starts with a plain Transform. TestCanvas requires RectTransform, so adding it
    // leaves the object with a RectTransform, which the class name in the message below shows.
    ASSERT_NE(AddComponent(rect, TestCanvas::GetTypeStatic()), nullptr);
    m_Log.Clear();
    // Required by the canvas; with the canvas gone the transform rule still refuses.
    EXPECT_EQ(DestroyObjectHighLevel(rect.QueryComponentByType(TestCanvas::GetTypeStatic())), 1);
    EXPECT_EQ(DestroyObjectHighLevel(rect.QueryTransform()), 0);
    // Besides the class name, the closing sentence differs: a plain Transform is called "the
    // transform component", this one "the RectTransform component".
    EXPECT_TRUE(m_Log.HasEntryContaining("Can't destroy RectTransform component of 'Rect'. If you want to destroy the "
                                         "game object, please call 'Destroy' on the game object instead. Destroying "
                                         "the RectTransform component is not allowed."));
}

TEST_F(DestroyRulesTest, HiddenEngineObjectIsNotDestroyableNowWhenFlagged)
{
    GameObject& gameObject = Make("Engine");
    EXPECT_TRUE(CheckObjectDestroyableNow(&gameObject));
    // Null counts as destroyable, so callers need no check of their own before asking.
    EXPECT_TRUE(CheckObjectDestroyableNow(nullptr));
    gameObject.SetHideFlags(64);
    EXPECT_FALSE(CheckObjectDestroyableNow(&gameObject));
    EXPECT_TRUE(m_Log.HasEntryContaining("Destroying object \"Engine\" is not allowed at this time."));
    // Cleared before TearDown destroys the object, since the check answers no while the flag
    // stands.
    gameObject.SetHideFlags(0);
}

TEST_F(DestroyRulesTest, HierarchyOf600ObjectsIsFreedInBatchesOf256And88WhenDestroyed)
{
    GameObject& root = Make("Root");
    // The children's IDs are kept here and not in m_Made, because destroying the root takes them
    // along.
    std::vector<int32_t> ids{root.GetInstanceID()};
    // Root (2 objects) plus 299 children of 2 objects each.
    for (int i = 0; i < 299; ++i)
    {
        GameObject& child = CreateActiveGameObjectWithComponents("Child", kTransformOnly);
        child.QueryTransform()->SetParent(root.QueryTransform());
        ids.push_back(child.GetInstanceID());
    }
    const size_t liveBefore = GetLiveObjectCount();
    // The result counts the one object asked for, not the 600 that go with it.
    EXPECT_EQ(DestroyObjectHighLevel(&root), 1);
    // 300 game objects with a transform each make 600 objects: two full batches take 512 and the
    // last takes the remaining 88.
    EXPECT_EQ(g_Batches, (std::vector<uint32_t>{256, 256, 88}));
    EXPECT_EQ(GetLiveObjectCount(), liveBefore - 600);
    for (int32_t id : ids)
        EXPECT_EQ(FindLiveObject(id), nullptr);
}

TEST_F(DestroyRulesTest, ComponentsAcrossABatchBoundaryAreAllFreedWhenTheirGameObjectGoes)
{
    GameObject& gameObject = Make("Crowded");
    for (int i = 0; i < 300; ++i)
        ASSERT_NE(AddComponent(gameObject, TestMulti::GetTypeStatic()), nullptr);
    const size_t liveBefore = GetLiveObjectCount();
    EXPECT_EQ(DestroyObjectHighLevel(&gameObject), 1);
    // 300 components, the transform and the game object make 302, so one full batch leaves 46. The
    // components cannot all fit in one batch, and the split must not leave any behind.
    EXPECT_EQ(g_Batches, (std::vector<uint32_t>{256, 46}));
    EXPECT_EQ(GetLiveObjectCount(), liveBefore - 302);
}

TEST_F(DestroyRulesTest, BatchDeletionSkipsVanishedIDsAndFreesOnItsThreadWhenRunning)
{
    StartBatchDeleteThread();
    // Without the thread the off-main count at the end could not be reached, so the test stops
    // here if it did not start.
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    // A bystander whose ID is not in the list; it must survive the deletion.
    GameObject& holder = Make("Holder");
    std::vector<int32_t> ids;
    for (int i = 0; i < 600; ++i)
    {
        // Loose components: no game object to keep them.
        Component* component = ProduceComponent(TestFreedComponent::GetTypeStatic(), nullptr);
        ids.push_back(component->GetInstanceID());
    }
    // Two vanish before the batches are filled, and one ID never named an object.
    DestroySingleObject(FindLiveObject(ids[5]));
    DestroySingleObject(FindLiveObject(ids[300]));
    ids.push_back(0);
    // Read after the two direct destructions, so those are not part of the difference checked at
    // the end.
    const int freedBefore = TestFreedComponent::s_Freed.load();
    const int offMainBefore = TestFreedComponent::s_FreedOffMainThread.load();

    DeleteObjectsBatched(ids.data(), ids.size());
    // Batches are cut by ID and not by object found: 601 IDs give 256, 256 and 89, with the three
    // skipped ones still counted.
    EXPECT_EQ(g_Batches, (std::vector<uint32_t>{256, 256, 89}));
    // The IDs must stop resolving as soon as the call returns, even if the thread has yet to run
    // the destructors.
    for (int32_t id : ids)
        EXPECT_EQ(FindLiveObject(id), nullptr);
    EXPECT_NE(FindLiveObject(holder.GetInstanceID()), nullptr);
    StopBatchDeleteThread(); // joins: every committed object is freed by then
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
    // 600 components less the two destroyed beforehand. The equal off-main count shows that none
    // was freed on the calling thread.
    EXPECT_EQ(TestFreedComponent::s_Freed.load() - freedBefore, 598);
    EXPECT_EQ(TestFreedComponent::s_FreedOffMainThread.load() - offMainBefore, 598);
}
