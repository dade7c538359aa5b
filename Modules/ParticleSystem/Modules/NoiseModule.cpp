/*
 * Moves, turns and resizes particles by the curl of three noise fields. Update advances the scroll
 * offset and picks a kernel instance by quality, octaves and axis form; RunKernel cuts the
 * particle range into jobs, and RunJob handles four particles at a time. The scroll offset is
 * written before the jobs start and only read by them. RunJob leaves its last noise value in
 * noise1, which UpdateSize reads, so UpdateSize has to come after Update for the same particles.
 */
#include "Modules/ParticleSystem/Modules/NoiseModule.h"

#include "Modules/ParticleSystem/Modules/NoiseFunctions.h"
#include "Modules/ParticleSystem/Modules/ParticleRandomOutputs.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/Keyframe.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

// One kernel job: a range of particles and what every job of a launch shares.
struct alignas(16) NoiseJobData
{
    // The pointers are borrowed: RunKernel waits for its jobs, so they need to stay valid only for
    // that call.
    const NoiseModule* module = nullptr;
    ParticleSystemParticles* particles = nullptr;
    uint64_t from = 0;
    uint64_t to = 0;
    float randoms[4] = {}; // the sample offsets' random values, the fourth lane 0
    // One delta time a particle, from the launch's first particle on.
    const float* deltaTimes = nullptr;
    // Delta times are indexed from here and not from the job's own start: in a launch from 1000,
    // particle 1003 reads deltaTimes[3] whichever job holds it.
    uint64_t launchFrom = 0;
};

namespace NoiseModuleCpp
{
constexpr size_t kLanes = 4;
constexpr float kSampleOffsetScale = 100.0f;
// Shifts x in the second and third field so that the three fields read different parts of the same
// lattice. It is added before the frequency is applied: at frequency 0.5 it comes to 50 cells.
constexpr float kFieldSeparation = 100.0f;
constexpr float kHalfDegreeInRadians = 0.008726646f; // pi / 360
// Job records kept on the stack up to this many (under 2000 bytes).
constexpr size_t kStackJobs = 31;

// The modes that blend two bounds by a random value. Callers use this to skip the generator for
// the other modes.
bool IsRandomMode(const MinMaxCurve& curve)
{
    const MinMaxCurveState state = curve.GetState();
    return state == MinMaxCurveState::TwoConstants || state == MinMaxCurveState::TwoCurves;
}

// A curve setting at one lane's normalized age, with its draw only where the mode reads one.
float DrawnValue(const MinMaxCurve& curve, bool random, float t, uint32_t seed, uint32_t perUse)
{
    if (curve.GetState() == MinMaxCurveState::Constant)
        return curve.GetScalar();
    return curve.Evaluate(t, random ? ParticleRandom01(seed, perUse) : 0.0f);
}

// The strength of one axis for four lanes: a constant once, else per lane with its draw.
NoiseFloat4 Strength4(const MinMaxCurve& curve, const NoiseFloat4& t, const float (&draws)[4], float damp)
{
    if (curve.GetState() == MinMaxCurveState::Constant)
        return NoiseSplat(curve.GetScalar() * damp);
    NoiseFloat4 out;
    // Lanes past the particle count are evaluated too, at age 0 and draw 0; RunJob does not write
    // their results back.
    for (size_t lane = 0; lane < kLanes; ++lane)
        out[lane] = curve.Evaluate(t[lane], draws[lane]) * damp;
    return out;
}

// Up to four particles gathered into vectors. The zero initialisers matter: a partial last group
// still goes through the full vector arithmetic, and only lanes below count belong to particles.
struct Lanes
{
    size_t count = 0;
    NoiseFloat4 position[3] = {};
    NoiseFloat4 t = {};
    NoiseFloat4 deltaTime = {};
    uint32_t seeds[kLanes] = {};
};

// The group of four from block on; the lanes past the range read zeros.
Lanes LoadLanes(const ParticleSystemParticles& particles, size_t block, size_t to, const float* deltaTimes,
                size_t launchFrom)
{
    Lanes lanes;
    // Needs block < to, as the unsigned difference would wrap otherwise. With to = 10, block 8
    // loads 2 lanes.
    lanes.count = std::min(kLanes, to - block);
    for (size_t lane = 0; lane < lanes.count; ++lane)
    {
        const size_t i = block + lane;
        for (int c = 0; c < 3; ++c)
            lanes.position[c][lane] = particles.position[c][i];
        // Age is held in percent, so 25 becomes 0.25 for the curves.
        lanes.t[lane] = particles.age[i] * 0.01f;
        lanes.deltaTime[lane] = deltaTimes[i - launchFrom];
        lanes.seeds[lane] = particles.randomSeed[i];
    }
    return lanes;
}

// The remap of one component: the noise mapped from [-2f, 2f] onto [0, 1], through the curve at blend
// factor 1, and back.
NoiseFloat4 Remap(const MinMaxCurve& curve, NoiseFloat4 n, float invF, float f)
{
    NoiseFloat4 out;
    for (size_t lane = 0; lane < kLanes; ++lane)
    {
        // With f = 0.5 and n = 0.4, m is 0.7; the default remap curve gives 0.4 there and the
        // result is 0.4 again, so the default curve changes nothing inside the range. Noise beyond
        // 2f either way is clamped to the curve's ends.
        const float m = std::clamp(n[lane] * (0.5f * invF) * 0.5f + 0.5f, 0.0f, 1.0f);
        out[lane] = 2.0f * f * curve.Evaluate(m, 1.0f);
    }
    return out;
}
} // namespace NoiseModuleCpp

