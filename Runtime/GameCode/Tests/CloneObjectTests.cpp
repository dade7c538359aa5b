// Cloning: hierarchies with their components, references inside and outside the copied set, names,
// placement and parenting, scenes, waking up, and objects that are not game objects.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"

#include <algorithm>
#include <cmath>

namespace CloneObjectTestsLocal
{
// Root -> A -> A1, Root -> B. A carries a referrer pointing at B's game object and at A1's
// transform (both inside a clone of Root) and an outside asset pointing at nothing in the tree.
class CloneObjectTest : public GameCodeTest
{
protected:
    // The hierarchy count is taken before the first object is made, so TearDown can compare
    // against a state without this test's objects.
    void SetUp() override
    {
        m_HierarchiesBefore = GetLiveTransformHierarchyCount();
        root = MakeGameObject("Root");
        a = MakeGameObject("A", root);
        a1 = MakeGameObject("A1", a);
        b = MakeGameObject("B", root);
        // A and A1 get different offsets, so a copy that mixed up their slots would show wrong
        // positions.
        TransformOf(*a).SetLocalPosition(Vector3f(1, 2, 3));
        TransformOf(*a1).SetLocalPosition(Vector3f(0, 5, 0));
        outside = Object::Produce<ReferrerAsset>();
        outside->SetName("Outside");
        referrer = static_cast<ReferrerComponent*>(AddComponent(*a, ReferrerComponent::GetTypeStatic()));
        referrer->m_First = b;
        referrer->m_Second = &TransformOf(*a1);
        referrer->m_Value = 77;
        // Building the tree may record events of its own. Clearing them here leaves a test with
        // only what its own steps cause.
        GameCodeEvents().clear();
    }
    void TearDown() override
    {
        // Clones go first, since some of them hang under the fixture's objects. Each is looked up
        // by ID, so no pointer to a clone has to outlive it.
        for (int32_t id : m_Clones)
            DestroyObjectHighLevel(FindLiveObject(id));
        // The asset belongs to no game object, so destroying the tree would not take it along.
        DestroySingleObject(outside);
        GameCodeTest::TearDown();
        EXPECT_EQ(GetLiveTransformHierarchyCount(), m_HierarchiesBefore) << "a copied hierarchy leaked";
    }
    // The game object of a clone result, remembered for destruction.
    GameObject& Keep(Object* clone)
    {
        EXPECT_NE(clone, nullptr);
        GameObject* gameObject = DynamicObjectCast<GameObject>(clone);
        // Cloning a component returns a component. Its game object is what gets remembered, so
        // destroying that removes the whole copy.
        if (gameObject == nullptr)
            gameObject = static_cast<Component*>(clone)->GetGameObjectPtr();
        m_Clones.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    static GameObject& ChildObject(GameObject& parent, size_t index)
    {
        return TransformOf(parent).GetChild(index).GetGameObject();
    }

    GameObject* root = nullptr;
    GameObject* a = nullptr;
    GameObject* a1 = nullptr;
    GameObject* b = nullptr;
    ReferrerAsset* outside = nullptr;
    ReferrerComponent* referrer = nullptr;
    // Instance IDs of the game objects handed to Keep; a test that destroys its clones itself must
    // empty this list.
    std::vector<int32_t> m_Clones;
    size_t m_HierarchiesBefore = 0;
};

// The hierarchy's bookkeeping agrees with the transforms' children lists.
void ExpectConsistentTree(Transform& transform)
{
    // Call this with the top of the tree to check; it descends through the children by recursion,
    // so it suits shallow trees only.
    const TransformAccess access = transform.GetTransformAccess();
    ASSERT_NE(access.hierarchy, nullptr);
    EXPECT_EQ(access.hierarchy->slotTransform[access.index], &transform);
    // Compares the subtree size found through the slots with the one the transform reports.
    EXPECT_EQ(CountSlotsInSubtree(*access.hierarchy, static_cast<int32_t>(access.index)), transform.CountTransformsInSubtree());
    // Tracks the slot expected next. While it still equals the parent's slot, no child has been
    // visited and the walk follows the parent's link; later rounds follow the link of the previous
    // sibling's last descendant. In the fixture's tree Root links to A, A's last descendant is A1,
    // and A1 links to B.
    int32_t slot = static_cast<int32_t>(access.index);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        EXPECT_EQ(child.GetParent(), &transform);
        // Depth-first order: each child follows the previous sibling's subtree.
        slot = access.hierarchy->nextSlot[slot == static_cast<int32_t>(access.index) ? slot
                                                                                     : transform.GetChild(i - 1).GetLastDescendantSlot()];
        EXPECT_EQ(static_cast<uint32_t>(slot), child.GetTransformAccess().index);
        // Each child then serves as the parent, which checks the links one level further down.
        ExpectConsistentTree(child);
    }
}
} // namespace CloneObjectTestsLocal
using namespace CloneObjectTestsLocal;

