#pragma once
// The run-time state of one particle system: play state, cycle time and loops, start delay, cached
// emitter transform, bounds, and the emission bookkeeping. Owned by the component beside its main
// settings and never stored: every load starts from these defaults. Main thread, and the system's
// update job while it runs.
#include "Modules/ParticleSystem/ParticleSystemEmission.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

enum class ParticleSystemPlayState : int32_t
{
    Stopped = 0,
    Playing = 1,
    Paused = 2,
};

struct ParticleSystemState
{
    explicit ParticleSystemState(MemLabelId label = kMemParticles);

    float accumulatedTime = 0.0f;
    float delayRemaining = 0.0f;
    ParticleSystemPlayState playState = ParticleSystemPlayState::Stopped;
    bool needRestart = true;
    bool stopEmitting = false;
    uint64_t collisionQueryBudget = 0;
    bool isSubEmitter = false;
    bool proceduralSupported = true;  // until the support test runs
    bool externallyModified = false;
    bool forceTransformUpdate = false;
    bool keep3DRotation = false;
    bool keep3DSize = false;
    bool culled = false;
    bool firstUpdate = true;
    double cullTime = 0.0;
    double stopTime = 0.0;
    int32_t loopCount = 0;  // completed cycles of a looping system
    Matrix4x4f localToWorld = Matrix4x4f::Identity;
    Quaternionf emitterRotation = Quaternionf::Identity();
    Matrix4x4f simulationMatrix = Matrix4x4f::Identity;
    Matrix4x4f worldToLocal = Matrix4x4f::Identity;
    Matrix3x3f localRotationMatrix;
    Vector3f previousEmitterPosition{0.0f, 0.0f, 0.0f};
    Vector3f emitterVelocity{0.0f, 0.0f, 0.0f};
    Vector3f shapeScale{1.0f, 1.0f, 1.0f};
    Vector3f emitterScale{1.0f, 1.0f, 1.0f};
    bool hasRigidbodyVelocity = false;
    Vector3f rigidbodyVelocity{0.0f, 0.0f, 0.0f};
    Vector3f rigidbodyAngularVelocity{0.0f, 0.0f, 0.0f};
    Vector3f rigidbodyCenterOfMass{0.0f, 0.0f, 0.0f};
    Vector3f boundsMin{0.0f, 0.0f, 0.0f};
    Vector3f boundsMax{0.0f, 0.0f, 0.0f};
    float maxExternalSize = 0.0f;
    float time = 0.0f;
    int32_t ringBufferIndex = 0;
    dynamic_array<uint8_t> pendingEmissions;
    ParticleSystemEmissionState emissionState;
    dynamic_array<uint8_t> collisionQueryData;

    // time += dt; a looping system wraps by whole cycles and counts them, another stops at the end.
    void AdvanceTime(const ParticleSystemReadOnlyState& settings, float dt);

    // Never stored: every backend passes over it.
    template <class TransferFunction> void Transfer(TransferFunction&) {}
};