NoiseModule::NoiseModule(MemLabelId label)
    : strength(label), strengthY(label), strengthZ(label), scrollSpeed(label), remap(label), remapY(label),
      remapZ(label), positionAmount(label), rotationAmount(label), sizeAmount(label)
{
    SetEnabled(false);
    Reset();
}

void NoiseModule::SetDefaultRemap(MinMaxCurve& curve)
{
    curve.Reset(MinMaxCurveState::Curve, 1.0f);
    // The straight line from -1 to 1: each key's slope towards the other is the line's, the outer 0.
    Keyframe first(0.0f, -1.0f);
    first.inSlope = 0.0f;
    first.outSlope = 2.0f;
    Keyframe last(1.0f, 1.0f);
    last.inSlope = 2.0f;
    last.outSlope = 0.0f;
    const Keyframe keys[2] = {first, last};
    curve.EditMaxCurve().Assign(keys, 2);
    // Has to follow the key assignment, because the optimised form is built from the keys; the
    // result of the build becomes the curve's validity flag.
    curve.SetPolynomialValid(curve.RebuildOptimizedCurves());
}

void NoiseModule::Reset()
{
    SetEnabled(false);
    strength.Reset(MinMaxCurveState::Constant, 1.0f);
    strengthY.Reset(MinMaxCurveState::Constant, 1.0f);
    strengthZ.Reset(MinMaxCurveState::Constant, 1.0f);
    frequency = 0.5f;
    separateAxes = false;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    // Kept as a plain integer, so a value outside the enum can reach Update, whose switch has a
    // default case for it.
    quality = static_cast<int32_t>(NoiseQuality::High);
    scrollSpeed.Reset(MinMaxCurveState::Constant, 0.0f);
    SetDefaultRemap(remap);
    SetDefaultRemap(remapY);
    SetDefaultRemap(remapZ);
    remapEnabled = false;
    positionAmount.Reset(MinMaxCurveState::Constant, 1.0f);
    rotationAmount.Reset(MinMaxCurveState::Constant, 0.0f);
    sizeAmount.Reset(MinMaxCurveState::Constant, 0.0f);
    m_ScrollOffset = 0.0f;
}

// The lower bound limits the reciprocal that RunJob takes of the frequency; the stored setting
// stays as it is.
float NoiseModule::KernelFrequency() const
{
    return std::max(frequency, kKernelMinFrequency);
}

// Rounds the job count up, shares the particles evenly, then rounds the share up to whole groups
// of four so that only the end of the range can leave a partial group. If 1001 particles come to 2
// jobs, the share is 501 and the stride 504, giving ranges of 504 and 497.
NoiseModule::JobSplit NoiseModule::SplitRange(size_t count)
{
    JobSplit split;
    // Leaves before the division by the job count, which would be 0 here.
    if (count == 0)
        return split;
    split.jobs = (count + kParticlesPerJob - 1) / kParticlesPerJob;
    const size_t per = (count + split.jobs - 1) / split.jobs;
    split.stride = (per + NoiseModuleCpp::kLanes - 1) / NoiseModuleCpp::kLanes * NoiseModuleCpp::kLanes;
    return split;
}

