// The frame's share-out of world collision queries among systems: high quality's own count, the
// limited systems' equal shares and the remainder in list order, and Low quality's fifth frames.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <vector>

namespace CollisionBudgetTests
{
// Systems are kept in creation order, and that order is part of what is tested: the sharing walks
// m_Systems from front to back, and the expected budgets are compared by position.
class CollisionBudget : public testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
    }

    // The system is stopped and cleared first, so its particle count is exactly the number asked
    // for. Only the count matters here; the particles' data is never filled in.
    ParticleSystem& Make(size_t particles, ParticleCollisionQuality quality)
    {
        const char* const components[] = {"Transform", "ParticleSystem", nullptr};
        GameObject& object = CreateActiveGameObjectWithComponents("Budgeted", components);
        m_Objects.push_back(&object);
        ParticleSystem& system = *object.QueryComponent<ParticleSystem>();
        system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        CollisionModule& collision = system.GetModules().collisionModule;
        collision.SetEnabled(true);
        collision.type = static_cast<int32_t>(ParticleCollisionType::World);
        collision.quality = static_cast<int32_t>(quality);
        ParticleSystemParticles& buffer = system.GetParticles();
        // Capacity is reserved in whole granules before the resize.
        buffer.Reserve(RoundUpParticles(particles, ParticleSystemParticles::kCapacityGranule));
        buffer.Resize(particles);
        m_Systems.push_back(&system);
        return system;
    }

    // One call stands for one frame, which is what the Low quality test counts. The result has one
    // budget per system made, so Share(40)[0] belongs to the first.
    std::vector<int32_t> Share(int32_t levelBudget)
    {
        ParticleSystem::ShareCollisionBudget(m_Systems, levelBudget);
        std::vector<int32_t> budgets;
        for (ParticleSystem* system : m_Systems)
            budgets.push_back(system->GetCollisionQueryBudget());
        return budgets;
    }

    std::vector<GameObject*> m_Objects;
    dynamic_array<ParticleSystem*> m_Systems{kMemTempAlloc};
};
} // namespace CollisionBudgetTests

using namespace CollisionBudgetTests;

TEST_F(CollisionBudget, HighQualityQueriesItsParticlesAndTheLimitedShareTheLevelsBudget)
{
    Make(50, ParticleCollisionQuality::High);
    Make(10, ParticleCollisionQuality::Medium);
    Make(100, ParticleCollisionQuality::Medium);
    Make(1000, ParticleCollisionQuality::Medium);
    ParticleSystem& planes = Make(40, ParticleCollisionQuality::Medium);
    planes.GetModules().collisionModule.type = static_cast<int32_t>(ParticleCollisionType::Planes);
    ParticleSystem& inactive = Make(40, ParticleCollisionQuality::High);
    inactive.GetGameObject().SetActive(false);
    // With a level budget of 300, three limited systems get 300 / 3 = 100 each. The first needs
    // only 10, so 90 pass on and the third gets 190; 10 + 100 + 190 is the whole 300. With 2000
    // the third stops at its 1000 particles. A negative budget acts as zero. The planes system and
    // the inactive one get 0 in each case and take no share.
    const struct
    {
        int32_t levelBudget;
        std::vector<int32_t> budgets;
    } cases[] = {
        {300, {50, 10, 100, 190, 0, 0}},   // shares of 100, the 90 left over to the third
        {0, {50, 0, 0, 0, 0, 0}},          // high quality regardless of the level
        {30, {50, 10, 10, 10, 0, 0}},      // equal shares, nothing left
        {2000, {50, 10, 100, 1000, 0, 0}}, // never more than the particles
        {-5, {50, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Share(c.levelBudget), c.budgets) << "budget " << c.levelBudget;
}

TEST_F(CollisionBudget, LowQualityQueriesInEveryFifthFrameFromItsLastChange)
{
    ParticleSystem& system = Make(100, ParticleCollisionQuality::Low);
    std::vector<int32_t> frames;
    // Eleven frames cover two full intervals and one frame of a third: the 40 queries come at
    // indices 4 and 9.
    for (int frame = 0; frame < 11; ++frame)
        frames.push_back(Share(40)[0]);
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 0, 0, 40, 0, 0, 0, 0, 40, 0}));

    system.GetModules().collisionModule.quality = static_cast<int32_t>(ParticleCollisionQuality::Medium);
    EXPECT_EQ(Share(40)[0], 40) << "another quality queries at once";
    // The Medium frame in between ends the old count, so Low waits four frames again before its
    // first query.
    system.GetModules().collisionModule.quality = static_cast<int32_t>(ParticleCollisionQuality::Low);
    frames.clear();
    for (int frame = 0; frame < 5; ++frame)
        frames.push_back(Share(40)[0]);
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 0, 0, 40})) << "the change starts the interval again";
}
