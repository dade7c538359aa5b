#pragma once
// What the controls of a level object's editor interface read of their selection source: whether it
// initialised, and the row of switchable items of its owner. Main thread.
#include "Game/EditorControls/ObjectControls/ObjectEditorOwner.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/Switches/SwitchableRow.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"

namespace Brenvik
{
namespace ObjectRowSources
{
using ObjectEditorOwner::OwnerOf;
using Ostrevan::DependencyReadiness;

inline bool IsInitialized(const Ref<IEditorSelectionSource>& source)
{
    return source && source->get_IsInitialized();
}

inline Ref<SwitchableRow> RowOf(const Ref<IEditorSelectionSource>& source)
{
    Ref<LevelEditorObject> owner = OwnerOf(source);
    return owner ? owner->GetComponentInChildren<SwitchableRow>(true) : Ref<SwitchableRow>();
}
} // namespace ObjectRowSources
} // namespace Brenvik