TEST_F(CloneObjectTest, CloningAHierarchyCopiesEveryObjectAndRemapsInternalReferencesOnly)
{
    referrer->m_First = b;           // inside the copied set
    // Replaces the transform of A1 set in SetUp, so one referrer carries an inside and an outside
    // reference at once.
    referrer->m_Second = outside;    // outside it
    GameObject& copy = Keep(CloneObject(*root));

    EXPECT_STREQ(copy.GetName(), "Root(Clone)");
    // Asserted, not just expected, because the lines below index both children.
    ASSERT_EQ(TransformOf(copy).GetChildrenCount(), 2u);
    GameObject& copyA = ChildObject(copy, 0);
    GameObject& copyB = ChildObject(copy, 1);
    // Only the top object of the copy gets the suffix; descendants keep their names.
    EXPECT_STREQ(copyA.GetName(), "A");
    EXPECT_STREQ(copyB.GetName(), "B");
    ASSERT_EQ(TransformOf(copyA).GetChildrenCount(), 1u);
    EXPECT_STREQ(ChildObject(copyA, 0).GetName(), "A1");
    EXPECT_NE(&copyA, a);

    ReferrerComponent* copyReferrer = copyA.QueryComponent<ReferrerComponent>();
    ASSERT_NE(copyReferrer, nullptr);
    EXPECT_NE(copyReferrer, referrer);
    // The copied component must belong to the copied A, not still name the original as its owner.
    EXPECT_EQ(copyReferrer->GetGameObjectPtr(), &copyA);
    EXPECT_EQ(copyReferrer->m_First.GetInstanceID(), copyB.GetInstanceID()) << "internal reference to the copy";
    EXPECT_EQ(copyReferrer->m_Second.GetInstanceID(), outside->GetInstanceID()) << "external reference unchanged";
    EXPECT_EQ(copyReferrer->m_Value, 77);
    // The source is untouched.
    EXPECT_EQ(referrer->m_First.GetInstanceID(), b->GetInstanceID());
    EXPECT_STREQ(root->GetName(), "Root");
}

// Uses the reference from SetUp, where m_Second names the transform of A1. This covers remapping
// to a component, while the test above covers a game object.
TEST_F(CloneObjectTest, ReferenceToAClonedTransformPointsAtItsCopy)
{
    GameObject& copy = Keep(CloneObject(*root));
    GameObject& copyA = ChildObject(copy, 0);
    ReferrerComponent* copyReferrer = copyA.QueryComponent<ReferrerComponent>();
    ASSERT_NE(copyReferrer, nullptr);
    EXPECT_EQ(copyReferrer->m_Second.GetInstanceID(), TransformOf(ChildObject(copyA, 0)).GetInstanceID());
}

