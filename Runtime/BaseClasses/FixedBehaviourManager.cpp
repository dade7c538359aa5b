/*
 * Passes Behaviour::FixedUpdate to CommonUpdate, which does the actual walk.
 */
#include "Runtime/BaseClasses/FixedBehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"

void FixedBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}
