// Pool-aware instantiation: activation modes, the enclosing batch, rect transforms, names, the child
// prefab spawner, and failures while copying.
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/ChildPrefabSpawner.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Tests/PoolTestFixture.h"

namespace StandardScriptsTests
{
using Ostrevan::InitializationBatch;
using Ostrevan::PoolExtensions;
using QuarnEngine::GameObject;

// Copies prefabs through PoolExtensions and checks the copy's active state, place and name, and
// that a failed copy leaves no trace. Most tests go through Copy(), which leaves the options they
// do not need empty. Copying runs inside an InitializationBatch: while an outer batch is open, the
// copy stays inactive and uninitialised until that one is disposed. The last test lets a
// ChildPrefabSpawner do the copying and follows it over several frames.
class PoolInstantiateTest : public PoolTestFixture
{
protected:
    // A nullptr name is passed on as a null string and "" as an empty one, so a test can choose
    // between the two.
    static Ref<GameObject> Copy(const Ref<GameObject>& prefab, Ref<QuarnEngine::Transform> parent, const char* name,
                                int32_t activation, PoolExtensions::OptionalVector position = {})
    {
        return PoolExtensions::Instantiate(prefab, parent, position, {}, {}, name ? Text(name) : Ref<System::String>(),
                                           activation);
    }
};

TEST_F(PoolInstantiateTest, ActivatesTheCopyAsTheModeSaysWhenThePrefabIsActiveOrNot)
{
    struct Case
    {
        int32_t mode;
        bool prefabActive;
        bool copyActive;
    };
    // Mode 0 gives the copy the prefab's own state, mode 1 makes it active and mode 2 inactive,
    // whatever the prefab's state.
    const Case cases[] = {{0, true, true},  {0, false, false}, {1, true, true},
                          {1, false, true}, {2, true, false},  {2, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " prefab active " << c.prefabActive);
        Ref<GameObject> prefab = Make("Template", {}, c.prefabActive);
        Ref<GameObject> copy = Copy(prefab, {}, nullptr, c.mode);
        m_Objects.push_back(copy);
        EXPECT_EQ(copy->get_activeSelf(), c.copyActive);
        // Copying must leave the prefab's own active state as it was, in all the modes.
        EXPECT_EQ(prefab->get_activeSelf(), c.prefabActive);
    }
}

TEST_F(PoolInstantiateTest, InitialisesAndActivatesTheCopyAtTheEndWhenAnOuterBatchIsOpen)
{
    Ref<GameObject> prefab = Make("Prefab", {}, false);
    prefab->AddComponent<LifeRecorder>();
    // Opened before the copy is made, so that the batch used by the copying is nested and its end
    // does not yet release anything.
    InitializationBatch::Scope outer = InitializationBatch::Begin();
    Ref<GameObject> copy = Copy(prefab, {}, "Copy", PoolExtensions::kActivate);
    m_Objects.push_back(copy);
    // Still inactive although kActivate was asked for: the activation waits for the outer batch.
    EXPECT_FALSE(copy->get_activeSelf());
    EXPECT_TRUE(TakeEvents().empty());
    // Closed by hand instead of at the end of the scope, so that the effects can be checked below.
    outer.Dispose();
    EXPECT_TRUE(copy->get_activeSelf());
    EXPECT_EQ(copy->GetComponent<LifeRecorder>()->get_Status(), 2);
    std::vector<std::string> events = TakeEvents();
    ASSERT_FALSE(events.empty());
    // Initialisation comes before whatever activation sets off. The event already carries the name
    // "Copy", so the naming comes earlier still.
    EXPECT_EQ(events.front(), "Copy initialize");
}

TEST_F(PoolInstantiateTest, LaysOutAUICopyWhenItsPrefabHasAPlainTransform)
{
    Ref<GameObject> parent = Make("Canvas");
    Ref<GameObject> prefab = Make("Label");
    // Of the five plain vectors, the fourth is the anchored position (3, 4) and the fifth the size
    // (20, 10), as the checks below show.
    Ref<GameObject> copy = PoolExtensions::InstantiateUI(
        prefab, parent->get_transform(), QuarnEngine::Vector2{0.5f, 0.0f}, QuarnEngine::Vector2{0.0f, 0.0f},
        QuarnEngine::Vector2{1.0f, 1.0f}, QuarnEngine::Vector2{3.0f, 4.0f}, QuarnEngine::Vector2{20.0f, 10.0f},
        PoolExtensions::OptionalRotation(), PoolExtensions::OptionalVector::Of(QuarnEngine::Vector3{2.0f, 2.0f, 1.0f}),
        Text("Copy"), PoolExtensions::kActivate);
    // The transform is fetched from the finished copy, since adding a rect transform replaces the
    // one the object had. As gives null if it is still a plain one.
    Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::As<QuarnEngine::RectTransform>(copy->get_transform().Get());
    ASSERT_FALSE(rect.IsNull()) << "a rect transform added to the copy";
    EXPECT_EQ(rect->get_sizeDelta().x, 20.0f);
    EXPECT_EQ(rect->get_anchoredPosition().y, 4.0f);
    EXPECT_EQ(rect->get_localScale().x, 2.0f) << "the scale set on the transform that replaced the plain one";
    EXPECT_EQ(rect->get_parent(), parent->get_transform());
    EXPECT_TRUE(copy->get_activeSelf());
    EXPECT_FALSE(ScriptRuntime::As<QuarnEngine::RectTransform>(prefab->get_transform().Get())) << "the prefab untouched";
}

// For a copy with a rect transform, x and y of the given position become the anchored position,
// here 12 and -4.
TEST_F(PoolInstantiateTest, PlacesTheCopyByAnchoredPositionWhenItHasARectTransform)
{
    Ref<GameObject> parent = Make("Canvas");
    Ref<GameObject> prefab = Make("Panel");
    prefab->AddComponent<QuarnEngine::RectTransform>();
    Ref<GameObject> copy = Copy(prefab, parent->get_transform(), nullptr, PoolExtensions::kActivate,
                                PoolExtensions::OptionalVector::Of(QuarnEngine::Vector3{12.0f, -4.0f, 9.0f}));
    Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::As<QuarnEngine::RectTransform>(copy->get_transform().Get());
    ASSERT_FALSE(rect.IsNull());
    EXPECT_EQ(rect->get_anchoredPosition().x, 12.0f);
    EXPECT_EQ(rect->get_anchoredPosition().y, -4.0f);
    EXPECT_EQ(copy->get_transform()->get_parent(), parent->get_transform());
}

// An empty name gives the prefab's name with the prefix, InstantiatePrefabNamed without a name
// gives the prefab's name alone, and a given name is used unchanged.
TEST_F(PoolInstantiateTest, NamesTheCopyWithThePrefixOrExactlyLikeThePrefabWhenNoNameIsGiven)
{
    Ref<GameObject> prefab = Make("Bolt");
    Ref<GameObject> prefixed = Copy(prefab, {}, "", PoolExtensions::kActivate);
    Ref<GameObject> exact = PoolExtensions::InstantiatePrefabNamed(prefab, {}, {}, {}, {}, {}, PoolExtensions::kActivate);
    Ref<GameObject> named = Copy(prefab, {}, "Given", PoolExtensions::kActivate);
    for (const Ref<GameObject>& go : {prefixed, exact, named})
        m_Objects.push_back(go);
    EXPECT_EQ(NameOf(prefixed), "[Ostrevan] Bolt");
    EXPECT_EQ(NameOf(exact), "Bolt");
    EXPECT_EQ(NameOf(named), "Given");
    // Applied to a name that already has the prefix, which must not grow to "[Ostrevan] [Ostrevan]
    // Bolt".
    PoolExtensions::ApplyCopyName(prefixed);
    EXPECT_EQ(NameOf(prefixed), "[Ostrevan] Bolt"); // the prefix once
}

TEST_F(PoolInstantiateTest, RestoresThePrefabAndClosesTheBatchWhenCopyingRaises)
{
    Ref<GameObject> prefab = Make("Fragile");
    // The return type is spelled out because the body only raises; without it the lambda would
    // return void and not fit as a copy function.
    auto failingCopy = [](Ref<GameObject>) -> Ref<GameObject> { ScriptRuntime::ThrowInvalidOperation("no copy"); };
    EXPECT_THROW(PoolExtensions::InstantiateWith(prefab, failingCopy, {}, {}, {}, {}, {}, PoolExtensions::kActivate),
                 ScriptRuntime::ManagedException);
    // A prefab left inactive by the failure would make later copies in mode 0 inactive as well.
    EXPECT_TRUE(prefab->get_activeSelf());
    // A batch left open would hold back the initialisation and activation of copies made
    // afterwards, as the outer batch does in the test above.
    EXPECT_EQ(InitializationBatch::get_Depth(), 0);

    // A null prefab fails by raising too, and must leave the batch depth balanced in the same way.
    EXPECT_THROW(Copy(Ref<GameObject>(), {}, nullptr, PoolExtensions::kActivate), ScriptRuntime::ManagedException);
    EXPECT_EQ(InitializationBatch::get_Depth(), 0);
}

// Modes 0 and 2 spawn one child and then remove the spawner component. Mode 3 keeps the spawner
// and ties the child to its enabled state.
TEST_F(PoolInstantiateTest, SpawnsAndRemovesItselfAsTheSpawnModeSaysWhenTheSpawnerLives)
{
    // Made inactive, so the active child checked below shows that the spawner activates what it
    // makes.
    Ref<GameObject> prefab = Make("Lamp", {}, false);
    for (int32_t mode : {0, 2, 3})
    {
        SCOPED_TRACE(mode);
        // Inactive until the prefab and the mode are set, so that the spawner wakes with both in
        // place.
        Ref<GameObject> holder = Make("Holder", {}, false);
        Ref<Ostrevan::ChildPrefabSpawner> spawner = holder->AddComponent<Ostrevan::ChildPrefabSpawner>();
        spawner->prefab = prefab;
        spawner->spawnMode = mode;
        holder->SetActive(true);
        RunFrame(); // start
        ASSERT_EQ(holder->get_transform()->get_childCount(), 1);
        Ref<GameObject> lamp = holder->get_transform()->GetChild(0)->get_gameObject();
        EXPECT_EQ(NameOf(lamp), "Lamp");
        EXPECT_TRUE(lamp->get_activeSelf());
        // The spawner's removal is checked only after one more frame, which gives a deferred
        // destruction time to finish.
        RunFrame();
        EXPECT_EQ(static_cast<bool>(holder->GetComponent<Ostrevan::ChildPrefabSpawner>()), mode == 3);
        if (mode != 3)
            continue;
        // Disabling destroys the child, which is gone after a frame. Enabling makes a new one at
        // once, so the count is checked without running another frame.
        spawner->set_enabled(false);
        RunFrame();
        EXPECT_FALSE(lamp);
        spawner->set_enabled(true);
        EXPECT_EQ(holder->get_transform()->get_childCount(), 1);
        EXPECT_TRUE(spawner->get_Instance());
    }
}
} // namespace StandardScriptsTests
