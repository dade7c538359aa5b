// Texture and sampler slots per stage: a slot is marked only when what it holds changes, so a
// repeated bind sends nothing.
#include "Runtime/GfxDeviceMetal/MetalTextureBindings.h"

#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>
#include <cstdio>

namespace MetalTextureBindingsCpp
{
// Keeps a copy of what each stage's slots hold and sends an encoder only the slots it needs.
// SetTexture turns an ID into a record, stores its texture and the cached sampler for its key, and
// widens two spans per kind: slots changed since the last apply and slots set since the last
// clear. An apply sends one of these spans and then empties the changed one, except when a
// graphics stage goes to a compute encoder. A new encoder has nothing bound, so it needs the wider
// span, or a ClearBindings before the slots are set again.
constexpr uint32_t kDefaultTextureSize = 4;
constexpr uint8_t kFilterPoint = 0;
constexpr uint8_t kWrapClamp = 1;

// Engine wrap mode to Metal address mode: repeat, clamp to edge, mirror (mirror-once mirrors too).
uint32_t AddressMode(uint8_t wrap)
{
    constexpr uint32_t kRepeat = 2, kClampToEdge = 0, kMirrorRepeat = 3;
    return wrap == 0 ? kRepeat : wrap == 1 ? kClampToEdge : kMirrorRepeat;
}
} // namespace MetalTextureBindingsCpp

// The range is one contiguous run, so slots lying between two changed ones are sent along with
// them: adding 5 and then 2 to an empty range (-1, -1) gives 2 to 5, four slots. A negative first
// means empty, so slot must be 0 or more.
void MetalTextureBindings::Range::Add(int32_t slot)
{
    first = first < 0 ? slot : std::min(first, slot);
    last = std::max(last, slot);
}

MetalTextureBindings::~MetalTextureBindings()
{
    for (Stage& stage : m_Stages)
        for (MTLTexture*& texture : stage.textures)
            MTLRelease(texture);
    for (auto& [key, sampler] : m_Samplers)
        MTLRelease(sampler);
    // The default texture may also sit in slots; SetTexture retained it for each of them, so this
    // drops only the member's own reference.
    MTLRelease(m_DefaultTexture);
}

MetalTextureRecord& MetalTextureBindings::DefaultRecord()
{
    using namespace MetalTextureBindingsCpp;
    // A failed creation leaves the member null, so the next call tries again; until one succeeds,
    // the record returned carries a null texture.
    if (m_DefaultTexture != nullptr)
        return m_DefaultRecord;
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = MTLPixelFormatRGBA8Unorm;
    descriptor.width = descriptor.height = kDefaultTextureSize;
    m_DefaultTexture = GetMetalGlobals().device->newTextureWithDescriptor(descriptor);
    if (m_DefaultTexture != nullptr)
    {
        // The contents of a new texture are not defined, so all 4 x 4 x 4 = 64 bytes are written,
        // in rows of 16.
        const uint8_t zeros[kDefaultTextureSize * kDefaultTextureSize * 4] = {};
        m_DefaultTexture->replaceRegion(MTLRegion{{0, 0, 0}, {kDefaultTextureSize, kDefaultTextureSize, 1}}, 0, 0,
                                        zeros, kDefaultTextureSize * 4, sizeof(zeros));
    }
    m_DefaultRecord.texture = m_DefaultTexture;
    m_DefaultRecord.samplerKey[0] = kFilterPoint;
    for (int32_t axis = 1; axis <= 3; ++axis)
        m_DefaultRecord.samplerKey[axis] = kWrapClamp;
    return m_DefaultRecord;
}

bool MetalTextureBindings::SetTexture(MetalStage stage, TextureID id, int32_t textureSlot, int32_t samplerSlot)
{
    MetalTextureRecord* found = TexturesMetal::GetRecord(id);
    // Only ID 0 stops here. Another ID without a record, or a record whose texture is null, goes
    // on with the default record and so also takes its point filter and clamp wrap.
    if (found == nullptr && id.m_ID == 0)
        return false;
    if (static_cast<int32_t>(stage) >= MetalConstantBufferState::kStageCount)
        return false;
    MetalTextureRecord& record = found != nullptr && found->texture != nullptr ? *found : DefaultRecord();
    Stage& slots = m_Stages[static_cast<int32_t>(stage)];
    // The texture object is compared, not the ID, so an ID that has been given another texture is
    // sent again at its next bind.
    if (textureSlot >= 0 && textureSlot < kTextureSlots && slots.textures[textureSlot] != record.texture)
    {
        if (record.texture != nullptr)
            record.texture->retain();
        MTLRelease(slots.textures[textureSlot]);
        slots.textures[textureSlot] = record.texture;
        slots.newTextures.Add(textureSlot);
        slots.allTextures.Add(textureSlot);
    }
    if (samplerSlot >= 0 && samplerSlot < kSamplerSlots)
    {
        SamplerKey key;
        std::copy(std::begin(record.samplerKey), std::end(record.samplerKey), key.begin());
        // An empty slot's key is all zeros, which equals a real key (point filter, repeat on all
        // axes). Without the null test the first bind of such a sampler would be taken for a
        // repeat and never sent.
        if (slots.keys[samplerSlot] == key && slots.samplers[samplerSlot] != nullptr)
            return true;
        slots.keys[samplerSlot] = key;
        // The pointer is borrowed from the cache, which keeps its samplers until destruction, so
        // slots neither retain nor release it.
        slots.samplers[samplerSlot] = GetSampler(key);
        slots.newSamplers.Add(samplerSlot);
        slots.allSamplers.Add(samplerSlot);
    }
    return true;
}

