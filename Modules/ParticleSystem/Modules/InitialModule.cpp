/*
 * Gives new particles their start values and applies gravity to living ones. Births come in three
 * forms: slots of a particle buffer filled directly, records whose unsupplied values are filled
 * in, and past emissions rebuilt with the age they have reached. All three draw from one four-lane
 * generator, so the order and number of draws decide every later value and must stay fixed for
 * results to repeat. The per-step update adds gravity to velocity, then zeroes the animated
 * channels that other modules add to.
 */
#include "Modules/ParticleSystem/Modules/InitialModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace InitialModuleCpp
{
// Particles are born in groups of this size, one per generator lane; the start helpers write the
// whole group.
constexpr size_t kLanes = RandLanes::kLaneCount;
// Gravity this small moves nothing: velocities are left as they are (float bits 0x322BCC76).
constexpr float kNegligibleGravitySquared = 9.999999e-9f;
// Below this squared length an axis counts as collapsed and is not normalized, which avoids
// dividing by almost zero.
constexpr float kSquaredLengthEpsilon = 1e-30f;

// Shared by all systems in the process, hence atomic; ResetDefaultGravityWarning arms it again.
std::atomic<bool> s_DefaultGravityWarned{false};

// The first caller in the process logs; jobs on many workers may ask at once.
void WarnOfDefaultGravityOnce()
{
    if (s_DefaultGravityWarned.exchange(true, std::memory_order_acq_rel))
        return;
    LogWithMode(kModeWarning,
                "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default "
                "value  of 9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix this.",
                "Modules/ParticleSystem/Modules/InitialModule", __LINE__);
}


// Maps the low 23 bits to [0, 1]. The scale is the float just above 2^-23, so that all bits set
// rounds to exactly 1 and not to just below it.
float ToUnitFloat(uint32_t bits)
{
    static constexpr float kScale = std::bit_cast<float>(0x34000001u);
    return static_cast<float>(bits & 0x7FFFFFu) * kScale;
}

// One draw of the four lanes as numbers in [0, 1].
void DrawGroup(RandLanes& random, float* out)
{
    random.GetFloat(out);
}

// Rounded value * tint / 255 without a division. For 128 and 128, p is 16512, and (16512 + 64) >>
// 8 gives 64; a tint of 255 returns the value unchanged.
uint8_t TintChannel(uint8_t value, uint8_t tint)
{
    const uint32_t p = static_cast<uint32_t>(value) * tint + 128u;
    return static_cast<uint8_t>((p + (p >> 8)) >> 8);
}

// The emission matrix's z axis at length one, or a zero vector when the matrix has collapsed that
// axis.
Vector3f BirthDirection(const Matrix4x4f& emission)
{
    const Vector3f axis = emission.GetAxis(2);
    const float lengthSquared = SqrMagnitude(axis);
    return lengthSquared > kSquaredLengthEpsilon ? axis / std::sqrt(lengthSquared) : Vector3f(0.0f, 0.0f, 0.0f);
}

// The values a new particle starts without: velocities and noise zero, speed factor one, no light,
// no trail points, no custom data, no mesh.
void ClearStartChannels(ParticleSystemParticles& particles, size_t index, const Vector3f& axis, bool writeAxis)
{
    // Without 3D rotation only channel 0 is in use, so the other two are left alone.
    const int rotationAxes = particles.usesRotation3D ? 3 : 1;
    if (particles.usesAngularVelocity)
        for (int c = 0; c < rotationAxes; ++c)
            particles.angularVelocity[c][index] = 0.0f;
    // The animated velocity is written unconditionally, while the optional channels are touched
    // only when their flag says they are in use.
    for (int c = 0; c < 3; ++c)
    {
        particles.animatedVelocity[c][index] = 0.0f;
        if (particles.usesInitialVelocity)
            particles.initialVelocity[c][index] = 0.0f;
        if (particles.usesNoise0)
            particles.noise0[c][index] = 0.0f;
        if (particles.usesNoise1)
            particles.noise1[c][index] = 0.0f;
    }
    if (particles.usesVelocityScale)
        particles.velocityScale[index] = ParticleSystemParticles::kDefaultVelocityScale;
    if (writeAxis && particles.usesAxisOfRotation)
    {
        particles.axisOfRotation[0][index] = axis.x;
        particles.axisOfRotation[1][index] = axis.y;
        particles.axisOfRotation[2][index] = axis.z;
    }
    for (int k = 0; k < particles.emitAccumulatorCount; ++k)
        particles.emitAccumulator[k][index] = 0.0f;
    if (particles.lightFlags.IsAllocated())
        particles.lightFlags.Set(index, false);
    for (int stream = 0; stream < 2; ++stream)
        if (particles.usesCustomData[stream])
            for (int c = 0; c < 4; ++c)
                particles.customData[stream][c][index] = 0.0f;
}
} // namespace InitialModuleCpp

