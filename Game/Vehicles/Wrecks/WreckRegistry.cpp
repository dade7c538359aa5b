/*
 * Keeps the wreck effects listed by name, along with the set of names already broken, so that one
 * vehicle per name stays switched on. Register fills the lists and Claim marks a name and walks
 * its list. A vehicle that registers after the claim is caught by the check at the end of
 * Register, so either order of the two calls works. Both collections are made in Ctor, which has
 * to run before any other call.
 */
#include "Game/Vehicles/Wrecks/WreckRegistry.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/Wrecks/VehicleWreckEffects.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Time.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Quaternion;
using QuarnEngine::Random;
using QuarnEngine::Space;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using EffectsList = System::Collections::Generic::List<VehicleWreckEffects>;

void WreckRegistry::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    entries = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, EffectsList>>();
    claimed = ScriptRuntime::New<System::Collections::Generic::HashSet<System::String>>();
}

void WreckRegistry::Register(Ref<System::String> name, Ref<VehicleWreckEffects> effects)
{
    Ref<EffectsList> list;
    if (!entries->TryGetValue(name, ScriptRuntime::Out<Ref<EffectsList>>(list)))
    {
        list = ScriptRuntime::New<EffectsList>();
        entries->set_Item(name, list);
    }
    // Registering the same effects again keeps a single entry.
    if (!list->Contains(effects))
        list->Add(effects);
    if (IsClaimed(name))
        effects->SwitchOff();
}

void WreckRegistry::Claim(Ref<System::String> name, Ref<VehicleWreckEffects> effects)
{
    // The name is marked before the lookup below, so a claim made while nothing is registered
    // still switches off whatever registers later.
    if (!claimed->Add(name))
    {
        QuarnEngine::Debug::Log(System::String::Concat(SCRIPT_STR("Wreck already claimed: ").Get(), name.Get()));
        return;
    }
    Ref<EffectsList> list;
    if (!entries->TryGetValue(name, ScriptRuntime::Out<Ref<EffectsList>>(list)))
        return;
    // With A, B and C listed and B claiming, A and C are switched off; empty entries are skipped.
    for (int32_t i = 0; i < list->Count(); ++i)
        if ((*list)[i].Get() != effects.Get() && (*list)[i])
            (*list)[i]->SwitchOff();
}

void WreckRegistry::BreakAll()
{
    if (BreakAllRequested)
        BreakAllRequested->Invoke();
}
} // namespace Brenvik
