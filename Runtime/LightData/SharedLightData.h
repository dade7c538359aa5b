#pragma once
// SharedLightData: the counted record in which a Light keeps its settings and everything derived from
// them (final colour, spot constants, the 16-float GPU record, area range, cookie binding, matrices).
// Jobs hold a reference while the main thread edits the light, which copies a record anyone else holds
// before each change (Light.h). Also the stored parts of a light: ShadowSettings and LightBakingOutput.
//
// Threads: counts change atomically on any thread; everything else on the main thread, on a record
// nobody else holds.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/CommandBuffers/RenderingEvents.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <atomic>
#include <cstdint>

enum class LightType : int32_t
{
    kSpot = 0,
    kDirectional = 1,
    kPoint = 2,
    kRectangle = 3,
    kDisc = 4,
};

enum class LightRenderMode : int32_t
{
    kAuto = 0,
    kImportant = 1,    // always per pixel
    kNotImportant = 2, // always per vertex
};

// The bake types a light may ask for (the only three valid values).
namespace LightBakeType
{
constexpr int32_t kMixed = 1;
constexpr int32_t kBaked = 2;
constexpr int32_t kRealtime = 4;
} // namespace LightBakeType

namespace MixedLightingMode
{
constexpr int32_t kIndirectOnly = 0;
constexpr int32_t kSubtractive = 1;
constexpr int32_t kShadowmask = 2;
} // namespace MixedLightingMode

// 0: no shadows; any other value casts them.
constexpr int32_t kLightShadowsNone = 0;
constexpr int32_t kLightShadowsHard = 1;
constexpr int32_t kLightShadowsSoft = 2;

