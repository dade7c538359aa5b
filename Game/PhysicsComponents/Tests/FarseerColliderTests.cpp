// Colliders on rigid bodies: shapes in the body frame (scale, rotation, loops, rebuilt in place), solid
// contacts with their events and relays (the after-collision skipped while it reaches no one, heard again
// once a listener comes), trigger overlaps (enter and exit once, refusal, trigger pairs,
// destroyed fixtures, the layer matrix, the mask after disable), the trigger-exit pass that visits only the
// colliders with work left (rejoining, the sleeping flag given back, list order, destroyed colliders) and a
// collider without a rigid body.
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerChainCollider.h"
#include "Game/PhysicsComponents/FarseerCircleCollider.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::FarseerBoxCollider;
using Brenvik::FarseerChainCollider;
using Brenvik::FarseerCircleCollider;
using Brenvik::FarseerCollider;
using Brenvik::FarseerRigidbody;
using GamePhysics::Contact;
using GamePhysics::Fixture;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using Points = System::Collections::Generic::List<Vector2>;
using ScriptAPIFixtures::Raised;
using ScriptAPIFixtures::RaisedBy;

namespace
{
// Everything the collider events reported, one line each, in order.
struct EventLog
{
    std::vector<std::string> lines;
    bool acceptTriggers = true;

    void Watch(FarseerCollider& collider, const char* name)
    {
        const std::string tag = name;
        collider.add_CollisionEnter(Brenvik::CollisionEnterHandler::FromLambda(
            [this, tag](Ref<Fixture>, Ref<Fixture>, Ref<Contact>, bool&) { lines.push_back(tag + " enter"); }));
        collider.add_CollisionExit(Brenvik::SeparationHandler::FromLambda(
            [this, tag](Ref<Fixture>, Ref<Fixture>) { lines.push_back(tag + " exit"); }));
        collider.add_TriggerEnter(Brenvik::CollisionEnterHandler::FromLambda(
            [this, tag](Ref<Fixture>, Ref<Fixture>, Ref<Contact>, bool& accept) {
                lines.push_back(tag + " trigger enter");
                accept = acceptTriggers;
            }));
        collider.add_TriggerExit(Brenvik::SeparationHandler::FromLambda(
            [this, tag](Ref<Fixture>, Ref<Fixture>) { lines.push_back(tag + " trigger exit"); }));
    }
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
};

class FarseerColliderTest : public SimulationSceneFixture
{
protected:
    template <class T> Ref<T> AddCollider(const Ref<FarseerRigidbody>& body, bool trigger = false)
    {
        Ref<QuarnEngine::GameObject> go = body->get_gameObject();
        go->SetActive(false); // settings first, then the fixture on enable
        Ref<T> collider = go->AddComponent<T>();
        collider->isTrigger = trigger;
        go->SetActive(true);
        return collider;
    }
    // A static trigger box at the origin and a gravity-free box moving right through it from x = -3.
    void MakeTriggerScene(bool moverIsTrigger = false)
    {
        MakeSimulation();
        m_Stepper->StartStepping();
        m_Zone = AddCollider<FarseerBoxCollider>(MakeBody("zone", 0.0f, 0.0f, 0), true);
        Ref<FarseerRigidbody> mover = MakeBody("mover", -3.0f, 0.0f);
        mover->set_ignoreGravity(true);
        m_Mover = AddCollider<FarseerBoxCollider>(mover, moverIsTrigger);
        mover->set_velocity(Vector2{10.0f, 0.0f}); // 0.2 per step: enters near step 10, leaves near step 20
    }
    // A stepped simulation with a static floor of that width whose top is at y = 0.5.
    void MakeFloorScene(float width)
    {
        MakeSimulation();
        m_Stepper->StartStepping();
        Ref<FarseerBoxCollider> floor = AddCollider<FarseerBoxCollider>(MakeBody("ground", 0.0f, 0.0f, 0));
        floor->size = Vector2{width, 1.0f};
        floor->RefreshShape();
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Stepper->Step();
    }
    Ref<FarseerBoxCollider> m_Zone;
    Ref<FarseerBoxCollider> m_Mover;
};

void ExpectPoints(const Ref<Points>& points, const std::vector<Vector2>& expected)
{
    ASSERT_EQ(points->Count(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < points->Count(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR((*points)[i].x, expected[static_cast<size_t>(i)].x, 1e-5f);
        EXPECT_NEAR((*points)[i].y, expected[static_cast<size_t>(i)].y, 1e-5f);
    }
}
} // namespace

TEST_F(FarseerColliderTest, BoxVerticesCarryScaleButNotRotationWhenBuiltInTheBodyFrame)
{
    MakeSimulation();
    for (float angle : {0.0f, 90.0f})
    {
        SCOPED_TRACE(angle);
        Ref<FarseerRigidbody> body = MakeBody("box", 1.0f, 2.0f);
        body->get_transform()->set_localScale(Vector3{2.0f, 3.0f, 1.0f});
        body->get_transform()->set_rotation(Quaternion::AngleAxis(angle, Vector3{0.0f, 0.0f, 1.0f}));
        Ref<FarseerBoxCollider> box = AddCollider<FarseerBoxCollider>(body);
        Ref<Points> vertices = ScriptRuntime::New<Points>();
        box->ComputeVertices(body, vertices);
        ExpectPoints(vertices, {{-1.0f, -1.5f}, {1.0f, -1.5f}, {1.0f, 1.5f}, {-1.0f, 1.5f}});
    }
}

TEST_F(FarseerColliderTest, RebuiltShapeIsTheSameObjectWhenTheScaleChanges)
{
    MakeSimulation();
    m_Stepper->StartStepping();
    Ref<FarseerRigidbody> body = MakeBody("box", 0.0f, 0.0f, 0);
    Ref<FarseerBoxCollider> box = AddCollider<FarseerBoxCollider>(body);
    box->trackScale = true;
    Ref<GamePhysics::Shape> shape = box->get_fixture()->get_Shape();
    body->get_transform()->set_localScale(Vector3{2.0f, 2.0f, 1.0f});
    m_Stepper->Step();
    EXPECT_EQ(box->get_fixture()->get_Shape().Get(), shape.Get());
    ExpectPoints(box->m_Vertices, {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}});
    EXPECT_TRUE(box->TestPoint(Vector2{0.9f, 0.9f})); // the fixture follows the list
}

TEST_F(FarseerColliderTest, CircleRadiusTakesTheLargestScaleWhenScaledUnevenly)
{
    MakeSimulation();
    m_Stepper->StartStepping();
    Ref<FarseerRigidbody> body = MakeBody("ball", 0.0f, 0.0f);
    body->get_transform()->set_localScale(Vector3{1.0f, 3.0f, 1.0f});
    Ref<FarseerCircleCollider> circle = AddCollider<FarseerCircleCollider>(body);
    EXPECT_FLOAT_EQ(circle->m_Circle->get_Radius(), 1.5f);
    EXPECT_EQ(circle->get_fixture()->get_Shape().Get(), circle->m_Circle.Get());
}

TEST_F(FarseerColliderTest, ChainBecomesALoopForGoodWhenItsLastPointRepeatsTheFirst)
{
    MakeSimulation();
    Ref<FarseerChainCollider> chain = Make("chain")->AddComponent<FarseerChainCollider>();
    Ref<Points> closed = ScriptRuntime::New<Points>();
    for (Vector2 p : {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 0}})
        closed->Add(p);
    chain->SetPoints(closed);
    EXPECT_TRUE(chain->get_isLoop());
    EXPECT_EQ(closed->Count(), 3); // the repeated point leaves the given list itself
    Ref<Points> open = ScriptRuntime::New<Points>();
    for (Vector2 p : {Vector2{0, 0}, Vector2{2, 0}, Vector2{2, 2}})
        open->Add(p);
    chain->SetPoints(open);
    EXPECT_TRUE(chain->get_isLoop());

