// The manager as a server: members join its tables with their handles and leave them in any order,
// the frame passes visit what is in the tables by kind, and the parts' callbacks run at the kit
// system's stages in the order they were added.
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"
#include "Modules/Audio/Tests/AudioTestSupport.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace AudioTests
{
namespace
{
// A member that writes every hook it hears, with its name, into the test's record.
class RecordingMember final : public AudioMember
{
public:
    RecordingMember(const char* name, std::vector<std::string>& calls) : m_Name(name), m_Calls(calls) {}
    void OnAudioUpdate() override { m_Calls.push_back(m_Name + " update"); }
    void OnAudioFixedUpdate() override { m_Calls.push_back(m_Name + " fixed"); }
    void OnAudioPauseChanged() override { m_Calls.push_back(m_Name + " pause"); }
    AudioMember::Handle handle{this};

private:
    std::string m_Name;
    std::vector<std::string>& m_Calls;
};

struct Entry
{
    const char* name;
    AudioMemberKind kind;
};
constexpr std::array<Entry, 3> kEntries = {{{"listener", AudioMemberKind::Listener},
                                            {"source", AudioMemberKind::Source},
                                            {"filter", AudioMemberKind::Filter}}};

// What a fixed step and a pause change visit of the members still registered: listeners before
// sources; filters are in no frame pass.
std::vector<std::string> ExpectedVisits(const std::array<bool, 3>& registered)
{
    std::vector<std::string> calls;
    if (registered[0])
        calls.push_back("listener fixed");
    if (registered[1])
        calls.push_back("source fixed");
    if (registered[1])
        calls.insert(calls.end(), {"source pause", "source pause"});
    return calls;
}

// Two callbacks per stage, each writing the stage's name (the second with " later").
std::vector<std::string> s_Stages;
constexpr const char* kStageNames[] = {"started", "shutdown", "released", "restarted", "destroying"};
template <AudioKitStage Stage> void RecordStage(AudioManager&)
{
    s_Stages.push_back(kStageNames[static_cast<size_t>(Stage)]);
}
template <AudioKitStage Stage> void RecordLater(AudioManager&)
{
    s_Stages.push_back(std::string(kStageNames[static_cast<size_t>(Stage)]) + " later");
}
template <AudioKitStage Stage> void AddRecorders(AudioManager& manager)
{
    manager.AddKitCallback(Stage, &RecordStage<Stage>);
    manager.AddKitCallback(Stage, &RecordLater<Stage>);
}
} // namespace

TEST_F(AudioManagerTest, ASourceAListenerAndAFilterLeaveTheServersTablesInAnyOrder)
{
    // Every order of removal, each once by unregistering and once by the member going away.
    std::array<int, 3> order = {0, 1, 2};
    int cases = 0;
    do
    {
        for (const bool destroy : {false, true})
        {
            SCOPED_TRACE(std::string(destroy ? "destroyed: " : "unregistered: ") + kEntries[order[0]].name + ", " +
                         kEntries[order[1]].name + ", " + kEntries[order[2]].name);
            AudioManager& manager = StartManager();
            ASSERT_NE(manager.GetFMODSystem(), nullptr);
            std::vector<std::string> calls;
            std::array<std::unique_ptr<RecordingMember>, 3> members;
            std::array<bool, 3> registered = {true, true, true};
            // Registered filter first and listener last: the passes follow the kinds, not the order of joining.
            for (int i = 2; i >= 0; --i)
            {
                members[i] = std::make_unique<RecordingMember>(kEntries[i].name, calls);
                manager.Register(kEntries[i].kind, members[i]->handle);
            }
            for (const Entry& entry : kEntries)
                EXPECT_EQ(manager.GetMembers(entry.kind).Count(), 1u) << entry.name;
            manager.Update();
            EXPECT_EQ(calls, (std::vector<std::string>{"listener update", "source update"}));

            for (const int removed : order)
            {
                if (destroy)
                    members[removed].reset();
                else
                    AudioManager::Unregister(members[removed]->handle);
                registered[removed] = false;
                for (size_t i = 0; i < kEntries.size(); ++i)
                    EXPECT_EQ(manager.GetMembers(kEntries[i].kind).Count(), registered[i] ? 1u : 0u) << kEntries[i].name;
                calls.clear();
                manager.FixedUpdate();
                manager.SetListenerPause(true);
                manager.SetListenerPause(false);
                EXPECT_EQ(calls, ExpectedVisits(registered)) << "after removing the " << kEntries[removed].name;
            }
            // A member unregistered twice, or after it left, changes nothing.
            for (std::unique_ptr<RecordingMember>& member : members)
                if (member != nullptr)
                    AudioManager::Unregister(member->handle);
            DestroyManager();
            ++cases;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(cases, 12);
}

TEST_F(AudioManagerTest, AHandleJoiningAgainMovesAndAListenerInFrontBecomesTheFirst)
{
    AudioManager& manager = StartManager();
    std::vector<std::string> calls;
    RecordingMember first("first", calls), second("second", calls);
    manager.Register(AudioMemberKind::Listener, first.handle);
    manager.Register(AudioMemberKind::Listener, second.handle, true);
    manager.Register(AudioMemberKind::Listener, second.handle, true);
    EXPECT_EQ(manager.GetMembers(AudioMemberKind::Listener).Count(), 2u) << "joining again moves, never doubles";
    EXPECT_EQ(manager.GetMembers(AudioMemberKind::Listener).Front()->GetData(), &second);
    manager.Register(AudioMemberKind::Listener, second.handle);
    EXPECT_EQ(manager.GetMembers(AudioMemberKind::Listener).Front()->GetData(), &first);
    manager.FixedUpdate();
    EXPECT_EQ(calls, (std::vector<std::string>{"first fixed", "second fixed"}));
}

TEST_F(AudioManagerTest, PartsCallbacksRunAtTheirStagesInTheOrderAdded)
{
    // What the manager does and the stages it passes, in order.
    struct Case
    {
        void (*run)(AudioManager&);
        bool destroy;
        std::vector<std::string> stages;
    };
    const Case cases[] = {
        {[](AudioManager& m) { m.ShutdownAudioSystem(); }, false, {"shutdown", "released"}},
        {[](AudioManager& m) { m.ResetAudioSystem(); }, false, {"shutdown", "released", "started", "restarted"}},
        {[](AudioManager&) {}, true, {"shutdown", "released", "destroying"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stages.back());
        AudioManager& manager = StartManager();
        ASSERT_NE(manager.GetFMODSystem(), nullptr);
        AddRecorders<AudioKitStage::Started>(manager);
        AddRecorders<AudioKitStage::Shutdown>(manager);
        AddRecorders<AudioKitStage::Released>(manager);
        AddRecorders<AudioKitStage::Restarted>(manager);
        AddRecorders<AudioKitStage::Destroying>(manager);
        s_Stages.clear();
        c.run(manager);
        if (c.destroy)
            DestroyManager();
        std::vector<std::string> expected;
        for (const std::string& stage : c.stages)
            expected.insert(expected.end(), {stage, stage + " later"});
        EXPECT_EQ(s_Stages, expected);
        DestroyManager();
    }
}

// Real members: a playing source and a listener, gone in either order, leave their tables and the
// next frame runs without them.
TEST_F(AudioSourceTest, APlayingSourceAndAListenerLeaveTheirTablesWhicheverGoesFirst)
{
    const std::vector<int16_t> samples(static_cast<size_t>(m_Block) * 8, 1000);
    AudioClip& clip = MakePCMClip("members.bank", samples);
    for (const bool sourceFirst : {true, false})
    {
        SCOPED_TRACE(sourceFirst ? "source first" : "listener first");
        AudioListener& listener = MakeListener();
        AudioSource& source = MakeSource(&clip);
        source.Play();
        Frame();
        ASSERT_EQ(m_Manager->GetMembers(AudioMemberKind::Listener).Count(), 1u);
        ASSERT_EQ(m_Manager->GetMembers(AudioMemberKind::Source).Count(), 1u);
        Object* gone[] = {&source.GetGameObject(), &listener.GetGameObject()};
        if (!sourceFirst)
            std::swap(gone[0], gone[1]);
        DestroyObjectHighLevel(gone[0]);
        Frame();
        DestroyObjectHighLevel(gone[1]);
        Frame();
        EXPECT_EQ(m_Manager->GetMembers(AudioMemberKind::Listener).Count(), 0u);
        EXPECT_EQ(m_Manager->GetMembers(AudioMemberKind::Source).Count(), 0u);
        EXPECT_EQ(m_Manager->GetMembers(AudioMemberKind::ScheduledSource).Count(), 0u);
    }
}
} // namespace AudioTests
