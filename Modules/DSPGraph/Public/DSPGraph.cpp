/*
 * Carries commands to the graph's mixing side and events back. The sender opens a command block,
 * adds messages to it and submits it; the block's whole entry list then crosses m_Commands on one
 * carrier node, so ApplyCommands sees its commands together and in order. Events cross m_Events as
 * the messages themselves. Two kinds of node are reused apart: messages keep their payload block
 * for life and return to m_FreeMessages, while bare carriers return to m_NodePool. The destructor
 * plays both sides to empty the queues.
 */
#include "Modules/DSPGraph/Public/DSPGraph.h"

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

#include <cstring>

namespace
{
constexpr int kKindWord = 0;
constexpr int kPayloadWord = 1;

void SetKind(AtomicNode* node, int64_t kind)
{
    node->SetData(kKindWord, reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
}
void ClearNode(AtomicNode* node)
{
    node->SetNext(nullptr);
    for (int i = 0; i < AtomicNode::kDataWords; ++i)
        node->SetData(i, nullptr);
}
} // namespace

DSPGraph::DSPGraph(DSPHandle handle)
    : m_Handle(handle), m_FreeMessages(CreateAtomicStack()), m_Commands(CreateAtomicQueue(kMemAudio)),
      m_Events(CreateAtomicQueue(kMemAudio)), m_NodePool(CreateAtomicQueue(kMemAudio))
{
}

DSPGraph::~DSPGraph()
{
    // Blocks begun but not submitted still own what their commands carry. Their messages go to
    // m_FreeMessages, so this must run before that stack is emptied.
    for (CommandBlock& block : m_CommandBlocks)
        if (block.used)
            DropCommandBlock(block);
    // The mixing must be over before this thread applies commands and destroys nodes itself.
    WaitForRootFence();
    ApplyCommands();
    ProcessEvents(false);
    // Handling events can submit further commands, so the queue is applied once more.
    ApplyCommands();
    DestroyAllNodes();
    if (!m_Nodes.empty() && m_Nodes[0].IsLive())
    {
        // Copies the root's fields before DestroyNode gives the entry up. Clearing allocations
        // leaves the event as the list's only holder.
        DisposeJobEvent root{m_Nodes[0].jobData, m_Nodes[0].reflection, m_Nodes[0].allocations};
        m_Nodes[0].allocations = nullptr;
        DestroyNode(0);
        DisposeJob(root);
    }
    DrainAndDestroyAtomicQueue(m_Commands, kMemAudio);
    DrainAndDestroyAtomicQueue(m_Events, kMemAudio);
    DrainAndDestroyAtomicQueue(m_NodePool, kMemAudio);
    // Each message owns a payload block besides its node, so these can't be drained like the bare
    // nodes above.
    while (AtomicNode* message = m_FreeMessages->Pop())
    {
        QUARN_FREE(kMemAudio, message->GetData(kPayloadWord));
        QUARN_FREE(kMemAudio, message);
    }
    DestroyAtomicStack(m_FreeMessages);
    for (DSPNodeUpdateRequest& request : m_UpdateRequests)
        if (request.slot != nullptr)
            ReleaseUpdateRequest(DSPHandle{request.slot, request.slot->version.load(std::memory_order_acquire)});
    ClearEventHandlers();
}

AtomicNode* DSPGraph::AllocateQueueNode()
{
    if (AtomicNode* node = m_NodePool->Dequeue())
    {
        ClearNode(node);
        return node;
    }
    return new (QUARN_MALLOC(kMemAudio, sizeof(AtomicNode))) AtomicNode();
}

AtomicNode* DSPGraph::AllocateMessage()
{
    if (AtomicNode* message = m_FreeMessages->Pop())
    {
        // Only the link is cleared; the payload pointer must stay, as a reused message gets no new
        // block.
        message->SetNext(nullptr);
        return message;
    }
    AtomicNode* message = new (QUARN_MALLOC(kMemAudio, sizeof(AtomicNode))) AtomicNode();
    void* payload = QUARN_MALLOC_ALIGNED(kMemAudio, kDSPPayloadSize, 16);
    std::memset(payload, 0, kDSPPayloadSize);
    message->SetData(kPayloadWord, payload);
    return message;
}

void DSPGraph::RecycleMessage(AtomicNode* message)
{
    // Saved because ClearNode wipes every data word. Zeroing the block keeps the next user from
    // reading the old command's arguments.
    void* payload = message->GetData(kPayloadWord);
    std::memset(payload, 0, kDSPPayloadSize);
    ClearNode(message);
    message->SetData(kPayloadWord, payload);
    m_FreeMessages->Push(message);
}

DSPHandle DSPGraph::BeginCommandBlock()
{
    DSPHandle handle = m_Handles.Allocate();
    // Takes the first unused entry. With 16 blocks all in use, entry ends at 16, the table grows
    // to 32 and the new block gets index 16.
    size_t entry = 0;
    while (entry < m_CommandBlocks.size() && m_CommandBlocks[entry].used)
        ++entry;
    if (entry == m_CommandBlocks.size())
        m_CommandBlocks.resize(m_CommandBlocks.size() + 16);
    m_CommandBlocks[entry].used = true;
    m_CommandBlocks[entry].entries.clear();
    handle.slot->index.store(static_cast<int32_t>(entry), std::memory_order_release);
    return handle;
}

void DSPGraph::AddCommand(const DSPHandle& block, DSPCommandKind kind, AtomicNode* message)
{
    const int32_t index = block.GetIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_CommandBlocks.size())
    {
        ErrorString("Invalid DSP command block handle");
        // The message belongs to the graph from this call on, so it is recycled even when it can't
        // be added.
        RecycleMessage(message);
        return;
    }
    m_CommandBlocks[index].entries.push_back(CommandEntry{kind, message});
}

