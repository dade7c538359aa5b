#pragma once
// The level editor's panel state controllers: groups usable only in certain interaction modes or while
// another object of their kind may still be placed, and visibility controllers that follow whether an
// object is active, whether the kind source has a kind, whether its kind offers a choice of variants,
// whether the chosen variant is the one the selected object has, and the class of the current level.
// Each recomputes its one flag whenever a source it tracks changes. Main thread.
#include "Game/EditorModes/IEditorModeState.h"
#include "Game/EditorTools/KindSources.h"
#include "Game/LevelState/ICurrentLevelSource.h"
#include "Game/Menus/CanvasGroupInteractable.h"
#include "Game/UiState/TypedUiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class BoolState;
class EditorInteractionState;
class EditorObjectRegistry;
class ICurrentLevelSource;
namespace Session
{
class SelectionManager;
}

namespace EditorPanelSources
{
// Whether a value source has initialised and holds a value.
bool IsSet(System::Object* source);
} // namespace EditorPanelSources

class EditorModeInteractable final : public CanvasGroupInteractable
{
    SCRIPT_CLASS(EditorModeInteractable, CanvasGroupInteractable)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    // Interactable while the interaction mode is one of allowedModes.
    void OnRefresh() override;

    Ref<EditorInteractionState> editorState;
    Ref<System::Collections::Generic::List<int32_t>> allowedModes;
};

class KindPlaceableInteractable final : public CanvasGroupInteractable
{
    SCRIPT_CLASS(KindPlaceableInteractable, CanvasGroupInteractable)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void OnRefresh() override;
    // Interactable while the source has a kind that the registry lets be placed once more.
    void UpdateInteractable();

    Ref<EditorObjectRegistry> registry;
    Ref<KindSource> kindSource;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void OnRegistryChanged(Ref<LevelEditorObject> object) { UpdateInteractable(); }

    Ref<System::Action<Ref<LevelEditorObject>>> m_OnChanged;
};

class BoolStateVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(BoolStateVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    // Shown while the state is on.
    void OnRefresh() override;

    Ref<BoolState> stateSource;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void OnStateChanged(bool state) { SetVisible(state); }

    Ref<System::Action<bool>> m_OnState;
};

class SourceReadyVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(SourceReadyVisibility, UiVisibilityController)

public:
    // The name of the kind source it follows.
    SCRIPT_HIDDEN static constexpr const char* kKindSourceName = "Kind Source";

    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<KindSource> kindSource;
};

class SameVariantVisibility final : public TypedUiVisibilityController<VariantSource>
{
    SCRIPT_CLASS(SameVariantVisibility, TypedUiVisibilityController<VariantSource>)

public:
    // The name of the second variant source: the variant of the selected object.
    SCRIPT_HIDDEN static constexpr const char* kOtherSourceName = "Selected Variant";

    Ref<System::Object> OnInitialize() override;
    // Shown while both sources hold the same variant; hidden, whatever the invert flag, while either one
    // has none.
    void OnRefresh() override;

    Ref<VariantSource> otherVariantSource;
};

class VariantChoiceVisibility final : public TypedUiVisibilityController<KindSource>
{
    SCRIPT_CLASS(VariantChoiceVisibility, TypedUiVisibilityController<KindSource>)

public:
    // Shown while the source's kind has more than one variant.
    void OnRefresh() override;
};

// Shown while the selection has an active object (the selected one in a level made with the editor, else
// the focused one).
class ActiveObjectVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(ActiveObjectVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<Session::SelectionManager> selection;
};

// The record classes of the current level, in the order the catalogue names them: a catalogue level (0),
// a level of the player's own (1), a downloaded level (2).
namespace LevelRecordClasses
{
constexpr int32_t kNone = -1;
int32_t IndexOf(const Ref<PlayableEntry>& level);
} // namespace LevelRecordClasses

// Shown while the level source has initialised and its current level's record class is one of
// allowedClasses.
class LevelClassVisibility final : public TypedUiVisibilityController<ICurrentLevelSource>
{
    SCRIPT_CLASS(LevelClassVisibility, TypedUiVisibilityController<ICurrentLevelSource>)

public:
    void Ctor();
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<int32_t>> allowedClasses;
};
} // namespace Brenvik
