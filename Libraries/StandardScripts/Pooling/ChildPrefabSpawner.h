#pragma once
// Places one copy of a prefab under itself at a chosen moment: mode 0 when it wakes (then the spawner
// removes itself), 1 never by itself, 2 at start (then it removes itself), 3 at start and at every
// re-enable after start, destroying the copy whenever it is disabled. The copy carries the prefab's name
// unless a name is given. Does nothing while the application is not playing. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Ostrevan
{
class ChildPrefabSpawner : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ChildPrefabSpawner, QuarnEngine::MonoBehaviour)

public:
    static constexpr int32_t kSpawnOnAwake = 0;
    static constexpr int32_t kSpawnManually = 1;
    static constexpr int32_t kSpawnOnStart = 2;
    static constexpr int32_t kSpawnWhileEnabled = 3;

    // Makes the copy when there is none and the prefab is alive, then gives it the active state wanted.
    void Spawn();
    ScriptRuntime::Ref<QuarnEngine::GameObject> get_Instance() { return instance; }

    ScriptRuntime::Ref<QuarnEngine::GameObject> prefab;
    int32_t spawnMode = kSpawnOnAwake;
    ScriptRuntime::Ref<System::String> name;
    QuarnEngine::Vector3 localPosition{};
    QuarnEngine::Quaternion localRotation{0.0f, 0.0f, 0.0f, 1.0f};
    bool activate = true;

private:
    void Awake();
    void OnEnable();
    void Start();
    void OnDisable();

    ScriptRuntime::Ref<QuarnEngine::GameObject> instance;
    bool started = false;
};
} // namespace Ostrevan
