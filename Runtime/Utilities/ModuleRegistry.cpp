#include "Runtime/Utilities/ModuleRegistry.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>

namespace ModuleRegistryDetail
{
// Fixed storage: registration happens before anything may allocate for it, and the engine has a
// few dozen module entries at most.
constexpr size_t kMaxModules = kMaxModuleEntries;

struct Record
{
    ModuleDescription description;
    bool initialized = false;
};

Record s_Modules[kMaxModules];
size_t s_Count = 0;

Record* Find(const char* name)
{
    for (size_t i = 0; i < s_Count; ++i)
        if (name != nullptr && s_Modules[i].description.name != nullptr && strcmp(s_Modules[i].description.name, name) == 0)
            return &s_Modules[i];
    return nullptr;
}
} // namespace ModuleRegistryDetail

void RegisterModule(const ModuleDescription& module)
{
    using namespace ModuleRegistryDetail;
    if (module.name == nullptr)
        return;
    QUARN_FAIL_RETURN_VOID_IF(s_Count == kMaxModules,
                              "RegisterModule: the module registry is full; the module is left out");
    s_Modules[s_Count++] = Record{module, false};
}

void InitializeModules()
{
    using namespace ModuleRegistryDetail;
    for (size_t i = 0; i < s_Count; ++i)
    {
        Record& record = s_Modules[i];
        if (record.initialized)
            continue;
        record.initialized = true;
        if (record.description.initialize != nullptr)
            record.description.initialize();
    }
}

void CleanupModules()
{
    using namespace ModuleRegistryDetail;
    // Top to bottom, as the entries were initialised: the callbacks' loaded flags, not the order,
    // keep a repeated module from being cleaned up twice.
    for (size_t i = 0; i < s_Count; ++i)
    {
        Record& record = s_Modules[i];
        if (record.initialized && record.description.cleanup != nullptr)
            record.description.cleanup();
    }
    for (size_t i = 0; i < s_Count; ++i)
        s_Modules[i] = Record();
    s_Count = 0;
}

size_t GetRegisteredModuleCount()
{
    return ModuleRegistryDetail::s_Count;
}

const ModuleDescription* GetRegisteredModule(size_t index)
{
    return index < ModuleRegistryDetail::s_Count ? &ModuleRegistryDetail::s_Modules[index].description : nullptr;
}

const ModuleDescription* FindModule(const char* name)
{
    ModuleRegistryDetail::Record* record = ModuleRegistryDetail::Find(name);
    return record != nullptr ? &record->description : nullptr;
}

bool IsModuleInitialized(const char* name)
{
    ModuleRegistryDetail::Record* record = ModuleRegistryDetail::Find(name);
    return record != nullptr && record->initialized;
}
