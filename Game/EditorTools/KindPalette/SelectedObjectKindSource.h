#pragma once
// The palette's source of the catalogue kind of the editor object its input source holds (found by
// sourceName): none for no object or a kind the level editor's catalogue does not name. Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

namespace Brenvik
{
using SelectedKindNode = Ostrevan::OneSourceValueNode<LevelEditorObject, EditorObjectKind>;

class SelectedObjectKindSource final : public SelectedKindNode
{
    SCRIPT_CLASS(SelectedObjectKindSource, SelectedKindNode)

public:
    Ref<EditorObjectKind> Transform(Ref<LevelEditorObject> object) override;
};
} // namespace Brenvik
