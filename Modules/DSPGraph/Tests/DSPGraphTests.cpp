/*
 * Drives the graph through single commands that DSPGraphBuilder submits and applies at once, then
 * checks link counts, handle validity, captured log lines, the traversal cache or mixed samples.
 * Job functions reach a node through a reflection record, and their results come back through
 * globals, statics or the sound itself. Those records are locals of a test while TearDown runs
 * after its body, so a test destroys its nodes and calls ProcessEvents before it returns. A
 * LogCapture is opened after the set-up, which keeps the set-up's messages out of the comparison.
 */
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/DSPGraph/Tests/DSPGraphTestSupport.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>
#include <functional>

namespace
{
// A global, because the job function is a plain function pointer and can capture nothing. The test
// that reads it sets it to 0 first.
int g_DisposeCalls = 0;
// Leaves two blocks of 8 bytes unfreed on disposal. The expected message counts blocks, not bytes:
// 2, not 16.
void DisposeLeavingTwo(void*, void* additional, void*, void*, int32_t)
{
    auto* call = static_cast<AudioJobCall*>(additional);
    // The same entry point also serves the other selectors, which must neither count nor allocate.
    if (call->selector == AudioJobSelector::kDisposeNode)
    {
        ++g_DisposeCalls;
        AllocateAudioJobMemory(8);
        AllocateAudioJobMemory(8);
    }
}
} // namespace

class DSPGraphConnections : public DSPGraphFixture
{
};

