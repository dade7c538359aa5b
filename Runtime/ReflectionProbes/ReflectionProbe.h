#pragma once
// ReflectionProbe (class ID 215): a box of influence around a cube map that renderers inside it
// sample for reflections. Baked and custom probes offer a stored cubemap; a realtime probe offers
// the cube it rendered, or its baked one until it has. An enabled probe sits in the ReflectionProbes
// list; the cube probes among them have one bounds and one data record there.
//
// Threads: main thread.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstddef>
#include <cstdint>

class Texture;
struct ReflectionProbeRenderData;

enum class ReflectionProbeType : int32_t
{
    kCube = 0,
    kCard = 1,
};

enum class ReflectionProbeMode : int32_t
{
    kBaked = 0,
    kRealtime = 1,
    kCustom = 2,
};

enum class ReflectionProbeRefreshMode : int32_t
{
    kOnAwake = 0,
    kEveryFrame = 1,
    kViaScripting = 2,
};

enum class ReflectionProbeTimeSlicingMode : int32_t
{
    kAllFacesAtOnce = 0,
    kIndividualFaces = 1,
    kNoTimeSlicing = 2,
};

// The script side's probe events ("CallReflectionProbeEvent").
enum class ReflectionProbeEvent : int32_t
{
    kAdded = 0,
    kRemoved = 1,
};

constexpr size_t kNoProbeDataIndex = static_cast<size_t>(-1);

class ReflectionProbe final : public Behaviour
{
    QUARN_DECLARE_OBJECT(ReflectionProbe, Behaviour)
    // Version 2: "m_Type", "m_Mode", "m_RefreshMode", "m_TimeSlicingMode", "m_Resolution",
    // "m_UpdateFrequency", "m_BoxSize", "m_BoxOffset", "m_NearClip", "m_FarClip", "m_ShadowDistance",
    // "m_ClearFlags", "m_BackGroundColor", "m_CullingMask" (BitField), "m_IntensityMultiplier",
    // "m_BlendDistance", "m_HDR", "m_BoxProjection", "m_RenderDynamicObjects", "m_UseOcclusionCulling",
    // "m_Importance" (aligned), "m_CustomBakedTexture", "m_BakedTexture". Version 1 stored the
    // intensity multiplier linear.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int16_t kStoredVersion = 2;