InitialModule::InitialModule(MemLabelId label)
    : startLifetime(label), startSpeed(label), startColor(label), startSize(label), startSizeY(label),
      startSizeZ(label), startRotationX(label), startRotationY(label), startRotation(label), gravityModifier(label)
{
    // The seed-0 state in every lane until the system seeds it.
    for (int lane = 0; lane < RandLanes::kLaneCount; ++lane)
        m_Random.SetLane(lane, Rand(0));
    Reset();
}

// Unlike the other modules here, this one resets to enabled. The generator keeps its state, while
// the emission overrides go back to their defaults.
void InitialModule::Reset()
{
    SetEnabled(true);
    startLifetime.Reset(MinMaxCurveState::Constant, 5.0f);
    startSpeed.Reset(MinMaxCurveState::Constant, 5.0f);
    startColor.Reset(MinMaxGradientState::Color);
    startSize.Reset(MinMaxCurveState::Constant, 1.0f);
    startSizeY.Reset(MinMaxCurveState::Constant, 1.0f);
    startSizeZ.Reset(MinMaxCurveState::Constant, 1.0f);
    startRotationX.Reset(MinMaxCurveState::Constant, 0.0f);
    startRotationY.Reset(MinMaxCurveState::Constant, 0.0f);
    startRotation.Reset(MinMaxCurveState::Constant, 0.0f);
    gravityModifier.Reset(MinMaxCurveState::Constant, 0.0f);
    randomizeRotationDirection = 0.0f;
    maxNumParticles = 1000;
    size3D = false;
    rotation3D = false;
    m_Overrides = InitialModuleEmissionOverrides();
}

// Begins a group of four with one draw of raw bits, which become the particles' seeds. It writes
// all four slots, so storage must reach first + 4. The rotation signs come from the same seeds and
// are handed back for DrawStartRotations. Velocity receives only the direction, without
// startSpeed.
void InitialModule::StartGroupAt(ParticleSystemParticles& particles, size_t first, const Vector3f& position,
                                 const Vector3f& direction, float* signs)
{
    using namespace InitialModuleCpp;
    uint32_t seeds[kLanes];
    m_Random.Get(seeds);
    for (size_t lane = 0; lane < kLanes; ++lane)
    {
        const size_t i = first + lane;
        particles.randomSeed[i] = seeds[lane];
        signs[lane] = ParticleRotationDirectionSign(seeds[lane], randomizeRotationDirection);
        particles.position[0][i] = position.x;
        particles.position[1][i] = position.y;
        particles.position[2][i] = position.z;
        particles.velocity[0][i] = direction.x;
        particles.velocity[1][i] = direction.y;
        particles.velocity[2][i] = direction.z;
    }
}

