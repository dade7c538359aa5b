// The tree wind on a stepped clock: easing to the zones' wind, the zone cache, the gust bound, the curve
// ends, the neutral block, and the fifteen shader vectors against their formulas.
#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"

#include "Runtime/BaseClasses/IWindManager.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using V = SpeedTreeWindVector;

// Directional zones blowing along the stored vector; spherical ones give nothing.
class TestZones final : public IWindManager
{
public:
    Vector4f ComputeWindForce(const WindBounds&) const override { return Vector4f(0.0f); }
    Vector3f ComputeWindVector(const WindBounds&, int32_t mode) const override
    {
        // The method is const, so the counter is mutable. It counts both modes, which lets a test
        // see each time the manager asks.
        ++queries;
        // With no spherical wind, a local wind feels the same force as a tree wind.
        return mode == WindZoneMode::kDirectional ? directional : Vector3f(0.0f, 0.0f, 0.0f);
    }
    ZoneList& GetWindZoneList() override { return zones; }
    ZoneNode* GetWindZoneNode(GameObject&) override { return nullptr; }
    size_t GetSourceCount() const override { return 0; }
    WindSource* GetSource(size_t) const override { return nullptr; }

    Vector3f directional = Vector3f(0.0f, 0.0f, 1.0f);
    mutable int queries = 0;
    ZoneList zones;
};

// A curve whose value is base + scale x 9E: linear between its samples, so exact at any strength.
SpeedTreeWindCurve Linear(float base, float scale)
{
    // Sample i sits at strength i / 9, so strength e falls at index 9e. Linear(3, 1) at 0.5 reads
    // 3 + 4.5 = 7.5, halfway between samples 4 and 5.
    SpeedTreeWindCurve curve;
    for (int i = 0; i < SpeedTreeWindCurve::kSampleCount; ++i)
        curve.samples[i] = base + scale * static_cast<float>(i);
    return curve;
}

float LinearAt(float base, float scale, float e)
{
    return base + scale * 9.0f * e;
}

class TreeWindTest : public testing::Test
{
protected:
    // The pool is declared before the manager, so it is built first and destroyed last, as the
    // manager's reference to it needs.
    TreeWindTest() : m_Pool(kMemTerrain, "SpeedTreeLocalWind", sizeof(SpeedTreeLocalWind), 4096), m_Manager(kMemTerrain, m_Pool)
    {
        // The generator is shared by all winds, so it is put back to its seed to make the draws
        // independent of the tests that ran before.
        ResetSpeedTreeWindRandom();
    }
    // The slot may point at m_Zones, which dies with this fixture, so it is cleared before the
    // members are destroyed.
    ~TreeWindTest() override { SetWindManager(nullptr); }

    // The manager's frame with the wind marked dirty.
    void Frame(SpeedTreeWind& wind, float time)
    {
        // Update clears the flag, so a wind that should move each frame must be marked again each
        // time.
        m_Manager.MarkDirty(wind);
        m_Manager.Update(time);
    }

    MemoryPool m_Pool;
    SpeedTreeWindManager m_Manager;
    TestZones m_Zones;
};

TEST_F(TreeWindTest, WithoutZonesAWindEasesToCalmKeepingItsDirection)
{
    SpeedTreeWind wind;
    wind.parameters.strengthResponse = 1.0f;
    wind.SetGustingEnabled(false);
    // The first advance sets the wind's last time to 0, from which the strength change below is
    // measured.
    wind.Advance(true, 0.0);
    wind.SetTarget(Vector3f(0, 0, 1), 0.8f);
    // Five seconds is well past the one-second response, so the wind has fully reached 0.8 before
    // the manager takes over.
    wind.Advance(true, 5.0);
    ASSERT_FLOAT_EQ(wind.GetCurrentStrength(), 0.8f);
    m_Manager.AddTreeWind(wind);
    // No zones are set, so the manager sees a zero force and targets strength 0. Later frames
    // repeat that target, which must not restart the easing, or the wind would not get to exactly
    // 0.
    for (float t = 5.5f; t <= 10.0f; t += 0.5f)
        Frame(wind, t);
    EXPECT_FLOAT_EQ(wind.GetCurrentStrength(), 0.0f);
    EXPECT_EQ(wind.GetDirectionTarget().z, 1.0f) << "the calm keeps the last direction target";
    // The manager holds a plain pointer to this local variable, so it is removed before the
    // variable goes out of scope.
    m_Manager.RemoveTreeWind(wind);
}

