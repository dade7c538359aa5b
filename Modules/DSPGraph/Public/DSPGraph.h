#pragma once
// A graph of script audio jobs. The main thread records command blocks and submits them through a
// lock-free queue; the mixing side applies them (ApplyCommands), owns the nodes, connections, keys
// and the DSP clock, mixes, and sends events back through a second queue that the main thread
// drains (ProcessEvents): job disposal, clear requests, node events and update results.
//
// Threads: BeginCommandBlock, AddCommand, SubmitCommandBlock, ProcessEvents, Clear and the handlers
// on the main thread; ApplyCommands and Mix on the mixing side (one consumer at a time), each mix
// under the root's fence, which Clear and the destructor wait for (GetRootFence).
#include "Modules/Audio/Public/DSPSampleProvider.h"
#include "Modules/DSPGraph/Public/AudioJobCall.h"
#include "Modules/DSPGraph/Public/DSPCommands.h"

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class AtomicQueue;
class AtomicStack;
struct AtomicNode;

constexpr uint32_t kNoDSPIndex = 0xFFFFFFFFu;

struct DSPNode
{
    HandleSlot* slot = GetEmptyHandleSlot();
    int32_t slotVersion = 0;
    std::vector<int32_t> outputPortWords;
    const JobReflectionData* reflection = nullptr;
    void* jobData = nullptr;
    std::vector<DSPPortDescription> inputs;
    std::vector<DSPPortDescription> outputs;
    uint32_t firstIncoming = kNoDSPIndex;
    uint32_t firstOutgoing = kNoDSPIndex;
    const DSPParameterDescription* parameterDescriptions = nullptr;
    int32_t parameterCount = 0;
    std::vector<DSPParameter> parameters;
    std::unique_ptr<DSPSampleProviders> providers;
    JobAllocation* allocations = nullptr;
    std::vector<float> buffer; // the node's mixed output for the current block

    bool IsLive() const { return slot != GetEmptyHandleSlot(); }
    DSPHandle GetHandle() const { return DSPHandle{slot, slotVersion}; }
};

struct DSPConnection
{
    HandleSlot* slot = GetEmptyHandleSlot();
    int32_t slotVersion = 0;
    DSPParameter attenuation{DSPValue::Scalar(1.0f), kNoDSPKey};
    uint32_t outputNode = 0;
    uint32_t outputPort = 0;
    uint32_t nextOutgoing = kNoDSPIndex;
    uint32_t inputNode = 0;
    uint32_t inputPort = 0;
    uint32_t nextIncoming = kNoDSPIndex;

    bool IsLive() const { return slot != GetEmptyHandleSlot(); }
};

struct DSPNodeUpdateRequest
{
    bool used = false;
    // The request's own slot: a handle of a node or connection with the same index is not this one.
    HandleSlot* slot = nullptr;
    void* result = nullptr;
    std::function<void(const DSPHandle&)> callback;
    // A script delegate run as "Invoke"(ref request handle) on completion; released with the request.
    ScriptingGCHandle scriptCallback;
    bool failed = false;
    bool completed = false; // an UpdateCompleted arrived
};

// What script code asks of an update request.
enum class DSPNodeUpdateState : int32_t
{
    kPending = 0,
    kCompleted = 1,
    kFailed = 2,
    kInvalid = 3, // released, or no request of this graph
};

// What a script node-event handler receives first (by reference), then the event data.
struct DSPNodeReference
{
    DSPHandle node;
    DSPHandle graph;
};

// What a node's job receives as its context when the graph mixes it (selector kExecuteNode).
struct DSPNodeMixContext
{
    const float* input = nullptr; // frames * channels, the sum of the attenuated inputs
    float* output = nullptr;      // frames * channels
    uint32_t frames = 0;
    uint32_t channels = 0;
    uint64_t dspClock = 0;                    // of the block's first frame
    const float* const* parameters = nullptr; // per parameter: its value at every frame
    const DSPSampleProviders* providers = nullptr;
};

class DSPGraph
{
public:
    // Receives a node event: the node and the event data that followed the key.
    using NodeEventHandler = std::function<void(const DSPHandle& node, const void* data)>;

