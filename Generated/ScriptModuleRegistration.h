// Kept by hand: no tool generates this list. Inputs: the script modules of this build (ScriptAPI/, SampleGame/Scripts/).
#pragma once
// The script modules' registration list: every script module (image) registers its classes with the
// script runtime, the modules whose classes others derive from first. Main thread, once, after the
// runtime started.
void RegisterScriptModules();

// Hands the script runtime's start-up its lists: the native bindings and the script modules.
void InstallScriptingRuntimeLists();
