/*
 * Most panels here follow one path: OnInitialize joins the base's routine with the resolution of
 * the sources, and OnRefresh runs the base's refresh, then sets visibility from what the sources
 * hold at that moment. One panel puts its test off to a coroutine, and another follows an event
 * instead of overriding OnRefresh. SceneStartUiStates writes to the shared UI state model rather
 * than showing or hiding itself. Most sources are read without a null test, so they must be
 * resolved before the first refresh.
 */
#include "Game/LevelList/MenuPanels.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/Menus/PlacedObjectAccess.h"
#include "Game/Options/OptionsPanel.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

void BuildContentPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> BuildContentPanel::OnInitialize()
{
    return RoutineSet::Of3(UiVisibilityController::OnInitialize(),
                           Ref<System::Object>(ResolveComponent<BridgeController>(this, construction)),
                           Ref<System::Object>(ResolveComponent<IPlacedObjectSet>(this, placedObjects)));
}

void BuildContentPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    bool hasElements = false;
    // The bridge is optional: without it hasElements stays false and the placed objects alone
    // decide. placedObjects is required.
    if (construction)
        hasElements = construction->BuildBridgeModel()->Segments->Count() > 0;
    // Objects the player did not place are skipped: of three objects with one placed by the
    // player, placed is 1 and the panel shows.
    int32_t placed = 0;
    for (int32_t i = 0; i < placedObjects->get_PlacedObjectCount(); ++i)
        if (placedObjects->IsPlacedByPlayer(i))
            ++placed;
    SetVisible(placed > 0 || hasElements);
}

void PlainPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void CurrentEntryPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> CurrentEntryPanel::OnInitialize()
{
    return RoutineSet::Of3(UiVisibilityController::OnInitialize(),
                           Ref<System::Object>(ResolveComponent<EntryView>(this, view)),
                           Ref<System::Object>(ResolveComponent<IEntrySource>(this, entrySource)));
}

void CurrentEntryPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<PlayableEntry> shown = view->get_Model();
    // Compares identity, not content, so another entry object with equal data does not match. The
    // test of shown keeps the panel hidden when both sides are null.
    SetVisible(shown && shown.Get() == entrySource->get_CurrentEntry().Get());
}

void DeferredConditionPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> DeferredConditionPanel::OnInitialize()
{
    return RoutineSet::Of(UiVisibilityController::OnInitialize(),
                          Ref<System::Object>(ResolveComponent<ConditionSet>(this, conditions)));
}

void DeferredConditionPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // A check already waiting covers this refresh too, since it reads the conditions when it runs,
    // not when it was started.
    if (pendingCheck)
        return;
    pendingCheck = StartRoutine(CheckNextFrame());
}

Ref<System::Collections::IEnumerator> DeferredConditionPanel::CheckNextFrame()
{
    // The null yield puts the rest off to the next frame, so the changes of this frame are in
    // before the test.
    co_yield Ref<System::Object>();
    ++checkCount;
    // Cleared before the visibility changes, so a refresh arriving from here on can start a new
    // check; left set, it would block later ones.
    pendingCheck = nullptr;
    SetVisible(conditions->AnyHolds());
}

void NamedEntryPanel::Ctor()
{
    names = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    names->Add(System::String::FromUtf8(kFirstName));
    names->Add(System::String::FromUtf8(kSecondName));
    UiVisibilityController::Ctor();
}

Ref<System::Object> NamedEntryPanel::OnInitialize()
{
    return RoutineSet::Of(UiVisibilityController::OnInitialize(),
                          Ref<System::Object>(ResolveComponent<NamedEntryHolder>(this, source)));
}

void NamedEntryPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<PlayableEntry> entry = source->get_CurrentEntry();
    // A missing current entry raises a null reference error here; it does not count as "not
    // named".
    if (!entry)
        ScriptRuntime::ThrowNullReference();
    bool named = false;
    // Stops at the first match: the id "sandbox" fails at index 0 and matches at 1. An empty list
    // hides the panel.
    for (int32_t i = 0; i < names->Count() && !named; ++i)
        named = System::String::Equals((*names)[i].Get(), entry->get_Id().Get());
    SetVisible(named);
}

void SelectionIdlePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> SelectionIdlePanel::OnInitialize()
{
    return RoutineSet::Of(UiVisibilityController::OnInitialize(),
                          Ref<System::Object>(ResolveComponent<RecordTable>(this, recordTable)));
}

void SelectionIdlePanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(recordTable->get_IsIdle());
}

void SceneStartUiStates::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> SceneStartUiStates::OnInitialize()
{
    return RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                           Ref<System::Object>(ResolveComponent<UiStateModel>(this, uiStates)),
                           Ref<System::Object>(ResolveComponent<SceneStartSequencer>(this, sequencer)));
}

void SceneStartUiStates::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Refreshes with another cause stop here, so they do not write the states again over values
    // set since.
    if (!HasChanged(Ref<System::Object>(sequencer)))
        return;
    // Every state other than Done counts as still starting.
    Ref<System::Collections::Generic::List<UiStateAssignment>> chosen =
        sequencer->get_State() == SequencerState::Done ? whenDone : whileStarting;
    // A null list sets nothing. With a key listed twice, the later assignment is written last.
    for (int32_t i = 0; chosen && i < chosen->Count(); ++i)
    {
        Ref<UiStateAssignment> assignment = (*chosen)[i];
        uiStates->SetValue(assignment->key, assignment->value, true);
    }
}

void TextRevealedPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> TextRevealedPanel::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> TextRevealedPanel::InitializeSteps()
{
    // The base's routine goes first; its default child state could otherwise undo the hiding
    // below.
    co_yield UiVisibilityController::OnInitialize();
    SetVisible(false);
    if (!revealText)
        ScriptRuntime::ThrowNullReference();
    revealText->stateChanged += System::Action<int32_t>::Bind<&TextRevealedPanel::OnRevealStateChanged>(this);
    // Called once by hand, because a reveal that finished before the subscription would otherwise
    // leave the panel hidden.
    OnRevealStateChanged(revealText->get_State());
}

void TextRevealedPanel::OnRevealStateChanged(int32_t state)
{
    SetVisible(state == RevealingText::kShown);
}

void RecordCountLabel::Ctor()
{
    useCurrentIndex = true;
    text = ScriptRuntime::New<TextBuilder>(kTextCapacity);
    BoundLabel<RecordTable>::Ctor();
}

Ref<System::String> RecordCountLabel::Format(Ref<RecordTable> from)
{
    // The builder is reused between calls; without the reset, a count of 12 followed by 7 would
    // read "127".
    text->set_Length(0);
    // fixedIndex matters only while useCurrentIndex is false.
    const int32_t index = useCurrentIndex ? from->get_CurrentIndex() : fixedIndex;
    text->Append(from->GetRecord(index)->count);
    return text->ToString();
}
} // namespace Brenvik
