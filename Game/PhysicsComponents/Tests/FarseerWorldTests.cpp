// The world owner and rigid bodies together: registration order and the sort, bodies falling with their
// poses written back (mirrored objects included; the pose in one call equal to the position write and
// the turn), teardown restoring saved poses, bodies on demand and
// the world version, settings stored without a body, the mass rules, the transform sync going on
// past a component that has no body and writing back only the bodies that moved, and the registration
// lists keeping their order as entries leave.
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/TransformMirror.h"
#include "Game/Simulation/GameUtility.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "StandIns/GamePhysics2D/Shapes.h"

#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::FarseerRigidbody;
using Brenvik::FarseerWorld;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
using FarseerWorldTest = SimulationSceneFixture;

Ref<GamePhysics::Fixture> AddCircle(FarseerRigidbody& body, float radius, float density)
{
    return body.get_body()->CreateFixture(ScriptRuntime::New<GamePhysics::CircleShape>(radius, density));
}
} // namespace

TEST_F(FarseerWorldTest, BodiesAreCreatedInPositionOrderWhenRegistrationsAreSorted)
{
    struct Case
    {
        bool sort;
        std::vector<const char*> order;
    };
    const Case cases[] = {{true, {"c", "b", "d", "a"}}, {false, {"a", "b", "c", "d"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sort);
        MakeSimulation();
        // b and d stand at the same place: they keep their registration order.
        Ref<FarseerRigidbody> made[] = {MakeBody("a", 2.0f, 0.0f), MakeBody("b", 1.0f, 0.0f), MakeBody("c", 1.0f, -1.0f),
                                        MakeBody("d", 1.0f, 0.0f)};
        EXPECT_FALSE(made[0]->get_hasBody()); // listed only: the world is not made
        m_World->CreateWorld(c.sort);
        ASSERT_EQ(m_World->bodies->Count(), 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            Ref<FarseerRigidbody> body = (*m_World->bodies)[i];
            EXPECT_EQ(body->get_gameObject()->get_name()->ToUtf8(), c.order[i]);
            EXPECT_EQ(body->get_body()->get_BodyId(), i); // ids are handed out in creation order
        }
        TearDown();
        SetUp();
    }
}

TEST_F(FarseerWorldTest, TransformsFollowFallingBodiesWhenTheWorldSteps)
{
    MakeSimulation();
    Ref<FarseerRigidbody> plain = MakeBody("plain", 0.0f, 5.0f);
    Ref<FarseerRigidbody> mirrored = MakeBody("mirrored", 3.0f, 5.0f);
    mirrored->get_transform()->set_rotation(Quaternion::AngleAxis(180.0f, Vector3{0.0f, 1.0f, 0.0f}));
    m_Stepper->StartStepping();
    for (const Ref<FarseerRigidbody>& body : {plain, mirrored})
    {
        AddCircle(*body, 0.5f, 1.0f); // Box2D gives a body without fixtures no mass, so no weight
        body->set_angularVelocity(90.0f);
    }
    for (int step = 1; step <= 5; ++step)
    {
        SCOPED_TRACE(step);
        m_Stepper->Step();
        for (const Ref<FarseerRigidbody>& body : {plain, mirrored})
        {
            const Vector2 at = body->get_body()->get_Position();
            const Vector3 shown = body->get_transform()->get_position();
            EXPECT_EQ(shown.x, at.x);
            EXPECT_EQ(shown.y, at.y);
            EXPECT_LT(at.y, 5.0f);
            const float sign = Brenvik::GameUtility::MirrorSign(body->get_transform());
            EXPECT_FLOAT_EQ(body->get_appliedAngle(),
                            body->get_body()->get_Rotation() * FarseerRigidbody::kRadiansToDegrees / sign);
        }
    }
    EXPECT_EQ(Brenvik::GameUtility::MirrorSign(mirrored->get_transform()), -1.0f);
    // Degrees cross with the mirror sign both ways: the same turn on the transforms, opposite body angles.
    EXPECT_FLOAT_EQ(mirrored->get_angularVelocity(), 90.0f);
    EXPECT_FLOAT_EQ(mirrored->get_appliedAngle(), plain->get_appliedAngle());
    EXPECT_GT(plain->get_appliedAngle(), 0.0f);
    EXPECT_FLOAT_EQ(mirrored->get_body()->get_Rotation(), -plain->get_body()->get_Rotation());
}

TEST_F(FarseerWorldTest, SavedLocalPosesComeBackWhenTheWorldIsTornDown)
{
    MakeSimulation();
    Ref<QuarnEngine::GameObject> parent = Make("parent");
    parent->get_transform()->set_position(Vector3{10.0f, 0.0f, 0.0f});
    Ref<FarseerRigidbody> body = MakeBody("child", 0.0f, 0.0f);
    body->get_transform()->SetParent(parent->get_transform());
    body->get_transform()->set_localPosition(Vector3{1.0f, 2.0f, 3.0f});
    body->get_transform()->set_localRotation(Quaternion::AngleAxis(30.0f, Vector3{0.0f, 0.0f, 1.0f}));
    const Quaternion savedRotation = body->get_transform()->get_localRotation();
    m_Stepper->StartStepping();
    AddCircle(*body, 0.5f, 1.0f);
    body->set_angularVelocity(45.0f);
    for (int step = 0; step < 10; ++step)
        m_Stepper->Step();
    EXPECT_NE(body->get_transform()->get_localPosition().y, 2.0f);
    m_Stepper->ClearSimulation();
    const Vector3 local = body->get_transform()->get_localPosition();
    const Quaternion rotation = body->get_transform()->get_localRotation();
    EXPECT_EQ(local.x, 1.0f);
    EXPECT_EQ(local.y, 2.0f);
    EXPECT_EQ(local.z, 3.0f);
    EXPECT_EQ(rotation.z, savedRotation.z);
    EXPECT_EQ(rotation.w, savedRotation.w);
    EXPECT_FALSE(body->m_HasInitialLocalPosition);
    EXPECT_FALSE(body->get_hasBody());
}

TEST_F(FarseerWorldTest, BodyIsMadeAgainOnlyInANewWorldWhenItWasRemoved)
{
    MakeSimulation();
    Ref<FarseerRigidbody> body = MakeBody("body", 0.0f, 0.0f);
    m_World->CreateWorld(false);
    const int32_t version = FarseerWorld::get_WorldVersion();
    ASSERT_TRUE(body->get_hasBody());

    body->Unregister();
    body->EnsureBody();
    EXPECT_FALSE(body->get_hasBody()) << "destroyed in this world";
    EXPECT_EQ(body->m_DestroyedInVersion, version);

    body->get_gameObject()->SetActive(false); // disabling clears the mark
    body->get_gameObject()->SetActive(true);
    EXPECT_TRUE(body->get_hasBody());

    body->Unregister();
    m_World->CreateWorld(false);
    EXPECT_EQ(FarseerWorld::get_WorldVersion(), version + 1);
    body->EnsureBody();
    EXPECT_TRUE(body->get_hasBody());
    EXPECT_EQ(m_World->bodies->Count(), 1);
}

TEST_F(FarseerWorldTest, SettersOnlyStoreWhenNoWorldOwnerExists)
{
    Ref<FarseerRigidbody> body = MakeBody("alone", 1.0f, 2.0f);
    body->set_mass(5.0f);
    body->set_linearDamping(0.5f);
    body->set_angularDamping(0.25f);
    body->set_ignoreGravity(true);
    body->set_bodyType(1);
    EXPECT_FALSE(body->get_hasBody());
    EXPECT_EQ(body->mass, 5.0f);
    EXPECT_EQ(body->linearDamping, 0.5f);
    EXPECT_EQ(body->angularDamping, 0.25f);
    EXPECT_TRUE(body->ignoreGravity);
    EXPECT_EQ(body->bodyType, 1);
    EXPECT_EQ(body->get_velocity().x, 0.0f);

    body->set_rotation(30.0f); // needs a body: nothing moves
    body->SetPositionAndRotation(Vector2{7.0f, 7.0f}, 10.0f, true);
    EXPECT_EQ(body->get_transform()->get_position().x, 1.0f);
    EXPECT_FALSE(body->m_HasInitialLocalPosition);
    body->set_position(Vector2{4.0f, 6.0f}); // moves the transform all the same
    EXPECT_EQ(body->get_transform()->get_position().x, 4.0f);
    EXPECT_EQ(body->get_transform()->get_position().y, 6.0f);
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { body->get_mass(); }).className, "NullReferenceException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { body->AddForce(Vector2{1.0f, 0.0f}); }).className,
              "NullReferenceException");
}

