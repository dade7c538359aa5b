#pragma once
// Where event nodes come from: the "EventManager" pool (32-byte blocks in 4096-byte bubbles under
// the Manager label), a runtime static created on first use. Any thread: the pool is locked.
#include "Runtime/BaseClasses/ObjectEventNode.h"

ObjectEventNode* AllocateObjectEventNode();
void FreeObjectEventNode(ObjectEventNode* node);

// Registers the pool's runtime static with the start-up and shutdown registry, so the shutdown
// pass frees it. Called by the object registry's registration.
void RegisterObjectEventPool();