TEST_F(TreeWindTest, ThreeUpdatesAtOneTimeAskTheZonesTwice)
{
    SetWindManager(&m_Zones);
    SpeedTreeWind wind;
    m_Manager.AddTreeWind(wind);
    for (int i = 0; i < 3; ++i)
        Frame(wind, 4.0f);
    // The first update fills the empty cache with stamp 0. The second finds the last update at 4
    // and asks again with stamp 4, and the third matches that stamp.
    EXPECT_EQ(m_Zones.queries, 2);
    Frame(wind, 4.5f);
    // At 4.5 the stamp and the last finished update are both still 4, so the cached wind is used.
    // The update at 5 then finds 4.5 and asks again.
    EXPECT_EQ(m_Zones.queries, 2) << "the two updates before ran at one time";
    Frame(wind, 5.0f);
    EXPECT_EQ(m_Zones.queries, 3);
    m_Manager.RemoveTreeWind(wind);
}

TEST_F(TreeWindTest, AStrengthChangeWithoutAResponseTimeIsMadeAtOnce)
{
    SpeedTreeWind wind;
    wind.Advance(true, 1.0);
    wind.SetTarget(Vector3f(1, 0, 0), 0.6f);
    // The time has not moved since the last advance, so the new strength can only come from the
    // change having no length.
    wind.Advance(true, 1.0);
    EXPECT_FLOAT_EQ(wind.GetCurrentStrength(), 0.6f);
}

TEST_F(TreeWindTest, AnUnchangedTargetRestartsNoChange)
{
    SpeedTreeWind wind;
    wind.parameters.strengthResponse = 2.0f;
    wind.Advance(true, 1.0);
    wind.SetTarget(Vector3f(1, 0, 0), 0.5f);
    const double end = wind.GetStrengthChangeEnd();
    // Moves the wind's last time to 1.5, so a change that was wrongly restarted by the same target
    // would get a different end.
    wind.Advance(true, 1.5);
    wind.SetTarget(Vector3f(1, 0, 0), 0.5f);
    EXPECT_EQ(wind.GetStrengthChangeEnd(), end);
    // A different strength has to start a new change, which shows that the check above does not
    // pass merely because the end never moves.
    wind.SetTarget(Vector3f(1, 0, 0), 0.25f);
    EXPECT_NE(wind.GetStrengthChangeEnd(), end);
}

TEST_F(TreeWindTest, CurvesReadTheirEndsAtFullAndNoStrength)
{
    struct Case
    {
        float strength;
        float expected; // the branch-1 distance curve 3 + i
    };
    // Strength 1 falls on the last sample, 3 + 9 = 12, and strength 0 on the first, 3. At 1 there
    // is no further sample to blend with.
    for (const Case c : {Case{1.0f, 12.0f}, Case{0.0f, 3.0f}})
    {
        SCOPED_TRACE(c.strength);
        SpeedTreeWind wind;
        // Without gusts the strength in the block is exactly the target, so the curve is read
        // right at its end.
        wind.SetGustingEnabled(false);
        wind.parameters.branch1Distance = Linear(3.0f, 1.0f);
        wind.Advance(true, 0.0);
        wind.SetTarget(Vector3f(1, 0, 0), c.strength);
        wind.Advance(true, 1.0);
        EXPECT_FLOAT_EQ(wind.GetVector(V::Vector).w, c.strength);
        EXPECT_FLOAT_EQ(wind.GetVector(V::Branch).y, c.expected);
    }
    SpeedTreeWindCurve curve = Linear(0.0f, 1.0f);
    // The samples run from 0 to 9, so any strength past either end must give one of those two
    // values.
    EXPECT_FLOAT_EQ(curve.Sample(2.0f), 9.0f) << "past the end";
    EXPECT_FLOAT_EQ(curve.Sample(-1.0f), 0.0f) << "before the start";
}

