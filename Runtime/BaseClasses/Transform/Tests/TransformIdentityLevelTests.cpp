// World values through containers that change nothing are taken without the level formulas: they must
// still be the formulas' bits, signed zeros and non-finite values included.
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformIdentityLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace TransformIdentityLevelTestsCpp
{
// Copies the bytes into an integer, so values that compare equal as floats can still be told
// apart: 0.0f gives 0, while -0.0f gives 0x80000000.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Equal bits, or both NaN (a NaN's payload is not what the formulas promise).
bool SameFloat(float a, float b)
{
    return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

// The failure text carries the bits as well as the values, because two floats one step apart can
// print as the same decimal digits.
testing::AssertionResult SameBits(const Vector3f& actual, const Vector3f& expected)
{
    if (SameFloat(actual.x, expected.x) && SameFloat(actual.y, expected.y) && SameFloat(actual.z, expected.z))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x << " " << actual.y << " " << actual.z << ") bits "
                                       << Bits(actual.x) << " " << Bits(actual.y) << " " << Bits(actual.z)
                                       << ", expected bits " << Bits(expected.x) << " " << Bits(expected.y) << " "
                                       << Bits(expected.z);
}

// Stricter than SameRotation: q and -q are the same rotation but fail here, as does a zero of the
// other sign in one component.
testing::AssertionResult SameBits(const Quaternionf& actual, const Quaternionf& expected)
{
    if (SameFloat(actual.x, expected.x) && SameFloat(actual.y, expected.y) && SameFloat(actual.z, expected.z) &&
        SameFloat(actual.w, expected.w))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "bits " << Bits(actual.x) << " " << Bits(actual.y) << " " << Bits(actual.z)
                                       << " " << Bits(actual.w) << ", expected " << Bits(expected.x) << " "
                                       << Bits(expected.y) << " " << Bits(expected.z) << " " << Bits(expected.w);
}

// Every sign and class of value a level can carry: zeros of both signs, subnormals, ordinary and huge
// values; the infinities and NaN only where a test asks for them.
const float kFinite[] = {0.0f, -0.0f, 1.5f, -1.5f, 1e-40f, -1e-40f, 3e38f, -3e38f};

// Takes the full product of the eight values over three axes, 8 * 8 * 8 = 512 points, so a zero of
// either sign on one axis meets a huge or subnormal value on another.
std::vector<Vector3f> FinitePoints()
{
    std::vector<Vector3f> points;
    for (float x : kFinite)
        for (float y : kFinite)
            for (float z : kFinite)
                points.emplace_back(x, y, z);
    return points;
}

// Unit rotations with every sign pattern of their components, zeros as +0 and -0.
std::vector<Quaternionf> SignedRotations()
{
    const Quaternionf bases[] = {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 0.6f, 0.8f}, {0.6f, 0, 0, 0.8f},
                                 {0, 0.8f, 0, 0.6f}, {0.5f, 0.5f, 0.5f, 0.5f}};
    std::vector<Quaternionf> rotations;
    // Bits 0 to 3 of signs negate x, y, z and w in turn. For the base (0, 0, 0, 1), signs = 5
    // gives (-0, 0, -0, 1). Six bases with 16 patterns each make 96 rotations.
    for (const Quaternionf& base : bases)
        for (int signs = 0; signs < 16; ++signs)
            rotations.emplace_back(signs & 1 ? -base.x : base.x, signs & 2 ? -base.y : base.y,
                                   signs & 4 ? -base.z : base.z, signs & 8 ? -base.w : base.w);
    return rotations;
}

// A scale closer to zero than 1e-9 inverts to 0 and not to a huge value or infinity, so a
// flattened axis maps back to 0: 0.5 gives 2, 1e-10 gives 0.
float SafeReciprocal(float value)
{
    return std::fabs(value) < 1e-9f ? 0.0f : 1.0f / value;
}

// The world point in the local space of `level`'s child, by the inverse level formula from the root down.
Vector3f NaiveLocalOf(Transform* level, Vector3f point)
{
    // The chain includes `level` itself; a null level leaves it empty and the point comes back
    // unchanged.
    std::vector<Transform*> chain;
    // Inserting at the front puts the root first. The outermost level was applied last on the way
    // to world space, so it has to be undone first.
    for (; level != nullptr; level = level->GetParent())
        chain.insert(chain.begin(), level);
    for (Transform* each : chain)
    {
        const Vector3f s = each->GetLocalScale();
        // Undoes one level in reverse: position off, rotation back, then scale out. Scaling
        // multiplies by the reciprocal because dividing rounds once instead of twice and could
        // give other bits.
        const Vector3f r = RotateVectorByQuaternion(Conjugate(each->GetLocalRotation()), point - each->GetLocalPosition());
        point = Vector3f(r.x * SafeReciprocal(s.x), r.y * SafeReciprocal(s.y), r.z * SafeReciprocal(s.z));
    }
    return point;
}
} // namespace TransformIdentityLevelTestsCpp
using namespace TransformIdentityLevelTestsCpp;