struct ShadowSettings
{
    int32_t m_Type = kLightShadowsNone;
    int32_t m_Resolution = -1; // -1: the quality settings'
    int32_t m_CustomResolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;
    Matrix4x4f m_CullingMatrixOverride = Matrix4x4f::Identity;
    bool m_UseCullingMatrixOverride = false;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct LightmapBakeMode
{
    int32_t lightmapBakeType = LightBakeType::kRealtime;
    int32_t mixedLightingMode = MixedLightingMode::kShadowmask;

    static const char* GetTypeString() { return "LightmapBakeMode"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Stored at version 2; version 1 kept one bake mask, converted when read.
struct LightBakingOutput
{
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    LightmapBakeMode lightmapBakeMode;
    bool isBaked = false;

    static const char* GetTypeString() { return "LightBakingOutput"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The cookie's texture binding as the render code sets it (the texture module's binding record, with
// its decode values), its sampler settings and size; a zero texture ID without a cookie.
struct LightCookieRecord
{
    TextureBindingDesc binding;
    int32_t filterMode = 0;
    int32_t wrapMode = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Floats of the per-light GPU record.
namespace LightRecord
{
constexpr int kPosition = 0;   // 0-3: position (w 1) or direction (w 0, directional)
constexpr int kSpotAxis = 4;   // 4-7
constexpr int kColor = 8;      // 8-11: the final colour in the active colour space
constexpr int kRange = 12;
constexpr int kAttenuation = 13; // 25 / range^2 for spot and point lights
constexpr int kSpotAngle = 14;   // degrees for a spot light, -1 otherwise
constexpr int kType = 15;
constexpr int kFloatCount = 16;
} // namespace LightRecord

// What the optional extra block holds: floats a render path keeps per light.
struct LightExtraBlock
{
    float values[16] = {};
};

class SharedLightData
{
public:
    explicit SharedLightData(MemLabelId label);
    // The copy of copy-on-write: its own count of 1 and its own extra block. The bounding-sphere
    // override goes with it: a copy that dropped it would cull the light differently from the light.
    SharedLightData(const SharedLightData& other, MemLabelId label);
    ~SharedLightData();
    SharedLightData& operator=(const SharedLightData&) = delete;

    // Made and freed with the label; the last Release frees. Any thread.
    static SharedLightData* Create(MemLabelId label);
    static SharedLightData* CreateCopy(const SharedLightData& other, MemLabelId label);
    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const;
    // A plain read, as copy-on-write needs.
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // The serialized defaults (everything but the owner), derived values for them.
    void Reset();
    // Final colour, spot constants, GPU record and area range, in that order (the record reads the
    // final colour). Reports a light type above 4 once.
    void Precalc(bool linearIntensity);
    void UpdateFinalColor(bool linearIntensity);
    // From a local-to-world matrix built of rotation and position only.
    void UpdateMatrices(const Matrix4x4f& lightToWorldNoScale, const Matrix4x4f& worldToLightNoScale);
    // From the resolved cookie, or cleared without one.
    void UpdateCookieRecord(const Texture* cookie);
    // The clamps of the light's consistency check that need no cookie.
    void Validate();

    // The command buffers of the six light events. A copy of the record lists the same buffer
    // objects (one reference each), so a buffer the script still records into or removes is the one
    // the light runs.
    RenderingEvents& GetCommandBuffers() { return m_CommandBuffers; }
    const RenderingEvents& GetCommandBuffers() const { return m_CommandBuffers; }

    LightType GetType() const { return static_cast<LightType>(m_Type); }
    // The range the culling and shader code use: the area range for area lights.
    float GetRange() const;
    Vector3f GetPosition() const { return m_LightToWorld.GetPosition(); }
    Vector3f GetForward() const { return m_LightToWorld.GetAxis(2); }
    // Floats 8-11 of the record: the display colour halos and flares use.
    ColorRGBAf GetDisplayColor() const;
    // The spot constants for an angle in degrees.
    static void ComputeSpotConstants(float spotAngle, float& cotangent, float& secant);
    // The inner angle the older data and reset derive from a spot angle.
    static float DefaultInnerSpotAngle(float spotAngle);

    int32_t m_OwnerID = 0;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    uint32_t m_RenderingLayerMask = 1;
    int32_t m_Type = static_cast<int32_t>(LightType::kPoint);
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    Vector2f m_AreaSize = Vector2f(1.0f, 1.0f);
    float m_SpotAngle = 30.0f;
    float m_InnerSpotAngle = 0.0f;
    float m_CookieSize = 10.0f;
    float m_CotanHalfSpotAngle = 0.0f;
    float m_InvCosHalfSpotAngle = 0.0f;
    int32_t m_RenderMode = static_cast<int32_t>(LightRenderMode::kAuto);
    LightBakingOutput m_BakingOutput;
    int32_t m_Lightmapping = LightBakeType::kRealtime;
    int32_t m_LightShadowCasterMode = 0;
    bool m_HasCookie = false;
    bool m_DrawHalo = false;
    int32_t m_Cookie = 0;
    LightCookieRecord m_CookieRecord;
    float m_ColorTemperature = 6570.0f;
    bool m_UseColorTemperature = false;
    ShadowSettings m_Shadows;
    LightExtraBlock* m_ExtraBlock = nullptr; // owned; null by default
    float m_GpuRecord[LightRecord::kFloatCount];
    ColorRGBAf m_FinalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float m_AreaRange = 0.0f;
    Matrix4x4f m_LightToWorld = Matrix4x4f::Identity;
    Matrix4x4f m_WorldToLight = Matrix4x4f::Identity;
    bool m_UseBoundingSphereOverride = false;
    Vector4f m_BoundingSphereOverride = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    float m_BounceIntensity = 1.0f;

private:
    void ResetGpuRecord();
    void ComputeLightRecord();
    void FreeExtraBlock();

    MemLabelId m_Label;
    RenderingEvents m_CommandBuffers;
    mutable std::atomic<int32_t> m_RefCount{1};
};

// The linear RGB tint (alpha 1) of a colour temperature in kelvin, clamped to 1000..40000.
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin);
