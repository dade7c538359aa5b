#pragma once
// A light-probe proxy volume: samples the scene's light probes on a regular grid of up to 32 cells
// per axis over a box and stores the result in 3D textures (width 4 x X: per cell, the red, green and
// blue coefficient planes and the probe occlusion), so one large renderer can be lit by spatially
// varying probe lighting. The manager (LightProbeProxyVolumes.h) updates each registered volume
// once per scene render. No component in this engine's data carries volume settings, so whoever
// makes a volume sets them, registers it with the manager and releases it on the main thread.
//
// Threads: main thread; the coefficient jobs write only their own cells' texels.
#include "Runtime/Camera/RenderLoops/LightProbeProxyVolumes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>
#include <limits>

class Transform;
struct LightProbeSceneData;

enum class ProxyVolumeBoundsMode : int32_t
{
    AutomaticLocal = 0,
    AutomaticWorld = 1,
    Custom = 2,
};
enum class ProxyVolumeResolutionMode : int32_t
{
    Automatic = 0,
    Custom = 1,
};
enum class ProxyVolumeProbePositionMode : int32_t
{
    CellCorner = 0,
    CellCenter = 1,
};
enum class ProxyVolumeRefreshMode : int32_t
{
    Automatic = 0,
    EveryFrame = 1,
    ViaScripting = 2,
};

struct LightProbeProxyVolumeSettings
{
    ProxyVolumeBoundsMode boundsMode = ProxyVolumeBoundsMode::AutomaticLocal;
    // The custom box in local space; a size of +infinity asks for the renderers' box at the next update.
    Vector3f boxSize{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::infinity()};
    Vector3f boxOrigin{0.0f, 0.0f, 0.0f};
    ProxyVolumeResolutionMode resolutionMode = ProxyVolumeResolutionMode::Automatic;
    int32_t customResolution[3] = {4, 4, 4};
    float probeDensity = 1.0f; // probes per unit, for the automatic resolution
    ProxyVolumeProbePositionMode probePositionMode = ProxyVolumeProbePositionMode::CellCorner;
    ProxyVolumeRefreshMode refreshMode = ProxyVolumeRefreshMode::Automatic;
    int32_t qualityMode = 1; // 1 normal, other values low
};

constexpr int32_t kProxyVolumeMaxResolution = 32;
constexpr uint32_t kProxyVolumeCellsPerJob = 64;
constexpr int32_t kProxyVolumeTexturePlanes = 4;

// n, or its neighbouring power of two nearer to it (a tie goes up).
uint32_t RoundToNearestPowerOfTwo(uint32_t n);
// The grid of a box of the given size (already scaled): the custom resolution, or the probe
// density's (clamped to 0.01..1) cells per axis rounded to a power of two; each at least 1 and at
// most 32.
void ComputeProxyVolumeResolution(const Vector3f& boxSize, const LightProbeProxyVolumeSettings& settings,
                                  int32_t resolution[3]);
// The extent the cells span: in corner mode scaled by R / (R - 1) per axis (R 1 leaves it).
Vector3f ProxyVolumeCellExtent(const Vector3f& extent, const int32_t resolution[3], ProxyVolumeProbePositionMode mode);
// The local position of cell (x, y, z) of the box.
Vector3f ProxyVolumeCellPosition(const Vector3f& center, const Vector3f& cellExtent, const int32_t resolution[3],
                                 int32_t x, int32_t y, int32_t z);
uint32_t GetProxyVolumeJobCount(uint32_t cellCount);
// One colour channel's nine coefficients as the texel the shader reads: (s3, s1, s2, s0 - s6).
Vector4f PackProxyVolumeTexel(const float coefficients[9]);

class LightProbeProxyVolume final : public LightProbeProxyVolumeSource
{
public:
    // The volume of the transform's game object; `volumeInstanceID` names it in the manager's table.
    LightProbeProxyVolume(Transform& transform, int32_t volumeInstanceID);
    ~LightProbeProxyVolume() override;
    // Destroys the textures; main thread, before the volume goes.
    void Release();

    LightProbeProxyVolumeSettings& GetSettings() { return m_Settings; }
    void MarkDirty() { m_Dirty = true; }
    bool IsDirty() const { return m_Dirty; }
    const int32_t* GetResolution() const { return m_Resolution; }
    const AABB& GetLocalBox() const { return m_LocalBox; }
    int32_t GetIndex() const { return m_Index; }
    // The textures of the current buffer (0 none).
    int32_t GetCombinedTexture() const { return m_Combined[m_Buffer]; }
    int32_t GetRealtimeTexture() const { return m_Realtime[m_Buffer]; }
    // How many coefficient jobs the last update ran.
    uint32_t GetLastJobCount() const { return m_LastJobCount; }

    void UpdateVolume(int32_t index, bool tableEnabled) override;
    void FillShaderRecord(LightProbeProxyVolumeRecord& record) const override;
    int32_t GetVolumeInstanceID() const override { return m_VolumeInstanceID; }
    int32_t GetGameObjectInstanceID() const override;

    // Marked dirty with the automatic refresh mode, or in any mode while the player is not running.
    void OnLightProbesChanged(bool playing) override;

private:
    void UpdateBounds();
    void UpdateResolution();
    void MakeTextures(bool realtime);
    void ComputeCoefficients(const LightProbeSceneData& probes);
    Transform* GetTransform() const;
    Matrix4x4f GetVolumeToWorld() const;
    bool MayMarkDirty() const;

    LightProbeProxyVolumeSettings m_Settings;
    int32_t m_TransformInstanceID = 0;
    int32_t m_VolumeInstanceID = 0;
    int32_t m_Index = -1;
    AABB m_LocalBox;
    MinMaxAABB m_WorldBox;
    int32_t m_Resolution[3] = {1, 1, 1};
    bool m_Dirty = true;
    int32_t m_Combined[2] = {0, 0};
    int32_t m_Realtime[2] = {0, 0};
    int32_t m_Buffer = 0;
    uint32_t m_LastJobCount = 0;
};
