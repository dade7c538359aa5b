#pragma once
// The Metal device's texture and sampler slots of the compute, vertex and fragment stages: the
// textures of texture IDs (a 4 x 4 transparent texture for an ID without one), samplers made once
// per six-byte key, and the slots changed since the encoder last had them, sent as one call per
// stage and kind (the single-slot call for one slot, the range call for more).
//
// Threads: the thread that drives the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/GfxDeviceMetal/TexturesMetal.h"

#include <array>
#include <cstdint>
#include <map>

class MTLComputeCommandEncoder;
class MTLRenderCommandEncoder;
class MTLSamplerState;
class MTLTexture;

class MetalTextureBindings
{
public:
    static constexpr int32_t kTextureSlots = 31;
    static constexpr int32_t kSamplerSlots = 16;
    static constexpr uint8_t kMaxAnisotropy = 16;
    using SamplerKey = std::array<uint8_t, 6>; // filter, wrap U, V, W, anisotropy, flags

    MetalTextureBindings() = default;
    MetalTextureBindings(const MetalTextureBindings&) = delete;
    MetalTextureBindings& operator=(const MetalTextureBindings&) = delete;
    ~MetalTextureBindings();

    // False for ID 0 without a record (the slots keep what they hold) and for stages above
    // fragment; a slot below 0 is left alone.
    bool SetTexture(MetalStage stage, TextureID id, int32_t textureSlot, int32_t samplerSlot);
    // The key's sampler (the cache keeps it), labelled "Sampler_flt<filter>_wrap<u><v><w>".
    MTLSamplerState* GetSampler(const SamplerKey& key);
    size_t GetSamplerCount() const { return m_Samplers.size(); }
    // The changed slots of a vertex or fragment stage (all slots with all) to the encoder.
    void ApplyBindings(MetalStage stage, MTLRenderCommandEncoder& encoder, bool all);
    // The compute stage's changed slots, one call per slot.
    void ApplyBindings(MTLComputeCommandEncoder& encoder);
    // All of a stage's slots to a compute encoder, one call per kind (the single-slot call for one
    // slot): the vertex stage of a tessellated draw runs as the patch kernel. A stage other than
    // compute keeps its changed slots for the next render apply.
    void ApplyBindingsToCompute(MTLComputeCommandEncoder& encoder, MetalStage stage);
    // Empties the stage's slots: what is set next is sent again.
    void ClearBindings(MetalStage stage);
    MTLTexture* GetDefaultTexture() const { return m_DefaultTexture; }

private:
    struct Range
    {
        int32_t first = -1, last = -1;
        void Add(int32_t slot);
    };
    struct Stage
    {
        MTLTexture* textures[kTextureSlots] = {};       // one reference each
        MTLSamplerState* samplers[kSamplerSlots] = {};  // the cache's
        SamplerKey keys[kSamplerSlots] = {};
        Range newTextures, allTextures, newSamplers, allSamplers;
    };
    MetalTextureRecord& DefaultRecord();

    Stage m_Stages[MetalConstantBufferState::kStageCount];
    std::map<SamplerKey, MTLSamplerState*> m_Samplers; // one reference each
    MTLTexture* m_DefaultTexture = nullptr; // one reference, made on first need
    MetalTextureRecord m_DefaultRecord;
};
