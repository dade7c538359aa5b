#pragma once
// The wind a tree carries: a target direction and strength it eases towards, random gusts on top, ten
// oscillators whose speeds follow the current strength, and the block of fifteen vectors tree shaders
// read ("_ST_WindVector" to "_ST_WindFrondRipple"). The owner sets the parameters before the first
// advance; the wind manager sets the targets and advances it in the frames it is marked dirty.
//
// Threads: main thread (the shared random generator is not locked).
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

// A value over the current wind strength: samples at 0, 1/9, ..., 1.
struct SpeedTreeWindCurve
{
    static constexpr int kSampleCount = 10;
    float samples[kSampleCount] = {};

    // Linear between the two samples around strength e; e past either end reads that end's sample.
    float Sample(float e) const;
};

struct SpeedTreeLeafWind
{
    SpeedTreeWindCurve rippleDistance;
    SpeedTreeWindCurve tumbleFlip;
    SpeedTreeWindCurve tumbleTwist;
    SpeedTreeWindCurve tumbleDirectionAdherence;
    SpeedTreeWindCurve twitchThrow;
    float twitchSharpness = 0.0f;
    float rippleExtra = 0.0f;
};

struct SpeedTreeWindParameters
{
    static constexpr int kOscillatorCount = 10;
    static constexpr int kLeaf1SpeedOscillator = 5;
    static constexpr int kLeaf2SpeedOscillator = 8;

    float strengthResponse = 0.0f;
    float directionResponse = 0.0f;
    float anchorOffset = 0.0f;
    float anchorDistanceScale = 0.0f;
    SpeedTreeWindCurve oscillatorSpeeds[kOscillatorCount];
    float globalHeight = 0.0f;
    float globalHeightExponent = 0.0f;
    SpeedTreeWindCurve globalDistance;
    SpeedTreeWindCurve globalDirectionAdherence;
    SpeedTreeWindCurve branch1Distance;
    SpeedTreeWindCurve branch1DirectionAdherence;
    SpeedTreeWindCurve branch1Whip;
    float branch1Turbulence = 0.0f;
    float branch1Twitch = 0.0f;
    float branch1TwitchFrequencyScale = 0.0f;
    SpeedTreeWindCurve branch2Distance;
    SpeedTreeWindCurve branch2DirectionAdherence;
    SpeedTreeWindCurve branch2Whip;
    float branch2Turbulence = 0.0f;
    float branch2Twitch = 0.0f;
    float branch2TwitchFrequencyScale = 0.0f;
    SpeedTreeLeafWind leaves[2];
    SpeedTreeWindCurve frondRippleDistance;
    float frondRippleTile = 0.0f;
    float frondRippleLightingScalar = 0.0f;
    float gustFrequency = 0.0f;
    float gustStrengthMin = 0.0f;
    float gustStrengthMax = 0.0f;
    float gustDurationMin = 0.0f;
    float gustDurationMax = 0.0f;
    float gustRiseScalar = 0.0f;
    float gustFallScalar = 0.0f;
    Vector3f anchorPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float anchorScale = 0.0f;
    bool scaleBranch1DirectionAdherence = false;
    bool scaleBranch2DirectionAdherence = false;
};

// The shader block's vectors, in property order.
enum class SpeedTreeWindVector : int
{
    Vector,
    Global,
    Branch,
    BranchTwitch,
    BranchWhip,
    BranchAnchor,
    BranchAdherences,
    Turbulences,
    Leaf1Ripple,
    Leaf1Tumble,
    Leaf1Twitch,
    Leaf2Ripple,
    Leaf2Tumble,
    Leaf2Twitch,
    FrondRipple,
    Count,
};

class SpeedTreeWind
{
public:
    static constexpr int kBlockSize = static_cast<int>(SpeedTreeWindVector::Count);

    SpeedTreeWindParameters parameters;

    // A new target, from the wind's last time: a changed direction eases over the direction response
    // (longer for a larger turn, through the midway direction), a changed strength over the strength
    // response (longer for a larger change). An unchanged target restarts nothing.
    void SetTarget(const Vector3f& direction, float strength);
    // Advances to time and fills the block; not enabled writes the neutral block and moves nothing.
    void Advance(bool enabled, double time);
    // Stamps the time without advancing, so the oscillators do not jump at the next advance.
    void SetLastTime(double time) { m_LastTime = time; }
    void UpdateGust(double time, double delta);
    // The anchor point: the anchor position pushed along the (raised) wind direction.
    Vector3f ComputeAnchor() const;

    const Vector4f& GetVector(SpeedTreeWindVector vector) const { return m_Block[static_cast<int>(vector)]; }
    const Vector4f* GetBlock() const { return m_Block; }
    float GetCurrentStrength() const { return m_CurrentStrength; }
    float GetCurrentGust() const { return m_Gust.current; }
    const Vector3f& GetCurrentDirection() const { return m_CurrentDirection; }
    const Vector3f& GetDirectionTarget() const { return m_Direction.target; }
    float GetStrengthTarget() const { return m_Strength.target; }
    double GetStrengthChangeEnd() const { return m_Strength.end; }
    double GetLastTime() const { return m_LastTime; }
    float GetOscillatorTime(int index) const { return m_OscillatorTimes[index]; }
    void SetGustingEnabled(bool enabled) { m_GustingEnabled = enabled; }

private:
    struct Gust
    {
        float current = 0.0f;
        double target = 0.0;
        double riseEnd = 0.0;
        double fallEnd = 0.0;
        double start = 0.0;
        double startValue = 0.0;
        double holdEnd = 0.0;
    };
    struct StrengthChange
    {
        float target = 0.0f;
        double start = 0.0;
        double end = 0.0;
        float startValue = 0.0f;
    };
    struct DirectionChange
    {
        Vector3f target = Vector3f(1.0f, 0.0f, 0.0f);
        Vector3f midway = Vector3f(1.0f, 0.0f, 0.0f);
        double start = 0.0;
        double end = 0.0;
        Vector3f startDirection = Vector3f(1.0f, 0.0f, 0.0f);
    };

    void WriteNeutralBlock();
    void WriteBlock(float e);

    float m_CurrentStrength = 0.0f;
    Vector3f m_CurrentDirection = Vector3f(1.0f, 0.0f, 0.0f);
    double m_LastTime = -1.0;
    bool m_GustingEnabled = true;
    Gust m_Gust;
    StrengthChange m_Strength;
    DirectionChange m_Direction;
    float m_OscillatorSteps[SpeedTreeWindParameters::kOscillatorCount] = {};
    float m_OscillatorTimes[SpeedTreeWindParameters::kOscillatorCount] = {};
    Vector4f m_Block[kBlockSize] = {};
};

// The wind generator's next draw in [0, 1): xorshift128 seeded from 0, shared by every wind.
float DrawSpeedTreeWindRandom();
// Puts the shared generator back to its seed (tests).
void ResetSpeedTreeWindRandom();
