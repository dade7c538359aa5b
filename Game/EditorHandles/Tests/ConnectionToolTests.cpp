// The connection tool: portals relinked into two pairs, switch-driven objects moved onto a switch's
// channel (one list, or both for a switch with bothLists), connections that stay open for a target of
// the wrong kind, disconnection, the ways a connection is cancelled, the states and modes in which the
// tool acts, the elements that can start one, and the pointer followed while connecting.
#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/EditorHandles/Tests/ConnectionScene.h"
#include "Game/Highlights/HighlightElementHolder.h"
#include "Game/LevelLoading/LevelContainer.h"
#include "Runtime/Input/InputManager.h"

#include <vector>

namespace GameTests
{
using Brenvik::ConnectionTool;
using Brenvik::EditorMode;
using Brenvik::IHighlightElement;
using Brenvik::LevelState;
using Brenvik::SwitchHighlight;
using Brenvik::SwitchTargetHighlight;

namespace
{
class ConnectionToolTest : public ConnectionScene
{
public:
    void SetUp() override
    {
        ConnectionScene::SetUp();
        MakeConnectionScene();
        m_Container = m_Tools->AddComponent<Brenvik::LevelContainer>();
        Ref<QuarnEngine::GameObject> holderObject = Make(ConnectionTool::kSourceHolderName);
        m_Holder = holderObject->AddComponent<Brenvik::HighlightElementHolder>();
        m_Tool = Make("Connection Tool", holderObject)->AddComponent<ConnectionTool>();
        Settle();
        m_Tool->add_ConnectStarted(Brenvik::ConnectionSourceHandler::FromLambda(
            [this](Ref<IHighlightElement> source) { m_Started.push_back(source.GetObject()); }));
        m_Tool->add_ConnectEnded(System::Action<>::FromLambda([this] { ++m_Ended; }));
    }
    void TearDown() override
    {
        m_Tool = nullptr;
        m_Holder = nullptr;
        m_Container = nullptr;
        ConnectionScene::TearDown();
    }
    bool Connecting() { return m_Interaction->get_Mode() == EditorMode::Connecting; }
    void Connect(const Ref<IHighlightElement>& source, const Ref<IHighlightElement>& target)
    {
        m_Tool->BeginConnect(source);
        m_Tool->CompleteConnect(target);
    }
    static std::pair<int32_t, int32_t> Sides(const Ref<SwitchTargetHighlight>& target)
    {
        return {target->linked->onChannel, target->linked->offChannel};
    }

