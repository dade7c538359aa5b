// Prefab placeholders: the instance made beside the marker with its pose, name and layout, in step with
// its active state, a saved instance kept, and pooled instances left to the pool that took them back.
#include "Libraries/StandardScripts/Pooling/PrefabPlaceholder.h"
#include "Libraries/StandardScripts/Tests/PoolTestFixture.h"
#include "ScriptAPI/Core/RectTransform.h"

namespace StandardScriptsTests
{
using Ostrevan::ObjectPoolController;
using Ostrevan::Poolable;
using Ostrevan::PrefabPlaceholder;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;

// Sets up placeholders for prefabs and checks the instance each one makes, keeps or gives up.
// Placeholder() returns the marker on an inactive object, so a test can finish it before
// activating it. Instances then come from a direct Spawn or from the placeholder's start in the
// first RunFrame, and whichever comes second must not make another. Despawn depends on who owns
// the instance: a plain one is destroyed, a pooled one returns to its pool, and one the pool has
// already taken back is merely forgotten.
class PrefabPlaceholderTest : public PoolTestFixture
{
protected:
    void SetUp() override
    {
        // The base runs first because it provides Make and switches pooling on.
        PoolTestFixture::SetUp();
        m_Assets = Make("Assets", {}, false); // prefabs below it never wake
        m_Parent = Make("Parent");
    }
    Ref<GameObject> Prefab(const char* name) { return Make(name, m_Assets); }
    // A placeholder for the prefab under the parent, on an object left inactive for the test to set up.
    Ref<PrefabPlaceholder> Placeholder(const char* name, Ref<GameObject> prefab, Ref<GameObject> parent = {})
    {
        // The object must be inactive here: a placeholder that wakes without a prefab disables
        // itself, and the prefab is only set on the next line.
        Ref<PrefabPlaceholder> placeholder = Make(name, parent ? parent : m_Parent, false)->AddComponent<PrefabPlaceholder>();
        placeholder->prefab = prefab;
        return placeholder;
    }

