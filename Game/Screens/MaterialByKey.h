#pragma once
// A view that gives its renderer the material of the first entry keyed by the current preset's name (one
// without a material empties the slot), else defaultMaterial. A missing renderer or key source raises
// NullReferenceException. Main thread.
#include "Game/Screens/KeyedMaterial.h"
#include "Game/Screens/PresetSelector.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Renderer.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// A new component offers the entries "low", "medium" and "high": the presets of the settings menu.
class MaterialByKey final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(MaterialByKey, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<PresetSelector> keySource;
    Ref<QuarnEngine::Renderer> targetRenderer;
    Ref<QuarnEngine::Material> defaultMaterial;
    Ref<System::Collections::Generic::List<KeyedMaterial>> materials;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
