// The 2D physics manager: the module's start and stop, scenes by handle and the scene a game object
// simulates in, Simulate and its refusals, the player-loop steps, the write-back after a step, the
// transform sync with its teleport rule, interpolation before any step, and gravity changes.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <string>

namespace Physics2DTests
{
namespace
{
// Radians in one degree. The Euler helpers used below work in radians, so a tilt of 30 degrees is
// passed as 30 * kRadians, about 0.5236.
constexpr float kRadians = 0.017453292f;

// Reads the transform's side of the pair. Set against BodyPosition it tells which way a pose
// travelled: write-back carries the body's pose here, transform sync carries this one to the body.
Vector3f PositionOf(Rigidbody2D& body)
{
    return TransformOf(body).GetPosition();
}

// Reads the Box2D side directly, past the component. GetBody() is dereferenced unchecked, so the
// rigid body must still have its Box2D body; it is null once the physics scene is destroyed, for
// example.
b2Vec2 BodyPosition(Rigidbody2D& body)
{
    return body.GetBody()->GetPosition();
}

// The refusal texts are looked up in the log word for word, double spaces included, so rewording a
// warning in the manager means rewording it here too.
const char* const kNegativeStep = "2D Physics Simulate(...) was called with a negative time.  This is not supported "
                                  "therefore the simulation was not run.";
const char* const kNonFiniteStep = "2D Physics Simulate(...) was called with a time that is not a number or infinite.";
// Expected for a Simulate call made while a step is still running, whatever the step passed to it.
const char* const kFromCallback = "2D Physics Simulate(...) was called from a physics callback.  This is not supported "
                                  "as it can cause many side effects therefore the simulation was not run.";
} // namespace

// Runs on the plain fixture, not PhysicsWorldTest, because the test drives the module's life
// itself: its first assertion needs a state in which no manager exists yet.
TEST_F(Physics2DTest, ModuleStartPublishesTheManagerAndItsHooksAndStopTakesThemAway)
{
    ASSERT_EQ(GetPhysicsManager2DModule(), nullptr);
    StartPhysics2DModule();
    StartPhysics2DModule(); // a repeated start does nothing
    PhysicsManager2D* manager = GetPhysicsManager2D();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(HasPhysics2DManager());
    // Starting the module creates the manager but no scene. The default scene comes with
    // InitializePhysics2DManager, which is why the count goes from 0 to 1 across that call and
    // back to 0 after the cleanup.
    EXPECT_FALSE(manager->IsInitialized());
    EXPECT_EQ(manager->GetSceneCount(), 0u);
    InitializePhysics2DManager(); // the settings' class hook
    EXPECT_EQ(manager->GetDefaultPhysicsScene(), 0) << "the first handle";
    EXPECT_EQ(manager->GetSceneCount(), 1u);
    // The step table holds plain function pointers. They are filled by now, and the end of the
    // test calls the same two slots again with the manager gone.
    EXPECT_NE(GetPlayerLoopStepTable().callbacks[kFixedUpdatePhysics2DFixedUpdate], nullptr);
    EXPECT_NE(GetPlayerLoopStepTable().callbacks[kPreUpdatePhysics2DUpdate], nullptr);
    // Cleanup takes the scenes but leaves the manager object alive, so the pointer stays usable
    // until StopPhysics2DModule. After the cleanup, -1 is the answer for "no default scene".
    CleanupPhysics2DManager();
    EXPECT_EQ(manager->GetDefaultPhysicsScene(), -1);
    EXPECT_EQ(manager->GetSceneCount(), 0u);
    StopPhysics2DModule();
    // A repeated stop does nothing, like the repeated start. The manager pointer is not touched
    // from here on.
    StopPhysics2DModule();
    EXPECT_EQ(GetPhysicsManager2DModule(), nullptr);
    EXPECT_FALSE(HasPhysics2DManager());
    // The slots stay; without a manager they do nothing.
    GetPlayerLoopStepTable().callbacks[kFixedUpdatePhysics2DFixedUpdate]();
    // Both slots have to look the manager up when called and return if it is absent; one that kept
    // a pointer from the start would reach a manager that no longer exists.
    GetPlayerLoopStepTable().callbacks[kPreUpdatePhysics2DUpdate]();
}

// The fixture already owns the default scene under handle 0, so the first scene made here gets 1
// and the next one 2.
TEST_F(PhysicsWorldTest, ScenesGetHandlesThatAreNeverReusedAndUnknownHandlesFindNothing)
{
    const int32_t first = Manager().CreatePhysicsScene();
    const int32_t second = Manager().CreatePhysicsScene();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(Manager().IsDefaultPhysicsScene(0));
    EXPECT_FALSE(Manager().IsDefaultPhysicsScene(first));
    Manager().DestroyPhysicsScene(first);
    Manager().DestroyPhysicsScene(first); // unknown now: nothing
    EXPECT_EQ(Manager().GetPhysicsSceneFromHandle(first), nullptr);
    // Handle 1 is free again but is not handed out: the new scene gets 3. A handle kept by someone
    // after its scene is gone therefore finds nothing, not a stranger's scene.
    EXPECT_EQ(Manager().CreatePhysicsScene(), 3);
    EXPECT_EQ(Manager().GetPhysicsSceneFromHandle(77), nullptr);
    // Three scenes are alive: the default one (0), the second (2) and the one just made (3).
    EXPECT_EQ(Manager().GetSceneCount(), 3u);
}

// A game object's physics scene is found through the root of its hierarchy: the scene that lists
// the root names a physics handle, and -1 or no scene at all leads to the default handle 0.
TEST_F(PhysicsWorldTest, GameObjectsSimulateInTheirRootScenesOwnSceneOrElseTheDefaultOne)
{
    const int32_t local = Manager().CreatePhysicsScene();
    QuarnScene* withOwn = QuarnScene::Create(-1001, kMemTempAlloc, "Assets/Own.quarn", -1);
    withOwn->SetPhysicsScene2D(local);
    QuarnScene* withoutOwn = QuarnScene::Create(-1003, kMemTempAlloc, "Assets/Plain.quarn", -1);
    GameObject& loose = MakeObject("loose");
    GameObject& root = MakeObject("root");
    GameObject& child = MakeObject("child", 0, 0, &root);
    GameObject& plain = MakeObject("plain");
    // The roots leave their present root list before they join another scene's. The child is not
    // moved itself; it follows through its parent.
    QuarnScene::RemoveRootTransform(*root.QueryTransform());
    QuarnScene::RemoveRootTransform(*plain.QueryTransform());
    QuarnScene::AddRootTransform(*withOwn, *root.QueryTransform());
    QuarnScene::AddRootTransform(*withoutOwn, *plain.QueryTransform());

    EXPECT_EQ(Manager().GetPhysicsSceneHandle(child), local) << "the root's scene decides";
    EXPECT_EQ(Manager().GetPhysicsSceneHandle(root), local);
    EXPECT_EQ(Manager().GetPhysicsSceneHandle(plain), 0) << "a scene storing -1 simulates in the default scene";
    EXPECT_EQ(Manager().GetPhysicsSceneHandle(loose), 0);

    // The component is added after the root has changed scenes, so its body is created in the
    // local physics scene straight away.
    Rigidbody2D& inLocal = *static_cast<Rigidbody2D*>(AddComponent(child, Rigidbody2D::GetTypeStatic()));
    EXPECT_EQ(inLocal.GetPhysicsScene(), Manager().GetPhysicsSceneFromHandle(local));
    // The roots are taken out before the scenes are released, so the game objects outlive their
    // scene and inLocal can still be read below.
    QuarnScene::RemoveRootTransform(*root.QueryTransform());
    QuarnScene::RemoveRootTransform(*plain.QueryTransform());
    withoutOwn->Release();
    // The scene's last release takes its own physics scene (and detaches what is still in it).
    withOwn->Release();
    EXPECT_EQ(Manager().GetPhysicsSceneFromHandle(local), nullptr);
    // Destroying the physics scene takes the Box2D body away but leaves the component alive, now
    // without a body. The warning counts the rigid bodies that were still inside, here one.
    EXPECT_EQ(inLocal.GetBody(), nullptr);
    EXPECT_TRUE(m_Log.HasEntryContaining("was destroyed with 1 rigid bodies in it")) << LogText();
    // A scene holding the default handle never destroys it.
    QuarnScene* holdingDefault = QuarnScene::Create(-1005, kMemTempAlloc, "Assets/Default.quarn", -1);
    // Handle 0 is stored explicitly this time, unlike the -1 above, so the release meets a real
    // handle and has to recognise it as the default one.
    holdingDefault->SetPhysicsScene2D(0);
    holdingDefault->Release();
    EXPECT_NE(Manager().GetDefaultScene(), nullptr);
}

// Refused calls must leave the world as it was: same step count, same body position, one warning,
// and no simulation flag left up.
TEST_F(PhysicsWorldTest, SimulateRefusesNegativeNonFiniteAndReenteredStepsWithTheirWarnings)
{
    // The body is needed for the refusals to show: a world without bodies answers true before the
    // step is looked at.
    Rigidbody2D& body = MakeBody("body", 0, 10);
    AddBox(body, 0.5f, 0.5f);
    struct Case
    {
        const char* name;
        float step;
        bool fromCallback;
        const char* warning;
    };
    // Minus infinity is both negative and not finite, and gets the negative warning, so the sign
    // is tested first. NaN compares false with zero, passes that test and is caught by the second
    // one.
    const Case cases[] = {
        {"a negative step", -0.02f, false, kNegativeStep},
        {"a NaN step", kNotANumber, false, kNonFiniteStep},
        {"an infinite step", kInfinity, false, kNonFiniteStep},
        {"-inf", -kInfinity, false, kNegativeStep},
        {"a step from inside the step", kStep, true, kFromCallback},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log is emptied for every case, so the count of one further down belongs to this case
        // alone.
        m_Log.Clear();
        const uint32_t stepsBefore = StepsOf(DefaultScene());
        const b2Vec2 before = BodyPosition(body);
        // Starts as true so that the test also fails if the step member is never called: only a
        // refused inner call turns it to false.
        bool inner = true;
        CountingStepMember member;
        if (c.fromCallback)
        {
            // The inner call runs while the outer step is under way, with a step that is valid in
            // itself, so the refusal can come only from the re-entry. The lambda captures locals
            // of this loop pass by reference and must not be called after it.
            member.onStep = [&] { inner = Manager().Simulate(&DefaultScene(), c.step); };
            DefaultScene().AddStepMember(member);
            EXPECT_TRUE(Manager().Simulate(&DefaultScene(), kStep)) << "the outer step runs";
            EXPECT_FALSE(inner);
            // One step more, not two: the refused inner call did not advance the world, and it did
            // not stop the outer step either.
            EXPECT_EQ(StepsOf(DefaultScene()), stepsBefore + 1);
        }
        else
        {
            EXPECT_FALSE(Manager().Simulate(&DefaultScene(), c.step));
            EXPECT_EQ(StepsOf(DefaultScene()), stepsBefore);
            EXPECT_EQ(BodyPosition(body), before);
        }
        EXPECT_EQ(CountEntries(c.warning), 1) << LogText();
        EXPECT_FALSE(DefaultScene().IsInSimulation());
    }
}

// The check for bodies comes before the check of the step, so even -1.0f is accepted without a
// warning. True here means "nothing went wrong", not "a step was made"; the step count shows the
// difference.
TEST_F(PhysicsWorldTest, SimulateOfAWorldWithoutBodiesStepsNothingAndAnswersTrue)
{
    EXPECT_TRUE(Manager().Simulate(&DefaultScene(), kStep));
    EXPECT_TRUE(Manager().Simulate(&DefaultScene(), -1.0f)) << "not even the step is checked";
    EXPECT_TRUE(Manager().Simulate(nullptr, kStep));
    EXPECT_EQ(StepsOf(DefaultScene()), 0u);
    EXPECT_EQ(DefaultScene().GetLastSimulationStep(), 0.0f) << "no time recorded";
    EXPECT_FALSE(m_Log.HasEntryContaining("Simulate")) << LogText();
}

TEST_F(PhysicsWorldTest, FixedUpdateStepsTheDefaultSceneOnlyWithAutoSimulation)
{
    // Without a body the world would not be stepped at all, and the count below would stay at 0
    // with auto simulation on as well.
    MakeBody("body", 0, 0);
    Manager().FixedUpdate();
    EXPECT_EQ(StepsOf(DefaultScene()), 1u);
    EXPECT_FLOAT_EQ(DefaultScene().GetLastSimulationStep(), kStep) << "the fixed delta time";
    m_Settings->SetAutoSimulation(false);
    Manager().FixedUpdate();
    // Still 1: with auto simulation off, FixedUpdate leaves the default scene unstepped.
    EXPECT_EQ(StepsOf(DefaultScene()), 1u);
}

// Drives the real player loop with a fake clock and compares the world's steps with the fixed time
// that passed, then calls the two physics slots by hand as outside play mode.
TEST_F(PhysicsWorldTest, PlayerLoopStepsOncePerDueFixedStepWhilePlayingAndOnlySyncsOtherwise)
{
    FakeLoopClock clock;
    RegisterPlayerCallbacks();
    m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
    Rigidbody2D& body = MakeBody("body", 0, 0);
    PlayerLoop(); // the clock starts
    const struct
    {
        double advance;
        uint32_t steps;
    } frames[] = {{0.05, 2}, {0.01, 1}, {0.005, 0}, {0.02, 1}, {0.1, 5}};
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.advance);
        const uint32_t before = StepsOf(DefaultScene());
        // Fixed time is read before and after the frame, so the expected number of steps comes
        // from the time manager's own progress and holds whatever remainder earlier frames left
        // over.
        const double fixedBefore = m_Time->GetFixedTime();
        clock.Advance(frame.advance);
        PlayerLoop();
        // The quotient is rounded because repeated additions of the fixed delta are not exact: a
        // result such as 1.9999999 has to count as 2 steps, where a plain cast would cut it to 1.
        const uint32_t due = static_cast<uint32_t>(std::lround((m_Time->GetFixedTime() - fixedBefore) / kStep));
        EXPECT_EQ(StepsOf(DefaultScene()) - before, due);
    }

    SetWasPlayingAtFrameStart(false);
    const uint32_t before = StepsOf(DefaultScene());
    TransformOf(body).SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    // The slots are called directly, without PlayerLoop, so the flag set above is what they find.
    GetPlayerLoopStepTable().callbacks[kFixedUpdatePhysics2DFixedUpdate]();
    GetPlayerLoopStepTable().callbacks[kPreUpdatePhysics2DUpdate]();
    EXPECT_EQ(StepsOf(DefaultScene()), before) << "not playing: no step";
    EXPECT_EQ(BodyPosition(body).x, 4.0f) << "but the edit reached the body";
    // The flag is set through a free function, not on an object of this test, so it has to be put
    // back by hand.
    SetWasPlayingAtFrameStart(true);
}

