#pragma once
// Menu and building-screen panels over their sources: the build content (a bridge element or an object
// the player placed), the current entry of a view, the named entries, the options' unapplied choices
// (tested one frame after a refresh, once however many refreshes came in that frame), the record table's
// idle state, a text fully revealed; the UI states set while the scene starts and once it is done; the label of a record's
// count. Each resolves its sources after the base's default state and refreshes at their changes. Main
// thread.
#include "Game/BuildButtons/RecordTable.h"
#include "Game/LevelCatalog/EntryView.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/RevealingText.h"
#include "Game/UiState/TextBuilder.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
class BridgeController;
class ConditionSet;
class IPlacedObjectSet;
class SceneStartSequencer;
class UiStateModel;

class BuildContentPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(BuildContentPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<BridgeController> construction;
    Ref<IPlacedObjectSet> placedObjects;
};

// Only the base's behaviour: the default state and what other components set.
class PlainPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(PlainPanel, UiVisibilityController)

public:
    void Ctor();
};

// Visible while the view shows the very entry that is the source's current one.
class CurrentEntryPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(CurrentEntryPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<EntryView> view;
    Ref<IEntrySource> entrySource;
};

class DeferredConditionPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(DeferredConditionPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ConditionSet> conditions;
    Ref<Ostrevan::RoutineHandle> pendingCheck;
    // The checks run since the panel was made (what a test counts).
    SCRIPT_HIDDEN int32_t get_CheckCount() { return checkCount; }

private:
    Ref<System::Collections::IEnumerator> CheckNextFrame();
    int32_t checkCount = 0;
};

// Visible while the source's current entry has one of the two names (ordinal equality).
class NamedEntryPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(NamedEntryPanel, UiVisibilityController)

public:
    SCRIPT_HIDDEN static constexpr const char* kFirstName = "tutorial";
    SCRIPT_HIDDEN static constexpr const char* kSecondName = "sandbox";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<NamedEntryHolder> source;
    Ref<System::Collections::Generic::List<System::String>> names;
};

// Visible while the record table has no operation pending.
class SelectionIdlePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(SelectionIdlePanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<RecordTable> recordTable;
};

class SCRIPT_ATTR(Serializable) UiStateAssignment final : public System::Object
{
    SCRIPT_CLASS(UiStateAssignment, System::Object)

public:
    Ref<System::String> key;
    Ref<System::String> value;
};

// At each change of the sequencer: whenDone's states once it is done, else whileStarting's, in order.
class SceneStartUiStates final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SceneStartUiStates, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<UiStateModel> uiStates;
    Ref<SceneStartSequencer> sequencer;
    Ref<System::Collections::Generic::List<UiStateAssignment>> whileStarting;
    Ref<System::Collections::Generic::List<UiStateAssignment>> whenDone;
};

// Hidden until its revealing text is fully shown; hidden again when a new reveal starts. It keeps its
// subscription for its whole life.
class TextRevealedPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(TextRevealedPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRevealStateChanged(int32_t state);

    Ref<RevealingText> revealText;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

// The count of the current record (or of fixedIndex) in decimal digits.
class RecordCountLabel final : public BoundLabel<RecordTable>
{
    SCRIPT_CLASS(RecordCountLabel, BoundLabel<RecordTable>)

public:
    static constexpr int32_t kTextCapacity = 4;

    void Ctor();
    Ref<System::String> Format(Ref<RecordTable> from) override;

    bool useCurrentIndex = true;
    int32_t fixedIndex = 0;
    Ref<TextBuilder> text;
};
} // namespace Brenvik
