// The 2D rigid body: defaults and repairs, the stored form and its older forms, the body it makes,
// its mass rules, script-facing misuse, moves, sleep modes, frozen position axes, forces, bad input
// and calls from inside a step.
#include "Modules/Physics2D/NonDynamicContacts2D.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Physics2DTests
{
namespace
{
// Degrees in a radian. The component's angles are in degrees and Box2D's in radians, so 45 degrees
// divided by this is 0.785.
constexpr float kDegrees = 57.29578f;

} // namespace

// The same checks run on a reset object and on one merely made, so the two ways to a default
// cannot drift apart.
TEST_F(Physics2DTest, RigidbodyHoldsTheDefaultsWhenResetOrMade)
{
    for (Rigidbody2D* body : {&MakeReset<Rigidbody2D>(), &MakeLoose<Rigidbody2D>()})
    {
        EXPECT_EQ(body->GetBodyType(), RigidbodyType2D::Dynamic);
        EXPECT_TRUE(body->GetSimulated());
        EXPECT_FALSE(body->GetUseFullKinematicContacts());
        EXPECT_FALSE(body->GetUseAutoMass());
        EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
        EXPECT_FLOAT_EQ(body->GetLinearDrag(), 0.0f);
        EXPECT_FLOAT_EQ(body->GetAngularDrag(), 0.05f);
        EXPECT_FLOAT_EQ(body->GetGravityScale(), 1.0f);
        EXPECT_FALSE(body->GetMaterial().IsSet());
        EXPECT_EQ(body->GetInterpolation(), RigidbodyInterpolation2D::None);
        EXPECT_EQ(body->GetSleepMode(), RigidbodySleepMode2D::StartAwake);
        EXPECT_EQ(body->GetCollisionDetection(), CollisionDetectionMode2D::Discrete);
        EXPECT_EQ(body->GetConstraints(), 0u);
        EXPECT_EQ(body->GetBody(), nullptr);
        EXPECT_EQ(body->GetPoseRecord().poseIndex, -1);
    }
}

TEST_F(Physics2DTest, RigidbodyRepairsStoredValuesWhenOutOfRangeOrNotANumber)
{
    struct Case
    {
        const char* name;
        float mass, linearDrag, angularDrag, gravityScale;
        // Plain integers, so that values which the enums do not have can be stored.
        int32_t bodyType, interpolate, sleeping, detection;
        float wantMass, wantLinearDrag, wantAngularDrag, wantGravityScale;
        RigidbodyType2D wantType;
        RigidbodyInterpolation2D wantInterpolate;
        RigidbodySleepMode2D wantSleeping;
        CollisionDetectionMode2D wantDetection;
    };
    using T = RigidbodyType2D;
    using I = RigidbodyInterpolation2D;
    using S = RigidbodySleepMode2D;
    using D = CollisionDetectionMode2D;
    // Numbers past an end go to that end: mass to 0.0001 or 1000000, drags to 0 or 1000000,
    // gravity scale to plus or minus 1000000. Infinities clamp likewise, while NaN has no nearest
    // end and takes the default, such as 0.05 for angular drag. Enums do not clamp: a sleep mode
    // of 5 becomes StartAwake, not the last mode.
    const Case cases[] = {
        {"in range", 2, 3, 4, -5, 1, 2, 2, 1, 2, 3, 4, -5, T::Kinematic, I::Extrapolate, S::StartAsleep, D::Continuous},
        {"at the bounds", 0.0001f, 0, 1000000, -1000000, 2, 0, 0, 0, 0.0001f, 0, 1000000, -1000000, T::Static, I::None,
         S::NeverSleep, D::Discrete},
        {"mass 0, types and modes past their ends", 0, -1, -1, 2000000, 7, 3, 5, 2, 0.0001f, 0, 0, 1000000, T::Dynamic,
         I::None, S::StartAwake, D::Discrete},
        {"a body type the enum does not have", 1, 0, 0, 1, 3, -1, -2, -1, 1, 0, 0, 1, T::Dynamic, I::None,
         S::StartAwake, D::Discrete},
        {"NaN everywhere", kNotANumber, kNotANumber, kNotANumber, kNotANumber, 0, 0, 1, 0, 1, 0, 0.05f, 1, T::Dynamic,
         I::None, S::StartAwake, D::Discrete},
        {"infinities", kInfinity, kInfinity, -kInfinity, -kInfinity, 0, 1, 1, 0, 1000000, 1000000, 0, -1000000,
         T::Dynamic, I::Interpolate, S::StartAwake, D::Discrete},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stored values are written through the stored form, as loaded data would carry them.
        Rigidbody2D& source = MakeReset<Rigidbody2D>();
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        TypeTree tree(kMemTempAlloc);
        GenerateObjectTree(source, tree);
        Rigidbody2D& read = MakeLoose<Rigidbody2D>();
        // Proves that the untouched bytes read back in full before any are patched, so a later
        // failure comes from the patched values.
        ASSERT_EQ(ReadObject(read, bytes), bytes.size());
        // The same fields written by hand: body type 0, then three bools and padding, then the floats.
        struct Stored
        {
            int32_t bodyType;
            uint8_t flags[4];
            float mass, linearDrag, angularDrag, gravityScale;
        };
        // Found from the end of the data: 24 bytes of Stored, 12 of material and 16 of integers
        // put the body type 52 bytes before the end. What the base class stores in front does not
        // matter, but a field added behind the body type would shift this.
        const size_t header = bytes.size() - (sizeof(Stored) + 12 /* material */ + 16 /* four ints */);
        Stored stored;
        // The block is copied out first so that the three flags keep their stored values when it
        // is written back. Copying with memcpy also avoids any demand on the buffer's alignment.
        std::memcpy(&stored, bytes.data() + header, sizeof(stored));
        stored.bodyType = c.bodyType;
        stored.mass = c.mass;
        stored.linearDrag = c.linearDrag;
        stored.angularDrag = c.angularDrag;
        stored.gravityScale = c.gravityScale;
        std::memcpy(bytes.data() + header, &stored, sizeof(stored));
        const int32_t modes[] = {c.interpolate, c.sleeping, c.detection};
        // Three integers are written into the last 16 bytes, 12 of them, so the constraints in the
        // final 4 stay as they were.
        std::memcpy(bytes.data() + bytes.size() - 16, modes, sizeof(modes));
        ASSERT_EQ(ReadObject(read, bytes), bytes.size());
        // The bad values are read in as they are stored; the getters are compared after this call,
        // which is the point by which they must be repaired.
        read.CheckConsistency();
        EXPECT_FLOAT_EQ(read.GetMass(), c.wantMass);
        EXPECT_FLOAT_EQ(read.GetLinearDrag(), c.wantLinearDrag);
        EXPECT_FLOAT_EQ(read.GetAngularDrag(), c.wantAngularDrag);
        EXPECT_FLOAT_EQ(read.GetGravityScale(), c.wantGravityScale);
        EXPECT_EQ(read.GetBodyType(), c.wantType);
        EXPECT_EQ(read.GetInterpolation(), c.wantInterpolate);
        EXPECT_EQ(read.GetSleepMode(), c.wantSleeping);
        EXPECT_EQ(read.GetCollisionDetection(), c.wantDetection);
    }
}

TEST_F(Physics2DTest, RigidbodyStoresItsFieldsInOrderAtVersionFour)
{
    Rigidbody2D& body = MakeReset<Rigidbody2D>();
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(body, tree);
    const TypeTreeIterator root = tree.Root();
    // Readers of older data choose their conversions by this number, as the test of the older
    // forms shows.
    EXPECT_EQ(root.GetNode().m_Version, 4);
    std::vector<std::string> fields;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
    {
        fields.push_back(child.Name());
        // The mask leaves other flag bits free to change. For the constraints two bits are asked
        // for, and both must be set.
        if (fields.back() == "m_BodyType")
            EXPECT_EQ(child.GetNode().m_MetaFlag & 0x800000, 0x800000);
        if (fields.back() == "m_Constraints")
            EXPECT_EQ(child.GetNode().m_MetaFlag & 0xC00000, 0xC00000);
    }
    // The streamed reader takes fields by position alone, so the order is the format. The repair
    // test above also depends on it: it patches the body type, the flags, the floats and the
    // closing integers at fixed distances from the end.
    const std::vector<std::string> expected = {
        "m_GameObject", "m_BodyType", "m_Simulated", "m_UseFullKinematicContacts", "m_UseAutoMass", "m_Mass",
        "m_LinearDrag", "m_AngularDrag", "m_GravityScale", "m_Material", "m_Interpolate", "m_SleepingMode",
        "m_CollisionDetection", "m_Constraints"};
    EXPECT_EQ(fields, expected);

    body.SetBodyType(RigidbodyType2D::Kinematic);
    body.SetMass(3.5f);
    body.SetInterpolation(RigidbodyInterpolation2D::Extrapolate);
    body.SetConstraints(RigidbodyConstraints2D::kFreezePositionY | RigidbodyConstraints2D::kFreezeRotation);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(body, bytes);
    // The streamed reader takes the bytes in order, the converting one is led by the type tree;
    // both have to consume all of them and give the same body.
    for (bool converting : {false, true})
    {
        SCOPED_TRACE(converting ? "converting reader" : "streamed reader");
        Rigidbody2D& read = MakeLoose<Rigidbody2D>();
        EXPECT_EQ(converting ? SafeReadObject(read, tree, bytes) : ReadObject(read, bytes), bytes.size());
        EXPECT_EQ(read.GetBodyType(), RigidbodyType2D::Kinematic);
        EXPECT_FLOAT_EQ(read.GetMass(), 3.5f);
        EXPECT_EQ(read.GetInterpolation(), RigidbodyInterpolation2D::Extrapolate);
        // The pose record keeps its own copy of the interpolation mode, which must follow a read
        // as it follows the setter.
        EXPECT_EQ(read.GetPoseRecord().interpolation, RigidbodyInterpolation2D::Extrapolate);
        // Freeze Y is 2 and freeze rotation is 4.
        EXPECT_EQ(read.GetConstraints(), 6u);
    }
}

TEST_F(Physics2DTest, RigidbodyReadsItsOlderFormsKinematicFlagAndFixedAngle)
{
    // The source is always static with constraints 5, that is 1 for freeze X and 4 for rotation.
    // In version 3 the kinematic flag decides the type, so even false replaces Static with
    // Dynamic; at version 4 the flag is ignored. In version 1 the fixed angle decides the rotation
    // bit: true keeps 5, false takes off the 4 and leaves 1, and freeze X is not touched.
    struct Case
    {
        const char* name;
        int16_t version;
        const char* field;     // the stored field that is given the older name
        const char* olderName; // the older field's name
        bool sourceValue;
        RigidbodyType2D wantType;
        uint32_t wantConstraints;
    };
    // The older flag reads the stored bool of the renamed field; the stored constraints are freeze X
    // and freeze rotation.
    const Case cases[] = {
        {"version 3, kinematic", 3, "m_Simulated", "m_IsKinematic", true, RigidbodyType2D::Kinematic, 5},
        {"version 3, not kinematic", 3, "m_Simulated", "m_IsKinematic", false, RigidbodyType2D::Dynamic, 5},
        {"version 4 keeps its body type", 4, "m_Simulated", "m_IsKinematic", true, RigidbodyType2D::Static, 5},
        {"version 1, fixed angle", 1, "m_UseAutoMass", "m_FixedAngle", true, RigidbodyType2D::Static, 5},
        {"version 1, free angle", 1, "m_UseAutoMass", "m_FixedAngle", false, RigidbodyType2D::Static, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rigidbody2D& source = MakeReset<Rigidbody2D>();
        source.SetBodyType(RigidbodyType2D::Static);
        source.SetConstraints(RigidbodyConstraints2D::kFreezePositionX | RigidbodyConstraints2D::kFreezeRotation);
        // The bool is set on the present field whose bytes will stand in for the older one.
        if (std::string(c.field) == "m_Simulated")
            source.SetSimulated(c.sourceValue, false);
        else
            source.SetUseAutoMass(c.sourceValue);
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        TypeTree stored(kMemTempAlloc);
        GenerateObjectTree(source, stored);
        // Older data is imitated through the tree alone: the root's version and one field name
        // change, the bytes do not.
        stored.GetData().m_Nodes[0].m_Version = c.version;
        ASSERT_TRUE(RenameStoredField(stored, 1, c.field, c.olderName));
        Rigidbody2D& read = MakeReset<Rigidbody2D>();
        SafeReadObject(read, stored, bytes); // ends where the older field was stored
        EXPECT_EQ(read.GetBodyType(), c.wantType);
        EXPECT_EQ(read.GetConstraints(), c.wantConstraints);
    }
}

TEST_F(PhysicsWorldTest, RigidbodyMakesItsBodyFromItsSettingsAndTheTransformWhenItWakes)
{
    GameObject& gameObject = MakeObject("body", 3, -2);
    // A quaternion holds half the angle: sine and cosine of 0.25 about z are a turn of 0.5
    // radians, the angle expected of the body below.
    gameObject.QueryTransform()->SetRotation(Quaternionf(0, 0, std::sin(0.25f), std::cos(0.25f)));
    // Inactive before the component is added, so the setters below work without a body. The body
    // made on activation must then pick up every setting at once.
    gameObject.SetActive(false);
    Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(gameObject, Rigidbody2D::GetTypeStatic()));
    EXPECT_EQ(body.GetBody(), nullptr) << "no body while inactive";
    body.SetLinearDrag(0.5f);
    body.SetAngularDrag(0.25f);
    body.SetGravityScale(2.0f);
    body.SetCollisionDetection(CollisionDetectionMode2D::Continuous);
    body.SetConstraints(RigidbodyConstraints2D::kFreezeRotation);
    gameObject.SetActive(true);
    const b2Body* made = body.GetBody();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), b2_dynamicBody);
    EXPECT_EQ(made->GetPosition(), b2Vec2(3, -2));
    EXPECT_FLOAT_EQ(made->GetAngle(), 0.5f);
    EXPECT_FLOAT_EQ(made->GetLinearDamping(), 0.5f);
    EXPECT_FLOAT_EQ(made->GetAngularDamping(), 0.25f);
    EXPECT_FLOAT_EQ(made->GetGravityScale(), 2.0f);
    EXPECT_TRUE(made->IsBullet());
    EXPECT_TRUE(made->IsFixedRotation());
    EXPECT_TRUE(made->IsAwake());
    EXPECT_TRUE(made->IsEnabled());
    // The way back from a Box2D body to its component. The stored pointer must be that of the
    // Rigidbody2D itself, because it is cast back without any check.
    EXPECT_EQ(reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(made)->GetUserData().pointer), &body);
    EXPECT_FLOAT_EQ(made->GetMass(), 1.0f) << "its own mass, not the shapes'";
    EXPECT_EQ(body.GetPhysicsScene(), &DefaultScene());
    EXPECT_EQ(body.GetPoseRecord().output.position, Vector3f(3, -2, 0));
    gameObject.SetActive(false);
    EXPECT_EQ(body.GetBody(), nullptr);
    // The one body left is the scene's own ground body.
    EXPECT_EQ(DefaultScene().GetWorld()->GetBodyCount(), 1);
}

