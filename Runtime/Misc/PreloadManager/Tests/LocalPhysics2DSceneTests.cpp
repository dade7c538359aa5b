// Scenes loaded with local 2D physics: the scene gets a 2D physics scene of its own from the 2D physics
// module, its bodies simulate there apart from the default scene's, and unloading the scene releases
// it; scenes loaded without it keep the default one.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/PreloadManager/SceneLoading.h"
#include "Runtime/Misc/PreloadManager/Tests/SceneLoadTestSupport.h"
#include "Runtime/BaseClasses/SceneManager/LoadSceneParameters.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

namespace LocalPhysics2DSceneTestsLocal
{
// Writes a main scene and an additive one, loads the second with local 2D physics, and puts
// overlapping box bodies in both, so a missing contact shows that their worlds are separate. The
// fixture starts the 2D physics module and its manager on top of the scene-load base. The test
// then steps both physics scenes, compares their contacts, and unloads the additive scene to check
// what is released and what stays.
class LocalPhysics2DSceneTest : public SceneLoadTest
{
protected:
    void SetUp() override
    {
        SceneLoadTest::SetUp();
        StartPhysics2DModule();
        InitializePhysics2DManager();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the manager goes before the module, and the base is torn down
        // last.
        CleanupPhysics2DManager();
        StopPhysics2DModule();
        SceneLoadTest::TearDown();
    }

    // A rigid body with a unit box on the named game object.
    static Rigidbody2D& AddBoxBody(const char* name)
    {
        // The name must be that of a loaded game object: the cast's result is dereferenced
        // directly.
        GameObject& gameObject = *DynamicObjectCast<GameObject>(FindNamed(name));
        Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(gameObject, Rigidbody2D::GetTypeStatic()));
        b2PolygonShape box;
        // Half extents: 0.5 each way gives the box a side of 1.
        box.SetAsBox(0.5f, 0.5f);
        // Box2D's SetDensity leaves the body's mass as it was; RecalculateMassData below brings it
        // up to date.
        body.GetBody()->CreateFixture(&box, 0.0f)->SetDensity(1.0f);
        body.RecalculateMassData();
        return body;
    }
};

TEST_F(LocalPhysics2DSceneTest, AnAdditiveSceneWithLocal2DPhysicsSimulatesApartAndReleasesItsSceneWhenUnloaded)
{
    PhysicsManager2D& physics = *GetPhysicsManager2D();
    SetBuildScenes({"Main", "Extra"});
    WriteScene(0, {"Bridge"});
    WriteScene(1, {"Boat"});
    QuarnScene* main = LoadSceneBlocking("Assets/Scenes/Main.quarn", "level0", "sharedassets0.assets", 0, 0, 0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetPhysicsScene2D(), -1) << "no local physics asked for";
    LoadSceneOperation* operation = LoadSceneAsyncNameIndex("Extra", -1, 1, kLocalPhysicsMode2D, false);
    ASSERT_NE(operation, nullptr);
    RunLoadUntilDone(*operation);
    // Read before Release, since the operation may be gone once the test's reference is dropped.
    QuarnScene* extra = operation->GetScene();
    operation->Release();
    // The handle is kept for the check after the unload: it can still be looked up then, while
    // localScene must no longer be used.
    const int32_t local = extra->GetPhysicsScene2D();
    ASSERT_NE(local, -1);
    EXPECT_NE(local, physics.GetDefaultPhysicsScene());
    PhysicsScene2D* localScene = physics.GetPhysicsSceneFromHandle(local);
    ASSERT_NE(localScene, nullptr);

    // Three overlapping boxes: two in the main scene, one in the additive scene.
    Rigidbody2D& boat = AddBoxBody("Boat");
    Rigidbody2D& bridge = AddBoxBody("Bridge");
    Rigidbody2D& bridgeChild = AddBoxBody("Bridge.Child");
    EXPECT_EQ(boat.GetPhysicsScene(), localScene);
    EXPECT_EQ(bridge.GetPhysicsScene(), physics.GetDefaultScene());
    EXPECT_EQ(bridgeChild.GetPhysicsScene(), physics.GetDefaultScene());
    const b2Vec2 boatStart = boat.GetBody()->GetPosition();
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(physics.Simulate(localScene, 0.02f));
        ASSERT_TRUE(physics.Simulate(physics.GetDefaultScene(), 0.02f));
    }
    // Box2D keeps a contact for a pair whose bounding boxes overlap, so zero in the local world
    // means the boat was not even paired with another box.
    EXPECT_GE(physics.GetDefaultScene()->GetWorld()->GetContactCount(), 1) << "the main scene's boxes touch";
    EXPECT_EQ(localScene->GetWorld()->GetContactCount(), 0) << "the boat touches none of them";
    EXPECT_EQ(boat.GetBody()->GetPosition(), boatStart) << "nothing pushed it";

    ASSERT_TRUE(GetSceneManager()->UnloadScene(extra, true));
    EXPECT_EQ(physics.GetPhysicsSceneFromHandle(local), nullptr) << "the unload released the scene's own 2D scene";
    EXPECT_NE(physics.GetDefaultScene(), nullptr);
    // Two of these are the boxes on Bridge and Bridge.Child; the third is not added by this test.
    EXPECT_EQ(physics.GetDefaultScene()->GetWorld()->GetBodyCount(), 3) << "the main scene's bodies stay";
}
} // namespace LocalPhysics2DSceneTestsLocal
