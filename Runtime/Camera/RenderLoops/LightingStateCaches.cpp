/*
 * Evaluates light probes for an object and avoids rewriting lighting constants that have not
 * changed. The free functions set up the lighting environment, weigh the probes around a position
 * and blend their SH coefficients and occlusion. The state caches remember what they last wrote
 * and flush the batcher's pending draws before changing a constant, since those draws were
 * collected under the old value. A constant among the batcher's instanced built-ins is instead
 * written to the device without that flush. Textures and the SH keyword go to the pass context
 * handed to the caches, and constructing a cache writes its starting values.
 */
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"

#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>

namespace LightingStateCachesCpp
{
// The built-in keyword index of "LIGHTPROBE_SH".
constexpr int32_t kKeywordLightProbeSH = 16;
constexpr uint8_t kLODFadeModePercentage = 1;
constexpr uint8_t kLODFadeModeCrossfade = 2;
constexpr uint8_t kLODFadeModeSpeedTree = 3;
// Indices below this count as a lightmap; 0xFFFE and 0xFFFF do not.
constexpr uint16_t kLightmapNotRendered = 0xFFFE;
// The two bases are added to a built-in index to form a shader property ID.
constexpr int32_t kBuiltinVectorID = 0x40000000;
constexpr int32_t kBuiltinTextureID = static_cast<int32_t>(0xC0000000u);
constexpr int32_t kTexSpecCube0 = 23;
constexpr int32_t kTexSpecCube1 = 24;
// Scale 1 and offset 0, which leaves lightmap coordinates as they are. It is also the value that
// marks an object without a lightmap.
const Vector4f kNoLightmapST(1.0f, 1.0f, 0.0f, 0.0f);
// The squared distance below which a probe-occlusion value counts as the one written.
constexpr float kOcclusionTolerance = 1e-10f;

float SquaredDistance(const Vector4f& a, const Vector4f& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z, w = a.w - b.w;
    return x * x + y * y + z * z + w * w;
}

bool IsUnoccluded(const Vector4f& value)
{
    // The tolerance applies to a squared distance, so it allows a distance of 0.00001 from full
    // visibility.
    return SquaredDistance(value, Vector4f(1.0f)) <= kOcclusionTolerance;
}

void AddScaled(float out[kSHCoefficientCount], const float* source, float scale)
{
    // Adds to what is already in out, so callers clear or fill the array first.
    for (int32_t i = 0; i < kSHCoefficientCount; ++i)
        out[i] += source[i] * scale;
}

// The probe entries of a record with their weights: one probe, or the tetrahedron's three or four.
int32_t RecordProbes(const LightingEnvironment& environment, const LightProbeInterpolation& record,
                     int32_t probes[4], float weights[4])
{
    const LightProbeSceneData* data = environment.probes;
    // A count of 0 tells the callers that the record names no usable probes. SH then stays zero
    // and occlusion stays 1.
    if (data == nullptr || record.index < 0)
        return 0;
    if (!record.isTetrahedron)
    {
        probes[0] = record.index;
        weights[0] = 1.0f;
        // The outputs are filled before the range check, so only the returned count says whether
        // they may be used.
        return record.index < data->probeCount ? 1 : 0;
    }
    if (record.index >= data->tetrahedronCount || data->tetrahedra == nullptr)
        return 0;
    const LightProbeTetrahedron& tetrahedron = data->tetrahedra[record.index];
    // A negative fourth entry marks a cell with three probes, whose fourth weight is not used.
    const int32_t count = tetrahedron.probes[3] < 0 ? 3 : 4;
    for (int32_t i = 0; i < count; ++i)
    {
        // One invalid probe rejects the whole record, because the weights of the remaining ones
        // would no longer make a full blend.
        if (tetrahedron.probes[i] < 0 || tetrahedron.probes[i] >= data->probeCount)
            return 0;
        probes[i] = tetrahedron.probes[i];
        weights[i] = record.weights[i];
    }
    return count;
}

// The draws read the loop's own pass context, not the global one the device's texture hook writes.
void SetPassTexture(ShaderPassContext& passContext, int32_t builtinIndex, TextureID texture, TextureDimension dimension)
{
    // The cube map at built-in index 23, for instance, gets the property ID 0xC0000017.
    passContext.properties.SetTextureWithDimension(kBuiltinTextureID + builtinIndex, texture, dimension, 0);
}

// When the property is missing, out is left untouched, so the value the caller put there
// beforehand serves as the default.
bool ReadCustomVector(const ShaderPropertySheet* sheet, int32_t builtinIndex, Vector4f& out)
{
    if (sheet == nullptr)
        return false;
    const int32_t index = sheet->FindPropertyIndex(kBuiltinVectorID + builtinIndex, ShaderPropertyKind::Vector);
    if (index < 0)
        return false;
    out = sheet->GetVector(index);
    return true;
}
} // namespace LightingStateCachesCpp

