#pragma once
// ObjectFlipTool: turns an upright portal by 180 degrees about the vertical axis, so that it faces the
// other way. Only in the editor's object mode (1), only portals, and only while the portal's right axis
// lies within 3 degrees of the vertical. After the turn the portal snaps to its grid and refreshes its
// physics. One a level; main thread.
#include "Game/EditorModes/EditorToolMode.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelEditor;
class LevelEditorObject;
class StateBroadcaster;

class ObjectFlipTool final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ObjectFlipTool, Ostrevan::ExtendedBehaviour)

public:
    // cos(3 degrees): the least |right . up| of an upright portal.
    static constexpr float kUprightDot = 0.9986295f;

    bool IsSingletonObject() override { return true; }
    Ref<System::Object> OnInitialize() override;
    bool CanFlip(Ref<LevelEditorObject> object);
    void Flip(Ref<LevelEditorObject> object);

    Ref<LevelEditor> levelEditor;
    Ref<StateBroadcaster> stateBroadcaster;
};
} // namespace Brenvik
