#pragma once
// What keeps a vehicle from counting as overturned (while the player holds it, say).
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

class HoldSource final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HoldSource, QuarnEngine::MonoBehaviour)

public:
    bool hold = false;
};
} // namespace Brenvik
