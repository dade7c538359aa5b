#pragma once
// A behaviour of level objects that sets an animator trigger by the level's state. Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"

namespace QuarnEngine
{
class Animator;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

// Sets an animator trigger when the level enters its first overlay state (the end of a run).
class StateAnimatorTrigger final : public StateListenerBehaviour
{
    SCRIPT_CLASS(StateAnimatorTrigger, StateListenerBehaviour)

public:
    void OnEnterOverlayOne() override;

    Ref<QuarnEngine::Animator> animator;
    Ref<System::String> triggerName;
};
} // namespace Brenvik
