#pragma once
// A count of the times any game object's cached activity was forgotten (an activation or deactivation
// walk, a reset after loading). GameObject::IsActive answers from that cache while it stands, so a
// record of which objects are active in the hierarchy, kept together with the count of child list
// changes (Transform::GetChildListChangeCount), stays true while both counts stand. Main thread.
#include <cstdint>

namespace GameObjectActivityChanges
{
uint64_t GetCount();
// GameObject's own: before each forgetting of a cached activity.
void Note();
} // namespace GameObjectActivityChanges