TEST_F(PhysicsWorldTest, RigidbodyMassComesFromItsOwnRulesAfterEveryCallThatResetsIt)
{
    Rigidbody2D& body = MakeBody("body", 0, 0);
    AddBox(body, 0.5f, 0.5f, 2.0f); // 2 units of mass by density
    // The box would weigh 2 by its density, and Box2D works the mass out again when a fixture with
    // density is added. The component has to put its own 1 back after that.
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 1.0f);
    body.SetMass(5.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 5.0f);
    // A unit box of mass m turns with m / 6 about its centre.
    EXPECT_NEAR(body.GetBody()->GetInertia(), 5.0f / 6.0f, 1e-5f);
    // Box2D gives bodies that are not dynamic a mass of 0. The component's 5 has to survive this
    // and be applied again on the way back.
    body.SetBodyType(RigidbodyType2D::Kinematic);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 0.0f);
    body.SetBodyType(RigidbodyType2D::Dynamic);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 5.0f) << "SetType's own mass replaced again";
    body.SetConstraints(RigidbodyConstraints2D::kFreezeRotation);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 5.0f);
    // A fixed rotation takes away the inertia but not the mass; lifting the constraint must bring
    // back the 5 / 6 worked out above.
    EXPECT_FLOAT_EQ(body.GetBody()->GetInertia(), 0.0f);
    body.SetConstraints(0);
    EXPECT_NEAR(body.GetBody()->GetInertia(), 5.0f / 6.0f, 1e-5f);
    body.SetUseAutoMass(true);
    // Area 1 times density 2. The value also replaces the 5 that was set, as GetMass shows, and
    // from here on SetMass is refused with a warning.
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0f) << "auto-mass takes the shapes'";
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 2.0f);
    m_Log.Clear();
    body.SetMass(5.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0f);
    EXPECT_EQ(InstanceIDOfEntry("Mass cannot be set on the rigid-body when it is using auto-mass."),
              body.GetInstanceID());
    Rigidbody2D& bare = MakeBody("no shapes", 0, 0);
    bare.SetUseAutoMass(true);
    EXPECT_FLOAT_EQ(bare.GetMass(), 1.0f) << "no shape mass counts as 1";
    EXPECT_FLOAT_EQ(bare.GetBody()->GetInertia(), 1.0f);
}

