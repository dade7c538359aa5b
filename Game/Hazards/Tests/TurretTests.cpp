// Turrets in the switch scene: a turret carried by a vehicle (kind 2, at rest) and target vehicles of
// kind 0 with an aim point on their chassis and hit points, listed by the level's spawner. The fire
// rate in tracked steps, the field of view, the see-through flags, tipping over, the tie between equal
// distances, the portal check, the head and beam while tracking, and a turret without its particle
// system; its view cone's rays, edges and mesh.
#include "Game/BridgeData/Surface.h"
#include "Game/Hazards/AimPoint.h"
#include "Game/Hazards/EntitySpawner.h"
#include "Game/Hazards/HitPoints.h"
#include "Game/Hazards/Turret.h"
#include "Game/Hazards/TurretViewCone.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/Portals/Portal.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/TypedEnumChecks.h"
#include "ScriptAPI/Core/Quaternion.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace GameTests
{
using Brenvik::FarseerRigidbody;
using Brenvik::Turret;
using Brenvik::Vehicle;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Turrets and targets are placed relative to this x. Targets stand to its right, on the side the
// turret's view axis points to.
constexpr float kTurretX = -40.0f;
constexpr int32_t kTurretKind = 2;
constexpr int32_t kSurfaceLayer = 9;

// Adds a spawner, turrets and targets to the switch scene. The order of calls matters:
// BuildTurretScene comes first because MakeTarget registers vehicles with the spawner it creates,
// and the vehicles need steps to settle before their positions are read.
class TurretTest : public SwitchSceneFixture
{
public:
    // Tests that loop over cases call this once per pass, so a case starts with a fresh spawner
    // and an empty target list.
    void BuildTurretScene()
    {
        BuildSwitchScene();
        Ref<GameObject> holder = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Spawner"));
        m_Scene.roots.push_back(holder);
        m_Spawner = holder->AddComponent<Brenvik::EntitySpawner>();
    }
    // Returns a turret with a range of 10 and a view of 100 degrees, which is 50 to either side of
    // its axis. Tests that depend on other limits change these fields afterwards. Passing false
    // leaves both particle slots unassigned, the setup for the routine's error path.
    Ref<Turret> MakeTurret(bool withParticles = true)
    {
        Ref<Vehicle> carrier = DropVehicle(kTurretX, 0.0f, kTurretKind);
        Ref<Turret> turret = carrier->get_gameObject()->AddComponent<Turret>();
        turret->range = 10.0f;
        turret->viewAngle = 100.0f;
        // Above its own wheels, which only the main body's fixtures are not.
        turret->eyeOffset = Vector2{0.0f, 1.5f};
        if (withParticles)
            for (Ref<QuarnEngine::ParticleSystem>* slot : {&turret->primaryParticles, &turret->secondaryParticles})
            {
                Ref<GameObject> effect = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Effect"));
                // Each effect gets its own object below the carrier, so the two slots hold
                // different particle systems.
                effect->get_transform()->SetParent(carrier->get_transform());
                *slot = effect->AddComponent<QuarnEngine::ParticleSystem>();
            }
        return turret;
    }
    // Registers the vehicle at the end of the spawner's list, so the order of calls is the order
    // of spawning that the tie test relies on. The aim point goes on the first rigid body's object
    // and the hit points on the vehicle's own object.
    Ref<Vehicle> MakeTarget(float x)
    {
        Ref<Vehicle> target = DropVehicle(x, 0.0f, 0);
        Chassis(target)->get_gameObject()->AddComponent<Brenvik::AimPoint>();
        // Far more points than a test can shoot away: at one point a shot and 17 steps between
        // shots, 140 steps take at most 9.
        target->get_gameObject()->AddComponent<Brenvik::HitPoints>()->points = 1000;
        Ref<Ostrevan::PoolableReference<QuarnEngine::Component>> reference =
            ScriptRuntime::New<Ostrevan::PoolableReference<QuarnEngine::Component>>();
        reference->Set(target, true);
        m_Spawner->spawnedEntities->Add(reference);
        return target;
    }
    static Ref<FarseerRigidbody> Chassis(const Ref<Vehicle>& vehicle) { return (*vehicle->get_bodies()->rigidbodies)[0]; }
    // The aim point component sits on the chassis object, so the chassis position serves as the
    // expected aim position.
    static Vector2 AimOf(const Ref<Vehicle>& vehicle) { return Chassis(vehicle)->get_position(); }
    // Asks for a line of sight to an explicit point with every mask bit set, and drops the
    // reported distance and hit point. The point need not lie on the target, which lets a test
    // probe angles without moving vehicles.
    bool Sees(const Ref<Turret>& turret, const Ref<Vehicle>& target, Vector2 point)
    {
        float distance = 0.0f;
        Vector2 seen{};
        return turret->CanSee(target, -1, ScriptRuntime::Out(distance), ScriptRuntime::Out(seen), point);
    }

    Ref<Brenvik::EntitySpawner> m_Spawner;
};
} // namespace

