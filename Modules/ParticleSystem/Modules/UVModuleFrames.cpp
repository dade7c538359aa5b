// The texture-sheet frame of every particle: frac(start + rate x driver), squeezed into one row of the
// grid for single-row animations. One kernel per combination of settings, picked once per call, so
// the particle loop decides nothing.
#include "Modules/ParticleSystem/Modules/UVModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"

#include <bit>
#include <cmath>
#include <type_traits>

namespace UVModuleFramesCpp
{
// Frames are written in whole groups of four, so the output needs room for the particle count
// rounded up: 5 particles fill 8 slots.
constexpr size_t kLanes = 4;
// Just below 1: with cycles 1 a particle at the top of the speed range stays on the last frame.
constexpr float kSpeedRate = std::bit_cast<float>(0x3F7FFFEFu);

enum class FrameLayout : int32_t
{
    Sheet = 0, // whole sheet or sprites: the same value, another frame count
    SingleRow = 1,
};

// The forms that blend between two values. KeyframeCurves is included because it may hold one
// curve or two, which is known only at run time; the others skip the cost of a draw.
template <MinMaxCurveKernel Form> constexpr bool kFormNeedsRandom =
    Form == MinMaxCurveKernel::TwoConstants || Form == MinMaxCurveKernel::TwoCurves ||
    Form == MinMaxCurveKernel::KeyframeCurves;

// One curve as a kernel reads it: its polynomials copied once, the keyframe curves kept for the fallback.
struct CurveSource
{
    // Keeps a reference to the curve, so the source must not outlive the module it reads from. A
    // kernel builds its sources once, ahead of the particle loop.
    explicit CurveSource(const MinMaxCurve& value) : curve(value)
    {
        poly.Build(value);
        twoKeyframeCurves = value.GetState() == MinMaxCurveState::TwoCurves && value.GetMinCurve() != nullptr;
    }

    // Value at normalized time t; the constant forms ignore t. A random of 0 gives the lower value
    // and 1 the upper: constants 0.2 and 0.6 with random 0.5 give 0.4.
    template <MinMaxCurveKernel Form> float At(float t, float random) const
    {
        if constexpr (Form == MinMaxCurveKernel::Constant)
            return curve.GetScalar();
        else if constexpr (Form == MinMaxCurveKernel::TwoConstants)
            return curve.GetMinScalar() + random * (curve.GetScalar() - curve.GetMinScalar());
        else if constexpr (Form == MinMaxCurveKernel::Curve)
            return EvaluatePolynomial(poly.max, t);
        else if constexpr (Form == MinMaxCurveKernel::TwoCurves)
        {
            const float lo = EvaluatePolynomial(poly.min, t);
            return lo + random * (EvaluatePolynomial(poly.max, t) - lo);
        }
        else
        {
            // Keyframe curves are stored unscaled, so both the upper and the lower one are
            // multiplied by the same scalar here. A missing upper curve counts as 0.
            const float hi = curve.GetMaxCurve() != nullptr ? curve.GetMaxCurve()->curve.Evaluate(t) * curve.GetScalar() : 0.0f;
            if (!twoKeyframeCurves)
                return hi;
            const float lo = curve.GetMinCurve()->curve.Evaluate(t) * curve.GetScalar();
            return lo + random * (hi - lo);
        }
    }

