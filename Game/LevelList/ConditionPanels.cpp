/*
 * Turns game state into panel visibility: a refresh typically runs the base's OnRefresh, reads one
 * source and ends in a single SetVisible, whose value the base combines with invert. Panels that
 * follow a component resolve it at initialisation through WithResolved, and their refresh reads
 * the field this fills. Four of them raise a null reference if it is still empty, while
 * LevelAllowsPanel just hides. ServiceStatePanel and SignedInPanel look the service singleton up
 * at each refresh instead. ShowHidePanel has no refresh of its own and changes only when called.
 */
#include "Game/LevelList/ConditionPanels.h"

#include "Game/BuildButtons/RecordTable.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelPresentation/CameraViewController.h"
#include "Game/Options/ResetProgressButton.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Stores/StoreLink.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
namespace ConditionPanelsCpp
{
using Ostrevan::Platform;
using OstrevanTracking::GamersNetwork;

// The store kind of the builds the fifth platform's panels show for.
constexpr Ostrevan::StoreKind kPanelStoreKind = Ostrevan::StoreKind::Store1;

// Gives a null Ref when no instance exists, so callers must test the result before using it.
Ref<GamersNetwork> ExistingService()
{
    return GamersNetwork::DoesInstanceExist() ? GamersNetwork::get_Instance() : Ref<GamersNetwork>();
}

bool RunsOn(Platform platform)
{
    return Ostrevan::PlatformUtility::CurrentPlatform() == platform;
}

// Without a store link no kind matches; the existence test comes first so that the instance is
// read only when there is one.
bool StoreLinkNames(Ostrevan::StoreKind kind)
{
    using Ostrevan::StoreLink;
    return StoreLink::DoesInstanceExist() && StoreLink::get_Instance()->storeKind == kind;
}

// Combines the base's initialisation and the component lookup into one routine for the caller to
// return. The field is taken by reference so that the lookup can fill the panel's own member.
template <class T> Ref<System::Object> WithResolved(UiVisibilityController* panel, Ref<T>& field)
{
    // The qualified call is needed: a virtual one would reach the panel's override, which calls
    // WithResolved again without end.
    return Ostrevan::RoutineSet::Of(panel->UiVisibilityController::OnInitialize(),
                                    Ref<System::Object>(Ostrevan::ExtendedBehaviour::ResolveComponent<T>(panel, field)));
}
} // namespace ConditionPanelsCpp

using namespace ConditionPanelsCpp;

void ServiceStatePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void ServiceStatePanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<GamersNetwork> service = ExistingService();
    // The service test comes first, so a missing service hides the panel even when expectedState
    // is 0, rather than counting as state 0.
    SetVisible(service && service->get_SignInState() == expectedState &&
               (showOnAllPlatforms || RunsOn(Platform::Android)));
}

void PlatformPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void PlatformPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // On iOS the first flag alone decides; on macOS the second flag and the store kind must both
    // hold. Any other platform gives false whatever the flags say.
    SetVisible((RunsOn(Platform::Ios) && showOnPlatformOne) ||
               (RunsOn(Platform::MacOs) && showOnPlatformFive && StoreLinkNames(kPanelStoreKind)));
}

void ServicesEnabledPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> ServicesEnabledPanel::OnInitialize()
{
    return WithResolved(this, platformServices);
}

void ServicesEnabledPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // An empty field raises a null reference here instead of being read as switched off.
    if (!platformServices)
        ScriptRuntime::ThrowNullReference();
    SetVisible(!platformServices->disabled);
}

void SignedInPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void SignedInPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<GamersNetwork> service = ExistingService();
    SetVisible(service && service->get_SignedIn());
}

void HiddenPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void HiddenPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(false);
}

void ViewTransitionIdlePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> ViewTransitionIdlePanel::OnInitialize()
{
    return WithResolved(this, viewController);
}

void ViewTransitionIdlePanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    if (!viewController)
        ScriptRuntime::ThrowNullReference();
    // The comparison is exact, so a progress of 0.01 already hides the panel, and so does 1.0.
    SetVisible(viewController->get_TransitionProgress() == 0.0f);
}

void ResetStepPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> ResetStepPanel::OnInitialize()
{
    return WithResolved(this, resetButton);
}

void ResetStepPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    if (!resetButton)
        ScriptRuntime::ThrowNullReference();
    // Equality, not a threshold: with step 2 the panel shows at progress 2 and is hidden at 1 and
    // at 3.
    SetVisible(resetButton->get_progress() == step);
}

void SelectionIndexPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> SelectionIndexPanel::OnInitialize()
{
    return WithResolved(this, recordTable);
}

void SelectionIndexPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    if (!recordTable)
        ScriptRuntime::ThrowNullReference();
    SetVisible(recordTable->get_CurrentIndex() == index);
}

// Stores before notifying, so that a listener calling get_Flags sees the new value. Null clears
// the flags, and setting the same object again still notifies.
void EntryFlagView::SetFlags(Ref<EntryFlags> value)
{
    flags = value;
    NotifyChanged();
}

void ItemFlagPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void ItemFlagPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // Flags count only while the view has an entry; flags left on a view without a model are
    // treated as none.
    Ref<EntryFlags> flags = target && target->get_Model() ? target->get_Flags() : Ref<EntryFlags>();
    // Logged at each refresh that finds the entry unavailable, with this panel's game object as
    // the context.
    if (flags && flags->unavailable)
        QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(kUnavailableText)), get_gameObject());
    // Unavailable outweighs marked: with both set the panel stays hidden.
    SetVisible(flags && !flags->unavailable && flags->marked);
}

void LevelAllowsPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> LevelAllowsPanel::OnInitialize()
{
    return WithResolved(this, levelSource);
}

void LevelAllowsPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // A missing level source is treated like a missing level and hides the panel; no null
    // reference is raised here.
    Ref<PlayableEntry> level = levelSource ? levelSource->get_CurrentLevel() : Ref<PlayableEntry>();
    SetVisible(level && level->IsModeOpen(index));
}

void LevelKindPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void LevelKindPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<PlayableEntry> entry = target ? target->get_Model() : Ref<PlayableEntry>();
    if (!entry)
    {
        // The base would turn a plain false into shown when invert is set; passing invert cancels
        // it, as true XOR true and false XOR false are both false.
        SetVisible(invert); // shown XOR invert: hidden either way
        return;
    }
    SetVisible(entry->get_Kind() == kind);
}

void AlwaysVisiblePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

// Unlike the other OnRefresh overrides here, this one does not run the base's first.
void AlwaysVisiblePanel::OnRefresh()
{
    SetVisible(true);
}

void ShowHidePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> ShowHidePanel::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

// Yields the base's initialisation first and hides only on resuming, so the hide comes after that
// step.
Ref<System::Collections::IEnumerator> ShowHidePanel::InitializeSteps()
{
    co_yield UiVisibilityController::OnInitialize();
    SetVisible(false);
}

void ShowHidePanel::Show()
{
    SetVisible(true);
}

void ShowHidePanel::Hide()
{
    SetVisible(false);
}
} // namespace Brenvik
