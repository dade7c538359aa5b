#pragma once
// InitialModule: the start values of new particles (lifetime, speed, colour, size, rotation), the
// rotation-direction randomisation, the particle limit and the gravity modifier; always enabled.
// One instance in every system's module block. Start, StartProcedural and Update run inside the
// system's update job and write only that system's particles and this module's emission generator;
// settings are written on the main thread while no job runs.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Random/RandLanes.h"
#include "Runtime/Math/Vector3f.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

// What a parent particle hands to its sub-emitter's new particles; the defaults change nothing.
struct InitialModuleEmissionOverrides
{
    ColorRGBA32 tint{255, 255, 255, 255};
    Vector3f sizeMultiplier{1.0f, 1.0f, 1.0f};
    Vector3f rotationOffset{0.0f, 0.0f, 0.0f}; // radians, x, y, z
    Vector3f axis{0.0f, 0.0f, 1.0f};
    float lifetimeMultiplier = 1.0f;
    // +infinity: each particle's own emission time.
    float fixedEmissionTime = std::numeric_limits<float>::infinity();
    int32_t ribbonGroup = 0;
};

// One emission of the closed-form path: when it happened in the cycle and how its particles are
// spread behind it.
struct ParticleProceduralEmission
{
    float time = 0.0f;       // seconds into the cycle
    float timeOffset = 0.0f; // seconds the emission lies behind now
    float firstParticleOffset = 0.0f;
    float interval = 0.0f; // seconds between neighbouring particles
    uint32_t particleCount = 0;
    uint32_t validCount = 0;
};

// A particle as script code hands it over for emission with explicit values: 32 four-byte words
// (position 0-2, velocity 3-5, axis of rotation 12-14, rotation x, y, z 15-17, angular velocity
// 18-20, start size 21-23, colour 24, random seed 25, remaining and start lifetime 26 and 27, mesh
// index 28).
struct ParticleExplicitRecord
{
    static constexpr int kWordCount = 32;
    uint32_t words[kWordCount] = {};

    float GetFloat(int word) const { return std::bit_cast<float>(words[word]); }
    void SetFloat(int word, float value) { words[word] = std::bit_cast<uint32_t>(value); }
    // |velocity + animated velocity| (words 3-5 and 6-8) with a true square root: the speed the
    // single-particle queries of the by-speed modules map.
    float Speed() const
    {
        float squared = 0.0f;
        for (int c = 0; c < 3; ++c)
        {
            const float v = GetFloat(3 + c) + GetFloat(6 + c);
            squared += v * v;
        }
        return std::sqrt(squared);
    }
};

// The words of ParticleExplicitRecord, in the order of the script's particle fields.
namespace ParticleRecordWord
{
constexpr int kPosition = 0;
constexpr int kVelocity = 3;
constexpr int kAnimatedVelocity = 6;
constexpr int kInitialVelocity = 9;
constexpr int kAxisOfRotation = 12;
constexpr int kRotation = 15;
constexpr int kAngularVelocity = 18;
constexpr int kStartSize = 21;
constexpr int kColor = 24;
constexpr int kRandomSeed = 25;
constexpr int kRemainingLifetime = 26;
constexpr int kStartLifetime = 27;
constexpr int kMeshIndex = 28;
constexpr int kEmitAccumulator = 29;
constexpr int kFlags = 31;
} // namespace ParticleRecordWord

// Bits of the record's flags word.
namespace ParticleRecordFlags
{
constexpr uint32_t kSize3D = 1u << 0;
constexpr uint32_t kRotation3D = 1u << 1;
constexpr uint32_t kMeshIndex = 1u << 2;
} // namespace ParticleRecordFlags

// The values a caller of explicit emission supplies itself (bits of StartExplicit's flags).
namespace ParticleExplicitValues
{
constexpr uint32_t kPosition = 1u << 0;
constexpr uint32_t kVelocity = 1u << 1;
constexpr uint32_t kAxisOfRotation = 1u << 2;
constexpr uint32_t kRotation = 1u << 3;
constexpr uint32_t kAngularVelocity = 1u << 4;
constexpr uint32_t kStartSize = 1u << 5;
constexpr uint32_t kColor = 1u << 6;
constexpr uint32_t kRandomSeed = 1u << 7;
constexpr uint32_t kRemainingLifetime = 1u << 8;
constexpr uint32_t kStartLifetime = 1u << 9;
constexpr uint32_t kMeshIndex = 1u << 10;
} // namespace ParticleExplicitValues

// The per-use constants of the particle random numbers this module and the component draw.
namespace InitialModuleRandom
{
constexpr uint32_t kRotationDirection = 0xFF2BB1A4u;
constexpr uint32_t kGravityModifier = 0xE2B7C3C3u;
constexpr uint32_t kStartSpeed = 0x96AA4DE3u; // 2527743459
} // namespace InitialModuleRandom

// A particle's rotation direction, the same for its start rotation and every rotation module: +1
// when its random number is above randomizeRotationDirection, else -1.
inline float ParticleRotationDirectionSign(uint32_t seed, float randomizeRotationDirection)
{
    return ParticleRandom01(seed, InitialModuleRandom::kRotationDirection) > randomizeRotationDirection ? 1.0f : -1.0f;
}

class InitialModule final : public ParticleSystemModule
{
public:
    static constexpr float kMinLifetime = 0.00001f;
    static constexpr float kMinProceduralLifetime = 0.000001f;
    static constexpr float kDefaultGravity = -9.81f;

    explicit InitialModule(MemLabelId label);

    // The defaults of every setting and the overrides; the emission generator is kept.
    void Reset() override;

