// Command blocks from script code: every command kind a script block records reaches the graph when
// the mixing side applies the completed block (and the kit's mixer does so before its next block);
// what the mixing side cannot apply is logged there with the graph's own messages; a block that is
// completed or cancelled, a disposed graph, a node of another graph or another thread is refused at
// once; a cancelled block, and one left open when its graph goes, frees what its commands made.
#include "Modules/DSPGraph/Public/DSPGraphOutput.h"
#include "Modules/DSPGraph/Tests/DSPGraphScriptTestSupport.h"

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "ScriptAPI/Audio/DSPCommandBlock.h"
#include "StandIns/AudioKit/Tests/AudioKitTestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace DSPGraphScriptTests
{
namespace
{
using ScriptAPIFixtures::RaisedBy;
using ScriptBlock = QuarnEngine::Experimental::Audio::DSPCommandBlock;
using ScriptConnection = QuarnEngine::Experimental::Audio::DSPConnection;
using ScriptNodeJob = QuarnEngine::Experimental::Audio::DSPNodeJob;
using ScriptProvider = QuarnEngine::Experimental::Audio::AudioSampleProvider;
using QuarnEngine::Vector4;

// The job data of the test nodes. The field is no flag: RunCounting adds it to the disposal count,
// which shows whose data the dispose call was given.
struct CountingJob
{
    int32_t disposed;
};
struct UpdateStruct
{
    float gain;
    int32_t runs;
};

// What the jobs saw, for the test that runs them.
int32_t s_Disposals = 0;
float s_UpdatedGain = 0;

// A dispose adds 1 plus the job's own field. Untouched data adds 1, and data that RunUpdate has
// set to 10 adds 11, so one number tells both how often the dispose ran and on which data.
void RunCounting(void* data, void* additional, void*, void*, int32_t)
{
    if (static_cast<AudioJobCall*>(additional)->selector == AudioJobSelector::kDisposeNode)
        s_Disposals += 1 + static_cast<CountingJob*>(data)->disposed;
}

// Gets the update struct first and the node's job data second. It leaves a trace in each place a
// test can look: the global gain, the run count in the update struct and the field in the node's
// data.
void RunUpdate(void* update, void* node, void* additional, void*, void*, int32_t)
{
    if (static_cast<AudioJobCall*>(additional)->selector != AudioJobSelector::kUpdate)
        return;
    auto* values = static_cast<UpdateStruct*>(update);
    s_UpdatedGain = values->gain;
    ++values->runs;
    static_cast<CountingJob*>(node)->disposed = 10;
}

Vector4 Lanes(float x, float y, float z, float w)
{
    Vector4 value{};
    value.x = x;
    value.y = y;
    value.z = z;
    value.w = w;
    return value;
}

class DSPCommandBlockScript : public DSPGraphScriptFixture
{
public:
    // The base fixture goes first because ScriptNodeOf reads the script graph. The counters are
    // globals that outlive a test, so they are zeroed here or one test's disposals would show up
    // in the next.
    void SetUp() override
    {
        DSPGraphScriptFixture::SetUp();
        s_Disposals = 0;
        s_UpdatedGain = 0;
        m_Counting = MakeAudioJobRecord(RunCounting, sizeof(CountingJob));
        m_Update = MakeAudioJobRecord2(RunUpdate, sizeof(UpdateStruct));
        m_RootNode = ScriptNodeOf(m_Root);
    }

    // Builds a script node from a native handle, for the root, which no command block created. The
    // handle types differ but have the same size, so the bytes are copied. The graph handle has to
    // be set as well, since a block refuses a node that belongs to another graph.
    ScriptNode ScriptNodeOf(const ::DSPHandle& native) const
    {
        ScriptNode node{};
        static_assert(sizeof(node.m_Handle) == sizeof(native));
        std::memcpy(static_cast<void*>(&node.m_Handle), &native, sizeof(native));
        node.m_Graph = m_Script->get_Handle();
        return node;
    }

    // A counting node with two-channel ports, parameters of the given initial values and provider
    // arrays {isArray, size}.
    ScriptNode AddCountingNode(const ScriptBlock& block, const std::vector<DSPParameterDescription>& parameters = {},
                               const std::vector<DSPProviderArrayDescription>& providers = {})
    {
        // The job data and descriptions are passed as pointers to storage that is gone soon after
        // this call, while the commands are applied much later. The helper thus relies on
        // CreateNode taking its own copy.
        CountingJob job{0};
        ScriptNodeJob description{};
        description.m_JobReflectionData = m_Counting.get();
        description.m_JobData = &job;
        // The description's fields are pointers to non-const, hence the casts. An empty vector
        // gives a count of 0, and its pointer must then not be read.
        description.m_ParameterDescriptions = const_cast<DSPParameterDescription*>(parameters.data());
        description.m_ParameterCount = static_cast<int32_t>(parameters.size());
        description.m_ProviderArrayDescriptions = const_cast<DSPProviderArrayDescription*>(providers.data());
        description.m_ProviderArrayCount = static_cast<int32_t>(providers.size());
        const ScriptNode node = block.CreateNode(description);
        block.AddInputPort(node, 2, 0);
        block.AddOutputPort(node, 2, 0);
        return node;
    }

    // Indexes the node table without a check, so the block that creates the node must have been
    // applied first. The reference points into the graph's table and should not be kept while
    // later commands add nodes.
    const DSPNode& NativeNode(const ScriptNode& node) const
    {
        return m_Graph->GetNodes()[Native(node.m_Handle).GetIndex()];
    }
    // Follows the parameter's linked list of keys through the pool and returns the clocks in list
    // order. A parameter without keys starts at kNoDSPKey and gives an empty vector. Attenuations
    // are read the same way.
    std::vector<uint64_t> KeyClocks(const DSPParameter& parameter) const
    {
        std::vector<uint64_t> clocks;
        for (uint32_t key = parameter.firstKey; key != kNoDSPKey; key = m_Graph->GetKeyPool()[key].next)
            clocks.push_back(m_Graph->GetKeyPool()[key].clock);
        return clocks;
    }

    // Nodes keep the raw record pointer, as the check on created.reflection shows, so the fixture
    // owns both records for the length of the test.
    std::unique_ptr<JobReflectionData> m_Counting;
    std::unique_ptr<JobReflectionData> m_Update;
    ScriptNode m_RootNode{};
};

TEST_F(DSPCommandBlockScript, EveryBuildingCommandReachesTheGraphOnlyWhenTheMixingSideAppliesTheCompletedBlock)
{
    const uint32_t firstId = AudioSampleProvider::Create(2, 48000);
    const uint32_t secondId = AudioSampleProvider::Create(2, 48000);
    ScriptRuntime::Ref<ScriptProvider> first = ScriptProvider::Create(firstId, nullptr);
    ScriptRuntime::Ref<ScriptProvider> second = ScriptProvider::Create(secondId, nullptr);
    const ScriptRequest request = m_Script->CreateUpdateRequest(nullptr);

    const ScriptBlock block = m_Script->CreateCommandBlock();
    // Parameter 0 starts at 0.5 and parameter 1 at 2.0. Provider array 0 has one entry to be set,
    // and array 1 starts empty so that it can only grow by insertion.
    const ScriptNode node = AddCountingNode(block, {{{0, 0}, 0.5f}, {{0, 0}, 2.0f}}, {{1, 1}, {1, 0}});
    const ScriptConnection connection = block.Connect(node, 0, m_RootNode, 0);
    block.SetParameter(node, m_Counting.get(), 1, 0.25f, 0);
    // Parameter 0 gets a key of 1.0 at clock 10 and a sustain at clock 20, which has no value of
    // its own. Two keys are expected, at 10 and 20, both holding 1.0.
    block.AddParameterKey(node, m_Counting.get(), 0, 10, 1.0f);
    block.SustainParameter(node, m_Counting.get(), 0, 20);
    block.SetAttenuation(connection, Lanes(0.5f, 0.5f, 0.25f, 0.25f), 0);
    block.AddAttenuationKey(connection, 30, Lanes(1, 1, 1, 1));
    block.SustainAttenuation(connection, 40);
    // Array 0 has its single entry replaced. Array 1 goes from empty to {second} and then, with
    // the null inserted at index 0, to {null, second}. A null provider is a valid entry but adds
    // nothing to the graph's set of provider IDs.
    block.SetSampleProvider(node, first, 0, 0);
    block.InsertSampleProvider(node, second, 1, -1); // -1 appends
    block.InsertSampleProvider(node, nullptr, 1, 0);
    UpdateStruct update{0.75f, 0};
    block.UpdateJob(node, m_Counting.get(), m_Update.get(), &update, request);
    update.gain = 9.0f; // the block holds its own copy

    // The mixing side is run once with the block still open, to show that recording alone hands
    // over nothing.
    m_Graph->ApplyCommands();
    EXPECT_FALSE(Native(node.m_Handle).IsPlaced()) << "nothing crosses before Complete";
    block.Complete();
    EXPECT_FALSE(Native(node.m_Handle).IsPlaced()) << "nor before the mixing side applies it";
    {
        // A command that cannot be applied is logged and does not raise, so an empty log is the
        // proof that every command of the block was accepted.
        LogCapture log;
        m_Graph->ApplyCommands();
        EXPECT_TRUE(log.GetEntries().empty()) << log.GetConsoleText().c_str();
    }

    const DSPNode& created = NativeNode(node);
    ASSERT_TRUE(Native(node.m_Handle).IsPlaced());
    EXPECT_EQ(created.reflection, m_Counting.get());
    EXPECT_EQ(created.inputs.size(), 1u);
    EXPECT_EQ(created.outputs.size(), 1u);
    ASSERT_EQ(created.parameters.size(), 2u);
    EXPECT_EQ(created.parameters[1].value, DSPValue::Scalar(0.25f)) << "set at once over length 0";
    EXPECT_EQ(KeyClocks(created.parameters[0]), (std::vector<uint64_t>{10, 20}));
    EXPECT_EQ(m_Graph->GetKeyPool()[created.parameters[0].firstKey].value, DSPValue::Scalar(1.0f));
    const uint32_t sustained = m_Graph->GetKeyPool()[created.parameters[0].firstKey].next;
    EXPECT_EQ(m_Graph->GetKeyPool()[sustained].value, DSPValue::Scalar(1.0f)) << "the sustain holds the last key";

    ASSERT_TRUE(Native(connection.m_Handle).IsPlaced());
    const DSPConnection& joined = m_Graph->GetConnections()[Native(connection.m_Handle).GetIndex()];
    EXPECT_EQ(joined.outputNode, static_cast<uint32_t>(Native(node.m_Handle).GetIndex()));
    // Index 0 is the root node, which exists before any block is applied.
    EXPECT_EQ(joined.inputNode, 0u);
    EXPECT_EQ(joined.attenuation.value, (DSPValue{{0.5f, 0.5f, 0.25f, 0.25f}}));
    EXPECT_EQ(KeyClocks(joined.attenuation), (std::vector<uint64_t>{30, 40}));

    ASSERT_EQ(created.providers->GetArrayCount(), 2u);
    ASSERT_EQ(created.providers->GetArray(0).size(), 1u);
    EXPECT_EQ(created.providers->GetArray(0)[0]->GetID(), firstId);
    ASSERT_EQ(created.providers->GetArray(1).size(), 2u) << "an empty array that took two insertions";
    EXPECT_EQ(created.providers->GetArray(1)[0], nullptr);
    EXPECT_EQ(created.providers->GetArray(1)[1]->GetID(), secondId);
    EXPECT_EQ(m_Graph->GetProviderIDs(), (DSPSampleProviders::ProviderIDSet{firstId, secondId}));

    // Checked before Update, so the update job must have run while the commands were applied. The
    // value is 0.75 and not 9, as the block copied the struct when the command was recorded.
    EXPECT_EQ(s_UpdatedGain, 0.75f);
    m_Script->Update();
    EXPECT_EQ(m_Script->GetUpdateRequestState(request), ScriptRequestState::Completed);
    // The result belongs to the request, so it is read before DisposeUpdateRequest. Its run count
    // went from 0 to 1 in the block's copy, while the test's own struct still says 0.
    const auto* result = static_cast<const UpdateStruct*>(m_Graph->GetUpdateRequest(Native(request.m_Handle))->result);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->runs, 1) << "the request's result is the update struct the job ran on";

    const ScriptBlock down = m_Script->CreateCommandBlock();
    // Array 0 still holds the first provider when the node is destroyed, so the empty ID set below
    // also shows that a node gives up its providers when it goes.
    down.RemoveSampleProvider(node, 1, -1);
    down.Disconnect(connection);
    down.DestroyNode(node);
    down.Complete();
    m_Graph->ApplyCommands();
    EXPECT_EQ(m_Graph->GetProviderIDs(), (DSPSampleProviders::ProviderIDSet{}));
    EXPECT_FALSE(Native(connection.m_Handle).IsValid());
    EXPECT_FALSE(Native(node.m_Handle).IsValid());
    EXPECT_EQ(s_Disposals, 0) << "the job is disposed on the main thread";
    m_Script->Update();
    // RunUpdate wrote 10 into the node's data, so a single dispose gives 1 + 10. A second dispose,
    // or one on a copy from before the update, would give another number.
    EXPECT_EQ(s_Disposals, 11) << "once, on the job data the update changed";
    m_Script->DisposeUpdateRequest(request);
    first->Dispose();
    second->Dispose();
}

TEST_F(DSPCommandBlockScript, DisconnectNodesAndARequestedClearFromScriptCodeReachTheGraph)
{
    const ScriptBlock block = m_Script->CreateCommandBlock();
    const ScriptNode kept = AddCountingNode(block);
    const ScriptNode cleared = AddCountingNode(block);
    block.Connect(kept, 0, m_RootNode, 0);
    // The nodes form a chain: cleared feeds kept, and kept feeds the root. Cutting the last link
    // must leave the first one alone, so the root's count drops to 0 while that of kept stays at
    // 1.
    block.Connect(cleared, 0, kept, 0);
    block.Complete();
    m_Graph->ApplyCommands();
    ASSERT_EQ(CountLinks(0, true), 1u);

    const ScriptBlock cut = m_Script->CreateCommandBlock();
    cut.DisconnectNodes(kept, 0, m_RootNode, 0);
    cut.Complete();
    m_Graph->ApplyCommands();
    EXPECT_EQ(CountLinks(0, true), 0u);
    EXPECT_EQ(CountLinks(static_cast<uint32_t>(Native(kept.m_Handle).GetIndex()), true), 1u);

    // The handler does nothing and is there to be counted, since dropping it is the visible sign
    // that the main thread has acted on the clear.
    m_Script->AddNodeEventHandler<int32_t>(NumberHandler::FromLambda([](ScriptNode, int32_t) {}));
    const ScriptBlock clear = m_Script->CreateCommandBlock();
    clear.RequestClear();
    clear.Complete();
    m_Graph->ApplyCommands();
    EXPECT_EQ(m_Graph->GetEventHandlerCount(), 1u) << "the request only asks the main thread back";
    m_Log.Clear();
    // The clear takes three steps: the mixing side applies the request, Update drops the handlers
    // on the main thread, and the next ApplyCommands destroys the nodes. Without that last call
    // both node handles would still be valid.
    m_Script->Update();
    EXPECT_EQ(m_Graph->GetEventHandlerCount(), 0u);
    m_Graph->ApplyCommands();
    EXPECT_FALSE(Native(kept.m_Handle).IsValid());
    EXPECT_FALSE(Native(cleared.m_Handle).IsValid());
    EXPECT_TRUE(m_Root.IsPlaced()) << "the root stays";
    EXPECT_EQ(LogMessages(m_Log),
              std::vector<std::string>{"Destroyed 2 DSPNodes that were not cleaned up. Memory leak may result."});
}

TEST_F(DSPCommandBlockScript, CommandsTheMixingSideCannotApplyAreLoggedWithTheGraphsMessagesAndTheRestStillApply)
{
    // Creates and destroys gone and its connection within one block, which leaves two handles that
    // were once real and are now stale. The node called live stays, to show that later commands
    // still work.
    const ScriptBlock setup = m_Script->CreateCommandBlock();
    const ScriptNode gone = AddCountingNode(setup, {{{0, 0}, 1.0f}}, {{0, 0}});
    const ScriptConnection cut = setup.Connect(gone, 0, m_RootNode, 0);
    const ScriptNode live = AddCountingNode(setup, {{{0, 0}, 1.0f}});
    setup.Disconnect(cut);
    setup.DestroyNode(gone);
    setup.Complete();
    m_Graph->ApplyCommands();
    m_Script->Update();
    // A record that differs from the one live was created with, so the node handle is good and
    // only the job type is wrong.
    auto otherRecord = MakeAudioJobRecord([](void*, void*, void*, void*, int32_t) {}, 4);

    struct Case
    {
        const char* name;
        std::function<void(const ScriptBlock&)> record;
        std::string message;
    };
    UpdateStruct update{1.0f, 0};
    // The stale-handle cases with a key use clock 5, which is also in the past once the clock is
    // at 100. They still expect only the handle message, so the handle has to be checked before
    // the clock. For DisconnectNodes both nodes exist but nothing joins them.
    const std::vector<Case> cases = {
        {"SetParameter", [&](const ScriptBlock& b) { b.SetParameter(gone, m_Counting.get(), 0, 2.0f, 0); },
         "Invalid DSP node handle when updating DSPNode parameter keys"},
        {"AddParameterKey", [&](const ScriptBlock& b) { b.AddParameterKey(gone, m_Counting.get(), 0, 5, 2.0f); },
         "Invalid DSP node handle when updating DSPNode parameter keys"},
        {"wrong job type", [&](const ScriptBlock& b) { b.SetParameter(live, otherRecord.get(), 0, 2.0f, 0); },
         "Using incorrect DSPNode for given IAudioJob implementation."},
        {"UpdateJob", [&](const ScriptBlock& b) { b.UpdateJob(gone, m_Counting.get(), m_Update.get(), &update, {}); },
         "Invalid DSP node handle when updating DSPNode job"},
        {"SetAttenuation", [&](const ScriptBlock& b) { b.SetAttenuation(cut, Lanes(1, 1, 1, 1), 0); },
         "Invalid DSP connection handle when updating attenuation"},
        {"AddAttenuationKey", [&](const ScriptBlock& b) { b.AddAttenuationKey(cut, 5, Lanes(1, 1, 1, 1)); },
         "Invalid DSP connection handle when updating attenuation keys"},
        {"DestroyNode", [&](const ScriptBlock& b) { b.DestroyNode(gone); },
         "Invalid DSP node handle when trying to destroy it"},
        {"AddPort", [&](const ScriptBlock& b) { b.AddInputPort(gone, 2, 0); },
         "Invalid DSP node handle trying to add ports"},
        {"SetSampleProvider", [&](const ScriptBlock& b) { b.SetSampleProvider(gone, nullptr, 0, 0); },
         "Invalid DSP node handle when adding sample provider"},
        {"RemoveSampleProvider", [&](const ScriptBlock& b) { b.RemoveSampleProvider(gone, 0, -1); },
         "Invalid DSP sample provider handle when trying to destroy it"},
        {"DisconnectNodes", [&](const ScriptBlock& b) { b.DisconnectNodes(live, 0, m_RootNode, 0); },
         "DisconnectNodes failed to do disconnection"},
        {"a key in the past", [&](const ScriptBlock& b) { b.AddParameterKey(live, m_Counting.get(), 0, 99, 2.0f); },
         "Scheduling float key for DSP clock in the past"},
    };
    // Puts clock 99 one step into the past for the last case.
    m_Graph->SetDSPClock(100);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScriptBlock block = m_Script->CreateCommandBlock();
        c.record(block);
        block.SetParameter(live, m_Counting.get(), 0, 3.0f, 0); // the next command still applies
        block.Complete();
        LogCapture log;
        m_Graph->ApplyCommands();
        // Comparing the whole list also fails on a second message, so the SetParameter that
        // follows the bad command must apply without logging.
        EXPECT_EQ(LogMessages(log), std::vector<std::string>{c.message});
        EXPECT_EQ(NativeNode(live).parameters[0].value, DSPValue::Scalar(3.0f));
        // Puts the value back to 1.0. Otherwise the 3.0 left by one case would let the next one
        // pass even if its SetParameter had been lost.
        const ScriptBlock reset = m_Script->CreateCommandBlock();
        reset.SetParameter(live, m_Counting.get(), 0, 1.0f, 0);
        reset.Complete();
        m_Graph->ApplyCommands();
    }
}

