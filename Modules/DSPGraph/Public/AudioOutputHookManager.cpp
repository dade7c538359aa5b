/*
 * Carries output jobs between the main thread and the consumer over two queues. An add or remove
 * travels as a kind and a payload on m_Commands, and ProcessCommands applies it to the m_Jobs
 * table. A removed job leaves the table at once and goes back on m_Disposals with its data and
 * allocation list, where DisposeRemovedJobs runs its dispose step and frees it. Queue nodes from
 * both directions return to the shared m_NodePool. A job's data therefore has one holder at a
 * time: command, table entry or disposal node.
 */
#include "Modules/DSPGraph/Public/AudioOutputHookManager.h"

#include "Modules/DSPGraph/Public/DSPGraph.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicQueue.h"

namespace
{
constexpr size_t kJobTableGrowth = 4;
AudioOutputHookManager* s_Manager = nullptr;

// Copied into the table when the command is applied, so the payload itself can be freed straight
// afterwards.
struct AddJobPayload
{
    DSPHandle handle;
    const JobReflectionData* reflection;
    void* jobData;
};

// The engine-wide lists whose events tear every job and graph down.
template <typename Visit> void ForEachTeardownList(Visit visit)
{
    // The constructor and destructor both walk the lists through here, so a list added here is
    // registered and unregistered alike.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    visit(callbacks.beforeDomainUnload);
    visit(callbacks.playerQuitting);
    visit(callbacks.objectsCleanupStarting);
    visit(callbacks.objectsCleanupFinished);
}
} // namespace

AudioOutputHookManager::AudioOutputHookManager()
    : m_Commands(CreateAtomicQueue(kMemAudio)), m_Disposals(CreateAtomicQueue(kMemAudio)),
      m_NodePool(CreateAtomicQueue(kMemAudio))
{
    ForEachTeardownList([](CallbackArray<>& list) { list.Register(&AudioOutputHookManager::OnTeardownCallback); });
}

AudioOutputHookManager::~AudioOutputHookManager()
{
    // Comes first, so that a teardown event can't reach the manager once its queues are gone.
    ForEachTeardownList([](CallbackArray<>& list) { list.Unregister(&AudioOutputHookManager::OnTeardownCallback); });
    // Commands nobody applied still own the payload in word 1, which a plain drain of the nodes
    // would not free.
    while (AtomicNode* node = m_Commands->Dequeue())
    {
        QUARN_FREE(kMemAudioTemp, node->GetData(1));
        QUARN_FREE(kMemAudio, node);
    }
    DestroyAtomicQueue(m_Commands, kMemAudio);
    DrainAndDestroyAtomicQueue(m_Disposals, kMemAudio);
    DrainAndDestroyAtomicQueue(m_NodePool, kMemAudio);
}

void AudioOutputHookManager::OnTeardownCallback()
{
    // The constructor registers the callback before CreateAudioOutputHookManager has stored the
    // pointer, so an event may find it null.
    if (s_Manager != nullptr)
        s_Manager->OnTeardown();
}

AtomicNode* AudioOutputHookManager::AllocateNode()
{
    if (AtomicNode* node = m_NodePool->Dequeue())
    {
        RecycleNode(node);
        return node;
    }
    return new (QUARN_MALLOC(kMemAudio, sizeof(AtomicNode))) AtomicNode();
}

void AudioOutputHookManager::RecycleNode(AtomicNode* node)
{
    node->SetNext(nullptr);
    for (int i = 0; i < AtomicNode::kDataWords; ++i)
        node->SetData(i, nullptr);
}

