// Removing bridge elements: joints with their links, undo steps grouped by touch position, clearing the
// preview and the whole bridge, and the warning of a removal between two points without a link.
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"

namespace GameTests
{
using Brenvik::BridgeElement;
using Brenvik::BridgeJoint;
using Brenvik::BridgeLink;
using Brenvik::RemovalUndo;
using QuarnEngine::Vector2;

namespace
{
using BridgeRemovalTest = BridgeSceneFixture;

// RemoveElement takes the base type. Both overloads wrap the same object again, so comparing by
// Get still identifies it.
Ref<BridgeElement> Element(const Ref<BridgeLink>& link)
{
    return Ref<BridgeElement>(link.Get());
}
Ref<BridgeElement> Element(const Ref<BridgeJoint>& joint)
{
    return Ref<BridgeElement>(joint.Get());
}
} // namespace

TEST_F(BridgeRemovalTest, LastLinkTakesItsJointAlongUnlessTheJointIsAnchored)
{
    MakeBridgeScene();
    // The anchored joint is made first, and the link then picks it up at (0, 0) instead of
    // creating its own. That is why there are two joints and not three.
    Ref<BridgeJoint> anchor = m_Controller->Editing().CreateJoint(false, Vector2{0, 0});
    anchor->anchored = true;
    Ref<BridgeLink> link = Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
    ASSERT_EQ(m_Controller->joints->Count(), 2);
    // The joint at (2, 0) has no link left and goes too. The one at (0, 0) is just as bare but
    // anchored, so it stays.
    m_Controller->Editing().RemoveElement(Element(link), RemovalUndo::NewStep);
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
    ASSERT_EQ(m_Controller->joints->Count(), 1);
    EXPECT_EQ((*m_Controller->joints)[0].Get(), anchor.Get());
    // Asking for the anchored joint directly makes no difference: the call leaves it in place.
    m_Controller->Editing().RemoveElement(Element(anchor), RemovalUndo::NewStep);
    EXPECT_EQ(m_Controller->joints->Count(), 1) << "an anchored joint is never removed";
    EXPECT_FALSE(Brenvik::BridgeStructure::CanDelete(Ref<System::Object>(anchor.Get())));
}

TEST_F(BridgeRemovalTest, AJointGoesWithAllItsLinksInOneUndoStep)
{
    MakeBridgeScene();
    int removedEvents = 0;
    // Counts notifications, not links: taking out three links through their joint must raise the
    // event once.
    m_Controller->add_LinksRemoved(System::Action<>::FromLambda([&removedEvents] { ++removedEvents; }));
    Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
    Link(Brenvik::LinkType::Road, Vector2{2, 0}, Vector2{4, 0});
    Link(Brenvik::LinkType::Road, Vector2{2, 0}, Vector2{2, 2});
    Ref<BridgeJoint> middle = m_Controller->Structure().FindRealJointAt(Vector2{2, 0});
    // The three links go with the joint, and the outer joints at (0, 0), (4, 0) and (2, 2) each
    // lose their only link, so all four joints disappear.
    m_Controller->Editing().RemoveElement(Element(middle), RemovalUndo::NewStep);
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
    EXPECT_EQ(m_Controller->joints->Count(), 0);
    EXPECT_EQ(removedEvents, 1);
    EXPECT_TRUE(m_Controller->Editing().CanUndo());
    m_Controller->Editing().Undo();
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 3);
    // Nothing is left after one Undo. The whole removal was a single step, and the Link helper had
    // recorded none of its own.
    EXPECT_FALSE(m_Controller->Editing().CanUndo());
}

TEST_F(BridgeRemovalTest, DeletionsAtOneTouchPositionUndoAsOneStep)
{
    MakeBridgeScene();
    Ref<BridgeLink> a = Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
    Ref<BridgeLink> b = Link(Brenvik::LinkType::Road, Vector2{0, 2}, Vector2{2, 2});
    Ref<BridgeLink> c = Link(Brenvik::LinkType::Road, Vector2{0, 4}, Vector2{2, 4});
    // Steps are grouped by the position passed in, not by where the links lie: a and b are at y =
    // 0 and y = 2 but are both removed with the touch (1, 1).
    const Vector2 touch{1, 1};
    m_Controller->Editing().RemoveElementAt(Element(a), touch, true);
    m_Controller->Editing().RemoveElementAt(Element(b), touch, true);
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 1);
    m_Controller->Editing().RemoveElementAt(Element(c), Vector2{1, 3}, true);
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 2);
    // Undo works from the newest step back: first c returns alone, 0 to 1 link, then a and b
    // together, 1 to 3.
    m_Controller->Editing().Undo();
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 1) << "the deletion elsewhere is its own step";
    m_Controller->Editing().Undo();
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 3) << "both deletions at the touch come back together";
}

