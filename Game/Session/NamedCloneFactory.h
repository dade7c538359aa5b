#pragma once
// NamedCloneFactory: makes an instance of a prefab (pool-aware) that carries exactly the prefab's name and a
// CloneOrigin naming it. Only while the application plays: otherwise InvalidOperationException. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/GameObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class NamedCloneFactory final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(NamedCloneFactory, Ostrevan::ExtendedBehaviour)

public:
    static Ref<QuarnEngine::GameObject> Spawn(Ref<QuarnEngine::GameObject> prefab);
};
} // namespace Brenvik