void FillLightingEnvironment(const float ambientProbe[kSHCoefficientCount], float realtimeProbeWeight,
                             const LightProbeSceneData* probes, LightingEnvironment& out)
{
    memcpy(out.ambientProbe, ambientProbe, sizeof(out.ambientProbe));
    // The constants are derived once here, so objects lit by the ambient probe can copy them
    // without converting again.
    SHToShaderConstants(out.ambientProbe, out.ambientSH);
    out.realtimeProbeWeight = realtimeProbeWeight;
    out.flags = 0;
    // Flags and pointer are reset first so that a reused environment keeps nothing of an earlier
    // probe set. The probe data is held by pointer, not copied, and must outlive the environment.
    out.probes = nullptr;
    if (probes != nullptr && probes->probeCount > 0 && probes->bakedCoefficients != nullptr)
    {
        out.probes = probes;
        out.flags |= LightingEnvironmentFlags::kHasProbePositions;
        // Finding a cell needs both tetrahedra and positions. Without them the probes stay usable
        // through records that name a single probe.
        if (probes->tetrahedronCount > 0 && probes->tetrahedra != nullptr && probes->positions != nullptr)
            out.flags |= LightingEnvironmentFlags::kHasProbeTetrahedra;
    }
}

bool FindLightProbeTetrahedron(const LightingEnvironment& environment, const Vector3f& position, int32_t hint,
                               LightProbeInterpolation& out)
{
    // The record is reset before any check, so a failed search leaves a default record and not the
    // previous object's.
    out = LightProbeInterpolation();
    if ((environment.flags & LightingEnvironmentFlags::kHasProbeTetrahedra) == 0 || environment.probes == nullptr)
        return false;
    int32_t index = hint;
    // The call starts from the hint in index and leaves the chosen cell there, so out.index may
    // only be set afterwards.
    GetLightProbeInterpolationWeights(*environment.probes, position, index, out.weights);
    out.index = index;
    out.isTetrahedron = true;
    return true;
}

bool EvaluateLightProbeTetrahedron(const LightingEnvironment& environment, const Vector3f& position,
                                   int32_t tetrahedronIndex, LightProbeInterpolation& out)
{
    out = LightProbeInterpolation();
    // The cell comes from the caller and is not searched for, so its range is checked before it
    // indexes the tetrahedra.
    if ((environment.flags & LightingEnvironmentFlags::kHasProbeTetrahedra) == 0 || environment.probes == nullptr ||
        tetrahedronIndex < 0 || tetrahedronIndex >= environment.probes->tetrahedronCount)
        return false;
    EvaluateLightProbeCell(*environment.probes, tetrahedronIndex, position, out.weights);
    out.index = tetrahedronIndex;
    out.isTetrahedron = true;
    return true;
}

void GetLightProbeSH(const LightingEnvironment& environment, int32_t probeIndex, LightProbeMode mode,
                     float out[kSHCoefficientCount])
{
    // An invalid probe, or a mode that reads neither set, gives zero coefficients.
    memset(out, 0, sizeof(float) * kSHCoefficientCount);
    const LightProbeSceneData* data = environment.probes;
    if (data == nullptr || probeIndex < 0 || probeIndex >= data->probeCount)
        return;
    // The baked part is copied over out and the realtime part is added to it, so this order must
    // stay. Each probe owns kSHCoefficientCount consecutive floats in both arrays.
    if (mode == LightProbeMode::Baked || mode == LightProbeMode::BakedAndRealtime)
        memcpy(out, data->bakedCoefficients + probeIndex * kSHCoefficientCount, sizeof(float) * kSHCoefficientCount);
    if ((mode == LightProbeMode::Realtime || mode == LightProbeMode::BakedAndRealtime) &&
        data->realtimeCoefficients != nullptr)
        LightingStateCachesCpp::AddScaled(out, data->realtimeCoefficients + probeIndex * kSHCoefficientCount,
                                          environment.realtimeProbeWeight);
}

