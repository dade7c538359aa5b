#pragma once
// A count of the times any game object's cached activity was forgotten (an activation or deactivation
// walk, a reset after loading). GameObject::IsActive answers from that cache while it stands, so a
// record of which objects are active in the hierarchy, kept together with the count of child list
// changes (Transform::GetChildListChangeCount), stays true while both counts stand. Main thread.
#include <atomic>
#include <cstdint>

namespace GameObjectActivityChanges
{
namespace Detail
{
// In line: records of a hierarchy read it after every call they make.
inline std::atomic<uint64_t> s_Count{0};
} // namespace Detail

inline uint64_t GetCount()
{
    return Detail::s_Count.load(std::memory_order_relaxed);
}

// GameObject's own: before each forgetting of a cached activity.
inline void Note()
{
    Detail::s_Count.fetch_add(1, std::memory_order_relaxed);
}
} // namespace GameObjectActivityChanges
