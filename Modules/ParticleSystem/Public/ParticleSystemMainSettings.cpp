// The main settings as script code writes them: each value held to the range the system can simulate, the
// curves' fast forms rebuilt after a multiplier changes, and play-on-awake set on a whole effect at once.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace ParticleSystemMainSettingsCpp
{
constexpr float kMaxSimulationSpeed = 100.0f;
constexpr int32_t kMaxSimulationSpace = static_cast<int32_t>(ParticleSystemSimulationSpace::Custom);
constexpr int32_t kMaxScalingMode = static_cast<int32_t>(ParticleSystemScalingMode::Shape);

ParticleSystem* SystemOn(Transform* transform)
{
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

void SetPlayOnAwakeBelow(Transform& transform, bool value)
{
    if (ParticleSystem* system = SystemOn(&transform))
        system->EditSettings().playOnAwake = value;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        SetPlayOnAwakeBelow(transform.GetChild(i), value);
}

// A value that is no number leaves the setting as it was.
float Finite(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace ParticleSystemMainSettingsCpp

void ParticleSystem::SetCurveMultiplier(MinMaxCurve& curve, float value)
{
    curve.SetScalar(ParticleSystemMainSettingsCpp::Finite(value, curve.GetScalar()));
    curve.SetPolynomialValid(curve.RebuildOptimizedCurves());
    MarkSettingsChanged();
}

void ParticleSystem::SetStartDelayMultiplier(float value)
{
    MinMaxCurve& delay = m_Settings.startDelay;
    const float scalar = std::max(ParticleSystemMainSettingsCpp::Finite(value, delay.GetScalar()), 0.0f);
    delay.SetScalar(scalar);
    delay.SetMinScalar(std::max(delay.GetMinScalar(), 0.0f));
    delay.SetPolynomialValid(delay.RebuildOptimizedCurves());
    EvaluateStartDelay();
}

void ParticleSystem::SetSimulationSpeed(float value)
{
    using namespace ParticleSystemMainSettingsCpp;
    m_Settings.simulationSpeed = std::clamp(Finite(value, m_Settings.simulationSpeed), 0.0f, kMaxSimulationSpeed);
}

void ParticleSystem::SetSimulationSpace(int32_t value)
{
    m_Settings.moveWithTransform = std::clamp(value, 0, ParticleSystemMainSettingsCpp::kMaxSimulationSpace);
    MarkSettingsChanged();
}

void ParticleSystem::SetScalingMode(int32_t value)
{
    m_Settings.scalingMode = std::clamp(value, 0, ParticleSystemMainSettingsCpp::kMaxScalingMode);
    MarkSettingsChanged();
}

void ParticleSystem::SetMaxParticles(int32_t value)
{
    m_Modules->initialModule.maxNumParticles = std::max(value, 0);
}

void ParticleSystem::SetPlayOnAwakeTree(bool value)
{
    using namespace ParticleSystemMainSettingsCpp;
    Transform* top = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (top == nullptr)
    {
        m_Settings.playOnAwake = value;
        return;
    }
    // The effect's root: up while the parent still has a particle system.
    while (SystemOn(top->GetParent()) != nullptr)
        top = top->GetParent();
    SetPlayOnAwakeBelow(*top, value);
}