    explicit DSPGraph(DSPHandle handle);
    ~DSPGraph();
    DSPGraph(const DSPGraph&) = delete;
    DSPGraph& operator=(const DSPGraph&) = delete;

    // Command path (main thread).
    DSPHandle BeginCommandBlock();
    // A message whose 128-byte payload the caller fills with the command's arguments.
    AtomicNode* AllocateMessage();
    template <typename Command> void AddCommand(const DSPHandle& block, DSPCommandKind kind, const Command& command)
    {
        static_assert(sizeof(Command) <= kDSPPayloadSize);
        AtomicNode* message = AllocateMessage();
        *static_cast<Command*>(message->GetData(1)) = command;
        AddCommand(block, kind, message);
    }
    void AddCommand(const DSPHandle& block, DSPCommandKind kind, AtomicNode* message);
    void SubmitCommandBlock(const DSPHandle& block);
    // Drops a block unsubmitted with what its commands own: the job data of its new nodes, update
    // data, provider references; the handles its commands issued are freed.
    void CancelCommandBlock(const DSPHandle& block);
    // True for a block begun and neither submitted nor cancelled.
    bool IsCommandBlockOpen(const DSPHandle& block) const;
    void SubmitClear();
    // Handles for nodes, connections and requests the commands will name.
    DSPHandle AllocateHandle() { return m_Handles.Allocate(); }

    // Mixing side.
    void ApplyCommands();
    // Runs the graph into output (frames * channels of the root's first input), then advances the
    // DSP clock by frames.
    void Mix(float* output, uint32_t frames, uint32_t channels);
    // Queues a node event: key and size bytes of data, delivered to the key's handlers.
    void PostNodeEvent(const DSPHandle& node, int64_t key, const void* data, size_t size);

    // Main thread.
    void ProcessEvents(bool clearing);
    // True while ProcessEvents runs (and with it the handlers and callbacks), which must not destroy
    // the graph under it.
    bool IsProcessingEvents() const { return m_ProcessingEvents; }
    void Clear();
    // Handlers of the events posted under key, run in the order added; each returns an ID that
    // RemoveEventHandler takes (IDs are never 0 and never reused by a graph).
    int64_t AddEventHandler(int64_t key, NodeEventHandler handler);
    // A script delegate, held by a strong GC handle until removed or cleared, invoked as
    // "Invoke"(ref DSPNodeReference, ref event data); an exception it throws is logged.
    int64_t AddScriptEventHandler(int64_t key, ScriptingObjectPtr handler);
    // False when no handler has that ID.
    bool RemoveEventHandler(int64_t id);
    void ClearEventHandlers();
    size_t GetEventHandlerCount() const { return m_Handlers.size(); }
    // A request slot for UpdateJob results; callback runs on completion (may be empty).
    DSPHandle AddUpdateRequest(std::function<void(const DSPHandle&)> callback);
    // The same with a script delegate (may be null), invoked as "Invoke"(ref request handle).
    DSPHandle AddScriptUpdateRequest(ScriptingObjectPtr callback);
    void ReleaseUpdateRequest(const DSPHandle& request);
    // Null unless the handle is one of this graph's live requests.
    const DSPNodeUpdateRequest* GetUpdateRequest(const DSPHandle& request) const;
    DSPNodeUpdateState GetUpdateRequestState(const DSPHandle& request) const;

    // State, for the mixing side and tests.
    const DSPHandle& GetHandle() const { return m_Handle; }
    uint64_t GetDSPClock() const { return m_DSPClock; }
    void SetDSPClock(uint64_t clock) { m_DSPClock = clock; }
    const std::vector<DSPNode>& GetNodes() const { return m_Nodes; }
    const std::vector<DSPConnection>& GetConnections() const { return m_Connections; }
    const DSPKeyPool& GetKeyPool() const { return m_KeyPool; }
    const DSPSampleProviders::ProviderIDSet& GetProviderIDs() const { return m_ProviderIDs; }
    const std::vector<uint32_t>& GetTraversalCache() const { return m_TraversalCache; }
    // The fence of the root's mix (a manual job fence; none without a job queue): the block the
    // mixing side is on, or the last one (complete).
    JobFence GetRootFence() const;
    // Main thread: returns once no mix of this graph is under way (Clear and the destructor wait).
    void WaitForRootFence() const;

private:
    struct HandlerEntry
    {
        int64_t id;
        NodeEventHandler native;
        ScriptingGCHandle script;
    };
    struct CommandEntry
    {
        DSPCommandKind kind;
        AtomicNode* message;
    };
    struct CommandBlock
    {
        bool used = false;
        std::vector<CommandEntry> entries;
    };

