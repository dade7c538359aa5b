/*
 * Holds a session's selected, focused and picked objects and keeps a live pick from standing
 * beside a live selection or focus. SetSelected and SetFocused store through Store, which refuses
 * what the level state does not allow, and then drop the pick; SetPicked clears the other two in
 * turn. These calls do not run in circles, because the clearing call passes null and a null clears
 * nothing further. The kind reader and the level editor lookup are static, so all managers share
 * them.
 */
#include "Game/Selection/SelectionManager.h"

#include "Game/EditorModes/IEditorModeState.h"
#include "Game/LevelState/ILevelProvider.h"
#include "Game/LevelState/ILevelStateSource.h"
#include "Game/Selection/IPickable.h"
#include "Game/Selection/Pickable.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Object.h"

namespace Brenvik::Session
{
namespace SelectionManagerCpp
{
// Null until set; KindOf then answers None for any object, so no object counts as a portal.
SelectionManager::KindReader s_KindReader = nullptr;
SelectionManager::LevelEditorLookup s_LevelEditorLookup = nullptr;

// A live object: an engine object not destroyed, or any other object.
bool IsAlive(const Ref<System::Object>& object)
{
    if (!object)
        return false;
    // A destroyed engine object no longer casts: test its type on the raw object.
    auto* engineObject = dynamic_cast<QuarnEngine::Object*>(object.Get());
    return !engineObject || QuarnEngine::Object::IsNativeObjectAlive(Ref<QuarnEngine::Object>(engineObject));
}

// IPickable is tried first and is only told that something changed. A Pickable is handed the new
// state, which it stores before it raises its own event.
void RaiseSelectionChanged(const Ref<System::Object>& object, bool picked)
{
    if (Ref<IPickable> pickable = ScriptRuntime::As<IPickable>(object))
        pickable->RaiseSelectionChanged();
    else if (Ref<Pickable> plain = ScriptRuntime::As<Pickable>(object))
        plain->SetPicked(picked);
}
} // namespace SelectionManagerCpp
using namespace SelectionManagerCpp;

void SelectionManager::SetKindReader(KindReader reader)
{
    s_KindReader = reader;
}

EditorObjectKindId SelectionManager::KindOf(const Ref<System::Object>& object)
{
    return object && s_KindReader ? s_KindReader(*object.Get()) : EditorObjectKindId::None;
}

void SelectionManager::SetLevelEditorLookup(LevelEditorLookup lookup)
{
    s_LevelEditorLookup = lookup;
}

// Each lookup is kept in a local, because C++ leaves the order of function arguments open. The
// level provider may stay inside the call, since the other lookups have finished by then.
Ref<System::Object> SelectionManager::OnInitialize()
{
    Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
    // The lookups run in field order.
    Ref<System::Object> editor = s_LevelEditorLookup ? s_LevelEditorLookup(*this) : Ostrevan::Routine::get_Completed();
    Ref<System::Object> states = ResolveComponent<ILevelStateSource>(this, stateSource);
    Ref<System::Object> mode = ResolveComponent<IEditorModeState>(this, editorState);
    return Ostrevan::RoutineSet::Of5(base, editor, states, mode, ResolveComponent<ILevelProvider>(this, levelProvider));
}

// Clears selection and focus once the level editor or the state source is ready; only when neither
// is does it leave them alone.
void SelectionManager::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, levelEditor) &&
        !Ostrevan::DependencyReadiness::IsDependencyReady(this, stateSource))
        return;
    SetSelected(nullptr);
    SetFocused(nullptr);
}

LevelState SelectionManager::CurrentLevelState()
{
    return stateSource ? stateSource->get_State() : LevelState::kNone;
}

// When stopped, any object may be selected; in kAltBuilding only a portal may. Without a state
// source the state is kNone, so nothing passes.
bool SelectionManager::CanSelect(Ref<System::Object> object)
{
    const LevelState state = CurrentLevelState();
    return state == LevelState::kStopped ||
           (state == LevelState::kAltBuilding && KindOf(object) == EditorObjectKindId::Portal);
}

Ref<System::Object> SelectionManager::GetActiveObject()
{
    const bool editorMade = levelProvider && levelProvider->get_CurrentLevelType() == LevelTypes::kEditorMade;
    return editorMade ? selected : focused;
}

void SelectionManager::SetPicked(Ref<System::Object> part)
{
    if (picked.Get() == part.Get())
        return;
    const Ref<System::Object> old = picked;
    // The field changes before any event is raised, so a handler that reads the pick sees the new
    // one.
    picked = part;
    if (IsAlive(old))
        RaiseSelectionChanged(old, false);
    if (IsAlive(part))
    {
        RaiseSelectionChanged(part, true);
        SetSelected(nullptr);
        SetFocused(nullptr);
    }
    NotifyChanged();
}

// Returns true only if the field changed. A null or destroyed value skips CanSelect, so clearing
// works in every level state.
bool SelectionManager::Store(Ref<System::Object>& field, Ref<System::Object> value)
{
    if (field.Get() == value.Get())
        return false;
    if (IsAlive(value) && !CanSelect(value))
        return false;
    field = value;
    return true;
}

void SelectionManager::SetSelected(Ref<System::Object> object)
{
    if (!Store(selected, object))
        return;
    // Any new selection closes the context menu opened on an object.
    if (editorState && editorState->get_Mode() == EditorMode::ContextMenu)
        editorState->SetMode(EditorMode::Idle);
    ClearPickFor(object);
}

// Store alone would let a portal through in kAltBuilding, so focus needs this stricter test of its
// own.
void SelectionManager::SetFocused(Ref<System::Object> target)
{
    // No focus while building a level made with the editor.
    if (IsAlive(target) && CurrentLevelState() == LevelState::kAltBuilding)
        return;
    if (Store(focused, target))
        ClearPickFor(target);
}

// Listeners are notified even when the stored object is null, so clearing is announced too. If a
// live object replaces a pick, SetPicked notifies once and this method once more.
void SelectionManager::ClearPickFor(const Ref<System::Object>& stored)
{
    if (IsAlive(stored))
        SetPicked(nullptr);
    NotifyChanged();
}
} // namespace Brenvik::Session
