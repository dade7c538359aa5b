#pragma once
// MonoManager (class ID 116, manager slot 5): the script manager the player loads from its first data
// file. Its wake-up runs the scripting start-up (load the script assemblies it lists, build the class
// tables, hook script stack traces into the log, build the script-field transfer caches, announce that
// scripts are loaded); it lists the script assets of the loaded classes and finds them by class.
//
// The scripting state itself (assemblies, images, the class lookup, the native type to script class
// map) is the ScriptingManager part. Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/dynamic_array.h"

class MonoScript;

// The serialized list of script assets: kept in ascending instance-ID order without duplicates, and
// stored under the type name "set".
struct MonoScriptSet
{
    dynamic_array<PPtr<MonoScript>> scripts{kMemScriptManager};
};

class MonoManager final : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(MonoManager, ScriptingManager)
    // Version 3: m_Scripts ("set" of "PPtr<MonoScript>"), m_AssemblyNames ("vector" of "string"),
    // m_AssemblyTypes ("vector" of "int").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    MonoManager(MemLabelId label, ObjectCreationMode mode);

    // The scripting start-up over the listed assemblies.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The first listed script of that class name ("Namespace.Class" splits at the last dot; a bare
    // name matches in any namespace); null when none. Unresolvable entries are skipped.
    MonoScript* FindRuntimeScriptByClassName(const char* name) const;
    // The run-time script standing for the class (MonoScript::StandsForClass); null for none.
    MonoScript* FindRuntimeScriptByClass(ScriptingClassPtr klass) const;
    // Enters the script at its sorted place unless it is listed.
    void RegisterRuntimeScript(MonoScript& script);

    const dynamic_array<PPtr<MonoScript>>& GetScripts() const { return m_Scripts.scripts; }
    void SetAssemblyList(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& kinds);

private:
    ~MonoManager() override = default;

    MonoScriptSet m_Scripts;
    dynamic_array<core::string> m_AssemblyNameList{kMemScriptManager};
    dynamic_array<int32_t> m_AssemblyTypeList{kMemScriptManager};
};

// The manager in slot 5, or null.
MonoManager* GetMonoManagerPtr();
