#pragma once
// The script module "Ostrevan.Tracking.dll": the game maker's front end to the platform game service
// (sign-in, achievements, leaderboards) with its back ends, and the usage tracker (Tracker/, namespace
// Ostrevan::Tracker) with its analytics back ends (Tracker/GA over the GameAnalytics SDK's fake,
// QuarnAnalytics/ over the engine's analytics, Flurry/ behind its implementation seam). No back end of
// this build reaches a real service: the simulation answers itself, the platform back end talks to the
// game-service plug-in stand-in (StandIns/GameCenterPlugin), the SDK's fake and the engine analytics'
// sink record locally, and the Flurry back end is never active. It
// reaches the engine only through the engine's script API and builds on the standard script library.

namespace OstrevanTracking
{
// Registers the module's script classes (Libraries/Tracking/Generated/OstrevanTracking.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the standard script library and before
// the game.
void RegisterTrackingScripts();
} // namespace OstrevanTracking
