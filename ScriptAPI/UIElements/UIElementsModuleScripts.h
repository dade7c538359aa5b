#pragma once
// The script module "QuarnEngine.UIElementsModule.dll", the retained UI toolkit's part of the engine's
// script API: events and callback registries, the time source and scheduler, style sheets, element
// layout and transforms, layout nodes. The game builds no UI with it; the standard scripts poll and style
// elements through it.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/UIElements/Generated/QuarnEngineUIElementsModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterUIElementsModuleScripts();
} // namespace QuarnEngine
