#pragma once
// A transport host as far as its teardown goes: the worker thread, the connection table, the peers,
// the message allocators and pools, and the connections with their queues, reliability window and
// channels. How a host is made to send and receive is not part of this build: the transport's own
// code (and the tests) build hosts and connections through the functions below.
// Threads: the worker is the other side of the host's queues; the teardown stops and joins it
// before draining them. The connection table is guarded by its mutex.
#include "Modules/QNET/QNETMemory.h"
#include "Modules/QNET/QNETMessageQueue.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Where a message or payload came from, and so where it goes back to.
enum class QNETOrigin : uint8_t
{
    Pool = 0,
    Allocator = 1, // the host's linear allocator
};

struct QNETPayload
{
    std::atomic<int32_t> refCount{1};
    QNETOrigin origin = QNETOrigin::Pool;
};

struct QNETMessage
{
    static constexpr int32_t kFragmentHeader = -1;

    QNETPayload* payload = nullptr;
    int32_t fragmentIndex = 0;
    bool fragmentMark = false;
    QNETOrigin origin = QNETOrigin::Pool;
};

class QNETMemoryPool;
class QNETPeer;

struct QNETPacket
{
    std::atomic<int32_t> refCount{1};
    QNETPeer* owner = nullptr;
    QNETMemoryPool* pool = nullptr;
};

enum class QNETHostState : uint8_t
{
    Destroyed = 0,
    Running = 1,
    Stopped = 2, // the worker already stopped
};

enum class QNETConnectionState : uint8_t
{
    Free = 0,
    Connecting = 1,
    Connected = 2,
    Disconnected = 3,
};

struct QNETStatistics
{
    uint32_t timestamp = 0;
    uint32_t packetsSent = 0;
    uint32_t packetsReceived = 0;
    uint32_t packetsDropped = 0;
};

struct QNETConnectionConfig
{
    // 0: the 6-byte header; 1 to 4: wider acknowledgement windows.
    uint8_t ackWindowType = 0;
    uint16_t maxCombinedPacketCount = 10;
    // The channels of each channel group.
    dynamic_array<uint8_t> channelGroups{kMemNetwork};
};

struct QNETChannel
{
    QNETPacket* packet = nullptr;
    dynamic_array<QNETMessage*> pending{kMemNetwork};
    dynamic_array<QNETMessage*> fragments{kMemNetwork};
    dynamic_array<QNETMessage*> ordered{kMemNetwork};
    dynamic_array<QNETMessage*> sequenced{kMemNetwork};
    uint32_t sentCount = 0;
    uint32_t receivedCount = 0;
    int32_t lastSequence = -1;
};

class QNETConnection
{
public:
    static constexpr size_t kWindowSize = 64;
    static constexpr size_t kAckMaskWords = 512 / 64;
    static constexpr uint32_t kActivityLeadMs = 1500;
    static constexpr uint8_t kNoMarker = 255;

    QNETConnection() = default;
    QNETConnection(const QNETConnection&) = delete;
    QNETConnection& operator=(const QNETConnection&) = delete;

    // The window and bitmap hold messages the peer has not acknowledged.
    void StoreInWindow(size_t index, QNETMessage* message);

    QNETMessageQueue outgoing;
    QNETMessageQueue incoming;
    QNETPacket* inFlightPacket = nullptr;
    QNETMessage* partialMessage = nullptr;
    QNETPayload* partialPayload = nullptr;
    QNETMessage* window[kWindowSize] = {};
    uint64_t windowBitmap = 0;
    dynamic_array<dynamic_array<QNETChannel>> channelGroups{kMemNetwork};

    uint64_t ackMask[kAckMaskWords] = {};
    uint16_t ackPosition = 0;
    uint8_t ackFlag = 0;
    uint16_t connectionId = 0;
    uint32_t lastSentTime = 0;
    uint32_t lastReceivedTime = 0;
    uint32_t creationTime = 0;
    uint32_t packetsSent = 0;
    uint32_t packetsReceived = 0;
    int32_t lastAckedSequence = -1;
    int32_t remoteSequence = -1;
    uint16_t maxCombinedPacketCount = 0;
    uint8_t packetHeaderSize = 0;
    dynamic_array<uint8_t> fragmentBuffer{kMemNetwork};
    uint32_t fragmentBitLength = 0;
    void* extraBuffer = nullptr; // under the network label
    std::atomic<int32_t> busy{0};
    uint8_t record[16] = {};
    uint8_t marker = 0;
    QNETConnectionState state = QNETConnectionState::Free;
};

// One remote end's queues of received messages and packets, with its own packet pool.
class QNETPeer
{
public:
    QNETPeer() : pool(sizeof(QNETPacket)) {}

