// Shape rebuilds: a chain keeping its number of edges is rewritten in place on both faces, and a circle of
// no size is refused before Box2D sees it.
#include "StandIns/GamePhysics2D/Tests/GamePhysicsFixture.h"

namespace GamePhysicsTests
{
using GamePhysics::ChainShape;
using GamePhysics::CircleShape;
using GamePhysics::Fixture;
using Points = System::Collections::Generic::List<Vector2>;

namespace
{
using ShapeRefreshTest = GamePhysicsFixture;
} // namespace

TEST_F(ShapeRefreshTest, ChainIsRewrittenInPlaceOnBothFacesWhenItsEdgeCountStays)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, 0.0f});
    Ref<Body> body = world->CreateBody(Vector2{0.0f, 0.0f}, 0.0f, World::StaticBody);
    Ref<Points> points = ScriptRuntime::New<Points>();
    for (Vector2 point : {Vector2{-2.0f, 0.0f}, Vector2{0.0f, 0.0f}, Vector2{2.0f, 0.0f}})
        points->Add(point);
    Ref<Fixture> chain = body->CreateFixture(ScriptRuntime::New<ChainShape>(points, false));
    const void* front = chain->GetNative();
    const void* back = chain->GetNativeBack();

    (*points)[1] = Vector2{0.0f, 1.0f}; // a peak in the middle
    chain->RefreshShape();
    EXPECT_EQ(chain->GetNative(), front);
    EXPECT_EQ(chain->GetNativeBack(), back);
    Vector2 normal;
    float fraction = 0.0f;
    for (float fromY : {3.0f, -3.0f})
    {
        SCOPED_TRACE(fromY);
        ASSERT_TRUE(chain->RayCast(Vector2{-1.0f, fromY}, Vector2{-1.0f, -fromY}, ScriptRuntime::Out<Vector2>(normal),
                                   ScriptRuntime::Out<float>(fraction)));
        // The edge now rises through (-1, 0.5), from either side.
        EXPECT_NEAR(fromY - 2.0f * fromY * fraction, 0.5f, 1e-4f);
    }

    points->Add(Vector2{3.0f, 0.0f}); // one more edge: made again, the same wrapper
    chain->RefreshShape();
    EXPECT_FALSE(chain->get_IsDisposed());
    world->Step(1.0f / 60.0f);
    EXPECT_EQ(CountErrors(), 0u) << m_Log.GetConsoleText().c_str();
}

TEST_F(ShapeRefreshTest, CircleIsRefusedWhenItsRadiusIsZero)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, 0.0f});
    Ref<Body> body = world->CreateBody(Vector2{0.0f, 0.0f}, 0.0f, World::DynamicBody);
    Ref<CircleShape> dot = ScriptRuntime::New<CircleShape>(0.0f, 1.0f);
    EXPECT_TRUE(body->CreateFixture(dot).IsNull());
    EXPECT_EQ(CountErrors(), 1u) << m_Log.GetConsoleText().c_str();

    Ref<CircleShape> ball = ScriptRuntime::New<CircleShape>(0.5f, 1.0f);
    Ref<Fixture> fixture = body->CreateFixture(ball);
    ASSERT_FALSE(fixture.IsNull());
    ball->set_Radius(0.0f);
    fixture->RefreshShape();
    EXPECT_EQ(CountErrors(), 2u);
    EXPECT_TRUE(fixture->TestPoint(Vector2{0.4f, 0.0f})) << "the previous shape is kept";
}
} // namespace GamePhysicsTests