    const Raised raised = RaisedBy([&] { chain->SetPoints(ScriptRuntime::New<Points>()); });
    EXPECT_EQ(raised.className, "IndexOutOfRangeException");
    EXPECT_EQ(chain->_vertices.Get(), open.Get()); // nothing changed
}

TEST_F(FarseerColliderTest, BodyRestsOnAChainWhenDroppedOnEitherSide)
{
    for (float side : {1.0f, -1.0f})
    {
        SCOPED_TRACE(side);
        MakeSimulation();
        m_Stepper->StartStepping();
        Ref<FarseerRigidbody> ground = MakeBody("ground", 0.0f, 0.0f, 0);
        ground->get_gameObject()->SetActive(false);
        Ref<FarseerChainCollider> chain = ground->get_gameObject()->AddComponent<FarseerChainCollider>();
        Ref<Points> points = ScriptRuntime::New<Points>();
        for (Vector2 p : {Vector2{-5, 0}, Vector2{0, 0}, Vector2{5, 0}})
            points->Add(p);
        chain->SetPoints(points);
        ground->get_gameObject()->SetActive(true);
        Ref<FarseerRigidbody> ball = MakeBody("ball", 0.0f, 2.0f * side);
        AddCollider<FarseerCircleCollider>(ball);
        ball->set_velocity(Vector2{0.0f, -10.0f * side}); // against gravity from below: it still hits the chain
        if (side < 0)
            ball->set_ignoreGravity(true);
        Steps(60);
        EXPECT_GT(ball->get_position().y * side, 0.4f);
        TearDown();
        SetUp();
    }
}