TEST_F(TreeWindTest, AGustNeverLiftsTheWindAboveFull)
{
    SpeedTreeWind wind;
    wind.parameters.gustFrequency = 100.0f; // a gust may start at every update
    wind.parameters.gustStrengthMin = 0.5f;
    wind.parameters.gustStrengthMax = 1.0f;
    wind.parameters.gustDurationMin = 0.1f;
    wind.parameters.gustDurationMax = 0.3f;
    wind.parameters.gustRiseScalar = 1.0f;
    wind.parameters.gustFallScalar = 1.0f;
    wind.SetTarget(Vector3f(1, 0, 0), 0.7f); // without a response time: at once
    wind.Advance(true, 0.0);
    wind.parameters.strengthResponse = 1.0f; // the gusts' times scale with it
    float highest = 0.0f;
    // 400 steps of 0.05 s cover 20 seconds, enough for gusts to rise and fall many times.
    for (int step = 1; step <= 400; ++step)
    {
        wind.Advance(true, step * 0.05);
        // The gust is kept apart from the current strength, which must stay at 0.7; the two meet
        // only in the w of the wind vector.
        ASSERT_FLOAT_EQ(wind.GetCurrentStrength(), 0.7f);
        highest = std::max(highest, wind.GetCurrentGust());
        ASSERT_LE(wind.GetVector(V::Vector).w, 1.0f);
    }
    EXPECT_GT(highest, 0.0f) << "gusts blew";
    // The gust strengths are drawn between 0.5 and 1, so without the limit of 1 - 0.7 = 0.3 they
    // would go over it.
    EXPECT_LE(highest, 0.3f + 1e-6f) << "at most 1 minus the strength";
}

TEST_F(TreeWindTest, ADisabledWindWritesTheNeutralBlockAndStopsItsOscillators)
{
    SpeedTreeWind wind;
    // A constant speed of 1 makes the oscillator's time equal to the seconds advanced.
    wind.parameters.oscillatorSpeeds[3] = Linear(1.0f, 0.0f);
    wind.parameters.leaves[0].rippleExtra = 7.0f;
    wind.Advance(true, 0.0);
    wind.Advance(true, 1.0);
    const float t3 = wind.GetOscillatorTime(3);
    // Only the second from 0 to 1 counts. The first advance moves no oscillator, although the
    // wind's last time starts at -1.
    ASSERT_FLOAT_EQ(t3, 1.0f);
    wind.Advance(false, 3.0);
    EXPECT_EQ(wind.GetOscillatorTime(3), t3);
    const Vector4f& vector = wind.GetVector(V::Vector);
    EXPECT_EQ(vector.x, 1.0f);
    EXPECT_EQ(vector.w, 0.0f);
    const Vector4f& global = wind.GetVector(V::Global);
    EXPECT_EQ(global.z, 1.0f);
    EXPECT_EQ(global.w, 1.0f);
    EXPECT_EQ(wind.GetVector(V::Leaf1Ripple).x, 0.0f);
    // The neutral block ignores the parameter, which was set to 7 above.
    EXPECT_EQ(wind.GetVector(V::Leaf1Ripple).z, 1.0f) << "the ripple's extra value set to 1";
    EXPECT_EQ(wind.GetVector(V::FrondRipple).w, 1.0f);
}

