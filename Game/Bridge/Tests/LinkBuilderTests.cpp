// The link builder: the preview while dragging, placing on release (one undo group, chains), the reach of
// a long drag, invalid releases, the link type cycle and grouped deletion.
#include "Game/Bridge/JointMove.h"
#include "Game/Bridge/LinkStressTint.h"
#include "Game/Bridge/Tests/LinkBuilderFixture.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/BridgeData/LinkTypeCounter.h"
#include "Game/Tests/TypedEnumChecks.h"

#include <type_traits>

namespace GameTests
{
using Brenvik::BridgeController;
using Brenvik::BridgeJoint;
using Brenvik::BridgeLink;
using Brenvik::LinkBuilder;
using Brenvik::LinkType;
using KolvaneProtocolBuffersModel::SegmentMode;
using QuarnEngine::Vector2;
namespace LinkTypes = Brenvik::LinkTypes;

// Link types and segment modes are passed and kept by name: a bare number neither converts nor compares,
// and the numbers stay the ones the bridge file stores as a segment's kind and mode.
static_assert(TypedEnum<LinkType> && TypedEnum<SegmentMode>);
static_assert(LinkTypes::ToKind(LinkType::None) == 0 && LinkTypes::ToKind(LinkType::Beam) == 1 &&
              LinkTypes::ToKind(LinkType::Road) == 2 && LinkTypes::ToKind(LinkType::Rope) == 3);
static_assert(static_cast<int32_t>(SegmentMode::NotSet) == 0 && static_cast<int32_t>(SegmentMode::Drivable) == 1 &&
              static_cast<int32_t>(SegmentMode::NotDrivable) == 2);
static_assert(std::is_same_v<decltype(BridgeLink::LinkType), LinkType>);
static_assert(std::is_same_v<decltype(std::declval<LinkBuilder&>().GetLinkType()), LinkType>);
static_assert(std::is_same_v<decltype(std::declval<LinkBuilder&>().GetPreviousLinkType()), LinkType>);
static_assert(std::is_same_v<decltype(LinkBuilder::linkType), LinkType>);
// The trait asks whether the call would compile with a plain int32_t. Giving the parameter an
// integer type would make it true and stop the build here, before a test runs.
static_assert(!std::is_invocable_v<decltype(&LinkBuilder::SetLinkType), LinkBuilder&, int32_t>);
static_assert(TypedEnum<Brenvik::LinkBuildMode>);
static_assert(std::is_same_v<decltype(std::declval<LinkBuilder&>().GetMode()), Brenvik::LinkBuildMode>);
static_assert(!std::is_invocable_v<decltype(&LinkBuilder::SetMode), LinkBuilder&, int32_t>);
static_assert(std::is_same_v<decltype(LinkBuilder::LinkTypeChanged), ScriptRuntime::Ref<System::Action<LinkType>>>);
static_assert(std::is_same_v<decltype(std::declval<Brenvik::LinkStressTint&>().get_LinkType()), LinkType>);
static_assert(std::is_same_v<decltype(Brenvik::LinkInfo::type), LinkType>);
static_assert(std::is_same_v<decltype(Brenvik::UndoRecord::linkType), LinkType>);
static_assert(std::is_same_v<decltype(Brenvik::UndoRecord::segmentMode), SegmentMode>);
static_assert(!std::is_invocable_v<decltype(&Brenvik::LinkTypeCounter::Get), Brenvik::LinkTypeCounter&, int32_t>);
static_assert(!std::is_invocable_v<decltype(&BridgeController::GetMaxLength), BridgeController&, int32_t>);
static_assert(!std::is_invocable_v<decltype(&BridgeLink::Initialize), BridgeLink&, int32_t, Brenvik::Ref<BridgeJoint>,
                                   Brenvik::Ref<BridgeJoint>, int32_t, bool, bool>);
// Rope is buildable but not rigid, and None is neither, so the two predicates can't stand in for
// each other.
static_assert(LinkTypes::IsRigid(LinkType::Beam) && LinkTypes::IsRigid(LinkType::Road) &&
              !LinkTypes::IsRigid(LinkType::Rope) && !LinkTypes::IsRigid(LinkType::None));
static_assert(!LinkTypes::IsBuildable(LinkType::None) && LinkTypes::IsBuildable(LinkType::Rope));

namespace
{
using LinkBuilderTest = LinkBuilderFixture;

// The two model points of the first preview link, lower x first.
std::pair<Vector2, Vector2> PreviewEnds(BridgeController& controller)
{
    // Index 0 has to exist, so a caller checks the preview count before it asks for the ends.
    Ref<BridgeLink> link = (*controller.previewLinks)[0];
    return {link->GetJoint(0)->GetPosition(), link->GetJoint(1)->GetPosition()};
}
} // namespace

TEST_F(LinkBuilderTest, DragShowsOnePreviewLinkRebuiltAtEachGridStep)
{
    MakeBuilderScene();
    ASSERT_EQ(m_Builder->GetLinkType(), LinkType::Road);
    Ref<BridgeJoint> start = Joint(Vector2{0, 0});
    m_Builder->BeginDrag(start);
    m_Builder->EnterDragMode();
    ASSERT_TRUE(m_Builder->IsDragging());
    EXPECT_EQ(m_Controller->previewLinks->Count(), 0) << "no preview while the end is at the start";
    // The ends lie to the right of the start, so the start is the first point in each step. Halves
    // are exact in a float, which is why the positions can be compared with plain equality.
    for (const Vector2 end : {Vector2{1, 0}, Vector2{1.5f, 0.5f}, Vector2{2, 1}})
    {
        SCOPED_TRACE(end.x);
        m_Builder->SetEnd(end);
        ASSERT_EQ(m_Controller->previewLinks->Count(), 1);
        EXPECT_EQ(PreviewEnds(*m_Controller).first, (Vector2{0, 0}));
        EXPECT_EQ(PreviewEnds(*m_Controller).second, end);
        EXPECT_EQ(m_Builder->GetEndJoint()->GetPosition(), end);
        EXPECT_EQ(m_Controller->previewJoints->Count(), 1) << "only the end is a preview joint";
    }
    // The preview has its own lists: after three shown links the real structure still counts none.
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
    // The drag is still open here. The reset has to both return the builder to Idle and empty the
    // preview, without a call to EndDrag.
    m_Controller->BridgeReset->Invoke();
    EXPECT_EQ(m_Builder->GetMode(), Brenvik::LinkBuildMode::Idle) << "a bridge reset ends the drag";
    EXPECT_EQ(m_Controller->previewLinks->Count(), 0);
}

namespace
{
// What a drag update leaves shown: the preview link (ends, decisions, placement, body, weight), the joint
// masses it changes and the candidates.
struct ShownPreview
{
    Vector2 first, second;
    bool drivable = false, valid = false;
    QuarnEngine::Vector3 position, scale;
    QuarnEngine::Quaternion rotation;
    Vector2 bodyPosition;
    float bodyAngle = 0.0f, weight = 0.0f, startMass = 0.0f, endMass = 0.0f;
    int32_t previewJoints = 0, candidates = 0;
    // The defaulted comparison is exact for the plain floats too: a moved preview has to arrive at
    // the same values as a fresh one, without drift from the steps in between.
    bool operator==(const ShownPreview&) const = default;
};

ShownPreview Shown(BridgeController& controller, LinkBuilder& builder, BridgeJoint& start)
{
    // Reads the first preview link and the builder's end joint without checks, so it is called
    // only while a drag shows a link.
    Ref<BridgeLink> link = (*controller.previewLinks)[0];
    Ref<QuarnEngine::Transform> at = link->get_transform();
    return {link->GetJoint(0)->GetPosition(),
            link->GetJoint(1)->GetPosition(),
            link->IsDrivable,
            link->get_IsValid(),
            at->get_position(),
            at->get_localScale(),
            at->get_rotation(),
            link->body->get_position(),
            link->body->get_rotation(),
            link->get_Weight(),
            start.GetMass(),
            builder.GetEndJoint()->GetMass(),
            controller.previewJoints->Count(),
            builder.endCandidates->Count()};
}
} // namespace

// A drag update from a real joint moves the shown link where it can rather than making it again: each
// step leaves what a drag made afresh to the same end leaves, whether the link was moved (to the other
// side of the start, onto a slope that is no longer drivable, back) or made again (onto a real joint).
TEST_F(LinkBuilderTest, AMovedPreviewIsTheOneADragStraightThereShows)
{
    // Links with a deck, in a physics world: the bodies and fixtures move or are made again too.
    MakeBuilderScene([](BridgeController& controller)
                     { controller.linkPrefabs->Data()[0]->AddComponent<Brenvik::FarseerBoxCollider>(); });
    // The collider was added to the prefab by the configure callback, ahead of the links made
    // below, so that they are created with a deck for the world to hold.
    StartWorld();
    Ref<BridgeJoint> start = Joint(Vector2{0, 0});
    Joint(Vector2{3, 0});
    // A drivable road at the start: the bend to it decides whether a new road is drivable.
    ASSERT_TRUE(m_Controller->Editing().CreateLink({.pointA = Vector2{0, 0}, .pointB = Vector2{-1, 0}})->IsDrivable);
    // Neighbours in this list form the moves under test: (1, 1.5) to (-1, 1) crosses to the other
    // side of the start, and (3, 0) is the real joint made above, so the steps to and from it
    // change between a preview end and a real one.
    const Vector2 ends[] = {{1, 0}, {2, 0.5f}, {1, 1.5f}, {-1, 1}, {-1.5f, -0.5f}, {3, 0}, {2, 1}, {0.5f, -1}};
    for (size_t i = 1; i < std::size(ends); ++i)
    {
        SCOPED_TRACE(testing::Message() << ends[i].x << "," << ends[i].y);
        // Each call ends the drag before it and starts anew from the same joint, so nothing but
        // the list of points differs between two calls. On the first call there is no drag to end.
        const auto dragTo = [&](std::initializer_list<Vector2> points)
        {
            m_Builder->EndDrag();
            m_Builder->BeginDrag(start);
            m_Builder->EnterDragMode();
            for (const Vector2 point : points)
                m_Builder->SetEnd(point);
            // An EXPECT and not an ASSERT, since ASSERT returns without a value and this lambda
            // has to return one.
            EXPECT_EQ(m_Controller->previewLinks->Count(), 1);
            return Shown(*m_Controller, *m_Builder, *start);
        };
        // For i = 1 the moved preview goes through (1, 0) to (2, 0.5), while the fresh one goes to
        // (2, 0.5) at once.
        const ShownPreview moved = dragTo({ends[i - 1], ends[i]});
        const ShownPreview fresh = dragTo({ends[i]});
        EXPECT_TRUE(moved == fresh);
        // The link's joints are ordered by x, so for an end left of the start, such as (-1, 1),
        // the end is the first point and the start the second. This accepts either place, and also
        // shows that the drag really reached the end.
        EXPECT_EQ(moved.second == ends[i] ? moved.second : moved.first, ends[i]);
    }
    m_Builder->EndDrag();
    EXPECT_EQ(m_Controller->previewLinks->Count(), 0);
    EXPECT_EQ(m_Controller->previewJoints->Count(), 0);
    // Half of a link's weight rests on each of its joints. The one real link is the road to (-1,
    // 0), so any share left over from a preview link would show up as extra mass here.
    EXPECT_FLOAT_EQ(start->GetMass(), m_Controller->jointMass + (*m_Controller->links)[0]->get_Weight() * 0.5f)
        << "the moves leave the start joint only its own link's mass";
}

TEST_F(LinkBuilderTest, ReleasePlacesTheLinkInOneUndoGroup)
{
    MakeBuilderScene();
    int placed = 0;
    m_Builder->add_LinksPlaced(System::Action<>::FromLambda([&] { ++placed; }));
    m_Builder->BeginDrag(Joint(Vector2{0, 0}));
    m_Builder->EnterDragMode();
    m_Builder->SetEnd(Vector2{1, 0});
    // The release point decides, not the last SetEnd: the end was at (1, 0), but a finger lifted
    // at (2.1, 0.1), which is screen point (736, 416), places the link to (2, 0).
    Ref<BridgeJoint> end = m_Builder->CommitDrag(nullptr, false, ScreenOf(Vector2{2.1f, 0.1f}));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->GetPosition(), (Vector2{2, 0})) << "the finger snaps to the grid";
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 1);
    EXPECT_EQ(m_Controller->previewLinks->Count(), 0);
    EXPECT_EQ(m_Builder->GetMode(), Brenvik::LinkBuildMode::Idle);
    EXPECT_EQ(placed, 1);
    // The start joint made by Joint adds no step of its own, so the one step counted is the
    // release.
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 1);
    m_Controller->Editing().Undo();
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
}