TEST_F(PhysicsWorldTest, RigidbodyTakesAHeavyMassFarFromItsOriginWithoutAnAbort)
{
    Rigidbody2D& body = MakeBody("far", 0, 0);
    // The box's own inertia is tiny: 1000000 * (0.01^2 + 0.01^2) / 12 is about 17. The share of
    // its offset is 1000000 * 1000^2 = 1e12, where neighbouring floats are 65536 apart. The 17 is
    // lost in the sum, so a plain subtraction could give 0, and Box2D asserts on an inertia that
    // is not positive.
    AddBox(body, 0.005f, 0.005f, 1.0f, 1000.0f, 0.0f);
    body.SetMass(1000000.0f);
    const b2Body& made = *body.GetBody();
    EXPECT_FLOAT_EQ(made.GetMass(), 1000000.0f);
    EXPECT_FLOAT_EQ(made.GetLocalCenter().x, 1000.0f);
    // 2.4.1 keeps I - m * |c|^2 about the centre, which must stay positive in floats.
    EXPECT_GT(made.GetInertia() - made.GetMass() * b2Dot(made.GetLocalCenter(), made.GetLocalCenter()), 0.0f);
    // A spin over a few steps brings the inverse inertia into use; a bad one would show as an
    // angle that is not finite.
    body.SetAngularVelocity(10.0f);
    EXPECT_TRUE(Simulate(5));
    EXPECT_TRUE(std::isfinite(made.GetAngle()));
}

