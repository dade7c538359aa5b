#include "Game/SceneRequests/SceneTarget.h"

namespace Brenvik
{
void SceneTarget::set_Current(int32_t value)
{
    // Without this return, setting 2 twice would make previous 2 as well.
    if (value == current)
        return;
    previous = current;
    current = value;
}
} // namespace Brenvik
