// Engine 2D bodies and colliders driven from script code: a body's pose, velocities and type set
// through the script wrappers and seen after a step, outline points that collide, the trigger switch,
// the receivers and values the natives refuse, and the module's start-up registrations.
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/ScriptBindings/Physics2DBindings.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Physics2D.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"
#include "ScriptAPI/Physics2D/Tests/Physics2DWorldScriptTest.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace Physics2DScriptTests
{
using QuarnEngine::RigidbodyType2D;
using QuarnEngine::Vector2;
using ScriptAPIFixtures::RaisedBy;
using Points = System::Array<Vector2>;

// Used as one component beside a valid one, so a single bad component must be enough to refuse the
// whole vector.
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

// Adds to the world fixture the lookups and builders these tests share: an object's engine body,
// the script wrapper of that body, colliders without a body, and point arrays.
class Bodies2DScriptTest : public Physics2DWorldScriptTest
{
protected:
    // The object must carry a rigid body, since the query's result is dereferenced unchecked.
    // Unqualified Rigidbody2D is the engine's class here and QuarnEngine::Rigidbody2D the
    // script's; the tests often act through one and check through the other.
    static Rigidbody2D& BodyOf(GameObject& gameObject) { return *gameObject.QueryComponent<Rigidbody2D>(); }
    Ref<QuarnEngine::Rigidbody2D> ScriptBodyOf(GameObject& gameObject)
    {
        return WrapperOf<QuarnEngine::Rigidbody2D>(&BodyOf(gameObject));
    }
    // A game object at the origin carrying one collider of the class, without a rigid body.
    template <class T> T& MakeCollider(const char* name)
    {
        // The null entry ends the list of component names.
        const char* const components[] = {"Transform", nullptr};
        GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, components);
        // Recorded by instance ID rather than by pointer, because some tests destroy the object
        // themselves and a pointer would then dangle.
        m_Objects.push_back(gameObject.GetInstanceID());
        // The cast relies on AddComponent making the very type it was asked for.
        return *static_cast<T*>(AddComponent(gameObject, T::GetTypeStatic()));
    }
    static Ref<Points> MakePoints(std::initializer_list<Vector2> points)
    {
        // An empty list gives an array of length 0, not a null reference; tests that want null
        // pass Ref<Points>() instead.
        Ref<Points> array = Points::New(static_cast<int32_t>(points.size()));
        int32_t i = 0;
        for (const Vector2& point : points)
            (*array)[i++] = point;
        return array;
    }
};

