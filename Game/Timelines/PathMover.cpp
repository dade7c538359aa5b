/*
 * Poses bodies along a path: the curve turns time into a fraction of the path's length, and the
 * path turns that distance into a point and, if wanted, a heading. Each pose is computed from the
 * given time, not from the previous pose.
 */
#include "Game/Timelines/PathMover.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
namespace
{
constexpr float kDirectionSampleStep = 0.01f;
constexpr float kRadiansToDegrees = 57.29578f;
} // namespace

void PathMover::Ctor()
{
    speed = 1.0f;
    TimelineMover::Ctor();
}

void PathMover::OnEntriesBuilt()
{
    if (entries->Count() == 0)
        QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8("PathMover: no bodies to move")),
                                     Ref<QuarnEngine::Object>(get_gameObject()));
}

void PathMover::Evaluate(float time)
{
    // A mover set up without its path or curve has nothing to follow.
    if (!path || !curve)
        return;
    const float length = path->get_length();
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        Ref<MoverEntry> entry = (*entries)[i];
        // With speed 2, time 3, startOffset 0.5 and entry offset 1 the curve is read at 7.5; a
        // value of 0.25 on a path of length 8 gives distance 2.
        const float distance = curve->Evaluate(speed * time + startOffset + entry->offset) * length;
        const Vector2 point = path->PointAt(distance);
        Ref<FarseerRigidbody> body = entry->body;
        if (body->get_gameObject()->get_activeInHierarchy())
            body->set_position(point);
        else
            body->get_transform()->set_position(QuarnEngine::Vector3{point.x, point.y, 0.0f});
        if (alignRotation)
        {
            const Vector2 direction = path->DirectionAt(distance, kDirectionSampleStep);
            // Measured from the y axis, counter-clockwise positive: direction (0,1) gives 0 and
            // (1,0) gives -90 degrees.
            body->set_rotation(-kRadiansToDegrees * std::atan2(direction.x, direction.y));
        }
    }
}

float PathMover::Duration()
{
    ScriptRuntime::RaiseNew<System::NotImplementedException>("The method or operation is not implemented.");
}
} // namespace Brenvik
