#pragma once
// The behaviour walk's direct script calls: a behaviour whose per-frame operation has come down to one script method
// without arguments on its script object arms its manager record with both, and the walk hands runs of armed records to
// RunBehaviourDirectCalls. One shadow-stack frame serves the whole run (renamed where the method changes; each call
// makes its object the frame's root for the call, so nothing dies in the middle of a call), and each call still catches
// what its script throws: the exception is logged with the behaviour as context (outside the run's frame, as a call of
// its own would log it) and the run goes on.
//
// Threads: main thread (the behaviour walks).
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>

// Whether the walk may call method on target directly: an instance method without parameters of a
// reference class that target's class is or derives from. Stays true for the pair.
bool CanCallBehaviourMethodDirectly(ScriptingMethodPtr method, ScriptingObjectPtr target);

// The method a record armed for target carries: method itself, or a record of it whose entry is the C++
// function target's class uses (resolved once here, so no call of the walk dispatches). method: one
// CanCallBehaviourMethodDirectly accepts for target.
ScriptingMethodPtr ResolveBehaviourDirectCall(ScriptingMethodPtr method, ScriptingObjectPtr target);

// The runner the behaviour managers use (BehaviourDirectCallRunner).
size_t RunBehaviourDirectCalls(BehaviourRecordList& list, size_t begin);
