#pragma once
// The script module "QuarnEngine.AndroidJNIModule.dll", the Java bridge of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/AndroidJNI/Generated/QuarnEngineAndroidJNIModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterAndroidJNIModuleScripts();
} // namespace QuarnEngine
