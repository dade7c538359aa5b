// A bouncing projectile in the physics run of the switch scene (its flight component switched off, so the
// direction its contacts leave for the next step stays to be read): reflected off a wall about the wall's
// normal, the approximate comparison of normals, and a listed target destroyed once and passed through.
#include "Game/Hazards/ProjectileBounce.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerCircleCollider.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"

#include <vector>

namespace GameTests
{
using Brenvik::DestroyInfo;
using Brenvik::FarseerRigidbody;
using Brenvik::ProjectileBounce;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Builds walls and shots from parts. Object returns an inactive object, and its callers switch it
// on once the components are set.
class BounceTest : public SwitchSceneFixture
{
public:
    Ref<GameObject> Object(const char* name, Vector3 at)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::FromUtf8(name));
        m_Scene.roots.push_back(made);
        made->SetActive(false);
        made->get_transform()->set_position(at);
        return made;
    }
    void Wall(float x, float y, Vector2 size)
    {
        Ref<GameObject> wall = Object("Wall", Vector3{x, y, 0.0f});
        wall->AddComponent<FarseerRigidbody>()->bodyType = 0;
        wall->AddComponent<Brenvik::FarseerBoxCollider>()->size = size;
        wall->SetActive(true);
    }
    // Without gravity the shot flies in a straight line, so the velocity a test sets is still the
    // one it arrives with.
    Ref<ProjectileBounce> Shot(Vector3 at)
    {
        Ref<GameObject> shot = Object("Shot", at);
        Ref<FarseerRigidbody> body = shot->AddComponent<FarseerRigidbody>();
        body->bodyType = 2;
        body->ignoreGravity = true;
        shot->AddComponent<Brenvik::FarseerCircleCollider>()->radius = 0.2f;
        shot->AddComponent<Brenvik::Projectile>()->set_enabled(false);
        Ref<ProjectileBounce> bounce = shot->AddComponent<ProjectileBounce>();
        shot->SetActive(true);
        return bounce;
    }
};
} // namespace

TEST_F(BounceTest, AProjectileIsReflectedAboutTheWallItTouches)
{
    BuildSwitchScene();
    // The wall's near face is at 3 - 0.25 = 2.75, so a shot of radius 0.2 touches it at x = 2.55.
    // At 8 units/s that takes about 0.32 s, or 16 steps, well within the 30 allowed. By then it
    // has climbed to about y = 9.9, still below the wall's top at 11.
    Wall(3.0f, 8.0f, Vector2{0.5f, 6.0f});
    Ref<ProjectileBounce> bounce = Shot(Vector3{0.0f, 8.0f, 0.0f});
    Steps(3);
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
    bounce->rigidBody->set_velocity(Vector2{8.0f, 6.0f});
    for (int32_t step = 0; step < 30 && !bounce->projectile->hasPendingDirection; ++step)
        m_Stepper->Step();
    ASSERT_TRUE(bounce->projectile->hasPendingDirection);
    ASSERT_EQ(bounce->normals->Count(), 1) << "one face, found by every ray";
    EXPECT_NEAR((*bounce->normals)[0].x, -1.0f, 1e-3f);
    // The incoming direction is (0.8, 0.6) and the normal n is (-1, 0). With d - 2(d·n)n and d·n =
    // -0.8, the x part becomes 0.8 - 1.6 = -0.8 and the y part stays 0.6. The vector is normalized
    // first because only its direction matters here.
    const Vector2 direction = bounce->projectile->pendingDirection.get_normalized();
    EXPECT_NEAR(direction.x, -0.8f, 0.02f);
    EXPECT_NEAR(direction.y, 0.6f, 0.02f);
}

TEST_F(BounceTest, NormalsAreComparedApproximately)
{
    BuildSwitchScene();
    Ref<System::Collections::Generic::List<Vector2>> list = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
    list->Add(Vector2{0.0f, 1.0f});
    struct Case
    {
        Vector2 normal;
        bool contained;
    };
    // The second normal differs from the listed one in the last bit of a float and must still
    // count as the same. The opposite normal and the one at 45 degrees are different faces.
    const Case cases[] = {{{0.0f, 1.0f}, true}, {{0.0f, 1.0000001f}, true}, {{0.0f, -1.0f}, false}, {{0.70710677f, 0.70710677f}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ProjectileBounce::ContainsNormal(list, c.normal), c.contained) << c.normal.x << ", " << c.normal.y;
}

TEST_F(BounceTest, AListedTargetIsDestroyedOnceAndPassedThrough)
{
    BuildSwitchScene();
    Ref<Brenvik::Vehicle> target = DropVehicle(4.0f, 0.0f, 0);
    std::vector<int32_t> reasons;
    target->add_Destroyed(System::Action<DestroyInfo>::FromLambda([&reasons](DestroyInfo info) { reasons.push_back(info.kind); }));
    Steps(3);
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
    // The vehicle gets 20 steps before its centre of mass is read, so the aim fits where it stands
    // by then and not where it was dropped.
    Simulate(20);
    const Vector2 aim = target->GetCenterOfMass();
    Ref<ProjectileBounce> bounce = Shot(Vector3{aim.x - 3.0f, aim.y, 0.0f});
    // 0 is the kind passed to DropVehicle above; this entry is what makes the vehicle a target.
    bounce->targetKinds->Add(0);
    Steps(1);
    bounce->rigidBody->set_velocity(Vector2{10.0f, 0.0f});
    // 1.2 s at 10 units/s covers up to 12 units. The shot starts 3 before the centre and needs 4
    // to pass the final check, so one that was stopped or thrown back fails it.
    for (int32_t step = 0; step < 60; ++step)
        m_Stepper->Step();
    EXPECT_EQ(reasons, std::vector<int32_t>{ProjectileBounce::kHitReason});
    EXPECT_FALSE(bounce->projectile->hasPendingDirection) << "no bounce off a target";
    EXPECT_GT(bounce->rigidBody->get_position().x, aim.x + 1.0f) << "passed through";
}
} // namespace GameTests
