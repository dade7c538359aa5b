// The audio side of playable graphs: the walk over audio playables (weights through other kinds,
// the callbacks only for audio playables, passthrough ports), and the kit shutdown releasing the
// channel groups of every audio output's playables (owned groups released, borrowed ones only let
// go, outputs without a source skipped), with the output's target reset and evaluate-on-seek flag.
#include "Modules/Audio/Public/AudioPlayables.h"
#include "Modules/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Director/Core/PlayableGraph.h"

#include <string>
#include <vector>

namespace AudioTests
{
namespace
{
// Keeps each kit system it is handed, so a test can check both how often a walk reached this
// playable and which system it brought.
class TestAudioPlayable final : public AudioPlayable
{
public:
    explicit TestAudioPlayable(PlayableGraph& graph) : AudioPlayable(graph) {}
    void OnKitSystem(AudioKit::System* system) override { m_KitSystems.push_back(system); }
    std::vector<AudioKit::System*> m_KitSystems;
};

// A copy of what the callback saw, since the visit itself is only lent to the callback. The list
// is shared by all tests here, so SetUp empties it, and a test that walks twice must clear it in
// between.
struct Visit
{
    std::string what;
    Playable* playable;
    Playable* audioParent;
    float weight;
    float weightSinceMixer;
    int mixed;
};
std::vector<Visit> s_Visits;

// Returns true on each call, so the walks here show the case in which no callback objects.
bool Record(const char* what, const AudioPlayableVisit& visit)
{
    s_Visits.push_back({what, visit.playable, visit.audioParent, visit.weight, visit.weightSinceMixer, visit.mixed});
    return true;
}
} // namespace

// Gives each test a graph of its own and destroys it before the base fixture goes down, so the
// playables and outputs in it are gone by then.
class AudioPlayablesTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        m_Graph = ResolvePlayableGraph(CreatePlayableGraph("audio"));
        s_Visits.clear();
    }
    void TearDown() override
    {
        DestroyPlayableGraph(m_Graph->GetHandle());
        AudioManagerTest::TearDown();
    }
    // Hands the new playable to the graph; the cast back relies on AddPlayable returning the very
    // object it was given. The allocation is labelled with the director's memory label, like the
    // graph's other objects would expect from their owner.
    TestAudioPlayable* Audio() { return static_cast<TestAudioPlayable*>(m_Graph->AddPlayable(QUARN_NEW_ARGS(TestAudioPlayable, kMemDirector, *m_Graph))); }
    // The input count is set first because Connect addresses inputs by index. The inputs take the
    // list's order, which is also the order of the walk. A failed ASSERT leaves only this helper,
    // not the calling test, so the test would go on with a half-connected graph.
    void Feed(Playable* parent, std::initializer_list<std::pair<Playable*, float>> inputs)
    {
        parent->SetInputCount(static_cast<int32_t>(inputs.size()));
        int32_t index = 0;
        for (const auto& [child, weight] : inputs)
        {
            ASSERT_TRUE(m_Graph->Connect(child, 0, parent, index));
            parent->SetInputWeight(index++, weight);
        }
    }
    PlayableGraph* m_Graph = nullptr;
};

TEST_F(AudioPlayablesTest, AnotherKindBetweenTwoAudioPlayablesPassesItsWeightDownAndHearsNothing)
{
    TestAudioPlayable* root = Audio();
    Playable* between = m_Graph->CreatePlayable(kPlayableKindAny);
    TestAudioPlayable* below = Audio();
    TestAudioPlayable* direct = Audio();
    Feed(between, {{below, 0.4f}});
    Feed(root, {{between, 0.5f}, {direct, 1.0f}});

    AudioPlayableVisitor visitor;
    visitor.preVisit = [](const AudioPlayableVisit& visit) { return Record("pre", visit); };
    visitor.postVisit = [](const AudioPlayableVisit& visit) { return Record("post", visit); };
    // Only the playable is filled in; the other fields keep their defaults, and so the root's
    // visit shows a null audio parent.
    AudioPlayableVisit start;
    start.playable = root;
    EXPECT_TRUE(WalkAudioPlayables(visitor, start));

    // Three audio playables with a pre and a post visit each make six. The playable of the other
    // kind adds none.
    ASSERT_EQ(s_Visits.size(), 6u);
    // The walk is depth first: a post visit comes after those of everything below it, so the root
    // opens and closes the list.
    const std::vector<std::pair<std::string, Playable*>> order = {{"pre", root},   {"pre", below},   {"post", below},
                                                                  {"pre", direct}, {"post", direct}, {"post", root}};
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ(s_Visits[i].what, order[i].first) << i;
        EXPECT_EQ(s_Visits[i].playable, order[i].second) << i;
    }
    const Visit& b = s_Visits[1];
    EXPECT_EQ(b.audioParent, root) << "the nearest audio ancestor, over the other kind";
    // The weight of the silent kind in between is not lost: 0.5 into it times 0.4 out of it gives
    // 0.2 for the playable below.
    EXPECT_FLOAT_EQ(b.weight, 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(b.weightSinceMixer, 0.5f * 0.4f);
    EXPECT_EQ(b.mixed, 1) << "the root mixes two inputs";
    const Visit& d = s_Visits[3];
    EXPECT_FLOAT_EQ(d.weight, 1.0f) << "an audio parent's input weight replaces the product";
    EXPECT_EQ(d.audioParent, root);
    EXPECT_EQ(s_Visits[0].audioParent, nullptr);

    // A passthrough reached through no port within its inputs visits nothing below it.
    s_Visits.clear();
    // Mode 1 turns the root into a passthrough, and the start visit names no port. Only the root's
    // own pre and post visits remain.
    root->SetTraversalMode(1);
    WalkAudioPlayables(visitor, start);
    ASSERT_EQ(s_Visits.size(), 2u);
    EXPECT_EQ(s_Visits[0].playable, root);
    EXPECT_EQ(s_Visits[1].playable, root);
}

