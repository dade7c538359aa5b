#pragma once
// The process's four behaviour managers. Behaviour's class initialise callback creates them (before
// any behaviour is woken) and its clean-up callback deletes them.
//
// Threads: main thread.
class BehaviourManager;
class FixedBehaviourManager;
class LateBehaviourManager;

// Creates the frame, fixed, late and update managers, in that order, each empty; existing ones stay.
void CreateBehaviourManagers();
// Deletes them in the same order.
void DestroyBehaviourManagers();

// Null outside the callbacks' lifetime.
BehaviourManager* GetBehaviourManager();
FixedBehaviourManager* GetFixedBehaviourManager();
LateBehaviourManager* GetLateBehaviourManager();
