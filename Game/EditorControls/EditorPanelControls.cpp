/*
 * Turns the state of editor sources into a single interactable or visible flag per controller.
 * Each one looks up its sources during start-up and works the flag out afresh on refresh, so no
 * result is carried over between refreshes. Two controllers also subscribe to events, which lets
 * them react without a refresh, and they drop those subscriptions when destroyed. A source that is
 * missing generally counts as a false condition.
 */
#include "Game/EditorControls/EditorPanelControls.h"

#include "Game/Input/EditorInputGate.h"
#include "Game/LevelCatalog/DownloadedLevelEntry.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/UserLevelEntry.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Switches/BoolState.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
// Initialisation is tested before the value, so a source that is still starting is not asked for
// one. A null source gives false.
bool EditorPanelSources::IsSet(System::Object* source)
{
    return source && Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(source)) &&
           Ostrevan::ValueNodeSupport::HasValue(source);
}

void EditorModeInteractable::Ctor()
{
    // The list is created before the base constructor runs, and OnRefresh uses it without a null
    // test.
    allowedModes = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    CanvasGroupInteractable::Ctor();
}

Ref<System::Object> EditorModeInteractable::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(CanvasGroupInteractable::OnInitialize(),
                                    ResolveComponent<EditorInteractionState>(this, editorState));
}

void EditorModeInteractable::OnRefresh()
{
    CanvasGroupInteractable::OnRefresh();
    // The list holds plain integers, hence the cast of the mode. An empty list matches no mode, so
    // the group is then never interactable.
    SetInteractable(editorState && allowedModes->Contains(static_cast<int32_t>(editorState->get_Mode())));
}

Ref<System::Object> KindPlaceableInteractable::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> KindPlaceableInteractable::InitializeSteps()
{
    // The routine waits here for the lookups, because the subscriptions below need the registry to
    // be resolved.
    co_yield Ostrevan::RoutineSet::Of3(CanvasGroupInteractable::OnInitialize(),
                                       ResolveComponent<EditorObjectRegistry>(this, registry),
                                       ResolveComponent<KindSource>(this, kindSource));
    if (registry)
    {
        // The handler is kept in a field so that OnDestroy can remove the same one that was added.
        // Both events share it, since a placement and a removal alike can change the answer of
        // CanPlace.
        m_OnChanged = EditorObjectEvent::Bind<&KindPlaceableInteractable::OnRegistryChanged>(this);
        registry->add_ObjectAdded(m_OnChanged);
        registry->add_ObjectRemoved(m_OnChanged);
    }
    // Sets the first value directly, as the events report only later additions and removals.
    UpdateInteractable();
}

void KindPlaceableInteractable::OnDestroy()
{
    // The handler is still null if destruction comes before the subscription was made, and then
    // there is nothing to remove. Unsubscribing keeps the registry from calling a destroyed
    // component.
    if (registry && m_OnChanged)
    {
        registry->remove_ObjectAdded(m_OnChanged);
        registry->remove_ObjectRemoved(m_OnChanged);
    }
    CanvasGroupInteractable::OnDestroy();
}

void KindPlaceableInteractable::OnRefresh()
{
    CanvasGroupInteractable::OnRefresh();
    UpdateInteractable();
}

void KindPlaceableInteractable::UpdateInteractable()
{
    Ref<EditorObjectKind> kind = kindSource ? kindSource->get_Value() : Ref<EditorObjectKind>();
    SetInteractable(kind && registry && registry->CanPlace(kind->id));
}

Ref<System::Object> BoolStateVisibility::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> BoolStateVisibility::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<BoolState>(this, stateSource));
    // Without a state source the default child state stays in force.
    if (!stateSource)
        co_return;
    m_OnState = System::Action<bool>::Bind<&BoolStateVisibility::OnStateChanged>(this);
    stateSource->add_StateChanged(m_OnState);
    // The event tells only of later changes, so the state at this moment has to be applied by
    // hand.
    SetVisible(stateSource->get_State());
}

void BoolStateVisibility::OnDestroy()
{
    if (stateSource && m_OnState)
        stateSource->remove_StateChanged(m_OnState);
    UiVisibilityController::OnDestroy();
}

void BoolStateVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // Unlike most controllers here, this one leaves the visibility alone when its source is
    // missing.
    if (stateSource)
        SetVisible(stateSource->get_State());
}

Ref<System::Object> SourceReadyVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveComponent<KindSource>(this, kindSource, System::String::FromUtf8(kKindSourceName)));
}

void SourceReadyVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(EditorPanelSources::IsSet(kindSource.GetObject()));
}

Ref<System::Object> SameVariantVisibility::OnInitialize()
{
    // Started in its own statement, so the base start-up is certain to come before the second
    // lookup, whose name tells the two sources of the same type apart.
    Ref<System::Object> base = TypedUiVisibilityController<VariantSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(
        base, ResolveComponent<VariantSource>(this, otherVariantSource, System::String::FromUtf8(kOtherSourceName)));
}

void SameVariantVisibility::OnRefresh()
{
    TypedUiVisibilityController<VariantSource>::OnRefresh();
    if (!EditorPanelSources::IsSet(target.GetObject()) || !EditorPanelSources::IsSet(otherVariantSource.GetObject()))
    {
        // The invert flag applies once more in SetVisible: hidden either way.
        SetVisible(invert);
        // Leaving here matters: two sources without a value could otherwise compare equal and
        // count as a match. With invert true, SetVisible gets true and turns it to hidden; with
        // invert false, it gets false and stays hidden.
        return;
    }
    SetVisible(target->get_Value() == otherVariantSource->get_Value());
}

void VariantChoiceVisibility::OnRefresh()
{
    TypedUiVisibilityController<KindSource>::OnRefresh();
    Ref<EditorObjectKind> kind = EditorPanelSources::IsSet(target.GetObject()) ? target->get_Value() : Ref<EditorObjectKind>();
    // One variant is no choice: a count of 1 gives false, 2 gives true.
    SetVisible(kind && kind->variants->Count() > 1);
}

Ref<System::Object> ActiveObjectVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<Session::SelectionManager>(this, selection));
}

void ActiveObjectVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(selection && selection->GetActiveObject());
}

// Tests the classes in turn, and the first match decides. The numbers must agree with those stored
// in allowedClasses, so renumbering them would change which levels a configured controller
// accepts.
int32_t LevelRecordClasses::IndexOf(const Ref<PlayableEntry>& level)
{
    if (ScriptRuntime::As<LevelEntry>(level))
        return 0;
    if (ScriptRuntime::As<UserLevelEntry>(level))
        return 1;
    if (ScriptRuntime::As<DownloadedLevelEntry>(level))
        return 2;
    return kNone;
}

void LevelClassVisibility::Ctor()
{
    allowedClasses = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    TypedUiVisibilityController<ICurrentLevelSource>::Ctor();
}

void LevelClassVisibility::OnRefresh()
{
    TypedUiVisibilityController<ICurrentLevelSource>::OnRefresh();
    // The current level is not requested until the source has finished initialising.
    if (!target || !Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(target.GetObject())))
    {
        SetVisible(false);
        return;
    }
    const int32_t index = LevelRecordClasses::IndexOf(target->GetCurrentLevel());
    // kNone is ruled out separately, so even a -1 in allowedClasses cannot match a level of
    // unknown class. With 0 and 2 allowed, a downloaded level passes and one of the player's own
    // does not.
    SetVisible(index != LevelRecordClasses::kNone && allowedClasses->Contains(index));
}
} // namespace Brenvik