// Each call must give exactly one warning that names the property and carries the body as its
// object, and must change nothing.
TEST_F(PhysicsWorldTest, RigidbodyWarnsWithItsInstanceIDWhenScriptsMisuseAStaticBody)
{
    Rigidbody2D& body = MakeBody("static", 0, 0, RigidbodyType2D::Static);
    struct Case
    {
        const char* warning;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Cannot use 'velocity' on a static body.", [&] { body.SetVelocity(Vector2f(1, 1)); }},
        {"Cannot use 'angularVelocity' on a static body.", [&] { body.SetAngularVelocity(30); }},
        {"Cannot use 'MoveRotation' on a static body.", [&] { body.MoveRotation(45); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.warning);
        m_Log.Clear();
        c.call();
        EXPECT_EQ(CountEntries(c.warning), 1) << LogText();
        EXPECT_EQ(InstanceIDOfEntry(c.warning), body.GetInstanceID());
    }
    // Checked after all the calls, on the component and on the Box2D body, so that neither keeps a
    // velocity or a pending move.
    EXPECT_EQ(body.GetVelocity(), Vector2f());
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
    EXPECT_FALSE(body.IsAngularMovePending());
    EXPECT_EQ(body.GetBody()->GetLinearVelocity(), b2Vec2(0, 0));
}

TEST_F(PhysicsWorldTest, RigidbodyRotationsClampEndMovesAndMovesKeepTheSavedSpeed)
{
    Rigidbody2D& body = MakeBody("turning", 0, 0);
    body.SetGravityScale(0.0f);
    body.SetAngularVelocity(30.0f);
    // The move is made with a speed that covers the turn in one step: 45 degrees is 0.785 radians,
    // divided by kStep. The 30 asked for earlier is put aside and stays what GetAngularVelocity
    // reports.
    body.MoveRotation(45.0f);
    ASSERT_TRUE(body.IsAngularMovePending());
    EXPECT_FLOAT_EQ(body.GetAngularVelocity(), 30.0f) << "the speed saved before the move";
    EXPECT_NEAR(body.GetBody()->GetAngularVelocity(), 45.0f / kDegrees / kStep, 1e-3f) << "the move's own speed";
    // While a move is pending this replaces only the speed put aside. Were it given to the body at
    // once, the move would miss its 45 degrees.
    body.SetAngularVelocity(90.0f);
    EXPECT_FLOAT_EQ(body.GetAngularVelocity(), 90.0f);
    ASSERT_TRUE(Simulate(1));
    EXPECT_FALSE(body.IsAngularMovePending());
    EXPECT_NEAR(body.GetRotation(), 45.0f, 1e-3f) << "the move arrived";
    EXPECT_NEAR(body.GetAngularVelocity(), 90.0f, 1e-3f) << "and the body spins as asked after it";

    body.MoveRotation(0.0f);
    body.SetRotation(2000000.0f);
    EXPECT_FALSE(body.IsAngularMovePending()) << "a rotation set directly ends the move";
    // 2000000 degrees clamps to 1000000, and 1000000 / 57.29578 is 17453.292 radians.
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngle(), 17453.292f);
    // An infinite position clamps to the range like any value that is too large. NaN is refused
    // instead, as the test of non-finite values shows.
    body.SetPosition(Vector2f(-kInfinity, 3000000.0f));
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(-1000000.0f, 1000000.0f));
}

