// The bridge as its level model: built from the links, written and read through the bridge file, loaded
// back (shifted once by the level's offset, drivable links first, left to right), kept across level-state
// changes with its undo steps, its cost with the type counter, and damaged or large models.
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/BridgeData/BridgeFile.h"
#include "Game/BridgeData/LinkTypeCounter.h"
#include "Game/LevelData/LevelData.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptAPI/Core/Camera.h"

#include <vector>

namespace GameTests::BridgeModelTestsCpp
{
using Brenvik::BridgeLink;
using KolvaneProtocolBuffersModel::BridgeModelMessage;
using KolvaneProtocolBuffersModel::PackedSegment;
using KolvaneProtocolBuffersModel::ShiftState;
using KolvaneProtocolBuffersModel::Vector2Message;
using QuarnEngine::Vector2;

namespace
{
using BridgeModelTest = BridgeSceneFixture;

// Raw form of a stored segment. The same list is loaded through Model and compared through Words,
// so input and expectation can't drift apart.
struct SegmentSpec
{
    int32_t kind;
    Vector2 start, end;
    // 1 is the drivable mode, which loading puts ahead of 2.
    int32_t mode;
};

// Packs the spec as a stored segment is packed, so any rounding in the packing applies equally to
// expected and actual words.
Ref<PackedSegment> Segment(const SegmentSpec& s)
{
    return ScriptRuntime::New<PackedSegment>(s.kind, Vector2Message::FromVector(s.start.x, s.start.y),
                                             Vector2Message::FromVector(s.end.x, s.end.y), s.mode);
}

// Keeps the segments in the order given, so a test can hand over an unsorted list. The shift is
// the caller's statement of whether the level's offset is already in the coordinates.
Ref<BridgeModelMessage> Model(const std::vector<SegmentSpec>& specs, ShiftState shift)
{
    Ref<BridgeModelMessage> model = ScriptRuntime::New<BridgeModelMessage>();
    model->Shift = shift;
    for (const SegmentSpec& s : specs)
        model->Segments->Add(Segment(s));
    return model;
}

// The segments of the live links, in list order.
std::vector<uint64_t> LinkWords(Brenvik::BridgeController& controller)
{
    std::vector<uint64_t> words;
    // Each link is turned into a segment afresh, so the words show the live bridge and not the
    // model it was loaded from.
    for (int32_t i = 0; i < controller.links->Count(); ++i)
        words.push_back((*controller.links)[i]->ToSegment()->Word);
    return words;
}

// Expected counterpart of LinkWords: comparing the two vectors checks content and order at once.
std::vector<uint64_t> Words(const std::vector<SegmentSpec>& specs)
{
    std::vector<uint64_t> words;
    for (const SegmentSpec& s : specs)
        words.push_back(Segment(s)->Word);
    return words;
}
} // namespace

TEST_F(BridgeModelTest, SavedBridgeReadsBackThroughTheFileAndRebuildsDrivableFirstLeftToRight)
{
    MakeBridgeScene();
    // Deliberately out of order: the rightmost link comes first, and a link of mode 2 stands
    // between the two of mode 1. A load that merely kept the creation order would fail.
    const std::vector<SegmentSpec> built = {
        {2, {4, 0}, {6, 0}, 2}, {2, {0, 0}, {2, 0}, 1}, {3, {2, 0}, {2, 4}, 2}, {2, {2, 0}, {4, 0}, 1}};
    for (const SegmentSpec& s : built)
        m_Controller->Editing().CreateLink({.type = Brenvik::LinkTypes::FromKind(s.kind),
                                            .segmentMode = Brenvik::SegmentModes::FromStored(s.mode),
                                            .pointA = s.start,
                                            .pointB = s.end,
                                            .takeMode = true});
    // Building the model doesn't sort: the live list still has its creation order afterwards. The
    // model is marked as shifted, so that loading it again won't add the level's offset a second
    // time.
    Ref<BridgeModelMessage> model = m_Controller->BuildBridgeModel();
    EXPECT_EQ(model->Shift, ShiftState::Shifted);
    EXPECT_EQ(std::vector<uint64_t>(LinkWords(*m_Controller)), Words(built));

    Ref<System::Array<uint8_t>> bytes;
    // The write and the read are asserted because the following steps use what they hand back.
    ASSERT_TRUE(Brenvik::BridgeFile::Write(model, ScriptRuntime::Out<Ref<System::Array<uint8_t>>>(bytes)));
    Ref<BridgeModelMessage> read;
    ASSERT_TRUE(Brenvik::BridgeFile::Read(bytes, ScriptRuntime::Out<Ref<BridgeModelMessage>>(read)));
    m_Controller->LoadBridge(read);

    // The mode 1 links starting at x = 0 and x = 2 come first, then the mode 2 links starting at x
    // = 2 and x = 4. In terms of the list above, indexes 0, 1, 2, 3 are loaded as 1, 3, 2, 0.
    EXPECT_EQ(LinkWords(*m_Controller),
              Words({{2, {0, 0}, {2, 0}, 1}, {2, {2, 0}, {4, 0}, 1}, {3, {2, 0}, {2, 4}, 2}, {2, {4, 0}, {6, 0}, 2}}));
    // Four links have eight ends, but links that meet share a joint: (0, 0), (2, 0), (4, 0), (6,
    // 0) and (2, 4) remain.
    EXPECT_EQ(m_Controller->joints->Count(), 5);
    // The controller keeps the very object it was given, not a copy, so later changes to that
    // model are seen through both references.
    EXPECT_EQ(m_Controller->bridgeModel.Get(), read.Get());
    EXPECT_FALSE(m_Controller->IsBridgeEmpty());
}

TEST_F(BridgeModelTest, SegmentsWithOneStartKeepTheirStoredOrderWhenLoaded)
{
    MakeBridgeScene();
    // Enough segments that an unstable sort would reorder equal starts.
    std::vector<SegmentSpec> fan;
    // All 40 start at (0, 0) but no two end at the same point: i = 9 ends at (2, 0.5). The words
    // therefore all differ, and any swap between them shows up.
    for (int32_t i = 0; i < 40; ++i)
        fan.push_back({2, {0, 0}, {1.0f + 0.5f * static_cast<float>(i % 7), 0.5f * static_cast<float>(i / 7)}, 2});
    // Added last but starting furthest left, so it must move to the front. Without it, a load that
    // didn't sort at all would pass.
    fan.push_back({2, {-2, 0}, {0, 0}, 2});
    m_Controller->LoadBridge(Model(fan, ShiftState::Shifted));
    std::vector<SegmentSpec> expected = {fan.back()};
    expected.insert(expected.end(), fan.begin(), fan.end() - 1);
    EXPECT_EQ(LinkWords(*m_Controller), Words(expected));
}

TEST_F(BridgeModelTest, ModelIsShiftedByTheLevelOffsetOnlyOnce)
{
    MakeBridgeScene();
    Ref<Brenvik::LevelData> level = m_Controller->level;
    ASSERT_TRUE(level);
    struct Case
    {
        Vector2 offset;
        ShiftState shift;
        Vector2 start;
    };
    // The first case moves the start from (0, 0) to (1, 0.5). The second has the same offset but
    // is marked as shifted, so it stays. In the third the offset of 0.0007 is too small to show in
    // the joint's position, yet the model still counts as shifted afterwards.
    const Case cases[] = {{{1, 0.5f}, ShiftState::NotShifted, {1, 0.5f}},
                          {{1, 0.5f}, ShiftState::Shifted, {0, 0}},
                          {{0.0007f, 0.0007f}, ShiftState::NotShifted, {0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset.x << " " << static_cast<int>(c.shift));
        level->set_ModelOffset(c.offset);
        // A new model for each case, because loading writes the shift mark into the model it is
        // given.
        Ref<BridgeModelMessage> model = Model({{2, {0, 0}, {2, 0}, 2}}, c.shift);
        m_Controller->LoadBridge(model);
        EXPECT_EQ(model->Shift, ShiftState::Shifted);
        ASSERT_EQ(m_Controller->Structure().LinkCount(), 1);
        EXPECT_EQ((*m_Controller->links)[0]->GetJoint(0)->GetPosition(), c.start);
        // The same object goes in again. Its mark is now the only thing that stops the offset: in
        // the first case a second shift would put the joint at (2, 1).
        m_Controller->LoadBridge(model);
        EXPECT_EQ((*m_Controller->links)[0]->GetJoint(0)->GetPosition(), c.start) << "never shifted twice";
    }
}

TEST_F(BridgeModelTest, SimulationRebuildsFromTheSavedModelAndBuildingReturnsToIt)
{
    MakeBridgeScene();
    StartWorld();
    // Building has to be the current state before the links are made, since leaving it is what
    // saves them into the model.
    m_Broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
    // Both links are created with record set, which gives the two undo steps counted after the
    // rebuild.
    m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                        .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                        .pointA = Vector2{0, 0},
                                        .pointB = Vector2{2, 0},
                                        .record = true,
                                        .takeMode = true});
    m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                        .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                        .pointA = Vector2{2, 0},
                                        .pointB = Vector2{4, 0},
                                        .record = true,
                                        .takeMode = true});
    const std::vector<uint64_t> saved = LinkWords(*m_Controller);
    // This reference keeps the old link object reachable, so its alive flag can still be read
    // after the teardown.
    Ref<BridgeLink> before = (*m_Controller->links)[0];

    // One state change does it all: the links are saved, torn down and built again from the saved
    // model, and the joints become dynamic. The links are equal by content but are new objects, so
    // references taken before the change are stale.
    m_Broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
    EXPECT_EQ(m_Controller->bridgeModel->Segments->Count(), 2) << "leaving building saves";
    EXPECT_EQ(LinkWords(*m_Controller), saved);
    EXPECT_FALSE(before->alive) << "the bridge was torn down and built again";
    EXPECT_TRUE(m_Controller->simulating);
    EXPECT_TRUE(m_Controller->unchangedSinceRebuild);
    for (int32_t i = 0; i < m_Controller->joints->Count(); ++i)
        EXPECT_TRUE((*m_Controller->joints)[i]->IsDynamic());
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 2) << "the undo steps survive the rebuild";

    // Removed from the simulated bridge only. The saved model still holds two links, and going
    // back to building restores both from it.
    m_Controller->Editing().RemoveLink((*m_Controller->links)[1], false);
    m_Broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
    EXPECT_EQ(LinkWords(*m_Controller), saved) << "back to the last saved form";
    EXPECT_FALSE(m_Controller->simulating);
    for (int32_t i = 0; i < m_Controller->joints->Count(); ++i)
        EXPECT_FALSE((*m_Controller->joints)[i]->IsDynamic());
    // The newest step is still the creation of the second link; the removal during simulation has
    // not taken its place. Undoing it therefore leaves one link.
    m_Controller->Editing().Undo();
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 1) << "the snapshot's newest step undoes the second link";
}

