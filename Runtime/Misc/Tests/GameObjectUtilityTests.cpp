// Adding components: requirements created first and in order, the refusals in the caller's error
// text with nothing created, transform replacement, adding by name and creating game objects.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/Tests/ComponentTestClasses.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gtest/gtest.h>

namespace GameObjectUtilityTestsLocal
{
// Ends at a null pointer because the creation call takes no count. As the default for Make it puts
// a Transform at index 0, which most expected name lists below start from.
const char* const kTransformOnly[] = {"Transform", nullptr};

// Names come out in container order, repeats included, so comparing the result checks each
// component's position and not just its presence.
std::vector<std::string> ComponentNames(const GameObject& gameObject)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        names.push_back(gameObject.GetComponentPtrAtIndex(i)->GetClassName());
    return names;
}

class GameObjectUtilityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureComponentTestModule();
        // The event list outlives a test, so it is emptied here; otherwise positions searched for
        // in it could belong to an earlier test.
        TestComponentEvents().clear();
    }
    void TearDown() override
    {
        // IDs are looked up again instead of pointers being kept, so an object that is already
        // gone is passed over.
        for (int32_t id : m_Made)
            if (GameObject* gameObject = DynamicObjectCast<GameObject>(FindLiveObject(id)))
                Destroy(*gameObject);
    }
    GameObject& Make(const char* name, const char* const* components = kTransformOnly)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, components);
        m_Made.push_back(gameObject.GetInstanceID());
        return gameObject;
    }
    static void Destroy(GameObject& gameObject)
    {
        if (gameObject.IsActive())
            gameObject.Deactivate(DeactivateOperation::DestroyGameObject);
        gameObject.WillDestroyGameObject();
        GameObject::Container& components = gameObject.GetComponentContainerInternal();
        while (!components.empty())
        {
            // The pointer is taken and its entry removed before the component is destroyed, so the
            // container never holds a dead one. Working from the back destroys dependents before
            // what they need: with Transform, TestCamera and TestFlare, the flare goes first and
            // the Transform last.
            Component* component = components.back().component;
            components.pop_back();
            DestroySingleObject(component);
        }
        DestroySingleObject(&gameObject);
    }

    LogCapture m_Log;
    std::vector<int32_t> m_Made;
};
} // namespace GameObjectUtilityTestsLocal

using GameObjectUtilityTestsLocal::ComponentNames;
using GameObjectUtilityTestsLocal::GameObjectUtilityTest;
using Names_t = std::vector<std::string>;

TEST_F(GameObjectUtilityTest, RequirementsAreCreatedFirstWhenAChainIsMissing)
{
    GameObject& gameObject = Make("Chain");
    core::string error;
    Component* added = AddComponent(gameObject, TestNeedsCamera::GetTypeStatic(), nullptr, &error);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->Is<TestNeedsCamera>());
    EXPECT_TRUE(error.empty());
    // Transform was there; the camera comes before the flare that needs it, the requested one last.
    EXPECT_EQ(ComponentNames(gameObject), (Names_t{"Transform", "TestCamera", "TestFlare", "TestNeedsCamera"}));
    // Each is reset (by the factory, then again once placed) and woken as created from code.
    const Names_t events = TestComponentEvents();
    // Gives the index of the first matching event, or events.size() when there is none, so a
    // missing Awake4 event fails the comparison.
    const auto firstOf = [&](const char* event) { return std::find(events.begin(), events.end(), event) - events.begin(); };
    // The camera is awake before the flare is even reset: components are finished one at a time,
    // not all reset and then all woken.
    EXPECT_LT(firstOf("TestCamera:Awake4"), firstOf("TestFlare:Reset"));
    EXPECT_LT(firstOf("TestFlare:Awake4"), firstOf("TestNeedsCamera:Reset"));
}

TEST_F(GameObjectUtilityTest, PresentRequirementIsNotAddedAgainWhenAddingItsDependent)
{
    GameObject& gameObject = Make("Flare");
    ASSERT_NE(AddComponent(gameObject, TestCamera::GetTypeStatic()), nullptr);
    ASSERT_NE(AddComponent(gameObject, TestFlare::GetTypeStatic()), nullptr);
    EXPECT_EQ(ComponentNames(gameObject), (Names_t{"Transform", "TestCamera", "TestFlare"}));
}