void InterpolateLightProbeSH(const LightingEnvironment& environment, const LightProbeInterpolation& record,
                             LightProbeMode mode, float out[kSHCoefficientCount])
{
    memset(out, 0, sizeof(float) * kSHCoefficientCount);
    int32_t probes[4];
    float weights[4];
    const int32_t count = LightingStateCachesCpp::RecordProbes(environment, record, probes, weights);
    float sh[kSHCoefficientCount];
    for (int32_t i = 0; i < count; ++i)
    {
        // The call clears sh itself, so the scratch array carries nothing over from the previous
        // probe.
        GetLightProbeSH(environment, probes[i], mode, sh);
        LightingStateCachesCpp::AddScaled(out, sh, weights[i]);
    }
}

float InterpolateProbeOcclusion(const LightingEnvironment& environment, const LightProbeInterpolation& record,
                                int32_t lightOcclusionIndex)
{
    // The value 1 means unoccluded and is the answer whenever there is no occlusion data or the
    // light has no occlusion index.
    if (environment.probes == nullptr || environment.probes->occlusion == nullptr || lightOcclusionIndex < 0)
        return 1.0f;
    int32_t probes[4];
    float weights[4];
    const int32_t count = LightingStateCachesCpp::RecordProbes(environment, record, probes, weights);
    if (count == 0)
        return 1.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const LightProbeOcclusion& o = environment.probes->occlusion[probes[i]];
        // A probe that does not list the light counts as fully lit. With weights 0.5, 0.3 and 0.2,
        // and only the first probe listing the light at 0.4, the sum is 0.2 + 0.3 + 0.2 = 0.7.
        float value = 1.0f;
        for (int32_t c = 0; c < 4; ++c)
        {
            if (o.lightIndex[c] == lightOcclusionIndex)
            {
                value = o.occlusion[c];
                break;
            }
        }
        sum += value * weights[i];
    }
    return sum;
}

Vector4f GetProbesOcclusion(const LightingEnvironment& environment, const LightProbeInterpolation& record)
{
    Vector4f result(1.0f);
    if (environment.probes == nullptr || environment.probes->occlusion == nullptr)
        return result;
    int32_t probes[4];
    float weights[4];
    const int32_t count = LightingStateCachesCpp::RecordProbes(environment, record, probes, weights);
    // Sums are kept apart from the result because the result starts at 1; adding to it directly
    // would offset every channel.
    float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool written[4] = {false, false, false, false};
    for (int32_t i = 0; i < count; ++i)
    {
        const LightProbeOcclusion& o = environment.probes->occlusion[probes[i]];
        for (int32_t c = 0; c < 4; ++c)
        {
            const int32_t channel = o.channel[c];
            // A channel outside 0 to 3 marks an entry without a shader channel, and the check also
            // keeps the index inside sums.
            if (channel < 0 || channel > 3)
                continue;
            sums[channel] += o.occlusion[c] * weights[i];
            written[channel] = true;
        }
    }
    float* out[4] = {&result.x, &result.y, &result.z, &result.w};
    for (int32_t c = 0; c < 4; ++c)
    {
        // Channels that no probe wrote keep the value 1. In a written channel, a probe without an
        // entry adds nothing: weights 0.75 and 0.25, with only the first probe holding 0.8, give
        // 0.6.
        if (written[c])
            *out[c] = sums[c];
    }
    return result;
}

Vector4f MakeLODFadeVector(uint16_t fade, uint8_t mode)
{
    float x = static_cast<float>(fade) / 65535.0f;
    // Keeps only the top four bits, so y moves in 16 steps while x is continuous. A fade of 0x8FFF
    // gives x of about 0.5625 and y of about 0.5.
    float y = static_cast<float>(fade & 0xF000u) / 65535.0f;
    // The sign carries the mode: both values are negative for this mode and positive for the
    // others.
    if (mode == LightingStateCachesCpp::kLODFadeModeSpeedTree)
    {
        x = -x;
        y = -y;
    }
    return Vector4f(x, y, 0.0f, 0.0f);
}