    const MinMaxCurve& curve;
    MinMaxPolyCurves poly;
    bool twoKeyframeCurves = false;
};

// What one call computes before it picks a kernel.
struct FrameCall
{
    float rate = 1.0f;                              // k
    std::pair<float, float> speedScaleOffset{1, 0}; // speedRange as scale and offset
    int32_t tilesY = 1;
    float rowHeight = 1.0f;   // the share of the frame range one row covers
    float customRow = 0.0f;   // the row of Custom placement
    float inverseMeshes = 0.0f;
    uint32_t meshCount = 0;
};

// Gathers the values that are the same for all particles of a call, so the divisions by tile and
// mesh counts happen once. Both tile counts must be at least 1: their product is a divisor, and
// tilesY - 1 is the upper bound of a clamp.
FrameCall MakeFrameCall(const UVModule& module, UVTimeMode timeMode, uint32_t meshCount)
{
    FrameCall call;
    const int32_t tiles = module.tilesX * module.tilesY;
    // The Fps driver is the age in seconds, so the rate must be sheet passes per second: 30 fps on
    // a 4 x 4 grid is 30 / 16 = 1.875 passes. The other drivers are scaled by cycles instead.
    if (timeMode == UVTimeMode::Fps)
        call.rate = module.fps / static_cast<float>(tiles);
    else
        call.rate = module.cycles;
    if (timeMode == UVTimeMode::Speed)
        call.rate *= kSpeedRate;
    call.speedScaleOffset = CalculateInverseLerpParams(module.speedRange.x, module.speedRange.y);
    call.tilesY = module.tilesY;
    // Equals 1 / tilesY: for a 4 x 2 grid, 1/8 x 4 = 0.5, so each row covers half of the frame
    // range.
    call.rowHeight = (1.0f / static_cast<float>(tiles)) * static_cast<float>(module.tilesX);
    // Clamped here as well, because Transfer reads rowIndex without limiting it to the grid.
    const int32_t row = std::clamp(module.rowIndex, 0, module.tilesY - 1);
    call.customRow = std::floor(static_cast<float>(module.tilesY) * (call.rowHeight * static_cast<float>(row)));
    call.meshCount = meshCount;
    call.inverseMeshes = meshCount > 0 ? 1.0f / static_cast<float>(meshCount) : 0.0f;
    return call;
}

// v - floor(v): in [0, 1) also for negative v.
inline float FractionalFrame(float v)
{
    // trunc rounds toward zero, so a negative fraction needs one more step down: -0.25 truncates
    // to 0, is corrected to -1, and yields 0.75. A whole -1 needs no correction and yields 0.
    const float truncated = std::trunc(v);
    return v - (truncated > v ? truncated - 1.0f : truncated);
}

// Computes one frame per particle for a fixed combination of settings. The template arguments
// settle the branches at compile time, so a kernel contains only the curve reads, random draws and
// row choice that its combination uses.
template <UVTimeMode Time, FrameLayout Layout, MinMaxCurveKernel OverTime, MinMaxCurveKernel Start, UVRowMode Row>
void RunFrameKernel(const UVModule& module, const ParticleSystemParticles& particles, float* out, const FrameCall& call)
{
    const size_t count = particles.Count();
    const CurveSource overTime(module.frameOverTime);
    const CurveSource start(module.startFrame);
    const float rows = static_cast<float>(call.tilesY);
    for (size_t first = 0; first < count; first += kLanes)
    {
        // Stays all zero when there are no meshes. That puts the particles in row 0 and avoids the
        // modulo by meshCount in ComputeParticleMeshIndices.
        std::array<uint32_t, kLanes> meshIndices{};
        if constexpr (Layout == FrameLayout::SingleRow && Row == UVRowMode::MeshIndex)
            if (call.meshCount > 0)
                meshIndices = ComputeParticleMeshIndices(call.meshCount, particles, first);
        for (size_t lane = 0; lane < kLanes; ++lane)
        {
            // Slots past the count repeat the last particle.
            const size_t i = std::min(first + lane, count - 1);
            const uint32_t seed = particles.randomSeed[i];
            float driver = 0.0f;
            if constexpr (Time == UVTimeMode::Lifetime)
            {
                // The draw depends only on the particle's seed and a constant of its own, so a
                // particle keeps its place between the two curves from one drawn frame to the
                // next, independent of its start frame and row.
                float random = 0.0f;
                if constexpr (kFormNeedsRandom<OverTime>)
                    random = ParticleRandom01(seed, UVModuleRandom::kFrameOverTime);
                // Age is stored as a percentage of the lifetime; the factor 0.01 turns it into the
                // 0 to 1 the curves expect. The Fps branch also divides by the inverse lifetime to
                // get seconds: age 50 with an inverse of 0.25 is 2 s.
                driver = overTime.At<OverTime>(particles.age[i] * 0.01f, random);
            }
            else if constexpr (Time == UVTimeMode::Speed)
                driver = MapSpeedToUnit(ParticleSpeed(particles, i), call.speedScaleOffset);
            else
                driver = std::max(0.0f, (particles.age[i] * 0.01f) / particles.invStartLifetime[i]);
            float startRandom = 0.0f;
            if constexpr (kFormNeedsRandom<Start>)
                startRandom = ParticleRandom01(seed, UVModuleRandom::kStartFrame);
            // The start curve is read at time 0, so only its first value counts. Start 0.25, rate
            // 2 and driver 0.5 add up to 1.25, which wraps to 0.25: the animation loops instead of
            // stopping on the last frame.
            const float p = FractionalFrame(start.At<Start>(0.0f, startRandom) + call.rate * driver);
            if constexpr (Layout == FrameLayout::Sheet)
                out[first + lane] = p;
            else
            {
                // Mesh rows spread the meshes evenly over the grid: with 4 rows and 2 meshes, mesh
                // 0 gets row 0 and mesh 1 gets floor(4 x 0.5) = 2.
                float row = 0.0f;
                if constexpr (Row == UVRowMode::Custom)
                    row = call.customRow;
                else if constexpr (Row == UVRowMode::Random)
                    row = std::floor(rows * ParticleRandom01(seed, UVModuleRandom::kRow));
                else
                    row = std::floor(rows * (call.inverseMeshes * static_cast<float>(meshIndices[lane])));
                // Squeezes p into the slice of its row. On a 4 x 2 grid, row 1 starts at 0.5, so p
                // = 0.5 gives 0.75; times 8 tiles that is tile 6, the third tile of the second
                // row.
                const float rowStart = call.rowHeight * row;
                out[first + lane] = rowStart + ((rowStart + call.rowHeight) - rowStart) * p;
            }
        }
    }
}

// Calls fn with the value as a compile-time constant.
template <class Fn> void WithForm(MinMaxCurveKernel form, Fn&& fn)
{
    using K = MinMaxCurveKernel;
    // A new curve form needs a case here: without one fn is not called and the frame slots stay
    // unwritten.
    switch (form)
    {
    case K::Constant:
        return fn(std::integral_constant<K, K::Constant>{});
    case K::TwoConstants:
        return fn(std::integral_constant<K, K::TwoConstants>{});
    case K::Curve:
        return fn(std::integral_constant<K, K::Curve>{});
    case K::TwoCurves:
        return fn(std::integral_constant<K, K::TwoCurves>{});
    case K::KeyframeCurves:
        return fn(std::integral_constant<K, K::KeyframeCurves>{});
    }
}

// The layout, and for single rows the row mode (sheets use no row: Custom stands for none).
template <class Fn> void WithLayoutAndRow(const UVModule& module, Fn&& fn)
{
    using L = FrameLayout;
    using R = UVRowMode;
    // Sprites mode comes first because a sprite list has no rows, whatever animationType says.
    // Sheets pass one fixed row mode, which saves compiling the same kernel once per row mode.
    if (module.mode == UVMode::Sprites || module.animationType != UVAnimationType::SingleRow)
        return fn(std::integral_constant<L, L::Sheet>{}, std::integral_constant<R, R::Custom>{});
    switch (module.rowMode)
    {
    case R::Custom:
        return fn(std::integral_constant<L, L::SingleRow>{}, std::integral_constant<R, R::Custom>{});
    case R::Random:
        return fn(std::integral_constant<L, L::SingleRow>{}, std::integral_constant<R, R::Random>{});
    case R::MeshIndex:
        return fn(std::integral_constant<L, L::SingleRow>{}, std::integral_constant<R, R::MeshIndex>{});
    }
}

// Turns the run-time settings into template arguments one after another, layout and row first,
// then the two curve forms, and runs the matching kernel.
template <UVTimeMode Time>
void DispatchFrames(const UVModule& module, const ParticleSystemParticles& particles, float* out, uint32_t meshCount)
{
    // An empty system writes nothing, not even padding slots.
    if (particles.Count() == 0)
        return;
    const FrameCall call = MakeFrameCall(module, Time, meshCount);
    // Only the lifetime kernels read the frame curve.
    const MinMaxCurveKernel overTimeForm =
        Time == UVTimeMode::Lifetime ? SelectMinMaxCurveKernel(module.frameOverTime) : MinMaxCurveKernel::Constant;
    const MinMaxCurveKernel startForm = SelectMinMaxCurveKernel(module.startFrame);
    WithLayoutAndRow(module, [&](auto layout, auto row) {
        // Single rows are left out of this shortcut because their row can differ between particles
        // even when both curves are constant.
        if (Time == UVTimeMode::Lifetime && layout.value == FrameLayout::Sheet &&
            overTimeForm == MinMaxCurveKernel::Constant && startForm == MinMaxCurveKernel::Constant)
        {
            // Every particle shows the same frame.
            const float p = FractionalFrame(module.startFrame.GetScalar() + call.rate * module.frameOverTime.GetScalar());
            // Fills the padding slots too, so the output covers the same range as a kernel's.
            std::fill(out, out + RoundUpParticles(particles.Count(), kLanes), p);
            return;
        }
        WithForm(overTimeForm, [&](auto overTime) {
            WithForm(startForm, [&](auto start) {
                RunFrameKernel<Time, layout.value, overTime.value, start.value, row.value>(module, particles, out, call);
            });
        });
    });
}
} // namespace UVModuleFramesCpp

