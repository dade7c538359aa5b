#pragma once
// TrailModule: trails behind particles or ribbons between them. In particle mode it records, per
// particle, the points the particle's trail passes through (the buffer's trail rings) and keeps the
// trail clock the points are stamped with; the trail geometry reads the settings, the points and the
// clock. In ribbon mode it records nothing: the geometry joins the particles themselves. One instance
// in every system's module block; its settings are read by the system's update job and the geometry
// jobs while no transfer or script writes them.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>

struct ParticleSystemParticles;
struct ParticleSystemUpdateData;

enum class TrailMode : int32_t
{
    PerParticle = 0,
    Ribbon = 1,
};

// How the trail texture is laid along a trail (the geometry's u coordinate).
enum class TrailTextureMode : int32_t
{
    Stretch = 0,
    Tile = 1,
    DistributePerSegment = 2,
    RepeatPerSegment = 3,
};

namespace TrailModuleRandom
{
constexpr uint32_t kLifetime = 0x34BBAB1Bu;
constexpr uint32_t kRatio = 0x8ABFF360u;
} // namespace TrailModuleRandom

class TrailModule final : public ParticleSystemModule
{
public:
    explicit TrailModule(MemLabelId label);

    // Disabled, particle mode, every particle, lifetime and width constant 1, minimum vertex distance
    // 0.2, shadow bias 0.5, dying with the particles, size scaling the width, white colours; the clock
    // at 0 and no reset pending.
    void Reset() override;

    // Version 1: "enabled", "mode", "ratio", "lifetime", "minVertexDistance", "textureMode",
    // "ribbonCount", "shadowBias", eight bools (then alignment), "colorOverLifetime",
    // "widthOverTrail", "colorOverTrail". A mode above 0 reads as ribbons; a change of mode or of
    // worldSpace empties every trail at the next update.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "TrailModule"; }

    TrailMode GetMode() const { return static_cast<TrailMode>(mode); }
    bool RecordsParticleTrails() const { return GetEnabled() && GetMode() == TrailMode::PerParticle; }
    // The setting the per-step size pass needs: the lifetime scaled by each particle's size.
    bool NeedsSizeEveryStep() const { return RecordsParticleTrails() && sizeAffectsLifetime; }

    // How long the points of particle `index` live, in seconds: the lifetime curve at the particle's
    // age (times its size when sizeAffectsLifetime) times its start lifetime. sizes are the three
    // size arrays to read (x only without three-axis sizes).
    float TrailLifetime(const ParticleSystemParticles& particles, size_t index, const float* const sizes[3]) const;
    // Records the trail points of [fromIndex, toIndex) after a step of deltaTime[0] seconds (0 for the
    // particles just born): expired points go from the oldest end, the oldest staying until the next
    // has expired too; a new point when the particle carries a trail and moved farther than the
    // minimum vertex distance (its first point always).
    void Update(const ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t fromIndex,
                size_t toIndex, const float* deltaTime);
    // Empties every particle's trail (disabled or ribbon mode, each step).
    static void ClearTrails(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex);

    int32_t mode = static_cast<int32_t>(TrailMode::PerParticle);
    float ratio = 1.0f;
    MinMaxCurve lifetime; // fraction of the particle's start lifetime, over its normalized age
    float minVertexDistance = 0.2f;
    int32_t textureMode = static_cast<int32_t>(TrailTextureMode::Stretch);
    int32_t ribbonCount = 1;
    float shadowBias = 0.5f;
    bool worldSpace = false;
    bool dieWithParticles = true;
    bool sizeAffectsWidth = true;
    bool sizeAffectsLifetime = false;
    bool inheritParticleColor = true;
    bool generateLightingData = false;
    bool splitSubEmitterRibbons = false;
    bool attachRibbonsToTransform = false;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;

    // Runtime state, not stored.
    bool resetPending = false;
    float trailClock = 0.0f;
};

template <class TransferFunction> void TrailModule::Transfer(TransferFunction& transfer)
{
    const int32_t modeBefore = mode;
    const bool worldSpaceBefore = worldSpace;
    TransferEnabled(transfer);
    transfer.Transfer(mode, "mode");
    mode = mode > 0 ? static_cast<int32_t>(TrailMode::Ribbon) : static_cast<int32_t>(TrailMode::PerParticle);
    TransferUnitInterval(transfer, ratio, "ratio");
    transfer.Transfer(lifetime, "lifetime");
    ClampMinMaxCurve(lifetime, MinMaxCurveClamp::UnitInterval);
    transfer.Transfer(minVertexDistance, "minVertexDistance");
    minVertexDistance = std::max(minVertexDistance, 0.0f);
    transfer.Transfer(textureMode, "textureMode");
    textureMode = std::clamp(textureMode, 0, static_cast<int32_t>(TrailTextureMode::RepeatPerSegment));
    TransferCountClamped(transfer, ribbonCount, "ribbonCount");
    transfer.Transfer(shadowBias, "shadowBias");
    shadowBias = std::max(shadowBias, 0.0f);
    transfer.Transfer(worldSpace, "worldSpace");
    transfer.Transfer(dieWithParticles, "dieWithParticles");
    transfer.Transfer(sizeAffectsWidth, "sizeAffectsWidth");
    transfer.Transfer(sizeAffectsLifetime, "sizeAffectsLifetime");
    transfer.Transfer(inheritParticleColor, "inheritParticleColor");
    transfer.Transfer(generateLightingData, "generateLightingData");
    transfer.Transfer(splitSubEmitterRibbons, "splitSubEmitterRibbons");
    transfer.Transfer(attachRibbonsToTransform, "attachRibbonsToTransform");
    transfer.Align();
    transfer.Transfer(colorOverLifetime, "colorOverLifetime");
    transfer.Transfer(widthOverTrail, "widthOverTrail");
    ClampMinMaxCurve(widthOverTrail, MinMaxCurveClamp::NonNegative);
    transfer.Transfer(colorOverTrail, "colorOverTrail");
    if (mode != modeBefore || worldSpace != worldSpaceBefore)
        resetPending = true;
}