TEST_F(PhysicsWorldTest, RigidbodySleepModesDecideWhetherItSleepsAndWakes)
{
    GameObject& gameObject = MakeObject("sleeper");
    // The object is inactive while the mode is set, so the body is made with StartAsleep already
    // in force.
    gameObject.SetActive(false);
    Rigidbody2D& asleep = *static_cast<Rigidbody2D*>(AddComponent(gameObject, Rigidbody2D::GetTypeStatic()));
    asleep.SetSleepMode(RigidbodySleepMode2D::StartAsleep);
    gameObject.SetActive(true);
    EXPECT_TRUE(asleep.IsSleeping()) << "made at rest, it starts asleep";
    // The mark keeps the body asleep through the contacts of its first step; StartAsleepTest below
    // follows it.
    EXPECT_TRUE(asleep.HasStartAsleepMark());
    asleep.SetVelocity(Vector2f(1, 0));
    EXPECT_FALSE(asleep.IsSleeping()) << "a velocity wakes it";

    Rigidbody2D& never = MakeBody("never", 5, 0);
    never.SetSleepMode(RigidbodySleepMode2D::NeverSleep);
    EXPECT_FALSE(never.GetBody()->IsSleepingAllowed());
    // Put to sleep behind the component's back. Setting the mode it already has must still wake
    // it, so the setter may not skip an equal value.
    never.GetBody()->SetAwake(false);
    never.SetSleepMode(RigidbodySleepMode2D::NeverSleep);
    EXPECT_FALSE(never.IsSleeping());
    never.SetSleepMode(RigidbodySleepMode2D::StartAwake);
    EXPECT_TRUE(never.GetBody()->IsSleepingAllowed());
    EXPECT_FALSE(never.HasStartAsleepMark());
    // A body that moves is left awake by StartAsleep, since putting it to sleep would lose its
    // speed.
    never.SetVelocity(Vector2f(0, 3));
    never.SetSleepMode(RigidbodySleepMode2D::StartAsleep);
    EXPECT_FALSE(never.IsSleeping()) << "a moving body is not put to sleep";
}

// A ground and a unit box made asleep resting on it.
class StartAsleepTest : public PhysicsWorldTest
{
protected:
    // The order counts. The ground is there first, and the mode and the collider are set while the
    // object is inactive, so on activation the body is made asleep with its shape in place. Its
    // centre is at 0.5, so the unit box just touches the ground at y = 0.
    Rigidbody2D& MakeSleeperOnGround()
    {
        MakeGround();
        GameObject& gameObject = MakeObject("sleeper", 0, 0.5f);
        gameObject.SetActive(false);
        Rigidbody2D& sleeper = *static_cast<Rigidbody2D*>(AddComponent(gameObject, Rigidbody2D::GetTypeStatic()));
        sleeper.SetSleepMode(RigidbodySleepMode2D::StartAsleep);
        AddCollider(gameObject, TestBox{});
        gameObject.SetActive(true);
        return sleeper;
    }
};

TEST_F(StartAsleepTest, RigidbodyMadeAsleepStaysAsleepThroughItsFirstStepAndWakesLater)
{
    const RigidbodyType2D kinematic = RigidbodyType2D::Kinematic;
    for (const bool pushed : {false, true})
    {
        SCOPED_TRACE(pushed ? "a kinematic box arrives after the first step" : "on the ground");
        Rigidbody2D& sleeper = MakeSleeperOnGround();
        // The pusher starts at x = -3 and the unit boxes meet when its centre reaches -1. Those 2
        // units at a speed of 10 take 0.2 seconds, so the first steps pass without it.
        if (pushed)
            RigidbodyOf(MakeColliderObject("pusher", -3, 0.5f, TestBox{}, false, &kinematic))
                .SetVelocity(Vector2f(10, 0));
        ASSERT_TRUE(sleeper.IsSleeping());
        EXPECT_TRUE(sleeper.HasStartAsleepMark());
        // The contact with the ground begins in this step, and a new contact wakes its bodies;
        // this is the moment the mark is for.
        Simulate(1);
        EXPECT_TRUE(sleeper.IsSleeping()) << "after the first step";
        EXPECT_FALSE(sleeper.HasStartAsleepMark()) << "the mark lasts one step";
        // The mark is gone by now, but the ground contact exists already and does not begin again,
        // so nothing wakes the box.
        Simulate(1);
        EXPECT_TRUE(sleeper.IsSleeping()) << "after the next";
        if (pushed)
        {
            bool woken = false;
            // Stops at the first waking step; twenty steps are the limit for the pusher to arrive.
            for (int step = 0; step < 20 && !woken; ++step)
            {
                Simulate(1);
                woken = !sleeper.IsSleeping();
            }
            EXPECT_TRUE(woken) << "a contact that begins later wakes it";
        }
        else
        {
            sleeper.SetVelocity(Vector2f(1, 0));
            EXPECT_FALSE(sleeper.IsSleeping()) << "a velocity wakes it";
            Simulate(1);
            EXPECT_FALSE(sleeper.IsSleeping());
        }
        // Clears the world for the next pass, which builds its sleeper and its ground in the same
        // place.
        DestroyMadeObjects();
    }
}

TEST_F(StartAsleepTest, RigidbodyWithTheStartAsleepMarkIsNotWokenByAContactThatBegins)
{
    // Box2D wakes both bodies of a new contact before it reports it; the report puts a marked one back.
    Rigidbody2D& sleeper = MakeSleeperOnGround();
    // The contact is made by hand from the first fixture of each body and reported directly, so no
    // step runs that could change the mark or the sleep state by itself.
    b2Fixture& own = *sleeper.GetBody()->GetFixtureList();
    b2Fixture& ground = *DefaultScene().GetGroundBody()->GetFixtureList();
    PhysicsContacts2D& contacts = *DefaultScene().GetContacts();
    // The marked pass has to come first, because the second one clears the mark and nothing here
    // sets it again.
    for (const bool marked : {true, false})
    {
        SCOPED_TRACE(marked ? "marked" : "mark cleared");
        if (!marked)
            sleeper.ClearStartAsleepMark();
        sleeper.GetBody()->SetAwake(true); // as Box2D does
        NonDynamicPair2D contact(ground, 0, own, 0);
        contacts.BeginContact(contact);
        EXPECT_EQ(sleeper.IsSleeping(), marked);
        // Ends the contact so that the next pass begins a new one instead of repeating one still
        // open.
        contacts.EndContact(contact);
    }
}