    AtomicNode* AllocateQueueNode();
    void RecycleMessage(AtomicNode* message);
    // What an unapplied command owns, released: for a cancelled block and a graph going with open ones.
    void ReleaseUnappliedCommand(DSPCommandKind kind, void* payload);
    void DropCommandBlock(CommandBlock& block);
    void PostEvent(DSPEventKind kind, AtomicNode* message);
    void ApplyCommand(DSPCommandKind kind, void* payload);
    void CreateNode(const CreateNodeCommand& command);
    DSPParameter* FindParameter(const DSPHandle& node, const JobReflectionData* expected, uint32_t index);
    DSPConnection* FindLiveConnection(const DSPHandle& handle, const char* error);
    void UpdateJob(const UpdateJobCommand& command);
    uint32_t Connect(uint32_t inputNode, uint32_t inputPort, uint32_t outputNode, uint32_t outputPort,
                     const DSPHandle& connection);
    bool IsReachable(uint32_t from, uint32_t to) const;
    uint32_t FindConnection(uint32_t inputNode, uint32_t inputPort, uint32_t outputNode, uint32_t outputPort) const;
    void Disconnect(uint32_t index);
    void DestroyNode(uint32_t index);
    void DestroyAllNodes();
    void DisposeJob(const DisposeJobEvent& event);
    void CompleteUpdate(const UpdateCompletedEvent& event, bool clearing);
    void DispatchNodeEvent(const NodeEventHeader& header);
    static void ReleaseRequest(DSPNodeUpdateRequest& request);
    DSPNodeUpdateRequest* FindRequest(const DSPHandle& request);
    // The mixing side's order of the nodes the root depends on, inputs first, root last.
    void FillTraversalCache();
    // One node's block, its inputs already mixed.
    void MixNode(uint32_t index, uint32_t frames, uint32_t channels);
    uint32_t ResolveNode(const DSPHandle& handle) const;

    DSPHandle m_Handle;
    ConcurrentFreeList m_Handles;
    AtomicStack* m_FreeMessages;
    AtomicQueue* m_Commands;
    AtomicQueue* m_Events;
    AtomicQueue* m_NodePool;
    std::vector<DSPNode> m_Nodes;
    std::vector<DSPConnection> m_Connections;
    DSPKeyPool m_KeyPool;
    std::vector<DSPNodeUpdateRequest> m_UpdateRequests;
    std::vector<CommandBlock> m_CommandBlocks;
    std::vector<uint32_t> m_TraversalCache;
    std::multimap<int64_t, HandlerEntry> m_Handlers;
    int64_t m_LastHandlerID = 0;
    DSPSampleProviders::ProviderIDSet m_ProviderIDs;
    uint64_t m_DSPClock = 0;
    bool m_ProcessingEvents = false;
    // Set by the mixing side at the start of each mix, completed at its end; copied under the lock
    // (a fence is two words), waited on outside it.
    mutable std::mutex m_RootFenceMutex;
    JobFence m_RootFence;
};

// Graphs by handle; destroys the graphs still alive when it goes (logged).
class DSPGraphFactory
{
public:
    static DSPGraphFactory& Get();
    // Null until Get created it.
    static DSPGraphFactory* GetIfExists();
    static void Destroy();

    DSPHandle CreateGraph();
    DSPGraph* GetGraph(const DSPHandle& handle) const;
    void DestroyGraph(const DSPHandle& handle);
    void ForEachGraph(const std::function<void(DSPGraph&)>& visit);

    ~DSPGraphFactory();

private:
    std::vector<DSPGraph*> m_Graphs;
    ConcurrentFreeList m_Handles;
};
