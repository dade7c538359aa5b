#pragma once
// The script module "Ostrevan.Diagnostics.dll": the game maker's developer diagnostics: the
// developer GUI's layout cursor, scale and shared styles, the panel interface of the developer overlay, the
// developer console, the tester's run log (Report/), its upload to a report server and the report overlay
// (Components/).
// It reaches the engine only through the engine's script API.

namespace OstrevanDiagnostics
{
// Registers the module's script classes (Libraries/Diagnostics/Generated/OstrevanDiagnostics.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the standard script library and before
// the game.
void RegisterDiagnosticsScripts();
} // namespace OstrevanDiagnostics
