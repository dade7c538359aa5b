#pragma once
// What every particle module shares: the module base with its `enabled` flag, the per-particle
// random number, and the four-particle MinMaxCurve kernels the modules evaluate their settings with.
// A module belongs to its system's module block; the system's update job reads it while no script
// or transfer writes it (the main thread waits for the job first).
#include "Modules/ParticleSystem/IParticleSystemProperties.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MinMaxAABB.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

class ParticleSystemModule : public IParticleSystemProperties
{
public:
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    // The module field's first child: "enabled", one byte, then alignment to 4.
    template <class TransferFunction> void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "enabled");
        transfer.Align();
    }

    // Told of every module the moment its shared part is built (still disabled, before its reset) and the moment
    // it is torn down (tools and tests); none by default.
    using LifetimeObserver = void (*)(const ParticleSystemModule& module, bool built);
    static void SetLifetimeObserver(LifetimeObserver observer);

    ~ParticleSystemModule() override;

protected:
    // Disabled: each module's reset sets its own flag.
    ParticleSystemModule();
    ParticleSystemModule(const ParticleSystemModule& other);
    ParticleSystemModule& operator=(const ParticleSystemModule&) = default;

private:
    bool m_Enabled;
};

// The random number in [0, 1] a module draws for one particle and one use: the first float of a
// generator seeded with seed + perUseConstant, so the same use gives the same number for the
// particle's whole life, and one constant used by two modules gives both the same number.
// The full 32-bit generator output behind it (draws that pick one of n by modulo).
inline uint32_t ParticleRandomBits(uint32_t seed, uint32_t perUseConstant)
{
    const uint32_t x = seed + perUseConstant;
    // The generator's fourth word after seeding with x, in one step.
    const uint32_t w = x * 1790253981u + 1900727103u;
    const uint32_t t = x ^ (x << 11);
    return w ^ (w >> 19) ^ t ^ (t >> 8);
}

inline float ParticleRandom01(uint32_t seed, uint32_t perUseConstant)
{
    static constexpr float kScale = std::bit_cast<float>(0x34000001u);
    return static_cast<float>(ParticleRandomBits(seed, perUseConstant) & 0x7FFFFFu) * kScale;
}

// The kernels a MinMaxCurve is evaluated with, one per case; chosen once per call.
enum class MinMaxCurveKernel : int32_t
{
    Constant = 0,
    TwoConstants = 1,
    Curve = 2,          // through the polynomial form
    TwoCurves = 3,      // through both polynomial forms
    KeyframeCurves = 4, // a curve mode whose polynomial form is not valid
};

MinMaxCurveKernel SelectMinMaxCurveKernel(const MinMaxCurve& curve);

// out[i] = the value at times[i] with random factor randoms[i], for i in [0, count); count is
// rounded up to a multiple of 4, so the arrays must hold the three slots past it. keyframes takes
// the keyframe curves in a curve mode even when the polynomial form is valid (settings whose curves
// are evaluated as a group, some of them without a valid form).
void EvaluateMinMaxCurve4(const MinMaxCurve& curve, const float* times, const float* randoms, float* out, size_t count,
                          bool keyframes = false);
// The same through a kernel chosen for a group of settings (by the first of them): a curve kernel on
// a setting in a constant mode, which has no curve to read, gives its constant scalar.
void EvaluateMinMaxCurve4As(MinMaxCurveKernel kernel, const MinMaxCurve& curve, const float* times,
                            const float* randoms, float* out, size_t count);

struct ParticleSystemParticles;

// |velocity + animated velocity| of particle i, as x^2 + (y^2 + z^2) times its refined reciprocal
// square root (0 at rest): the speed the by-speed modules map into their range.
float ParticleSpeed(const ParticleSystemParticles& particles, size_t i);

// The size arrays a module reads: the current sizes when the buffer keeps them, else the start
// sizes; y and z only with three-axis sizes (null otherwise).
void GetParticleSizeArrays(const ParticleSystemParticles& particles, const float* sizes[3]);
// One size of particle i: its x size, or with three-axis sizes the square root of x y (billboards)
// or the cube root of x y z (meshes).
float CombinedParticleSize(const float* const sizes[3], size_t i, bool threeAxes, bool meshes);

