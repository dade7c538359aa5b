#pragma once
// A write-back copies poses that another system computes (the game's 2D physics) into transforms at
// every step. Most of what it writes at a step is what the transform holds already, and such a write
// stores nothing; two write-back stamps (at TransformWriteBack) tell when leaving it out is the same.
// The transform remembers which write-back state wrote it last, so two write-backs of one transform
// never skip each other's writes. Threads: main thread.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector2f.h"

#include <cstddef>
#include <cstdint>

// The stamps are change bits of change-dispatch systems of their own, never queued and never
// collected. The position stamp is set by every change that may move the transform's world position
// (its own position, any change of an ancestor, a new father, the write-back's own writes included),
// the rotation stamp by every change that may turn it (its own rotation, an ancestor's rotation or
// scale, a new father); both by every direct overwrite of the slot. A write clears them as it writes
// and reads.
//
// What one write-back keeps of its last write to one transform; all zero before the first. The script
// API's QuarnEngine.TransformWriteBack has the same layout (checked on both sides).
struct TransformWriteBack
{
    Quaternionf rotation;    // the world rotation after that write, which stays while the stamp is clear
    Vector2f position;       // the x and y written
    int32_t transformID = 0; // the instance ID of the transform written; 0 before the first write
};
static_assert(offsetof(TransformWriteBack, rotation) == 0 && offsetof(TransformWriteBack, position) == 16 &&
              offsetof(TransformWriteBack, transformID) == 24 && sizeof(TransformWriteBack) == 28);
