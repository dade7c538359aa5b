/*
 * Makes prefab instances that keep the prefab's own name: Clone does the pooled instantiation and
 * the naming, and Spawn adds a CloneOrigin mark on top.
 */
#include "Game/LevelLoading/NamedCloneFactory.h"

#include "Game/LevelLoading/CloneOrigin.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
Ref<QuarnEngine::GameObject> NamedCloneFactory::Spawn(Ref<QuarnEngine::GameObject> prefab)
{
    Ref<QuarnEngine::GameObject> instance = Clone(prefab);
    CloneOrigin::Attach(instance, instance->get_name());
    return instance;
}

Ref<QuarnEngine::GameObject> NamedCloneFactory::Clone(Ref<QuarnEngine::GameObject> prefab)
{
    if (!QuarnEngine::Application::get_isPlaying())
        ScriptRuntime::ThrowInvalidOperation("NamedCloneFactory.Spawn is only available while the game plays");
    Ref<QuarnEngine::GameObject> instance =
        Ostrevan::PoolExtensions::Instantiate(prefab, Ref<QuarnEngine::Transform>(), {}, {}, {}, Ref<System::String>(),
                                              Ostrevan::PoolExtensions::kActivateLikePrefab);
    // The callers read this name back for their marks, so it has to be set before Clone returns or
    // the marks would not name the prefab.
    instance->set_name(prefab->get_name());
    return instance;
}
} // namespace Brenvik