// One directional zone of strength 1 along +z; the wind turns from +x and strengthens over the
// responses, so at 2 s it is halfway round and part-way up.
TEST_F(TreeWindTest, TheFifteenVectorsFollowTheirFormulas)
{
    // The manager now finds a directional force of (0, 0, 1), so each frame below targets +z with
    // strength 1. Repeating the target restarts neither change.
    SetWindManager(&m_Zones);
    SpeedTreeWind wind;
    wind.SetGustingEnabled(false);
    SpeedTreeWindParameters& p = wind.parameters;
    p.strengthResponse = 4.0f;
    p.directionResponse = 8.0f;
    p.anchorOffset = 0.5f;
    p.anchorDistanceScale = 2.0f;
    p.anchorPosition = Vector3f(1.0f, 2.0f, 3.0f);
    p.anchorScale = 1.5f;
    // Oscillator k gets the speed (k + 1) x e, so the ten times all differ and a swapped index
    // shows up in the block.
    for (int k = 0; k < SpeedTreeWindParameters::kOscillatorCount; ++k)
        p.oscillatorSpeeds[k] = Linear(0.0f, static_cast<float>(k + 1) / 9.0f);
    p.globalHeight = 4.0f;
    p.globalHeightExponent = 2.0f;
    p.globalDistance = Linear(0.1f, 0.01f);
    p.globalDirectionAdherence = Linear(0.2f, 0.01f);
    p.branch1Distance = Linear(0.3f, 0.01f);
    p.branch1DirectionAdherence = Linear(0.4f, 0.01f);
    p.branch1Whip = Linear(0.5f, 0.01f);
    p.branch2Distance = Linear(0.6f, 0.01f);
    p.branch2DirectionAdherence = Linear(0.7f, 0.01f);
    p.branch2Whip = Linear(0.8f, 0.01f);
    p.branch1Turbulence = 0.11f;
    p.branch1Twitch = 0.12f;
    p.branch1TwitchFrequencyScale = 0.13f;
    p.branch2Turbulence = 0.21f;
    p.branch2Twitch = 0.22f;
    p.branch2TwitchFrequencyScale = 0.23f;
    // Only the second branch is scaled, so its adherence is expected times the anchor scale of 1.5
    // while the first branch's is not.
    p.scaleBranch2DirectionAdherence = true;
    for (int leaf = 0; leaf < 2; ++leaf)
    {
        SpeedTreeLeafWind& l = p.leaves[leaf];
        // The second leaf's values are 1 higher than the first's, which tells the two leaf groups
        // apart.
        const float base = 1.0f + leaf;
        l.rippleDistance = Linear(base + 0.1f, 0.02f);
        l.tumbleFlip = Linear(base + 0.2f, 0.02f);
        l.tumbleTwist = Linear(base + 0.3f, 0.02f);
        l.tumbleDirectionAdherence = Linear(base + 0.4f, 0.02f);
        l.twitchThrow = Linear(base + 0.5f, 0.02f);
        l.twitchSharpness = base + 0.6f;
        l.rippleExtra = base + 0.7f;
    }
    p.frondRippleDistance = Linear(3.1f, 0.03f);
    p.frondRippleTile = 3.2f;
    p.frondRippleLightingScalar = 3.3f;
    m_Manager.AddTreeWind(wind);
    const float times[] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
    for (float t : times)
        Frame(wind, t);

    // The changes began at the wind's last time before its first advance, -1.
    auto strengthAt = [](float t) {
        // At 2 s this gives v = 3 / 4, and the smooth step makes it 0.5625 x 1.5 = 0.84375, the
        // strength e used below.
        const float v = std::min(1.0f, std::max(0.0f, (t + 1.0f) / 4.0f)); // response 4 x (0.5 + 0.5 x 1)
        return v * v * (3.0f - 2.0f * v);
    };
    float T[10] = {};
    // The sum starts at the second time because the first advance moves no oscillator. A step uses
    // the strength at its end: 0.5 x (0.31640625 + 0.5 + 0.68359375 + 0.84375) = 1.171875 for
    // T[0], and k + 1 times that for T[k].
    for (size_t i = 1; i < std::size(times); ++i)
        for (int k = 0; k < 10; ++k)
            T[k] += (times[i] - times[i - 1]) * LinearAt(0.0f, (k + 1) / 9.0f, strengthAt(times[i]));
    const float e = strengthAt(2.0f);
    // Halfway through the turn (response 8 x 0.75 from -1): the normalised midway of +x and +z.
    const float s = std::sqrt(0.5f);
    const Vector3f direction(s, 0.0f, s);
    // The anchor offset of 0.5 lifts the direction before it is normalised, so the anchor is
    // pushed slightly upwards.
    const Vector3f raised = Normalize(Vector3f(direction.x, direction.y + 0.5f, direction.z));
    // The push is 1.5 x 2 = 3 units long: the anchor scale times the distance scale. The anchor
    // position itself is not scaled.
    const Vector3f anchor = Vector3f(1.0f, 2.0f, 3.0f) + raised * (1.5f * 2.0f);
    const Vector3f anchorDirection = Normalize(anchor);
    auto c = [e](float base, float scale) { return LinearAt(base, scale, e); };
    // The leaf twitch rows divide by the speeds of oscillators 5 and 8, which are 6e = 5.0625 and
    // 9e = 7.59375. The first leaf's value is then 10 x 1.6 / 5.0625, about 3.16.
    const float speed5 = LinearAt(0.0f, 6.0f / 9.0f, e);
    const float speed8 = LinearAt(0.0f, 9.0f / 9.0f, e);
    // The rows follow SpeedTreeWindVector. In the second row, 0.25 is 1 divided by the global
    // height of 4. The anchor row holds a unit direction and, in w, the length.
    const Vector4f expected[15] = {
        {direction.x, direction.y, direction.z, e},
        {T[0], c(0.1f, 0.01f), 0.25f, 2.0f},
        {T[1], c(0.3f, 0.01f), T[2], c(0.6f, 0.01f)},
        {0.12f, 0.13f, 0.22f, 0.23f},
        {c(0.5f, 0.01f), c(0.8f, 0.01f), 0.0f, 0.0f},
        {anchorDirection.x, anchorDirection.y, anchorDirection.z, Magnitude(anchor)},
        {c(0.2f, 0.01f), c(0.4f, 0.01f), c(0.7f, 0.01f) * 1.5f, 0.0f},
        {0.11f, 0.21f, 0.0f, 0.0f},
        {T[3], c(1.1f, 0.02f), 1.7f, 0.0f},
        {T[4], c(1.2f, 0.02f), c(1.3f, 0.02f), c(1.4f, 0.02f)},
        {c(1.5f, 0.02f), 10.0f * 1.6f / speed5, T[5], 0.0f},
        {T[6], c(2.1f, 0.02f), 2.7f, 0.0f},
        {T[7], c(2.2f, 0.02f), c(2.3f, 0.02f), c(2.4f, 0.02f)},
        {c(2.5f, 0.02f), 10.0f * 2.6f / speed8, T[8], 0.0f},
        {T[9], c(3.1f, 0.03f), 3.2f, 3.3f},
    };
    for (int i = 0; i < 15; ++i)
    {
        // The trace counts from 1, so a failure in the first row is reported as 1.
        SCOPED_TRACE(i + 1);
        const Vector4f& actual = wind.GetBlock()[i];
        EXPECT_NEAR(actual.x, expected[i].x, 1e-5f);
        EXPECT_NEAR(actual.y, expected[i].y, 1e-5f);
        EXPECT_NEAR(actual.z, expected[i].z, 1e-5f);
        EXPECT_NEAR(actual.w, expected[i].w, 1e-5f);
    }
    m_Manager.RemoveTreeWind(wind);
}

