#pragma once
// PortalClipEffect: while a vehicle body set passes a portal, clips its effects with a box of four planes at the
// portal's exit, so that its trails do not show beyond the portal. The box is clipDepth deep behind the portal plane
// and clipWidth wide, moved clipShift towards the portal's right side. The clip material is shared by key through the
// SharedMaterialRegistry: the effect holds the key from its first passage until it is disabled, switches the material's
// clip on meanwhile, writes the box's planes into it and gives it to the particle renderer among its children (active
// ones) as its trail material and its material. The clone set shown at the partner clips at the partner portal. Main
// thread only; the portal events arrive inside the simulation step.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemRenderer.h"

#include <array>

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class Portal;
class SharedMaterialRegistry;
class Vehicle;
class VehicleBodySet;

class PortalClipEffect final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PortalClipEffect, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kDefaultMaterialKey = "portal-clip";
    // The material's float that switches the clip on (1) and off (0).
    SCRIPT_HIDDEN static constexpr const char* kClipSwitchProperty = "_PortalClip";
    SCRIPT_HIDDEN static constexpr std::array<const char*, 4> kPlaneProperties = {"_PortalClipPlane0", "_PortalClipPlane1",
                                                                                 "_PortalClipPlane2", "_PortalClipPlane3"};
    using Planes = std::array<QuarnEngine::Vector4, 4>;

    void Ctor();
    // Fills each reference that is missing (a destroyed one counts as missing).
    void ResolveComponents();
    void OnEnable();
    void OnDisable();
    void OnPassageBegan(Ref<Portal> portal);
    void OnPassageEnded(Ref<Portal> portal);
    void StopRelease();
    void ShowClipBox(QuarnEngine::Vector3 point, QuarnEngine::Vector3 direction, float planeShift);
    // Waits the seconds of engine time, drops this effect's use of the key and, when others still hold
    // it, switches the clip off.
    Ref<System::Collections::IEnumerator> ReleaseAfter(float seconds);
    // (normal, -(normal . point) - shift).
    static QuarnEngine::Vector4 MakePlane(QuarnEngine::Vector3 normal, QuarnEngine::Vector3 point, float shift);
    // The box's planes in writing order: the portal plane, the side towards -u1, the back, the side
    // towards u1 (u1 the direction turned by 90 degrees about z).
    SCRIPT_HIDDEN Planes ClipPlanes(QuarnEngine::Vector3 point, QuarnEngine::Vector3 direction, float planeShift);

    Ref<System::String> materialKey;
    float clipDepth = 1.0f;
    float clipWidth = 1.0f;
    float clipShift = 1.0f;
    Ref<VehicleBodySet> entityBody;
    Ref<Vehicle> entity;
    Ref<SharedMaterialRegistry> materialRegistry;
    Ref<QuarnEngine::ParticleSystemRenderer> particleRenderer;
    Ref<Ostrevan::RoutineHandle> releaseRoutine;
    // The planes of the latest box (world space), as written into the material.
    SCRIPT_HIDDEN Planes planes{};

private:
    SCRIPT_HIDDEN void Subscribe(bool subscribe);
    SCRIPT_HIDDEN void ReleaseKey();

    bool m_Holding = false;

    Ref<System::Action<Ref<Portal>>> m_OnBegan;
    Ref<System::Action<Ref<Portal>>> m_OnEnded;
};
} // namespace Brenvik
