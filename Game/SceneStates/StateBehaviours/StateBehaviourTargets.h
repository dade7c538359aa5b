#pragma once
// What several animator state behaviours act on: the scene state director and the animator's shared float.
// Main thread.
#include "Game/SceneStates/SceneStateDirector.h"
#include "Game/SceneStates/SceneStateNames.h"
#include "ScriptAPI/Animation/Animator.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace StateBehaviourTargets
{
inline Ref<SceneStateDirector> TheDirector()
{
    return Ostrevan::Singleton<SceneStateDirector>::get_Instance();
}

inline void SetSharedFloat(const Ref<QuarnEngine::Animator>& animator, float value)
{
    animator->SetFloat(SceneStateNames::Text(SceneStateNames::kSharedFloatParameter), value);
}
} // namespace StateBehaviourTargets
} // namespace Brenvik
