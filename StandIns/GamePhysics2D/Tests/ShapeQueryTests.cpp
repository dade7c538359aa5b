// Shapes and queries: chains refuse what Box2D asserts on and carry bodies, fixtures rebuild their shapes
// in place, the overlap test counts or ignores skins, and ray casts and box queries report fixtures with
// changes held until they end.
#include "StandIns/GamePhysics2D/RayReceiver.h"
#include "StandIns/GamePhysics2D/Tests/GamePhysicsFixture.h"

#include <limits>
#include <string>
#include <vector>

namespace GamePhysicsTests
{
using GamePhysics::ChainShape;
using GamePhysics::CircleShape;
using GamePhysics::Fixture;
using GamePhysics::PolygonShape;
using GamePhysics::Shape;
using Points = System::Collections::Generic::List<Vector2>;

namespace
{
using ShapeQueryTest = GamePhysicsFixture;

// Builds a new list on each call, so a test may add to or change its points without touching
// another test's chain.
Ref<Points> PointList(std::initializer_list<Vector2> points)
{
    Ref<Points> list = ScriptRuntime::New<Points>();
    for (const Vector2& point : points)
        list->Add(point);
    return list;
}

// The arguments are half extents and the density is 1, so Box(0.5, 0.5) is a 1 by 1 box of mass 1.
// The constructor gets no vertex list; SetAsBox has to run before the shape is handed to a body or
// a query.
Ref<PolygonShape> Box(float halfWidth, float halfHeight)
{
    Ref<PolygonShape> box = ScriptRuntime::New<PolygonShape>(Ref<Points>(), 1.0f);
    box->SetAsBox(halfWidth, halfHeight, Vector2{0.0f, 0.0f}, 0.0f);
    return box;
}

// What the query callbacks saw.
std::vector<int32_t> s_Reported;
// Null means that ReportAndDestroy destroys nothing. A test that sets it has to reset it, since a
// static would carry the fixture into the next test.
Ref<Fixture> s_ToDestroy;

// Returning 1 tells Box2D to go on with the ray at its full length, so every crossed fixture is
// reported, in the order of the tree walk and not by distance.
float ReportAll(Ref<Fixture> fixture, Vector2, Vector2, float)
{
    s_Reported.push_back(fixture->get_FixtureId());
    return 1.0f;
}
// Returning the hit's own fraction shortens the ray to that hit, so whatever is reported
// afterwards lies nearer.
float ClipToNearest(Ref<Fixture>, Vector2, Vector2, float fraction)
{
    return fraction;
}
// Returning true keeps the query going. The request is repeated for each reported fixture, so one
// body can be asked to go twice before the query ends; both requests have to be harmless to the
// walk.
bool ReportAndDestroy(Ref<Fixture> fixture)
{
    s_Reported.push_back(fixture->get_FixtureId());
    if (!s_ToDestroy.IsNull())
        s_ToDestroy->get_Body()->Dispose();
    EXPECT_FALSE(fixture->get_IsDisposed()) << "destroyed while Box2D walked its tree";
    return true;
}
// The raise leaves through the cast, so no fraction is returned.
float ThrowFromCast(Ref<Fixture>, Vector2, Vector2, float)
{
    ScriptRuntime::RaiseNew<System::InvalidOperationException>("cast failed");
}
} // namespace

// Box2D asserts on a chain of fewer than two points, a loop of fewer than three, and neighbours
// closer than its linear slop of 0.005. The third case leaves 1.001 - 1.0 = 0.001 between its last
// two points.
TEST_F(ShapeQueryTest, ChainIsRefusedWhenBox2DWouldAssertOnIt)
{
    struct Case
    {
        const char* name;
        Ref<Points> points;
        bool loop;
    };
    const Case cases[] = {
        {"one point", PointList({{0.0f, 0.0f}}), false},
        {"two-point loop", PointList({{0.0f, 0.0f}, {1.0f, 0.0f}}), true},
        {"points too close", PointList({{0.0f, 0.0f}, {1.0f, 0.0f}, {1.001f, 0.0f}}), false},
    };
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, -10.0f});
    Ref<Body> body = world->CreateBody(Vector2{0.0f, 0.0f}, 0.0f, World::StaticBody);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the single error counted below belongs to this chain.
        m_Log.Clear();
        EXPECT_TRUE(body->CreateFixture(ScriptRuntime::New<ChainShape>(c.points, c.loop)).IsNull());
        EXPECT_EQ(CountErrors(), 1u) << m_Log.GetConsoleText().c_str();
    }
}

