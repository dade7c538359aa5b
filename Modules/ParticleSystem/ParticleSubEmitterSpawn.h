#pragma once
// What a parent particle hands to one sub-emitter when it is born (over its life), collides, dies,
// enters a trigger or a script asks: the time window the emission covers, the values the child's
// new particles inherit, and the spawn request the child's emission receives. Built and consumed
// inside the parent's update job (or on the main thread for script requests).
#include "Modules/ParticleSystem/ParticleSystemEmission.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>
#include <limits>

// The bits of a sub-emitter entry's properties word.
namespace SubEmitterInherit
{
constexpr int32_t kColor = 1;
constexpr int32_t kSize = 2;
constexpr int32_t kRotation = 4;
constexpr int32_t kLifetime = 8;
constexpr int32_t kDuration = 16;
} // namespace SubEmitterInherit

// The seconds [start, end] since the event's origin the emission covers, the parent's normalized
// time (eventTime before the window, durationValue at its end) and the length of the child's cycle
// (the largest float for a looping birth child, 0 for one-off events).
struct SubEmitterWindow
{
    float start = 0.0f;
    float end = 0.0f;
    float eventTime = 1.0f;
    float durationValue = 1.0f;
    float length = 0.0f;
};

// What the child's new particles take from the parent particle; the defaults inherit nothing.
struct SubEmitterInheritedValues
{
    ColorRGBA32 color{255, 255, 255, 255};
    Vector3f size{1.0f, 1.0f, 1.0f};
    Vector3f rotation{0.0f, 0.0f, 0.0f};
    Vector3f axisOfRotation{0.0f, 0.0f, 1.0f};
    float lifetime = 1.0f;
    float duration = std::numeric_limits<float>::infinity();
    uint32_t randomSeed = 0;
};

// One emission into a sub-emitter: count particles (rateCount of them by rate, spread over the
// window by the emission state's carry) at the parent's world position, with its world velocity.
struct ParticleSpawnRequest
{
    ParticleSystemEmissionState* emission = nullptr;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f velocity{0.0f, 0.0f, 0.0f};
    SubEmitterInheritedValues inherited;
    uint32_t count = 0;
    uint32_t rateCount = 0;
    float windowLength = 0.0f;
    float eventTime = 0.0f;
    float durationValue = 0.0f;
    float catchUpTime = 0.0f; // the parent's time debt still to simulate after this emission
};

// The pair of 3x3 matrices between a module's space and the simulation space: when exactly one of
// first and second holds, out and outInverse are a's and b's rotation-and-scale parts (b's and a's
// when second holds) and true is returned; otherwise both are identity.
bool GetSpaceConversionPair(Matrix3x3f& out, Matrix3x3f& outInverse, bool first, bool second, const Matrix4x4f& a,
                            const Matrix4x4f& b);
// The same with the translation: whole affine matrices.
bool GetSpaceConversionPairWithTranslation(Matrix4x4f& out, Matrix4x4f& outInverse, bool first, bool second,
                                           const Matrix4x4f& a, const Matrix4x4f& b);