TEST_F(FarseerWorldTest, MassKeepsInertiaPerMassWhenItIsSet)
{
    MakeSimulation();
    Ref<FarseerRigidbody> centred = MakeBody("centred", 0.0f, 0.0f);
    Ref<FarseerRigidbody> offCentre = MakeBody("off-centre", 5.0f, 0.0f);
    Ref<FarseerRigidbody> fixedBody = MakeBody("static", 9.0f, 0.0f, 0);
    m_World->CreateWorld(false);
    for (const Ref<FarseerRigidbody>& body : {centred, offCentre, fixedBody})
        AddCircle(*body, 0.5f, 1.0f);
    offCentre->set_localCenterOfMass(Vector2{1.0f, 0.0f});

    struct Case
    {
        Ref<FarseerRigidbody> body;
        float newMass;
        bool dynamic;
    };
    const Case cases[] = {{centred, 4.0f, true}, {offCentre, 3.0f, true}, {fixedBody, 3.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body->get_gameObject()->get_name()->ToUtf8());
        GamePhysics::Body& body = *c.body->get_body();
        const float oldMass = body.get_Mass();
        const Vector2 centre = body.get_LocalCenter();
        const float arm = centre.x * centre.x + centre.y * centre.y;
        const float oldCentral = body.get_Inertia() - oldMass * arm;
        c.body->set_mass(c.newMass);
        EXPECT_EQ(c.body->mass, c.newMass);
        if (!c.dynamic)
        {
            EXPECT_EQ(body.get_Mass(), oldMass);
            continue;
        }
        EXPECT_FLOAT_EQ(body.get_Mass(), c.newMass);
        // The inertia about the origin was scaled by the mass ratio, then the mass set keeping the
        // central inertia that left.
        const float scaledCentral = c.newMass / oldMass * (oldCentral + oldMass * arm) - oldMass * arm;
        EXPECT_NEAR(body.get_Inertia(), scaledCentral + c.newMass * arm, 1e-4f);
        EXPECT_EQ(body.get_LocalCenter().x, centre.x);
    }
}

