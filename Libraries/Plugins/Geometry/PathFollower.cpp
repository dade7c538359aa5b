/*
 * Moves the object along a list of points with state kept between frames: path, index, legStart
 * and moving. StartPath stores the list, turns it round and calls Begin, which tells the listener
 * and opens the first leg at the object's present position. Update then takes one step a frame
 * while moving is 1, and calls Finish when the points run out.
 */
#include "Libraries/Plugins/Geometry/PathFollower.h"

#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace OstrevanPlugins
{
using QuarnEngine::Vector3;

namespace
{
constexpr float kArrivedDistance = 0.01f;
}

void PathFollower::StartPath(Ref<System::Collections::Generic::List<Vector3>> points,
                             Ref<IPathFollowerListener> newListener)
{
    listener = newListener;
    path = points;
    // A null list is accepted here: the first Update then ends the walk.
    if (points)
        for (int32_t low = 0, high = points->Count() - 1; low < high; ++low, --high)
        {
            const Vector3 swapped = (*points)[low];
            points->Set(low, (*points)[high]);
            points->Set(high, swapped);
        }
    Begin();
}

void PathFollower::Begin()
{
    if (listener)
        listener->OnPathStarted();
    legStart = get_transform()->get_position();
    moving = 1;
    index = 0;
}

void PathFollower::Finish()
{
    if (listener)
        listener->OnPathFinished();
    moving = 0;
}

void PathFollower::Update()
{
    if (moving != 1)
        return;
    Ref<QuarnEngine::Transform> own = get_transform();
    if (!path || index < 0 || index >= path->Count())
    {
        // Nothing (left) to walk to: the walk ends at once.
        index = -1;
        moving = 0;
        Finish();
        return;
    }
    const Vector3 pos = own->get_position();
    Vector3 target = (*path)[index];
    if (std::fabs(pos.x - target.x) < kArrivedDistance && std::fabs(pos.z - target.z) < kArrivedDistance)
    {
        // Snapping drops the remaining error, so the next leg's length is measured from the point
        // itself.
        legStart = Vector3{target.x, target.y + kHover, target.z};
        own->set_position(legStart);
        ++index;
        if (index == path->Count())
        {
            index = -1;
            moving = 0;
            Finish();
            return;
        }
        target = (*path)[index];
    }
    const Vector3 dest{target.x, target.y + kHover, target.z};
    // A leg of no length (dest already at its start) is covered whole rather than giving 0 / 0.
    const float legLength = (dest - legStart).get_magnitude();
    // With a leg of 4, speed 8 and a frame of 0.02 s, f is 0.16 / 4 = 0.04 of the distance still
    // left.
    const float f = legLength > 0.0f ? QuarnEngine::Time::get_deltaTime() * speed / legLength : 1.0f;
    own->set_position(Vector3::Lerp(own->get_position(), dest, f));
}
} // namespace OstrevanPlugins
