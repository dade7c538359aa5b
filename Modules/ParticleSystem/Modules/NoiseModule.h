#pragma once
// NoiseModule: turbulence. Every lifetime step samples the curl of three gradient-noise fields at
// each particle's position (one, two or three dimensions, up to four octaves, scrolling over time)
// and adds it to the animated velocity and rotation; the size step scales the sizes by it. One
// instance in every system's module block; its settings are read by the system's update job (and its
// kernel jobs) while no transfer or script writes them. The scroll offset is written by the update
// job alone, before any kernel job starts.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Allocator/MemLabelId.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct NoiseJobData;

namespace NoiseModuleRandom
{
constexpr uint32_t kStrength = 0x3EDCBA94u;
constexpr uint32_t kPositionAmount = 0xB77CE39Au;
constexpr uint32_t kRotationAmount = 0xA92BEDCBu;
constexpr uint32_t kSizeAmount = 0x38683AAFu;
} // namespace NoiseModuleRandom

enum class NoiseQuality : int32_t
{
    Low = 0,    // one-dimensional fields
    Medium = 1, // two-dimensional
    High = 2,   // three-dimensional
};

class NoiseModule final : public ParticleSystemModule
{
public:
    static constexpr float kMinFrequency = 0.0001f;
    static constexpr float kMaxFrequency = 100000.0f;
    // The kernels' floor under the frequency, whatever is stored.
    static constexpr float kKernelMinFrequency = 0.000001f;
    static constexpr int32_t kMaxOctaves = 4;
    static constexpr float kMaxOctaveScale = 4.0f;
    // Ranges up to this many particles run inline; longer ones in jobs of about this many.
    static constexpr size_t kParticlesPerJob = 500;

    explicit NoiseModule(MemLabelId label);

    // Disabled, strength 1 over one octave of three-dimensional noise at frequency 0.5, damped, the
    // remap curves the straight line from -1 to 1 (off), velocity amount 1, no rotation or size, no
    // scroll; the scroll offset 0.
    void Reset() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "NoiseModule"; }

    // The lifetime step over [from, to): advances the scroll offset (advanceScroll: a regular update,
    // not the catch-up of particles emitted within the step), then runs the kernel the quality,
    // octaves and axes choose, in jobs for long ranges; returns when all are done. deltaTimes holds
    // one delta time a particle from from on, padded to a multiple of four.
    void Update(const ParticleSystemReadOnlyState& settings, ParticleSystemParticles& particles, size_t from, size_t to,
                const float* deltaTimes, bool advanceScroll, float playbackTime) const;
    // Last in the size step: size = source * max(0, 1 + 0.5 * amount * noise value), the source the
    // current size when sizesWritten (a size module wrote it in this step), else the start size.
    void UpdateSize(ParticleSystemParticles& particles, bool sizesWritten, size_t from, size_t to) const;

    // At awake after loading and whenever the system starts playing again from stopped.
    void ResetScrollOffset() { m_ScrollOffset = 0.0f; }
    float GetScrollOffset() const { return m_ScrollOffset; }
    // What a kernel with this module's settings would use: max(frequency, 0.000001).
    float KernelFrequency() const;

    // The kernel launcher for one quality, octave form and axis form: [from, to) in about 500-particle
    // jobs, waited for before it returns.
    template <int Dimensions, bool Fractal, bool SeparateAxes>
    static void RunKernel(const NoiseModule& module, ParticleSystemParticles& particles,
                          const ParticleSystemReadOnlyState& settings, size_t from, size_t to, const float* deltaTimes);

    // The split of a range of count particles: jobs = ceil(count / 500), and every job but the last
    // covers the stride (ceil(count / jobs) rounded up to a multiple of four).
    struct JobSplit
    {
        size_t jobs = 0;
        size_t stride = 0;
    };
    static JobSplit SplitRange(size_t count);

    MinMaxCurve strength;
    MinMaxCurve strengthY;
    MinMaxCurve strengthZ;
    float frequency = 0.5f;
    bool separateAxes = false;
    bool damping = true;
    int32_t octaves = 1;
    float octaveMultiplier = 0.5f;
    float octaveScale = 2.0f;
    int32_t quality = static_cast<int32_t>(NoiseQuality::High);
    MinMaxCurve scrollSpeed;
    MinMaxCurve remap;
    MinMaxCurve remapY;
    MinMaxCurve remapZ;
    bool remapEnabled = false;
    MinMaxCurve positionAmount;
    MinMaxCurve rotationAmount;
    MinMaxCurve sizeAmount;

private:
    static void SetDefaultRemap(MinMaxCurve& curve);
    template <int Dimensions, bool Fractal, bool SeparateAxes> static void RunJob(const NoiseJobData& job);
    template <int Dimensions, bool Fractal, bool SeparateAxes> static void JobEntry(void* userData, unsigned index);

    // Advanced by the update job alone, before its kernel jobs start.
    mutable float m_ScrollOffset = 0.0f;
};

template <class TransferFunction> void NoiseModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferClamped(transfer, strength, "strength", MinMaxCurveClamp::SignedMagnitude);
    TransferClamped(transfer, strengthY, "strengthY", MinMaxCurveClamp::SignedMagnitude);
    TransferClamped(transfer, strengthZ, "strengthZ", MinMaxCurveClamp::SignedMagnitude);
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
    transfer.Transfer(frequency, "frequency");
    frequency = std::clamp(frequency, kMinFrequency, kMaxFrequency);
    transfer.Transfer(damping, "damping");
    transfer.Align();
    transfer.Transfer(octaves, "octaves");
    octaves = std::clamp(octaves, 1, kMaxOctaves);
    TransferUnitInterval(transfer, octaveMultiplier, "octaveMultiplier");
    transfer.Transfer(octaveScale, "octaveScale");
    octaveScale = std::clamp(octaveScale, 1.0f, kMaxOctaveScale);
    transfer.Transfer(quality, "quality");
    quality = std::clamp(quality, 0, static_cast<int32_t>(NoiseQuality::High));
    TransferClamped(transfer, scrollSpeed, "scrollSpeed", MinMaxCurveClamp::SignedMagnitude);
    TransferClamped(transfer, remap, "remap", MinMaxCurveClamp::SignedMagnitude);
    TransferClamped(transfer, remapY, "remapY", MinMaxCurveClamp::SignedMagnitude);
    TransferClamped(transfer, remapZ, "remapZ", MinMaxCurveClamp::SignedMagnitude);
    transfer.Transfer(remapEnabled, "remapEnabled");
    transfer.Align();
    // The amounts' polynomial forms are rebuilt by the curve's own transfer; they are not clamped.
    transfer.Transfer(positionAmount, "positionAmount");
    transfer.Transfer(rotationAmount, "rotationAmount");
    transfer.Transfer(sizeAmount, "sizeAmount");
}
