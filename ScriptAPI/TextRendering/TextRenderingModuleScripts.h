#pragma once
// The script module "QuarnEngine.TextRenderingModule.dll", the text-rendering part of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/TextRendering/Generated/QuarnEngineTextRenderingModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterTextRenderingModuleScripts();
} // namespace QuarnEngine
