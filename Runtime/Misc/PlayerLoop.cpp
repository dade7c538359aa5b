/*
 * Runs one frame by walking a tree of phases and steps stored as a flat array, parents before
 * their children. The default tree is built from the step table on first use; PlayerLoop walks
 * whichever tree is current. A replacement is only noted as pending and takes effect at the next
 * frame start, because the running walk holds raw pointers into the current array.
 * ReinstallDefaultPlayerLoop goes back to the default that way, and FreePlayerLoops drops
 * everything.
 */
#include "Runtime/Misc/PlayerLoop.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include <utility>

namespace PlayerLoopCpp
{
// Root, seven phases, 110 steps.
constexpr size_t kDefaultLoopNodeCount = 1 + kPlayerLoopPhaseCount + kPlayerLoopStepCount;

// Owns all node arrays. `current` and `pending` are plain pointers that own nothing, so an array
// must not be freed while one of them is still going to be used.
struct LoopState
{
    PlayerLoopNodes defaultLoop{kMemManager};
    // Two buffers for replacement loops, so that one can be filled while the other may still be
    // running.
    PlayerLoopNodes alternates[2] = {PlayerLoopNodes(kMemManager), PlayerLoopNodes(kMemManager)};
    int32_t alternateIndex = 0;
    // Null until the default loop is built, and again after FreePlayerLoops.
    PlayerLoopNodes* current = nullptr;
    // The loop to switch to at the next frame start, or null when no switch is waiting.
    PlayerLoopNodes* pending = nullptr;
    bool insideLoop = false; // the recursion guard
};

LoopState& State()
{
    // Built on first use and never destroyed: frames may run from static-lifetime code in tests.
    static LoopState* s_State = new LoopState();
    return *s_State;
}

// Clears the recursion guard on every way out of the frame.
struct GuardScope
{
    explicit GuardScope(bool& guard) : m_Guard(guard) { m_Guard = true; }
    ~GuardScope() { m_Guard = false; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;
    bool& m_Guard;
};

void DestroyNodes(PlayerLoopNodes& nodes)
{
    nodes.clear_dealloc();
}

void InvokeDelegate(const PlayerLoopNode& node)
{
    // A direct object is used as it is; otherwise the handle is resolved at each call, so the
    // target is looked up afresh every frame.
    ScriptingObjectPtr target = node.m_DelegateTargetKind == PlayerLoopDelegateTargetKind::Object
                                    ? node.m_DelegateObject
                                    : ScriptingGCHandle::ResolveTarget(node.m_DelegateHandle);
    ScriptingInvocation invocation(target, node.m_DelegateMethod);
    // The invocation logs an escaping script exception; the walk goes on with the next step.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void ReleaseDelegateHandle(PlayerLoopNode& node)
{
    // Only the handle kind owns something to free. Resetting to -1 marks the node as owning no
    // handle.
    if (node.m_DelegateTargetKind == PlayerLoopDelegateTargetKind::Handle)
        ScriptingGCHandleFree(node.m_DelegateHandle);
    node.m_DelegateHandle = -1;
}
} // namespace PlayerLoopCpp

// The handle changes owner and the source is left with -1, so two nodes never free the same
// handle. The source keeps its target kind, so its destructor still passes -1 to
// ScriptingGCHandleFree.
PlayerLoopNode::PlayerLoopNode(PlayerLoopNode&& other) noexcept
    : m_Name(std::move(other.m_Name)), m_SubtreeSize(other.m_SubtreeSize), m_Type(other.m_Type),
      m_DelegateHandle(std::exchange(other.m_DelegateHandle, -1)), m_DelegateTargetKind(other.m_DelegateTargetKind),
      m_DelegateObject(other.m_DelegateObject), m_DelegateMethod(other.m_DelegateMethod),
      m_CallbackSlot(other.m_CallbackSlot), m_LoopCondition(other.m_LoopCondition)
{
}

PlayerLoopNode& PlayerLoopNode::operator=(PlayerLoopNode&& other) noexcept
{
    // Moving a node onto itself would otherwise free the handle it is about to keep.
    if (this != &other)
    {
        // Must come before the members are overwritten, since it needs this node's old handle and
        // old target kind.
        PlayerLoopCpp::ReleaseDelegateHandle(*this);
        m_Name = std::move(other.m_Name);
        m_SubtreeSize = other.m_SubtreeSize;
        m_Type = other.m_Type;
        m_DelegateHandle = std::exchange(other.m_DelegateHandle, -1);
        m_DelegateTargetKind = other.m_DelegateTargetKind;
        m_DelegateObject = other.m_DelegateObject;
        m_DelegateMethod = other.m_DelegateMethod;
        m_CallbackSlot = other.m_CallbackSlot;
        m_LoopCondition = other.m_LoopCondition;
    }
    return *this;
}

PlayerLoopNode::~PlayerLoopNode()
{
    PlayerLoopCpp::ReleaseDelegateHandle(*this);
}

// Runs the children of `node`, not a callback of the node itself. Without a condition there is
// exactly one pass; with one, passes repeat until it returns false, which may be before the first.
void ExecutePlayerLoopNode(const PlayerLoopNode* node)
{
    for (;;)
    {
        if (node->m_LoopCondition != nullptr && !node->m_LoopCondition())
            return;
        const PlayerLoopNode* child = node + 1;
        // The subtree size counts all descendants. A phase at index 1 with 3 steps covers indices
        // 2 to 4, so `end` is index 5, where the next phase starts.
        const PlayerLoopNode* const end = node + 1 + node->m_SubtreeSize;
        while (child < end)
        {
            // A slot takes precedence over a delegate, and a node with either is treated as a
            // leaf: its descendants are not visited. An empty slot skips the step.
            if (child->m_CallbackSlot != nullptr)
            {
                // Read the slot now, not when the loop was built: a module may fill it later.
                if (PlayerLoopCallback callback = *child->m_CallbackSlot)
                    callback();
            }
            else if (child->m_DelegateMethod != nullptr)
                PlayerLoopCpp::InvokeDelegate(*child);
            else
                ExecutePlayerLoopNode(child);
            // Steps over the child and its whole subtree to the next sibling; a leaf has size 0
            // and advances by one.
            child += child->m_SubtreeSize + 1;
        }
        if (node->m_LoopCondition == nullptr)
            return;
    }
}

void BuildDefaultPlayerLoop()
{
    using namespace PlayerLoopCpp;
    // The phase and step types are copied out of the table below, so they have to be filled in
    // first.
    FillPlayerLoopStepTypes();
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    PlayerLoopNodes& nodes = State().defaultLoop;
    // Index 0 is the root, whose size is known only at the end.
    size_t next = 1;
    for (int32_t phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        // The array must already have its full size: nodes are filled in place, nothing is
        // appended.
        PlayerLoopNode& phaseNode = nodes[next++];
        phaseNode.m_Type = table.phaseTypes[phase];
        const int32_t first = GetPlayerLoopPhaseFirstStep(static_cast<PlayerLoopPhase>(phase));
        const int32_t count = GetPlayerLoopPhaseStepCount(static_cast<PlayerLoopPhase>(phase));
        // Steps have no children, so the number of steps is the whole subtree.
        phaseNode.m_SubtreeSize = static_cast<uint64_t>(count);
        // Only this phase can run several times, or not at all, within one frame.
        if (phase == kPlayerLoopFixedUpdate)
            phaseNode.m_LoopCondition = FixedUpdateLoopCondition;
        for (int32_t step = first; step < first + count; ++step)
        {
            PlayerLoopNode& stepNode = nodes[next++];
            stepNode.m_Type = table.stepTypes[step];
            // Stores the slot's address, so the table has to stay in place as long as the loop is
            // used.
            stepNode.m_CallbackSlot = &table.callbacks[step];
        }
    }
    // `next` has gone past the last node. With 7 phases and 110 steps it is 118, which gives the
    // root 117 descendants.
    nodes[0].m_SubtreeSize = next - 1;
}

void EnsureDefaultPlayerLoop()
{
    using namespace PlayerLoopCpp;
    LoopState& state = State();
    // A filled default loop also means that the quit callback is registered, so this check
    // prevents a second registration.
    if (!state.defaultLoop.empty())
        return;
    state.defaultLoop.resize(kDefaultLoopNodeCount);
    BuildDefaultPlayerLoop();
    state.current = &state.defaultLoop;
    // Registered once per build of the default loop; FreePlayerLoops takes it out again.
    GetGlobalCallbacks().playerQuitting.Register(ReinstallDefaultPlayerLoop);
}

void ReinstallDefaultPlayerLoop()
{
    using namespace PlayerLoopCpp;
    LoopState& state = State();
    // An alternate may be the loop running now: only the one the next flip would reuse is freed
    // at once; the running one stays until the switch, which happens at the next frame start.
    for (PlayerLoopNodes& alternate : state.alternates)
        if (&alternate != state.current)
            DestroyNodes(alternate);
    // Only requests the switch; `current` stays valid for a walk that is in progress.
    state.pending = &state.defaultLoop;
}

void FreePlayerLoops()
{
    using namespace PlayerLoopCpp;
    LoopState& state = State();
    // Has to be tested before the array is freed, because its being non-empty is the sign that the
    // callback was registered.
    if (!state.defaultLoop.empty())
        GetGlobalCallbacks().playerQuitting.Unregister(ReinstallDefaultPlayerLoop);
    DestroyNodes(state.defaultLoop);
    state.current = nullptr;
    state.pending = nullptr;
    for (PlayerLoopNodes& alternate : state.alternates)
        DestroyNodes(alternate);
    state.alternateIndex = 0;
}

bool FixedUpdateLoopCondition()
{
    TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager the answer is false, so the fixed phase is skipped instead of
    // repeating forever.
    return time != nullptr && time->StepFixedTime();
}

void PlayerLoop()
{
    using namespace PlayerLoopCpp;
    LoopState& state = State();
    // Returns before the guard below exists, so a refused nested call does not clear the flag of
    // the frame still running.
    QUARN_FAIL_RETURN_VOID_IF(
        state.insideLoop,
        "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
        "Please contact Customer Support with a sample project so that we can reproduce the problem and "
        "troubleshoot it.");
    GuardScope guard(state.insideLoop);
    TimeManager* time = GetTimeManagerIfExists();
    if (time != nullptr)
        time->OnFrameEvent(TimeManager::kFrameStart);
    // Taken once per frame, so steps that ask WasPlayingAtFrameStart get the same answer even if
    // the playing state changes midway.
    SetWasPlayingAtFrameStart(IsPlaying());

    if (state.pending != nullptr)
    {
        // Flips between 0 and 1. Suppose alternate 0 is running and the default is pending: the
        // index becomes 1, alternate 1 is emptied, alternate 0 is freed as the replaced loop, and
        // the default becomes current.
        state.alternateIndex ^= 1;
        PlayerLoopNodes& reused = state.alternates[state.alternateIndex];
        // When the pending loop lives in this buffer, it is the one about to run and must survive.
        if (&reused != state.pending)
            DestroyNodes(reused);
        // A replaced alternate that ReinstallDefaultPlayerLoop spared because it was running.
        if (state.current != nullptr && state.current != &state.defaultLoop && state.current != state.pending)
            DestroyNodes(*state.current);
        state.current = state.pending;
        state.pending = nullptr;
    }
    // Builds on the first frame, and again on the first frame after FreePlayerLoops.
    if (state.defaultLoop.empty())
        EnsureDefaultPlayerLoop();
    if (state.current != nullptr && !state.current->empty())
        ExecutePlayerLoopNode(state.current->data());

    // Fetched again because a step may have created or destroyed the manager during the frame.
    time = GetTimeManagerIfExists();
    if (time != nullptr)
        time->OnFrameEvent(TimeManager::kFrameEnd);
    // The script runtime's deferred releases and finalisers run here, outside every script call.
    ScriptingReachSafePoint();
}

const PlayerLoopNodes& GetDefaultPlayerLoop()
{
    // Empty until the first build; callers get a reference to the live array, not a copy.
    return PlayerLoopCpp::State().defaultLoop;
}

const PlayerLoopNodes* GetCurrentPlayerLoop()
{
    return PlayerLoopCpp::State().current;
}

const PlayerLoopNodes* GetPendingPlayerLoop()
{
    return PlayerLoopCpp::State().pending;
}

bool IsInsidePlayerLoop()
{
    return PlayerLoopCpp::State().insideLoop;
}
