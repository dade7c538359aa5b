// One step of the live particles: the modules in their fixed order, aging with the ring buffer's
// rules, movement, death, and the modules that look at where the step left the particles.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleLanes4.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>

namespace ParticleSystemUpdateIntegrationCpp
{
constexpr float kAgeCap = 100.00001f;       // the next float above 100: dead at the next check
constexpr float kPausedAgeCap = 99.99999f;  // the largest float below 100: never dead
// Compared with a strict `>`: a particle at exactly 100 lives until the next step pushes it over.
constexpr float kDeadAge = 100.0f;

// The step's per-particle formulas, written once for one particle (a float) and for four (one a
// lane): each lane operation rounds as the float one does, so both give a particle the same bits.
struct OneParticle
{
    static constexpr size_t kWidth = 1;
    static float Load(const float* p) { return *p; }
    static void Store(float value, float* p) { *p = value; }
    static float Splat(float value) { return value; }
    static float Min(float a, float b) { return std::min(a, b); }
    static bool AnyAbove(float x, float limit) { return x > limit; }
};

// Offers the same names as OneParticle, so one generic lambda compiles for both widths. The body
// receives an empty tag object and reads the type from it with decltype; a function added to one
// struct is needed in the other as soon as a body uses it.
struct FourParticles
{
    static constexpr size_t kWidth = 4;
    static Lanes4 Load(const float* p) { return Lanes4::Load(p); }
    static void Store(Lanes4 value, float* p) { value.Store(p); }
    static Lanes4 Splat(float value) { return Lanes4::Splat(value); }
    static Lanes4 Min(Lanes4 a, Lanes4 b) { return Lanes4::Min(a, b); }
    static bool AnyAbove(Lanes4 x, float limit) { return Lanes4::AnyAbove(x, limit); }
};

// `body(width, i)` over [first, end): four particles at a time, the rest one at a time.
template <class Body>
void ForParticles(size_t first, size_t end, Body&& body)
{
    // Groups start at `first` itself, not at a multiple of four, so loads may begin at any index.
    // For 3 to 12 the body sees 3-6 and 7-10 as groups, then 11 alone.
    size_t i = first;
    for (; i + FourParticles::kWidth <= end; i += FourParticles::kWidth)
        body(FourParticles{}, i);
    for (; i < end; ++i)
        body(OneParticle{}, i);
}
} // namespace ParticleSystemUpdateIntegrationCpp

// Removes by moving the last particle into the slot, so order is not kept and the caller must test
// the same index again. Needs index < count, and `count` has to match the array, as it is lowered
// and then used for the resize.
void ParticleSystem::KillParticle(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t index,
                                  size_t& count)
{
    // Has to come before the copy, which overwrites the dying particle's values.
    SpawnDeathSubEmitters(data, particles, index);
    particles.CopyParticle(index, count - 1);
    --count;
    particles.Resize(count);
}

ParticleLightsContext ParticleSystem::LightsContext(const ParticleSystemUpdateData& data)
{
    ParticleLightsContext context;
    context.simulationInWorld =
        data.settings->moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    context.localToWorld = data.state->localToWorld;
    context.emitterScale = data.state->emitterScale;
    context.modules = data.system->m_Modules;
    const ParticleSystemRenderer* renderer = data.system->FindRenderer();
    // A system without a renderer counts as not drawing meshes.
    context.meshParticles = renderer != nullptr && renderer->GetRenderMode() == ParticleRenderMode::Mesh;
    return context;
}

// InitializeNewParticles and EndOfStepModules both ask this before running SizeModules, so a
// module that starts to read current sizes within the step has to be added here, or it works with
// sizes from an earlier pass.
bool ParticleSystem::NeedsSizeEveryStep(const ParticleSystem& system)
{
    const ParticleSystemModules& modules = *system.m_Modules;
    return modules.collisionModule.GetEnabled() || modules.triggerModule.GetEnabled() ||
           modules.clampVelocityModule.DragNeedsSize() || modules.trailModule.NeedsSizeEveryStep() ||
           modules.lightsModule.NeedsSizeEveryStep();
}

