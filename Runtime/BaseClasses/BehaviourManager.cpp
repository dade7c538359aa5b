/*
 * Passes Behaviour::Update to CommonUpdate, which does the actual walk.
 */
#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"

void BehaviourManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}
