// Checking a candidate link before it is placed: length, crossing links, the level's ground, the link
// limit; and the nearest joint and link to a touch.
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"

#include <cmath>

namespace GameTests
{
using Brenvik::BridgeEditing;
using Brenvik::BridgeJoint;
using Brenvik::BridgeLink;
using Brenvik::BridgeStructure;
using Brenvik::LinkRefusal;
using QuarnEngine::Vector2;

namespace
{
// MakeLevel registers this number under the ground tag's name and Box puts it on objects; both
// must use the same one for a box to count as ground.
constexpr uint16_t kGroundTagNumber = 20000;

// Supplies a started bridge scene and static boxes to test candidates against. Points are in model
// units, the physics bodies in world units, which are half as long.
class BridgeValidationTest : public BridgeSceneFixture
{
public:
    // A static box of the level at the model point (world twice that), one world unit wide.
    Ref<Brenvik::FarseerBoxCollider> Box(Vector2 model, bool ground)
    {
        // A box at model (10, 0) has its body at world (20, 0). Being one world unit wide, it
        // reaches only a quarter of a model unit to each side of its centre.
        Ref<Brenvik::FarseerRigidbody> body = MakeBody("level box", 2.0f * model.x, 2.0f * model.y, 0);
        Ref<QuarnEngine::GameObject> object = body->get_gameObject();
        // Inactive while it is tagged and given its collider, so the collider wakes with the tag
        // already in place.
        object->SetActive(false);
        if (ground)
            static_cast<::GameObject*>(object->GetCachedPtr())->SetTag(kGroundTagNumber);
        Ref<Brenvik::FarseerBoxCollider> box = object->AddComponent<Brenvik::FarseerBoxCollider>();
        object->SetActive(true);
        return box;
    }

    void MakeLevel()
    {
        // Registered before the scene is built, so the ground tag's name is known by the time
        // anything in the scene wakes.
        m_Tags->RegisterTag(kGroundTagNumber, Brenvik::LevelNames::kGroundTag);
        MakeBridgeScene();
        StartWorld();
    }
};
} // namespace

// Expects 0 for an accepted candidate, 1 for a refused length and 5 for a crossing with a link or
// the ground.
TEST_F(BridgeValidationTest, CandidatesGetTheirResultCodeByLengthCrossingAndGround)
{
    MakeLevel();
    Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{4, 0});
    Link(Brenvik::LinkType::Road, Vector2{1, 5},
         Vector2{1, 5}); // degenerate: both ends on one joint (logged as zero length)
    Box(Vector2{10, 0}, true);
    Box(Vector2{10, 4}, false); // not the level's ground
    struct Case
    {
        int32_t type;
        Vector2 a, b;
        int32_t result;
    };
    // The length rows sit on both sides of the limits: 0.48 is too short and 0.49 is enough, while
    // type 2 may reach 4.01 but not 4.02. (1, 0)-(3, 0.1) runs almost along the first road and is
    // refused, whereas (0, 0)-(0, 2) leaves its end at a right angle and passes. (0, 5)-(2, 5)
    // runs through the degenerate link, which blocks nothing. Near the ground box, direction does
    // not matter and starting inside it counts as crossing; one model unit higher, at y = 1, the
    // candidate clears it.
    const Case cases[] = {
        {2, {0, 2}, {0.48f, 2}, 1},  {2, {0, 2}, {4.01f, 2}, 0}, {2, {0, 2}, {4.02f, 2}, 1}, {3, {0, 2}, {19, 2}, 0},
        {3, {0, 2}, {20.02f, 2}, 1}, {1, {0, 2}, {0.49f, 2}, 0}, {2, {1, 0}, {3, 0.1f}, 5},  {2, {4, 0}, {0, 0}, 5},
        {2, {0, 0}, {0, 2}, 0},      {2, {0, 5}, {2, 5}, 0},     {2, {9, 0}, {11, 0}, 5},    {2, {11, 0}, {9, 0}, 5},
        {2, {10, 0}, {12, 0}, 5},    {2, {12, 0}, {10, 0}, 5},   {2, {9, 4}, {11, 4}, 0},    {2, {9, 1}, {11, 1}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " (" << c.a.x << "," << c.a.y << ")-(" << c.b.x << "," << c.b.y
                                        << ")");
        // The refusal's number is the one a release reports.
        EXPECT_EQ(static_cast<int32_t>(m_Controller->Editing().ValidateLink(Brenvik::LinkTypes::FromKind(c.type),
                                                                            Ref<BridgeLink>(), false, c.a, c.b)),
                  c.result);
    }
    // The same candidate got 5 in the table because of this very link.
    Ref<BridgeLink> existing = (*m_Controller->links)[0];
    EXPECT_EQ(
        m_Controller->Editing().ValidateLink(Brenvik::LinkType::Road, existing, false, Vector2{1, 0}, Vector2{3, 0.1f}),
        LinkRefusal::None)
        << "the link being replaced does not block";
}

