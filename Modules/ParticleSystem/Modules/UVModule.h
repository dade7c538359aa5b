#pragma once
// UVModule: texture-sheet animation. Each particle shows one frame of a sheet: a tile of a grid cut
// into tilesX x tilesY, or one sprite of the "sprites" list, chosen by the particle's lifetime, its
// speed or a frame rate. The module acts only when the system is drawn: the renderer asks it for the
// sprite frame table before it schedules the geometry work, and the geometry work asks it for one
// normalized frame per particle. One instance in every system's module block; the settings do not
// change while the system's jobs run (writers wait for them first).
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

struct ParticleSystemParticles;

enum class UVMode : int32_t
{
    Grid = 0,
    Sprites = 1,
};

enum class UVTimeMode : int32_t
{
    Lifetime = 0,
    Speed = 1,
    Fps = 2,
};

enum class UVAnimationType : int32_t
{
    WholeSheet = 0, // frames run through the whole sheet
    SingleRow = 1,  // frames run along one row of the grid
};

enum class UVRowMode : int32_t
{
    Custom = 0,    // the row is rowIndex
    Random = 1,    // a random row per particle
    MeshIndex = 2, // the row follows the particle's mesh index
};

namespace UVModuleRandom
{
constexpr uint32_t kStartFrame = 0x56B3DBB0u;
constexpr uint32_t kFrameOverTime = 0x13740583u;
constexpr uint32_t kRow = 0xAF502044u;
constexpr uint32_t kMeshIndex = 0xBC524E5Fu;
} // namespace UVModuleRandom

// One frame of the sprite list; only references that resolve to a Sprite take part.
struct SpriteData
{
    PPtr<Object> sprite;

    static const char* GetTypeString() { return "SpriteData"; }
    static constexpr bool kMayHoldReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(sprite, "sprite"); }
};

// One sprite frame as the renderer draws it: its rectangle in texture coordinates, the offset of its
// pivot from the rectangle's centre, its size relative to the first usable sprite's width.
struct SpriteFrameUV
{
    Vector2f uvMin{0.0f, 0.0f};
    Vector2f uvMax{0.0f, 0.0f};
    Vector2f pivotOffset{0.0f, 0.0f};
    Vector2f size{1.0f, 1.0f};
};
static_assert(sizeof(SpriteFrameUV) == 8 * sizeof(float), "sprite frames are eight floats");

// The two words of the renderer's batching key the sprite list decides: the texture the sprites are cut
// from and the word that follows it (kept 0 here).
struct ParticleSpriteTextureKey
{
    uint32_t textureId = 0;
    uint32_t next = 0;
};

class UVModule final : public ParticleSystemModule
{
public:
    static constexpr int32_t kVersion = 2;
    static constexpr float kMaxFramePosition = 0.9999f;

    explicit UVModule(MemLabelId label);
    ~UVModule() override;
    UVModule(const UVModule&) = delete;
    UVModule& operator=(const UVModule&) = delete;

    // Disabled; Grid, 1 x 1, Lifetime at 30 fps, the 0.9999 ramp over the lifetime, start frame 0,
    // speed range (0, 1), WholeSheet with random rows, cycles 1, every channel; sprites cut to one entry
    // (an existing first entry stays). spriteFrames keeps its content.
    void Reset() override;

    // Version 2; see the .cpp for the order and the clamps, which are applied after every transfer.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "UVModule"; }

    // rowIndex kept within the grid's rows.
    void CheckConsistency();

    // The sprite frame table from the sprites' texture rectangles and pivots, and the key's texture id.
    // Disabled or in Grid mode only the key is cleared. Main thread, before the geometry work is scheduled.
    void PrepareSpriteFrames(ParticleSpriteTextureKey& key);

    // scalar and minScalar held within [0, 0.9999], the polynomial form rebuilt: a constant frame
    // position never wraps to the first frame.
    static void ClampFrameCurve(MinMaxCurve& curve);

