#pragma once
// MonoScript (class ID 115): the asset that names a script class. Every script behaviour's m_Script
// points at one. It stores the class's name, namespace and assembly, its execution order and a hash
// of its serialized properties, finds the class when loaded and keeps that class's method cache
// alive while the asset exists. Script assets come from the data files, or are made at run time for
// a class added by script type without one.
//
// Threads: main thread.
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

struct MonoScriptCache;

class MonoScript final : public TextAsset
{
    QUARN_DECLARE_OBJECT(MonoScript, TextAsset)
    // Version 5: NamedObject's fields (not the text), then m_ExecutionOrder ("int"), m_PropertiesHash
    // ("Hash128"), m_ClassName, m_Namespace and m_AssemblyName ("string"). m_AssemblyName is written and
    // described too, so a written asset reads back.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    MonoScript(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode) {}

    // Mode flag 2 (already rebuilt by the post-load step) does nothing; otherwise Rebuild.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareLoadedData() override { Rebuild(); }
    void PreDestroyCleanup() override;

    // Binds the asset to its class by assembly, namespace and class name, when any script assembly
    // is loaded; a class that is not found gives a cache of kind missing.
    void Rebuild();
    // Replaces the cache by the class's (the old one released first).
    void RebuildFromClass(ScriptingClassPtr klass);
    // Empty text, the class's nested name, outermost namespace and assembly file name, zero hash.
    void InitFromClass(ScriptingClassPtr klass);

    ScriptingClassPtr GetScriptClass() const;
    // Bound to the class, or unbound (its assembly not loaded) with the names InitFromClass gives it.
    bool StandsForClass(ScriptingClassPtr klass) const;
    int32_t GetCacheKind() const; // -1 without cache
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // "Namespace.Class", or the class alone without a namespace.
    core::string GetScriptFullName() const;
    const core::string& GetScriptClassName() const { return m_ClassName; }
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    void SetNames(const char* className, const char* nameSpace, const char* assemblyName);

    // A new script asset for the class: reset, set up from the class, listed with the script
    // manager's run-time scripts, and awake (which binds it).
    static MonoScript* CreateScriptForClass(ScriptingClassPtr klass);

private:
    ~MonoScript() override = default;

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash{};
    MonoScriptCache* m_ScriptCache = nullptr; // retained
    core::string m_ClassName{kMemString};
    core::string m_Namespace{kMemString};
    core::string m_AssemblyName{kMemString};
};

// The class's name with its declaring classes first, joined by "/".
core::string GetNestedScriptClassName(ScriptingClassPtr klass);
