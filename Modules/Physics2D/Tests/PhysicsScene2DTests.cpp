// A physics scene: its world and ground body, emptiness and resets, ignored pairs, the depth lists,
// the step members, joint breaks, and a world destroyed under live components.
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <string>

namespace Physics2DTests
{
namespace
{
// A joint of the test class on the body's game object, welding it to the scene's ground body at
// the body's position, listed in the body's scene.
TestJoint2D& AddWeldToGround(Rigidbody2D& body)
{
    TestJoint2D& joint = *static_cast<TestJoint2D*>(AddComponent(body.GetGameObject(), TestJoint2D::GetTypeStatic()));
    PhysicsScene2D& scene = *body.GetPhysicsScene();
    b2WeldJointDef definition;
    // Initialize records the bodies' present relative pose as the one to hold, so the body must
    // already stand where it should stay. The anchor is the body's origin, not its centre of mass,
    // so an off-centre shape loads the weld with torque.
    definition.Initialize(scene.GetGroundBody(), body.GetBody(), body.GetBody()->GetPosition());
    // The cast to the base comes first because the pointer is stored as a bare integer: reading it
    // back as a PhysicsJoint2D* is right only if that exact type went in.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<PhysicsJoint2D*>(&joint));
    joint.m_Joint = scene.GetWorld()->CreateJoint(&definition);
    scene.AddJoint(joint);
    return joint;
}

float ReactionForce(const TestJoint2D& joint)
{
    // Box2D keeps the impulse of the last step and multiplies it by the inverse step given here,
    // so the result is a force only for a world last stepped by kStep.
    return joint.m_Joint->GetReactionForce(1.0f / kStep).Length();
}
} // namespace

TEST_F(PhysicsWorldTest, SceneWorldHoldsOnlyItsSleepingGroundBodyWithTheSettingsGravityWhenCreated)
{
    PhysicsScene2D& scene = DefaultScene();
    b2World& world = *scene.GetWorld();
    EXPECT_EQ(world.GetBodyCount(), 1);
    EXPECT_EQ(world.GetBodyList(), scene.GetGroundBody());
    EXPECT_EQ(scene.GetGroundBody()->GetType(), b2_staticBody);
    EXPECT_FALSE(scene.GetGroundBody()->IsAwake());
    EXPECT_EQ(scene.GetGroundBody()->GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(world.GetGravity(), b2Vec2(0.0f, -10.0f));
    EXPECT_TRUE(world.GetWarmStarting());
    EXPECT_TRUE(world.GetContinuousPhysics());
    EXPECT_TRUE(world.GetAllowSleeping());
    EXPECT_FALSE(world.GetSubStepping());
    EXPECT_TRUE(scene.IsWorldEmpty());
    EXPECT_TRUE(scene.IsPoseListDirty());
}

TEST_F(PhysicsWorldTest, SceneIsEmptyOnlyWhileNothingButTheBareGroundBodyIsInIt)
{
    const int32_t handle = Manager().CreatePhysicsScene();
    PhysicsScene2D& other = *Manager().GetPhysicsSceneFromHandle(handle);
    EXPECT_TRUE(other.IsWorldEmpty());
    // The body count stays at 1 here, so counting bodies alone could not tell this scene from an
    // empty one.
    AddGroundBox(other, 0, 0, 1, 1);
    EXPECT_FALSE(other.IsWorldEmpty()) << "a shape on the ground body";
    Manager().DestroyPhysicsScene(handle);

    PhysicsScene2D& scene = DefaultScene();
    Rigidbody2D& body = MakeBody("body", 0, 0);
    EXPECT_FALSE(scene.IsWorldEmpty()) << "a body";
    DestroyObjectHighLevel(&body.GetGameObject());
    EXPECT_TRUE(scene.IsWorldEmpty()) << "its body went with it";
}

TEST_F(PhysicsWorldTest, ResetEmptyWorldsGivesEmptyScenesAFreshWorldWithTheCurrentGravityAndKeepsTheOthers)
{
    PhysicsScene2D& scene = DefaultScene();
    const int32_t filledHandle = Manager().CreatePhysicsScene();
    PhysicsScene2D& filled = *Manager().GetPhysicsSceneFromHandle(filledHandle);
    AddGroundBox(filled, 0, 0, 1, 1);
    b2World* filledWorld = filled.GetWorld();
    // The settings change while no manager hears it: only a fresh world takes the new gravity.
    SetPhysics2DManagerHooks(nullptr);
    // The y part differs from the old -10 and x is no longer zero, so old and new gravity can't be
    // mistaken for each other.
    m_Settings->SetGravity(Vector2f(3.0f, -4.0f));
    // This pointer is good only until the callback below, which replaces the world. The new world
    // may land at the same address, so the test tells them apart by gravity and not by pointer.
    const b2World* before = scene.GetWorld();
    EXPECT_EQ(before->GetGravity(), b2Vec2(0.0f, -10.0f));

    GetGlobalCallbacks().worldObjectsDestroyed.Invoke();

    EXPECT_EQ(scene.GetWorld()->GetGravity(), b2Vec2(3.0f, -4.0f));
    EXPECT_EQ(scene.GetWorld()->GetBodyCount(), 1);
    EXPECT_TRUE(scene.IsWorldEmpty());
    // The same pointer and the old gravity together show that the filled scene was neither rebuilt
    // nor updated in place.
    EXPECT_EQ(filled.GetWorld(), filledWorld) << "a world with content stays";
    EXPECT_EQ(filledWorld->GetGravity(), b2Vec2(0.0f, -10.0f));
    Manager().DestroyPhysicsScene(filledHandle);
}

TEST_F(PhysicsWorldTest, IgnoredPairsGiveOneAnswerForEitherOrderAndNeverPairAColliderWithItself)
{
    PhysicsScene2D& scene = DefaultScene();
    GameObject& a = MakeObject("a");
    GameObject& b = MakeObject("b");
    GameObject& c = MakeObject("c");
    // Given as (b, a) but asked for in both orders below, so the stored pair can't depend on
    // argument order.
    scene.SetIgnoredPair(&b, &a, true);
    scene.SetIgnoredPair(&a, &a, true);
    scene.SetIgnoredPair(&c, &a, true);
    EXPECT_TRUE(scene.IsIgnoredPair(&a, &b));
    EXPECT_TRUE(scene.IsIgnoredPair(&b, &a));
    EXPECT_FALSE(scene.IsIgnoredPair(&a, &a));
    EXPECT_FALSE(scene.IsIgnoredPair(&b, &c));
    EXPECT_FALSE(scene.IsIgnoredPair(&a, nullptr));
    // Three calls leave two pairs, {a, b} and {a, c}: the call with a twice stores nothing.
    EXPECT_EQ(scene.GetIgnoredPairCount(), 2u);
    // Drops each pair that a is part of, whichever side it was given on; here that empties the
    // set.
    scene.RemoveIgnoredPairs(&a);
    EXPECT_FALSE(scene.IsIgnoredPair(&a, &b));
    EXPECT_FALSE(scene.IsIgnoredPair(&c, &a));
    EXPECT_EQ(scene.GetIgnoredPairCount(), 0u);
    scene.SetIgnoredPair(&b, &c, true);
    // Clearing uses the opposite order to setting and must still find the same pair.
    scene.SetIgnoredPair(&c, &b, false);
    EXPECT_FALSE(scene.IsIgnoredPair(&b, &c));
}

TEST_F(PhysicsWorldTest, BodiesJoinTheDepthListOfTheirTransformDepthWithDeeperOnesSharingTheLast)
{
    PhysicsScene2D& scene = DefaultScene();
    Rigidbody2D& root = MakeBody("root", 0, 0);
    GameObject* parent = &root.GetGameObject();
    for (int depth = 1; depth < 70; ++depth)
        parent = &MakeObject("link", 0, 0, parent);
    // With root at depth 0 the loop adds links at depths 1 to 69, so this body is at depth 70 and
    // the next at 71. Both lie past the last list, index 63, and share it.
    Rigidbody2D& deep = MakeBody("deep", 0, 0, RigidbodyType2D::Dynamic, parent);
    Rigidbody2D& deeper = MakeBody("deeper", 0, 0, RigidbodyType2D::Dynamic, &deep.GetGameObject());
    EXPECT_EQ(scene.GetDepthList(0).Front()->GetData(), &root);
    List<Rigidbody2D>& last = scene.GetDepthList(63);
    ASSERT_EQ(last.Count(), 2u);
    EXPECT_EQ(last.Front()->GetData(), &deep) << "joined first";
    EXPECT_EQ(last.Next(*last.Front())->GetData(), &deeper);
    // Depths outside 0 to 63 are clamped to the nearest end: 500 gives list 63 and -3 gives list
    // 0.
    EXPECT_EQ(&scene.GetDepthList(500), &last);
    EXPECT_EQ(&scene.GetDepthList(-3), &scene.GetDepthList(0));
}

TEST_F(PhysicsWorldTest, StepMembersRunAfterEachStepWhileActiveInListOrder)
{
    MakeBody("body", 0, 0);
    CountingStepMember first;
    CountingStepMember idle;
    idle.active = false;
    std::vector<int> order;
    first.onStep = [&] { order.push_back(1); };
    CountingStepMember second;
    second.onStep = [&] { order.push_back(2); };
    DefaultScene().AddStepMember(first);
    DefaultScene().AddStepMember(idle);
    DefaultScene().AddStepMember(second);
    ASSERT_TRUE(Simulate(2));
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(idle.calls, 0);
    // Two steps give 1, 2, 1, 2 and not 1, 1, 2, 2: all active members run after one step before
    // the next step begins.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_DOUBLE_EQ(first.lastStep, double(kStep));
}

TEST_F(PhysicsWorldTest, JointBreaksOnlyWhenItsReactionIsAboveItsBreakForceOrTorque)
{
    struct Case
    {
        const char* name;
        // Sets the limits from the reaction force's length and the reaction torque.
        std::function<void(TestJoint2D&, float force, float torque)> limit;
        // Handed to CheckJointBreaks alone; the simulation that builds up the reaction runs before
        // it in every case.
        float step;
        bool breaks;
    };
    // Breaking needs a reaction strictly above the limit. A limit equal to the reaction holds,
    // while nextafter lowers it by a single float step and the joint breaks. Torque limits are
    // magnitudes, hence fabs on the negative torque. In the last case the limit is 0, which any
    // reaction would exceed, so only the tiny step keeps the joint whole.
    const Case cases[] = {
        {"no limits", [](TestJoint2D&, float, float) {}, kStep, false},
        {"force at the reaction", [](TestJoint2D& j, float force, float) { j.m_BreakForce = force; }, kStep, false},
        {"force just below the reaction",
         [](TestJoint2D& j, float force, float) { j.m_BreakForce = std::nextafter(force, 0.0f); }, kStep, true},
        {"torque at the reaction",
         [](TestJoint2D& j, float, float torque) { j.m_BreakTorque = std::fabs(torque); }, kStep, false},
        {"torque just below the reaction, turning clockwise",
         [](TestJoint2D& j, float, float torque) { j.m_BreakTorque = std::nextafter(std::fabs(torque), 0.0f); },
         kStep, true},
        {"a step too short for a reaction", [](TestJoint2D& j, float, float) { j.m_BreakForce = 0.0f; }, 0.00009f,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A box one unit left of its weld: the weld holds its weight with a clockwise (negative) torque.
        Rigidbody2D& body = MakeBody("hanging", 0, 0);
        AddBox(body, 0.5f, 0.5f, 1.0f, -1.0f, 0.0f);
        TestJoint2D& joint = AddWeldToGround(body);
        // The joint has no reaction until the solver has run, so the limits can be set only after
        // some steps.
        ASSERT_TRUE(Simulate(3));
        ASSERT_EQ(joint.m_Breaks, 0) << "infinite limits never break";
        // Read with the same step that most cases pass to the check, and with no simulation in
        // between, so the check computes the same floats. The cases that sit exactly at the limit
        // depend on this.
        const float force = ReactionForce(joint);
        const float torque = joint.m_Joint->GetReactionTorque(1.0f / kStep);
        ASSERT_GT(force, 1.0f);
        ASSERT_LT(torque, -1.0f);
        c.limit(joint, force, torque);
        // Taken now because a break destroys the joint; afterwards only the ID may be used, not
        // the reference.
        const int32_t id = joint.GetInstanceID();
        int breaks = 0;
        TestJoint2D::s_OnBreak = [&](TestJoint2D&) { ++breaks; };
        // Called directly and not through Simulate, since another step would change the impulses
        // that the limits were derived from.
        DefaultScene().CheckJointBreaks(c.step);
        EXPECT_EQ(breaks, c.breaks ? 1 : 0);
        EXPECT_EQ(FindLiveObject(id) == nullptr, c.breaks) << "a broken joint is destroyed";
        DestroyObjectHighLevel(&body.GetGameObject());
    }
}

TEST_F(PhysicsWorldTest, JointBreakRefusesImmediateDestroysInItsHandlerAndDestroysTheJointOnceAfterIt)
{
    struct Case
    {
        const char* name;
        std::function<void(TestJoint2D&)> handler;
        const char* logged; // "" for nothing
    };
    const Case cases[] = {
        {"a handler that does nothing", [](TestJoint2D&) {}, ""},
        {"a handler destroying the joint immediately",
         [](TestJoint2D& joint) { DestroyObjectHighLevel(&joint); },
         "Destroying components immediately is not permitted during physics trigger/contact, animation event "
         "callbacks or OnValidate. You must use Destroy instead."},
        {"a handler destroying its game object immediately",
         [](TestJoint2D& joint) { DestroyObjectHighLevel(&joint.GetGameObject()); },
         "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
         "callbacks or OnValidate. You must use Destroy instead."},
        {"a handler that frees the joint itself", [](TestJoint2D& joint) { DestroySingleObject(&joint); }, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a message logged by an earlier case could satisfy or fail the checks of
        // this one.
        m_Log.Clear();
        Rigidbody2D& body = MakeBody("hanging", 0, 0);
        AddBox(body, 0.5f, 0.5f);
        TestJoint2D& joint = AddWeldToGround(body);
        ASSERT_TRUE(Simulate(2));
        // Set only after the first steps, so the joint survives them; from here the weight of the
        // box is enough to break it in the next step.
        joint.m_BreakForce = 0.0f;
        const int32_t id = joint.GetInstanceID();
        TestJoint2D::s_OnBreak = c.handler;
        ASSERT_TRUE(Simulate(1));
        // Holds for all four handlers: a refused destroy still ends with the joint gone, because
        // the break itself destroys it afterwards, and a joint already freed by its handler must
        // not be destroyed again.
        EXPECT_EQ(FindLiveObject(id), nullptr);
        // The game object outlives the break even when the handler asked for its destruction, as
        // that request is refused and the break takes only the joint.
        EXPECT_TRUE(body.GetGameObjectPtr() != nullptr);
        if (c.logged[0] != '\0')
            EXPECT_TRUE(m_Log.HasEntryContaining(c.logged)) << LogText();
        EXPECT_FALSE(m_Log.HasEntryContaining("Destroying object multiple times")) << LogText();
        EXPECT_EQ(GetDisallowedCallFlags(), 0) << "the flag goes with the handler";
        // Cleared before the body goes, so that no handler of this case is left for the next one.
        TestJoint2D::s_OnBreak = nullptr;
        DestroyObjectHighLevel(&body.GetGameObject());
    }
}

TEST_F(PhysicsWorldTest, JointsForgetTheirBox2DJointWhenTheirBodyGoes)
{
    Rigidbody2D& body = MakeBody("hanging", 0, 0);
    TestJoint2D& joint = AddWeldToGround(body);
    const int32_t jointID = joint.GetInstanceID();
    ASSERT_NE(joint.m_Joint, nullptr);
    // Deactivating removes the Box2D body, and Box2D destroys the joints attached to a body along
    // with it. The component lives on and must drop its pointer, or it would dangle.
    body.GetGameObject().SetActive(false);
    ASSERT_EQ(FindLiveObject(jointID), &joint);
    EXPECT_EQ(joint.m_Joint, nullptr);
    EXPECT_EQ(joint.m_BodyDestroyedCalls, 1);
    // With a limit of 0 any reaction would break the joint, so zero breaks below means the check
    // passes over a component without a Box2D joint.
    joint.m_BreakForce = 0.0f;
    DefaultScene().CheckJointBreaks(kStep);
    EXPECT_EQ(joint.m_Breaks, 0) << "no joint, no reaction";
}

TEST_F(PhysicsWorldTest, SceneDestroyedUnderLiveBodiesDetachesThemWithOneWarning)
{
    Rigidbody2D& body = MakeBody("body", 1, 2);
    AddBox(body, 0.5f, 0.5f);
    TestJoint2D& joint = AddWeldToGround(body);
    // The default scene is the one the body lives in: destroy it under the body, then go on.
    PhysicsScene2D& scene = DefaultScene();
    scene.DestroyWorld();
    // The count is 1 although the world also held the ground body, which is not counted.
    EXPECT_TRUE(m_Log.HasEntryContaining("was destroyed with 1 rigid bodies in it")) << LogText();
    EXPECT_EQ(body.GetBody(), nullptr);
    EXPECT_EQ(body.GetPhysicsScene(), nullptr);
    EXPECT_EQ(joint.m_Joint, nullptr);
    // With no Box2D body behind it the component must still accept these calls. The position set
    // here is not kept: the getter falls back to the transform, still at (1, 2), and not (3, 3).
    body.SetVelocity(Vector2f(1, 1));
    body.SetPosition(Vector2f(3, 3));
    EXPECT_EQ(body.GetPosition(), Vector2f(1, 2)) << "the transform's";
    // Gives the default scene a world again, so that the step below has one to run on. The body is
    // then destroyed while still detached, with a live world that never held it.
    scene.CreateWorld();
    EXPECT_TRUE(Simulate(1));
    DestroyObjectHighLevel(&body.GetGameObject());
}
} // namespace Physics2DTests
