/*
 * Starts the script runtime once for the whole test program and builds the small scenes the tests
 * share. The environment registers the modules and bindings before the first test runs. The scene
 * helpers then create bodies through the world, with shapes of density 1, so a body's mass equals
 * its area.
 */
#include "StandIns/GamePhysics2D/Tests/GamePhysicsFixture.h"

#include "Generated/ScriptBindingRegistration.h"
#include "Startup/EngineStartup.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/GamePhysics2D/GamePhysicsModule.h"

namespace GamePhysicsTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        // A failed assertion returns from SetUp, so nothing below runs on an object model that did
        // not start.
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        GamePhysics::RegisterGamePhysicsScripts();
        RegisterAllBindings();
    }
};
// Registered during static initialisation, before the tests are run. GoogleTest takes ownership of
// the object, so it is not deleted here.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

size_t GamePhysicsFixture::CountErrors() const
{
    size_t errors = 0;
    for (LogType type : m_Log.GetConsoleTypes())
        errors += type == LogType::Error || type == LogType::Exception ? 1 : 0;
    return errors;
}

Ref<World> GamePhysicsFixture::MakeWorldWithGround()
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, -10.0f});
    // Made first, so tests can find the ground at index 0 of the body list.
    MakeBox(*world, Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.5f}, World::StaticBody);
    return world;
}

Ref<Body> GamePhysicsFixture::MakeBall(World& world, Vector2 position, float radius)
{
    Ref<Body> ball = world.CreateBody(position, 0.0f, World::DynamicBody);
    ball->CreateFixture(ScriptRuntime::New<GamePhysics::CircleShape>(radius, 1.0f));
    return ball;
}

Ref<Body> GamePhysicsFixture::MakeBox(World& world, Vector2 position, Vector2 halfExtents, int32_t bodyType)
{
    Ref<Body> box = world.CreateBody(position, 0.0f, bodyType);
    // The vertex list is null because SetAsBox supplies the corners, which must happen before the
    // fixture is created from the shape.
    Ref<GamePhysics::PolygonShape> shape = ScriptRuntime::New<GamePhysics::PolygonShape>(
        Ref<System::Collections::Generic::List<Vector2>>(), 1.0f);
    shape->SetAsBox(halfExtents.x, halfExtents.y, Vector2{0.0f, 0.0f}, 0.0f);
    box->CreateFixture(shape);
    return box;
}
} // namespace GamePhysicsTests