TEST_F(FarseerColliderTest, SolidContactIsReportedOnBothSidesAndRelayedWhenABoxLands)
{
    MakeSimulation();
    m_Stepper->StartStepping();
    Ref<FarseerRigidbody> ground = MakeBody("ground", 0.0f, 0.0f, 0);
    Ref<FarseerBoxCollider> floor = AddCollider<FarseerBoxCollider>(ground);
    floor->size = Vector2{10.0f, 1.0f};
    floor->RefreshShape();
    Ref<FarseerRigidbody> body = MakeBody("box", 0.0f, 1.5f);
    Ref<FarseerBoxCollider> box = AddCollider<FarseerBoxCollider>(body);
    EventLog log;
    log.Watch(*floor, "floor");
    log.Watch(*box, "box");
    int relayed = 0;
    float impulse = 0.0f;
    GamePhysics::ContactImpulse record{};
    body->CollisionEnter += Brenvik::CollisionEnterHandler::FromLambda(
        [&](Ref<Fixture>, Ref<Fixture>, Ref<Contact>, bool&) { ++relayed; });
    body->CollisionResolved += Brenvik::CollisionResolvedHandler::FromLambda(
        [&](Ref<Fixture>, Ref<Fixture>, Ref<Contact>, GamePhysics::ContactImpulse i) {
            impulse = i.normalImpulse0 + i.normalImpulse1;
            record = i;
        });
    Steps(100);
    EXPECT_EQ(log.Count("floor enter"), 1);
    EXPECT_EQ(log.Count("box enter"), 1);
    EXPECT_EQ(relayed, 1);
    EXPECT_NEAR(body->get_position().y, 1.0f, 0.02f);
    EXPECT_NEAR(impulse, 10.0f * kFixedStep, 0.002f); // mass 1 at rest: its weight times the step
    // 1 / (1/m + (r x n)^2 / I) with m 1, I 1/6 and r x n = 0.5 at both corners of the resting box.
    ASSERT_EQ(record.count, 2);
    EXPECT_NEAR(record.normalMass0, 0.4f, 1e-4f);
    EXPECT_NEAR(record.normalMass1, 0.4f, 1e-4f);
    EXPECT_NEAR(std::fabs(record.normalY), 1.0f, 1e-5f);
    ground->get_gameObject()->SetActive(false);
    EXPECT_EQ(log.Count("box exit"), 1);
}

