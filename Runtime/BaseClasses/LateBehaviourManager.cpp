/*
 * Runs the base class's shared behaviour walk with LateUpdate as the callback.
 */
#include "Runtime/BaseClasses/LateBehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"

void LateBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::LateUpdate);
}
