/*
 * Keeps one manager in a file-level pointer that Create fills, Get hands out and Shutdown empties,
 * so Create can succeed again after a Shutdown. The suspend callback is static and finds the
 * manager through the same pointer; it is registered once that pointer is set and removed before
 * the manager is destroyed. RegisterQNETStatics gives Shutdown to the registry, where a process
 * that made no manager passes through its early return.
 */
#include "Modules/QNET/QNETManager.h"

#include "Modules/QNET/QNETHost.h"
#include "Modules/QNET/QNETUtility.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace QNETManagerCpp
{
QNETManager* s_Manager = nullptr;
bool s_Active = false;
InitCleanupNode s_RandomNode;
InitCleanupNode s_ShutdownNode;
} // namespace QNETManagerCpp

QNETManager* QNETManager::Get()
{
    return QNETManagerCpp::s_Manager;
}

QNETManager* QNETManager::Create()
{
    using namespace QNETManagerCpp;
    if (s_Manager != nullptr)
        return nullptr;
    s_Manager = QUARN_NEW(QNETManager, kMemNetwork);
    s_Active = true;
    GetGlobalCallbacks().applicationSuspend.Register(&OnApplicationSuspend);
    return s_Manager;
}

void QNETManager::OnApplicationSuspend(bool suspending)
{
    const QNETManager* manager = QNETManagerCpp::s_Manager;
    if (suspending && manager != nullptr && manager->m_Host != nullptr)
        LogString(kSuspendMessage);
}

void QNETManager::Shutdown()
{
    using namespace QNETManagerCpp;
    QNETManager* manager = s_Manager;
    if (manager == nullptr)
        return;
    for (ScriptingGCHandle& handle : manager->m_ScriptHandles)
        if (handle.HasTarget())
            handle.Release();
    SetNetworkingModule(nullptr);
    GetGlobalCallbacks().applicationSuspend.Unregister(&OnApplicationSuspend);
    if (manager->m_Host != nullptr)
    {
        manager->m_Host->Destroy();
        // Destroy has to come first, while the host object is still whole; this only ends the
        // object and frees its memory.
        QUARN_DELETE(manager->m_Host, kMemNetwork);
        manager->m_Host = nullptr;
    }
    // The destructor is private, so this member runs it by hand, then frees the memory under the
    // label Create allocated with.
    manager->~QNETManager();
    QUARN_FREE(kMemNetwork, manager);
    s_Manager = nullptr;
    s_Active = false;
}

void RegisterQNETStatics(InitCleanupRegistry& registry)
{
    using namespace QNETManagerCpp;
    // A node already linked is left alone, so a repeated call adds nothing.
    if (!registry.Contains(s_RandomNode))
        registry.AddNode(
            s_RandomNode, [](void*) { QNETUtility::Initialize(); }, [](void*) { QNETUtility::Cleanup(); },
            QNETUtility::kRandomInitOrder, nullptr);
    if (!registry.Contains(s_ShutdownNode))
        registry.AddNode(
            s_ShutdownNode, nullptr, [](void*) { QNETManager::Shutdown(); }, InitCleanupRegistry::kDefaultOrder, nullptr);
}