TEST_F(BridgeModelTest, CostCountsPricesAndTypesAndIsFrozenWhileSimulating)
{
    // With joints free of charge, the totals below come from the links alone.
    MakeBridgeScene([](Brenvik::BridgeController& controller) { controller.jointPrice = 0; });
    m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::None,
                                        .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                        .pointA = Vector2{0, 0},
                                        .pointB = Vector2{2, 0},
                                        .takeMode = true});
    m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                        .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                        .pointA = Vector2{0, 2},
                                        .pointB = Vector2{4, 2},
                                        .takeMode = true});
    m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Rope,
                                        .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                        .pointA = Vector2{0, 4},
                                        .pointB = Vector2{0.9f, 4},
                                        .takeMode = true});
    // The preview link has to stay out of the real total and count only in the scope that includes
    // previews.
    m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                        .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                        .pointA = Vector2{0, 6},
                                        .pointB = Vector2{2, 6},
                                        .preview = true,
                                        .takeMode = true});
    Ref<Brenvik::LinkTypeCounter> counter = ScriptRuntime::New<Brenvik::LinkTypeCounter>();
    // A stale count for a type that isn't in the bridge: ComputeCost must reset it to 0 rather
    // than add to what the counter held.
    counter->Set(Brenvik::LinkType::Beam, 9);
    // In creation order: the None link costs nothing, the Road of length 4 costs 2500 and the Rope
    // 250. Price is not simply proportional to length, as the preview Road of length 2 costs 1500.
    EXPECT_EQ(m_Controller->Structure().ComputeCost(counter, Brenvik::BridgeStructure::CostScope::Real),
              0 + 2500 + 250);
    // Indexed by kind number. None, Road and Rope have one real link each, so the 0 belongs to
    // Beam, whose preset 9 is gone.
    const int32_t counts[] = {1, 0, 1, 1};
    for (int32_t type = 0; type < 4; ++type)
        EXPECT_EQ(counter->Get(Brenvik::LinkTypes::FromKind(type)), counts[type]) << type;
    // This scope adds the preview to the real links, 4250 in all, and counts afresh: Road is 2,
    // not 1 + 2.
    EXPECT_EQ(m_Controller->Structure().ComputeCost(counter, Brenvik::BridgeStructure::CostScope::WithPreview),
              2750 + 1500);
    EXPECT_EQ(counter->Get(Brenvik::LinkType::Road), 2);

    m_Controller->Simulation().Start();
    // The price setting and the counter are altered after the start, so that a new calculation
    // would give itself away.
    m_Controller->type2Settings->pricePerLength = 1.0f;
    counter->Set(Brenvik::LinkType::Road, 7);
    // The frozen cost is the 2750 of the real links, although this scope returned 4250 just before
    // the start.
    EXPECT_EQ(m_Controller->Structure().ComputeCost(counter, Brenvik::BridgeStructure::CostScope::WithPreview), 2750);
    EXPECT_EQ(counter->Get(Brenvik::LinkType::Road), 7) << "the counter is left alone while simulating";
}

