#pragma once
// The list through which the generated proxies of script types learn when to look their script
// handles up and when to drop them: each proxy adds itself once at start-up with a resolve and a
// release function; the common-script-classes set-up resolves them all after every load of the
// script assemblies and the tear-down releases them all before the assemblies go away.
//
// Created by its init/clean-up node (order -1, before the proxies' own order-0 nodes) and destroyed
// at static clean-up; the global pointer is null outside that span. Main thread, no lock.
#include "Runtime/Utilities/dynamic_array.h"

struct ManagedProxyEntry
{
    const char* name; // kept for identification only, never read
    void (*resolve)();
    void (*release)();
};

class ManagedProxyRegistry
{
public:
    // 128 slots reserved: the proxies of a build register with few or no reallocations.
    ManagedProxyRegistry();

    void Add(const ManagedProxyEntry& entry) { m_Entries.push_back(entry); }
    // Each walk calls the non-null functions of its kind in registration order (both walks: the
    // release walk is not reversed). The size is re-read after every call, so a proxy added by a
    // resolve function is visited in the same walk.
    void ResolveAll();
    void ReleaseAll();

    size_t GetCount() const { return m_Entries.size(); }
    const ManagedProxyEntry& GetEntry(size_t index) const { return m_Entries[index]; }

private:
    dynamic_array<ManagedProxyEntry> m_Entries;
};

// Null before the registry's init node ran and after its clean-up.
ManagedProxyRegistry* GetManagedProxyRegistry();
// Appends one entry. The same proxy must not register twice (not checked).
void RegisterManagedProxy(ManagedProxyRegistry* registry, const char* name, void (*resolve)(), void (*release)());

// Links the registry's init/clean-up node into the process-wide list (the player's runtime statics).
void RegisterManagedProxyRegistryStatics();
// The node's functions, exposed for tests that drive a private init/clean-up list.
void CreateManagedProxyRegistry(void* userData);
void DestroyManagedProxyRegistry(void* userData);
