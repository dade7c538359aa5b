/*
 * Holds the editor's shared state and passes its changes on to listeners. Setters store the new
 * value first and announce it afterwards, so a handler that reads the editor back sees the new
 * state. OnInitialize resolves the level provider and the broadcaster; OnRefresh then subscribes
 * to the broadcaster if the level was made in the editor, and each change to the editing state
 * leads to ResetObjects.
 */
#include "Game/LevelEditor/LevelEditor.h"

#include "Game/LevelEditor/IEditorResettable.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using QuarnEngine::Object;

void LevelEditor::Ctor()
{
    resettableObjects = ScriptRuntime::New<System::Collections::Generic::List<System::Object>>();
    objectKinds = ScriptRuntime::New<System::Collections::Generic::List<EditorObjectKind>>();
    mode = EditorToolMode::Objects;
    terrainLayer = 0;
    Ostrevan::Singleton<LevelEditor>::Ctor();
}

void LevelEditor::set_Mode(EditorToolMode value)
{
    // Setting the current mode again raises no event, so a handler that sets the same mode does
    // not start a loop.
    if (value == mode)
        return;
    const EditorToolMode previous = mode;
    mode = value;
    // The local reference keeps the handler list alive during the call, even if a handler replaces
    // the field by unsubscribing.
    if (Ref<ModeChange> handlers = modeChanged)
        handlers->Invoke(previous, value);
    NotifyChanged();
}

void LevelEditor::set_TerrainLayer(int32_t value)
{
    if (value == terrainLayer)
        return;
    terrainLayer = value;
    NotifyChanged();
}

Ref<EditorObjectKind> LevelEditor::FindObjectKind(EditorObjectKindId kindId)
{
    // Empty catalogue entries are skipped; with two entries of one id, the lower index wins.
    for (int32_t i = 0; i < objectKinds->Count(); ++i)
        if (Ref<EditorObjectKind> kind = (*objectKinds)[i]; kind && kind->id == kindId)
            return kind;
    return {};
}

void LevelEditor::RequestCancel()
{
    if (Ref<System::Action<>> handlers = cancelRequested)
        handlers->Invoke();
}

void LevelEditor::RequestSecondaryAction()
{
    if (Ref<System::Action<>> handlers = secondaryActionRequested)
        handlers->Invoke();
}

void LevelEditor::ResetObjects()
{
    for (int32_t i = 0; i < resettableObjects->Count(); ++i)
        if (Ref<IEditorResettable> resettable = ScriptRuntime::As<IEditorResettable>((*resettableObjects)[i]))
            resettable->ResetForEditing();
}

Ref<System::Object> LevelEditor::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(Ostrevan::Singleton<LevelEditor>::OnInitialize(),
                                     ResolveComponent<LevelSource>(this, levelProvider),
                                     ResolveComponent<StateBroadcaster>(this, stateBroadcaster));
}

void LevelEditor::OnRefresh()
{
    Ostrevan::Singleton<LevelEditor>::OnRefresh();
    // Readiness is tested first because the provider is dereferenced right after it.
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, levelProvider) || !levelProvider->get_HasLevel())
        return;
    if (!levelProvider->IsEditorLevel() || !stateBroadcaster)
        return;
    // The delegate is made once and kept, so that the removal here and the one in Unsubscribe name
    // the same handler.
    if (!m_OnStateChanged)
        m_OnStateChanged = System::Action<LevelState>::Bind<&LevelEditor::OnStateChanged>(this);
    // Removing before adding leaves one subscription: on the first run the removal finds nothing,
    // on later runs it takes away the earlier one.
    stateBroadcaster->stateSet -= m_OnStateChanged;
    stateBroadcaster->stateSet += m_OnStateChanged;
}

void LevelEditor::OnStateChanged(LevelState state)
{
    if (state == kEditingState)
        ResetObjects();
}

void LevelEditor::Unsubscribe()
{
    // Without a delegate OnRefresh never subscribed, so there is nothing to remove.
    if (m_OnStateChanged && stateBroadcaster)
        stateBroadcaster->stateSet -= m_OnStateChanged;
}

void LevelEditor::OnDestroy()
{
    Ostrevan::Singleton<LevelEditor>::OnDestroy();
    Unsubscribe();
}
} // namespace Brenvik
