#pragma once
// StateMaterialSwapper: gives one renderer's first material slot the material of the scene state the director has
// just reached (the last matching record wins; no record: the default material), and switches material by name for
// animation events (no match: nothing changes). It subscribes as soon as the director exists (checked once a frame,
// never creating it) and unsubscribes when destroyed. Main thread.
#include "Game/SceneStates/StateMaterials/NamedMaterial.h"
#include "Game/SceneStates/StateMaterials/StateMaterial.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Renderer.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class StateMaterialSwapper final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StateMaterialSwapper, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnStateReached(int32_t state);
    // The animation event handler.
    void SetMaterialByName(Ref<System::String> name);
    void OnDestroy();

    Ref<QuarnEngine::Renderer> targetRenderer;
    Ref<QuarnEngine::Material> defaultMaterial;
    Ref<System::Array<StateMaterial>> materialsByState;
    Ref<System::Array<NamedMaterial>> materialsByName;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN Ref<System::Action<int32_t>> stateHandler;
};
} // namespace Brenvik
