// A host's teardown and a connection's reset, over hosts the tests build: every queued message and
// payload goes back where its origin mark says, the worker is gone before anything is drained, the
// host ends destroyed; a reset connection's time stamps, acknowledgement mask, identifier and header
// size. The manager's shutdown and the suspend callback, with and without a manager.
#include "Modules/QNET/QNETHost.h"
#include "Modules/QNET/QNETManager.h"
#include "Modules/QNET/QNETUtility.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace QNETTeardownTests
{
// The group sizes 2 and 1 give the first group a second channel, which the reset test uses as
// channelGroups[0][1]. The packet limit of 7 is a value that test looks for again after the reset.
QNETConnectionConfig Config(uint8_t ackWindowType)
{
    QNETConnectionConfig config;
    config.ackWindowType = ackWindowType;
    config.maxCombinedPacketCount = 7;
    config.channelGroups.assign({2, 1});
    return config;
}

// Fills the connection's queues with messages of both origins, two of them sharing a pooled payload,
// and a fragment header.
void QueueMessages(QNETHost& host, QNETConnection& connection)
{
    QNETPayload* shared = host.NewPayload(QNETOrigin::Pool);
    // Two messages will hold this payload, so the count is set to 2 by hand; each returned message
    // lowers it by one, and the last gives the payload back.
    shared->refCount.store(2);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(connection.outgoing.Push(host.NewMessage(QNETOrigin::Pool, shared)));
    ASSERT_TRUE(connection.outgoing.Push(host.NewMessage(QNETOrigin::Allocator, shared)));
    // This message and the next cross their origins, pool with allocator and the reverse, so a
    // drain that used the message's mark for its payload would upset the counts.
    ASSERT_TRUE(connection.outgoing.Push(host.NewMessage(QNETOrigin::Pool, host.NewPayload(QNETOrigin::Allocator))));
    ASSERT_TRUE(connection.incoming.Push(host.NewMessage(QNETOrigin::Allocator, host.NewPayload(QNETOrigin::Pool))));
    // The fragment header shares the queue with ordinary messages, so the drain meets both kinds.
    ASSERT_TRUE(connection.incoming.Push(host.NewFragmentHeader()));
}

// What the drain observer notes down. The worker flag starts as true, so the later check for false
// passes only if the observer ran and found the worker stopped.
struct DrainSeen
{
    int calls = 0;
    bool workerRunning = true;
};

// Fills connections 0 and 2, leaving slot 1 unused between them, and one peer, then tears the host
// down while its worker is running. The observer looks at the worker at the moment of the drain,
// and the counters are read afterwards.
TEST(QNETHostTeardown, EveryMessageAndPayloadReturnsToItsOriginAndTheWorkerIsJoinedFirst)
{
    QNETHost host(Config(0), 4, 2);
    host.StartWorker();
    ASSERT_TRUE(host.IsWorkerRunning());
    QNETConnection* first = host.AddConnection(0);
    QNETConnection* third = host.AddConnection(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(host.AddConnection(0), nullptr) << "a used slot";
    QueueMessages(host, *first);
    QueueMessages(host, *third);
    QNETPeer& peer = host.GetPeer(1);
    ASSERT_TRUE(peer.messages.Push(host.NewMessage(QNETOrigin::Pool, host.NewPayload(QNETOrigin::Pool))));
    ASSERT_TRUE(peer.packets.Push(host.NewPacket(peer)));
    // The zeros expected after Destroy prove something only if blocks are out at this point.
    ASSERT_GT(host.GetMessagesOutOfPool(), 0);
    ASSERT_GT(host.GetPayloadsOutOfPool(), 0);
    ASSERT_GT(host.GetBlocksOutOfAllocators(), 0);
    ASSERT_EQ(peer.packetCount.load(), 1);

    DrainSeen seen;
    // The lambda captures nothing and reaches the record through the user pointer, so seen must be
    // alive when Destroy calls the observer.
    host.SetDrainObserver(
        [](QNETHost& drained, void* userData) {
            auto& record = *static_cast<DrainSeen*>(userData);
            ++record.calls;
            record.workerRunning = drained.IsWorkerRunning();
        },
        &seen);
    // Lower bound for the time stamp that the statistics carry after the teardown.
    const uint32_t before = QNETUtility::GetMillisecondsSinceStartup();
    host.Destroy();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FALSE(seen.workerRunning) << "the worker was joined before the drain";
    EXPECT_EQ(host.GetState(), QNETHostState::Destroyed);
    EXPECT_EQ(host.GetMessagesOutOfPool(), 0);
    EXPECT_EQ(host.GetPayloadsOutOfPool(), 0);
    EXPECT_EQ(host.GetBlocksOutOfAllocators(), 0);
    EXPECT_EQ(host.GetOutstandingMessages(), 0);
    EXPECT_GE(host.GetStatistics().timestamp, before) << "the worker's statistics were reset when it stopped";
    EXPECT_EQ(host.GetStatistics().packetsSent, 0u);
    host.Destroy(); // a second teardown does nothing
    // Still 1: the second call did not reach the drain again.
    EXPECT_EQ(seen.calls, 1);
}

// Both messages come from the allocator and the payload from the pool, so the pool's payload count
// follows this payload alone. The reference count goes from 2 to 1 with the first message, and the
// second return releases the payload.
TEST(QNETHostTeardown, APayloadSharedByTwoMessagesGoesBackOnceBothAreReturned)
{
    QNETHost host(Config(0), 1, 0);
    QNETPayload* shared = host.NewPayload(QNETOrigin::Pool);
    shared->refCount.store(2);
    host.ReturnMessage(host.NewMessage(QNETOrigin::Allocator, shared));
    EXPECT_EQ(shared->refCount.load(), 1) << "still held by the other message";
    // From here the payload belongs to the pool again, so the test stops reading it and relies on
    // the counts.
    host.ReturnMessage(host.NewMessage(QNETOrigin::Allocator, shared));
    host.Destroy();
    EXPECT_EQ(host.GetPayloadsOutOfPool(), 0);
    EXPECT_EQ(host.GetBlocksOutOfAllocators(), 0);
}

// For each acknowledgement window type, gives a connection something in its queues, window,
// channel, buffers and counters, resets it, and checks that the contents went back and the fields
// hold their starting values. Each round builds its own host, so nothing carries over between
// types.
TEST(QNETConnectionReset, AResetConnectionHasFreshStampsMaskIdentifierAndNoMessages)
{
    struct Case
    {
        uint8_t ackWindowType;
        uint8_t headerSize;
    };
    // The expected header size is 6 for type 0, then 12 for type 1 and 4 more for each further
    // type, up to 24.
    for (const Case c : {Case{0, 6}, Case{1, 12}, Case{2, 16}, Case{3, 20}, Case{4, 24}})
    {
        // The cast makes the trace print a number; a uint8_t would print as a character.
        SCOPED_TRACE(static_cast<int>(c.ackWindowType));
        QNETHost host(Config(c.ackWindowType), 1, 1);
        QNETConnection& connection = *host.AddConnection(0);
        // The packet, the partial message and the partial payload are held by plain pointers
        // outside any queue, so the reset has to return each of them separately.
        connection.inFlightPacket = host.NewPacket(host.GetPeer(0));
        connection.partialMessage = host.NewMessage(QNETOrigin::Pool, nullptr);
        connection.partialPayload = host.NewPayload(QNETOrigin::Pool);
        // Two slots far apart, one message with a payload and one without; the reset must return
        // both and leave the bitmap at zero.
        connection.StoreInWindow(3, host.NewMessage(QNETOrigin::Pool, host.NewPayload(QNETOrigin::Pool)));
        connection.StoreInWindow(63, host.NewMessage(QNETOrigin::Allocator, nullptr));
        ASSERT_TRUE(connection.incoming.Push(host.NewMessage(QNETOrigin::Pool, nullptr)));
        QNETChannel& channel = connection.channelGroups[0][1];
        channel.packet = host.NewPacket(host.GetPeer(0));
        channel.pending.push_back(host.NewMessage(QNETOrigin::Pool, nullptr));
        channel.ordered.push_back(host.NewMessage(QNETOrigin::Allocator, host.NewPayload(QNETOrigin::Allocator)));
        channel.sentCount = 9;
        channel.lastSequence = 4;
        connection.packetsSent = 12;
        // Five bytes of a non-zero pattern, so that clearing them shows.
        connection.fragmentBuffer.resize_initialized(5, 0xAB);
        // Taken under the network label because the reset is what frees it.
        connection.extraBuffer = QUARN_MALLOC(kMemNetwork, 32);
        connection.busy.store(1);
        connection.record[7] = 1;

        // Seeds, draws once to learn the identifier, then seeds again so that the reset draws the
        // same number. These words give 2061 first, which the 16-bit mask leaves unchanged. The
        // match also needs the identifier to be the reset's first draw.
        const uint32_t seed[4] = {1u, 2u, 3u, 4u};
        QNETUtility::SetState(seed);
        const uint32_t expectedId = QNETUtility::NextRandom() & 0xFFFFu;
        QNETUtility::SetState(seed);
        // This reading and the one after the reset bracket the creation time, whose exact value
        // cannot be known.
        const uint32_t before = QNETUtility::GetMillisecondsSinceStartup();
        host.ResetConnection(connection);
        const uint32_t after = QNETUtility::GetMillisecondsSinceStartup();

        EXPECT_GE(connection.creationTime, before);
        EXPECT_LE(connection.creationTime, after);
        // Both stamps lie 1500 ms before creation: a connection created at 5000 gets 3500.
        EXPECT_EQ(connection.lastSentTime, connection.creationTime - 1500);
        EXPECT_EQ(connection.lastReceivedTime, connection.creationTime - 1500);
        for (const uint64_t word : connection.ackMask)
            EXPECT_EQ(word, ~uint64_t(0));
        EXPECT_EQ(connection.ackPosition, 0);
        EXPECT_EQ(connection.ackFlag, 0);
        EXPECT_EQ(connection.connectionId, expectedId);
        EXPECT_EQ(connection.packetHeaderSize, c.headerSize);
        EXPECT_EQ(connection.maxCombinedPacketCount, 7);
        EXPECT_EQ(connection.packetsSent, 0u);
        EXPECT_EQ(connection.lastAckedSequence, -1);
        // The channel reference was taken before the reset, so these reads also need the reset to
        // keep the channel objects in place.
        EXPECT_EQ(channel.sentCount, 0u);
        EXPECT_EQ(channel.lastSequence, -1);
        EXPECT_TRUE(channel.pending.empty());
        EXPECT_EQ(connection.windowBitmap, 0u);
        // The buffer keeps its five bytes, now zeroed, and the length is counted in bits: 5 * 8 =
        // 40.
        EXPECT_EQ(connection.fragmentBitLength, 40u);
        EXPECT_EQ(connection.fragmentBuffer[4], 0);
        EXPECT_EQ(connection.extraBuffer, nullptr);
        EXPECT_EQ(connection.busy.load(), 0);
        EXPECT_EQ(connection.record[7], 0);
        EXPECT_EQ(connection.marker, 255);
        EXPECT_EQ(connection.state, QNETConnectionState::Disconnected);
        // Checked before Destroy, so it is the reset itself that must have returned the messages
        // and packets.
        EXPECT_EQ(host.GetOutstandingMessages(), 0);
        EXPECT_EQ(host.GetPeer(0).packetCount.load(), 0);
        host.Destroy();
        EXPECT_EQ(host.GetMessagesOutOfPool(), 0);
        EXPECT_EQ(host.GetPayloadsOutOfPool(), 0);
        EXPECT_EQ(host.GetBlocksOutOfAllocators(), 0);
    }
    // SetState allocated the generator's state; freeing it leaves later tests an uninitialised
    // generator.
    QNETUtility::Cleanup();
}

TEST(QNETConnectionReset, AConnectionThatNeverAssembledAFragmentResetsToNoFragmentBits)
{
    // A fresh connection has no fragment buffer: there is nothing to clear, and no bits are left to assemble.
    QNETHost host(Config(0), 1, 1);
    QNETConnection& connection = *host.AddConnection(0);
    ASSERT_TRUE(connection.fragmentBuffer.empty());
    // Set to a non-zero value by hand, so the 0 expected below must have been written by the
    // reset.
    connection.fragmentBitLength = 8;
    host.ResetConnection(connection);
    EXPECT_EQ(connection.fragmentBitLength, 0u);
    host.Destroy();
    // The reset draws an identifier, which sets up the generator's state on demand, so it is freed
    // here too.
    QNETUtility::Cleanup();
}

// Stands for the module's interface object: only its address is stored.
int s_NetworkingModule = 0;

TEST(QNETManagerShutdown, ShutdownWithoutAManagerDoesNothing)
{
    // Stops here if an earlier test left a manager behind, since Shutdown would then have work to
    // do.
    ASSERT_EQ(QNETManager::Get(), nullptr);
    auto* module = reinterpret_cast<INetworkingModule*>(&s_NetworkingModule);
    // A non-null pointer is put in place so that an unwanted clearing by Shutdown would be seen.
    SetNetworkingModule(module);
    QNETManager::Shutdown();
    EXPECT_EQ(GetNetworkingModule(), module) << "nothing touched without a manager";
    SetNetworkingModule(nullptr);
}

// Runs the full shutdown with a running worker and queued messages in the host, then checks the
// three things it leaves outside the manager: the manager pointer, the module pointer and the
// callback registration.
TEST(QNETManagerShutdown, ShutdownTearsTheHostDownAndClearsTheModulePointerAndTheCallback)
{
    QNETManager* manager = QNETManager::Create();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(QNETManager::Create(), nullptr) << "one manager per process";
    EXPECT_TRUE(GetGlobalCallbacks().applicationSuspend.IsRegistered(&QNETManager::OnApplicationSuspend));
    // Allocated under the network label because the manager frees the host with that label.
    QNETHost* host = QUARN_NEW_ARGS(QNETHost, kMemNetwork, Config(1), 2, 1);
    host->StartWorker();
    QueueMessages(*host, *host->AddConnection(1));
    manager->SetHost(host);
    SetNetworkingModule(reinterpret_cast<INetworkingModule*>(&s_NetworkingModule));

    QNETManager::Shutdown();
    // The manager and host pointers are dangling from here on, so the checks go through global
    // state only.
    EXPECT_EQ(QNETManager::Get(), nullptr);
    EXPECT_EQ(GetNetworkingModule(), nullptr);
    EXPECT_FALSE(GetGlobalCallbacks().applicationSuspend.IsRegistered(&QNETManager::OnApplicationSuspend));
}

// Goes through the cases in turn: no manager, a manager without a host, resuming with a host,
// suspending with a host, and suspending after the shutdown. The capture spans them all, so the
// entry count is cumulative and ends at 1.
TEST(QNETManagerSuspend, TheMessageIsLoggedOnlyWhenSuspendingWithAHost)
{
    LogCapture log;
    // Called directly, as no manager has registered the callback yet; the later cases go through
    // the registration.
    QNETManager::OnApplicationSuspend(true);
    EXPECT_EQ(log.GetEntries().size(), 0u) << "no manager";

    QNETManager* manager = QNETManager::Create();
    GetGlobalCallbacks().applicationSuspend.Invoke(true);
    EXPECT_EQ(log.GetEntries().size(), 0u) << "no host";

    manager->SetHost(QUARN_NEW_ARGS(QNETHost, kMemNetwork, Config(0), 1, 0));
    GetGlobalCallbacks().applicationSuspend.Invoke(false);
    EXPECT_EQ(log.GetEntries().size(), 0u) << "resuming";
    GetGlobalCallbacks().applicationSuspend.Invoke(true);
    // An ASSERT, because the lines below index the first entry.
    ASSERT_EQ(log.GetEntries().size(), 1u);
    EXPECT_STREQ(log.GetEntries()[0].message.c_str(), QNETManager::kSuspendMessage);
    EXPECT_EQ(log.GetEntries()[0].type, LogType::Log);
    QNETManager::Shutdown();
    GetGlobalCallbacks().applicationSuspend.Invoke(true);
    EXPECT_EQ(log.GetEntries().size(), 1u) << "the callback went with the manager";
}
} // namespace QNETTeardownTests
