// The prefab instance pool: eviction by serial number, the reuse and return messages, the pooling switch,
// a disabled pool component, and the deferred destroy.
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "Libraries/StandardScripts/Tests/PoolTestFixture.h"

namespace StandardScriptsTests
{
using Ostrevan::Poolable;
using QuarnEngine::GameObject;
using Strings = std::vector<std::string>;

// Drives Poolable through its static calls and judges the pool by three things: whether the same
// instance comes back, which messages the recorder took, and whether a reference still tests true.
// The pooled prefabs come from MakePrefab, which turns preloading on first use off, so that a
// container holds only what the test itself put there. Time passes only where a test calls
// RunFrame or RunDue, which separates what must happen at once from what may wait.
class PrefabPoolTest : public PoolTestFixture
{
protected:
    Ref<GameObject> MakePrefab(const char* name)
    {
        Ref<GameObject> prefab = Make(name);
        prefab->AddComponent<Poolable>()->preloadOnFirstUse = false;
        return prefab;
    }
};

// Two kept (4 and 7): returning 9 drops 9; returning 3 keeps 3 and drops 7, which must leave the
// container at once so that the spawns of the same frame take 3 and then 4.
TEST_F(PrefabPoolTest, EvictsTheHighestSerialNumberWhenTheContainerIsFull)
{
    Ref<GameObject> prefab = MakePrefab("Piece");
    prefab->GetComponent<Poolable>()->maxPoolSize = 2;
    std::vector<Ref<GameObject>> spawned;
    for (int i = 0; i < 10; ++i)
        spawned.push_back(Poolable::Instantiate(prefab));
    // Ties index to serial number: the tenth copy carries 9, so the returns below can be read as
    // serial numbers.
    ASSERT_EQ(spawned[9]->GetComponent<Poolable>()->get_SerialNumber(), 9);
    for (int returned : {4, 7, 9, 3})
        Poolable::DestroyImmediate(spawned[returned]);

    EXPECT_EQ(Poolable::Instantiate(prefab), spawned[3]);
    EXPECT_EQ(Poolable::Instantiate(prefab), spawned[4]);
    // The dropped copies may outlive the call that dropped them; their references are checked only
    // after a frame.
    RunFrame();
    EXPECT_FALSE(spawned[7]);
    EXPECT_FALSE(spawned[9]);
    EXPECT_TRUE(spawned[3]->get_activeSelf());
}

TEST_F(PrefabPoolTest, SendsFirstUseThenReawakeWhenAPreloadedInstanceIsReused)
{
    Ref<GameObject> prefab = MakePrefab("Effect");
    Ref<Poolable> prefabPoolable = prefab->GetComponent<Poolable>();
    prefabPoolable->preloadCount = 1;
    prefabPoolable->sendPoolEvents = true;
    prefab->AddComponent<PoolMessageRecorder>();
    Poolable::Preload(prefab);
    // The second call must add nothing: preloadCount is a level to fill up to, not an amount for
    // each call.
    Poolable::Preload(prefab);
    ASSERT_EQ(Poolable::GetContainer(prefabPoolable)->get_childCount(), 1);
    // Discards the preload's own messages, so the next list holds only those of the first spawn.
    TakeEvents();

    Ref<GameObject> effect = Poolable::Instantiate(prefab);
    // Awake arrives only now and comes last: the preloaded copy waited without waking, and the
    // pool's messages go out before it wakes.
    EXPECT_EQ(TakeEvents(), (Strings{"Effect(Clone) FirstUse", "Effect(Clone) Spawned", "Effect(Clone) Awake"}));
    Poolable::DestroyImmediate(effect);
    EXPECT_EQ(TakeEvents(), (Strings{"Effect(Clone) Redestroy", "Effect(Clone) Despawned"}));
    EXPECT_EQ(Poolable::Instantiate(prefab), effect);
    // An object wakes only once in its life, so a reused copy gets Reawake where the first use
    // gave FirstUse and Awake.
    EXPECT_EQ(TakeEvents(), (Strings{"Effect(Clone) Reawake", "Effect(Clone) Spawned"}));
    EXPECT_TRUE(effect->get_transform()->get_parent().IsNull());
}

TEST_F(PrefabPoolTest, CopiesAndDestroysThroughTheEngineWhenPoolingIsOffOrTheComponentDisabled)
{
    for (bool switchOff : {true, false})
    {
        SCOPED_TRACE(switchOff ? "switch off" : "component disabled");
        Ref<GameObject> prefab = MakePrefab("Plain");
        Ostrevan::LibrarySettings::set_PoolingEnabled(!switchOff);
        prefab->GetComponent<Poolable>()->set_enabled(switchOff);
        Ref<GameObject> first = Poolable::Instantiate(prefab);
        // With the switch off the copy keeps its Poolable; with the component disabled the copy
        // comes without one.
        EXPECT_EQ(first->GetComponent<Poolable>().IsNull(), !switchOff);
        Poolable::DestroyImmediate(first);
        EXPECT_FALSE(first);
        Ref<GameObject> second = Poolable::Instantiate(prefab);
        EXPECT_NE(second.Get(), first.Get());
        // The switch outlives the test, so it goes back on for whatever runs next.
        Ostrevan::LibrarySettings::set_PoolingEnabled(true);
    }
}

TEST_F(PrefabPoolTest, DeactivatesAtOnceAndDestroysAtTheLastPhaseWhenDestroyed)
{
    Ref<GameObject> doomed = Make("Doomed");
    Poolable::Destroy(doomed);
    EXPECT_TRUE(doomed);
    EXPECT_FALSE(doomed->get_activeSelf());
    static bool s_AliveInLaterWork = false;
    static Ref<GameObject> s_Watched;
    s_Watched = doomed;
    // This work runs in the same RunDue that destroys the object. Finding it alive here and gone
    // afterwards shows that the destroy comes later in the pass.
    Ostrevan::RefreshScheduler::Schedule(
        Ostrevan::SimpleCallback::FromLambda([] { s_AliveInLaterWork = static_cast<bool>(s_Watched); }), 1000, 0, 0);
    Ostrevan::RefreshScheduler::RunDue();
    EXPECT_TRUE(s_AliveInLaterWork);
    EXPECT_FALSE(doomed);
    s_Watched = Ref<GameObject>();
}
} // namespace StandardScriptsTests
