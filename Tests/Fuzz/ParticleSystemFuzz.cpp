// The particle system component as stored data: its main settings and its 22 modules read through the
// converting reader (with a stored type tree from outside) and through the streamed reader on the same
// bytes. Checks that nothing crashes, hangs or reads outside the data, and that the settings, the
// sub-emitter entries, the inherited velocity, the by-speed ranges, the velocity limits, the collision
// settings and the initial module's start values stay in their ranges and the emission module's burst
// count within its table whatever was stored.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>

namespace ParticleSystemFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

// The noise module's and the external forces' stored settings within their ranges.
void CheckNoiseAndForces(const ParticleSystemModules& modules)
{
    const NoiseModule& noise = modules.noiseModule;
    FUZZ_CHECK(noise.octaves >= 1 && noise.octaves <= NoiseModule::kMaxOctaves);
    FUZZ_CHECK(noise.quality >= 0 && noise.quality <= static_cast<int32_t>(NoiseQuality::High));
    FUZZ_CHECK(!(noise.frequency < NoiseModule::kMinFrequency) && !(noise.frequency > NoiseModule::kMaxFrequency));
    FUZZ_CHECK(!(noise.octaveScale < 1.0f) && !(noise.octaveScale > NoiseModule::kMaxOctaveScale));
    FUZZ_CHECK(!(noise.octaveMultiplier < 0.0f) && !(noise.octaveMultiplier > 1.0f));
    for (const MinMaxCurve* curve : {&noise.strength, &noise.strengthY, &noise.strengthZ, &noise.scrollSpeed, &noise.remap})
        FUZZ_CHECK(!(curve->GetScalar() < -kMaxCurveMagnitude) && !(curve->GetScalar() > kMaxCurveMagnitude));
    const ExternalForcesModule& forces = modules.externalForcesModule;
    FUZZ_CHECK(forces.influenceFilter >= 0 &&
               forces.influenceFilter <= static_cast<int32_t>(ExternalForcesInfluence::LayerMaskAndList));
}

