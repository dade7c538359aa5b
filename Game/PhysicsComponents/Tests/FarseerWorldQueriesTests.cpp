// The world owner's queries over registered colliders: the nearest accepted ray hit with masks and
// filters, rays that cannot be cast, every collider on a segment, and point tests on outlines.
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerChainCollider.h"
#include "Game/PhysicsComponents/FarseerCircleCollider.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Shapes.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Quaternion.h"

#include <cmath>
#include <limits>

namespace GameTests
{
using Brenvik::FarseerBoxCollider;
using Brenvik::FarseerChainCollider;
using Brenvik::FarseerCircleCollider;
using Brenvik::FarseerCollider;
using Brenvik::FarseerRaycastHit;
using Brenvik::FarseerRigidbody;
using Brenvik::FarseerWorld;
using QuarnEngine::Vector2;

namespace
{
class FarseerWorldQueriesTest : public SimulationSceneFixture
{
protected:
    // Static unit boxes at x = 2 ("near") and x = 5 ("far") on the x axis.
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        MakeSimulation();
        m_Stepper->StartStepping();
        m_Near = AddBox("near", 2.0f);
        m_Far = AddBox("far", 5.0f);
    }
    Ref<FarseerBoxCollider> AddBox(const char* name, float x)
    {
        Ref<FarseerRigidbody> body = MakeBody(name, x, 0.0f, 0);
        body->get_gameObject()->SetActive(false);
        Ref<FarseerBoxCollider> box = body->get_gameObject()->AddComponent<FarseerBoxCollider>();
        body->get_gameObject()->SetActive(true);
        return box;
    }
    bool Cast(Vector2 origin, Vector2 direction, float length, int32_t mask,
              Ref<FarseerWorld::FarseerRaycastFilter> filter, FarseerRaycastHit& hit)
    {
        return m_World->RayCast(origin, direction, length, mask, filter, ScriptRuntime::Out<FarseerRaycastHit>(hit));
    }
    Ref<FarseerBoxCollider> m_Near;
    Ref<FarseerBoxCollider> m_Far;
};
} // namespace

TEST_F(FarseerWorldQueriesTest, RayCastReturnsTheNearestAcceptedHitWhenSeveralLieOnTheRay)
{
    struct Case
    {
        const char* name;
        Vector2 origin;
        Vector2 direction;
        bool rejectNear;
        const char* expected; // null: no hit
        float distance;
    };
    const Case cases[] = {
        {"from the left", {0, 0}, {3, 0}, false, "near", 1.5f},
        {"from the right", {8, 0}, {-1, 0}, false, "far", 2.5f},
        {"near rejected by the filter", {0, 0}, {1, 0}, true, "far", 4.5f},
        {"too short", {0, 0}, {1, 0}, false, nullptr, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int asked = 0;
        Ref<FarseerWorld::FarseerRaycastFilter> filter = FarseerWorld::FarseerRaycastFilter::FromLambda(
            [&, near = m_Near->get_fixture()](Ref<GamePhysics::Fixture> fixture, Vector2, Vector2) {
                ++asked;
                return !(c.rejectNear && fixture.Get() == near.Get());
            });
        FarseerRaycastHit hit{};
        const float length = c.expected == nullptr ? 1.0f : 10.0f;
        const bool found = Cast(c.origin, c.direction, length, 2147483647, filter, hit);
        EXPECT_EQ(found, c.expected != nullptr);
        if (c.expected == nullptr)
        {
            EXPECT_FALSE(hit.fixture);
            EXPECT_EQ(hit.distance, 0.0f);
            continue;
        }
        Ref<FarseerCollider> collider = ScriptRuntime::Cast<FarseerCollider>(hit.fixture->get_UserData().Get());
        EXPECT_EQ(collider->get_gameObject()->get_name()->ToUtf8(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f); // along the ray, not the fraction
        EXPECT_GT(asked, 0);
    }
}

TEST_F(FarseerWorldQueriesTest, MaskOfAllButTheSignBitAcceptsFixturesWithoutCategoriesWhereMinusOneDoesNot)
{
    m_Near->set_collisionCategories(0);
    m_Far->set_collisionCategories(0);
    FarseerRaycastHit hit{};
    EXPECT_TRUE(Cast(Vector2{0, 0}, Vector2{1, 0}, 10.0f, 2147483647, nullptr, hit));
    EXPECT_FALSE(Cast(Vector2{0, 0}, Vector2{1, 0}, 10.0f, -1, nullptr, hit));
    m_Far->set_collisionCategories(4);
    EXPECT_TRUE(Cast(Vector2{0, 0}, Vector2{1, 0}, 10.0f, -1, nullptr, hit));
    EXPECT_EQ(hit.fixture.Get(), m_Far->get_fixture().Get());
}

TEST_F(FarseerWorldQueriesTest, RayThatCannotBeCastHitsNothingWhenItHasNoLengthOrIsNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        Vector2 direction;
        float length;
    };
    // A length of 1e-30 gives an end whose distance squared is 0 in float, which Box2D asserts on.
    const Case cases[] = {{"zero direction", {0, 0}, 10.0f},   {"zero length", {1, 0}, 0.0f},
                          {"nan direction", {nan, 0}, 10.0f},  {"infinite length", {1, 0}, INFINITY},
                          {"length too short for float", {1, 0}, 1e-30f}, {"direction too short for float", {1e-30f, 0}, 10.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FarseerRaycastHit hit{};
        m_Log.Clear();
        EXPECT_FALSE(Cast(Vector2{0, 0}, c.direction, c.length, 2147483647, nullptr, hit));
        EXPECT_FALSE(hit.fixture);
        EXPECT_EQ(m_Log.GetEntries().size(), 0u) << m_Log.GetConsoleText().c_str();
    }
    m_World->DestroyWorld();
    FarseerRaycastHit hit{};
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { Cast(Vector2{0, 0}, Vector2{1, 0}, 1.0f, -1, nullptr, hit); }).className,
              "NullReferenceException");
}

