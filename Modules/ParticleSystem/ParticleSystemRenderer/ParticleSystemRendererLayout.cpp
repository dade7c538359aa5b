// The particle renderer's vertex layout: the effective stream list, the stride and how the streams
// past position, normal, tangent and colour pack into texture-coordinate channels.
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"

#include <algorithm>
#include <cstring>
#include <xxhash.h>

namespace
{
// Index of the last texture-coordinate channel; further streams fold onto it, so the index never
// runs past it.
constexpr int kMaxTexCoordChannel = 7;

bool IsNoiseSum(uint8_t id)
{
    return id >= static_cast<uint8_t>(ParticleSystemVertexStream::NoiseSumX) &&
           id <= static_cast<uint8_t>(ParticleSystemVertexStream::NoiseSumXYZ);
}
bool IsNoiseImpulse(uint8_t id)
{
    return id >= static_cast<uint8_t>(ParticleSystemVertexStream::NoiseImpulseX) &&
           id <= static_cast<uint8_t>(ParticleSystemVertexStream::NoiseImpulseXYZ);
}

// Texture-coordinate channels filled as streams arrive: pending components close a channel at 4.
struct TexCoordPacking
{
    // Writes go straight into the caller's channel set, so that set must outlive the packer.
    ParticleVertexChannels& channels;
    bool custom;
    uint32_t pending = 0;
    int next = 0;

    // Closes at most one channel per call, so components must be at most 4 for pending to stay
    // below 4. With custom streams a value can straddle two channels: 2 floats then 3 make 5,
    // which closes channel 0 with 4 components and carries 1 into channel 1.
    void Add(uint32_t components)
    {
        pending += components;
        if (pending < 4)
            return;
        const int channel = std::min(next, kMaxTexCoordChannel);
        // Built-in layouts pass 4 per stream so that each takes a channel of its own, yet the
        // channel is declared with 2 components, or with 4 when it is channel 1.
        channels.components[ParticleVertexChannels::kTexCoord0 + channel] = custom || channel == 1 ? 4 : 2;
        ++next;
        pending -= 4;
    }
    // Must run once after the last Add: it declares the partly filled channel, which would
    // otherwise be missing from the layout although its bytes are in the stride.
    void Finish()
    {
        if (pending != 0)
            channels.components[ParticleVertexChannels::kTexCoord0 + std::min(next, kMaxTexCoordChannel)] =
                static_cast<uint8_t>(pending);
    }
};
} // namespace

