#pragma once
// The engine's start-up and clean-up steps, written once, in order. The player, the shared test
// main, the test environments and the benchmarks all start the engine through this table, each as
// far as it needs: a stage runs every step of its own and earlier stages that has not run.
// Clean-up runs the clean-ups of the steps that ran, newest first. Main thread only.

enum class StartupStage
{
    // Log sink, boot configuration and command line (the player's), main thread, memory manager,
    // runtime statics (PlayerStaticInit).
    Static,
    // Classes and messages registered and numbered, class callbacks: what objects need.
    ObjectModel,
    // The data folder, the job system, the engine modules, asynchronous reads, the persistent
    // manager, the data folder as current directory and its optional "data.quarn3d" archive
    // (PlayerInitEngineNoGraphics).
    EngineNoGraphics,
    // The graphics stage: the graphics device of the platform layer's chosen API (InitializeGfxDevice),
    // then class post-initialisers and message resolution (InitializeEngineGraphics, from
    // PlayerInitEngineGraphics).
    EngineGraphics,
};

struct StartupOptions
{
    // Static: the player's command line (argv[0] is the program) and the folder holding its "Data"
    // folder, whose "boot.config" is merged with the command line. Without a command line neither
    // the boot configuration nor the options are read (tests and benchmarks set them themselves).
    int argc = 0;
    char** argv = nullptr;
    const char* applicationFolder = nullptr;
    // Static: set to whether the boot configuration came from the file (false: command line only).
    bool* bootConfigFromFile = nullptr;
    // EngineNoGraphics: the data folder; it must exist, and becomes the current directory.
    const char* dataFolder = nullptr;
    // ObjectModel: registers classes beyond the engine's (tests, benchmarks) before numbering.
    void (*registerExtraClasses)() = nullptr;
    // Static: console texts are copied to the system log (the player, when no debugger is attached).
    bool systemLog = false;
};

// Runs the steps up to and including the stage. A step that fails logs why and stops the start-up:
// the steps of this call that ran are cleaned up again and the result is false.
bool RunStartup(StartupStage stage, const StartupOptions& options = {});

// Cleans up, newest first, every step that ran of the stage and the stages after it.
void RunCleanup(StartupStage stage);

// Name of the step that failed in the last RunStartup call, or null.
const char* GetFailedStartupStep();

// The engine's graphics start-up: logs "Initialize engine version: ...", runs the classes'
// post-initialise callbacks, resolves which class handles which message and tells the
// engineGraphicsInitialized listeners. Once: a second call does nothing until CleanupEngineGraphics.
// Always true.
bool InitializeEngineGraphics();
// Undoes it (when it ran); always true.
bool CleanupEngineGraphics();
bool IsEngineGraphicsInitialized();
