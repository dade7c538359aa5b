#pragma once
// The source of the editor registry's first object of the sought kind.
// It re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Values/ComponentValueNode.h"

namespace Brenvik
{
class EditorObjectRegistry;

using RegistryObjectNode = Ostrevan::ComponentValueNode<EditorObjectRegistry, LevelEditorObject>;

// The first object of the registry, in its list order, whose kind is 97; none when there is none.
class Kind97ObjectSource final : public RegistryObjectNode
{
    SCRIPT_CLASS(Kind97ObjectSource, RegistryObjectNode)

public:
    SCRIPT_HIDDEN static constexpr EditorObjectKindId kSoughtKind = EditorObjectKinds::FromNumber(97);

    Ref<LevelEditorObject> Transform(Ref<EditorObjectRegistry> registry) override;
};
} // namespace Brenvik