    ReflectionProbe(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    // The clamps, then a custom texture that is not a cube is dropped (with the error, once).
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The texture the probe offers now (instance ID, 0 for none).
    int32_t GetTexture() const;
    // Centre = position + box offset, extents = |box size| / 2.
    AABB GetWorldBounds() const;
    Vector3f GetBoxExtents() const;
    // Its texture's HDR decode values scaled by the intensity multiplier.
    Vector4f GetHDRDecode() const;

    ReflectionProbeType GetProbeType() const { return static_cast<ReflectionProbeType>(m_Type); }
    void SetProbeType(ReflectionProbeType type) { m_Type = static_cast<int32_t>(type); }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    int32_t GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(ReflectionProbeRefreshMode mode) { m_RefreshMode = static_cast<int32_t>(mode); }
    int32_t GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    void SetTimeSlicingMode(int32_t mode) { m_TimeSlicingMode = mode; }
    int32_t GetResolution() const { return m_Resolution; }
    void SetResolution(int32_t resolution) { m_Resolution = resolution; }
    int32_t GetUpdateFrequency() const { return m_UpdateFrequency; }
    void SetUpdateFrequency(int32_t frequency) { m_UpdateFrequency = frequency; }
    Vector3f GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const Vector3f& size) { m_BoxSize = size; }
    Vector3f GetBoxOffset() const { return m_BoxOffset; }
    void SetBoxOffset(const Vector3f& offset) { m_BoxOffset = offset; }
    float GetNearClip() const { return m_NearClip; }
    void SetNearClip(float value) { m_NearClip = value; }
    float GetFarClip() const { return m_FarClip; }
    void SetFarClip(float value) { m_FarClip = value; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    void SetShadowDistance(float value) { m_ShadowDistance = value; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    ColorRGBAf GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }
    void SetIntensityMultiplier(float value) { m_IntensityMultiplier = value; }
    float GetBlendDistance() const { return m_BlendDistance; }
    void SetBlendDistance(float value) { m_BlendDistance = value; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    void SetBoxProjection(bool on) { m_BoxProjection = on; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    int16_t GetImportance() const { return m_Importance; }
    void SetImportance(int16_t importance) { m_Importance = importance; }
    int32_t GetCustomBakedTexture() const { return m_CustomBakedTexture.GetInstanceID(); }
    // Runs the consistency check, which may drop a texture that is not a cube.
    void SetCustomBakedTexture(Texture* texture);
    int32_t GetBakedTexture() const { return m_BakedTexture.GetInstanceID(); }
    void SetBakedTexture(Texture* texture);
    // A texture set from outside as the realtime target (0: none).
    void SetRealtimeTarget(int32_t textureInstanceID) { m_RealtimeTarget = textureInstanceID; }
    // The probe's own realtime cube and whether it holds a finished render.
    void SetRealtimeTexture(int32_t textureInstanceID, bool valid);
    int32_t GetRealtimeTexture() const { return m_RealtimeTexture; }
    bool IsRealtimeTextureValid() const { return m_RealtimeTextureValid; }
    // Drops the realtime cube and re-points the data record at the texture offered now.
    void ReleaseRealtimeTexture();

    int32_t GetRenderRequestNumber() const { return m_RenderRequestNumber; }
    void SetRenderRequestNumber(int32_t number) { m_RenderRequestNumber = number; }
    int32_t GetLastFinishedFrame() const { return m_LastFinishedFrame; }
    void SetLastFinishedFrame(int32_t frame) { m_LastFinishedFrame = frame; }
    bool IsRenderPending() const { return m_RenderPending; }
    void SetRenderPending(bool pending) { m_RenderPending = pending; }
    int32_t GetRealtimeTarget() const { return m_RealtimeTarget; }
    // The pooled targets of the render in progress (null: none).
    ReflectionProbeRenderData* GetRenderData() const { return m_RenderData; }
    void SetRenderData(ReflectionProbeRenderData* data) { m_RenderData = data; }
    // The probe's records in the ReflectionProbes arrays (kNoProbeDataIndex: none).
    size_t GetDataIndex() const { return m_DataIndex; }
    void SetDataIndex(size_t index) { m_DataIndex = index; }
    bool IsDataDirty() const { return m_DataDirty != 0; }
    void SetDataDirty(bool dirty) { m_DataDirty = dirty ? 1 : 0; }

protected:
    ~ReflectionProbe() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    template <class TransferFunction> void TransferOlderForms(TransferFunction& transfer);

    int32_t m_Type = 0;
    int32_t m_Mode = 0;
    int32_t m_RefreshMode = 0;
    int32_t m_TimeSlicingMode = 0;
    int32_t m_Resolution = 128;
    int32_t m_UpdateFrequency = 0;
    Vector3f m_BoxSize{10.0f, 10.0f, 10.0f};
    Vector3f m_BoxOffset{0.0f, 0.0f, 0.0f};
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_ShadowDistance = 100.0f;
    uint32_t m_ClearFlags = 1;
    ColorRGBAf m_BackGroundColor;
    uint32_t m_CullingMask = ~0u;
    float m_IntensityMultiplier = 1.0f;
    float m_BlendDistance = 1.0f;
    bool m_HDR = true;
    bool m_BoxProjection = false;
    bool m_RenderDynamicObjects = false;
    bool m_UseOcclusionCulling = true;
    int16_t m_Importance = 1;
    PPtr<Texture> m_CustomBakedTexture;
    PPtr<Texture> m_BakedTexture;

    bool m_RenderPending = false;
    int32_t m_LastFinishedFrame = -9999;
    int32_t m_RenderRequestNumber = -1;
    size_t m_DataIndex = kNoProbeDataIndex;
    uint8_t m_DataDirty = 1;
    int32_t m_RealtimeTexture = 0;
    int32_t m_RealtimeTarget = 0;
    bool m_RealtimeTextureValid = false;
    ReflectionProbeRenderData* m_RenderData = nullptr;
};
