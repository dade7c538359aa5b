#pragma once
// The messages a controller sends to the script behaviours of its states and sub-state machines:
// five state messages taking (Animator, AnimatorStateInfo, int layer[, AnimatorControllerPlayable])
// and two state-machine messages taking (Animator, int fullPathHash[, AnimatorControllerPlayable]).
// Their names are the script method cache's slots 21 to 27, bound only for classes deriving from the
// script class QuarnEngine.StateMachineBehaviour (its own empty declarations are never bound; a wrong
// parameter list is the cache's script error, and the method is then never called). Main thread.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Behaviour;
class AnimatorControllerPlayable;
class MonoBehaviour;
struct AnimatorStateInfo;
struct MonoScriptCache;
struct StateMachineBehaviourVectorDescription;

// One bit each; the values are those the state machines record (kinetra::kMessageState...).
enum class StateMachineMessage : int32_t
{
    Enter = 1,
    Exit = 2,
    Update = 4,
    Move = 8,
    IK = 16,
    StateMachineEnter = 32,
    StateMachineExit = 64,
};

// At the module's start and end: the seven names with their method checks.
void RegisterStateMachineBehaviourMessages();
void UnregisterStateMachineBehaviourMessages();
// Sets the cache's two flags: the class derives from StateMachineBehaviour (also through other script
// classes), the class carries SharedBetweenAnimatorsAttribute (whatever it derives from).
void MarkStateMachineBehaviourCache(MonoScriptCache& cache);

// What a controller playable shows its behaviour player.
class IStateMachineBehaviourSender
{
public:
    // While the controller's runtime records exist.
    virtual bool IsBound() const = 0;
    virtual bool HasBehaviours() const = 0;
    // One entry per behaviour of the controller: its own object or this sender's instance of it.
    virtual const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const = 0;
    // Which behaviours each state and state machine of each layer has (empty without a controller).
    virtual const StateMachineBehaviourVectorDescription& GetBehaviourVectorDescription() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

// Sends one message to the behaviours of one state or state machine on one layer, in their attached
// order. Skipped silently: a behaviour that is gone, has no script object, is disabled or lacks the
// method. Another value than the seven logs "Unknown Message ID: %x" once per live enabled behaviour.
// An exception is logged with the behaviour as context and the next still runs. The walk stops once
// the sender loses its records or a behaviour disabled or destroyed the animator. Each
// send answers whether a method returned without an exception.
class StateMachineBehaviourPlayer
{
public:
    explicit StateMachineBehaviourPlayer(IStateMachineBehaviourSender& sender) : m_Sender(sender) {}

    // Keyed by the state's full-path hash (info.fullPathHash) and the layer.
    bool SendStateMessage(const AnimatorStateInfo& info, int32_t layer, int32_t message);
    bool SendStateMachineMessage(uint32_t fullPathID, int32_t layer, int32_t message);
    // Callers stop their own walk over layers once it turns false.
    bool IsActive() const;

    // The first argument; set by the controller playable when it is bound (null: no animator).
    void SetAnimator(Behaviour* animator);
    // The optional last argument's playable.
    void SetControllerPlayable(AnimatorControllerPlayable* playable) { m_ControllerPlayable = playable; }

private:
    struct Arguments;
    bool Dispatch(uint32_t stateID, int32_t layer, const Arguments& arguments, int32_t message, bool stateMessage);

    Behaviour* m_Animator = nullptr;
    int32_t m_AnimatorID = 0;
    AnimatorControllerPlayable* m_ControllerPlayable = nullptr;
    IStateMachineBehaviourSender& m_Sender;
};
