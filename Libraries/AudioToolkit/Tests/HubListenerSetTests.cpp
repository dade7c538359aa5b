// The hubs' parked listener sets: saving under a key (kept unless overwritten), the parked list shared
// until the hub clears, restoring (an unknown key leaves everything empty), and the settings reaching
// every hub; the hubs' debug names.
#include "Libraries/AudioToolkit/Tests/InputLayerFixture.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"

namespace AudioToolkitTests
{
using namespace OstrevanAudio;

class HubListenerSetTest : public InputLayerFixture
{
public:
    // Makes a listener that the test doesn't keep for reading: it serves to change a hub's
    // listener count, while what is heard is read from m_Listener alone.
    Ref<IKeyboardListener> NewKeyboardListener()
    {
        return ScriptRuntime::As<IKeyboardListener>(Ref<System::Object>(ScriptRuntime::New<RecordingInputListener>().Get()));
    }
    static Ref<System::Object> Key(const char* name) { return Ref<System::Object>(System::String::FromUtf8(name).Get()); }
    // Goes through the hub's static raiser, so a test sees whether events really arrive and not
    // just what the listener list holds.
    static void PressJump() { KeyboardEventHub::RaiseButton(System::String::FromUtf8("Jump"), ButtonPhase::Down); }
};

TEST_F(HubListenerSetTest, SavingKeepsTheFirstSetUnlessOverwrittenAndRestoringReinstallsIt)
{
    const Ref<System::Object> key = Key("menu");
    // Keeps a reference to the list object, so that the check after restoring can tell the same
    // list from an equal copy.
    Ref<System::Collections::Generic::List<System::Object>> first = m_KeyboardHub->listeners;
    m_KeyboardHub->SaveListeners(key, false);
    m_KeyboardHub->ClearListeners();
    m_KeyboardHub->AddListener(NewKeyboardListener());
    // The key is already taken and overwriting is off, so this save changes nothing: the set with
    // the single new listener is not parked, and the restore brings back the one from the first
    // save.
    m_KeyboardHub->SaveListeners(key, false);
    m_KeyboardHub->RestoreListeners(key);
    EXPECT_EQ(m_KeyboardHub->listeners.Get(), first.Get()) << "the first set kept, the list object itself";
    PressJump();
    EXPECT_EQ(m_Listener->Take(), (Lines{"button Jump down"}));

    m_KeyboardHub->SaveListeners(key, false);
    m_KeyboardHub->ClearListeners();
    // The hub has just been cleared, so this parks an empty set, and with overwriting on it takes
    // the place of the full one. After the restore m_Listener is no longer bound and hears
    // nothing.
    m_KeyboardHub->SaveListeners(key, true);
    m_KeyboardHub->RestoreListeners(key);
    EXPECT_EQ(m_KeyboardHub->listeners->Count(), 0) << "overwritten by the empty set";
    PressJump();
    EXPECT_TRUE(m_Listener->Take().empty());
}

TEST_F(HubListenerSetTest, AListenerAddedAfterASaveIsParkedTooUntilTheHubClears)
{
    const Ref<System::Object> key = Key("shared");
    // Saving parks the list object without copying it. The hub goes on using it, so the listener
    // added next lands in the parked set as well: one from the set-up plus one makes 2.
    m_KeyboardHub->SaveListeners(key, false);
    m_KeyboardHub->AddListener(NewKeyboardListener());
    m_KeyboardHub->RestoreListeners(key);
    EXPECT_EQ(m_KeyboardHub->listeners->Count(), 2) << "the parked list is the hub's own";

    m_KeyboardHub->SaveListeners(key, false);
    // Clearing gives the hub a fresh list and leaves the parked one, with its two listeners,
    // alone. The listener added next goes into the fresh list, so the restore gives 2 again; were
    // the list still shared, the count would not come out as 2.
    m_KeyboardHub->ClearListeners();
    m_KeyboardHub->AddListener(NewKeyboardListener());
    m_KeyboardHub->RestoreListeners(key);
    EXPECT_EQ(m_KeyboardHub->listeners->Count(), 2) << "after the clear, a new list";
}

TEST_F(HubListenerSetTest, RestoringAnUnknownKeyLeavesEverySlotAndTheListEmpty)
{
    // The set-up registered a listener with both hubs, so the zero counts below mean that the
    // restore removed it.
    m_GamepadHub->RestoreListeners(Key("never saved"));
    m_MouseHub->RestoreListeners(Key("never saved"));
    EXPECT_EQ(m_GamepadHub->listeners->Count(), 0);
    EXPECT_EQ(m_MouseHub->listeners->Count(), 0);
    // The handler slots are static and separate from the lists, so they are checked too: a slot
    // left bound would go on delivering to a listener that the list no longer holds.
    EXPECT_FALSE(GamepadEventHub::leftStick || GamepadEventHub::buttons[9] || GamepadEventHub::dPadDown);
    EXPECT_FALSE(MouseEventHub::move || MouseEventHub::scroll);
    // Raising with empty slots has to be harmless as well as silent.
    GamepadEventHub::RaiseButton(2, 1, ButtonPhase::Down);
    MouseEventHub::RaiseLeftButton(ButtonPhase::Down);
    EXPECT_TRUE(m_Listener->Take().empty());
}

TEST_F(HubListenerSetTest, SettingsParkAndReinstallEveryHubsSetButNotWhileThePlatformIsUnsupported)
{
    const Ref<System::Object> key = Key("all");
    InputSettings::SaveAllListeners(key, false);
    InputSettings::ClearAllListeners();
    InputSettings::RestoreAllListeners(key);
    // Each hub is back to the one listener that the set-up registered.
    for (const Ref<InputEventHub>& hub : {Ref<InputEventHub>(m_GamepadHub.Get()), Ref<InputEventHub>(m_KeyboardHub.Get()),
                                          Ref<InputEventHub>(m_MouseHub.Get())})
        EXPECT_EQ(hub->listeners->Count(), 1) << hub->get_Category();
    // One event per hub, all heard by the same recorder, so the expected lines stand in the order
    // of these calls.
    GamepadEventHub::RaiseButton(2, 1, ButtonPhase::Down);
    PressJump();
    MouseEventHub::RaiseLeftButton(ButtonPhase::Down);
    EXPECT_EQ(m_Listener->Take(), (Lines{"1 button2 down", "button Jump down", "left down"}));

    SetDesktop(false);
    InputSettings::SaveAllListeners(key, false);
    InputSettings::RestoreAllListeners(key);
    EXPECT_EQ(m_MouseHub->listeners->Count(), 1) << "an unknown key restored nothing";
}

TEST_F(HubListenerSetTest, DebugRowsTakeARowAndAGapPerHubAndNothingWhileThePlatformIsUnsupported)
{
    // Read at run time because the height isn't fixed here. A row of 20, for example, would put
    // the end at 20 + 2 * (20 + 5) = 70; x stays where it was.
    const float row = OstrevanDiagnostics::DebugGuiScale::get_RowHeight();
    const OstrevanDiagnostics::DebugGuiLayout start{10.0f, 20.0f, 300.0f};
    InputSettings::hubs->RemoveAt(2); // two hubs
    const OstrevanDiagnostics::DebugGuiLayout after = InputSettings::DrawDebugRows(false, start);
    EXPECT_FLOAT_EQ(after.y, 20.0f + 2 * (row + 5.0f));
    EXPECT_EQ(after.x, 10.0f);
    SetDesktop(false);
    // With the platform off the layout comes back unmoved, so the rows take up no space.
    EXPECT_EQ(InputSettings::DrawDebugRows(false, start).y, 20.0f);
}

TEST_F(HubListenerSetTest, EachButtonRaiserReachesItsOwnListenerSlot)
{
    using Raiser = void (*)(int32_t, ButtonPhase);
    // The index in this table is the button number the listener must report, so the order matters:
    // entry 4, raised for player 3, has to be heard as "3 button4 held". A raiser bound to a
    // neighbour's slot would show the wrong number.
    const Raiser raisers[] = {&GamepadEventHub::RaiseButton0, &GamepadEventHub::RaiseButton1, &GamepadEventHub::RaiseButton2,
                              &GamepadEventHub::RaiseButton3, &GamepadEventHub::RaiseButton4, &GamepadEventHub::RaiseButton5,
                              &GamepadEventHub::RaiseButton6, &GamepadEventHub::RaiseButton7, &GamepadEventHub::RaiseButton8,
                              &GamepadEventHub::RaiseButton9};
    for (int32_t button = 0; button < 10; ++button)
    {
        raisers[button](3, ButtonPhase::Held);
        EXPECT_EQ(m_Listener->Take(), (Lines{"3 button" + std::to_string(button) + " held"}));
    }
}

TEST_F(HubListenerSetTest, ListenersRegisterThroughTheTypedBase)
{
    Ref<TypedInputEventHub<IKeyboardListener>> typed(m_KeyboardHub.Get());
    // Held in a variable because removal needs the same object that was added; the count goes from
    // 1 to 2 and back.
    Ref<IKeyboardListener> listener = NewKeyboardListener();
    typed->AddListener(listener);
    EXPECT_EQ(m_KeyboardHub->listeners->Count(), 2);
    typed->RemoveListener(listener);
    EXPECT_EQ(m_KeyboardHub->listeners->Count(), 1);
}

TEST_F(HubListenerSetTest, DebugNamesJoinTheHubsPrefixToTheObjectsName)
{
    // The three hubs sit on one object named "input", so their names differ in the prefix alone.
    EXPECT_EQ(m_GamepadHub->get_DebugName()->ToUtf8(), "Gamepad hub: input");
    EXPECT_EQ(m_KeyboardHub->get_DebugName()->ToUtf8(), "Keyboard hub: input");
    EXPECT_EQ(m_MouseHub->get_DebugName()->ToUtf8(), "Mouse hub: input");
}
} // namespace AudioToolkitTests
