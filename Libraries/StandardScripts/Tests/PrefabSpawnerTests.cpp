// The prefab list spawner: which entries it copies, the waits for spawned tasks inside its one batch,
// the batch ended on failure, and the older list converted on the first run.
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Utilities/GameObjectExtensions.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "Libraries/StandardScripts/Pooling/PrefabSpawner.h"
#include "Libraries/StandardScripts/Pooling/PrefabSpawnerUpgrade.h"
#include "Libraries/StandardScripts/Tests/PoolTestFixture.h"
#include "Libraries/StandardScripts/Tests/StartupTestScripts.h"

namespace StandardScriptsTests
{
using Ostrevan::InitializationBatch;
using Ostrevan::PrefabSpawner;
using Ostrevan::PrefabSpawnerEntry;
using QuarnEngine::GameObject;

// Runs PrefabSpawner on prefabs kept under an inactive parent and reads the outcome from its
// slots, its status, the batch depth and the log. A test builds the prefabs, fills the entries of
// an inactive spawner and then calls Enable, since activation starts the run and the entries must
// be in place by then. A slot keeps the index of its entry, so a skipped entry shows as "-" and
// does not shift the later ones. GatedTask's gate and failure flag are static, which lets a test
// steer a copy that the spawner creates.
class PrefabSpawnerTest : public PoolTestFixture
{
protected:
    void SetUp() override
    {
        PoolTestFixture::SetUp();
        m_Assets = Make("Assets", {}, false); // prefabs below it never wake
    }
    void TearDown() override
    {
        PoolTestFixture::TearDown();
        // The gate and the flag outlive a test; left set, they would act on the tasks of the next
        // one.
        GatedTask::s_Gate = Ref<Ostrevan::Signal>();
        GatedTask::s_Fail = false;
    }
    Ref<GameObject> Prefab(const char* name) { return Make(name, m_Assets); }
    static Ref<PrefabSpawnerEntry> Entry(Ref<GameObject> prefab, int32_t waitMode = 0)
    {
        Ref<PrefabSpawnerEntry> entry = ScriptRuntime::New<PrefabSpawnerEntry>();
        entry->prefab = prefab;
        entry->waitMode = waitMode;
        return entry;
    }
    // Null elements are kept as null slots, which the test of skipped entries relies on.
    static Ref<System::Array<PrefabSpawnerEntry>> Entries(std::vector<Ref<PrefabSpawnerEntry>> entries)
    {
        auto array = System::Array<PrefabSpawnerEntry>::New(static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = entries[i];
        return array;
    }
    // A spawner on an inactive object, which the test fills before Enable.
    Ref<PrefabSpawner> MakeSpawner()
    {
        return Make("Spawner", {}, false)->AddComponent<PrefabSpawner>();
    }
    // One frame is enough for a run without waits, as the first test shows; tests that wait or
    // fail run further frames themselves.
    void Enable(const Ref<PrefabSpawner>& spawner)
    {
        spawner->get_gameObject()->SetActive(true);
        RunFrame();
    }
    // The names of the spawned copies, "-" for an empty slot.
    static std::vector<std::string> Spawned(const Ref<PrefabSpawner>& spawner)
    {
        std::vector<std::string> names;
        Ref<System::Array<QuarnEngine::Transform>> slots = spawner->get_SpawnedObjects();
        for (int32_t i = 0; i < slots->Length(); ++i)
            names.push_back((*slots)[i] ? NameOf((*slots)[i]->get_gameObject()) : "-");
        return names;
    }
    // The library's name of a copy, which the spawner also looks its prefab's copy up by.
    static std::string Prefixed(const char* name)
    {
        return Ostrevan::GameObjectExtensions::SystemObjectName(Text(name))->ToUtf8();
    }

    Ref<GameObject> m_Assets;
};

TEST_F(PrefabSpawnerTest, SkipsExcludedFoundAndEmptyEntriesAndCopiesTheRest)
{
    Ref<GameObject> excluded = Prefab("Excluded");
    excluded->AddComponent<Ostrevan::PlatformExclusion>()->excludedPlatforms->Add(QuarnEngine::RuntimePlatform::IPhonePlayer);
    Ref<GameObject> existing = Prefab("Existing");
    Make(Prefixed("Existing").c_str()); // a copy of it is in the scene
    Ref<GameObject> plain = Prefab("Plain");
    Ref<PrefabSpawner> spawner = MakeSpawner();
    // Slot by slot: excluded on this platform, a null entry, an entry with a null prefab, a prefab
    // whose copy is already in the scene, and a plain one. Only the last is copied. The null entry
    // and the null prefab each log their own message, once.
    spawner->entries = Entries({Entry(excluded), Ref<PrefabSpawnerEntry>(), Entry(Ref<GameObject>()), Entry(existing), Entry(plain)});
    Enable(spawner);

    EXPECT_EQ(Spawned(spawner), (std::vector<std::string>{"-", "-", "-", "-", Prefixed("Plain")}));
    // The one child is Plain's copy: the copy of Existing that was found stays where it is and is
    // not moved under the spawner.
    EXPECT_EQ(spawner->get_transform()->get_childCount(), 1);
    EXPECT_EQ(CountLogged("Empty entry"), 1);
    EXPECT_EQ(CountLogged("without a prefab"), 1);
    EXPECT_EQ(spawner->get_Status(), Ostrevan::kStatusCompleted);

    SetScriptPlatformForTesting(11); // the exclusion lists only the handheld player
    Ref<PrefabSpawner> elsewhere = MakeSpawner();
    elsewhere->entries = Entries({Entry(excluded)});
    Enable(elsewhere);
    // The override is process-wide, so it is cleared as soon as the run that needs it is over.
    ClearScriptPlatformForTesting();
    EXPECT_NE(Spawned(elsewhere)[0], "-");
}

TEST_F(PrefabSpawnerTest, WaitModeOneWaitsInsideTheBatchForTheSpawnedTasksInitialisation)
{
    for (bool fails : {false, true})
    {
        SCOPED_TRACE(fails ? "the task's initialisation fails" : "the task initialises");
        // Each round needs a new gate: the one from the round before is already completed and
        // would let the task through at once.
        GatedTask::s_Gate = ScriptRuntime::New<Ostrevan::Signal>();
        GatedTask::s_Fail = fails;
        Ref<GameObject> manager = Prefab("Manager");
        manager->AddComponent<GatedTask>();
        Ref<GameObject> late = Prefab("Late");
        Ref<PrefabSpawner> spawner = MakeSpawner();
        // The waiting entry comes first, so slot 1 tells whether the spawner has moved past it.
        spawner->entries = Entries({Entry(manager, PrefabSpawnerEntry::kWaitForTasks), Entry(late)});
        Enable(spawner);
        RunFrame();
        RunFrame();
        EXPECT_EQ(Spawned(spawner)[1], "-") << "the next entry waits";
        EXPECT_EQ(InitializationBatch::get_Depth(), 1) << "the batch stays open through the wait";
        EXPECT_EQ(spawner->get_Status(), Ostrevan::kStatusRunning);

        // Opening the gate ends the initialisation in both rounds, and s_Fail decides how. The
        // frames after it let the spawner notice the result, copy Late and close its batch, or
        // show that it still waits.
        GatedTask::s_Gate->Complete();
        for (int frame = 0; frame < 4; ++frame)
            RunFrame();
        if (!fails)
        {
            EXPECT_NE(Spawned(spawner)[1], "-");
            EXPECT_EQ(InitializationBatch::get_Depth(), 0);
            EXPECT_EQ(spawner->get_Status(), Ostrevan::kStatusCompleted);
            // Needed before the next round: the spawner looks copies up by name, so leftovers of
            // Manager and Late would make it skip both entries.
            QuarnEngine::Object::DestroyImmediate(spawner->get_gameObject()); // its copies go with it
            continue;
        }
        EXPECT_EQ(Spawned(spawner)[1], "-") << "a failed initialisation keeps it waiting";
        EXPECT_EQ(InitializationBatch::get_Depth(), 1);
        // Abandons the run in the middle of its wait. The depth must fall from 1 to 0 here, or the
        // batch would stay open with nothing left to end it.
        QuarnEngine::Object::DestroyImmediate(spawner->get_gameObject());
        EXPECT_EQ(InitializationBatch::get_Depth(), 0) << "the abandoned routine ended its batch";
    }
}

TEST_F(PrefabSpawnerTest, EndsItsBatchOnceWhenSpawningRaises)
{
    Ref<GameObject> plain = Prefab("Plain");
    plain->AddComponent<LifeRecorder>();
    Ref<GameObject> broken = Prefab("Broken");
    // With a null list the exclusion check raises at the second entry, after Plain was copied. The
    // failure therefore strikes while the batch is open and holds a copy not yet initialised.
    broken->AddComponent<Ostrevan::PlatformExclusion>()->excludedPlatforms = Ref<Ostrevan::PlatformList>();
    Ref<PrefabSpawner> spawner = MakeSpawner();
    spawner->entries = Entries({Entry(plain), Entry(broken)});
    Enable(spawner);
    RunFrame();
    EXPECT_EQ(spawner->get_Status(), Ostrevan::kStatusFailed);
    EXPECT_EQ(InitializationBatch::get_Depth(), 0);
    EXPECT_EQ(CountLogged("NullReferenceException"), 1);
    EXPECT_EQ(CountLogged("InvalidOperationException"), 0) << "no second end of the batch";
    std::vector<std::string> events = TakeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), Prefixed("Plain") + " initialize"), events.end())
        << "the copy queued in the batch was initialised at its end";
}

