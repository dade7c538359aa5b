/*
 * Creates, recycles and tears down the messages, payloads, packets and connections of a host. The
 * New functions mark each message or payload with its origin, and the Return functions read that
 * mark to send it back to the right place. Pool messages and payloads take a detour: returning one
 * only pushes it onto a free queue, and ReclaimFreeQueues moves it into its pool at the end of
 * Destroy. Destroy runs in a fixed order, since the worker has to be gone before the queues are
 * drained. ResetConnection instead empties a single connection and leaves it in its slot.
 */
#include "Modules/QNET/QNETHost.h"

#include "Modules/QNET/QNETUtility.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/ByteCopy.h"

#include <cstring>
#include <new>

namespace QNETHostCpp
{
// Types 1 to 4 give 12, 16, 20 and 24 bytes; 0 and anything above 4 give the plain 6.
uint8_t PacketHeaderSize(uint8_t ackWindowType)
{
    constexpr uint8_t kPlainHeader = 6;
    constexpr uint8_t kFirstWindowHeader = 12;
    if (ackWindowType == 0 || ackWindowType > 4)
        return kPlainHeader;
    return static_cast<uint8_t>(kFirstWindowHeader + 4 * (ackWindowType - 1));
}
} // namespace QNETHostCpp

void QNETConnection::StoreInWindow(size_t index, QNETMessage* message)
{
    // Indices wrap at 64, so index 70 lands in slot 6 and sets bit 6. A message already in the
    // slot is overwritten without being returned, so the slot has to be free.
    window[index % kWindowSize] = message;
    windowBitmap |= uint64_t(1) << (index % kWindowSize);
}

QNETHost::QNETHost(const QNETConnectionConfig& config, size_t slotCount, size_t peerCount)
    : m_MessagePool(sizeof(QNETMessage)), m_PayloadPool(sizeof(QNETPayload)), m_PacketPool(sizeof(QNETPacket))
{
    m_Config.ackWindowType = config.ackWindowType;
    m_Config.maxCombinedPacketCount = config.maxCombinedPacketCount;
    m_Config.channelGroups.assign(config.channelGroups.begin(), config.channelGroups.end());
    m_Slots.resize_initialized(slotCount, nullptr);
    m_PeerCount = peerCount;
    if (peerCount != 0)
    {
        // The peers live in raw aligned memory and are constructed in place, so Destroy has to run
        // each destructor by hand before it frees the block.
        m_Peers = static_cast<QNETPeer*>(QUARN_MALLOC_ALIGNED(kMemNetwork, sizeof(QNETPeer) * peerCount, alignof(QNETPeer)));
        for (size_t i = 0; i < peerCount; ++i)
            new (&m_Peers[i]) QNETPeer();
    }
    for (void*& buffer : m_LookupBuffers)
        buffer = QUARN_MALLOC(kMemNetwork, kLookupBufferSize);
    m_Worker.SetName("QNETWorker");
}

QNETHost::~QNETHost()
{
    if (m_State != QNETHostState::Destroyed)
        Destroy();
}

void* QNETHost::RunWorker(void* userData)
{
    QNETHost& host = *static_cast<QNETHost*>(userData);
    // The quit flag is read again after each wake, so a signal without the flag just sends the
    // worker back to waiting.
    while (!host.m_WorkerQuit.load(std::memory_order_acquire))
        host.m_WorkerSemaphore.WaitForSignal(-1);
    return nullptr;
}

void QNETHost::StartWorker()
{
    // The flag is not cleared by StopWorker, so a host starts its worker at most once.
    if (m_WorkerStarted)
        return;
    m_WorkerStarted = true;
    m_Worker.Run(&RunWorker, this);
}

void QNETHost::StopWorker()
{
    // The flag is stored before the semaphore is signalled. The other way round, the worker could
    // use up the signal, still read false and wait again, and the join below would not end.
    m_WorkerQuit.store(true, std::memory_order_seq_cst);
    m_Worker.SignalQuit();
    // The counters start over at zero, stamped with the time of the stop.
    m_Statistics = QNETStatistics();
    m_Statistics.timestamp = QNETUtility::GetMillisecondsSinceStartup();
    m_WorkerSemaphore.Signal();
    if (m_WorkerStarted)
        m_Worker.WaitForExit(true);
}

