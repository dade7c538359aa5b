/*
 * Starts the script runtime once for the whole binary, then gives each test a script graph whose
 * native side it mixes by hand. Events posted by the job during a mix wait in the native graph
 * until the test calls Update on the script object. Script object and fixture name the same native
 * graph, so tear-down must destroy it through only one of them.
 */
#include "Modules/DSPGraph/Tests/DSPGraphScriptTestSupport.h"

#include "Generated/ScriptBindingRegistration.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "Startup/EngineStartup.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstring>

namespace DSPGraphScriptTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The object model comes first; if it fails, the assertion returns and the runtime is not
        // started.
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterAudioModuleScripts();
        RegisterAllBindings();
    }
};
// Registered during static initialisation, before the tests run. The test framework owns the
// object and deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

void RunPosting(void* data, void* additional, void*, void*, int32_t)
{
    // Calls with another selector must not post, or the numbering would move on outside a mix.
    if (static_cast<AudioJobCall*>(additional)->selector != AudioJobSelector::kExecuteNode)
        return;
    auto* job = static_cast<PostingJob*>(data);
    // The counter lives in the job data and carries on over mixes: with perMix 2 the first mix
    // posts 0 and 1, the second 2 and 3.
    for (int32_t i = 0; i < job->perMix; ++i, ++job->next)
        job->graph->PostNodeEvent(DSPHandle{job->slot, job->version}, job->key, &job->next, sizeof(job->next));
}

void DSPGraphScriptFixture::SetUp()
{
    ScriptAPIFixture::SetUp();
    m_Script = ScriptGraph::Create();
    OpenGraph(Native(m_Script->get_Handle()));
    m_PostingRecord = MakeAudioJobRecord(RunPosting, sizeof(PostingJob));
}

void DSPGraphScriptFixture::TearDown()
{
    // A slot of 0 means the test has disposed the graph already.
    if (m_Script != nullptr && m_Script->get_Handle().m_Slot != 0)
    {
        // The posting nodes go with the clear; their warning is not what the tests look at.
        LogCapture quiet;
        m_Script->Dispose();
    }
    // Cleared so that CloseGraph does not destroy the graph a second time; it still destroys the
    // factory.
    m_GraphHandle = DSPHandle{};
    CloseGraph();
    m_Script = nullptr;
    ScriptAPIFixture::TearDown();
}

DSPHandle DSPGraphScriptFixture::CreatePostingNode(int64_t key, int32_t perMix)
{
    // The handle is allocated before the node exists because the job data has to carry it.
    const DSPHandle node = m_Graph->AllocateHandle();
    PostingJob job{m_Graph, node.slot, node.version, key, 0, perMix};
    const DSPHandle block = m_Graph->BeginCommandBlock();
    m_Graph->AddCommand(
        block, DSPCommandKind::kCreateNode,
        CreateNodeCommand{node, m_PostingRecord.get(), NewAudioJobData(job), nullptr, 0, nullptr, 0, nullptr});
    m_Graph->AddCommand(block, DSPCommandKind::kAddPort, AddPortCommand{node, {2, 0}, 0});
    m_Graph->AddCommand(block, DSPCommandKind::kConnect, ConnectCommand{m_Graph->AllocateHandle(), node, 0, m_Root, 0});
    m_Graph->SubmitCommandBlock(block);
    m_Graph->ApplyCommands();
    return node;
}

void DSPGraphScriptFixture::MixOnce()
{
    std::vector<float> block(2 * 16);
    m_Graph->ApplyCommands();
    m_Graph->Mix(block.data(), 16, 2);
}

::DSPHandle DSPGraphScriptFixture::Native(const QuarnEngine::Experimental::Audio::DSPHandle& handle)
{
    ::DSPHandle native;
    static_assert(sizeof(native) == sizeof(handle));
    // A bytewise copy: the assertion checks the size only, so the fields of both types must also
    // keep the same order.
    std::memcpy(static_cast<void*>(&native), &handle, sizeof(native));
    return native;
}
} // namespace DSPGraphScriptTests