TEST_F(CloneObjectTest, CopiedHierarchyKeepsLocalValuesOrderAndCounts)
{
    GameObject& copy = Keep(CloneObject(*root));
    Transform& copyRoot = TransformOf(copy);
    ExpectConsistentTree(copyRoot);
    // Four transforms: Root, A, A1 and B.
    EXPECT_EQ(copyRoot.CountTransformsInSubtree(), 4);
    EXPECT_EQ(copyRoot.GetChild(0).GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(copyRoot.GetChild(0).GetChild(0).GetLocalPosition(), Vector3f(0, 5, 0));
    // The copy must have a hierarchy of its own; sharing the source's would tie the two trees
    // together.
    EXPECT_NE(copyRoot.GetTransformAccess().hierarchy, TransformOf(*root).GetTransformAccess().hierarchy);
    EXPECT_EQ(copyRoot.GetParent(), nullptr);
}

// The copied set starts at the component's game object: A and A1 are in it, Root and B are not.
TEST_F(CloneObjectTest, CloningAComponentCopiesItsGameObjectsSubtreeAndReturnsTheMatchingComponent)
{
    Object* clone = CloneObject(*referrer);
    GameObject& copyA = Keep(clone);
    ASSERT_TRUE(clone->Is<ReferrerComponent>());
    EXPECT_EQ(static_cast<ReferrerComponent*>(clone)->GetGameObjectPtr(), &copyA);
    EXPECT_STREQ(copyA.GetName(), "A(Clone)") << "a component names its game object";
    EXPECT_EQ(TransformOf(copyA).GetParent(), nullptr);
    ASSERT_EQ(TransformOf(copyA).GetChildrenCount(), 1u);
    // B is outside this set now; A1's transform is inside.
    const ReferrerComponent& copyReferrer = *static_cast<ReferrerComponent*>(clone);
    EXPECT_EQ(copyReferrer.m_First.GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(copyReferrer.m_Second.GetInstanceID(), TransformOf(ChildObject(copyA, 0)).GetInstanceID());
}

// The suffix is added to the source's current name, so "A1(Clone)" becomes "A1(Clone)(Clone)".
TEST_F(CloneObjectTest, CloningACloneAppendsTheSuffixAgain)
{
    GameObject& first = Keep(CloneObject(*a1));
    GameObject& second = Keep(CloneObject(first));
    EXPECT_STREQ(second.GetName(), "A1(Clone)(Clone)");
}

TEST_F(CloneObjectTest, CloningAnAssetCopiesItAloneWithItsFields)
{
    outside->m_Target = b;
    outside->m_Value = 5;
    Object* clone = CloneObject(*outside);
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->Is<ReferrerAsset>());
    const ReferrerAsset& copy = *static_cast<ReferrerAsset*>(clone);
    EXPECT_STREQ(copy.GetName(), "Outside(Clone)");
    EXPECT_EQ(copy.m_Target.GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(copy.m_Value, 5);
    // Keep cannot take this clone, because it expects a game object or a component, so the test
    // destroys it directly.
    DestroySingleObject(clone);
}

TEST_F(CloneObjectTest, ClonesWakeUpAndJoinTheActiveLists)
{
    GameObject& copy = Keep(CloneObject(*root));
    EXPECT_TRUE(copy.IsActive());
    EXPECT_TRUE(ChildObject(copy, 0).IsActive());
    // Four game objects are copied, but only A carries a recording component, so exactly one event
    // is expected.
    ASSERT_EQ(GameCodeEvents().size(), 1u);
    EXPECT_EQ(GameCodeEvents()[0], "Awake4:A");
}

TEST_F(CloneObjectTest, CloneDestroyedWhileWakingUpGivesNull)
{
    // The flag is static and would act on every later referrer that wakes up, so it is reset
    // straight after the clone call.
    ReferrerComponent::s_DestroyGameObjectOnWake = true;
    // Comparing the total of live objects also catches leftover transforms and components, which
    // the null result alone would not reveal.
    const size_t before = GetLiveObjectCount();
    EXPECT_EQ(CloneObject(*a), nullptr);
    ReferrerComponent::s_DestroyGameObjectOnWake = false;
    // The copy of A is gone; its child A1 went with it.
    EXPECT_EQ(GetLiveObjectCount(), before);
}

// The source A lies at (1, 2, 3) below Root. The clone must take the given position instead of
// adding that offset to it.
TEST_F(CloneObjectTest, CloneAtPlacesTheRootInWorldSpace)
{
    // Half a radian about y.
    const Quaternionf rotation(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f));
    GameObject& copy = Keep(CloneObjectAt(*a, Vector3f(10, 0, 0), rotation));
    Transform& transform = TransformOf(copy);
    EXPECT_EQ(transform.GetParent(), nullptr);
    const Vector3f position = transform.GetPosition();
    EXPECT_NEAR(position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(position.y, 0.0f, 1e-5f);
    // A quaternion and its negation describe the same rotation, so the dot product of equal
    // rotations is 1 or -1. Taking the absolute value accepts both.
    const Quaternionf actual = transform.GetRotation();
    EXPECT_NEAR(std::fabs(actual.x * rotation.x + actual.y * rotation.y + actual.z * rotation.z + actual.w * rotation.w),
                1.0f, 1e-5f);
}

TEST_F(CloneObjectTest, CloneUnderAParentBecomesItsLastChildAndGrowsEveryAncestorsCount)
{
    Transform& parent = TransformOf(*a1);
    // Gives A1 a component that records events; without it the change to its children would leave
    // no trace to look for at the end.
    AddComponent(*a1, ReferrerComponent::GetTypeStatic());
    GameCodeEvents().clear();
    GameObject& copy = Keep(CloneObjectUnder(*b, parent, Vector3f(4, 4, 4), Quaternionf::Identity()));

    // A1 had no children before, so the copy is both the first and the last one.
    ASSERT_EQ(parent.GetChildrenCount(), 1u);
    EXPECT_EQ(&parent.GetChild(0), &TransformOf(copy));
    EXPECT_STREQ(copy.GetName(), "B(Clone)");
    // The four transforms of the fixture plus the copy of B, counted from Root, two levels above
    // the new parent.
    EXPECT_EQ(TransformOf(*root).CountTransformsInSubtree(), 5);
    ExpectConsistentTree(TransformOf(*root));
    // The position is given in world space. A and A1 add offsets of (1, 2, 3) and (0, 5, 0), so a
    // value stored as a local position would not end up at (4, 4, 4).
    const Vector3f position = TransformOf(copy).GetPosition();
    EXPECT_NEAR(position.x, 4.0f, 1e-5f);
    EXPECT_NEAR(position.y, 4.0f, 1e-5f);
    EXPECT_NEAR(position.z, 4.0f, 1e-5f);
    EXPECT_NE(std::find(GameCodeEvents().begin(), GameCodeEvents().end(), "OnTransformChildrenChanged:A1"),
              GameCodeEvents().end());
}

TEST_F(CloneObjectTest, CloneOfASubtreeUnderItsOwnDescendantCopiesTheSubtreeAsItWas)
{
    // The source tree grows while it is copied: A's subtree (A, A1) goes under A1.
    GameObject& copy = Keep(CloneObjectUnder(*a, TransformOf(*a1), Vector3f(0, 0, 0), Quaternionf::Identity()));
    EXPECT_EQ(TransformOf(copy).GetParent(), &TransformOf(*a1));
    // Two, for the copies of A and A1. A copy that also picked up its own new objects under A1
    // would count more.
    EXPECT_EQ(TransformOf(copy).CountTransformsInSubtree(), 2);
    // Four original transforms plus two copied ones.
    EXPECT_EQ(TransformOf(*root).CountTransformsInSubtree(), 6);
    ExpectConsistentTree(TransformOf(*root));
}

TEST_F(CloneObjectTest, ParentBeingDestroyedIsRefusedAndTheCloneIsARoot)
{
    GameObject* doomed = MakeGameObject("Doomed");
    AddComponent(*doomed, ReferrerComponent::GetTypeStatic());
    // Marks the object as being destroyed while leaving it alive, which is the state the clone
    // call has to recognise.
    doomed->WillDestroyGameObject();
    // Drops events from the preparation, so the loop below judges only those caused by the clone
    // call.
    GameCodeEvents().clear();
    GameObject& copy = Keep(CloneObjectUnder(*b, TransformOf(*doomed), Vector3f(1, 0, 0), Quaternionf::Identity()));
    EXPECT_TRUE(m_Log.HasEntryContaining("Cannot instantiate objects with a parent which is being destroyed. New "
                                         "object will be created without a parent."));
    EXPECT_EQ(TransformOf(copy).GetParent(), nullptr);
    EXPECT_EQ(TransformOf(*doomed).GetChildrenCount(), 0u);
    for (const std::string& event : GameCodeEvents())
        EXPECT_EQ(event.find("OnTransformChildrenChanged"), std::string::npos) << event;
    // Destroyed by hand: the high-level destroy refuses an object already being destroyed.
    GameObject::Container& components = doomed->GetComponentContainerInternal();
    // Each component leaves the container before it is destroyed, so the container never holds a
    // pointer to a dead component. The game object goes last.
    while (!components.empty())
    {
        Component* component = components.back().component;
        components.pop_back();
        DestroySingleObject(component);
    }
    DestroySingleObject(doomed);
}

TEST_F(CloneObjectTest, CloneGoesIntoTheSourceRootsSceneOrTheParentsScene)
{
    RuntimeSceneManager& scenes = *GetSceneManager();
    QuarnScene* first = scenes.CreateEmptyScene();
    QuarnScene* second = scenes.CreateEmptyScene();
    // Only Root is given a scene here; its descendants are expected to follow it.
    SetGameObjectScene(*root, first, nullptr);
    GameObject* other = MakeGameObject("Other");
    SetGameObjectScene(*other, second, nullptr);

    // A is not a root itself, so the scene has to come from Root at the top of its tree.
    GameObject& free = Keep(CloneObject(*a));
    EXPECT_EQ(TransformOf(free).GetScene(), first);
    // The same source now lands in the second scene: a parent's scene takes precedence over the
    // source's.
    GameObject& parented = Keep(CloneObjectUnder(*a, TransformOf(*other), Vector3f(), Quaternionf::Identity()));
    EXPECT_EQ(TransformOf(parented).GetScene(), second);

    // Objects must be gone before their scenes are removed. The parented clone sits under Other
    // and may go with it, so the loop below looks clones up by ID.
    DestroyMadeObjects();
    for (int32_t id : m_Clones)
        DestroyObjectHighLevel(FindLiveObject(id));
    // Emptied so that TearDown does not go through these IDs a second time.
    m_Clones.clear();
    scenes.RemoveScene(first);
    scenes.RemoveScene(second);
}

TEST_F(CloneObjectTest, RectangleTransformIsCopiedWithItsLayoutValues)
{
    GameObject* panel = MakeGameObject("Panel");
    // From here the panel's transform must be the rectangle kind, which the cast and the assertion
    // below confirm.
    AddComponent(*panel, RectTransform::GetTypeStatic());
    RectTransform* rect = DynamicObjectCast<RectTransform>(panel->QueryTransform());
    ASSERT_NE(rect, nullptr);
    // The two axes get different values in each setting, so swapped components would be noticed.
    rect->SetAnchorMin(Vector2f(0.25f, 0.5f));
    rect->SetSizeDelta(Vector2f(40.0f, 20.0f));
    rect->SetPivot(Vector2f(0.0f, 1.0f));

    GameObject& copy = Keep(CloneObjectAt(*panel, Vector3f(3, 0, 0), Quaternionf::Identity()));
    RectTransform* copyRect = DynamicObjectCast<RectTransform>(copy.QueryTransform());
    ASSERT_NE(copyRect, nullptr);
    EXPECT_NE(copyRect, rect);
    EXPECT_EQ(copyRect->GetAnchorMin(), Vector2f(0.25f, 0.5f));
    EXPECT_EQ(copyRect->GetSizeDelta(), Vector2f(40.0f, 20.0f));
    EXPECT_EQ(copyRect->GetPivot(), Vector2f(0.0f, 1.0f));
    EXPECT_NEAR(copyRect->GetPosition().x, 3.0f, 1e-5f);
}

TEST_F(CloneObjectTest, GameObjectWithoutATransformIsCopiedWithItsComponents)
{
    // Built by hand, because the objects from MakeGameObject come with a transform.
    GameObject* bare = Object::Produce<GameObject>();
    bare->Reset();
    bare->SetName("Bare");
    bare->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    // MakeGameObject was not used, so the ID is entered by hand in the list of made objects.
    m_Made.push_back(bare->GetInstanceID());
    ReferrerComponent* component = Object::Produce<ReferrerComponent>();
    bare->AddComponentNoAwake(component);
    // A reference from the component to its own game object: the smallest case of a link inside
    // the copied set, here with no transform to walk.
    component->m_First = bare;
    component->m_Value = 9;

    GameObject& copy = Keep(CloneObject(*bare));
    EXPECT_STREQ(copy.GetName(), "Bare(Clone)");
    ASSERT_EQ(copy.GetComponentCount(), 1u);
    const ReferrerComponent* copyComponent = copy.QueryComponent<ReferrerComponent>();
    ASSERT_NE(copyComponent, nullptr);
    EXPECT_EQ(copyComponent->m_First.GetInstanceID(), copy.GetInstanceID()) << "the reference follows the copy";
    EXPECT_EQ(copyComponent->m_Value, 9);
}

// A chain as deep as the level loader takes, copied whole by the clone service (its walks over the
// copied set use stacks of their own): each copy in place, the copy's references inside it, every copy
// woken once.
using DeepCloneTest = GameCodeTest;

TEST_F(DeepCloneTest, AHundredThousandDeepChainIsCopiedWholeWhenCloned)
{
    constexpr size_t kLength = 100000;
    GameObject* top = MakeGameObject("Top");
    GameObject* last = top;
    // Starts at 1 because Top is the first link. The last round, i = 99999, makes the one named
    // "Leaf", which brings the chain to 100000 objects.
    for (size_t i = 1; i < kLength; ++i)
    {
        GameObject* link = MakeGameObject(i + 1 < kLength ? "Link" : "Leaf");
        TransformOf(*link).SetLocalPosition(Vector3f(1, 0, 0));
        // Keeping local values makes each link stand one unit along x from its parent, so the
        // offsets add up down the chain.
        TransformOf(*link).SetParent(&TransformOf(*last), Transform::SetParentMode::LocalValuesStay);
        last = link;
    }
    // The referrer sits at the very bottom and names the very top, so remapping it has to span the
    // whole copied set.
    ReferrerComponent* referrer = static_cast<ReferrerComponent*>(AddComponent(*last, ReferrerComponent::GetTypeStatic()));
    referrer->m_First = top;
    GameCodeEvents().clear();

    GameObject* copy = DynamicObjectCast<GameObject>(CloneObject(*top));
    ASSERT_NE(copy, nullptr);
    // Registered right after the null check, so the copy is on record before any later assertion
    // can end the test early.
    m_Made.push_back(copy->GetInstanceID());
    EXPECT_STREQ(copy->GetName(), "Top(Clone)");
    Transform* at = &TransformOf(*copy);
    size_t depth = 0;
    // Walks down in a loop, since recursing once per level would need a call stack 100000 frames
    // deep. It stops at the first transform that does not have exactly one child.
    while (at->GetChildrenCount() == 1)
    {
        at = &at->GetChild(0);
        ++depth;
    }
    // A chain of 100000 transforms has 99999 steps between its ends.
    EXPECT_EQ(depth, kLength - 1);
    EXPECT_EQ(at->GetChildrenCount(), 0u);
    EXPECT_STREQ(at->GetGameObject().GetName(), "Leaf");
    EXPECT_TRUE(at->GetGameObject().IsActive());
    // Exact comparison is fine here: the sum is built from 99999 steps of 1, and a float holds
    // whole numbers of this size without rounding.
    EXPECT_EQ(at->GetPosition(), Vector3f(static_cast<float>(kLength - 1), 0, 0));
    const ReferrerComponent* copied = at->GetGameObject().QueryComponent<ReferrerComponent>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, referrer);
    EXPECT_EQ(copied->m_First.GetInstanceID(), copy->GetInstanceID()) << "the reference follows the copy";
    // Only the leaf has a recording component, so a second entry would mean that it was woken
    // twice.
    EXPECT_EQ(GameCodeEvents(), std::vector<std::string>{"Awake4:Leaf"});
    const TransformHierarchy& hierarchy = *TransformOf(*copy).GetTransformAccessUnsynced().hierarchy;
    // The copy's hierarchy is expected to be sized exactly for the chain, with no spare slots.
    EXPECT_EQ(hierarchy.usedSlots, kLength);
    EXPECT_EQ(hierarchy.slotCapacity, kLength);

    // Both chains are destroyed inside the test, so the log check below also covers messages from
    // destroying trees this deep.
    EXPECT_EQ(DestroyObjectHighLevel(copy), 1);
    EXPECT_EQ(DestroyObjectHighLevel(top), 1);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}