void DSPGraph::SubmitCommandBlock(const DSPHandle& block)
{
    const int32_t index = block.GetIndex();
    QUARN_FAIL_RETURN_VOID_IF(index < 0 || static_cast<size_t>(index) >= m_CommandBlocks.size(),
                              "Invalid DSP command block handle");
    // The entries move to a vector of their own, so the table entry can serve a new block while
    // the mixing side still reads them. ApplyCommands deletes the vector under the same label.
    auto* entries = QUARN_NEW(std::vector<CommandEntry>, kMemAudioTemp);
    entries->swap(m_CommandBlocks[index].entries);
    m_CommandBlocks[index] = CommandBlock{};
    AtomicNode* carrier = AllocateQueueNode();
    carrier->SetData(kPayloadWord, entries);
    m_Commands->Enqueue(carrier);
    m_Handles.Free(block);
}

bool DSPGraph::IsCommandBlockOpen(const DSPHandle& block) const
{
    const int32_t index = block.GetIndex();
    return index >= 0 && static_cast<size_t>(index) < m_CommandBlocks.size() && m_CommandBlocks[index].used;
}

void DSPGraph::CancelCommandBlock(const DSPHandle& block)
{
    QUARN_FAIL_RETURN_VOID_IF(!IsCommandBlockOpen(block), "Invalid DSP command block handle");
    // Comes before the handle is freed, because the handle supplies the index.
    DropCommandBlock(m_CommandBlocks[block.GetIndex()]);
    m_Handles.Free(block);
}

void DSPGraph::DropCommandBlock(CommandBlock& block)
{
    // Leaves the block's handle to the caller. What a command owns is released first, since
    // recycling zeroes the payload that points to it.
    for (const CommandEntry& command : block.entries)
    {
        ReleaseUnappliedCommand(command.kind, command.message->GetData(kPayloadWord));
        RecycleMessage(command.message);
    }
    block = CommandBlock{};
}

// Gives back what a sender handed over with a command that will not run: memory, a provider
// reference, or a handle allocated for an object that was not created. The kinds not listed
// release nothing here.
void DSPGraph::ReleaseUnappliedCommand(DSPCommandKind kind, void* payload)
{
    switch (kind)
    {
    case DSPCommandKind::kCreateNode:
    {
        auto* command = static_cast<CreateNodeCommand*>(payload);
        FreeJobAllocations(command->allocations);
        QUARN_FREE(kMemAudio, command->jobData);
        m_Handles.Free(command->node);
        break;
    }
    case DSPCommandKind::kUpdateJob:
        QUARN_FREE(kMemAudioTemp, static_cast<UpdateJobCommand*>(payload)->updateData);
        break;
    case DSPCommandKind::kConnect:
        m_Handles.Free(static_cast<ConnectCommand*>(payload)->connection);
        break;
    case DSPCommandKind::kSetSampleProvider:
        AudioSampleProvider::Release(static_cast<SetSampleProviderCommand*>(payload)->provider);
        break;
    default:
        break;
    }
}

void DSPGraph::SubmitClear()
{
    // Goes through the ordinary queue, so the clear takes effect after the blocks submitted before
    // it.
    const DSPHandle block = BeginCommandBlock();
    AddCommand(block, DSPCommandKind::kClearNodes, AllocateMessage());
    SubmitCommandBlock(block);
}

void DSPGraph::PostEvent(DSPEventKind kind, AtomicNode* message)
{
    SetKind(message, static_cast<int64_t>(kind));
    m_Events->Enqueue(message);
}

void DSPGraph::ApplyCommands()
{
    while (AtomicNode* carrier = m_Commands->Dequeue())
    {
        auto* entries = static_cast<std::vector<CommandEntry>*>(carrier->GetData(kPayloadWord));
        for (const CommandEntry& entry : *entries)
        {
            void* payload = entry.message->GetData(kPayloadWord);
            ApplyCommand(entry.kind, payload);
            // The command's own reference is dropped only after it has been applied, and before
            // recycling wipes the pointer.
            if (entry.kind == DSPCommandKind::kSetSampleProvider)
                AudioSampleProvider::Release(static_cast<SetSampleProviderCommand*>(payload)->provider);
            RecycleMessage(entry.message);
        }
        QUARN_DELETE(entries, kMemAudioTemp);
        // The carrier has no payload block, so it must go to m_NodePool; from m_FreeMessages it
        // would be handed out as a message without one.
        ClearNode(carrier);
        m_NodePool->Enqueue(carrier);
    }
}

// A handle without a place gives kNoDSPIndex, which callers must test for before they index
// m_Nodes.
uint32_t DSPGraph::ResolveNode(const DSPHandle& handle) const
{
    if (!handle.IsPlaced())
        return kNoDSPIndex;
    return static_cast<uint32_t>(handle.slot->index.load(std::memory_order_acquire));
}
