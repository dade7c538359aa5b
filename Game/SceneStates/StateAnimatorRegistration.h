#pragma once
// StateAnimatorRegistration registers the animator of its own object with the scene state director, once
// as a flag animator and once under each of its state names, as soon as the director exists (checked
// once a frame, never creating it). RegisteredStatePlayer plays a registered state by name through the
// director, so that one animation can start another object's. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class StateAnimatorRegistration final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StateAnimatorRegistration, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;

    Ref<System::Array<System::String>> stateNames;
    Ref<QuarnEngine::Animator> animator;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
