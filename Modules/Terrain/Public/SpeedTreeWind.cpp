/*
 * Animates wind for vegetation and packs it into a block of shader vectors. SetTarget only records
 * where direction and strength should go; Advance, called with a running time, moves the gust, the
 * direction, the strength and the oscillators in that order and then writes the block. Strength
 * and gust add up to one value from 0 to 1 that drives every response curve. Gust timing draws
 * from a generator shared by all instances, so the order in which they advance affects the numbers
 * each one gets.
 */
#include "Modules/Terrain/Public/SpeedTreeWind.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
constexpr float kRandomUnit = 1.192093e-7f; // the float whose bits are 0x34000001
constexpr float kSharpnessEpsilon = 1.1920929e-7f;
constexpr uint32_t kSeedMultiplier = 1812433253u;

struct XorShift128
{
    uint32_t x = 0, y = 0, z = 0, w = 0;

    // An all-zero state would produce zeros forever; the added 1 prevents that, as seed 0 gives x
    // = 0 and y = 1.
    void Seed(uint32_t seed)
    {
        x = seed;
        y = x * kSeedMultiplier + 1u;
        z = y * kSeedMultiplier + 1u;
        w = z * kSeedMultiplier + 1u;
    }
    float Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // The low 23 bits are scaled to the range 0 to 1. The unit is slightly above 2^-23, so the
        // largest value, 8388607, rounds to exactly 1.0 and callers must accept both ends.
        return static_cast<float>(w & 0x7FFFFFu) * kRandomUnit;
    }
};

XorShift128& SharedRandom()
{
    static XorShift128 s_Random;
    static std::once_flag s_Seeded;
    // Seeding with 0 here matches ResetSpeedTreeWindRandom, so the first sequence and the one
    // after a reset are the same.
    std::call_once(s_Seeded, [] { s_Random.Seed(0); });
    return s_Random;
}

template <class T> T Lerp(T a, T b, T r)
{
    return a * (T(1) - r) + b * r;
}

Vector3f LerpVector(const Vector3f& a, const Vector3f& b, float r)
{
    return a * (1.0f - r) + b * r;
}

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

double Clamp01(double value)
{
    return std::min(1.0, std::max(0.0, value));
}

// With the argument 12 * g - 6 used below, g from 0 to 1 gives about 0.0025 to 0.9975, with 0.5 in
// the middle.
double Sigmoid(double x)
{
    return 1.0 / (1.0 + std::exp(-x));
}

// Zero while the oscillator barely moves, so the shader's division stays finite.
float SharpnessTerm(float sharpness, float speed)
{
    return speed < kSharpnessEpsilon ? 0.0f : 10.0f * sharpness / speed;
}
} // namespace

float DrawSpeedTreeWindRandom()
{
    return SharedRandom().Next();
}

void ResetSpeedTreeWindRandom()
{
    SharedRandom().Seed(0);
}

// Treats the samples as evenly spaced over e with nine steps from 0 to 1. An e of 0.25 gives f =
// 2.25, a quarter of the way from samples[2] to samples[3]. The early return for the last sample
// keeps samples[i + 1] inside the array.
float SpeedTreeWindCurve::Sample(float e) const
{
    const float f = 9.0f * e;
    const int i = static_cast<int>(f);
    if (i >= kSampleCount - 1)
        return samples[kSampleCount - 1];
    if (i < 0)
        return samples[0];
    const float weight = f - static_cast<float>(i);
    return samples[i] * (1.0f - weight) + samples[i + 1] * weight;
}