LODFadeStateCache::LODFadeStateCache(DrawBatcher& batcher) : m_Batcher(batcher)
{
    // Writes the starting value so the constant is known even if no object changes it.
    m_Batcher.WriteVector(kShaderVecLODFade, Vector4f(0.0f));
}

void LODFadeStateCache::Write(uint16_t fade, uint8_t mode)
{
    using namespace LightingStateCachesCpp;
    // An instanced value does not break the batch, so it is written for each object without
    // comparing.
    if ((m_Batcher.GetInstancedBuiltins() & InstancedBuiltins::kLODFade) != 0)
    {
        m_Batcher.WriteDeviceVector(kShaderVecLODFade, MakeLODFadeVector(fade, mode));
        m_Fade = fade;
        m_Mode = mode;
        return;
    }
    bool changed = mode != m_Mode;
    // Within one mode, small fade steps are ignored to keep batches together. The crossfade and
    // SpeedTree modes compare the top four bits, so going from 0x8000 to 0x8FFF changes nothing
    // but 0x9000 does. Percentage mode ignores only the lowest four bits. For any other mode a new
    // fade alone never counts as a change.
    if (!changed && (mode == kLODFadeModeCrossfade || mode == kLODFadeModeSpeedTree))
        changed = ((fade ^ m_Fade) & 0xF000u) != 0;
    else if (!changed && mode == kLODFadeModePercentage)
        changed = ((fade ^ m_Fade) & 0xFFF0u) != 0;
    if (!changed)
        return;
    // The flush must come first, or draws already collected would be issued with the new fade.
    m_Batcher.Flush(BatchFlushReason::StateChange);
    m_Batcher.WriteVector(kShaderVecLODFade, MakeLODFadeVector(fade, mode));
    m_Fade = fade;
    m_Mode = mode;
}

LightmapSTStateCache::LightmapSTStateCache(DrawBatcher& batcher)
    : m_Batcher(batcher), m_Baked(LightingStateCachesCpp::kNoLightmapST), m_Realtime(LightingStateCachesCpp::kNoLightmapST)
{
    m_Batcher.WriteVector(kShaderVecLightmapST, m_Baked);
    m_Batcher.WriteVector(kShaderVecDynamicLightmapST, m_Realtime);
}

bool LightmapSTStateCache::IsLightmapped(const RenderNode& node)
{
    using namespace LightingStateCachesCpp;
    // One usable index, baked or realtime, is enough. A node in a static batch is treated as not
    // lightmapped here, so it gets the identity transform and does not split a batch over it.
    return (node.lightmapIndex < kLightmapNotRendered || node.realtimeLightmapIndex < kLightmapNotRendered) &&
           node.staticBatchSubMeshCount == 0;
}

void LightmapSTStateCache::Write(const RenderNode& node)
{
    using namespace LightingStateCachesCpp;
    const bool lightmapped = IsLightmapped(node);
    const Vector4f baked = lightmapped ? node.lightmapST : kNoLightmapST;
    const Vector4f realtime = lightmapped ? node.realtimeLightmapST : kNoLightmapST;
    // The comparison covers both transforms, because one change means both vectors are written
    // again.
    if (baked == m_Baked && realtime == m_Realtime)
        return;
    m_Baked = baked;
    m_Realtime = realtime;
    // Updated ahead of the instanced branch, so the flag matches the stored transforms on either
    // path.
    m_HoldsNone = baked == kNoLightmapST && realtime == kNoLightmapST;
    if ((m_Batcher.GetInstancedBuiltins() & InstancedBuiltins::kLightmapST) != 0)
    {
        m_Batcher.WriteDeviceVector(kShaderVecLightmapST, baked);
        m_Batcher.WriteDeviceVector(kShaderVecDynamicLightmapST, realtime);
        return;
    }
    m_Batcher.Flush(BatchFlushReason::Lightmap);
    m_Batcher.WriteVector(kShaderVecLightmapST, baked);
    m_Batcher.WriteVector(kShaderVecDynamicLightmapST, realtime);
}

LightProbeStateCache::LightProbeStateCache(DrawBatcher& batcher, const LightingEnvironment& environment,
                                           ShaderPassContext& passContext)
    : m_Batcher(batcher), m_Environment(environment), m_PassContext(passContext)
{
    // The SH vectors have consecutive built-in indices starting at kShaderVecSHAr, which Write
    // relies on as well.
    for (int32_t i = 0; i < kSHVectorCount; ++i)
        m_Batcher.WriteVector(kShaderVecSHAr + i, m_SH[i]);
    m_PassContext.keywords.Disable(LightingStateCachesCpp::kKeywordLightProbeSH);
}

