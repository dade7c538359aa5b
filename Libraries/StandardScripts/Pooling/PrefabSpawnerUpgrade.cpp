/*
 * Turns the spawner's older prefab list into entries during Awake, then removes itself whether or
 * not it converted anything.
 */
#include "Libraries/StandardScripts/Pooling/PrefabSpawnerUpgrade.h"

#include "ScriptAPI/Core/Debug.h"

namespace Ostrevan
{
void PrefabSpawnerUpgrade::Awake()
{
    QuarnEngine::Debug::Log(SCRIPT_STR("Converting a prefab spawner's older prefab list into entries"));
    spawner = GetComponent<PrefabSpawner>();
    if (Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> legacy = spawner->legacyPrefabs)
    {
        int32_t count = legacy->Count();
        // Three prefabs against no entries are converted; against three entries nothing changes.
        if (!spawner->entries || spawner->entries->Length() != count)
        {
            auto converted = System::Array<PrefabSpawnerEntry>::New(count);
            for (int32_t i = 0; i < count; ++i)
            {
                // waitMode stays 0, so converted entries are not waited for.
                Ref<PrefabSpawnerEntry> entry = ScriptRuntime::New<PrefabSpawnerEntry>();
                entry->prefab = (*legacy)[i];
                (*converted)[i] = entry;
            }
            spawner->entries = converted;
            // Dropping the list keeps Initialize from adding another upgrade on a later run.
            spawner->legacyPrefabs = Ref<System::Collections::Generic::List<QuarnEngine::GameObject>>();
        }
    }
    QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(this));
}
} // namespace Ostrevan