TEST_F(PhysicsWorldTest, RigidbodyFrozenXFallsAtGravityAndKeepsItsXWhenHitFromTheSide)
{
    GameObject& frozen = MakeDynamicBox("frozen", 0, 20);
    Rigidbody2D& body = RigidbodyOf(frozen);
    // Kept from turning too: a blow that turns the box would move it up or down through its corners.
    body.SetConstraints(RigidbodyConstraints2D::kFreezePositionX | RigidbodyConstraints2D::kFreezeRotation);
    ASSERT_NE(body.GetFreezeJoint(), nullptr);
    EXPECT_EQ(body.GetFreezeJoint()->GetType(), e_wheelJoint);
    EXPECT_TRUE(body.GetFreezeJoint()->GetCollideConnected());
    EXPECT_EQ(body.GetFreezeJoint()->GetBodyA(), DefaultScene().GetGroundBody());
    // The hammer starts level with the frozen box and both fall alike, so it strikes from the
    // side. It is ten times as heavy, which makes the blow a hard test of the joint.
    GameObject& hammer = MakeDynamicBox("hammer", -3, 20);
    RigidbodyOf(hammer).SetMass(10.0f);
    RigidbodyOf(hammer).SetVelocity(Vector2f(15, 0));
    constexpr int kSteps = 50;
    float drift = 0.0f;
    for (int step = 0; step < kSteps; ++step)
    {
        Simulate(1);
        // Keeps the largest offset of all the steps, so a box that is knocked aside and pulled
        // back is caught too.
        drift = std::max(drift, std::fabs(body.GetPosition().x));
    }
    // Without this the small drift would prove nothing: the hammer might have missed.
    EXPECT_LT(RigidbodyOf(hammer).GetVelocity().x, 1.0f) << "the hammer struck and stopped";
    EXPECT_LT(drift, 0.01f);
    // Free fall, v = g * t with g = 10 and t = kStep * 50. The allowance of 1 % shows that the
    // joint holds x without braking the fall.
    const float fall = 10.0f * kStep * kSteps;
    EXPECT_NEAR(body.GetVelocity().y, -fall, 0.01f * fall);
}

TEST_F(PhysicsWorldTest, RigidbodyFreezeJointFollowsTheConstraintsTypeAndPlacements)
{
    using namespace RigidbodyConstraints2D;
    MakeGround();
    GameObject& frozen = MakeDynamicBox("frozen", 0, 5);
    Rigidbody2D& body = RigidbodyOf(frozen);
    b2World& world = *DefaultScene().GetWorld();
    // The cases run in order on one body, each from where the one before left it, so moving or
    // removing a case changes what the later ones start from.
    struct Case
    {
        const char* name;
        std::function<void()> change;
        int steps;
        // Where the body is after the steps, within 0.01 on a frozen axis and 0.02 (Box2D's contact skin
        // and slop) on the other (NaN: anywhere on that axis).
        Vector2f position;
        b2JointType joint;  // e_unknownJoint: none
        bool turns = false; // it turned during the steps
    };
    const Case cases[] = {
        {"both frozen: a revolute joint, only turning",
         [&]()
         {
             // With both axes held the joint pins the body's centre and leaves only the turning,
             // so the spin given next must still show after the steps.
             body.SetConstraints(kFreezePositionX | kFreezePositionY);
             body.SetAngularVelocity(180.0f);
         },
         20, Vector2f(0, 5), e_revoluteJoint, true},
        {"Y frozen: along x only",
         [&]()
         {
             // The constraints are replaced, not added to: x becomes free, and the revolute joint
             // has to give way to a wheel joint.
             body.SetConstraints(kFreezePositionY);
             body.SetVelocity(Vector2f(5, 0));
         },
         20, Vector2f(kNotANumber, 5), e_wheelJoint},
        {"a teleport anchors it again", [&]() { body.SetPosition(Vector2f(3, 5)); }, 10, Vector2f(kNotANumber, 5),
         e_wheelJoint},
        {"a transform move anchors it again",
         [&]()
         {
             // Freezing x first ties the body to its present line, then the transform moves it to
             // x = -2. A joint left on the old line would pull it back during the steps.
             body.SetConstraints(kFreezePositionX);
             TransformOf(body).SetPosition(Vector3f(-2, 6, 0));
         },
         10, Vector2f(-2, kNotANumber), e_wheelJoint},
        {"a rotation keeps it on its line", [&]() { body.SetRotation(45.0f); }, 5, Vector2f(-2, kNotANumber),
         e_wheelJoint},
        {"a frozen body still rests on the ground",
         [&]()
         {
             // Turned back from 45 degrees and stopped, so that the box lands flat and comes to
             // rest with its centre 0.5 above the ground.
             body.SetRotation(0.0f);
             body.SetAngularVelocity(0.0f);
         },
         150, Vector2f(-2, 0.5f), e_wheelJoint},
        {"kinematic: none", [&]() { body.SetBodyType(RigidbodyType2D::Kinematic); }, 1, Vector2f(-2, 0.5f),
         e_unknownJoint},
        {"dynamic again: made again", [&]() { body.SetBodyType(RigidbodyType2D::Dynamic); }, 1, Vector2f(-2, 0.5f),
         e_wheelJoint},
        {"a mass change keeps it", [&]() { body.SetMass(3.0f); }, 1, Vector2f(-2, 0.5f), e_wheelJoint},
        {"no frozen axis: none", [&]() { body.SetConstraints(kFreezeRotation); }, 1, Vector2f(-2, 0.5f),
         e_unknownJoint},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        // Taken after the change, so that a rotation set by the case itself does not count as
        // turning.
        const float rotation = body.GetRotation();
        Simulate(c.steps);
        if (c.turns)
            EXPECT_GT(std::fabs(body.GetRotation() - rotation), 10.0f);
        const uint32_t frozenAxes = body.GetConstraints();
        if (!std::isnan(c.position.x))
            EXPECT_NEAR(body.GetPosition().x, c.position.x, (frozenAxes & kFreezePositionX) != 0 ? 0.01f : 0.02f);
        if (!std::isnan(c.position.y))
            EXPECT_NEAR(body.GetPosition().y, c.position.y, (frozenAxes & kFreezePositionY) != 0 ? 0.01f : 0.02f);
        // Counting the world's joints shows that the old joint was really destroyed and not just
        // dropped by the component.
        if (c.joint == e_unknownJoint)
        {
            EXPECT_EQ(body.GetFreezeJoint(), nullptr);
            EXPECT_EQ(world.GetJointCount(), 0);
            continue;
        }
        ASSERT_NE(body.GetFreezeJoint(), nullptr);
        EXPECT_EQ(body.GetFreezeJoint()->GetType(), c.joint);
        // Exactly one: a joint made again must take the place of the earlier one.
        EXPECT_EQ(world.GetJointCount(), 1);
        // The anchor is the centre of mass of the latest placement.
        const b2Vec2 anchor = body.GetFreezeJoint()->GetAnchorA();
        // Anchor A lies on the ground body and so stays fixed in the world, while the body may
        // slide along its free axis. The two are therefore compared on a frozen axis: y when x is
        // free, otherwise x.
        const b2Vec2 center = body.GetBody()->GetWorldCenter();
        EXPECT_NEAR(c.joint == e_wheelJoint && std::isnan(c.position.x) ? anchor.y : anchor.x,
                    c.joint == e_wheelJoint && std::isnan(c.position.x) ? center.y : center.x, 0.01f);
    }
    DestroyObjectHighLevel(&body);
    EXPECT_EQ(world.GetJointCount(), 0);
}

