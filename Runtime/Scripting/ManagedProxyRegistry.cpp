#include "Runtime/Scripting/ManagedProxyRegistry.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace ManagedProxyRegistryCpp
{
constexpr size_t kReservedEntries = 128;
// Before every proxy node (order 0), so the registry exists when the first proxy registers.
constexpr int32_t kRegistryOrder = -1;

ManagedProxyRegistry* s_Registry = nullptr;
InitCleanupNode s_Node;
} // namespace ManagedProxyRegistryCpp

ManagedProxyRegistry::ManagedProxyRegistry() : m_Entries(kMemScriptingNativeRuntime)
{
    m_Entries.reserve(ManagedProxyRegistryCpp::kReservedEntries);
}

void ManagedProxyRegistry::ResolveAll()
{
    // By index and re-reading the size: a call may append an entry (and move the storage).
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (void (*resolve)() = m_Entries[i].resolve)
            resolve();
    }
}

void ManagedProxyRegistry::ReleaseAll()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (void (*release)() = m_Entries[i].release)
            release();
    }
}

ManagedProxyRegistry* GetManagedProxyRegistry()
{
    return ManagedProxyRegistryCpp::s_Registry;
}

void RegisterManagedProxy(ManagedProxyRegistry* registry, const char* name, void (*resolve)(), void (*release)())
{
    if (registry == nullptr)
        return; // outside the registry's lifetime: nothing to add to
    registry->Add(ManagedProxyEntry{name, resolve, release});
}

void CreateManagedProxyRegistry(void*)
{
    using namespace ManagedProxyRegistryCpp;
    if (s_Registry == nullptr)
        s_Registry = QUARN_NEW(ManagedProxyRegistry, kMemScriptingNativeRuntime);
}

void DestroyManagedProxyRegistry(void*)
{
    using namespace ManagedProxyRegistryCpp;
    QUARN_DELETE(s_Registry, kMemScriptingNativeRuntime);
    s_Registry = nullptr;
}

void RegisterManagedProxyRegistryStatics()
{
    using namespace ManagedProxyRegistryCpp;
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    if (!registry.Contains(s_Node))
        registry.AddNode(s_Node, &CreateManagedProxyRegistry, &DestroyManagedProxyRegistry, kRegistryOrder, nullptr);
}
