#pragma once
// Garbage-collector control, the liveness walk and the safe point of the runtime access layer.
// Collection runs on the main thread, where no other thread changes references between script
// objects (GC.Collect, after scene unloads).
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

void ScriptingGCCollect();          // a full collection
int32_t ScriptingGCMaxGeneration(); // always 0
int64_t ScriptingGCGetHeapSize();
int64_t ScriptingGCGetUsedHeapSize(); // heap size minus free bytes
bool ScriptingGCIsIncremental();
int64_t ScriptingGCGetMaxTimeSlice(); // nanoseconds
void ScriptingGCSetMaxTimeSlice(int64_t nanoseconds);
// One incremental step; true while a collection is still in progress.
bool ScriptingGCCollectALittle();
// Incremental steps within a budget; true when the budget ran out while a collection goes on.
bool ScriptingGCCollectIncremental(int64_t nanoseconds);

// The calling thread's safe point: objects the runtime kept alive for the engine (call results,
// new objects, exceptions, objects whose last reference went while they ran) are released. Call
// only outside every script call, where no raw object pointer obtained before is read again: at the
// end of the frame on the main thread. Returns the number of objects destroyed.
int64_t ScriptingReachSafePoint();

// The liveness walk (unloading of unused assets): forwarded unchanged to the runtime.
using ScriptingLivenessCallback = void (*)(ScriptingObjectPtr* objects, int32_t count, void* userData);
using ScriptingLivenessWorldCallback = void (*)(void* userData);
ScriptRuntime::LivenessState* ScriptingLivenessCalculationBegin(ScriptingClassPtr filterClass, int32_t capacity,
                                                                ScriptingLivenessCallback callback, void* userData,
                                                                ScriptingLivenessWorldCallback stopWorld,
                                                                ScriptingLivenessWorldCallback startWorld);
void ScriptingLivenessCalculationFromRoot(ScriptingObjectPtr root, ScriptRuntime::LivenessState* state);
void ScriptingLivenessCalculationFromStatics(ScriptRuntime::LivenessState* state);
void ScriptingLivenessCalculationEnd(ScriptRuntime::LivenessState* state);
// Roots of the unused-asset walk: objects that references outside traced fields keep, less the
// counts ownCounts says their owner holds for itself (the engine's handles on its own wrappers).
void ScriptingLivenessCalculationFromExternallyHeld(ScriptRuntime::LivenessState* state,
                                                    int32_t (*ownCounts)(ScriptingObjectPtr object, void* userData),
                                                    void* userData);

// The runtime offers no profiler hooks: these do nothing.
void ScriptingProfilerInstall(void* profilerState, void* shutdownCallback);
void ScriptingProfilerInstallGC(void* gcEventCallback, void* heapResizeCallback);