TEST_F(PhysicsWorldTest, RigidbodyForcesActOnlyOnAwakeDynamicBodies)
{
    Rigidbody2D& body = MakeBody("pushed", 0, 0);
    body.SetGravityScale(0.0f);
    body.SetMass(2.0f);
    // An impulse changes the velocity at once, 4 / 2 = 2, so it can be read without a step.
    body.AddForce(Vector2f(4, 0), ForceMode2D::Impulse);
    EXPECT_FLOAT_EQ(body.GetVelocity().x, 2.0f) << "impulse / mass";
    // A force acts over time and shows only after the step: 20 / 2 * kStep.
    body.AddForce(Vector2f(0, 20), ForceMode2D::Force);
    ASSERT_TRUE(Simulate(1));
    EXPECT_NEAR(body.GetVelocity().y, 20.0f / 2.0f * kStep, 1e-5f);
    // Put to sleep directly, so the next impulse meets a sleeping body; it must be dropped and
    // must not wake it.
    body.GetBody()->SetAwake(false);
    body.AddForce(Vector2f(4, 0), ForceMode2D::Impulse);
    EXPECT_TRUE(body.IsSleeping()) << "not woken";
    Rigidbody2D& kinematic = MakeBody("kinematic", 0, 0, RigidbodyType2D::Kinematic);
    kinematic.AddForce(Vector2f(4, 0), ForceMode2D::Impulse);
    EXPECT_EQ(kinematic.GetVelocity(), Vector2f());
}

