#pragma once
// The script module "GameAnalytics.dll", namespace GameAnalyticsSDK: a recording fake of the GameAnalytics
// SDK in place of the SDK and its service. Nothing leaves the device: every call is kept in memory (for
// tests) and appended as one JSON line to GameAnalytics/events.jsonl in the player's Documents folder,
// which the player never reads back. It fakes the script layer the tracker's GameAnalytics back end
// calls (initialisation from the SDK settings or with game and secret keys, design, error, business,
// resource and progression events, manual session handling, ending the session, the switch for
// automatic error submission) over a native recorder. Left out: sending, batching, event validation,
// the SDK's own log reporting, user and custom dimensions, remote configuration. It reaches the engine
// only through the core script API.

namespace GameAnalyticsSDK
{
// Registers the module's script classes (StandIns/GameAnalytics/Generated/GameAnalytics.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, before the game maker's tracking library.
void RegisterGameAnalyticsScripts();
} // namespace GameAnalyticsSDK
