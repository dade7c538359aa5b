#pragma once
// MonoScriptCache: for one script class, what the engine needs to call its callbacks quickly: the
// class's kind, the handle of each engine callback it implements (checked against the required
// signature once, when the table is built) and its execution order. Built the first time a behaviour
// or script asset needs the class, shared by every behaviour bound to it and kept in the process's
// script-cache map while anything retains it. A wrongly declared callback is reported once, here, and
// then never called.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class Object;

// What a script class is, as far as the engine's hosts care. Negative kinds get no methods.
enum MonoScriptKind : int32_t
{
    kScriptKindMissing = -7,     // no class
    kScriptKindGeneric = -6,
    kScriptKindInterface = -5,   // reported, never produced
    kScriptKindAbstract = -4,
    kScriptKindDoesNotExist = -3, // reported, never produced
    kScriptKindNotDerived = -2,  // derives from neither MonoBehaviour nor ScriptableObject
    kScriptKindUninitialized = -1,
    kScriptKindMonoBehaviour = 0,
    kScriptKindScriptableObject = 1,
    kScriptKindEditorScriptableObject = 2, // accepted wherever 1 is; never produced here
};
inline bool IsScriptableObjectKind(int32_t kind)
{
    return kind == kScriptKindScriptableObject || kind == kScriptKindEditorScriptableObject;
}

// The fixed method slots; one slot per registered engine message follows them (kScriptMessageSlotBase + ID).
enum ScriptMethodSlot : int32_t
{
    kSlotUpdate = 0,
    kSlotLateUpdate = 1,
    kSlotFixedUpdate = 2,
    kSlotAwake = 3,
    kSlotInternalAwake = 4,
    kSlotStartNotCoroutine = 5, // Start when it does not return an enumerator
    kSlotMainNotCoroutine = 6,
    kSlotOnRenderObject = 7,
    kSlotOnEnable = 8,
    kSlotOnEnableInternal = 9,
    kSlotOnDisable = 10,
    kSlotOnDisableInternal = 11,
    kSlotStart = 12, // Start, enumerator or not
    kSlotMain = 13,
    kSlotOnRenderImage = 14,
    kSlotOnDrawGizmos = 15,
    kSlotOnGUI = 16,
    kSlotOnValidate = 17,
    kSlotOnDestroy = 18,
    kSlotOnAudioFilterRead = 19,
    kSlotOnDidApplyAnimationProperties = 20,
    kFirstAnimationSlot = 21, // 21 to 27: filled by the animation module at start-up
    kScriptMessageSlotBase = 28,
};
constexpr int32_t kFixedScriptMethodSlotCount = kScriptMessageSlotBase;

// Threads: any. Loading threads bind the script components they read; the map of caches and the
// count changes that add or drop a map entry are under one lock, and a cache's contents do not
// change once built (but for the execution order a script asset sets).
struct MonoScriptCache
{
    std::atomic<int32_t> refCount{1};
    ScriptingClassPtr klass = nullptr;
    dynamic_array<ScriptingMethodPtr> methods{kMemDynamicArray};
    int32_t kind = kScriptKindUninitialized;
    uint64_t key = 0; // ~class address: the script-cache map's key
    bool isStateMachineBehaviour = false;
    bool isSharedBetweenAnimators = false;
    int32_t executionOrder = 0;
    // The early script messages the class implements, one bit per message id (mod 32): the part of
    // its game object's mask a behaviour of the class adds; taken once here, since activations ask.
    uint32_t supportedMessages = 0;

    ScriptingMethodPtr GetMethod(int32_t slot) const
    {
        return static_cast<size_t>(slot) < methods.size() ? methods[static_cast<size_t>(slot)] : nullptr;
    }
    // Atomic increment; also enters the cache into the map when the map lacks it.
    void Retain();
    // Atomic decrement; frees at 0; otherwise the map drops the cache when only its own reference is left.
    void Release();
};

// (method, class, requester) -> the method the slot keeps, or null.
using ScriptMethodCheck = ScriptingMethodPtr (*)(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                                 const Object* requester);
// Sets a fixed slot's name and check (the animation module's slots 21 to 27). Start-up, main thread.
void RegisterScriptCallback(int32_t slot, ScriptMethodCheck check, const char* name);

// A new cache for the class; the requester (may be null) is the log entries' context.
MonoScriptCache* PopulateScriptCache(ScriptingClassPtr klass, const Object* requester, int32_t executionOrder);
// The map's cache of the class (its order overwritten when the given one is not 0), else a new one
// entered into the map, with one reference added for the caller (who Releases it). Found and
// counted under the map's lock, so another thread's last Release cannot free it in between.
MonoScriptCache* AcquireScriptCache(ScriptingClassPtr klass, const Object* requester, int32_t executionOrder);
// The number of caches in the map (tests).
size_t GetScriptCacheMapSize();

// Each function is called with every newly populated cache (the animation module marks state-machine
// behaviours here).
using ScriptCacheCreatedCallback = void (*)(MonoScriptCache& cache);
void RegisterScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback);
void UnregisterScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback);

// A class's default execution order (its DefaultExecutionOrder attribute); 0 until installed.
using DefaultExecutionOrderSource = int32_t (*)(ScriptingClassPtr klass);
void SetDefaultExecutionOrderSource(DefaultExecutionOrderSource source);

// The parameter check of the fixed check functions: the method is kept when it has exactly `count`
// parameters each of System.Object or a base of the expected class; else logged and null.
ScriptingMethodPtr CheckScriptMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                               const ScriptingClassPtr* expected, int32_t count,
                                               const Object* requester);