TEST_F(DSPCommandBlockScript, AFinishedBlockADisposedGraphANodeOfAnotherGraphAndAnotherThreadAreRefusedAtOnce)
{
    const std::string finished =
        "The DSPCommandBlock is invalid. It has either been completed, been cancelled or was never created.";
    const ScriptBlock completed = m_Script->CreateCommandBlock();
    // The node's block is completed but not applied until the end of the test, so the refusals
    // below happen while the node is still only a handle.
    const ScriptNode node = AddCountingNode(completed);
    completed.Complete();
    const ScriptBlock cancelled = m_Script->CreateCommandBlock();
    cancelled.Cancel();
    ScriptRuntime::Ref<ScriptGraph> other = ScriptGraph::Create();
    // Both blocks are created while their graphs are alive. Only the first graph is then disposed,
    // so one block tests a dead graph and the other a live graph given a foreign node.
    const ScriptBlock ofDisposed = other->CreateCommandBlock();
    ScriptRuntime::Ref<ScriptGraph> another = ScriptGraph::Create();
    const ScriptBlock ofAnother = another->CreateCommandBlock();
    other->Dispose();
    const ScriptBlock open = m_Script->CreateCommandBlock();
    const uint32_t goneId = AudioSampleProvider::Create(2, 48000);
    ScriptRuntime::Ref<ScriptProvider> goneProvider = ScriptProvider::Create(goneId, nullptr);
    // The script object stays alive while its ID is taken out of the registry, which gives a
    // provider that is not null but can no longer be found.
    ASSERT_TRUE(AudioSampleProvider::Unregister(goneId));

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* className;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"completed, Connect", [&] { completed.Connect(node, 0, m_RootNode, 0); }, "ArgumentException", finished},
        {"completed, Complete", [&] { completed.Complete(); }, "ArgumentException", finished},
        {"cancelled, DestroyNode", [&] { cancelled.DestroyNode(node); }, "ArgumentException", finished},
        {"cancelled, Cancel", [&] { cancelled.Cancel(); }, "ArgumentException", finished},
        {"disposed graph, RequestClear", [&] { ofDisposed.RequestClear(); }, "ArgumentException",
         "The DSPGraph is invalid. It has either been disposed or was never created."},
        {"disposed graph, CreateCommandBlock", [&] { other->CreateCommandBlock(); }, "ArgumentException",
         "The DSPGraph is invalid. It has either been disposed or was never created."},
        {"node of another graph", [&] { ofAnother.DestroyNode(node); }, "ArgumentException",
         "The DSPNode does not belong to the DSPGraph of this DSPCommandBlock."},
        {"null job record", [&] { open.SetParameter(node, nullptr, 0, 1.0f, 0); }, "ArgumentException",
         "The job reflection data must not be null."},
        {"no provider of the ID", [&] { open.InsertSampleProvider(node, goneProvider, 0, 0); }, "ArgumentException",
         "No AudioSampleProvider has the ID " + std::to_string(goneId) + "."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScriptAPIFixtures::Raised raised = RaisedBy(c.call);
        EXPECT_EQ(raised.className, c.className);
        EXPECT_EQ(raised.message, c.message);
    }

    ScriptAPIFixtures::Raised fromWorker;
    // The exception has to be caught on the thread that raises it, so RaisedBy runs inside the
    // worker and only its result crosses over. The join comes before the result is read.
    std::thread worker([&] { fromWorker = RaisedBy([&] { open.DestroyNode(node); }); });
    worker.join();
    EXPECT_EQ(fromWorker.className, "InvalidOperationException");
    EXPECT_EQ(fromWorker.message, "A DSPCommandBlock can only be used from the main thread.");

    open.Complete(); // the refusals queued nothing
    LogCapture log;
    m_Graph->ApplyCommands();
    EXPECT_TRUE(log.GetEntries().empty());
    // Several refused calls asked for this very node to be destroyed, the worker's among them. Had
    // one been queued in the open block, the node would not be in place now.
    EXPECT_TRUE(Native(node.m_Handle).IsPlaced());
    ofAnother.Cancel();
    another->Dispose();
    goneProvider->Dispose();
}