void LightProbeStateCache::Write(const ObjectProbeInput& object)
{
    using namespace LightingStateCachesCpp;
    Vector4f sh[kSHVectorCount];
    bool keyword = true;
    // An object with a proxy volume skips its own probes unless the fallback is set; with the
    // fallback it is lit by its mode like any other object.
    const bool fromVolume = object.usesProxyVolume && !object.proxyVolumeSHFallback;
    const bool fromAmbient = !fromVolume && object.mode == LightProbeMode::Ambient;
    if (fromVolume)
    {
        // The volume lights the object: zero SH, keyword on.
    }
    else if (fromAmbient)
    {
        for (int32_t i = 0; i < kSHVectorCount; ++i)
            sh[i] = m_Environment.ambientSH[i];
    }
    else if (object.mode == LightProbeMode::Baked || object.mode == LightProbeMode::Realtime ||
             object.mode == LightProbeMode::BakedAndRealtime)
    {
        float coefficients[kSHCoefficientCount];
        // Probes are blended as raw coefficients and converted once afterwards, not converted per
        // probe.
        InterpolateLightProbeSH(m_Environment, object.record, object.mode, coefficients);
        SHToShaderConstants(coefficients, sh);
    }
    else if (object.mode == LightProbeMode::Custom)
    {
        // The result is ignored on purpose: a vector missing from the object's properties leaves
        // sh[i] at its initial value.
        for (int32_t i = 0; i < kSHVectorCount; ++i)
            ReadCustomVector(object.customProperties, kShaderVecSHAr + i, sh[i]);
    }
    else
    {
        // A mode that supplies no probe lighting is the one case that asks for the keyword to be
        // off.
        keyword = false;
    }
    // The comparison is bitwise, so at worst 0 and -0 count as different and cost an extra write.
    // The ambient flag is updated even when nothing is written, because equal constants can come
    // from a different source.
    if (keyword == m_Keyword && memcmp(sh, m_SH, sizeof(m_SH)) == 0)
    {
        m_HoldsAmbient = fromAmbient;
        return;
    }
    m_HoldsAmbient = fromAmbient;
    const bool instanced = (m_Batcher.GetInstancedBuiltins() & InstancedBuiltins::kSH) != 0;
    if (!instanced)
        m_Batcher.Flush(BatchFlushReason::StateChange);
    for (int32_t i = 0; i < kSHVectorCount; ++i)
    {
        m_SH[i] = sh[i];
        if (instanced)
            m_Batcher.WriteDeviceVector(kShaderVecSHAr + i, sh[i]);
        else
            m_Batcher.WriteVector(kShaderVecSHAr + i, sh[i]);
    }
    // With instanced SH the keyword stays on for every object, so objects with and without probes
    // can share an instanced draw. One without probe lighting then contributes zero SH.
    m_Keyword = instanced || keyword;
    if (m_Keyword)
        m_PassContext.keywords.Enable(kKeywordLightProbeSH);
    else
        m_PassContext.keywords.Disable(kKeywordLightProbeSH);
}

OcclusionProbeStateCache::OcclusionProbeStateCache(DrawBatcher& batcher, const LightingEnvironment& environment)
    : m_Batcher(batcher), m_Environment(environment)
{
    m_Batcher.WriteVector(kShaderVecProbesOcclusion, m_Value);
}

void OcclusionProbeStateCache::Write(const ObjectProbeInput& object, bool wanted)
{
    using namespace LightingStateCachesCpp;
    Vector4f value(1.0f);
    // The numeric test relies on the order of the enum: modes placed before Baked keep an
    // occlusion of 1, as does an object that does not want occlusion.
    if (wanted && static_cast<int32_t>(object.mode) >= static_cast<int32_t>(LightProbeMode::Baked))
    {
        // A custom occlusion vector that is missing leaves value at 1.
        if (object.mode == LightProbeMode::Custom)
            ReadCustomVector(object.customProperties, kShaderVecProbesOcclusion, value);
        else
            value = GetProbesOcclusion(m_Environment, object.record);
    }
    if ((m_Batcher.GetInstancedBuiltins() & InstancedBuiltins::kProbesOcclusion) != 0)
    {
        m_Value = value;
        m_HoldsUnoccluded = IsUnoccluded(value);
        m_Batcher.WriteDeviceVector(kShaderVecProbesOcclusion, value);
        return;
    }
    // The stored value is left alone on a skip. Later objects are compared with what was really
    // written, so many tiny differences cannot add up unnoticed.
    if (SquaredDistance(value, m_Value) <= kOcclusionTolerance)
        return;
    m_Batcher.Flush(BatchFlushReason::ProbeOcclusion);
    m_Value = value;
    m_HoldsUnoccluded = IsUnoccluded(value);
    m_Batcher.WriteVector(kShaderVecProbesOcclusion, value);
}

