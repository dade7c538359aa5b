#pragma once
// Loads the destination the scene's SceneTarget chose, through SceneLoadGate, when its process runs (its
// initialisation starts it once): after loadDelay seconds of game time (so it stands still while the
// simulation pause holds the time scale near 0), then once the gate's process ended (finished, aborted
// or gone). When the menu state asks for the gate's permission and the gate does not give it, nothing
// loads. Destination 2 is the main scene, 1 the menu scene, anything else loads nothing. Main thread.
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class MenuState;
class SceneTarget;

class SceneTargetLoader final : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(SceneTargetLoader, Ostrevan::TaskBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kMainScene = "Main";
    SCRIPT_HIDDEN static constexpr const char* kMenuScene = "Menu";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    // The lookups (of what the scene data left empty) and the gate's initialisation, then the process.
    Ref<System::Collections::IEnumerator> Initialize();
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;
    void LoadDestination();

    float loadDelay = 0.0f;
    Ref<SceneTarget> sceneTarget;
    Ref<Ostrevan::TaskBehaviour> gate;
    Ref<MenuState> menuState;
};
} // namespace Brenvik
