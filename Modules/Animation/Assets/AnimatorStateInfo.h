#pragma once
// What an animator tells about one state of a layer: nine 32-bit fields, the layout the script side's
// record (QuarnEngine.AnimatorStateInfo) shares. Plain values, any thread.
#include <cstddef>
#include <cstdint>

struct AnimatorStateInfo
{
    int32_t nameHash;
    int32_t pathHash;
    int32_t fullPathHash;
    float normalizedTime; // whole loops in the integer part
    float length;         // seconds at the state's current speed
    float speed;
    float speedMultiplier;
    int32_t tagHash;
    int32_t loop; // 1 when the state loops
};
static_assert(sizeof(AnimatorStateInfo) == 36 && offsetof(AnimatorStateInfo, normalizedTime) == 12 &&
              offsetof(AnimatorStateInfo, tagHash) == 28);

// Which state of a layer a query describes.
enum class AnimatorStateInfoIndex : int32_t
{
    Current = 0,
    Next = 1, // only while the layer is in a transition
    Previous = 2,
    Interrupted = 3,
};