// clamp(offset + speed * scale, 0, 1) with (scale, offset) from CalculateInverseLerpParams.
inline float MapSpeedToUnit(float speed, std::pair<float, float> scaleOffset)
{
    return std::clamp(scaleOffset.second + speed * scaleOffset.first, 0.0f, 1.0f);
}

// out[i] = the integral of the value over normalized time from 0 to times[i], with random factor
// randoms[i]: the angle or displacement a setting turns or moves a particle through over its age (in
// lifetimes). Curves through their integrated two-segment form when valid, else through the
// integrated eight-segment form of the keyframe curves (always with keyframes). Same padding as
// EvaluateMinMaxCurve4.
void EvaluateMinMaxCurveIntegral4(const MinMaxCurve& curve, const float* times, const float* randoms, float* out,
                                  size_t count, bool keyframes = false);

// The 3x3 matrix taking a value given in world space (valuesInWorld) or in the system's local space
// into the simulation space: local-to-world when only the simulation is in world space, world-to-local
// with its columns scaled by the emitter scale when only the values are, the emitter scale on the
// diagonal when both are, else identity.
Matrix3x3f GetSpaceConversionMatrix(bool simulationInWorld, bool valuesInWorld, const Matrix4x4f& localToWorld,
                                    const Matrix4x4f& worldToLocal, const Vector3f& emitterScale);

// The box around the eight corners of box turned by matrix, its translation left out: the bounds of
// a displacement given in another space.
MinMaxAABB TransformAABBByCornersWithoutTranslation(const MinMaxAABB& box, const Matrix4x4f& matrix);

// --- clamped transfers: the value is clamped right after it is read, and after it is written, so the
// live value follows the stored one in every backend ---

inline constexpr float kMinPositiveSetting = 0.0001f;
inline constexpr float kMaxCurveMagnitude = 100000.0f;
inline constexpr float kMaxCurveAngle = 1745.3292f; // 100000 degrees in radians

template <class TransferFunction> void TransferNonNegative(TransferFunction& transfer, int32_t& value, const char* name)
{
    transfer.Transfer(value, name);
    value = std::max(value, 0);
}

template <class TransferFunction> void TransferPositive(TransferFunction& transfer, float& value, const char* name)
{
    transfer.Transfer(value, name);
    if (value < kMinPositiveSetting)
        value = kMinPositiveSetting;
}

template <class TransferFunction> void TransferUnitInterval(TransferFunction& transfer, float& value, const char* name)
{
    transfer.Transfer(value, name);
    value = std::clamp(value, 0.0f, 1.0f);
}

// Rates (frame rates, cycles, noise frequencies) kept in [0.0001, 100000].
template <class TransferFunction> void TransferRateClamped(TransferFunction& transfer, float& value, const char* name)
{
    transfer.Transfer(value, name);
    value = std::clamp(value, kMinPositiveSetting, kMaxCurveMagnitude);
}

// Counts (tiles, ribbons) of at least 1: any value below 2 becomes 1.
template <class TransferFunction> void TransferCountClamped(TransferFunction& transfer, int32_t& value, const char* name)
{
    transfer.Transfer(value, name);
    if (value < 2)
        value = 1;
}

// An enum stored as a 32-bit int and kept in [0, maxValue].
template <class TransferFunction, class Enum>
void TransferClampedEnum(TransferFunction& transfer, Enum& value, const char* name, int32_t maxValue)
{
    auto stored = static_cast<int32_t>(value);
    transfer.Transfer(stored, name);
    value = static_cast<Enum>(std::clamp(stored, 0, maxValue));
}

// The ranges a curve setting's two constants are kept in.
enum class MinMaxCurveClamp : int32_t
{
    Magnitude = 0,       // [0, 100000]
    SignedMagnitude = 1, // [-100000, 100000]
    Angle = 2,           // [-1745.3292, 1745.3292]
    NonNegative = 3,     // [0, infinity)
    Lifetime = 4,        // [0.0001, infinity)
    UnitInterval = 5,    // [0, 1]
};

// scalar clamped (the polynomial form rebuilt with it), then minScalar; NaN stays.
void ClampMinMaxCurve(MinMaxCurve& curve, MinMaxCurveClamp clamp);

template <class TransferFunction>
void TransferClamped(TransferFunction& transfer, MinMaxCurve& curve, const char* name, MinMaxCurveClamp clamp)
{
    transfer.Transfer(curve, name);
    ClampMinMaxCurve(curve, clamp);
}
