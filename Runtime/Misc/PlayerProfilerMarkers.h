#pragma once
// The player's profiler markers. Only "PlayerEndOfFrame" is raised (by the loop's
// PlayerSendFrameComplete step); the others are registered like every marker so that plugins and
// analytics see them, but no code raises them.
#include "Runtime/Profiler/ProfilerMarker.h"

extern ProfilerMarker gPlayerEndOfFrameMarker;

// Creates the sixteen markers, once (later calls do nothing). Called before the start-up pass that
// creates the profiler manager, which then registers them.
void RegisterPlayerProfilerMarkers();