TEST_F(FarseerWorldQueriesTest, RayCastAllListsEveryColliderWhenOneLiesBehindTheOther)
{
    Ref<System::Collections::Generic::List<FarseerCollider>> found = m_World->RayCastAll(Vector2{0, 0}, Vector2{8, 0});
    ASSERT_EQ(found->Count(), 2);
    EXPECT_TRUE(found->Contains(m_Near));
    EXPECT_TRUE(found->Contains(m_Far));
    // From inside the near box to a point 1e-30 away: no length in float, so no hit (Box2D asserts on it).
    EXPECT_EQ(m_World->RayCastAll(Vector2{2, 0}, Vector2{2 + 1e-30f, 0})->Count(), 0);
    // From the origin to a point 1e-30 away: distinct points whose squared distance underflows.
    EXPECT_EQ(m_World->RayCastAll(Vector2{0, 0}, Vector2{1e-30f, 0})->Count(), 0);
    EXPECT_EQ(m_World->RayCastAll(Vector2{0, 0}, Vector2{0, 1e-30f})->Count(), 0);
}

// The form that fills a caller's list (emptied first) gives the same colliders, in the same order, as the
// form that makes one, for rays through both boxes, one, none and from inside one; without a world, a
// null-reference failure.
TEST_F(FarseerWorldQueriesTest, RayCastAllIntoAListGivesWhatTheNewListGets)
{
    using Colliders = System::Collections::Generic::List<FarseerCollider>;
    Ref<Colliders> reused = ScriptRuntime::New<Colliders>();
    reused->Add(m_Far); // left over from an earlier cast
    const Vector2 rays[][2] = {{{0, 0}, {8, 0}}, {{8, 0}, {0, 0}}, {{0, 0}, {3, 0}}, {{0, 3}, {8, 3}}, {{2, 0}, {8, 0.1f}}};
    for (const auto& ray : rays)
    {
        SCOPED_TRACE(testing::Message() << ray[0].x << "," << ray[0].y << " to " << ray[1].x << "," << ray[1].y);
        Ref<Colliders> made = m_World->RayCastAll(ray[0], ray[1]);
        m_World->RayCastAll(ray[0], ray[1], *reused);
        ASSERT_EQ(reused->Count(), made->Count());
        for (int32_t i = 0; i < made->Count(); ++i)
            EXPECT_EQ((*reused)[i].Get(), (*made)[i].Get());
    }
    m_World->DestroyWorld();
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { m_World->RayCastAll(Vector2{0, 0}, Vector2{8, 0}, *reused); }).className,
              "NullReferenceException");
}

