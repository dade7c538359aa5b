// Script-side Transform code driving the engine transform hierarchy through its natives: what script
// code writes must be what the native transforms hold, and what it reads must agree with them.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace TransformScriptTests
{
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptTransform = QuarnEngine::Transform;

// The largest difference allowed in one component. It is absolute, so it grows strict for big
// numbers: near 270 neighbouring floats are about 3e-5 apart, and an angle there must match
// exactly.
constexpr float kTolerance = 1e-5f;
// Sine and cosine of 45 degrees, about 0.7071. A quaternion holds the half angle, so a quarter
// turn about y is (0, 0.7071, 0, 0.7071).
const float kHalfSqrt2 = std::sqrt(0.5f);

::testing::AssertionResult Near(const Vector3& actual, const Vector3f& expected)
{
    // A NaN makes its comparison false, so it ends as a failure with the values printed.
    if (std::fabs(actual.x - expected.x) <= kTolerance && std::fabs(actual.y - expected.y) <= kTolerance &&
        std::fabs(actual.z - expected.z) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult Near(const Quaternion& actual, const Quaternionf& expected)
{
    // Signs are compared as they stand. A quaternion and its negative mean the same rotation but
    // do not pass as near, so expected values must have the sign the engine gives.
    if (std::fabs(actual.x - expected.x) <= kTolerance && std::fabs(actual.y - expected.y) <= kTolerance &&
        std::fabs(actual.z - expected.z) <= kTolerance && std::fabs(actual.w - expected.w) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", "
                                         << actual.w << ") vs (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ", " << expected.w << ")";
}

// Tells apart three states: no wrapper, a wrapper whose native transform is gone, and a live one,
// for which the name comes from the native game object. Failed checks then print names instead of
// pointers.
std::string NameOf(const Ref<ScriptTransform>& transform)
{
    if (transform.IsNull())
        return "null";
    auto* native = static_cast<::Transform*>(transform->GetCachedPtr());
    return native != nullptr ? native->GetGameObjectPtr()->GetName() : "destroyed";
}

// A parent at (1, 2, 3), turned 90 degrees about y (its x axis points along world -z), scaled by 2,
// with one child: the placement every conversion below is checked in.
class ScriptTransformTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // The parent is made first because the child is created under it; the child's own placement is
    // left alone. An ASSERT that fails here keeps the test body from running with a null wrapper.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_ParentNative = MakeGameObject("Parent").QueryTransform();
        m_ParentNative->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        // Worked through for the local point (1, 0, 0): the scale gives (2, 0, 0), this turn gives
        // (0, 0, -2) and the position moves it to (1, 2, 1). These numbers come back in the tables
        // below.
        m_ParentNative->SetLocalRotation(Quaternionf(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2));
        m_ParentNative->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        m_ChildNative = MakeGameObject("Child", m_ParentNative).QueryTransform();
        m_Parent = WrapperOf<ScriptTransform>(m_ParentNative);
        m_Child = WrapperOf<ScriptTransform>(m_ChildNative);
        ASSERT_FALSE(m_Parent.IsNull());
        ASSERT_FALSE(m_Child.IsNull());
    }
    void TearDown() override
    {
        // The wrappers are let go before the base class tears down.
        m_Parent = nullptr;
        m_Child = nullptr;
        ScriptAPIFixture::TearDown();
    }

    ::Transform* m_ParentNative = nullptr;
    ::Transform* m_ChildNative = nullptr;
    Ref<ScriptTransform> m_Parent;
    Ref<ScriptTransform> m_Child;
};

// Writes the child's place in one space and checks it in both, since a world position has to be
// brought into the parent's space to give the local one.
TEST_F(ScriptTransformTest, PlacementWrittenFromScriptIsWhatTheNativeChildHoldsWhenSetInEitherSpace)
{
    struct Case
    {
        const char* name;
        std::function<void(ScriptTransform&)> write;
        Vector3f world;
        Vector3f local;
    };
    // In the third case the offset from the parent is (2, 0, 0). World x lies along the parent's z
    // axis and the scale of 2 halves the distance, so the local place is (0, 0, 1).
    const Case cases[] = {
        {"local position", [](ScriptTransform& t) { t.set_localPosition(Vector3{1.0f, 0.0f, 0.0f}); },
         Vector3f(1.0f, 2.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {"world position on the parent's x axis", [](ScriptTransform& t) { t.set_position(Vector3{1.0f, 2.0f, 1.0f}); },
         Vector3f(1.0f, 2.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {"world position on the parent's z axis", [](ScriptTransform& t) { t.set_position(Vector3{3.0f, 2.0f, 3.0f}); },
         Vector3f(3.0f, 2.0f, 3.0f), Vector3f(0.0f, 0.0f, 1.0f)},
        {"world position at the parent", [](ScriptTransform& t) { t.set_position(Vector3{1.0f, 2.0f, 3.0f}); },
         Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each write sets a whole position, so nothing is left over from the case before.
        c.write(*m_Child);
        // The first two checks tie script to native, the next two tie script to known numbers;
        // without the latter, two sides that agree on a wrong value would pass.
        EXPECT_TRUE(Near(m_Child->get_position(), m_ChildNative->GetPosition()));
        EXPECT_TRUE(Near(m_Child->get_localPosition(), m_ChildNative->GetLocalPosition()));
        EXPECT_TRUE(Near(m_Child->get_position(), c.world));
        EXPECT_TRUE(Near(m_Child->get_localPosition(), c.local));
    }
}

TEST_F(ScriptTransformTest, RotationWrittenFromScriptIsNormalisedWhenStoredAsTheLocalRotation)
{
    struct Case
    {
        Quaternion written;
        Quaternionf stored;
    };
    // The third row has length sqrt(1 + 1 + 1 + 1) = 2, so each part is halved to 0.5. The second
    // has its length of 2 along w alone and becomes the identity.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f, 0.0f}, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)}, // no rotation at all: the identity
        {{0.0f, 0.0f, 0.0f, 2.0f}, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)},
        {{1.0f, 1.0f, 1.0f, 1.0f}, Quaternionf(0.5f, 0.5f, 0.5f, 0.5f)},
        {{0.0f, 1e-20f, 0.0f, 0.0f}, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)}, // squared length below 1e-30
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.written.x << " " << c.written.y << " " << c.written.z << " " << c.written.w);
        m_Child->set_localRotation(c.written);
        EXPECT_TRUE(Near(m_Child->get_localRotation(), c.stored));
        EXPECT_TRUE(Near(m_Child->get_localRotation(), m_ChildNative->GetLocalRotation()));
    }

    // A world rotation is stored relative to the parent's: the identity in the world is the parent's inverse.
    m_Child->set_rotation(Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    // Inverting a unit quaternion negates x, y and z, so the parent's (0, 0.7071, 0, 0.7071)
    // becomes (0, -0.7071, 0, 0.7071).
    EXPECT_TRUE(Near(m_Child->get_localRotation(), Quaternionf(0.0f, -kHalfSqrt2, 0.0f, kHalfSqrt2)));
    EXPECT_TRUE(Near(m_Child->get_rotation(), m_ChildNative->GetRotation()));
    EXPECT_TRUE(Near(m_Child->get_rotation(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
}

TEST_F(ScriptTransformTest, ScaleAndMatricesReadFromScriptAgreeWithTheNativeHierarchyWhenTheParentIsScaled)
{
    m_Child->set_localScale(Vector3{1.0f, 3.0f, 1.0f});
    EXPECT_TRUE(Near(m_Child->get_localScale(), m_ChildNative->GetLocalScale()));
    // The scales multiply axis by axis, 2 * 1, 2 * 3 and 2 * 1, which is exact here because the
    // child is not turned against its parent.
    EXPECT_TRUE(Near(m_Child->get_lossyScale(), Vector3f(2.0f, 6.0f, 2.0f)));
    EXPECT_TRUE(Near(m_Child->get_lossyScale(), m_ChildNative->GetWorldScaleLossy()));

    const QuarnEngine::Matrix4x4 localToWorld = m_Child->get_localToWorldMatrix();
    const QuarnEngine::Matrix4x4 worldToLocal = m_Child->get_worldToLocalMatrix();
    const Matrix4x4f nativeLocalToWorld = m_ChildNative->GetLocalToWorldMatrix();
    const Matrix4x4f nativeWorldToLocal = m_ChildNative->GetWorldToLocalMatrix();
    // Reads the 16 named fields as one array starting at m00. This relies on the struct having its
    // floats next to each other and in the same order as m_Data, or the loop below fails.
    const float* scriptL2W = &localToWorld.m00;
    const float* scriptW2L = &worldToLocal.m00;
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(scriptL2W[i], nativeLocalToWorld.m_Data[i], kTolerance);
        EXPECT_NEAR(scriptW2L[i], nativeWorldToLocal.m_Data[i], kTolerance);
    }
    // Column-major: the translation is the fourth column.
    EXPECT_NEAR(localToWorld.m03, 1.0f, kTolerance);
    // The child sits at its parent's origin, so its translation is the parent's position (1, 2,
    // 3). Its own scale of 3 along y does not enter.
    EXPECT_NEAR(localToWorld.m13, 2.0f, kTolerance);
    EXPECT_NEAR(localToWorld.m23, 3.0f, kTolerance);
}

TEST_F(ScriptTransformTest, ConversionsFromScriptGiveTheKnownValuesWhenTheParentIsTurnedAndScaled)
{
    // Names the conversion a case calls, so one table and one switch serve the six methods on both
    // sides.
    enum Kind
    {
        kPoint,
        kInversePoint,
        kVector,
        kInverseVector,
        kDirection,
        kInverseDirection
    };
    struct Case
    {
        const char* name;
        Kind kind;
        Vector3f in;
        Vector3f out;
    };
    // Each inverse row is the row before it with input and output exchanged. The same (1, 0, 0)
    // shows what a kind takes in: a point is scaled, turned and moved, a vector is scaled and
    // turned to length 2, and a direction is turned and keeps its length of 1.
    const Case cases[] = {
        {"point", kPoint, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f)},
        {"inverse point", kInversePoint, Vector3f(1.0f, 2.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {"vector (scaled, not moved)", kVector, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -2.0f)},
        {"inverse vector", kInverseVector, Vector3f(0.0f, 0.0f, -2.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {"direction (turned only)", kDirection, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f)},
        {"inverse direction", kInverseDirection, Vector3f(0.0f, 0.0f, -1.0f), Vector3f(1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector3 in{c.in.x, c.in.y, c.in.z};
        Vector3 script{};
        Vector3f native;
        // Runs the same conversion with the same input on the script object and on the native one.
        // A new kind needs its own branch here, otherwise neither result is computed.
        switch (c.kind)
        {
        case kPoint:
            script = m_Parent->TransformPoint(in);
            native = m_ParentNative->TransformPoint(c.in);
            break;
        case kInversePoint:
            script = m_Parent->InverseTransformPoint(in);
            native = m_ParentNative->InverseTransformPoint(c.in);
            break;
        case kVector:
            script = m_Parent->TransformVector(in);
            native = m_ParentNative->TransformVector(c.in);
            break;
        case kInverseVector:
            script = m_Parent->InverseTransformVector(in);
            native = m_ParentNative->InverseTransformVector(c.in);
            break;
        case kDirection:
            script = m_Parent->TransformDirection(in);
            native = m_ParentNative->TransformDirection(c.in);
            break;
        case kInverseDirection:
            script = m_Parent->InverseTransformDirection(in);
            native = m_ParentNative->InverseTransformDirection(c.in);
            break;
        }
        EXPECT_TRUE(Near(script, c.out));
        EXPECT_TRUE(Near(script, native));
    }
}

// A root transform turned 90 degrees about y and scaled by 2: its own x axis points along world -z.
class ScriptTransformTurnedTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // The scale is set on the native side but the turn is made by the script's Rotate, so the
    // tests of this fixture rest on that call. The scale of 2 would show up wherever a move
    // wrongly took it in.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Native = MakeGameObject("Turned").QueryTransform();
        m_Native->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        m_Turned = WrapperOf<ScriptTransform>(m_Native);
        m_Turned->Rotate(0.0f, 90.0f, 0.0f);
    }
    void TearDown() override
    {
        m_Turned = nullptr;
        ScriptAPIFixture::TearDown();
    }

    ::Transform* m_Native = nullptr;
    Ref<ScriptTransform> m_Turned;
};

// The offset keeps its given length along the chosen axes: own x gives (0, 0, -1) and not (0, 0,
// -2), despite the scale of 2.
TEST_F(ScriptTransformTurnedTest, TranslateMovesAlongTheChosenAxesUnscaledWhenTheTransformIsTurned)
{
    struct Case
    {
        const char* name;
        std::function<void(ScriptTransform&)> move;
        Vector3f moved;
    };
    // In the last row the value 7 is handled like the transform's own axes. Own z points along
    // world +x, so the move is (1, 0, 0) and not (0, 0, 1).
    const Case cases[] = {
        {"own axes", [](ScriptTransform& t) { t.Translate(Vector3{1.0f, 0.0f, 0.0f}); }, Vector3f(0.0f, 0.0f, -1.0f)},
        {"own axes, said", [](ScriptTransform& t) { t.Translate(Vector3{1.0f, 0.0f, 0.0f}, QuarnEngine::Space::Self); },
         Vector3f(0.0f, 0.0f, -1.0f)},
        {"world axes", [](ScriptTransform& t) { t.Translate(Vector3{1.0f, 0.0f, 0.0f}, QuarnEngine::Space::World); },
         Vector3f(1.0f, 0.0f, 0.0f)},
        {"a frame value other than world", [](ScriptTransform& t) { t.Translate(Vector3{0.0f, 0.0f, 1.0f}, QuarnEngine::Space(7)); },
         Vector3f(1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Translate adds to the present position, so the start is put back before each case. The
        // first case then goes from (5, 5, 5) to (5, 5, 4).
        m_Native->SetPosition(Vector3f(5.0f, 5.0f, 5.0f));
        c.move(*m_Turned);
        EXPECT_TRUE(Near(m_Turned->get_position(), Vector3f(5.0f, 5.0f, 5.0f) + c.moved));
        EXPECT_TRUE(Near(m_Turned->get_position(), m_Native->GetPosition()));
    }
}

TEST_F(ScriptTransformTurnedTest, EulerAnglesAndAxisDirectionsFollowTheRotationWhenTurnedFromScript)
{
    // The quarter turn from SetUp. A turn about y gives forward (sin, 0, cos) and right (cos, 0,
    // -sin), which at 90 degrees are (1, 0, 0) and (0, 0, -1).
    EXPECT_TRUE(Near(m_Turned->get_eulerAngles(), Vector3f(0.0f, 90.0f, 0.0f)));
    EXPECT_TRUE(Near(m_Turned->get_forward(), Vector3f(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(m_Turned->get_right(), Vector3f(0.0f, 0.0f, -1.0f)));
    EXPECT_TRUE(Near(m_Turned->get_up(), Vector3f(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(Near(m_Turned->get_forward(), m_Native->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))));

    m_Turned->Rotate(0.0f, -180.0f, 0.0f); // -90 in all: the angle is wrapped into [0, 360)
    EXPECT_TRUE(Near(m_Turned->get_eulerAngles(), Vector3f(0.0f, 270.0f, 0.0f)));
    // Without a parent the local and world angles are the same.
    EXPECT_TRUE(Near(m_Turned->get_localEulerAngles(), Vector3f(0.0f, 270.0f, 0.0f)));

    struct Case
    {
        const char* name;
        std::function<void(ScriptTransform&)> set;
        Vector3f forward;
        Vector3f right;
    };
    // Each setter replaces the rotation instead of adding to it, so no row builds on the one
    // before. Forward along -z takes 180 degrees, which sends right to (-1, 0, 0); right along +z
    // takes -90 degrees, which sends forward to (-1, 0, 0).
    const Case cases[] = {
        {"forward", [](ScriptTransform& t) { t.set_forward(Vector3{0.0f, 0.0f, -1.0f}); }, Vector3f(0.0f, 0.0f, -1.0f),
         Vector3f(-1.0f, 0.0f, 0.0f)},
        {"right", [](ScriptTransform& t) { t.set_right(Vector3{0.0f, 0.0f, 1.0f}); }, Vector3f(-1.0f, 0.0f, 0.0f),
         Vector3f(0.0f, 0.0f, 1.0f)},
        {"world Euler angles", [](ScriptTransform& t) { t.set_eulerAngles(Vector3{0.0f, 90.0f, 0.0f}); },
         Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f)},
        {"local Euler angles", [](ScriptTransform& t) { t.set_localEulerAngles(Vector3{0.0f, 180.0f, 0.0f}); },
         Vector3f(0.0f, 0.0f, -1.0f), Vector3f(-1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.set(*m_Turned);
        EXPECT_TRUE(Near(m_Turned->get_forward(), c.forward));
        EXPECT_TRUE(Near(m_Turned->get_right(), c.right));
        EXPECT_TRUE(Near(m_Turned->get_rotation(), m_Native->GetRotation()));
    }
}

// The Euler form and the form with an axis and an angle must agree: rows one and three of the
// table expect the same axes, and so do rows two and four.
TEST_F(ScriptTransformTurnedTest, RotateTurnsAboutOwnOrWorldAxesWhenTheFrameIsChosen)
{
    struct Case
    {
        const char* name;
        std::function<void(ScriptTransform&)> turn;
        Vector3f up;
        Vector3f forward;
    };
    // A quarter turn about x. About the transform's own x (world -z) the up axis tips to world +x and
    // the forward axis (world +x) to world -y; about the world's x the up axis tips to world +z and the
    // forward axis, lying along the turn axis, stays.
    const Case cases[] = {
        {"Euler, own axes", [](ScriptTransform& t) { t.Rotate(Vector3{90.0f, 0.0f, 0.0f}); }, Vector3f(1.0f, 0.0f, 0.0f),
         Vector3f(0.0f, -1.0f, 0.0f)},
        {"Euler, world axes", [](ScriptTransform& t) { t.Rotate(Vector3{90.0f, 0.0f, 0.0f}, QuarnEngine::Space::World); },
         Vector3f(0.0f, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {"axis, own axes", [](ScriptTransform& t) { t.Rotate(Vector3{1.0f, 0.0f, 0.0f}, 90.0f, QuarnEngine::Space::Self); },
         Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)},
        {"axis, world axes", [](ScriptTransform& t) { t.Rotate(Vector3{1.0f, 0.0f, 0.0f}, 90.0f, QuarnEngine::Space::World); },
         Vector3f(0.0f, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rotate adds to the present rotation, so each case starts again from the quarter turn
        // about y. It is set natively, because Rotate is what the test is about.
        m_Native->SetRotation(Quaternionf(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2));
        m_Native->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        c.turn(*m_Turned);
        EXPECT_TRUE(Near(m_Turned->get_up(), c.up));
        EXPECT_TRUE(Near(m_Turned->get_forward(), c.forward));
        EXPECT_TRUE(Near(m_Turned->get_position(), Vector3f(1.0f, 2.0f, 3.0f))); // turning never moves it
    }
}

TEST_F(ScriptTransformTurnedTest, RotateAroundOrbitsThePointWhenTheAngleIsNotZero)
{
    m_Native->SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    // Kept as read instead of written out as numbers, because the check after the zero angle is
    // that nothing changed.
    const Quaternion before = m_Turned->get_rotation();
    m_Turned->RotateAround(Vector3{1.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, 0.0f);
    EXPECT_TRUE(Near(m_Turned->get_position(), Vector3f(2.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(m_Turned->get_rotation(), Quaternionf(before.x, before.y, before.z, before.w)));

    // The offset from the centre is (2, 0, 0) - (1, 0, 0) = (1, 0, 0). A quarter turn about y
    // makes it (0, 0, -1), which puts the transform at (1, 0, -1), and its own 90 degrees grow to
    // 180.
    m_Turned->RotateAround(Vector3{1.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, 90.0f);
    EXPECT_TRUE(Near(m_Turned->get_position(), Vector3f(1.0f, 0.0f, -1.0f)));
    EXPECT_TRUE(Near(m_Turned->get_eulerAngles(), Vector3f(0.0f, 180.0f, 0.0f)));
    EXPECT_TRUE(Near(m_Turned->get_position(), m_Native->GetPosition()));
}

TEST_F(ScriptTransformTest, LookAtTurnsTheForwardAxisToTheTargetWhenTheTargetIsElsewhere)
{
    ::Transform* root = MakeGameObject("Looker").QueryTransform();
    Ref<ScriptTransform> looker = WrapperOf<ScriptTransform>(root);
    // The looker stands at the origin, so the direction to the target is plain +x.
    looker->LookAt(Vector3{5.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Near(looker->TransformDirection(Vector3{0.0f, 0.0f, 1.0f}), Vector3f(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(looker->get_rotation(), root->GetRotation()));

    // The target at the transform's own position gives no direction: the rotation stays.
    const Quaternion before = looker->get_rotation();
    // The up direction is given here, where the first call left it out.
    looker->LookAt(Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(Near(looker->get_rotation(), Quaternionf(before.x, before.y, before.z, before.w)));
}

TEST_F(ScriptTransformTest, HierarchyReadFromScriptIsTheNativeHierarchyWhenChildrenAreReparentedAndReordered)
{
    ::Transform* a = MakeGameObject("A", m_ParentNative).QueryTransform();
    ::Transform* b = MakeGameObject("B", m_ParentNative).QueryTransform();
    Ref<ScriptTransform> scriptA = WrapperOf<ScriptTransform>(a);

    // SetUp made Child first and A and B were added after it, so the sibling order starts as
    // Child, A, B.
    EXPECT_EQ(m_Parent->get_childCount(), 3);
    EXPECT_EQ(NameOf(m_Parent->GetChild(0)), "Child");
    EXPECT_EQ(NameOf(m_Parent->GetChild(2)), "B");
    EXPECT_EQ(NameOf(m_Child->get_parent()), "Parent");
    EXPECT_TRUE(m_Parent->get_parent().IsNull());
    EXPECT_EQ(NameOf(scriptA->get_root()), "Parent");
    EXPECT_EQ(m_Parent->get_root().Get(), m_Parent.Get()); // a root is its own root
    EXPECT_EQ(m_Parent->GetChild(0).Get(), m_Child.Get()); // one wrapper per native transform

    struct Case
    {
        int32_t index;
        const char* order;
    };
    // The cases run on from one another: each starts with the order the one before it left.
    // Indices outside the range are not an error, so both 100 and -1 mean the last place.
    const Case cases[] = {
        {0, "A Child B"},   // moved first
        {1, "Child A B"},   // back in the middle
        {100, "Child B A"}, // past the end: last
        {-1, "Child B A"},  // negative: last, where it already is
        {2, "Child B A"},   // where it stands: nothing moves
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        scriptA->SetSiblingIndex(c.index);
        std::string order;
        // Builds a string such as Child A B, with a space before each name but the first.
        for (int32_t i = 0; i < m_Parent->get_childCount(); ++i)
            order += (i > 0 ? " " : "") + NameOf(m_Parent->GetChild(i));
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(scriptA->GetSiblingIndex(), a->GetSiblingIndex());
    }
    // A stands last after the table, so this is a real move.
    scriptA->SetAsFirstSibling();
    EXPECT_EQ(a->GetSiblingIndex(), 0);
    EXPECT_EQ(m_Parent->GetSiblingIndex(), 0); // a root

    EXPECT_TRUE(scriptA->IsChildOf(m_Parent));
    EXPECT_TRUE(scriptA->IsChildOf(scriptA)); // itself counts
    EXPECT_FALSE(m_Parent->IsChildOf(scriptA));
    (void)b;
}

TEST_F(ScriptTransformTest, ReparentingFromScriptKeepsWorldOrLocalPlacementWhenAskedTo)
{
    ::Transform* other = MakeGameObject("Other").QueryTransform();
    other->SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    Ref<ScriptTransform> scriptOther = WrapperOf<ScriptTransform>(other);
    m_Child->set_localPosition(Vector3{1.0f, 0.0f, 0.0f}); // world (1, 2, 1)

    // The new parent sits at (10, 0, 0), unturned and unscaled, so keeping world x at 1 needs the
    // local x 1 - 10 = -9.
    m_Child->SetParent(scriptOther); // world placement stays
    EXPECT_EQ(m_ChildNative->GetParent(), other);
    EXPECT_TRUE(Near(m_Child->get_position(), Vector3f(1.0f, 2.0f, 1.0f)));
    EXPECT_TRUE(Near(m_Child->get_localPosition(), Vector3f(-9.0f, 2.0f, 1.0f)));

    // The kept numbers are now read in the parent's space, so the child does move in the world:
    // (-9, 2, 1) is scaled to (-18, 4, 2), turned to (2, 4, 18) and moved to (3, 6, 21).
    m_Child->SetParent(m_Parent, false); // local values stay
    EXPECT_EQ(m_ChildNative->GetParent(), m_ParentNative);
    EXPECT_TRUE(Near(m_Child->get_localPosition(), Vector3f(-9.0f, 2.0f, 1.0f)));

    m_Child->set_parent(nullptr); // a root, world placement kept
    EXPECT_EQ(m_ChildNative->GetParent(), nullptr);
    EXPECT_TRUE(m_Child->get_parent().IsNull());

    // A move below its own child is refused by the engine; the script sees no exception.
    m_Child->SetParent(m_Parent);
    // The child was put back under the parent just before, so this would close a loop. Both
    // parents are checked afterwards to show that the refusal left the hierarchy as it was.
    m_Parent->SetParent(m_Child);
    EXPECT_EQ(m_ParentNative->GetParent(), nullptr);
    EXPECT_EQ(m_ChildNative->GetParent(), m_ParentNative);
}

// The warning belongs to the property on a RectTransform; SetParent on the same object and the
// property on a plain transform stay silent. The move itself is done in spite of the warning.
TEST_F(ScriptTransformTest, ParentPropertyWarnsOnceWhenTheTransformIsARectTransform)
{
    GameObject& panel = MakeGameObject("Panel", nullptr, true);
    auto* rect = static_cast<::Transform*>(panel.QueryTransform());
    ASSERT_TRUE(rect->Is<RectTransform>());
    Ref<ScriptTransform> scriptRect = WrapperOf<ScriptTransform>(rect);
    ASSERT_TRUE(ScriptRuntime::Is<QuarnEngine::RectTransform>(scriptRect.GetObject()));
    // Away from the origin, so that a lost world placement would show after the move.
    rect->SetLocalPosition(Vector3f(4.0f, 0.0f, 0.0f));

    scriptRect->set_parent(m_Parent);
    EXPECT_EQ(rect->GetParent(), m_ParentNative);
    EXPECT_TRUE(Near(scriptRect->get_position(), Vector3f(4.0f, 0.0f, 0.0f))); // world placement kept
    // ASSERT and not EXPECT, because the lines below read the first entry.
    ASSERT_EQ(m_Log.GetEntries().size(), 1u);
    // Masks out the one flag of interest, since mode can carry others with it, as the next check
    // shows.
    EXPECT_EQ(m_Log.GetEntries()[0].mode & kModeWarning, kModeWarning);
    // Logged by script code (so a script log handler sees it), with the transform as context.
    EXPECT_EQ(m_Log.GetEntries()[0].mode & kLogFromScriptBinding, kLogFromScriptBinding);
    EXPECT_EQ(m_Log.GetEntries()[0].instanceID, rect->GetInstanceID());
    EXPECT_NE(m_Log.GetEntries()[0].message.find("SetParent(parent, false)"), core::string::npos);

    // Emptied so that the last check sees what the two calls below log and nothing older.
    m_Log.Clear();
    scriptRect->SetParent(nullptr); // the method does not warn
    m_Child->set_parent(nullptr);   // nor does the property on a plain transform
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(ScriptTransformTest, FindWalksChildPathsWhenNamesRepeat)
{
    // Two children named "Arm"; only the second has a "Hand".
    ::Transform* arm1 = MakeGameObject("Arm", m_ParentNative).QueryTransform();
    ::Transform* arm2 = MakeGameObject("Arm", m_ParentNative).QueryTransform();
    ::Transform* hand = MakeGameObject("Hand", arm2).QueryTransform();
    hand->GetGameObjectPtr()->SetActive(false); // inactive children are found too
    struct Case
    {
        const char* path;
        ::Transform* found;
    };
    // An empty path gives the transform itself. Arm gives the first of the two, yet Arm/Hand
    // reaches the one under the second, so the search goes on to the next Arm when the first has
    // no such child. Hand alone is not found, because a single name is looked for among the direct
    // children.
    const Case cases[] = {
        {"", m_ParentNative}, {"Arm", arm1}, {"Arm/Hand", hand}, {"Hand", nullptr}, {"Arm/Leg", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Ref<ScriptTransform> found = m_Parent->Find(System::String::FromUtf8(c.path));
        // Compares native pointers, as the two arms share a name and could not be told apart by
        // it. The empty reference is handled first, so that no pointer is read through it.
        EXPECT_EQ(found.IsNull() ? nullptr : static_cast<::Transform*>(found->GetCachedPtr()), c.found);
    }
    // Null is an error, unlike the empty path, which has an answer.
    const ScriptAPIFixtures::Raised raised = RaisedBy([&] { m_Parent->Find(nullptr); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
}

TEST_F(ScriptTransformTest, EnumeratorYieldsChildrenInSiblingOrderWhenWalkedAndSeesChildrenAddedOnTheWay)
{
    MakeGameObject("Second", m_ParentNative);
    MakeGameObject("Third", m_ParentNative);
    Ref<System::Collections::IEnumerator> walk = m_Parent->GetEnumerator();
    ASSERT_TRUE(ScriptRuntime::Is<System::Collections::IEnumerable>(m_Parent.GetObject()));

    // Before the first step Current is out of range.
    EXPECT_EQ(RaisedBy([&] { walk->GetCurrent(); }).message, "Transform child out of bounds");
    std::vector<std::string> seen;
    // GetCurrent has to be cast back to a transform before its name can be taken.
    while (walk->MoveNext())
        seen.push_back(NameOf(ScriptRuntime::Cast<ScriptTransform>(walk->GetCurrent())));
    EXPECT_EQ(seen, (std::vector<std::string>{"Child", "Second", "Third"}));
    // Stepping again at the end stays false; it does not wrap round to the first child.
    EXPECT_FALSE(walk->MoveNext());

    // Goes back to the place before the first child, so a step is needed before Current is read
    // again.
    walk->Reset();
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(NameOf(ScriptRuntime::Cast<ScriptTransform>(walk->GetCurrent())), "Child");
    ASSERT_TRUE(walk->MoveNext());
    // Now on Third, the last of three. A count fixed when the walk began would end it here.
    ASSERT_TRUE(walk->MoveNext());
    MakeGameObject("Fourth", m_ParentNative); // added while walking: the next step reads the count anew
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(NameOf(ScriptRuntime::Cast<ScriptTransform>(walk->GetCurrent())), "Fourth");
    EXPECT_FALSE(walk->MoveNext());
}

TEST_F(ScriptTransformTest, HasChangedFlagIsClearedPerTransformWhenScriptClearsIt)
{
    m_Parent->set_localPosition(Vector3{0.0f, 5.0f, 0.0f}); // moves the child too
    EXPECT_TRUE(m_Parent->get_hasChanged());
    EXPECT_TRUE(m_Child->get_hasChanged());
    // Clears the parent's flag alone; the child, moved by the same change, keeps its own until it
    // is cleared itself.
    m_Parent->set_hasChanged(false);
    EXPECT_FALSE(m_Parent->get_hasChanged());
    EXPECT_TRUE(m_Child->get_hasChanged());
    EXPECT_EQ(m_Child->get_hasChanged(), m_ChildNative->GetHasChanged());
    // With both flags down, moving the child raises its own and leaves the parent's: a change
    // passes down the hierarchy, not up.
    m_Child->set_hasChanged(false);
    m_Child->set_localPosition(Vector3{0.0f, 0.0f, 1.0f});
    EXPECT_FALSE(m_Parent->get_hasChanged());
    EXPECT_TRUE(m_Child->get_hasChanged());
}

TEST_F(ScriptTransformTest, BadArgumentsRaiseTheScriptExceptionsWhenGivenToTheNatives)
{
    // A null message means that the text is not checked, while an empty paramName means that the
    // exception must carry none.
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* className;
        const char* message;
        const char* paramName;
    };
    // The parent has one child, so 0 is the one valid index, and -1 and 1 lie just outside it on
    // either side.
    const Case cases[] = {
        {"child -1", [&] { m_Parent->GetChild(-1); }, "QuarnException", "Transform child out of bounds", ""},
        {"child at the count", [&] { m_Parent->GetChild(1); }, "QuarnException", "Transform child out of bounds", ""},
        {"child of a leaf", [&] { m_Child->GetChild(0); }, "QuarnException", "Transform child out of bounds", ""},
        {"null ancestor", [&] { m_Child->IsChildOf(nullptr); }, "ArgumentNullException", nullptr, "parent"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScriptAPIFixtures::Raised raised = RaisedBy(c.call);
        EXPECT_EQ(raised.className, c.className);
        if (c.message != nullptr)
        {
            EXPECT_EQ(raised.message, c.message);
        }
        EXPECT_EQ(raised.paramName, c.paramName);
    }
}

TEST_F(ScriptTransformTest, EveryMemberRaisesNullReferenceWhenTheTransformIsDestroyed)
{
    ::Transform* doomedNative = MakeGameObject("Doomed").QueryTransform();
    // The wrapper is fetched while the transform lives and is held by this reference, so the
    // script object is still there once the native one has gone.
    Ref<ScriptTransform> doomed = WrapperOf<ScriptTransform>(doomedNative);
    DestroyObjectHighLevel(doomedNative->GetGameObjectPtr());
    ASSERT_EQ(doomed->GetCachedPtr(), nullptr); // the engine cleared the wrapper's native pointer

    // Reads, writes, conversions, hierarchy, search and enumeration are each tried. The enumerator
    // entry counts as one call, so it does not say which of its two steps raises.
    const std::function<void()> calls[] = {
        [&] { doomed->get_position(); },
        [&] { doomed->set_localPosition(Vector3{}); },
        [&] { doomed->get_rotation(); },
        [&] { doomed->get_lossyScale(); },
        [&] { doomed->TransformPoint(Vector3{}); },
        [&] { doomed->get_parent(); },
        [&] { doomed->SetParent(m_Parent); },
        [&] { doomed->get_childCount(); },
        [&] { doomed->Find(System::String::FromUtf8("x")); },
        [&] { doomed->LookAt(Vector3{1.0f, 0.0f, 0.0f}); },
        [&] { doomed->get_hasChanged(); },
        [&] { doomed->GetEnumerator()->MoveNext(); },
    };
    int index = 0;
    for (const std::function<void()>& call : calls)
    {
        // The lambdas have no names, so the position in the list tells which call failed.
        SCOPED_TRACE(index++);
        const ScriptAPIFixtures::Raised raised = RaisedBy(call);
        EXPECT_EQ(raised.className, "NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
    // A destroyed parent reads as none: the child becomes a root, nothing is raised.
    m_Child->SetParent(doomed);
    EXPECT_EQ(m_ChildNative->GetParent(), nullptr);
    // As an ancestor argument a destroyed transform counts as null: the exception names parent, as
    // it does for a real null in the test of bad arguments.
    EXPECT_EQ(RaisedBy([&] { m_Child->IsChildOf(doomed); }).paramName, "parent");
}
} // namespace TransformScriptTests
