#include "Runtime/GfxDevice/GPUSkinning.h"

#include "Runtime/Allocator/AllocationFunctions.h"

namespace GPUSkinningCpp
{
std::atomic<BuiltinComputeShaderLookup> s_Lookup{nullptr};
std::atomic<BuiltinComputeShader*> s_Shaders[2] = {nullptr, nullptr};
const char* const kShaderNames[2] = {kSkinningComputeShaderName, kBlendShapeComputeShaderName};
} // namespace GPUSkinningCpp

void ReleaseGPUSkinPoseData(GPUSkinPoseData* data)
{
    if (data == nullptr)
        return;
    // A sequentially consistent decrement is the full barrier that orders every use of the record
    // before the free on whichever thread drops the last reference.
    if (data->referenceCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    const MemLabelId label = data->label;
    QUARN_DELETE(data, label);
}

void SetBuiltinComputeShaderLookup(BuiltinComputeShaderLookup lookup)
{
    GPUSkinningCpp::s_Lookup.store(lookup, std::memory_order_release);
    // Shaders found through another lookup are not this one's.
    for (std::atomic<BuiltinComputeShader*>& shader : GPUSkinningCpp::s_Shaders)
        shader.store(nullptr, std::memory_order_release);
}

BuiltinComputeShader* GetBuiltinComputeShader(BuiltinComputeShaderKind kind)
{
    const int32_t index = static_cast<int32_t>(kind);
    std::atomic<BuiltinComputeShader*>& slot = GPUSkinningCpp::s_Shaders[index];
    BuiltinComputeShader* shader = slot.load(std::memory_order_acquire);
    if (shader == nullptr)
    {
        // Two threads may both look up: the lookup gives both the same process-wide shader.
        shader = FindBuiltinComputeShader(GPUSkinningCpp::kShaderNames[index]);
        if (shader != nullptr)
            slot.store(shader, std::memory_order_release);
    }
    return shader;
}

BuiltinComputeShader* FindBuiltinComputeShader(const char* resourceName)
{
    const BuiltinComputeShaderLookup lookup = GPUSkinningCpp::s_Lookup.load(std::memory_order_acquire);
    return lookup != nullptr ? lookup(resourceName) : nullptr;
}

int32_t GPUSkinningKernel(int32_t bonesPerVertex, uint32_t channelFlags)
{
    int32_t base = 0;
    switch (bonesPerVertex)
    {
    case 1:
        base = 4;
        break;
    case 2:
        base = 8;
        break;
    case 4:
        base = 12;
        break;
    default:
        base = 0; // a variable count
        break;
    }
    return base | static_cast<int32_t>((channelFlags >> 1) & 3u);
}

int32_t GPUBlendShapeKernel(uint32_t channelFlags)
{
    const uint32_t both = kGPUSkinNormals | kGPUSkinTangents;
    if ((channelFlags & both) == both)
        return 2;
    return static_cast<int32_t>((channelFlags >> 1) & 1u);
}