TEST_F(PhysicsWorldTest, RigidbodyRefusesNonFiniteValuesWithAWarningAndKeepsTheOldOnes)
{
    Rigidbody2D& body = MakeBody("body", 1, 2);
    // Values other than zero, so a setter that resets instead of refusing is noticed.
    body.SetVelocity(Vector2f(1, 1));
    body.SetAngularVelocity(10.0f);
    struct Case
    {
        const char* name;
        std::function<void()> call;
        // The quotes belong to the text searched for: 'drag' with its opening quote does not match
        // inside 'angularDrag', nor 'velocity' inside 'angularVelocity'.
        const char* property;
    };
    // Infinity is refused for velocities, forces and mass, but clamped for position, drag and
    // gravity scale. Mass depends on the way in: a stored infinite mass is repaired to 1000000,
    // while a script's is turned down.
    const Case cases[] = {
        {"position NaN", [&] { body.SetPosition(Vector2f(kNotANumber, 0)); }, "'position'"},
        {"rotation NaN", [&] { body.SetRotation(kNotANumber); }, "'rotation'"},
        {"velocity NaN", [&] { body.SetVelocity(Vector2f(0, kNotANumber)); }, "'velocity'"},
        {"velocity infinite", [&] { body.SetVelocity(Vector2f(kInfinity, 0)); }, "'velocity'"},
        {"angular velocity infinite", [&] { body.SetAngularVelocity(-kInfinity); }, "'angularVelocity'"},
        {"angular velocity NaN", [&] { body.SetAngularVelocity(kNotANumber); }, "'angularVelocity'"},
        {"move rotation NaN", [&] { body.MoveRotation(kNotANumber); }, "'MoveRotation'"},
        {"force infinite", [&] { body.AddForce(Vector2f(kInfinity, 0), ForceMode2D::Force); }, "'AddForce'"},
        {"impulse NaN", [&] { body.AddForce(Vector2f(kNotANumber, 0), ForceMode2D::Impulse); }, "'AddForce'"},
        {"mass NaN", [&] { body.SetMass(kNotANumber); }, "'mass'"},
        {"mass infinite", [&] { body.SetMass(kInfinity); }, "'mass'"},
        {"drag NaN", [&] { body.SetLinearDrag(kNotANumber); }, "'drag'"},
        {"angular drag NaN", [&] { body.SetAngularDrag(kNotANumber); }, "'angularDrag'"},
        {"gravity scale NaN", [&] { body.SetGravityScale(kNotANumber); }, "'gravityScale'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        c.call();
        EXPECT_EQ(CountEntries(c.property), 1) << LogText();
        EXPECT_EQ(InstanceIDOfEntry(c.property), body.GetInstanceID());
        // All values are checked after each call, not just the one aimed at. The cases share one
        // body, so a value let through would also upset those that follow.
        const b2Body& made = *body.GetBody();
        EXPECT_EQ(made.GetPosition(), b2Vec2(1, 2));
        EXPECT_FLOAT_EQ(made.GetAngle(), 0.0f);
        EXPECT_EQ(made.GetLinearVelocity(), b2Vec2(1, 1));
        EXPECT_FLOAT_EQ(body.GetAngularVelocity(), 10.0f);
        EXPECT_FLOAT_EQ(made.GetMass(), 1.0f);
        EXPECT_FLOAT_EQ(body.GetLinearDrag(), 0.0f);
        EXPECT_FLOAT_EQ(body.GetGravityScale(), 1.0f);
        EXPECT_FALSE(body.IsAngularMovePending());
    }
    // Infinite drags and scales clamp, as every setter does.
    body.SetLinearDrag(kInfinity);
    body.SetGravityScale(-kInfinity);
    EXPECT_FLOAT_EQ(body.GetBody()->GetLinearDamping(), 1000000.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetGravityScale(), -1000000.0f);
}

TEST_F(PhysicsWorldTest, RigidbodyWithANonFiniteTransformStartsAtTheOriginOrStaysWithOneError)
{
    GameObject& gameObject = MakeObject("lost");
    gameObject.SetActive(false);
    AddComponent(gameObject, Rigidbody2D::GetTypeStatic());
    Rigidbody2D& lost = *gameObject.QueryComponent<Rigidbody2D>();
    // Set while there is no body, so activation is the first time the bad position is met.
    gameObject.QueryTransform()->SetPosition(Vector3f(kNotANumber, 1, 0));
    m_Log.Clear();
    gameObject.SetActive(true);
    // The whole position falls back to the origin: the finite y of 1 is not kept.
    EXPECT_EQ(lost.GetBody()->GetPosition(), b2Vec2(0, 0));
    EXPECT_EQ(CountEntries("the body starts at the origin"), 1) << LogText();

    Rigidbody2D& synced = MakeBody("synced", 4, 5);
    m_Log.Clear();
    // Here the body exists already and has a good position, so it keeps that one instead of going
    // to the origin, with a single error.
    TransformOf(synced).SetPosition(Vector3f(kInfinity, 5, 0));
    EXPECT_TRUE(Simulate(1));
    EXPECT_EQ(CountEntries("the body stays where it is"), 1) << LogText();
    EXPECT_TRUE(std::isfinite(synced.GetBody()->GetPosition().x));
}

TEST_F(PhysicsWorldTest, RigidbodyCallsThatBox2DRefusesInsideAStepGetAnErrorAndNoAbort)
{
    // The gap is 0.2: the falling box's lower edge is at 0.7 and the resting one's top at 0.5. At
    // a gravity of 10 that takes about 0.2 seconds, so they touch within the steps below.
    Rigidbody2D& falling = MakeBody("falling", 0, 1.2f);
    AddBox(falling, 0.5f, 0.5f);
    Rigidbody2D& resting = MakeBody("resting", 0, 0, RigidbodyType2D::Static);
    AddBox(resting, 2.0f, 0.5f);
    // Taken before the step, so that the object can afterwards be looked up by ID without trusting
    // the reference.
    const int32_t fallingID = falling.GetInstanceID();
    // The calls run from the contact callback, while Box2D's world is locked. Box2D asserts when a
    // body is made, destroyed or moved at such a time, so the component has to notice the lock and
    // refuse first.
    CallingListener listener([&] {
        falling.SetBodyType(RigidbodyType2D::Kinematic);
        falling.SetPosition(Vector2f(9, 9));
        falling.SetMass(3.0f);
        falling.SetConstraints(RigidbodyConstraints2D::kFreezeRotation);
        // Destroying the body's game object inside the step leaves its body behind, disowned.
        DestroyObjectHighLevel(&resting.GetGameObject());
    });
    DefaultScene().GetWorld()->SetContactListener(&listener);
    m_Log.Clear();
    EXPECT_TRUE(Simulate(30));
    // Exactly one call is needed: the callback destroys the resting body's game object, so a
    // second run would use a dead reference.
    ASSERT_EQ(listener.m_Calls, 1) << "they touched";
    // One error for each of the four calls on the falling body, at the least.
    EXPECT_GE(CountEntries("while the 2D physics world is stepping"), 4) << LogText();
    EXPECT_EQ(falling.GetBodyType(), RigidbodyType2D::Dynamic) << "the type change was refused";
    EXPECT_FALSE(falling.GetBody()->IsFixedRotation());
    EXPECT_EQ(FindLiveObject(fallingID), &falling);
    // The ground body, the falling body and the one whose game object was destroyed during the
    // step.
    EXPECT_EQ(DefaultScene().GetWorld()->GetBodyCount(), 3) << "the disowned body is still in the world";
    // The world keeps a bare pointer to the listener, which is a local, so it has to be taken out
    // before the test returns.
    DefaultScene().GetWorld()->SetContactListener(nullptr);
}
} // namespace Physics2DTests
