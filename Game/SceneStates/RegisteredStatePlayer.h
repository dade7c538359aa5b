#pragma once
// RegisteredStatePlayer plays a state registered with the scene state director by name, so that one animation can
// start another object's. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class RegisteredStatePlayer final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RegisteredStatePlayer, QuarnEngine::MonoBehaviour)

public:
    // The animation event handler.
    void PlayState(Ref<System::String> stateName);
};
} // namespace Brenvik