// A Box2D chain edge collides from one side, so a floor that holds from both needs more than one
// plain chain. Reversing gravity tries the other side with the same points.
TEST_F(ShapeQueryTest, BallRestsOnChainWhenDroppedOnEitherSide)
{
    for (const float gravity : {-10.0f, 10.0f})
    {
        SCOPED_TRACE(gravity);
        Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, gravity});
        Ref<Body> floor = world->CreateBody(Vector2{0.0f, 0.0f}, 0.0f, World::StaticBody);
        Ref<Fixture> chain = floor->CreateFixture(ScriptRuntime::New<ChainShape>(
            PointList({{-5.0f, 0.0f}, {-1.0f, 0.0f}, {1.0f, 0.0f}, {5.0f, 0.0f}}), false));
        ASSERT_FALSE(chain.IsNull());
        // With gravity -10 the ball starts at y = 2 and has to rest at 0.5, its radius; with
        // gravity 10 it starts at -2 and rests at -0.5.
        const float side = gravity < 0.0f ? 1.0f : -1.0f;
        Ref<Body> ball = MakeBall(*world, Vector2{0.0f, 2.0f * side});
        // 120 steps are two seconds. Falling the 1.5 to the chain takes about 0.55 s, which leaves
        // the rest for settling.
        for (int32_t step = 0; step < 120; ++step)
            world->Step(1.0f / 60.0f);
        EXPECT_NEAR(ball->get_Position().y, 0.5f * side, 0.05f);
        EXPECT_EQ(floor->get_Mass(), 0.0f);
    }
}

TEST_F(ShapeQueryTest, FixtureFollowsItsShapeWhenRefreshed)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, 0.0f});
    Ref<Body> body = world->CreateBody(Vector2{3.0f, 0.0f}, 0.0f, World::DynamicBody);
    Ref<PolygonShape> shape = Box(0.5f, 0.5f);
    Ref<Fixture> fixture = body->CreateFixture(shape);
    EXPECT_FLOAT_EQ(body->get_Mass(), 1.0f);

    // The box grows from 1 by 1 to 2 by 1, so at density 1 the mass has to go from 1 to 2, but not
    // before RefreshShape carries the change to Box2D.
    shape->SetAsBox(1.0f, 0.5f, Vector2{0.0f, 0.0f}, 0.0f); // the list the fixture's shape keeps
    (*shape->get_Vertices())[0] = Vector2{-1.0f, -0.5f};
    fixture->RefreshShape();
    EXPECT_FLOAT_EQ(body->get_Mass(), 2.0f);
    Vector2 lower;
    Vector2 upper;
    fixture->GetAABB(ScriptRuntime::Out<Vector2>(lower), ScriptRuntime::Out<Vector2>(upper));
    // The body stands at x = 3 and the half width is now 1, which gives 2 to 4. The tolerance of
    // 0.02 leaves room for the polygon skin of 0.01.
    EXPECT_NEAR(lower.x, 2.0f, 0.02f);
    EXPECT_NEAR(upper.x, 4.0f, 0.02f);
    // 3.9 lies inside the widened box alone: the first one ended at 3.5.
    EXPECT_TRUE(fixture->TestPoint(Vector2{3.9f, 0.0f}));

    Ref<Points> points = PointList({{0.0f, 0.0f}, {1.0f, 0.0f}});
    Ref<Fixture> edge = body->CreateFixture(ScriptRuntime::New<ChainShape>(points, false));
    // The chain goes from one edge to two, so its native parts can't simply be rewritten one for
    // one.
    points->Add(Vector2{2.0f, 1.0f});
    edge->RefreshShape(); // made again: the same wrapper
    EXPECT_FALSE(edge->get_IsDisposed());
    // The box and the chain: rebuilding neither lists the fixture twice nor drops it.
    EXPECT_EQ(body->get_FixtureList()->Count(), 2);
    // A step makes Box2D walk the rebuilt fixtures, so a stale pointer or a logged error would
    // show here.
    world->Step(1.0f / 60.0f);
    EXPECT_EQ(CountErrors(), 0u) << m_Log.GetConsoleText().c_str();
}