// Works in two passes: the first picks the effective stream list from custom streams, the first
// usable mesh or a fixed set, and the second walks that list to sum bytes, pack channels and note
// which noise streams occur.
void ParticleSystemRenderer::UpdateVertexLayout(bool force, ParticleVertexChannels* channelsOut)
{
    // The cached layout stands until a caller forces a rebuild. This return leaves channelsOut
    // unwritten, so a caller that needs it filled has to pass force.
    if (m_LayoutHash != 0 && !force)
        return;
    m_VertexStride = 0;
    m_ExtraStride = 0;
    m_UVStreamCount = 0;
    ParticleVertexChannels channels;

    // The hash at the end covers the whole array, so the bytes after the terminator must be zero
    // for equal lists to hash equally.
    std::memset(m_EffectiveStreams, 0, sizeof(m_EffectiveStreams));
    size_t count = 0;
    const bool instanced = m_RenderMode == ParticleRenderMode::Mesh && UsesMeshInstancing();
    if (m_UseCustomVertexStreams)
    {
        while (count < kMaxParticleStreams && m_VertexStreams[count] != kParticleStreamEnd)
        {
            m_EffectiveStreams[count] = m_VertexStreams[count];
            ++count;
        }
    }
    else if (m_RenderMode == ParticleRenderMode::Mesh)
    {
        // Only the first usable mesh decides the layout. Without one the list stays empty and the
        // stride is 0.
        if (Mesh* mesh = m_UsableMeshes[0])
        {
            uint32_t uvSets = 0;
            // Keeps the highest set present plus one, not the number of sets: a mesh with sets 0
            // and 2 gives 3, and the gap still gets its stream.
            for (uint32_t set = 0; set < 4; ++set)
                if (mesh->GetSharedMeshData().m_VertexData.HasChannel(
                        static_cast<VertexAttribute>(static_cast<int>(VertexAttribute::UV0) + set)))
                    uvSets = set + 1;
            if (instanced)
            {
                for (uint8_t id : {0, 3, 9})
                    m_EffectiveStreams[count++] = id;
                // This list names no UV streams, so the loop below has nothing to count and the
                // number is set here.
                m_UVStreamCount = static_cast<uint16_t>(uvSets);
            }
            else
            {
                // Channel 1 is declared with 4 components, 16 bytes, while its UV stream adds only
                // 8 to the stride; this supplies the other 8. Position, colour and two UV sets
                // give 8 + 12 + 4 + 16 = 40.
                if (uvSets >= 2)
                    m_VertexStride = 8;
                m_EffectiveStreams[count++] = 0;
                if (mesh->GetSharedMeshData().m_VertexData.HasChannel(VertexAttribute::Normal))
                    m_EffectiveStreams[count++] = 1;
                if (mesh->GetSharedMeshData().m_VertexData.HasChannel(VertexAttribute::Tangent))
                    m_EffectiveStreams[count++] = 2;
                m_EffectiveStreams[count++] = 3;
                for (uint32_t set = 0; set < uvSets; ++set)
                    m_EffectiveStreams[count++] = static_cast<uint8_t>(4 + set);
            }
        }
    }
    else
    {
        // Position, normal, colour and one UV: 12 + 12 + 4 + 8 = 36 bytes, of which 8 are extra
        // stride.
        for (uint8_t id : {0, 1, 3, 4})
            m_EffectiveStreams[count++] = id;
    }
    m_EffectiveStreams[count] = kParticleStreamEnd;

    m_UsesNoiseSum = false;
    m_UsesNoiseImpulse = false;
    TexCoordPacking packing{channels, m_UseCustomVertexStreams};
    uint32_t extra = 0;
    for (size_t i = 0; i < kMaxParticleStreams && m_EffectiveStreams[i] != kParticleStreamEnd; ++i)
    {
        const uint8_t id = m_EffectiveStreams[i];
        // An unknown id is logged and adds neither bytes nor channels, but it stays in the list
        // and so in the hash.
        if (id > kParticleStreamEnd)
        {
            LogWithMode(kModeError, Format("Unexpected Particle System vertex stream (%d)", id).c_str(), kLogSource, 0,
                        GetInstanceID());
            continue;
        }
        switch (static_cast<ParticleSystemVertexStream>(id))
        {
        case ParticleSystemVertexStream::Position:
            m_VertexStride += 12;
            channels.components[ParticleVertexChannels::kPosition] = 3;
            // Streams with a channel of their own end here; only the default case leaves the
            // switch and reaches the packing below.
            continue;
        case ParticleSystemVertexStream::Normal:
            m_VertexStride += 12;
            channels.components[ParticleVertexChannels::kNormal] = 3;
            continue;
        case ParticleSystemVertexStream::Tangent:
            m_VertexStride += 16;
            channels.components[ParticleVertexChannels::kTangent] = 4;
            continue;
        case ParticleSystemVertexStream::Color:
            m_VertexStride += 4;
            channels.components[ParticleVertexChannels::kColor] = 4;
            continue;
        case ParticleSystemVertexStream::UV:
        case ParticleSystemVertexStream::UV2:
        case ParticleSystemVertexStream::UV3:
        case ParticleSystemVertexStream::UV4:
            extra += 8;
            ++m_UVStreamCount;
            // Two custom UV streams share one channel, while a built-in one closes a channel by
            // itself.
            packing.Add(m_UseCustomVertexStreams ? 2 : 4);
            continue;
        default:
            break;
        }
        const bool noiseSum = IsNoiseSum(id);
        const bool noiseImpulse = IsNoiseImpulse(id);
        m_UsesNoiseSum = m_UsesNoiseSum || noiseSum;
        m_UsesNoiseImpulse = m_UsesNoiseImpulse || noiseImpulse;
        // The noise flags are set before this, since they are needed even when the stream takes no
        // room in the vertex.
        if (instanced)
            continue;
        const uint32_t floats = ParticleStreamFloatCount(id);
        extra += 4 * floats;
        packing.Add(m_UseCustomVertexStreams ? floats : 4);
    }
    packing.Finish();
    // The texture-coordinate bytes are summed apart from the stride because m_ExtraStride reports
    // them alone.
    m_VertexStride = static_cast<uint16_t>(m_VertexStride + extra);
    m_ExtraStride = static_cast<uint16_t>(extra);
    m_LayoutHash = XXH32(m_EffectiveStreams, sizeof(m_EffectiveStreams), kLayoutHashSeed);
    if (m_LayoutHash == 0)
        m_LayoutHash = 1; // 0 means not computed
    m_VertexChannels = channels;
    if (channelsOut != nullptr)
        *channelsOut = channels;
}

// Every condition must hold: the setting, a material, device support and a shader whose active
// sub-shader has a procedural instancing pass. The answer changes the stream list, so a change in
// any of them only shows in the layout after a forced update.
bool ParticleSystemRenderer::UsesMeshInstancing() const
{
    if (!m_EnableGPUInstancing || GetMaterialCount() < 1)
        return false;
    // The instances read their records from a structured buffer: without compute buffers the device has
    // none to give, so the meshes draw as copies instead of not at all.
    const GraphicsCaps& caps = GetGraphicsCaps();
    if ((caps.m_ShaderCaps & kShaderCapsInstancing) == 0 || !caps.m_HasComputeShaders)
        return false;
    // Only the first material is asked; the count check above makes index 0 valid.
    Material* material = GetMaterial(0).Resolve();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (form == nullptr)
        return false;
    const SubShader& subShader = form->GetActiveSubShader();
    // One pass with the variant is enough.
    for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        if (subShader.GetPass(p)->m_HasProceduralInstancingVariant)
            return true;
    return false;
}
