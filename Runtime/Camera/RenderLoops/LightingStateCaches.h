#pragma once
// The per-camera lighting environment, light-probe sampling over it, and the per-object state
// caches of the render loops. Each cache remembers the built-in values it last wrote and writes
// them again only when an object needs other values; before a write it flushes the batcher's
// pending draws with its reason code, so the draws already queued keep the values they were
// queued with. Values of a group the pass instances go to the device only, without a flush.
//
// Threads: one set of caches per batcher; the environment is read-only while loops run.
#include "Runtime/Camera/LightProbeProxyVolumeRecord.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/LightProbes/LightProbeInterpolation.h"
#include "Runtime/LightProbes/SHShaderConstants.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/ReflectionProbes/ReflectionProbeRecord.h"

#include <cstdint>
#include <cstring>

class ShaderPropertySheet;

// Light-probe modes (the renderer's, as the render-node preparation resolves them).
enum class LightProbeMode : int32_t
{
    Off = 0,
    Ambient = 1,
    Baked = 2,
    Realtime = 3,
    BakedAndRealtime = 4,
    Custom = 5,
};

// Where an object samples the probes: one probe, or a tetrahedron with four weights.
struct LightProbeInterpolation
{
    float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t index = -1;
    bool isTetrahedron = false;
};

namespace LightingEnvironmentFlags
{
constexpr uint32_t kHasProbePositions = 1u << 0;
constexpr uint32_t kHasProbeTetrahedra = 1u << 1;
} // namespace LightingEnvironmentFlags

struct LightingEnvironment
{
    float ambientProbe[kSHCoefficientCount] = {};
    Vector4f ambientSH[kSHVectorCount];
    float realtimeProbeWeight = 0.0f;
    const LightProbeSceneData* probes = nullptr; // null when the scene has none with data
    uint32_t flags = 0;
};

// probes may be null; it is attached only when it holds probes.
void FillLightingEnvironment(const float ambientProbe[kSHCoefficientCount], float realtimeProbeWeight,
                             const LightProbeSceneData* probes, LightingEnvironment& out);

// False and index -1 without tetrahedra; otherwise the cell the walk from the hint ends in, with
// its weights (negative ones when the walk stopped short of the position).
bool FindLightProbeTetrahedron(const LightingEnvironment& environment, const Vector3f& position, int32_t hint,
                               LightProbeInterpolation& out);
// The weights of the position in one cell, the one node preparation found (false without it).
bool EvaluateLightProbeTetrahedron(const LightingEnvironment& environment, const Vector3f& position,
                                   int32_t tetrahedronIndex, LightProbeInterpolation& out);
void GetLightProbeSH(const LightingEnvironment& environment, int32_t probeIndex, LightProbeMode mode,
                     float out[kSHCoefficientCount]);
void InterpolateLightProbeSH(const LightingEnvironment& environment, const LightProbeInterpolation& record,
                             LightProbeMode mode, float out[kSHCoefficientCount]);
float InterpolateProbeOcclusion(const LightingEnvironment& environment, const LightProbeInterpolation& record,
                                int32_t lightOcclusionIndex);
Vector4f GetProbesOcclusion(const LightingEnvironment& environment, const LightProbeInterpolation& record);

// quarn_LODFade for a fade and a LOD fade mode.
Vector4f MakeLODFadeVector(uint16_t fade, uint8_t mode);

class LODFadeStateCache
{
public:
    explicit LODFadeStateCache(DrawBatcher& batcher);
    // Inline, as the caches below: every draw asks, and most find their values written already.
    void Set(uint16_t fade, uint8_t mode)
    {
        if (fade != m_Fade || mode != m_Mode || (m_Batcher.GetInstancedBuiltins() & InstancedBuiltins::kLODFade) != 0)
            Write(fade, mode);
    }

private:
    void Write(uint16_t fade, uint8_t mode);
    DrawBatcher& m_Batcher;
    uint16_t m_Fade = 0;
    uint8_t m_Mode = 0;
};

class LightmapSTStateCache
{
public:
    explicit LightmapSTStateCache(DrawBatcher& batcher);
    void Set(const RenderNode& node)
    {
        if (!m_HoldsNone || IsLightmapped(node))
            Write(node);
    }

private:
    static bool IsLightmapped(const RenderNode& node);
    void Write(const RenderNode& node);
    DrawBatcher& m_Batcher;
    Vector4f m_Baked;
    Vector4f m_Realtime;
    bool m_HoldsNone = true; // both values are those of a node without lightmaps
};

// What the light-probe caches read of one object.
struct ObjectProbeInput
{
    LightProbeMode mode = LightProbeMode::Off;
    LightProbeInterpolation record;
    const ShaderPropertySheet* customProperties = nullptr; // the renderer's, for LightProbeMode::Custom
    bool usesProxyVolume = false;
    bool proxyVolumeSHFallback = true; // the default volume record asks for it
};

