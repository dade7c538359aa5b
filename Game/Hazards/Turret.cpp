/*
 * Runs the turret as a coroutine, AimAndFire, that state events start and stop. FindTarget walks
 * the spawner's list and puts candidates through CanSee and IsBeyondPortal; the routine repeats
 * both tests while it holds a lock and turns the answers into beam, effects and damage. Setup is
 * spread over Awake, Initialize and OnEnable, because the carrier is not known until the state
 * broadcaster has been waited for. The firingRoutine field doubles as the running flag: StopFiring
 * clears it, and CheckTilt, called from the stepper, does nothing without it.
 */
#include "Game/Hazards/Turret.h"

#include "Game/BridgeData/Surface.h"
#include "Game/Hazards/AimPoint.h"
#include "Game/Hazards/EntitySpawner.h"
#include "Game/Hazards/HitPoints.h"
#include "Game/LevelState/LevelState.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Portals/Portal.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Simulation/Waits/WaitForSimulationSteps.h"
#include "Game/Simulation/Waits/WaitForSimulationTime.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cmath>

namespace Brenvik
{
namespace
{
using QuarnEngine::Vector3;
using Audio = OstrevanAudio::AudioController;

float Length(Vector2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Vector2 Minus(Vector2 a, Vector2 b)
{
    return Vector2{a.x - b.x, a.y - b.y};
}

Vector2 Flat(Vector3 v)
{
    return Vector2{v.x, v.y};
}

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

Ref<System::Object> Wait(float seconds)
{
    return Ref<System::Object>(ScriptRuntime::New<WaitForSimulationTime>(seconds));
}
} // namespace

void Turret::Ctor()
{
    // The cache is static: the first turret constructed creates it, and later ones share the
    // entries already in it.
    if (!entityCache)
        entityCache = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, Vehicle>>();
    StateListenerBehaviour::Ctor();
}

void Turret::Awake()
{
    StateListenerBehaviour::Awake();
    sightMaskValue = sightMask;
    shotMaskValue = shotMask;
    surfaceLayer = QuarnEngine::LayerMask::NameToLayer(Text(kSurfaceLayerName));
    // The delegate is kept in a member so that OnDestroy can take the same one off the stepper's
    // event.
    m_CheckTilt = System::Action<>::Bind<&Turret::CheckTilt>(this);
    if (SimulationStepper::DoesInstanceExist())
        SimulationStepper::get_Instance()->afterStepPhase1 += m_CheckTilt;
    if (beam)
    {
        if (Ref<QuarnEngine::Transform> found = beam->Find(Text(kRangeEndName)); found)
            rangeEndEffect = found->get_gameObject();
        if (Ref<QuarnEngine::Transform> found = beam->Find(Text(kImpactName)); found)
            impactEffect = found->get_gameObject();
    }
    // One of the two effects has to start hidden. With both active, SetBeamLength would return
    // early whichever it wanted, and neither would be switched off.
    if (rangeEndEffect)
        rangeEndEffect->SetActive(false);
    entitySource = QuarnEngine::Object::FindObjectOfType<EntitySpawner>();
}

void Turret::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    SetEffects(false);
    if (m_CheckTilt && SimulationStepper::DoesInstanceExist())
        SimulationStepper::get_Instance()->afterStepPhase1 -= m_CheckTilt;
}

Ref<System::Object> Turret::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> Turret::Initialize()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    // Until here both emission modules are empty and SetEffects passes over them. From here on the
    // particles stay off until a lock switches them on.
    if (BothParticles())
    {
        primaryEmission = primaryParticles->get_emission();
        secondaryEmission = secondaryParticles->get_emission();
        SetEffects(false);
    }
    carrier = GetComponent<Vehicle>();
    // The first enable came before the carrier was known.
    if (get_isActiveAndEnabled())
        FollowCarrier();
}

void Turret::OnEnable()
{
    StateListenerBehaviour::OnEnable();
    FollowCarrier();
}

void Turret::FollowCarrier()
{
    if (!carrier)
        return;
    // Bound once and reused, so the removals below and in OnDisable name the delegate that was
    // added.
    if (!m_OnCarrierDestroyed)
        m_OnCarrierDestroyed = System::Action<DestroyInfo>::Bind<&Turret::OnCarrierDestroyed>(this);
    // Listed once: an initialisation that ends inside the first enable asks too.
    carrier->remove_Destroyed(m_OnCarrierDestroyed);
    carrier->add_Destroyed(m_OnCarrierDestroyed);
}