QNETPayload* QNETHost::NewPayload(QNETOrigin origin)
{
    void* memory = origin == QNETOrigin::Allocator ? m_PayloadAllocator.Allocate(sizeof(QNETPayload))
                                                   : m_PayloadPool.Allocate();
    // The payload starts with one reference, which belongs to the caller until a message takes it
    // over.
    QNETPayload* payload = new (memory) QNETPayload();
    payload->origin = origin;
    return payload;
}

QNETMessage* QNETHost::NewMessage(QNETOrigin origin, QNETPayload* payload)
{
    void* memory = nullptr;
    if (origin == QNETOrigin::Allocator)
        memory = m_MessageAllocator.Allocate(sizeof(QNETMessage));
    else
    {
        memory = m_MessagePool.Allocate();
        // Only pool messages are counted; ReturnMessage takes the count down for the same kind.
        m_OutstandingMessages.fetch_add(1, std::memory_order_acq_rel);
    }
    QNETMessage* message = new (memory) QNETMessage();
    message->origin = origin;
    // The reference count is not raised here. The message takes over a reference the caller holds,
    // and ReturnMessage gives it up, so a pool payload shared by two messages needs a count of 2.
    message->payload = payload;
    return message;
}

QNETMessage* QNETHost::NewFragmentHeader()
{
    QNETMessage* message = new (m_MessageAllocator.Allocate(sizeof(QNETMessage))) QNETMessage();
    message->origin = QNETOrigin::Allocator;
    // ReturnMessage knows a header by this index and the mark together; either one alone makes it
    // an ordinary message.
    message->fragmentIndex = QNETMessage::kFragmentHeader;
    message->fragmentMark = true;
    return message;
}

QNETPacket* QNETHost::NewPacket(QNETPeer& owner)
{
    // The packet comes from the owning peer's pool and remembers it, so the peer has to outlive
    // its packets.
    QNETPacket* packet = new (owner.pool.Allocate()) QNETPacket();
    packet->owner = &owner;
    packet->pool = &owner.pool;
    owner.packetCount.fetch_add(1, std::memory_order_acq_rel);
    return packet;
}

QNETConnection* QNETHost::AddConnection(size_t slot)
{
    Mutex::AutoLock lock(m_TableMutex);
    // An index past the table or a slot already in use gives null and changes nothing.
    if (slot >= m_Slots.size() || m_Slots[slot] != nullptr)
        return nullptr;
    QNETConnection* connection = QUARN_NEW(QNETConnection, kMemNetwork);
    connection->channelGroups.resize_initialized(m_Config.channelGroups.size());
    // Each configured byte is the channel count of one group: {2, 3} makes two groups, with 2 and
    // 3 channels.
    for (size_t group = 0; group < m_Config.channelGroups.size(); ++group)
        connection->channelGroups[group].resize_initialized(m_Config.channelGroups[group]);
    connection->state = QNETConnectionState::Connected;
    m_Slots[slot] = connection;
    // Both lists hold the same pointer, but connections are deleted through m_Slots alone.
    m_Active.push_back(connection);
    return connection;
}

