// The game pad category driven as a player drives it: a touch script's pad lines set the shell's game
// controllers, whose frame's reading reaches the joystick provider through the engine's pad axes, and
// the manager turns them into each player's events. Also the
// provider's initialisation, a parked set of the wrong kind, and the developer rows' labels.
#include "Classes/iPhone_Sensors.h"
#include "Libraries/AudioToolkit/Tests/InputLayerFixture.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/Tests/GuiTestScreen.h"
#include "Libraries/Diagnostics/DebugGui/Tests/PaddedSkin.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/Tests/GUIPassRunner.h"
#include "PlatformDependent/PlatformInput/ScriptedInputDelivery.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"
#include "Runtime/Input/KeyNames.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/MemberInfo.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <optional>
#include <string>

namespace AudioToolkitTests
{
using namespace OstrevanAudio;

class GamepadScriptTest : public InputLayerFixture
{
public:
    void SetUp() override
    {
        InputLayerFixture::SetUp();
        // Pad n is controller n, whose joystick number is its place among the connected controllers:
        // no other joystick may be named, or it would count as a player.
        dynamic_array<core::string> names(kMemTempAlloc);
        CollectJoystickNames(names);
        for (const core::string& name : names)
            ASSERT_STREQ(name.c_str(), "");
        m_Joysticks =
            Ref<JoystickGamepadStateProvider>(ScriptRuntime::Cast<JoystickGamepadStateProvider>(m_Gamepads->provider));
        m_Joysticks->maxPlayers = 2;
        m_Gamepads->Connected = PlayerHandler::FromLambda(
            [this](int32_t player) { m_Heard.push_back("connected " + std::to_string(player)); });
        m_Gamepads->Disconnected = PlayerHandler::FromLambda(
            [this](int32_t player) { m_Heard.push_back("disconnected " + std::to_string(player)); });
        m_Gamepads->AddChangeListener(
            Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { m_Heard.push_back("notified"); }));
    }
    void TearDown() override
    {
        ResetSensorsAndControllers();
        m_Input->ResetInputAxes();
        m_Joysticks = nullptr;
        InputLayerFixture::TearDown();
    }
    // One frame of the layer: the script's lines (each "pad ..." without its time) delivered as the
    // shell delivers them, the controllers read, the input manager's axes updated, the provider's step, then the
    // manager's, and the input manager's end of the frame (a key's down-this-frame mark counts as held until then);
    // what the handlers, the change listeners and the recording listener heard, in that order.
    Lines Frame(const std::vector<std::string>& lines)
    {
        std::string script;
        for (const std::string& line : lines)
            script += "0 " + line + "\n";
        TouchScriptPlayer player;
        EXPECT_TRUE(player.LoadText(script.data(), script.size(), "pads.touches"));
        TouchScriptDeliveries deliveries = GetScriptedInputDeliveries();
        AddScriptedSensorDeliveries(deliveries);
        player.DeliverUntil(1.0, deliveries);
        UpdateGameControllers();
        m_Input->UpdateAxes(0.02f);
        m_Joysticks->Update();
        m_Gamepads->Update();
        m_Input->InputEndFrame();
        Lines heard;
        heard.swap(m_Heard);
        for (std::string& line : m_Listener->Take())
            heard.push_back(std::move(line));
        return heard;
    }

    template <class Body> static bool RaisesInvalidCast(Body body)
    {
        try
        {
            body();
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            return e.Is<System::InvalidCastException>();
        }
        return false;
    }

    Ref<JoystickGamepadStateProvider> m_Joysticks;
    Lines m_Heard;
};