class LightProbeStateCache
{
public:
    LightProbeStateCache(DrawBatcher& batcher, const LightingEnvironment& environment, ShaderPassContext& passContext);
    void Set(const ObjectProbeInput& object)
    {
        // The environment does not change while the cache lives: ambient after ambient writes nothing.
        if (!m_HoldsAmbient || object.mode != LightProbeMode::Ambient ||
            (object.usesProxyVolume && !object.proxyVolumeSHFallback))
            Write(object);
    }

private:
    void Write(const ObjectProbeInput& object);
    DrawBatcher& m_Batcher;
    const LightingEnvironment& m_Environment;
    ShaderPassContext& m_PassContext;
    Vector4f m_SH[kSHVectorCount];
    bool m_Keyword = false;
    bool m_HoldsAmbient = false; // the values written are the environment's ambient SH
};

class OcclusionProbeStateCache
{
public:
    OcclusionProbeStateCache(DrawBatcher& batcher, const LightingEnvironment& environment);
    // wanted: the loop samples probe occlusion for this object.
    void Set(const ObjectProbeInput& object, bool wanted)
    {
        // Without sampling the value is unoccluded (1, 1, 1, 1).
        const bool sampled = wanted && static_cast<int32_t>(object.mode) >= static_cast<int32_t>(LightProbeMode::Baked);
        if (!m_HoldsUnoccluded || sampled ||
            (m_Batcher.GetInstancedBuiltins() & InstancedBuiltins::kProbesOcclusion) != 0)
            Write(object, wanted);
    }

private:
    void Write(const ObjectProbeInput& object, bool wanted);
    DrawBatcher& m_Batcher;
    const LightingEnvironment& m_Environment;
    Vector4f m_Value;
    bool m_HoldsUnoccluded = false; // m_Value is within the compare's tolerance of (1, 1, 1, 1)
};

// A light-probe proxy volume as the loops bind it.
struct ProbeVolumeRecord
{
    Vector3f minimum{0.0f, 0.0f, 0.0f};
    Vector3f halfSize{0.0f, 0.0f, 0.0f};
    uint8_t flag = 0;
    float sizeFactor = 0.0f;
    Matrix4x4f worldToObject = Matrix4x4f::Identity;
    TextureID textures[2];
};

class ProbeVolumeStateCache
{
public:
    ProbeVolumeStateCache(DrawBatcher& batcher, ShaderPassContext& passContext);
    void Set(const ProbeVolumeRecord& volume, int32_t volumeIndex, LightProbeMode mode, bool enabled);
    // A node's volume from the frame's table: the record at volumeIndex, enabled; the default
    // volume, disabled, when the index names no record (-1 for a node without a volume).
    void SetFromTable(const LightProbeProxyVolumeRecord* records, size_t recordCount, int32_t volumeIndex,
                      LightProbeMode mode);

private:
    void Write(const ProbeVolumeRecord& volume, LightProbeMode mode, bool enabled);
    DrawBatcher& m_Batcher;
    ShaderPassContext& m_PassContext;
    int32_t m_VolumeIndex = -1;
    LightProbeMode m_Mode = LightProbeMode::Off;
};

class ReflectionProbeStateCache
{
public:
    ReflectionProbeStateCache(DrawBatcher& batcher, ShaderPassContext& passContext);
    // True when a slot's texture changed: the textures reach the draws only when the pass is applied
    // again.
    bool Set(const ReflectionProbeRecord& record) { return !SameBits(record, m_Record) && Change(record); }

private:
    // Bit for bit, eight bytes at a time straight from both records (they hold no padding).
    static bool SameBits(const ReflectionProbeRecord& a, const ReflectionProbeRecord& b)
    {
        constexpr size_t kWords = sizeof(ReflectionProbeRecord) / 8;
        constexpr size_t kTail = sizeof(ReflectionProbeRecord) % 8;
        const unsigned char* left = reinterpret_cast<const unsigned char*>(&a);
        const unsigned char* right = reinterpret_cast<const unsigned char*>(&b);
        uint64_t difference = 0;
        for (size_t i = 0; i < kWords; ++i)
        {
            uint64_t x, y;
            memcpy(&x, left + i * 8, 8);
            memcpy(&y, right + i * 8, 8);
            difference |= x ^ y;
        }
        uint64_t x = 0, y = 0;
        memcpy(&x, left + kWords * 8, kTail);
        memcpy(&y, right + kWords * 8, kTail);
        return (difference | (x ^ y)) == 0;
    }
    bool Change(const ReflectionProbeRecord& record);
    void Write(const ReflectionProbeRecord& record);
    DrawBatcher& m_Batcher;
    ShaderPassContext& m_PassContext;
    ReflectionProbeRecord m_Record;
};

class MainLightColorStateCache
{
public:
    // color: the main light's; hasMainLight false draws it black.
    MainLightColorStateCache(DrawBatcher& batcher, const Vector4f& color, bool hasMainLight);
    void Set(float lightFactor);
    // Writes the current value again (after something else wrote the vector).
    void Refresh();

private:
    void Write();
    DrawBatcher& m_Batcher;
    Vector4f m_Color;
    float m_Factor = 1.0f;
};
