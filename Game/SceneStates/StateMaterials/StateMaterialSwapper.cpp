/*
 * Subscribes to the director's StateReached once the director exists, then sets the target
 * renderer's shared material for each state reported. Animation events change the same renderer
 * through SetMaterialByName, so whichever ran last decides the material. The bound handler is kept
 * in a field so that OnDestroy can remove the one that was added.
 */
#include "Game/SceneStates/StateMaterials/StateMaterialSwapper.h"

#include "Game/SceneStates/SceneStateDirector.h"
#include "Game/SceneStates/StateMaterials/NamedMaterial.h"
#include "Game/SceneStates/StateMaterials/StateMaterial.h"

#include <string>

namespace Brenvik
{
Ref<System::Object> StateMaterialSwapper::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> StateMaterialSwapper::InitializeSteps()
{
    co_yield ExtendedBehaviour::OnInitialize();
    while (!Ostrevan::Singleton<SceneStateDirector>::DoesInstanceExist())
        co_yield nullptr;
    stateHandler = SceneStateHandler::Bind<&StateMaterialSwapper::OnStateReached>(this);
    Ostrevan::Singleton<SceneStateDirector>::get_Instance()->add_StateReached(stateHandler);
}

void StateMaterialSwapper::OnStateReached(int32_t state)
{
    // With records for states 1, 3 and 3, reaching 3 applies the second and then the third, which
    // stays; reaching 2 matches none and gives the default.
    bool matched = false;
    if (materialsByState)
        for (const Ref<StateMaterial>& record : *materialsByState)
            if (record && record->state == state)
            {
                targetRenderer->set_sharedMaterial(record->material);
                // A record with a null material still counts as a match and keeps the default from
                // being applied.
                matched = true;
            }
    if (!matched)
        targetRenderer->set_sharedMaterial(defaultMaterial);
}

void StateMaterialSwapper::SetMaterialByName(Ref<System::String> name)
{
    if (!materialsByName || !name)
        return;
    // Names are compared as exact UTF-8 text, so upper and lower case differ.
    const std::string wanted = name->ToUtf8();
    for (const Ref<NamedMaterial>& record : *materialsByName)
        if (record && record->name && record->name->ToUtf8() == wanted)
            targetRenderer->set_sharedMaterial(record->material);
}

void StateMaterialSwapper::OnDestroy()
{
    ExtendedBehaviour::OnDestroy();
    // The handler is still null if the object is destroyed while waiting for the director, and the
    // director itself may already be gone.
    if (stateHandler && Ostrevan::Singleton<SceneStateDirector>::DoesInstanceExist())
        Ostrevan::Singleton<SceneStateDirector>::get_Instance()->remove_StateReached(stateHandler);
}
} // namespace Brenvik
