// Culling: a system whose renderer nobody sees stops simulating, and when seen again either resumes
// where it was (Pause) or first replays the time it missed in fixed steps (PauseAndCatchup).
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

#include <cmath>

ParticleSystemCullingMode ParticleSystem::GetEffectiveCullingMode() const
{
    const auto mode = static_cast<ParticleSystemCullingMode>(m_Settings.cullingMode);
    if (mode != ParticleSystemCullingMode::Automatic)
        return mode;
    // A one-shot effect seen again must show the moment it is at, so only loops may pause unseen, and only
    // those that can be rebuilt without their history.
    if (!m_Settings.looping)
        return ParticleSystemCullingMode::AlwaysSimulate;
    return UsesProceduralPath() ? ParticleSystemCullingMode::Pause : ParticleSystemCullingMode::AlwaysSimulate;
}

void ParticleSystem::Cull()
{
    if (!::IsPlaying())
        return;
    m_State.culled = true;
    m_State.cullTime = GameTime();
    RemoveFromLiveList();
}

void ParticleSystem::CullIfInvisible()
{
    if (m_State.culled || GetGameObjectPtr() == nullptr)
        return;
    const ParticleSystemRenderer* renderer = GetGameObject().QueryComponent<ParticleSystemRenderer>();
    if (renderer == nullptr || !renderer->IsInScene() || !renderer->IsVisibilityKnown() ||
        renderer->IsVisibleInScene())
        return;
    if (GetEffectiveCullingMode() != ParticleSystemCullingMode::AlwaysSimulate)
        Cull();
}

bool ParticleSystem::CanBeAliveAt(double now) const
{
    const double lifetime = m_Modules->initialModule.startLifetime.GetScalar();
    if (!m_Settings.looping && now - m_State.cullTime + m_State.time > m_Settings.lengthInSec + lifetime)
        return false;
    if (m_State.stopEmitting && now - m_State.stopTime > lifetime)
        return false;
    return true;
}

void ParticleSystem::Uncull()
{
    ParticleSystemState& state = m_State;
    if (!state.culled)
        return;
    state.culled = false;
    if (state.playState != ParticleSystemPlayState::Playing)
        return;
    const double now = GameTime();
    if (!CanBeAliveAt(now))
    {
        state.needRestart = true;
        state.stopEmitting = true;
        state.stopTime = now;
        Clear();
        return;
    }
    const double culledAt = state.cullTime;
    const double stoppedAt = state.stopTime;
    const bool stopEmitting = state.stopEmitting;
    // Taken before the replay, whose Simulate clears it: a system stopped while unseen restarts on its next Play.
    const bool needRestart = state.needRestart;
    if (GetEffectiveCullingMode() == ParticleSystemCullingMode::PauseAndCatchup)
    {
        const double duration = m_Settings.lengthInSec;
        auto wrap = [&](double t) { return m_Settings.looping ? std::fmod(t, duration) : t; };
        double missed = now - culledAt;
        if (culledAt < stoppedAt)
        {
            // Emission stopped while nobody looked: the part before the stop still emits.
            state.stopEmitting = false;
            const double emitting = wrap(stoppedAt - culledAt);
            Simulate(static_cast<float>(emitting), ParticleSystemSimulateFlags::kFixedStep);
            state.stopEmitting = true;
            missed = wrap(missed - emitting);
            Simulate(static_cast<float>(missed), ParticleSystemSimulateFlags::kFixedStep);
        }
        else if (missed > 0.0)
            Simulate(static_cast<float>(wrap(missed)), ParticleSystemSimulateFlags::kFixedStep);
    }
    state.needRestart = false;
    Play(true);
    state.needRestart = needRestart;
    state.stopEmitting = stopEmitting;
    state.stopTime = stoppedAt;
}
