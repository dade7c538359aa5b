/*
 * Serves the device's built-in compute shaders through static adapters that forward values,
 * buffers and dispatches to a compute shader asset. Installing an asset lookup also installs
 * FindAssetComputeShader as the device's lookup, which picks the adapter by name and hands it out
 * if its asset can be found at that moment. The adapters outlive the assets: a forwarded call
 * resolves the asset again through Find, and does nothing when there is none.
 */
#include "Runtime/Shaders/ComputeShaderBuiltins.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GPUSkinning.h"
#include "Runtime/Shaders/ComputeShader.h"

#include <cstring>

namespace ComputeShaderBuiltinsCpp
{
ComputeShaderResourceLookup s_Lookup = nullptr;

// One built-in name's shader: the asset is held by instance ID, so that an asset unloaded and
// loaded again is found anew rather than used after it went.
class AssetComputeShader final : public BuiltinComputeShader
{
public:
    explicit AssetComputeShader(const char* resourceName) : m_Name(resourceName) {}

    const char* GetResourceName() const { return m_Name; }
    void Forget() { m_InstanceID = 0; }
    // The asset, looked up again when it is not (or no longer) loaded; null when there is none or
    // it made no kernels.
    ComputeShader* Find()
    {
        if (m_InstanceID != 0)
        {
            // The type check guards the cast: an ID that now belongs to another kind of object
            // counts as a miss, and the asset is looked up by name again.
            if (Object* object = FindLiveObject(m_InstanceID); object != nullptr && object->Is<ComputeShader>())
                return static_cast<ComputeShader*>(object);
            m_InstanceID = 0;
        }
        ComputeShader* shader = s_Lookup != nullptr ? s_Lookup(m_Name) : nullptr;
        // A shader without kernels is not remembered, so the next call asks the lookup afresh.
        if (shader == nullptr || shader->GetKernelCount() == 0)
            return nullptr;
        m_InstanceID = shader->GetInstanceID();
        return shader;
    }

    void SetInt(int32_t nameID, int32_t value) override
    {
        if (ComputeShader* shader = Find())
            shader->SetValueParam(nameID, sizeof(value), &value, false);
    }
    void SetFloat(int32_t nameID, float value) override
    {
        if (ComputeShader* shader = Find())
            shader->SetValueParam(nameID, sizeof(value), &value, false);
    }
    void SetBuffer(int32_t kernel, int32_t nameID, ComputeBufferID* buffer) override
    {
        if (ComputeShader* shader = Find())
            shader->SetBufferParam(kernel, nameID, buffer, false);
    }
    void Dispatch(GfxDevice& device, int32_t kernel, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override
    {
        if (ComputeShader* shader = Find())
            DispatchComputeShader(device, *shader, kernel, static_cast<int32_t>(groupsX), static_cast<int32_t>(groupsY),
                                  static_cast<int32_t>(groupsZ));
    }

private:
    const char* m_Name;
    int32_t m_InstanceID = 0;
};

AssetComputeShader s_Shaders[] = {AssetComputeShader(kSkinningComputeShaderName),
                                  AssetComputeShader(kBlendShapeComputeShaderName)};

BuiltinComputeShader* FindAssetComputeShader(const char* resourceName)
{
    if (resourceName == nullptr)
        return nullptr;
    for (AssetComputeShader& shader : s_Shaders)
    {
        // A known name without a usable asset gives null, not an adapter whose calls would have no
        // effect.
        if (std::strcmp(shader.GetResourceName(), resourceName) == 0)
            return shader.Find() != nullptr ? &shader : nullptr;
    }
    return nullptr;
}
} // namespace ComputeShaderBuiltinsCpp

void SetComputeShaderResourceLookup(ComputeShaderResourceLookup lookup)
{
    using namespace ComputeShaderBuiltinsCpp;
    s_Lookup = lookup;
    // The kept IDs came from the previous lookup. Left in place, a live asset found by that one
    // would go on being used under the new one.
    for (AssetComputeShader& shader : s_Shaders)
        shader.Forget();
    SetBuiltinComputeShaderLookup(lookup != nullptr ? &FindAssetComputeShader : nullptr);
}
