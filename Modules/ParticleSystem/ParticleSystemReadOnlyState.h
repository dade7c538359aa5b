#pragma once
// The main settings of a particle system: cycle length, speed, seed, looping and start behaviour,
// simulation space and scaling, ring-buffer use and the start delay. Every field is kept in its range
// after each transfer, in every backend and direction. Stored inline in the component's node. Main
// thread; the update job reads it while no script writes it.
#include "Modules/ParticleSystem/IParticleSystemProperties.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/Math/Vector2f.h"

#include <algorithm>
#include <cstdint>


enum class ParticleSystemStopAction : int32_t
{
    None = 0,
    Disable = 1,
    Destroy = 2,
    Callback = 3,
};

enum class ParticleSystemSimulationSpace : int32_t
{
    Local = 0,
    World = 1,
    Custom = 2,
};

enum class ParticleSystemScalingMode : int32_t
{
    Hierarchy = 0,
    Local = 1,
    Shape = 2,
};

// What a full buffer does with new particles: refuse them, or replace the oldest (paused, or
// looping over the loop range) once maxNumParticles are alive.
enum class ParticleSystemRingBufferMode : int32_t
{
    Disabled = 0,
    PauseUntilReplaced = 1,
    LoopUntilReplaced = 2,
};

struct ParticleSystemReadOnlyState : IParticleSystemProperties
{
    static constexpr float kMinLength = 0.05f;
    static constexpr float kMaxLength = 100000.0f;
    static constexpr float kMaxSimulationSpeed = 100.0f;
    static constexpr int32_t kMaxStopAction = 3;
    static constexpr int32_t kMaxCullingMode = 3;
    static constexpr int32_t kMaxSimulationSpace = 2;
    static constexpr int32_t kMaxScalingMode = 2;
    static constexpr int32_t kMaxRingBufferMode = 2;

    explicit ParticleSystemReadOnlyState(MemLabelId label = kMemParticles);

    MinMaxCurve startDelay;
    float lengthInSec = 5.0f;
    float simulationSpeed = 1.0f;
    uint32_t randomSeed = 0;
    bool autoRandomSeed = true;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    bool useRigidbodyForVelocity = true;
    int32_t stopAction = static_cast<int32_t>(ParticleSystemStopAction::None);
    int32_t cullingMode = 0;
    int32_t moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::Local);
    int32_t scalingMode = static_cast<int32_t>(ParticleSystemScalingMode::Local);
    PPtr<Transform> moveWithCustomTransform;
    int32_t ringBufferMode = 0;
    Vector2f ringBufferLoopRange{0.0f, 1.0f};

    // Every default except moveWithCustomTransform, which stays.
    void Reset() override;
    // Prewarm needs looping; a prewarmed loop starts at once.
    void CheckConsistency();

    // The inline form (the caller's node holds the component's version): every field clamped right
    // after its transfer; with autoRandomSeed the stored seed is 0 and a read one is dropped.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void ClampStartDelay();
    template <class TransferFunction, class T> static bool ReadOld(TransferFunction& transfer, T& value, const char* name);
};

template <class TransferFunction, class T>
bool ParticleSystemReadOnlyState::ReadOld(TransferFunction& transfer, T& value, const char* name)
{
    transfer.Transfer(value, name);
    if constexpr (TransferFunction::IsSafeReading())
        return transfer.DidReadLastField();
    return false;
}

template <class TransferFunction> void ParticleSystemReadOnlyState::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(lengthInSec, "lengthInSec");
    lengthInSec = std::clamp(lengthInSec, kMinLength, kMaxLength);
    transfer.Transfer(simulationSpeed, "simulationSpeed");
    simulationSpeed = std::clamp(simulationSpeed, 0.0f, kMaxSimulationSpeed);
    transfer.Transfer(stopAction, "stopAction");
    stopAction = std::clamp(stopAction, 0, kMaxStopAction);
    transfer.Transfer(cullingMode, "cullingMode");
    cullingMode = std::clamp(cullingMode, 0, kMaxCullingMode);
    transfer.Transfer(ringBufferMode, "ringBufferMode");
    ringBufferMode = std::clamp(ringBufferMode, 0, kMaxRingBufferMode);
    transfer.Transfer(ringBufferLoopRange, "ringBufferLoopRange");
    ringBufferLoopRange.x = std::clamp(ringBufferLoopRange.x, 0.0f, 1.0f);
    ringBufferLoopRange.y = std::clamp(ringBufferLoopRange.y, 0.0f, 1.0f);
    transfer.Transfer(looping, "looping");
    transfer.Transfer(prewarm, "prewarm");
    transfer.Transfer(playOnAwake, "playOnAwake");
    transfer.Transfer(useUnscaledTime, "useUnscaledTime");
    transfer.Transfer(autoRandomSeed, "autoRandomSeed");
    transfer.Transfer(useRigidbodyForVelocity, "useRigidbodyForVelocity");
    transfer.Align();
    float oldDelay = 0.0f;
    if (transfer.IsVersionAtMost(1))
    {
        if (ReadOld(transfer, oldDelay, "startDelay"))
            startDelay.Reset(MinMaxCurveState::Constant, oldDelay);
    }
    else
    {
        transfer.Transfer(startDelay, "startDelay");
    }
    ClampStartDelay();
    transfer.Align();
    bool oldMoveWithTransform = false;
    if (transfer.IsVersionAtMost(4))
    {
        if (ReadOld(transfer, oldMoveWithTransform, "moveWithTransform"))
            moveWithTransform = static_cast<int32_t>(oldMoveWithTransform ? ParticleSystemSimulationSpace::Local
                                                                          : ParticleSystemSimulationSpace::World);
    }
    else
    {
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    }
    moveWithTransform = std::clamp(moveWithTransform, 0, kMaxSimulationSpace);
    transfer.Align();
    transfer.Transfer(moveWithCustomTransform, "moveWithCustomTransform");
    if (transfer.IsVersionAtMost(1))
        scalingMode = static_cast<int32_t>(ParticleSystemScalingMode::Shape);
    else
        transfer.Transfer(scalingMode, "scalingMode");
    scalingMode = std::clamp(scalingMode, 0, kMaxScalingMode);
    if (transfer.IsVersionAtMost(3))
    {
        int32_t seed = static_cast<int32_t>(randomSeed);
        if (ReadOld(transfer, seed, "randomSeed"))
        {
            randomSeed = static_cast<uint32_t>(seed);
            autoRandomSeed = seed == 0;
        }
    }
    else if (autoRandomSeed)
    {
        // The seed is drawn at each play: nothing of it is stored or taken from data.
        int32_t scratch = 0;
        transfer.Transfer(scratch, "randomSeed");
    }
    else
    {
        int32_t seed = static_cast<int32_t>(randomSeed);
        transfer.Transfer(seed, "randomSeed");
        randomSeed = static_cast<uint32_t>(seed);
    }
}
