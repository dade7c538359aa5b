#pragma once
// Menu panels shown or hidden by one condition: the platform, the game service's state, the camera
// view's transition, the reset confirmation's step, the record table's index, the shown level's kind and
// flags, or the modes the current level opens.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. The game service is read where it is asked for
// (the singleton, when there is one), so the panels that read it alone decide once, at initialisation.
// Main thread.
#include "Game/LevelCatalog/EntryView.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/Tracking/GamersNetwork.h"

#include <cstdint>

namespace Brenvik
{
class CameraViewController;
class LevelSource;
class RecordTable;
class ResetProgressButton;

// Visible while the game service's sign-in state (GamersNetwork::SignInState) is expectedState, on the
// second-platform phones or everywhere with showOnAllPlatforms. Hidden without a game service.
class ServiceStatePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ServiceStatePanel, UiVisibilityController)

public:
    void Ctor();
    void OnRefresh() override;

    int32_t expectedState = 0;
    bool showOnAllPlatforms = false;
};

// Visible on the first phone platform with showOnPlatformOne, or on the fifth platform with
// showOnPlatformFive while the store link names the second store kind (a build for that store).
class PlatformPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(PlatformPanel, UiVisibilityController)

public:
    void Ctor();
    void OnRefresh() override;

    bool showOnPlatformOne = true;
    bool showOnPlatformFive = true;
};

// Visible while the game service is not switched off.
class ServicesEnabledPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ServicesEnabledPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<OstrevanTracking::GamersNetwork> platformServices;
};

// Visible while a game service exists and its player is signed in.
class SignedInPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(SignedInPanel, UiVisibilityController)

public:
    void Ctor();
    void OnRefresh() override;
};

class HiddenPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(HiddenPanel, UiVisibilityController)

public:
    void Ctor();
    void OnRefresh() override;
};

// Visible only while the camera view is not moving between its views (progress exactly 0).
class ViewTransitionIdlePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ViewTransitionIdlePanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<CameraViewController> viewController;
};

// Visible while the reset confirmation has taken exactly step correct commands.
class ResetStepPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ResetStepPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    int32_t step = 0;
    Ref<ResetProgressButton> resetButton;
};

// Visible while the record table's current index is index.
class SelectionIndexPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(SelectionIndexPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    int32_t index = 0;
    Ref<RecordTable> recordTable;
};

// The two flags an entry view shows of its entry: unavailable (the entry cannot be shown, an error) and
// marked (the entry is marked for this view: what the flag panel follows).
class SCRIPT_ATTR(Serializable) EntryFlags final : public System::Object
{
    SCRIPT_CLASS(EntryFlags, System::Object)

public:
    bool unavailable = false;
    bool marked = false;
};

// An entry view that also gives its entry's flags (null: none).
class EntryFlagView final : public EntryView
{
    SCRIPT_CLASS(EntryFlagView, EntryView)

public:
    Ref<EntryFlags> get_Flags() { return flags; }
    // Then notifies, as a new entry does.
    void SetFlags(Ref<EntryFlags> value);

    Ref<EntryFlags> flags;
};

// Visible while its view shows an entry whose flags are marked; an unavailable entry logs an error and
// hides the panel; without an entry or flags hidden.
class ItemFlagPanel final : public TypedUiVisibilityController<EntryFlagView>
{
    SCRIPT_CLASS(ItemFlagPanel, TypedUiVisibilityController<EntryFlagView>)

public:
    SCRIPT_HIDDEN static constexpr const char* kUnavailableText = "Flag panel: the entry shown is unavailable";

    void Ctor();
    void OnRefresh() override;
};

// Visible while the current level opens the mode index (PlayableEntry.IsModeOpen: mode 1 always, mode
// 2 once solved); hidden without a level.
class LevelAllowsPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(LevelAllowsPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    int32_t index = 0;
    Ref<LevelSource> levelSource;
};

// Visible while its entry view shows an entry of the kind; without an entry hidden whatever invert says.
class LevelKindPanel final : public TypedUiVisibilityController<EntryView>
{
    SCRIPT_CLASS(LevelKindPanel, TypedUiVisibilityController<EntryView>)

public:
    void Ctor();
    void OnRefresh() override;

    int32_t kind = 0;
};

class AlwaysVisiblePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(AlwaysVisiblePanel, UiVisibilityController)

public:
    void Ctor();
    void OnRefresh() override;
};

// Hidden once initialised; afterwards only Show and Hide (called from scene data) change it.
class ShowHidePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ShowHidePanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void Show();
    void Hide();

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