TEST_F(LinkBuilderTest, LongRoadDragEndsOnTheBestGridPointWithinReach)
{
    MakeBuilderScene();
    struct Case
    {
        Vector2 finger, end;
    };
    // A road reaches 4 units, and the chosen point isn't simply the one nearest the finger. For
    // (6, 1), the point (4, 0) is in reach and 2.24 from the finger, yet (3.5, 0.5) is expected:
    // it is 2.55 away but lies closer to the direction of the drag. In the same way (3, 3), 4.24
    // long, comes back along the diagonal to (2.5, 2.5).
    const Case cases[] = {{{6, 0}, {4, 0}}, {{3, 3}, {2.5f, 2.5f}}, {{6, 1}, {3.5f, 0.5f}}, {{0, -7}, {0, -4}}};
    Ref<BridgeJoint> start = Joint(Vector2{0, 0});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.finger.x << "," << c.finger.y);
        m_Builder->BeginDrag(start);
        m_Builder->EnterDragMode();
        m_Builder->SetEnd(c.finger);
        EXPECT_EQ(m_Builder->GetEndPoint(), c.end);
        ASSERT_EQ(m_Controller->previewLinks->Count(), 1);
        // The start joint is shared by the cases, so each drag is closed before the next one
        // begins.
        m_Builder->EndDrag();
    }
}