// Records the steps on which the shot counter moves and checks the gaps between them. Requiring
// the same gap throughout rules out an interval that slips by a step now and then.
TEST_F(TurretTest, ATrackedTargetIsHitOnEverySeventeenthStepAtThreeShotsASecond)
{
    BuildTurretScene();
    Ref<Turret> turret = MakeTurret();
    Ref<Vehicle> target = MakeTarget(kTurretX + 6.0f);
    Steps(3);
    // Starting the run starts the firing routine. The loop below then advances the stepper itself,
    // so that a shot can be tied to one exact step.
    Simulate(0);
    ASSERT_TRUE(turret->firingRoutine) << "the run started the routine";
    std::vector<int32_t> shotSteps;
    for (int32_t step = 1; step <= 140; ++step)
    {
        const int32_t before = turret->shotsFired;
        m_Stepper->Step();
        if (turret->shotsFired != before)
            shotSteps.push_back(step);
    }
    // Without enough shots the gap loop would have nothing to compare and would pass unnoticed.
    // Five shots span only 68 steps, which leaves the rest of the 140 for acquiring the target.
    ASSERT_GE(shotSteps.size(), 5u);
    for (size_t i = 1; i < shotSteps.size(); ++i)
        EXPECT_EQ(shotSteps[i] - shotSteps[i - 1], 17) << "shot " << i;
    // One point is lost for each recorded step. This also catches two hits within one step, or a
    // hit before the loop began, since neither would add an entry to shotSteps.
    EXPECT_EQ(target->GetComponent<Brenvik::HitPoints>()->points, 1000 - static_cast<int32_t>(shotSteps.size()));
    EXPECT_FALSE(target->get_isDestroyed());
    // The sound belongs to acquiring the target, so holding the same target through many shots
    // must not replay it.
    EXPECT_EQ(Played(Turret::kAcquireSound), 1);
}

TEST_F(TurretTest, TheFieldOfViewEndsAtRangeAndHalfTheViewAngle)
{
    BuildTurretScene();
    Ref<Turret> turret = MakeTurret();
    Ref<Vehicle> target = MakeTarget(kTurretX + 6.0f);
    Steps(3);
    const Vector2 eye = turret->EyePosition();
    const Vector2 aim = AimOf(target);
    // Measured from the eye and not taken as the 6 units between the drop positions, because the
    // eye sits above the chassis and the vehicles have settled. With both chassis level, 6 across
    // and 1.5 down would give about 6.18.
    const float distance = std::sqrt((aim.x - eye.x) * (aim.x - eye.x) + (aim.y - eye.y) * (aim.y - eye.y));
    struct Case
    {
        float range;
        float degrees; // off the right axis, at 5 units; NaN: the target's own aim point
        bool seen;
    };
    const float own = std::nanf("");
    // The limit is inclusive: a range equal to the distance still sees the target, and 0.05 less
    // does not. The last three rows lie well inside the range, so only the angle decides: 45 is
    // within the 50 degree half angle, while 60 and -60 are outside it on either side.
    const Case cases[] = {{distance, own, true}, {distance - 0.05f, own, false}, {10.0f, 45.0f, true},
                          {10.0f, 60.0f, false}, {10.0f, -60.0f, false}};
    for (const Case& c : cases)
    {
        turret->range = c.range;
        const float radians = c.degrees * 0.017453292f;
        const Vector2 point =
            std::isnan(c.degrees) ? aim : Vector2{eye.x + 5.0f * std::cos(radians), eye.y + 5.0f * std::sin(radians)};
        EXPECT_EQ(Sees(turret, target, point), c.seen) << c.range << " at " << c.degrees;
    }
    // The same aim point was seen in the first case, and the range again exceeds its distance, so
    // only the flag can turn the answer to false.
    target->excluded = true;
    turret->range = 10.0f;
    EXPECT_FALSE(Sees(turret, target, aim)) << "excluded vehicles are no targets";
}