TEST_F(FarseerWorldQueriesTest, OverlapPointCountsTheOutlineButNotTheSkinWhenTestingPoints)
{
    struct Case
    {
        const char* name;
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {{"centre", {2.0f, 0.0f}, true},
                          {"on the edge", {2.5f, 0.0f}, true},
                          {"within the skin radius", {2.505f, 0.0f}, false},
                          {"between the boxes", {3.5f, 0.0f}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_World->OverlapPoint(c.point, -1, nullptr), c.inside);
    }
    Ref<System::Collections::Generic::List<FarseerCollider>> results =
        ScriptRuntime::New<System::Collections::Generic::List<FarseerCollider>>();
    m_World->OverlapCircle(results, Vector2{3.0f, 0.0f}, 0.6f); // reaches the near box only
    EXPECT_EQ(results->Count(), 1);
    EXPECT_TRUE(m_World->CollidersOverlap(m_Near, m_Near));
    EXPECT_FALSE(m_World->CollidersOverlap(m_Near, m_Far));
}

// Each kind of outline holds the points inside it and on it, and none outside: a circle its whole disc
// (where a probe's core test would hold its centre alone), a polygon and an edge within their outlines
// but not within their skins.
TEST_F(FarseerWorldQueriesTest, OverlapPointHoldsWhatLiesInsideOrOnTheOutlineWhateverTheColliderKind)
{
    Ref<FarseerRigidbody> round = MakeBody("round", 11.0f, 0.0f, 0);
    round->get_gameObject()->SetActive(false);
    round->get_gameObject()->AddComponent<FarseerCircleCollider>()->radius = 0.5f;
    round->get_gameObject()->SetActive(true);
    Ref<FarseerRigidbody> turned = MakeBody("turned", 8.0f, 0.0f, 0);
    turned->get_gameObject()->SetActive(false);
    turned->get_transform()->set_rotation(QuarnEngine::Quaternion::AngleAxis(45.0f, QuarnEngine::Vector3{0, 0, 1}));
    turned->get_gameObject()->AddComponent<FarseerBoxCollider>();
    turned->get_gameObject()->SetActive(true);
    Ref<FarseerRigidbody> wall = MakeBody("wall", 14.0f, 0.0f, 0);
    wall->get_gameObject()->SetActive(false);
    Ref<FarseerChainCollider> edge = wall->get_gameObject()->AddComponent<FarseerChainCollider>();
    Ref<System::Collections::Generic::List<Vector2>> points = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
    points->Add(Vector2{0.0f, -1.0f});
    points->Add(Vector2{0.0f, 1.0f});
    edge->SetPoints(points);
    wall->get_gameObject()->SetActive(true);
    struct Case
    {
        const char* name;
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {{"circle: its centre", {11.0f, 0.0f}, true},
                          {"circle: inside, off its centre", {11.3f, -0.2f}, true},
                          {"circle: on its edge", {11.5f, 0.0f}, true},
                          {"circle: on its edge, slanted", {11.3f, 0.4f}, true},
                          {"circle: just outside", {11.502f, 0.0f}, false},
                          {"circle: outside, inside its box", {11.45f, 0.45f}, false},
                          {"box: inside", {2.2f, 0.3f}, true},
                          {"box: on its edge", {1.5f, 0.1f}, true},
                          {"box: within its skin", {1.495f, 0.1f}, false},
                          {"polygon: inside", {8.0f, 0.6f}, true},
                          {"polygon: on its corner", {8.70710678f, 0.0f}, true},
                          {"polygon: outside, inside its box", {8.6f, 0.6f}, false},
                          {"edge: on it", {14.0f, 0.5f}, true},
                          {"edge: at its end", {14.0f, 1.0f}, true},
                          {"edge: within its skin", {14.005f, 0.0f}, false},
                          {"edge: past its end", {14.0f, 1.01f}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_World->OverlapPoint(c.point, -1, nullptr), c.inside);
    }
}

// A collider counts while it is listed: one a script took out of the world's list keeps its fixture but
// holds nothing, and one listed again after others left (another slot) holds points once more.
TEST_F(FarseerWorldQueriesTest, OverlapPointCountsOnlyCollidersTheWorldListsWhenTheListChanges)
{
    const Vector2 inNear{2.0f, 0.0f};
    const Vector2 inFar{5.0f, 0.0f};
    m_World->colliders->RemoveAt(0); // the near box, taken out behind the world's back
    ASSERT_TRUE(m_Near->get_hasFixture());
    EXPECT_FALSE(m_World->OverlapPoint(inNear, -1, nullptr));
    EXPECT_TRUE(m_World->OverlapPoint(inFar, -1, nullptr)); // now at slot 0, its slot still saying 1
    m_World->colliders->Add(m_Near);
    EXPECT_TRUE(m_World->OverlapPoint(inNear, -1, nullptr));
    m_World->RemoveCollider(m_Far);
    m_World->AddCollider(m_Far);
    EXPECT_TRUE(m_World->OverlapPoint(inFar, -1, nullptr));
    m_World->RemoveCollider(m_Far);
    EXPECT_FALSE(m_World->OverlapPoint(inFar, -1, nullptr));
}

// The point test asks the world's tree for the candidates and tests the shapes the fixtures hold; its
// answers are those of testing a point probe against every registered collider's shape built afresh.
TEST_F(FarseerWorldQueriesTest, OverlapPointGivesTheAnswersOfTestingEveryColliderWhenBodiesTurnOrAreRound)
{
    Ref<FarseerRigidbody> turned = MakeBody("turned", 8.0f, 0.0f, 0);
    turned->get_gameObject()->SetActive(false);
    turned->get_transform()->set_rotation(QuarnEngine::Quaternion::AngleAxis(45.0f, QuarnEngine::Vector3{0, 0, 1}));
    turned->get_gameObject()->AddComponent<FarseerBoxCollider>();
    turned->get_gameObject()->SetActive(true);
    Ref<FarseerRigidbody> round = MakeBody("round", 11.0f, 0.0f, 0);
    round->get_gameObject()->SetActive(false);
    round->get_gameObject()->AddComponent<FarseerCircleCollider>()->offset = Vector2{0.25f, 0.0f};
    round->get_gameObject()->SetActive(true);
    const auto everyCollider = [&](Vector2 point) {
        Ref<GamePhysics::CircleShape> probe = ScriptRuntime::New<GamePhysics::CircleShape>(1.0f, 1.0f);
        for (int32_t i = 0; i < m_World->colliders->Count(); ++i)
        {
            Ref<FarseerCollider> collider = (*m_World->colliders)[i];
            Ref<GamePhysics::Body> body = collider->get_rigidbody()->get_body();
            Ref<GamePhysics::Shape> shape = collider->get_fixture()->get_Shape();
            if (Ref<GamePhysics::CircleShape> circle = ScriptRuntime::As<GamePhysics::CircleShape>(shape))
            {
                // The whole disc, its centre turned with the body.
                const float turn = body->get_Rotation();
                const Vector2 local = circle->get_Position();
                const float dx = body->get_Position().x + std::cos(turn) * local.x - std::sin(turn) * local.y - point.x;
                const float dy = body->get_Position().y + std::sin(turn) * local.x + std::cos(turn) * local.y - point.y;
                if (std::sqrt(dx * dx + dy * dy) <= circle->get_Radius())
                    return true;
                continue;
            }
            if (GamePhysics::Shape::Overlap(probe, shape, false, point, 0.0f, body->get_Position(),
                                            body->get_Rotation()))
                return true;
        }
        return false;
    };
    struct Case
    {
        const char* name;
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {{"inside a box", {5.2f, -0.3f}, true},
                          {"on a box's corner", {1.5f, 0.5f}, true},
                          {"on a box's edge", {5.0f, -0.5f}, true},
                          {"just outside a box", {5.0f, 0.5001f}, false},
                          {"outside every box", {3.5f, 2.0f}, false},
                          {"inside the turned box, outside it unturned", {8.6f, 0.0f}, true},
                          {"outside the turned box, inside it unturned", {8.45f, 0.45f}, false},
                          {"on the turned box's corner", {8.0f, 0.70710678f}, true},
                          {"the circle's centre", {11.25f, 0.0f}, true},
                          {"inside the circle, off its centre", {11.4f, 0.1f}, true},
                          {"the circle's body origin", {11.0f, 0.0f}, true},
                          {"beyond the circle, inside its box", {11.7f, 0.45f}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(everyCollider(c.point), c.inside);
        EXPECT_EQ(m_World->OverlapPoint(c.point, -1, nullptr), c.inside);
    }
    // A filter that turns down every fixture is asked about each one holding the point, and nothing holds it.
    int asked = 0;
    Ref<FarseerWorld::FarseerRaycastFilter> refuse = FarseerWorld::FarseerRaycastFilter::FromLambda(
        [&](Ref<GamePhysics::Fixture>, Vector2, Vector2) {
            ++asked;
            return false;
        });
    EXPECT_FALSE(m_World->OverlapPoint(Vector2{5.2f, -0.3f}, -1, refuse));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(m_World->OverlapPoint(Vector2{5.2f, -0.3f}, 0, nullptr)); // no category in the mask
    m_World->DestroyWorld();
    EXPECT_FALSE(m_World->OverlapPoint(Vector2{5.2f, -0.3f}, -1, nullptr));
}
} // namespace GameTests
