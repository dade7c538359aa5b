#pragma once
// PortalParticles: switches a particle effect's emission on while vehicles are inside the portal among
// its parents, and off while none is, following the portal's change notifications. It sits on an
// object below the portal; the particle system is set in the scene. Main thread only.
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class Portal;

class PortalParticles final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PortalParticles, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    void OnDestroy();
    void OnPortalChanged(Ostrevan::IChangeSource* source);

    Ref<Portal> portal;
    Ref<QuarnEngine::ParticleSystem> particles;
    QuarnEngine::ParticleSystem::EmissionModule emission{};

private:
    Ref<Ostrevan::ChangeCallback> m_OnPortalChanged;
};
} // namespace Brenvik