// While the after-collision reaches no one (the collider's relay to a body nobody listens to) the world
// skips raising it, and keeps that answer across steps: a listener added or taken away between steps, on
// the body or on the collider, a new delegate or one made before, is heard from the next step on.
TEST_F(FarseerColliderTest, ResolvedListenerChangedBetweenStepsIsHeardFromTheNextStep)
{
    MakeFloorScene(10.0f);
    Ref<FarseerRigidbody> body = MakeBody("box", 0.0f, 1.5f);
    body->sleepingAllowed = false; // its contact with the floor is solved at every step
    body->set_sleepingAllowed(false);
    Ref<FarseerBoxCollider> box = AddCollider<FarseerBoxCollider>(body);
    int heard = 0;
    const Ref<Brenvik::CollisionResolvedHandler> listener = Brenvik::CollisionResolvedHandler::FromLambda(
        [&](Ref<Fixture>, Ref<Fixture>, Ref<Contact>, GamePhysics::ContactImpulse) { ++heard; });
    const Ref<Brenvik::CollisionResolvedHandler> madeBefore = Brenvik::CollisionResolvedHandler::FromLambda(
        [&](Ref<Fixture>, Ref<Fixture>, Ref<Contact>, GamePhysics::ContactImpulse) { ++heard; });
    Steps(40); // resting on the floor with nobody listening
    ASSERT_EQ(heard, 0);
    struct Case
    {
        const char* change;
        std::function<void()> make;
        bool heard;
    };
    const Case cases[] = {
        {"a listener added on the body", [&] { body->CollisionResolved += listener; }, true},
        {"taken away again", [&] { body->CollisionResolved -= listener; }, false},
        {"the body's handlers set to a delegate made before", [&] { body->CollisionResolved = madeBefore; }, true},
        {"the body's handlers emptied", [&] { body->CollisionResolved = nullptr; }, false},
        {"a listener added on the collider", [&] { box->add_CollisionResolved(listener); }, true},
        {"taken away from the collider", [&] { box->remove_CollisionResolved(listener); }, false},
        {"the body's listener back", [&] { body->CollisionResolved = madeBefore; }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        c.make();
        const int before = heard;
        Steps(3);
        EXPECT_EQ(heard - before, c.heard ? 3 : 0);
    }
}

// A collider switched off and on again (a pooled element at every use) holds one subscription of each
// handler: the contact reaches its listeners and the rigid body once, and switched off nothing of its
// relays is left.
TEST_F(FarseerColliderTest, ColliderEnabledAgainAndAgainReportsAContactOnce)
{
    MakeFloorScene(10.0f);
    Ref<FarseerRigidbody> body = MakeBody("box", 0.0f, 1.5f);
    Ref<FarseerBoxCollider> box = AddCollider<FarseerBoxCollider>(body);
    EventLog log;
    log.Watch(*box, "box");
    int relayed = 0;
    body->CollisionEnter += Brenvik::CollisionEnterHandler::FromLambda(
        [&](Ref<Fixture>, Ref<Fixture>, Ref<Contact>, bool&) { ++relayed; });
    ASSERT_EQ(box->CollisionEnter->GetInvocationCount(), 2) << "the relay and the listener";
    for (int i = 0; i < 3; ++i)
    {
        box->set_enabled(false);
        ASSERT_EQ(box->CollisionEnter->GetInvocationCount(), 1) << "the relay leaves with the fixture";
        ASSERT_FALSE(box->get_hasFixture());
        box->set_enabled(true);
        ASSERT_EQ(box->CollisionEnter->GetInvocationCount(), 2);
    }
    Steps(100);
    EXPECT_EQ(log.Count("box enter"), 1);
    EXPECT_EQ(relayed, 1);
    box->set_enabled(false);
    EXPECT_EQ(box->CollisionEnter->GetInvocationCount(), 1);
    EXPECT_TRUE(box->TriggerEnter.IsNull() || box->TriggerEnter->GetInvocationCount() == 1);
}

// A resolved collision reaches a listener wherever it subscribed (on the fixture beside the collider's own
// handler too), while nothing else listens.
TEST_F(FarseerColliderTest, ResolvedCollisionReachesItsListenerWhereverItSubscribed)
{
    enum class Where { ColliderEvent, RigidbodyField, FixtureBesideCollider };
    const std::pair<const char*, Where> cases[] = {{"collider event", Where::ColliderEvent},
                                                   {"rigid body field", Where::RigidbodyField},
                                                   {"fixture beside the collider", Where::FixtureBesideCollider}};
    int firstCalls = -1;
    for (const auto& [name, where] : cases)
    {
        SCOPED_TRACE(name);
        MakeFloorScene(10.0f);
        Ref<FarseerBoxCollider> box = AddCollider<FarseerBoxCollider>(MakeBody("box", 0.0f, 1.5f));
        int calls = 0;
        auto count = Brenvik::CollisionResolvedHandler::FromLambda(
            [&](Ref<Fixture>, Ref<Fixture>, Ref<Contact>, GamePhysics::ContactImpulse) { ++calls; });
        if (where == Where::ColliderEvent)
            box->add_CollisionResolved(count);
        else if (where == Where::RigidbodyField)
            box->get_rigidbody()->CollisionResolved += count;
        else
            box->get_fixture()->AfterCollision += count;
        Steps(20);
        EXPECT_GT(calls, 0);
        if (firstCalls < 0)
            firstCalls = calls;
        EXPECT_EQ(calls, firstCalls); // once per solved step wherever it listens
        TearDown();
        SetUp();
    }
}

// Two boxes rest on a floor; only the left one's resolved collisions are listened to. Inside one step the
// left one's first resolved collision subscribes the right one's rigid body: the right box's contact,
// solved later in the same step, reaches its new handler with the whole solver record taken before any
// handler listened there.
TEST_F(FarseerColliderTest, ResolvedHandlerAddedDuringAStepGetsTheWholeSolverRecordWhenNothingListenedBefore)
{
    MakeFloorScene(20.0f);
    Ref<FarseerBoxCollider> right = AddCollider<FarseerBoxCollider>(MakeBody("right", 3.0f, 1.0f));
    Ref<FarseerBoxCollider> left = AddCollider<FarseerBoxCollider>(MakeBody("left", -3.0f, 1.0f));
    Steps(10); // resting, still awake
    std::vector<GamePhysics::ContactImpulse> records;
    int step = 0;
    int subscribedAt = -1;
    int firstRecordAt = -1;
    auto record = Brenvik::CollisionResolvedHandler::FromLambda(
        [&](Ref<Fixture>, Ref<Fixture>, Ref<Contact>, GamePhysics::ContactImpulse i) {
            if (records.empty())
                firstRecordAt = step;
            records.push_back(i);
        });
    left->add_CollisionResolved(Brenvik::CollisionResolvedHandler::FromLambda(
        [&](Ref<Fixture>, Ref<Fixture>, Ref<Contact>, GamePhysics::ContactImpulse) {
            if (subscribedAt >= 0)
                return;
            subscribedAt = step;
            right->get_rigidbody()->CollisionResolved += record;
        }));
    for (step = 0; step < 2; ++step)
        Steps(1);
    ASSERT_EQ(subscribedAt, 0);
    ASSERT_EQ(firstRecordAt, 0); // the right box's contact came later in the same step
    // mass 1, I 1/6, r x n 0.5 at both corners: 1 / (1 + 0.25 * 6)
    EXPECT_EQ(records.front().count, 2);
    EXPECT_NEAR(records.front().normalMass0, 0.4f, 1e-4f);
    EXPECT_NEAR(records.front().normalMass1, 0.4f, 1e-4f);
    EXPECT_NEAR(std::fabs(records.front().normalY), 1.0f, 1e-5f);
}

TEST_F(FarseerColliderTest, TriggerOverlapsFollowTheirRulesWhenABoxPassesThroughAZone)
{
    enum class Setup { Plain, Refusing, BothTriggers, NoListener, LayersIgnored };
    struct Case
    {
        const char* name;
        Setup setup;
        int zoneEnters;   // after the first 15 steps
        int zoneExits;    // after 30 steps
        int moverEnters;
    };
    const Case cases[] = {
        {"enter and exit once", Setup::Plain, 1, 1, 1},
        {"refused enter comes again", Setup::Refusing, 5, 0, 5},
        {"triggers never meet", Setup::BothTriggers, 0, 0, 0},
        {"no listener tracks nothing", Setup::NoListener, 0, 0, 1},
        {"layer matrix keeps them apart", Setup::LayersIgnored, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.setup == Setup::LayersIgnored)
            m_Settings->GetLayerCollisionMatrixForEditing()[3] &= ~(1u << 4);
        MakeTriggerScene(c.setup == Setup::BothTriggers);
        if (c.setup == Setup::LayersIgnored)
        {
            m_Zone->get_gameObject()->set_layer(3);
            m_Mover->get_gameObject()->set_layer(4);
            m_Zone->get_gameObject()->SetActive(false);
            m_Zone->get_gameObject()->SetActive(true);
            m_Mover->get_gameObject()->SetActive(false);
            m_Mover->get_gameObject()->SetActive(true);
            m_Mover->get_rigidbody()->set_velocity(Vector2{10.0f, 0.0f});
        }
        EventLog log;
        if (c.setup != Setup::NoListener)
            log.Watch(*m_Zone, "zone");
        log.Watch(*m_Mover, "mover");
        log.acceptTriggers = c.setup != Setup::Refusing;
        Steps(15);
        if (c.setup == Setup::Refusing)
            EXPECT_GE(log.Count("zone trigger enter"), c.zoneEnters);
        else
            EXPECT_EQ(log.Count("zone trigger enter"), c.zoneEnters);
        EXPECT_EQ(log.Count("zone trigger exit"), 0);
        Steps(15);
        EXPECT_EQ(log.Count("zone trigger exit"), c.zoneExits);
        if (c.setup == Setup::Refusing)
            EXPECT_GE(log.Count("mover trigger enter"), c.moverEnters);
        else
            EXPECT_EQ(log.Count("mover trigger enter"), c.moverEnters);
        EXPECT_EQ(log.Count("mover enter") + log.Count("zone enter"), 0); // never a solid contact
        EXPECT_GT(m_Mover->get_rigidbody()->get_position().x, 2.0f);     // it passed through
        TearDown();
        SetUp();
    }
}

// The first report of an overlap comes in the step its contact began: the handlers get that contact live,
// so they can read where it is.
TEST_F(FarseerColliderTest, TriggerEnterHandsOverALiveContactInTheStepTheOverlapBegins)
{
    MakeTriggerScene();
    std::vector<bool> live;
    std::vector<Vector2> points;
    m_Zone->add_TriggerEnter(
        Brenvik::CollisionEnterHandler::FromLambda([&](Ref<Fixture>, Ref<Fixture>, Ref<Contact> contact, bool&) {
            live.push_back(contact && !contact->get_IsDisposed());
            if (live.back())
                points.push_back(contact->GetWorldPoint(0));
        }));
    Steps(15);
    ASSERT_EQ(live, std::vector<bool>{true}) << "one enter, with a contact that can be read";
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, -0.5f, 0.3f) << "at the zone's left edge, where the box came in";
    EXPECT_LE(std::fabs(points[0].y), 0.5f);
    EXPECT_EQ(CountLogged("NullReferenceException"), 0);
}