// The template flags settle dimension count, octave loop and axis form at compile time, keeping
// those choices out of the particle loop. Each group goes through the same order: strengths, three
// field samples, curl, optional remap, strength scaling, then the writes per particle.
template <int Dimensions, bool Fractal, bool SeparateAxes> void NoiseModule::RunJob(const NoiseJobData& job)
{
    using namespace NoiseModuleCpp;
    const NoiseModule& module = *job.module;
    ParticleSystemParticles& particles = *job.particles;
    const float f = module.KernelFrequency();
    const float invF = ReciprocalNewton(f);
    // The noise derivatives carry a factor f, so a higher frequency alone would give stronger
    // motion. Damping multiplies by 1/f to cancel that: at frequency 4 the strength is scaled by
    // 0.25.
    const float damp = module.damping ? invF : 1.0f;
    const NoiseFloat4 offset[3] = {NoiseSplat(kSampleOffsetScale * job.randoms[0]),
                                   NoiseSplat(kSampleOffsetScale * job.randoms[1]),
                                   NoiseSplat(kSampleOffsetScale * job.randoms[2])};
    const NoiseFloat4 scroll = NoiseSplat(module.m_ScrollOffset);
    const NoiseFloat4 f4 = NoiseSplat(f);
    const NoiseFloat4 octaveScale = NoiseSplat(module.octaveScale);
    const NoiseFloat4 octaveMultiplier = NoiseSplat(module.octaveMultiplier);
    const int32_t octaves = module.octaves;
    const MinMaxCurve* strengths[3] = {&module.strength, &module.strengthY, &module.strengthZ};
    const MinMaxCurve* remaps[3] = {&module.remap, SeparateAxes ? &module.remapY : &module.remap,
                                    SeparateAxes ? &module.remapZ : &module.remap};
    // The Y and Z curves count only with separate axes; otherwise they are not evaluated and need
    // no draws.
    const bool strengthRandom = IsRandomMode(module.strength) ||
                                (SeparateAxes && (IsRandomMode(module.strengthY) || IsRandomMode(module.strengthZ)));
    const bool positionRandom = IsRandomMode(module.positionAmount);
    // A scalar of 0 skips rotation altogether, whatever the curve's mode.
    const bool rotate = module.rotationAmount.GetScalar() != 0.0f;
    const bool rotationRandom = IsRandomMode(module.rotationAmount);

    auto sample = [&](const NoiseFloat4(&p)[3]) {
        if constexpr (Fractal)
            return FractalNoiseDerivative<Dimensions>(p, f4, octaves, octaveScale, octaveMultiplier);
        else
            return NoiseDerivative<Dimensions>(p, f4);
    };

    for (size_t block = job.from; block < job.to; block += kLanes)
    {
        const Lanes lanes = LoadLanes(particles, block, job.to, job.deltaTimes, job.launchFrom);
        // Draw k of a lane for axis k (per axis), or the first draw for all three (shared).
        float draws[3][kLanes] = {};
        if (strengthRandom)
            for (size_t lane = 0; lane < lanes.count; ++lane)
            {
                float r[3];
                ParticleRandomOutputs(lanes.seeds[lane], NoiseModuleRandom::kStrength, r);
                // With shared axes every axis takes the first draw, so one particle has the same
                // strength on all three.
                for (int axis = 0; axis < 3; ++axis)
                    draws[axis][lane] = r[SeparateAxes ? axis : 0];
            }
        NoiseFloat4 s[3];
        for (int axis = 0; axis < 3; ++axis)
            s[axis] = Strength4(*strengths[SeparateAxes ? axis : 0], lanes.t, draws[axis], damp);

        const NoiseFloat4 x = lanes.position[0] + offset[0];
        const NoiseFloat4 y = lanes.position[1] + offset[1];
        const NoiseFloat4 z = lanes.position[2] + offset[2];
        // Each field takes the coordinates in a different order, so that d1 and d2 are the two
        // partial derivatives the curl needs: a by z and y, b by x and z, c by y and x.
        NoiseFloat4 pa[3] = {z, y, x};
        NoiseFloat4 pb[3] = {x + kFieldSeparation, z, y};
        NoiseFloat4 pc[3] = {y, x + kFieldSeparation, z};
        // Scroll goes on the last coordinate the kernel reads; on a later one it would have no
        // effect at the lower qualities. In three dimensions that is the coordinate for which no
        // derivative is returned.
        pa[Dimensions - 1] += scroll;
        pb[Dimensions - 1] += scroll;
        pc[Dimensions - 1] += scroll;
        const NoiseDerivatives4 a = sample(pa);
        const NoiseDerivatives4 b = sample(pb);
        const NoiseDerivatives4 c = sample(pc);
        // The curl of (a, b, c): dc/dy - db/dz, da/dz - dc/dx, db/dx - da/dy. In one dimension d2
        // is 0, which leaves only the first term of each.
        NoiseFloat4 n[3] = {c.d1 - b.d2, a.d1 - c.d2, b.d1 - a.d2};

        // Remapping has to precede the strength, because its input range of -2f to 2f is that of
        // the unscaled noise.
        if (module.remapEnabled)
            for (int axis = 0; axis < 3; ++axis)
                n[axis] = Remap(*remaps[axis], n[axis], invF, f);
        for (int axis = 0; axis < 3; ++axis)
            n[axis] *= s[axis];

        for (size_t lane = 0; lane < lanes.count; ++lane)
        {
            const size_t i = block + lane;
            const float t = lanes.t[lane];
            const uint32_t seed = lanes.seeds[lane];
            const float amount = DrawnValue(module.positionAmount, positionRandom, t, seed, NoiseModuleRandom::kPositionAmount);
            // Added and not assigned, so velocity already gathered from elsewhere is kept.
            for (int axis = 0; axis < 3; ++axis)
                particles.animatedVelocity[axis][i] += amount * n[axis][lane];
            if (rotate)
            {
                const float q = DrawnValue(module.rotationAmount, rotationRandom, t, seed, NoiseModuleRandom::kRotationAmount);
                // The noise is halved and the amount is in degrees per second: amount 90, noise 1
                // and a step of 0.02 s turn the particle by 0.9 degrees, about 0.0157 radians.
                const float angle = lanes.deltaTime[lane] * kHalfDegreeInRadians * q;
                // rotation[0] is z, [1] x, [2] y.
                particles.rotation[0][i] += angle * n[2][lane];
                if (particles.usesRotation3D)
                {
                    particles.rotation[1][i] += angle * n[0][lane];
                    particles.rotation[2][i] += angle * n[1][lane];
                }
            }
            // noise0 accumulates noise times time, while noise1 is overwritten with the latest
            // value. Both include strength and remap but not the position amount.
            if (particles.usesNoise0)
                for (int axis = 0; axis < 3; ++axis)
                    particles.noise0[axis][i] += n[axis][lane] * lanes.deltaTime[lane];
            if (particles.usesNoise1)
                for (int axis = 0; axis < 3; ++axis)
                    particles.noise1[axis][i] = n[axis][lane];
        }
    }
}

