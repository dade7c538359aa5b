#pragma once
// The script module "Ostrevan.Tracking.dll": the game maker's front end to the platform game service
// with its back ends, the usage tracker (Tracker/, namespace Ostrevan::Tracker) with its analytics back
// ends (Tracker/GA, QuarnAnalytics/, Flurry/), and the advertising mediator with its providers
// (Advertising/). Nothing here reaches a real service: the simulation answers itself, the platform back
// end talks to the game-service plug-in stand-in, the analytics back ends record locally, Flurry is never
// active, and the ad providers' network sides (the plug-ins' facade, the diagnostics' rewarded-video
// bindings) only log or do nothing. It reaches the engine only through the engine's script API and
// builds on the standard script library, the diagnostics library and the plug-ins module.

namespace OstrevanTracking
{
// Registers the module's script classes (Libraries/Tracking/Generated/OstrevanTracking.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the standard script library, the diagnostics
// library and the plug-ins module, and before the game.
void RegisterTrackingScripts();
} // namespace OstrevanTracking