    // The frames the renderer multiplies a normalized frame by: the sprite frames in Sprites mode, else
    // the grid's tiles (1 while disabled).
    int32_t GetFrameCount() const;
    // Whether the renderer needs a frame output at all.
    bool WantsFrameOutput() const { return GetEnabled() && (tilesX > 1 || tilesY > 1 || mode == UVMode::Sprites); }

    // frameOutput[i] = the normalized frame in [0, 1) of particle i, for every live particle and the
    // slots up to the next multiple of four (which hold values of no particle). meshCount is the number
    // of meshes the particles are drawn with (0 for quads). Any thread; reads only.
    void Update(const ParticleSystemParticles& particles, float* frameOutput, uint32_t meshCount) const;
    void UpdateByLifetime(const ParticleSystemParticles& particles, float* frameOutput, uint32_t meshCount) const;
    void UpdateBySpeed(const ParticleSystemParticles& particles, float* frameOutput, uint32_t meshCount) const;
    void UpdateByFps(const ParticleSystemParticles& particles, float* frameOutput, uint32_t meshCount) const;

    UVMode mode = UVMode::Grid;
    UVTimeMode timeMode = UVTimeMode::Lifetime;
    float fps = 30.0f;
    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    Vector2f speedRange{0.0f, 1.0f};
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    UVAnimationType animationType = UVAnimationType::WholeSheet;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    int32_t uvChannelMask = -1;
    UVRowMode rowMode = UVRowMode::Random;
    // Handed over to the renderer, which takes them once it has waited for the system's jobs.
    float flipU = 0.0f;
    float flipV = 0.0f;
    dynamic_array<SpriteData> sprites;
    dynamic_array<SpriteFrameUV> spriteFrames; // derived; never stored
};

// Four mesh indices for the particles from first: the stored index clamped to the meshes where the
// buffer keeps one (and it is not -1), else one drawn from the particle's seed. meshCount at least 1.
std::array<uint32_t, 4> ComputeParticleMeshIndices(uint32_t meshCount, const ParticleSystemParticles& particles,
                                                  size_t first);

// An enum stored as a 32-bit int: any value above 0 is the second value, anything else the first.
template <class TransferFunction, class Enum> void TransferTwoValueEnum(TransferFunction& transfer, Enum& value, const char* name)
{
    auto stored = static_cast<int32_t>(value);
    transfer.Transfer(stored, name);
    value = static_cast<Enum>(stored > 0 ? 1 : 0);
}

template <class TransferFunction> void UVModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kVersion);
    TransferEnabled(transfer);
    TransferTwoValueEnum(transfer, mode, "mode");
    TransferClampedEnum(transfer, timeMode, "timeMode", static_cast<int32_t>(UVTimeMode::Fps));
    TransferRateClamped(transfer, fps, "fps");
    transfer.Transfer(frameOverTime, "frameOverTime");
    ClampFrameCurve(frameOverTime);
    transfer.Transfer(startFrame, "startFrame");
    ClampFrameCurve(startFrame);
    transfer.Transfer(speedRange, "speedRange", kMetaCompactValue);
    speedRange.x = speedRange.x > 0.0f ? speedRange.x : 0.0f;
    speedRange.y = speedRange.y > 0.0f ? speedRange.y : 0.0f;
    TransferCountClamped(transfer, tilesX, "tilesX");
    TransferCountClamped(transfer, tilesY, "tilesY");
    TransferTwoValueEnum(transfer, animationType, "animationType");
    transfer.Transfer(rowIndex, "rowIndex");
    TransferRateClamped(transfer, cycles, "cycles");
    transfer.Transfer(uvChannelMask, "uvChannelMask");
    TransferClampedEnum(transfer, rowMode, "rowMode", static_cast<int32_t>(UVRowMode::MeshIndex));
    transfer.Transfer(sprites, "sprites");
    transfer.Align();
    transfer.Transfer(flipU, "flipU");
    transfer.Transfer(flipV, "flipV");
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Version 1 kept a random-row switch, on unless stored off.
        if (transfer.IsVersionAtMost(1))
        {
            bool randomRow = true;
            transfer.Transfer(randomRow, "randomRow");
            rowMode = randomRow ? UVRowMode::Random : UVRowMode::Custom;
        }
    }
}
