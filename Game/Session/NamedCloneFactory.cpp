/*
 * Spawns through the pool extensions, then labels the instance; the prefab is dereferenced for its
 * name, so it must not be null.
 */
#include "Game/Session/NamedCloneFactory.h"

#include "Game/Session/CloneOrigin.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "ScriptAPI/Application.h"

namespace Brenvik
{
Ref<QuarnEngine::GameObject> NamedCloneFactory::Spawn(Ref<QuarnEngine::GameObject> prefab)
{
    // Tested first, so a refused call creates no instance.
    if (!QuarnEngine::Application::get_isPlaying())
        ScriptRuntime::ThrowInvalidOperation("NamedCloneFactory.Spawn is only available while the game plays");
    Ref<QuarnEngine::GameObject> instance =
        Ostrevan::PoolExtensions::Instantiate(prefab, Ref<QuarnEngine::Transform>(), {}, {}, {}, Ref<System::String>(),
                                              Ostrevan::PoolExtensions::kActivateLikePrefab);
    // Read from the prefab, so the origin and the instance get the same text whatever name the
    // instance came with.
    Ref<System::String> name = prefab->get_name();
    CloneOrigin::Attach(instance, name);
    instance->set_name(name);
    return instance;
}
} // namespace Brenvik