// Takes one draw, or three when both the particles and the module use separate axes; that choice
// shifts every later draw of the generator.
void InitialModule::DrawStartSizes(ParticleSystemParticles& particles, size_t first, const float* times,
                                   const Vector3f& multiplier)
{
    using namespace InitialModuleCpp;
    float randoms[kLanes];
    float values[kLanes];
    DrawGroup(m_Random, randoms);
    EvaluateMinMaxCurve4(startSize, times, randoms, values, kLanes);
    float sizes[3][kLanes];
    for (size_t lane = 0; lane < kLanes; ++lane)
    {
        // A curve may go below zero, so the size is clamped before the multiplier. A value of 2
        // with multipliers (1, 0.5, 3) gives 2, 1 and 6; y and z keep these unless their own
        // curves replace them below.
        const float s = std::max(values[lane], 0.0f);
        sizes[0][lane] = multiplier.x * s;
        sizes[1][lane] = multiplier.y * s;
        sizes[2][lane] = multiplier.z * s;
    }
    if (particles.usesSize3D && size3D)
    {
        const MinMaxCurve* const axes[2] = {&startSizeY, &startSizeZ};
        const float multipliers[2] = {multiplier.y, multiplier.z};
        for (int axis = 0; axis < 2; ++axis)
        {
            DrawGroup(m_Random, randoms);
            EvaluateMinMaxCurve4(*axes[axis], times, randoms, values, kLanes);
            for (size_t lane = 0; lane < kLanes; ++lane)
                sizes[axis + 1][lane] = multipliers[axis] * std::max(values[lane], 0.0f);
        }
    }
    const int axes = particles.usesSize3D ? 3 : 1;
    for (int c = 0; c < axes; ++c)
        for (size_t lane = 0; lane < kLanes; ++lane)
        {
            // The current size starts equal to the start size, so it is valid before any module
            // has scaled it.
            particles.startSize[c][first + lane] = sizes[c][lane];
            if (particles.usesCurrentSize)
                particles.currentSize[c][first + lane] = sizes[c][lane];
        }
}

// Writes (offset + curve value) * sign for each axis. An offset of 0.5, a value of 1 and a sign of
// -1 give -1.5, so the sign flips the offset as well. The z angle sits in channel 0 and is the
// only one drawn without 3D rotation.
void InitialModule::DrawStartRotations(ParticleSystemParticles& particles, size_t first, const float* times,
                                       const float* signs, const Vector3f& offset)
{
    using namespace InitialModuleCpp;
    float randoms[kLanes];
    float values[kLanes];
    DrawGroup(m_Random, randoms);
    EvaluateMinMaxCurve4(startRotation, times, randoms, values, kLanes);
    for (size_t lane = 0; lane < kLanes; ++lane)
        particles.rotation[0][first + lane] = (offset.z + values[lane]) * signs[lane];
    if (!particles.usesRotation3D)
        return;
    // rotation[1] is x, rotation[2] is y.
    const MinMaxCurve* const axes[2] = {&startRotationX, &startRotationY};
    const float offsets[2] = {offset.x, offset.y};
    for (int axis = 0; axis < 2; ++axis)
    {
        // The channels exist but the module has no x and y curves in use: they are zeroed, without
        // a draw and without the offset.
        if (!rotation3D)
        {
            for (size_t lane = 0; lane < kLanes; ++lane)
                particles.rotation[axis + 1][first + lane] = 0.0f;
            continue;
        }
        DrawGroup(m_Random, randoms);
        EvaluateMinMaxCurve4(*axes[axis], times, randoms, values, kLanes);
        for (size_t lane = 0; lane < kLanes; ++lane)
            particles.rotation[axis + 1][first + lane] = (offsets[axis] + values[lane]) * signs[lane];
    }
}

// One draw for the group, evaluated by EvaluateStartColor and then multiplied by the tint channel
// by channel, alpha included.
void InitialModule::DrawStartColors(ParticleSystemParticles& particles, size_t first, const float* times,
                                    ColorRGBA32 tint)
{
    using namespace InitialModuleCpp;
    float randoms[kLanes];
    DrawGroup(m_Random, randoms);
    ColorRGBA32 colors[kLanes];
    EvaluateStartColor(times, randoms, colors);
    for (size_t lane = 0; lane < kLanes; ++lane)
        particles.color[first + lane] =
            ColorRGBA32(TintChannel(colors[lane].r, tint.r), TintChannel(colors[lane].g, tint.g),
                        TintChannel(colors[lane].b, tint.b), TintChannel(colors[lane].a, tint.a));
}

