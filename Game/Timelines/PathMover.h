#pragma once
// PathMover: places the bodies of its children along a level path at the fraction of its length that the
// curve gives for speed times the mover's time plus startOffset plus each child's phase, and with
// alignRotation turns them along the path's direction. A body on an inactive object is moved through its
// transform (z 0). It reports one error when it finds no bodies; it has no duration (its curve sets the
// motion). Main thread.
#include "Game/Timelines/LevelPath.h"
#include "Game/Timelines/TimelineMover.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

namespace Brenvik
{
class PathMover final : public TimelineMover
{
    SCRIPT_CLASS(PathMover, TimelineMover)

public:
    void Ctor();

    void Evaluate(float time) override;
    // Raises NotImplementedException.
    float Duration();

    Ref<LevelPath> path;
    Ref<QuarnEngine::AnimationCurve> curve;
    bool alignRotation = false;
    float speed = 1.0f;

protected:
    void OnEntriesBuilt() override;
};
} // namespace Brenvik
