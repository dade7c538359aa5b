// The game pad manager's rumble strengths and outputs, its broadcast and release of the current state,
// the development redirect of player 1's pad, and the inert providers.
#include "Libraries/AudioToolkit/Tests/InputLayerFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Settings/BuildSettings.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace AudioToolkitTests
{
using namespace OstrevanAudio;

class GamepadRumbleTest : public InputLayerFixture
{
public:
    // Value initialisation leaves the sticks, triggers and buttons at rest, so a test sets only
    // what it needs.
    static GamepadState Pad()
    {
        GamepadState state{};
        state.IsConnected = true;
        return state;
    }
    // One frame of the manager over the given players' records (the others keep theirs).
    Lines Step(std::initializer_list<std::pair<int32_t, GamepadState>> states)
    {
        // Current records move to previous before the new ones are written, because the manager
        // tells down, held and up apart by comparing the two. A player left out of the list keeps
        // the same record in both, so a pressed button then reads as held. Players count from 1,
        // the arrays from 0.
        Ref<GamepadStateProvider> provider = m_Gamepads->provider;
        for (int32_t i = 0; i < 4; ++i)
            provider->previous[i] = provider->current[i];
        for (const auto& [player, state] : states)
            provider->current[player - 1] = state;
        m_Gamepads->Update();
        return m_Listener->Take();
    }
    // Handed out as a plain object so that a test can ask by cast which concrete output was
    // chosen.
    Ref<System::Object> Rumble() const { return Ref<System::Object>(m_Gamepads->rumble.Get()); }
    struct Motors
    {
        float left;
        float right;
    };
    Motors MotorsOf(int32_t player) const { return {m_Gamepads->GetLeftMotor(player), m_Gamepads->GetRightMotor(player)}; }
};

TEST_F(GamepadRumbleTest, SetVibrationKeepsAStrengthForNegativeOrNaNAndIgnoresOtherPlayers)
{
    struct Case
    {
        const char* name;
        int32_t player;
        float left;
        float right;
        Motors two;
    };
    // The cases build on each other: each expected pair is player 2's strengths after that call
    // and those before it. Each motor is judged by itself, so the NaN case still sets left to 0
    // while right keeps 0.5.
    const Case cases[] = {
        {"both set", 2, 1.0f, 0.25f, {1.0f, 0.25f}},
        {"negative left kept", 2, -1.0f, 0.5f, {1.0f, 0.5f}},
        {"NaN right kept", 2, 0.0f, std::nanf(""), {0.0f, 0.5f}},
        {"player 5 ignored", 5, 1.0f, 1.0f, {0.0f, 0.5f}},
        {"player 0 ignored", 0, 1.0f, 1.0f, {0.0f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Gamepads->SetVibration(c.player, c.left, c.right);
        EXPECT_EQ(MotorsOf(2).left, c.two.left);
        EXPECT_EQ(MotorsOf(2).right, c.two.right);
    }
    // Reading a player outside 1 to 4 gives 0 and does not fail.
    EXPECT_EQ(m_Gamepads->GetLeftMotor(0), 0.0f);
    EXPECT_EQ(m_Gamepads->GetRightMotor(5), 0.0f);

    m_Settings->gamepadInputEnabled = false;
    m_Gamepads->SetVibration(2, 0.75f, 0.75f);
    EXPECT_EQ(MotorsOf(2).left, 0.0f) << "category off: nothing changes, the getters still report";
    EXPECT_EQ(MotorsOf(2).right, 0.5f);
    // With the category off the stop is ignored too, so 0.5 remains.
    m_Gamepads->StopAllVibration();
    EXPECT_EQ(MotorsOf(2).right, 0.5f);
}

TEST_F(GamepadRumbleTest, ListenerChangesAndDetachingStopTheRumble)
{
    m_Gamepads->SetVibration(1, 0.5f, 0.5f);
    m_GamepadHub->AddListener(ScriptRuntime::As<IGamepadListener>(Ref<System::Object>(m_Listener.Get()))); // held already: not bound again, yet the rumble stops
    EXPECT_EQ(MotorsOf(1).left, 0.0f);
    m_Gamepads->SetVibration(1, 0.5f, 0.5f);
    m_GamepadHub->ClearListeners();
    EXPECT_EQ(MotorsOf(1).right, 0.0f);

    int32_t gone = 0;
    m_Gamepads->Disconnected = PlayerHandler::FromLambda([&gone](int32_t player) { gone = player; });
    // The pad must be seen connected first, since the disconnect is raised on the change from
    // connected to not connected.
    Step({{2, Pad()}});
    m_Gamepads->SetVibration(2, 1.0f, 1.0f);
    Step({{2, GamepadState{}}});
    EXPECT_EQ(gone, 2);
    EXPECT_EQ(MotorsOf(2).left, 0.0f);
    EXPECT_EQ(MotorsOf(2).right, 0.0f);
}

TEST_F(GamepadRumbleTest, RumbleKindChoosesTheOutputThatReceivesEachConnectedPlayersStrengths)
{
    struct Case
    {
        int32_t kind;
        bool a;
        bool b;
    };
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{0, false, false}, Case{3, false, false}})
    {
        SCOPED_TRACE(c.kind);
        // Cleared so that an output found afterwards can only come from this initialisation.
        m_Gamepads->rumble = nullptr;
        m_Gamepads->rumbleKind = c.kind;
        m_Gamepads->OnInitialize();
        EXPECT_EQ(static_cast<bool>(ScriptRuntime::As<PlatformGamepadRumbleA>(Rumble())), c.a);
        EXPECT_EQ(static_cast<bool>(ScriptRuntime::As<PlatformGamepadRumbleB>(Rumble())), c.b);
    }
    m_Gamepads->rumbleKind = 1;
    m_Gamepads->OnInitialize();
    // The output chosen for kind 1 also casts to the recording type, which counts the commands and
    // keeps the strengths sent.
    Ref<RecordingGamepadRumble> output = ScriptRuntime::As<RecordingGamepadRumble>(Rumble());
    ASSERT_TRUE(output);
    m_Gamepads->SetVibration(3, 0.25f, 0.75f);
    Step({{3, Pad()}});
    Step({});
    // Two frames times one connected player gives 2; the second, empty step leaves pad 3
    // connected.
    EXPECT_EQ(output->commands, 2) << "every frame, connected players only";
    EXPECT_EQ(output->GetLeft(3), 0.25f);
    EXPECT_EQ(output->GetRight(3), 0.75f);
}

TEST_F(GamepadRumbleTest, BroadcastRaisesConnectedPlayersAnalogueStateAndReleaseAllReportsEveryReturn)
{
    GamepadState held = Pad();
    held.Sticks.Left = StickValue{0.3f, 0.0f};
    held.Triggers.Left = 0.5f;
    held.Buttons.Button2 = true;
    held.DPad.Up = held.DPad.Left = true;
    Step({{2, held}});
    // The second frame settles the pad as held, and the step empties the listener, so what follows
    // comes from the broadcast alone.
    Step({{2, held}});
    m_Gamepads->BroadcastState();
    // Controls at rest are reported as well, such as the right stick at 0,0, but no button or
    // single d-pad direction is. Left with up makes the vector -1,1.
    EXPECT_EQ(m_Listener->Take(), (Lines{"2 left stick 0.3,0", "2 right stick 0,0", "2 left trigger 0.5",
                                         "2 right trigger 0", "2 dpad -1,1"}));
    m_Gamepads->ReleaseAll();
    // Only what was away from rest is reported, so the right stick and right trigger stay silent.
    EXPECT_EQ(m_Listener->Take(), (Lines{"2 left stick 0,0", "2 dpad 0,0", "2 dpad left up", "2 dpad up up",
                                         "2 left trigger 0", "2 button2 up"}));
    EXPECT_TRUE(m_Gamepads->GetState(2).IsConnected) << "the connection is kept";
}

TEST_F(GamepadRumbleTest, RedirectDrivesTheTargetPlayerWithPlayerOnesPadAndSkipsTheTargetsOwn)
{
    // A development build: the redirect is read from the build settings' flag.
    BuildSettings* build = Object::Produce<BuildSettings>();
    build->Reset();
    build->isDebugBuild = true;
    SetManagerInContext(kBuildSettingsSlot, build);
    m_Gamepads->debugRedirect = true;
    // The target counts from 0, so 1 means player 2.
    m_Gamepads->debugTargetPlayer = 1;
    GamepadState one = Pad();
    one.Buttons.Button0 = true;
    GamepadState two = Pad();
    two.Buttons.Button1 = true;
    // Player 1's button0 arrives as player 2's, player 2's own button1 is skipped, and player 1
    // does not count as connected.
    EXPECT_EQ(Step({{1, one}, {2, two}}), (Lines{"2 button0 down"}));
    EXPECT_FALSE(m_Gamepads->connected[0]);
    EXPECT_TRUE(m_Gamepads->connected[1]);
    // Player 1's resting pad is compared with player 2's previous record, which holds button1,
    // hence button1 up and not button0 up.
    EXPECT_EQ(Step({{1, Pad()}, {2, two}}), (Lines{"2 button1 up"})) << "against player 2's own previous record";
    m_Gamepads->debugTargetPlayer = 7;
    EXPECT_EQ(Step({{1, one}}), (Lines{"1 button0 down", "2 button1 held"})) << "other targets mean player 1";

    build->isDebugBuild = false;
    m_Gamepads->debugTargetPlayer = 1;
    EXPECT_EQ(Step({{1, one}}), (Lines{"1 button0 held", "2 button1 held"})) << "a release build: no redirect";
    // The slot is emptied before the settings are destroyed, so the context never points at a dead
    // object.
    SetManagerInContext(kBuildSettingsSlot, nullptr);
    DestroySingleObject(build);
}

TEST_F(GamepadRumbleTest, PlatformProvidersAreNotAvailableAndOnlyKeepThePreviousRecords)
{
    Ref<GamepadStateProvider> providers[] = {m_Layer->AddComponent<PlatformGamepadStateProviderA>(),
                                             m_Layer->AddComponent<PlatformGamepadStateProviderB>(),
                                             m_Layer->AddComponent<PlatformGamepadStateProviderC>()};
    for (const Ref<GamepadStateProvider>& provider : providers)
    {
        EXPECT_FALSE(provider->IsAvailable());
        // The arguments are the record, the player and the frozen flag. Update then copies the
        // record to previous.
        provider->SetState(Pad(), 3, false);
        provider->Update();
        EXPECT_TRUE(provider->GetPreviousState(3).IsConnected);
        provider->SetState(GamepadState{}, 7, true);
        EXPECT_TRUE(provider->frozen) << "an invalid player stores nothing but freezes";
        EXPECT_FALSE(provider->GetState(7).IsConnected);
        // A further update while frozen still finds player 3's record in place.
        provider->Update();
        EXPECT_TRUE(provider->GetPreviousState(3).IsConnected);
        for (int32_t player : {0, 5, -1})
            EXPECT_EQ(GamepadStateProvider::ValidPlayer(player), 0);
    }
}
} // namespace AudioToolkitTests
