#pragma once
// What the lighting kit writes GI output into: the atlas records shared by the systems of one atlas
// (three textures, their changed and valid flags, the use counts), the kit system that marks its atlas
// changed after each solve, the texture updater and wrapper the kit writes through, the GI system
// textures of every kind, and the two falloff functions of the GI lights. Atlas records are created
// and read on the main thread; kit workers set the changed flags and drop references (atomically).
#include "StandIns/LightingKit/UpdateManager.h"

#include <atomic>
#include <cstdint>
#include <utility>

class Texture2D;
struct MemLabelId;

enum class AtlasTexture : int32_t
{
    Irradiance = 0,
    Directionality = 1,
    RGBXCopy = 2,
};
constexpr int32_t kAtlasTextureCount = 3;

struct AtlasRecord
{
    int32_t textures[kAtlasTextureCount] = {0, 0, 0}; // instance IDs, 0 for none
    std::atomic<bool> dirty[kAtlasTextureCount] = {};
    bool valid[kAtlasTextureCount] = {false, false, false};
    std::atomic<uint8_t> status[2] = {};
    std::atomic<int32_t> refCount{1};
    std::atomic<int32_t> pendingUses{0};
};

// The engine's texture updater: the rectangle of a system in an atlas texture's CPU pixels.
class QuarnGPUTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    QuarnGPUTextureUpdater(int32_t kitFormat, int32_t rowPitch, void* pixels)
        : m_Format(kitFormat), m_RowPitch(rowPitch), m_Pixels(pixels)
    {
    }
    void* GetTextureData() override { return m_Pixels; }
    int32_t GetRowPitch() const override { return m_RowPitch; }
    int32_t GetLockCount() const override { return 0; }
    bool IsReady() const override { return true; }
    void Lock() override {}
    void Unlock() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    bool IsTextureFormat(int32_t format) const override { return format == m_Format; }

private:
    int32_t m_Format;
    int32_t m_RowPitch;
    void* m_Pixels;
};

// Owns its updater; Release frees both through the kit's allocator.
class QuarnGPUTexture : public Enlighten::IGpuTexture
{
public:
    // Null for a null updater (which is then released).
    static QuarnGPUTexture* Create(QuarnGPUTextureUpdater* updater);
    void Release() override;
    ~QuarnGPUTexture() override = default;
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }

private:
    explicit QuarnGPUTexture(QuarnGPUTextureUpdater* updater) : m_Updater(updater) {}
    template <class T, class... Args> friend T* Geo::GeoNew(Args&&... args);
    QuarnGPUTextureUpdater* m_Updater;
};

// A kit system writing into a shared atlas. It holds two references to its atlas record (one per
// output) and owns its two wrappers; both go when the kit destroys it.
class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    using CpuSystem::CpuSystem;
    ~AtlasedSystem() override;
    int32_t UpdateOutput() override;

    AtlasRecord* GetAtlasRecord() const { return m_Atlas; }
    void SetAtlasRecord(AtlasRecord* record) { m_Atlas = record; }
    // Takes ownership of the wrapper of output kind (0 irradiance, 1 directionality).
    void SetOutputTexture(int32_t kind, QuarnGPUTexture* texture) { m_Textures[kind] = texture; }
    QuarnGPUTexture* GetOutputTexture(int32_t kind) const { return m_Textures[kind]; }

private:
    AtlasRecord* m_Atlas = nullptr;
    QuarnGPUTexture* m_Textures[2] = {nullptr, nullptr};
};

// t = clamp(1 - (a b)^2, 0, 1); t^2 / max(a, 0.0001).
float ComputeWindowedFalloff(float a, float b);
// (1 / max(a, 0.0001), 1).
std::pair<float, float> ComputeInverseFalloff(float a);

// GI texture kinds of BuildSystemTexture.
enum class GITextureKind : int32_t
{
    Charting = 0,
    Albedo = 1,
    EmissiveFP16 = 2,
    Irradiance = 3,
    Directionality = 4,
    Baked = 5,
    BakedDir = 6,
    InputWorkspace = 7,
    BakedAlbedo = 9,
    BakedEmissiveFP16 = 10,
    BakedCharting = 11,
    BakedTexelValidity = 12,
    BakedUVOverlap = 13,
    BakedLightmapCulling = 14,
};

// The texture format GI irradiance output uses: 22 (shared exponent) when the device samples graphics
// format 73, else 4; set once graphics capabilities are known.
int32_t GetGITextureFormat();
void SetGITextureFormat(int32_t format);
bool IsHDROutput();
// Reads the capabilities of the main-thread device into the GI texture format.
void UpdateGITextureFormatFromCaps();

// A zeroed texture of the kind's name, format and sampling; null when it cannot be initialised.
Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t kind, const MemLabelId* label);