TEST_F(Bodies2DScriptTest, PoseAndVelocitiesSetFromScriptShowAfterAStep)
{
    GameObject& box = MakeBox("box", 0, 0, TestBox{}, true, false, false);
    Ref<QuarnEngine::Rigidbody2D> body = ScriptBodyOf(box);
    ASSERT_TRUE(body);
    EXPECT_STREQ(body.Get()->GetClass()->GetName(), "Rigidbody2D");

    body->set_position(Vector2{3, 4});
    body->set_rotation(30);
    body->set_velocity(Vector2{2, 0});
    body->set_angularVelocity(90); // degrees per second
    // The new pose reads back at once, before any step has run.
    EXPECT_NEAR(body->get_position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(body->get_rotation(), 30.0f, 1e-4f);
    Simulate(1);

    // One step of 0.02 s under gravity (0, -10): the velocity first, then the position from it.
    EXPECT_NEAR(body->get_velocity().x, 2.0f, 1e-4f);
    // Gravity adds -10 * 0.02 = -0.2.
    EXPECT_NEAR(body->get_velocity().y, -0.2f, 1e-4f);
    // 3 + 2 * 0.02 = 3.04.
    EXPECT_NEAR(body->get_position().x, 3.04f, 1e-4f);
    // 4 - 0.2 * 0.02 = 3.996. Had the position moved before the velocity changed, it would still
    // be 4.
    EXPECT_NEAR(body->get_position().y, 3.996f, 1e-4f);
    // 30 + 90 * 0.02 = 31.8 degrees.
    EXPECT_NEAR(body->get_rotation(), 31.8f, 0.01f);
    // Read from the engine body, because the script wrapper declares a setter for the angular
    // velocity but no getter.
    EXPECT_NEAR(BodyOf(box).GetAngularVelocity(), 90.0f, 0.1f);
}

TEST_F(Bodies2DScriptTest, BodyTypeAndKinematicSwitchFromScriptKeepTheContact)
{
    GameObject& ground = MakeBox("ground", 0, 0, TestBox{5.0f, 0.5f}, true, false, false);
    Ref<QuarnEngine::Rigidbody2D> groundBody = ScriptBodyOf(ground);
    // A static ground stays put while the box rests on it.
    groundBody->set_bodyType(RigidbodyType2D::Static);
    // The leading :: picks the engine's enum, while the unqualified name is the script's. The
    // check therefore also shows that the two agree on the number passed between them.
    EXPECT_EQ(BodyOf(ground).GetBodyType(), ::RigidbodyType2D::Static);
    // With its centre at y 1 the box has its lower face at 0.5, on the ground's top, so the pair
    // touches within the five steps.
    GameObject& box = MakeBox("box", 0, 1.0f, TestBox{}, true);
    Simulate(5);
    Ref<ContactListener> listener = ListenerOf(box);
    ASSERT_EQ(listener->m_CollisionEnters, 1);
    // Added once the contact exists, so it counts the exits from here on.
    Ref<Physics2DTestScripts::ExitListener> exits =
        WrapperOf<QuarnEngine::GameObject>(&box)->AddComponent<Physics2DTestScripts::ExitListener>();

    // A touching body changing type keeps its pair: stays go on, no exit, no second enter.
    const int32_t stays = listener->m_CollisionStays;
    groundBody->set_bodyType(RigidbodyType2D::Kinematic);
    EXPECT_EQ(BodyOf(ground).GetBodyType(), ::RigidbodyType2D::Kinematic);
    Simulate(3);
    EXPECT_EQ(exits->m_CollisionExits, 0);
    EXPECT_EQ(listener->m_CollisionEnters, 1);
    // A strict increase shows that the pair is still being reported after the change; a missing
    // exit alone would not prove that.
    EXPECT_GT(listener->m_CollisionStays, stays);
    // Parting does send the exit.
    ScriptBodyOf(box)->set_position(Vector2{0, 50});
    Simulate(2);
    EXPECT_EQ(exits->m_CollisionExits, 1);

    // One row of the switch table: the body's type beforehand, the flag given from script, and the
    // type that must result.
    struct Switch
    {
        ::RigidbodyType2D from;
        bool kinematic;
        ::RigidbodyType2D want;
    };
    // The static rows matter most: clearing the flag on a static body makes it dynamic rather than
    // leaving it as it was.
    const Switch switches[] = {
        {::RigidbodyType2D::Static, false, ::RigidbodyType2D::Dynamic},
        {::RigidbodyType2D::Dynamic, true, ::RigidbodyType2D::Kinematic},
        {::RigidbodyType2D::Kinematic, false, ::RigidbodyType2D::Dynamic},
        {::RigidbodyType2D::Static, true, ::RigidbodyType2D::Kinematic},
    };
    for (const Switch& change : switches)
    {
        // Set on the engine body directly, so a row starts from its own type whatever the previous
        // row left behind.
        BodyOf(ground).SetBodyType(change.from);
        groundBody->set_isKinematic(change.kinematic);
        EXPECT_EQ(BodyOf(ground).GetBodyType(), change.want)
            << static_cast<int>(change.from) << " kinematic " << change.kinematic;
    }
}

TEST_F(Bodies2DScriptTest, OutlinePointsSetFromScriptCollideAndAreHitByRays)
{
    // A named way to build one ground. The collider is made when the function is called, so the
    // second outline does not yet exist while the first is tested.
    struct Outline
    {
        const char* name;
        std::function<::Collider2D&()> make;
    };
    const Outline outlines[] = {
        {"edge",
         [&]() -> ::Collider2D&
         {
             EdgeCollider2D& edge = MakeCollider<EdgeCollider2D>("edge");
             // A single segment along y 0, from x -5 to 5.
             WrapperOf<QuarnEngine::EdgeCollider2D>(&edge)->set_points(MakePoints({{-5, 0}, {5, 0}}));
             return edge;
         }},
        {"polygon",
         [&]() -> ::Collider2D&
         {
             PolygonCollider2D& polygon = MakeCollider<PolygonCollider2D>("polygon");
             // The polygon's upper side lies at y 0 like the edge, so the same expectations serve
             // both outlines.
             WrapperOf<QuarnEngine::PolygonCollider2D>(&polygon)->set_points(
                 MakePoints({{-5, -1}, {5, -1}, {5, 0}, {-5, 0}}));
             // Setting the points as one outline must leave exactly one path.
             EXPECT_EQ(polygon.GetPoints().GetPathCount(), 1u);
             return polygon;
         }},
    };
    for (const Outline& outline : outlines)
    {
        SCOPED_TRACE(outline.name);
        ::Collider2D& collider = outline.make();
        GameObject& box = MakeBox("box", 0, 2.0f, TestBox{}, true, false, false);
        // 60 steps of 0.02 s make 1.2 s. The box's centre falls from 2.0 to 0.5, which takes about
        // 0.55 s under gravity of 10, so the rest is time to settle.
        Simulate(60);
        // Resting on the outline's top at y 0, not fallen through.
        EXPECT_NEAR(BodyOf(box).GetPosition().y, 0.5f, 0.05f);
        // Cast downwards at x 3, clear of the box resting near x 0, so the outline is the first
        // thing the ray meets.
        const QuarnEngine::RaycastHit2D hit = QuarnEngine::Physics2D::Raycast(Vector2{3, 5}, Vector2{0, -1});
        EXPECT_EQ(hit.collider, collider.GetInstanceID());
        // Compares object identity: the hit must lead to the collider's existing wrapper, not to a
        // second one for the same collider.
        EXPECT_EQ(hit.get_collider().GetObject(), WrapperOf<QuarnEngine::Collider2D>(&collider).GetObject());
        // Both outlines occupy the same place, so a ground left over from this pass would hold up
        // the next box and could answer its ray.
        DestroyObjectHighLevel(&box);
        DestroyObjectHighLevel(&collider.GetGameObject());
    }
}

TEST_F(Bodies2DScriptTest, PolygonPathsSetFromScriptAndTheirBadInput)
{
    PolygonCollider2D& polygon = MakeCollider<PolygonCollider2D>("polygon");
    Ref<QuarnEngine::PolygonCollider2D> script = WrapperOf<QuarnEngine::PolygonCollider2D>(&polygon);
    // Two paths make index 1 valid for the SetPath that follows.
    script->set_pathCount(2);
    script->SetPath(1, MakePoints({{10, 0}, {11, 0}, {11, 1}}));
    ASSERT_EQ(polygon.GetPoints().GetPathCount(), 2u);
    EXPECT_EQ(polygon.GetPoints().GetPath(1).size(), 3u);

    const ScriptAPIFixtures::Raised negative = RaisedBy([&] { script->SetPath(-1, MakePoints({{0, 0}})); });
    EXPECT_EQ(negative.className, "ArgumentOutOfRangeException");
    // The message must carry the rejected index itself.
    EXPECT_NE(negative.message.find("-1"), std::string::npos) << negative.message;
    // Index 0 is valid here, so the null array is the one thing wrong with the call.
    const ScriptAPIFixtures::Raised null = RaisedBy([&] { script->SetPath(0, Ref<Points>()); });
    EXPECT_EQ(null.className, "ArgumentNullException");
    EXPECT_EQ(null.paramName, "points");
    // The refused calls must leave the number of paths as it was.
    EXPECT_EQ(polygon.GetPoints().GetPathCount(), 2u);

    // Null point arrays on the setters are no points: nothing changes, nothing raises.
    script->set_points(Ref<Points>());
    EXPECT_EQ(polygon.GetPoints().GetPathCount(), 2u);
    EdgeCollider2D& edge = MakeCollider<EdgeCollider2D>("edge");
    // The new collider's own point count is the baseline, so the test does not depend on what that
    // default is.
    const size_t edgePoints = edge.GetPoints().size();
    WrapperOf<QuarnEngine::EdgeCollider2D>(&edge)->set_points(Ref<Points>());
    EXPECT_EQ(edge.GetPoints().size(), edgePoints);
}

TEST_F(Bodies2DScriptTest, IsTriggerFromScriptRebuildsOnlyOnAChange)
{
    GameObject& box = MakeBox("box", 0, 0, TestBox{}, false, false, false);
    Ref<QuarnEngine::Collider2D> collider = WrapperOf<QuarnEngine::Collider2D>(&ColliderOf(box));
    // Taken after creation, so the differences below count just the builds that the switch causes.
    const int builds = ColliderOf(box).m_Builds;
    // Writes the value the collider already holds, which must cost no build.
    collider->set_isTrigger(false);
    EXPECT_EQ(ColliderOf(box).m_Builds, builds);
    collider->set_isTrigger(true);
    EXPECT_EQ(ColliderOf(box).m_Builds, builds + 1);
    // Now true is the held value, so repeating it must be free as well.
    collider->set_isTrigger(true);
    EXPECT_EQ(ColliderOf(box).m_Builds, builds + 1);
    EXPECT_TRUE(ColliderOf(box).GetIsTrigger());
}

TEST_F(Bodies2DScriptTest, DestroyedReceiversRaiseAnEmptyNullReferenceAndLogNothing)
{
    GameObject& box = MakeBox("box", 0, 0, TestBox{}, true, false, false);
    // The wrappers are fetched while the engine objects still live. They outlast those objects,
    // and that is the state under test.
    Ref<QuarnEngine::Rigidbody2D> body = ScriptBodyOf(box);
    EdgeCollider2D& edge = MakeCollider<EdgeCollider2D>("edge");
    Ref<QuarnEngine::EdgeCollider2D> edgeScript = WrapperOf<QuarnEngine::EdgeCollider2D>(&edge);
    PolygonCollider2D& polygon = MakeCollider<PolygonCollider2D>("polygon");
    Ref<QuarnEngine::PolygonCollider2D> polygonScript = WrapperOf<QuarnEngine::PolygonCollider2D>(&polygon);
    Ref<QuarnEngine::Collider2D> boxCollider = WrapperOf<QuarnEngine::Collider2D>(&ColliderOf(box));
    DestroyObjectHighLevel(&box);
    DestroyObjectHighLevel(&edge.GetGameObject());
    DestroyObjectHighLevel(&polygon.GetGameObject());
    // Drops whatever the setup and the destruction logged, so the empty-log check at the end
    // covers the calls alone.
    m_Log.Clear();

    struct Call
    {
        const char* name;
        std::function<void()> call;
    };
    // set_isKinematic raises through set_bodyType. SetPath gets a null array on purpose: on a live
    // collider that raises ArgumentNullException, so a NullReferenceException here shows which
    // check comes first.
    const Call calls[] = {
        {"set_velocity",
         [&] {
             body->set_velocity(Vector2{1, 0});
         }},
        {"get_velocity", [&] { body->get_velocity(); }},
        {"set_position",
         [&] {
             body->set_position(Vector2{1, 0});
         }},
        {"get_position", [&] { body->get_position(); }},
        {"set_rotation", [&] { body->set_rotation(1); }},
        {"get_rotation", [&] { body->get_rotation(); }},
        {"set_angularVelocity", [&] { body->set_angularVelocity(1); }},
        {"set_bodyType", [&] { body->set_bodyType(RigidbodyType2D::Static); }},
        {"set_isKinematic", [&] { body->set_isKinematic(true); }},
        {"set_isTrigger", [&] { boxCollider->set_isTrigger(true); }},
        {"edge set_points",
         [&] {
             edgeScript->set_points(MakePoints({{0, 0}, {1, 0}}));
         }},
        {"polygon set_points",
         [&] {
             polygonScript->set_points(MakePoints({{0, 0}, {1, 0}, {0, 1}}));
         }},
        {"set_pathCount", [&] { polygonScript->set_pathCount(2); }},
        {"SetPath", [&] { polygonScript->SetPath(0, Ref<Points>()); }}, // the receiver is checked first
    };
    for (const Call& call : calls)
    {
        // Exceptions are caught call by call, so one row's does not keep the later rows from
        // running.
        const ScriptAPIFixtures::Raised raised = RaisedBy(call.call);
        EXPECT_EQ(raised.className, "NullReferenceException") << call.name;
        EXPECT_EQ(raised.message, "") << call.name;
    }
    EXPECT_EQ(std::string(m_Log.GetConsoleText().c_str()), "");
}

TEST_F(Bodies2DScriptTest, ValuesThatAreNotNumbersAreRefusedWithTheBodysWarning)
{
    GameObject& box = MakeBox("box", 1, 2, TestBox{}, true, false, false);
    Ref<QuarnEngine::Rigidbody2D> body = ScriptBodyOf(box);
    // A known good velocity that must survive the refused one.
    body->set_velocity(Vector2{1, 0});
    struct Bad
    {
        const char* name;
        std::function<void()> call;
        // Text the warning must contain, quotes included, so that it names the property that was
        // refused.
        const char* property;
    };
    const Bad bads[] = {
        {"position",
         [&] {
             body->set_position(Vector2{kNotANumber, 0});
         },
         "'position'"},
        {"velocity",
         [&] {
             body->set_velocity(Vector2{0, kNotANumber});
         },
         "'velocity'"},
    };
    for (const Bad& bad : bads)
    {
        // Cleared for each row; otherwise an earlier row's warning could satisfy this one's check.
        m_Log.Clear();
        bad.call();
        EXPECT_TRUE(m_Log.HasEntryContaining(bad.property)) << bad.name << ": " << m_Log.GetConsoleText().c_str();
    }
    EXPECT_NEAR(body->get_position().x, 1.0f, 1e-5f);
    // The refused vector had a valid x of 0, yet x is still 1: nothing is taken from a vector with
    // one bad component.
    EXPECT_NEAR(body->get_velocity().x, 1.0f, 1e-5f);
    Simulate(1);
    // 1 + 1 * 0.02 = 1.02, so the body goes on moving with its old velocity after the refusals.
    EXPECT_NEAR(body->get_position().x, 1.02f, 1e-4f);
}

TEST_F(Bodies2DScriptTest, HitColliderIsNullForAnInstanceIDOfAnythingButACollider)
{
    GameObject& box = MakeBox("box", 0, 0, TestBox{}, true, false, false);
    // Filled by hand with no ray cast, so the lookup can be given IDs that a query would not
    // return.
    QuarnEngine::RaycastHit2D hit{};
    struct Case
    {
        const char* name;
        int32_t id;
        bool found;
    };
    // The rigid body and the game object are alive, so those rows test the object's type and not
    // just its existence. An ID of 0 is what a miss carries.
    const Case cases[] = {
        {"collider", ColliderOf(box).GetInstanceID(), true},
        {"rigid body", BodyOf(box).GetInstanceID(), false},
        {"game object", box.GetInstanceID(), false},
        {"no object", 0, false},
        {"unknown", 987654, false},
    };
    for (const Case& c : cases)
    {
        hit.collider = c.id;
        EXPECT_EQ(!hit.get_collider().IsNull(), c.found) << c.name;
    }
}
} // namespace Physics2DScriptTests

