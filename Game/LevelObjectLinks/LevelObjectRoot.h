#pragma once
// LevelObjectRoot: the level-object component of a placed object; its children root is the transform the
// object's generated children (built path objects) hang under. Scene data; main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectRoot final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelObjectRoot, Ostrevan::ExtendedBehaviour)

public:
    Ref<QuarnEngine::Transform> get_ChildrenRoot() { return childrenRoot; }

    Ref<QuarnEngine::Transform> childrenRoot;
};
} // namespace Brenvik