// The surface kind is its enum in the surface's and the placement's fields: a bare number neither converts
// to it nor compares with it, and the numbers are the ones scene data stores.
static_assert(std::is_same_v<decltype(Brenvik::Surface::surfaceKind), Brenvik::SurfaceKind>);
static_assert(std::is_same_v<decltype(Brenvik::PlacementState::surfaceKind), Brenvik::SurfaceKind>);
static_assert(std::is_same_v<decltype(Brenvik::PlacementState::mode), Brenvik::PlacementMode>);
// These checks run at compile time, so renumbering an enumerator stops the build before any stored
// scene is read with the wrong meaning.
static_assert(static_cast<int32_t>(Brenvik::PlacementMode::Placing) == 1);
static_assert(TypedEnum<Brenvik::SurfaceKind> && TypedEnum<Brenvik::PlacementMode>);
static_assert(static_cast<int32_t>(Brenvik::SurfaceKind::None) == 0 &&
              static_cast<int32_t>(Brenvik::SurfaceKind::First) == 1 &&
              static_cast<int32_t>(Brenvik::SurfaceKind::Second) == 2 &&
              static_cast<int32_t>(Brenvik::SurfaceKind::Clear) == 3);

TEST_F(TurretTest, SurfacesBlockSightUnlessTheirKindIsSeenThrough)
{
    struct Case
    {
        Brenvik::SurfaceKind kind;
        bool onSurfaceLayer;
        bool throughKind1;
        bool throughKind2;
        bool seen;
    };
    using Kind = Brenvik::SurfaceKind;
    // Kind First needs the first flag and Second needs the second. Clear passes with the first
    // flag alone but still blocks with both off. The row off the surface layer blocks although its
    // flag is set, so the flags count only for objects on that layer.
    const Case cases[] = {{Kind::First, true, true, false, true},   {Kind::Second, true, true, false, false},
                          {Kind::Second, true, false, true, true},  {Kind::Clear, true, true, false, true},
                          {Kind::Clear, true, false, false, false}, {Kind::First, false, true, false, false},
                          {Kind::First, true, false, false, false}};
    for (const Case& c : cases)
    {
        BuildTurretScene();
        Ref<Turret> turret = MakeTurret();
        Ref<Vehicle> target = MakeTarget(kTurretX + 6.0f);
        Ref<GameObject> wall = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Wall"));
        m_Scene.roots.push_back(wall);
        // The wall stays inactive until its body type, size, layer and kind are set, so activation
        // finds the finished values and not the defaults.
        wall->SetActive(false);
        // Halfway to the target, and 6 units tall around a height of 3, so it spans 0 to 6 and
        // cuts the sight line.
        wall->get_transform()->set_position(Vector3{kTurretX + 3.0f, 3.0f, 0.0f});
        wall->set_layer(c.onSurfaceLayer ? kSurfaceLayer : 0);
        wall->AddComponent<FarseerRigidbody>()->bodyType = 0;
        wall->AddComponent<Brenvik::FarseerBoxCollider>()->size = Vector2{0.2f, 6.0f};
        wall->AddComponent<Brenvik::Surface>()->surfaceKind = c.kind;
        wall->SetActive(true);
        Steps(3);
        // Set after the turret has already been stepped, directly before the query, so CanSee has
        // to work from the current field values.
        turret->surfaceLayer = kSurfaceLayer;
        turret->seeThroughSurfaceKind1 = c.throughKind1;
        turret->seeThroughSurfaceKind2 = c.throughKind2;
        EXPECT_EQ(Sees(turret, target, AimOf(target)), c.seen)
            << "kind " << static_cast<int32_t>(c.kind) << " layer " << c.onSurfaceLayer << " flags " << c.throughKind1
            << c.throughKind2;
        // The next case builds its own scene, so this one has to go first. The check above is an
        // EXPECT, which lets a failing case still reach this line; an ASSERT would return from the
        // test.
        TearDownScene();
    }
}

