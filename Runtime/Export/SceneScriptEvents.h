#pragma once
// Forwards the scene manager's script notifications (a scene loaded, unloaded, the active scene
// changed) to the script side's SceneManager events. Registering twice keeps one registration.
// Main thread.
void RegisterSceneScriptEvents();
void UnregisterSceneScriptEvents();
