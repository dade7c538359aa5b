// Synchronous simulation on the main thread: Simulate from script, the warm-up of a prewarmed loop,
// and the split of the warm-up time that places the cycle as if the system had run before.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace ParticleSystemSimulateCpp
{
// The step of a world without a time manager.
constexpr float kDefaultFixedStep = 0.02f;
// The warm-up is divided by the speed, which is at least this.
constexpr float kMinPrewarmSpeed = 0.001f;

// Returns an empty list when the sub module is disabled. The list is sized to the upper bound and
// then cut to what GetSubEmitters filled in. It may contain the owning system itself, so callers
// filter that out.
dynamic_array<ParticleSystem*> SubEmitterSystems(ParticleSystemModules& modules)
{
    dynamic_array<ParticleSystem*> systems(kMemTempAlloc);
    if (!modules.subModule.GetEnabled())
        return systems;
    systems.resize_uninitialized(modules.subModule.subEmitters.size());
    size_t typeCounts[SubModule::kTypeCount];
    systems.resize_uninitialized(modules.subModule.GetSubEmitters(systems.data(), nullptr, nullptr, typeCounts));
    return systems;
}

// The longest lifetime chain below `system`; systems on the path are skipped, so a loop of
// sub-emitters (damaged data) ends.
float MaxSubEmitterLifetime(ParticleSystem& system, float lifetime, dynamic_array<const ParticleSystem*>& path)
{
    float result = 0.0f;
    path.push_back(&system);
    for (ParticleSystem* child : SubEmitterSystems(system.GetModules()))
    {
        // The path holds only the ancestors of the current system, so a sub-emitter shared by two
        // branches is still counted in both.
        if (std::find(path.begin(), path.end(), child) != path.end())
            continue;
        // Lifetimes add up along a chain, since a child may be emitted as its parent particle
        // dies. With 2 for the root, 3 for its child and 1 for the grandchild, the chain gives 5
        // and then 6.
        const float chained = lifetime + MaxCurveValue(child->GetModules().initialModule.startLifetime);
        result = std::max({result, chained, MaxSubEmitterLifetime(*child, chained, path)});
    }
    // Taken off again so that sibling branches can pass through this system.
    path.pop_back();
    return result;
}
} // namespace ParticleSystemSimulateCpp

// The result includes the lifetime passed in, and is 0 when there are no sub-emitters to follow.
float ParticleSystem::GetMaxSubEmitterLifetime(float lifetime)
{
    dynamic_array<const ParticleSystem*> path(kMemTempAlloc);
    return ParticleSystemSimulateCpp::MaxSubEmitterLifetime(*this, lifetime, path);
}

bool ParticleSystem::GetPrewarmTime(float x, float& prewarmTime)
{
    using namespace ParticleSystemSimulateCpp;
    const TimeManager* timeManager = GetTimeManagerIfExists();
    const float f = timeManager != nullptr ? timeManager->GetFixedDeltaTime() : kDefaultFixedStep;
    const float lifetime = MaxCurveValue(m_Modules->initialModule.startLifetime);
    const float duration = m_Settings.lengthInSec;
    // A system that does not loop has emitted its last particle and outlived it by x, so there is
    // nothing to simulate.
    if (!m_Settings.looping && lifetime + duration < x)
        return false;
    const float subLifetime = m_Modules->subModule.GetEnabled() ? GetMaxSubEmitterLifetime(lifetime) : 0.0f;
    const float c = std::max(subLifetime, lifetime);
    // Splits x into a skipped part l and a simulated part h, with l + h = x. Only the last c
    // seconds can still have living particles; g, the remainder of x over the fixed step, is added
    // to h.
    const float g = std::fmod(x, f);
    float h = g + c;
    float l = x - c - g;
    // Without prewarm there is no time before 0: for x = 1 and c = 3, h falls from 3 to 1 and l
    // rises from -2 to 0 (taking g as 0).
    if (!m_Settings.prewarm)
    {
        h = std::min(h, x);
        l = std::max(l, 0.0f);
    }
    prewarmTime = h / std::max(m_Settings.simulationSpeed, kMinPrewarmSpeed);
    // Moves a negative start into the cycle by whole durations. With prewarm, x = 0, c = 3 and a
    // duration of 5, l is -3 and the time becomes 2, so the warm-up of 3 ends at 5, the end of a
    // cycle.
    const float o = l >= 0.0f ? l : l + duration * std::ceil(-l / duration);
    m_State.time = std::fmod(o, duration);
    // One fixed step must still change both values, or the warm-up could not count its steps.
    const float u = std::fabs(l) + o;
    // A NaN in o makes the comparisons false and is refused as well. The state's time has already
    // been set by then.
    QUARN_FAIL_RETURN_IF(!(o < o + f && u != u + f && u <= u + f), false,
                         "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely "
                         "a too large value.",
                         GetInstanceID());
    return true;
}

