#pragma once
// The scripting layer's side of ObjectScriptingHooks (Runtime/BaseClasses/ObjectScriptHandle.h): the
// object base links native objects to their script wrappers through these runtime handle operations.
// Installed while a scripting manager exists (it installs them when it is created and removes them
// when it goes); main thread.
void InstallScriptingObjectHooks();
void UninstallScriptingObjectHooks();
