#pragma once
// A broken vehicle's sinking part: it sinks one unit a second while a shader clips it at the water line. Main
// thread.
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

class SinkingDebris final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SinkingDebris, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kClipSwitchProperty = "_ClipEnabled";
    SCRIPT_HIDDEN static constexpr const char* kPhaseProperty = "_SinkPhase";
    SCRIPT_HIDDEN static constexpr const char* kClipPlaneProperty = "_ClipPlane";

    // Engine messages: Awake takes the material and resets the effect.
    void Awake();
    void CacheMaterial();
    void ResetEffect();
    void SetClipPlane(QuarnEngine::Vector3 point);
    void Update();
    float get_Spin() { return spin; }
    void set_Spin(float value) { spin = value; }

    Ref<QuarnEngine::Renderer> targetRenderer;
    Ref<QuarnEngine::Material> material;
    float phaseSpeed = 0.3f;
    float phase = 0.0f;
    float spin = 0.0f;
};
} // namespace Brenvik
