#pragma once
// The synchronous cycle collector and the liveness walk. Reference counting frees everything except
// cycles. Threads: the collector reads the reference graph without stopping other threads. Run it where
// no other thread changes references between tracked objects (the engine runs it on the main thread at
// safe points: GC.Collect, after scene unloads).
#include <cstdint>

namespace System
{
class Object;
}

namespace ScriptRuntime
{
class Class;

struct CollectionResult
{
    int32_t scanned; // tracked objects looked at
    int32_t freed;   // objects freed as garbage cycles
};

// The collector finds objects that are only referenced from each other through the traced fields (trial
// deletion over the tracked objects) and frees them. References it cannot see (Ref members that were not
// registered, Refs in std containers or lambdas, coroutine locals) count as external: such a cycle is kept
// (a leak), but a live object is never freed.
// GC.Collect: drains the calling thread's deferred list when it is at a safe point, collects cycles,
// drains again. Safe from inside script calls too (then nothing is drained; garbage is still freed:
// an object whose method runs is held and so never garbage).
CollectionResult CollectGarbage();
int64_t GetCollectionCount();

// The liveness walk: every object reachable from a root through traced references, each reported
// once. Objects of filterClass (or derived; all objects when null) are passed to the callback in
// batches of at most capacity. Used by the unloading of unused assets.
using LivenessCallback = void (*)(System::Object** objects, int32_t count, void* userData);
struct LivenessState;
LivenessState* BeginLiveness(Class* filterClass, int32_t capacity, LivenessCallback callback, void* userData);
void LivenessFromRoot(System::Object* root, LivenessState* state);
void LivenessFromStatics(LivenessState* state); // the registered static fields of every class
void EndLiveness(LivenessState* state);         // flushes the last batch and frees the state
// Walks from every tracked object that counted references outside the traced fields keep alive, as
// the cycle collector reckons them. ownCounts (may be null) names how many of an object's counts its
// owner holds for itself and must not count as a root (an engine object's handle on its own wrapper).
using OwnCountFunction = int32_t (*)(System::Object* object, void* userData);
void LivenessFromExternallyHeld(LivenessState* state, OwnCountFunction ownCounts, void* userData);
} // namespace ScriptRuntime