TEST_F(FarseerWorldTest, MassIsSetWithoutAnErrorWhenTheBodyHasNoFixtures)
{
    // Bridge joints are such bodies: made kinematic, then given their mass when they turn dynamic.
    MakeSimulation();
    Ref<FarseerRigidbody> bare = MakeBody("bare", 0.0f, 0.0f, 1);
    m_World->CreateWorld(false);
    m_Log.Clear();
    bare->set_bodyType(2);
    bare->set_mass(3.0f);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0);
    EXPECT_FLOAT_EQ(bare->get_body()->get_Mass(), 3.0f);
    EXPECT_TRUE(std::isfinite(bare->get_body()->get_Inertia()));
}

TEST_F(FarseerWorldTest, OtherTransformsAreSyncedWhenOneComponentHasNoBody)
{
    MakeSimulation();
    Ref<FarseerRigidbody> broken = MakeBody("broken", 0.0f, 5.0f);
    Ref<FarseerRigidbody> falling = MakeBody("falling", 2.0f, 5.0f);
    m_World->CreateWorld(false);
    AddCircle(*falling, 0.5f, 1.0f);
    broken->DestroyBody(); // still listed, and not made again in this world
    m_World->Step(kFixedStep);
    EXPECT_EQ(CountLogged("has no body"), 1);
    EXPECT_EQ(falling->get_transform()->get_position().y, falling->get_body()->get_Position().y);
    EXPECT_LT(falling->get_transform()->get_position().y, 5.0f);
}