// Turns the chassis by hand and calls CheckTilt directly, once with the run started and once
// without it, so the firing routine is the only difference between the two passes.
TEST_F(TurretTest, ATurretTippedOverWhileFiringIsDestroyedButNotWhileIdle)
{
    for (const bool firing : {true, false})
    {
        BuildTurretScene();
        Ref<Turret> turret = MakeTurret();
        Steps(3);
        if (firing)
            Simulate(0);
        // Collects the reason of every destroy event, so the comparison below also fails if the
        // carrier is reported destroyed twice. The list outlives the scene it listens to, because
        // the teardown comes before the end of the loop body.
        std::vector<int32_t> reasons;
        Ref<Vehicle> carrier = turret->GetComponent<Vehicle>();
        carrier->add_Destroyed(System::Action<Brenvik::DestroyInfo>::FromLambda(
            [&reasons](Brenvik::DestroyInfo info) { reasons.push_back(info.kind); }));
        Chassis(carrier)->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, 46.0f));
        turret->CheckTilt();
        EXPECT_EQ(reasons, firing ? std::vector<int32_t>{Turret::kTippedOverReason} : std::vector<int32_t>{}) << firing;
        // Holds in both passes: tipping over ends the running routine, and without a run it was
        // never started.
        EXPECT_FALSE(turret->firingRoutine);
        TearDownScene();
    }
}

// Runs the same geometry with both list orders. If position decided the tie instead of the order
// in the list, one of the two passes would fail.
TEST_F(TurretTest, OfTwoTargetsAtEqualDistanceTheEarlierSpawnedIsChosen)
{
    for (const bool upperFirst : {true, false})
    {
        BuildTurretScene();
        Ref<Turret> turret = MakeTurret();
        // The targets will stand 3 across and 4 up or down, about 53 degrees off the axis. The
        // default half angle of 50 would miss them; 60 takes them in.
        turret->viewAngle = 120.0f;
        // Dropped well apart so that they settle without touching. Their final places are set
        // further down.
        Ref<Vehicle> upper = MakeTarget(kTurretX + 20.0f);
        Ref<Vehicle> lower = MakeTarget(kTurretX + 30.0f);
        if (!upperFirst)
        {
            // Moving the first entry to the end turns upper, lower into lower, upper. The entry is
            // copied before it is removed, since it is needed again for Add.
            auto first = (*m_Spawner->spawnedEntities)[0];
            m_Spawner->spawnedEntities->RemoveAt(0);
            m_Spawner->spawnedEntities->Add(first);
        }
        Steps(3);
        // Exact positions, so both distances are exactly 5.
        turret->eyeOffset = Vector2{};
        // With no eye offset the eye is the chassis position. Offsets of 3 and 4 give sqrt(9 + 16)
        // = 5 for both targets, and these coordinates are exact in a float. No step may run
        // between here and FindTarget, or the bodies would move and the tie would be lost.
        Chassis(turret->GetComponent<Vehicle>())->set_position(Vector2{kTurretX, 5.5f});
        Chassis(upper)->set_position(Vector2{kTurretX + 3.0f, 9.5f});
        Chassis(lower)->set_position(Vector2{kTurretX + 3.0f, 1.5f});
        Ref<Vehicle> chosen = turret->FindTarget();
        EXPECT_TRUE(chosen == (upperFirst ? upper : lower)) << upperFirst;
        TearDownScene();
    }
}

