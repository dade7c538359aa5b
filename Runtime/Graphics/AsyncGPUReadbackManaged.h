#pragma once
// Asynchronous GPU readback for script code: a pool of request nodes over the device's readback
// records. A request hands back a (node, version) handle; the manager polls the requests once per
// frame (the player loop's EarlyUpdate/UpdateAsyncReadbackManager step), runs each finished
// request's callback once, in request order, and recycles the node at the next update, which makes
// the handle stop matching. Domain unload recycles every node without running callbacks.
//
// Threads: main thread only (requests, the update, the callbacks and the unload all run there).
#include "Runtime/Graphics/AsyncGPUReadback.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include <cstdint>

class Texture;

enum class AsyncGPUReadbackState : int32_t
{
    Done = 0,
    InProgress = 1,
    Failed = 2,
};

struct AsyncGPUReadbackNodeFields
{
    AsyncGPUReadbackNodeFields* previous = nullptr;
    AsyncGPUReadbackNodeFields* next = nullptr;
    AsyncGPUReadbackBuffer buffer;
    ScriptingGCHandle callback;
    int32_t version = 0;
};

// A pooled request node; its size is kept at 224 bytes so that the pool's memory per request is
// known up front.
struct AsyncGPUReadbackNode : AsyncGPUReadbackNodeFields
{
    static constexpr size_t kBytes = 224;
    uint8_t reserved[kBytes - sizeof(AsyncGPUReadbackNodeFields)] = {};
};
static_assert(sizeof(AsyncGPUReadbackNode) == AsyncGPUReadbackNode::kBytes, "request nodes are 224 bytes");

struct AsyncGPUReadbackHandle
{
    AsyncGPUReadbackNode* node = nullptr;
    int32_t version = 0;
};

// Runs a finished request's callback: the script side's "Invoke" on the live target, with the handle.
using AsyncGPUReadbackCallbackInvoker = void (*)(ScriptingObjectPtr target, AsyncGPUReadbackHandle handle);

class AsyncGPUReadbackManager
{
public:
    enum class List : int32_t
    {
        Active = 0,
        Done = 1,
        Free = 2,
    };

    AsyncGPUReadbackManager();
    ~AsyncGPUReadbackManager();
    AsyncGPUReadbackManager(const AsyncGPUReadbackManager&) = delete;
    AsyncGPUReadbackManager& operator=(const AsyncGPUReadbackManager&) = delete;

    // (null, 0) when the arguments are refused (logged); the lists are then unchanged.
    AsyncGPUReadbackHandle RequestBuffer(const AsyncGPUReadbackBufferSource* buffer, uint32_t size, uint32_t offset);
    AsyncGPUReadbackHandle RequestTexture(const Texture* texture, int32_t mipIndex, int32_t x, int32_t width,
                                          int32_t y, int32_t height, int32_t z, int32_t depth, int32_t graphicsFormat);
    // Sets the completion callback of a matching handle (the manager owns and releases the GC
    // handle); false, and the GC handle released, when the handle no longer matches.
    bool SetCallback(AsyncGPUReadbackHandle handle, ScriptingGCHandle callback);
    // Runs a callback at once with the handle (a refused request's), through the invoker; nothing for
    // a null target.
    void InvokeCallbackNow(AsyncGPUReadbackHandle handle, ScriptingObjectPtr target);

    // Recycles the last update's finished nodes, moves the newly finished ones to the done list and
    // runs their callbacks, oldest request first.
    void Update();
    // Recycles every node without running a callback.
    void CompleteAll();

    static bool IsValid(AsyncGPUReadbackHandle handle);
    // The state of a matching handle (Failed when it does not match) and its bytes once done.
    static AsyncGPUReadbackState GetState(AsyncGPUReadbackHandle handle);
    static const void* GetData(AsyncGPUReadbackHandle handle);

    int32_t GetCount(List list) const;

    // The default runs "Invoke" through the scripting runtime; tests record the calls instead.
    void SetCallbackInvoker(AsyncGPUReadbackCallbackInvoker invoker) { m_Invoker = invoker; }

private:
    AsyncGPUReadbackNode* TakeNode();
    void Recycle(AsyncGPUReadbackNode* node);
    AsyncGPUReadbackNode& Sentinel(List list) { return m_Lists[static_cast<int32_t>(list)]; }
    const AsyncGPUReadbackNode& Sentinel(List list) const { return m_Lists[static_cast<int32_t>(list)]; }
    static void Unlink(AsyncGPUReadbackNodeFields* node);
    // Links a node before the sentinel, i.e. at the list's tail (newest).
    static void LinkAtTail(AsyncGPUReadbackNode& sentinel, AsyncGPUReadbackNodeFields* node);
    static AsyncGPUReadbackNode* NodeOf(AsyncGPUReadbackNodeFields* fields);

    AsyncGPUReadbackNode m_Lists[3];
    AsyncGPUReadbackCallbackInvoker m_Invoker;
};

// The process's manager; null outside InitializeAsyncGPUReadbackManaged / CleanupAsyncGPUReadbackManaged.
AsyncGPUReadbackManager* GetAsyncGPUReadbackManager();
// Module start: makes the manager, fills the player-loop step and registers the domain-unload recycling.
void InitializeAsyncGPUReadbackManaged();
// Module end: undoes the above and frees every node.
void CleanupAsyncGPUReadbackManaged();
