/*
 * Copies the listed prefabs under the spawner in a routine, then starts the task that waits for
 * the dependencies. Initialize converts an older list first, lets SpawnEntries run to its end and
 * only then calls Run. SpawnEntries asks ShouldSpawn about each entry and shares its open batch
 * through m_Batch, which EndBatch closes on normal completion, on an exception or on
 * uninitialisation.
 */
#include "Libraries/StandardScripts/Pooling/PrefabSpawner.h"

#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Pooling/PrefabSpawnerUpgrade.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Ostrevan
{
using QuarnEngine::GameObject;
using QuarnEngine::Transform;
using System::Collections::IEnumerator;

Ref<PlatformExclusion> PrefabSpawnerEntry::GetPlatformFilter()
{
    if (!prefab)
        return Ref<PlatformExclusion>();
    if (!platformFilter)
        platformFilter = prefab->GetComponent<PlatformExclusion>();
    return platformFilter;
}

void PrefabSpawner::Ctor()
{
    // Both lists start empty rather than null, since the loops over them do not check for null.
    ComponentResolverBehaviour::Ctor();
    entries = System::Array<PrefabSpawnerEntry>::New(0);
    dependencies = ScriptRuntime::New<System::Collections::Generic::List<ExtendedBehaviour>>();
}

Ref<System::Object> PrefabSpawner::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<IEnumerator> PrefabSpawner::Initialize()
{
    if (legacyPrefabs && legacyPrefabs->Count() > 0)
    {
        QuarnEngine::Debug::Log(SCRIPT_STR("The prefab spawner still lists its prefabs the older way; converting"),
                                Ref<QuarnEngine::Object>(this));
        // The upgrade's Awake replaces entries, which has to happen before SpawnEntries sizes its
        // array from them.
        get_gameObject()->AddComponent<PrefabSpawnerUpgrade>();
        co_yield Ref<System::Object>(Routine::get_Completed());
    }
    co_yield Ref<System::Object>(SpawnEntries());
    Run(1, Ref<ExtendedBehaviour>());
}

Ref<IEnumerator> PrefabSpawner::RunRoutine(int32_t)
{
    // Dependencies are waited for one after another; Count is read on each pass, so one appended
    // during a wait is included.
    for (int32_t i = 0; i < dependencies->Count(); ++i)
        co_yield Ref<System::Object>(WaitUntilCompleted(ScriptRuntime::Cast<IAwaitable>((*dependencies)[i])));
}

void PrefabSpawner::Warn(const char* text)
{
    QuarnEngine::Debug::LogWarning(
        System::String::FromUtf8(std::string(text) + get_gameObject()->get_name()->ToUtf8()),
        Ref<QuarnEngine::Object>(this));
}

bool PrefabSpawner::ShouldSpawn(int32_t index)
{
    Ref<PrefabSpawnerEntry> entry = (*entries)[index];
    if (!entry)
    {
        Warn("Empty entry in the prefab spawner of ");
        return false;
    }
    // Without a prefab the filter is null, so such an entry passes on to the warning below, while
    // an excluded prefab is skipped silently.
    if (Ref<PlatformExclusion> filter = entry->GetPlatformFilter(); filter && !filter->excludedPlatforms->IsCurrentPlatformAllowed())
        return false;
    if ((*SpawnedObjects)[index])
        return false;
    if (!entry->prefab)
    {
        Warn("Entry without a prefab in the prefab spawner of ");
        return false;
    }
    return !GameObject::Find(PoolExtensions::PrefixedName(Ref<QuarnEngine::Object>(entry->prefab)));
}

void PrefabSpawner::OnUninitialize()
{
    ComponentResolverBehaviour::OnUninitialize();
    EndBatch();
}

void PrefabSpawner::EndBatch()
{
    if (!m_Batch)
        return;
    // Dispose runs queued initialisations, which may lead back here. The member is emptied first
    // so that a nested call returns early instead of disposing twice; the reset is needed because
    // a moved-from optional still holds a value.
    std::optional<InitializationBatch::Scope> batch = std::move(m_Batch);
    m_Batch.reset();
    batch->Dispose();
}

Ref<IEnumerator> PrefabSpawner::SpawnEntries()
{
    // Slots match entry indices: with three entries and the second skipped, the result is copy,
    // null, copy.
    SpawnedObjects = System::Array<Transform>::New(entries->Length());
    m_Batch.emplace(InitializationBatch::Begin());
    try
    {
        for (int32_t i = 0; i < entries->Length(); ++i)
        {
            if (!ShouldSpawn(i))
                continue;
            Ref<PrefabSpawnerEntry> entry = (*entries)[i];
            if (verbose)
                QuarnEngine::Debug::Log(Ref<System::Object>(entry->prefab->get_name()), Ref<QuarnEngine::Object>(this));
            Ref<GameObject> copy = PoolExtensions::Instantiate(entry->prefab, get_transform(), {}, {}, {},
                                                               Ref<System::String>(), PoolExtensions::kActivate);
            (*SpawnedObjects)[i] = copy->get_transform();
            copy->SetActive(true);
            // Other entries move on at once, leaving their queued initialisation to the batch.
            if (entry->waitMode != PrefabSpawnerEntry::kWaitForTasks)
                continue;
            Ref<System::Array<TaskBehaviour>> tasks = copy->GetComponentsInChildren<TaskBehaviour>();
            for (int32_t t = 0; t < tasks->Length(); ++t)
            {
                Ref<TaskBehaviour> task = (*tasks)[t];
                // Checked just before each wait, so a task that finished or failed during an
                // earlier wait is passed over.
                if (task->Status == TaskBehaviour::kTaskCompleted || task->Status == TaskBehaviour::kTaskFailed)
                    continue;
                // Its initialisation is queued in this open batch: started now, or the wait would never end.
                InitializationBatch::Register(Ref<IInitializable>(task), false);
                co_yield Ref<System::Object>(WaitUntilCompleted(Ref<IAwaitable>(task)));
            }
        }
    }
    catch (...)
    {
        // Closed before rethrowing, so a failed spawn leaves no batch open in m_Batch.
        EndBatch();
        throw;
    }
    EndBatch();
    if (verbose)
        QuarnEngine::Debug::Log(Ref<System::Object>(System::String::Concat(
            get_gameObject()->get_name().Get(), SCRIPT_STR(" finished spawning its prefabs").Get())));
}
} // namespace Ostrevan