template <int Dimensions, bool Fractal, bool SeparateAxes> void NoiseModule::JobEntry(void* userData, unsigned index)
{
    RunJob<Dimensions, Fractal, SeparateAxes>(static_cast<const NoiseJobData*>(userData)[index]);
}

template <int Dimensions, bool Fractal, bool SeparateAxes>
void NoiseModule::RunKernel(const NoiseModule& module, ParticleSystemParticles& particles,
                            const ParticleSystemReadOnlyState& settings, size_t from, size_t to, const float* deltaTimes)
{
    using namespace NoiseModuleCpp;
    // The comparison guards the unsigned subtraction, so a reversed range counts as empty.
    const JobSplit split = SplitRange(to > from ? to - from : 0);
    if (split.jobs == 0)
        return;
    // The generator seeded from the system's seed alone: the pattern follows the seed.
    float randoms[3];
    ParticleRandomOutputs(settings.randomSeed, 0u, randoms);
    NoiseJobData onStack[kStackJobs];
    dynamic_array<NoiseJobData> onHeap(kMemTempAlloc);
    NoiseJobData* jobs = onStack;
    if (split.jobs > kStackJobs)
    {
        onHeap.resize_initialized(split.jobs);
        jobs = onHeap.data();
    }
    for (size_t j = 0; j < split.jobs; ++j)
    {
        NoiseJobData& job = jobs[j];
        job.module = &module;
        job.particles = &particles;
        job.from = from + j * split.stride;
        // The last range is cut at to. A job whose from were at or past to would simply run no
        // iterations.
        job.to = std::min(from + (j + 1) * split.stride, to);
        job.randoms[0] = randoms[0];
        job.randoms[1] = randoms[1];
        job.randoms[2] = randoms[2];
        job.randoms[3] = 0.0f;
        job.deltaTimes = deltaTimes;
        job.launchFrom = from;
    }
    // A single job runs directly on the calling thread, without the cost of scheduling.
    if (split.jobs == 1)
    {
        RunJob<Dimensions, Fractal, SeparateAxes>(jobs[0]);
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, &JobEntry<Dimensions, Fractal, SeparateAxes>, jobs, static_cast<uint32_t>(split.jobs));
    // The wait is required: the job records live in this call's stack or temporary array and are
    // gone once it returns.
    SyncFence(fence);
}

