/*
 * Lets a spawned wreck part sink and turn at a steady rate while it feeds the shader that clips
 * it. Awake fetches the material and clears the effect, so SetClipPlane has to come after it or
 * the clip would be switched off again. Without a material the part still sinks, only unclipped.
 */
#include "Game/Vehicles/Wrecks/SinkingDebris.h"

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

namespace WreckEffectsCpp
{
constexpr float kSinkSpeed = 1.0f;
} // namespace WreckEffectsCpp
using namespace WreckEffectsCpp;

void SinkingDebris::Awake()
{
    CacheMaterial();
    ResetEffect();
}

void SinkingDebris::CacheMaterial()
{
    if (!targetRenderer)
        targetRenderer = GetComponent<QuarnEngine::Renderer>();
    material = targetRenderer ? targetRenderer->get_material() : Ref<QuarnEngine::Material>();
}

void SinkingDebris::ResetEffect()
{
    phase = 0.0f;
    if (!material)
        return;
    material->SetFloat(SCRIPT_STR(kClipSwitchProperty), 0.0f);
    material->SetFloat(SCRIPT_STR(kPhaseProperty), 0.0f);
}

void SinkingDebris::SetClipPlane(Vector3 point)
{
    if (!material)
        return;
    const Vector3 up{0.0f, 1.0f, 0.0f};
    material->SetFloat(SCRIPT_STR(kClipSwitchProperty), 1.0f);
    // The plane travels in a colour as normal and distance. For a point at height 5 it is (0, 1,
    // 0, -5): a place at height 7 gives 2, one at height 3 gives -2, and the sign tells the sides
    // apart.
    material->SetColor(SCRIPT_STR(kClipPlaneProperty), QuarnEngine::Color{up.x, up.y, up.z, -Vector3::Dot(up, point)});
}

void SinkingDebris::Update()
{
    const float dt = QuarnEngine::Time::get_deltaTime();
    // World space keeps the path straight down although the part is tilted and turning.
    get_transform()->Translate(Vector3{0.0f, -kSinkSpeed, 0.0f} * dt, Space::World);
    get_transform()->Rotate(Vector3{0.0f, 0.0f, spin * dt}, Space::World);
    // Grows without an upper limit; at the default speed it reaches 0.6 after two seconds.
    phase += dt * phaseSpeed;
    if (material)
        material->SetFloat(SCRIPT_STR(kPhaseProperty), phase);
}
} // namespace Brenvik
