/*
 * Computes each pose from the time passed in alone and never from the previous pose, so times may
 * come in any order.
 */
#include "Game/Timelines/RotationMover.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Brenvik
{
void RotationMover::Ctor()
{
    angle = 90;
    speed = 180;
    TimelineMover::Ctor();
}

void RotationMover::Evaluate(float time)
{
    // The magnitude sets how long the turn takes and the sign of angle returns below: -90 at speed
    // 180 is over after 0.5 s.
    const float range = static_cast<float>(std::abs(angle));
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        Ref<MoverEntry> entry = (*entries)[i];
        float t = 0.0f;
        // Angle 0 would divide by zero; t then stays 0.
        if (range > 0.0f)
            t = std::clamp(std::min((startOffset + time + entry->offset) * static_cast<float>(speed) / range, 1.0f),
                           0.0f, 1.0f);
        const float degrees = static_cast<float>(angle) * t + static_cast<float>(startAngle);
        Ref<FarseerRigidbody> body = entry->body;
        if (body->get_gameObject()->get_activeInHierarchy() && body->get_hasBody())
            body->set_rotation(degrees);
        else
            body->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, degrees));
    }
}

float RotationMover::GetDuration()
{
    return static_cast<float>(std::abs(angle)) / static_cast<float>(speed);
}

void RotationMover::CaptureStartAngle()
{
    Ref<QuarnEngine::Transform> own = get_transform();
    const float z = own->get_eulerAngles().z;
    // A z of about 0 keeps the stored startAngle. The remainder is needed because 359.6 rounds to
    // 360, which must become 0.
    if (!QuarnEngine::Mathf::Approximately(z, 0.0f))
        startAngle = static_cast<int32_t>(std::nearbyint(z)) % 360;
    own->set_rotation(QuarnEngine::Quaternion::get_identity());
}
} // namespace Brenvik
