/*
 * Picks a renderer's material by looking up the current preset's name in a list of keyed entries.
 * Initialisation resolves the key source and the renderer, and OnRefresh depends on both. The
 * chosen preset is read afresh on each refresh, so nothing is remembered between two refreshes.
 */
#include "Game/Screens/MaterialByKey.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace Brenvik
{
namespace MaterialByKeyCpp
{
// The keys of the three entries a new component offers: the presets of the settings menu.
constexpr const char* kDefaultKeys[] = {"low", "medium", "high"};
} // namespace MaterialByKeyCpp

void MaterialByKey::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    materials = ScriptRuntime::New<System::Collections::Generic::List<KeyedMaterial>>();
    // These entries have a key but no material: until one is assigned, preset "low" matches its
    // entry and sets null, not defaultMaterial.
    for (const char* key : MaterialByKeyCpp::kDefaultKeys)
        materials->Add(ScriptRuntime::New<KeyedMaterial>(System::String::FromUtf8(key)));
}

Ref<System::Object> MaterialByKey::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> MaterialByKey::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<PresetSelector>(this, keySource));
    if (!targetRenderer)
        targetRenderer = GetComponent<QuarnEngine::Renderer>();
}

void MaterialByKey::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // A selector with no preset chosen raises too, so defaultMaterial serves only a preset whose
    // name matches no entry.
    if (!keySource || !keySource->get_CurrentPreset() || !targetRenderer)
        ScriptRuntime::ThrowNullReference();
    Ref<System::String> key = keySource->get_CurrentPreset()->name;
    // The first match wins, so a later entry with the same key is never reached; null entries are
    // skipped.
    for (const Ref<KeyedMaterial>& entry : *materials)
        if (entry && System::String::Equals(entry->key.Get(), key.Get()))
        {
            targetRenderer->set_sharedMaterial(entry->material);
            return;
        }
    targetRenderer->set_sharedMaterial(defaultMaterial);
}
} // namespace Brenvik