TEST_F(TransformTest, NewTransformsAreIdentityLevelsAndAMovedOneIsNot)
{
    Transform* container = MakeTransform("Container");
    const TransformAccess access = container->GetTransformAccess();
    EXPECT_TRUE(TransformIdentityLevel::IsIdentity(access.hierarchy->localTRS[access.index]));
    // A -0 is stored only where the value changes: a setter keeps +0 over an equal -0.
    container->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // The write of 1 just before makes x differ, so this -0 really is stored. A level at -0 is no
    // identity: adding +0 turns a coordinate of -0 into +0, while adding -0 keeps it.
    container->SetLocalPosition(Vector3f(-0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(TransformIdentityLevel::IsIdentity(access.hierarchy->localTRS[access.index]));
}

TEST_F(TransformTest, WorldValuesThroughIdentityContainersAreTheLevelFormulasBitForBit)
{
    Transform* root = MakeTransform("Level Containers");
    Transform* container = MakeTransform("Links", root);
    Transform* element = MakeTransform("Link", container);
    Transform* probe = MakeTransform("Probe", element);
    // The element keeps its initial local values during this loop, so the probe is read through
    // three unchanged levels.
    for (const Vector3f& local : FinitePoints())
    {
        probe->SetLocalPosition(local);
        EXPECT_TRUE(SameBits(probe->GetPosition(), NaiveWorldPosition(*probe)));
        // A point that differs from the stored one just in the sign of a zero is not stored, so
        // TransformPoint may get -0 where the probe holds +0. Both should still end as +0, since
        // each level adds a +0 position.
        EXPECT_TRUE(SameBits(element->TransformPoint(local), NaiveWorldPosition(*probe)));
    }
    for (const Quaternionf& local : SignedRotations())
    {
        element->SetLocalRotation(local);
        // The expected value starts from the stored rotation, so rounding done by the setter is on
        // both sides of the comparison.
        EXPECT_TRUE(SameBits(element->GetRotation(), NaiveWorldRotation(*element)));
        Vector3f position;
        Quaternionf rotation;
        element->GetPositionAndRotation(position, rotation);
        EXPECT_TRUE(SameBits(rotation, NaiveWorldRotation(*element)));
    }
}

TEST_F(TransformTest, WorldPositionWritesThroughIdentityContainersStoreTheInverseFormulasBits)
{
    Transform* root = MakeTransform("Level Containers");
    Transform* container = MakeTransform("Joints", root);
    Transform* element = MakeTransform("Joint", container);
    for (const Vector3f& world : FinitePoints())
    {
        SCOPED_TRACE(testing::Message() << Bits(world.x) << " " << Bits(world.y) << " " << Bits(world.z));
        element->SetLocalPosition(Vector3f(7, 7, 7)); // else an equal value of other zero signs is not stored
        element->SetPosition(world);
        // The stored local position is relative to the container, so the inverse stops there.
        // InverseTransformPoint also undoes the element's own level, hence the different start of
        // the chain.
        EXPECT_TRUE(SameBits(element->GetLocalPosition(), NaiveLocalOf(container, world)));
        EXPECT_TRUE(SameBits(element->InverseTransformPoint(world), NaiveLocalOf(element, world)));
    }
}

TEST_F(TransformTest, NonFiniteValuesAndMovedLevelsTakeTheLevelFormulas)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Transform* root = MakeTransform("Level Containers");
    Transform* moved = MakeTransform("Moved", root);
    Transform* container = MakeTransform("Links", moved);
    Transform* element = MakeTransform("Link", container);
    struct Case
    {
        const char* name;
        Vector3f movedPosition;
        Quaternionf movedRotation;
        Vector3f movedScale;
    };
    // A position of 1e-40 vanishes in ordinary sums, as 2 + 1e-40 is 2, but it turns an x of -0
    // into 1e-40, so treating that level as unchanged would show in the fourth point.
    const Case cases[] = {
        {"all identity", {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}},
        {"a subnormal position", {1e-40f, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}},
        {"a turned level", {0, 0, 0}, AxisAngle({0, 0, 1}, 30), {1, 1, 1}},
        {"a mirrored level", {1, 2, 0}, {0, 0, 0, 1}, {-1, 1, 1}},
    };
    // Infinity times a zero component of the rotation is NaN, so an infinite point passed on
    // untouched can differ from what the formulas give.
    const Vector3f points[] = {{inf, 0, 0}, {1, -inf, 0}, {0, 0, nan}, {-0.0f, 1e-40f, -0.0f}, {2, -0.0f, 3e38f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same transforms serve all the cases, so each case writes position, rotation and
        // scale and inherits none of them.
        moved->SetLocalPosition(c.movedPosition);
        moved->SetLocalRotation(c.movedRotation);
        moved->SetLocalScale(c.movedScale);
        for (const Vector3f& point : points)
        {
            element->SetLocalPosition(point);
            EXPECT_TRUE(SameBits(element->GetPosition(), NaiveWorldPosition(*element)));
            element->SetLocalPosition(Vector3f(7, 7, 7));
            element->SetPosition(point);
            EXPECT_TRUE(SameBits(element->GetLocalPosition(), NaiveLocalOf(container, point)));
        }
        // The negated identity with mixed zeros: the same rotation as the identity, but with other
        // bits, which have to come through the levels as the formulas produce them.
        element->SetLocalRotation(Quaternionf(-0.0f, 0.0f, -0.0f, -1.0f));
        EXPECT_TRUE(SameBits(element->GetRotation(), NaiveWorldRotation(*element)));
    }
}