TEST_F(FarseerWorldTest, RegistrationsKeepTheirOrderWhenEntriesLeaveAndComeBack)
{
    MakeSimulation();
    std::vector<Ref<FarseerRigidbody>> made;
    for (const char* name : {"a", "b", "c", "d", "e"})
    {
        made.push_back(MakeBody(name, static_cast<float>(5 - made.size()), 0.0f));
        made.back()->get_gameObject()->AddComponent<Brenvik::FarseerBoxCollider>();
    }
    auto names = [](const auto& list) {
        std::string joined;
        for (int32_t i = 0; i < list->Count(); ++i)
            joined += (*list)[i]->get_gameObject()->get_name()->ToUtf8();
        return joined;
    };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        const char* bodies;
        const char* colliders;
    };
    const Step steps[] = {
        {"listed in registration order", [] {}, "abcde", "abcde"},
        {"sorted by position: the colliders keep theirs", [&] { m_World->CreateWorld(true); }, "edcba", "abcde"},
        {"a middle one leaves", [&] { made[2]->get_gameObject()->SetActive(false); }, "edba", "abde"},
        {"registered again: no second entry", [&] {
             m_World->AddBody(made[0]);
             m_World->AddCollider(made[0]->get_gameObject()->GetComponent<Brenvik::FarseerBoxCollider>());
         }, "edba", "abde"},
        {"it comes back at the end", [&] { made[2]->get_gameObject()->SetActive(true); }, "edbac", "abdec"},
        {"the first and the last leave", [&] {
             made[4]->get_gameObject()->SetActive(false);
             made[2]->get_gameObject()->SetActive(false);
         }, "dba", "abd"},
        {"one that left is removed again: nothing", [&] { m_World->RemoveBody(made[4]); }, "dba", "abd"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(names(m_World->bodies), step.bodies);
        EXPECT_EQ(names(m_World->colliders), step.colliders);
    }
    // Every listed body is in the world's own list once, in creation order.
    EXPECT_EQ(m_World->get_World()->get_BodyList()->Count(), 5 - 2);
}

TEST_F(FarseerWorldTest, StepDoesNothingWhenNoWorldExists)
{
    MakeSimulation();
    Ref<FarseerRigidbody> body = MakeBody("body", 0.0f, 5.0f);
    m_World->Step(kFixedStep);
    EXPECT_EQ(body->get_transform()->get_position().y, 5.0f);
    m_Stepper->StartStepping();
    m_World->DestroyWorld();
    EXPECT_FALSE(m_Stepper->get_active());
    EXPECT_TRUE(m_World->World.IsNull());
    m_World->Step(kFixedStep);
    EXPECT_EQ(body->get_transform()->get_position().y, 5.0f);
}

