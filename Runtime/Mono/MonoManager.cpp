#include "Runtime/Mono/MonoManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

#include <algorithm>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(MonoManager, 116, "", TypeFlags::Sealed)

template <> struct TransferValueTraits<MonoScriptSet> : DefaultTransferTraits<MonoScriptSet>
{
    static constexpr bool kMayHoldReferences = true;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return CommonTypeName("set"); }
    template <class TransferFunction> static void Transfer(MonoScriptSet& value, TransferFunction& transfer)
    {
        transfer.TransferArrayField(value.scripts, kNoMetaFlags);
    }
};

namespace MonoManagerCpp
{
constexpr int16_t kMonoManagerVersion = 3;
// Stored data need not keep the set's order (hand-edited or damaged files): the sorted insertion
// relies on it, so a read list is put in order and stripped of repeated entries.
void RestoreSetOrder(MonoScriptSet& set)
{
    dynamic_array<PPtr<MonoScript>>& scripts = set.scripts;
    std::sort(scripts.begin(), scripts.end());
    scripts.erase(std::unique(scripts.begin(), scripts.end()), scripts.end());
}
} // namespace MonoManagerCpp

MonoManager* GetMonoManagerPtr()
{
    return DynamicObjectCast<MonoManager>(GetManagerPtrFromContext(kMonoManagerSlot));
}

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode)
{
}

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(MonoManagerCpp::kMonoManagerVersion);
    transfer.Transfer(m_Scripts, "m_Scripts");
    // Remapping rewrites the instance IDs, which can change their order too.
    if constexpr (TransferFunction::IsReadingAny() || TransferFunction::IsRemapping())
        MonoManagerCpp::RestoreSetOrder(m_Scripts);
    if constexpr (TransferFunction::IsRemapping())
        return;
    else
    {
        transfer.Transfer(m_AssemblyNameList, "m_AssemblyNames");
        transfer.Transfer(m_AssemblyTypeList, "m_AssemblyTypes");
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(MonoManager)

void MonoManager::SetAssemblyList(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& kinds)
{
    m_AssemblyNameList = names;
    m_AssemblyTypeList = kinds;
}

void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A kind list shorter than the names (data without m_AssemblyTypes) counts the rest as 0.
    dynamic_array<int32_t> kinds(m_AssemblyTypeList);
    while (kinds.size() < m_AssemblyNameList.size())
        kinds.push_back(0);
    SetAssemblies(m_AssemblyNameList, kinds);
    // The start-up finds classes through the manager in slot 5, but a manager read from the data
    // files wakes before its loader enters it there: it takes its slot itself when the slot is free.
    if (GetManagerPtrFromContext(kMonoManagerSlot) == nullptr)
        SetManagerInContext(kMonoManagerSlot, this);
    // Loads the assemblies, builds the class tables and the script-field transfer tables, hooks the
    // log's stack traces and announces that scripting is up (didInitializeScripting).
    RunStartup();
}

MonoScript* MonoManager::FindRuntimeScriptByClassName(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const char* dot = std::strrchr(name, '.');
    const core::string nameSpace = dot != nullptr ? core::string(name, dot - name) : core::string();
    const char* className = dot != nullptr ? dot + 1 : name;
    for (const PPtr<MonoScript>& reference : m_Scripts.scripts)
    {
        MonoScript* script = reference;
        if (script == nullptr || script->GetScriptClassName() != className)
            continue;
        if (dot == nullptr || script->GetNameSpace() == nameSpace)
            return script;
    }
    return nullptr;
}

MonoScript* MonoManager::FindRuntimeScriptByClass(ScriptingClassPtr klass) const
{
    for (const PPtr<MonoScript>& reference : m_Scripts.scripts)
    {
        // An asset made for a class of a module the manager has not loaded stays unbound: found by its
        // names, so every later add of that class takes it instead of making another.
        MonoScript* script = reference;
        if (script != nullptr && script->StandsForClass(klass))
            return script;
    }
    return nullptr;
}

void MonoManager::RegisterRuntimeScript(MonoScript& script)
{
    dynamic_array<PPtr<MonoScript>>& scripts = m_Scripts.scripts;
    const int32_t id = script.GetInstanceID();
    auto at = std::lower_bound(scripts.begin(), scripts.end(), id,
                               [](const PPtr<MonoScript>& entry, int32_t value) { return entry.GetInstanceID() < value; });
    if (at != scripts.end() && at->GetInstanceID() == id)
        return;
    scripts.insert(at, PPtr<MonoScript>(&script));
}