// Changes start from the current values at the time of the last Advance, so a new target in the
// middle of a blend causes no jump. Repeating the same target leaves the running blend alone.
void SpeedTreeWind::SetTarget(const Vector3f& direction, float strength)
{
    const double last = m_LastTime;
    if (direction.x != m_Direction.target.x || direction.y != m_Direction.target.y ||
        direction.z != m_Direction.target.z)
    {
        // For unit vectors, turn is 0 for the same direction and 1 for the opposite one. A right
        // angle gives 0.5, so the blend takes 0.75 of directionResponse.
        const float turn = 1.0f - (Dot(m_CurrentDirection, direction) + 1.0f) * 0.5f;
        m_Direction.target = direction;
        m_Direction.startDirection = m_CurrentDirection;
        m_Direction.start = last;
        m_Direction.end = last + parameters.directionResponse * (0.5f + 0.5f * turn);
        // Opposite directions cancel out and leave a zero midway vector.
        m_Direction.midway = NormalizedOrZero((m_CurrentDirection + direction) * 0.5f);
    }
    if (strength != m_Strength.target)
    {
        m_Strength.start = last;
        // Larger changes take longer: a difference of 0.4 lasts 0.7 of strengthResponse.
        m_Strength.end = last + parameters.strengthResponse * (0.5f + 0.5f * std::fabs(strength - m_CurrentStrength));
        m_Strength.startValue = m_CurrentStrength;
        m_Strength.target = strength;
    }
}

void SpeedTreeWind::UpdateGust(double time, double delta)
{
    Gust& gust = m_Gust;
    // A gust may begin after the last one has faded or while it is holding, but not during its
    // rise or fall.
    const bool mayStart = time > gust.fallEnd || (time > gust.riseEnd && time < gust.holdEnd);
    if (mayStart)
    {
        const float r = DrawSpeedTreeWindRandom();
        // The delta on both sides cancels, except that a delta of 0 never starts a gust. A
        // gustFrequency of 5 needs r above 0.95, about one call in twenty.
        if (parameters.gustFrequency * delta * 0.01 > (1.0 - r) * delta)
        {
            gust.start = time;
            gust.startValue = gust.current;
            double target = Lerp<double>(parameters.gustStrengthMax, parameters.gustStrengthMin, DrawSpeedTreeWindRandom());
            // Keeps strength plus gust at 1 or below: with a strength of 0.7 the gust may reach at
            // most 0.3.
            target = std::min(target, 1.0 - m_CurrentStrength);
            gust.target = target;
            const double t = Lerp<double>(parameters.strengthResponse * 0.5, parameters.strengthResponse,
                                          std::fabs(target - m_CurrentStrength));
            // A gust that replaces a holding one can aim lower than the current value, and then it
            // uses the fall scalar.
            const double riseScalar = target > gust.current ? parameters.gustRiseScalar : parameters.gustFallScalar;
            // The three phases are laid end to end as absolute times. The rise lasts between t and
            // 2t and the fall between 2t and 3t, each multiplied by its scalar.
            gust.riseEnd = time + riseScalar * Lerp(2.0 * t, t, static_cast<double>(DrawSpeedTreeWindRandom()));
            gust.holdEnd = gust.riseEnd + Lerp<double>(parameters.gustDurationMax, parameters.gustDurationMin,
                                                       DrawSpeedTreeWindRandom());
            gust.fallEnd = gust.holdEnd + parameters.gustFallScalar *
                                              Lerp(3.0 * t, 2.0 * t, static_cast<double>(DrawSpeedTreeWindRandom()));
        }
    }
    // Left unchanged during the hold, so the value reached at the end of the rise persists.
    double value = gust.current;
    if (time < gust.riseEnd)
    {
        const double g = (time - gust.start) / (gust.riseEnd - gust.start);
        value = Lerp(gust.startValue, gust.target, Sigmoid(12.0 * g - 6.0));
    }
    else if (gust.fallEnd > 0.0 && time > gust.holdEnd)
    {
        const double g = (time - gust.holdEnd) / (gust.fallEnd - gust.holdEnd);
        // Averages a straight ramp with the sigmoid. Past fallEnd, g goes on growing and the
        // result turns negative; the clamp below brings it to 0.
        const double eased = 0.5 * g + 0.5 * Sigmoid(12.0 * g - 6.0);
        value = (1.0 - eased) * gust.target;
    }
    gust.current = static_cast<float>(Clamp01(value));
}

