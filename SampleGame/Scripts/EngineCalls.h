#pragma once
// The engine natives the sample behaviours call while the script API has no class for them yet
// (Time, Behaviour.enabled): each is the native the script API's class will call, reached through
// the runtime's internal-call table by its binding name. Once those classes exist the behaviours call
// them instead and this file goes. Main thread.
#include "ScriptAPI/Component.h"

namespace SampleGame
{
namespace EngineCalls
{
// Time.deltaTime.
float DeltaTime();
// Behaviour.enabled.
bool GetEnabled(QuarnEngine::Component* behaviour);
void SetEnabled(QuarnEngine::Component* behaviour, bool enabled);
} // namespace EngineCalls
} // namespace SampleGame