// The consumer frees payload under kMemAudioTemp whatever the kind, so it must come from that
// label or be null.
void AudioOutputHookManager::QueueCommand(int64_t kind, void* payload)
{
    AtomicNode* node = AllocateNode();
    node->SetData(0, reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
    node->SetData(1, payload);
    m_Commands->Enqueue(node);
}

void AudioOutputHookManager::QueueAdd(const DSPHandle& handle, const JobReflectionData* reflection, void* jobData)
{
    auto* payload = static_cast<AddJobPayload*>(QUARN_MALLOC(kMemAudioTemp, sizeof(AddJobPayload)));
    *payload = AddJobPayload{handle, reflection, jobData};
    QueueCommand(static_cast<int64_t>(OutputJobCommand::kAdd), payload);
}

void AudioOutputHookManager::QueueRemove(const DSPHandle& handle)
{
    auto* payload = static_cast<DSPHandle*>(QUARN_MALLOC(kMemAudioTemp, sizeof(DSPHandle)));
    *payload = handle;
    QueueCommand(static_cast<int64_t>(OutputJobCommand::kRemove), payload);
}

void AudioOutputHookManager::ProcessCommands()
{
    // Commands are applied in queue order. A remove depends on this, because the add before it
    // stores the table index that the remove reads from the handle.
    while (AtomicNode* node = m_Commands->Dequeue())
    {
        const auto kind = static_cast<int64_t>(reinterpret_cast<intptr_t>(node->GetData(0)));
        void* payload = node->GetData(1);
        switch (static_cast<OutputJobCommand>(kind))
        {
        case OutputJobCommand::kAdd:
        {
            const auto* add = static_cast<const AddJobPayload*>(payload);
            AddJobInternal(add->handle, add->reflection, add->jobData);
            break;
        }
        case OutputJobCommand::kRemove:
            RemoveJobInternal(*static_cast<const DSPHandle*>(payload));
            break;
        case OutputJobCommand::kRemoveAll:
            for (size_t i = 0; i < m_Jobs.size(); ++i)
                RemoveJobAt(i);
            // Signalled only after the whole table is emptied, as RemoveAllJobsAndWait may be
            // blocked on it.
            m_Done.Signal();
            break;
        default:
            ErrorString(Format("Unknown job command %d", static_cast<int32_t>(kind)).c_str());
            break;
        }
        QUARN_FREE(kMemAudioTemp, payload);
        RecycleNode(node);
        m_NodePool->Enqueue(node);
    }
}

void AudioOutputHookManager::AddJobInternal(const DSPHandle& handle, const JobReflectionData* reflection, void* jobData)
{
    QUARN_FAIL_RETURN_VOID_IF(!handle.IsValid(), "Invalid handle passed to AudioOutputHookManager::AddJobInternal");
    // Searches backwards for a free entry and falls back to one past the end. From an empty table
    // the first job takes entry 0 and the table grows to 4; the next jobs take 3, 2 and 1, and the
    // fifth takes 4 as the table grows to 8.
    size_t entry = m_Jobs.size();
    for (size_t i = m_Jobs.size(); i-- > 0;)
        if (m_Jobs[i].reflection == nullptr)
        {
            entry = i;
            break;
        }
    if (entry == m_Jobs.size())
        m_Jobs.resize(m_Jobs.size() + kJobTableGrowth);
    handle.slot->index.store(static_cast<int32_t>(entry), std::memory_order_release);
    // Taken after the resize, which may move the entries. The job run below gets the address of
    // this entry's list head, so the table must not grow while it runs.
    OutputJobEntry& job = m_Jobs[entry];
    job = OutputJobEntry{reflection, jobData, nullptr, 0, handle.slot, handle.version};
    const ScriptJobInstance instance{jobData, reflection};
    // Initialising uses the manager's own m_Context, whereas MixJobs passes on its caller's
    // context.
    RunAudioJob(&instance, 1, m_Context, AudioJobSelector::kInitialiseOutput, &job.allocations);
}

void AudioOutputHookManager::RemoveJobInternal(const DSPHandle& handle)
{
    QUARN_FAIL_RETURN_VOID_IF(!handle.IsPlaced(), "Invalid handle passed to AudioOutputHookManager::RemoveJobInternal");
    RemoveJobAt(static_cast<size_t>(handle.GetIndex()));
}

void AudioOutputHookManager::RemoveJobAt(size_t index)
{
    // Lets kRemoveAll call this for every index, free entries included.
    if (index >= m_Jobs.size() || m_Jobs[index].reflection == nullptr)
        return;
    // Copied before the entry is cleared, since the disposal node and the handle still need its
    // fields.
    const OutputJobEntry job = m_Jobs[index];
    m_Jobs[index] = OutputJobEntry{};
    // Nothing is disposed here on the consumer; the node takes the job data and the list to the
    // main thread.
    AtomicNode* node = AllocateNode();
    node->SetData(0, const_cast<JobReflectionData*>(job.reflection));
    node->SetData(1, job.jobData);
    node->SetData(2, job.allocations);
    m_Disposals->Enqueue(node);
    // Freeing the handle also returns its slot for new jobs.
    m_Handles.Free(DSPHandle{job.slot, job.version});
}

void AudioOutputHookManager::DisposeRemovedJobs()
{
    while (AtomicNode* node = m_Disposals->Dequeue())
    {
        const auto* reflection = static_cast<const JobReflectionData*>(node->GetData(0));
        void* jobData = node->GetData(1);
        // A local head: the dispose step can still free blocks through it, which unlinks them, so
        // only those left afterwards count as leaked.
        JobAllocation* list = static_cast<JobAllocation*>(node->GetData(2));
        const ScriptJobInstance instance{jobData, reflection};
        RunAudioJob(&instance, 1, nullptr, AudioJobSelector::kDisposeOutput, &list);
        const uint32_t leaked = FreeJobAllocations(list);
        if (leaked > 0)
            WarningString(Format("%u leaked output job allocations", leaked).c_str());
        // Freed after the dispose step, which still works on this data.
        QUARN_FREE(kMemAudio, jobData);
        RecycleNode(node);
        m_NodePool->Enqueue(node);
    }
}

void AudioOutputHookManager::RemoveAllJobsAndWait()
{
    // Must precede the queueing. A reset after it could wipe the signal of a consumer that had
    // already finished, and the wait would not end.
    m_Done.Reset();
    QueueCommand(static_cast<int64_t>(OutputJobCommand::kRemoveAll), nullptr);
    // Here the calling thread is the consumer and applies everything queued so far, the kRemoveAll
    // included.
    if (m_Synchronous)
        ProcessCommands();
    else
        m_Done.WaitForSignal();
}

void AudioOutputHookManager::OnTeardown()
{
    RemoveAllJobsAndWait();
    DisposeRemovedJobs();
    // The second round catches jobs whose adds were queued while the first round ran the dispose
    // steps.
    RemoveAllJobsAndWait();
    DisposeRemovedJobs();
    if (DSPGraphFactory* factory = DSPGraphFactory::GetIfExists())
        factory->ForEachGraph([](DSPGraph& graph) { graph.Clear(); });
}

void AudioOutputHookManager::MixJobs(void* context)
{
    // Each job's own list head is passed, so memory it allocates in one mix stays tracked until a
    // later mix frees it or the job is disposed.
    for (OutputJobEntry& job : m_Jobs)
        if (job.reflection != nullptr)
        {
            const ScriptJobInstance instance{job.jobData, job.reflection};
            RunAudioJob(&instance, 1, context, AudioJobSelector::kExecuteNode, &job.allocations);
        }
}

AudioOutputHookManager* GetAudioOutputHookManager()
{
    return s_Manager;
}

void CreateAudioOutputHookManager()
{
    if (s_Manager == nullptr)
        s_Manager = QUARN_NEW(AudioOutputHookManager, kMemAudio);
}

void DestroyAudioOutputHookManager()
{
    QUARN_DELETE(s_Manager, kMemAudio);
    s_Manager = nullptr;
}