TEST_F(TurretTest, APointIsBeyondAPortalOnlyAlongItsRightAxisWhilePassing)
{
    BuildTurretScene();
    Ref<Turret> turret = MakeTurret();
    Ref<Vehicle> target = MakeTarget(kTurretX + 6.0f);
    Ref<GameObject> gate = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Portal"));
    m_Scene.roots.push_back(gate);
    gate->SetActive(false);
    // The portal and the entering flag are assigned directly, so no vehicle has to drive through.
    // The gate's object stays inactive; the test uses only its position and rotation.
    target->portal = gate->AddComponent<Brenvik::Portal>();
    gate->get_transform()->set_position(Vector3{2.0f, 1.0f, 0.0f});
    struct Case
    {
        bool passing;
        float portalDegrees;
        Vector2 point;
        bool beyond;
    };
    // A point is beyond when its offset from the gate at (2, 1) has a positive share along the
    // gate's right axis. At 0 degrees, (3, 1) gives +1, (1, 5) gives -1, and (2, 9) gives 0, which
    // does not count. At 90 degrees the axis points up, so (2, 1.5) gives +0.5, while (9, 0.5)
    // gives -0.5 however far it lies to the side. The last row repeats the first without passing.
    const Case cases[] = {
        {true, 0.0f, {3.0f, 1.0f}, true},    {true, 0.0f, {1.0f, 5.0f}, false},  {true, 0.0f, {2.0f, 9.0f}, false},
        {true, 180.0f, {1.0f, 1.0f}, true},  {true, 180.0f, {3.0f, 1.0f}, false}, {true, 90.0f, {2.0f, 1.5f}, true},
        {true, 90.0f, {9.0f, 0.5f}, false},  {false, 0.0f, {3.0f, 1.0f}, false},
    };
    for (const Case& c : cases)
    {
        target->entering = c.passing;
        gate->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, c.portalDegrees));
        EXPECT_EQ(turret->IsBeyondPortal(target, c.point), c.beyond)
            << c.passing << " at " << c.portalDegrees << " point " << c.point.x << "," << c.point.y;
    }

    // A portal between the turret and the target hides it from the search; one behind the target does not.
    Steps(3);
    const Vector2 aim = AimOf(target);
    const Vector2 eye = turret->EyePosition();
    for (const bool between : {true, false})
    {
        target->entering = true;
        gate->get_transform()->set_rotation(QuarnEngine::Quaternion::get_identity());
        // Unrotated, the gate's right axis is world right. One unit past the eye, the aim point
        // lies on the far side and the search finds nothing; five units past the aim point, the
        // target is still on the near side and is found.
        gate->get_transform()->set_position(Vector3{between ? eye.x + 1.0f : aim.x + 5.0f, aim.y, 0.0f});
        EXPECT_TRUE(turret->FindTarget() == (between ? Ref<Vehicle>() : target)) << between;
    }
    target->entering = false;
}