Vector3f SpeedTreeWind::ComputeAnchor() const
{
    const Vector3f raised(m_CurrentDirection.x, m_CurrentDirection.y + parameters.anchorOffset, m_CurrentDirection.z);
    return parameters.anchorPosition +
           NormalizedOrZero(raised) * (parameters.anchorScale * parameters.anchorDistanceScale);
}

void SpeedTreeWind::Advance(bool enabled, double time)
{
    // A last time of -1 means there was no earlier call, so the first step is 0 and the
    // oscillators do not jump ahead by the whole clock.
    const double delta = m_LastTime == -1.0 ? 0.0 : time - m_LastTime;
    // Stored before the disabled return as well, so switching the wind back on does not add the
    // disabled period as one large step.
    m_LastTime = time;
    if (!enabled)
    {
        WriteNeutralBlock();
        return;
    }
    if (m_GustingEnabled)
        UpdateGust(time, delta);

    const double directionSpan = m_Direction.end - m_Direction.start;
    const float u = directionSpan == 0.0 ? 1.0f : static_cast<float>(Clamp01((time - m_Direction.start) / directionSpan));
    // Half linear, half smoothstep: u = 0.25 gives 0.125 + 0.078125 = 0.203125, which is then
    // 0.40625 of the way from the start direction to midway.
    const float f = 0.5f * u + 0.5f * u * u * (3.0f - 2.0f * u);
    const Vector3f direction = f < 0.5f ? LerpVector(m_Direction.startDirection, m_Direction.midway, 2.0f * f)
                                        : LerpVector(m_Direction.midway, m_Direction.target, 2.0f * f - 1.0f);
    // Blending shortens the vector between its ends, so the length is restored here.
    m_CurrentDirection = NormalizedOrZero(direction);

    // A change without a span is made at once, as the direction's is (held at its start, a response
    // time of 0 would never reach its target).
    const double strengthSpan = m_Strength.end - m_Strength.start;
    const float v = strengthSpan == 0.0 ? 1.0f : static_cast<float>(Clamp01((time - m_Strength.start) / strengthSpan));
    m_CurrentStrength = Lerp(m_Strength.startValue, m_Strength.target, v * v * (3.0f - 2.0f * v));

    const float e = std::min(1.0f, std::max(0.0f, m_CurrentStrength + m_Gust.current));
    for (int k = 0; k < SpeedTreeWindParameters::kOscillatorCount; ++k)
    {
        m_OscillatorSteps[k] = static_cast<float>(delta) * parameters.oscillatorSpeeds[k].Sample(e);
        // Adding up speed times delta, instead of multiplying speed by the total time, lets a
        // change in wind alter the pace without a jump in phase.
        m_OscillatorTimes[k] += m_OscillatorSteps[k];
    }
    WriteBlock(e);
}

// Writes values that leave the plant at rest. Components not assigned here keep what they held
// before.
void SpeedTreeWind::WriteNeutralBlock()
{
    using V = SpeedTreeWindVector;
    auto at = [this](V vector) -> Vector4f& { return m_Block[static_cast<int>(vector)]; };
    at(V::Vector) = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    // The last two components are the inverse height and its exponent, so 1 is their neutral value
    // and not 0.
    at(V::Global) = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    at(V::Branch) = Vector4f(0.0f);
    at(V::BranchTwitch) = Vector4f(0.0f);
    for (V vector : {V::BranchWhip, V::Turbulences, V::Leaf1Ripple, V::Leaf2Ripple, V::FrondRipple})
        at(vector).x = at(vector).y = 0.0f;
    for (V vector : {V::BranchAnchor, V::BranchAdherences, V::Leaf1Twitch, V::Leaf2Twitch})
        at(vector).x = at(vector).y = at(vector).z = 0.0f;
    at(V::Leaf1Tumble) = Vector4f(0.0f);
    at(V::Leaf2Tumble) = Vector4f(0.0f);
    at(V::Leaf1Ripple).z = 1.0f;
    at(V::Leaf2Ripple).z = 1.0f;
    at(V::FrondRipple).z = 0.0f;
    at(V::FrondRipple).w = 1.0f;
}