// Rebuilds the current size as a chain: size over life or the start size, then size by speed, then
// noise. Does nothing when the particles carry no current size, and cuts the range to the
// particles that exist.
void ParticleSystem::SizeModules(const ParticleSystem& system, ParticleSystemParticles& particles, size_t first,
                                 size_t end)
{
    if (!particles.usesCurrentSize)
        return;
    end = std::min(end, particles.Count());
    if (first >= end)
        return;
    const ParticleSystemModules& modules = *system.m_Modules;
    const bool sizeModule = modules.sizeModule.GetEnabled();
    if (sizeModule)
        modules.sizeModule.Update(particles, first, end);
    // The flag tells the module whether sizeModule has just written the current size for this
    // range. With neither module on, the branch below restores the start size, so that noise does
    // not build on last step's result.
    if (modules.sizeBySpeedModule.GetEnabled())
        modules.sizeBySpeedModule.Update(particles, first, end, sizeModule);
    else if (!sizeModule)
    {
        // Without a size module writing it, a particle's current size is its start size.
        const int axes = particles.usesSize3D ? 3 : 1;
        for (int c = 0; c < axes; ++c)
            std::copy(particles.startSize[c].begin() + first, particles.startSize[c].begin() + end,
                      particles.currentSize[c].begin() + first);
    }
    // Passes true if either size module ran, and false when the current size is a plain copy of
    // the start size.
    if (modules.noiseModule.GetEnabled())
        modules.noiseModule.UpdateSize(particles, sizeModule || modules.sizeBySpeedModule.GetEnabled(), first, end);
}

// Shared by live particles and newborn ones. deltaTimes is indexed from 0 for the particle at
// `first`: UpdateParticles fills it with one dt, InitializeNewParticles with the time each
// particle has lived. Positions and ages are left to the callers, which apply the resulting
// velocities afterwards.
void ParticleSystem::UpdateModules(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                   size_t end, const float* deltaTimes, bool liveStep)
{
    if (first >= end)
        return;
    const ParticleSystemModules& modules = *data.system->m_Modules;
    const bool rotationModule = modules.rotationModule.GetEnabled() || modules.rotationBySpeedModule.GetEnabled();
    // Runs without an enabled check and ahead of the others. It is told whether either rotation
    // module is on, the by-speed one included.
    modules.initialModule.Update(*data.settings, *data.state, particles, first, end, deltaTimes, rotationModule);
    if (modules.externalForcesModule.GetEnabled())
        modules.externalForcesModule.Update(*data.settings, *data.state, data.forceSources, particles, first, end,
                                            deltaTimes);
    const float randomizeRotationDirection = modules.initialModule.randomizeRotationDirection;
    if (modules.rotationModule.GetEnabled())
        modules.rotationModule.Update(particles, randomizeRotationDirection, first, end);
    if (modules.velocityModule.GetEnabled())
        modules.velocityModule.Update(*data.settings, *data.state, particles, first, end, deltaTimes);
    if (modules.noiseModule.GetEnabled())
        modules.noiseModule.Update(*data.settings, particles, first, end, deltaTimes, liveStep, data.state->time);
    if (modules.inheritVelocityModule.GetEnabled())
        modules.inheritVelocityModule.Update(*data.settings, *data.state, particles, first, end);
    if (modules.forceModule.GetEnabled())
        modules.forceModule.Update(*data.settings, *data.state, particles, first, end, deltaTimes);
    if (modules.clampVelocityModule.GetEnabled())
        modules.clampVelocityModule.Update(*data.settings, *data.state, particles, first, end, deltaTimes);
    // Kept behind the velocity, noise, force and clamp modules, so the speed it works from is the
    // one they left for this step.
    if (modules.rotationBySpeedModule.GetEnabled())
        modules.rotationBySpeedModule.Update(particles, first, end, randomizeRotationDirection);
    if (modules.customDataModule.GetEnabled())
        modules.customDataModule.Update(particles, first, end);
}

