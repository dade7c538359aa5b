#pragma once
// The player loop's step table: one native callback slot per step (110, in step order), the
// script-side type of every step and phase, and the module hooks the player's own steps call.
// Modules fill their slots once while they start; the loop's nodes hold the address of a slot, not
// a copy, so a slot filled after the loop was built still runs. An empty slot does nothing.
//
// It sits in the object model's library (below the modules) so that every engine module can fill its slots; the loop
// itself, its executor and the player's callbacks live in Runtime/Misc/PlayerLoop. Threads: main thread (slots are
// written at start-up and read by the loop).
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

using PlayerLoopCallback = void (*)();

enum PlayerLoopPhase : int32_t
{
    kPlayerLoopInitialization,
    kPlayerLoopEarlyUpdate,
    kPlayerLoopFixedUpdate,
    kPlayerLoopPreUpdate,
    kPlayerLoopUpdate,
    kPlayerLoopPreLateUpdate,
    kPlayerLoopPostLateUpdate,
    kPlayerLoopPhaseCount
};

// Step indices, named Phase + Step (a step name may repeat in two phases).
enum PlayerLoopStep : int32_t
{
#define QUARN_PLAYER_LOOP_STEP(phase, step) k##phase##step,
#include "Runtime/BaseClasses/PlayerLoopSteps.inl"
    kPlayerLoopStepCount
};
static_assert(kPlayerLoopStepCount == 110, "the default loop has 110 steps");

// Hooks the player's steps call when set; each filled by the module named.
struct PlayerLoopModuleHooks
{
    void (*canvasUpdatePre)() = nullptr;              // canvas UI
    void (*canvasUpdate)() = nullptr;                 // canvas UI, right after canvasUpdatePre
    void (*canvasEmitGeometry)() = nullptr;           // canvas UI
    void (*canvasEmitOverlayGeometry)() = nullptr;    // canvas UI, before canvasEmitGeometry
    void (*canvasRenderDisplay)(int32_t display) = nullptr;
    void (*guiRenderDisplay)(int32_t display) = nullptr; // immediate-mode GUI
    void (*xrFrameStarted)() = nullptr;
    void (*xrFrameComplete)() = nullptr;
    void (*xrFramePostPresent)() = nullptr;
    void (*beforeRender)() = nullptr;       // the player: the script side's before-render event
    void (*cleanupCachedData)() = nullptr;  // text rendering
};

struct PlayerLoopStepTable
{
    ScriptingTypePtr stepTypes[kPlayerLoopStepCount];
    ScriptingTypePtr phaseTypes[kPlayerLoopPhaseCount];
    PlayerLoopCallback callbacks[kPlayerLoopStepCount];
    PlayerLoopModuleHooks hooks;
};

// The process-wide table; zero-initialised before any code runs.
PlayerLoopStepTable& GetPlayerLoopStepTable();

// Phase of a step; the first step index of a phase and its step count.
PlayerLoopPhase GetPlayerLoopStepPhase(int32_t step);
int32_t GetPlayerLoopPhaseFirstStep(PlayerLoopPhase phase);
int32_t GetPlayerLoopPhaseStepCount(PlayerLoopPhase phase);
// "Initialization", "EarlyUpdate", ...; null out of range.
const char* GetPlayerLoopPhaseName(int32_t phase);
// The bare step name ("ClearLines"); null out of range.
const char* GetPlayerLoopStepName(int32_t step);
// "Phase/Step", unique across the loop; null out of range.
const char* GetPlayerLoopStepQualifiedName(int32_t step);
// Index of a "Phase/Step" name; -1 when there is none.
int32_t FindPlayerLoopStep(const char* qualifiedName);

// Whether the world was playing when the current frame began: the player loop records it at the start of
// every frame, and the modules' step callbacks read it (a step that only plays while playing).
bool WasPlayingAtFrameStart();
void SetWasPlayingAtFrameStart(bool playing);

// Looks up the step and phase types in the core script class table by their qualified and bare
// names. That table holds no player-loop types, so every type stays null.
void FillPlayerLoopStepTypes();
