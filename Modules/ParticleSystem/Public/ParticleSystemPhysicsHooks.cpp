// The particle systems' physics hooks of the frame: the share-out of the world collision queries
// among the live systems before their update jobs.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/QualitySettings.h"

#include <algorithm>

namespace ParticleSystemPhysicsHooksCpp
{
constexpr int32_t kLowQualityInterval = 4; // Low quality queries in every fifth frame
} // namespace ParticleSystemPhysicsHooksCpp

void ParticleSystem::UpdateCollisionBudget(const dynamic_array<ParticleSystem*>& systems)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    ShareCollisionBudget(systems, quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0);
}

void ParticleSystem::ShareCollisionBudget(const dynamic_array<ParticleSystem*>& systems, int32_t levelBudget)
{
    using namespace ParticleSystemPhysicsHooksCpp;
    dynamic_array<ParticleSystem*> limited(kMemTempAlloc);
    for (ParticleSystem* system : systems)
    {
        const CollisionModule& collision = system->m_Modules->collisionModule;
        const int32_t quality = collision.quality;
        if (quality != system->m_CollisionQualitySeen)
        {
            system->m_CollisionQualitySeen = quality;
            system->m_CollisionQueryInterval =
                quality == static_cast<int32_t>(ParticleCollisionQuality::Low) ? kLowQualityInterval : 0;
            system->m_CollisionCountdown = system->m_CollisionQueryInterval;
        }
        system->m_CollisionQueryBudget = 0;
        const bool due = collision.GetEnabled() && collision.CollidesInWorld() && system->m_CollisionCountdown == 0 &&
                         system->GetGameObjectPtr() != nullptr && system->GetGameObject().IsActive();
        if (due && quality == static_cast<int32_t>(ParticleCollisionQuality::High))
            system->m_CollisionQueryBudget = static_cast<int32_t>(system->m_Particles->Count());
        else if (due)
            limited.push_back(system);
        system->m_CollisionCountdown =
            system->m_CollisionCountdown > 0 ? system->m_CollisionCountdown - 1 : system->m_CollisionQueryInterval;
    }
    if (limited.empty())
        return;
    const int32_t share = std::max(levelBudget / static_cast<int32_t>(limited.size()), 0);
    int32_t remainder = std::max(levelBudget, 0);
    for (ParticleSystem* system : limited)
    {
        system->m_CollisionQueryBudget = std::min(share, static_cast<int32_t>(system->m_Particles->Count()));
        remainder = std::max(remainder - system->m_CollisionQueryBudget, 0);
    }
    for (ParticleSystem* system : limited)
    {
        const int32_t more =
            std::min(static_cast<int32_t>(system->m_Particles->Count()) - system->m_CollisionQueryBudget, remainder);
        system->m_CollisionQueryBudget += more;
        remainder -= more;
    }
}