TEST_F(PrefabSpawnerTest, ConvertsTheOlderListOnTheFirstRunUnlessTheEntriesMatchItsLength)
{
    Ref<GameObject> a = Prefab("A");
    Ref<GameObject> b = Prefab("B");
    Ref<GameObject> x = Prefab("X");
    for (bool entriesMatch : {false, true})
    {
        SCOPED_TRACE(entriesMatch ? "entries as many as the list" : "no entries");
        Ref<PrefabSpawner> spawner = MakeSpawner();
        spawner->legacyPrefabs = ScriptRuntime::New<System::Collections::Generic::List<GameObject>>();
        spawner->legacyPrefabs->Add(a);
        spawner->legacyPrefabs->Add(b);
        // As long as the older list but with other contents, {X, A} against {A, B}, so the names
        // of the copies tell which of the two was used.
        if (entriesMatch)
            spawner->entries = Entries({Entry(x), Entry(a)});
        // Kept to compare by identity. Without entries a new array of two replaces it and the
        // older list is dropped; with a matching length both the array and the list stay as they
        // were.
        Ref<System::Array<PrefabSpawnerEntry>> before = spawner->entries;
        // Cleared for each round, so the two notes counted below belong to this run alone.
        m_Log.Clear();
        Enable(spawner);
        RunFrame();
        EXPECT_FALSE(spawner->GetComponent<Ostrevan::PrefabSpawnerUpgrade>()) << "the upgrade removed itself";
        EXPECT_EQ(CountLogged("older"), 2) << "the spawner's note and the upgrade's";
        ASSERT_EQ(spawner->entries->Length(), 2);
        EXPECT_EQ(spawner->entries.GetObject() == before.GetObject(), entriesMatch);
        EXPECT_EQ(static_cast<bool>(spawner->legacyPrefabs), entriesMatch);
        EXPECT_EQ((*spawner->entries)[0]->prefab.GetObject(), (entriesMatch ? x : a).GetObject());
        EXPECT_EQ((*spawner->entries)[1]->prefab.GetObject(), (entriesMatch ? a : b).GetObject());
        EXPECT_EQ((*spawner->entries)[1]->waitMode, 0);
        std::vector<std::string> spawned = Spawned(spawner);
        EXPECT_EQ(spawned, (std::vector<std::string>{Prefixed(entriesMatch ? "X" : "A"), Prefixed(entriesMatch ? "A" : "B")}));
        // A is spawned in both rounds; a copy left from the first would be found by name in the
        // second, leaving "-" in its slot.
        QuarnEngine::Object::DestroyImmediate(spawner->get_gameObject());
    }
}
} // namespace StandardScriptsTests
