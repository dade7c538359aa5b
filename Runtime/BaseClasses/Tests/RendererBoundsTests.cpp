/*
 * Checks the local and world boxes reported for a renderer. A test fills the file-level matrix and
 * boxes, the bounds call reads them through ReadInfo, and s_Updates counts those reads. The matrix
 * and boxes keep their values from one test to the next, so a test sets the ones it depends on.
 */
#include "Runtime/BaseClasses/RendererBounds.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace RendererBoundsTestsLocal
{
// A recorder component stands in for the renderer: its transform information is set per test.
Matrix4x4f s_LocalToWorld;
AABB s_LocalBounds;
AABB s_WorldBounds;
int s_Updates = 0;

void ReadInfo(Component&, Matrix4x4f& localToWorld, AABB& localBounds, AABB& worldBounds)
{
    ++s_Updates;
    localToWorld = s_LocalToWorld;
    localBounds = s_LocalBounds;
    worldBounds = s_WorldBounds;
}

class RendererBoundsTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Makes a RecorderComponent count as the renderer when a game object is searched for one.
        m_Source.rendererType = RecorderComponent::GetTypeStatic();
        m_Source.getTransformInfo = &ReadInfo;
        SetRendererBoundsSource(&m_Source);
        s_Updates = 0;
    }
    void TearDown() override
    {
        // The source is a member of this fixture and was installed by pointer, so it has to be
        // withdrawn before the fixture goes.
        SetRendererBoundsSource(nullptr);
        ObjectModelTest::TearDown();
    }
    RendererBoundsSource m_Source;
};

bool Near(const Vector3f& a, const Vector3f& b)
{
    return CompareApproximately(a, b, 1e-4f);
}
} // namespace RendererBoundsTestsLocal

using RendererBoundsTestsLocal::RendererBoundsTest;

TEST_F(RendererBoundsTest, NoRendererGivesFalseAndTheZeroBox)
{
    GameObject* go = MakeGameObject("Plain");
    // Starts as a non-zero box, so equality with AABB() below proves that the failing call wrote
    // to it.
    AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(GetRendererLocalBounds(*go, box));
    EXPECT_EQ(box, AABB());
    EXPECT_EQ(GetRendererWorldBoundsOrZero(nullptr), AABB());
    EXPECT_FALSE(GetRendererLocalBoundsOf(nullptr, box));
}

TEST_F(RendererBoundsTest, ZeroExtentsGiveFalseAndTheZeroBoxWhateverTheCentre)
{
    GameObject* go = MakeGameObject("Flat");
    Add<RecorderComponent>(*go, "renderer");
    // Only the extents are zero. The centre is not, so a call that copied the box through would be
    // caught.
    RendererBoundsTestsLocal::s_LocalBounds = AABB(Vector3f(4, 5, 6), Vector3f());
    AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(GetRendererLocalBounds(*go, box));
    EXPECT_EQ(box, AABB());
    EXPECT_EQ(RendererBoundsTestsLocal::s_Updates, 1) << "the transform information is brought up to date";
}

TEST_F(RendererBoundsTest, LocalBoundsComeBackUnchangedWhenTheRendererFollowsItsTransform)
{
    GameObject* go = MakeGameObject("Rotated");
    RecorderComponent* renderer = Add<RecorderComponent>(*go, "renderer");
    Transform* transform = go->QueryTransform();
    transform->SetLocalPosition(Vector3f(3, -2, 7));
    const float half = 0.5f;
    // Half of one radian in sine and cosine gives a turn of one radian about the Y axis.
    transform->SetLocalRotation(Quaternionf(0, std::sin(half), 0, std::cos(half)));
    transform->SetLocalScale(Vector3f(2, 0.5f, 3));
    // The renderer's matrix equals its transform's, so going from the one space to the other
    // cancels out and the local box must return as it was set, even under rotation and uneven
    // scale.
    RendererBoundsTestsLocal::s_LocalToWorld = transform->GetLocalToWorldMatrix();
    RendererBoundsTestsLocal::s_LocalBounds = AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.25f, 2));
    // Unrelated to the local box on purpose: getting it back shows the world bounds are taken from
    // the source and not computed from the local ones.
    RendererBoundsTestsLocal::s_WorldBounds = AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1));

    AABB box;
    ASSERT_TRUE(GetRendererLocalBounds(*go, box));
    // Compared with a tolerance, since matrix arithmetic may round; the world box below is
    // compared exactly.
    EXPECT_TRUE(RendererBoundsTestsLocal::Near(box.m_Center, Vector3f(1, 2, 3)));
    EXPECT_TRUE(RendererBoundsTestsLocal::Near(box.m_Extent, Vector3f(0.5f, 0.25f, 2)));
    EXPECT_EQ(GetRendererWorldBoundsOrZero(renderer), RendererBoundsTestsLocal::s_WorldBounds);
}
