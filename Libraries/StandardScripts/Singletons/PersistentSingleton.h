#pragma once
// Marks a game object that exists once for the whole run: it survives scene loads and, with
// usePersistentName, takes its persistent name when it wakes, the name a PersistentSingletonFactory looks
// it up by. A persistent name is the name in square brackets; a name already starting with "[" counts as
// persistent and is kept. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Ostrevan
{
class PersistentSingleton : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PersistentSingleton, QuarnEngine::MonoBehaviour)

public:
    static ScriptRuntime::Ref<System::String> GetPersistentName(ScriptRuntime::Ref<QuarnEngine::GameObject> go);

    bool usePersistentName = true;

private:
    void Awake();
};
} // namespace Ostrevan
