#pragma once
// ObjectKindSource: a value node holding the level editor's object kind of kindId (the first of that id
// in the editor's catalogue; none when no kind has it), with the editor resolved in the initialisation.
// Main thread.
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Libraries/StandardScripts/Values/ComponentValueNode.h"

#include <cstdint>

namespace Brenvik
{
using EditorKindNode = Ostrevan::ComponentValueNode<LevelEditor, EditorObjectKind>;

class ObjectKindSource final : public EditorKindNode
{
    SCRIPT_CLASS(ObjectKindSource, EditorKindNode)

public:
    Ref<EditorObjectKind> Transform(Ref<LevelEditor> editor) override;

    EditorObjectKindId kindId = EditorObjectKindId::Holder;
};
} // namespace Brenvik