void Turret::OnDisable()
{
    StateListenerBehaviour::OnDisable();
    if (carrier && m_OnCarrierDestroyed)
        carrier->remove_Destroyed(m_OnCarrierDestroyed);
}

void Turret::OnCarrierDestroyed(DestroyInfo)
{
    SetBeamActive(false);
}

void Turret::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    ResetTurret();
}

void Turret::ResetTurret()
{
    StopFiring();
    // OnCarrierDestroyed hides the beam, so a reset has to bring it back for the next run.
    SetBeamActive(true);
    AimForward();
}

void Turret::OnStateEvent2(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent2(previous, state);
    if (LevelStates::IsAnyOf(state, {LevelState::kSimulation, LevelState::kSecondary}))
        StartFiring();
}

void Turret::StartFiring()
{
    // The held routine is replaced without being stopped, so StopFiring must have ended an earlier
    // run before this is called.
    firingRoutine = ScriptRuntime::New<SimulationRoutine>(Ref<QuarnEngine::Component>(this), AimAndFire());
    firingRoutine->Start();
}

void Turret::StopFiring()
{
    if (firingRoutine)
        firingRoutine->Stop();
    // Null tells CheckTilt that no run is going on, and lets a repeated call skip the Stop.
    firingRoutine = nullptr;
    if (BothParticles())
        SetEffects(false);
    acquireSound = nullptr;
}

void Turret::SetBeamActive(bool active)
{
    if (beam)
        beam->get_gameObject()->SetActive(active);
}

void Turret::SetEffects(bool enabled)
{
    // A module has no particle system behind it until Initialize has filled it, and OnDestroy may
    // call this on a turret that never got that far.
    if (primaryEmission.m_ParticleSystem)
        primaryEmission.set_enabled(enabled);
    if (secondaryEmission.m_ParticleSystem)
        secondaryEmission.set_enabled(enabled);
    // The sound is looked up by its entry name. A repeated call with the same value therefore
    // neither starts it a second time nor stops it when it is already silent.
    if (enabled && !Audio::IsEntryPlaying(Text(kFiringSound)))
        Audio::PlayAt(Text(kFiringSound), RootTransform());
    else if (!enabled && Audio::IsEntryPlaying(Text(kFiringSound)))
        Audio::StopEntry(Text(kFiringSound));
}

Ref<QuarnEngine::Transform> Turret::RootTransform()
{
    if (carrier)
        if (Ref<FarseerRigidbody> main = carrier->GetMainBody(); main)
            return main->get_transform();
    return get_transform();
}

Vector2 Turret::EyePosition()
{
    // Outside play mode the carrier is left out and the turret's own transform serves. The offset
    // goes through TransformVector, so the eye turns with the reference instead of staying put
    // along the world axes.
    Ref<QuarnEngine::Transform> reference =
        QuarnEngine::Application::get_isPlaying() ? RootTransform() : get_transform();
    const Vector3 at = reference->get_position();
    const Vector3 offset = reference->TransformVector(Vector3{eyeOffset.x, eyeOffset.y, 0.0f});
    return Vector2{at.x + offset.x, at.y + offset.y};
}

void Turret::AimForward()
{
    const Vector3 right = RootTransform()->get_right();
    if (beam)
        beam->set_forward(right);
    if (secondBeam)
        secondBeam->set_forward(right);
}

void Turret::AimAt(float x, float y)
{
    if (!beam)
        return;
    const Vector3 from = beam->get_position();
    const Vector2 d{x - from.x, y - from.y};
    const float length = Length(d);
    // A point right on the beam's origin gives length 0, and dividing by it would produce NaN. The
    // beam then keeps its direction and just gets the new length.
    if (length > 0.0f)
    {
        const Vector3 forward{d.x / length, d.y / length, 0.0f};
        beam->set_forward(forward);
        if (secondBeam)
            secondBeam->set_forward(forward);
    }
    SetBeamLength(length);
}

