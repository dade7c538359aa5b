/*
 * Ties a script asset to the class it names. The names come from stored data, from SetNames or
 * from the class itself; Rebuild looks the class up by them, and RebuildFromClass takes a counted
 * reference on that class's shared method cache. Class and kind are read through this cache, so an
 * asset without one reports no class. PreDestroyCleanup gives the reference back. An asset made at
 * run time is named first, then listed with the manager, then woken, because waking binds it by
 * its names.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/IdentifierTransfer.h"

QUARN_IMPLEMENT_OBJECT(MonoScript, 115, "", TypeFlags::Sealed)

namespace MonoScriptCpp
{
constexpr int16_t kMonoScriptVersion = 5;
constexpr FieldMetaFlags kOwnFieldMetaFlags = kMetaNotEditable;

bool AnyAssemblyLoaded()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return false;
    for (int32_t i = 0; i < manager->GetAssemblyCount(); ++i)
        if (manager->GetAssemblyImage(i) != nullptr)
            return true;
    return false;
}

// The namespace of the class that declares it at the outermost level (nested classes have none).
core::string OutermostNamespace(ScriptingClassPtr klass)
{
    ScriptingClassPtr outermost = klass;
    // A nested class has no namespace of its own: for Inner declared in Game.Outer the walk stops
    // at Outer and gives "Game".
    while (ScriptingClassGetDeclaringType(outermost) != nullptr)
        outermost = ScriptingClassGetDeclaringType(outermost);
    return core::string(ScriptingClassGetNamespace(outermost), kMemString);
}

core::string AssemblyFileName(ScriptingClassPtr klass)
{
    return core::string(ScriptingClassGetAssemblyName(klass), kMemString) + ".dll";
}
} // namespace MonoScriptCpp

core::string GetNestedScriptClassName(ScriptingClassPtr klass)
{
    core::string name(ScriptingClassGetName(klass), kMemString);
    // Each step puts the next outer class in front: for C inside B inside A the name grows from
    // "C" to "B/C" to "A/B/C".
    for (ScriptingClassPtr outer = ScriptingClassGetDeclaringType(klass); outer != nullptr;
         outer = ScriptingClassGetDeclaringType(outer))
        name = core::string(ScriptingClassGetName(outer), kMemString) + "/" + name;
    return name;
}

template <class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    // The NamedObject part, not the text: a script asset's bytes are not its data.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(MonoScriptCpp::kMonoScriptVersion);
    // The fields below hold no object references, so a remapping pass has nothing to rewrite in
    // them.
    if constexpr (TransferFunction::IsRemapping())
        return;
    else
    {
        using MonoScriptCpp::kOwnFieldMetaFlags;
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kOwnFieldMetaFlags);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kOwnFieldMetaFlags);
        transfer.Transfer(m_ClassName, "m_ClassName", kOwnFieldMetaFlags);
        transfer.Transfer(m_Namespace, "m_Namespace", kOwnFieldMetaFlags);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", kOwnFieldMetaFlags);
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(MonoScript)

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((static_cast<int32_t>(mode) & 2) != 0)
        return;
    Rebuild();
}

void MonoScript::PreDestroyCleanup()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    // Cleared because the cache may be gone after the release; GetScriptClass and GetCacheKind
    // then answer as for an unbound asset.
    m_ScriptCache = nullptr;
    Super::PreDestroyCleanup();
}

void MonoScript::Rebuild()
{
    // With no assembly loaded the lookup could not find the class and would bind the asset to the
    // cache for missing classes. The asset keeps its present state instead and can be bound by a
    // later Rebuild.
    if (!MonoScriptCpp::AnyAssemblyLoaded())
        return;
    ScriptingClassPtr klass =
        GetOptionalScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    RebuildFromClass(klass);
}

void MonoScript::RebuildFromClass(ScriptingClassPtr klass)
{
    // The new one first: rebinding to the same class never lets its cache drop out in between.
    MonoScriptCache* previous = m_ScriptCache;
    // When this asset is the only user, the count goes from 2 (map and asset) to 3 and back to 2.
    // Releasing first would bring it to 1, which frees the cache. A null class is allowed and
    // gives a cache of kind missing.
    m_ScriptCache = AcquireScriptCache(klass, this, m_ExecutionOrder);
    if (previous != nullptr)
        previous->Release();
}

void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    SetScript(core::string());
    m_ClassName = GetNestedScriptClassName(klass);
    m_Namespace = MonoScriptCpp::OutermostNamespace(klass);
    m_AssemblyName = MonoScriptCpp::AssemblyFileName(klass);
    m_PropertiesHash = Hash128{};
}

bool MonoScript::StandsForClass(ScriptingClassPtr klass) const
{
    if (klass == nullptr)
        return false;
    // A cache of kind missing has a null class, so an asset bound to it is compared by its names
    // too.
    if (ScriptingClassPtr bound = GetScriptClass())
        return bound == klass;
    return m_ClassName == GetNestedScriptClassName(klass) && m_Namespace == MonoScriptCpp::OutermostNamespace(klass) &&
           m_AssemblyName == MonoScriptCpp::AssemblyFileName(klass);
}

// Null names are stored as empty text. The cache bound so far stays in place until the next
// Rebuild.
void MonoScript::SetNames(const char* className, const char* nameSpace, const char* assemblyName)
{
    m_ClassName = className != nullptr ? className : "";
    m_Namespace = nameSpace != nullptr ? nameSpace : "";
    m_AssemblyName = assemblyName != nullptr ? assemblyName : "";
}

ScriptingClassPtr MonoScript::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int32_t MonoScript::GetCacheKind() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->kind : kScriptKindUninitialized;
}

core::string MonoScript::GetScriptFullName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    // A nested class gives "Game.Outer/Inner", which FindRuntimeScriptByClassName splits correctly
    // at the last dot.
    return m_Namespace + "." + m_ClassName;
}

MonoScript* MonoScript::CreateScriptForClass(ScriptingClassPtr klass)
{
    MonoScript* script = Object::Produce<MonoScript>();
    if (script == nullptr)
        return nullptr;
    script->Reset();
    script->InitFromClass(klass);
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->RegisterRuntimeScript(*script);
    script->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    return script;
}