TEST_F(TurretTest, WhileTrackingTheHeadTheBeamAndItsEndFollowTheAimPoint)
{
    BuildTurretScene();
    Ref<Turret> turret = MakeTurret();
    Ref<Vehicle> carrier = turret->GetComponent<Vehicle>();
    Ref<QuarnEngine::Transform> root = Chassis(carrier)->get_transform();
    // Makes a named part below the given parent, or below the chassis when the parent is null. The
    // local position is set after parenting, so it is measured from that parent.
    auto child = [&root](const char* name, Ref<QuarnEngine::Transform> parent, Vector3 local) {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::FromUtf8(name));
        made->get_transform()->SetParent(parent ? parent : root);
        made->get_transform()->set_localPosition(local);
        return made->get_transform();
    };
    turret->head = child("Head", nullptr, Vector3{0.0f, 1.5f, 0.0f});
    turret->beam = child("Beam", nullptr, Vector3{0.0f, 1.5f, 0.0f});
    turret->secondBeam = child("SecondBeam", nullptr, Vector3{0.0f, 1.5f, 0.0f});
    turret->beamEnd = child("BeamEnd", nullptr, Vector3{});
    turret->impactEffect = child(Turret::kImpactName, turret->beam, Vector3{})->get_gameObject();
    turret->rangeEndEffect = child(Turret::kRangeEndName, turret->beam, Vector3{})->get_gameObject();
    // Both effects start in the opposite of the expected state, so the later checks can pass only
    // if tracking has switched them.
    turret->rangeEndEffect->SetActive(true);
    turret->impactEffect->SetActive(false);
    Ref<Vehicle> target = MakeTarget(kTurretX + 6.0f);
    Steps(3);
    Simulate(0);
    for (int32_t step = 0; step < 60; ++step)
        m_Stepper->Step();
    // A shot proves that the turret has acquired the target. Otherwise the poses below would be
    // compared with parts nobody had turned.
    ASSERT_GT(turret->shotsFired, 0) << "tracking";

    // Divides by the length, so the vector must not be zero. The callers pass offsets between
    // separate points.
    auto unit = [](Vector3 v) {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return Vector3{v.x / length, v.y / length, v.z / length};
    };
    auto expectNear = [](Vector3 actual, Vector3 expected, const char* what) {
        EXPECT_NEAR(actual.x, expected.x, 1e-2f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-2f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-2f) << what;
    };
    const Vector2 aim = AimOf(target);
    const Vector3 aimPoint{aim.x, aim.y, 0.0f};
    const Vector2 eye = turret->EyePosition();
    const Vector3 head = turret->head->get_position();
    // The head's direction is taken from its own position, and the beam's below from the beam's,
    // not from the eye. Parts mounted elsewhere therefore still point at the target.
    expectNear(turret->head->get_forward(), unit(Vector3{aimPoint.x - head.x, aimPoint.y - head.y, 0.0f}), "head");

    const Vector3 from = turret->beam->get_position();
    const Vector3 along{aimPoint.x - from.x, aimPoint.y - from.y, 0.0f};
    expectNear(turret->beam->get_forward(), unit(along), "beam");
    expectNear(turret->secondBeam->get_forward(), unit(along), "second beam");
    // The stretch along the beam's forward axis equals the distance to the aim point; 6 across and
    // 1.5 down would give about 6.18.
    EXPECT_NEAR(turret->beam->get_localScale().z, std::sqrt(along.x * along.x + along.y * along.y), 1e-2f);
    EXPECT_TRUE(turret->impactEffect->get_activeSelf()) << "the beam ends on the target";
    EXPECT_FALSE(turret->rangeEndEffect->get_activeSelf());

    // The beam's end sits where the sight ray meets the target, facing world forward, its up toward the eye.
    float seenDistance = 0.0f;
    Vector2 seen{};
    // Uses the turret's own sight mask, unlike Sees, so that the distance matches what the turret
    // measures while tracking. It must succeed, because the expected position below is built from
    // seenDistance.
    ASSERT_TRUE(turret->CanSee(target, turret->sightMaskValue, ScriptRuntime::Out(seenDistance),
                               ScriptRuntime::Out(seen), aim));
    const Vector3 toAim = unit(Vector3{aim.x - eye.x, aim.y - eye.y, 0.0f});
    expectNear(turret->beamEnd->get_position(),
               Vector3{eye.x + toAim.x * seenDistance, eye.y + toAim.y * seenDistance, 0.0f}, "beam end");
    expectNear(turret->beamEnd->get_forward(), Vector3{0.0f, 0.0f, 1.0f}, "beam end forward");
    expectNear(turret->beamEnd->get_up(), Vector3{-toAim.x, -toAim.y, 0.0f}, "beam end up");
}

TEST_F(TurretTest, WithoutItsParticleSystemTheRoutineLogsOneErrorAndEnds)
{
    BuildTurretScene();
    Ref<Turret> turret = MakeTurret(false);
    // A target in view makes the zero shot count meaningful: the turret has something to fire at
    // and lacks only its particles.
    MakeTarget(kTurretX + 6.0f);
    Steps(3);
    // Capturing starts after the setup, so only messages from the run are counted. Over 40 steps,
    // an error repeated by a routine that kept going would push the count above one.
    LogCapture log;
    Simulate(40);
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    EXPECT_EQ(turret->shotsFired, 0);
    EXPECT_TRUE(turret->get_enabled()) << "only the routine ends";
}