TEST_F(DSPCommandBlockScript, ACancelledBlockAndOneLeftOpenWhenItsGraphGoesFreeWhatTheirCommandsMade)
{
    const uint32_t providerId = AudioSampleProvider::Create(2, 48000);
    AudioSampleProvider* provider = nullptr;
    // The test takes its own reference so that the provider stays alive and its count can be read
    // at any time. The Release at the end pairs with it.
    ASSERT_TRUE(AudioSampleProvider::Acquire(providerId, &provider));
    // The count is taken before the script object exists. One more is expected after a block with
    // a single SetSampleProvider, so that one belongs to the command and the script object adds
    // none.
    const int32_t references = provider->GetReferenceCount();
    ScriptRuntime::Ref<ScriptProvider> script = ScriptProvider::Create(providerId, nullptr);
    const ScriptRequest request = m_Script->CreateUpdateRequest(nullptr);

    // Every kind that owns something: a new node's job data, a connection's handle, update data and
    // a provider reference.
    UpdateStruct update{1.0f, 0};
    ScriptNode node{};
    ScriptConnection connection{};
    // Writes the new handles to the outer variables so that they can be examined after the block
    // has been cancelled.
    const auto fill = [&](const ScriptBlock& block)
    {
        node = AddCountingNode(block, {{{0, 0}, 1.0f}}, {{1, 2}});
        connection = block.Connect(node, 0, m_RootNode, 0);
        block.UpdateJob(node, m_Counting.get(), m_Update.get(), &update, request);
        block.SetSampleProvider(node, script, 0, 1);
    };
    const ScriptBlock cancelled = m_Script->CreateCommandBlock();
    fill(cancelled);
    EXPECT_EQ(provider->GetReferenceCount(), references + 1);
    cancelled.Cancel();
    EXPECT_EQ(provider->GetReferenceCount(), references);
    EXPECT_FALSE(Native(node.m_Handle).IsValid()) << "the handles it issued name nothing";
    EXPECT_FALSE(Native(connection.m_Handle).IsValid());
    // Both sides are run once after the cancel, so anything the block had left behind would show
    // up as a live node, a finished request or a disposal.
    m_Graph->ApplyCommands();
    m_Script->Update();
    size_t live = 0;
    for (const DSPNode& entry : m_Graph->GetNodes())
        live += entry.IsLive() ? 1 : 0;
    EXPECT_EQ(live, 1u) << "only the root";
    // The update was thrown away with the block and never ran, so the request is neither completed
    // nor lost, and the test still has to dispose it.
    EXPECT_EQ(m_Script->GetUpdateRequestState(request), ScriptRequestState::Pending);
    EXPECT_EQ(s_Disposals, 0) << "a job never created is never disposed";

    ScriptRuntime::Ref<ScriptGraph> other = ScriptGraph::Create();
    const ScriptBlock open = other->CreateCommandBlock();
    CountingJob job{0};
    ScriptNodeJob description{};
    description.m_JobReflectionData = m_Counting.get();
    description.m_JobData = &job;
    // Two nodes are left in the open block, one bare and one with a provider, and neither Complete
    // nor Cancel follows. Disposing the graph is then the only thing that can release the job data
    // and the provider reference.
    open.CreateNode(description);
    open.SetSampleProvider(open.CreateNode(description), script, 0, 0);
    other->Dispose(); // leak detection sees what the block held
    EXPECT_EQ(provider->GetReferenceCount(), references);

    m_Script->DisposeUpdateRequest(request);
    AudioSampleProvider::Release(provider);
    script->Dispose();
}
} // namespace