TEST_F(LinkBuilderTest, ReleaseAtTheStartReportsCodeOneAndPlacesNothing)
{
    MakeBuilderScene();
    Ref<BridgeJoint> start = Joint(Vector2{1, 1});
    m_Builder->BeginDrag(start);
    m_Builder->EnterDragMode();
    // The end first leaves the start, so that a preview exists and the release has to discard it
    // rather than find nothing to do.
    m_Builder->SetEnd(Vector2{2, 1});
    // Starts as None, so a callback that is never called can't pass for a reported refusal.
    Brenvik::LinkRefusal reported = Brenvik::LinkRefusal::None;
    Ref<BridgeJoint> reportedStart;
    Ref<BridgeJoint> reportedPick;
    auto callback = LinkBuilder::ReleaseCallback::FromLambda(
        [&](Ref<BridgeJoint> from, Ref<BridgeJoint> picked, Brenvik::LinkRefusal refusal)
        {
            reportedStart = from;
            reportedPick = picked;
            reported = refusal;
        });
    EXPECT_FALSE(m_Builder->CommitDrag(callback, true, ScreenOf(Vector2{1, 1})));
    EXPECT_EQ(reported, Brenvik::LinkRefusal::BadLength);
    EXPECT_EQ(reportedStart.Get(), start.Get());
    // The release lies on the start joint, so the joint picked under the finger is the start
    // itself.
    EXPECT_EQ(reportedPick.Get(), start.Get());
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 0);
}

