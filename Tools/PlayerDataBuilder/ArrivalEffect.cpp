/*
 * Adds a game object with a particle system below a zone and fills the system's modules from
 * kSettings. AddTo makes the child inactive, parents, places and turns it, then activates it and
 * hands its system to Configure before setting up the renderer. Configure writes all the modules
 * first and restarts the system last, so the new run starts with the complete settings.
 */
#include "Tools/PlayerDataBuilder/ArrivalEffect.h"

#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"

namespace ArrivalEffect
{
namespace
{
// Reset takes the upper bound along with the state; the lower bound has to be set separately after
// it.
void SetRange(MinMaxCurve& curve, Range range)
{
    curve.Reset(MinMaxCurveState::TwoConstants, range.max);
    curve.SetMinScalar(range.min);
}

// Scales bytes to 0..1, so {40, 160, 60} becomes about (0.16, 0.63, 0.24). Alpha is always 1 here;
// the fade comes from the colour module.
ColorRGBAf Colour(const uint8_t (&rgb)[3])
{
    return ColorRGBAf(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
}
} // namespace

void Configure(ParticleSystem& system)
{
    const Settings& s = kSettings;
    ParticleSystemReadOnlyState& main = system.EditSettings();
    main.lengthInSec = s.cycleSeconds;
    main.looping = true;
    main.prewarm = false;
    main.playOnAwake = true;
    // Automatic seeding must be off for the fixed seed below to be used.
    main.autoRandomSeed = false;
    main.randomSeed = s.seed;
    main.moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    main.startDelay.Reset(MinMaxCurveState::Constant, 0.0f);

    ParticleSystemModules& modules = system.GetModules();
    InitialModule& initial = modules.initialModule;
    // The limit leaves room: at most 2.5 s of emission at 20 a second (50) and two bursts of 30
    // are alive together, about 110 of 200.
    initial.maxNumParticles = s.maxParticles;
    SetRange(initial.startLifetime, s.lifetime);
    SetRange(initial.startSpeed, s.speed);
    SetRange(initial.startSize, s.size);
    initial.startColor.Reset(MinMaxGradientState::TwoColors);
    initial.startColor.SetMinColor(Colour(s.firstGreen));
    initial.startColor.SetMaxColor(Colour(s.secondGreen));
    initial.gravityModifier.Reset(MinMaxCurveState::Constant, s.gravityModifier);

    ParticleSystemEmissionData& emission = system.GetEmission();
    emission.rateOverTime.Reset(MinMaxCurveState::Constant, s.ratePerSecond);
    // A single burst at time 0, fired once per cycle; the looping brings it back every 2 s.
    emission.burstCount = 1;
    emission.bursts[0].Reset();
    emission.bursts[0].time = 0.0f;
    emission.bursts[0].cycleCount = 1;
    emission.bursts[0].countCurve.Reset(MinMaxCurveState::Constant, static_cast<float>(s.burstAtCycleStart));
    system.SetEmissionEnabled(true);

    ShapeModule& shape = modules.shapeModule;
    shape.SetEnabled(true);
    shape.type = ShapeType::Cone;
    shape.radius.value = s.coneRadius;
    shape.angle = s.coneAngle;
    SizeModule& size = modules.sizeModule;
    size.SetEnabled(true);
    size.curve.Reset(MinMaxCurveState::Curve, 1.0f);
    // Both slopes equal that of the line between the keys, 0.2 - 1 = -0.8, which makes the curve
    // straight: half way through its life a particle has 0.6 of its size.
    Keyframe shrink[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, s.sizeAtEnd)};
    for (Keyframe& key : shrink)
        key.inSlope = key.outSlope = s.sizeAtEnd - 1.0f;
    size.curve.EditMaxCurve().Assign(shrink, 2);
    // Must follow Assign, since the optimised curves are built from the keys; the result records
    // whether they can be used.
    size.curve.SetPolynomialValid(size.curve.RebuildOptimizedCurves());

    // White all along, the alpha falling from 1 to 0: the particles fade out.
    ColorModule& colour = modules.colorModule;
    colour.SetEnabled(true);
    colour.gradient.Reset(MinMaxGradientState::Gradient);
    const GradientColorKey white[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    // Each key is an alpha followed by its time.
    const GradientAlphaKey fade[2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    colour.gradient.EnsureMaxGradient().SetColorKeys(white, 2);
    colour.gradient.EnsureMaxGradient().SetAlphaKeys(fade, 2);

    ForceModule& force = modules.forceModule;
    force.SetEnabled(true);
    // The effect is turned on its side, so its own y axis is not vertical; world space makes this
    // force pull straight down. Even a particle sent up at 4 m/s stops rising after 4 / 3 = 1.33
    // s, within the shortest life of 1.5 s.
    force.inWorldSpace = true;
    force.y.Reset(MinMaxCurveState::Constant, s.forceY);

    VelocityModule& velocity = modules.velocityModule;
    velocity.SetEnabled(true);
    // The system's z axis is the one AddTo turns upwards. At 1 radian a second, the longest life
    // of 2.5 s covers about 143 degrees.
    velocity.orbitalZ.Reset(MinMaxCurveState::Constant, s.orbitAboutUp);

    // The default spin: an eighth of a turn a second.
    modules.rotationModule.SetEnabled(true);
    // Called after the last module is written, so that it sees the whole set of values.
    system.CheckConsistency();
    // The next play restarts the timeline, with the table's seed.
    system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    system.Play();
}

GameObject& AddTo(GameObject& zone, Material* material)
{
    // The null entry ends the list.
    static const char* const kComponents[] = {"ParticleSystem", nullptr};
    // Made inactive and parented first: below the zone it wakes only when the zone does.
    GameObject& effect = CreateGameObjectWithComponents(kObjectName, false, 0, kComponents);
    Transform& transform = *effect.QueryTransform();
    transform.SetParent(zone.QueryTransform(), Transform::SetParentMode::LocalValuesStay);
    transform.SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    // A quarter turn about x takes the system's z axis, along which the cone opens, to the world's y.
    constexpr float kHalfSqrt2 = 0.70710678f;
    // Half of -90 degrees has sine -0.7071 and cosine 0.7071, the x and w given here; the rotation
    // takes (0,0,1) to (0,1,0).
    transform.SetLocalRotation(Quaternionf(-kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2));
    // Has to come before Configure, whose final Play does nothing on an inactive object.
    effect.SetActive(true);
    Configure(*effect.QueryComponent<ParticleSystem>());
    if (ParticleSystemRenderer* renderer = effect.QueryComponent<ParticleSystemRenderer>())
    {
        renderer->SetRenderMode(ParticleRenderMode::Billboard);
        renderer->SetRenderAlignment(ParticleRenderAlignment::View);
        renderer->SetSortMode(ParticleSortMode::ByDistance);
        // Without a material, the renderer's own setting is left untouched.
        if (material != nullptr)
            renderer->SetParticleMaterial(PPtr<Material>(material->GetInstanceID()));
    }
    return effect;
}
} // namespace ArrivalEffect