MTLSamplerState* MetalTextureBindings::GetSampler(const SamplerKey& key)
{
    using namespace MetalTextureBindingsCpp;
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second;
    MTLSamplerDescriptor descriptor;
    const uint8_t filter = key[0];
    // Filter 0 is nearest within and between mips, 1 is linear within a mip but takes the nearest
    // mip, and 2 is linear in both.
    descriptor.minFilter = descriptor.magFilter = filter == 0 ? 0u : 1u;
    descriptor.mipFilter = filter == 2 ? 2u : 1u;
    // A zero leaves the descriptor's own default; larger values are capped, so 32 becomes 16.
    if (key[4] != 0)
        descriptor.maxAnisotropy = std::min(key[4], kMaxAnisotropy);
    descriptor.sAddressMode = AddressMode(key[1]);
    descriptor.tAddressMode = AddressMode(key[2]);
    descriptor.rAddressMode = AddressMode(key[3]);
    MTLSamplerState* sampler = GetMetalGlobals().device->newSamplerStateWithDescriptor(descriptor);
    if (sampler != nullptr)
    {
        char label[64];
        snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i%i%i", filter, key[1], key[2], key[3]);
        sampler->label = label;
    }
    m_Samplers.emplace(key, sampler);
    return sampler;
}

void MetalTextureBindings::ApplyBindings(MetalStage stage, MTLRenderCommandEncoder& encoder, bool all)
{
    if (stage != MetalStage::Vertex && stage != MetalStage::Fragment)
        return;
    Stage& slots = m_Stages[static_cast<int32_t>(stage)];
    const bool vertex = stage == MetalStage::Vertex;
    // The full span contains the changed one, because SetTexture adds to both and ClearBindings
    // empties both.
    const Range textures = all ? slots.allTextures : slots.newTextures;
    if (textures.first >= 0)
    {
        const auto first = static_cast<uint32_t>(textures.first);
        const auto count = static_cast<uint32_t>(textures.last - textures.first + 1);
        if (count == 1)
            vertex ? encoder.setVertexTexture(slots.textures[first], first)
                   : encoder.setFragmentTexture(slots.textures[first], first);
        else
            vertex ? encoder.setVertexTextures(&slots.textures[first], first, count)
                   : encoder.setFragmentTextures(&slots.textures[first], first, count);
    }
    const Range samplers = all ? slots.allSamplers : slots.newSamplers;
    if (samplers.first >= 0)
    {
        const auto first = static_cast<uint32_t>(samplers.first);
        const auto count = static_cast<uint32_t>(samplers.last - samplers.first + 1);
        if (count == 1)
            vertex ? encoder.setVertexSamplerState(slots.samplers[first], first)
                   : encoder.setFragmentSamplerState(slots.samplers[first], first);
        else
            vertex ? encoder.setVertexSamplerStates(&slots.samplers[first], first, count)
                   : encoder.setFragmentSamplerStates(&slots.samplers[first], first, count);
    }
    // This holds for a full apply as well: it has sent the changed slots too, and keeping them
    // would send them twice.
    slots.newTextures = Range();
    slots.newSamplers = Range();
}

void MetalTextureBindings::ApplyBindings(MTLComputeCommandEncoder& encoder)
{
    Stage& slots = m_Stages[static_cast<int32_t>(MetalStage::Compute)];
    // An empty range starts at -1, which fails the first test, so the loop does not run.
    for (int32_t slot = slots.newTextures.first; slot >= 0 && slot <= slots.newTextures.last; ++slot)
        encoder.setTexture(slots.textures[slot], static_cast<uint32_t>(slot));
    for (int32_t slot = slots.newSamplers.first; slot >= 0 && slot <= slots.newSamplers.last; ++slot)
        encoder.setSamplerState(slots.samplers[slot], static_cast<uint32_t>(slot));
    slots.newTextures = Range();
    slots.newSamplers = Range();
}

void MetalTextureBindings::ApplyBindingsToCompute(MTLComputeCommandEncoder& encoder, MetalStage stage)
{
    if (static_cast<int32_t>(stage) >= MetalConstantBufferState::kStageCount)
        return;
    Stage& slots = m_Stages[static_cast<int32_t>(stage)];
    if (slots.allTextures.first >= 0)
    {
        const auto first = static_cast<uint32_t>(slots.allTextures.first);
        const auto count = static_cast<uint32_t>(slots.allTextures.last - slots.allTextures.first + 1);
        if (count == 1)
            encoder.setTexture(slots.textures[first], first);
        else
            encoder.setTextures(&slots.textures[first], first, count);
    }
    if (slots.allSamplers.first >= 0)
    {
        const auto first = static_cast<uint32_t>(slots.allSamplers.first);
        const auto count = static_cast<uint32_t>(slots.allSamplers.last - slots.allSamplers.first + 1);
        if (count == 1)
            encoder.setSamplerState(slots.samplers[first], first);
        else
            encoder.setSamplerStates(&slots.samplers[first], first, count);
    }
    // The changed ranges of a graphics stage describe what its render encoder still lacks; sending
    // the slots to a compute encoder does not alter that.
    if (stage == MetalStage::Compute)
    {
        slots.newTextures = Range();
        slots.newSamplers = Range();
    }
}

void MetalTextureBindings::ClearBindings(MetalStage stage)
{
    if (static_cast<int32_t>(stage) >= MetalConstantBufferState::kStageCount)
        return;
    Stage& slots = m_Stages[static_cast<int32_t>(stage)];
    for (MTLTexture*& texture : slots.textures)
        MTLRelease(texture);
    // Resetting the whole stage drops keys and both spans along with the pointers, so binding the
    // same texture or sampler again counts as a change. Textures are released first because the
    // assignment only overwrites the pointers.
    slots = Stage();
}
