#include "Game/LevelEditor/SnapAnchor.h"

namespace Brenvik
{
float SnapAnchor::GetStep()
{
    // A step of 0 would divide by zero when rounding: the grid of whole units stands in, and stays.
    if (step == 0.0f)
        step = 1.0f;
    return step;
}

QuarnEngine::Vector3 SnapAnchor::GetWorldOffset()
{
    return pivot ? pivot->TransformDirection(offset) : offset;
}

void SnapAnchor::RaiseChanged()
{
    if (Ref<System::Action<>> handlers = changed)
        handlers->Invoke();
}
} // namespace Brenvik