// The write-back leaves out a body whose pose and transform did not change; whatever else moved or turned
// the transform or its holder since, the next step puts it back on the body's pose.
TEST_F(FarseerWorldTest, ABodyAtRestIsWrittenBackAgainWhenItsTransformOrHolderWasMoved)
{
    struct Case
    {
        const char* name;
        std::function<void(QuarnEngine::Transform& holder, QuarnEngine::Transform& own)> change;
        float scriptTurn; // degrees the script turned the transform: the applied angle does not undo a turn
    };
    const Case cases[] = {
        {"nothing moved it", [](QuarnEngine::Transform&, QuarnEngine::Transform&) {}, 0.0f},
        {"a script moved it",
         [](QuarnEngine::Transform&, QuarnEngine::Transform& own) { own.set_position(Vector3{5.0f, 5.0f, 0.5f}); },
         0.0f},
        {"a script turned it",
         [](QuarnEngine::Transform&, QuarnEngine::Transform& own) { own.Rotate(0.0f, 0.0f, 45.0f); }, 45.0f},
        {"its holder moved",
         [](QuarnEngine::Transform& holder, QuarnEngine::Transform&) { holder.set_position(Vector3{3.0f, 0.0f, 1.0f}); },
         0.0f},
        {"its holder turned over",
         [](QuarnEngine::Transform& holder, QuarnEngine::Transform&) {
             holder.set_rotation(Quaternion::AngleAxis(180.0f, Vector3{0.0f, 1.0f, 0.0f}));
         },
         0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeSimulation();
        Ref<QuarnEngine::GameObject> holder = Make("holder");
        Ref<FarseerRigidbody> body = MakeBody("resting", 1.0f, 2.0f, 0);
        Ref<QuarnEngine::Transform> own = body->get_transform();
        own->SetParent(holder->get_transform(), true);
        own->set_position(Vector3{1.0f, 2.0f, 0.5f});
        m_World->CreateWorld(false);
        body->set_rotation(30.0f);
        for (int step = 0; step < 3; ++step)
            m_World->Step(kFixedStep);
        c.change(*holder->get_transform(), *own);
        const float z = own->get_position().z;
        m_World->Step(kFixedStep);
        const Vector3 shown = own->get_position();
        EXPECT_FLOAT_EQ(shown.x, 1.0f);
        EXPECT_FLOAT_EQ(shown.y, 2.0f);
        EXPECT_FLOAT_EQ(shown.z, z); // read back through a turned holder: the last bit may differ
        const float sign = Brenvik::GameUtility::MirrorSign(own);
        EXPECT_FLOAT_EQ(body->get_appliedAngle(), 30.0f / sign);
        // The transform turned by the applied angle about its own z axis (mirrored under a turned holder).
        const float expected = std::fmod(body->get_appliedAngle() + c.scriptTurn + 360.0f, 360.0f);
        EXPECT_NEAR(own->get_localEulerAngles().z, expected, 1e-3f);
        TearDown();
        SetUp();
    }
}

// A body's pose in one call on its transform (Transform.WriteBackPose2D) against the two calls it stands
// for (the position write, then Rotate about the own z by the angle's change after the mirror sign): the
// same bits in the transform and the write-back state, step after step, under turned, scaled and turned-over
// holders and when a script moved or turned the transform between two steps.
TEST_F(FarseerWorldTest, APoseWrittenInOneCallEqualsThePositionWriteAndTheTurnBitForBit)
{
    struct Step
    {
        Vector2 position;
        float degrees;            // the body's angle
        bool scriptMoves = false; // a script moves and turns the transform before this step's write
    };
    struct Case
    {
        const char* name;
        Quaternion holderRotation;
        Vector3 holderScale;
        float startDegrees; // the transform's own z angle, and the angle applied, before the first step
        std::vector<Step> steps;
    };
    const Quaternion none = Quaternion::get_identity();
    const Vector3 unit{1.0f, 1.0f, 1.0f};
    const Quaternion overY = Quaternion::AngleAxis(180.0f, Vector3{0.0f, 1.0f, 0.0f});
    const Case cases[] = {
        {"across 0", none, unit, -0.5f, {{{0.0f, 1.0f}, 0.25f}, {{0.1f, 0.9f}, -0.125f}, {{0.1f, 0.9f}, 0.0f}}},
        {"across +-180",
         none,
         unit,
         179.5f,
         {{{2.0f, 1.0f}, -179.75f}, {{2.0f, 1.0f}, 180.0f}, {{2.5f, 1.0f}, -180.0f}}},
        {"same angle, new place", none, unit, 30.0f, {{{1.0f, 1.0f}, 30.0f}, {{1.5f, 1.0f}, 30.0f}}},
        {"turned holder",
         Quaternion::Euler(0.0f, 0.0f, 37.0f),
         unit,
         10.0f,
         {{{1.0f, 2.0f}, 12.5f}, {{1.25f, 2.0f}, -170.0f}}},
        {"scaled holder", none, Vector3{2.0f, 0.5f, 1.0f}, 0.0f, {{{1.0f, 2.0f}, 45.0f}, {{1.0f, 2.5f}, 90.5f}}},
        {"turned-over holder", overY, unit, 20.0f, {{{-1.0f, 2.0f}, 25.0f}, {{-1.0f, 2.0f}, -155.0f}}},
        {"tilted and scaled holder",
         Quaternion::Euler(20.0f, 0.0f, 15.0f),
         Vector3{1.5f, 1.0f, 3.0f},
         5.0f,
         {{{0.5f, 0.5f}, 7.0f}, {{0.75f, 0.5f}, 9.0f}}},
        {"moved by a script that step",
         none,
         unit,
         0.0f,
         {{{1.0f, 1.0f}, 10.0f}, {{1.0f, 1.0f}, 10.0f, true}, {{1.0f, 1.25f}, 20.0f, true}}},
    };
    auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    auto sameRotation = [&](Quaternion a, Quaternion b)
    { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z) && same(a.w, b.w); };
    auto sameVector = [&](Vector3 a, Vector3 b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::Transform> own[2];
        QuarnEngine::TransformWriteBack state[2]{};
        float applied[2] = {c.startDegrees, c.startDegrees};
        for (Ref<QuarnEngine::Transform>& transform : own)
        {
            Ref<QuarnEngine::GameObject> holder = Make("holder");
            holder->get_transform()->set_rotation(c.holderRotation);
            holder->get_transform()->set_localScale(c.holderScale);
            transform = Make("own", holder)->get_transform();
            transform->set_localPosition(Vector3{0.0f, 0.0f, 0.5f});
            transform->set_localRotation(Quaternion::Euler(0.0f, 0.0f, c.startDegrees));
        }
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            if (step.scriptMoves)
                for (Ref<QuarnEngine::Transform>& transform : own)
                {
                    transform->set_position(Vector3{4.0f, -3.0f, 0.25f});
                    transform->Rotate(0.0f, 0.0f, 33.0f);
                }
            own[0]->WriteBackPosition2D(step.position, state[0]);
            const float degrees = step.degrees / Brenvik::TransformMirror::SignOf(state[0].rotation);
            if (degrees != applied[0])
            {
                own[0]->Rotate(0.0f, 0.0f, degrees - applied[0]);
                applied[0] = degrees;
            }
            applied[1] = own[1]->WriteBackPose2D(step.position, step.degrees, applied[1], state[1]);
            EXPECT_TRUE(same(applied[1], applied[0]));
            EXPECT_TRUE(sameRotation(own[1]->get_localRotation(), own[0]->get_localRotation()));
            EXPECT_TRUE(sameVector(own[1]->get_localPosition(), own[0]->get_localPosition()));
            EXPECT_TRUE(sameRotation(state[1].rotation, state[0].rotation));
            EXPECT_TRUE(same(state[1].position.x, state[0].position.x) &&
                        same(state[1].position.y, state[0].position.y));
            EXPECT_FLOAT_EQ(own[1]->get_position().x, step.position.x);
        }
    }
}

