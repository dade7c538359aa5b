// The link builder: the preview while dragging, placing on release (one undo group, chains), the reach of
// a long drag, invalid releases, the link type cycle and grouped deletion.
#include "Game/Bridge/Tests/LinkBuilderFixture.h"
#include "Game/Bridge/UndoHistory.h"

namespace GameTests
{
using Brenvik::BridgeController;
using Brenvik::BridgeJoint;
using Brenvik::BridgeLink;
using Brenvik::LinkBuilder;
using QuarnEngine::Vector2;

namespace
{
using LinkBuilderTest = LinkBuilderFixture;

// The two model points of the first preview link, lower x first.
std::pair<Vector2, Vector2> PreviewEnds(BridgeController& controller)
{
    Ref<BridgeLink> link = (*controller.previewLinks)[0];
    return {link->GetJoint(0)->GetPosition(), link->GetJoint(1)->GetPosition()};
}
} // namespace

TEST_F(LinkBuilderTest, DragShowsOnePreviewLinkRebuiltAtEachGridStep)
{
    MakeBuilderScene();
    ASSERT_EQ(m_Builder->GetLinkType(), 2);
    Ref<BridgeJoint> start = Joint(Vector2{0, 0});
    m_Builder->BeginDrag(start);
    m_Builder->EnterDragMode();
    ASSERT_TRUE(m_Builder->IsDragging());
    EXPECT_EQ(m_Controller->previewLinks->Count(), 0) << "no preview while the end is at the start";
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
    EXPECT_EQ(m_Controller->get_LinkCount(), 0);
    m_Controller->BridgeReset->Invoke();
    EXPECT_EQ(m_Builder->GetMode(), LinkBuilder::kIdle) << "a bridge reset ends the drag";
    EXPECT_EQ(m_Controller->previewLinks->Count(), 0);
}

TEST_F(LinkBuilderTest, ReleasePlacesTheLinkInOneUndoGroup)
{
    MakeBuilderScene();
    int placed = 0;
    m_Builder->add_LinksPlaced(System::Action<>::FromLambda([&] { ++placed; }));
    m_Builder->BeginDrag(Joint(Vector2{0, 0}));
    m_Builder->EnterDragMode();
    m_Builder->SetEnd(Vector2{1, 0});
    Ref<BridgeJoint> end = m_Builder->CommitDrag(nullptr, false, ScreenOf(Vector2{2.1f, 0.1f}));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->GetPosition(), (Vector2{2, 0})) << "the finger snaps to the grid";
    EXPECT_EQ(m_Controller->get_LinkCount(), 1);
    EXPECT_EQ(m_Controller->previewLinks->Count(), 0);
    EXPECT_EQ(m_Builder->GetMode(), LinkBuilder::kIdle);
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 1);
    m_Controller->Undo();
    EXPECT_EQ(m_Controller->get_LinkCount(), 0);
}

TEST_F(LinkBuilderTest, LongRoadDragEndsOnTheBestGridPointWithinReach)
{
    MakeBuilderScene();
    struct Case
    {
        Vector2 finger, end;
    };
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
        m_Builder->EndDrag();
    }
}

TEST_F(LinkBuilderTest, ReleaseAtTheStartReportsCodeOneAndPlacesNothing)
{
    MakeBuilderScene();
    Ref<BridgeJoint> start = Joint(Vector2{1, 1});
    m_Builder->BeginDrag(start);
    m_Builder->EnterDragMode();
    m_Builder->SetEnd(Vector2{2, 1});
    int32_t reported = -1;
    Ref<BridgeJoint> reportedStart;
    Ref<BridgeJoint> reportedPick;
    auto callback = LinkBuilder::ReleaseCallback::FromLambda(
        [&](Ref<BridgeJoint> from, Ref<BridgeJoint> picked, int32_t code) {
            reportedStart = from;
            reportedPick = picked;
            reported = code;
        });
    EXPECT_FALSE(m_Builder->CommitDrag(callback, true, ScreenOf(Vector2{1, 1})));
    EXPECT_EQ(reported, BridgeController::kLinkBadLength);
    EXPECT_EQ(reportedStart.Get(), start.Get());
    EXPECT_EQ(reportedPick.Get(), start.Get());
    EXPECT_EQ(m_Controller->get_LinkCount(), 0);
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 0);
}