    Ref<Brenvik::LevelContainer> m_Container;
    Ref<Brenvik::HighlightElementHolder> m_Holder;
    Ref<ConnectionTool> m_Tool;
    std::vector<System::Object*> m_Started;
    int32_t m_Ended = 0;
};
} // namespace

TEST_F(ConnectionToolTest, ConnectingTwoPortalsPairsThemAndTheirFormerPartners)
{
    // Pair 1 first: a new portal starts in pair 0, taking the second place of a full pair 0.
    Ref<Brenvik::PairHighlight> b = MakePortal(1, 3.0f);
    Ref<Brenvik::PairHighlight> b2 = MakePortal(1, 4.0f);
    Ref<Brenvik::PairHighlight> a = MakePortal(0, 1.0f);
    Ref<Brenvik::PairHighlight> a2 = MakePortal(0, 2.0f);
    Connect(a, b);
    EXPECT_EQ(m_Pairs->FindPartner(a->linked).Get(), b->linked.Get());
    EXPECT_EQ(m_Pairs->FindPartner(a2->linked).Get(), b2->linked.Get());
    EXPECT_FALSE(Connecting());
    EXPECT_FALSE(m_Holder->get_Held());
    EXPECT_EQ(m_Started, (std::vector<System::Object*>{a.Get()}));
    EXPECT_EQ(m_Ended, 1);
}

TEST_F(ConnectionToolTest, ASwitchTargetMovesToTheSwitchsChannelOnTheListsTheKindsDecide)
{
    struct Case
    {
        const char* name;
        bool listensToOn;
        bool oldBothLists; // the switch it listens to first (on its on list, or both for bothLists)
        bool newBothLists;
        bool fromSwitch; // the connection starts at the switch
        bool onNew, offNew, offOld;
    };
    const Case cases[] = {
        {"on side to a plain switch", true, false, false, false, true, false, true},
        {"the same, started at the switch", true, false, false, true, true, false, true},
        {"to a switch with both lists", true, false, true, false, true, true, false},
        {"off side to a switch with both lists", false, false, true, true, true, true, false},
        {"from a both-lists switch to a plain one", true, true, false, false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<SwitchHighlight> oldSwitch = MakeSwitch(c.oldBothLists);
        Ref<SwitchHighlight> offSwitch = MakeSwitch();
        Ref<SwitchHighlight> newSwitch = MakeSwitch(c.newBothLists);
        Ref<SwitchTargetHighlight> target = MakeTarget(c.listensToOn);
        target->linked->Subscribe(ChannelOf(oldSwitch), true, c.oldBothLists);
        if (!c.oldBothLists)
            target->linked->Subscribe(ChannelOf(offSwitch), false, true);
        const int32_t oldOff = target->linked->offChannel;
        if (c.fromSwitch)
            Connect(newSwitch, target);
        else
            Connect(target, newSwitch);
        EXPECT_FALSE(Connecting());
        EXPECT_EQ(target->linked->onChannel, c.onNew ? ChannelOf(newSwitch) : -1);
        EXPECT_EQ(target->linked->offChannel, c.offNew ? ChannelOf(newSwitch) : c.offOld ? oldOff : -1);
        EXPECT_EQ(Listeners(ChannelOf(oldSwitch)).first.size(), 0u) << "the old on side is left";
        const auto now = Listeners(ChannelOf(newSwitch));
        EXPECT_EQ(now.first.size(), c.onNew ? 1u : 0u);
        EXPECT_EQ(now.second.size(), c.offNew ? 1u : 0u);
    }
}

TEST_F(ConnectionToolTest, ATargetOfTheWrongKindConnectsNothingAndKeepsTheConnectionOpen)
{
    Ref<SwitchTargetHighlight> target = MakeTarget();
    Ref<SwitchTargetHighlight> other = MakeTarget();
    Ref<Brenvik::PairHighlight> portal = MakePortal(4, 1.0f);
    Ref<SwitchHighlight> s = MakeSwitch();
    m_Tool->BeginConnect(target);
    for (const Ref<IHighlightElement>& wrong : {Ref<IHighlightElement>(portal), Ref<IHighlightElement>(other), Ref<IHighlightElement>()})
    {
        m_Tool->CompleteConnect(wrong);
        EXPECT_TRUE(Connecting());
    }
    EXPECT_EQ(Sides(target), (std::pair{-1, -1}));
    EXPECT_EQ(Sides(other), (std::pair{-1, -1}));
    EXPECT_EQ(m_Ended, 0);
    m_Tool->CompleteConnect(s);
    EXPECT_EQ(Sides(target), (std::pair{ChannelOf(s), -1}));
    EXPECT_EQ(m_Ended, 1);
    for (int32_t i = 0; i < m_Switches->channels->Count(); ++i)
        EXPECT_NE((*m_Switches->channels)[i]->id, -1) << "a side without a channel is not left";
}

TEST_F(ConnectionToolTest, ASecondBeginConnectChangesNothingAndTheTargetsAreHiddenWhileConnecting)
{
    Ref<QuarnEngine::GameObject> root = Make("content");
    Ref<SwitchHighlight> s = MakeSwitch();
    Ref<SwitchTargetHighlight> target = MakeTarget();
    Ref<SwitchTargetHighlight> elsewhere = MakeTarget();
    target->linked->Subscribe(ChannelOf(s), true, false);
    s->get_transform()->SetParent(root->get_transform());
    m_Container->set_ContentRoot(root);
    Settle();
    EXPECT_EQ(Objects(m_Tool->GetTargets()), (std::vector<System::Object*>{s.Get(), target.Get()}))
        << "the elements under the root, then their relations";
    m_Tool->BeginConnect(s);
    m_Tool->BeginConnect(elsewhere);
    EXPECT_EQ(m_Started, (std::vector<System::Object*>{s.Get()}));
    EXPECT_EQ(m_Holder->get_Held().GetObject(), s.Get());
    EXPECT_EQ(m_Tool->GetTargets()->Count(), 0);
    m_Tool->EndConnect();
    EXPECT_EQ(m_Tool->GetTargets()->Count(), 2);
    m_Container->set_ContentRoot(nullptr);
    Settle();
    EXPECT_EQ(m_Tool->GetTargets()->Count(), 0);
}

TEST_F(ConnectionToolTest, DisconnectTakesTheObjectOffTheListsItsSwitchConnected)
{
    struct Case
    {
        bool listensToOn;
        bool bothLists;
        std::pair<size_t, size_t> left; // on- and off-listeners left on the channel
    };
    for (const Case& c : {Case{true, false, {0, 1}}, Case{false, false, {1, 0}}, Case{true, true, {0, 0}}})
    {
        SCOPED_TRACE(testing::Message() << "listensToOn=" << c.listensToOn << " bothLists=" << c.bothLists);
        Ref<SwitchHighlight> s = MakeSwitch(c.bothLists);
        Ref<SwitchTargetHighlight> target = MakeTarget(c.listensToOn);
        target->linked->Subscribe(ChannelOf(s), true, true);
        m_Tool->Disconnect(target);
        const auto left = Listeners(ChannelOf(s));
        EXPECT_EQ(std::pair(left.first.size(), left.second.size()), c.left);
        EXPECT_EQ(Sides(target).first, c.left.first == 0 ? -1 : ChannelOf(s));
        EXPECT_EQ(Sides(target).second, c.left.second == 0 ? -1 : ChannelOf(s));
    }
}

TEST_F(ConnectionToolTest, DisconnectingAnElementWithoutRelationsOrOfAnotherKindChangesNothing)
{
    Ref<SwitchHighlight> s = MakeSwitch();
    Ref<SwitchTargetHighlight> offListener = MakeTarget(false);
    Ref<SwitchTargetHighlight> onListener = MakeTarget(true);
    offListener->linked->Subscribe(ChannelOf(s), true, false); // on the list its element does not listen on
    onListener->linked->Subscribe(ChannelOf(s), true, false);
    m_Tool->Disconnect(offListener);
    m_Tool->Disconnect(s);
    m_Tool->Disconnect(nullptr);
    EXPECT_EQ(Listeners(ChannelOf(s)).first.size(), 2u);
    EXPECT_EQ(Sides(offListener), (std::pair{ChannelOf(s), -1}));
}

TEST_F(ConnectionToolTest, TheCancelCommandGestureNineAndTapOneEndAnOpenConnection)
{
    Ref<SwitchHighlight> s = MakeSwitch();
    struct Case
    {
        const char* name;
        std::function<void()> act;
        bool ends;
    };
    const Case cases[] = {
        {"cancel command", [this] { m_Editor->RequestCancel(); }, true},
        {"gesture 9", [this] { m_Pointer->GestureEvent->Invoke(nullptr, Brenvik::EditorPointerInput::kCancelGesture, false); }, true},
        {"gesture 9 flagged", [this] { m_Pointer->GestureEvent->Invoke(nullptr, Brenvik::EditorPointerInput::kCancelGesture, true); }, false},
        {"gesture 8", [this] { m_Pointer->GestureEvent->Invoke(nullptr, Brenvik::EditorPointerInput::kDropGesture, false); }, false},
        {"tap 1", [this] { m_Pointer->TapEvent->Invoke(1); }, true},
        {"tap 0", [this] { m_Pointer->TapEvent->Invoke(0); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Tool->EndConnect();
        m_Ended = 0;
        m_Tool->BeginConnect(s);
        ASSERT_TRUE(Connecting());
        c.act();
        EXPECT_EQ(Connecting(), !c.ends);
        EXPECT_EQ(m_Ended, c.ends ? 1 : 0);
    }
    m_Tool->EndConnect();
    m_Ended = 0;
    m_Editor->RequestCancel();
    EXPECT_EQ(m_Ended, 0) << "nothing to cancel";
}

TEST_F(ConnectionToolTest, NothingHappensOutsideTheEditingStateOrTheObjectMode)
{
    Ref<SwitchHighlight> s = MakeSwitch();
    Ref<SwitchTargetHighlight> target = MakeTarget();
    SetState(LevelState::kAltBuilding);
    m_Tool->BeginConnect(s);
    EXPECT_FALSE(Connecting());
    SetState(LevelState::kStopped);
    m_Editor->set_Mode(Brenvik::EditorToolMode::Terrain);
    m_Tool->BeginConnect(s);
    EXPECT_FALSE(Connecting());
    m_Editor->set_Mode(Brenvik::EditorToolMode::Objects);
    m_Tool->BeginConnect(s);
    ASSERT_TRUE(Connecting());
    m_States->ChangeState(LevelState::kAltBuilding, false);
    m_Interaction->SetMode(EditorMode::Connecting);
    m_Tool->CompleteConnect(target);
    EXPECT_EQ(Sides(target), (std::pair{-1, -1}));
    EXPECT_TRUE(m_Started.size() == 1);
}

TEST_F(ConnectionToolTest, ThePointerIsFollowedEveryFrameOnlyWhileConnecting)
{
    Ref<SwitchHighlight> s = MakeSwitch();
    std::vector<QuarnEngine::Vector2> moves;
    m_Tool->add_PointerMoved(Brenvik::ConnectionPointerHandler::FromLambda([&moves](QuarnEngine::Vector2 at) { moves.push_back(at); }));
    GetInputManager().SetMousePosition(Vector2f(30.0f, 40.0f));
    RunFrame();
    EXPECT_TRUE(moves.empty());
    m_Tool->BeginConnect(s);
    RunFrame();
    GetInputManager().SetMousePosition(Vector2f(50.0f, 60.0f));
    RunFrame();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1], (QuarnEngine::Vector2{50.0f, 60.0f}));
    EXPECT_EQ(m_Tool->get_PointerPosition(), (QuarnEngine::Vector2{50.0f, 60.0f}));
}

TEST_F(ConnectionToolTest, TheCountQueriesReadTheHighlightRegistry)
{
    EXPECT_FALSE(m_Tool->HasAnyOfKind());
    Ref<SwitchHighlight> first = MakeSwitch();
    for (int32_t i = 0; i < 2; ++i)
        MakeSwitch();
    EXPECT_FALSE(m_Tool->HasMoreThanThree(first)) << "three";
    MakeSwitch();
    EXPECT_TRUE(m_Tool->HasMoreThanThree(first));
    MakePortal(5, 1.0f);
    EXPECT_TRUE(m_Tool->HasAnyOfKind());
}
} // namespace GameTests
