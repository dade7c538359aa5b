#pragma once
// Graphs made by script code: the fixture's graph is a script DSPGraph whose native graph the test
// drives as the mixing side (under a script manager with the audio image, so that script exceptions
// are logged as in the player), and a node job that posts its event numbers while it is mixed. The
// binary's environment starts the object model and the script runtime with the core and audio
// images and every binding.
#include "Modules/DSPGraph/Tests/DSPGraphTestSupport.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Audio/DSPGraph.h"

namespace DSPGraphScriptTests
{
using ScriptGraph = QuarnEngine::Experimental::Audio::DSPGraph;
using ScriptNode = QuarnEngine::Experimental::Audio::DSPNode;
using ScriptRequest = QuarnEngine::Experimental::Audio::DSPNodeUpdateRequest;
using ScriptRequestState = QuarnEngine::Experimental::Audio::DSPNodeUpdateRequestState;
using NumberHandler = System::Action<ScriptNode, int32_t>;

// Posts perMix events under key each time it is mixed, numbered from next on.
struct PostingJob
{
    DSPGraph* graph;
    HandleSlot* slot;
    int32_t version;
    int64_t key;
    int32_t next;
    int32_t perMix;
};
void RunPosting(void* job, void* additional, void*, void*, int32_t);

class DSPGraphScriptFixture : public ScriptAPIFixtures::ScriptAPIFixture, public DSPGraphBuilder
{
public:
    DSPGraphScriptFixture() : ScriptAPIFixture({"QuarnEngine.AudioModule.dll"}) {}
    void SetUp() override;
    void TearDown() override;

    // A node of the posting job, connected to the root.
    DSPHandle CreatePostingNode(int64_t key, int32_t perMix);
    void MixOnce();
    static ::DSPHandle Native(const QuarnEngine::Experimental::Audio::DSPHandle& handle);

    ScriptRuntime::Ref<ScriptGraph> m_Script;
    std::unique_ptr<JobReflectionData> m_PostingRecord;
};
} // namespace DSPGraphScriptTests
