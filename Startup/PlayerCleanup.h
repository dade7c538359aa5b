#pragma once
// The player's shut-down: the quit is announced ("OnApplicationQuit" to every active game object,
// the playerQuitting listeners), then the engine goes in reverse start-up order. The shell calls it
// on termination and on a quit request, then PlayerStaticCleanup.
//
// Threads: main thread.

// Sends "OnApplicationQuit" to every active game object, then raises the script side's quitting event;
// the audio module, when loaded, then tells the video players and pauses the audio.
// A quit that is not forced asks the script side's wantsToQuit handlers first: false when one refuses
// (the shell always forces). Nothing is sent before the player settings exist.
bool PlayerSendQuitAndStop(bool force);

// Pauses the player, announces the quit, tells the playerQuitting listeners, writes the preferences
// to disk, stops input, then cleans up every stage of the engine's start-up. True: the quit goes ahead.
bool PlayerCleanup(bool force);