    // Inactive root of the prefabs; a placeholder nested in a prefab does not wake or spawn there
    // either.
    Ref<GameObject> m_Assets;
    // Parent of the placeholders unless a test names another, and so of their instances, which are
    // made as siblings.
    Ref<GameObject> m_Parent;
};

// Both rounds call Spawn by hand, which works on an inactive placeholder too; the instance then
// takes over the inactive state.
TEST_F(PrefabPlaceholderTest, SpawnsBesideTheMarkerWithItsPoseAndNameFollowingItsActiveState)
{
    Ref<GameObject> prefab = Prefab("Crate");
    prefab->AddComponent<LifeRecorder>();
    for (bool active : {true, false})
    {
        SCOPED_TRACE(active ? "active placeholder" : "inactive placeholder");
        Ref<PrefabPlaceholder> placeholder = Placeholder(active ? "Shown" : "Hidden", prefab);
        Ref<QuarnEngine::Transform> marker = placeholder->get_transform();
        marker->set_localPosition(QuarnEngine::Vector3{1.0f, 2.0f, 3.0f});
        marker->set_localScale(QuarnEngine::Vector3{2.0f, 2.0f, 2.0f});
        // Made after the marker, so it starts as the next sibling. In the first round the marker
        // is at 0 and this at 1; the instance takes 1 and moves this to 2.
        Ref<GameObject> after = Make("After", m_Parent);
        if (active)
            placeholder->get_gameObject()->SetActive(true);
        placeholder->Spawn();
        ASSERT_TRUE(placeholder->get_HasInstance());
        Ref<QuarnEngine::Transform> instance = placeholder->instance;
        EXPECT_EQ(instance->get_gameObject()->get_activeSelf(), active);
        EXPECT_EQ(instance->get_parent().GetObject(), m_Parent->get_transform().GetObject());
        EXPECT_EQ(instance->GetSiblingIndex(), marker->GetSiblingIndex() + 1) << "between the marker and what followed it";
        EXPECT_EQ(after->get_transform()->GetSiblingIndex(), marker->GetSiblingIndex() + 2);
        // The instance is named after its placeholder, not after the prefab "Crate".
        EXPECT_EQ(instance->get_gameObject()->get_name()->ToUtf8(), active ? "Shown" : "Hidden");
        EXPECT_EQ(instance->get_localPosition(), marker->get_localPosition());
        EXPECT_EQ(instance->get_localScale(), marker->get_localScale());
        placeholder->Spawn();
        EXPECT_EQ(placeholder->instance.GetObject(), instance.GetObject()) << "one instance at a time";
        // Gives the active placeholder its start, which must find the instance already there and
        // leave it alone.
        RunFrame();
        EXPECT_EQ(placeholder->instance.GetObject(), instance.GetObject());
        placeholder->Despawn();
        EXPECT_FALSE(placeholder->get_HasInstance());
        // The local Ref reads false because a plain instance is really destroyed, not just let go
        // by the placeholder.
        EXPECT_FALSE(instance) << "destroyed";
    }
}

TEST_F(PrefabPlaceholderTest, SavedInstanceIsKeptAndLinkedIntoThePrefabsPool)
{
    Ref<GameObject> prefab = Prefab("Crate");
    prefab->AddComponent<Poolable>();
    // Made directly and not by the pool, as an instance saved with the scene would be.
    Ref<GameObject> saved = Make("Saved", m_Parent);
    saved->AddComponent<Poolable>();
    Ref<PrefabPlaceholder> placeholder = Placeholder("Slot", prefab);
    // Set before the placeholder wakes, since waking is when an existing instance is linked to the
    // pool.
    placeholder->instance = saved->get_transform();
    placeholder->get_gameObject()->SetActive(true);
    EXPECT_TRUE(Poolable::IsSpawnedInstance(saved->GetComponent<Poolable>())) << "linked when the placeholder woke";
    RunFrame();
    EXPECT_EQ(placeholder->instance.GetObject(), saved->get_transform().GetObject());
    // The two children are the saved object and the placeholder itself.
    EXPECT_EQ(m_Parent->get_transform()->get_childCount(), 2) << "no second instance at start";
}

TEST_F(PrefabPlaceholderTest, PooledInstanceTakenBackElsewhereIsOnlyForgotten)
{
    Ref<GameObject> prefab = Prefab("Spark");
    prefab->AddComponent<Ostrevan::PoolableObject>();
    Ref<PrefabPlaceholder> placeholder = Placeholder("Slot", prefab);
    placeholder->get_gameObject()->SetActive(true);
    RunFrame(); // spawned at start
    ASSERT_TRUE(placeholder->get_HasInstance());
    // A pooled instance also gets a pool-safe reference, which can tell a live instance from one
    // that was handed back.
    ASSERT_TRUE(placeholder->instanceReference);
    Ref<GameObject> first = placeholder->get_InstanceGameObject();
    ObjectPoolController::Destroy(first); // other code hands it back
    // The instance is no longer the placeholder's: destroying it would take an object from the
    // pool, so the placeholder just drops its link.
    placeholder->Despawn();
    EXPECT_FALSE(placeholder->get_HasInstance());
    EXPECT_TRUE(first) << "the pool owns it: not destroyed";
    EXPECT_TRUE(first->GetComponent<Ostrevan::PoolableObject>()->get_IsInPool());

    placeholder->Spawn();
    ASSERT_TRUE(placeholder->get_HasInstance());
    Ref<GameObject> second = placeholder->get_InstanceGameObject();
    ObjectPoolController::Destroy(second);
    // Called without a Despawn in between. The instance taken back by the pool no longer counts,
    // so the rule of one instance at a time does not block this spawn.
    placeholder->Spawn();
    EXPECT_TRUE(placeholder->get_HasInstance()) << "a taken-back instance is replaced at the next spawn";
    Ref<GameObject> third = placeholder->get_InstanceGameObject();
    // This time the instance is still in use, so Despawn itself hands it to the pool, where the
    // plain crate above was destroyed.
    placeholder->Despawn();
    EXPECT_TRUE(third) << "a live pooled instance goes back to its pool";
    EXPECT_TRUE(third->GetComponent<Ostrevan::PoolableObject>()->get_IsInPool());
}

// The instance must match the marker's pivot, both anchors, anchored position and size. The values
// all differ from one another, so a mix-up between fields would show.
TEST_F(PrefabPlaceholderTest, RectPlaceholderCopiesItsLayoutButNotItsPosition)
{
    // Anchors are measured against the parent's rect, so the parent gets a rect transform as well.
    m_Parent->AddComponent<QuarnEngine::RectTransform>();
    Ref<GameObject> prefab = Prefab("Badge"); // a plain transform: the copy gets a rect transform
    Ref<PrefabPlaceholder> placeholder = Placeholder("BadgeSlot", prefab);
    Ref<QuarnEngine::RectTransform> rect = placeholder->get_gameObject()->AddComponent<QuarnEngine::RectTransform>();
    rect->set_pivot(Vector2{0.2f, 0.8f});
    rect->set_anchorMin(Vector2{0.1f, 0.1f});
    rect->set_anchorMax(Vector2{0.9f, 0.5f});
    rect->set_anchoredPosition(Vector2{12.0f, -7.0f});
    rect->set_sizeDelta(Vector2{40.0f, 30.0f});
    placeholder->get_gameObject()->SetActive(true);
    placeholder->Spawn();
    // As gives null for a plain transform, so the assertion below also proves that the copy
    // received a rect transform.
    Ref<QuarnEngine::RectTransform> copy = ScriptRuntime::As<QuarnEngine::RectTransform>(placeholder->instance);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_pivot(), rect->get_pivot());
    EXPECT_EQ(copy->get_anchorMin(), rect->get_anchorMin());
    EXPECT_EQ(copy->get_anchorMax(), rect->get_anchorMax());
    EXPECT_EQ(copy->get_anchoredPosition(), rect->get_anchoredPosition());
    EXPECT_EQ(copy->get_sizeDelta(), rect->get_sizeDelta());
    EXPECT_EQ(copy->get_gameObject()->get_name()->ToUtf8(), "BadgeSlot");
}