TEST_F(AudioPlayablesTest, TheKitShutdownReleasesOwnedGroupsLetsBorrowedOnesGoAndSkipsOutputsWithoutASource)
{
    AudioManager& manager = StartManager();
    AudioKit::System* kit = manager.GetFMODSystem();
    TestAudioPlayable* owner = Audio();
    TestAudioPlayable* borrower = Audio();
    Feed(owner, {{borrower, 1.0f}});
    // The kit writes the new group straight into the playable. The ownership flag set next is what
    // marks it for release; the borrower gets a group but leaves its flag unset.
    ASSERT_EQ(kit->createChannelGroup("owned", &owner->m_ChannelGroup), AudioKit::kResultOk);
    owner->m_OwnsChannelGroup = true;
    // A second pointer to the group is kept here because the borrower's own is cleared, and the
    // test must still be able to release it.
    AudioKit::ChannelGroup* borrowed = nullptr;
    ASSERT_EQ(kit->createChannelGroup("borrowed", &borrowed), AudioKit::kResultOk);
    borrower->m_ChannelGroup = borrowed;

    AudioPlayableOutput* played = AudioPlayableOutput::Create(*m_Graph);
    AudioPlayableOutput* empty = AudioPlayableOutput::Create(*m_Graph);
    ASSERT_TRUE(played->SetSourcePlayable(owner));
    EXPECT_EQ(manager.GetMembers(AudioMemberKind::PlayableOutput).Count(), 2u);
    // Both flags are cleared so that a later true can only come from the release, and the output
    // without a source can show that it was left alone.
    played->ClearRebuildRequired();
    empty->ClearRebuildRequired();
    played->SetEvaluateOnSeek(true);
    EXPECT_TRUE(played->GetEvaluateOnSeek());

    // The borrowed group is still alive after the shutdown's walk: release it before the kit closes.
    static_cast<AudioPlayableOutput*>(manager.GetMembers(AudioMemberKind::PlayableOutput).Front()->GetData())->ReleaseKitResources();
    // These checks expect the front member to be the output with the source, the first one
    // created; the release went through that member.
    EXPECT_EQ(owner->m_ChannelGroup, nullptr);
    EXPECT_FALSE(owner->m_OwnsChannelGroup);
    EXPECT_EQ(borrower->m_ChannelGroup, nullptr) << "only the pointer is cleared";
    // The kit accepting this release shows that the group was still alive, so the walk had not
    // released what it did not own.
    EXPECT_EQ(borrowed->release(), AudioKit::kResultOk);
    // Both playables heard of the same system exactly once, the borrower through its connection
    // below the owner.
    EXPECT_EQ(owner->m_KitSystems, std::vector<AudioKit::System*>{kit});
    EXPECT_EQ(borrower->m_KitSystems, std::vector<AudioKit::System*>{kit});
    EXPECT_TRUE(played->GetRebuildRequired());
    EXPECT_FALSE(empty->GetRebuildRequired());

    manager.ShutdownAudioSystem();
    EXPECT_EQ(owner->m_KitSystems.size(), 2u) << "the shutdown walks the output again";
    EXPECT_FALSE(empty->GetRebuildRequired()) << "an output without a source is skipped";
    // The message after the check is built only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Messages().empty()) << Messages().front();

    // Cleared again because the release had set it; the true below then belongs to ResetTarget.
    played->ClearRebuildRequired();
    played->ResetTarget(0);
    EXPECT_EQ(played->GetTarget(), 0);
    EXPECT_TRUE(played->GetRebuildRequired());
}
} // namespace AudioTests