TEST_F(GameObjectUtilityTest, RefusalsFillTheErrorTextAndCreateNothingWhenARuleFails)
{
    struct Case
    {
        const char* what;
        const TypeRecord* existing; // added first (null: none)
        const TypeRecord* type;
        const char* message;
    };
    // Some messages contain the game object's name, so they match only while the loop creates its
    // objects as 'Refuse'.
    const Case cases[] = {
        {"abstract requirement", nullptr, TestNeedsShape::GetTypeStatic(),
         "Adding component failed. Add required component of type 'TestBox' or 'TestSphere' to the game object "
         "'Refuse' first."},
        {"conflict with existing", TestMesh::GetTypeStatic(), TestSprite::GetTypeStatic(),
         "Can't add component 'TestSprite' to Refuse because it conflicts with the existing 'TestMesh' derived "
         "component!"},
        {"second of a single kind", TestCamera::GetTypeStatic(), TestCamera::GetTypeStatic(),
         "Can't add component 'TestCamera' to Refuse because such a component is already added to the game object!"},
        {"derived transform present", nullptr, Transform::GetTypeStatic(),
         "Can't add component 'Transform' to Refuse because such a component is already added to the game object!"},
        {"abstract type", nullptr, TestShape::GetTypeStatic(),
         "Cannot add component of type 'TestShape' because it is abstract. Add component of type that is derived "
         "from 'TestShape' instead."},
        {"not a component", nullptr, GameObject::GetTypeStatic(),
         "Can't add component because 'GameObject' is not derived from Component."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new object for each case keeps a component added for one case from deciding the next.
        GameObject& gameObject = Make("Refuse");
        if (c.existing != nullptr)
            ASSERT_NE(AddComponent(gameObject, c.existing), nullptr);
        const size_t before = gameObject.GetComponentCount();
        // Counts all live objects, which also shows a component that was created but never
        // attached.
        const size_t liveBefore = GetLiveObjectCount();
        core::string error;
        EXPECT_EQ(AddComponent(gameObject, c.type, nullptr, &error), nullptr);
        EXPECT_STREQ(error.c_str(), c.message);
        EXPECT_EQ(gameObject.GetComponentCount(), before);
        EXPECT_EQ(GetLiveObjectCount(), liveBefore);
        // Silent without an error text: refusals are the caller's to report.
        EXPECT_EQ(AddComponent(gameObject, c.type), nullptr);
    }
    // Checked once after the loop, so it covers both calls of every case: with an error text the
    // refusal goes there, and without one nothing is logged.
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(GameObjectUtilityTest, AddIsRefusedFirstWhenTheGameObjectIsBeingDestroyed)
{
    GameObject& gameObject = Make("Doomed");
    // These are the first two steps of Destroy; the object and its components stay alive for the
    // call below, and TearDown frees them.
    gameObject.Deactivate(DeactivateOperation::DestroyGameObject);
    gameObject.WillDestroyGameObject();
    core::string error;
    // Not even a component class: the destroy state is checked before the type.
    EXPECT_EQ(AddComponent(gameObject, GameObject::GetTypeStatic(), nullptr, &error), nullptr);
    // A type check made first would have given the "not derived from Component" text instead.
    EXPECT_STREQ(error.c_str(), "Can't add component to object that is being destroyed.");
}

TEST_F(GameObjectUtilityTest, ConflictWithAPendingRequirementIsRefusedWhenTheChainBringsIt)
{
    // A TestSprite-requiring chain is not in the tables, so test the pending rule with a multi-add:
    // TestMesh present conflicts with TestSprite; the reverse direction is covered through pending
    // entries when a requirement chain adds the conflicting class.
    GameObject& gameObject = Make("Pending");
    ComponentAddList addList(kMemTempAlloc);
    ComponentAddList pending(kMemTempAlloc);
    // The game object has only its Transform, so the conflict can come from the pending list
    // alone.
    pending.push_back(ComponentToAdd{TestMesh::GetTypeStatic(), nullptr});
    core::string error;
    EXPECT_FALSE(CanAddComponent(gameObject, TestSprite::GetTypeStatic(), nullptr, addList, pending, &error));
    // The wording differs from the one for a component already there, which says "the existing",
    // so the text shows which list was matched.
    EXPECT_STREQ(error.c_str(),
                 "Can't add component 'TestSprite' to Pending because it conflicts with the 'TestMesh' derived "
                 "component!");
    EXPECT_TRUE(addList.empty());
}

TEST_F(GameObjectUtilityTest, SecondOfAMultipleKindIsAddedWhenListed)
{
    GameObject& gameObject = Make("Multi");
    EXPECT_NE(AddComponent(gameObject, TestMulti::GetTypeStatic()), nullptr);
    EXPECT_NE(AddComponent(gameObject, TestMulti::GetTypeStatic()), nullptr);
    // The derived class goes in first so that the next add meets a component derived from the
    // class it asks for.
    EXPECT_NE(AddComponent(gameObject, TestDerivedCollider::GetTypeStatic()), nullptr);
    // A listed base may join its derived class; the derived class is not listed itself, so it may not repeat.
    EXPECT_NE(AddComponent(gameObject, TestColliderBase::GetTypeStatic()), nullptr);
    core::string error;
    EXPECT_EQ(AddComponent(gameObject, TestDerivedCollider::GetTypeStatic(), nullptr, &error), nullptr);
    EXPECT_EQ(ComponentNames(gameObject),
              (Names_t{"Transform", "TestMulti", "TestMulti", "TestDerivedCollider", "TestColliderBase"}));
}

TEST_F(GameObjectUtilityTest, RequiredRectTransformReplacesTheTransformWhenAddingACanvas)
{
    GameObject& parent = Make("Parent");
    GameObject& child = Make("Child");
    // The link is made before the canvas is added, so the check on GetParent below shows that the
    // replacement takes it over.
    child.QueryTransform()->SetParent(parent.QueryTransform());
    Component* canvas = AddComponent(child, TestCanvas::GetTypeStatic());
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(ComponentNames(child), (Names_t{"RectTransform", "TestCanvas"}));
    Transform* replaced = child.QueryTransform();
    ASSERT_TRUE(replaced->Is<RectTransform>());
    EXPECT_EQ(replaced->GetParent(), parent.QueryTransform());
    // TearDown destroys the parent first because it was made first, so the link is cut while both
    // transforms are alive.
    replaced->SetParent(nullptr);
}

TEST_F(GameObjectUtilityTest, InternalAddRefusesASecondTransformWhenOneOfThatClassIsThere)
{
    GameObject& gameObject = Make("Twice");
    core::string error;
    EXPECT_EQ(AddComponentInternal(gameObject, Transform::GetTypeStatic(), nullptr, &error), nullptr);
    // AddComponent words the same refusal differently, so this text shows that the internal call
    // has a check of its own.
    EXPECT_STREQ(error.c_str(), "Can't add a Transform component because one is already added.");
}

TEST_F(GameObjectUtilityTest, AddByNameResolvesNativeClassesWhenPrefixedOrNot)
{
    GameObject& gameObject = Make("ByName");
    core::string error;
    EXPECT_NE(AddComponentByName(gameObject, "TestMulti", &error), nullptr);
    // TestMulti may repeat, so the second add can succeed and both spellings can be tried on one
    // object.
    EXPECT_NE(AddComponentByName(gameObject, "QuarnEngine.TestMulti", &error), nullptr);
    EXPECT_EQ(ComponentNames(gameObject), (Names_t{"Transform", "TestMulti", "TestMulti"}));

    EXPECT_EQ(AddComponentByName(gameObject, "QuarnEngine.NoSuchThing", &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component because class 'NoSuchThing' doesn't exist!");
    EXPECT_EQ(AddComponentByName(gameObject, "GameObject", &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component because 'GameObject' is not derived from Component.");
}

TEST_F(GameObjectUtilityTest, CreateWithComponentsLogsEachFailedNameWhenTheListHasBadNames)
{
    // The unknown name stands in the middle, so TestCamera being created shows that a failure
    // doesn't end the loop over the names.
    const char* const names[] = {"Transform", "NoSuchThing", "TestCamera", nullptr};
    GameObject& gameObject = Make("Made", names);
    EXPECT_STREQ(gameObject.GetName(), "Made");
    EXPECT_TRUE(gameObject.IsActive());
    EXPECT_EQ(ComponentNames(gameObject), (Names_t{"Transform", "TestCamera"}));
    EXPECT_TRUE(m_Log.HasEntryContaining("Can't add component because class 'NoSuchThing' doesn't exist!"));
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
}

TEST_F(GameObjectUtilityTest, UncheckedAddPutsATransformFirstWhenOtherComponentsExist)
{
    // The terminator alone makes an empty list, so the object starts without even a Transform.
    const char* const none[] = {nullptr};
    GameObject& gameObject = Make("Bare", none);
    ASSERT_NE(AddComponentUnchecked(gameObject, TestMulti::GetTypeStatic()), nullptr);
    ASSERT_NE(AddComponentUnchecked(gameObject, Transform::GetTypeStatic()), nullptr);
    // The Transform was added second and still ends at index 0, with TestMulti moved up behind it.
    EXPECT_EQ(ComponentNames(gameObject), (Names_t{"Transform", "TestMulti"}));
}

TEST_F(GameObjectUtilityTest, ProduceReportsTheClassWhenItHasNoFactory)
{
    core::string error;
    // TestShape is the abstract class from the refusal cases; calling ProduceComponent directly
    // skips the check that turns it away there, so the missing factory is what stops it.
    EXPECT_EQ(ProduceComponent(TestShape::GetTypeStatic(), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Failure to create component of type 'TestShape' (0x000E09C4)");
}
