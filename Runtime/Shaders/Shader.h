#pragma once
// Shader (class ID 48): the asset every material, renderer and script refers to. It is read with
// its stored form and the program blob of the running device's platform; on AwakeFromLoad the stored
// form becomes the runtime form (subshaders, passes, programs) and is dropped. A shader whose runtime
// form cannot be built, or whose last usable subshader fails at draw time, shows the built-in error
// shader's form instead. The class also keeps the default and clear shaders and the queue of shaders
// to examine again after a GPU program failed. Main thread.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderImpl/MaterialBufferLayout.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <map>

class ShaderLabShader;
class ShaderPass;
struct SerializedShader;

// A reference to a texture of a stored shader ("PPtr<Texture>"; textures live in a higher layer).
struct ShaderTextureReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<Texture>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferReference(instanceID, false);
    }
};

// The built-in shader of the name ("Internal-ErrorShader.shader"), or null.
using ShaderResourceLookup = class Shader* (*)(const char* name);

class Shader final : public NamedObject
{
    QUARN_DECLARE_OBJECT(Shader, NamedObject)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr const char* kErrorShaderName = "Internal-ErrorShader.shader";
    static constexpr const char* kClearShaderName = "Internal-Clear.shader";
    static constexpr int32_t kMaterialTextureCount = kMaterialTextureLimit;

    Shader(MemLabelId label, ObjectCreationMode mode);

    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The loading hook: a freshly read shader parses on its AwakeFromLoad.
    void PrepareLoadedData() override { ClearDefaultForm(); }
    const char* GetName() const override { return GetNameString().c_str(); }
    void SetName(const char* name) override { m_ShaderName = name != nullptr ? name : ""; }
    // The stored form's name while it exists and is named, else the runtime name.
    const core::string& GetNameString() const;

    void ClearDefaultForm();
    void Parse();
    void PostLoad();
    // Parses now when the shader is marked for it (a build that meets it first).
    void ParseIfNeeded();

    ShaderLabShader* GetShaderLabShader() const { return m_RuntimeShader; }
    // Works the material layout out from the runtime form (done by Parse); false without one.
    bool BuildMaterialBufferLayout();
    const ShaderMaterialLayout& GetMaterialLayout() const { return m_MaterialLayout; }
    bool IsSupported() const;
    int32_t GetActiveSubShaderIndex() const;
    ShaderPass* GetShadowCasterPass(int32_t subShader, int32_t& passIndex) const;
    // The shader-wide shadow-caster pass (null for none).
    ShaderPass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    int32_t FindSubShaderWithTag(int32_t tagName, int32_t tagValue) const;
    // The slice of the blob's entry; false (null, 0) when the blob is empty or lacks the entry.
    bool GetProgramBlob(uint32_t index, const uint8_t*& data, size_t& size) const;
    int32_t GetDisableBatching() const;

    ShaderKeywordSpace& GetKeywordSpace() { return m_KeywordSpace; }
    SerializedShader* GetParsedForm() const { return m_ParsedForm; }
    const dynamic_array<PPtr<Shader>>& GetDependencies() const { return m_Dependencies; }
    dynamic_array<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    const dynamic_array<uint8_t>& GetDecompressedBlob() const { return m_DecompressedBlob; }
    dynamic_array<uint8_t>& GetDecompressedBlob() { return m_DecompressedBlob; }
    const std::map<core::string, ShaderTextureReference>& GetNonModifiableTextures() const
    {
        return m_NonModifiableTextures;
    }

    // The built-in shaders live in the default resource file, which a higher layer reads: it installs
    // the lookup at graphics start-up.
    static void SetShaderResourceLookup(ShaderResourceLookup lookup);
    static Shader* GetDefaultShader();
    static Shader* GetDefaultShaderIfLoaded();
    // The instance ID GetDefaultShaderIfLoaded resolves (0 before the default shader is found and after
    // CleanupDefaultShaders): without a look-up, so callers can tell whether the answer may have moved.
    static int32_t GetDefaultShaderInstanceID();
    // The colour space's change hook: what a change of the forms drops (main thread).
    static void CountColorSpaceChange();
    static Shader* GetClearShader();
    // The form every unparsed or unusable shader shows (null until the default shader is loaded).
    static ShaderLabShader* GetSharedDefaultForm();
    static void CleanupDefaultShaders();
    static int32_t GetGlobalMaximumLOD();
    static void InitializeGlobalMaximumLOD();
    // The shader of the name through the shader-name registry (ScriptMapper), or, when there is none,
    // the loaded shader of the name (or of the current name of an old one); null for none.
    static Shader* FindShaderByName(const char* name);

    // Shaders to examine again after a GPU program failed, rechecked by the player-loop step
    // "PostLateUpdate/ShaderHandleErrors".
    static void QueueForRecheck(Shader* shader);
    static void RecheckQueuedShaders();
    static size_t GetRecheckQueueSize();
    // Fills the player-loop step that runs the recheck.
    static void RegisterPlayerLoopSteps();

protected:
    ~Shader() override;

private:
    // A change of any shader's runtime form, of the error shader's ID or of the active colour space:
    // what was read from a form, resolved through the error shader or decided by whether colours
    // convert (the materials' setter places) is dropped. Main thread.
    static void CountFormChange();
    void DeleteRuntimeForm();

    ShaderLabShader* m_RuntimeShader = nullptr;
    ShaderPass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    core::string m_ShaderName;
    dynamic_array<uint8_t> m_DecompressedBlob{kMemShader};
    dynamic_array<PPtr<Shader>> m_Dependencies{kMemShader};
    bool m_ShaderIsBaked = false;
    bool m_NeedsParsing = false;
    SerializedShader* m_ParsedForm = nullptr;
    ShaderMaterialLayout m_MaterialLayout;
    std::map<core::string, ShaderTextureReference> m_NonModifiableTextures;
    ShaderKeywordSpace m_KeywordSpace;
};