TEST_F(DSPGraphConnections, RefusedConnectionsLogTheirReasonAndChangeNothing)
{
    // Contains holds one fragment for each expected message, so its length is also the number of
    // messages the case must log.
    struct Case
    {
        const char* name;
        std::function<void(DSPGraphConnections&, DSPHandle a, DSPHandle b, DSPHandle mono)> run;
        std::vector<std::string> contains;
    };
    // In the channel case the expected text names the target first: b's input has 2 channels, and
    // the output of mono has 1.
    const Case cases[] = {
        {"a node connected to itself",
         [](auto& f, DSPHandle a, DSPHandle, DSPHandle) { f.Connect(a, 0, a, 0); },
         {"Trying to connect two nodes that would result in a DSP cycle, aborting!"}},
        {"a loop through another node",
         [](auto& f, DSPHandle a, DSPHandle b, DSPHandle)
         {
             // The first connection is legal and stays. The second would close the path a, b, a,
             // so one message is expected and not two.
             f.Connect(a, 0, b, 0);
             f.Connect(b, 0, a, 0);
         },
         {"Trying to connect two nodes that would result in a DSP cycle, aborting!"}},
        {"the same ports twice",
         [](auto& f, DSPHandle a, DSPHandle b, DSPHandle)
         {
             // The pair is accepted once, and only the repeat is refused.
             f.Connect(a, 0, b, 0);
             f.Connect(a, 0, b, 0);
         },
         {"Trying to make DSPNode connection that already exists, aborting!"}},
        {"a one-channel port into a two-channel port",
         [](auto& f, DSPHandle, DSPHandle b, DSPHandle mono) { f.Connect(mono, 0, b, 0); },
         {"Input: 2 channels, format=0.\nOutput: 1 channel, format=0.\n"}},
        {"DisconnectNodes of unconnected ports",
         [](auto& f, DSPHandle a, DSPHandle b, DSPHandle) {
             // Both ports exist, so the failure comes from the missing link and not from a bad
             // handle or port.
             f.Apply(DSPCommandKind::kDisconnectNodes, DisconnectNodesCommand{a, 0, b, 0});
         },
         {"DisconnectNodes failed to do disconnection"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets fresh nodes, so a link that one case leaves behind cannot decide the
        // next.
        const DSPHandle a = CreateNode({2}, {2});
        const DSPHandle b = CreateNode({2}, {2});
        const DSPHandle mono = CreateNode({1}, {1});
        LogCapture log;
        c.run(*this, a, b, mono);
        const auto messages = LogMessages(log);
        // An ASSERT and not an EXPECT, since the loop below indexes c.contains by the message
        // index and would run past its end if there were more messages.
        ASSERT_EQ(messages.size(), c.contains.size());
        for (size_t i = 0; i < messages.size(); ++i)
            EXPECT_NE(messages[i].find(c.contains[i]), std::string::npos) << messages[i];
        for (const DSPHandle& node : {a, b, mono})
        {
            // Only the first connection of the loop and twice cases remains.
            const uint32_t links = CountLinks(node.GetIndex(), false) + CountLinks(node.GetIndex(), true);
            // The limit is 1 because some cases keep a link and others none. In the loop case a
            // has one link out and none in; had b to a been made as well, a would count 2. Since a
            // is destroyed before b is counted, b then comes to 0.
            EXPECT_LE(links, 1u);
            Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
        }
        m_Graph->ProcessEvents(false);
    }
}

// The node in the middle of the chain a, b, c is destroyed, so a loses an outgoing link and c an
// incoming one.
TEST_F(DSPGraphConnections, DestroyingAConnectedNodeLeavesBothNeighboursWithoutIt)
{
    const DSPHandle a = CreateNode({2}, {2});
    const DSPHandle b = CreateNode({2}, {2});
    const DSPHandle c = CreateNode({2}, {2});
    Connect(a, 0, b, 0);
    const DSPHandle bc = Connect(b, 0, c, 0);
    // CountLinks takes a node index and not a handle, so the neighbours' indices are kept for the
    // checks after the destruction.
    const uint32_t ai = a.GetIndex();
    const uint32_t ci = c.GetIndex();
    // Proves that the link was there. Without it, the count of 0 after the destruction would show
    // nothing.
    ASSERT_EQ(CountLinks(ai, false), 1u);
    Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{b});
    EXPECT_FALSE(b.IsValid());
    // The connection's own handle dies with the node at its end, though no command named that
    // connection.
    EXPECT_FALSE(bc.IsValid());
    EXPECT_EQ(CountLinks(ai, false), 0u);
    EXPECT_EQ(CountLinks(ci, true), 0u);
    for (const DSPHandle& node : {a, c})
        Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
    m_Graph->ProcessEvents(false);
}

TEST_F(DSPGraphConnections, ClearNodesOnARootOnlyGraphLogsNothing)
{
    LogCapture log;
    // Apply sends a payload with every kind. The clear names no node here, so a
    // default-constructed one is passed.
    Apply(DSPCommandKind::kClearNodes, DisconnectCommand{});
    EXPECT_TRUE(LogMessages(log).empty());
    const DSPHandle leftover = CreateNode({2}, {2});
    Apply(DSPCommandKind::kClearNodes, DisconnectCommand{});
    EXPECT_FALSE(leftover.IsValid());
    // The same capture spans both clears, so this also shows that the first one stayed silent. The
    // count of 1 is leftover alone: the root is not counted, and it is still placed afterwards.
    EXPECT_EQ(LogMessages(log),
              std::vector<std::string>{"Destroyed 1 DSPNodes that were not cleaned up. Memory leak may result."});
    EXPECT_TRUE(m_Root.IsPlaced());
}

class DSPGraphEvents : public DSPGraphFixture
{
};

TEST_F(DSPGraphEvents, NodeEventsReachTheirHandlersInOrder)
{
    std::vector<int> seen;
    m_Graph->AddEventHandler(7,
                             [&](const DSPHandle& node, const void* data)
                             {
                                 // The handler gets the handle the event was posted on, and
                                 // comparing slots is enough to tell that it is the root's.
                                 EXPECT_EQ(node.slot, m_Root.slot);
                                 seen.push_back(*static_cast<const int*>(data));
                             });
    // Listens on a key nobody posts to. An event sent to the wrong handler would show as -1 in
    // seen.
    m_Graph->AddEventHandler(8, [&](const DSPHandle&, const void*) { seen.push_back(-1); });
    // Every event gets the address of the same loop variable, which no longer exists when
    // ProcessEvents runs. Seeing 0 to 4 therefore also shows that the bytes are copied at posting.
    for (int i = 0; i < 5; ++i)
        m_Graph->PostNodeEvent(m_Root, 7, &i, sizeof(i));
    m_Graph->ProcessEvents(false);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(DSPGraphEvents, AnUpdateForAnInvalidRequestFreesItsResultAndCallsNothing)
{
    auto record = MakeAudioJobRecord([](void*, void*, void*, void*, int32_t) {}, 4);
    int updates = 0;
    // The update function must convert to a plain function pointer, so it cannot capture updates
    // and reaches it through this static. It is set on each run because the local it points to is
    // new each time.
    static int* s_Updates = nullptr;
    s_Updates = &updates;
    auto updateRecord = MakeAudioJobRecord2([](void*, void*, void*, void*, void*, int32_t) { ++*s_Updates; }, 4);
    GainJob gain{};
    const DSPHandle node = CreateNode({2}, {2}, record.get(), NewAudioJobData(gain));
    int calls = 0;
    const DSPHandle request = m_Graph->AddUpdateRequest([&](const DSPHandle&) { ++calls; });
    // The block goes to the graph with the command, and the test never frees it itself.
    void* update = QUARN_MALLOC(kMemNativeArray, 16);
    Apply(DSPCommandKind::kUpdateJob,
          UpdateJobCommand{node, request, nullptr, update, updateRecord.get(), record.get()});
    // The order matters: the update was applied while the request was still valid, and the request
    // is released before ProcessEvents delivers the completion. The completion thus finds an
    // invalid request and must not call back.
    m_Graph->ReleaseUpdateRequest(request);
    m_Graph->ProcessEvents(false);
    EXPECT_EQ(calls, 0);

    const DSPHandle live = m_Graph->AddUpdateRequest([&](const DSPHandle&) { ++calls; });
    Apply(DSPCommandKind::kUpdateJob,
          UpdateJobCommand{node, live, nullptr, QUARN_MALLOC(kMemNativeArray, 16), updateRecord.get(), record.get()});
    m_Graph->ProcessEvents(false);
    EXPECT_EQ(calls, 1);
    // One run for each of the two commands. Releasing the first request suppressed only its
    // callback, not the update itself.
    EXPECT_EQ(updates, 2);
    // Read before the release below, while the handle still names a request.
    EXPECT_FALSE(m_Graph->GetUpdateRequest(live)->failed);
    m_Graph->ReleaseUpdateRequest(live);
    Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
    m_Graph->ProcessEvents(false);
}

TEST_F(DSPGraphEvents, DisposedJobsReportTheAllocationsTheyLeft)
{
    auto record = MakeAudioJobRecord(DisposeLeavingTwo, 4);
    // The counter outlives a test, so a repeated run in the same process would otherwise start
    // from the old count.
    g_DisposeCalls = 0;
    const DSPHandle node = CreateNode({2}, {2}, record.get(), NewAudioJobData(GainJob{}));
    LogCapture log;
    Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
    m_Graph->ProcessEvents(false);
    EXPECT_EQ(g_DisposeCalls, 1);
    EXPECT_EQ(LogMessages(log), std::vector<std::string>{"2 leaked DSP node allocations"});
}

class DSPGraphMix : public DSPGraphFixture
{
};

// Samples are interleaved in two channels, so frame f starts at out[f * 2]. The tone repeats every
// 4 frames and each mixed length is a multiple of 4, so each block starts with the tone at frame 0
// of its pattern.
TEST_F(DSPGraphMix, ASineThroughAGainPlaysAtTheGainAndAnAttenuationKeyHalvesIt)
{
    auto sineRecord = MakeAudioJobRecord(RunSine, sizeof(SineJob));
    auto gainRecord = MakeAudioJobRecord(RunGain, sizeof(GainJob));
    const std::vector<DSPParameterDescription> gainParameters{{{0, 0}, 0.5f}};
    const DSPHandle sine = CreateNode({}, {2}, sineRecord.get(), NewAudioJobData(SineJob{}));
    const DSPHandle gain = CreateNode({2}, {2}, gainRecord.get(), NewAudioJobData(GainJob{}), &gainParameters);
    Connect(sine, 0, gain, 0);
    const DSPHandle toRoot = Connect(gain, 0, m_Root, 0);
    const uint32_t frames = 64;
    std::vector<float> out(frames * 2);
    m_Graph->Mix(out.data(), frames, 2);
    EXPECT_EQ(out[2], 0.5f);  // frame 1 of the sine is 1
    EXPECT_EQ(out[6], -0.5f); // frame 3 is -1

    // After the first mix the clock stands at the first frame of the next block, so this key falls
    // on frame 9 of it.
    const uint64_t at = m_Graph->GetDSPClock() + 9;
    // The key one tick earlier keeps the attenuation at 1 up to frame 8, which makes the change a
    // step at frame 9 and not a slope across the block. Keys must be added in rising clock order,
    // so this one goes first.
    Apply(DSPCommandKind::kAddAttenuationKey, AddAttenuationKeyCommand{toRoot, at - 1, DSPValue::Scalar(1.0f), 1});
    Apply(DSPCommandKind::kAddAttenuationKey, AddAttenuationKeyCommand{toRoot, at, DSPValue::Scalar(0.5f), 0});
    m_Graph->Mix(out.data(), frames, 2);
    // Frames 5, 9 and 13 all leave 1 when divided by 4, where the tone is 1. Frame 5 gives 1 * 0.5
    // * 1 = 0.5, and the others give 1 * 0.5 * 0.5 = 0.25.
    EXPECT_EQ(out[5 * 2], 0.5f);  // clock + 5, before the key
    EXPECT_EQ(out[9 * 2], 0.25f); // clock + 9: the scheduled sample
    EXPECT_EQ(out[13 * 2], 0.25f);

    // A gain ramp over 256 ticks reaches its target on the 256th tick of the mixed block.
    Apply(DSPCommandKind::kSetParameter, SetParameterCommand{gain, gainRecord.get(), 0, 1.0f, 256});
    std::vector<float> ramp(256 * 2);
    m_Graph->Mix(ramp.data(), 256, 2);
    // Frames 251 and 255 both leave 3 when divided by 4, so the tone is -1 at each. With the
    // attenuation at 0.5, any gain below 1 gives a sample above -0.5.
    EXPECT_GT(ramp[251 * 2], -0.5f); // frame 251 of the tone is -1, the gain still short of 1
    EXPECT_EQ(ramp[255 * 2], -0.5f); // the tone's -1 at gain 1 and attenuation 0.5
    for (const DSPHandle& node : {sine, gain})
        Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
    m_Graph->ProcessEvents(false);
}

TEST_F(DSPGraphMix, TheTraversalCacheOrdersWhatTheRootHearsInputsFirstUntilTheTopologyChanges)
{
    auto sineRecord = MakeAudioJobRecord(RunSine, sizeof(SineJob));
    auto gainRecord = MakeAudioJobRecord(RunGain, sizeof(GainJob));
    const std::vector<DSPParameterDescription> half{{{0, 0}, 0.5f}}, quarter{{{0, 0}, 0.25f}};
    // A diamond: one tone through two gains into the root, and a node nothing connects.
    const DSPHandle sine = CreateNode({}, {2}, sineRecord.get(), NewAudioJobData(SineJob{}));
    // The two gains differ so that a missing branch shows in the sum: 0.5 or 0.25 in place of
    // 0.75.
    const DSPHandle a = CreateNode({2}, {2}, gainRecord.get(), NewAudioJobData(GainJob{}), &half);
    const DSPHandle b = CreateNode({2}, {2}, gainRecord.get(), NewAudioJobData(GainJob{}), &quarter);
    const DSPHandle lone = CreateNode({2}, {2}, gainRecord.get(), NewAudioJobData(GainJob{}), &half);
    Connect(sine, 0, a, 0);
    Connect(sine, 0, b, 0);
    Connect(a, 0, m_Root, 0);
    Connect(b, 0, m_Root, 0);
    // Connecting alone does not build the cache. It is filled by the first mix.
    EXPECT_TRUE(m_Graph->GetTraversalCache().empty());
    std::vector<float> out(8 * 2);
    m_Graph->Mix(out.data(), 8, 2);
    EXPECT_EQ(out[1 * 2], 0.75f) << "the tone mixed once a block, heard through both gains";
    EXPECT_EQ(out[3 * 2], -0.75f);
    // Returns a node's place in the mixing order, or -1 if it is not in it. The cache is fetched
    // on each call because a mix or a topology change alters its contents.
    const auto position = [&](const DSPHandle& node) {
        const std::vector<uint32_t>& cache = m_Graph->GetTraversalCache();
        const auto at = std::find(cache.begin(), cache.end(), static_cast<uint32_t>(node.GetIndex()));
        return at == cache.end() ? -1 : static_cast<int>(at - cache.begin());
    };
    // The four are sine, a, b and the root. The order between a and b is left open, so the checks
    // below only place each of them after sine.
    ASSERT_EQ(m_Graph->GetTraversalCache().size(), 4u);
    EXPECT_EQ(position(m_Root), 3) << "the root last";
    EXPECT_EQ(position(sine), 0);
    EXPECT_GT(position(a), position(sine));
    EXPECT_GT(position(b), position(sine));
    EXPECT_EQ(position(lone), -1) << "a node the root does not hear is not mixed";
    m_Graph->Mix(out.data(), 8, 2);
    EXPECT_EQ(m_Graph->GetTraversalCache().size(), 4u) << "kept while the topology stands";

    // The root still cannot hear lone at this point, yet the cache is emptied: any new connection
    // counts as a change, not just one that reaches the root.
    Connect(b, 0, lone, 0);
    EXPECT_TRUE(m_Graph->GetTraversalCache().empty()) << "a connection empties it";
    Connect(lone, 0, m_Root, 0);
    m_Graph->Mix(out.data(), 8, 2);
    ASSERT_EQ(m_Graph->GetTraversalCache().size(), 5u);
    EXPECT_GT(position(lone), position(b));
    // The new path adds 1 * 0.25 * 0.5 = 0.125 to the earlier 0.75. These values are exact in
    // binary, so comparing with == is sound.
    EXPECT_EQ(out[1 * 2], 0.75f + 0.125f);
    for (const DSPHandle& node : {lone, b, a, sine})
    {
        // The mix above filled the cache, so the first destruction has something to empty. No mix
        // follows inside the loop, so it must stay empty through the rest.
        Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
        EXPECT_TRUE(m_Graph->GetTraversalCache().empty());
    }
    m_Graph->Mix(out.data(), 8, 2);
    EXPECT_EQ(m_Graph->GetTraversalCache().size(), 1u) << "the root alone";
    m_Graph->ProcessEvents(false);
}

TEST_F(DSPGraphConnections, CommandsOnStaleHandlesOrTheWrongJobLogAndChangeNothing)
{
    auto record = MakeAudioJobRecord(RunGain, sizeof(GainJob));
    auto other = MakeAudioJobRecord(RunSine, sizeof(SineJob));
    // The value 0.25 is a marker: no case writes it, so a refused command that still took effect
    // would show in the check after each case.
    const std::vector<DSPParameterDescription> parameters{{{0, 0}, 0.25f}};
    const DSPHandle node = CreateNode({2}, {2}, record.get(), NewAudioJobData(GainJob{}), &parameters);
    const DSPHandle stale = CreateNode({2}, {2});
    // Makes stale a handle that once named a real node and no longer does.
    Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{stale});
    m_Graph->ProcessEvents(false);
    struct Case
    {
        const char* name;
        std::function<void(DSPGraphConnections&)> run;
        std::string error;
    };
    // The lambdas capture locals of this test by reference, which holds because they run in the
    // loop below, in the same scope.
    const Case cases[] = {
        {"a parameter of a destroyed node",
         [&](auto& f) {
             f.Apply(DSPCommandKind::kSetParameter, SetParameterCommand{stale, record.get(), 0, 1.0f, 0});
         },
         "Invalid DSP node handle when updating DSPNode parameter keys"},
        {"a parameter through another job type",
         [&](auto& f) {
             // The node and parameter index 0 are both good. Only the record differs from the one
             // the node was created with, and that alone must refuse the command.
             f.Apply(DSPCommandKind::kSetParameter, SetParameterCommand{node, other.get(), 0, 1.0f, 0});
         },
         "Using incorrect DSPNode for given IAudioJob implementation."},
        {"destroying a destroyed node",
         [&](auto& f) { f.Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{stale}); },
         "Invalid DSP node handle when trying to destroy it"},
        {"a port on a destroyed node",
         [&](auto& f) {
             f.Apply(DSPCommandKind::kAddPort, AddPortCommand{stale, {2, 0}, 1});
         },
         "Invalid DSP node handle trying to add ports"},
        {"the attenuation of a connection never made",
         [&](auto& f)
         {
             // The handle is freshly allocated but no connect command ever used it, unlike the
             // stale handle of the other cases.
             f.Apply(DSPCommandKind::kSetAttenuation,
                     SetAttenuationCommand{f.m_Graph->AllocateHandle(), DSPValue::Scalar(0.5f), 0});
         },
         "Invalid DSP connection handle when updating attenuation"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        c.run(*this);
        // Compares the whole list, so a second message fails the case as well as a wrong one.
        EXPECT_EQ(LogMessages(log), std::vector<std::string>{c.error});
        EXPECT_EQ(m_Graph->GetNodes()[node.GetIndex()].parameters[0].value.lanes[0], 0.25f);
    }
    Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
    m_Graph->ProcessEvents(false);
}

TEST_F(DSPGraphConnections, ProvidersPlacedWithTheTrackFlagAreTrackedUntilTheirNodeGoes)
{
    // The entry {0, 0} gives a single slot and {1, 2} gives an array of two, as the size checks
    // below confirm.
    const std::vector<DSPProviderArrayDescription> arrays{{0, 0}, {1, 2}};
    // CreateNode of the builder has no argument for provider arrays, so the handle and the command
    // are made by hand.
    const DSPHandle node = m_Graph->AllocateHandle();
    Apply(DSPCommandKind::kCreateNode,
          CreateNodeCommand{node, nullptr, nullptr, nullptr, 0, arrays.data(), 2, nullptr});
    // This reference points into the node, so it may be used only until the destroy command below.
    const DSPSampleProviders& providers = *m_Graph->GetNodes()[node.GetIndex()].providers;
    ASSERT_EQ(providers.GetArrayCount(), 2u);
    EXPECT_EQ(providers.GetArray(0).size(), 1u); // a single slot
    EXPECT_EQ(providers.GetArray(1).size(), 2u);

    const uint32_t id = AudioSampleProvider::Create(2, 48000);
    AudioSampleProvider* provider = nullptr;
    // Acquire hands the test a reference of its own, given back at the end. It keeps the provider
    // readable after the node is gone.
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, &provider));
    provider->AddReference(); // the command's own reference, dropped when its message is recycled
    Apply(DSPCommandKind::kSetSampleProvider, SetSampleProviderCommand{node, provider, 1, 0, 0, 1});
    EXPECT_EQ(providers.GetArray(1)[0], provider);
    EXPECT_EQ(m_Graph->GetProviderIDs().count(id), 1u);
    // Read after the placement, so the later check is relative: the destruction must drop exactly
    // one reference, whatever else holds the provider.
    const int32_t held = provider->GetReferenceCount();

    Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
    m_Graph->ProcessEvents(false);
    EXPECT_EQ(m_Graph->GetProviderIDs().count(id), 0u);
    EXPECT_EQ(provider->GetReferenceCount(), held - 1);
    // Drops the reference from Acquire, so provider must not be used past this line. The id is
    // unregistered separately.
    AudioSampleProvider::Release(provider);
    AudioSampleProvider::Unregister(id);
}