// `end` is taken by reference and comes back lowered if particles died, so later work stays inside
// the array. killCounter may be null; otherwise it drops by one for each kill.
void ParticleSystem::AgeAndIntegrate(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                     size_t& end, float dt, size_t* killCounter)
{
    using namespace ParticleSystemUpdateIntegrationCpp;
    const ParticleSystemReadOnlyState& settings = *data.settings;
    const ParticleSystemModules& modules = *data.system->m_Modules;
    const auto mode = static_cast<ParticleSystemRingBufferMode>(settings.ringBufferMode);
    // Pausing particles stop just short of 100, so they never pass the death test, and the kill
    // branches below have none for this mode.
    const float cap = mode == ParticleSystemRingBufferMode::PauseUntilReplaced ? kPausedAgeCap : kAgeCap;
    // Ages are in percent: dt 0.02 gives 2, and a lifetime of 5 (inverse 0.2) turns that into 0.4
    // a step.
    const float ageStep = 100.0f * dt;
    const size_t maxParticles = static_cast<size_t>(std::max(modules.initialModule.maxNumParticles, 0));
    // Trails that outlive their particles keep them, still, until the trail has gone too.
    const bool trailsOutlive = modules.trailModule.RecordsParticleTrails() && !modules.trailModule.dieWithParticles &&
                               particles.usesTrails;
    float* age = particles.age.data();
    // Tests the age from before this step's ageing, so it finds particles that died earlier and
    // wait for their trail. It has to follow UpdateModules, which could give them velocity again,
    // and precede the movement pass.
    if (trailsOutlive)
        for (size_t i = first; i < end; ++i)
            if (age[i] > kDeadAge)
                for (int c = 0; c < 3; ++c)
                {
                    particles.velocity[c][i] = 0.0f;
                    particles.animatedVelocity[c][i] = 0.0f;
                }
    const float* invLifetime = particles.invStartLifetime.data();
    const bool loops = mode == ParticleSystemRingBufferMode::LoopUntilReplaced;
    if (loops)
    {
        const float loopEnd = 100.0f * settings.ringBufferLoopRange.y;
        const float loopLength = 100.0f * (settings.ringBufferLoopRange.y - settings.ringBufferLoopRange.x);
        // With a loop range of 0.2 to 0.8, loopEnd is 80 and loopLength 60, so an age reaching 81
        // goes back to 21. Slots from maxParticles on do not wrap; they age on to the cap and can
        // die. The index test is why this mode ages in its own loop, and the shared pass below
        // then skips ageing.
        for (size_t i = first; i < end; ++i)
        {
            float w = age[i] + ageStep * invLifetime[i];
            if (w >= loopEnd && i < maxParticles)
                w -= loopLength;
            age[i] = std::min(w, cap);
        }
    }

    // Ageing, movement and the look for the dead in one pass; most steps kill none, and the killing
    // walk runs only when one is.
    size_t count = particles.Count();
    // Slots past the count may hold leftover ages, so a group that crosses this bound is tested
    // one particle at a time, up to the bound.
    const size_t scanned = std::min(end, count);
    float* position[3] = {particles.position[0].data(), particles.position[1].data(), particles.position[2].data()};
    const float* velocity[3] = {particles.velocity[0].data(), particles.velocity[1].data(),
                                particles.velocity[2].data()};
    const float* animated[3] = {particles.animatedVelocity[0].data(), particles.animatedVelocity[1].data(),
                                particles.animatedVelocity[2].data()};
    // Null stands for a scale of 1 and saves the multiplication.
    const float* scale = particles.usesVelocityScale ? particles.velocityScale.data() : nullptr;
    bool anyDead = false;
    ForParticles(first, end, [&](auto width, size_t i) {
        using P = decltype(width);
        if (!loops)
            P::Store(P::Min(P::Load(age + i) + P::Splat(ageStep) * P::Load(invLifetime + i), P::Splat(cap)), age + i);
        for (int c = 0; c < 3; ++c)
        {
            // Adds the particle's own velocity and the animated one before scaling, so
            // velocityScale slows both alike.
            auto moved = (P::Load(velocity[c] + i) + P::Load(animated[c] + i)) * P::Splat(dt);
            if (scale != nullptr)
                moved = moved * P::Load(scale + i);
            P::Store(P::Load(position[c] + i) + moved, position[c] + i);
        }
        if (i + P::kWidth <= scanned)
            anyDead = anyDead || P::AnyAbove(P::Load(age + i), kDeadAge);
        else
            for (size_t k = i; k < scanned; ++k)
                anyDead = anyDead || age[k] > kDeadAge;
    });
    // `count` is captured by reference and lowered inside KillParticle. The counter stops at 0,
    // since an unsigned value would wrap around.
    auto kill = [&](size_t i) {
        KillParticle(data, particles, i, count);
        if (killCounter != nullptr && *killCounter != 0)
            --*killCounter;
    };
    if (anyDead && mode == ParticleSystemRingBufferMode::Disabled)
    {
        // The capacity test has to come first, as GetCount is asked only for slots the trails
        // cover. A dead particle with trail points left is kept at the capped age and tested again
        // next step.
        auto trailAlive = [&](size_t i) {
            return trailsOutlive && i < particles.trails.GetParticleCapacity() && particles.trails.GetCount(i) > 0;
        };
        // The bound is worked out anew on each pass because count shrinks, and i moves on only
        // when nothing was removed: the particle that filled the slot needs its own test.
        for (size_t i = first; i < std::min(end, count);)
        {
            if (particles.age[i] > kDeadAge && !trailAlive(i))
                kill(i);
            else
                ++i;
        }
    }
    else if (anyDead && mode == ParticleSystemRingBufferMode::LoopUntilReplaced)
    {
        // Only the particles a new one displaced past the cap die; the first slots loop.
        for (size_t i = std::max(first, maxParticles / 4 * 4); i < std::min(end, count);)
        {
            if (i >= maxParticles && particles.age[i] > kDeadAge)
                kill(i);
            else
                ++i;
        }
    }
    end = std::min(end, count);

    // Comes after the kill walk, so it covers the shortened range. Without 3D rotation only the
    // first axis is used.
    if (particles.usesAngularVelocity)
    {
        const int axes = particles.usesRotation3D ? 3 : 1;
        for (int c = 0; c < axes; ++c)
        {
            float* rotation = particles.rotation[c].data();
            const float* angular = particles.angularVelocity[c].data();
            ForParticles(first, end, [&](auto width, size_t i) {
                using P = decltype(width);
                P::Store(P::Load(rotation + i) + P::Load(angular + i) * P::Splat(dt), rotation + i);
            });
        }
    }
}

