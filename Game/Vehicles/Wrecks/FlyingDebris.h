#pragma once
// A broken vehicle's flying part: it flies ballistically (its horizontal speed damped 1 percent a frame) with a
// particle trail. Main thread.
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

class FlyingDebris final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FlyingDebris, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kFlyingParameter = "Flying";
    SCRIPT_HIDDEN static constexpr const char* kTrailParameter = "TrailRate";
    // The share of the horizontal speed kept each frame.
    static constexpr float kDamping = 0.99f;

    // Engine messages: Awake sets it up.
    void Awake();
    void SetUp();
    void Activate();
    void SetMotion(QuarnEngine::Vector3 velocity, float spin);
    void Update();

    Ref<QuarnEngine::Component> anchor;
    QuarnEngine::Vector3 velocity{};
    float spin = 0.0f;
    QuarnEngine::Vector3 gravity{};
    Ref<QuarnEngine::ParticleSystem> particles;
    QuarnEngine::ParticleSystem::EmissionModule emission;
    QuarnEngine::Vector3 lastStep{};
    QuarnEngine::Vector3 lastRotation{};
    Ref<QuarnEngine::Animator> animator;
};
} // namespace Brenvik