// Needs at least one particle, since count - 1 would wrap around at 0. Lanes past the end repeat
// the last particle, in step with the kernel that calls it.
std::array<uint32_t, 4> ComputeParticleMeshIndices(uint32_t meshCount, const ParticleSystemParticles& particles,
                                                  size_t first)
{
    std::array<uint32_t, 4> indices{};
    const size_t count = particles.Count();
    for (size_t lane = 0; lane < indices.size(); ++lane)
    {
        const size_t i = std::min(first + lane, count - 1);
        const uint32_t random = ParticleRandomBits(particles.randomSeed[i], UVModuleRandom::kMeshIndex) % meshCount;
        // A buffer without mesh indices is treated as if each particle held the "none" marker, so
        // meshIndex is not read when it is not in use.
        const int32_t stored = particles.usesMeshIndex ? particles.meshIndex[i] : ParticleSystemParticles::kNoMeshIndex;
        // A stored index may exceed the current mesh count: 5 with three meshes becomes 2. The
        // clamp works on signed values, so another negative index ends at 0 instead of turning
        // into a huge unsigned one.
        indices[lane] = stored == ParticleSystemParticles::kNoMeshIndex
                            ? random
                            : static_cast<uint32_t>(std::clamp(stored, 0, static_cast<int32_t>(meshCount) - 1));
    }
    return indices;
}

