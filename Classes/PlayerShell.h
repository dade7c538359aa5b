#pragma once
// The shell's entry points into the player: what the application delegate calls at each stage of
// the application's life. Start-up failures end the process here with status 1 after printing the
// stage's text ("   engine initialization failed", "   gfx device intialization failed" or
// "   gfx intialization failed", spelled as the platform layer always has).
//
// Threads: main thread.

// Logs the build line, then the player's static start-up: boot configuration ("boot.config" of the
// application folder's "Data" merged with the command line; read with stdio, as no file system
// exists yet), command-line options, main thread, memory manager, runtime statics. True when the
// boot configuration came from the file.
bool InitPlayerRuntime(int argc, char** argv, const char* applicationFolder);

// Starts the player without graphics on applicationFolder + "/Data"; exits with status 1 on failure.
void InitPlayerNoGraphics(const char* applicationFolder);

// Starts graphics (on this host a null device: nothing draws yet); exits with status 1 on failure.
void InitPlayerGraphics();

// The first scene ("level0"), loaded blocking through the preload manager; prints what it found.
void LoadFirstScene();

// The player's clean-up, then its static clean-up. Once; later calls do nothing.
void ShutdownPlayer();

// Whether the player's pause state is 2.
bool IsPlayerPaused();
// Pauses or resumes the player (warning first when called off the main thread).
void QuarnPause(bool paused);

// Prints the stage's failure text and ends the process with status 1.
[[noreturn]] void ExitWithStartupFailure(const char* text);
