#pragma once
// The script module "GameAnalytics.dll", namespace GameAnalyticsSDK: a recording fake of the GameAnalytics
// SDK and its service. Nothing leaves the device: every call is kept in memory (for tests) and appended
// as one JSON line to GameAnalytics/events.jsonl in the player's Documents folder, never read back. It
// fakes what the tracker's GameAnalytics back end calls (initialisation from the SDK settings or with
// keys, design, error, business, resource and progression events, manual sessions and their end, the
// automatic error submission switch) over a native recorder. Left out: sending, batching, event
// validation, the SDK's own log reporting, dimensions, remote configuration. Core script API only.

namespace GameAnalyticsSDK
{
// Registers the module's script classes (StandIns/GameAnalytics/Generated/GameAnalytics.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, before the game maker's tracking library.
void RegisterGameAnalyticsScripts();
} // namespace GameAnalyticsSDK