TEST_F(LinkBuilderTest, ChainLinksFollowTheMainLinkUntilTheFirstInvalidOne)
{
    // The limit of 3 is filled by the beam below, the main link and one chain link.
    MakeBuilderScene([](BridgeController& controller) { controller.maxLinkCount = 3; });
    Ref<BridgeJoint> start = Joint(Vector2{0, 0});
    Link(Brenvik::LinkType::Beam, Vector2{3, 2}, Vector2{5, 2});
    m_Builder->BeginDrag(start);
    m_Builder->EnterDragMode();
    m_Builder->SetEnd(Vector2{4, 0});
    // Candidates are measured from the dragged end, not the start: (5, 2) is 5.39 from the start,
    // out of a road's reach, but 2.24 from (4, 0).
    ASSERT_TRUE(m_Builder->IsEndCandidate(m_Controller->Structure().FindRealJointAt(Vector2{3, 2})));
    ASSERT_TRUE(m_Builder->IsEndCandidate(m_Controller->Structure().FindRealJointAt(Vector2{5, 2})));
    ASSERT_TRUE(m_Builder->CommitDrag(nullptr, true, ScreenOf(Vector2{4, 0})));
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 3) << "main link, one chain link, then the limit";
    EXPECT_TRUE(m_Controller->Structure().FindLinkBetween(Vector2{4, 0}, Vector2{3, 2}));
    // Both chain joints are 2.24 from the end, so length can't tell them apart; the link to (5, 2)
    // is left out because it would be the fourth.
    EXPECT_FALSE(m_Controller->Structure().FindLinkBetween(Vector2{4, 0}, Vector2{5, 2}));
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 1);
    m_Controller->Editing().Undo();
    // The beam was placed before the release and isn't part of its undo group, so it is the link
    // that remains.
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 1) << "one undo takes the main link and its chain";
}