TEST_F(PrefabPlaceholderTest, SpawnRecursiveFillsNestedPlaceholdersAndAnEmptyOneDoesNothing)
{
    Ref<GameObject> inner = Prefab("Inner");
    Ref<GameObject> outer = Prefab("Outer");
    // Active in itself but asleep below the inactive assets. Its copy inside the spawned outer
    // object is therefore active, and can spawn in its turn.
    Placeholder("InnerSlot", inner, outer)->get_gameObject()->SetActive(true); // under the inactive assets
    Ref<PrefabPlaceholder> placeholder = Placeholder("OuterSlot", outer);
    placeholder->get_gameObject()->SetActive(true);
    placeholder->SpawnRecursive();
    Ref<QuarnEngine::Transform> outerCopy = placeholder->instance;
    ASSERT_TRUE(outerCopy);
    // The argument true extends the search to inactive children.
    Ref<PrefabPlaceholder> nested = outerCopy->get_gameObject()->GetComponentInChildren<PrefabPlaceholder>(true);
    ASSERT_TRUE(nested);
    ASSERT_TRUE(nested->get_HasInstance());
    EXPECT_EQ(nested->instance->get_gameObject()->get_name()->ToUtf8(), "InnerSlot");
    RunFrame();
    // The two children are the nested placeholder and its one instance. Its start has run in this
    // frame and found that instance.
    EXPECT_EQ(outerCopy->get_childCount(), 2) << "the nested placeholder's start made no second";

    // Without a prefab, waking logs one message and disables the placeholder.
    Ref<PrefabPlaceholder> empty = Placeholder("Empty", Ref<GameObject>());
    empty->get_gameObject()->SetActive(true);
    EXPECT_FALSE(empty->get_enabled()) << "disabled when it woke without a prefab";
    EXPECT_EQ(CountLogged("without a prefab"), 1);
    empty->SpawnRecursive();
    EXPECT_FALSE(empty->get_HasInstance());
    // Still the one message from waking: SpawnRecursive on an empty placeholder neither spawns nor
    // logs.
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
}
} // namespace StandardScriptsTests
