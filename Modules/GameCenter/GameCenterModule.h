#pragma once
// The engine's game service module: the natives of "QuarnEngine.GameCenterModule.dll"'s platform class
// and leaderboard loader over the platform layer's game service, the module's script class table
// (generated), and the host that layer calls back through (script classes from the table, textures the
// engine makes, the player's focus through the handler the shell installs). Its initialise installs the
// host and, once, the step "PostLateUpdate/ExecuteGameCenterCallbacks" delivering queued results; its
// clean-up removes the host, resets the layer and clears the once-flag. Main thread.

class IGameCenterHost;

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_GameCenter();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_GameCenter();

// The shell's focus entry, which the platform's sign-in and game-service views call (false while one is
// up). Null: focus changes are dropped.
using GameCenterFocusHandler = void (*)(bool focused);
void SetGameCenterFocusHandler(GameCenterFocusHandler handler);

// The host the initialise installs (tests install it without loading the module).
IGameCenterHost& GetGameCenterModuleHost();