void Turret::ScanForward()
{
    if (!beam || !FarseerWorld::DoesInstanceExist())
        return;
    const Vector2 from = Flat(beam->get_position());
    const Vector2 along = Flat(beam->get_forward()).get_normalized();
    FarseerRaycastHit hit{};
    // No filter is passed here, unlike in CanSee, so the resting beam is cut without the
    // exceptions of PassesSightFilter. With a range of 10, a hit at 6 gives a beam of 6 and a miss
    // one of 10.
    const bool hitSomething = FarseerWorld::get_Instance()->RayCast(from, along, range, sightMaskValue, nullptr,
                                                                  ScriptRuntime::Out<FarseerRaycastHit>(hit));
    SetBeamLength(hitSomething ? hit.distance : range);
}

void Turret::SetBeamLength(float length)
{
    if (!beam)
        return;
    // The beam is stretched along its local z, the forward axis that AimAt and AimForward set.
    beam->set_localScale(Vector3{1.0f, 1.0f, length});
    // With a range of 10, a length of 10 or more asks for the range-end effect and a length of 6
    // for the impact effect. If the wanted one is already active nothing is switched, which spares
    // the calls on steps where the kind of end stays the same.
    const bool toRangeEnd = length >= range;
    Ref<QuarnEngine::GameObject> shown = toRangeEnd ? rangeEndEffect : impactEffect;
    if (shown && shown->get_activeSelf())
        return;
    if (rangeEndEffect)
        rangeEndEffect->SetActive(toRangeEnd);
    if (impactEffect)
        impactEffect->SetActive(!toRangeEnd);
}

void Turret::CheckTilt()
{
    if (!firingRoutine || !carrier)
        return;
    // Exactly 45 degrees still counts as upright.
    if (Vector3::Angle(RootTransform()->get_up(), Vector3{0.0f, 1.0f, 0.0f}) <= kMaxTilt)
        return;
    // Stopping comes first: it clears firingRoutine, so the next step's call returns early instead
    // of destroying the carrier again.
    StopFiring();
    carrier->Destroy(DestroyInfo::Of(kTippedOverReason));
}

Ref<FarseerWorld::FarseerRaycastFilter> Turret::SightFilter()
{
    if (!m_SightFilter)
        m_SightFilter = FarseerWorld::FarseerRaycastFilter::Bind<&Turret::PassesSightFilter>(this);
    return m_SightFilter;
}

// True lets the fixture stop the ray, false lets the ray go on through it. Unclear cases stop the
// ray: a fixture without a collider, a negative surface layer, or an object on that layer without
// a Surface.
bool Turret::PassesSightFilter(Ref<GamePhysics::Fixture> fixture, Vector2, Vector2)
{
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(fixture);
    if (!collider)
        return true;
    if (carrier && collider->get_rigidbody() && collider->get_rigidbody() == carrier->GetMainBody())
        return false;
    // This return comes before the kind is read, so with both flags off even a Clear surface
    // blocks sight.
    if (!seeThroughSurfaceKind1 && !seeThroughSurfaceKind2)
        return true;
    if (surfaceLayer < 0 || collider->get_gameObject()->get_layer() != surfaceLayer)
        return true;
    Ref<Surface> surface = collider->GetComponent<Surface>();
    if (!surface)
        return true;
    const SurfaceKind kind = surface->surfaceKind;
    return !(kind == SurfaceKind::Clear || (kind == SurfaceKind::First && seeThroughSurfaceKind1) ||
             (kind == SurfaceKind::Second && seeThroughSurfaceKind2));
}

// Both outputs are written on every path. They are zero when the vehicle is rejected before the
// ray, the target's own distance and point when the ray is free, and otherwise those of the first
// thing hit, even if the result is false.
bool Turret::CanSee(Ref<Vehicle> vehicle, int32_t mask, ScriptRuntime::Out<float> distance,
                    ScriptRuntime::Out<Vector2> point, Vector2 target)
{
    distance = 0.0f;
    point = Vector2{};
    if (!vehicle || !vehicle->get_gameObject() || !vehicle->get_gameObject()->get_activeInHierarchy())
        return false;
    const Vector2 eye = EyePosition();
    const Vector2 d = Minus(target, eye);
    const float length = Length(d);
    if (length > range || vehicle->excluded)
        return false;
    // The field viewAngle spans the whole fan, so 90 allows 45 degrees to either side of the
    // root's right axis.
    if (Vector2::Angle(Flat(RootTransform()->get_right()), d) > viewAngle / 2.0f)
        return false;
    FarseerRaycastHit hit{};
    // The ray ends at the target point, so things behind it play no part. No hit means a free line
    // and counts as seen, although the vehicle itself was not struck.
    if (!FarseerWorld::get_Instance()->RayCast(eye, d.get_normalized(), length, mask, SightFilter(),
                                               ScriptRuntime::Out<FarseerRaycastHit>(hit)))
    {
        distance = length;
        point = target;
        return true;
    }
    distance = hit.distance;
    point = hit.point;
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(hit.fixture);
    // The owner is looked up through the parents, so a part of the vehicle that lies in front of
    // its own aim point does not hide it.
    return collider && collider->GetComponentInParent<Vehicle>() == vehicle;
}

