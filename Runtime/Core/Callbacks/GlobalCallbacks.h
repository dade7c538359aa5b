#pragma once
// The process-wide record of engine-wide event callback arrays. Constant-initialised (zeroed)
// before any code runs and never destroyed, so static initialisers may register into it.
// Each array is changed on the main thread; see each member for where it is invoked.
#include "Runtime/Core/Callbacks/CallbackArray.h"

#include <cstdint>

struct LogEntry;
class AwakeFromLoadQueue;
class GameObject;
class GenericSlowGarbageCollector;
class QuarnScene;
enum class LogType : int32_t;

// (entry, its log type, whether the reporting thread is the main thread).
using LogEntryCallbackArray = CallbackArray<const LogEntry&, LogType, bool>;

struct GlobalCallbacks
{
    // Runs on the main thread just before the script domain unloads: raised once by each stop of the
    // script runtime (CleanupScriptingRuntime), after the engine's objects went and before the
    // memory manager does.
    CallbackArray<> beforeDomainUnload;
    // Fired on the main thread by the script manager's start-up once the script assemblies are loaded
    // and the transfer traits tables built: modules register their own traits tables here.
    CallbackArray<> didInitializeScripting;
    // Drops the layouts the serialization caches hold (generated type trees, per-class transfer
    // data). Fired on the main thread before script classes can go away and while no transfer runs.
    CallbackArray<> clearSerializationCaches;
    // Every log entry written with sendToCallbacks, at nesting depth 1; invoked on the reporting
    // thread, so callbacks must do their own synchronisation.
    LogEntryCallbackArray logEntry;
    // Fired on the main thread at the end of every time reset of the time manager (its
    // construction and the player's first scene): frame time and counters are 0 again.
    CallbackArray<> afterTimeReset;
    // The player's stages, on the main thread: the first managers of "globalgamemanagers" are loaded
    // (end of the start-up without graphics); every global manager is loaded (end of the graphics
    // start-up); the first scene is about to load; the player paused (true) or resumed (false);
    // the player is quitting (during its clean-up, before the engine goes).
    CallbackArray<> initialManagersLoaded;
    CallbackArray<> globalGameManagersLoaded;
    CallbackArray<> firstSceneLoading;
    CallbackArray<bool> playerPauseChanged;
    CallbackArray<> playerQuitting;
    // (suspending) The application is being suspended (true) or resumed from a suspension (false).
    CallbackArray<bool> applicationSuspend;
    // The platform warned that memory is low (QuarnLowMemory): caches let go of what they can.
    CallbackArray<> lowMemory;
    // Every loaded animator binds again (its hierarchy or its bindings' sources changed).
    CallbackArray<> rebindAllAnimators;
    // Invoked on the main thread after the size the screen manager answers may have changed (the
    // view's resize report, a new rendering size, a resolution request): the camera code resets
    // the aspect of on-screen cameras that follow the screen, as the screen manager cannot reach it.
    CallbackArray<> screenSizeChanged;
    // The engine's sequences, on the main thread: the graphics start-up has run; the teardown of
    // every object starts, has destroyed the scene objects, and has finished.
    CallbackArray<> engineGraphicsInitialized;
    // The capability record changed (its render-path answers were recomputed).
    CallbackArray<> graphicsCapsChanged;
    CallbackArray<> objectsCleanupStarting;
    CallbackArray<> sceneObjectsCleanedUp;
    CallbackArray<> objectsCleanupFinished;
    // The unused-asset collection's root marking, on the main thread: members mark what they keep
    // through the collector's MarkInstanceID.
    CallbackArray<GenericSlowGarbageCollector&> unusedAssetsMarkRoots;
    // Invoked on the preload manager's loading thread at the top of each of its iterations.
    CallbackArray<> preloadThreadIteration;
    // Invoked on the main thread after each preloading update (false) and between the steps of a
    // scene's activation (true); a blocking wait passes whether work is still pending.
    CallbackArray<bool> preloadingTick;
    // Invoked on the main thread after a single-mode scene load activated its scene.
    CallbackArray<> levelLoaded;
    // (scene handle) Invoked on the main thread when a scene's contents were unloaded.
    CallbackArray<int32_t> sceneUnloaded;
    // (scene handle, the scene's loaded objects, load mode 0 single / 1 additive / 2 first scene)
    // Invoked on the main thread when a loaded scene is activated: before its objects are woken
    // (they are loaded but still asleep), and after all of them were woken.
    CallbackArray<int32_t, AwakeFromLoadQueue&, int32_t> willIntegrateLoadedScene;
    CallbackArray<int32_t, AwakeFromLoadQueue&, int32_t> didIntegrateLoadedScene;
    // Invoked on the main thread by the housekeeping after a single or first-scene load.
    CallbackArray<> sceneLoadFinished;
    // (previous scene or null, new scene) Invoked on the main thread when the active scene changed.
    CallbackArray<QuarnScene*, QuarnScene*> activeSceneChanged;
    // (game object, its old scene or null) Invoked on the main thread after a root game object
    // moved to another scene; its culling mask changed with the move (second list).
    CallbackArray<GameObject&, QuarnScene*> gameObjectChangedScene;
    CallbackArray<GameObject&> gameObjectSceneCullingMaskChanged;
    // (source, destination) Invoked on the main thread when the source's roots moved to the
    // destination, before the source is unloaded.
    CallbackArray<QuarnScene*, QuarnScene*> scenesMerged;
    // (deviceWasChanged) Invoked on the main thread by the audio manager after the audio kit's system
    // was restarted or its output device changed.
    CallbackArray<bool> audioConfigurationChanged;
    // Invoked on the main thread when the world's objects were destroyed for a single scene load
    // (after the unloading scenes were finished).
    CallbackArray<> worldObjectsDestroyed;
    // Invoked on the main thread when play mode ends: objects changed at run time go back to their
    // stored state. The player has no play mode and never raises it.
    CallbackArray<> exitPlayMode;
    // (event type: 0 a device finished initialising, 1 a device is being destroyed) Invoked on the
    // thread that owns the device; native plugins register here through the graphics interface.
    CallbackArray<int32_t> gfxDeviceEvent;
    // (the new SplashState) Invoked on the main thread when the splash screen changes state.
    CallbackArray<int32_t> splashScreenStateChanged;
    // The engine's start-up milestones, on the main thread: the graphics device is about to be made;
    // the script domain is ready for script code (raised by the script manager's start-up right after
    // didInitializeScripting, once every layer built what depends on the loaded classes).
    CallbackArray<> beforeGfxDeviceCreation;
    CallbackArray<> scriptDomainReady;
    // (build index or -1, scene name, thread work ms, main-thread integration ms, time-sliced ms,
    // total ms) Invoked on the main thread when a scene load operation finished, for layers below
    // the scene loading.
    CallbackArray<int32_t, const char*, float, float, float, float> sceneLoadTimed;
    // Invoked on the main thread when a light-probe asset was loaded, written, remapped or given
    // realtime coefficients: whatever was derived from the probes is rebuilt.
    CallbackArray<> lightProbesChanged;
};

GlobalCallbacks& GetGlobalCallbacks();
