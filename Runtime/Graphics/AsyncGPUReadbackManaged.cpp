/*
 * Pools script readback requests on three circular lists whose sentinels live in the manager:
 * active, done and free. A request takes a node off the free list, starts its buffer and joins the
 * active tail; the frame update moves finished nodes to the done list and runs their callbacks,
 * and the following update puts them back on the free list. Handles carry the node's version,
 * which grows at each recycle, so an old handle fails IsValid instead of reading the node's next
 * request.
 */
#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace AsyncGPUReadbackManagedCpp
{
AsyncGPUReadbackManager* s_ReadbackManager = nullptr;

// The script side's view of a request handle.
struct ScriptRequestHandle
{
    intptr_t node;
    int32_t version;
};

void InvokeScriptCallback(ScriptingObjectPtr target, AsyncGPUReadbackHandle handle)
{
    // The invocation is given the address of this local, so it has to stay in scope until Invoke
    // has returned.
    ScriptRequestHandle request{reinterpret_cast<intptr_t>(handle.node), handle.version};
    ScriptingInvocation invocation(target, "Invoke");
    invocation.AddStruct(&request);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void UpdateStep()
{
    if (s_ReadbackManager != nullptr)
        s_ReadbackManager->Update();
}

void CompleteAllAtDomainUnload()
{
    if (s_ReadbackManager != nullptr)
        s_ReadbackManager->CompleteAll();
}

// Any status other than done or pending counts as failed, kStatusIdle included, so a node whose
// start was refused leaves the active list at the next update instead of waiting there.
AsyncGPUReadbackState StateOf(int32_t status)
{
    switch (status)
    {
    case AsyncGPUReadbackBuffer::kStatusDone:
        return AsyncGPUReadbackState::Done;
    case AsyncGPUReadbackBuffer::kStatusPending:
        return AsyncGPUReadbackState::InProgress;
    default:
        return AsyncGPUReadbackState::Failed;
    }
}
} // namespace AsyncGPUReadbackManagedCpp



AsyncGPUReadbackManager::AsyncGPUReadbackManager() : m_Invoker(&AsyncGPUReadbackManagedCpp::InvokeScriptCallback)
{
    // An empty list is a sentinel linked to itself, so Unlink and LinkAtTail can follow both
    // neighbours without null checks. The sentinels are members of m_Lists and must not be
    // recycled or deleted.
    for (AsyncGPUReadbackNode& sentinel : m_Lists)
        sentinel.previous = sentinel.next = &sentinel;
}

AsyncGPUReadbackManager::~AsyncGPUReadbackManager()
{
    // CompleteAll puts the active and done nodes on the free list, so emptying that one list
    // afterwards deletes every linked node.
    CompleteAll();
    AsyncGPUReadbackNode& free = Sentinel(List::Free);
    while (free.next != &free)
    {
        AsyncGPUReadbackNode* node = NodeOf(free.next);
        Unlink(node);
        QUARN_DELETE(node, kMemDefault);
    }
}

AsyncGPUReadbackNode* AsyncGPUReadbackManager::NodeOf(AsyncGPUReadbackNodeFields* fields)
{
    return static_cast<AsyncGPUReadbackNode*>(fields);
}

void AsyncGPUReadbackManager::Unlink(AsyncGPUReadbackNodeFields* node)
{
    // The node must be on a list, since both neighbours are dereferenced. Its own links end up
    // null, so a loop that unlinks has to read its next step beforehand.
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->previous = node->next = nullptr;
}

void AsyncGPUReadbackManager::LinkAtTail(AsyncGPUReadbackNode& sentinel, AsyncGPUReadbackNodeFields* node)
{
    node->previous = sentinel.previous;
    node->next = &sentinel;
    sentinel.previous->next = node;
    sentinel.previous = node;
}

AsyncGPUReadbackNode* AsyncGPUReadbackManager::TakeNode()
{
    // The node returned is on no list; the caller links it once its buffer is started. The pool
    // grows only when the free list is empty.
    AsyncGPUReadbackNode& free = Sentinel(List::Free);
    if (free.next == &free)
        return QUARN_NEW(AsyncGPUReadbackNode, kMemDefault);
    AsyncGPUReadbackNode* node = NodeOf(free.next);
    Unlink(node);
    return node;
}

void AsyncGPUReadbackManager::Recycle(AsyncGPUReadbackNode* node)
{
    node->buffer.Release();
    // From here on, handles given out for the finished request no longer match, while the node's
    // next request hands out the new number.
    ++node->version;
    node->callback.Release();
    Unlink(node);
    LinkAtTail(Sentinel(List::Free), node);
}

AsyncGPUReadbackHandle AsyncGPUReadbackManager::RequestBuffer(const AsyncGPUReadbackBufferSource* buffer, uint32_t size,
                                                              uint32_t offset)
{
    // Checking before TakeNode means that a refused request uses no node.
    if (ValidateBufferReadback(buffer, size, offset) == 0)
        return {};
    AsyncGPUReadbackNode* node = TakeNode();
    // A refused start leaves the node active: the next update reports it as failed.
    node->buffer.Initialize(size, AsyncGPUReadbackStorage::Scripts);
    node->buffer.RequestBuffer(buffer, size, offset);
    LinkAtTail(Sentinel(List::Active), node);
    return {node, node->version};
}

AsyncGPUReadbackHandle AsyncGPUReadbackManager::RequestTexture(const Texture* texture, int32_t mipIndex, int32_t x,
                                                               int32_t width, int32_t y, int32_t height, int32_t z,
                                                               int32_t depth, int32_t graphicsFormat)
{
    const uint32_t size = ValidateTextureReadback(texture, mipIndex, x, width, y, height, z, depth, graphicsFormat);
    if (size == 0)
        return {};
    AsyncGPUReadbackNode* node = TakeNode();
    node->buffer.Initialize(size, AsyncGPUReadbackStorage::Scripts);
    node->buffer.RequestTexture(texture, mipIndex, x, width, y, height, z, depth, graphicsFormat);
    LinkAtTail(Sentinel(List::Active), node);
    return {node, node->version};
}

bool AsyncGPUReadbackManager::SetCallback(AsyncGPUReadbackHandle handle, ScriptingGCHandle callback)
{
    if (!IsValid(handle))
    {
        callback.Release();
        return false;
    }
    // An earlier callback is released before it is replaced, so of two callbacks set on one
    // request only the second runs.
    handle.node->callback.Release();
    handle.node->callback = callback;
    return true;
}

void AsyncGPUReadbackManager::InvokeCallbackNow(AsyncGPUReadbackHandle handle, ScriptingObjectPtr target)
{
    if (target != nullptr && m_Invoker != nullptr)
        m_Invoker(target, handle);
}

void AsyncGPUReadbackManager::Update()
{
    // Nodes finished in the last update stay readable until here, which gives scripts the time
    // between two updates. This has to come before the polling, or new finishers would be recycled
    // before their callbacks ran.
    AsyncGPUReadbackNode& done = Sentinel(List::Done);
    while (done.next != &done)
        Recycle(NodeOf(done.next));

    // Newest first, each finished node pushed at the done list's head: the done list ends up
    // oldest first, whatever order the requests finished in.
    AsyncGPUReadbackNode& active = Sentinel(List::Active);
    for (AsyncGPUReadbackNodeFields* fields = active.previous; fields != &active;)
    {
        // Read now, because Unlink clears the node's links.
        AsyncGPUReadbackNodeFields* older = fields->previous;
        AsyncGPUReadbackNode* node = NodeOf(fields);
        if (AsyncGPUReadbackManagedCpp::StateOf(node->buffer.Update(false)) != AsyncGPUReadbackState::InProgress)
        {
            Unlink(node);
            // With A, B and C active and A the oldest, C finishes and heads the list, then A is
            // placed before it, giving A, C; B stays active.
            node->previous = &done;
            node->next = done.next;
            done.next->previous = node;
            done.next = node;
        }
        fields = older;
    }

    // Nodes stay on the done list while callbacks run, so their handles match and GetData works. A
    // request made inside a callback joins the active list and is first polled here at the next
    // update.
    for (AsyncGPUReadbackNodeFields* fields = done.next; fields != &done; fields = fields->next)
    {
        AsyncGPUReadbackNode* node = NodeOf(fields);
        if (ScriptingObjectPtr target = node->callback.Resolve(); target != nullptr && m_Invoker != nullptr)
            m_Invoker(target, {node, node->version});
        // Released whether or not a target was found, so a callback runs at most once.
        node->callback.Release();
    }
}

void AsyncGPUReadbackManager::CompleteAll()
{
    for (List list : {List::Done, List::Active})
    {
        AsyncGPUReadbackNode& sentinel = Sentinel(list);
        while (sentinel.next != &sentinel)
            Recycle(NodeOf(sentinel.next));
    }
}

bool AsyncGPUReadbackManager::IsValid(AsyncGPUReadbackHandle handle)
{
    return handle.node != nullptr && handle.node->version == handle.version;
}

AsyncGPUReadbackState AsyncGPUReadbackManager::GetState(AsyncGPUReadbackHandle handle)
{
    if (!IsValid(handle))
        return AsyncGPUReadbackState::Failed;
    // This polls the device, so a request can read as done before the manager's update sees it;
    // its callback still waits for that update.
    return AsyncGPUReadbackManagedCpp::StateOf(handle.node->buffer.Update(false));
}

const void* AsyncGPUReadbackManager::GetData(AsyncGPUReadbackHandle handle)
{
    // The pointer leads into the node's own buffer and holds until the node is recycled.
    return GetState(handle) == AsyncGPUReadbackState::Done ? handle.node->buffer.GetData() : nullptr;
}

int32_t AsyncGPUReadbackManager::GetCount(List list) const
{
    const AsyncGPUReadbackNode& sentinel = Sentinel(list);
    int32_t count = 0;
    for (const AsyncGPUReadbackNodeFields* node = sentinel.next; node != &sentinel; node = node->next)
        ++count;
    return count;
}

AsyncGPUReadbackManager* GetAsyncGPUReadbackManager()
{
    return AsyncGPUReadbackManagedCpp::s_ReadbackManager;
}

void InitializeAsyncGPUReadbackManaged()
{
    if (AsyncGPUReadbackManagedCpp::s_ReadbackManager != nullptr)
        return;
    AsyncGPUReadbackManagedCpp::s_ReadbackManager = QUARN_NEW(AsyncGPUReadbackManager, kMemDefault);
    GetPlayerLoopStepTable().callbacks[kEarlyUpdateUpdateAsyncReadbackManager] = &AsyncGPUReadbackManagedCpp::UpdateStep;
    CallbackArray<>& unload = GetGlobalCallbacks().beforeDomainUnload;
    if (!unload.IsRegistered(&AsyncGPUReadbackManagedCpp::CompleteAllAtDomainUnload))
        unload.Register(&AsyncGPUReadbackManagedCpp::CompleteAllAtDomainUnload);
}

void CleanupAsyncGPUReadbackManaged()
{
    if (AsyncGPUReadbackManagedCpp::s_ReadbackManager == nullptr)
        return;
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&AsyncGPUReadbackManagedCpp::CompleteAllAtDomainUnload);
    // The slot is cleared only while it still holds UpdateStep, so a step that other code put
    // there stays.
    PlayerLoopCallback& step = GetPlayerLoopStepTable().callbacks[kEarlyUpdateUpdateAsyncReadbackManager];
    if (step == &AsyncGPUReadbackManagedCpp::UpdateStep)
        step = nullptr;
    QUARN_DELETE(AsyncGPUReadbackManagedCpp::s_ReadbackManager, kMemDefault);
    AsyncGPUReadbackManagedCpp::s_ReadbackManager = nullptr;
}
