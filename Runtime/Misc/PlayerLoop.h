#pragma once
// The player loop: the tree of seven phases and 110 steps the engine runs once per frame, its
// executor, and the per-frame entry with its recursion guard and the switch to a pending loop.
// A loop is one contiguous array of nodes in depth-first order, root first; each node records how
// many nodes follow it inside its subtree, so the executor walks children by skipping subtrees.
// Threads: main thread only.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// How a node's delegate target is held.
enum class PlayerLoopDelegateTargetKind : int32_t
{
    Handle = 0, // m_DelegateHandle is a GC handle (-1: no target)
    Object = 2, // m_DelegateObject is stored directly
};

struct PlayerLoopNode
{
    PlayerLoopNode() = default;
    PlayerLoopNode(PlayerLoopNode&& other) noexcept;
    PlayerLoopNode& operator=(PlayerLoopNode&& other) noexcept;
    PlayerLoopNode(const PlayerLoopNode&) = delete;
    PlayerLoopNode& operator=(const PlayerLoopNode&) = delete;
    // Frees the delegate handle.
    ~PlayerLoopNode();

    core::string m_Name{kMemManager};  // empty in the default loop
    uint64_t m_SubtreeSize = 0;        // nodes after this one that belong to its subtree
    ScriptingTypePtr m_Type = nullptr; // the step's or phase's script type
    int64_t m_DelegateHandle = -1;
    PlayerLoopDelegateTargetKind m_DelegateTargetKind = PlayerLoopDelegateTargetKind::Handle;
    ScriptingObjectPtr m_DelegateObject = nullptr;
    ScriptingMethodPtr m_DelegateMethod = nullptr; // called instead of a native slot when set
    PlayerLoopCallback* m_CallbackSlot = nullptr;  // address of the step's slot in the step table
    bool (*m_LoopCondition)() = nullptr;           // the children repeat while it returns true
};

using PlayerLoopNodes = dynamic_array<PlayerLoopNode>;

// The default loop (root, 7 phases, 110 steps) is built by the first frame. A replacement loop
// becomes current only at the start of the next frame, never while a loop runs; the only loop ever
// made pending here is the default one, reinstalled when the player quits.
//
// The per-frame entry. Refused with an error entry when entered from inside a step.
void PlayerLoop();
// Runs the children of a node (recursively); node points into a contiguous loop array.
void ExecutePlayerLoopNode(const PlayerLoopNode* node);
// Fills the default loop array, which must already hold 118 empty nodes.
void BuildDefaultPlayerLoop();
// Builds the default loop when it does not exist yet and makes it current.
void EnsureDefaultPlayerLoop();
// Makes the default loop pending again and frees the alternate buffers.
void ReinstallDefaultPlayerLoop();
// Frees every loop buffer (player shutdown).
void FreePlayerLoops();
// The FixedUpdate phase's condition: true, advancing fixed time by one step, while a step is due.
bool FixedUpdateLoopCondition();

// Fills the player's step slots and its before-render hook (engine start-up).
void RegisterPlayerCallbacks();

// The preload manager's per-frame update, run by the UpdatePreloading step when set. The preload
// manager installs it when it starts and removes it (null) when it stops.
void SetPlayerLoopPreloadingUpdate(void (*update)());

// --- inspection (tests, diagnostics) ---
const PlayerLoopNodes& GetDefaultPlayerLoop();
const PlayerLoopNodes* GetCurrentPlayerLoop();
const PlayerLoopNodes* GetPendingPlayerLoop();
bool IsInsidePlayerLoop();
