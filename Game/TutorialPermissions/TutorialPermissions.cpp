/*
 * Reads tutorial commands of the form "name:value" and applies them to numbered permission flags
 * or to the popup value kept in the UI states. ApplyCommand checks the value first, then matches
 * the name, and finally marks the object dirty; Update turns that mark into one notification per
 * frame, however many commands ran. SetAll writes the flags without marking, so direct callers
 * have to announce the change themselves.
 */
#include "Game/TutorialPermissions/TutorialPermissions.h"

#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Brenvik
{
namespace TutorialPermissionsDetail
{
std::string Trimmed(const std::string& text)
{
    Ref<System::String> trimmed = System::String::FromUtf8(text)->Trim();
    return trimmed->ToUtf8();
}

// The sizes are compared first, which keeps std::equal from reading past the end of the shorter
// text. The casts matter because tolower is undefined for negative char values.
bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    const std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The number after a prefix when the rest of the name is exactly those digits ("Permission05" -> 5), else 0.
int32_t NumberAfter(const std::string& name, const std::string& prefix, size_t digits)
{
    // The exact length rules out missing and extra digits: with two digits wanted, "Permission7"
    // has 11 characters instead of 12 and gives 0. "Permission00" gives 0 too, so 0 can't serve as
    // a real number.
    if (name.size() != prefix.size() + digits || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    int32_t number = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i)
    {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

Ref<System::String> PopupValue(int32_t number)
{
    return System::String::FromUtf8(std::string(TutorialCommands::kPopupValuePrefix) + std::to_string(number));
}
} // namespace TutorialPermissionsDetail

Ref<System::Object> TutorialPermissions::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<UiStateModel>(this, uiStates));
}

void TutorialPermissions::Update()
{
    if (!dirty)
        return;
    NotifyChanged();
    dirty = false;
}

// Maps a number counted from 1 to its field, or to null outside 1 to kPermissionCount. A new
// permission needs both a higher count and an entry here: too many entries don't compile, while
// too few leave null pointers at the end that SetAll would write through.
bool* TutorialPermissions::Slot(int32_t number)
{
    bool* const slots[TutorialCommands::kPermissionCount] = {
        &permission01, &permission02, &permission03, &permission04, &permission05, &permission06, &permission07,
        &permission08, &permission09, &permission10, &permission11, &permission12, &permission13, &permission14,
        &permission15, &permission16, &permission17, &permission18, &permission19, &permission20, &permission21};
    return number >= 1 && number <= TutorialCommands::kPermissionCount ? slots[number - 1] : nullptr;
}

bool TutorialPermissions::IsPermitted(int32_t number) const
{
    // The cast only allows Slot to be shared; nothing is written. A number out of range counts as
    // not permitted.
    const bool* slot = const_cast<TutorialPermissions*>(this)->Slot(number);
    return slot != nullptr && *slot;
}

void TutorialPermissions::SetAll(bool value)
{
    for (int32_t number = 1; number <= TutorialCommands::kPermissionCount; ++number)
        *Slot(number) = value;
}

void TutorialPermissions::ApplyCommand(Ref<System::String> command)
{
    using namespace TutorialPermissionsDetail;
    // A null command is treated as an empty text, which matches no name and ends as an unknown
    // command.
    const std::string text = command ? command->ToUtf8() : std::string();
    const size_t colon = text.find(':');
    const std::string name = Trimmed(text.substr(0, colon));
    bool value = true;
    if (colon != std::string::npos)
    {
        const size_t next = text.find(':', colon + 1);
        // In "Permission03:False:ignored" the colons are at 12 and 18, so five characters from 13
        // are taken: "False". Without a second colon the rest of the text is the value.
        const std::string word =
            Trimmed(text.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1));
        if (EqualsIgnoringCase(word, "true"))
            value = true;
        else if (EqualsIgnoringCase(word, "false"))
            value = false;
        else
            ScriptRuntime::RaiseNew<System::FormatException>("String '" + word + "' was not recognized as a valid Boolean.");
    }

    // NumberAfter's 0 for a name that doesn't fit has no slot, so such names fall through to the
    // next tests; so does 22, which parses but is out of range.
    if (const int32_t number = NumberAfter(name, TutorialCommands::kPermissionPrefix, 2); Slot(number) != nullptr)
        *Slot(number) = value;
    else if (name == TutorialCommands::kAllPermissions)
        SetAll(value);
    else if (const int32_t popup = NumberAfter(name, TutorialCommands::kShowPopupPrefix, 1); popup >= 1 && popup <= 5)
        ShowPopup(popup);
    else if (name == TutorialCommands::kReset)
        ResetPopup();
    else if (name != TutorialCommands::kWaitForEvent && name != TutorialCommands::kNotify)
        QuarnEngine::Debug::LogError(System::String::FromUtf8(TutorialCommands::kUnknownCommandText + name));
    // Reached by unknown names too, and by Notify and WaitForEvent, for which it is the sole
    // effect.
    dirty = true;
}

void TutorialPermissions::ShowPopup(int32_t number)
{
    uiStates->SetValue(SCRIPT_STR(TutorialCommands::kPopupKey), TutorialPermissionsDetail::PopupValue(number), true);
}

void TutorialPermissions::ResetPopup()
{
    Ref<System::String> shown = uiStates->GetValue(SCRIPT_STR(TutorialCommands::kPopupKey));
    const std::string current = shown ? shown->ToUtf8() : std::string();
    // Closes the popup only when its value is one of the tutorial's own, so that a popup opened by
    // another screen stays.
    for (int32_t number = 1; number <= TutorialCommands::kPopupCount; ++number)
    {
        if (current == TutorialPermissionsDetail::PopupValue(number)->ToUtf8())
        {
            uiStates->SetValue(SCRIPT_STR(TutorialCommands::kPopupKey), SCRIPT_STR(""), true);
            return;
        }
    }
}
} // namespace Brenvik