TEST_F(BridgeModelTest, DamagedModelsLoadWhatTheyCanAndLargeOnesLoadWhole)
{
    // The collider goes onto the first link prefab, so that links made from it need a box shape.
    // The link of zero length is then the one whose box can't be built.
    MakeBridgeScene([](Brenvik::BridgeController& controller)
                    { controller.linkPrefabs->Data()[0]->AddComponent<Brenvik::FarseerBoxCollider>(); });
    StartWorld();
    // In turn: a link, its exact duplicate, one overlapping both, one of zero length and one far
    // from the origin. All five load: duplicates aren't merged, and the refused box costs the
    // fourth its shape but not its place in the list.
    m_Controller->LoadBridge(Model({{2, {0, 0}, {2, 0}, 2},
                                    {2, {0, 0}, {2, 0}, 2},
                                    {2, {1, 0}, {3, 0}, 2},
                                    {2, {4, 4}, {4, 4}, 2},
                                    {2, {4000, -4000}, {4002, -4000}, 2}},
                                   ShiftState::Shifted));
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 5);
    EXPECT_EQ(CountLogged("shape cannot be built"), 1) << "the zero-length link's flat box is refused";

    // A null model is logged and turned away before the present bridge is torn down.
    m_Controller->LoadBridge(Ref<BridgeModelMessage>());
    EXPECT_EQ(CountLogged("cannot be loaded"), 1);
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 5) << "a missing model changes nothing";

    std::vector<SegmentSpec> large;
    // A grid of 20 rows with 50 links of length 2 each: i = 51 runs from (2, 2) to (4, 2).
    // Neighbours in a row share their joints.
    for (int32_t i = 0; i < 1000; ++i)
        large.push_back({2,
                         {static_cast<float>(i % 50) * 2.0f, static_cast<float>(i / 50) * 2.0f},
                         {static_cast<float>(i % 50) * 2.0f + 2.0f, static_cast<float>(i / 50) * 2.0f},
                         2});
    m_Controller->LoadBridge(Model(large, ShiftState::Shifted));
    // Exactly 1000, not 1005: loading replaces the five earlier links instead of adding to them.
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 1000);
    EXPECT_EQ(m_Controller->GetBridgeModel()->Segments->Count(), 1000);
}

