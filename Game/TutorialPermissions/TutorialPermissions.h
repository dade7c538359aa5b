#pragma once
// TutorialPermissions: the level's 21 named switches of what the player may do while a tutorial runs
// (which buttons react, which joint-mover modes are allowed, whether parts may be moved, deleted or
// edited, whether the camera moves), switched by the tutorial's commands ("Permission05:false",
// "AllPermissions", "ShowPopup2", "Reset"...), which also open and close the tutorial popups through the
// UI state model's popup key. Readers read the permissions directly; changes reach the change listeners
// once in the next frame, however many commands ran. One per level scene. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class UiStateModel;

// The command words, the popup key and the popup values the tutorial table and the popup panels share.
namespace TutorialCommands
{
constexpr int32_t kPermissionCount = 21;
constexpr int32_t kPopupCount = 6;
constexpr const char* kPermissionPrefix = "Permission";
constexpr const char* kAllPermissions = "AllPermissions";
constexpr const char* kShowPopupPrefix = "ShowPopup";
constexpr const char* kWaitForEvent = "WaitForEvent";
constexpr const char* kNotify = "Notify";
constexpr const char* kReset = "Reset";
constexpr const char* kPopupKey = "TutorialPopup";
// The popup values are this prefix and the popup's number, 1 to 6 ("ShowPopup" opens 1 to 5 only).
constexpr const char* kPopupValuePrefix = "TutorialPopup";
constexpr const char* kUnknownCommandText = "Tutorial permissions: unknown command ";
// The tutorial table's words: a block ends at the row labelled kEndMarker; a condition containing
// kTimeoutMarker is "Timeout:seconds"; kContinue is the continue button's event.
constexpr const char* kEndMarker = "End";
constexpr const char* kContinue = "Continue";
constexpr const char* kTimeout = "Timeout";
constexpr const char* kTimeoutMarker = "Timeout";
constexpr const char* kListMarker = ",";
constexpr const char* kCheckMarkerFirst = "True";
constexpr const char* kCheckMarkerSecond = "False";
constexpr const char* kDelay = "Delay";
constexpr const char* kCheckNames = "CheckNames";
constexpr const char* kClearHighlight = "ClearHighlight";
constexpr const char* kHighlight = "Highlight";
constexpr const char* kShowChildren = "ShowChildren";
constexpr const char* kHideChildren = "HideChildren";
constexpr const char* kFocusCamera = "FocusCamera";
constexpr const char* kSetJointMode = "SetJointMode";
} // namespace TutorialCommands

class TutorialPermissions final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TutorialPermissions, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    // The base routine with the UI state model's resolution, one step.
    Ref<System::Object> OnInitialize() override;
    // Notifies once when a command ran since the last frame.
    void Update();

    // "Name" or "Name:value" (value true or false in any letter case, blanks around either ignored).
    // A value that is no boolean raises FormatException and changes nothing; an unknown name is logged.
    void ApplyCommand(Ref<System::String> command);
    // Silent: no change notification follows.
    void SetAll(bool value);
    // Whether any of the edit permissions (17 to 20) is set.
    bool get_AnyEditPermission() const { return permission17 || permission18 || permission19 || permission20; }
    // Permission 1 to 21; false for any other number.
    bool IsPermitted(int32_t number) const;

    bool get_Permission01() const { return permission01; }
    void set_Permission01(bool value) { permission01 = value; }
    bool get_Permission02() const { return permission02; }
    void set_Permission02(bool value) { permission02 = value; }
    bool get_Permission03() const { return permission03; }
    void set_Permission03(bool value) { permission03 = value; }
    bool get_Permission04() const { return permission04; }
    void set_Permission04(bool value) { permission04 = value; }
    bool get_Permission05() const { return permission05; }
    void set_Permission05(bool value) { permission05 = value; }
    bool get_Permission06() const { return permission06; }
    void set_Permission06(bool value) { permission06 = value; }
    bool get_Permission07() const { return permission07; }
    void set_Permission07(bool value) { permission07 = value; }
    bool get_Permission08() const { return permission08; }
    void set_Permission08(bool value) { permission08 = value; }
    bool get_Permission09() const { return permission09; }
    void set_Permission09(bool value) { permission09 = value; }
    bool get_Permission10() const { return permission10; }
    void set_Permission10(bool value) { permission10 = value; }
    bool get_Permission11() const { return permission11; }
    void set_Permission11(bool value) { permission11 = value; }
    bool get_Permission12() const { return permission12; }
    void set_Permission12(bool value) { permission12 = value; }
    bool get_Permission13() const { return permission13; }
    void set_Permission13(bool value) { permission13 = value; }
    bool get_Permission14() const { return permission14; }
    void set_Permission14(bool value) { permission14 = value; }
    bool get_Permission15() const { return permission15; }
    void set_Permission15(bool value) { permission15 = value; }
    bool get_Permission16() const { return permission16; }
    void set_Permission16(bool value) { permission16 = value; }
    bool get_Permission17() const { return permission17; }
    void set_Permission17(bool value) { permission17 = value; }
    bool get_Permission18() const { return permission18; }
    void set_Permission18(bool value) { permission18 = value; }
    bool get_Permission19() const { return permission19; }
    void set_Permission19(bool value) { permission19 = value; }
    bool get_Permission20() const { return permission20; }
    void set_Permission20(bool value) { permission20 = value; }
    bool get_Permission21() const { return permission21; }
    void set_Permission21(bool value) { permission21 = value; }

    bool dirty = false;
    Ref<UiStateModel> uiStates;
    bool permission01 = false;
    bool permission02 = false;
    bool permission03 = false;
    bool permission04 = false;
    bool permission05 = false;
    bool permission06 = false;
    bool permission07 = false;
    bool permission08 = false;
    bool permission09 = false;
    bool permission10 = false;
    bool permission11 = false;
    bool permission12 = false;
    bool permission13 = false;
    bool permission14 = false;
    bool permission15 = false;
    bool permission16 = false;
    bool permission17 = false;
    bool permission18 = false;
    bool permission19 = false;
    bool permission20 = false;
    bool permission21 = false;

private:
    SCRIPT_HIDDEN bool* Slot(int32_t number);
    SCRIPT_HIDDEN void ShowPopup(int32_t number);
    SCRIPT_HIDDEN void ResetPopup();
};
} // namespace Brenvik