ProbeVolumeStateCache::ProbeVolumeStateCache(DrawBatcher& batcher, ShaderPassContext& passContext)
    : m_Batcher(batcher), m_PassContext(passContext)
{
    // Goes straight to Write with a disabled volume, bypassing the comparison in Set, so constants
    // and texture are defined before the first draw.
    Write(ProbeVolumeRecord(), LightProbeMode::Off, false);
}

void ProbeVolumeStateCache::Set(const ProbeVolumeRecord& volume, int32_t volumeIndex, LightProbeMode mode, bool enabled)
{
    // Only index and mode are compared, not the volume's contents. The contents behind an index
    // must therefore stay the same while this cache is in use.
    if (volumeIndex == m_VolumeIndex && mode == m_Mode)
        return;
    m_Batcher.Flush(BatchFlushReason::StateChange);
    m_VolumeIndex = volumeIndex;
    m_Mode = mode;
    Write(volume, mode, enabled);
}

void ProbeVolumeStateCache::SetFromTable(const LightProbeProxyVolumeRecord* records, size_t recordCount,
                                         int32_t volumeIndex, LightProbeMode mode)
{
    if (volumeIndex < 0 || static_cast<size_t>(volumeIndex) >= recordCount)
    {
        // Every index outside the table becomes -1, so consecutive objects without a volume in the
        // same mode compare equal and do not flush.
        Set(ProbeVolumeRecord(), -1, mode, false);
        return;
    }
    const LightProbeProxyVolumeRecord& record = records[volumeIndex];
    ProbeVolumeRecord volume;
    volume.minimum = record.boundsMin;
    // Half the extent along each axis: a box from -2 to 4 gives 3, which Write turns into 0.5 / 3,
    // the inverse of the full size 6.
    volume.halfSize = (record.boundsMax - record.boundsMin) * 0.5f;
    volume.flag = record.flags[0] ? 1 : 0;
    volume.sizeFactor = record.scale;
    volume.worldToObject = record.worldToVolume;
    volume.textures[0] = record.textures[0];
    volume.textures[1] = record.textures[1];
    Set(volume, volumeIndex, mode, true);
}

void ProbeVolumeStateCache::Write(const ProbeVolumeRecord& volume, LightProbeMode mode, bool enabled)
{
    using namespace LightingStateCachesCpp;
    const Vector3f& h = volume.halfSize;
    // Each axis is tested by itself, because a flat box can pass the magnitude test and still
    // divide by zero. A box that fails gets an inverse size of 1.
    const bool sized = enabled && SqrMagnitude(h) > 1e-10f && h.x != 0.0f && h.y != 0.0f && h.z != 0.0f;
    const Vector4f sizeInv = sized ? Vector4f(0.5f / h.x, 0.5f / h.y, 0.5f / h.z, 0.0f) : Vector4f(1.0f, 1.0f, 1.0f, 0.0f);
    m_Batcher.WriteVector(kShaderVecProbeVolumeMin, Vector4f(volume.minimum.x, volume.minimum.y, volume.minimum.z, 0.0f));
    m_Batcher.WriteVector(kShaderVecProbeVolumeSizeInv, sizeInv);
    m_Batcher.WriteVector(kShaderVecProbeVolumeParams,
                          Vector4f(enabled ? 1.0f : 0.0f, volume.flag != 0 ? 1.0f : 0.0f, volume.sizeFactor, 0.0f));
    m_Batcher.WriteMatrix(kShaderMatProbeVolumeWorldToObject, volume.worldToObject);
    // Only the Realtime mode selects the second texture; every other mode, BakedAndRealtime
    // included, uses the first.
    const TextureID texture = volume.textures[mode == LightProbeMode::Realtime ? 1 : 0];
    SetPassTexture(m_PassContext, kShaderTexEnvProbeVolumeSH, texture, kTexDim3D);
}

