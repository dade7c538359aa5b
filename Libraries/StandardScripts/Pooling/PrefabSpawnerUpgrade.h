#pragma once
// Converts a PrefabSpawner's older prefab list into entries once, when added next to it, then removes
// itself. Entries already as many as the list's prefabs are left alone (and the list kept). Main thread.
#include "Libraries/StandardScripts/Pooling/PrefabSpawner.h"

namespace Ostrevan
{
class PrefabSpawnerUpgrade : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PrefabSpawnerUpgrade, QuarnEngine::MonoBehaviour)

public:
    Ref<PrefabSpawner> spawner;

private:
    void Awake();
};
} // namespace Ostrevan
