#pragma once
// The script module "Veldtype.TextMesh.dll": the text mesh package's canvas text and dropdown, over the
// engine's script API's canvas UI. It reaches the engine only through the engine's script API.

namespace Veldtype
{
// Registers the module's script classes (Packages/Veldtype/Generated/VeldtypeTextMesh.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the engine's script API and before the
// game maker's libraries.
void RegisterVeldtypeScripts();
} // namespace Veldtype
