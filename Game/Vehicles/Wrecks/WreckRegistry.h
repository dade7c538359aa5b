#pragma once
// The wreck effects of a level by object name.
#include "Game/Vehicles/DrivingVehicle.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/HashSet.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class VehicleWreckEffects;

class WreckRegistry final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(WreckRegistry, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    // Adds the effects under the name; switched off at once when the name is claimed already.
    void Register(Ref<System::String> name, Ref<VehicleWreckEffects> effects);
    // The first claim of a name switches off every other effects under it; a later one only logs.
    void Claim(Ref<System::String> name, Ref<VehicleWreckEffects> effects);
    bool IsClaimed(Ref<System::String> name) { return claimed->Contains(name); }
    // Every vehicle that may break by flipping breaks.
    void BreakAll();

    SCRIPT_EVENT(BreakAllRequested, System::Action<>)
    Ref<System::Collections::Generic::Dictionary<System::String, System::Collections::Generic::List<VehicleWreckEffects>>>
        entries;
    Ref<System::Collections::Generic::HashSet<System::String>> claimed;
};
} // namespace Brenvik
