/*
 * Defers work to frame ends through two queues that swap roles each time one is run. Push wraps a
 * callback in a node and picks a queue relative to the current index; RunCurrent empties the
 * current queue and then flips the index. The serialization layer reaches the same queues through
 * a hook, which wraps its function and argument in a self-freeing callback. While the static does
 * not exist, queueing returns false and triggering does nothing.
 */
#include "Runtime/Misc/EndOfFrameCallback.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/EndOfFrameRetirement.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <atomic>
#include <new>

namespace EndOfFrameCallbackLocal
{
// Before the serialization caches (order -999), so the caches retire into existing queues and the
// queues free what the caches retired during their own shutdown.
constexpr int32_t kQueueOrder = -1000;

class Queues
{
public:
    explicit Queues(MemLabelId label) : m_Label(label)
    {
        m_Queues[0] = CreateAtomicQueue(label);
        m_Queues[1] = CreateAtomicQueue(label);
        // Installed last, because a request through the hook needs both queues.
        SetEndOfFrameRetirementHook(&QueueRetirement);
    }

    ~Queues()
    {
        // Removed first, so that no new retirement is directed here while the queues are emptied.
        SetEndOfFrameRetirementHook(nullptr);
        // Twice: the first pass may queue work for the next frame, which the second pass runs.
        RunCurrent();
        // If index 0 was current, the first pass ran queue 0 and flipped to 1; this one runs queue
        // 1 and flips back.
        RunCurrent();
        DrainAndDestroyAtomicQueue(m_Queues[0], m_Label);
        DrainAndDestroyAtomicQueue(m_Queues[1], m_Label);
    }

    void Push(EndOfFrameCallback* callback, bool nextFrame)
    {
        AtomicNode* node = new (AllocateWithLabel(sizeof(AtomicNode), m_Label, alignof(AtomicNode), __FILE__, __LINE__))
            AtomicNode();
        node->SetData(0, callback);
        const int current = m_Current.load(std::memory_order_acquire);
        // With index 0 current, next-frame work goes to queue 1 - 0 = 1 and work for this frame to
        // queue 0.
        m_Queues[nextFrame ? 1 - current : current]->Enqueue(node);
    }

    void RunCurrent()
    {
        AtomicQueue* queue = m_Queues[m_Current.load(std::memory_order_relaxed)];
        while (AtomicNode* node = queue->Dequeue())
        {
            // The pointer is taken out and the node freed before Run, which may destroy the
            // callback.
            EndOfFrameCallback* callback = static_cast<EndOfFrameCallback*>(node->GetData(0));
            node->~AtomicNode();
            FreeWithLabel(node, m_Label);
            callback->Run();
        }
        // Flipping only once the queue is empty lets work that a callback queues for this frame
        // still run in the loop above.
        m_Current.store(1 - m_Current.load(std::memory_order_relaxed), std::memory_order_release);
    }

    MemLabelId GetLabel() const { return m_Label; }

private:
    static bool QueueRetirement(RetireFunction run, void* userData);

    MemLabelId m_Label;
    AtomicQueue* m_Queues[2] = {};
    // Producers read it once; a producer racing the flip lands in a later queue, never an earlier one.
    std::atomic<int> m_Current{0};
};

constinit RuntimeStatic<Queues, RuntimeStaticCreation::AtStartup> s_Queues(kMemThread, kQueueOrder);

// Adapts the serialization layer's retirement requests: one self-freeing callback per request.
class FunctionCallback : public EndOfFrameCallback
{
public:
    FunctionCallback(RetireFunction run, void* userData, MemLabelId label)
        : m_Run(run), m_UserData(userData), m_Label(label)
    {
    }
    void Run() override
    {
        // Copied to locals because the object is destroyed and freed before the function runs; no
        // member may be touched after that.
        const RetireFunction run = m_Run;
        void* userData = m_UserData;
        const MemLabelId label = m_Label;
        this->~FunctionCallback();
        FreeWithLabel(this, label);
        run(userData);
    }

private:
    RetireFunction m_Run;
    void* m_UserData;
    MemLabelId m_Label;
};

bool Queues::QueueRetirement(RetireFunction run, void* userData)
{
    Queues* queues = s_Queues.GetIfCreated();
    if (queues == nullptr)
        return false;
    void* memory = AllocateWithLabel(sizeof(FunctionCallback), queues->m_Label, alignof(FunctionCallback), __FILE__,
                                     __LINE__);
    // Queued for the following frame, so the function runs only after the current frame has ended.
    queues->Push(new (memory) FunctionCallback(run, userData, queues->m_Label), true);
    return true;
}
} // namespace EndOfFrameCallbackLocal

bool QueueEndOfFrameCallback(EndOfFrameCallback* callback, bool nextFrame)
{
    EndOfFrameCallbackLocal::Queues* queues = EndOfFrameCallbackLocal::s_Queues.GetIfCreated();
    if (queues == nullptr || callback == nullptr)
        return false;
    queues->Push(callback, nextFrame);
    return true;
}

void TriggerEndOfFrameCallbacks()
{
    if (EndOfFrameCallbackLocal::Queues* queues = EndOfFrameCallbackLocal::s_Queues.GetIfCreated())
        queues->RunCurrent();
}

void RegisterEndOfFrameCallbackQueue()
{
    EndOfFrameCallbackLocal::s_Queues.SetAllocationNames("Managers", "EndOfFrameCallbacks");
    EndOfFrameCallbackLocal::s_Queues.Register();
}