// A row of 20 links in the manner of a bridge at rest, half of them asleep: a step writes back the moving
// half alone; a transform something else moved (here one of the sleepers) makes the next step write
// every body, which puts it back on its body; woken, a sleeper is written again while it moves; a body
// placed with its transform (as links are) is written alone.
TEST_F(FarseerWorldTest, OnlyMovedBodiesAreWrittenBackWhenHalfTheBodiesAreAsleep)
{
    constexpr int32_t kLinks = 20;
    MakeSimulation();
    std::vector<Ref<FarseerRigidbody>> links;
    for (int32_t i = 0; i < kLinks; ++i)
        links.push_back(MakeBody("link", 1.0f * i, 0.0f, GamePhysics::BodyTypes::kKinematic));
    m_World->CreateWorld(false);
    for (int32_t i = 0; i < kLinks; ++i)
    {
        if (i < kLinks / 2)
            links[i]->get_body()->set_Awake(false);
        else
            links[i]->get_body()->set_LinearVelocity(Vector2{0.0f, 0.1f});
    }
    m_World->Step(kFixedStep);
    EXPECT_EQ(m_World->get_BodiesWrittenBack(), kLinks) << "the first step in a world writes every body";
    for (int step = 0; step < 3; ++step)
    {
        m_World->Step(kFixedStep);
        EXPECT_EQ(m_World->get_BodiesWrittenBack(), kLinks / 2);
        EXPECT_EQ(m_World->get_World()->BodiesVisitedLastStep(), kLinks / 2);
    }
    for (const Ref<FarseerRigidbody>& link : links)
        EXPECT_EQ(link->get_transform()->get_position().y, link->get_body()->get_Position().y);

    links[2]->get_transform()->set_position(Vector3{2.0f, 7.0f, 0.0f});
    m_World->Step(kFixedStep);
    EXPECT_EQ(m_World->get_BodiesWrittenBack(), kLinks);
    EXPECT_EQ(links[2]->get_transform()->get_position().y, 0.0f) << "back on its body";
    m_World->Step(kFixedStep);
    EXPECT_EQ(m_World->get_BodiesWrittenBack(), kLinks / 2);

    links[4]->get_body()->set_LinearVelocity(Vector2{0.1f, 0.0f});
    m_World->Step(kFixedStep);
    EXPECT_EQ(m_World->get_BodiesWrittenBack(), kLinks / 2 + 1);
    EXPECT_EQ(links[4]->get_transform()->get_position().x, links[4]->get_body()->get_Position().x);
    EXPECT_GT(links[4]->get_transform()->get_position().x, 4.0f);

    // Placed as a bridge link is (body and transform together): only the bodies that moved are written.
    links[6]->SetPositionAndRotation(Vector2{6.0f, 1.0f}, 10.0f, false);
    m_World->Step(kFixedStep);
    EXPECT_EQ(m_World->get_BodiesWrittenBack(), kLinks / 2 + 2);
    EXPECT_EQ(links[6]->get_transform()->get_position().y, 1.0f);
    EXPECT_NEAR(links[6]->get_transform()->get_eulerAngles().z, 10.0f, 1e-3f);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0);
}
} // namespace GameTests
