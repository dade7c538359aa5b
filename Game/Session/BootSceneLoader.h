#pragma once
// BootSceneLoader: in the start-up scene, loads the main scene ("level1") asynchronously once its own
// initialisation ran, after startDelay seconds of real (unscaled) time; 0 loads at once. It asks the
// engine directly, not the scene load gate, so no before-load callback runs. The least of it so far: the
// start-up process and the services it would wait for do not exist yet, so it waits for nothing else.
// Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/AsyncOperation.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class BootSceneLoader final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BootSceneLoader, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kMainScene = "level1";

    Ref<System::Object> OnInitialize() override;

    float startDelay = 0.0f;
    // The main scene's load once it began (null before, and when the engine refused it).
    Ref<QuarnEngine::AsyncOperation> loading;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace Brenvik
