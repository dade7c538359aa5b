#pragma once
// The shell's entry points into the player: what the application delegate and the display link
// call at each stage of the application's life (process start, start without graphics, graphics,
// the first scene, one frame per display-link tick, focus, pause and resume, low memory, quit).
// Start-up failures end the process here with status 1 after printing the stage's text
// ("   engine initialization failed", "   gfx device intialization failed" or
// "   gfx intialization failed", spelled as the platform layer always has).
//
// Threads: main thread (the pause functions warn when called elsewhere, then go on).
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Logging/ConsolePrint.h"

#include <cstdint>

struct UILocalNotification;

// Logs the build line, then the player's static start-up: boot configuration ("boot.config" of the
// application folder's "Data" merged with the command line; read with stdio, as the file system
// starts later), command-line options, main thread, memory manager, runtime statics; then registers
// the settings bundle's preference defaults. True when the boot configuration came from the file.
bool InitPlayerRuntime(int argc, char** argv, const char* applicationFolder);

// Starts the player without graphics on applicationFolder + "/Data" (the folder becomes the
// application's bundle) and mounts the asset catalog as "res:"; exits with status 1 on failure.
void InitPlayerNoGraphics(const char* applicationFolder);

// Starts graphics (the device the shell's rendering API asks for; on this host the null device
// stands for it, nothing draws), then input; exits with status 1 on failure.
void InitPlayerGraphics();

// The first scene ("level0"), loaded blocking through the preload manager (no splash screen and no
// XR device here); prints what it found.
void LoadFirstScene();

// Once per display-link tick before the frame: nothing while paused; the first sampled frame
// resets the touch state; then the frame's touches.
void SampleInputDevices();
// Whether a frame has sampled input (touches recorded before it are reset away).
bool IsInputSamplingStarted();

// The work the shell defers into the next frame: a pause or resume message marked by
// QuarnWillPause or QuarnWillResume reaches every game object ("OnApplicationPause").
void RunDeferredPlatformStep();

// The script side's focus event, then "OnApplicationFocus" to every game object.
void QuarnSetPlayerFocus(bool focus);
// Marks a pause (resume) message for the next frame unless the player is already paused (not
// paused) or the opposite message still waits.
void QuarnWillPause();
void QuarnWillResume();
// 1 pauses, 0 resumes: sends "OnApplicationPause" at once unless a marked message was scheduled
// for it, sets the player's pause state, and writes the preferences to disk.
void QuarnPause(int32_t value);
// Whether the player's pause state is 2.
bool QuarnIsPaused();
// The native low-memory callbacks, then the script side's low-memory event.
void QuarnLowMemory();
// A local notification received (at launch or while running): a copy is kept for the script API.
// Null: nothing.
void QueueLocalNotification(const UILocalNotification* notification);
// The shell's hook for every console print, installed on the log sink (see SetConsolePrintHook).
void InstallConsolePrintHook(ConsolePrintHook hook);

// The player's clean-up, then its static clean-up; the asset catalog is unmounted first. Once;
// later calls do nothing.
void ShutdownPlayer();
bool IsPlayerShutDown();

// SIGINT and SIGTERM only set the quit flag; the frame pump sees it after its frame and runs the
// shut-down on the main thread.
void InstallQuitSignalHandlers();
bool IsQuitSignalled();
// The quit flag as the frame pump reads it after each frame: a quit signal, or the input manager's
// quit request (the script call that quits the application).
bool ShouldQuit();
// The code of the game's quit request (Application.Quit's argument); 0 without one (a quit signal,
// the last of "-frames N"). Read before the shut-down, which destroys the input manager.
int32_t GetQuitExitCode();

// Prints the stage's failure text and ends the process with status 1.
[[noreturn]] void ExitWithStartupFailure(const char* text);

// Who receives the messages sent to every game object (tests count them); null restores the
// engine's delivery to every active game object.
using MessageToEveryoneSender = void (*)(const MessageIdentifier& message, bool value);
void SetMessageToEveryoneSender(MessageToEveryoneSender sender);