namespace Physics2DScriptTests
{
// Needs no world or fixture, because it just reads tables that the bindings expose.
TEST(Physics2DStartupRegistrations, TilemapMarkersPropertyNamesAndOrientationsAreRegisteredAtLoad)
{
    // Listed in table order, one name for each marker. The loop indexes this list by
    // kTilemapMarkerCount, so the two must be kept in step.
    const char* const markerNames[] = {
        "TilemapRenderer.CameraBoundsJob",   "TilemapRenderer.BuildChunkJob", "TilemapRenderer.DispatchJob",
        "TilemapRenderer.GeometryJob",       "TilemapRenderer.Render",        "TilemapRenderer.IndividualJob",
        "TilemapRenderer.ScheduleIndividual"};
    const ProfilerMarker* markers = Physics2DBindings::GetTilemapMarkers();
    for (int i = 0; i < Physics2DBindings::kTilemapMarkerCount; ++i)
    {
        ASSERT_NE(markers[i].m_Name, nullptr) << i;
        EXPECT_STREQ(markers[i].m_Name, markerNames[i]);
        EXPECT_EQ(markers[i].m_Metadata, nullptr);
    }

    const char* const propertyNames[] = {"_MainTex", "_MainTex_TexelSize", "_MaskInteraction"};
    const FastPropertyName* properties = Physics2DBindings::GetTilemapPropertyNames();
    for (int i = 0; i < Physics2DBindings::kTilemapPropertyNameCount; ++i)
    {
        // Whether property names are ready depends on the state of the process, so both states are
        // accepted. Before that point an entry must still hold the no-property index.
        if (AreFastPropertyNamesInitialized())
        {
            EXPECT_TRUE(properties[i].IsValid()) << propertyNames[i];
            EXPECT_STREQ(properties[i].GetName(), propertyNames[i]);
        }
        else
        {
            EXPECT_EQ(properties[i].index, FastPropertyName::kNoProperty) << propertyNames[i];
        }
    }

    // Each orientation is a proper rotation (a signed permutation with determinant 1) and they differ.
    const Matrix4x4f* orientations = Physics2DBindings::GetTileOrientations();
    for (int i = 0; i < Physics2DBindings::kTileOrientationCount; ++i)
    {
        const Matrix4x4f& m = orientations[i];
        // Expands the upper 3x3 part along its first row. Entries of 0, 1 and -1 make the
        // arithmetic exact, so comparing for equality is fine; a mirrored orientation would give
        // -1.
        const float determinant = m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
                                  m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
                                  m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
        EXPECT_EQ(determinant, 1.0f) << i;
        EXPECT_EQ(m.Get(3, 3), 1.0f) << i;
        // Looking back at earlier entries covers each pair once.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(std::memcmp(&m, &orientations[j], sizeof(Matrix4x4f)), 0) << i << " " << j;
    }
    // A quarter turn about the x axis, with determinant 1 * (0 * 0 - 1 * -1) = 1. Comparing bytes
    // also pins the storage order, since the transposed matrix turns the other way, and the sign
    // of the zeros.
    const float second[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(&orientations[1], second, sizeof(second)), 0);
}
} // namespace Physics2DScriptTests