    // Version 3. "enabled" is forced on before it is read or written. Version 1 kept the share of
    // the emitter velocity ("inheritVelocity"), read for the component to move into the inherit
    // velocity module; up to version 2 the gravity modifier was a plain float.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "InitialModule"; }

    // The four lanes from seed + 367 k.
    void SeedEmissionRandom(uint32_t seed) { m_Random.SetSeed(static_cast<int32_t>(seed)); }
    const RandLanes& GetEmissionRandom() const { return m_Random; }
    void SetEmissionOverrides(const InitialModuleEmissionOverrides& overrides) { m_Overrides = overrides; }
    const InitialModuleEmissionOverrides& GetEmissionOverrides() const { return m_Overrides; }

    // Start values of the particles [firstIndex, endIndex) just appended (firstIndex a multiple of
    // 4); times holds one normalised emission time a particle, read in groups of four (padded).
    // The emission matrix's translation is the birth position, its z axis the direction.
    void Start(ParticleSystemParticles& particles, const Matrix4x4f& emission, size_t firstIndex, size_t endIndex,
               const float* times);
    // Fills what the caller did not supply in `count` records: the emission frame's place and
    // direction (not normalised, no start speed), and start values at the system's cycle time, one
    // draw per value and group of four records. The buffer tells which three-axis values exist.
    void StartExplicit(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                       const ParticleSystemParticles& particles, const Matrix4x4f& emission, uint32_t supplied,
                       ParticleExplicitRecord* records, size_t count);
    // Appends the particles of one closed-form emission still alive; `appended` counts them.
    void StartProcedural(const ParticleSystemReadOnlyState& settings, ParticleSystemParticles& particles,
                         const Matrix4x4f& emission, const Vector3f& inheritVelocity,
                         const ParticleProceduralEmission& record, size_t& appended);
    // Four start colours for four times and four random numbers.
    void EvaluateStartColor(const float times[4], const float randoms[4], ColorRGBA32 out[4]) const;
    // The gravity before the modifier: zero when the modifier's scalar is 0, else the physics
    // module's, else the default (with a warning the first time in the process).
    Vector3f GetGravity() const;
    // The lifetime step of [fromIndex, toIndex): gravity, the per-update velocities cleared, and the
    // angular velocities cleared when a rotation module writes them again.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const float* deltaTimes,
                bool rotationModuleEnabled) const;

    // The default gravity's warning may be logged again (tests).
    static void ResetDefaultGravityWarning();

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startSizeY;
    MinMaxCurve startSizeZ;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;
    MinMaxCurve gravityModifier;
    float randomizeRotationDirection = 0.0f;
    int32_t maxNumParticles = 1000;
    bool size3D = false;
    bool rotation3D = false;

    // The share of emitter velocity old data stored here; 0 when the last read had none.
    float legacyInheritVelocity = 0.0f;

private:
    // The group's seeds drawn, its rotation signs, and its birth place and direction.
    void StartGroupAt(ParticleSystemParticles& particles, size_t first, const Vector3f& position,
                      const Vector3f& direction, float* signs);
    void DrawStartSizes(ParticleSystemParticles& particles, size_t first, const float* times,
                        const Vector3f& multiplier);
    void DrawStartRotations(ParticleSystemParticles& particles, size_t first, const float* times, const float* signs,
                            const Vector3f& offset);
    void DrawStartColors(ParticleSystemParticles& particles, size_t first, const float* times, ColorRGBA32 tint);

    RandLanes m_Random;
    InitialModuleEmissionOverrides m_Overrides;
};

template <class TransferFunction> void InitialModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    // Always on: written as on, and a stored off (damaged or hand-made data) read as on.
    SetEnabled(true);
    TransferEnabled(transfer);
    SetEnabled(true);
    if constexpr (TransferFunction::IsSafeReading())
    {
        legacyInheritVelocity = 0.0f;
        if (transfer.IsVersionAtMost(1))
            transfer.Transfer(legacyInheritVelocity, "inheritVelocity");
    }
    TransferClamped(transfer, startLifetime, "startLifetime", MinMaxCurveClamp::Lifetime);
    TransferClamped(transfer, startSpeed, "startSpeed", MinMaxCurveClamp::SignedMagnitude);
    transfer.Transfer(startColor, "startColor");
    TransferClamped(transfer, startSize, "startSize", MinMaxCurveClamp::Magnitude);
    TransferClamped(transfer, startSizeY, "startSizeY", MinMaxCurveClamp::Magnitude);
    TransferClamped(transfer, startSizeZ, "startSizeZ", MinMaxCurveClamp::Magnitude);
    TransferClamped(transfer, startRotationX, "startRotationX", MinMaxCurveClamp::Angle);
    TransferClamped(transfer, startRotationY, "startRotationY", MinMaxCurveClamp::Angle);
    TransferClamped(transfer, startRotation, "startRotation", MinMaxCurveClamp::Angle);
    TransferUnitInterval(transfer, randomizeRotationDirection, "randomizeRotationDirection");
    TransferNonNegative(transfer, maxNumParticles, "maxNumParticles");
    transfer.Transfer(size3D, "size3D");
    transfer.Transfer(rotation3D, "rotation3D");
    transfer.Align();
    bool readOldGravity = false;
    if constexpr (TransferFunction::IsSafeReading())
    {
        if (transfer.IsVersionAtMost(2))
        {
            float gravity = 0.0f;
            transfer.Transfer(gravity, "gravityModifier");
            gravityModifier.Reset(MinMaxCurveState::Constant, transfer.DidReadLastField() ? gravity : 0.0f);
            readOldGravity = true;
        }
    }
    if (!readOldGravity)
        transfer.Transfer(gravityModifier, "gravityModifier");
    ClampMinMaxCurve(gravityModifier, MinMaxCurveClamp::SignedMagnitude);
}
