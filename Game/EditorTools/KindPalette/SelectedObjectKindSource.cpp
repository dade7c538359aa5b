/*
 * Maps an editor object to its kind by looking up the object's kind field in the level editor's
 * single instance.
 */
#include "Game/EditorTools/KindPalette/SelectedObjectKindSource.h"

#include "Game/LevelEditor/LevelEditor.h"

namespace Brenvik
{
Ref<EditorObjectKind> SelectedObjectKindSource::Transform(Ref<LevelEditorObject> object)
{
    if (!object || !LevelEditor::DoesInstanceExist())
        return {};
    return LevelEditor::get_Instance()->FindObjectKind(object->kind);
}
} // namespace Brenvik
