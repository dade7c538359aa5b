#pragma once
// A time-stamped item of a track: the marker objects a track's marker list stores are scriptable
// objects implementing it. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Timeline
{
class TrackBase;

class TrackMarker
{
    SCRIPT_INTERFACE(TrackMarker)

public:
    virtual ScriptRuntime::Ref<TrackBase> get_parent() = 0;
    virtual double get_time() = 0;
    virtual void set_time(double value) = 0;
    // Tells the marker which track holds it.
    virtual void Initialize(ScriptRuntime::Ref<TrackBase> parent) = 0;
};
} // namespace QuarnEngine::Timeline