// Runs once positions and ages are final for the step. The range may be empty, so the calls that
// need particles carry their own check.
void ParticleSystem::EndOfStepModules(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                      size_t end, float dt)
{
    end = std::min(end, particles.Count());
    ParticleSystemModules& modules = *data.system->m_Modules;
    // Filled only when one of the three modules that take a time per particle is on; otherwise it
    // stays empty and no memory is taken. Each lane holds the same dt, padded to four.
    dynamic_array<float> deltaTimes(kMemTempJobAlloc);
    if (first < end && (modules.collisionModule.GetEnabled() || modules.triggerModule.GetEnabled() ||
                        modules.subModule.GetEnabled()))
        deltaTimes.resize_initialized(RoundUpParticles(end - first, 4), dt);
    if (first < end && modules.collisionModule.GetEnabled())
        modules.collisionModule.Update(data, particles, first, end, deltaTimes.data());
    if (modules.triggerModule.GetEnabled())
        modules.triggerModule.Update(data, particles, first, end, deltaTimes.data());
    if (modules.lightsModule.GetEnabled())
        modules.lightsModule.Update(LightsContext(data), particles, first, end);
    // The trail module gets a pointer to the single dt, not to the lanes. When no particle trails
    // are recorded, the range's trails are cleared, so old points do not linger.
    if (modules.trailModule.RecordsParticleTrails())
        modules.trailModule.Update(data, particles, first, end, &dt);
    else
        TrailModule::ClearTrails(particles, first, end);
    // After the collision module, so sizes that depend on speed see the velocity it left, and
    // before the sub-emitters.
    if (NeedsSizeEveryStep(*data.system))
        SizeModules(*data.system, particles, first, end);
    if (first < end && modules.subModule.GetEnabled())
        modules.subModule.Update(data, particles, first, end, deltaTimes.data());
}

// The three stages depend on their order: UpdateModules settles the velocities, AgeAndIntegrate
// moves by them and lowers the local `end` as particles die, and EndOfStepModules works on what is
// left. An empty range skips the first stage but still goes through the other two.
void ParticleSystem::UpdateParticles(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                     size_t end, size_t* killCounter, float dt)
{
    if (first < end)
    {
        dynamic_array<float> deltaTimes(kMemTempJobAlloc);
        deltaTimes.resize_initialized(RoundUpParticles(end - first, 4), dt);
        UpdateModules(data, particles, first, end, deltaTimes.data(), true);
    }
    AgeAndIntegrate(data, particles, first, end, dt, killCounter);
    EndOfStepModules(data, particles, first, end, dt);
}
