#pragma once
// The script module "SampleGame.dll": the sample's own script classes, the automation that plays the
// sample level (the run driver, its build script and its host). It reaches the engine only through the
// engine's script API, the game through its script classes, the shell through natives of ours
// (RunHost.h) and the interface the shell asks for (IRunSummary.h), and reads its build script through
// the one reader of replay scripts (StandIns/UIKit/ScriptFile.h).

namespace SampleGame
{
// Registers the module's script classes (SampleGame/Scripts/Generated/SampleGameScripts.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the game's module.
void RegisterSampleGameScripts();
} // namespace SampleGame
