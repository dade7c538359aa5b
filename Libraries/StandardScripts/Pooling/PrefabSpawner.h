#pragma once
// Starts a scene's managers from one list of prefabs: as part of its initialisation it copies each listed prefab under
// itself inside one initialisation batch, and only then counts as initialised. A prefab is skipped when its
// PlatformExclusion excludes the running platform, when an object of its lookup name (the library's object-name prefix
// and the prefab's name) already exists, and when the entry or its prefab is missing (warned about). An entry with
// waitMode 1 waits until the library tasks of its copy finished initialising (a failed one keeps it waiting); the batch
// ends once, also when spawning raises or the spawner goes meanwhile. An older list (legacyPrefabs) is converted into
// entries by a PrefabSpawnerUpgrade on the first run. The spawner's task waits for the behaviours listed in
// dependencies. Main thread.
#include "Libraries/StandardScripts/Behaviours/ComponentResolverBehaviour.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Utilities/PlatformExclusion.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <optional>

namespace Ostrevan
{
class SCRIPT_ATTR(Serializable) PrefabSpawnerEntry : public System::Object
{
    SCRIPT_CLASS(PrefabSpawnerEntry, System::Object)

public:
    static constexpr int32_t kWaitForTasks = 1;

    // The prefab's PlatformExclusion, looked up again while none was found; null without a prefab.
    Ref<PlatformExclusion> GetPlatformFilter();

    int32_t waitMode = 0;
    Ref<QuarnEngine::GameObject> prefab;
    Ref<PlatformExclusion> platformFilter;
};

class PrefabSpawner : public ComponentResolverBehaviour
{
    SCRIPT_CLASS(PrefabSpawner, ComponentResolverBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    // Also ends the spawning batch when the spawner goes while still spawning.
    void OnUninitialize() override;
    // The task: waits for each dependency's initialisation, in list order.
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;

    // The copy per entry of the last run (null where nothing was spawned).
    Ref<System::Array<QuarnEngine::Transform>> get_SpawnedObjects() { return SpawnedObjects; }

    bool verbose = false;
    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> legacyPrefabs;
    Ref<System::Array<PrefabSpawnerEntry>> entries;
    Ref<System::Collections::Generic::List<ExtendedBehaviour>> dependencies;
    Ref<System::Array<QuarnEngine::Transform>> SpawnedObjects;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    Ref<System::Collections::IEnumerator> SpawnEntries();
    // Whether the entry at index is to be copied now (warning about a missing entry or prefab).
    bool ShouldSpawn(int32_t index);
    SCRIPT_HIDDEN void Warn(const char* text);
    void EndBatch();

    // The spawning batch, open from the first copy to the last wait. Held here rather than in the routine,
    // whose frame only goes when the collector frees it.
    SCRIPT_HIDDEN std::optional<InitializationBatch::Scope> m_Batch;
};
} // namespace Ostrevan
