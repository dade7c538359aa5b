// The tutorial permissions: the commands (blanks, the value's letter case, the case-sensitive name, a
// value that is no boolean), the popups and their reset, one change notification per frame however many
// commands ran, the silent SetAll, and the restricted control's kinds.
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/TutorialPermissions/TutorialRestrictedControl.h"

#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "ScriptAPI/UI/Button.h"

#include <gtest/gtest.h>

#include <string>

namespace GameTests
{
namespace TutorialPermissionsTests
{
using Brenvik::TutorialPermissions;
using Brenvik::TutorialRestrictedControl;

// Sets up a permissions component beside a UI state model that holds the popup key, and counts the
// change notifications. The tests send command texts through Apply and read the results from the
// permission fields, the popup value, the dirty flag and the log.
class TutorialPermissionsTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        // The UI states are made first because the permissions look up a UiStateModel while they
        // initialise, which the two frames below give time for.
        m_States = MakeUiStates({Brenvik::TutorialCommands::kPopupKey});
        m_Permissions = Make("permissions")->AddComponent<TutorialPermissions>();
        RunFrames(2);
        // Listening starts after those frames, and the log is emptied last, so that neither the
        // count nor the log holds anything from the setup.
        m_Permissions->AddChangeListener(
            Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Notifications; }));
        m_Log.Clear();
    }
    std::string Popup() { return m_States->GetValue(Text(Brenvik::TutorialCommands::kPopupKey))->ToUtf8(); }
    void Apply(const char* command) { m_Permissions->ApplyCommand(Text(command)); }

    Ref<Brenvik::UiStateModel> m_States;
    Ref<TutorialPermissions> m_Permissions;
    int m_Notifications = 0;
};