bool Turret::IsBeyondPortal(Ref<Vehicle> target, Vector2 point)
{
    if (!target->IsInPortal() || !target->portal)
        return false;
    Ref<QuarnEngine::Transform> portal = target->portal->get_transform();
    const Vector2 fromAnchor = Minus(point, Flat(portal->get_position()));
    const Vector2 right = Flat(portal->get_right());
    // The sign of the dot product tells the side. For a portal at (4, 0) with right (1, 0), the
    // point (5, 2) gives 1 and is beyond, while (3, 2) gives -1 and is not.
    return fromAnchor.x * right.x + fromAnchor.y * right.y > 0.0f;
}

Ref<QuarnEngine::Transform> Turret::AimPointOf(Ref<Vehicle> entity)
{
    Ref<AimPoint> aim = entity->GetComponentInChildren<AimPoint>();
    return aim ? aim->get_transform() : Ref<QuarnEngine::Transform>();
}

Ref<Vehicle> Turret::FindTarget()
{
    if (!entitySource || !FarseerWorld::DoesInstanceExist())
        return nullptr;
    const Vector2 eye = EyePosition();
    Ref<Vehicle> best;
    float bestDistance = 0.0f;
    auto references = entitySource->spawnedEntities;
    for (int32_t i = 0; i < references->Count(); ++i)
    {
        Ref<QuarnEngine::Component> held = (*references)[i]->Get();
        if (!held)
            continue;
        Ref<Vehicle> entity;
        // A component without a Vehicle is stored as well, as null, so the GetComponent lookup is
        // not repeated for it on later searches.
        if (!entityCache->TryGetValue(held->GetInstanceID(), ScriptRuntime::Out(entity)))
        {
            entity = held->GetComponent<Vehicle>();
            entityCache->set_Item(held->GetInstanceID(), entity);
        }
        if (!entity || entity->get_kind() != 0)
            continue;
        Ref<QuarnEngine::Transform> aim = AimPointOf(entity);
        if (!aim)
            continue;
        const Vector2 p = Flat(aim->get_position());
        float distance = 0.0f;
        Vector2 seen{};
        // The portal test takes the point where the sight ray ended, which may lie in front of the
        // aim point.
        if (!CanSee(entity, sightMaskValue, ScriptRuntime::Out(distance), ScriptRuntime::Out(seen), p) ||
            IsBeyondPortal(entity, seen))
            continue;
        const float nearness = Length(Minus(p, eye));
        if (!best || nearness < bestDistance)
        {
            best = entity;
            Ref<FarseerRigidbody> root = best->GetMainBody();
            bestDistance = Length(Minus(root ? root->get_position() : Flat(best->get_transform()->get_position()), eye));
        }
    }
    return best;
}

bool Turret::CarrierDestroyed()
{
    // A missing carrier counts as destroyed, so such a turret goes on searching but never fires.
    return !carrier || carrier->get_isDestroyed();
}

float Turret::Now()
{
    return SimulationStepper::DoesInstanceExist() ? SimulationStepper::get_Instance()->get_SimulatedTime() : 0.0f;
}

