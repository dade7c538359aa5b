// The object pool: capacity, reuse, engine-destroyed instances, preloading, foreign pooled objects,
// nested pooled objects, pools kept across a scene change and the lifecycle each use of a copy hears.
#include "Libraries/StandardScripts/Tests/PoolTestFixture.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"

#include <functional>
#include <map>

namespace StandardScriptsTests
{
using Ostrevan::ObjectPoolController;
using Ostrevan::PoolableObject;
using QuarnEngine::GameObject;
using Strings = std::vector<std::string>;

class ObjectPoolTest : public PoolTestFixture
{
protected:
    // The prefab is an ordinary active object in the scene, so it has a lifecycle of its own
    // beside that of its copies. The default capacity is larger than most tests need, which keeps
    // them clear of the full-pool path.
    Ref<GameObject> MakePrefab(const char* name, int32_t capacity = 10)
    {
        Ref<GameObject> prefab = Make(name);
        prefab->AddComponent<PoolableObject>()->capacity = capacity;
        return prefab;
    }
    // Without a parent the copy is placed at the top of the scene.
    static Ref<GameObject> Spawn(const Ref<GameObject>& prefab, Ref<QuarnEngine::Transform> parent = {})
    {
        return ObjectPoolController::Instantiate(prefab, parent);
    }
};

// The copy made beyond capacity must not look pooled to a Destroy in its first frame.
TEST_F(ObjectPoolTest, GivesAPlainCopyThatDestroyEndsWhenThePoolIsFull)
{
    Ref<GameObject> prefab = MakePrefab("Full", 2);
    Spawn(prefab);
    Spawn(prefab);
    // The pool holds two copies and both are in use, so this third one is made outside it.
    Ref<GameObject> extra = Spawn(prefab);
    // Checked before a frame has run: the component must be gone by the time Instantiate returns,
    // not at the end of the frame.
    EXPECT_TRUE(extra->GetComponent<PoolableObject>().IsNull());
    // False says that the object did not go to a pool. The engine ends it instead, which takes
    // effect in the frame that follows.
    EXPECT_FALSE(ObjectPoolController::Destroy(extra));
    RunFrame();
    EXPECT_FALSE(extra);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(ObjectPoolTest, HandsOutTheSameObjectAgainWhenOneWasReleased)
{
    Ref<GameObject> prefab = MakePrefab("Reused");
    Ref<GameObject> first = Spawn(prefab);
    // Kept so that the state of the same copy can be read after its release and through its second
    // use.
    Ref<PoolableObject> poolable = first->GetComponent<PoolableObject>();
    EXPECT_EQ(poolable->get_UseCount(), 1);
    // True says that the pool took the copy. It is switched off and moved under the pool's root
    // but stays a live object, so references to it remain valid.
    EXPECT_TRUE(ObjectPoolController::Destroy(first));
    EXPECT_TRUE(poolable->get_IsInPool());
    EXPECT_FALSE(first->get_activeSelf());
    EXPECT_EQ(first->get_transform()->get_parent(), poolable->get_Pool()->get_PoolRoot());

    // The free copy is taken before a new one is made. Its use count goes from 1 to 2, and the
    // pool's root is no longer its parent.
    Ref<GameObject> second = Spawn(prefab);
    EXPECT_EQ(second, first);
    EXPECT_EQ(poolable->get_UseCount(), 2);
    EXPECT_TRUE(second->get_activeInHierarchy());
    EXPECT_TRUE(second->get_transform()->get_parent().IsNull());
}

// A registered component of a pooled object hears OnDestroy when the object goes back to its pool (it
// leaves the registry then) and again when the engine destroys the object there, which is no fault.
TEST_F(ObjectPoolTest, ARegisteredComponentDestroyedInItsPoolLeavesTheRegistryOnceWithoutAWarning)
{
    const auto listed = [] { return Ostrevan::RegisteredComponent::GetAllOfType(ScriptRuntime::TypeOf<RegisteredProbe>())->Length(); };
    Ref<GameObject> prefab = MakePrefab("Registered");
    prefab->AddComponent<RegisteredProbe>();
    // Taken after the prefab got its own probe, so whether or not that one is listed, the counts
    // below differ only by the copy.
    const int32_t before = listed();
    Ref<GameObject> first = Spawn(prefab);
    EXPECT_EQ(listed(), before + 1);
    ObjectPoolController::Destroy(first);
    EXPECT_EQ(listed(), before) << "out of the registry in its pool";
    // The copy left the registry on its release, so this second OnDestroy must neither lower the
    // count again nor log that the component is unknown.
    QuarnEngine::Object::DestroyImmediate(first);
    EXPECT_EQ(listed(), before);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(ObjectPoolTest, NeverHandsOutAReleasedInstanceWhenTheEngineDestroyedIt)
{
    Ref<GameObject> prefab = MakePrefab("Dropped");
    Ref<GameObject> first = Spawn(prefab);
    // Fetched while the copy lives, since its component is destroyed together with it below.
    Ref<Ostrevan::ObjectPool> pool = first->GetComponent<PoolableObject>()->get_Pool();
    ObjectPoolController::Destroy(first);
    // The engine destroys the copy without telling the controller, so the pool has to notice by
    // itself that its free entry is dead.
    QuarnEngine::Object::DestroyImmediate(first);
    // A destroyed copy no longer counts, which also frees its place in the capacity.
    EXPECT_EQ(pool->get_Count(), 0);
    Ref<GameObject> next = Spawn(prefab);
    EXPECT_TRUE(next);
    // Get compares the objects themselves, so this shows that a new one was made.
    EXPECT_NE(next.Get(), first.Get());
    EXPECT_EQ(pool->get_Count(), 1);
}

TEST_F(ObjectPoolTest, PreloadsUpToTheWarmCountOnceWhenCalledTwice)
{
    Ref<GameObject> prefab = MakePrefab("Warm");
    prefab->GetComponent<PoolableObject>()->warmCount = 3;
    ObjectPoolController::Preload(prefab);
    // The second call finds three copies already there and adds none: the warm count is a level to
    // reach, not a number to add.
    ObjectPoolController::Preload(prefab);
    Ref<Ostrevan::ObjectPool> pool = ObjectPoolController::GetPool(prefab->GetComponent<PoolableObject>());
    ASSERT_EQ(pool->get_Count(), 3);
    Ref<QuarnEngine::Transform> container = pool->get_PoolRoot();
    ASSERT_EQ(container->get_childCount(), 3);
    // Children stand in the order they were made, so index 0 has serial 1 and the name
    // "Warm(Clone)1".
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Ref<PoolableObject> kept = container->GetChild(i)->GetComponent<PoolableObject>();
        EXPECT_EQ(kept->get_SerialNumber(), i + 1);
        EXPECT_EQ(NameOf(kept->get_gameObject()), "Warm(Clone)" + std::to_string(i + 1));
        EXPECT_TRUE(kept->get_IsInPool());
        // Preloading is not a use; the count starts with the first hand-out.
        EXPECT_EQ(kept->get_UseCount(), 0);
    }
    // The flag must be down again once Preload returns, or later hand-outs would be taken for
    // preloading.
    EXPECT_FALSE(ObjectPoolController::get_IsDuringPreload());
}

TEST_F(ObjectPoolTest, LogsAndKeepsASceneObjectWhenThePoolDidNotMakeIt)
{
    Ref<GameObject> placed = Make("Placed");
    // The component is added by hand, so it belongs to no pool although the object looks poolable.
    placed->AddComponent<PoolableObject>();
    // Returns true even though nothing was released: the object is left alone, logged once, and
    // still active after the next frame.
    EXPECT_TRUE(ObjectPoolController::Destroy(placed));
    RunFrame();
    EXPECT_TRUE(placed);
    EXPECT_TRUE(placed->get_activeSelf());
    EXPECT_EQ(CountLogged("not made by a pool"), 1);
}

TEST_F(ObjectPoolTest, ReleasesAPooledChildBeforeItsPooledParentWhenDestroyed)
{
    Ref<GameObject> parentPrefab = MakePrefab("Outer");
    Ref<GameObject> childPrefab = MakePrefab("Inner");
    parentPrefab->AddComponent<PoolMessageRecorder>();
    childPrefab->AddComponent<PoolMessageRecorder>();
    Ref<GameObject> parent = Spawn(parentPrefab);
    Ref<GameObject> child = Spawn(childPrefab, parent->get_transform());
    ASSERT_EQ(child->get_transform()->get_parent(), parent->get_transform());
    // Drops the events of the two hand-outs, so that only those of the release are compared.
    TakeEvents();

    EXPECT_TRUE(ObjectPoolController::Destroy(parent));
    // The serials run on across pools: Inner's first copy is number 2 because Outer's was number
    // 1. The child is heard only once, as it has moved to its own pool's root before the parent's
    // message goes out and is no longer below the parent.
    EXPECT_EQ(TakeEvents(), (Strings{"Inner(Clone)2 OnDestroy", "Outer(Clone)1 OnDestroy"}));
    EXPECT_TRUE(child->GetComponent<PoolableObject>()->get_IsInPool());
    EXPECT_TRUE(parent->GetComponent<PoolableObject>()->get_IsInPool());
    // The child goes to the root of its own pool; left below the parent, it would be switched on
    // and off with an object it no longer belongs to.
    EXPECT_EQ(child->get_transform()->get_parent(),
              child->GetComponent<PoolableObject>()->get_Pool()->get_PoolRoot());
}

// The release has to find pooled objects below the parent however many others exist. The cases
// change that number and the depth of the child, while the outcome must stay the same.
TEST_F(ObjectPoolTest, ReleasesAPooledChildWhateverNumberOfOtherPooledObjectsIsInUse)
{
    // Others in use elsewhere, in the pool, or a child placed under a plain child of the parent.
    struct Case
    {
        const char* name;
        int32_t othersInUse;
        int32_t othersReleased;
        bool grandchild;
    };
    // In the second case five others are made and the first two released, which leaves three in
    // use. The capacity of 20 has room for the twelve of the third case, so none of them is a
    // plain copy without the component.
    const Case cases[] = {
        {"none elsewhere", 0, 0, false},
        {"a few elsewhere", 3, 2, false},
        {"more elsewhere than are checked one by one", 12, 0, false},
        {"below a plain child", 3, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> parentPrefab = MakePrefab("Outer", 20);
        Ref<GameObject> childPrefab = MakePrefab("Inner", 20);
        Ref<GameObject> otherPrefab = MakePrefab("Other", 20);
        std::vector<Ref<GameObject>> others;
        for (int32_t i = 0; i < c.othersInUse + c.othersReleased; ++i)
            others.push_back(Spawn(otherPrefab));
        for (int32_t i = 0; i < c.othersReleased; ++i)
            ObjectPoolController::Destroy(others[static_cast<size_t>(i)]);
        Ref<GameObject> parent = Spawn(parentPrefab);
        Ref<QuarnEngine::Transform> holder = parent->get_transform();
        // The plain object between parent and child has no pooled component, so looking at the
        // parent's direct children alone would miss the pooled one.
        if (c.grandchild)
        {
            Ref<GameObject> plain = ScriptRuntime::New<GameObject>(SCRIPT_STR("Plain"));
            plain->get_transform()->SetParent(holder);
            holder = plain->get_transform();
        }
        Ref<GameObject> child = Spawn(childPrefab, holder);

        EXPECT_TRUE(ObjectPoolController::Destroy(parent));
        EXPECT_TRUE(child->GetComponent<PoolableObject>()->get_IsInPool());
        EXPECT_EQ(child->get_transform()->get_parent(),
                  child->GetComponent<PoolableObject>()->get_Pool()->get_PoolRoot());
        // Starts behind the ones released above; the rest are not below the parent and must stay
        // in use.
        for (size_t i = static_cast<size_t>(c.othersReleased); i < others.size(); ++i)
            EXPECT_FALSE(others[i]->GetComponent<PoolableObject>()->get_IsInPool());
        // The next case makes prefabs with the same names, so the pools are cleared first and then
        // the prefabs they were made for are destroyed.
        ObjectPoolController::ResetForTests();
        for (const Ref<GameObject>& prefab : {parentPrefab, childPrefab, otherPrefab})
            QuarnEngine::Object::DestroyImmediate(prefab);
    }
}

// The replayed Awake and Start of a copy handed out again, and its OnDestroy when it goes back, reach its
// hierarchy as the engine's BroadcastMessage does (object, then each child's subtree, active objects
// only), after whatever changed in the copy while it was in use or changes during the replay.
TEST_F(ObjectPoolTest, ReplaysTheLifecycleInBroadcastOrderAfterTheCopyChanged)
{
    // The change is made while the copy is in use. The first list is what its objects hear on the
    // following release, the second what they hear on the hand-out after that.
    struct Case
    {
        const char* name;
        std::function<void(const Ref<GameObject>& copy)> change;
        Strings released;
        Strings handedOut;
    };
    // Index 0 is A and index 1 is B, in the order in which the prefab's children are made below.
    const auto child = [](const Ref<GameObject>& copy, int32_t index) {
        return copy->get_transform()->GetChild(index)->get_gameObject();
    };
    // Awake reaches the whole hierarchy before the first Start. An inactive B also silences B1,
    // and a second recorder on B makes it heard twice in a row. In the last case A's receiver adds
    // Late during the release: its Awake comes from being added, and its OnDestroy follows because
    // A's children are visited after A itself. Late then stays in the copy and takes part in the
    // next hand-out.
    const Case cases[] = {
        {"unchanged", [](const Ref<GameObject>&) {},
         {"Root(Clone)1 OnDestroy", "A OnDestroy", "B OnDestroy", "B1 OnDestroy"},
         {"Root(Clone)1 Awake", "A Awake", "B Awake", "B1 Awake", "Root(Clone)1 Start", "A Start", "B Start",
          "B1 Start"}},
        {"a child added",
         [&](const Ref<GameObject>& copy) {
             // The new object's own Awake is recorded here and dropped before the comparison.
             Ref<GameObject> added = Make("Added");
             added->AddComponent<PoolMessageRecorder>();
             added->get_transform()->SetParent(child(copy, 0)->get_transform());
         },
         {"Root(Clone)1 OnDestroy", "A OnDestroy", "Added OnDestroy", "B OnDestroy", "B1 OnDestroy"},
         {"Root(Clone)1 Awake", "A Awake", "Added Awake", "B Awake", "B1 Awake", "Root(Clone)1 Start", "A Start",
          "Added Start", "B Start", "B1 Start"}},
        {"a child deactivated", [&](const Ref<GameObject>& copy) { child(copy, 1)->SetActive(false); },
         {"Root(Clone)1 OnDestroy", "A OnDestroy"},
         {"Root(Clone)1 Awake", "A Awake", "Root(Clone)1 Start", "A Start"}},
        {"a receiver added", [&](const Ref<GameObject>& copy) { child(copy, 1)->AddComponent<PoolMessageRecorder>(); },
         {"Root(Clone)1 OnDestroy", "A OnDestroy", "B OnDestroy", "B OnDestroy", "B1 OnDestroy"},
         {"Root(Clone)1 Awake", "A Awake", "B Awake", "B Awake", "B1 Awake", "Root(Clone)1 Start", "A Start",
          "B Start", "B Start", "B1 Start"}},
        {"a receiver removed",
         [&](const Ref<GameObject>& copy) {
             // Destroyed at once, since an ordinary Destroy would leave the recorder in place
             // until the end of the frame, after the release has been checked.
             QuarnEngine::Object::DestroyImmediate(child(copy, 0)->GetComponent<PoolMessageRecorder>());
         },
         {"Root(Clone)1 OnDestroy", "B OnDestroy", "B1 OnDestroy"},
         {"Root(Clone)1 Awake", "B Awake", "B1 Awake", "Root(Clone)1 Start", "B Start", "B1 Start"}},
        {"a child added by a receiver during the replay",
         [&](const Ref<GameObject>& copy) { child(copy, 0)->GetComponent<PoolChildAdder>()->m_Armed = true; },
         {"Root(Clone)1 OnDestroy", "A OnDestroy", "Late Awake", "Late OnDestroy", "B OnDestroy", "B1 OnDestroy"},
         {"Root(Clone)1 Awake", "A Awake", "Late Awake", "B Awake", "B1 Awake", "Root(Clone)1 Start", "A Start",
          "Late Start", "B Start", "B1 Start"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> prefab = MakePrefab("Root");
        prefab->AddComponent<PoolMessageRecorder>();
        Ref<GameObject> a = Make("A", prefab);
        a->AddComponent<PoolMessageRecorder>();
        // Stands behind the recorder, so A's own event is recorded before the adder acts on the
        // same message.
        a->AddComponent<PoolChildAdder>();
        Ref<GameObject> b = Make("B", prefab);
        b->AddComponent<PoolMessageRecorder>();
        Make("B1", b)->AddComponent<PoolMessageRecorder>();
        // A first use and a replayed one: the copy's receivers have been found before it changes.
        Ref<GameObject> copy = Spawn(prefab);
        ObjectPoolController::Destroy(copy);
        ASSERT_EQ(Spawn(prefab), copy);
        c.change(copy);
        // Drops the events of the first two hand-outs, the release between them and the change
        // itself.
        TakeEvents();

        ObjectPoolController::Destroy(copy);
        EXPECT_EQ(TakeEvents(), c.released);
        // The same copy must come back, as the expected lists describe the changed hierarchy and
        // not a fresh one.
        ASSERT_EQ(Spawn(prefab), copy);
        EXPECT_EQ(TakeEvents(), c.handedOut);
        EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
        // Starts the serials again as well: each case expects its copy to be "Root(Clone)1".
        ObjectPoolController::ResetForTests();
        QuarnEngine::Object::DestroyImmediate(prefab);
    }
}

// Start runs once in each use of a copy: the engine's own in its first use when a frame passes before it
// goes back, else the replayed one, never both, with the pool's messages delivered either way; a copy
// handed out inactive hears the engine's Start when the game activates it. The copy's root and its child
// hear the same (the engine's own calls reach them in an order of its own), also when a receiver of the
// replayed Start adds a child to the copy (made awake, it hears Start once too).
TEST_F(ObjectPoolTest, RunsStartOncePerUseWhateverFramesPassBetweenItsUses)
{
    // The steps a case is written in; they act on one prefab and on the copy handed out last.
    enum class Step
    {
        Preload,
        Spawn,
        SpawnInactive,
        Activate,
        ArmChildAdder,
        Release,
        Frame,
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        Strings heard;     // by each of the copy's objects
        Strings lateHeard; // by the child added during the replayed Start
    };
    // In the second case the first use ends before a frame, so no Start is heard in it. The third
    // case shows that the second use gets its Start without a frame, from the replay, and the
    // frames at the end of the second must not bring the engine's pending one on top. With a
    // preload, Awake is still heard only once up to the first release. A copy handed out inactive
    // hears no replayed Awake, only the Start after it is activated.
    const Case cases[] = {
        {"started by the engine, then reused",
         {Step::Spawn, Step::Frame, Step::Release, Step::Spawn, Step::Frame, Step::Frame},
         {"Awake", "Start", "OnDestroy", "Awake", "Start"},
         {}},
        {"released before its first frame",
         {Step::Spawn, Step::Release, Step::Spawn, Step::Frame, Step::Frame},
         {"Awake", "OnDestroy", "Awake", "Start"},
         {}},
        {"released before a frame in two uses",
         {Step::Spawn, Step::Release, Step::Spawn, Step::Release, Step::Spawn, Step::Frame},
         {"Awake", "OnDestroy", "Awake", "Start", "OnDestroy", "Awake", "Start"},
         {}},
        {"preloaded, released before its first frame",
         {Step::Preload, Step::Spawn, Step::Release, Step::Spawn, Step::Frame},
         {"Awake", "OnDestroy", "Awake", "Start"},
         {}},
        {"handed out inactive, then activated by the game",
         {Step::Spawn, Step::Release, Step::SpawnInactive, Step::Activate, Step::Frame},
         {"Awake", "OnDestroy", "Start"},
         {}},
        {"a child added by a receiver of the replayed Start",
         {Step::Spawn, Step::Release, Step::ArmChildAdder, Step::Spawn, Step::Frame, Step::Frame},
         {"Awake", "OnDestroy", "Awake", "Start"},
         {"Awake", "Start"}},
    };
    // Both ways of delivering the pool's messages, direct calls and engine messages, must give the
    // same lists.
    for (const bool invokeDirectly : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (invokeDirectly ? ", direct calls" : ", engine messages"));
            Ref<GameObject> prefab = MakePrefab("Root");
            prefab->GetComponent<PoolableObject>()->invokeDirectly = invokeDirectly;
            // Used by the Preload step alone: it makes one copy, which the following Spawn hands
            // out.
            prefab->GetComponent<PoolableObject>()->warmCount = 1;
            prefab->AddComponent<PoolMessageRecorder>();
            prefab->AddComponent<PoolChildAdder>();
            Make("A", prefab)->AddComponent<PoolMessageRecorder>();
            RunFrame(); // the prefab's own Start
            // Drops what the prefab's own objects recorded, which would otherwise be counted under
            // "Root" and "A".
            TakeEvents();
            Ref<GameObject> copy;
            for (const Step step : c.steps)
            {
                switch (step)
                {
                case Step::Preload: ObjectPoolController::Preload(prefab); break;
                case Step::Spawn: copy = Spawn(prefab); break;
                // The copy takes its active state from the prefab at the hand-out, so the prefab
                // is switched off just for that call.
                case Step::SpawnInactive:
                    prefab->SetActive(false);
                    copy = Spawn(prefab);
                    prefab->SetActive(true);
                    break;
                case Step::Activate: copy->SetActive(true); break;
                case Step::ArmChildAdder:
                    // Armed while the copy lies in its pool, so the adder acts in the replayed
                    // Start of the next use and not earlier.
                    copy->GetComponent<PoolChildAdder>()->m_ArmedForStart = true;
                    break;
                case Step::Release: ObjectPoolController::Destroy(copy); break;
                case Step::Frame: RunFrame(); break;
                }
            }
            // Events are grouped by object: "A Awake" is split at its first space into the name
            // "A" and the message "Awake". The order within an object is kept, and the order
            // between objects, which differs when the engine makes the calls, is not compared.
            std::map<std::string, Strings> heard;
            for (const std::string& event : TakeEvents())
            {
                const size_t space = event.find(' ');
                heard[event.substr(0, space)].push_back(event.substr(space + 1));
            }
            // The maps must be equal as a whole, so an event from an object not named here fails
            // the case too.
            std::map<std::string, Strings> expected{{"Root(Clone)1", c.heard}, {"A", c.heard}};
            if (!c.lateHeard.empty())
                expected["Late"] = c.lateHeard;
            EXPECT_EQ(heard, expected);
            EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
            ObjectPoolController::ResetForTests();
            QuarnEngine::Object::DestroyImmediate(prefab);
        }
    }
}

// A receiver of the replayed Start that turns a later receiver off before its turn: the later one hears
// Start once in that use, from the replay or, where the replay passes it by, from the engine once it is
// enabled again.
TEST_F(ObjectPoolTest, AReceiverTurnedOffByAnEarlierStartHearsStartOnceInThatUse)
{
    for (const bool invokeDirectly : {false, true})
    {
        SCOPED_TRACE(invokeDirectly ? "direct calls" : "engine messages");
        Ref<GameObject> prefab = MakePrefab("Root");
        prefab->GetComponent<PoolableObject>()->invokeDirectly = invokeDirectly;
        prefab->GetComponent<PoolableObject>()->warmCount = 1;
        // Added before the recorder so that its Start comes first and can switch the recorder off
        // before the replay gets there.
        prefab->AddComponent<PoolChildAdder>();
        prefab->AddComponent<PoolMessageRecorder>();
        RunFrame(); // the prefab's own Start
        TakeEvents();
        Ref<GameObject> copy = Spawn(prefab);
        ObjectPoolController::Destroy(copy);
        // Set after the release, so the Start that switches the recorder off is the one replayed
        // in the second use.
        copy->GetComponent<PoolChildAdder>()->m_DisablesRecorderOnStart = true;
        copy = Spawn(prefab);
        // Enabled again before a frame passes, so that the engine can still deliver a Start the
        // replay left out.
        copy->GetComponent<PoolMessageRecorder>()->set_enabled(true);
        RunFrame();
        // The second frame would bring to light a Start delivered twice.
        RunFrame();
        EXPECT_EQ(TakeEvents(), (Strings{"Root(Clone)1 Awake", "Root(Clone)1 OnDestroy", "Root(Clone)1 Awake",
                                         "Root(Clone)1 Start"}));
        EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
        ObjectPoolController::ResetForTests();
        QuarnEngine::Object::DestroyImmediate(prefab);
    }
}

TEST_F(ObjectPoolTest, KeepsReleasedInstancesAcrossASceneChangeOnlyWhenAskedTo)
{
    RuntimeSceneManager& scenes = *GetSceneManager();
    // Remembered so that the scene active before the test can be put back at its end.
    QuarnScene* previous = scenes.GetActiveScene();
    QuarnScene* home = scenes.CreateEmptyScene(); // the last loaded scene cannot be unloaded
    QuarnScene* level = scenes.CreateEmptyScene();
    // The prefabs are made in the scene that stays, so they outlive the unloading of the other one
    // and can be used again.
    scenes.SetActiveScene(home);
    Ref<GameObject> keptPrefab = MakePrefab("Kept");
    keptPrefab->GetComponent<PoolableObject>()->keepAcrossScenes = true;
    Ref<GameObject> lostPrefab = MakePrefab("Lost");
    // From here on, new objects go to the scene that will be unloaded.
    scenes.SetActiveScene(level);
    Ref<GameObject> kept = Spawn(keptPrefab);
    Ref<GameObject> lost = Spawn(lostPrefab);
    // Both copies are in their pools when the scene goes, so the setting on the prefab is the only
    // difference between them.
    ObjectPoolController::Destroy(kept);
    ObjectPoolController::Destroy(lost);
    // The scene to be unloaded must not be the active one, so the remaining scene takes over
    // first.
    scenes.SetActiveScene(home);
    ASSERT_TRUE(scenes.UnloadScene(level, true));

    EXPECT_TRUE(kept);
    EXPECT_FALSE(lost);

    EXPECT_EQ(Spawn(keptPrefab), kept);
    // The pool of the lost copy has to work on after its instance has gone: it makes a new copy
    // instead of handing out the dead one.
    Ref<GameObject> fresh = Spawn(lostPrefab);
    EXPECT_TRUE(fresh);
    ObjectPoolController::Destroy(fresh);
    EXPECT_TRUE(fresh->get_transform()->get_parent()); // a new container
    if (previous != nullptr)
        scenes.SetActiveScene(previous);
    // Removed last, once the earlier scene, if there was one, is active again.
    scenes.RemoveScene(home);
}
} // namespace StandardScriptsTests