// The walk over the links passes over some without asking them (boxes beyond the crossing distance,
// links clearly farther from parallel than the angle limit); every candidate still gets the code that
// asking every link gives. Candidates sweep through the angle limit from the links' ends and from
// beside them, within and beyond the crossing distance.
TEST_F(BridgeValidationTest, CandidatesGetTheCodeEveryLinksOwnCrossingTestGives)
{
    MakeLevel();
    // Four directions, about 0, 56, 90 and -18 degrees, so the angle test is not only tried along
    // an axis. Each link is shorter than the road limit of about 4.
    const Vector2 ends[][2] = {{{0, 0}, {4, 0}}, {{6, 0}, {8, 3}}, {{2, 4}, {2, 7}}, {{4, 5}, {7, 4}}};
    for (const auto& end : ends)
        Link(Brenvik::LinkType::Road, end[0], end[1]);
    // The reference answer: asks each link in turn and skips none for distance or angle. The order
    // is part of the result, since the first refusal wins: length, links, level, then the limit.
    const auto answer = [&](Vector2 a, Vector2 b) {
        const float length = (b - a).get_magnitude();
        if (length < 0.49f || !m_Controller->Editing().IsWithinLength(Brenvik::LinkType::Road, length))
            return LinkRefusal::BadLength;
        for (int32_t i = 0; i < m_Controller->links->Count(); ++i)
        {
            Ref<BridgeLink> link = (*m_Controller->links)[i];
            // A link with both joints on one point has no direction to compare and must not block,
            // like the one at (1, 5) in the test above.
            if (!BridgeStructure::PointsCoincide(link->GetJoint(0)->GetPosition(), link->GetJoint(1)->GetPosition()) &&
                link->CrossesLink(a, b))
                return LinkRefusal::Crosses;
        }
        if (BridgeEditing::SegmentCrossesLevel(a, b))
            return LinkRefusal::Crosses;
        return m_Controller->Editing().LinkLimitReached() ? LinkRefusal::LimitReached : LinkRefusal::None;
    };
    int32_t crossing = 0;
    int32_t checked = 0;
    for (const auto& end : ends)
    {
        const Vector2 along = (end[1] - end[0]).get_normalized();
        // The link's direction turned by a quarter; it has unit length, so the factors below are
        // distances in model units.
        const Vector2 across{-along.y, along.x};
        // For the link (0, 0)-(4, 0) these are both ends, then (2, 0.2), (1.2, 0.34) and (2.4,
        // -0.36) beside it, and (4.3, 0) just past its end.
        const Vector2 starts[] = {end[0], end[1], end[0] + (end[1] - end[0]) * 0.5f + across * 0.2f,
                                  end[0] + (end[1] - end[0]) * 0.3f + across * 0.34f,
                                  end[0] + (end[1] - end[0]) * 0.6f - across * 0.36f, end[1] + along * 0.3f};
        for (const Vector2 start : starts)
            for (float degrees = -14.0f; degrees <= 14.0f; degrees += 0.25f)
                for (const float length : {-2.5f, 1.0f, 3.0f})
                {
                    const float radians = degrees * 0.017453292f;
                    const Vector2 direction = along * std::cos(radians) + across * std::sin(radians);
                    // The length -2.5 runs backwards from the start, so candidates pointing
                    // against the link are covered too. All three lengths are valid for a road, so
                    // a length refusal never hides the crossing result.
                    const Vector2 stop = start + direction * length;
                    const LinkRefusal expected = answer(start, stop);
                    crossing += expected == LinkRefusal::Crosses;
                    ++checked;
                    // Stops at the first mismatch; one wrong limit could otherwise report hundreds
                    // of failures.
                    ASSERT_EQ(m_Controller->Editing().ValidateLink(Brenvik::LinkType::Road, Ref<BridgeLink>(), false,
                                                                   start, stop),
                              expected)
                        << "(" << start.x << "," << start.y << ")-(" << stop.x << "," << stop.y << ") at " << degrees;
                }
    }
    // Four links, six starts, 113 angles and three lengths make 8136 candidates, so more than 813
    // must cross. Without this, the comparison could pass on candidates that hardly ever come near
    // a link.
    EXPECT_GT(crossing, checked / 10) << "the sweep reaches the crossing tests";
}

// Both calls check the same candidate, which lies on the preview link; only the third argument
// differs.
TEST_F(BridgeValidationTest, PreviewLinksBlockOnlyWhenIncluded)
{
    MakeLevel();
    m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                        .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                        .pointA = Vector2{0, 0},
                                        .pointB = Vector2{4, 0},
                                        .preview = true,
                                        .takeMode = true});
    EXPECT_EQ(m_Controller->Editing().ValidateLink(Brenvik::LinkType::Road, Ref<BridgeLink>(), false, Vector2{1, 0},
                                                   Vector2{3, 0}),
              LinkRefusal::None);
    EXPECT_EQ(m_Controller->Editing().ValidateLink(Brenvik::LinkType::Road, Ref<BridgeLink>(), true, Vector2{1, 0},
                                                   Vector2{3, 0}),
              LinkRefusal::Crosses);
}