TEST_F(BridgeModelTest, ScreenPointsMapOntoThePlaneInModelUnitsAndAMissingCameraIsLogged)
{
    MakeBridgeScene();
    // Neither a camera nor a plane is set yet, so the result falls back to (0, 0) with one log
    // entry.
    EXPECT_EQ(m_Controller->ScreenToModel(QuarnEngine::Vector3{1, 1, 0}), (Vector2{}));
    EXPECT_EQ(CountLogged("No camera rays or plane"), 1);

    // The mapping from pixels depends on the screen size, so it is fixed at 800 by 800. The source
    // is global and must be put back at the end; the checks in between are EXPECT ones, which
    // carry on after a failure, so the restore is still reached.
    const CameraScreenSizeSource previous = SetCameraScreenSizeSource([] { return Vector2f(800.0f, 800.0f); });
    Ref<QuarnEngine::GameObject> eye = Make("eye");
    Ref<QuarnEngine::Camera> camera = eye->AddComponent<QuarnEngine::Camera>();
    eye->get_transform()->set_position(QuarnEngine::Vector3{4.0f, 2.0f, -10.0f});
    camera->set_orthographic(true);
    // Half the visible height: 10 units cover 800 pixels, which makes 80 pixels per unit, and with
    // an aspect of 1 the same holds sideways.
    camera->set_orthographicSize(5.0f);
    camera->set_aspect(1.0f);
    m_Controller->rayCamera->targetCamera = camera;
    Ref<QuarnEngine::GameObject> plane = Make("plane");
    plane->get_transform()->set_position(QuarnEngine::Vector3{0.0f, 0.0f, 3.0f});
    m_Controller->planeReference = plane->get_transform();
    // The screen's centre looks along the camera's axis at (4, 2) in the world. The expected (2,
    // 1) is half of that, as one model unit spans two world units.
    const Vector2 centre = m_Controller->ScreenToModel(QuarnEngine::Vector3{400, 400, 0});
    EXPECT_NEAR(centre.x, 2.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 1.0f, 1e-4f);
    // 400 pixels right of the centre are 5 world units, so x = 4 + 5 = 9, or 4.5 in model units.
    // The third component, 7 here and 0 before, has no influence.
    const Vector2 right = m_Controller->ScreenToModel(QuarnEngine::Vector3{800, 400, 7});
    EXPECT_NEAR(right.x, 4.5f, 1e-4f);
    EXPECT_NEAR(right.y, 1.0f, 1e-4f);
    SetCameraScreenSizeSource(previous);
}
} // namespace GameTests::BridgeModelTestsCpp