// Fills slots in whole groups of four, even past endIndex. For the range 8 to 14 the groups start
// at 8 and 12 and slots up to 15 are written, so the buffer must hold them, and times needs eight
// entries unless a fixed time is set. The draws per group run in the order seed, lifetime, size,
// rotation, color.
void InitialModule::Start(ParticleSystemParticles& particles, const Matrix4x4f& emission, size_t firstIndex,
                          size_t endIndex, const float* times)
{
    using namespace InitialModuleCpp;
    const InitialModuleEmissionOverrides& overrides = m_Overrides;
    // Infinity means that no fixed time was set; any other value replaces the time of every
    // particle in the call.
    const bool fixedTime = overrides.fixedEmissionTime != std::numeric_limits<float>::infinity();
    const Vector3f position = emission.GetPosition();
    const Vector3f direction = BirthDirection(emission);
    for (size_t group = firstIndex; group < endIndex; group += kLanes)
    {
        float groupTimes[kLanes];
        for (size_t lane = 0; lane < kLanes; ++lane)
            groupTimes[lane] = fixedTime ? overrides.fixedEmissionTime : times[group - firstIndex + lane];

        float signs[kLanes];
        StartGroupAt(particles, group, position, direction, signs);
        for (size_t lane = 0; lane < kLanes; ++lane)
            particles.age[group + lane] = 0.0f;

        float randoms[kLanes];
        float lifetimes[kLanes];
        DrawGroup(m_Random, randoms);
        EvaluateMinMaxCurve4(startLifetime, groupTimes, randoms, lifetimes, kLanes);
        // The lower bound keeps the division finite for zero or negative lifetimes. The inverse is
        // what gets stored: 5 seconds becomes 0.2.
        for (size_t lane = 0; lane < kLanes; ++lane)
            particles.invStartLifetime[group + lane] =
                1.0f / std::max(overrides.lifetimeMultiplier * lifetimes[lane], kMinLifetime);

        DrawStartSizes(particles, group, groupTimes, overrides.sizeMultiplier);
        DrawStartRotations(particles, group, groupTimes, signs, overrides.rotationOffset);
        for (size_t lane = 0; lane < kLanes; ++lane)
            ClearStartChannels(particles, group + lane, overrides.axis, true);
        DrawStartColors(particles, group, groupTimes, overrides.tint);

        for (size_t lane = 0; lane < kLanes; ++lane)
        {
            const size_t i = group + lane;
            // Trail storage can cover fewer particles than the buffer, so the index is checked
            // before the old trail points of a reused slot are dropped.
            if (particles.usesTrails && i < particles.trails.GetParticleCapacity())
                particles.trails.ClearParticle(i);
            if (particles.usesMeshIndex)
                particles.meshIndex[i] = ParticleSystemParticles::kNoMeshIndex;
            if (particles.usesTrailData)
                particles.trailData[i] = static_cast<uint32_t>(overrides.ribbonGroup);
        }
    }
}