// Every case builds its own bodies, steps the world and compares transforms with bodies. Several
// move the Box2D body behind its transform's back, so that a transform that was written can be
// told from one that was not.
TEST_F(PhysicsWorldTest, WriteBackMovesTransformsAsTheBodiesAndTheirHierarchyAsk)
{
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a root body falls, keeping its z and its turn about x and y",
         [this] {
             Rigidbody2D& body = MakeBody("falling", 1, 5);
             Transform& transform = TransformOf(body);
             const Quaternionf tilted = EulerToQuaternion(Vector3f(30 * kRadians, 20 * kRadians, 0), kDefaultEulerOrder);
             // Depth 3 and the tilt about x and y have no counterpart in a 2D body. Write-back has
             // to take them from the transform's present pose and replace just x, y and the turn
             // about z.
             transform.SetPositionAndRotation(Vector3f(1, 5, 3), tilted);
             AddBox(body, 0.5f, 0.5f);
             body.SetAngularVelocity(45.0f);
             ASSERT_TRUE(Simulate(10));
             const Vector3f position = transform.GetPosition();
             EXPECT_LT(position.y, 5.0f);
             // x and y are copied from the body, so they match exactly. The angles pass through a
             // quaternion and back, which costs some rounding, hence the tolerance below.
             EXPECT_EQ(position.x, BodyPosition(body).x);
             EXPECT_EQ(position.y, BodyPosition(body).y);
             EXPECT_EQ(position.z, 3.0f);
             const Vector3f euler = QuaternionToEuler(transform.GetRotation(), kDefaultEulerOrder);
             EXPECT_NEAR(euler.x, 30 * kRadians, 1e-4f);
             EXPECT_NEAR(euler.y, 20 * kRadians, 1e-4f);
             EXPECT_NEAR(euler.z, body.GetBody()->GetAngle(), 1e-4f);
         }},
        {"a sleeping body without a parent body is not written, and its moves end",
         [this] {
             Rigidbody2D& body = MakeBody("sleeper", 2, 0);
             body.GetBody()->SetAwake(false);
             // b2Body::SetTransform does not wake a body, so it sleeps at (9, 9) while its
             // transform still says (2, 0). A write-back would show up as x = 9.
             body.GetBody()->SetTransform(b2Vec2(9, 9), 0);
             body.MoveRotation(0.0f); // no turn to make: the body stays asleep
             ASSERT_TRUE(body.IsAngularMovePending());
             ASSERT_TRUE(body.IsSleeping());
             ASSERT_TRUE(Simulate(1));
             EXPECT_EQ(PositionOf(body).x, 2.0f);
             EXPECT_FALSE(body.IsAngularMovePending());
             // A pending rotation move has its own angular damping in place of the body's; the end
             // of the move must restore 0.05 even though the body slept through the step.
             EXPECT_FLOAT_EQ(body.GetBody()->GetAngularDamping(), 0.05f) << "the drag is back";
         }},
        {"a static body below the root is written; at the root it is not",
         [this] {
             GameObject& holder = MakeObject("holder", 0, 0);
             Rigidbody2D& nested = MakeBody("nested", 1, 1, RigidbodyType2D::Static, &holder);
             Rigidbody2D& root = MakeBody("root", 1, 1, RigidbodyType2D::Static);
             // Both bodies are placed at (3, 4) while their transforms say (1, 1). Afterwards the
             // nested one has taken (3, 4) and the root one has kept (1, 1).
             nested.GetBody()->SetTransform(b2Vec2(3, 4), 0);
             root.GetBody()->SetTransform(b2Vec2(3, 4), 0);
             MakeBody("keeps the world stepping", 0, 0);
             ASSERT_TRUE(Simulate(1));
             EXPECT_EQ(PositionOf(nested), Vector3f(3, 4, 0));
             EXPECT_EQ(PositionOf(root), Vector3f(1, 1, 0));
         }},
        {"a kinematic child of an awake body follows its transform, parents first",
         [this] {
             // The parent falls and its written transform carries the child's transform along. The
             // child's body is then set to that transform, the reverse of the usual direction. If
             // the child were handled before its parent, its body would lag one step behind.
             Rigidbody2D& parent = MakeBody("parent", 0, 10);
             AddBox(parent, 0.5f, 0.5f);
             Rigidbody2D& child = MakeBody("child", 2, 10, RigidbodyType2D::Kinematic, &parent.GetGameObject());
             ASSERT_EQ(child.GetParentRigidbody(), &parent);
             ASSERT_TRUE(Simulate(5));
             const Vector3f childPosition = PositionOf(child);
             EXPECT_LT(childPosition.y, 10.0f) << "carried by its parent";
             EXPECT_EQ(BodyPosition(child).x, childPosition.x);
             EXPECT_EQ(BodyPosition(child).y, childPosition.y) << "the body went to the transform this step";
         }},
        {"a kinematic child of a sleeping body is written like any other",
         [this] {
             Rigidbody2D& parent = MakeBody("parent", 0, 0);
             Rigidbody2D& child = MakeBody("child", 2, 0, RigidbodyType2D::Kinematic, &parent.GetGameObject());
             // A sleeping parent is not written and carries nothing, so the kinematic child goes
             // the usual way: its body's (5, 6) ends up in its transform.
             parent.GetBody()->SetAwake(false);
             child.GetBody()->SetTransform(b2Vec2(5, 6), 0);
             ASSERT_TRUE(Simulate(1));
             EXPECT_EQ(PositionOf(child), Vector3f(5, 6, 0));
         }},
        {"bodies deeper than 63 levels are written last, in the order they joined",
         [this] {
             // The loop hangs 65 links below "top", which puts the deep parent at level 66 and the
             // deep child at 67, both past 63. The parent is made first and so joins first; with
             // the order reversed, the child would follow a place its parent had yet to leave.
             GameObject* link = &MakeObject("top");
             for (int depth = 1; depth < 66; ++depth)
                 link = &MakeObject("link", 0, 0, link);
             Rigidbody2D& deepParent = MakeBody("deep parent", 0, 10, RigidbodyType2D::Dynamic, link);
             AddBox(deepParent, 0.5f, 0.5f);
             Rigidbody2D& deepChild =
                 MakeBody("deep child", 1, 10, RigidbodyType2D::Kinematic, &deepParent.GetGameObject());
             ASSERT_TRUE(Simulate(5));
             EXPECT_EQ(BodyPosition(deepChild).y, PositionOf(deepChild).y)
                 << "the child followed its parent's new place";
             EXPECT_LT(PositionOf(deepChild).y, 10.0f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An ASSERT inside a case returns from its lambda only, so the clean-up below still runs
        // and the next case starts without these bodies.
        c.run();
        DestroyMadeObjects();
    }
}

// Interpolation writes transforms itself, and those writes come back as transform changes. The
// sync tells them apart by distance from the last output: within 1e-4 the body stays put, beyond
// it the edit is a teleport.
TEST_F(PhysicsWorldTest, TransformEditsMoveBodiesButInterpolationsOwnWritesWithin1eMinus4DoNot)
{
    Rigidbody2D& body = MakeBody("smooth", 0, 0, RigidbodyType2D::Dynamic, nullptr, RigidbodyInterpolation2D::Interpolate);
    // Without gravity the body rests at the origin through the steps, so the interpolated output
    // is exactly 0 and the distances below are measured from there.
    body.SetGravityScale(0.0f);
    ASSERT_TRUE(Simulate(2)); // listed, then primed
    ASSERT_TRUE(body.GetPoseRecord().primed);
    Manager().Update();
    ASSERT_EQ(body.GetPoseRecord().output.position.x, 0.0f);
    struct Case
    {
        float x;
        bool teleports;
    };
    // 0.0001 from the output at 0 still passes as interpolation's own write; 0.0002 is twice the
    // tolerance and moves the body.
    const Case cases[] = {{0.0001f, false}, {0.0002f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        // Pose record, body and pending changes are put back by hand for each case, as a teleport
        // unprimes the record and moves the body. Clearing the changes leaves the edit below as
        // the one thing to sync.
        body.GetPoseRecord().primed = true;
        body.GetPoseRecord().output.position = Vector3f(0, 0, 0);
        body.GetBody()->SetTransform(b2Vec2(0, 0), 0);
        Manager().ClearTransformChanges();
        TransformOf(body).SetPosition(Vector3f(c.x, 0, 0));
        Manager().SyncTransforms();
        EXPECT_EQ(BodyPosition(body).x, c.teleports ? c.x : 0.0f);
        EXPECT_EQ(body.GetPoseRecord().primed, !c.teleports) << "a teleport shows no blend from the old pose";
        if (c.teleports)
            EXPECT_EQ(body.GetPoseRecord().previous.position.x, c.x);
    }
    // Without interpolation every edit moves the body.
    Rigidbody2D& plain = MakeBody("plain", 0, 0);
    // A tenth of the tolerance, and still it reaches the body: with no interpolated output to
    // mistake it for, no distance is forgiven.
    TransformOf(plain).SetPosition(Vector3f(0.00001f, 0, 0));
    Manager().SyncTransforms();
    EXPECT_EQ(BodyPosition(plain).x, 0.00001f);
}

// The body is moved to (7, 7) while the transform says (3, 4). Before a first step there are no
// poses to blend, so Update must leave the transform alone.
TEST_F(PhysicsWorldTest, InterpolationWritesNothingBeforeTheFirstStep)
{
    Rigidbody2D& body = MakeBody("smooth", 3, 4, RigidbodyType2D::Dynamic, nullptr, RigidbodyInterpolation2D::Interpolate);
    body.GetBody()->SetTransform(b2Vec2(7, 7), 0);
    Manager().Update();
    EXPECT_EQ(PositionOf(body), Vector3f(3, 4, 0));
    EXPECT_EQ(Manager().GetCollectedTransformCount(), 0u) << "nothing was even synchronised";
}

// A gravity change takes effect at once, with no step or sync between the setter and the checks,
// and reaches scenes without bodies too.
TEST_F(PhysicsWorldTest, GravityChangesReachEveryWorldAndWakeTheBodiesTheyPull)
{
    const int32_t other = Manager().CreatePhysicsScene();
    Rigidbody2D& pulled = MakeBody("pulled", 0, 0);
    Rigidbody2D& floating = MakeBody("floating", 0, 0);
    // A gravity scale of 0 means gravity does not pull this body, so a new gravity gives it no
    // reason to wake.
    floating.SetGravityScale(0.0f);
    pulled.GetBody()->SetAwake(false);
    floating.GetBody()->SetAwake(false);
    m_Settings->SetGravity(Vector2f(2.0f, 0.0f));
    EXPECT_EQ(DefaultScene().GetWorld()->GetGravity(), b2Vec2(2, 0));
    EXPECT_EQ(Manager().GetPhysicsSceneFromHandle(other)->GetWorld()->GetGravity(), b2Vec2(2, 0));
    EXPECT_TRUE(pulled.GetBody()->IsAwake());
    EXPECT_FALSE(floating.GetBody()->IsAwake());
    // Put to sleep once more because the first change woke it; otherwise the last check could not
    // tell whether zero gravity had done so.
    pulled.GetBody()->SetAwake(false);
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    EXPECT_FALSE(pulled.GetBody()->IsAwake()) << "no gravity wakes nothing";
}

TEST_F(PhysicsWorldTest, TheManagersTransformSystemsFollowOnlyTransformsWithARigidBody)
{
    GameObject& plain = MakeObject("no body");
    Rigidbody2D& body = MakeBody("body", 0, 0);
    // The first sync drains the changes caused by making the objects, so they are in the count
    // before it is read.
    Manager().SyncTransforms();
    const size_t before = Manager().GetCollectedTransformCount();
    plain.QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    Manager().SyncTransforms();
    EXPECT_EQ(Manager().GetCollectedTransformCount(), before);
    TransformOf(body).SetPosition(Vector3f(1, 2, 3));
    Manager().SyncTransforms();
    // The count is a running total, not the size of the last sync: it rises by one for the edit of
    // the transform with a body and keeps that value when later syncs collect nothing.
    EXPECT_EQ(Manager().GetCollectedTransformCount(), before + 1);
    body.GetGameObject().SetActive(false); // the body goes, and the interest with it
    TransformOf(body).SetPosition(Vector3f(4, 2, 3));
    Manager().SyncTransforms();
    EXPECT_EQ(Manager().GetCollectedTransformCount(), before + 1);
}
} // namespace Physics2DTests

namespace Physics2DTests
{
// Reparenting acts at once: parent body, depth list and pose list are checked right after
// SetParent, before any step or sync.
TEST_F(PhysicsWorldTest, ReparentedBodiesTakeTheirNewParentBodyAndDepthAndLeaveThePoseList)
{
    Rigidbody2D& parent = MakeBody("parent", 0, 0);
    Rigidbody2D& moved = MakeBody("moved", 3, 0, RigidbodyType2D::Dynamic, nullptr, RigidbodyInterpolation2D::Interpolate);
    // Two steps, as the first puts the interpolated body on the pose list and the second primes
    // its record.
    ASSERT_TRUE(Simulate(2));
    ASSERT_EQ(moved.GetPoseRecord().poseIndex, 0);
    ASSERT_TRUE(moved.GetPoseRecord().primed);
    ASSERT_EQ(moved.GetParentRigidbody(), nullptr);
    TransformOf(moved).SetParent(&TransformOf(parent), Transform::SetParentMode::WorldPositionStays);
    EXPECT_EQ(moved.GetParentRigidbody(), &parent);
    // One level below the root, the body has moved from depth list 0 to list 1, which makes
    // write-back handle its new parent first.
    EXPECT_EQ(DefaultScene().GetDepthList(1).Front()->GetData(), &moved);
    // An index of -1 means "not on the pose list". The list is marked dirty, and the next step
    // rebuilds it and gives the body index 0 again.
    EXPECT_EQ(moved.GetPoseRecord().poseIndex, -1);
    EXPECT_FALSE(moved.GetPoseRecord().primed);
    EXPECT_TRUE(DefaultScene().IsPoseListDirty());
    ASSERT_TRUE(Simulate(1));
    EXPECT_EQ(moved.GetPoseRecord().poseIndex, 0) << "listed again by the next step";
    TransformOf(moved).SetParent(nullptr, Transform::SetParentMode::WorldPositionStays);
    EXPECT_EQ(moved.GetParentRigidbody(), nullptr);
    // Back at the root, the moved body shares list 0 with its former parent, hence two entries.
    EXPECT_EQ(DefaultScene().GetDepthList(0).Count(), 2u);
}
} // namespace Physics2DTests