TEST_F(FarseerColliderTest, TriggerExitIsRaisedWhenTheOverlappingFixtureIsDestroyed)
{
    MakeTriggerScene();
    EventLog log;
    log.Watch(*m_Zone, "zone");
    log.Watch(*m_Mover, "mover");
    int32_t maskAtExit = 1;
    m_Zone->add_TriggerExit(Brenvik::SeparationHandler::FromLambda([&](Ref<Fixture> own, Ref<Fixture>) {
        maskAtExit = own->get_CollidesWith();
    }));
    Steps(13);
    ASSERT_EQ(log.Count("zone trigger enter"), 1);
    m_Zone->set_enabled(false); // the zone's own fixture goes: it exits at once
    EXPECT_EQ(log.Count("zone trigger exit"), 1);
    EXPECT_EQ(maskAtExit, 0); // disabled colliders meet nothing, even before the fixture goes
    m_Stepper->Step();
    EXPECT_EQ(log.Count("mover trigger exit"), 1); // the mover sees the zone's fixture gone after the step
}

TEST_F(FarseerColliderTest, TriggerBodyStaysAwakeWhileAnOverlapLastsAndGetsItsSettingBack)
{
    MakeTriggerScene();
    EventLog log;
    log.Watch(*m_Zone, "zone");
    log.Watch(*m_Mover, "mover");
    Ref<GamePhysics::Body> mover = m_Mover->get_rigidbody()->get_body();
    Steps(13);
    EXPECT_FALSE(mover->get_SleepingAllowed());
    Steps(17);
    EXPECT_TRUE(mover->get_SleepingAllowed());
}

