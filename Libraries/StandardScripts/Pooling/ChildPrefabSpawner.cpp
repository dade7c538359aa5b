/*
 * Makes one copy of a prefab as a child at the engine callback that spawnMode selects. Awake,
 * OnEnable and Start go through Spawn, which keeps the copy in instance and does nothing while one
 * exists, so overlapping callbacks yield one copy. Start sets started, which lets later enables
 * spawn again.
 */
#include "Libraries/StandardScripts/Pooling/ChildPrefabSpawner.h"

#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Pooling/Poolable.h"
#include "ScriptAPI/Core/Application.h"

namespace Ostrevan
{
void ChildPrefabSpawner::Spawn()
{
    if (instance || !prefab)
        return;
    instance = PoolExtensions::InstantiatePrefabNamed(prefab, get_transform(),
                                                      PoolExtensions::OptionalVector::Of(localPosition),
                                                      PoolExtensions::OptionalRotation::Of(localRotation),
                                                      PoolExtensions::OptionalVector(), name, PoolExtensions::kActivate);
    instance->SetActive(activate);
}

void ChildPrefabSpawner::Awake()
{
    if (!QuarnEngine::Application::get_isPlaying() || !get_enabled())
        return;
    if (!prefab)
    {
        set_enabled(false);
        return;
    }
    if (spawnMode == kSpawnOnAwake)
    {
        Spawn();
        QuarnEngine::Object::Destroy(ScriptRuntime::Ref<ChildPrefabSpawner>(this));
    }
}

void ChildPrefabSpawner::OnEnable()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    // The first enable comes before Start, so started is still false and the mode 3 spawn waits
    // until Start has preloaded the prefab.
    if (spawnMode == kSpawnOnAwake || (spawnMode == kSpawnWhileEnabled && started))
        Spawn();
}

void ChildPrefabSpawner::Start()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    Poolable::Preload(prefab);
    started = true;
    if (spawnMode == kSpawnWhileEnabled)
        Spawn();
    else if (spawnMode == kSpawnOnStart)
    {
        Spawn();
        QuarnEngine::Object::Destroy(ScriptRuntime::Ref<ChildPrefabSpawner>(this));
    }
}

void ChildPrefabSpawner::OnDisable()
{
    if (!QuarnEngine::Application::get_isPlaying() || spawnMode != kSpawnWhileEnabled)
        return;
    if (instance)
        QuarnEngine::Object::Destroy(instance);
    // Destroy is deferred, so the old reference could still test as alive; clearing it lets a
    // re-enable in the same frame spawn anew.
    instance = ScriptRuntime::Ref<QuarnEngine::GameObject>();
}
} // namespace Ostrevan