TEST_F(GamepadScriptTest, PadLinesReachEachPlayersEventsFrameByFrame)
{
    struct Step
    {
        const char* name;
        std::vector<std::string> lines;
        Lines heard;
    };
    // Both named pads read the same pad axes (the sticks and triggers over all joysticks, joystick 1's
    // buttons): the axes, not the slot, give the values.
    const Step steps[] = {
        {"pad 0 attached at rest", {"pad 0 leftx 0"}, {"connected 1", "notified"}},
        {"pad 1 attached for player 2, the stick at (0.3, 0)",
         {"pad 1 leftx 0", "pad 0 leftx 0.3"},
         {"connected 2", "notified", "1 left stick 0.3,0", "2 left stick 0.3,0"}},
        {"stick held", {}, {"1 left stick 0.3,0", "2 left stick 0.3,0"}},
        {"stick back", {"pad 0 leftx 0"}, {"1 left stick 0,0", "2 left stick 0,0"}},
        {"at rest", {}, {}},
        {"trigger at 0.5", {"pad 0 lefttrigger 0.5"}, {"1 left trigger 0.5", "2 left trigger 0.5"}},
        {"trigger held", {}, {"1 left trigger 0.5", "2 left trigger 0.5"}},
        {"trigger back", {"pad 0 lefttrigger 0"}, {"1 left trigger 0", "2 left trigger 0"}},
        {"button 3 pressed", {"pad 0 button3 1"}, {"1 button3 down", "2 button3 down"}},
        {"button 3 held", {}, {"1 button3 held", "2 button3 held"}},
        {"button 3 held again", {}, {"1 button3 held", "2 button3 held"}},
        {"button 3 released", {"pad 0 button3 0"}, {"1 button3 up", "2 button3 up"}},
        {"d-pad up with left",
         {"pad 0 dpadx -1", "pad 0 dpady 1"},
         {"1 dpad -1,1", "1 dpad left down", "1 dpad up down", "2 dpad -1,1", "2 dpad left down", "2 dpad up down"}},
        {"d-pad back",
         {"pad 0 dpadx 0", "pad 0 dpady 0"},
         {"1 dpad 0,0", "1 dpad left up", "1 dpad up up", "2 dpad 0,0", "2 dpad left up", "2 dpad up up"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(Frame(step.lines), step.heard);
    }
    EXPECT_TRUE(m_Gamepads->connected[0] && m_Gamepads->connected[1]);

    // Player 2 detached: a second pad beyond the players the provider serves gets the default record.
    m_Gamepads->SetVibration(2, 0.75f, 0.5f);
    m_Joysticks->maxPlayers = 1;
    EXPECT_EQ(Frame({"pad 0 leftx -0.5"}), (Lines{"disconnected 2", "notified", "1 left stick -0.5,0"}));
    EXPECT_EQ(m_Gamepads->GetLeftMotor(2), 0.0f) << "the rumble stopped";
    EXPECT_EQ(m_Gamepads->GetRightMotor(2), 0.0f);
    EXPECT_EQ(Frame({"pad 0 button1 1"}), (Lines{"1 left stick -0.5,0", "1 button1 down"}))
        << "no more events of player 2";
    EXPECT_FALSE(m_Gamepads->connected[1]);
}

TEST_F(GamepadScriptTest, ReleaseAllReportsAHeldButtonsUpAtOnce)
{
    Frame({"pad 0 button2 1"});
    ASSERT_EQ(Frame({}), (Lines{"1 button2 held"}));
    m_Gamepads->ReleaseAll();
    EXPECT_EQ(m_Listener->Take(), (Lines{"1 button2 up"}));
}

TEST_F(GamepadScriptTest, OppositeDPadDirectionsTogetherRaiseTheRestVectorAndNoHorizontalDirection)
{
    // One d-pad axis cannot hold both directions, so this pad is written into the provider.
    Frame({"pad 0 leftx 0"});
    GamepadState both{};
    both.IsConnected = true;
    both.DPad.Left = both.DPad.Right = true;
    m_Joysticks->previous[0] = m_Joysticks->current[0];
    m_Joysticks->current[0] = both;
    m_Gamepads->Update();
    EXPECT_EQ(m_Listener->Take(), Lines{}) << "(0, 0) from (0, 0): nothing changed";
    both.DPad.Up = true;
    m_Joysticks->previous[0] = m_Joysticks->current[0];
    m_Joysticks->current[0] = both;
    m_Gamepads->Update();
    EXPECT_EQ(m_Listener->Take(), (Lines{"1 dpad 0,1", "1 dpad up down"}));
}

TEST_F(GamepadScriptTest, AProviderStartsEveryPlayerAtRestAndKeepsItsFrozenFlag)
{
    Ref<QuarnEngine::GameObject> holder =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("provider"));
    holder->SetActive(false);
    Ref<GamepadStateProvider> provider = holder->AddComponent<PlatformGamepadStateProviderA>();
    GamepadState pad{};
    pad.IsConnected = true;
    pad.Buttons.Button0 = true;
    provider->previous[2] = pad;
    provider->SetState(pad, 2, true);
    holder->SetActive(true);
    for (int32_t frame = 0; frame < 3 && provider->get_Status() != 2; ++frame)
        RunFrame();
    ASSERT_EQ(provider->get_Status(), 2) << "initialised";
    for (int32_t player = 1; player <= 4; ++player)
    {
        EXPECT_FALSE(provider->GetState(player).IsConnected) << player;
        EXPECT_FALSE(provider->GetPreviousState(player).IsConnected) << player;
    }
    EXPECT_FALSE(provider->GetState(2).Buttons.Button0);
    EXPECT_TRUE(provider->frozen);
    QuarnEngine::Object::DestroyImmediate(holder);
}

TEST_F(GamepadScriptTest, RestoringAParkedEntryOfTheWrongKindIsAnInvalidCast)
{
    using Tables = System::Collections::Generic::List<System::Collections::Hashtable>;
    const Ref<System::Object> key(System::String::FromUtf8("menu").Get());
    m_MouseHub->SaveListeners(key, false);
    const Ref<System::Reflection::FieldInfo> field = ScriptRuntime::TypeOf<InputEventHub>()->GetField(
        System::String::FromUtf8("savedSets"),
        System::Reflection::BindingFlags::NonPublic | System::Reflection::BindingFlags::Instance);
    ASSERT_TRUE(field);
    const Ref<Tables> tables = ScriptRuntime::Cast<Tables>(field->GetValue(Ref<System::Object>(m_MouseHub.Get())));
    ASSERT_GT(tables->Count(), 1);
    // The listener list's table (the last) holds a handler chain's kind of entry, and the first slot's
    // table the list.
    const int32_t last = tables->Count() - 1;
    Ref<System::Object> list = (*tables)[last]->get_Item(key);
    (*tables)[last]->set_Item(key, Ref<System::Object>(System::String::FromUtf8("not a list").Get()));
    EXPECT_TRUE(RaisesInvalidCast([&] { m_MouseHub->RestoreListeners(key); })) << "a list expected";
    (*tables)[last]->set_Item(key, list);
    (*tables)[0]->set_Item(key, list);
    EXPECT_TRUE(RaisesInvalidCast([&] { m_MouseHub->RestoreListeners(key); })) << "a handler chain expected";
}

// The developer rows drawn in a real GUI pass.
class InputDebugRowsTest : public InputLayerFixture
{
public:
    InputDebugRowsTest()
        : InputLayerFixture(
              {"QuarnEngine.IMGUIModule.dll", "QuarnEngine.TextRenderingModule.dll", "Ostrevan.Diagnostics.dll"})
    {
    }
    void SetUp() override
    {
        InputLayerFixture::SetUp();
        m_Screen.emplace(800, 480);
        ResetGUI();
        m_Skin = DiagnosticsTestSupport::ApplyPaddedSkin();
        ASSERT_FALSE(m_Skin.IsNull());
        Keep(static_cast<::Object*>(m_Skin->GetCachedPtr()));
        m_Overlay = m_Layer->AddComponent<InputRowsOverlay>();
    }
    void TearDown() override
    {
        m_Overlay = nullptr;
        ResetGUI();
        QuarnEngine::GUISkin::ResetStatics();
        m_Skin = nullptr;
        m_Screen.reset();
        InputLayerFixture::TearDown();
    }
    static void ResetGUI()
    {
        QuarnEngine::GUIRecording::SetRecording(false);
        QuarnEngine::GUIRecording::Clear();
        QuarnEngine::GUIRecording::ClearInput();
        GetGUIEventManager().Clear();
        GetGUIState().m_SharedState->m_HotControl = 0;
    }
    // The labels of one repaint: text and top edge.
    std::vector<std::pair<std::string, float>> Labels()
    {
        QuarnEngine::GUIRecording::Clear();
        IMGUITests::RepaintThenQueuedEvents();
        std::vector<std::pair<std::string, float>> labels;
        for (const QuarnEngine::GUIDrawCall& call : QuarnEngine::GUIRecording::Calls())
            if (call.kind == QuarnEngine::GUICallKind::Label)
                labels.emplace_back(call.text, call.rect.get_y());
        return labels;
    }

    std::optional<DiagnosticsTestSupport::GuiTestScreen> m_Screen;
    Ref<QuarnEngine::GUISkin> m_Skin;
    Ref<InputRowsOverlay> m_Overlay;
};

TEST_F(InputDebugRowsTest, EachHubsNameThenItsListenersOneRowEachWithAGapAfterTheHub)
{
    const float row = OstrevanDiagnostics::DebugGuiScale::get_RowHeight();
    const std::string listener = "  listener: " + m_Listener->ToString()->ToUtf8();
    const Ref<RecordingInputListener> second = ScriptRuntime::New<RecordingInputListener>();
    m_KeyboardHub->AddListener(ScriptRuntime::As<IKeyboardListener>(Ref<System::Object>(second.Get())));
    const float top = m_Overlay->start.y;
    const std::vector<std::pair<std::string, float>> expected = {
        {"Gamepad hub: input", top},
        {listener, top + row},
        {"Mouse hub: input", top + 2 * row + 5.0f},
        {listener, top + 3 * row + 5.0f},
        {"Keyboard hub: input", top + 4 * row + 10.0f},
        {listener, top + 5 * row + 10.0f},
        {listener, top + 6 * row + 10.0f},
    };
    EXPECT_EQ(Labels(), expected);
    EXPECT_FLOAT_EQ(m_Overlay->cursor.y, top + 7 * row + 15.0f);

    m_Overlay->showListeners = false;
    EXPECT_TRUE(Labels().empty()) << "rows taken, nothing drawn";
    EXPECT_FLOAT_EQ(m_Overlay->cursor.y, top + 3 * row + 15.0f);
}
} // namespace AudioToolkitTests
