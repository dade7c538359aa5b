/*
 * Mirrors the local z by the sign of the forward vector's z, from a depth stored at the first
 * orientation change.
 */
#include "Game/Spawners/FacingDepth.h"

#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void FacingDepth::CaptureDepth()
{
    if (captured)
        return;
    captured = true;
    baseDepth = get_transform()->get_localPosition().z;
}

void FacingDepth::ApplyFacing()
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    QuarnEngine::Vector3 position = transform->get_localPosition();
    // Works from the stored depth, not the current z, so repeated calls cannot flip it.
    position.z = transform->get_forward().z < 0.0f ? -baseDepth : baseDepth;
    transform->set_localPosition(position);
}

void FacingDepth::OnOrientationChanged(float, float, float)
{
    CaptureDepth();
    ApplyFacing();
}
} // namespace Brenvik
