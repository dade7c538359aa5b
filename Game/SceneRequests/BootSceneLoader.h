#pragma once
// The start-up scene's loader of the main scene: once the start-up process ended and every service the
// scene data lists finished its initialisation, it waits startDelay seconds of real (unscaled) time, when
// not 0, then logs and starts the engine's asynchronous load of the main scene directly (not through
// SceneLoadGate, so no before-load callback runs). Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Ostrevan
{
class TaskBehaviour;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

class BootSceneLoader final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BootSceneLoader, Ostrevan::ExtendedBehaviour)

public:
    // The same scene as SceneTargetLoader's destination 2.
    SCRIPT_HIDDEN static constexpr const char* kMainScene = "Main";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();

    // Scene data.
    Ref<Ostrevan::TaskBehaviour> startup;
    Ref<System::Collections::Generic::List<Ostrevan::ExtendedBehaviour>> services;
    float startDelay = 0.0f;
};
} // namespace Brenvik
