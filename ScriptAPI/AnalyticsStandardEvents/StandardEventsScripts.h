#pragma once
// The script module "Quarn.Analytics.StandardEvents.dll", the standard analytics events package:
// StandardEvent (custom events by name, the fixed text and amount events over one shared dictionary)
// and the package's attributes. It reaches the engine only through the analytics module's part of the
// script API.

namespace QuarnEngine::Analytics
{
// Registers the package's script classes (ScriptAPI/AnalyticsStandardEvents/Generated/QuarnAnalyticsStandardEvents.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the analytics module's part of
// the script API.
void RegisterStandardEventsScripts();
} // namespace QuarnEngine::Analytics