TEST_F(ShapeQueryTest, OverlapCountsSkinsOnlyWhenAsked)
{
    struct Case
    {
        const char* name;
        Ref<Shape> a;
        Vector2 positionA;
        // When false, the shapes are compared without their radii: a circle counts as its centre
        // point and a polygon as its bare outline.
        bool useRadii;
        bool overlaps;
    };
    Ref<Shape> box = Box(1.0f, 1.0f);
    // The box reaches to x = 1. A circle of radius 0.5 touches it at 1.5 and misses it at 1.6.
    // Without radii, the circle of radius 1 is a point: at 1.0 it is on the edge, at 1.005 it is
    // within the 0.01 skin but outside the box. The chain's first edge, from -3 to -2, misses the
    // box and its second crosses it, so a test of the first edge alone would fail.
    const Case cases[] = {
        {"circle inside", ScriptRuntime::New<CircleShape>(0.5f, 1.0f), {0.5f, 0.5f}, true, true},
        {"circle touching", ScriptRuntime::New<CircleShape>(0.5f, 1.0f), {1.5f, 0.0f}, true, true},
        {"circle apart", ScriptRuntime::New<CircleShape>(0.5f, 1.0f), {1.6f, 0.0f}, true, false},
        {"point on the edge", ScriptRuntime::New<CircleShape>(1.0f, 1.0f), {1.0f, 0.3f}, false, true},
        {"point in the skin only", ScriptRuntime::New<CircleShape>(1.0f, 1.0f), {1.005f, 0.3f}, false, false},
        {"chain edge across", ScriptRuntime::New<ChainShape>(PointList({{-3.0f, 0.0f}, {-2.0f, 0.0f}, {2.0f, 0.0f}}), false),
         {0.0f, 0.0f}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The box stays unrotated at the origin, so positionA is also the offset between the two
        // shapes.
        EXPECT_EQ(Shape::Overlap(c.a, box, c.useRadii, c.positionA, 0.0f, Vector2{0.0f, 0.0f}, 0.0f), c.overlaps);
    }
}

TEST_F(ShapeQueryTest, RayCastReportsCrossedFixturesWhenAsked)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, 0.0f});
    // Half extents of 0.5 around x = 2 put the faces of this box at 1.5 and 2.5; the far one has
    // them at 4.5 and 5.5.
    Ref<Fixture> near = (*MakeBox(*world, Vector2{2.0f, 0.0f}, Vector2{0.5f, 0.5f}, World::StaticBody)
                              ->get_FixtureList())[0];
    Ref<Fixture> far = (*MakeBox(*world, Vector2{5.0f, 0.0f}, Vector2{0.5f, 0.5f}, World::StaticBody)
                             ->get_FixtureList())[0];
    using RayCallback = System::Func<float(Ref<Fixture>, Vector2, Vector2, float)>;
    s_Reported.clear();
    world->RayCast(RayCallback::Static<&ReportAll>(), Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f});
    EXPECT_EQ(s_Reported.size(), 2u);
    s_Reported.clear();
    // Equal end points would trip an assertion in Box2D's ray cast, so the call has to return
    // before reaching it.
    world->RayCast(RayCallback::Static<&ReportAll>(), Vector2{1.0f, 1.0f}, Vector2{1.0f, 1.0f});
    EXPECT_TRUE(s_Reported.empty()) << "no length, no hit";

    Vector2 normal;
    float fraction = 0.0f;
    EXPECT_TRUE(near->RayCast(Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f}, ScriptRuntime::Out<Vector2>(normal),
                              ScriptRuntime::Out<float>(fraction)));
    // The ray is 10 long and enters the near box at x = 1.5, so the fraction is 1.5 / 10 = 0.15.
    EXPECT_FLOAT_EQ(fraction, 0.15f);
    EXPECT_EQ(normal.x, -1.0f);
    // At y = 3 the ray passes above the box, whose top is at 0.5.
    EXPECT_FALSE(far->RayCast(Vector2{0.0f, 3.0f}, Vector2{10.0f, 3.0f}, ScriptRuntime::Out<Vector2>(normal),
                              ScriptRuntime::Out<float>(fraction)));
    // The variable still held 0.15 from the hit above, so this shows that a miss writes its out
    // values too.
    EXPECT_EQ(fraction, 0.0f);

    // An exception raised by the callback has to come out of RayCast as itself, past Box2D's tree
    // walk.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] {
                  world->RayCast(RayCallback::Static<&ThrowFromCast>(), Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f});
              }).className,
              "InvalidOperationException");
    // The lock has to be given back on the way out of the exception; otherwise later steps would
    // be refused and changes would stay queued.
    EXPECT_FALSE(world->get_IsLocked());
    world->RayCast(RayCallback::Static<&ClipToNearest>(), Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f});
    EXPECT_EQ(CountErrors(), 0u) << m_Log.GetConsoleText().c_str();
}