namespace NoiseModuleCpp
{
using Launcher = void (*)(const NoiseModule&, ParticleSystemParticles&, const ParticleSystemReadOnlyState&, size_t,
                          size_t, const float*);

// The twelve launchers by quality, octave form (single, fractal) and axis form (shared, separate).
template <int Dimensions> constexpr Launcher kLaunchers[2][2] = {
    {&NoiseModule::RunKernel<Dimensions, false, false>, &NoiseModule::RunKernel<Dimensions, false, true>},
    {&NoiseModule::RunKernel<Dimensions, true, false>, &NoiseModule::RunKernel<Dimensions, true, true>}};
} // namespace NoiseModuleCpp

void NoiseModule::Update(const ParticleSystemReadOnlyState& settings, ParticleSystemParticles& particles, size_t from,
                         size_t to, const float* deltaTimes, bool advanceScroll, float playbackTime) const
{
    using namespace NoiseModuleCpp;
    // Runs before the range check, so the field scrolls even when no particle is updated, and
    // deltaTimes must then hold at least one entry. A step split over several calls should set the
    // flag in only one of them, or the field scrolls more than once.
    if (advanceScroll)
    {
        const float t = playbackTime / settings.lengthInSec;
        m_ScrollOffset += deltaTimes[0] * scrollSpeed.Evaluate(t, 1.0f);
    }
    Launcher launcher = nullptr;
    // Fewer than two octaves use the single form, which gives the same noise as the fractal one
    // without its loop and division.
    const int fractal = octaves < 2 ? 0 : 1;
    const int separate = separateAxes ? 1 : 0;
    switch (quality)
    {
    case static_cast<int32_t>(NoiseQuality::Low):
        launcher = kLaunchers<1>[fractal][separate];
        break;
    case static_cast<int32_t>(NoiseQuality::Medium):
        launcher = kLaunchers<2>[fractal][separate];
        break;
    case static_cast<int32_t>(NoiseQuality::High):
        launcher = kLaunchers<3>[fractal][separate];
        break;
    // Particles stay untouched here, but the scroll offset may already have moved.
    default:
        ErrorString("Unexpected number of dimensions passed to particle noise");
        return;
    }
    to = std::min(to, particles.Count());
    if (from >= to)
        return;
    launcher(*this, particles, settings, from, to, deltaTimes);
}

void NoiseModule::UpdateSize(ParticleSystemParticles& particles, bool sizesWritten, size_t from, size_t to) const
{
    // The size effect needs the noise stored by RunJob and a current size to write to; without
    // either, or with a scalar of 0, sizes are left alone.
    if (sizeAmount.GetScalar() == 0.0f || !particles.usesNoise1 || !particles.usesCurrentSize)
        return;
    to = std::min(to, particles.Count());
    const int axes = particles.usesSize3D ? 3 : 1;
    const bool random = NoiseModuleCpp::IsRandomMode(sizeAmount);
    for (size_t i = from; i < to; ++i)
    {
        const float amount = NoiseModuleCpp::DrawnValue(sizeAmount, random, particles.age[i] * 0.01f,
                                                        particles.randomSeed[i], NoiseModuleRandom::kSizeAmount);
        for (int c = 0; c < axes; ++c)
        {
            // sizesWritten tells whether currentSize already holds this step's size. If not, the
            // start size is the base, since scaling the previous step's result again would
            // compound from step to step.
            const float source = sizesWritten ? particles.currentSize[c][i] : particles.startSize[c][i];
            // Amount 1 with noise 0.5 scales the size by 1.25; noise -3 would give -0.5 and is
            // held at 0, so the factor is never negative. With a single size axis only the x noise
            // counts.
            particles.currentSize[c][i] = source * std::max(0.0f, 1.0f + 0.5f * amount * particles.noise1[c][i]);
        }
    }
}
