#pragma once
// The script module "SampleGame.dll": the sample's own script classes, the automation that plays the
// sample level (the run driver and the run options it reads from the shell). It reaches the engine only
// through the engine's script API, the game through its script classes, and the shell through natives
// of ours (RunOptions.h).

namespace SampleGame
{
// Registers the module's script classes (SampleGame/Scripts/Generated/SampleGameScripts.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the game's module.
void RegisterSampleGameScripts();
} // namespace SampleGame