namespace
{
// What a native receiver saw, and what it answers: go on, stop at the first fixture, or destroy a body.
class Receiver final : public GamePhysics::RayReceiver
{
public:
    // Asks for the destruction on every report, so the second report repeats a request that is
    // already waiting. Returning 0 ends the cast and 1 goes on at full length.
    float ReportFixture(Fixture& fixture, Vector2 point, Vector2, float) override
    {
        reported.push_back(fixture.get_FixtureId());
        points.push_back(point);
        if (!toDestroy.IsNull())
            toDestroy->Dispose();
        EXPECT_FALSE(fixture.get_IsDisposed()) << "destroyed while Box2D walked its tree";
        return stop ? 0.0f : 1.0f;
    }
    std::vector<int32_t> reported;
    std::vector<Vector2> points;
    // Null means that the receiver asks for no change.
    Ref<Body> toDestroy;
    bool stop = false;
};
} // namespace

// The native form reports what the script callback gets, answers as it does, and holds the changes
// asked for until the cast ends; a ray of no length reports nothing, a non-finite one is refused with one
// error, a dropped world raises a null-reference failure.
TEST_F(ShapeQueryTest, NativeRayCastReportsWhatTheScriptCallbackGets)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, 0.0f});
    MakeBox(*world, Vector2{2.0f, 0.0f}, Vector2{0.5f, 0.5f}, World::StaticBody);
    Ref<Body> far = MakeBox(*world, Vector2{5.0f, 0.0f}, Vector2{0.5f, 0.5f}, World::StaticBody);
    using RayCallback = System::Func<float(Ref<Fixture>, Vector2, Vector2, float)>;
    s_Reported.clear();
    world->RayCast(RayCallback::Static<&ReportAll>(), Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f});
    Receiver all;
    world->RayCast(all, Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f});
    // The order has to match as well as the ids: both forms send the same ray through the same
    // unchanged tree.
    EXPECT_EQ(all.reported, s_Reported);
    ASSERT_EQ(all.points.size(), 2u);

    Receiver first;
    first.stop = true;
    world->RayCast(first, Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f});
    // Which of the two boxes comes first is left to the tree, so the test checks the count and not
    // the id.
    EXPECT_EQ(first.reported.size(), 1u) << "0 ends the cast";

    Receiver destroying;
    destroying.toDestroy = far;
    world->RayCast(destroying, Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f});
    // The far body was asked to go at the first report and yet both boxes are reported, since
    // nothing is removed during the walk.
    EXPECT_EQ(destroying.reported.size(), 2u);
    EXPECT_TRUE(far->get_IsDisposed()) << "applied when the cast ended";
    EXPECT_FALSE(world->get_IsLocked());

    Receiver none;
    world->RayCast(none, Vector2{1.0f, 1.0f}, Vector2{1.0f, 1.0f});
    EXPECT_TRUE(none.reported.empty()) << "no length, no hit";
    EXPECT_EQ(CountErrors(), 0u) << m_Log.GetConsoleText().c_str();
    // The error count was 0 just above, so the one error counted below comes from this infinite
    // end point.
    world->RayCast(none, Vector2{0.0f, 0.0f}, Vector2{std::numeric_limits<float>::infinity(), 0.0f});
    EXPECT_TRUE(none.reported.empty());
    EXPECT_EQ(CountErrors(), 1u);
    // The world isn't locked here, so it is dropped at once. The wrapper stays valid to call, and
    // the cast has to raise for the lost native world.
    world->Dispose();
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { world->RayCast(none, Vector2{0.0f, 0.0f}, Vector2{1.0f, 0.0f}); })
                  .className,
              "NullReferenceException");
}

