/*
 * Keeps a shader's list of subshaders and works out from it what a draw needs: the active
 * subshader, the one serving each pass type, the queue and the batching flags. Building adds
 * copies of the fallback's subshaders behind the shader's own and drops those the device can't
 * run. PostLoadSetup then stores its choices as indexes into the list, so it has to run again
 * after the list changes. The shader owns its subshaders, including those set aside as
 * unsupported.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Nothing in this system names a render pipeline.
const char* const kRenderPipelineName = "";
} // namespace

ShaderLabShader::ShaderLabShader()
{
    // -1 means that no subshader serves the pass type.
    for (int32_t& entry : m_PassTypeSubShader)
        entry = -1;
}

ShaderLabShader::~ShaderLabShader()
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    for (SubShader* subShader : m_SubShaders)
        QUARN_DELETE(subShader, kMemShader);
    for (SubShader* subShader : m_RemovedSubShaders)
        QUARN_DELETE(subShader, kMemShader);
}

void ShaderLabShader::PostLoadSetup(const Shader* shader)
{
    m_HasLitPasses = false;
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->ComputePassTypeFlags(shader);
        m_HasLitPasses = m_HasLitPasses || subShader->m_UsesLitPasses;
    }
    // A maximum LOD of -1 on the shader means that the global limit applies.
    const int32_t limit = m_MaximumLOD != -1 ? m_MaximumLOD : Shader::GetGlobalMaximumLOD();
    m_ActiveSubShader = -1;
    const int32_t count = GetSubShaderCount();
    for (int32_t bit = 0; bit < kShaderPassTypeBitCount; ++bit)
    {
        m_PassTypeSubShader[bit] = -1;
        for (int32_t i = 0; i < count; ++i)
        {
            const SubShader& subShader = *m_SubShaders[i];
            if (subShader.GetPassCount() < 1 || subShader.m_LOD > limit)
                continue;
            // Tag id 0 means the tag is absent, which suits any pipeline; a tagged subshader must
            // match kRenderPipelineName.
            const int32_t pipeline = subShader.FindTag(shadertag::RenderPipeline.id);
            if (pipeline != 0 && ShaderTag::GetName(pipeline) != kRenderPipelineName)
                continue;
            // Set before the pass type is tested, so the active subshader is the first one that
            // passes the LOD and pipeline checks, whatever passes it has.
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = i;
            if ((subShader.m_PassTypeMask & (1u << bit)) != 0)
            {
                m_PassTypeSubShader[bit] = i;
                break;
            }
        }
    }
    // From bit 2 up, a pass type is given up when a lower bit was served by an earlier subshader.
    // With bit 0 at subshader 0 and bit 2 at subshader 1, bit 2 goes back to -1; with the two
    // swapped, both stay.
    for (int32_t bit = 2; bit < kShaderPassTypeBitCount; ++bit)
    {
        const int32_t chosen = m_PassTypeSubShader[bit];
        for (int32_t lower = 0; lower < bit && chosen != -1; ++lower)
        {
            const int32_t other = m_PassTypeSubShader[lower];
            if (other != -1 && other < chosen)
            {
                m_PassTypeSubShader[bit] = -1;
                break;
            }
        }
    }
    // Falls back to the first subshader even if it failed the checks above. An empty list gets 0
    // as well, hence the return below before the active subshader is read.
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;
    m_Queue = 2000;
    m_IgnoreProjector = false;
    m_DisableBatching = 0;
    if (count == 0)
        return;
    const SubShader& active = GetActiveSubShader();
    const int32_t queue = active.FindTag(shadertag::Queue.id);
    if (queue != 0 && !ParseQueueTag(ShaderTag::GetName(queue).c_str(), m_Queue))
    {
        LogWithMode(kModeError,
                    Format("Shader %s uses undefined Queue: '%s'", shader != nullptr ? shader->GetName() : "Unknown",
                           ShaderTag::GetName(queue).c_str())
                        .c_str(),
                    "Runtime/Shaders/ShaderImpl/ShaderImpl", 0, shader != nullptr ? shader->GetInstanceID() : 0);
        // Parsing was given m_Queue to write to, so the default is put back after a failure.
        m_Queue = 2000;
    }
    m_IgnoreProjector = active.FindTag(shadertag::IgnoreProjector.id) == shadertag::True.id;
    const int32_t batching = active.FindTag(shadertag::DisableBatching.id);
    if (batching == shadertag::True.id)
        m_DisableBatching = 1;
    else if (batching == shadertag::LodFading.id)
        m_DisableBatching = 2;
}

// Searches all subshaders in order, not just the active one, and ignores LOD limits. The index
// counts within the pass's own subshader; it is 0 when null is returned.
ShaderPass* ShaderLabShader::FindShadowCasterPass(int32_t& index) const
{
    index = 0;
    for (const SubShader* subShader : m_SubShaders)
    {
        for (int32_t i = 0; i < subShader->GetPassCount(); ++i)
        {
            ShaderPass* pass = subShader->GetPass(i);
            if (pass->FindTag(shadertag::LightMode.id) == shadertag::ShadowCaster.id)
            {
                index = i;
                return pass;
            }
        }
    }
    return nullptr;
}

// Without activeOnly, the first subshader that has the tag answers; 0 means that none does.
int32_t ShaderLabShader::GetTag(int32_t name, bool activeOnly) const
{
    if (m_SubShaders.empty())
        return 0;
    if (activeOnly)
        return GetActiveSubShader().FindTag(name);
    for (const SubShader* subShader : m_SubShaders)
        if (const int32_t value = subShader->FindTag(name); value != 0)
            return value;
    return 0;
}

// A queue tag of -1 means the subshader has none of its own and takes the shader's queue. The
// index is not checked.
int32_t ShaderLabShader::GetSubShaderQueue(int32_t subShader) const
{
    const int32_t tag = m_SubShaders[subShader]->m_QueueTag;
    return tag != -1 ? tag : m_Queue;
}

void ShaderLabShader::RemoveUnsupportedSubShaders()
{
    // Runs backwards because erasing shifts only the entries behind i, which were visited already.
    for (int32_t i = GetSubShaderCount() - 1; i >= 0; --i)
    {
        if (m_SubShaders[i]->RemoveUnsupportedPasses(m_Name.c_str()))
            continue;
        // Set aside rather than deleted, so pointers to it stay valid until
        // DropUnsupportedSubShaders or the destructor.
        m_RemovedSubShaders.push_back(m_SubShaders[i]);
        m_SubShaders.erase(m_SubShaders.begin() + i);
    }
}

void ShaderLabShader::DropUnsupportedSubShaders()
{
    RemoveUnsupportedSubShaders();
    for (SubShader* subShader : m_RemovedSubShaders)
        QUARN_DELETE(subShader, kMemShader);
    m_RemovedSubShaders.clear();
}

void ShaderLabShader::AppendFallback(ShaderBuildContext& context)
{
    if (m_FallbackName.empty())
        return;
    Shader* fallback = FindShaderForBuild(m_FallbackName.c_str(), context);
    if (fallback == nullptr)
    {
        PrintConsoleMessage("Shader '%s': fallback shader '%s' not found\n", m_Name.c_str(), m_FallbackName.c_str());
        return;
    }
    const ShaderLabShader* form = fallback->GetShaderLabShader();
    // A shader naming itself is refused: the loop below would append to the very list it walks.
    if (form == nullptr || form == this)
    {
        PrintConsoleMessage("Shader '%s': failed to set fallback shader '%s'\n", m_Name.c_str(),
                            m_FallbackName.c_str());
        return;
    }
    for (const SubShader* subShader : form->m_SubShaders)
    {
        // Each shader deletes its own subshaders, so the fallback's are copied, not shared. Being
        // last, the copies are chosen only where no earlier subshader fits.
        SubShader* copy = subShader->Copy();
        copy->m_FromFallback = true;
        m_SubShaders.push_back(copy);
    }
}

// A missing dependency is only reported. Unsupported passes are dropped before the property ids
// are collected, so only the states of remaining passes add to m_StatePropertyIds; without default
// properties nothing is collected.
void ShaderLabShader::ResolveDependencies(ShaderBuildContext& context)
{
    for (const auto& [from, to] : m_DependencyList)
        if (FindShaderForBuild(to.c_str(), context) == nullptr)
            PrintConsoleMessage("Shader '%s': dependency '%s' shader '%s' not found\n", m_Name.c_str(), from.c_str(),
                                to.c_str());
    DropUnsupportedSubShaders();
    if (m_DefaultProperties == nullptr)
        return;
    for (SubShader* subShader : m_SubShaders)
        for (int32_t i = 0; i < subShader->GetPassCount(); ++i)
            subShader->GetPass(i)->m_State.CollectPropertyIds(*m_DefaultProperties, m_StatePropertyIds);
}