// The joints a road from the dragged joint reaches: within a road's length (4.01 still is), neither the
// joint itself nor one it links to, and not through another link.
TEST_F(LinkBuilderTest, CandidatesAreTheJointsARoadReachesValidly)
{
    MakeBuilderScene();
    Ref<BridgeJoint> start = Joint(Vector2{0, 0});
    Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{0, 2});
    Link(Brenvik::LinkType::Road, Vector2{-1, 0.2f},
         Vector2{-3, 0.2f}); // along the way to (-4, 0), within the crossing distance
    struct Case
    {
        Vector2 joint;
        bool candidate;
    };
    // The pairs sit on both sides of the 4.01 limit: (2.83, -2.83) is 4.002 away and counts,
    // (2.84, -2.84) is 4.016 and doesn't, and (-0.3, -4) misses at 4.011. (0, 2) is near enough
    // but already linked to the start, and (-4, 0) is 4 away but blocked by the road beside its
    // path.
    const Case cases[] = {{{4, 0}, true},       {{0, -4.01f}, true},    {{2.83f, -2.83f}, true}, {{-2.5f, 3}, true},
                          {{-0.3f, -4}, false},   {{2.84f, -2.84f}, false}, {{4.02f, 0}, false},    {{0, 2}, false},
                          {{-4, 0}, false}};
    // The joint at (0, 2) already came with its road, so only missing joints are added and none is
    // doubled.
    for (const Case& c : cases)
        if (!m_Controller->Structure().FindRealJointAt(c.joint))
            Joint(c.joint);
    // No end is set, so the dragged end is still at the start and the candidates are those around
    // (0, 0).
    m_Builder->BeginDrag(start);
    m_Builder->EnterDragMode();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.joint.x << "," << c.joint.y);
        EXPECT_EQ(m_Builder->IsEndCandidate(m_Controller->Structure().FindRealJointAt(c.joint)), c.candidate);
    }
    EXPECT_FALSE(m_Builder->IsEndCandidate(start));
}

TEST_F(LinkBuilderTest, CycleLinkTypeFollowsTheAllowedTypes)
{
    MakeBuilderScene();
    struct Case
    {
        LinkType from;
        bool roads, cables;
        LinkType to;
    };
    // Road goes to Rope if ropes are allowed, and Rope or None goes to Road if roads are. When the
    // next type isn't allowed the current one stays, and Beam stays even with both allowed.
    const Case cases[] = {
        {LinkType::None, true, true, LinkType::Road},   {LinkType::Rope, true, true, LinkType::Road},
        {LinkType::Road, true, true, LinkType::Rope},   {LinkType::Road, true, false, LinkType::Road},
        {LinkType::Rope, false, true, LinkType::Rope},  {LinkType::Beam, true, true, LinkType::Beam},
        {LinkType::None, false, false, LinkType::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << LinkTypes::ToKind(c.from) << c.roads << c.cables);
        m_Builder->SetLinkType(c.from);
        // The flags go by kind number: 2 is Road and 3 is Rope, which the cases call cables.
        m_Settings->type2Allowed = c.roads;
        m_Settings->type3Allowed = c.cables;
        m_Builder->CycleLinkType();
        EXPECT_EQ(m_Builder->GetLinkType(), c.to);
    }
    LinkType announced = LinkType::None;
    m_Builder->SetLinkType(LinkType::Road);
    // The handler is added after Road is set, so the value it records can only come from the
    // change to Rope.
    m_Builder->add_LinkTypeChanged(System::Action<LinkType>::FromLambda([&](LinkType type) { announced = type; }));
    m_Builder->SetLinkType(LinkType::Rope);
    EXPECT_EQ(announced, LinkType::Rope);
    EXPECT_EQ(m_Builder->GetPreviousLinkType(), LinkType::Road);
}

TEST_F(LinkBuilderTest, DeletingTwiceAtOnePositionUndoesInOneStep)
{
    MakeBuilderScene();
    Ref<BridgeLink> first = Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
    Ref<BridgeLink> second = Link(Brenvik::LinkType::Road, Vector2{2, 0}, Vector2{4, 0});
    // This is the joint the two roads share. Both deletions name the same point, which is what
    // lets the second join the undo step of the first.
    const Vector2 touched{2, 0};
    m_Builder->DeleteElement(first, touched, true);
    m_Builder->DeleteElement(second, touched, true);
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 1);
    m_Controller->Editing().Undo();
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 2);
}
} // namespace GameTests