void SpeedTreeWind::WriteBlock(float e)
{
    using V = SpeedTreeWindVector;
    const SpeedTreeWindParameters& p = parameters;
    const float* T = m_OscillatorTimes;
    auto at = [this](V vector) -> Vector4f& { return m_Block[static_cast<int>(vector)]; };
    at(V::Vector) = Vector4f(m_CurrentDirection.x, m_CurrentDirection.y, m_CurrentDirection.z, e);
    // A height of 0 is written as an inverse of 1, avoiding a division by zero.
    at(V::Global) = Vector4f(T[0], p.globalDistance.Sample(e), p.globalHeight == 0.0f ? 1.0f : 1.0f / p.globalHeight,
                             p.globalHeightExponent);
    at(V::Branch) = Vector4f(T[1], p.branch1Distance.Sample(e), T[2], p.branch2Distance.Sample(e));
    at(V::BranchTwitch) =
        Vector4f(p.branch1Twitch, p.branch1TwitchFrequencyScale, p.branch2Twitch, p.branch2TwitchFrequencyScale);
    at(V::BranchWhip).x = p.branch1Whip.Sample(e);
    at(V::BranchWhip).y = p.branch2Whip.Sample(e);

    const Vector3f anchor = ComputeAnchor();
    const float anchorLength = Magnitude(anchor);
    const Vector3f anchorDirection = NormalizedOrZero(anchor);
    at(V::BranchAnchor) = Vector4f(anchorDirection.x, anchorDirection.y, anchorDirection.z, anchorLength);

    Vector4f& adherences = at(V::BranchAdherences);
    adherences.x = p.globalDirectionAdherence.Sample(e);
    // The flag decides whether the curve's value also grows with anchorScale; without it the
    // factor is 1.
    adherences.y = p.branch1DirectionAdherence.Sample(e) * (p.scaleBranch1DirectionAdherence ? p.anchorScale : 1.0f);
    adherences.z = p.branch2DirectionAdherence.Sample(e) * (p.scaleBranch2DirectionAdherence ? p.anchorScale : 1.0f);
    at(V::Turbulences).x = p.branch1Turbulence;
    at(V::Turbulences).y = p.branch2Turbulence;

    const V ripple[2] = {V::Leaf1Ripple, V::Leaf2Ripple};
    const V tumble[2] = {V::Leaf1Tumble, V::Leaf2Tumble};
    const V twitch[2] = {V::Leaf1Twitch, V::Leaf2Twitch};
    // Each leaf group uses three oscillator times in a row for ripple, tumble and twitch: 3, 4, 5
    // for the first and 6, 7, 8 for the second. Times 0 to 2 serve the global and branch motion,
    // and 9 the fronds.
    const int rippleTime[2] = {3, 6};
    const int speedOscillator[2] = {SpeedTreeWindParameters::kLeaf1SpeedOscillator,
                                    SpeedTreeWindParameters::kLeaf2SpeedOscillator};
    for (int leaf = 0; leaf < 2; ++leaf)
    {
        const SpeedTreeLeafWind& l = p.leaves[leaf];
        const int t = rippleTime[leaf];
        at(ripple[leaf]).x = T[t];
        at(ripple[leaf]).y = l.rippleDistance.Sample(e);
        at(ripple[leaf]).z = l.rippleExtra;
        at(tumble[leaf]) =
            Vector4f(T[t + 1], l.tumbleFlip.Sample(e), l.tumbleTwist.Sample(e), l.tumbleDirectionAdherence.Sample(e));
        at(twitch[leaf]).x = l.twitchThrow.Sample(e);
        // Divides by the speed at the present wind, not by the accumulated time: sharpness 0.5 at
        // speed 2 gives 10 * 0.5 / 2 = 2.5.
        at(twitch[leaf]).y = SharpnessTerm(l.twitchSharpness, p.oscillatorSpeeds[speedOscillator[leaf]].Sample(e));
        at(twitch[leaf]).z = T[t + 2];
    }
    at(V::FrondRipple) = Vector4f(T[9], p.frondRippleDistance.Sample(e), p.frondRippleTile, p.frondRippleLightingScalar);
}