ReflectionProbeStateCache::ReflectionProbeStateCache(DrawBatcher& batcher, ShaderPassContext& passContext)
    : m_Batcher(batcher), m_PassContext(passContext)
{
    Write(m_Record);
}

bool ReflectionProbeStateCache::Change(const ReflectionProbeRecord& record)
{
    // Nothing is compared here, so each call flushes; the caller should call it only when the
    // record differs.
    m_Batcher.Flush(BatchFlushReason::ReflectionProbe);
    // Computed before m_Record is overwritten, since it needs the old textures. The result tells
    // the caller whether textures changed or only constants.
    const bool texturesChanged =
        record.probes[0].texture != m_Record.probes[0].texture || record.probes[1].texture != m_Record.probes[1].texture;
    m_Record = record;
    Write(record);
    return texturesChanged;
}

void ReflectionProbeStateCache::Write(const ReflectionProbeRecord& record)
{
    using namespace LightingStateCachesCpp;
    const int32_t textures[2] = {kTexSpecCube0, kTexSpecCube1};
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        const ReflectionProbeSample& probe = record.probes[slot];
        // Each slot owns four consecutive vectors from this base: HDR values, upper corner, lower
        // corner and probe position.
        const int32_t base = slot == 0 ? kShaderVecSpecCube0HDR : kShaderVecSpecCube1HDR;
        const Vector3f low = probe.center - probe.extents;
        const Vector3f high = probe.center + probe.extents;
        m_Batcher.WriteVector(base, probe.hdr);
        m_Batcher.WriteVector(base + 1, Vector4f(high.x, high.y, high.z, 1.0f));
        // The blend between the two probes travels in the w of the first slot's lower corner; the
        // second slot has a constant 1 there.
        m_Batcher.WriteVector(base + 2, Vector4f(low.x, low.y, low.z, slot == 0 ? record.blend : 1.0f));
        m_Batcher.WriteVector(base + 3, probe.probePosition);
        SetPassTexture(m_PassContext, textures[slot], probe.texture, kTexDimCube);
    }
}

// Without a main light the stored colour is zero, so it stays black whatever factor is set later.
MainLightColorStateCache::MainLightColorStateCache(DrawBatcher& batcher, const Vector4f& color, bool hasMainLight)
    : m_Batcher(batcher), m_Color(hasMainLight ? color : Vector4f(0.0f))
{
    Write();
}

void MainLightColorStateCache::Set(float lightFactor)
{
    if (std::fabs(lightFactor - m_Factor) <= 1e-6f)
        return;
    m_Factor = lightFactor;
    // The colour follows the SH bit because in the instanced case its factor is stored in an SH
    // vector, so no flush is needed then.
    if ((m_Batcher.GetInstancedBuiltins() & InstancedBuiltins::kSH) == 0)
        m_Batcher.Flush(BatchFlushReason::StateChange);
    Write();
}

// Repeats the current colour and factor without the comparison or the flush that Set makes.
void MainLightColorStateCache::Refresh()
{
    Write();
}

void MainLightColorStateCache::Write()
{
    if ((m_Batcher.GetInstancedBuiltins() & InstancedBuiltins::kSH) != 0)
    {
        m_Batcher.WriteDeviceVector(kShaderVecLightColor0Forward, m_Color);
        // The factor shares the SHC vector with SH data, so the vector is read back and only w is
        // replaced. This must follow any SH write to the same vector, which would overwrite w. The
        // colour goes out unscaled because the factor travels separately.
        Vector4f shc = m_Batcher.GetDevice().GetBuiltinParamVector(kShaderVecSHC);
        shc.w = m_Factor;
        m_Batcher.WriteDeviceVector(kShaderVecSHC, shc);
        return;
    }
    // Without instancing the factor is multiplied in here: colour (2, 1, 0.5, 1) with factor 0.5
    // is written as (1, 0.5, 0.25, 0.5).
    const Vector4f scaled(m_Color.x * m_Factor, m_Color.y * m_Factor, m_Color.z * m_Factor, m_Color.w * m_Factor);
    m_Batcher.WriteVector(kShaderVecLightColor0Forward, scaled);
}
