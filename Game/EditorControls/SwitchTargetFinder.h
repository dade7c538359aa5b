#pragma once
// The adapter that finds a switch target on an editor object or below it. Main thread.
#include "Game/Highlights/SwitchTargetHighlight.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

using ObjectTargetNode = Ostrevan::OneSourceValueNode<LevelEditorObject, SwitchTargetHighlight>;

// The first switch target on the object or below it (inactive ones too, in hierarchy order) whose on-list
// flag is matchListensToOn; none for no object or no match.
class SwitchTargetFinder final : public ObjectTargetNode
{
    SCRIPT_CLASS(SwitchTargetFinder, ObjectTargetNode)

public:
    Ref<SwitchTargetHighlight> Transform(Ref<LevelEditorObject> object) override;
    // Recomputes, then tells the listeners even when the result stayed (the hierarchy below may have
    // changed).
    void Update() override;

    bool matchListensToOn = true;
};
} // namespace Brenvik