// The kit's fixture inside a script graph's test: the kit's mixer is the graph's mixing side.
struct KitMixer : AudioKitTests::KitFixture
{
    // The kit's fixture is a test class with a pure virtual body, so an empty one is needed to
    // create it as a plain local object. The test framework does not run this object, which is why
    // the test calls SetUp and TearDown itself.
    void TestBody() override {}
    using KitFixture::Left;
    using KitFixture::m_Capture;
    using KitFixture::m_System;
    using KitFixture::SetUp;
    using KitFixture::Start;
    using KitFixture::TearDown;
};

TEST_F(DSPCommandBlockScript, TheKitsMixerAppliesACompletedScriptBlockBeforeItsNextBlock)
{
    KitMixer kit;
    kit.SetUp();
    kit.Start(256);
    // The records are declared before the output and outlive the graph nodes made from them, since
    // nodes keep only a raw pointer.
    auto sineRecord = MakeAudioJobRecord(RunSine, sizeof(SineJob));
    auto gainRecord = MakeAudioJobRecord(RunGain, sizeof(GainJob));
    AudioKit::ChannelGroup* master = nullptr;
    ASSERT_EQ(AudioKit::kResultOk, kit.m_System->getMasterChannelGroup(&master));
    DSPGraphOutput output(m_Graph, nullptr);
    ASSERT_TRUE(output.Attach(kit.m_System, master));

    SineJob sine{};
    GainJob gain{};
    const std::vector<DSPParameterDescription> gainParameters{{{0, 0}, 0.5f}};
    ScriptNodeJob sineJob{};
    sineJob.m_JobReflectionData = sineRecord.get();
    sineJob.m_JobData = &sine;
    ScriptNodeJob gainJob{};
    gainJob.m_JobReflectionData = gainRecord.get();
    gainJob.m_JobData = &gain;
    gainJob.m_ParameterDescriptions = const_cast<DSPParameterDescription*>(gainParameters.data());
    gainJob.m_ParameterCount = 1;
    const ScriptBlock block = m_Script->CreateCommandBlock();
    // The signal path is the sine node, then the gain node with its parameter at 0.5, then the
    // root. Only the last connection is kept by handle, because its attenuation is changed later.
    const ScriptNode sineNode = block.CreateNode(sineJob);
    block.AddOutputPort(sineNode, 2, 0);
    const ScriptNode gainNode = block.CreateNode(gainJob);
    block.AddInputPort(gainNode, 2, 0);
    block.AddOutputPort(gainNode, 2, 0);
    block.Connect(sineNode, 0, gainNode, 0);
    const ScriptConnection toRoot = block.Connect(gainNode, 0, m_RootNode, 0);
    block.Complete();

    // Nothing here calls ApplyCommands: mixing one block has to pick up the completed commands
    // first, or the captured samples would not carry the sine.
    ASSERT_EQ(AudioKit::kResultOk, kit.m_System->mixBlocks(1));
    std::vector<float> heard = kit.Left();
    ASSERT_EQ(heard.size(), 256u);
    EXPECT_EQ(heard[1], 0.5f);
    EXPECT_EQ(heard[3], -0.5f);

    const ScriptBlock quieter = m_Script->CreateCommandBlock();
    // The attenuation applies at once over length 0, so the next block is quieter from its first
    // samples on: 0.5 becomes 0.25 and -0.5 becomes -0.25.
    quieter.SetAttenuation(toRoot, Lanes(0.5f, 0.5f, 0.5f, 0.5f), 0);
    quieter.Complete();
    ASSERT_EQ(AudioKit::kResultOk, kit.m_System->mixBlocks(1));
    heard = kit.Left();
    // The capture keeps growing, 256 samples a block, so the second block starts at index 256.
    ASSERT_EQ(heard.size(), 512u);
    EXPECT_EQ(heard[256 + 1], 0.25f);
    EXPECT_EQ(heard[256 + 3], -0.25f);
    // From here on the kit no longer mixes this graph, and the test takes over the mixing side by
    // calling ApplyCommands itself. The output is detached while the kit's system still exists.
    output.Detach();

    const ScriptBlock down = m_Script->CreateCommandBlock();
    down.DestroyNode(sineNode);
    down.DestroyNode(gainNode);
    down.Complete();
    m_Graph->ApplyCommands();
    // Node jobs are disposed in the main thread's update, so this call comes after the destroy
    // commands are applied and while both job records are still alive.
    m_Script->Update();
    kit.TearDown();
}
} // namespace DSPGraphScriptTests
