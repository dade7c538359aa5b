// A projectile on a vehicle of the switch scene, stepped by the simulation stepper (0.02 s): a waiting
// direction taken at the next step at the projectile's speed, expiry once lifetime has passed (reason 7,
// taken once by the entity, the expiry sound at every later step), and a reset for a reused projectile.
#include "Game/Hazards/Projectile.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"

#include <vector>

namespace GameTests
{
using Brenvik::DestroyInfo;
using Brenvik::Projectile;
using Brenvik::Vehicle;

namespace
{
class ProjectileTest : public SwitchSceneFixture
{
public:
    Ref<Projectile> Launch(float speed, float lifetime)
    {
        m_Vehicle = DropVehicle(-40.0f, 0.0f, 0);
        m_Vehicle->add_Destroyed(
            System::Action<DestroyInfo>::FromLambda([this](DestroyInfo info) { m_Reasons.push_back(info.kind); }));
        Ref<Projectile> projectile = m_Vehicle->get_gameObject()->AddComponent<Projectile>();
        projectile->speed = speed;
        projectile->lifetime = lifetime;
        Steps(3);
        m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
        return projectile;
    }

    Ref<Vehicle> m_Vehicle;
    std::vector<int32_t> m_Reasons;
};
} // namespace

TEST_F(ProjectileTest, AWaitingDirectionIsTakenAtTheNextStepAtTheProjectilesSpeed)
{
    BuildSwitchScene();
    Ref<Projectile> projectile = Launch(5.0f, 10.0f);
    ASSERT_TRUE(projectile->body == m_Vehicle);
    projectile->SetPendingDirection(QuarnEngine::Vector2{6.0f, 8.0f});
    EXPECT_TRUE(projectile->hasPendingDirection);
    m_Stepper->Step();
    EXPECT_FALSE(projectile->hasPendingDirection);
    EXPECT_EQ(projectile->pendingDirection.x, 0.0f);
    const QuarnEngine::Vector2 velocity = projectile->Velocity();
    EXPECT_NEAR(velocity.x, 3.0f, 1e-4f);
    EXPECT_NEAR(velocity.y, 4.0f, 1e-4f);
}

TEST_F(ProjectileTest, AProjectileExpiresOnceAfterItsLifetime)
{
    BuildSwitchScene();
    Ref<Projectile> projectile = Launch(0.0f, 0.51f);
    const int32_t before = Played(Projectile::kExpirySound);
    for (int32_t step = 1; step <= 25; ++step)
        m_Stepper->Step();
    EXPECT_TRUE(m_Reasons.empty()) << "0.5 s flown of 0.51";
    m_Stepper->Step();
    EXPECT_EQ(m_Reasons, std::vector<int32_t>{Projectile::kExpiredReason});
    EXPECT_TRUE(m_Vehicle->get_isDestroyed());
    for (int32_t step = 0; step < 4; ++step)
        m_Stepper->Step();
    EXPECT_EQ(m_Reasons.size(), 1u) << "the entity takes the request once";
    EXPECT_EQ(Played(Projectile::kExpirySound) - before, 5) << "the request repeats at every later step";
}

TEST_F(ProjectileTest, AReusedProjectileStartsANewFlight)
{
    BuildSwitchScene();
    Ref<Projectile> projectile = Launch(0.0f, 10.0f);
    for (int32_t step = 0; step < 10; ++step)
        m_Stepper->Step();
    EXPECT_NEAR(projectile->elapsed, 0.2f, 1e-5f);
    projectile->SetPendingDirection(QuarnEngine::Vector2{1.0f, 0.0f});
    projectile->ResetFlight();
    EXPECT_EQ(projectile->elapsed, 0.0f);
    EXPECT_FALSE(projectile->hasPendingDirection);
}
} // namespace GameTests