// Each case starts with all permissions at the opposite of the expected result where a change is
// expected, so that a command that did nothing would fail. Where before and after are both false,
// the case shows that the command left the permission alone.
TEST_F(TutorialPermissionsTest, CommandsSetThePermissionTheirNameAndValueSay)
{
    struct Case
    {
        const char* command;
        int number;     // the permission looked at
        bool before;    // its value before the command
        bool after;
        int errors;     // logged
    };
    // Number 21 is the last permission and 1 the first. "Permission22" therefore looks at 21, the
    // nearest valid slot, and the two AllPermissions cases look at both ends of the range.
    const Case cases[] = {
        {"Permission05", 5, false, true, 0},              // no value means true
        {"Permission05:false", 5, true, false, 0},
        {"  Permission03  :  TRUE ", 3, false, true, 0},  // blanks and the value's case do not matter
        {"Permission03:False:ignored", 3, true, false, 0}, // further pieces are ignored
        {"permission03", 3, false, false, 1},             // the name is case-sensitive: unknown
        {"Permission22", 21, false, false, 1},            // no such permission
        {"Permission7", 7, false, false, 1},              // two digits or none
        {"AllPermissions", 21, false, true, 0},
        {"AllPermissions:false", 1, true, false, 0},
        {"WaitForEvent", 1, false, false, 0},
        {"Notify:true", 1, false, false, 0},
        {"", 1, false, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        m_Permissions->SetAll(c.before);
        // SetAll leaves the flag as it was, and the previous case has set it, so it must be
        // cleared for the check below to prove that this command set it. Unknown names are
        // expected to set it as well.
        m_Permissions->dirty = false;
        m_Log.Clear();
        Apply(c.command);
        EXPECT_EQ(m_Permissions->IsPermitted(c.number), c.after);
        EXPECT_TRUE(m_Permissions->dirty);
        EXPECT_EQ(CountOf(m_Log, LogType::Error), c.errors);
    }
    // The table only counts errors; this part checks that the single message names the rejected
    // command.
    m_Permissions->SetAll(false);
    m_Log.Clear();
    Apply("Bogus");
    ASSERT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_NE(std::string(m_Log.GetEntries()[0].message.c_str()).find("Bogus"), std::string::npos);
}

// The value is parsed before the name is acted on, so a bad one must raise for popup and reset
// commands too, although these make no use of the value. "Permission02:" counts as bad because a
// colon with nothing after it differs from no colon at all.
TEST_F(TutorialPermissionsTest, AValueThatIsNoBooleanFailsAndChangesNothing)
{
    for (const char* command : {"Permission02:yes", "Permission02:", "ShowPopup1:1", "Reset:maybe"})
    {
        SCOPED_TRACE(command);
        m_Permissions->dirty = false;
        bool raised = false;
        try
        {
            Apply(command);
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            // Another kind of managed exception leaves this false and fails the case.
            raised = e.Is<System::FormatException>();
        }
        EXPECT_TRUE(raised);
        EXPECT_FALSE(m_Permissions->get_Permission02());
        EXPECT_FALSE(m_Permissions->dirty);
        EXPECT_EQ(Popup(), "");
    }
}

TEST_F(TutorialPermissionsTest, PopupCommandsShowTheirPopupAndResetClosesOnlyATutorialPopup)
{
    Apply("ShowPopup2");
    EXPECT_EQ(Popup(), "TutorialPopup2");
    Apply("ShowPopup5:true");
    EXPECT_EQ(Popup(), "TutorialPopup5");
    Apply("Reset");
    EXPECT_EQ(Popup(), "");

    // Set directly, since the commands open only popups 1 to 5, while Reset recognises the sixth
    // as well.
    m_States->SetValue(Text(Brenvik::TutorialCommands::kPopupKey), Text("TutorialPopup6"), true);
    Apply("Reset");
    EXPECT_EQ(Popup(), "");

    m_States->SetValue(Text(Brenvik::TutorialCommands::kPopupKey), Text("PausePopup"), true);
    m_Permissions->dirty = false;
    Apply("Reset");
    EXPECT_EQ(Popup(), "PausePopup"); // another screen's popup stays
    EXPECT_TRUE(m_Permissions->dirty);
    Apply("ShowPopup6"); // no command opens the sixth
    EXPECT_EQ(Popup(), "PausePopup");
    // The log was last emptied in SetUp, so the one error is that of ShowPopup6 and the Reset that
    // closed nothing logged none.
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
}

// Three commands before a frame leave one flag set, so the next Update notifies once, not three
// times. Update then clears the flag, and further frames stay quiet.
TEST_F(TutorialPermissionsTest, CommandsNotifyOnceInTheNextFrameAndSetAllNotAtAll)
{
    Apply("Permission01");
    Apply("Permission02");
    Apply("ShowPopup1");
    EXPECT_EQ(m_Notifications, 0);
    RunFrames(1);
    EXPECT_EQ(m_Notifications, 1);
    EXPECT_FALSE(m_Permissions->dirty);
    RunFrames(2);
    EXPECT_EQ(m_Notifications, 1);

    // Neither SetAll nor the setter raises the flag, so the count stays at 1 although the
    // permissions have changed.
    m_Permissions->SetAll(true);
    m_Permissions->set_Permission04(false);
    RunFrames(2);
    EXPECT_EQ(m_Notifications, 1);
    EXPECT_TRUE(m_Permissions->get_Permission21());
    // Notify changes no permission; it only raises the flag, which is how silent changes can be
    // announced afterwards.
    Apply("Notify");
    RunFrames(1);
    EXPECT_EQ(m_Notifications, 2);
}

TEST_F(TutorialPermissionsTest, AnyEditPermissionIsOneOfSeventeenToTwenty)
{
    for (int number = 1; number <= Brenvik::TutorialCommands::kPermissionCount; ++number)
    {
        SCOPED_TRACE(number);
        m_Permissions->SetAll(false);
        // Commands need two digits, so 7 is padded to "Permission07" while 17 is used as it is.
        // All permissions were cleared just before, so exactly one is set when the property is
        // read.
        m_Permissions->ApplyCommand(Text(("Permission" + std::string(number < 10 ? "0" : "") + std::to_string(number)).c_str()));
        EXPECT_EQ(m_Permissions->get_AnyEditPermission(), number >= 17 && number <= 20);
    }
}

TEST_F(TutorialPermissionsTest, ARestrictedControlIsInteractableWhileItsKindsPermissionIsSet)
{
    struct Case
    {
        int kind;
        int permission; // 0: always allowed
    };
    // The mapping follows no single formula: kind 6 needs permission 7, yet 7 needs 11 and 10
    // needs 8. Kinds 14 and -1 are tied to no permission and stay interactable.
    const Case cases[] = {{0, 1}, {6, 7}, {7, 11}, {9, 13}, {10, 8}, {12, 10}, {13, 21}, {14, 0}, {-1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        m_Permissions->SetAll(true);
        Ref<QuarnEngine::GameObject> go = Make("restricted");
        // Kept inactive until the kind is set, so that the control starts with the kind under
        // test.
        go->SetActive(false);
        Ref<QuarnEngine::UI::Button> button = go->AddComponent<QuarnEngine::UI::Button>();
        Ref<TutorialRestrictedControl> control = go->AddComponent<TutorialRestrictedControl>();
        control->kind = c.kind;
        go->SetActive(true);
        RunFrames(2);
        EXPECT_TRUE(button->get_interactable());

        m_Permissions->SetAll(false);
        // SetAll is silent, so a Notify is needed for the control to hear that its permission is
        // gone.
        Apply("Notify");
        RunFrames(2);
        EXPECT_EQ(button->get_interactable(), c.permission == 0);
        if (c.permission != 0)
        {
            // The other permissions are still false here, so the button can only come back through
            // the one the table names.
            Apply(("Permission" + std::string(c.permission < 10 ? "0" : "") + std::to_string(c.permission)).c_str());
            RunFrames(2);
            EXPECT_TRUE(button->get_interactable());
        }
        // Destroyed at once, so that no control of an earlier case is left when the next one is
        // made.
        QuarnEngine::Object::DestroyImmediate(go);
    }
    EXPECT_EQ(CountOf(m_Log, LogType::Error) + CountOf(m_Log, LogType::Exception), 0);
}
} // namespace TutorialPermissionsTests
} // namespace GameTests