void Check(ParticleSystem& system)
{
    const ParticleSystemReadOnlyState& settings = system.GetSettings();
    FUZZ_CHECK(!(settings.lengthInSec < ParticleSystemReadOnlyState::kMinLength));
    FUZZ_CHECK(settings.cullingMode >= 0 && settings.cullingMode <= ParticleSystemReadOnlyState::kMaxCullingMode);
    FUZZ_CHECK(settings.ringBufferMode >= 0 &&
               settings.ringBufferMode <= ParticleSystemReadOnlyState::kMaxRingBufferMode);
    const ParticleSystemEmissionData& emission = system.GetEmission();
    FUZZ_CHECK(emission.burstCount >= 0 && emission.burstCount <= ParticleSystemEmissionData::kMaxBursts);
    for (const SubEmitterData& entry : system.GetModules().subModule.subEmitters)
    {
        FUZZ_CHECK(entry.type >= 0 && entry.type <= SubEmitterData::kMaxType);
        FUZZ_CHECK(!(entry.emitProbability < 0.0f) && !(entry.emitProbability > 1.0f));
    }
    const MinMaxCurve& inherit = system.GetModules().inheritVelocityModule.curve;
    FUZZ_CHECK(!(inherit.GetScalar() < -kMaxCurveMagnitude) && !(inherit.GetScalar() > kMaxCurveMagnitude));
    const ParticleSystemModules& modules = system.GetModules();
    FUZZ_CHECK(!(modules.rotationBySpeedModule.range.x < 0.0f) && !(modules.rotationBySpeedModule.range.y < 0.0f));
    FUZZ_CHECK(!(modules.colorBySpeedModule.range.x < 0.0f) && !(modules.colorBySpeedModule.range.y < 0.0f));
    const ClampVelocityModule& limit = modules.clampVelocityModule;
    FUZZ_CHECK(!(limit.dampen < 0.0f) && !(limit.dampen > 1.0f));
    FUZZ_CHECK(!(limit.drag.GetScalar() < 0.0f) && !(limit.drag.GetScalar() > kMaxCurveMagnitude));
    for (const MinMaxCurve* curve : {&limit.x, &limit.y, &limit.z, &limit.magnitude})
        FUZZ_CHECK(!(curve->GetScalar() < 0.0f) && !(curve->GetMinScalar() < 0.0f));
    const CollisionModule& collision = modules.collisionModule;
    FUZZ_CHECK(collision.type == 0 || collision.type == 1);
    FUZZ_CHECK(collision.collisionMode == 0 || collision.collisionMode == 1);
    FUZZ_CHECK(collision.quality >= 0 && collision.quality <= static_cast<int32_t>(ParticleCollisionQuality::Low));
    FUZZ_CHECK(collision.maxCollisionShapes >= 0);
    FUZZ_CHECK(!(collision.radiusScale < kMinPositiveSetting) && !(collision.voxelSize < kMinPositiveSetting));
    FUZZ_CHECK(!(collision.bounce.GetScalar() < 0.0f) && !(collision.bounce.GetScalar() > CollisionModule::kMaxBounce));
    for (const MinMaxCurve* curve : {&collision.dampen, &collision.energyLossOnCollision})
        FUZZ_CHECK(!(curve->GetScalar() < 0.0f) && !(curve->GetScalar() > 1.0f) && !(curve->GetMinScalar() < 0.0f));
    const InitialModule& initial = modules.initialModule;
    FUZZ_CHECK(initial.GetEnabled());
    FUZZ_CHECK(!(initial.startLifetime.GetScalar() < kMinPositiveSetting));
    FUZZ_CHECK(!(initial.startLifetime.GetMinScalar() < kMinPositiveSetting));
    FUZZ_CHECK(!(initial.randomizeRotationDirection < 0.0f) && !(initial.randomizeRotationDirection > 1.0f));
    FUZZ_CHECK(initial.maxNumParticles >= 0);
    FUZZ_CHECK(!(initial.gravityModifier.GetScalar() < -kMaxCurveMagnitude) &&
               !(initial.gravityModifier.GetScalar() > kMaxCurveMagnitude));
    CheckNoiseAndForces(modules);
    ParticleSystemEmissionState state;
    uint32_t rate = 0;
    emission.EmitOverTime(state, rate, 0.0f, 0.5f, settings.lengthInSec);
}
} // namespace ParticleSystemFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ParticleSystemFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<ParticleSystem>(data, size, [](ParticleSystem& object) { Check(object); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <algorithm>

int main(int argc, char** argv)
{
    using namespace ParticleSystemFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    ParticleSystem* system = Object::Produce<ParticleSystem>();
    system->EditSettings().cullingMode = static_cast<int32_t>(ParticleSystemCullingMode::AlwaysSimulate);
    system->GetModules().sizeModule.SetEnabled(true);
    system->GetEmission().burstCount = 2;
    system->GetModules().initialModule.startLifetime.Reset(MinMaxCurveState::TwoConstants, 3.0f);
    system->GetModules().initialModule.gravityModifier.Reset(MinMaxCurveState::Curve, 0.5f);
    system->GetModules().initialModule.size3D = true;
    system->GetModules().collisionModule.SetEnabled(true);
    system->GetModules().collisionModule.bounce.Reset(MinMaxCurveState::TwoConstants, 0.5f);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*system, tree, stored);
    bool ok = WriteSeed(folder, "seed-system", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    // The always-enabled initial module stored off: its bytes stand whole among the system's (it starts
    // at a multiple of 4, as alone), the first of them its flag.
    dynamic_array<uint8_t> module(kMemTest);
    {
        StreamedBinaryWrite write(0);
        MemoryCacheWriter sink(module);
        write.GetCachedWriter().InitWrite(sink);
        system->GetModules().initialModule.Transfer(write);
        write.GetCachedWriter().CompleteWriting();
    }
    Bytes initialOff = stored;
    const auto at = std::search(initialOff.begin(), initialOff.end(), module.begin(), module.end());
    ok = at != initialOff.end() && ok;
    if (at != initialOff.end())
    {
        *at = 0;
        ok = WriteSeed(folder, "seed-initial-module-stored-off", MakeSeed(tree, initialOff)) && ok;
    }
    DestroySingleObject(system);
    return ok ? 0 : 1;
}
#endif
