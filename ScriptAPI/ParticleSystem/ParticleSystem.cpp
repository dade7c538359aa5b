#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace ParticleSystemCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__get_enabled_Injected> s_get_enabled(
    "QuarnEngine.ParticleSystem/EmissionModule::get_enabled_Injected(QuarnEngine.ParticleSystem/EmissionModule&)");
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__set_enabled_Injected> s_set_enabled(
    "QuarnEngine.ParticleSystem/EmissionModule::set_enabled_Injected(QuarnEngine.ParticleSystem/EmissionModule&,System.Boolean)");
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__get_rateOverTime_Injected> s_get_rateOverTime(
    "QuarnEngine.ParticleSystem/EmissionModule::get_rateOverTime_Injected(QuarnEngine.ParticleSystem/EmissionModule&,QuarnEngine.ParticleSystem/MinMaxCurve&)");
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__set_rateOverTime_Injected> s_set_rateOverTime(
    "QuarnEngine.ParticleSystem/EmissionModule::set_rateOverTime_Injected(QuarnEngine.ParticleSystem/EmissionModule&,QuarnEngine.ParticleSystem/MinMaxCurve&)");
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__get_rateOverTimeMultiplier_Injected>
    s_get_rateOverTimeMultiplier(
        "QuarnEngine.ParticleSystem/EmissionModule::get_rateOverTimeMultiplier_Injected(QuarnEngine.ParticleSystem/EmissionModule&)");
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__set_rateOverDistance_Injected> s_set_rateOverDistance(
    "QuarnEngine.ParticleSystem/EmissionModule::set_rateOverDistance_Injected(QuarnEngine.ParticleSystem/EmissionModule&,QuarnEngine.ParticleSystem/MinMaxCurve&)");
} // namespace ParticleSystemCpp

using namespace ParticleSystemCpp;

ParticleSystem::EmissionModule ParticleSystem::get_emission()
{
    EmissionModule emission{};
    emission.m_ParticleSystem = this;
    return emission;
}

bool ParticleSystem::EmissionModule::get_enabled()
{
    return s_get_enabled(m_ParticleSystem.Get());
}

void ParticleSystem::EmissionModule::set_enabled(bool value)
{
    s_set_enabled(m_ParticleSystem.Get(), value);
}

ParticleSystem::MinMaxCurve ParticleSystem::EmissionModule::get_rateOverTime()
{
    MinMaxCurve result{};
    s_get_rateOverTime(m_ParticleSystem.Get(), &result);
    return result;
}

void ParticleSystem::EmissionModule::set_rateOverTime(const MinMaxCurve& value)
{
    s_set_rateOverTime(m_ParticleSystem.Get(), &value);
}

float ParticleSystem::EmissionModule::get_rateOverTimeMultiplier()
{
    return s_get_rateOverTimeMultiplier(m_ParticleSystem.Get());
}

void ParticleSystem::EmissionModule::set_rateOverDistance(const MinMaxCurve& value)
{
    s_set_rateOverDistance(m_ParticleSystem.Get(), &value);
}

void ParticleSystem::MinMaxCurve::Ctor(float constant)
{
    m_Mode = ParticleSystemCurveMode::Constant;
    m_CurveMultiplier = 0.0f;
    m_CurveMin = nullptr;
    m_CurveMax = nullptr;
    m_ConstantMin = 0.0f;
    m_ConstantMax = constant;
}

void ParticleSystem::MinMaxCurve::Ctor(float multiplier, ScriptRuntime::Ref<AnimationCurve> curve)
{
    m_Mode = ParticleSystemCurveMode::Curve;
    m_CurveMultiplier = multiplier;
    m_CurveMin = nullptr;
    m_CurveMax = curve;
    m_ConstantMin = 0.0f;
    m_ConstantMax = 0.0f;
}

void ParticleSystem::MinMaxGradient::Ctor(Color color)
{
    *this = MinMaxGradient{};
    m_Mode = ParticleSystemGradientMode::Color;
    m_ColorMax = color;
}

void ParticleSystem::MinMaxGradient::Ctor(ScriptRuntime::Ref<Gradient> gradient)
{
    *this = MinMaxGradient{};
    m_Mode = ParticleSystemGradientMode::Gradient;
    m_GradientMax = gradient;
}

void ParticleSystem::MinMaxGradient::Ctor(Color min, Color max)
{
    *this = MinMaxGradient{};
    m_Mode = ParticleSystemGradientMode::TwoColors;
    m_ColorMin = min;
    m_ColorMax = max;
}

void ParticleSystem::MinMaxGradient::Ctor(ScriptRuntime::Ref<Gradient> min, ScriptRuntime::Ref<Gradient> max)
{
    *this = MinMaxGradient{};
    m_Mode = ParticleSystemGradientMode::TwoGradients;
    m_GradientMin = min;
    m_GradientMax = max;
}
} // namespace QuarnEngine
