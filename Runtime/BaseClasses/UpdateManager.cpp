/*
 * Hands Behaviour::Update to the inherited CommonUpdate as the call to make.
 */
#include "Runtime/BaseClasses/UpdateManager.h"

#include "Runtime/BaseClasses/Behaviour.h"

void UpdateManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}