namespace
{
// Reuses the turret scene and puts a view cone on the turret's own object. The first steps build
// the mesh; tests then call BuildMesh again to inspect one known build.
class ViewConeTest : public TurretTest
{
public:
    // A turret high above the ground (nothing in its range), its cone on the same object, built once.
    Ref<Brenvik::TurretViewCone> MakeCone(float viewAngle, float resolution)
    {
        BuildTurretScene();
        m_Turret = MakeTurret();
        m_Turret->viewAngle = viewAngle;
        // Twice the range above the chassis, so rays reach full length unless a test puts a wall
        // in their way.
        m_Turret->eyeOffset = Vector2{0.0f, 20.0f};
        Ref<GameObject> holder = m_Turret->get_gameObject();
        holder->AddComponent<QuarnEngine::MeshFilter>();
        Ref<Brenvik::TurretViewCone> cone = holder->AddComponent<Brenvik::TurretViewCone>();
        cone->meshResolution = resolution;
        cone->meshFilter = holder->GetComponent<QuarnEngine::MeshFilter>();
        return cone;
    }
    // Takes the height of the top edge, because the tests place its corner; the box itself is
    // centred half its height lower. The x is the middle of its width, so the near face lies half
    // of kWallWidth to the left.
    void Wall(float x, float top, float height)
    {
        Ref<GameObject> wall = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Wall"));
        m_Scene.roots.push_back(wall);
        wall->SetActive(false);
        wall->get_transform()->set_position(Vector3{x, top - height / 2.0f, 0.0f});
        wall->AddComponent<FarseerRigidbody>()->bodyType = 0;
        wall->AddComponent<Brenvik::FarseerBoxCollider>()->size = Vector2{kWallWidth, height};
        wall->SetActive(true);
    }
    // Every vertex's normal is the fan's face normal, across the plane on the side its winding gives.
    static void ExpectFlatNormals(const Ref<Brenvik::TurretViewCone>& cone)
    {
        Ref<System::Array<Vector3>> vertices = cone->viewMesh->get_vertices();
        Ref<System::Array<Vector3>> normals = cone->viewMesh->get_normals();
        ASSERT_EQ(normals->Length(), vertices->Length());
        const Vector3 a = (*vertices)[0], b = (*vertices)[1], c = (*vertices)[2];
        // The sign of the cross product of the first triangle's edges gives its winding. For a =
        // (0, 0), b = (1, 0), c = (0, 1) it is +1; swapping b and c gives -1. The mesh needs at
        // least three vertices that are not in line.
        const float side = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0.0f ? 1.0f : -1.0f;
        for (int32_t i = 0; i < normals->Length(); ++i)
        {
            EXPECT_NEAR((*normals)[i].x, 0.0f, 1e-6f) << "vertex " << i;
            EXPECT_NEAR((*normals)[i].y, 0.0f, 1e-6f) << "vertex " << i;
            EXPECT_NEAR((*normals)[i].z, side, 1e-6f) << "vertex " << i;
        }
    }
    static float Distance(Vector2 a, Vector2 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

    static constexpr float kWallWidth = 0.2f;
    Ref<Turret> m_Turret;
};
} // namespace

// 90 degrees at 0.5 rays a degree make 45 steps of 2 degrees, and counting both borders of the fan
// gives 46 rays.
TEST_F(ViewConeTest, NinetyDegreesAtHalfARayADegreeCastFortySixRaysIntoAFanMesh)
{
    Ref<Brenvik::TurretViewCone> cone = MakeCone(90.0f, 0.5f);
    Steps(3);
    ASSERT_TRUE(cone->viewMesh) << "built when the cone was ready in the building state";
    // The steps have already built the mesh once, so the counter is cleared to measure a single
    // build. Exactly 46 casts also shows that no extra rays are spent on refining edges when
    // nothing is hit.
    cone->castCount = 0;
    cone->BuildMesh();
    EXPECT_EQ(cone->castCount, 46);
    ASSERT_EQ(cone->viewPoints->Count(), 46);
    const Vector2 eye = m_Turret->EyePosition();
    for (int32_t i = 0; i < cone->viewPoints->Count(); ++i)
        EXPECT_NEAR(Distance((*cone->viewPoints)[i], eye), m_Turret->range, 1e-3f) << "ray " << i;
    EXPECT_EQ(cone->viewMesh->get_vertexCount(), 47) << "the eye and the fan's points";
    Ref<System::Array<int32_t>> triangles = cone->viewMesh->GetTriangles(0);
    // One triangle lies between each pair of neighbouring rays, so 46 points make 45. They share
    // vertex 0, the eye; the first outer point is vertex 1, and the last index of the last
    // triangle is vertex 46.
    ASSERT_EQ(triangles->Length(), 45 * 3);
    EXPECT_EQ((*triangles)[0], 0);
    EXPECT_EQ((*triangles)[1], 1);
    EXPECT_EQ((*triangles)[44 * 3 + 2], 46);
    EXPECT_TRUE(cone->viewMesh->get_name()->ToUtf8() == Brenvik::TurretViewCone::kMeshName);
    ExpectFlatNormals(cone);
}

TEST_F(ViewConeTest, AWallCornerGetsTwoEdgePointsAndTheEditingStateSeesThroughIt)
{
    Ref<Brenvik::TurretViewCone> cone = MakeCone(90.0f, 0.5f);
    Steps(3);
    const Vector2 eye = m_Turret->EyePosition();
    // Its top corner at the eye's height, five units ahead: the fan's lower half hits it.
    Wall(eye.x + 5.0f + kWallWidth / 2.0f, eye.y, 8.0f);
    Steps(1);
    cone->BuildMesh();
    ASSERT_EQ(cone->viewPoints->Count(), 48) << "46 rays and the two points of one edge";
    const Vector2 corner{eye.x + 5.0f, eye.y};
    int32_t nearCorner = -1;
    for (int32_t i = 0; i < cone->viewPoints->Count() && nearCorner < 0; ++i)
        if (Distance((*cone->viewPoints)[i], corner) < 0.05f)
            nearCorner = i;
    ASSERT_GE(nearCorner, 0) << "the last point on the wall lies at its corner";
    // The fan may meet the wall from either side: the edge's other point is the neighbour at full range.
    ASSERT_GT(nearCorner, 0);
    // Both neighbours of the corner point are read next, so it may be neither the first nor the
    // last point.
    ASSERT_LT(nearCorner + 1, cone->viewPoints->Count());
    const Vector2 before = (*cone->viewPoints)[nearCorner - 1];
    const Vector2 beyond = Distance(before, eye) > 9.99f ? before : (*cone->viewPoints)[nearCorner + 1];
    EXPECT_NEAR(Distance(beyond, eye), m_Turret->range, 1e-3f) << "the point past the corner runs to full range";
    const Vector2 toCorner{(*cone->viewPoints)[nearCorner].x - eye.x, (*cone->viewPoints)[nearCorner].y - eye.y};
    const Vector2 toBeyond{beyond.x - eye.x, beyond.y - eye.y};
    // Rays are 2 degrees apart, and halving that eight times leaves about 0.008 degrees, well
    // under the limit. Unrefined neighbours would be 2 degrees apart and fail.
    EXPECT_LT(Vector2::Angle(toCorner, toBeyond), 0.05f) << "eight bisection steps apart";
    ExpectFlatNormals(cone);

    // The wall is still there, yet the points return to 46 at full range. BuildMesh is not called
    // here, so the cone has to rebuild itself after the state change.
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kStopped, true);
    Steps(1);
    ASSERT_EQ(cone->viewPoints->Count(), 46);
    for (int32_t i = 0; i < cone->viewPoints->Count(); ++i)
        EXPECT_NEAR(Distance((*cone->viewPoints)[i], eye), m_Turret->range, 1e-3f) << "ray " << i;
}
} // namespace GameTests
