#pragma once
// The script module "PostProcessing.Runtime.dll": the post-processing stack's profile and its models,
// over the engine's script API, which is all of the engine it reaches.

namespace PostProcessing
{
// Registers the module's script classes (Packages/PostProcessing/Generated/PostProcessingRuntime.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the engine's script API and
// before the game maker's libraries.
void RegisterPostProcessingScripts();
} // namespace PostProcessing
