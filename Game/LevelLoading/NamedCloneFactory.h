#pragma once
// NamedCloneFactory: makes an instance of a prefab (pool-aware) that carries exactly the prefab's name and a
// CloneOrigin naming it (Clone: the instance alone, for makers that mark it otherwise). Only while the
// application plays: otherwise InvalidOperationException. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class NamedCloneFactory final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(NamedCloneFactory, Ostrevan::ExtendedBehaviour)

public:
    static Ref<QuarnEngine::GameObject> Spawn(Ref<QuarnEngine::GameObject> prefab);
    SCRIPT_HIDDEN static Ref<QuarnEngine::GameObject> Clone(Ref<QuarnEngine::GameObject> prefab);
};
} // namespace Brenvik