// The trigger-exit pass visits only colliders with work left; one that left it must come back with its
// next overlap.
TEST_F(FarseerColliderTest, OverlapBegunAfterTheColliderLeftTheTriggerPassStillEnds)
{
    MakeTriggerScene();
    Ref<FarseerBoxCollider> farZone = AddCollider<FarseerBoxCollider>(MakeBody("far zone", 4.0f, 0.0f, 0), true);
    EventLog log;
    log.Watch(*m_Zone, "zone");
    log.Watch(*farZone, "far zone");
    log.Watch(*m_Mover, "mover");
    Steps(27); // through the first zone, short of the second
    ASSERT_EQ(log.Count("zone trigger exit"), 1);
    EXPECT_TRUE(m_World->GetTriggerPass().empty()) << "nothing held, nothing left to give back";
    EXPECT_TRUE(m_Mover->get_rigidbody()->get_body()->get_SleepingAllowed());
    Steps(28);
    EXPECT_EQ(log.Count("far zone trigger enter"), 1);
    EXPECT_EQ(log.Count("far zone trigger exit"), 1);
    EXPECT_EQ(log.Count("mover trigger enter"), 2);
    EXPECT_EQ(log.Count("mover trigger exit"), 2);
    EXPECT_TRUE(m_World->GetTriggerPass().empty());
}

// Each way the body's sleeping flag comes to differ from its rigid body's setting is put back after the
// next step by a collider of that body that holds no overlap.
TEST_F(FarseerColliderTest, BodySleepingFlagIsGivenBackAfterTheStepByAColliderWithoutAnOverlap)
{
    enum class Setup { RefusedEnter, SecondCollider, SetOnTheRigidBody };
    struct Case
    {
        const char* name;
        Setup setup;
    };
    const Case cases[] = {
        {"a refused enter holds nothing", Setup::RefusedEnter},
        {"a second collider of the body holds no overlap", Setup::SecondCollider},
        {"the rigid body's property, its field unchanged", Setup::SetOnTheRigidBody},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeTriggerScene();
        EventLog log;
        log.Watch(*m_Zone, "zone");
        log.Watch(*m_Mover, "mover");
        log.acceptTriggers = c.setup != Setup::RefusedEnter;
        Ref<FarseerRigidbody> rigidbody = m_Mover->get_rigidbody();
        Ref<FarseerCircleCollider> second;
        if (c.setup == Setup::SecondCollider)
        {
            second = AddCollider<FarseerCircleCollider>(rigidbody, true); // a trigger: it never meets the zone
            rigidbody->set_velocity(Vector2{10.0f, 0.0f}); // the body was made again
        }
        Ref<GamePhysics::Body> body = rigidbody->get_body();
        if (c.setup == Setup::SetOnTheRigidBody)
        {
            rigidbody->set_sleepingAllowed(false);
            ASSERT_FALSE(body->get_SleepingAllowed());
            m_Stepper->Step();
            EXPECT_TRUE(body->get_SleepingAllowed());
        }
        else
        {
            Steps(13); // inside the zone, entered at least once
            ASSERT_GE(log.Count("mover trigger enter"), 1);
            EXPECT_TRUE(body->get_SleepingAllowed());
        }
        TearDown();
        SetUp();
    }
}

