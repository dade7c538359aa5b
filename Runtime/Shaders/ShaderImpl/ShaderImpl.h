#pragma once
// The runtime form of a shader: its usable subshaders (its own, then its fallback's), the active one
// and one per pass type, the render queue and the tags renderers ask about, and the default property
// values. Subshaders the device cannot run are dropped, at build time and again on a recheck.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class Shader;
class ShaderPass;
class ShaderPropertySheet;
struct ShaderBuildContext;

class ShaderLabShader
{
public:
    ShaderLabShader();
    ~ShaderLabShader();
    ShaderLabShader(const ShaderLabShader&) = delete;
    ShaderLabShader& operator=(const ShaderLabShader&) = delete;

    void PostLoadSetup(const Shader* shader);
    // The first pass whose LightMode is "SHADOWCASTER", with its index in its subshader; null and 0.
    ShaderPass* FindShadowCasterPass(int32_t& index) const;
    // The tag's value id in the active subshader, or in the first that has it; 0 when absent.
    int32_t GetTag(int32_t name, bool activeOnly) const;
    int32_t GetSubShaderQueue(int32_t subShader) const;
    void RemoveUnsupportedSubShaders();
    void DropUnsupportedSubShaders();
    // Build steps: the fallback's subshaders appended; named dependencies looked up, unusable
    // subshaders dropped and the state property ids collected.
    void AppendFallback(ShaderBuildContext& context);
    void ResolveDependencies(ShaderBuildContext& context);

    int32_t GetSubShaderCount() const { return static_cast<int32_t>(m_SubShaders.size()); }
    SubShader& GetSubShader(int32_t index) const { return *m_SubShaders[index]; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[m_ActiveSubShader]; }
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }

    dynamic_array<SubShader*> m_SubShaders{kMemShader};
    dynamic_array<SubShader*> m_RemovedSubShaders{kMemShader};
    int32_t m_PassTypeSubShader[kShaderPassTypeBitCount];
    int32_t m_ActiveSubShader = 0;
    int32_t m_Queue = 2000;
    int32_t m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    int32_t m_DisableBatching = 0;
    bool m_HasLitPasses = false;
    dynamic_array<int32_t> m_StatePropertyIds{kMemShader};
    ShaderPropertySheet* m_DefaultProperties = nullptr;
    core::string m_Name;
    core::string m_CustomEditorName;
    core::string m_FallbackName;
    dynamic_array<std::pair<core::string, core::string>> m_DependencyList{kMemShader};
};