    QNETMessageQueue messages;
    QNETMessageQueue packets;
    std::atomic<int32_t> packetCount{0};
    QNETMemoryPool pool;
};

// The host's optional sub-system, destroyed with it.
class QNETSubsystem
{
public:
    virtual ~QNETSubsystem() = default;
};

class QNETHost
{
public:
    static constexpr size_t kLookupBufferSize = 1024;

    QNETHost(const QNETConnectionConfig& config, size_t slotCount, size_t peerCount);
    // Tears down first when that has not been done.
    ~QNETHost();
    QNETHost(const QNETHost&) = delete;
    QNETHost& operator=(const QNETHost&) = delete;

    // Starts the worker thread, which waits on its semaphore until told to quit.
    void StartWorker();
    // The teardown in its seven steps; the host ends in state Destroyed.
    void Destroy();
    // Tears the connection down for reuse (its messages and packets returned, counters and time
    // stamps reset, a fresh identifier); it ends Disconnected.
    void ResetConnection(QNETConnection& connection);

    // --- building hosts: the transport's code and the tests ---
    QNETPayload* NewPayload(QNETOrigin origin);
    QNETMessage* NewMessage(QNETOrigin origin, QNETPayload* payload);
    // A fragment header: a message of the allocator with fragment index -1 and the fragment mark.
    QNETMessage* NewFragmentHeader();
    QNETPacket* NewPacket(QNETPeer& owner);
    QNETConnection* AddConnection(size_t slot);
    QNETPeer& GetPeer(size_t index) { return m_Peers[index]; }
    void SetSubsystem(QNETSubsystem* subsystem) { m_Subsystem = subsystem; }
    // A message goes back by its origin: see the definition.
    void ReturnMessage(QNETMessage* message);
    void ReturnPacket(QNETPacket* packet);

    QNETHostState GetState() const { return m_State; }
    bool IsWorkerRunning() const { return m_Worker.IsRunning(); }
    const QNETStatistics& GetStatistics() const { return m_Statistics; }
    int32_t GetOutstandingMessages() const { return m_OutstandingMessages.load(std::memory_order_acquire); }
    // What is still out of each source; all 0 once everything came back.
    int32_t GetMessagesOutOfPool() const { return m_MessagePool.GetOutstanding(); }
    int32_t GetPayloadsOutOfPool() const { return m_PayloadPool.GetOutstanding(); }
    int32_t GetPacketsOutOfPool() const { return m_PacketPool.GetOutstanding(); }
    int32_t GetBlocksOutOfAllocators() const
    {
        return m_MessageAllocator.GetOutstanding() + m_PayloadAllocator.GetOutstanding();
    }

    // Tests: called at the start of the drain (step 2).
    using DrainObserver = void (*)(QNETHost& host, void* userData);
    void SetDrainObserver(DrainObserver observer, void* userData)
    {
        m_DrainObserver = observer;
        m_DrainObserverData = userData;
    }

private:
    static void* RunWorker(void* userData);
    void StopWorker();
    void ReturnQueuedMessages(QNETConnection& connection);
    void DrainMessageQueue(QNETMessageQueue& queue);
    void ReturnPayload(QNETPayload* payload);
    void DestroyConnection(QNETConnection* connection);
    // The free queues emptied into their pools.
    void ReclaimFreeQueues();

    QNETConnectionConfig m_Config;
    QNETHostState m_State = QNETHostState::Running;
    Thread m_Worker;
    Semaphore m_WorkerSemaphore;
    std::atomic<bool> m_WorkerQuit{false};
    bool m_WorkerStarted = false;
    QNETStatistics m_Statistics;
    Mutex m_TableMutex;
    dynamic_array<QNETConnection*> m_Slots{kMemNetwork}; // guarded by m_TableMutex
    dynamic_array<QNETConnection*> m_Active{kMemNetwork};
    QNETPeer* m_Peers = nullptr;
    size_t m_PeerCount = 0;
    void* m_LookupBuffers[2] = {};
    QNETSubsystem* m_Subsystem = nullptr;
    QNETLinearAllocator m_MessageAllocator;
    QNETLinearAllocator m_PayloadAllocator;
    QNETMemoryPool m_MessagePool;
    QNETMemoryPool m_PayloadPool;
    QNETMemoryPool m_PacketPool;
    QNETMessageQueue m_FreeMessages;
    QNETMessageQueue m_FreePayloads;
    std::atomic<int32_t> m_OutstandingMessages{0};
    DrainObserver m_DrainObserver = nullptr;
    void* m_DrainObserverData = nullptr;
};
