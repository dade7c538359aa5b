#pragma once
// The messages an animator sends to the script behaviours of its controller's states: "OnStateEnter",
// "OnStateUpdate" and "OnStateExit", each taking (Animator, AnimatorStateInfo, int layer). They are
// the script method cache's slots 21 to 23, bound only for classes deriving from the script class
// QuarnEngine.StateMachineBehaviour (its own empty declarations are never bound; a wrong parameter
// list is the cache's script error), and the cache of every such class is marked a state-machine
// behaviour, so the script component hosting one gets none of its own callbacks. Main thread.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Animator;
class MonoBehaviour;
struct AnimatorStateInfo;

enum class StateMachineMessage : uint8_t
{
    Enter,
    Update,
    Exit,
};

// At the module's start and end.
void RegisterStateMachineBehaviourMessages();
void UnregisterStateMachineBehaviourMessages();

// Sends the message to each behaviour in order, skipping one that is gone, has no script object, is
// disabled or lacks the method; an exception is logged with the behaviour as context and the others
// still hear it. Stops when a behaviour destroyed the animator. Whether a method ran without one.
bool SendStateMachineMessage(Animator& animator, const dynamic_array<PPtr<MonoBehaviour>>& behaviours,
                             StateMachineMessage message, const AnimatorStateInfo& info, int32_t layer);
