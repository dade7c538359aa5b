/*
 * Clips a vehicle's particle effects at a portal by writing four planes into a shared material.
 * OnEnable looks up the components and subscribes to the vehicle's portal events; OnPassageBegan
 * picks the portal and passes its exit plane to ShowClipBox, which builds the box, acquires the
 * material's key and fills the material in. m_Holding records that the key is held until
 * ReleaseKey gives it back. The end of a passage leaves the box in the material.
 */
#include "Game/Portals/PortalClipEffect.h"

#include "Game/Portals/Portal.h"
#include "Game/Portals/SharedMaterialRegistry.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/YieldInstruction.h"

namespace Brenvik
{
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;

void PortalClipEffect::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    materialKey = System::String::FromUtf8(kDefaultMaterialKey);
}

void PortalClipEffect::ResolveComponents()
{
    if (!materialRegistry)
        materialRegistry = GetComponent<SharedMaterialRegistry>();
    if (!entityBody)
        entityBody = GetComponent<VehicleBodySet>();
    if (!entity)
        entity = GetComponentInParent<Vehicle>();
    if (!particleRenderer)
        particleRenderer = GetComponentInChildren<QuarnEngine::ParticleSystemRenderer>();
}

void PortalClipEffect::StopRelease()
{
    if (releaseRoutine)
        releaseRoutine->Finish();
    releaseRoutine = nullptr;
}

void PortalClipEffect::Subscribe(bool subscribe)
{
    if (!entity)
        return;
    // Both delegates are made once and kept, so that the ones removed later are the ones added
    // here.
    if (!m_OnBegan)
    {
        m_OnBegan = System::Action<Ref<Portal>>::Bind<&PortalClipEffect::OnPassageBegan>(this);
        m_OnEnded = System::Action<Ref<Portal>>::Bind<&PortalClipEffect::OnPassageEnded>(this);
    }
    // Removing first leaves a single subscription when this runs twice in a row with true.
    entity->remove_PortalEntered(m_OnBegan);
    entity->remove_PortalLeft(m_OnEnded);
    if (!subscribe)
        return;
    entity->add_PortalEntered(m_OnBegan);
    entity->add_PortalLeft(m_OnEnded);
}

void PortalClipEffect::OnEnable()
{
    // Has to come before Subscribe, which does nothing while entity is null.
    ResolveComponents();
    StopRelease();
    Subscribe(true);
    StopRelease();
}

void PortalClipEffect::ReleaseKey()
{
    if (m_Holding && materialRegistry)
        materialRegistry->Release(materialKey, Ref<QuarnEngine::Object>(this));
    m_Holding = false;
}

void PortalClipEffect::OnDisable()
{
    ReleaseKey();
    Subscribe(false);
    StopRelease();
}

void PortalClipEffect::OnPassageBegan(Ref<Portal> portal)
{
    if (!portal)
        return;
    // The clone shown at the other portal clips where it appears.
    if (entity && !entity->IsActiveBodies(entityBody))
        portal = portal->FindPartner();
    if (!portal)
        return;
    const Portal::ExitPlane exit = portal->GetExitPlane();
    ShowClipBox(exit.point, exit.direction, 0.0f);
}

void PortalClipEffect::OnPassageEnded(Ref<Portal>)
{
    StopRelease();
}

Vector4 PortalClipEffect::MakePlane(Vector3 normal, Vector3 point, float shift)
{
    // With a unit normal, the dot product of normal and a point, plus w, is the point's distance
    // in front of the plane less shift. Normal (1, 0, 0) through (3, 0, 0) with shift 0 gives w =
    // -3, so a point at x = 5 yields 2.
    return Vector4{normal.x, normal.y, normal.z, -Vector3::Dot(normal, point) - shift};
}

// The normals point into the box. With point at the origin, direction (1, 0, 0), no planeShift and
// depth, width and shift all 1, the planes bound x >= 0, y >= 0.5, x <= 1 and y <= 1.5: a box one
// unit wide whose centre lies clipShift along u1.
PortalClipEffect::Planes PortalClipEffect::ClipPlanes(Vector3 point, Vector3 direction, float planeShift)
{
    const Vector3 n = direction.get_normalized();
    const Vector3 u1{-n.y, n.x, n.z};
    const Vector3 u2{-n.x, -n.y, n.z};
    const Vector3 u3{n.y, -n.x, n.z};
    return Planes{MakePlane(n, point, planeShift), MakePlane(u1, point + u3 * (clipWidth * 0.5f - clipShift), planeShift),
                  MakePlane(u2, point + n * clipDepth, planeShift),
                  MakePlane(u3, point + u1 * (clipWidth * 0.5f + clipShift), planeShift)};
}

void PortalClipEffect::ShowClipBox(Vector3 point, Vector3 direction, float planeShift)
{
    StopRelease();
    // Stored before the registry test, so planes holds the latest box even when no material is
    // written.
    planes = ClipPlanes(point, direction, planeShift);
    if (!materialRegistry)
        return;
    // A key the registry does not hold is logged there once; nothing is held then.
    Ref<QuarnEngine::Material> material = materialRegistry->GetMaterial(materialKey);
    if (!material)
        return;
    materialRegistry->Acquire(materialKey, Ref<QuarnEngine::Object>(this));
    m_Holding = true;
    material->SetFloat(System::String::FromUtf8(kClipSwitchProperty), 1.0f);
    for (size_t i = 0; i < planes.size(); ++i)
        material->SetVector(System::String::FromUtf8(kPlaneProperties[i]), planes[i]);
    if (particleRenderer)
    {
        particleRenderer->set_trailMaterial(material);
        particleRenderer->set_sharedMaterial(material);
    }
}

Ref<System::Collections::IEnumerator> PortalClipEffect::ReleaseAfter(float seconds)
{
    co_yield ScriptRuntime::New<QuarnEngine::WaitForSeconds>(seconds);
    // The key may have been given back during the wait, for instance by OnDisable.
    if (!m_Holding || !materialRegistry)
        co_return;
    ReleaseKey();
    if (materialRegistry->IsInUse(materialKey))
        if (Ref<QuarnEngine::Material> material = materialRegistry->GetMaterial(materialKey))
            material->SetFloat(System::String::FromUtf8(kClipSwitchProperty), 0.0f);
}
} // namespace Brenvik