// Fills only the values whose bit is absent from supplied; the mask holds for all records alike. A
// supplied value takes no draw, so the mask also decides which draws the remaining values get.
// Words used here: 0 position, 3 velocity, 12 rotation axis, 15 rotation as x, y, z, 18 angular
// velocity, 21 size, 24 color, 25 seed, 26 remaining lifetime, 27 start lifetime, 28 mesh index.
void InitialModule::StartExplicit(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                  const ParticleSystemParticles& particles, const Matrix4x4f& emission,
                                  uint32_t supplied, ParticleExplicitRecord* records, size_t count)
{
    using namespace InitialModuleCpp;
    namespace Values = ParticleExplicitValues;
    // All records share one moment of the system's cycle, so every curve sees the same normalized
    // time. The length must not be zero.
    const float time = state.time / settings.lengthInSec;
    float times[kLanes];
    std::fill(times, times + kLanes, time);
    auto missing = [supplied](uint32_t value) { return (supplied & value) == 0; };
    // One draw a group of four records: `write` gets the group's first record, its size, the raw
    // draws and the same as numbers in [0, 1].
    auto eachGroup = [&](auto write) {
        // A partial last group still consumes a full draw: six records take two draws, and the
        // second call of write gets a size of 2.
        for (size_t group = 0; group < count; group += kLanes)
        {
            uint32_t bits[kLanes];
            m_Random.Get(bits);
            float randoms[kLanes];
            for (size_t lane = 0; lane < kLanes; ++lane)
                randoms[lane] = ToUnitFloat(bits[lane]);
            write(group, std::min(kLanes, count - group), bits, randoms);
        }
    };
    // Evaluates four values each time but stores only those that belong to a record, so nothing is
    // written past count.
    auto drawCurve = [&](const MinMaxCurve& curve, int word, bool clampAtZero) {
        eachGroup([&](size_t group, size_t lanes, const uint32_t*, const float* randoms) {
            float values[kLanes];
            EvaluateMinMaxCurve4(curve, times, randoms, values, kLanes);
            for (size_t lane = 0; lane < lanes; ++lane)
                records[group + lane].SetFloat(word, clampAtZero ? std::max(values[lane], 0.0f) : values[lane]);
        });
    };
    const Vector3f position = emission.GetPosition();
    // The axis is taken as it is, with the length the matrix gives it, while Start uses the
    // normalized BirthDirection.
    const Vector3f axis = emission.GetAxis(2);
    for (size_t i = 0; i < count; ++i)
    {
        if (missing(Values::kPosition))
            for (int c = 0; c < 3; ++c)
                records[i].SetFloat(c, position[c]);
        if (missing(Values::kVelocity))
            for (int c = 0; c < 3; ++c)
                records[i].SetFloat(3 + c, axis[c]);
        // The default axis is (0, 0, 1), written only when the particles keep an axis at all.
        if (missing(Values::kAxisOfRotation) && particles.usesAxisOfRotation)
            for (int c = 0; c < 3; ++c)
                records[i].SetFloat(12 + c, c == 2 ? 1.0f : 0.0f);
    }
    if (missing(Values::kRotation))
    {
        if (particles.usesRotation3D)
        {
            drawCurve(startRotationX, 15, false);
            drawCurve(startRotationY, 16, false);
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
            {
                records[i].SetFloat(15, 0.0f);
                records[i].SetFloat(16, 0.0f);
            }
        }
        drawCurve(startRotation, 17, false);
    }
    if (missing(Values::kAngularVelocity))
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                records[i].SetFloat(18 + c, 0.0f);
    if (missing(Values::kStartSize))
    {
        drawCurve(startSize, 21, true);
        if (particles.usesSize3D)
        {
            drawCurve(startSizeY, 22, true);
            drawCurve(startSizeZ, 23, true);
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
            {
                // Copying the raw word keeps all three sizes bit for bit equal without further
                // draws.
                records[i].words[22] = records[i].words[21];
                records[i].words[23] = records[i].words[21];
            }
        }
    }
    if (missing(Values::kColor))
        eachGroup([&](size_t group, size_t lanes, const uint32_t*, const float* randoms) {
            ColorRGBA32 colors[kLanes];
            EvaluateStartColor(times, randoms, colors);
            for (size_t lane = 0; lane < lanes; ++lane)
                records[group + lane].words[24] = std::bit_cast<uint32_t>(colors[lane]);
        });
    // The raw bits are stored, not their float form, so the seed keeps its full 32 bits.
    if (missing(Values::kRandomSeed))
        eachGroup([&](size_t group, size_t lanes, const uint32_t* bits, const float*) {
            for (size_t lane = 0; lane < lanes; ++lane)
                records[group + lane].words[25] = bits[lane];
        });
    if (missing(Values::kStartLifetime))
    {
        drawCurve(startLifetime, 27, false);
        // The bound is applied after the draw, so a stored lifetime that came from the curve is
        // never below kMinLifetime.
        for (size_t i = 0; i < count; ++i)
            records[i].SetFloat(27, std::max(records[i].GetFloat(27), kMinLifetime));
    }
    // Has to follow the start lifetime block, since it copies word 27, whether that was supplied
    // or just drawn. The particle then begins with its whole life ahead.
    if (missing(Values::kRemainingLifetime))
        for (size_t i = 0; i < count; ++i)
            records[i].words[26] = records[i].words[27];
    if (missing(Values::kMeshIndex))
        for (size_t i = 0; i < count; ++i)
            records[i].words[28] = static_cast<uint32_t>(ParticleSystemParticles::kNoMeshIndex);
}

