// The portal pass filter and its segment tests: every contact passes outside a passage; during one, two
// polygons whose outlines do not cross (one inside the other) are let through each other, crossing
// outlines at the portal's mouth too, and elsewhere not; shared end points and collinear segments; parallel
// edges reported as crossing.
#include "Game/Bridge/Tests/BridgeRunFixture.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Portals/Portal.h"
#include "Game/Portals/PortalPassFilter.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"

namespace GameTests
{
using Brenvik::FarseerCollisionFilter;
using Brenvik::PortalPassFilter;
using Brenvik::SegmentMath;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

TEST(SegmentMathTest, SegmentsMeetOnlyWhereTheyTouchOrCross)
{
    struct Case
    {
        const char* name;
        Vector2 p1, p2, q1, q2;
        bool meet;
    };
    const Case cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"a shared end point", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true},
        {"disjoint collinear", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        {"overlapping collinear", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
        {"apart", {0, 0}, {1, 0}, {0, 1}, {1, 2}, false},
        {"short of the other line", {0, 0}, {2, 0}, {1, 1}, {1, 0.5f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentMath::SegmentsIntersect(c.p1, c.p2, c.q1, c.q2), c.meet);
    }
    Vector2 point{};
    ASSERT_TRUE(SegmentMath::LineIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, point));
    EXPECT_NEAR(point.x, 1.0f, 1e-6f);
    EXPECT_NEAR(point.y, 1.0f, 1e-6f);
    EXPECT_FALSE(SegmentMath::LineIntersection({0, 0}, {1, 0}, {2, 0}, {3, 0}, point)) << "parallel";
}

namespace
{
class PortalPassFilterTest : public BridgeRunFixture
{
public:
    // The level scene's vehicle, a filter on its chassis, a portal pair and a box of that size at (x, y).
    void Start(float x, float y, Vector2 size, float portalX = -1.0f, bool markers = false)
    {
        BuildScene(Layout());
        Ref<QuarnEngine::GameObject> entry = Make("entry");
        entry->SetActive(false);
        entry->get_transform()->set_position(Vector3{portalX, 0.0f, 0.0f});
        m_Entry = entry->AddComponent<Brenvik::Portal>();
        if (markers)
        {
            // An opening from 0.2 to 0.5 above the portal, up to 3 past its plane.
            m_Entry->openingTop = Make("top", entry)->get_transform();
            m_Entry->openingTop->set_localPosition(Vector3{3.0f, 0.5f, 0.0f});
            m_Entry->openingBottom = Make("bottom", entry)->get_transform();
            m_Entry->openingBottom->set_localPosition(Vector3{3.0f, 0.2f, 0.0f});
        }
        m_Entry->pairNumber = 3;
        entry->SetActive(true);
        Ref<QuarnEngine::GameObject> exit = Make("exit");
        exit->get_transform()->set_position(Vector3{30.0f, 0.0f, 0.0f});
        exit->AddComponent<Brenvik::Portal>()->pairNumber = 3;

        Ref<QuarnEngine::GameObject> block = Make("block");
        block->SetActive(false);
        block->get_transform()->set_position(Vector3{x, y, 0.0f});
        block->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 0;
        m_Block = block->AddComponent<Brenvik::FarseerBoxCollider>();
        m_Block->size = size;
        block->SetActive(true);
        Simulate(1);

        m_Vehicle = m_Scene.vehicles[0];
        m_Chassis = (*m_Vehicle->get_bodies()->rigidbodies)[0];
        m_Filter = m_Chassis->get_gameObject()->AddComponent<PortalPassFilter>();
        m_Filter->Initialize();
    }

    int32_t Ask()
    {
        return m_Filter->Decide(m_Chassis->GetComponent<Brenvik::FarseerCollider>()->get_fixture(),
                                m_Block->get_fixture(), Ref<GamePhysics::Contact>());
    }

    Ref<Brenvik::Portal> m_Entry;
    Ref<Brenvik::FarseerBoxCollider> m_Block;
    Ref<Brenvik::Vehicle> m_Vehicle;
    Ref<Brenvik::FarseerRigidbody> m_Chassis;
    Ref<PortalPassFilter> m_Filter;
};
} // namespace

TEST_F(PortalPassFilterTest, OutlinesThatDoNotCrossPassEachOtherOnlyDuringAPassage)
{
    // A block around the whole chassis: their outlines never cross.
    Start(-3.0f, 0.6f, Vector2{6.0f, 4.0f});
    EXPECT_EQ(m_Vehicle->GetPortalFor(m_Vehicle->get_bodies()).Get(), nullptr);
    EXPECT_EQ(Ask(), FarseerCollisionFilter::kPass) << "no passage";
    m_Vehicle->OnPortalTouched(m_Vehicle->get_bodies(), m_Entry);
    ASSERT_TRUE(m_Vehicle->IsInPortal());
    EXPECT_EQ(Ask(), FarseerCollisionFilter::kIgnore) << "one inside the other";
}

TEST_F(PortalPassFilterTest, CrossingOutlinesPassOnlyInsideThePortalsOpening)
{
    struct Case
    {
        const char* name;
        float portalX;
        bool markers;
        int32_t answer;
    };
    // The chassis spans x -3.8 to -2.2 (y about 0.5 to 0.9) and a thin block crosses it at x = -3; the
    // entry portal faces +x.
    const Case cases[] = {
        {"crossings behind the portal plane", -1.0f, false, FarseerCollisionFilter::kPass},
        {"crossings past the plane of an opening without markers", -4.5f, false, FarseerCollisionFilter::kIgnore},
        {"crossings past the plane, above the opening's bottom marker", -4.5f, true, FarseerCollisionFilter::kPass},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(-3.0f, 0.6f, Vector2{0.4f, 4.0f}, c.portalX, c.markers);
        m_Vehicle->OnPortalTouched(m_Vehicle->get_bodies(), m_Entry);
        EXPECT_EQ(Ask(), c.answer);
        EXPECT_GT(m_Filter->points->Count(), 0) << "the outlines cross";
        TearDownScene();
        for (Ref<QuarnEngine::GameObject>& object : m_Objects)
            if (object)
                QuarnEngine::Object::DestroyImmediate(object);
        m_Objects.clear();
    }
}

// Two unit boxes side by side share an edge: its collinear pieces pass the segment test but have no
// crossing point.
TEST_F(PortalPassFilterTest, ParallelEdgesReportedAsCrossingLogAnError)
{
    Start(-3.0f, 0.6f, Vector2{0.4f, 4.0f});
    auto box = [this](float x) {
        Ref<QuarnEngine::GameObject> object = Make("box");
        object->SetActive(false);
        object->get_transform()->set_position(Vector3{x, 20.0f, 0.0f});
        object->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 0;
        Ref<Brenvik::FarseerBoxCollider> collider = object->AddComponent<Brenvik::FarseerBoxCollider>();
        object->SetActive(true);
        return collider;
    };
    Ref<Brenvik::FarseerBoxCollider> left = box(0.0f);
    Ref<Brenvik::FarseerBoxCollider> right = box(1.0f);
    RunFrame();
    LogCapture log;
    m_Filter->points->Clear();
    m_Filter->CollectOutlineCrossings(left->get_fixture(), right->get_fixture());
    EXPECT_GE(CountOf(log, LogType::Error), 1);
    for (int32_t i = 0; i < m_Filter->points->Count(); ++i)
        EXPECT_NEAR((*m_Filter->points)[i].x, 0.5f, 1e-4f) << "only the corners, on the shared edge";
}
} // namespace GameTests