// Exits found in one pass come in the colliders' list order, not in the order their overlaps began.
TEST_F(FarseerColliderTest, ExitsOfOnePassComeInTheCollidersListOrder)
{
    MakeTriggerScene(); // the mover is listed before the nearer box, yet enters after it
    Ref<FarseerRigidbody> nearer = MakeBody("nearer", -1.8f, 0.0f); // apart from the mover: no solid contact
    nearer->set_ignoreGravity(true);
    Ref<FarseerBoxCollider> nearerBox = AddCollider<FarseerBoxCollider>(nearer);
    nearer->set_velocity(Vector2{10.0f, 0.0f});
    EventLog log;
    log.Watch(*m_Zone, "zone");
    log.Watch(*m_Mover, "mover");
    log.Watch(*nearerBox, "nearer");
    Steps(13);
    ASSERT_EQ(log.Count("mover trigger enter"), 1);
    ASSERT_EQ(log.Count("nearer trigger enter"), 1);
    ASSERT_LT(std::find(log.lines.begin(), log.lines.end(), "nearer trigger enter"),
              std::find(log.lines.begin(), log.lines.end(), "mover trigger enter"));
    const std::vector<FarseerCollider*> pass = m_World->GetTriggerPass();
    const std::vector<FarseerCollider*> listed = {m_Zone.Get(), m_Mover.Get(), nearerBox.Get()};
    EXPECT_EQ(pass, listed);
    m_Zone->set_enabled(false);
    log.lines.clear();
    m_Stepper->Step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mover trigger exit", "nearer trigger exit"}));
}

// A collider destroyed while its overlap lasts leaves the pass; the zone still sees the overlap end.
TEST_F(FarseerColliderTest, ColliderDestroyedWhileItsOverlapLastsLeavesTheTriggerPass)
{
    MakeTriggerScene();
    EventLog log;
    log.Watch(*m_Zone, "zone");
    Steps(13);
    ASSERT_EQ(log.Count("zone trigger enter"), 1);
    ASSERT_EQ(m_World->GetTriggerPass().size(), 2u);
    QuarnEngine::Object::DestroyImmediate(m_Mover->get_gameObject());
    const std::vector<FarseerCollider*> zoneOnly = {m_Zone.Get()};
    EXPECT_EQ(m_World->GetTriggerPass(), zoneOnly);
    Steps(2);
    EXPECT_EQ(log.Count("zone trigger exit"), 1);
    EXPECT_TRUE(m_World->GetTriggerPass().empty());
    EXPECT_TRUE(m_Zone->get_rigidbody()->get_body()->get_SleepingAllowed());
}

TEST_F(FarseerColliderTest, CategoryAndMaskFollowTheLayerMatrixAndTheMaskIsClearedWhenDisabled)
{
    m_Settings->GetLayerCollisionMatrixForEditing()[5] &= ~(1u << 7);
    m_Settings->GetLayerCollisionMatrixForEditing()[7] &= ~(1u << 5);
    MakeSimulation();
    m_Stepper->StartStepping();
    Ref<FarseerRigidbody> body = MakeBody("box", 0.0f, 0.0f);
    body->get_gameObject()->set_layer(5);
    Ref<FarseerBoxCollider> box = AddCollider<FarseerBoxCollider>(body);
    Ref<Fixture> fixture = box->get_fixture();
    EXPECT_EQ(box->get_collisionCategories(), 1 << 5);
    EXPECT_EQ(fixture->get_CollidesWith(), ~(1 << 7));
    box->OnDisable();
    EXPECT_TRUE(fixture->get_IsDisposed());
    EXPECT_FALSE(box->get_hasFixture());
    const Raised raised = RaisedBy([&] { box->get_collisionCategories(); });
    EXPECT_EQ(raised.className, "NullReferenceException");
}

TEST_F(FarseerColliderTest, RegisterLogsTheHierarchyPathWhenNoRigidBodyIsAbove)
{
    MakeSimulation();
    Ref<QuarnEngine::GameObject> parent = Make("level");
    Ref<QuarnEngine::GameObject> child = Make("rock", parent);
    Ref<FarseerBoxCollider> box = child->AddComponent<FarseerBoxCollider>();
    EXPECT_FALSE(box->get_hasFixture());
    EXPECT_EQ(CountLogged("no rigid body"), 1);
    EXPECT_EQ(CountLogged("level/rock"), 1);
}

