// The script-facing destroy: what a game object's and a component's destruction tell the
// components, what goes with them, and the refusals (the transform, objects already being
// destroyed, objects whose activation is running).
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"
#include "Runtime/BaseClasses/Tests/TestObjects.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>

namespace DestroyObjectHighLevelTestsLocal
{
class DestroyObjectHighLevelTest : public ObjectModelTest
{
};
} // namespace DestroyObjectHighLevelTestsLocal
using namespace DestroyObjectHighLevelTestsLocal;

TEST_F(DestroyObjectHighLevelTest, GameObjectGoesWithItsChildrenAndComponentsAfterDeactivation)
{
    GameObject* parent = MakeGameObject("Parent");
    GameObject* child = MakeGameObject("Child");
    child->QueryTransform()->SetParent(parent->QueryTransform());
    RecorderComponent* onParent = Add<RecorderComponent>(*parent, "P");
    RecorderComponent* onChild = Add<RecorderComponent>(*child, "C");
    // Taken before the destruction, because afterwards the pointers may not be read; the IDs can
    // still be looked up, and each must find nothing.
    const int32_t ids[] = {parent->GetInstanceID(), child->GetInstanceID(), onParent->GetInstanceID(),
                           onChild->GetInstanceID(), child->QueryTransform()->GetInstanceID()};
    TakeEvents();

    // The result is 1 for the whole hierarchy, not a count of the objects that went with it.
    EXPECT_EQ(DestroyObjectHighLevel(parent), 1);
    for (int32_t id : ids)
        EXPECT_EQ(FindLiveObject(id), nullptr) << id;
    const std::vector<std::string> events = TakeEvents();
    // An assertion that ends the test, since the lines below index into the list.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "Deactivate:C") << "children deactivate first";
    EXPECT_EQ(events[1], "Deactivate:P");
    // Only the presence of the two WillDestroy events is checked; their order relative to each
    // other is left open.
    EXPECT_NE(std::find(events.begin(), events.end(), "WillDestroy:P"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "WillDestroy:C"), events.end());
}

TEST_F(DestroyObjectHighLevelTest, ComponentIsDeactivatedRemovedAnnouncedAndDestroyed)
{
    GameObject* gameObject = MakeGameObject("Holder");
    Add<RecorderComponent>(*gameObject, "Watcher");
    RecorderComponent* doomed = Add<RecorderComponent>(*gameObject, "Doomed");
    const int32_t doomedID = doomed->GetInstanceID();
    TakeEvents();

    EXPECT_EQ(DestroyObjectHighLevel(doomed), 1);
    EXPECT_EQ(FindLiveObject(doomedID), nullptr);
    // The transform and Watcher remain.
    EXPECT_EQ(gameObject->GetComponentCount(), 2u);
    // Deactivated, told it will be destroyed, then removed with the announcement.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"Deactivate:Doomed", "WillDestroy:Doomed",
                                                      "OnDidRemoveComponent:Watcher"}));
}

TEST_F(DestroyObjectHighLevelTest, RefusalsLogAndKeepTheObject)
{
    GameObject* gameObject = MakeGameObject("Kept");
    Transform* transform = gameObject->QueryTransform();
    // A result of 0 means that nothing was destroyed. A transform can go only together with its
    // game object.
    EXPECT_EQ(DestroyObjectHighLevel(transform), 0);
    EXPECT_TRUE(m_Log.HasEntryContaining("Can't destroy Transform component of 'Kept'. If you want to destroy the game "
                                         "object, please call 'Destroy' on the game object instead."));
    EXPECT_EQ(gameObject->QueryTransform(), transform);

    // Destroying it from inside its own deactivation is refused.
    RecorderComponent* recorder = Add<RecorderComponent>(*gameObject, "R");
    // Starts at -1 so that a refusal, which gives 0, can be told from a hook that never ran.
    int refused = -1;
    // Runs while SetActive(false) is still deactivating the components, so the object asked for is
    // in the middle of its own state change.
    g_OnRecorderDeactivate = [&refused](RecorderComponent& component) {
        refused = DestroyObjectHighLevel(component.GetGameObjectPtr());
    };
    gameObject->SetActive(false);
    // The hook refers to the local variable above, so it must be cleared before a later
    // deactivation, such as one during clean-up, could call it after the test has returned.
    g_OnRecorderDeactivate = nullptr;
    EXPECT_EQ(refused, 0);
    EXPECT_TRUE(m_Log.HasEntryContaining("Cannot destroy GameObject while it is being activated or deactivated."));
    EXPECT_EQ(FindLiveObject(recorder->GetInstanceID()), recorder);

    EXPECT_EQ(DestroyObjectHighLevel(nullptr), 0);
}

TEST_F(DestroyObjectHighLevelTest, ObjectAlreadyBeingDestroyedIsRefused)
{
    GameObject* gameObject = MakeGameObject("Twice");
    // Marks the object as being destroyed but does not free it. The high-level call must then
    // refuse, and the object is still found by its ID.
    gameObject->WillDestroyGameObject();
    EXPECT_EQ(DestroyObjectHighLevel(gameObject), 0);
    EXPECT_TRUE(m_Log.HasEntryContaining("Destroying object multiple times."));
    EXPECT_NE(FindLiveObject(gameObject->GetInstanceID()), nullptr);
}

TEST_F(DestroyObjectHighLevelTest, ObjectThatIsNoComponentIsDestroyedAlone)
{
    // Belongs to no game object, so there is nothing to deactivate or announce; the same entry
    // point destroys just this object and returns 1.
    TestObjectA* object = Object::Produce<TestObjectA>();
    const int32_t id = object->GetInstanceID();
    EXPECT_EQ(DestroyObjectHighLevel(object), 1);
    EXPECT_EQ(FindLiveObject(id), nullptr);
}