// Rebuilds the particles of one past emission at the age they have reached and appends them behind
// the live ones. Here the lifetime is drawn before the seeds, the reverse of Start, so that a
// group already dead can be skipped early. The count is added to appended, which the caller must
// have initialized.
void InitialModule::StartProcedural(const ParticleSystemReadOnlyState& settings, ParticleSystemParticles& particles,
                                    const Matrix4x4f& emission, const Vector3f& inheritVelocity,
                                    const ParticleProceduralEmission& record, size_t& appended)
{
    using namespace InitialModuleCpp;
    // Curves are read at the time of the emission, not at the present time, so the start values
    // match the moment of birth.
    const float time = record.time / settings.lengthInSec;
    float times[kLanes];
    std::fill(times, times + kLanes, time);
    const Vector3f position = emission.GetPosition();
    const Vector3f direction = BirthDirection(emission);
    for (uint32_t g = 0; size_t{g} * kLanes < record.particleCount; ++g)
    {
        float randoms[kLanes];
        float lifetimes[kLanes];
        float remaining[kLanes];
        DrawGroup(m_Random, randoms);
        EvaluateMinMaxCurve4(startLifetime, times, randoms, lifetimes, kLanes);
        bool anyAlive = false;
        for (size_t lane = 0; lane < kLanes; ++lane)
        {
            const size_t k = g * kLanes + lane;
            // Particles within validCount were spread over time and are older or younger by whole
            // intervals; the rest share the record's time offset alone.
            const float extraAge =
                k < record.validCount ? record.interval * (record.firstParticleOffset + static_cast<float>(k)) : 0.0f;
            // Clamped before it is used, because the lifetime is a divisor further down.
            lifetimes[lane] = std::max(lifetimes[lane], kMinProceduralLifetime);
            remaining[lane] = lifetimes[lane] - record.timeOffset - extraAge;
            anyAlive = anyAlive || remaining[lane] > 0.0f;
        }
        // A skipped group has consumed its lifetime draw and nothing else. One living lane keeps
        // the whole group, so lanes past their end are appended too, with an age of 100 or more.
        if (!anyAlive)
            continue;

        // The group is first built at an aligned index, which can leave a gap behind the live
        // particles; the gap is closed at the end of the pass.
        const size_t first = RoundUpParticles(particles.Count(), ParticleSystemParticles::kBlockGranule);
        const size_t left = record.particleCount - size_t{g} * kLanes;
        const size_t take = std::min(left, kLanes);
        particles.Reserve(RoundUpParticles(first + kLanes, ParticleSystemParticles::kCapacityGranule));
        // Remembered before the resize, as the group finally moves down to this index.
        const size_t oldCount = particles.Count();
        particles.Resize(first + kLanes);
        float signs[kLanes];
        StartGroupAt(particles, first, position, direction, signs);
        for (size_t lane = 0; lane < kLanes; ++lane)
        {
            const size_t i = first + lane;
            particles.invStartLifetime[i] = 1.0f / lifetimes[lane];
            // Age in percent of the lifetime. With lifetime 5, time offset 1, interval 0.1, first
            // offset 0 and k = 10, 3 seconds remain and the age is (1 - 3 / 5) * 100 = 40. The
            // bound at 0 covers a particle with more time left than its lifetime.
            particles.age[i] = std::max(1.0f - remaining[lane] / lifetimes[lane], 0.0f) * 100.0f;
        }
        DrawStartSizes(particles, first, times, Vector3f(1.0f, 1.0f, 1.0f));
        DrawStartRotations(particles, first, times, signs, Vector3f(0.0f, 0.0f, 0.0f));
        for (size_t lane = 0; lane < kLanes; ++lane)
        {
            const size_t i = first + lane;
            ClearStartChannels(particles, i, Vector3f(0.0f, 0.0f, 1.0f), true);
            // Rebuilt particles take no overrides: the default ribbon group, never a stale one.
            if (particles.usesTrailData)
                particles.trailData[i] = 0;
            // Must come after ClearStartChannels, which zeroes this channel.
            if (particles.usesInitialVelocity)
            {
                particles.initialVelocity[0][i] = inheritVelocity.x;
                particles.initialVelocity[1][i] = inheritVelocity.y;
                particles.initialVelocity[2][i] = inheritVelocity.z;
            }
        }
        DrawStartColors(particles, first, times, ColorRGBA32(255, 255, 255, 255));
        // The group sits right behind the live particles: the gap before it is closed.
        for (size_t k = 0; k < take && oldCount + k != first + k; ++k)
            particles.CopyParticle(oldCount + k, first + k);
        // Drops the padding lanes and the leftover tail. If the granule were 4, six live particles
        // would put the group at 8; slots 8 to 11 move to 6 to 9 and the count becomes 10. Copying
        // upward is correct because each source is read before it is overwritten.
        particles.Resize(oldCount + take);
        appended += take;
    }
}

