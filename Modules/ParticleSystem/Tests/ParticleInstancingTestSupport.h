#pragma once
// A shader whose active sub-shader has a pass offering a procedural-instancing variant, so that a
// particle renderer whose slot-0 material uses it draws its meshes instanced; and the device
// capabilities that path needs (instancing, and compute buffers for the instance buffer), set for a
// scope. The passes are two grab passes, which no device refuses for want of programs (a sub-shader of
// one grab pass alone is dropped): the tests bind their own programs, so the first pass only has to
// say that it can instance.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

#include <cstdint>

namespace ParticleInstancingTestSupport
{
// Null when the shader did not parse into a pass (the caller asserts on it); the caller destroys it.
inline Shader* MakeProceduralInstancingShader()
{
    Shader* shader = Object::Produce<Shader>();
    shader->Reset();
    SerializedShader& form = *shader->GetParsedForm();
    form.m_Name = "Test/ParticleInstancing";
    SerializedPass pass;
    pass.m_Type = static_cast<int32_t>(SerializedPassType::Grab);
    SerializedSubShader subShader;
    subShader.m_Passes.push_back(pass);
    subShader.m_Passes.push_back(pass);
    form.m_SubShaders.push_back(subShader);
    shader->PrepareLoadedData();
    shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    ShaderLabShader* runtime = shader->GetShaderLabShader();
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || runtime->GetActiveSubShader().GetPassCount() == 0)
        return shader;
    runtime->GetActiveSubShader().GetPass(0)->m_HasProceduralInstancingVariant = true;
    return shader;
}

inline bool OffersProceduralInstancing(const Shader& shader)
{
    const ShaderLabShader* runtime = shader.GetShaderLabShader();
    return runtime != nullptr && runtime->GetSubShaderCount() != 0 &&
           runtime->GetActiveSubShader().GetPassCount() != 0 &&
           runtime->GetActiveSubShader().GetPass(0)->m_HasProceduralInstancingVariant;
}

// Instancing and compute buffers on for the scope, the capabilities restored after.
class ScopedInstancingCaps
{
public:
    ScopedInstancingCaps() : m_ShaderCaps(GetGraphicsCaps().m_ShaderCaps), m_Compute(GetGraphicsCaps().m_HasComputeShaders)
    {
        GetGraphicsCaps().m_ShaderCaps |= kShaderCapsInstancing;
        GetGraphicsCaps().m_HasComputeShaders = true;
    }
    ~ScopedInstancingCaps()
    {
        GetGraphicsCaps().m_ShaderCaps = m_ShaderCaps;
        GetGraphicsCaps().m_HasComputeShaders = m_Compute;
    }
    ScopedInstancingCaps(const ScopedInstancingCaps&) = delete;
    ScopedInstancingCaps& operator=(const ScopedInstancingCaps&) = delete;

private:
    uint32_t m_ShaderCaps;
    bool m_Compute;
};
} // namespace ParticleInstancingTestSupport
