#pragma once
// ScriptMapper (class ID 94): the global manager of manager-context slot 4 that knows every shader
// of the build by name; loaded with the first data file and read-only afterwards. Lookups by name
// (Shader.Find, the shader loader's fallbacks, dependencies and reused passes) go through it, with
// the old-name table as the second chance.
//
// Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

#include <map>

class Shader;

// Shaders by reference and by name; only the first map is stored, the second is rebuilt from it.
struct NameToObjectMap
{
    std::map<PPtr<Shader>, core::string> m_ObjectToName;
    std::multimap<core::string, PPtr<Shader>> m_NameToObject;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void Rebuild();
};

class ScriptMapper final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(ScriptMapper, GlobalGameManager)
    // "m_Shaders" (NameToObjectMap; absent under option bit 25 unless shaders are preloaded), then
    // "m_PreloadShaders" (bool, unaligned).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr uint32_t kNoShadersOptionBit = 0x2000000u;
    // Hide flags that make a shader lose to another of the same name.
    static constexpr uint32_t kHiddenShaderFlags = 61u;

    ScriptMapper(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    // Registers the shader under its name; a shader already registered keeps its first name.
    void AddShader(Shader& shader);
    // The shader of the name (the last resolved one not hidden with all of flags 61, else the first),
    // then of the name's current name when it is an old one; null otherwise. Never logs.
    Shader* FindShader(const core::string& name) const;
    static const char* LookupLegacyShaderName(const char* name);

    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }
    size_t GetShaderCount() const { return m_Shaders.m_ObjectToName.size(); }

protected:
    ~ScriptMapper() override = default;

private:
    Shader* FindExact(const core::string& name) const;

    NameToObjectMap m_Shaders;
    bool m_PreloadShaders = false;
};

// The manager in slot 4, or null.
ScriptMapper* GetScriptMapper();
