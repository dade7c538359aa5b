// The constraint evaluation of each kind over records built by hand: the weighted blends, the scale
// kind's geometric mean and offset exponent, the aim roll, the world-to-local rules and the degenerate
// inputs, as a table of cases.
#include "Modules/Animation/Constraints/ConstraintJob.h"
#include "Modules/Animation/Tests/ConstraintTestSupport.h"
#include "Runtime/Math/EulerConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ConstraintTests
{
using kinetra::float4;

// What a table case expects from one evaluation: the case's build function fills a record and
// returns this, and the loop at the end of the test evaluates the record and compares the parts
// named in flags. The defaults below apply to trailing members that a case leaves out. An explicit
// {} in the middle initialises a float4 of its own instead, which does no harm because a part
// without its flag is not compared.
struct Expected
{
    int32_t flags;
    float4 position{0, 0, 0, 0};
    float4 rotation{0, 0, 0, 1};
    float4 scale{1, 1, 1, 1};
};

class ConstraintJobMath : public ConstraintFixture
{
protected:
    // Starts from full weight and all axes, so a case states just what it changes. The aim and up
    // vectors keep the record's own defaults, which the zero aim vector case relies on. The target
    // is held through its TransformAccess, so a case that reparents the target must fetch it
    // again.
    ConstraintJobData MakeRecord(ConstraintKind kind, Transform& target)
    {
        ConstraintJobData record(kMemTempAlloc);
        record.kind = kind;
        record.weight = 1.0f;
        record.translationAxes = record.rotationAxes = record.scaleAxes = kConstraintAllAxes;
        record.target = target.GetTransformAccess();
        return record;
    }
    // The four arrays run in parallel: index i is the same source in each, so they must grow
    // together. The offsets start at zero, and a case may overwrite its entry afterwards.
    static void AddSource(ConstraintJobData& record, Transform& source, float weight)
    {
        record.sources.push_back(source.GetTransformAccess());
        record.sourceWeights.push_back(weight);
        record.sourceTranslationOffsets.push_back(Vector3f(0, 0, 0));
        record.sourceRotationOffsets.push_back(Vector3f(0, 0, 0));
    }
    Transform& At(const char* name, float x, float y, float z, Transform* parent = nullptr)
    {
        Transform& t = MakeTransform(name, parent);
        Slot(t).position = Vector4f(x, y, z, 0);
        return t;
    }
    Transform& Scaled(const char* name, float x, float y, float z)
    {
        Transform& t = MakeTransform(name);
        Slot(t).scale = Vector4f(x, y, z, 0);
        return t;
    }
};

// Same rotation, either sign.
bool SameRotation(const float4& a, const float4& b, float tolerance)
{
    // q and -q are the same rotation, so the dot product of two unit quaternions may be near 1 or
    // -1. The tolerance applies to the cosine of half the angle between them: 1e-5 lets through
    // about half a degree.
    return std::fabs(std::fabs(kinetra::Dot(a, b)) - 1.0f) <= tolerance;
}

// Reference blend for the expected values. Turning the second input to the nearer sign takes the
// shorter arc and also keeps the sum away from zero: with a non-negative dot product, two unit
// inputs and t from 0 to 1 give a length of at least about 0.707 before normalising.
float4 Nlerp(float4 from, float4 to, float t)
{
    if (kinetra::Dot(from, to) < 0)
        to = -1.0f * to;
    return kinetra::Normalize(from + t * (to - from));
}

TEST_F(ConstraintJobMath, EachKindGivesItsResultForTheTableOfCases)
{
    using K = ConstraintKind;
    constexpr int32_t kPosition = ConstraintResultFlag::kPosition;
    constexpr int32_t kRotation = ConstraintResultFlag::kRotation;
    constexpr int32_t kScale = ConstraintResultFlag::kScale;
    const float4 q1 = Quaternion(0.1f, 0.7f, 0.2f, 0.6f);
    const float4 q2 = Quaternion(-0.4f, 0.1f, 0.5f, 0.7f);
    const float4 q3 = Quaternion(0.3f, -0.2f, 0.1f, 0.9f);
    const float4 quarterTurnZ = Quaternion(0, 0, 0.70710678f, 0.70710678f);
    struct Case
    {
        const char* name;
        ConstraintKind kind;
        // Building is deferred to the loop, so a case's transforms are created just before its
        // evaluation. The cases share one fixture, so transforms of earlier cases may still exist;
        // a record refers only to its own target and sources.
        std::function<Expected(ConstraintJobData&, Transform& target)> build;
        // Zero asks for exact equality, which for a rotation includes the sign of the quaternion.
        float tolerance;
    };
    const Case cases[] = {
        {"one source keeps its weight unchanged", K::kPosition,
         [&](ConstraintJobData& r, Transform&) {
             // 2 * 0.5 = 1. Dividing the single weight by itself would give 2.
             AddSource(r, At("S", 2, 0, 0), 0.5f);
             return Expected{kPosition, {1, 0, 0, 0}};
         },
         1e-6f},
        {"two sources are divided by the total", K::kPosition,
         [&](ConstraintJobData& r, Transform&) {
             // (0.5 * 2 + 0.5 * 4) / (0.5 + 0.5) = 3.
             AddSource(r, At("S1", 2, 0, 0), 0.5f);
             AddSource(r, At("S2", 4, 0, 0), 0.5f);
             return Expected{kPosition, {3, 0, 0, 0}};
         },
         1e-6f},
        {"all weights zero write the at-rest value unmasked", K::kPosition,
         [&](ConstraintJobData& r, Transform&) {
             AddSource(r, At("S", 2, 0, 0), 0.0f);
             // With this mask applied, the target would stay at its current position of 0, so
             // getting (5, 6, 7) shows that the at-rest path bypasses the mask.
             r.translationAxes = 0;
             r.atRestTranslation = Vector3f(5, 6, 7);
             return Expected{kPosition, {5, 6, 7, 0}};
         },
         0.0f},
        {"a NaN weight total makes every normalised weight zero", K::kPosition,
         [&](ConstraintJobData& r, Transform&) {
             // NaN + 1 is NaN, so the total is NaN as well. Dividing by it would spread NaN into
             // the position; zero weights give an exact zero instead.
             AddSource(r, At("S1", 2, 0, 0), NAN);
             AddSource(r, At("S2", 4, 0, 0), 1.0f);
             return Expected{kPosition, {0, 0, 0, 0}};
         },
         0.0f},
        {"a child target takes the point into its parent's space", K::kPosition,
         [&](ConstraintJobData& r, Transform& target) {
             // The parent sits at x = 1 with scale 2, so the world point 2 becomes (2 - 1) / 2 =
             // 0.5 in its space.
             Transform& parent = At("Parent", 1, 0, 0);
             Slot(parent).scale = Vector4f(2, 2, 2, 0);
             target.SetParent(&parent, Transform::SetParentMode::LocalValuesStay);
             // The access names a hierarchy and an index in it. Reparenting moves the target into
             // the parent's hierarchy, so the access taken in MakeRecord no longer fits.
             r.target = target.GetTransformAccess();
             AddSource(r, At("S", 2, 0, 0), 1.0f);
             return Expected{kPosition, {0.5f, 0, 0, 0}};
         },
         1e-5f},
        {"a root target skips the world-to-local conversion", K::kPosition,
         [&](ConstraintJobData& r, Transform& target) {
             // The target's own scale and turn would distort the point if they took part in a
             // conversion; the source's (2, 3, 0) has to come through unchanged.
             Slot(target).scale = Vector4f(2, 2, 2, 0);
             SetRotation(target, quarterTurnZ);
             AddSource(r, At("S", 2, 3, 0), 1.0f);
             return Expected{kPosition, {2, 3, 0, 0}};
         },
         1e-6f},
        {"sources q and -q give q", K::kRotation,
         [&](ConstraintJobData& r, Transform&) {
             Transform& a = MakeTransform("A");
             Transform& b = MakeTransform("B");
             SetRotation(a, q1);
             // Without a sign flip the two equal weights would cancel to a zero quaternion.
             SetRotation(b, -1.0f * q1);
             AddSource(r, a, 1.0f);
             AddSource(r, b, 1.0f);
             return Expected{kRotation, {}, q1};
         },
         1e-5f},
        {"three equal weights give the ordered nlerp chain", K::kRotation,
         [&](ConstraintJobData& r, Transform&) {
             // The chain is not a symmetric average: the second step again uses 1/3, not 1/2.
             // Leaving out the normalising, q1 counts for about 4/9, q2 for 2/9 and q3 for 3/9, so
             // the order of the sources matters.
             const float4 values[] = {q1, q2, q3};
             for (const float4& q : values)
             {
                 Transform& s = MakeTransform("S");
                 SetRotation(s, q);
                 AddSource(r, s, 1.0f);
             }
             return Expected{kRotation, {}, Nlerp(Nlerp(q1, q2, 1.0f / 3), q3, 1.0f / 3)};
         },
         1e-5f},
        {"rotation axis mask 0 keeps the current rotation as its Euler angles give it back", K::kRotation,
         [&](ConstraintJobData& r, Transform& target) {
             SetRotation(target, q2);
             Transform& s = MakeTransform("S");
             SetRotation(s, q1);
             AddSource(r, s, 1.0f);
             r.rotationAxes = 0;
             // With no axis affected, the three angles come from the current rotation, but still
             // pass through Euler form and back. The expected value takes the same route, so that
             // the exact comparison holds; q2 itself could differ by rounding.
             const Vector3f angles = QuaternionToEuler(Quaternionf(q2.x, q2.y, q2.z, q2.w), EulerOrder::ZXY);
             return Expected{kRotation, {}, ConstraintMath::EulerRadiansToQuaternion(angles)};
         },
         0.0f},
        {"a single scale weight is divided by itself", K::kScale,
         [&](ConstraintJobData& r, Transform&) {
             // 2^(0.5 / 0.5) = 2. Position keeps a lone weight of 0.5 as it is; doing so here
             // would give 2^0.5, about 1.41.
             AddSource(r, Scaled("S", 2, 2, 2), 0.5f);
             return Expected{kScale, {}, {}, {2, 2, 2, 0}};
         },
         1e-5f},
        {"scales combine as a geometric mean", K::kScale,
         [&](ConstraintJobData& r, Transform&) {
             // 1^0.5 * 4^0.5 = 2, where an arithmetic mean would give 2.5.
             AddSource(r, Scaled("S1", 1, 1, 1), 1.0f);
             AddSource(r, Scaled("S2", 4, 4, 4), 1.0f);
             return Expected{kScale, {}, {}, {2, 2, 2, 0}};
         },
         1e-5f},
        {"a negative scale keeps its sign", K::kScale,
         [&](ConstraintJobData& r, Transform&) {
             // A logarithm cannot take -1, so the sign has to travel apart from the magnitude: the
             // magnitudes blend to 1 and the sign of x stays.
             AddSource(r, Scaled("S1", -1, 1, 1), 1.0f);
             AddSource(r, Scaled("S2", 1, 1, 1), 1.0f);
             return Expected{kScale, {}, {}, {-1, 1, 1, 0}};
         },
         1e-5f},
        {"the scale offset enters with the source count over the total", K::kScale,
         [&](ConstraintJobData& r, Transform&) {
             AddSource(r, Scaled("S1", 1, 1, 1), 0.5f);
             AddSource(r, Scaled("S2", 1, 1, 1), 0.5f);
             // Two sources over a total weight of 1.0 give the exponent 2, so the offset enters as
             // 2^2 = 4. The source scales of 1 add nothing.
             r.scaleOffset = Vector3f(2, 2, 2);
             return Expected{kScale, {}, {}, {4, 4, 4, 0}};
         },
         1e-5f},
        {"an aim target on its source gives the identity", K::kAim,
         [&](ConstraintJobData& r, Transform& target) {
             // Target and source coincide, so there is no direction to normalise.
             Slot(target).position = Vector4f(3, 1, 2, 0);
             AddSource(r, At("S", 3, 1, 2), 1.0f);
             r.aimVector = {0, 0, 1, 0};
             r.upVector = {0, 1, 0, 0};
             return Expected{kRotation, {}, {0, 0, 0, 1}};
         },
         1e-6f},
        {"a zero aim vector gives the identity", K::kAim,
         [&](ConstraintJobData& r, Transform&) {
             AddSource(r, At("S", 3, 1, 2), 1.0f);
             return Expected{kRotation, {}, {0, 0, 0, 1}};
         },
         1e-6f},
        {"scene up along the aim direction applies no roll", K::kAim,
         [&](ConstraintJobData& r, Transform&) {
             // The aim direction is +y, the same as scene up. Nothing of scene up is left across
             // that direction to roll towards, so the plain turn from z to y is the whole result.
             AddSource(r, At("S", 0, 5, 0), 1.0f);
             r.aimVector = {0, 0, 1, 0};
             r.upVector = {1, 0, 0, 0};
             return Expected{kRotation, {}, ConstraintMath::FromToQuaternion({0, 0, 1, 0}, {0, 1, 0, 0})};
         },
         1e-5f},
        {"the aim roll turns the up vector towards scene up", K::kAim,
         [&](ConstraintJobData& r, Transform&) {
             // The aim vector x already points at the source, so the expected rotation is nothing
             // but roll.
             AddSource(r, At("S", 5, 0, 0), 1.0f);
             r.aimVector = {1, 0, 0, 0};
             r.upVector = {0, 0, 1, 0};
             // x stays on x and z is turned onto y: a quarter turn about -x.
             return Expected{kRotation, {}, Quaternion(-0.70710678f, 0, 0, 0.70710678f)};
         },
         1e-5f},
        {"the parent kind uses its per-source offsets, not the constraint's", K::kParent,
         [&](ConstraintJobData& r, Transform&) {
             Transform& s = At("S", 2, 0, 0);
             SetRotation(s, quarterTurnZ);
             AddSource(r, s, 1.0f);
             // The source's quarter turn takes the offset (1, 0, 0) to (0, 1, 0), and adding it to
             // (2, 0, 0) gives (2, 1, 0). The constraint's own offsets of 10 and 45 are large
             // enough to show clearly if they were used.
             r.sourceTranslationOffsets[0] = Vector3f(1, 0, 0);
             r.translationOffset = Vector3f(10, 10, 10);
             r.rotationOffset = Vector3f(45, 0, 0);
             return Expected{kPosition | kRotation, {2, 1, 0, 0}, quarterTurnZ};
         },
         1e-5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform& target = MakeTransform("Target");
        ConstraintJobData record = MakeRecord(c.kind, target);
        // build has to run before the evaluation: it adds the sources and may move or reparent the
        // target that the record refers to.
        const Expected expected = c.build(record, target);
        ConstraintLocalResult result;
        int32_t flags = 0;
        EvaluateConstraintRecord(record, result, flags);
        EXPECT_EQ(expected.flags, flags);
        if ((flags & kPosition) != 0)
        {
            EXPECT_NEAR(expected.position.x, result.position.x, c.tolerance);
            EXPECT_NEAR(expected.position.y, result.position.y, c.tolerance);
            EXPECT_NEAR(expected.position.z, result.position.z, c.tolerance);
        }
        if ((flags & kRotation) != 0)
        {
            if (c.tolerance == 0.0f)
                EXPECT_TRUE(expected.rotation == result.rotation);
            else
                EXPECT_TRUE(SameRotation(expected.rotation, result.rotation, c.tolerance))
                << result.rotation.x << " " << result.rotation.y << " " << result.rotation.z << " " << result.rotation.w;
        }
        if ((flags & kScale) != 0)
        {
            EXPECT_NEAR(expected.scale.x, result.scale.x, c.tolerance);
            EXPECT_NEAR(expected.scale.y, result.scale.y, c.tolerance);
            EXPECT_NEAR(expected.scale.z, result.scale.z, c.tolerance);
        }
    }
}

// The polynomial sine and cosine, log2 and exp2 against the library within the accuracy the blends need.
TEST_F(ConstraintJobMath, FastApproximationsFollowTheLibrary)
{
    // The step of 7.5 is exact in binary, so the loop lands on 720. The half angle runs from -2 pi
    // to 2 pi, which takes the sine and cosine well outside their first period. Comparing z and w
    // directly also fixes the sign: at 360 degrees w is -1.
    for (float degrees = -720.0f; degrees <= 720.0f; degrees += 7.5f)
    {
        const float4 q = ConstraintMath::EulerDegreesToQuaternion(Vector3f(0, 0, degrees));
        const double half = degrees * M_PI / 360.0;
        EXPECT_NEAR(std::sin(half), q.z, 2e-6) << degrees;
        EXPECT_NEAR(std::cos(half), q.w, 2e-6) << degrees;
    }
    for (float x = 0.01f; x < 1000.0f; x *= 1.7f)
    {
        EXPECT_NEAR(std::log2(x), ConstraintMath::FastLog2(x), 1e-2) << x;
        // The argument comes from the library's log2, so the error of FastLog2 does not mix into
        // this check. The bound is relative, one percent of x, because x spans five decades.
        EXPECT_NEAR(x, ConstraintMath::FastExp2(std::log2(x)), 1e-2 * x) << x;
    }
    // 2^-127 lies below the smallest normal float, 2^-126, and the result there is exactly zero
    // rather than a tiny value.
    EXPECT_EQ(0.0f, ConstraintMath::FastExp2(-127.0f));
}
} // namespace ConstraintTests
