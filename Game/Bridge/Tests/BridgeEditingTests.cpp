// Editing the bridge: link prefab selection, the drivable decision, undo records of creation and removal,
// and the speed limit of bodies.
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"

namespace GameTests
{
using Brenvik::BridgeController;
using Brenvik::BridgeLink;
using KolvaneProtocolBuffersModel::PackedSegment;
using KolvaneProtocolBuffersModel::Vector2Message;
using QuarnEngine::Vector2;

namespace
{
using BridgeEditingTest = BridgeSceneFixture;

// As the decision cases below use it, mode 1 makes the link drivable, 2 makes it not drivable, and
// 0 leaves the choice to the type and the slope.
Ref<PackedSegment> Segment(int32_t kind, Vector2 a, Vector2 b, int32_t mode)
{
    return ScriptRuntime::New<PackedSegment>(kind, Vector2Message::FromVector(a.x, a.y),
                                             Vector2Message::FromVector(b.x, b.y), mode);
}
} // namespace

TEST_F(BridgeEditingTest, LinkPrefabsComeFromTheirSlotsDrivableBeforeContinuing)
{
    MakeBridgeScene();
    // Each slot gets an object of its own, so comparing pointers tells exactly which slot was
    // chosen.
    for (int32_t i = 0; i < m_Controller->linkPrefabs->Length(); ++i)
        m_Controller->linkPrefabs->Data()[i] = Make(("slot " + std::to_string(i)).c_str());
    struct Case
    {
        int32_t type;
        bool drivable, continues, secondSet;
        int32_t slot;
    };
    // The second set lies 7 slots after the first: a drivable type 2 takes 6 or 13, and type 3
    // takes 4 or 11. Drivable is looked at before continuing: type 1 with both takes 5, not the 0
    // it takes when it only continues. Continuing still matters for a type 2 that is not drivable,
    // with slot 2 against 3.
    const Case cases[] = {{1, false, true, false, 0},  {0, false, false, false, 1}, {2, false, true, false, 2},
                          {2, false, false, false, 3}, {3, true, true, false, 4},   {1, true, true, false, 5},
                          {2, true, true, false, 6},   {2, true, false, true, 13},  {3, false, false, true, 11}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << c.drivable << c.continues << c.secondSet);
        m_Controller->useSecondPrefabSet = c.secondSet;
        EXPECT_EQ(m_Controller->Editing()
                      .SelectLinkPrefab(Brenvik::LinkTypes::FromKind(c.type), c.drivable, c.continues)
                      .Get(),
                  m_Controller->linkPrefabs->Data()[c.slot].Get());
    }
}

TEST_F(BridgeEditingTest, DrivableDecisionTakesTheModeElseTheSlopeForRoadTypes)
{
    MakeBridgeScene();
    struct Case
    {
        int32_t type, mode;
        Vector2 end;
        bool withSlopes, drivable;
    };
    // A set mode wins over everything: type 3 is drivable with mode 1 even without slope settings.
    // With mode 0 the slope decides for road types: type 2 rising 1 over 4 (0.25) is drivable,
    // while type 1 rising 3 over 2 (1.5) is not. A flat type 3 is not drivable either.
    const Case cases[] = {{3, 1, {4, 0}, false, true},  {2, 2, {4, 0}, true, false}, {3, 0, {4, 0}, true, false},
                          {2, 0, {4, 0}, false, false}, {2, 0, {4, 1}, true, true},  {1, 0, {2, 3}, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.mode << " " << c.end.y);
        // Null settings are a valid state: a type 2 segment with mode 0 then counts as not
        // drivable.
        m_Controller->slopeSettings = c.withSlopes ? ScriptRuntime::New<Brenvik::SlopeSettings>() : nullptr;
        EXPECT_EQ(m_Controller->Editing().DecideDrivable(Segment(c.type, Vector2{0, 0}, c.end, c.mode)), c.drivable);
    }
}

TEST_F(BridgeEditingTest, UndoRemovesACreatedLinkAndRestoresARemovedOne)
{
    MakeBridgeScene();
    Ref<Brenvik::UndoHistory> history = m_Controller->undoHistory;
    ASSERT_TRUE(history);
    Ref<BridgeLink> link =
        m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                            .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                            .pointA = Vector2{0, 0},
                                            .pointB = Vector2{2, 0},
                                            .record = true,
                                            .takeMode = true,
                                            .tagValue = 7,
                                            .tagExtra = 3});
    ASSERT_EQ(history->get_StepCount(), 1);
    // The creation is one step whose first record names the kind and carries the tag, so that an
    // undo can tell what to take back.
    EXPECT_EQ((*(*history->steps)[0]->records)[0]->kind, Brenvik::UndoRecord::kLinkCreated);
    EXPECT_EQ((*(*history->steps)[0]->records)[0]->tagValue, 7);

    // Passing true records the removal as a second step, which the first Undo below takes back.
    m_Controller->Editing().RemoveLink(link, true);
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
    EXPECT_EQ(m_Controller->joints->Count(), 0) << "joints go with their last link";
    ASSERT_EQ(history->get_StepCount(), 2);

    // Steps are undone newest first: the link comes back, then goes again as its creation is
    // undone.
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 1) << "the removal is undone";
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0) << "the creation is undone";
    // Nothing is left to undo. An undo that recorded itself as a new step would make this third
    // call succeed.
    EXPECT_FALSE(history->Undo());
    // Removing a link that is not there returns false and logs one message.
    EXPECT_FALSE(m_Controller->Editing().RemoveLinkBetween(false, Vector2{0, 0}, Vector2{2, 0}));
    EXPECT_EQ(CountLogged("No link to remove between"), 1);
}

TEST_F(BridgeEditingTest, LimitBodySpeedSlowsOnlyBodiesAboveTwiceTheLimit)
{
    MakeBridgeScene();
    StartWorld();
    Ref<Brenvik::FarseerRigidbody> body = MakeBody("fast", 0.0f, 0.0f);
    struct Case
    {
        float speed, limited;
    };
    // A speed of 9.9 is left exactly as it is, while 20 is brought down to 10 and not to zero. The
    // first case guards against slowing bodies that are merely fast.
    for (const Case c : {Case{9.9f, 9.9f}, Case{20.0f, 10.0f}})
    {
        SCOPED_TRACE(c.speed);
        body->set_velocity(Vector2{0.0f, c.speed});
        m_Controller->Simulation().LimitBodySpeed(body);
        EXPECT_NEAR(body->get_velocity().y, c.limited, 1e-4f);
    }
    // The same call limits the spin as well, separately from the linear speed: 900 comes down to
    // 500.
    body->set_angularVelocity(900.0f);
    m_Controller->Simulation().LimitBodySpeed(body);
    EXPECT_NEAR(body->get_angularVelocity(), 500.0f, 0.01f);
}
} // namespace GameTests