TEST_F(FarseerColliderTest, DegenerateShapeIsRefusedWithItsPathAndTheOldShapeKeptWhenBuiltOrRebuilt)
{
    MakeSimulation();
    m_Stepper->StartStepping();
    Ref<FarseerRigidbody> body = MakeBody("flat", 0.0f, 0.0f, 0);
    body->get_gameObject()->SetActive(false);
    Ref<FarseerBoxCollider> flat = body->get_gameObject()->AddComponent<FarseerBoxCollider>();
    flat->size = Vector2{1.0f, 0.0f}; // no area
    body->get_gameObject()->SetActive(true);
    EXPECT_FALSE(flat->get_hasFixture());
    EXPECT_EQ(CountLogged("shape cannot be built: flat"), 1);

    Ref<FarseerBoxCollider> box = AddCollider<FarseerBoxCollider>(MakeBody("box", 5.0f, 0.0f, 0));
    box->size = Vector2{0.001f, 0.001f}; // welded into one point
    box->RefreshShape();
    EXPECT_EQ(CountLogged("shape cannot be built: box"), 1);
    EXPECT_TRUE(box->TestPoint(Vector2{5.4f, 0.4f})); // the fixture still has its 1x1 box
}
} // namespace GameTests

namespace GameTests
{
namespace
{
// The engine's 2D physics module started beside the game's: its colliders live in its own worlds.
class EngineCollidersBesideTest : public FarseerColliderTest
{
protected:
    void SetUp() override
    {
        FarseerColliderTest::SetUp();
        StartPhysics2DModule();
        InitializePhysics2DManager();
        Physics2DTests::ContactRecorder2D::s_Events.clear();
    }
    void TearDown() override
    {
        for (auto it = m_EngineObjects.rbegin(); it != m_EngineObjects.rend(); ++it)
            if (::Object* object = FindLiveObject(*it))
                DestroyObjectHighLevel(object);
        m_EngineObjects.clear();
        CleanupPhysics2DManager();
        StopPhysics2DModule();
        Physics2DTests::ContactRecorder2D::s_Events.clear();
        FarseerColliderTest::TearDown();
    }
    // An engine object at (x, y) with a test collider of that half size, a rigid body when dynamic, and
    // a contact recorder.
    ::GameObject& MakeEngineBox(const char* name, float x, float y, float halfWidth, float halfHeight, bool dynamic)
    {
        const char* const components[] = {"Transform", nullptr};
        ::GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, components);
        m_EngineObjects.push_back(gameObject.GetInstanceID());
        gameObject.QueryTransform()->SetPosition(Vector3f(x, y, 0.0f));
        gameObject.SetActive(false);
        if (dynamic)
            AddComponent(gameObject, Rigidbody2D::GetTypeStatic());
        auto& collider = *static_cast<Physics2DTests::TestCollider2D*>(
            AddComponent(gameObject, Physics2DTests::TestCollider2D::GetTypeStatic()));
        collider.m_Boxes = {Physics2DTests::TestBox{halfWidth, halfHeight, 0.0f, 0.0f}};
        AddComponent(gameObject, Physics2DTests::ContactRecorder2D::GetTypeStatic());
        gameObject.SetActive(true);
        return gameObject;
    }
    std::vector<int32_t> m_EngineObjects;
    // Outlives the test's body: the game's contacts end (and report) as the fixture tears down.
    EventLog m_GameLog;
};
} // namespace

TEST_F(EngineCollidersBesideTest, GameAndEngineCollidersOverlappingNeverTouchAndEachSideHearsItsOwnPairs)
{
    MakeFloorScene(10.0f);
    Ref<FarseerRigidbody> body = MakeBody("game box", 0.0f, 1.0f);
    Ref<FarseerBoxCollider> box = AddCollider<FarseerBoxCollider>(body);
    EventLog& log = m_GameLog;
    log.Watch(*box, "game box");
    // The engine's pair sits where the game's does: its box overlaps the game's box and floor.
    MakeEngineBox("engine ground", 0.0f, 0.0f, 5.0f, 0.5f, false);
    ::GameObject& engineBox = MakeEngineBox("engine box", 0.0f, 1.0f, 0.5f, 0.5f, true);
    PhysicsManager2D& engine = *GetPhysicsManager2D();
    for (int i = 0; i < 30; ++i)
    {
        m_Stepper->Step();
        engine.Simulate(engine.GetDefaultScene(), kFixedStep);
    }
    // Each side's box rests on its own floor, and only there.
    EXPECT_EQ(log.Count("game box enter"), 1);
    EXPECT_EQ(log.lines.size(), 1u) << "nothing of the engine's reached the game's collider";
    std::vector<std::string> engineLines = Physics2DTests::ContactRecorder2D::Lines();
    ASSERT_FALSE(engineLines.empty());
    for (const std::string& line : engineLines)
        EXPECT_TRUE(line.find("engine ground") != std::string::npos && line.find("engine box") != std::string::npos)
            << line;
    EXPECT_EQ(engine.GetDefaultScene()->GetContacts()->GetRecordCount(), 1u);
    EXPECT_NEAR(engineBox.QueryTransform()->GetPosition().y, 1.0f, 0.05f);
    EXPECT_NEAR(body->get_position().y, 1.0f, 0.05f);
}
} // namespace GameTests