TEST_F(BridgeValidationTest, LinkLimitCountsOneLessWhileAJointMoves)
{
    MakeLevel();
    // With one link placed a second still fits; with two the limit is reached. The candidate at y
    // = 3 is clear of both roads, so nothing but the limit can refuse it.
    m_Controller->maxLinkCount = 2;
    Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
    EXPECT_EQ(m_Controller->Editing().ValidateLink(Brenvik::LinkType::Road, Ref<BridgeLink>(), false, Vector2{0, 3},
                                                   Vector2{2, 3}),
              LinkRefusal::None);
    Link(Brenvik::LinkType::Road, Vector2{2, 0}, Vector2{4, 0});
    EXPECT_EQ(m_Controller->Editing().ValidateLink(Brenvik::LinkType::Road, Ref<BridgeLink>(), false, Vector2{0, 3},
                                                   Vector2{2, 3}),
              LinkRefusal::LimitReached);
    // The mode is not handed to the controller here. While it is active, the two links count as
    // one and a candidate fits again; switching it off brings the refusal back, so the active
    // state decides and not the component's existence.
    Ref<Brenvik::SelectionMode> mode = Make("selection")->AddComponent<Brenvik::SelectionMode>();
    mode->set_Active(true);
    EXPECT_EQ(m_Controller->Editing().ValidateLink(Brenvik::LinkType::Road, Ref<BridgeLink>(), false, Vector2{0, 3},
                                                   Vector2{2, 3}),
              LinkRefusal::None);
    mode->set_Active(false);
    EXPECT_EQ(m_Controller->Editing().ValidateLink(Brenvik::LinkType::Road, Ref<BridgeLink>(), false, Vector2{0, 3},
                                                   Vector2{2, 3}),
              LinkRefusal::LimitReached);
}

TEST_F(BridgeValidationTest, NearestJointAndLinkKeepTheFirstOfEqualDistancesWithinTheLimit)
{
    MakeLevel();
    Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
    Link(Brenvik::LinkType::Road, Vector2{4, 0}, Vector2{4, 2});
    Vector2 at{};
    // The joints (0, 0) and (2, 0) are both exactly 1 away.
    Ref<BridgeJoint> joint = m_Controller->Structure().FindNearestJoint(Vector2{1, 0}, 0.0f, at);
    ASSERT_TRUE(joint);
    EXPECT_EQ(at, (Vector2{0, 0})) << "a tie keeps the first joint";
    // The nearest joint to (9, 9) is (4, 2), about 8.6 away: found without a limit, missed with a
    // limit of 1. After a miss the output point is expected to be (0, 0), not the joint that was
    // too far.
    EXPECT_TRUE(m_Controller->Structure().FindNearestJoint(Vector2{9, 9}, 0.0f, at)) << "no limit at 0";
    EXPECT_FALSE(m_Controller->Structure().FindNearestJoint(Vector2{9, 9}, 1.0f, at));
    EXPECT_EQ(at, (Vector2{0, 0}));

    // The upright link is 0.5 away at (4, 1), a point between its joints; the flat one is about
    // 1.8 away at its end (2, 0).
    Ref<BridgeLink> link = m_Controller->Structure().FindNearestLink(Vector2{3.5f, 1}, 0.0f, at);
    ASSERT_TRUE(link);
    EXPECT_EQ(link.Get(), (*m_Controller->links)[1].Get());
    EXPECT_EQ(at, (Vector2{4, 1}));
    // The links are 3 and about 3.16 away, both beyond 2.5.
    EXPECT_FALSE(m_Controller->Structure().FindNearestLink(Vector2{1, 3}, 2.5f, at));

    // A segment of no length gives its single point, where a projection would divide by zero. The
    // other two points project outside the segment, at x = -3 and x = 5, and are held to the
    // nearer end.
    EXPECT_EQ(BridgeStructure::ClosestPointOnSegment(Vector2{1, 1}, Vector2{1, 1}, Vector2{5, 5}), (Vector2{1, 1}));
    EXPECT_EQ(BridgeStructure::ClosestPointOnSegment(Vector2{0, 0}, Vector2{2, 0}, Vector2{-3, 1}), (Vector2{0, 0}));
    EXPECT_EQ(BridgeStructure::ClosestPointOnSegment(Vector2{0, 0}, Vector2{2, 0}, Vector2{5, 1}), (Vector2{2, 0}));
}
} // namespace GameTests
