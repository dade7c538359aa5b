/*
 * Gives the controls one shared way to read the selected object, in which a null source yields a
 * null owner.
 */
#include "Game/EditorControls/ObjectControls/ObjectEditorOwner.h"

#include "Game/LevelEditor/LevelEditorObject.h"

namespace Brenvik
{
using ObjectEditorOwner::OwnerOf;

Ref<LevelEditorObject> ObjectEditorOwner::OwnerOf(const Ref<IEditorSelectionSource>& source)
{
    return source ? source->get_SelectedObject() : Ref<LevelEditorObject>();
}
} // namespace Brenvik
