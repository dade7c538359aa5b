#pragma once
// Creates the run-wide objects a scene lists (managers, audio, services) when it wakes: each prefab is
// copied unless an active object of its singleton name exists, and the copy survives scene loads with a
// PersistentSingleton marker. Every scene may carry the same factory: the name check keeps the objects
// single. A factory processes its list once in its life. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Ostrevan
{
class PersistentSingletonFactory : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PersistentSingletonFactory, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    // The persistent name, or the plain name when the prefab's marker asks for no persistent naming.
    static ScriptRuntime::Ref<System::String> GetSingletonName(ScriptRuntime::Ref<QuarnEngine::GameObject> prefab);
    // A null prefab is warned about with the factory's object as context.
    void Spawn(ScriptRuntime::Ref<QuarnEngine::GameObject> prefab);
    void SpawnAll();
    static void SpawnAllFactories();

    ScriptRuntime::Ref<System::Array<QuarnEngine::GameObject>> prefabs;
    bool spawned = false;

private:
    void Awake();
};
} // namespace Ostrevan