// Box2D asserts (and ends the process) on a segment whose squared length is 0 in float, not only on
// equal end points: such rays hit nothing and log nothing, in both forms, as a zero-length ray does.
TEST_F(ShapeQueryTest, RayTooShortForFloatHitsNothingAndLogsNothingWhenCast)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, 0.0f});
    // A box at the origin whose left edge lies on the y axis, so that a ray across x = 0 enters it (the
    // ray is taken into the body's frame, where an offset body would round a tiny ray away).
    Ref<PolygonShape> box = Box(0.5f, 0.5f);
    // The centre is moved by 0.5, so the box spans x from 0 to 1 and y from -0.5 to 0.5.
    box->SetAsBox(0.5f, 0.5f, Vector2{0.5f, 0.0f}, 0.0f);
    world->CreateBody(Vector2{0.0f, 0.0f}, 0.0f, World::StaticBody)->CreateFixture(box);
    using RayCallback = System::Func<float(Ref<Fixture>, Vector2, Vector2, float)>;
    struct Case
    {
        const char* name;
        Vector2 from;
        Vector2 to;
        size_t hits;
    };
    // The smallest positive float is about 1.4e-45. The squared lengths of the first two rays,
    // 1e-60 and 2e-46, round to 0; that of the third, 1e-38, doesn't, so it is cast and crosses
    // the edge at x = 0.
    const Case cases[] = {{"1e-30 along x", {-5e-31f, 0.0f}, {5e-31f, 0.0f}, 0u},
                          {"1e-23 along both axes", {0.0f, 0.0f}, {1e-23f, 1e-23f}, 0u},
                          {"1e-19 is long enough", {-5e-20f, 0.0f}, {5e-20f, 0.0f}, 1u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Reported.clear();
        world->RayCast(RayCallback::Static<&ReportAll>(), c.from, c.to);
        EXPECT_EQ(s_Reported.size(), c.hits);
        // A new receiver for each ray, as s_Reported is cleared for each, so hits don't add up
        // over the cases.
        Receiver receiver;
        world->RayCast(receiver, c.from, c.to);
        EXPECT_EQ(receiver.reported.size(), c.hits);
    }
    // Counts entries of every level, so a mere warning about a short ray would fail too.
    EXPECT_EQ(m_Log.GetEntries().size(), 0u) << m_Log.GetConsoleText().c_str();
}

TEST_F(ShapeQueryTest, BoxQueryHoldsChangesUntilItEndsWhenCallbackAsksForThem)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, 0.0f});
    Ref<Body> first = MakeBox(*world, Vector2{0.0f, 0.0f}, Vector2{0.5f, 0.5f}, World::StaticBody);
    // Spans x from 0.3 to 1.3 and so reaches into the queried box, which ends at 1. The third body
    // starts at 9.5 and must not be reported.
    Ref<Body> second = MakeBox(*world, Vector2{0.8f, 0.0f}, Vector2{0.5f, 0.5f}, World::StaticBody);
    MakeBox(*world, Vector2{10.0f, 0.0f}, Vector2{0.5f, 0.5f}, World::StaticBody);
    s_Reported.clear();
    s_ToDestroy = (*second->get_FixtureList())[0];
    world->QueryAABB(System::Func<bool(Ref<Fixture>)>::Static<&ReportAndDestroy>(), Vector2{-1.0f, -1.0f},
                     Vector2{1.0f, 1.0f});
    // Lets go of the fixture, which the static would otherwise keep beyond this test.
    s_ToDestroy = Ref<Fixture>();
    // Both are reported even though the second body was asked to go at the first report.
    EXPECT_EQ(s_Reported.size(), 2u);
    EXPECT_TRUE(second->get_IsDisposed());
    EXPECT_FALSE(first->get_IsDisposed());
}
} // namespace GamePhysicsTests