// Colors for one group. Only the two-gradient mode needs the blend below; the other modes are left
// to the gradient object itself.
void InitialModule::EvaluateStartColor(const float times[4], const float randoms[4], ColorRGBA32 out[4]) const
{
    using namespace InitialModuleCpp;
    if (startColor.GetMode() != MinMaxGradientState::TwoGradients)
    {
        for (size_t lane = 0; lane < kLanes; ++lane)
            out[lane] = startColor.Evaluate(times[lane], randoms[lane]);
        return;
    }
    // Between the two gradients by a weight of 0 to 255, rounded.
    auto blend = [](uint8_t lo, uint8_t hi, int32_t weight) {
        // Signed arithmetic lets a channel fall as well as rise, and the shift divides by 256.
        // From 0 to 200 at weight 128 it is (25600 + 128) >> 8 = 100.
        return static_cast<uint8_t>(lo + (((static_cast<int32_t>(hi) - lo) * weight + 128) >> 8));
    };
    for (size_t lane = 0; lane < kLanes; ++lane)
    {
        const ColorRGBA32 a = EvaluateGradient(*startColor.GetMaxGradient(), times[lane]);
        const ColorRGBA32 b = EvaluateGradient(*startColor.GetMinGradient(), times[lane]);
        // Truncated to a whole weight, so 0.5 becomes 127. Weight 0 gives the minimum gradient,
        // and higher weights move towards the maximum.
        const int32_t w = static_cast<int32_t>(randoms[lane] * 255.0f);
        out[lane] = ColorRGBA32(blend(b.r, a.r, w), blend(b.g, a.g, w), blend(b.b, a.b, w), blend(b.a, a.a, w));
    }
}