void UVModule::Update(const ParticleSystemParticles& particles, float* frameOutput, uint32_t meshCount) const
{
    switch (timeMode)
    {
    case UVTimeMode::Lifetime:
        return UpdateByLifetime(particles, frameOutput, meshCount);
    case UVTimeMode::Speed:
        return UpdateBySpeed(particles, frameOutput, meshCount);
    case UVTimeMode::Fps:
        return UpdateByFps(particles, frameOutput, meshCount);
    }
}

// Like its two siblings, fixes the driver by template argument and does not look at timeMode; only
// Update chooses by that setting.
void UVModule::UpdateByLifetime(const ParticleSystemParticles& particles, float* frameOutput, uint32_t meshCount) const
{
    UVModuleFramesCpp::DispatchFrames<UVTimeMode::Lifetime>(*this, particles, frameOutput, meshCount);
}

void UVModule::UpdateBySpeed(const ParticleSystemParticles& particles, float* frameOutput, uint32_t meshCount) const
{
    UVModuleFramesCpp::DispatchFrames<UVTimeMode::Speed>(*this, particles, frameOutput, meshCount);
}

void UVModule::UpdateByFps(const ParticleSystemParticles& particles, float* frameOutput, uint32_t meshCount) const
{
    UVModuleFramesCpp::DispatchFrames<UVTimeMode::Fps>(*this, particles, frameOutput, meshCount);
}
