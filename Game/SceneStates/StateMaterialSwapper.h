#pragma once
// StateMaterialSwapper: gives one renderer's first material slot the material of the scene state the
// director has just reached (the last matching record wins; no record: the default material), and
// switches material by name for animation events (no match: nothing changes). It subscribes as soon as
// the director exists (checked once a frame, never creating it) and unsubscribes when destroyed. Main
// thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Renderer.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) StateMaterial final : public System::Object
{
    SCRIPT_CLASS(StateMaterial, System::Object)

public:
    int32_t state = 0;
    Ref<QuarnEngine::Material> material;
};

class SCRIPT_ATTR(Serializable) NamedMaterial final : public System::Object
{
    SCRIPT_CLASS(NamedMaterial, System::Object)

public:
    Ref<System::String> name;
    Ref<QuarnEngine::Material> material;
};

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
