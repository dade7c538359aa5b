#pragma once
// Unloading unused assets: a mark-and-sweep pass over every live engine object. Scene objects
// (non-persistent game objects and transforms) are no candidates; their components are roots, as
// are the game managers, never-unload objects, objects a pending bundle load needs, objects the
// script heap reaches and what the unusedAssetsMarkRoots callbacks mark. Everything not reached
// from a root is destroyed through the deletion batches.
//
// Threads: main thread, holding GetUnloadUnusedAssetsMutex for the whole run.
#include <cstdint>

class Object;

// The collection state handed to the unusedAssetsMarkRoots callbacks.
class GenericSlowGarbageCollector
{
public:
    virtual ~GenericSlowGarbageCollector() = default;
    // Marks the candidate with this ID (when it is one and unmarked); 0 is ignored.
    virtual void MarkInstanceID(int32_t instanceID) = 0;
};

// The durations of the last collection's phases, in milliseconds, and its counts.
struct UnusedAssetsReport
{
    double totalMs = 0;
    double findLiveObjectsMs = 0;
    double createObjectMappingMs = 0;
    double markObjectsMs = 0;
    double deleteObjectsMs = 0;
    int32_t unloadedCount = 0;
    int32_t loadedCountAfter = 0;
};

// Every caller passes (true, false). Without followScriptReferences the script heap is not walked.
// With nonPersistentAreRoots every non-persistent object is a root.
void GarbageCollectSharedAssets(bool followScriptReferences, bool nonPersistentAreRoots);
const UnusedAssetsReport& GetLastUnusedAssetsReport();

void MarkInstanceID(int32_t instanceID, GenericSlowGarbageCollector& collector);