TEST_F(TreeWindTest, ALocalWindIsAdvancedOnlyWhenDirtyAndGoesBackToThePool)
{
    SetWindManager(&m_Zones);
    SpeedTreeLocalWind* local = m_Manager.CreateLocalWind(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    ASSERT_NE(local, nullptr);
    // With a constant speed of 1, the oscillator's time shows how many seconds the wind was really
    // advanced.
    local->wind.parameters.oscillatorSpeeds[0] = Linear(1.0f, 0.0f);
    m_Manager.MarkDirty(local->wind);
    m_Manager.Update(1.0f);
    m_Manager.Update(2.0f); // not dirty: only stamped
    m_Manager.MarkDirty(local->wind);
    m_Manager.Update(3.0f);
    // The first update moves no oscillator and the second only stamps the time. Without that
    // stamp, the third would add 2 seconds.
    EXPECT_FLOAT_EQ(local->wind.GetOscillatorTime(0), 1.0f) << "one second since the stamp at 2";
    // One block is in use, so the free blocks plus that one make up the pool's single bubble.
    EXPECT_EQ(m_Pool.CountFreeBlocks() + 1, static_cast<size_t>(m_Pool.GetBlocksPerBubble()));
    m_Manager.DestroyLocalWind(local);
    EXPECT_EQ(m_Manager.GetLocalWindCount(), 0u);
    // The block is free again, but the bubble itself stays with the pool.
    EXPECT_EQ(m_Pool.CountFreeBlocks(), static_cast<size_t>(m_Pool.GetBlocksPerBubble()));
}
} // namespace
