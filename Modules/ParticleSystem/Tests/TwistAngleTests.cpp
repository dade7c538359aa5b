/*
 * Checks the twist of a quaternion about Z, the arc cosine polynomial, and the preparation of a
 * geometry record. The twist tests build rotations from an axis and an angle, combine them with a
 * quaternion product, and expect the angle about Z back in radians, the same in all four lanes.
 * The record tests fill a record from a system and then from null, checking what each call
 * overwrites.
 */
#include "Modules/ParticleSystem/TwistAngle.h"

#include "Modules/ParticleSystem/ParticleGeometryRecord.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TwistAngleTestsDetail
{
// The axis must have unit length, or the result is no unit quaternion.
Quaternionf AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

// Hamilton product: the result applies b first and then a, so the order of the arguments matters.
Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
} // namespace TwistAngleTestsDetail

using namespace TwistAngleTestsDetail;

TEST(TwistAngle, GivesTheRotationAboutZWhenTheRotationHasNoOtherPart)
{
    struct Case
    {
        Quaternionf q;
        float expected;
    };
    const Case cases[] = {
        {Quaternionf::Identity(), 0.0f},
        {AxisAngle(0, 0, 1, 0.6f), 0.6f},
        {AxisAngle(0, 0, 1, -0.6f), -0.6f},
        {AxisAngle(0, 0, 1, 3.0f), 3.0f},
        {AxisAngle(0, 0, 1, 1.5707964f), 1.5707964f},
        {AxisAngle(1, 0, 0, 0.8f), 0.0f}, // a swing only
        {AxisAngle(0, 1, 0, -1.2f), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.q.x << " " << c.q.y << " " << c.q.z << " " << c.q.w);
        const Vector4f angle = TwistAngleAboutZ(c.q);
        EXPECT_NEAR(angle.x, c.expected, 2e-5f);
        EXPECT_EQ(angle.x, angle.y);
        EXPECT_EQ(angle.x, angle.z);
        EXPECT_EQ(angle.x, angle.w);
    }
}

TEST(TwistAngle, SeparatesTheTwistWhenASwingFollowsIt)
{
    // A twist of 0.7 about Z, then a small swing about X: the twist survives.
    const Quaternionf q = Multiply(AxisAngle(1, 0, 0, 0.3f), AxisAngle(0, 0, 1, 0.7f));
    EXPECT_NEAR(TwistAngleAboutZ(q).x, 0.7f, 1e-4f);
}

TEST(TwistAngle, IsNotANumberWhenZTurnsIntoMinusZ)
{
    // Here z and w are both 0, so no twist about Z is defined, and callers must expect NaN.
    EXPECT_TRUE(std::isnan(TwistAngleAboutZ(Quaternionf(1, 0, 0, 0)).x)); // half a turn about X
}

TEST(TwistAngle, PolynomialArcCosFollowsTheLibraryWhenSweptOverItsDomain)
{
    // The step is 1/32, exact in binary, so the sweep reaches 1.0 itself without rounding drift.
    for (float k = -1.0f; k <= 1.0f; k += 0.03125f)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(PolynomialArcCos(k), std::acos(k), 2e-6f);
    }
    EXPECT_NEAR(PolynomialArcCos(2.0f), 0.0f, 1e-6f); // clamped
}

TEST(ParticleGeometryRecord, TakesTheSystemsLow12BitsAndResetsTheCounterWhenPrepared)
{
    int state = 0, data = 0;
    ParticleSystemGeometrySource system{&state, 0x12345, &data};
    ParticleGeometryRecord record;
    record.counter = 9;
    PrepareGeometryRecord(record, &system);
    EXPECT_EQ(record.state, &state);
    // 0x12345 & 0xFFF is 0x345.
    EXPECT_EQ(record.systemIndex, 0x345u);
    EXPECT_EQ(record.particleData, &data);
    EXPECT_EQ(record.counter, 0);

    // A null system must still clear the state pointer and the counter left by the previous use.
    record.counter = 4;
    PrepareGeometryRecord(record, nullptr);
    EXPECT_EQ(record.state, nullptr);
    EXPECT_EQ(record.counter, 0);
}
