#pragma once
// A subshader of a runtime shader: its passes in order (each holding one reference), the first pass
// of each LightMode, the pass types it serves and what its tags say (queue, shadow casting). The
// support check drops the passes the device cannot run, whole render paths at a time.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinPerRendererConstants.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class Shader;
class ShaderPass;

// Pass-type bits of a subshader's mask.
constexpr int32_t kShaderPassTypeBitCount = 6;

// A queue text ("Geometry", "Transparent+10", "overlay -5"): true with the queue, or false leaving
// `queue` unchanged.
bool ParseQueueTag(const char* text, int32_t& queue);
// The pass-type bit of a LightMode index, -1 for none.
int32_t GetPassTypeBitOfLightMode(int32_t lightModeIndex);

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Takes the pass's reference (the caller's).
    void AddPass(ShaderPass* pass);
    ShaderPass* GetPass(int32_t index) const { return m_Passes[index]; }
    int32_t GetPassCount() const { return m_PassCount; }
    // The value id of a subshader tag, 0 when absent.
    int32_t FindTag(int32_t name) const;

    void BuildLightModeTable();
    // Every pass whose name equals `name` ignoring ASCII case, one reference taken on each.
    void CollectPassesByName(const char* name, dynamic_array<ShaderPass*>& out) const;
    // The same passes (new references), LightMode table, tags, LOD and shadow settings.
    SubShader* Copy() const;
    // The pass-type mask and flags, the shadow-caster pass and the queue tag; `shader` names
    // the shader in messages (null: "Unknown").
    void ComputePassTypeFlags(const Shader* shader);
    // False when the subshader cannot run here; unsupported passes are removed on the way.
    bool RemoveUnsupportedPasses(const char* shaderName);

    // A BatchCompatibility code, with the name of the problem it records, and the per-draw buffer
    // layout every variant shares when the code is Compatible.
    int32_t m_BatchCompatibility = 1;
    core::string m_BatchCompatibilityName;
    BuiltinPerRendererLayout m_PerDrawLayout;
    dynamic_array<int16_t> m_LightModePasses{kMemShader};
    std::map<int32_t, int32_t> m_Tags;
    int32_t m_LOD = 0;
    uint32_t m_PassTypeMask = 0;
    bool m_FromFallback = false;
    bool m_HasForwardAdd = false;
    bool m_ForwardBaseOnlyDirectional = false;
    bool m_ForwardAddShadows = false;
    bool m_UsesLitPasses = false;
    bool m_CastsShadows = true;
    int32_t m_ShadowCasterPassIndex = -1;
    int32_t m_QueueTag = -1;

private:
    void RemovePassAt(int32_t index);

    dynamic_array<ShaderPass*> m_Passes{kMemShader};
    int32_t m_PassCount = 0;
};