Ref<System::Collections::IEnumerator> Turret::AimAndFire()
{
    if (!primaryParticles)
    {
        QuarnEngine::Debug::LogError(Ref<System::Object>(Text(kNoParticlesError)),
                                     Ref<QuarnEngine::Object>(get_gameObject()));
        co_return;
    }
    // This is the number of steps between shots. With a step of 0.02 s and a fireRate of 3 it is
    // 50 / 3, about 16.7. The counter goes up by one per clear step, so the first shot falls on
    // the 18th clear step and later ones follow 17 steps apart.
    const float shotEvery = (1.0f / SimulationStepper::GetFixedDeltaTime()) / fireRate;
    float counter = 0.0f;
    for (;;)
    {
        Ref<Vehicle> target;
        for (;;)
        {
            target = FindTarget();
            ScanForward();
            if (target)
                break;
            co_yield Wait(kSearchInterval);
        }
        // The target may move out of sight or be destroyed during this wait, which is why carrier,
        // aim point and sight are tested again afterwards.
        co_yield Ref<System::Object>(ScriptRuntime::New<WaitForSimulationSteps>(kAcquireSteps));
        bool acquired = false;
        float acquiredAt = 0.0f;
        if (!CarrierDestroyed())
        {
            Ref<QuarnEngine::Transform> aim = AimPointOf(target);
            float distance = 0.0f;
            Vector2 seen{};
            if (aim && CanSee(target, sightMaskValue, ScriptRuntime::Out(distance), ScriptRuntime::Out(seen),
                              Flat(aim->get_position())))
            {
                SetEffects(true);
                if (!acquireSound || !acquireSound->IsPlaying())
                    acquireSound = Audio::PlayAt(Text(kAcquireSound), RootTransform());
                acquired = true;
                acquiredAt = Now();
            }
            while (aim && !CarrierDestroyed() && aim->get_gameObject()->get_activeInHierarchy())
            {
                const Vector2 p = Flat(aim->get_position());
                if (!CanSee(target, sightMaskValue, ScriptRuntime::Out(distance), ScriptRuntime::Out(seen), p) ||
                    IsBeyondPortal(target, seen))
                    break;
                float shotDistance = 0.0f;
                Vector2 shotPoint{};
                // Sight and shots use separate masks: an obstacle on the shot mask alone holds
                // back the damage while lock and beam go on. The counter stands still meanwhile,
                // and it is not reset when a lock ends.
                if (CanSee(target, shotMaskValue, ScriptRuntime::Out(shotDistance), ScriptRuntime::Out(shotPoint), p))
                {
                    if (counter >= shotEvery)
                    {
                        counter = 0.0f;
                        ++shotsFired;
                        Ref<HitPoints> hitPoints = target->GetComponent<HitPoints>();
                        // A true result from Add leads to the target's destruction. A target
                        // without HitPoints still counts as a shot and gets the sound, but loses
                        // nothing.
                        if (hitPoints && hitPoints->Add(-1))
                            target->Destroy(DestroyInfo::Of(kHitPointsReason));
                        Audio::PlayItem(Text(kHitSound), Ref<QuarnEngine::Transform>(), Vector3{p.x, p.y, 0.0f});
                    }
                    counter += 1.0f;
                }
                const Vector2 eye = EyePosition();
                const Vector3 aimAt{p.x, p.y, 0.0f};
                if (head)
                    head->LookAt(aimAt);
                if (beamEnd)
                {
                    const Vector2 toAim = Minus(p, eye).get_normalized();
                    // The distance comes from the sight test above, so the end piece sits where
                    // that ray stopped, which can be short of the aim point.
                    beamEnd->set_position(Vector3{eye.x + toAim.x * distance, eye.y + toAim.y * distance, 0.0f});
                    const Vector3 at = beamEnd->get_position();
                    // Looking along +z with the direction back to the eye as up keeps the end
                    // piece flat in the plane and turns it about z alone.
                    beamEnd->LookAt(Vector3{at.x, at.y, at.z + 1.0f}, Vector3{eye.x - p.x, eye.y - p.y, 0.0f});
                }
                AimAt(p.x, p.y);
                co_yield Ref<System::Object>();
            }
        }
        target = nullptr;
        if (BothParticles())
            SetEffects(false);
        // The beam is set straight and measured once before the waits below, since that search
        // loop does not touch it.
        AimForward();
        ScanForward();
        bool foundAgain = false;
        if (!CarrierDestroyed() && acquired)
            while (Now() - acquiredAt < kSearchAfterLoss && !foundAgain)
            {
                co_yield Wait(kSearchInterval);
                // Just the success is kept. The continue below leads back to the top, where
                // FindTarget chooses afresh and the acquire delay applies again.
                foundAgain = static_cast<bool>(FindTarget());
            }
        if (foundAgain)
            continue;
        if (!CarrierDestroyed())
        {
            Audio::PlayAt(Text(kSearchEndedSound), RootTransform());
            co_yield Wait(kRestAfterSearch);
        }
    }
}
} // namespace Brenvik
