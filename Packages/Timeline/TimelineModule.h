#pragma once
// The script module "Quarn.Timeline.dll": the timeline package's model (timeline assets, tracks, clips,
// markers and their editing operations), over the engine's script API, which is all of the engine it
// reaches.

namespace QuarnEngine::Timeline
{
// Registers the module's script classes (Packages/Timeline/Generated/QuarnTimeline.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the engine's script API.
void RegisterTimelineScripts();
} // namespace QuarnEngine::Timeline
