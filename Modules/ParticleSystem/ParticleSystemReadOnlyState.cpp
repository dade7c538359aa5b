/*
 * Sets the main settings to their defaults and keeps the ones that depend on each other in
 * agreement.
 */
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"

ParticleSystemReadOnlyState::ParticleSystemReadOnlyState(MemLabelId label) : startDelay(label)
{
    Reset();
}

void ParticleSystemReadOnlyState::Reset()
{
    startDelay.Reset(MinMaxCurveState::Constant, 0.0f);
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    randomSeed = 0;
    autoRandomSeed = true;
    looping = true;
    prewarm = false;
    playOnAwake = true;
    useUnscaledTime = false;
    useRigidbodyForVelocity = true;
    stopAction = static_cast<int32_t>(ParticleSystemStopAction::None);
    cullingMode = 0;
    moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::Local);
    scalingMode = static_cast<int32_t>(ParticleSystemScalingMode::Local);
    ringBufferMode = 0;
    ringBufferLoopRange = Vector2f(0.0f, 1.0f);
}

void ParticleSystemReadOnlyState::CheckConsistency()
{
    // A system that does not loop keeps its delay and loses prewarm; a prewarmed loop with a delay
    // of 2 gets 0.
    if (!looping)
        prewarm = false;
    else if (prewarm)
        startDelay.Reset(MinMaxCurveState::Constant, 0.0f);
}

void ParticleSystemReadOnlyState::ClampStartDelay()
{
    if (startDelay.GetScalar() < 0.0f)
        startDelay.SetScalar(0.0f);
    if (startDelay.GetMinScalar() < 0.0f)
        startDelay.SetMinScalar(0.0f);
    // The curves are rebuilt after both clamps, so that they and the validity flag match the final
    // scalars.
    startDelay.SetPolynomialValid(startDelay.RebuildOptimizedCurves());
}
