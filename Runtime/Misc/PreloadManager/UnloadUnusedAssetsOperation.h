#pragma once
// The preload-manager operation that unloads unused assets: on the loading thread it closes the
// serialized files from which nothing is loaded; the loading thread then waits while the main
// thread runs the collection, so no other loading happens meanwhile. Queued behind every load
// queued before it (a single-mode scene load queues one behind itself).
//
// Threads: Perform on the loading thread; the rest on the main thread.
#include "Runtime/Misc/PreloadManager/PreloadManagerOperation.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Queued in the preload manager and returned with the caller's reference.
    static UnloadUnusedAssetsOperation* Create(bool firstFlag, bool nonPersistentObjectsAreRoots);

    void Perform() override;
    void IntegrateMainThread() override;
    bool AllowsThreadToContinue() override { return false; }

private:
    UnloadUnusedAssetsOperation(MemLabelId label, bool firstFlag, bool nonPersistentObjectsAreRoots)
        : PreloadManagerOperation(label), m_FirstFlag(firstFlag),
          m_NonPersistentObjectsAreRoots(nonPersistentObjectsAreRoots)
    {
    }

    bool m_FirstFlag;
    bool m_NonPersistentObjectsAreRoots;
};