void ParticleSystem::SimulateSingle(float t, int32_t updateFlags)
{
    // A system that is not playing is updated with a delta time of 0, which is why Simulate makes
    // it Playing first.
    ParticleSystemUpdateData* data =
        QUARN_NEW_ARGS(ParticleSystemUpdateData, kMemTempJobAlloc, this, &m_Settings, &m_State,
                       m_State.playState == ParticleSystemPlayState::Playing ? t : 0.0f, updateFlags);
    UpdateTransform();
    PrepareUpdate(*data);
    const int32_t budget = m_CollisionQueryBudget;
    // The run and its observation work with a budget of 0; the real one is put back before
    // FinishUpdate.
    m_CollisionQueryBudget = 0;
    RunUpdate(*data);
    ObserveUpdate(*data);
    m_CollisionQueryBudget = budget;
    FinishUpdate();
    ApplyPendingColliderForces();
    QUARN_DELETE(data, kMemTempJobAlloc);
}

void ParticleSystem::Simulate(float t, int32_t flags)
{
    using namespace ParticleSystemSimulateFlags;
    // Simulate's bits 0 and 2 are the update's fixed step and fine steps.
    const int32_t stepFlags = flags & (kFixedStep | kExactTime);
    static_assert(kFixedStep == ParticleSystemUpdateFlags::kFixedStep &&
                  kExactTime == ParticleSystemUpdateFlags::kNoStepCoarsening);
    bool ended = false;
    if ((flags & kRestart) != 0)
    {
        Restart();
        m_State.needRestart = true;
        m_State.stopEmitting = true;
        m_State.stopTime = GameTime();
        Clear();
        Play(false);
        // With exact time the warm-up covers only the system's own prewarm, and t is run in full
        // afterwards. Otherwise t, less any start delay, goes into the warm-up, which skips the
        // part whose particles would be dead already.
        float e = 0.0f;
        if ((flags & kExactTime) == 0)
        {
            e = t;
            if (m_State.time == 0.0f)
                ConsumeDelay(m_State.delayRemaining, e);
        }
        float prewarmTime = 0.0f;
        // On failure the system is put back to stopped and empty, and ended keeps it from being
        // marked as paused below.
        if (!GetPrewarmTime(e, prewarmTime))
        {
            m_State.needRestart = true;
            m_State.stopEmitting = true;
            m_State.stopTime = GameTime();
            Clear();
            ended = true;
        }
        else
        {
            const int32_t prewarmFlags =
                (flags & kFixedStep) | (UsesProceduralPath() ? ParticleSystemUpdateFlags::kProcedural : 0);
            SimulateSingle(prewarmTime, prewarmFlags);
            if ((flags & kExactTime) != 0)
                SimulateSingle(t, stepFlags);
        }
    }
    else
    {
        m_State.playState = ParticleSystemPlayState::Playing;
        SimulateSingle(t, stepFlags);
    }
    if (!ended)
    {
        // The system stays paused and off the live list, and so keeps the simulated moment.
        m_State.playState = ParticleSystemPlayState::Paused;
        m_State.needRestart = false;
        RemoveFromLiveList();
    }
    // The run may have emitted into the sub-emitters, so their bounds are refreshed too, also
    // after a failed warm-up.
    for (ParticleSystem* child : ParticleSystemSimulateCpp::SubEmitterSystems(*m_Modules))
        if (child != this)
            UpdateBounds(*child, *child->m_Particles, child->m_State, child->m_Settings);
}

void ParticleSystem::Prewarm()
{
    // Without the exact time flag this is a single warm-up run in fixed steps. Simulate leaves the
    // system paused unless the warm-up is refused.
    if (m_Settings.prewarm && m_Settings.looping)
        Simulate(0.0f, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
}
