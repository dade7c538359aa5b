#pragma once
// A source of the editor scene passing its input object on unchanged. Main thread.
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

namespace Brenvik
{
using EditorObjectPassThroughNode = Ostrevan::OneSourceValueNode<LevelEditorObject, LevelEditorObject>;

class PassThroughSource final : public EditorObjectPassThroughNode
{
    SCRIPT_CLASS(PassThroughSource, EditorObjectPassThroughNode)

public:
    Ref<LevelEditorObject> Transform(Ref<LevelEditorObject> value) override { return value; }
};
} // namespace Brenvik