void QNETHost::ReturnPayload(QNETPayload* payload)
{
    if (payload == nullptr)
        return;
    // A payload from the allocator goes back at once, whatever its reference count says.
    if (payload->origin == QNETOrigin::Allocator)
    {
        m_PayloadAllocator.Return(payload);
        return;
    }
    // fetch_sub gives the value before the subtraction, so 1 means this was the last reference.
    // With a count of 2, the first return only lowers it to 1.
    if (payload->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_FreePayloads.Push(payload);
}

// A fragment header goes back to the allocator alone; any other message returns its payload, then
// itself, each by its origin mark.
void QNETHost::ReturnMessage(QNETMessage* message)
{
    if (message == nullptr)
        return;
    if (message->fragmentIndex == QNETMessage::kFragmentHeader && message->fragmentMark)
    {
        m_MessageAllocator.Return(message);
        return;
    }
    ReturnPayload(message->payload);
    // Cleared because the message may wait in the free queue after its payload has gone back.
    message->payload = nullptr;
    if (message->origin == QNETOrigin::Allocator)
    {
        m_MessageAllocator.Return(message);
        return;
    }
    m_OutstandingMessages.fetch_sub(1, std::memory_order_acq_rel);
    m_FreeMessages.Push(message);
}

void QNETHost::ReturnPacket(QNETPacket* packet)
{
    if (packet == nullptr)
        return;
    if (packet->owner != nullptr)
        packet->owner->packetCount.fetch_sub(1, std::memory_order_acq_rel);
    // The last reference frees the packet straight into the pool it came from, without a free
    // queue in between.
    if (packet->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        packet->pool->Free(packet);
}

void QNETHost::DrainMessageQueue(QNETMessageQueue& queue)
{
    while (void* message = queue.Pop())
        ReturnMessage(static_cast<QNETMessage*>(message));
}

void QNETHost::ReturnQueuedMessages(QNETConnection& connection)
{
    DrainMessageQueue(connection.outgoing);
    DrainMessageQueue(connection.incoming);
}

void QNETHost::DestroyConnection(QNETConnection* connection)
{
    // The extra buffer is a raw block that is freed here, before the connection that points to it
    // is deleted.
    QUARN_FREE(kMemNetwork, connection->extraBuffer);
    connection->extraBuffer = nullptr;
    QUARN_DELETE(connection, kMemNetwork);
}

void QNETHost::ReclaimFreeQueues()
{
    while (void* message = m_FreeMessages.Pop())
        m_MessagePool.Free(message);
    while (void* payload = m_FreePayloads.Pop())
        m_PayloadPool.Free(payload);
}

void QNETHost::Destroy()
{
    // A second call does nothing, so the destructor may follow an explicit Destroy.
    if (m_State == QNETHostState::Destroyed)
        return;
    // 1. The worker, the other side of the queues, is gone before anything is drained.
    if (m_State != QNETHostState::Stopped)
        StopWorker();
    // 2. Every used slot's queued messages.
    if (m_DrainObserver != nullptr)
        m_DrainObserver(*this, m_DrainObserverData);
    {
        // The lock covers just this walk and is taken again in step 5 to empty the table.
        Mutex::AutoLock lock(m_TableMutex);
        for (QNETConnection* connection : m_Slots)
            if (connection != nullptr)
                ReturnQueuedMessages(*connection);
    }
    // 3. The lookup buffers.
    for (void*& buffer : m_LookupBuffers)
    {
        QUARN_FREE(kMemNetwork, buffer);
        buffer = nullptr;
    }
    m_WorkerSemaphore.Reset();
    // 4. The peers, each draining its two queues.
    for (size_t i = 0; i < m_PeerCount; ++i)
    {
        QNETPeer& peer = m_Peers[i];
        // Both queues are emptied before the destructor runs, because returning a packet may touch
        // the peer's packet count and pool, which die with the peer.
        while (void* message = peer.messages.Pop())
            ReturnMessage(static_cast<QNETMessage*>(message));
        while (void* packet = peer.packets.Pop())
            ReturnPacket(static_cast<QNETPacket*>(packet));
        peer.~QNETPeer();
    }
    QUARN_FREE(kMemNetwork, m_Peers);
    m_Peers = nullptr;
    m_PeerCount = 0;
    // 5. The connection table.
    {
        Mutex::AutoLock lock(m_TableMutex);
        for (QNETConnection*& connection : m_Slots)
        {
            if (connection == nullptr)
                continue;
            DestroyConnection(connection);
            connection = nullptr;
        }
        m_Active.clear_dealloc();
    }
    // 6. The sub-system.
    if (m_Subsystem != nullptr)
    {
        QUARN_DELETE(m_Subsystem, kMemNetwork);
        m_Subsystem = nullptr;
    }
    // 7. The state, then the allocators and pools (what came back to the free queues first).
    m_State = QNETHostState::Destroyed;
    // Last, because the drains above push pool messages and payloads onto the free queues; until
    // this runs, the pools still count them as out.
    ReclaimFreeQueues();
}

// The caller keeps the connection: it leaves m_Active but stays in m_Slots, where Destroy later
// finds and deletes it.
void QNETHost::ResetConnection(QNETConnection& connection)
{
    // 1. Off the host's lists, its in-flight packet, partial message, window and incoming queue back.
    for (size_t i = 0; i < m_Active.size(); ++i)
    {
        if (m_Active[i] == &connection)
        {
            // Erasing shifts the later entries down, so the search stops here; AddConnection
            // enters a connection just once.
            m_Active.erase(m_Active.begin() + i);
            break;
        }
    }
    // The Return functions accept null, so an absent packet, message or payload needs no test.
    // Each pointer is cleared after its return so that a second reset cannot return it again.
    ReturnPacket(connection.inFlightPacket);
    connection.inFlightPacket = nullptr;
    ReturnMessage(connection.partialMessage);
    connection.partialMessage = nullptr;
    ReturnPayload(connection.partialPayload);
    connection.partialPayload = nullptr;
    for (size_t i = 0; i < QNETConnection::kWindowSize; ++i)
    {
        // The bitmap decides which slots hold a message to return; the pointer is cleared in
        // either case.
        if ((connection.windowBitmap & (uint64_t(1) << i)) != 0)
            ReturnMessage(connection.window[i]);
        connection.window[i] = nullptr;
    }
    connection.windowBitmap = 0;
    DrainMessageQueue(connection.incoming);
    // 2. What every channel holds.
    for (dynamic_array<QNETChannel>& group : connection.channelGroups)
    {
        for (QNETChannel& channel : group)
        {
            ReturnPacket(channel.packet);
            channel.packet = nullptr;
            for (dynamic_array<QNETMessage*>* list :
                 {&channel.pending, &channel.fragments, &channel.ordered, &channel.sequenced})
            {
                // The messages go back first and the list is cleared after, so no pointer to a
                // returned message remains in the channel.
                for (QNETMessage* message : *list)
                    ReturnMessage(message);
                list->clear();
            }
            channel.sentCount = 0;
            channel.receivedCount = 0;
            channel.lastSequence = -1;
        }
    }
    // 3. Counters, sentinels and the header the configuration asks for.
    connection.packetsSent = 0;
    connection.packetsReceived = 0;
    connection.lastAckedSequence = -1;
    connection.remoteSequence = -1;
    connection.maxCombinedPacketCount = m_Config.maxCombinedPacketCount;
    connection.packetHeaderSize = QNETHostCpp::PacketHeaderSize(m_Config.ackWindowType);
    // 4. Time stamps, from one reading of the clock.
    const uint32_t now = QNETUtility::GetMillisecondsSinceStartup();
    // Unsigned arithmetic keeps the gap right even just after startup: at 1000 ms the stamp wraps
    // to 4294966796, and now minus the stamp is still 1500.
    connection.lastSentTime = now - QNETConnection::kActivityLeadMs;
    connection.lastReceivedTime = now - QNETConnection::kActivityLeadMs;
    connection.creationTime = now;
    // 5. Nothing acknowledged is owed.
    for (uint64_t& word : connection.ackMask)
        word = ~uint64_t(0);
    connection.ackPosition = 0;
    connection.ackFlag = 0;
    // 6. A fresh identifier.
    connection.connectionId = static_cast<uint16_t>(QNETUtility::NextRandom() & 0xFFFFu);
    // 7. The fragment assembly buffer.
    FillBytes(connection.fragmentBuffer.data(), 0, connection.fragmentBuffer.size());
    // The buffer keeps its size and only its content is zeroed; the length is in bits, so 100
    // bytes give 800.
    connection.fragmentBitLength = static_cast<uint32_t>(8 * connection.fragmentBuffer.size());
    QUARN_FREE(kMemNetwork, connection.extraBuffer);
    connection.extraBuffer = nullptr;
    // 8. The busy flag, the record, the marker and the state.
    int32_t busy = connection.busy.load(std::memory_order_acquire);
    // A failed exchange loads the current value into busy, so the loop tries again with it until 0
    // is stored. It overwrites a set flag and does not wait for it to clear.
    while (!connection.busy.compare_exchange_weak(busy, 0, std::memory_order_acq_rel))
    {
    }
    std::memset(connection.record, 0, sizeof(connection.record));
    connection.marker = QNETConnection::kNoMarker;
    connection.state = QNETConnectionState::Disconnected;
}