// Gravity in world space, before the modifier is applied. A zero modifier returns first, so a
// system without gravity neither asks the physics module nor triggers the warning.
Vector3f InitialModule::GetGravity() const
{
    if (gravityModifier.GetScalar() == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (IPhysics* physics = GetPhysicsModule())
        return physics->GetGravity();
    InitialModuleCpp::WarnOfDefaultGravityOnce();
    return Vector3f(0.0f, kDefaultGravity, 0.0f);
}

// After this the next system that falls back to the default gravity logs the warning once more.
void InitialModule::ResetDefaultGravityWarning()
{
    InitialModuleCpp::s_DefaultGravityWarned.store(false, std::memory_order_release);
}

// Runs over [fromIndex, toIndex) without clamping, so the caller must keep toIndex within the
// particle count. The clearing at the end happens even when gravity is negligible.
void InitialModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                           ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex,
                           const float* deltaTimes, bool rotationModuleEnabled) const
{
    using namespace InitialModuleCpp;
    if (fromIndex >= toIndex)
        return;
    const size_t count = toIndex - fromIndex;
    const Vector3f g = GetGravity();
    if (SqrMagnitude(g) > kNegligibleGravitySquared)
    {
        const bool world = settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        // Gravity is given in world space; particles simulated in any other space need it turned
        // into the emitter's local frame.
        const Vector3f G = world ? g : state.worldToLocal.MultiplyVector3(g);
        // The modifier follows the system's normalized time, not the particle's age, so without
        // random modes one value serves all particles.
        const float h = state.time / settings.lengthInSec;
        const MinMaxCurveState mode = gravityModifier.GetState();
        const bool perParticle = mode == MinMaxCurveState::TwoCurves || mode == MinMaxCurveState::TwoConstants;
        // Rounded up because the curve evaluator works in fours: six particles need eight entries.
        // Entries past count never reach a velocity.
        const size_t padded = RoundUpParticles(count, kLanes);
        dynamic_array<float> modifiers(kMemTempJobAlloc);
        modifiers.resize_uninitialized(padded);
        if (perParticle)
        {
            dynamic_array<float> times(kMemTempJobAlloc);
            dynamic_array<float> randoms(kMemTempJobAlloc);
            times.resize_initialized(padded, h);
            randoms.resize_initialized(padded, 0.0f);
            // The factor comes from the particle's seed, so each particle keeps its own gravity
            // strength from step to step.
            for (size_t k = 0; k < count; ++k)
                randoms[k] = ParticleRandom01(particles.randomSeed[fromIndex + k], InitialModuleRandom::kGravityModifier);
            EvaluateMinMaxCurve4(gravityModifier, times.data(), randoms.data(), modifiers.data(), padded);
            // The time step is folded in here, so both branches hand over the same thing: modifier
            // times seconds.
            for (size_t k = 0; k < count; ++k)
                modifiers[k] *= deltaTimes[k];
        }
        else
        {
            // The random argument can be 0, since only the single-valued modes get here.
            const float m = gravityModifier.Evaluate(h, 0.0f);
            for (size_t k = 0; k < count; ++k)
                modifiers[k] = m * deltaTimes[k];
        }
        for (size_t k = 0; k < count; ++k)
        {
            const size_t i = fromIndex + k;
            particles.velocity[0][i] += G.x * modifiers[k];
            particles.velocity[1][i] += G.y * modifiers[k];
            particles.velocity[2][i] += G.z * modifiers[k];
        }
    }
    // Modules such as InheritVelocityModule add to this channel at each update; without the reset
    // their shares would pile up from step to step.
    for (int c = 0; c < 3; ++c)
        std::fill(particles.animatedVelocity[c].begin() + fromIndex, particles.animatedVelocity[c].begin() + toIndex,
                  0.0f);
    // Cleared only when the rotation module is enabled; otherwise the particles keep the angular
    // velocity they already have.
    if (particles.usesAngularVelocity && rotationModuleEnabled)
    {
        const int axes = particles.usesRotation3D ? 3 : 1;
        for (int c = 0; c < axes; ++c)
            std::fill(particles.angularVelocity[c].begin() + fromIndex,
                      particles.angularVelocity[c].begin() + toIndex, 0.0f);
    }
}