TEST_F(LinkBuilderTest, ChainLinksFollowTheMainLinkUntilTheFirstInvalidOne)
{
    MakeBuilderScene([](BridgeController& controller) { controller.maxLinkCount = 3; });
    Ref<BridgeJoint> start = Joint(Vector2{0, 0});
    Link(1, Vector2{3, 2}, Vector2{5, 2});
    m_Builder->BeginDrag(start);
    m_Builder->EnterDragMode();
    m_Builder->SetEnd(Vector2{4, 0});
    ASSERT_TRUE(m_Builder->IsEndCandidate(m_Controller->FindRealJointAt(Vector2{3, 2})));
    ASSERT_TRUE(m_Builder->IsEndCandidate(m_Controller->FindRealJointAt(Vector2{5, 2})));
    ASSERT_TRUE(m_Builder->CommitDrag(nullptr, true, ScreenOf(Vector2{4, 0})));
    EXPECT_EQ(m_Controller->get_LinkCount(), 3) << "main link, one chain link, then the limit";
    EXPECT_TRUE(m_Controller->FindLinkBetween(Vector2{4, 0}, Vector2{3, 2}));
    EXPECT_FALSE(m_Controller->FindLinkBetween(Vector2{4, 0}, Vector2{5, 2}));
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 1);
    m_Controller->Undo();
    EXPECT_EQ(m_Controller->get_LinkCount(), 1) << "one undo takes the main link and its chain";
}

// The joints a road from the dragged joint reaches: within a road's length (4.01 still is), neither the
// joint itself nor one it links to, and not through another link.
TEST_F(LinkBuilderTest, CandidatesAreTheJointsARoadReachesValidly)
{
    MakeBuilderScene();
    Ref<BridgeJoint> start = Joint(Vector2{0, 0});
    Link(2, Vector2{0, 0}, Vector2{0, 2});
    Link(2, Vector2{-1, 0.2f}, Vector2{-3, 0.2f}); // along the way to (-4, 0), within the crossing distance
    struct Case
    {
        Vector2 joint;
        bool candidate;
    };
    const Case cases[] = {{{4, 0}, true},       {{0, -4.01f}, true},    {{2.83f, -2.83f}, true}, {{-2.5f, 3}, true},
                          {{-0.3f, -4}, false},   {{2.84f, -2.84f}, false}, {{4.02f, 0}, false},    {{0, 2}, false},
                          {{-4, 0}, false}};
    for (const Case& c : cases)
        if (!m_Controller->FindRealJointAt(c.joint))
            Joint(c.joint);
    m_Builder->BeginDrag(start);
    m_Builder->EnterDragMode();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.joint.x << "," << c.joint.y);
        EXPECT_EQ(m_Builder->IsEndCandidate(m_Controller->FindRealJointAt(c.joint)), c.candidate);
    }
    EXPECT_FALSE(m_Builder->IsEndCandidate(start));
}

TEST_F(LinkBuilderTest, CycleLinkTypeFollowsTheAllowedTypes)
{
    MakeBuilderScene();
    struct Case
    {
        int32_t from;
        bool roads, cables;
        int32_t to;
    };
    const Case cases[] = {{0, true, true, 2},  {3, true, true, 2},  {2, true, true, 3}, {2, true, false, 2},
                          {3, false, true, 3}, {1, true, true, 1},  {0, false, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << c.roads << c.cables);
        m_Builder->SetLinkType(c.from);
        m_Settings->type2Allowed = c.roads;
        m_Settings->type3Allowed = c.cables;
        m_Builder->CycleLinkType();
        EXPECT_EQ(m_Builder->GetLinkType(), c.to);
    }
    int32_t announced = -1;
    m_Builder->SetLinkType(2);
    m_Builder->add_LinkTypeChanged(System::Action<int32_t>::FromLambda([&](int32_t type) { announced = type; }));
    m_Builder->SetLinkType(3);
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(m_Builder->GetPreviousLinkType(), 2);
}

TEST_F(LinkBuilderTest, DeletingTwiceAtOnePositionUndoesInOneStep)
{
    MakeBuilderScene();
    Ref<BridgeLink> first = Link(2, Vector2{0, 0}, Vector2{2, 0});
    Ref<BridgeLink> second = Link(2, Vector2{2, 0}, Vector2{4, 0});
    const Vector2 touched{2, 0};
    m_Builder->DeleteElement(first, touched, true);
    m_Builder->DeleteElement(second, touched, true);
    EXPECT_EQ(m_Controller->get_LinkCount(), 0);
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 1);
    m_Controller->Undo();
    EXPECT_EQ(m_Controller->get_LinkCount(), 2);
}
} // namespace GameTests