TEST_F(BridgeRemovalTest, ClearBridgeIsUndoneAndClearPreviewLeavesTheRealBridge)
{
    MakeBridgeScene();
    int resets = 0;
    m_Controller->add_BridgeReset(System::Action<>::FromLambda([&resets] { ++resets; }));
    Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
    Link(Brenvik::LinkType::Road, Vector2{2, 0}, Vector2{4, 0});
    m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                        .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                        .pointA = Vector2{4, 0},
                                        .pointB = Vector2{6, 0},
                                        .preview = true,
                                        .takeMode = true});
    m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                        .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                        .pointA = Vector2{6, 0},
                                        .pointB = Vector2{8, 0},
                                        .preview = true,
                                        .takeMode = true});
    ASSERT_EQ(m_Controller->Structure().PreviewLinkCount(), 2);
    // The two preview links have four ends but need only two preview joints: (6, 0) is shared, (8,
    // 0) is new, and the end at (4, 0) uses the real joint.
    ASSERT_EQ(m_Controller->previewJoints->Count(), 2) << "(4, 0) is a real joint";
    m_Controller->Editing().ClearPreview();
    EXPECT_EQ(m_Controller->Structure().PreviewLinkCount(), 0);
    EXPECT_EQ(m_Controller->previewJoints->Count(), 0);
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 2);

    m_Controller->Editing().ClearBridge();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
    // Clearing empties the kept model as well as the live links, so a reload from it can't bring
    // the old bridge back.
    EXPECT_EQ(m_Controller->bridgeModel->Segments->Count(), 0);
    // Two calls are made to get both links back. The reset event is raised on undo too: once by
    // the clearing and twice over these calls, 3 in all.
    m_Controller->Editing().Undo();
    m_Controller->Editing().Undo();
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 2);
    EXPECT_EQ(resets, 3);
}

TEST_F(BridgeRemovalTest, RemovingBetweenPointsWithoutALinkWarnsWithBothPoints)
{
    MakeBridgeScene();
    Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
    // One point has a joint and the other has nothing near it. The call returns false, and the log
    // must name both points, with fractions kept as in 0.5.
    EXPECT_FALSE(m_Controller->Editing().RemoveLinkBetween(true, Vector2{0, 0}, Vector2{0.5f, 3}));
    EXPECT_EQ(CountLogged("No link to remove between"), 1);
    EXPECT_EQ(CountLogged("(0, 0)"), 1);
    EXPECT_EQ(CountLogged("(0.5, 3)"), 1);
    // The link was built from (0, 0) to (2, 0) and is found with its ends swapped, so the order of
    // the two points doesn't matter.
    EXPECT_TRUE(m_Controller->Editing().RemoveLinkBetween(true, Vector2{2, 0}, Vector2{0, 0}));
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
}

TEST_F(BridgeRemovalTest, PooledElementsTakenAgainAreRemovedAgain)
{
    // The joint prefab and the first link prefab are made poolable during scene setup, before a
    // link is created from them.
    MakeBridgeScene(
        [](Brenvik::BridgeController& controller)
        {
            controller.jointPrefab->AddComponent<Ostrevan::PoolableObject>();
            controller.linkPrefabs->Data()[0]->AddComponent<Ostrevan::PoolableObject>();
        });
    // From the second round on, the elements may be ones that were removed before. Each must come
    // back as new and be removable again.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        Ref<BridgeLink> link = Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
        ASSERT_TRUE(link);
        // A destroyed mark left over from the previous round's removal would show here.
        EXPECT_FALSE(link->get_IsDestroyed());
        m_Controller->Editing().RemoveLink(link, false);
        EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
        EXPECT_EQ(m_Controller->joints->Count(), 0);
    }
}
} // namespace GameTests
