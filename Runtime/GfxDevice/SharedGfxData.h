#pragma once
// The base of records that render jobs and a threaded device may still read after their owner has
// let go of them (the shared renderer-scene snapshot of a camera render, for one). Owners drop their
// reference through GfxDevice::ReleaseSharedData, so a threaded device releases it only once it has
// replayed the commands recorded before; the release that takes the atomic count to 0 destroys the
// record with its memory label on whatever thread that is.
#include "Runtime/Utilities/SharedObject.h"

struct SharedGfxData : public ThreadSharedObject<SharedGfxData>
{
    explicit SharedGfxData(MemLabelId label) : ThreadSharedObject<SharedGfxData>(label) {}
    // Virtual: the factory destroys the most derived record through this base.
    virtual ~SharedGfxData() = default;
};
