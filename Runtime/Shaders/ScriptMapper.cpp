/*
 * Registers shaders by reference and finds them by name. Registration and reading fill the
 * by-reference map, and the name index has to be rebuilt from it before a lookup can see the
 * change. Lookups try the exact name first and the old-name table on a miss.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/Shaders/LegacyShaderNames.h"
#include "Runtime/Shaders/Shader.h"

QUARN_IMPLEMENT_OBJECT(ScriptMapper, 94, "", TypeFlags::None)

template <class TransferFunction> void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    if constexpr (TransferFunction::IsReadingAny())
        Rebuild();
}

QUARN_INSTANTIATE_TRANSFER(NameToObjectMap)

void NameToObjectMap::Rebuild()
{
    // The index is a multimap, so without the clear a second rebuild would list each shader twice.
    m_NameToObject.clear();
    for (const auto& [shader, name] : m_ObjectToName)
        m_NameToObject.emplace(name, shader);
}

template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const bool skipShaders = (transfer.GetFlags() & kNoShadersOptionBit) != 0 && !m_PreloadShaders;
    if (!skipShaders)
        transfer.Transfer(m_Shaders, "m_Shaders");
    else if constexpr (TransferFunction::IsSafeReading())
        m_Shaders.Rebuild();
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ScriptMapper)

void ScriptMapper::AddShader(Shader& shader)
{
    if (m_Shaders.m_ObjectToName.emplace(PPtr<Shader>(&shader), shader.GetNameString()).second)
        m_Shaders.Rebuild();
}

Shader* ScriptMapper::FindExact(const core::string& name) const
{
    Shader* found = nullptr;
    const auto [first, last] = m_Shaders.m_NameToObject.equal_range(name);
    for (auto it = first; it != last; ++it)
    {
        Shader* shader = it->second.Resolve();
        if (shader == nullptr)
            continue;
        // A later candidate replaces an earlier one unless it has all bits of 61 set. Visible then
        // hidden gives the first, two visible ones the second, two hidden ones the first; flags of
        // 60 still count as visible.
        if (found == nullptr || (shader->GetHideFlags() & kHiddenShaderFlags) != kHiddenShaderFlags)
            found = shader;
    }
    return found;
}

Shader* ScriptMapper::FindShader(const core::string& name) const
{
    // A shader that really carries an old name is found before that name is translated.
    if (Shader* shader = FindExact(name))
        return shader;
    const char* current = LookupLegacyShaderName(name.c_str());
    return current != nullptr ? FindExact(core::string(current)) : nullptr;
}

const char* ScriptMapper::LookupLegacyShaderName(const char* name)
{
    // The leading :: picks the free function; without it this method would call itself.
    return ::LookupLegacyShaderName(name);
}

ScriptMapper* GetScriptMapper()
{
    Object* manager = GetManagerPtrFromContext(kScriptMapperSlot);
    return manager != nullptr && manager->Is<ScriptMapper>() ? static_cast<ScriptMapper*>(manager) : nullptr;
}
